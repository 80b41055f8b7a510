#pragma once
/** @file read_edit_float.h Reading a number typed in an edit box, with the standard error messages. */
class QLineEdit;

/** Reads the number typed in an edit box. An empty box shows "$eMissingValues", a text that is no
 *  number "$eInvalidValue" (error type, OK), then focuses the box; `value` is unchanged then.
 *  @return true and the number in `value` when the text converts ("." or "," as separator) */
bool ReadEditFloat(QLineEdit *edit, double &value);

/** Holds a number typed or pasted in an edit box within ±`limit`: a number beyond it (or one too large to
 *  hold) is replaced by the limit, with the sign typed, so the box shows how far it goes. Calling it again
 *  sets a new limit (after a change of unit). @param decimals digits after the separator the limit may
 *  show; it is rounded down to them, so that it stays within */
void LimitEditNumber(QLineEdit *edit, double limit, int decimals);
