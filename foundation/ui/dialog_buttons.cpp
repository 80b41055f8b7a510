/*
 * Supplies the button pairs that close dialogs and moves the focus to a control by its name. The
 * dialog is the parent of each button and deletes it, so the pointers handed back through the
 * reference parameters do not own anything.
 */
#include "foundation/ui/dialog_buttons.h"

#include <QBoxLayout>
#include <QPushButton>

void AddOkCancelRow(QWidget *dialog, QBoxLayout *layout, QPushButton *&ok, QPushButton *&cancel, const char *okName,
                    const QString &okText, const char *cancelName, const QString &cancelText)
{
    auto *buttons = new QHBoxLayout;
    // The stretch takes the spare width and so pushes both buttons to the right.
    buttons->addStretch();
    ok = new QPushButton(okText, dialog);
    ok->setObjectName(QString::fromLatin1(okName));
    ok->setDefault(true);
    cancel = new QPushButton(cancelText, dialog);
    cancel->setObjectName(QString::fromLatin1(cancelName));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

void MakeActionButtons(QWidget *dialog, QPushButton *&act, QPushButton *&close, const char *actName,
                       const QString &actText, const char *closeName, const QString &closeText)
{
    act = new QPushButton(actText, dialog);
    act->setObjectName(QString::fromLatin1(actName));
    act->setDefault(true);
    close = new QPushButton(closeText, dialog);
    close->setObjectName(QString::fromLatin1(closeName));
    // Buttons in a dialog are auto-default from the start, so with the focus this one would take
    // Enter from `act`.
    close->setAutoDefault(false);
}

void FocusNamedControl(std::initializer_list<QWidget *> controls, const QString &name)
{
    // Null entries are skipped, and an empty name must match nothing, or the first unnamed control
    // would get the focus.
    for (QWidget *control : controls)
        if (control && !name.isEmpty() && control->objectName() == name) {
            control->setFocus();
            return;
        }
}
