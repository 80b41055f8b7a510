#pragma once
/** @file typed_keys.h The character a key press types, as the key filters of text boxes read it. */
#include <QChar>

class QKeyEvent;

/** Returns the character the key press types, as a key-press handler reads it: the first character of its
 *  text, control characters too (Backspace 8, Tab 9, Enter 13, Esc 27, Ctrl with a letter 1 to 26); none
 *  for the keys that type no character: the caret keys, and Delete, which the X11 keyboard sends with the
 *  control character DEL although it deletes rather than types. A box's filter leaves those keys to the
 *  box, which edits with them. */
QChar TypedKeyChar(const QKeyEvent &event);
