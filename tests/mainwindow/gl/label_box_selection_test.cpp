/** @file label_box_selection_test.cpp The label box's middle click with a desktop's primary selection: this
 *  executable runs on the window system the OpenGL tests need, where the selection exists (the offscreen
 *  platform has none). The selection's text is pasted, and the click is the box's alone: the plan view
 *  beneath does not pan, a left click on the plan ends the label and Ctrl+S saves it. */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "../label_box_session.h"

namespace LabelBoxSelectionTest {

using TLabelBoxSelectionTest = LabelBoxSession::TLabelBoxSessionTest;

TEST_F(TLabelBoxSelectionTest, AMiddleClickInTheLabelBoxPastesTheSelectionAndLeavesThePlanViewAlone)
{
    if (!QGuiApplication::clipboard()->supportsSelection())
        GTEST_SKIP() << "this desktop has no primary selection (run under Xvfb with QT_QPA_PLATFORM=xcb)";
    MiddleClicksPasteTheSelectionAndLeaveThePlanViewAlone();
}

} // namespace LabelBoxSelectionTest
