/** @file start_point_dialog.cpp The parallel start point dialog. */
#include "mainwindow/ui/start_point_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/translation.h"
#include "foundation/ui/dialog_buttons.h"
#include "foundation/ui/number_box.h"
#include "layout/part_palette.h"

namespace StartPointDialogImpl {

// Builds a titled group with two buttons side by side and hands them back through a and b. Radio
// buttons with the same parent exclude each other, so each group keeps its own choice. Neither
// button is checked here; showEvent sets the first choice.
QGroupBox *TwoChoices(QWidget *parent, const char *name, const QString &title, const QString &first,
                      const QString &second, QRadioButton *&a, QRadioButton *&b)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setProperty("kavroRadioGroup", true);
    auto *row = new QHBoxLayout(box);
    a = new QRadioButton(first, box);
    b = new QRadioButton(second, box);
    row->addWidget(a);
    row->addWidget(b);
    return box;
}

} // namespace StartPointDialogImpl

TForm_ParallelSP::TForm_ParallelSP(QWidget *parent) : QDialog(parent)
{
    using namespace StartPointDialogImpl;
    setObjectName(QStringLiteral("Form_ParallelSP"));
    setWindowTitle(QStringLiteral("Parallel start point"));
    auto *grid = new QGridLayout(this);
    Label2 = new QLabel(QStringLiteral("Distance:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    E_Dist_dntr_ = new QLineEdit(this);
    E_Dist_dntr_->setObjectName(QStringLiteral("E_Dist_dntr_"));
    // Digits and one decimal separator; a minus sign cannot be typed.
    FilterNumberBox(E_Dist_dntr_, TNumberChars::Decimal);
    L_MU_dntr_ = new QLabel(this);
    L_MU_dntr_->setObjectName(QStringLiteral("L_MU_dntr_"));
    RG_Side = TwoChoices(this, "RG_Side", QStringLiteral("Side"), QStringLiteral("Left"), QStringLiteral("Right"),
                         SideLeft, SideRight);
    RG_Dir = TwoChoices(this, "RG_Dir", QStringLiteral("Direction"), QStringLiteral("Same"),
                        QStringLiteral("Inverse"), DirSame, DirInverse);
    // This call fills in both button pointers, so it must come before the grid and the connections
    // use them.
    MakeActionButtons(this, B_Place_dntr_, B_Close_dntr_, "B_Place_dntr_", QStringLiteral("Place"), "B_Close_dntr_",
                      QStringLiteral("Close"));
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(E_Dist_dntr_, 0, 1);
    grid->addWidget(L_MU_dntr_, 0, 2);
    grid->addWidget(RG_Side, 1, 0, 1, 3);
    grid->addWidget(RG_Dir, 2, 0, 1, 3);
    grid->addWidget(B_Place_dntr_, 3, 1);
    grid->addWidget(B_Close_dntr_, 3, 2);
    connect(B_Place_dntr_, &QPushButton::clicked, this, [this] { B_Place_dntr_Click(); });
    connect(B_Close_dntr_, &QPushButton::clicked, this, [this] { B_Close_dntr_Click(); });
}

// Passes the distance on as typed, not as a number. One button of each pair is enough to tell the
// choice: false means left, or the same direction.
TParallelStartPoint TForm_ParallelSP::Choice() const
{
    return TParallelStartPoint{E_Dist_dntr_->text(), SideRight->isChecked(), DirInverse->isChecked()};
}

void TForm_ParallelSP::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The unit is asked for at each showing, so a change made between showings appears here.
    L_MU_dntr_->setText(DisplayUnitName());
    // Earlier choices stay between showings.
    if (!SideLeft->isChecked() && !SideRight->isChecked())
        SideLeft->setChecked(true);
    if (!DirSame->isChecked() && !DirInverse->isChecked())
        DirSame->setChecked(true);
    E_Dist_dntr_->setFocus();
}

void TForm_ParallelSP::B_Place_dntr_Click()
{
    const QString text = E_Dist_dntr_->text();
    // Blanks alone count as missing. Both refusals put the focus back into the box and leave
    // before Preview is called.
    if (text.trimmed().isEmpty()) {
        ShowMessageEx(Translate(QStringLiteral("$eMissingValues")), TMsgDlgType::mtError, mbOKOnly);
        E_Dist_dntr_->setFocus();
        return;
    }
    // Only whether the text reads as a number matters here; the value is dropped, since Choice
    // hands on the text.
    if (!TryStrToFloat(text)) {
        ShowMessageEx(FormatDelphi(Translate(QStringLiteral("$eInvalidValue")), {text}), TMsgDlgType::mtError,
                      mbOKOnly);
        E_Dist_dntr_->setFocus();
        return;
    }
    // An empty Preview is allowed; the button then only checks the distance.
    if (Preview)
        Preview(Choice());
}

void TForm_ParallelSP::B_Close_dntr_Click()
{
    // The box alone decides the result: "12" ends the dialog as Accepted, an empty box as
    // Rejected. Whether the text reads as a number is not judged here.
    done(E_Dist_dntr_->text().isEmpty() ? QDialog::Rejected : QDialog::Accepted);
}

// QDialog calls this for Esc and for the window's close button. The call ends in done(), which
// does not come back to reject(), so there is no loop.
void TForm_ParallelSP::reject()
{
    B_Close_dntr_Click();
}
