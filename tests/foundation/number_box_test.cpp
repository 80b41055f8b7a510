/** @file number_box_test.cpp What a number box takes, typed or pasted, and which keys it edits with
 *  (offscreen). */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "foundation/ui/number_box.h"

// Keys typed into a box one by one, from a text with the caret where the row puts it (-1: at the end, -2:
// the whole text selected), and what the box holds after them. A paste is the box's insert, as the
// toolkit's paste is.
TEST(NumberBox, TakesOnlyTheCharactersOfItsNumberTypedOrPasted)
{
    struct Row {
        const char *Name;
        TNumberChars Chars;
        const char *Before;
        int Caret;
        const char *Typed;
        const char *Pasted; ///< nullptr: nothing pasted
        const char *After;
    } rows[] = {
        {"a count takes digits only", TNumberChars::Digits, "", -1, "1a.-2 3", nullptr, "123"},
        {"one decimal separator", TNumberChars::Decimal, "", -1, "1.2.3", nullptr, "1.23"},
        {"no sign in a length", TNumberChars::Decimal, "5", 0, "-", nullptr, "5"},
        {"a minus sign at the start only", TNumberChars::SignedDecimal, "", -1, "-1-2.5", nullptr, "-12.5"},
        {"a second minus sign", TNumberChars::SignedDecimal, "-5", 0, "-", nullptr, "-5"},
        {"no separator before the sign", TNumberChars::SignedDecimal, "-5", 0, ".", nullptr, "-5"},
        {"a sign typed before a number", TNumberChars::SignedDecimal, "5", 0, "-", nullptr, "-5"},
        {"a separator replaces the selected text", TNumberChars::Decimal, "1.5", -2, ".", nullptr, "."},
        {"a pasted number", TNumberChars::Decimal, "", -1, "", "280.5", "280.5"},
        {"a pasted number with spaces and a line end", TNumberChars::Decimal, "", -1, "", " 2 80\n", "280"},
        {"a pasted word", TNumberChars::Decimal, "12", -1, "", "abc", "12"},
        {"a pasted number with a letter", TNumberChars::Decimal, "", -1, "", "1e9", ""},
        {"a pasted second separator", TNumberChars::Decimal, "1.5", -1, "", ".2", "1.5"},
        {"a pasted sign into a length", TNumberChars::Decimal, "", -1, "", "-12", ""},
        {"a pasted negative height", TNumberChars::SignedDecimal, "", -1, "", "-12.5", "-12.5"},
        {"a pasted fraction into a count", TNumberChars::Digits, "3", -1, "", "1.5", "3"},
        {"a pasted number over the selection", TNumberChars::SignedDecimal, "280", -2, "", "300", "300"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        QLineEdit edit;
        FilterNumberBox(&edit, row.Chars);
        edit.setText(QString::fromLatin1(row.Before));
        if (row.Caret == -2)
            edit.selectAll();
        else if (row.Caret >= 0)
            edit.setCursorPosition(row.Caret);
        QTest::keyClicks(&edit, QString::fromLatin1(row.Typed));
        if (row.Pasted)
            edit.insert(QString::fromLatin1(row.Pasted));
        EXPECT_EQ(edit.text(), QString::fromLatin1(row.After));
    }
}

// The editing keys and the box's commands are the box's; a typed character is not one of them, also
// when it is a control character.
TEST(NumberBox, TellsTheEditingKeysFromTypedCharacters)
{
    struct Row {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        const char *Text;
        bool Editing;
    } rows[] = {
        {Qt::Key_A, Qt::ControlModifier, "\x01", true},  {Qt::Key_C, Qt::ControlModifier, "\x03", true},
        {Qt::Key_V, Qt::ControlModifier, "\x16", true},  {Qt::Key_X, Qt::ControlModifier, "\x18", true},
        {Qt::Key_Z, Qt::ControlModifier, "\x1a", true},  {Qt::Key_Home, Qt::NoModifier, "", true},
        {Qt::Key_End, Qt::NoModifier, "", true},         {Qt::Key_Left, Qt::ShiftModifier, "", true},
        {Qt::Key_Delete, Qt::NoModifier, "\x7f", true},  {Qt::Key_Backspace, Qt::NoModifier, "\x08", true},
        {Qt::Key_7, Qt::NoModifier, "7", false},         {Qt::Key_A, Qt::NoModifier, "a", false},
        {Qt::Key_B, Qt::ControlModifier, "\x02", false}, {Qt::Key_Minus, Qt::NoModifier, "-", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(QKeySequence(row.Key | row.Modifiers).toString().toStdString());
        const QKeyEvent key(QEvent::KeyPress, row.Key, row.Modifiers, QString::fromLatin1(row.Text));
        EXPECT_EQ(IsBoxEditingKey(key), row.Editing);
    }
}
