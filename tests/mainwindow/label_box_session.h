#pragma once
/** @file label_box_session.h The label box on the real main window: Ctrl+T and a click on the plan open it;
 *  the mouse and the keys reach it through the window, as the window system sends them. Shared by the
 *  tests that run on the offscreen platform and by those that need a desktop's primary selection. */
#include <algorithm>
#include <functional>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTest>

#include "tests/mainwindow/gl/x_keyboard.h"
#include "figures/fig_text.h"
#include "layout/plan_envelope.h"
#include "layout/plan_reader.h"
#include "mainwindow/ui/inplace_text_box.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "session_fixture.h"

namespace LabelBoxSession {

/** Data without any format, as a clipboard without an owner gives it. */
inline QMimeData *NoOwnerData()
{
    return new QMimeData;
}

class TLabelBoxSessionTest : public CommandsTest::TProgramSessionTest {
protected:
    void TearDown() override
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        if (clipboard->supportsSelection())
            clipboard->clear(QClipboard::Selection);
        TProgramSessionTest::TearDown();
    }
    /** Ctrl+T on the plan view and a click on the plan: the label box opens there. */
    static TInplaceTextBox *OpenLabelBox(TForm_Main &main)
    {
        EXPECT_TRUE(XKeyboard::MakeActive(main, 60000));
        main.PaintBox()->setFocus();
        QTest::keyClick(main.windowHandle(), Qt::Key_T, Qt::ControlModifier);
        QTest::mouseClick(main.PaintBox(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
        QApplication::processEvents();
        TInplaceTextBox *box = main.PaintBox()->TextBox();
        return box && !box->isHidden() && box->hasFocus() ? box : nullptr;
    }
    /** A point of the plan view, in the main window, where the window system's events arrive. */
    static QPoint OnPlan(TForm_Main &main, QPoint at) { return main.PaintBox()->mapTo(&main, at); }
    /** A left click on the plan beside the open label box: the box closes and the plan's last figure is a new
     *  label of that text. */
    static void ExpectAClickOnThePlanMakesTheLabel(TForm_Main &main, TInplaceTextBox &box, const QString &text)
    {
        TRailway &plan = main.Railway();
        const int32_t figures = plan.FigureCount();
        QTest::mouseClick(main.windowHandle(), Qt::LeftButton, Qt::NoModifier, OnPlan(main, QPoint(500, 450)));
        QApplication::processEvents();
        EXPECT_TRUE(box.isHidden());
        ASSERT_EQ(plan.FigureCount(), figures + 1);
        const auto *label = dynamic_cast<const TFigText2D *>(&plan.ReadFigure(figures));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Text, text);
    }

    /**
     * Middle clicks in the label box with the primary selection filled case by case: the selection's text is
     * pasted where the desktop has a selection (nothing where it has none, or where the selection holds no
     * text), and the click stays the box's: it selects nothing on the plan, later moves of the mouse over
     * the plan do not pan it, a left click on the plan makes the label of the text, and Ctrl+S saves it.
     */
    void MiddleClicksPasteTheSelectionAndLeaveThePlanViewAlone()
    {
        struct TCase {
            const char *Name;
            QString Typed;
            std::function<void()> FillSelection;
            bool Double;    ///< a double click (pastes twice) instead of a click
            QString Pasted; ///< what each click pastes where the desktop has a selection
        };
        QClipboard *clipboard = QGuiApplication::clipboard();
        const bool selection = clipboard->supportsSelection();
        const auto selectText = [clipboard, selection](const QString &text) {
            return [clipboard, selection, text] {
                if (selection)
                    clipboard->setText(text, QClipboard::Selection);
            };
        };
        const std::vector<TCase> cases = {
            {"text selected", QStringLiteral("A"), selectText(QStringLiteral("Platform 2")), false,
             QStringLiteral("Platform 2")},
            {"text selected, a double click", QStringLiteral("B"), selectText(QStringLiteral("Yard")), true,
             QStringLiteral("Yard")},
            {"a selection without an owner", QStringLiteral("C"),
             [clipboard, selection] {
                 if (selection)
                     clipboard->setMimeData(NoOwnerData(), QClipboard::Selection);
             },
             false, QString()},
            {"nothing selected", QStringLiteral("D"),
             [clipboard, selection] {
                 if (selection)
                     clipboard->clear(QClipboard::Selection);
             },
             false, QString()},
        };
        TForm_Main &main = StartProgram(QSize(1280, 900));
        QWindow *window = main.windowHandle();
        TRailway &plan = main.Railway();
        // A double click that reached the plan would select the track section: the straight's.
        CommandsTest::LayH0Straight(main);
        Host.SaveNames.push_back(PathOf(QStringLiteral("labels.olph")));
        for (const TCase &c : cases) {
            SCOPED_TRACE(c.Name);
            TInplaceTextBox *box = OpenLabelBox(main);
            ASSERT_NE(box, nullptr) << "the label box is open and has the keys";
            QTest::keyClicks(box, c.Typed);
            c.FillSelection();
            // Right of the text, where the box's margin is: the selection is pasted at the pointer.
            const QPoint inBox = box->mapTo(&main, QPoint(box->width() - 5, box->height() / 2));
            const TPlanView before = main.View();
            if (c.Double) {
                QTest::mouseDClick(window, Qt::MiddleButton, Qt::NoModifier, inBox);
            } else {
                QTest::mousePress(window, Qt::MiddleButton, Qt::NoModifier, inBox);
                QTest::mouseRelease(window, Qt::MiddleButton, Qt::NoModifier, inBox);
            }
            QApplication::processEvents();
            QString text = c.Typed;
            if (selection)
                text += c.Double ? c.Pasted + c.Pasted : c.Pasted;
            EXPECT_EQ(box->toPlainText(), text);
            EXPECT_FALSE(box->isHidden()) << "the label is still being typed";
            EXPECT_EQ(plan.SelectedRailCount(), 0) << "the click reached the plan view";

            // The mouse moves over the plan with no button held: the view stays where it was.
            for (const QPoint at : {QPoint(450, 380), QPoint(480, 420), QPoint(500, 450)})
                QTest::mouseMove(window, OnPlan(main, at));
            QApplication::processEvents();
            EXPECT_EQ(main.View().OffsetX, before.OffsetX);
            EXPECT_EQ(main.View().OffsetY, before.OffsetY);

            // A left click on the plan makes the label, and Ctrl+S saves it.
            ExpectAClickOnThePlanMakesTheLabel(main, *box, text);
            if (HasFailure())
                return;
            // On a desktop shared with other programs one of them may have taken the keys meanwhile: the
            // user's Ctrl+S goes to the window they work in.
            ASSERT_TRUE(XKeyboard::MakeActive(main, 60000));
            QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
            QApplication::processEvents();
            QFile file(PathOf(QStringLiteral("labels.olph")));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "Ctrl+S saved the plan";
            QStringList lines = PlanTextLines(file.readAll());
            ASSERT_TRUE(DecipherPlanBody(lines, true));
            const QString line = QStringLiteral("0=") + text;
            const auto written = [&](const QString &l) { return l.trimmed() == line; };
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(), written), 1) << lines.join(QLatin1Char('\n')).toStdString();
        }
    }
};

} // namespace LabelBoxSession
