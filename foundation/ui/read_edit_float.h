#pragma once
/** @file read_edit_float.h Reading a number typed in an edit box, with the standard error messages. */
class QLineEdit;

/** Reads the number typed in an edit box. An empty box shows "$eMissingValues", a text that is no
 *  number "$eInvalidValue" (error type, OK), then focuses the box; `value` is unchanged then.
 *  @return true and the number in `value` when the text converts ("." or "," as separator) */
bool ReadEditFloat(QLineEdit *edit, double &value);
