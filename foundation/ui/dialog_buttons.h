#pragma once
/** @file dialog_buttons.h The OK and Cancel row at the foot of a dialog, its buttons named so that the
 *  translation engine finds them. */
#include <initializer_list>

#include <QString>

class QBoxLayout;
class QPushButton;
class QWidget;

/** Appends a right-aligned row of two buttons to the dialog's layout: the default one (OK unless told) and
 *  the one that closes (Cancel unless told), with their control names and texts. */
void AddOkCancelRow(QWidget *dialog, QBoxLayout *layout, QPushButton *&ok, QPushButton *&cancel,
                    const char *okName = "B_OK", const QString &okText = QStringLiteral("OK"),
                    const char *cancelName = "B_Cancel", const QString &cancelText = QStringLiteral("Cancel"));

/** Makes a dialog's pair of action buttons for a grid of its own: the default one that acts and the one that
 *  closes, which never takes Enter; each with its control name and text. */
void MakeActionButtons(QWidget *dialog, QPushButton *&act, QPushButton *&close, const char *actName,
                       const QString &actText, const char *closeName, const QString &closeText);

/** Gives the focus to the one of a dialog's `controls` whose control name is `name`, the box a refused
 *  entry names; nothing when none has it. */
void FocusNamedControl(std::initializer_list<QWidget *> controls, const QString &name);
