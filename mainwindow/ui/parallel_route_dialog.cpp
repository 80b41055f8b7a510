/** @file parallel_route_dialog.cpp The parallel route dialog. */
#include "mainwindow/ui/parallel_route_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "editing/easement.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "foundation/ui/dialog_buttons.h"
#include "foundation/ui/number_box.h"
#include "layout/part_palette.h"
#include "track/rail.h"

// Every control gets its member name as object name, so it can be found by that name. The two
// lists of marks and colour and the track list stay empty here; Begin fills them, so it must run
// before each showing.
TForm_ParallelRoute::TForm_ParallelRoute(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_ParallelRoute"));
    setWindowTitle(QStringLiteral("Parallel route"));
    auto *grid = new QGridLayout(this);
    const auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    L_FlexTrack_dntr_ = label("L_FlexTrack_dntr_", QStringLiteral("Flexible track:"));
    CB_FlexTrack_dntr_ = new QComboBox(this);
    CB_FlexTrack_dntr_->setObjectName(QStringLiteral("CB_FlexTrack_dntr_"));
    L_Distance_dntr_ = label("L_Distance_dntr_", QStringLiteral("Distance:"));
    E_Dist_dntr_ = new QLineEdit(this);
    E_Dist_dntr_->setObjectName(QStringLiteral("E_Dist_dntr_"));
    // Digits and one decimal separator.
    FilterNumberBox(E_Dist_dntr_, TNumberChars::Decimal);
    L_MU_dntr_ = label("L_MU_dntr_", QStringLiteral("mm"));
    L_Side_dntr_ = label("L_Side_dntr_", QStringLiteral("Side"));
    SB_A_dntr_ = new QToolButton(this);
    SB_A_dntr_->setObjectName(QStringLiteral("SB_A_dntr_"));
    SB_A_dntr_->setText(QStringLiteral("A"));
    SB_B_dntr_ = new QToolButton(this);
    SB_B_dntr_->setObjectName(QStringLiteral("SB_B_dntr_"));
    SB_B_dntr_->setText(QStringLiteral("B"));
    // The buttons are checkable but not an exclusive Qt group: such a group refuses to lift its
    // checked button, and ReleaseSides has to lift both. SB_SideClick keeps them apart instead.
    for (QToolButton *side : {SB_A_dntr_, SB_B_dntr_}) {
        side->setCheckable(true);
        side->setMinimumSize(40, 26);
        connect(side, &QToolButton::clicked, this, [this, side] { SB_SideClick(side); });
    }
    L_RouteMode_dntr_ = label("L_RouteMode_dntr_", QStringLiteral("Bridges and tunnels:"));
    CB_RouteMode_dntr_ = new QComboBox(this);
    CB_RouteMode_dntr_->setObjectName(QStringLiteral("CB_RouteMode_dntr_"));
    L_RouteColor_dntr_ = label("L_RouteColor_dntr_", QStringLiteral("Colour:"));
    CB_RouteColor_dntr_ = new QComboBox(this);
    CB_RouteColor_dntr_->setObjectName(QStringLiteral("CB_RouteColor_dntr_"));
    MakeActionButtons(this, B_OK_dntr_, B_Cancel_dntr_, "B_OK_dntr_", QStringLiteral("OK"), "B_Cancel_dntr_",
                      QStringLiteral("Cancel"));

    grid->addWidget(L_FlexTrack_dntr_, 0, 0);
    grid->addWidget(CB_FlexTrack_dntr_, 0, 1, 1, 3);
    grid->addWidget(L_Distance_dntr_, 1, 0);
    grid->addWidget(E_Dist_dntr_, 1, 1);
    grid->addWidget(L_MU_dntr_, 1, 2);
    grid->addWidget(L_Side_dntr_, 2, 0);
    auto *sides = new QHBoxLayout;
    sides->addWidget(SB_A_dntr_);
    sides->addWidget(SB_B_dntr_);
    sides->addStretch();
    grid->addLayout(sides, 2, 1, 1, 3);
    grid->addWidget(L_RouteMode_dntr_, 3, 0);
    grid->addWidget(CB_RouteMode_dntr_, 3, 1, 1, 3);
    grid->addWidget(L_RouteColor_dntr_, 4, 0);
    grid->addWidget(CB_RouteColor_dntr_, 4, 1, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(B_OK_dntr_);
    buttons->addWidget(B_Cancel_dntr_);
    grid->addLayout(buttons, 5, 0, 1, 4);

    // QComboBox sends activated only for a choice by the user, so refilling the lists in Begin
    // starts no build. The track list and the distance have no such connection; a change there
    // counts from the next build on.
    connect(CB_RouteMode_dntr_, &QComboBox::activated, this, [this] { CB_RouteModeColorChange(); });
    connect(CB_RouteColor_dntr_, &QComboBox::activated, this, [this] { CB_RouteModeColorChange(); });
    connect(B_OK_dntr_, &QPushButton::clicked, this, [this] { B_OK_dntr_Click(); });
    connect(B_Cancel_dntr_, &QPushButton::clicked, this, [this] { B_Cancel_dntr_Click(); });
}

TForm_ParallelRoute::~TForm_ParallelRoute() = default;

// Plan and parts are kept as plain pointers, so both must outlive the showing. The fresh
// TParallelRoute knows nothing of pieces from an earlier showing; a route accepted then is out of
// reach of a later Cancel.
void TForm_ParallelRoute::Begin(TRailway &plan, const std::vector<std::unique_ptr<TRail>> &parts)
{
    Plan = &plan;
    Parts = &parts;
    Route = std::make_unique<TParallelRoute>(plan);
    CB_FlexTrack_dntr_->clear();
    // Each item carries the part's index in the parts vector, which ApplyParallelRoute uses to
    // fetch the prototype. The vector must therefore keep its order while the dialog is in use.
    for (const TParallelFlexChoice &choice : ParallelFlexChoices(parts))
        CB_FlexTrack_dntr_->addItem(choice.Caption, choice.PartIndex);
    CB_FlexTrack_dntr_->setEnabled(CB_FlexTrack_dntr_->count() > 0);
    if (CB_FlexTrack_dntr_->count() > 0)
        CB_FlexTrack_dntr_->setCurrentIndex(0);
    // The two lists keep a choice made earlier.
    for (QComboBox *list : {CB_RouteMode_dntr_, CB_RouteColor_dntr_}) {
        // The index has to be read before clear(), which resets it to -1. At the first showing it
        // is already -1 and becomes 0; a later showing with 1 gets 1 back. The order of the two
        // entries matters, since ApplyParallelRoute tests for index 1.
        const int chosen = list->currentIndex();
        list->clear();
        list->addItem(Translate(QStringLiteral("$ParallelRoute_FollowsTheSelection")));
        list->addItem(Translate(QStringLiteral("$ParallelRoute_AccordingToPresets")));
        list->setCurrentIndex(chosen >= 0 ? chosen : 0);
    }
    ReleaseSides();
    L_MU_dntr_->setText(DisplayUnitName());
}

// Works before Begin too: without a route only the repaint is asked for. An unset callback is
// skipped, as calling an empty std::function throws.
void TForm_ParallelRoute::RemoveBuiltPieces()
{
    if (Route)
        Route->RemoveBuiltPieces();
    if (Repaint)
        Repaint();
}

// setChecked does not send clicked, so lifting the buttons does not start a build through
// SB_SideClick.
void TForm_ParallelRoute::ReleaseSides()
{
    SB_A_dntr_->setChecked(false);
    SB_B_dntr_->setChecked(false);
}

// Qt has already toggled the button when clicked arrives, so a second click on the chosen side
// would leave it up. Setting it down again makes that click a rebuild with the current distance
// and track.
void TForm_ParallelRoute::SB_SideClick(QToolButton *button)
{
    // The two buttons are one group: one side stays down once chosen.
    button->setChecked(true);
    (button == SB_A_dntr_ ? SB_B_dntr_ : SB_A_dntr_)->setChecked(false);
    ApplyParallelRoute();
}

void TForm_ParallelRoute::CB_RouteModeColorChange()
{
    // A readable distance builds again; without a side down the build asks for one.
    double distance = 0;
    // This first reading is silent, so choosing from a list while the distance is still empty
    // brings up no warning. ApplyParallelRoute then reads again, with messages.
    if (ReadDistance(false, false, distance))
        ApplyParallelRoute();
}

void TForm_ParallelRoute::B_OK_dntr_Click()
{
    // Builds once more even after a side click has built, so that a distance or track changed
    // since then is taken up. accept() does not pass through reject(), hence the pieces stay in
    // the plan.
    if (ApplyParallelRoute())
        accept();
}

void TForm_ParallelRoute::B_Cancel_dntr_Click()
{
    reject();
}

// Qt also calls this for Esc and for closing the window, so the removal sits here and not in the
// Cancel handler; each of these ways takes the route out.
void TForm_ParallelRoute::reject()
{
    RemoveBuiltPieces();
    QDialog::reject();
}

// Checks the distance first and the side only after it, so at most one message appears. The caller
// may use distance only when the result is true.
bool TForm_ParallelRoute::ReadDistance(bool showMessages, bool requireSide, double &distance)
{
    const QString text = E_Dist_dntr_->text();
    const TDistanceReading reading = ReadParallelDistance(text, UnitFactor, distance);
    if (reading != TDistanceReading::Valid) {
        if (showMessages) {
            QString message;
            if (reading == TDistanceReading::TooLarge) {
                // The reading only says that the number is too large, so the text is parsed again
                // for the message. The limit is divided by UnitFactor to show it in the user's
                // unit: with a factor of 10, a limit of 5000 would read 500.
                const std::optional<double> typed = TryStrToFloat(text);
                message = BeyondLimitRefusal(L_Distance_dntr_->text(), text, typed.value_or(0),
                                             MaxGeneratorLength / UnitFactor, L_MU_dntr_->text(),
                                             E_Dist_dntr_->objectName())
                              .Message;
            } else if (reading == TDistanceReading::Missing) {
                // The label's closing colon is cut for the message: "Distance:" ends up as
                // "(Distance)" below the translated text.
                QString caption = L_Distance_dntr_->text();
                if (caption.endsWith(QLatin1Char(':')))
                    caption.chop(1);
                message = Translate(QStringLiteral("$eMissingValues")) + QStringLiteral("\n\n(") + caption +
                          QLatin1Char(')');
            } else {
                message = FormatDelphi(Translate(QStringLiteral("$eInvalidValue")),
                                       {QLatin1Char('"') + text + QLatin1Char('"')});
            }
            ShowMessageEx(message, TMsgDlgType::mtWarning, mbOKOnly);
            // No side may look chosen while the distance is unusable. Once it is corrected, a
            // click on a side builds at once.
            ReleaseSides();
            E_Dist_dntr_->setFocus();
        }
        return false;
    }
    if (requireSide && !SB_A_dntr_->isChecked() && !SB_B_dntr_->isChecked()) {
        if (showMessages)
            ShowMessageEx(Translate(QStringLiteral("$ParallelRoute_SelectSide")) + QStringLiteral("\n\n(A or B)"),
                          TMsgDlgType::mtWarning, mbOKOnly);
        return false;
    }
    return true;
}

// Used by the side buttons, both lists and OK. Before Begin has run it returns false without a
// message.
bool TForm_ParallelRoute::ApplyParallelRoute()
{
    double distance = 0;
    if (!Route || !Parts || !ReadDistance(true, true, distance))
        return false;
    const int part = CB_FlexTrack_dntr_->currentData().toInt();
    // An empty list yields invalid item data, which toInt() turns into 0, a possible index; the
    // count check is what catches that case. The range check protects the access to the vector
    // below.
    if (CB_FlexTrack_dntr_->count() == 0 || part < 0 || part >= int(Parts->size()))
        return false;
    TParallelRouteOptions options;
    // Only borrowed: the library's vector goes on owning the part.
    options.Prototype = (*Parts)[size_t(part)].get();
    options.Distance = distance;
    // ReadDistance has made sure that one side is down, so A not being down means B.
    options.Side = SB_A_dntr_->isChecked() ? 1 : -1;
    options.MarksFromSettings = CB_RouteMode_dntr_->currentIndex() == 1;
    // Without the main window's callbacks the values fall back to 0 and clNone.
    options.BridgeTunnelMode = BridgeTunnelMode ? BridgeTunnelMode() : 0;
    options.ColourFromSettings = CB_RouteColor_dntr_->currentIndex() == 1;
    options.TrackColor = TrackColor ? TrackColor() : clNone;
    const TParallelRouteOutcome outcome = Route->Apply(options);
    // Repaints whatever the outcome, and before any message box opens, so the plan behind the box
    // shows its present state.
    if (Repaint)
        Repaint();
    if (outcome == TParallelRouteOutcome::Built)
        return true;
    // NotFaithful has a reason text of its own; any other outcome but Built shares the second one.
    const QString code = outcome == TParallelRouteOutcome::NotFaithful ? QStringLiteral("$ParallelRoute_CannotCreate_4")
                                                                       : QStringLiteral("$ParallelRoute_CannotCreate_3");
    ShowMessageEx(Translate(QStringLiteral("$ParallelRoute_CannotCreate_1")) + QStringLiteral("\n\n") + Translate(code),
                  TMsgDlgType::mtWarning, mbOKOnly);
    // After NotFaithful the chosen side stays down, so another distance or list choice can be
    // tried without picking the side again.
    if (outcome == TParallelRouteOutcome::Failed)
        ReleaseSides();
    return false;
}
