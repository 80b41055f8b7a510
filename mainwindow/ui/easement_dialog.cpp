/** @file easement_dialog.cpp The easement dialog. */
#include "mainwindow/ui/easement_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "editing/easement.h"
#include "foundation/message_box.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "foundation/ui/dialog_buttons.h"
#include "foundation/ui/number_box.h"
#include "layout/part_palette.h"
#include "layout/railway.h"
#include "track/flex_rail.h"

// Creates and lays out the controls only. The track list, the unit and the suggested transition
// depend on Plan and Parts, which are set after construction, so FormShow fills them in.
TForm_Easement::TForm_Easement(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_Easement"));
    setWindowTitle(QStringLiteral("Easement"));
    auto *grid = new QGridLayout(this);
    auto label = [this](const char *name, const QString &caption) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    L_FlexTrack = label("L_FlexTrack", QStringLiteral("Flexible track:"));
    CB_FlexTrack_dntr_ = new QComboBox(this);
    CB_FlexTrack_dntr_->setObjectName(QStringLiteral("CB_FlexTrack_dntr_"));
    L_TransitionType = label("L_TransitionType", QStringLiteral("Transition:"));
    CB_TransitionType = new QComboBox(this);
    CB_TransitionType->setObjectName(QStringLiteral("CB_TransitionType"));
    // The order carries meaning: B_CreateClick takes index 0 as straight to curve, and FormShow
    // selects by the index EasementTransitionFor returns.
    CB_TransitionType->addItems({QStringLiteral("From straight to curve"), QStringLiteral("From curve to straight")});
    L_R1 = label("L_R1", QStringLiteral("Radius:"));
    E_R1_dntr_ = new QLineEdit(this);
    E_R1_dntr_->setObjectName(QStringLiteral("E_R1_dntr_"));
    // Digits and one decimal separator, in both boxes.
    FilterNumberBox(E_R1_dntr_, TNumberChars::Decimal);
    // A placeholder caption; FormShow replaces it with the unit the program displays lengths in.
    L_MU_dntr_ = label("L_MU_dntr_", QStringLiteral("mm"));
    L_Angle = label("L_Angle", QStringLiteral("Angle:"));
    E_Angle_dntr_ = new QLineEdit(this);
    E_Angle_dntr_->setObjectName(QStringLiteral("E_Angle_dntr_"));
    FilterNumberBox(E_Angle_dntr_, TNumberChars::Decimal);
    L_Degrees_dntr_ = label("L_Degrees_dntr_", QString(QChar(0x00B0)));
    RB_ToLeft = new QRadioButton(QStringLiteral("To the left"), this);
    RB_ToLeft->setObjectName(QStringLiteral("RB_ToLeft"));
    // The initial side only. FormShow doesn't touch the two buttons, so a later showing keeps the
    // side chosen last.
    RB_ToLeft->setChecked(true);
    RB_ToRight = new QRadioButton(QStringLiteral("To the right"), this);
    RB_ToRight->setObjectName(QStringLiteral("RB_ToRight"));
    MakeActionButtons(this, B_Create, B_Cancel_dntr_, "B_Create", QStringLiteral("Create"), "B_Cancel_dntr_",
                      QStringLiteral("Cancel"));

    grid->addWidget(L_FlexTrack, 0, 0);
    grid->addWidget(CB_FlexTrack_dntr_, 0, 1, 1, 2);
    grid->addWidget(L_TransitionType, 1, 0);
    grid->addWidget(CB_TransitionType, 1, 1, 1, 2);
    grid->addWidget(L_R1, 2, 0);
    grid->addWidget(E_R1_dntr_, 2, 1);
    grid->addWidget(L_MU_dntr_, 2, 2);
    grid->addWidget(L_Angle, 3, 0);
    grid->addWidget(E_Angle_dntr_, 3, 1);
    grid->addWidget(L_Degrees_dntr_, 3, 2);
    auto *sides = new QHBoxLayout;
    sides->addWidget(RB_ToLeft);
    sides->addWidget(RB_ToRight);
    grid->addLayout(sides, 4, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(B_Create);
    buttons->addWidget(B_Cancel_dntr_);
    grid->addLayout(buttons, 5, 0, 1, 3);
    // Create closes the dialog only through accept() at the end of B_CreateClick, so a refused
    // entry leaves it open. Cancel closes without any check.
    connect(B_Create, &QPushButton::clicked, this, [this] { B_CreateClick(); });
    connect(B_Cancel_dntr_, &QPushButton::clicked, this, &QDialog::reject);
}

// Refills the dialog on each show event, so Plan and Parts must be set before it is shown.
void TForm_Easement::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TForm_Easement::FormShow()
{
    CB_FlexTrack_dntr_->clear();
    CB_FlexTrack_dntr_->setEnabled(true);
    // Only the radius is emptied; the angle keeps what was typed at the last showing.
    E_R1_dntr_->clear();
    // Undoes the disabling that an earlier showing with an empty list may have left behind.
    B_Create->setEnabled(true);
    if (Parts)
        for (int32_t index : EasementFlexParts(*Parts)) {
            const TRail &part = *Parts->at(size_t(index));
            // The part's index travels as item data because list rows and part indexes differ: if
            // parts 4 and 9 are the flexible ones, row 1 carries 9.
            CB_FlexTrack_dntr_->addItem(SelectLanguageText(part.Name) + QStringLiteral(" (#") + part.PartNumber +
                                            QLatin1Char(')'),
                                        index);
        }
    // Without a flexible track there is nothing to build from, so both the list and Create are
    // switched off. This also covers Parts being null.
    if (CB_FlexTrack_dntr_->count() == 0) {
        CB_FlexTrack_dntr_->setEnabled(false);
        B_Create->setEnabled(false);
    } else {
        CB_FlexTrack_dntr_->setCurrentIndex(0);
    }
    // Without a plan this stays a default joint, and the suggested transition is derived from
    // that.
    TJunctionPoint free;
    if (Plan)
        Plan->GetCurrentFreePoint(free);
    CB_TransitionType->setCurrentIndex(EasementTransitionFor(free));
    L_MU_dntr_->setText(DisplayUnitName());
    E_R1_dntr_->setFocus();
}

void TForm_Easement::B_CreateClick()
{
    // The current index is -1 when the list is empty.
    if (!Plan || !Parts || CB_FlexTrack_dntr_->currentIndex() < 0)
        return;
    const int32_t index = CB_FlexTrack_dntr_->currentData().toInt();
    // The index dates from when the list was filled, so it is tested against the parts as they are
    // now before use.
    if (index < 0 || index >= int32_t(Parts->size()))
        return;
    // The builder needs a TFlexRail; a part of another type ends the call with nothing built and
    // the dialog still open.
    const auto *prototype = dynamic_cast<const TFlexRail *>(Parts->at(size_t(index)).get());
    if (!prototype)
        return;
    const TEasementEntry entry{CB_TransitionType->currentIndex(), E_R1_dntr_->text(), E_Angle_dntr_->text(),
                               L_R1->text(),  L_Angle->text(),    L_MU_dntr_->text()};
    TEasementValues values;
    // The check fills values, which are used only when it returns no refusal. On a refusal the
    // entries stay as typed, and the focus moves after the message has been closed.
    if (const std::optional<TDialogRefusal> refusal = CheckEasementEntry(entry, *prototype, values)) {
        ShowMessageEx(refusal->Message, refusal->Type, mbOKOnly);
        FocusNamedControl({E_R1_dntr_, E_Angle_dntr_, CB_TransitionType}, refusal->Focus);
        return;
    }
    // Builds straight into the plan, so it must come after all the checks; from here on the dialog
    // always closes with OK.
    BuildEasementCurve(*Plan, *prototype, RB_ToLeft->isChecked(), CB_TransitionType->currentIndex() == 0,
                       values.Angle, values.Radius, TrackColor);
    accept();
}
