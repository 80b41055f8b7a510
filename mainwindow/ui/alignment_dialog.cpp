/** @file alignment_dialog.cpp The alignment dialog. */
#include "mainwindow/ui/alignment_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/ui/dialog_buttons.h"

namespace AlignmentDialogImpl {

QToolButton *AlignButton(QWidget *parent, const char *name, const QString &text, int group)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setCheckable(true);
    // The group number is kept on the button itself, so SB_AlignClick can find the rivals of a
    // clicked button without a table of its own.
    button->setProperty("AlignGroup", group);
    button->setMinimumSize(64, 28);
    return button;
}

} // namespace AlignmentDialogImpl

TForm_Alignment::TForm_Alignment(QWidget *parent) : QDialog(parent)
{
    using AlignmentDialogImpl::AlignButton;
    setObjectName(QStringLiteral("Form_Alignment"));
    setWindowTitle(QStringLiteral("Align"));
    auto *column = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    SB_Left = AlignButton(this, "SB_Left", QStringLiteral("Left"), 1);
    SB_VCenter = AlignButton(this, "SB_VCenter", QStringLiteral("Centre"), 1);
    SB_Right = AlignButton(this, "SB_Right", QStringLiteral("Right"), 1);
    SB_Top = AlignButton(this, "SB_Top", QStringLiteral("Top"), 2);
    SB_HCenter = AlignButton(this, "SB_HCenter", QStringLiteral("Middle"), 2);
    SB_Bottom = AlignButton(this, "SB_Bottom", QStringLiteral("Bottom"), 2);
    SB_3D_Top_dntr_ = AlignButton(this, "SB_3D_Top_dntr_", QStringLiteral("Tops"), 3);
    SB_3D_Center_dntr_ = AlignButton(this, "SB_3D_Center_dntr_", QStringLiteral("Middles"), 3);
    SB_3D_Bottom_dntr_ = AlignButton(this, "SB_3D_Bottom_dntr_", QStringLiteral("Bases"), 3);
    AlignButtons = {SB_Left, SB_VCenter, SB_Right, SB_Top, SB_HCenter, SB_Bottom,
                    SB_3D_Top_dntr_, SB_3D_Center_dntr_, SB_3D_Bottom_dntr_};
    // The array order gives both the grid cell and the group: i = 5 is SB_Bottom at row 1, column
    // 2, and row 1 holds group 2. A button moved in the array would leave its group's row.
    for (int i = 0; i < 9; ++i) {
        QToolButton *button = AlignButtons[size_t(i)];
        grid->addWidget(button, i / 3, i % 3);
        connect(button, &QToolButton::clicked, this, [this, button] { SB_AlignClick(button); });
    }
    column->addLayout(grid);
    SB_ResetAlign = new QPushButton(QStringLiteral("Reset"), this);
    SB_ResetAlign->setObjectName(QStringLiteral("SB_ResetAlign"));
    // Keeps Enter from pressing Reset while this button has the focus; in a QDialog push buttons
    // are auto-default unless told otherwise.
    SB_ResetAlign->setAutoDefault(false);
    column->addWidget(SB_ResetAlign);

    GB_AlignTo = new QGroupBox(QStringLiteral("Align to"), this);
    GB_AlignTo->setObjectName(QStringLiteral("GB_AlignTo"));
    auto *choices = new QVBoxLayout(GB_AlignTo);
    RB_LastSelObject = new QRadioButton(QStringLiteral("the last selected object"), GB_AlignTo);
    RB_LastSelObject->setObjectName(QStringLiteral("RB_LastSelObject"));
    RB_Baseboard = new QRadioButton(QStringLiteral("the baseboard"), GB_AlignTo);
    RB_Baseboard->setObjectName(QStringLiteral("RB_Baseboard"));
    choices->addWidget(RB_LastSelObject);
    choices->addWidget(RB_Baseboard);
    column->addWidget(GB_AlignTo);

    AddOkCancelRow(this, column, B_OK, B_Cancel);

    connect(SB_ResetAlign, &QPushButton::clicked, this, [this] { SB_ResetAlignClick(); });
    // Both reference buttons use clicked, so the setChecked calls in Begin do not run the handler,
    // and Begin calls it itself.
    connect(RB_LastSelObject, &QRadioButton::clicked, this, [this] { RB_AlignToClick(); });
    connect(RB_Baseboard, &QRadioButton::clicked, this, [this] { RB_AlignToClick(); });
    connect(B_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A dialog destroyed in the middle of an alignment counts as cancelled. After Finish the pointer
// is null, so positions that were kept are not undone here.
TForm_Alignment::~TForm_Alignment()
{
    if (Alignment)
        Alignment->RestorePositions();
}

void TForm_Alignment::Begin(TRailway &plan, const TFigure *&referenceFigure)
{
    // Buttons left down by an earlier alignment that ended with OK must come up first, or the new
    // figures would be aligned by the old choice.
    ReleaseAlignButtons();
    Alignment = std::make_unique<TFigureAlignment>(plan, referenceFigure);
    RB_LastSelObject->setEnabled(Alignment->ReferenceFigureEnabled());
    RB_Baseboard->setEnabled(Alignment->BaseboardEnabled());
    // With only one figure the baseboard is the reference, even where it has no outline.
    if (Alignment->StartsOnBaseboard())
        RB_Baseboard->setChecked(true);
    else
        RB_LastSelObject->setChecked(true);
    // Brings the height buttons in line with the reference just set. While the dialog is still
    // hidden this moves no figure, because the handler applies a choice only when visible.
    RB_AlignToClick();
    B_OK->setFocus();
}

// Must follow Begin once the dialog closes, since dropping the TFigureAlignment is what ends the
// session. With keep false the starting positions are put back before the object that knows them
// is destroyed; with keep true the figures stay where the last click left them.
void TForm_Alignment::Finish(bool keep)
{
    if (Alignment && !keep) {
        ReleaseAlignButtons();
        Alignment->RestorePositions();
    }
    Alignment.reset();
    if (Repaint)
        Repaint();
}

TAlignChoice TForm_Alignment::Choice() const
{
    TAlignChoice c;
    // SB_VCenter stands for the centre in X and SB_HCenter, below, for the centre in Y, so the
    // letters in the names do not give the axis. With no button of a group down, that axis is
    // None.
    c.X = SB_Left->isChecked() ? TAlignX::Left : SB_VCenter->isChecked() ? TAlignX::Centre
                                             : SB_Right->isChecked()     ? TAlignX::Right
                                                                         : TAlignX::None;
    c.Y = SB_Top->isChecked() ? TAlignY::Top : SB_HCenter->isChecked() ? TAlignY::Centre
                                           : SB_Bottom->isChecked()    ? TAlignY::Bottom
                                                                       : TAlignY::None;
    c.Height = SB_3D_Top_dntr_->isChecked()      ? TAlignHeight::Top
               : SB_3D_Center_dntr_->isChecked() ? TAlignHeight::Middle
               : SB_3D_Bottom_dntr_->isChecked() ? TAlignHeight::Base
                                                 : TAlignHeight::None;
    c.ToBaseboard = !RB_LastSelObject->isChecked();
    return c;
}

void TForm_Alignment::SB_AlignClick(QToolButton *button)
{
    // One choice per group, and a second click releases it.
    const int group = button->property("AlignGroup").toInt();
    // Qt has already toggled the clicked button when clicked arrives, so only the others are
    // touched. With Left down, a click on Right raises Left and gives X = Right; a second click on
    // Right leaves X = None.
    for (QToolButton *other : AlignButtons)
        if (other != button && other->property("AlignGroup").toInt() == group)
            other->setChecked(false);
    if (Alignment)
        Alignment->Apply(Choice());
    if (Repaint)
        Repaint();
}

void TForm_Alignment::SB_ResetAlignClick()
{
    // The buttons come up without a clicked signal, so no alignment is applied between this and
    // the restoring of the positions.
    ReleaseAlignButtons();
    if (Alignment)
        Alignment->RestorePositions();
    if (Repaint)
        Repaint();
}

void TForm_Alignment::RB_AlignToClick()
{
    // Towards the baseboard only its base (height 0) is a height to align to.
    const bool figure = RB_LastSelObject->isChecked();
    // A disabled button that stayed down would still be read by Choice, so it is released as well.
    // SB_3D_Bottom_dntr_ is left out of the list and keeps its state for either reference.
    for (QToolButton *button : {SB_3D_Top_dntr_, SB_3D_Center_dntr_}) {
        button->setEnabled(figure);
        if (!figure)
            button->setChecked(false);
    }
    if (Alignment && isVisible())
        Alignment->Apply(Choice());
    if (Repaint)
        Repaint();
}

void TForm_Alignment::ReleaseAlignButtons()
{
    for (QToolButton *button : AlignButtons)
        button->setChecked(false);
}
