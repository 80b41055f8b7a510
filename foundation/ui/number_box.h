#pragma once
/** @file number_box.h What a number box takes: the characters of its kind of number, however they come
 *  (typed, pasted, dropped), and every editing key a text box knows. */
class QKeyEvent;
class QLineEdit;
class QString;

/** The kinds of number a box takes. */
enum class TNumberChars {
    Digits,       ///< digits only: a count
    Decimal,      ///< digits and one decimal separator
    SignedDecimal ///< a minus sign at the start, digits and one decimal separator
};

/** Returns whether the key press edits the box rather than types a character into it: the caret keys,
 *  Home, End, Delete, Backspace, and the box's commands (select all, copy, cut, paste, undo, redo). A key
 *  filter of a box leaves these keys to the box. */
bool IsBoxEditingKey(const QKeyEvent &event);

/** Returns whether a number box of that kind may hold `text`: digits, with Decimal and SignedDecimal one
 *  decimal separator ("." or the system's), with SignedDecimal a minus sign at the start. An empty text
 *  and an unfinished number ("-", ".") may be held; reading the box refuses them. */
bool IsNumberBoxText(const QString &text, TNumberChars chars);

/** Makes the box take only the characters of that kind of number: a typed character that would make its
 *  text other is swallowed, and so is a paste or drop, whole; spaces and line ends that come with a pasted
 *  number are left out. The editing keys and the dialog's keys (Esc, Return, Tab) are the box's as ever. */
void FilterNumberBox(QLineEdit *edit, TNumberChars chars);
