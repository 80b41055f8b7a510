// The packed position of a multi-line edit's first character, which moves when the text scrolls.
#include "foundation/ui/memo_routines.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>

TEST(MemoFirstCharPos, PacksThePositionAndMovesWhenTheTextScrolls)
{
    QPlainTextEdit edit;
    edit.resize(200, 80);
    // The edit is shown and the pending events are handled first, so that its layout exists before
    // positions are read.
    edit.show();
    QApplication::processEvents();
    const int32_t empty = MemoFirstCharPos(edit);
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    edit.setPlainText(text);
    QApplication::processEvents();
    const int32_t top = MemoFirstCharPos(edit);
    EXPECT_GE(top & 0xFFFF, 0);
    EXPECT_LT(top & 0xFFFF, 20);
    // The high half holds the vertical position. The cast to int16_t restores its sign, which the
    // scrolled case below depends on.
    EXPECT_LT(int16_t(uint32_t(top) >> 16), 20);
    EXPECT_EQ(empty, top) << "an empty edit answers where its first character will stand";
    // The scroll bar of a QPlainTextEdit counts lines, not pixels, so this moves ten lines up.
    edit.verticalScrollBar()->setValue(10);
    QApplication::processEvents();
    const int32_t scrolled = MemoFirstCharPos(edit);
    EXPECT_LT(int16_t(uint32_t(scrolled) >> 16), 0) << "the first line lies above the client area";
    // Vertical scrolling must leave the horizontal half unchanged.
    EXPECT_EQ(scrolled & 0xFFFF, top & 0xFFFF);
}
