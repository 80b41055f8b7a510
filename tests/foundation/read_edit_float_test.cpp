/** @file read_edit_float_test.cpp Reading a number from an edit box with the standard messages (offscreen). */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "foundation/translation.h"
#include "foundation/ui/read_edit_float.h"
#include "tests/scripted_message_box.h"

// Checks how ReadEditFloat turns the text of an edit box into a number, and which message it shows
// when it can't. A good text fills the value silently. An empty or invalid one returns false,
// leaves the value alone and shows one error box, worded by the translation tables or by the
// built-in text. Those tables are shared state, so each test resets them before it starts.
TEST(ReadEditFloat, ReadsNumbersAndReportsEmptyOrInvalidText)
{
    ResetTranslation();
    struct Case {
        const char *text;
        bool found;
        double value;
        const char *message; // empty: no message
    } cases[] = {
        {"12.5", true, 12.5, ""},
        {"-3,25", true, -3.25, ""},
        {" 7 ", true, 7.0, ""},
        {"", false, 99.0, "Липсват една или повече задължителни за въвеждане стойности."},
        {"abc", false, 99.0, "Невалидна стойност: abc"},
        {"1.2.3", false, 99.0, "Невалидна стойност: 1.2.3"},
        {"%s%d", false, 99.0, "Невалидна стойност: %s%d"}, // the typed text is an argument, never a pattern
    };
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *other = new QPushButton(QStringLiteral("other"), &window);
    auto *edit = new QLineEdit(&window);
    layout->addWidget(other);
    layout->addWidget(edit);
    window.show();
    window.activateWindow();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A new box for each case, so that the count of one message covers this case alone.
        KavroTest::TScriptedMessageBox box;
        // Focus starts elsewhere, so finding it on the edit box afterwards shows that the failed
        // read moved it there.
        other->setFocus();
        edit->setText(QString::fromUtf8(c.text));
        // A marker that no valid row yields, so a failed read that writes to the value is noticed.
        double value = 99.0;
        EXPECT_EQ(ReadEditFloat(edit, value), c.found);
        EXPECT_DOUBLE_EQ(value, c.value);
        if (c.found) {
            EXPECT_TRUE(box.Shown.empty());
            continue;
        }
        ASSERT_EQ(box.Shown.size(), 1u);
        EXPECT_EQ(box.Shown[0].Message, QString::fromUtf8(c.message));
        EXPECT_EQ(box.Shown[0].Type, TMsgDlgType::mtError);
        EXPECT_EQ(box.Shown[0].Buttons, mbOKOnly);
        // The platform may not have activated the window, and then no widget has focus and there
        // is nothing to compare.
        if (QApplication::focusWidget()) {
            EXPECT_EQ(QApplication::focusWidget(), edit);
        }
    }
}

TEST(ReadEditFloat, TranslatedMessageThatDoesNotFitItsArgumentFallsBack)
{
    ResetTranslation();
    // The argument is the typed text, which %d cannot take, so the built-in message appears. The
    // same row with %s is used as translated.
    TranslationTables().SetRows({{QStringLiteral("$eInvalidValue"), QString(), QStringLiteral("Bad number %d")}});
    KavroTest::TScriptedMessageBox box;
    QLineEdit edit;
    edit.setText(QStringLiteral("x"));
    double value = 0;
    EXPECT_FALSE(ReadEditFloat(&edit, value));
    EXPECT_EQ(box.LastMessage(), QStringLiteral("Невалидна стойност: x"));
    TranslationTables().SetRows({{QStringLiteral("$eInvalidValue"), QString(), QStringLiteral("Bad number: %s")}});
    EXPECT_FALSE(ReadEditFloat(&edit, value));
    EXPECT_EQ(box.LastMessage(), QStringLiteral("Bad number: x"));
    ResetTranslation();
}
