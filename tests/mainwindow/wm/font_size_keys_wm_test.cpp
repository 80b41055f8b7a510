/** @file font_size_keys_wm_test.cpp The font-size box of the text tool bar, typed in as a user types: a
 *  size in its list or not, for a selected label or for the open label box, entered with Return or with the
 *  keypad's Enter pressed on the X server's keyboard. The size typed is applied, as one undo step for a
 *  label, and the keys go back where they were: to the plan for a label, to the label box while it is open. */
#include <memory>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "editing/editor.h"
#include "editing/text_editing.h"
#include "figures/fig_text.h"
#include "tests/mainwindow/gl/x_keyboard.h"
#include "tests/mainwindow/label_box_session.h"

namespace FontSizeKeysWmTest {

using namespace CommandsTest;

// The name of the widget that has the keys, for a failure's message.
std::string FocusName()
{
    const QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : std::string("nothing");
}

class TFontSizeKeysWmTest : public LabelBoxSession::TLabelBoxSessionTest {
protected:
    TForm_Main *Main = nullptr;

    QComboBox *SizeBox() const { return Main->findChild<QComboBox *>(QStringLiteral("CB_FontSize")); }
    /** Clicks into the size box, replaces its text by `digits` typed one by one, and presses `enter` on the
     *  X keyboard with the box holding the keys; `typed` tells whether all of that was done. */
    void TypeSize(const QString &digits, QKeyCombination enter, bool &typed)
    {
        QComboBox *box = SizeBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible()) << "the text tool bar shows";
        // A click on the box, as a user makes it: the window manager makes the window active, the box takes
        // the keys.
        QLineEdit *line = box->lineEdit();
        ASSERT_TRUE(XKeyboard::ClickOnScreen(line->mapToGlobal(line->rect().center())));
        const bool focused = QTest::qWaitFor([box] { return box->hasFocus(); }, 30000);
        const QWidget *active = QApplication::activeWindow();
        ASSERT_TRUE(focused) << "the size box has the keys, not " << FocusName() << "; the active window is "
                             << (active ? active->objectName().toStdString() : std::string("none"));
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(box, digits);
        ASSERT_EQ(box->currentText(), digits);
        ASSERT_TRUE(XKeyboard::PressOnKeyboard(*Main, box, enter)) << "other programs on the display kept the keyboard";
        typed = true;
    }
};

struct TRow {
    const char *Name;
    int Size;                ///< typed into the box
    bool BoxOpen;            ///< the label box is open, else a label is selected
    QKeyCombination Enter;   ///< the key that enters the size
};

// Each size typed and entered is applied: to the selected label as one undo step, the keys then going back to
// the plan; to the open label box, the keys going back to it, and the label it makes has that size.
TEST_F(TFontSizeKeysWmTest, ASizeTypedAndEnteredIsApplied)
{
    if (const QString missing = XKeyboard::MissingKeyboard(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    const QKeyCombination keypadEnter(Qt::KeypadModifier | Qt::Key_Enter);
    const TRow rows[] = {
        {"15, not in the list, Return, a label selected", 15, false, Qt::Key_Return},
        {"15, not in the list, keypad Enter, a label selected", 15, false, keypadEnter},
        {"20, in the list, Return, a label selected", 20, false, Qt::Key_Return},
        {"9, in the list, keypad Enter, a label selected", 9, false, keypadEnter},
        {"15, not in the list, Return, the label box open", 15, true, Qt::Key_Return},
        {"15, not in the list, keypad Enter, the label box open", 15, true, keypadEnter},
        {"20, in the list, Return, the label box open", 20, true, Qt::Key_Return},
        {"9, in the list, keypad Enter, the label box open", 9, true, keypadEnter},
    };
    // A row's fatal failure ends that row only.
    const auto run = [this](const TRow &row) {
        Program.reset();
        Main = &StartProgram(QSize(1280, 900));
        // The window manager shows the window where it places it before a click can find it there.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Main, 30000));
        if (!QTest::qWaitForWindowActive(Main, 5000)) {
            Main->activateWindow();
            static_cast<void>(QTest::qWaitForWindowActive(Main, 30000));
        }
        TRailway &plan = Main->Railway();
        const QString size = QString::number(row.Size);
        if (!row.BoxOpen) {
            // A label of size 12, selected with Edit > Select all: the text tool bar shows its size.
            plan.AddFigure(std::make_unique<TFigText2D>(nullptr, 300, 200, QStringLiteral("Yard"),
                                                        QStringLiteral("Liberation Sans"), 12),
                           true);
            plan.PushUndo();
            ChooseFromMenu(Main->Action(QStringLiteral("Edit1"))->menu(), Main->Action(QStringLiteral("SelectAll1")));
            ASSERT_EQ(plan.SelectedFigureCount(), 1);
            ASSERT_NE(SizeBox(), nullptr);
            ASSERT_EQ(SizeBox()->currentText(), QStringLiteral("12"));
            const int32_t undoTop = plan.UndoTop();
            bool typed = false;
            TypeSize(size, row.Enter, typed);
            if (!typed)
                return;
            const auto *label = dynamic_cast<const TFigText2D *>(&plan.ReadFigure(0));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->FontSize, row.Size);
            EXPECT_TRUE(Main->PaintBox()->hasFocus()) << "the keys are back on the plan, not in " << FocusName();
            EXPECT_EQ(SizeBox()->currentText(), size);
            ASSERT_EQ(plan.UndoTop(), undoTop + 1) << "one undo step";
            ASSERT_TRUE(plan.Undo());
            label = dynamic_cast<const TFigText2D *>(&plan.ReadFigure(0));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->FontSize, 12) << "undone";
        } else {
            TInplaceTextBox *box = OpenLabelBox(*Main);
            ASSERT_NE(box, nullptr) << "the label box is open and has the keys";
            QTest::keyClicks(box, QStringLiteral("Yard"));
            const int32_t undoTop = plan.UndoTop();
            bool typed = false;
            TypeSize(size, row.Enter, typed);
            if (!typed)
                return;
            EXPECT_EQ(Main->PlanEditor().TextEditing().BoxFontSize, row.Size);
            ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }, 30000))
                << "the keys are back in the label box, not in " << FocusName();
            EXPECT_FALSE(box->isHidden());
            EXPECT_EQ(plan.UndoTop(), undoTop) << "nothing is made yet";
            // Return in the label box makes the label, of the size entered.
            ASSERT_TRUE(XKeyboard::PressOnKeyboard(*Main, box, Qt::Key_Return))
                << "other programs on the display kept the keyboard";
            EXPECT_TRUE(box->isHidden());
            ASSERT_EQ(plan.FigureCount(), 1);
            const auto *label = dynamic_cast<const TFigText2D *>(&plan.ReadFigure(0));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->Text, QStringLiteral("Yard"));
            EXPECT_EQ(label->FontSize, row.Size);
            EXPECT_EQ(plan.UndoTop(), undoTop + 1) << "one undo step";
        }
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        run(row);
    }
}

} // namespace FontSizeKeysWmTest
