#pragma once
/** @file dialog_buttons.h The OK and Cancel row at the foot of a dialog, its buttons named so that the
 *  translation engine finds them. */
class QBoxLayout;
class QPushButton;
class QWidget;

/** Appends a right-aligned row of OK (the default button) and Cancel, named "B_OK" and "B_Cancel", to the
 *  dialog's layout. */
void AddOkCancelRow(QWidget *dialog, QBoxLayout *layout, QPushButton *&ok, QPushButton *&cancel);
