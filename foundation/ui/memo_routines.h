#pragma once
/** @file memo_routines.h The position of a multi-line edit's first character, which the in-place text
 *  box compares to notice that its text scrolled. */
#include <cstdint>

class QPlainTextEdit;

/** Returns the client position of the edit's first character packed as the window system packs a
 *  point: x in the low 16 bits, y in the high 16 bits (each as a signed 16-bit value). An empty edit
 *  answers where its first character will stand. */
int32_t MemoFirstCharPos(const QPlainTextEdit &edit);
