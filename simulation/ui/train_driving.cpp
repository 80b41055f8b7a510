/*
 * Turns clicks and throttle moves on the current control frame into changes of the trains in the
 * rolling stock. The pressed locomotive button is the only record of what is driven: DrivenButton
 * finds it, ButtonLoco resolves it to a vehicle, and that vehicle's Train receives speed and
 * direction. AttachTrainControl has to come first, since without a current frame there are no
 * buttons and the handlers return early. A power change resets the buttons in place, while a
 * changed locomotive list rebuilds them only with the power off.
 */
#include "simulation/ui/train_driving.h"

#include <chrono>
#include <cmath>

#include <QFont>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "platform/sound.h"
#include "simulation/loco_driving.h"
#include "simulation/railcar.h"
#include "simulation/train.h"
#include "simulation/train_running.h"
#include "simulation/ui/train_control_frame.h"

namespace TrainDriving {

constexpr int ButtonHeight = 40;         // design pixels of one locomotive button
const char *const TagProperty = "Tag";   // the locomotive index, as the direction buttons carry theirs
const char *const RunningProperty = "DrivingRunning"; // the train had a positive target speed when last shown
const char *const LocoIdProperty = "LocoId";  // the identity of the locomotive named on the button
const char *const CrashedProperty = "DrivingCrashed"; // the button shows its train crashed

// A widget without the property reads as 0, which is also the index of the first locomotive, so a
// tag alone does not prove which locomotive is meant.
int32_t TagOf(const QWidget &w)
{
    return w.property(TagProperty).toInt();
}

// The steady clock does not jump when the system time is set, but its origin is arbitrary: only
// the difference of two readings means anything.
int64_t SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SetBold(QToolButton &button, bool bold)
{
    QFont f = button.font();
    f.setBold(bold);
    button.setFont(f);
}

} // namespace TrainDriving

TTrainDriving::TTrainDriving(TTrainRunning &running, TSoundManager *sound, TDrivingViews &views)
    : TickCount(TrainDriving::SteadyMilliseconds), Running(running), Sound(sound),
      Views(views)
{
    // The state is read before listening, so PowerChanged has something to compare with and
    // ignores a notification that brings no change.
    PowerWasOn = Running.Mode.PowerOn();
    ModeHandle = Running.Mode.Listen([this] { PowerChanged(); });
}

// The mode and the frames outlive this call and hold lambdas that capture this, so each must let
// go of them here. The connections go first, the one on destroyed included, so that no signal can
// reach the controller or alter Wired afterwards.
TTrainDriving::~TTrainDriving()
{
    Running.Mode.Forget(ModeHandle);
    for (auto &[frame, connections] : Wired)
        for (const QMetaObject::Connection &c : connections)
            QObject::disconnect(c);
    for (auto &[frame, connections] : Wired)
        if (frame)
            frame->SetPowerClickHandler({});
}

void TTrainDriving::AttachTrainControl(TF_TrainCtrl &frame)
{
    frame.ShowPowerState(false);
    // The signals are connected once per frame; attaching the same frame again only refreshes its
    // display settings and makes it current. A second round of connections would run every handler
    // twice per click.
    if (!Wired.contains(&frame)) {
        TF_TrainCtrl *f = &frame;
        std::vector<QMetaObject::Connection> &c = Wired[f];
        frame.SetPowerClickHandler([this, f] { Views.PowerClicked(*f); });
        // Apart from the power click, which passes its own frame, these handlers work on Current
        // and not on the frame that sent the signal.
        c.push_back(QObject::connect(f, &TF_TrainCtrl::RunClockDoubleClicked, f, [this] { ResetRunClock(); }));
        for (QToolButton *b : {frame.SB_Fwd, frame.SB_Bck})
            c.push_back(QObject::connect(b, &QToolButton::clicked, f, [this, b] { SetDrivingDirection(b); }));
        c.push_back(QObject::connect(frame.SB_Stop, &QToolButton::clicked, f, [this] { StopButtonClick(); }));
        c.push_back(QObject::connect(f, &TF_TrainCtrl::ThrottleMoved, f, [this] { ChangeTrainSpeed(); }));
        // A freed frame leaves the map, so the destructor does not touch it and a later frame at
        // the same address is wired afresh.
        c.push_back(QObject::connect(f, &QObject::destroyed, [this, f] { Wired.erase(f); }));
    }
    frame.UnitFactor = ::UnitFactor;
    frame.SetDialMode(frame.DialMode);
    frame.SetTimerCompact(Settings.ShowTimer);
    frame.ShowRunTime(RunClockBase);
    if (!FontName.isEmpty())
        frame.SetFonts(FontName);
    Current = &frame;
}

std::vector<QToolButton *> TTrainDriving::LocoButtons() const
{
    return Current ? Current->LocoButtons() : std::vector<QToolButton *>();
}

// With the power off the buttons are not checkable, so this returns null and the throttle and
// direction handlers that start from it do nothing.
QToolButton *TTrainDriving::DrivenButton() const
{
    for (QToolButton *b : LocoButtons())
        if (b->isChecked())
            return b;
    return nullptr;
}

// The new buttons are all up, so a rebuild loses the choice of the driven locomotive. The panel
// stays hidden while its buttons are replaced and is sized once their number is known.
void TTrainDriving::RebuildLocoButtons()
{
    if (!Current)
        return;
    TF_TrainCtrl &frame = *Current;
    QWidget *panel = frame.Panel_Loco_Buttons;
    panel->hide();
    frame.ClearLocoButtons();
    frame.LocoScroller->verticalScrollBar()->setValue(0);

    const bool powerOn = Running.Mode.PowerOn();
    std::vector<QString> names;
    const int32_t height = frame.Scaled(TrainDriving::ButtonHeight);
    for (int32_t b = 0; b < Running.Stock.LocoCount(); ++b) {
        const QString name = Running.Stock.GetLoco(b)->GetDisplayName();
        int32_t n = 0;
        // Counts the earlier locomotives with the same plain name. Three named "A" give n = 0, 1
        // and 2, and so the captions "A", "A (2)" and "A (3)".
        for (const QString &earlier : names)
            n += earlier == name ? 1 : 0;
        names.push_back(name);
        QToolButton *button = frame.AddLocoButton();
        button->setText(n > 0 ? QStringLiteral("%1 (%2)").arg(name).arg(n + 1) : name);
        // Has to follow setText, because the tooltip is taken from the caption.
        MarkCrashed(*button, false);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setGeometry(0, b * height, frame.P_Control->width(), height);
        button->setProperty(TrainDriving::TagProperty, b);
        // The identity stays true when the list shifts, whereas the tag is only the place at the
        // time of building.
        button->setProperty(TrainDriving::LocoIdProperty, QVariant::fromValue<qulonglong>(Running.Stock.GetLoco(b)->Id));
        button->setCheckable(powerOn);
        button->setAutoExclusive(powerOn);
        SetButtonGlyph(*button, powerOn ? 1 : 0);
        // The button is also the context object, so the connection ends when the button is
        // deleted.
        QObject::connect(button, &QToolButton::clicked, button, [this, button] { SelectTrainForControl(button); });
        button->show();
    }
    panel->resize(frame.P_Control->width(), Running.Stock.LocoCount() * height);
    panel->show();
    frame.FitLocoButtons();
}

// The tag is tried first as a shortcut and counts only if the identity at that place agrees. The
// index returned is the present place in the list, which may differ from the tag; callers need it
// for sound sources and markers.
TRailcar *TTrainDriving::ButtonLoco(const QWidget &button, int32_t &index) const
{
    const int32_t tag = TrainDriving::TagOf(button);
    const uint64_t id = button.property(TrainDriving::LocoIdProperty).toULongLong();
    index = -1;
    if (tag >= 0 && tag < Running.Stock.LocoCount() && Running.Stock.GetLoco(tag)->Id == id) {
        index = tag;
        return Running.Stock.GetLoco(tag);
    }
    // A list that moved under the buttons: the locomotive is found by its identity, never by place.
    for (int32_t i = 0; i < Running.Stock.LocoCount(); ++i)
        if (Running.Stock.GetLoco(i)->Id == id) {
            index = i;
            return Running.Stock.GetLoco(i);
        }
    return nullptr;
}

// Both identity and tag must agree at each position, so two locomotives that merely swapped places
// count as a mismatch.
bool TTrainDriving::LocoButtonsMatch() const
{
    const std::vector<QToolButton *> buttons = LocoButtons();
    const std::vector<uint64_t> &ids = Running.Stock.LocoIdentities();
    if (buttons.size() != ids.size())
        return false;
    for (size_t i = 0; i < ids.size(); ++i)
        if (buttons[i]->property(TrainDriving::LocoIdProperty).toULongLong() != ids[i] ||
            TrainDriving::TagOf(*buttons[i]) != int32_t(i))
            return false;
    return true;
}

// With the power on nothing is rebuilt, which keeps the pressed button down; ButtonLoco copes with
// a shifted list meanwhile.
void TTrainDriving::FollowLocoList()
{
    if (Current && !Running.Mode.PowerOn() && !LocoButtonsMatch())
        RebuildLocoButtons();
}

void TTrainDriving::SetButtonGlyph(QToolButton &button, int32_t image)
{
    const QPixmap glyph = Current ? Current->Glyph(image) : QPixmap();
    button.setIcon(QIcon(glyph));
    button.setIconSize(glyph.size());
    button.setProperty("Glyph", image);
}

void TTrainDriving::SelectTrainForControl(QWidget *control)
{
    auto *button = qobject_cast<QToolButton *>(control);
    if (!button || !Current)
        return;
    int32_t i = -1;
    TRailcar *named = ButtonLoco(*button, i);
    if (!named)
        return;
    TRailcar &loco = *named;
    Running.Stock.DeselectAll();
    // With -1 no free coupler end is current, so PlaceVehicle has none to couple to until another
    // is chosen.
    Running.Stock.SetCurrentPoint(-1);
    TF_TrainCtrl &frame = *Current;

    if (Running.Mode.PowerOn()) {
        for (QToolButton *b : LocoButtons())
            TrainDriving::SetBold(*b, false);
        button->setCheckable(true);
        // The button must be down before SetDrivingDirection is called below, as that finds its
        // locomotive through DrivenButton.
        button->setChecked(true);
        TrainDriving::SetBold(*button, true);
        TTrain *train = loco.Train;
        if (!train)
            return;
        // A train with target speed 0 takes over the direction stored in this locomotive. One
        // under way keeps its own, and the frame only displays it.
        if (train->TargetSpeed == 0) {
            frame.SB_Fwd->setChecked(loco.DriveDirection == 1);
            frame.SB_Bck->setChecked(loco.DriveDirection == -1);
            SetDrivingDirection(frame.SB_Fwd->isChecked() ? frame.SB_Fwd : frame.SB_Bck);
        } else {
            // The train's direction seen from the locomotive: with Orientation -1 and Direction 1
            // the product is -1, so the backward button is down.
            const int32_t running = loco.Orientation * train->Direction;
            frame.SB_Fwd->setChecked(running == 1);
            frame.SB_Bck->setChecked(running == -1);
        }
        const float maxSpeed = train->AverageMaxSpeed(true);
        // The inverse of the sum in ChangeTrainSpeed: a target of 60 with a maximum of 120 gives
        // 60 / 1.2 = 50 percent. A maximum of 0 would divide by zero, so the throttle then shows
        // 0.
        frame.SetThrottle(maxSpeed > 0 ? int32_t(std::lround(train->TargetSpeed / (maxSpeed / 100))) : 0);
        frame.ShowSpeed(train->Speed, maxSpeed, float(loco.Params.Scale));
        const int32_t locos = train->LocoCount();
        frame.L_Locos_dntr_->setText(QString::number(locos));
        frame.L_Cars_dntr_->setText(QString::number(train->CarCount() - locos));
        if (Settings.VisualMarkOfActiveLoco) {
            if (Views.FrameIn3D(frame))
                Views.HighlightLoco3D(i);
            else
                HighlightLoco2D(i, false);
        }
    } else {
        Running.Plan.DeselectAll();
        loco.SetSelected(true);
        if (Views.FrameIn3D(frame) && Views.SimulationCamera())
            Views.PlaceCabCamera(i);
        Views.SelectionChanged();
    }
}

void TTrainDriving::SelectCurrentLocoButton()
{
    if (QToolButton *b = DrivenButton())
        SelectTrainForControl(b);
}

// The early returns leave ThrottleChanged set, so a move made with no button down is applied by
// the next call that finds one.
void TTrainDriving::ChangeTrainSpeed()
{
    if (!Current || !Current->ThrottleChanged)
        return;
    QToolButton *driven = DrivenButton();
    if (!driven)
        return;
    int32_t index = -1;
    const TRailcar *drivenLoco = ButtonLoco(*driven, index);
    if (!drivenLoco || !drivenLoco->Train)
        return;
    TTrain &train = *drivenLoco->Train;
    TF_TrainCtrl &frame = *Current;
    const int32_t throttle = frame.GetThrottle();
    const float maxSpeed = train.AverageMaxSpeed(true);
    // The throttle is a percentage of the train's maximum: 50 with a maximum of 120 sets a target
    // of 60.
    train.TargetSpeed = maxSpeed / 100 * float(throttle);
    frame.ShowSpeed(train.Speed, maxSpeed, train.CarCount() > 0 ? float(train.GetCar(0)->Params.Scale) : 0.0f);

    const bool running = train.TargetSpeed > 0;
    // A train may hold several locomotives, so the glyph and sound of each button whose locomotive
    // belongs to it are brought into line, not just those of the pressed one.
    for (QToolButton *b : LocoButtons()) {
        int32_t i = -1;
        const TRailcar *named = ButtonLoco(*b, i);
        if (!named)
            continue;
        const TRailcar &loco = *named;
        if (loco.Train != &train)
            continue;
        // Glyph and crash mark change only when the train goes from standing to running or back; a
        // move from 40 to 60 percent leaves them alone. A button that never had the property
        // counts as standing.
        if (b->property(TrainDriving::RunningProperty).toBool() != running) {
            SetButtonGlyph(*b, train.TargetSpeed != 0 ? 2 : 1);
            MarkCrashed(*b, false);
            b->setProperty(TrainDriving::RunningProperty, running);
        }
        if (Sound && Sound->Active()) {
            // Throttle 0 silences the source even when locomotives are muted; the mute setting
            // only holds back new frequencies and volumes.
            if (throttle == 0) {
                Sound->SetSourceVolume(i, 0);
            } else if (!Settings.MuteLocos) {
                Sound->SetSourceFrequency(i, EngineFrequency(loco.GetMaxSpeed(false), throttle));
                Sound->SetSourceVolume(i, EngineVolume(throttle));
            }
        }
    }
    frame.ThrottleChanged = false;
}

// The direction comes from the Tag of the button passed in, not from its checked state, so callers
// that are not a click must set the checks themselves.
void TTrainDriving::SetDrivingDirection(QWidget *button)
{
    QToolButton *driven = DrivenButton();
    if (!button || !driven || !Current)
        return;
    int32_t index = -1;
    TRailcar *named = ButtonLoco(*driven, index);
    if (!named)
        return;
    TRailcar &loco = *named;
    SetLocoDrivingDirection(loco, TrainDriving::TagOf(*button));
    if (loco.Train && Views.FrameIn3D(*Current))
        Views.ShowDrivingLights(*loco.Train);
}

// The zero takes the same path as a throttle move, so it too needs a button that is down and
// ThrottleChanged set.
void TTrainDriving::StopButtonClick()
{
    if (!Current)
        return;
    Current->SetThrottle(0);
    ChangeTrainSpeed();
}

void TTrainDriving::ResetRunClock()
{
    RunClockBase = 0;
    if (Current)
        Current->ShowRunTime(0);
    // With the power off the start tick can stay, because the next power-on sets it anew.
    if (Running.Mode.PowerOn())
        RunStartTick = TickCount();
}

void TTrainDriving::HighlightLoco2D(int32_t index, bool value)
{
    SetLocoMarkers(Running.Stock, index, value);
}

void TTrainDriving::ApplyControllerDisplay()
{
    if (!Current)
        return;
    Current->DialMode = !Settings.DigitalDisplay;
    Current->SetDialMode(Current->DialMode);
}

// The buttons follow the power: on, they stand (image 1), all up, and form a group with at most one down;
// off, they are idle (image 0), up, regular and no group.
void TTrainDriving::PowerChanged()
{
    const bool on = Running.Mode.PowerOn();
    // A repeated notification of the same state must not release the driven button or restart the
    // clock tick.
    if (on == PowerWasOn)
        return;
    PowerWasOn = on;
    if (on)
        RunStartTick = TickCount();
    for (QToolButton *b : LocoButtons()) {
        b->setAutoExclusive(false); // an exclusive button keeps its check
        b->setChecked(false);
        b->setCheckable(on);
        b->setAutoExclusive(on);
        TrainDriving::SetBold(*b, false);
        b->setProperty(TrainDriving::RunningProperty, false);
        SetButtonGlyph(*b, on ? 1 : 0);
        MarkCrashed(*b, false);
    }
}

bool TTrainDriving::MarkCrashed(QToolButton &button, bool crashed)
{
    // Read before the property is overwritten, so that the result is true only on the step from
    // unmarked to marked; marking a second time returns false.
    const bool was = button.property(TrainDriving::CrashedProperty).toBool();
    QPalette p = button.palette();
    // The window text colour serves as the normal one, since the button text colour may already
    // have been turned red by an earlier mark.
    p.setColor(QPalette::ButtonText, crashed ? QColor(Qt::red) : p.color(QPalette::WindowText));
    button.setPalette(p);
    button.setToolTip(crashed ? button.text() + QLatin1Char('\n') + CrashedText() : button.text());
    button.setProperty(TrainDriving::CrashedProperty, crashed);
    return crashed && !was;
}

bool TTrainDriving::MarkedCrashed(const QToolButton &button)
{
    return button.property(TrainDriving::CrashedProperty).toBool();
}

QString TTrainDriving::CrashedText()
{
    return Translate(QStringLiteral("$RTS_LocoCrashed"));
}

void TTrainDriving::TakeLocoForControl(int32_t loco)
{
    if (!Running.Mode.PowerOn())
        return;
    for (QToolButton *b : LocoButtons()) {
        int32_t index = -1;
        // Compares the index that ButtonLoco resolves, not the tag, so the right button is found
        // even after the list has shifted.
        if (ButtonLoco(*b, index) && index == loco) {
            SelectTrainForControl(b);
            return;
        }
    }
}

void TTrainDriving::ReverseDrivingDirection()
{
    if (!Current || !Running.Mode.PowerOn() || !DrivenButton())
        return;
    TF_TrainCtrl &frame = *Current;
    // If neither button is down, forward is taken as the opposite.
    QToolButton *opposite = frame.SB_Fwd->isChecked() ? frame.SB_Bck : frame.SB_Fwd;
    // Both checks are set by hand because setChecked does not emit clicked; the direction itself
    // is applied by the call that follows.
    frame.SB_Fwd->setChecked(opposite == frame.SB_Fwd);
    frame.SB_Bck->setChecked(opposite == frame.SB_Bck);
    SetDrivingDirection(opposite);
}
