// Driving trains from the train control frame as the driver does: the power button, the locomotive
// buttons, the direction and stop buttons, the knob dragged and the wheel turned, and what the trains,
// the buttons, the plan markers and the engine sound then show.
#include <memory>
#include <vector>

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "layout/railway.h"
#include "platform/sound.h"
#include "simulation/loco_driving.h"
#include "simulation/train_running.h"
#include "simulation/ui/train_control_frame.h"
#include "simulation/ui/train_driving.h"
#include "tests/simulation/recording_driving_views.h"
#include "tests/simulation/stock_fixture.h"

namespace {

using namespace StockTest;

// One vehicle for LayTrain. A maximum speed above 0 makes it a locomotive with its own button; 0
// makes it a car, which gets none.
struct TLocoSpec {
    QString Name;
    float MaxSpeed = 100;     // km/h; 0 a car
    // 1 when the vehicle faces along its train, −1 when it faces against it.
    int32_t Orientation = 1;
};

class TrainDriving : public TStockTest {
protected:
    void SetUp() override
    {
        TStockTest::SetUp();
        Mode.Enter();
        Host = std::make_unique<QWidget>();
        Frame = new TF_TrainCtrl(QStringLiteral("F_TrainCtrl1"), true, Host.get(), 96);
        Frame->resize(Frame->Scaled(129), Frame->Scaled(560));
        Host->resize(Frame->size());
        Host->show();
        // The views are completed before the driving object is built on them, and the frame is
        // attached last, once both sides exist.
        Views.Mode = &Mode;
        Driving = std::make_unique<TTrainDriving>(Trains, &Sound, Views);
        Driving->AttachTrainControl(*Frame);
    }
    void TearDown() override
    {
        // Taken down in reverse: the driving object first, while the frame attached to it still
        // exists, then the window with the frame, and last the base fixture.
        Driving.reset();
        Host.reset();
        TStockTest::TearDown();
    }

    // Lays a train of the vehicles on a straight of its own at y and lists the locomotives again.
    TTrain *LayTrain(double y, const std::vector<TLocoSpec> &cars)
    {
        // Each train gets its own straight at its own y, so trains in one test never share a rail.
        TStraightRail *s = Track.Straight(J(0, y, 0), 2000);
        auto train = std::make_unique<TTrain>(QString(), QString());
        for (const TLocoSpec &spec : cars) {
            std::unique_ptr<TRailcar> car = MakeCar({.MaxSpeed = spec.MaxSpeed, .Name = spec.Name});
            TRailAccessory marker = OutlineRecord(QStringLiteral("<MRK>"), 10, 10);
            marker.Enabled = 0;
            // The group count before the addition is the index that the new group will get, so
            // this line has to stay above AddAccessoryGroup. The marker starts disabled; a marker
            // that shows later was switched on by the code under test.
            car->Params.MrkGroup = car->Body->AccessoryGroupCount();
            car->Body->AddAccessoryGroup(marker, false);
            train->AddCar(std::move(car), spec.Orientation);
        }
        EXPECT_TRUE(train->GetCar(0)->PlaceOnRail(s, 0, 300, false));
        EXPECT_TRUE(train->Compute());
        // The stock takes ownership in the next line, so the plain pointer is taken before the
        // move. It is good until the train is deleted from the stock.
        TTrain *raw = train.get();
        Trains.Stock.AddTrain(std::move(train));
        // The order matters: the buttons are made from the locomotive list, so the list must hold
        // the new train first.
        Trains.Stock.RebuildLocoList();
        Driving->RebuildLocoButtons();
        return raw;
    }

    // Locomotives and buttons share one numbering across all trains, in the order they were laid;
    // cars are skipped.
    TRailcar &Loco(int32_t i) const { return *Trains.Stock.GetLoco(i); }
    QToolButton *Button(int32_t i) const { return Driving->LocoButtons().at(size_t(i)); }
    void Click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }
    void PowerOn()
    {
        // A fatal assertion in a helper ends only the helper, so the calling test goes on even if
        // the power did not come on.
        Click(Frame->SB_Power);
        ASSERT_TRUE(Mode.PowerOn());
    }
    // Turns the wheel over the display by `notches` (each 5 % with the power on).
    void Wheel(int notches)
    {
        QWidget *target = Frame->P_Display;
        const QPointF local(target->width() / 2.0, target->height() / 2.0);
        // Sends one event per notch, as a wheel does, so each notch passes through the throttle
        // handling separately.
        for (int n = 0; n < std::abs(notches); ++n) {
            QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, notches > 0 ? 120 : -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QSpontaneKeyEvent::setSpontaneous(&event);
            qApp->notify(target, &event);
        }
    }
    // Grabs the knob and drags it by dy screen pixels (up is negative: more throttle).
    void DragKnob(int dy)
    {
        QWidget *knob = Frame->P_Slider;
        const QPoint grab(Frame->Scaled(20), Frame->Scaled(8));
        // Kept in the coordinates of the knob's parent, because the knob moves under the mouse and
        // every event position is relative to it.
        const QPoint pressed = knob->pos() + grab;
        QTest::mousePress(knob, Qt::LeftButton, {}, grab);
        for (const int step : {dy / 2, dy})
            QTest::mouseMove(knob, pressed + QPoint(0, step) - knob->pos());
        QTest::mouseRelease(knob, Qt::LeftButton, {}, pressed + QPoint(0, dy) - knob->pos());
    }
    bool ShowsGlyph(QToolButton *b, int image) const
    {
        // Icons are compared by their pixels, drawn at the glyph's own size so that no scaling
        // changes them.
        const QPixmap glyph = Frame->Glyph(image);
        return b->icon().pixmap(glyph.size()).toImage() == glyph.toImage();
    }

    TRailway Plan;
    TRunMode Mode;
    // Holds on to the plan and the run mode, so both are declared above it and outlive it.
    TTrainRunning Trains{Plan, Mode};
    TRecordingSoundManager Sound;
    TRecordingDrivingViews Views;
    std::unique_ptr<QWidget> Host;
    TF_TrainCtrl *Frame = nullptr;
    std::unique_ptr<TTrainDriving> Driving;
};

TEST_F(TrainDriving, ButtonsAreCaptionedByNameAndCountRepeats)
{
    struct Case {
        std::vector<const char *> names;
        std::vector<const char *> captions;
    };
    const Case cases[] = {
        {{"A", "B", "A"}, {"A", "B", "A (2)"}},
        {{"A", "A", "A"}, {"A", "A (2)", "A (3)"}},
        {{"Vectron"}, {"Vectron"}},
    };
    for (const Case &c : cases) {
        std::vector<TLocoSpec> train;
        for (const char *name : c.names)
            train.push_back({QString::fromLatin1(name)});
        // Trains of the case before are removed, since their names would count as repeats in the
        // next one.
        while (Trains.Stock.TrainCount() > 0)
            Trains.Stock.DeleteTrain(0);
        LayTrain(0, train);
        const std::vector<QToolButton *> buttons = Driving->LocoButtons();
        ASSERT_EQ(buttons.size(), c.captions.size());
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i]->text(), QString::fromLatin1(c.captions[i]));
            // The tag is the locomotive's index, which ties a button to its place in the list even
            // when captions repeat.
            EXPECT_EQ(buttons[i]->property("Tag").toInt(), int(i));
            EXPECT_TRUE(ShowsGlyph(buttons[i], 0)) << "idle";
            EXPECT_EQ(buttons[i]->width(), Frame->P_Control->width());
        }
    }
}

TEST_F(TrainDriving, ClickWithPowerOffSelectsTheLocomotiveOnThePlan)
{
    TTrain *train = LayTrain(0, {{"A"}, {"Car", 0}});
    LayTrain(100, {{"B"}});
    // A locomotive of another train and a car of the same train are selected beforehand; the click
    // must clear both and leave only its own locomotive selected.
    Loco(1).SetSelected(true);
    train->GetCar(1)->SetSelected(true);
    Click(Button(0));
    EXPECT_TRUE(Loco(0).IsSelected());
    EXPECT_FALSE(Loco(1).IsSelected());
    EXPECT_FALSE(train->GetCar(1)->IsSelected());
    EXPECT_FALSE(Button(0)->isChecked()) << "no button is down while the power is off";
    EXPECT_EQ(Views.Refreshes, 1);
    EXPECT_FALSE(LocoMarkerShown(Loco(0))) << "markers follow the driven locomotive only";
}

TEST_F(TrainDriving, PowerOnMakesTheButtonsStandAndOneDrives)
{
    LayTrain(0, {{"A"}, {"Car", 0}, {"Car", 0}});
    LayTrain(100, {{"B"}});
    PowerOn();
    for (int i : {0, 1})
        EXPECT_TRUE(ShowsGlyph(Button(i), 1)) << "standing";
    // The other button goes down first, so the next click has to release it as well as press its
    // own.
    Click(Button(1));
    Click(Button(0));
    EXPECT_TRUE(Button(0)->isChecked());
    EXPECT_FALSE(Button(1)->isChecked()) << "one button down";
    EXPECT_TRUE(Button(0)->font().bold());
    EXPECT_FALSE(Button(1)->font().bold());
    EXPECT_EQ(Frame->L_Locos_dntr_->text(), QStringLiteral("1"));
    EXPECT_EQ(Frame->L_Cars_dntr_->text(), QStringLiteral("2"));
    EXPECT_TRUE(LocoMarkerShown(Loco(0)));
    EXPECT_FALSE(LocoMarkerShown(Loco(1)));

    Click(Frame->SB_Power);
    ASSERT_FALSE(Mode.PowerOn());
    EXPECT_FALSE(Button(0)->isChecked());
    EXPECT_FALSE(Button(0)->font().bold());
    EXPECT_TRUE(ShowsGlyph(Button(0), 0)) << "idle";
}

TEST_F(TrainDriving, TheViewersFrameMarksLightsAndPlacesTheCabIn3D)
{
    Views.In3D = true;
    Views.CabCamera = true;
    LayTrain(0, {{"A"}});
    LayTrain(100, {{"B"}});
    // The first click comes with the power off and only moves the cab. The one after PowerOn also
    // marks the locomotive, so Marked3D holds a single entry.
    Click(Button(1));
    EXPECT_EQ(Views.Cab, std::vector<int32_t>{1}) << "power off: the cab of the clicked locomotive";
    PowerOn();
    Click(Button(1));
    EXPECT_EQ(Views.Marked3D, std::vector<int32_t>{1});
    EXPECT_FALSE(LocoMarkerShown(Loco(1))) << "no plan marker from the viewer's frame";
    // Earlier clicks may have set lights already, so only the increase caused by the direction
    // button is checked.
    const int lights = Views.Lights;
    Click(Frame->SB_Bck);
    EXPECT_EQ(Views.Lights, lights + 1);
}

TEST_F(TrainDriving, MarkerOptionOffChangesNoMarker)
{
    Settings.VisualMarkOfActiveLoco = false;
    LayTrain(0, {{"A"}});
    LayTrain(100, {{"B"}});
    // Index −1 reaches every locomotive: both markers start disabled and both show afterwards.
    // With the option off, the click on the first button must not hide the second marker.
    Driving->HighlightLoco2D(-1, true);
    PowerOn();
    Click(Button(0));
    EXPECT_TRUE(LocoMarkerShown(Loco(0)));
    EXPECT_TRUE(LocoMarkerShown(Loco(1)));
}

TEST_F(TrainDriving, ThrottleStartsTheDrivenTrainAndSwitchesItsGlyphs)
{
    TTrain *driven = LayTrain(0, {{"A", 120}, {"Car", 0}, {"A", 80, -1}});
    TTrain *other = LayTrain(100, {{"B"}});
    PowerOn();
    Click(Button(0));
    Wheel(2);
    ASSERT_EQ(Frame->GetThrottle(), 10);
    // The target is the throttle's share of the whole train's average maximum speed, not of the
    // clicked locomotive's own 120. Two notches are 10 %, hence the division by 10.
    EXPECT_FLOAT_EQ(driven->TargetSpeed, driven->AverageMaxSpeed(true) / 10);
    EXPECT_EQ(other->TargetSpeed, 0);
    EXPECT_TRUE(ShowsGlyph(Button(0), 2)) << "running";
    EXPECT_TRUE(ShowsGlyph(Button(1), 2)) << "the second locomotive of the train runs too";
    EXPECT_TRUE(ShowsGlyph(Button(2), 1)) << "the other train stands";
    // The flag marks a throttle value not yet passed to a train; applying it clears the flag.
    EXPECT_FALSE(Frame->ThrottleChanged);

    // A glyph set by someone else (the run loop's crash image) stays while the train keeps running.
    Button(1)->setIcon(QIcon(Frame->Glyph(3)));
    // A further 30 % while the train already runs. The speed changes, but the glyphs must not be
    // written again.
    DragKnob(-Frame->Scaled(30));
    EXPECT_GT(Frame->GetThrottle(), 10);
    EXPECT_TRUE(ShowsGlyph(Button(1), 3)) << "glyphs switch once when the train starts";

    Click(Frame->SB_Stop);
    EXPECT_EQ(Frame->GetThrottle(), 0);
    EXPECT_EQ(driven->TargetSpeed, 0);
    EXPECT_TRUE(ShowsGlyph(Button(0), 1));
    EXPECT_TRUE(ShowsGlyph(Button(1), 1));
}

TEST_F(TrainDriving, ThrottleWithNoButtonDownIsKeptForLater)
{
    TTrain *train = LayTrain(0, {{"A"}});
    PowerOn();
    // 20 % with no locomotive chosen: no train takes the speed, and the flag stays set.
    Wheel(4);
    EXPECT_EQ(train->TargetSpeed, 0);
    EXPECT_TRUE(Frame->ThrottleChanged);
    Click(Button(0));
    EXPECT_TRUE(Frame->ThrottleChanged) << "the selection applies nothing";
    Wheel(1);
    // The expected speed is worked out from the throttle the frame shows, because selecting a
    // train may move the knob, so the notches cannot simply be added up.
    EXPECT_FLOAT_EQ(train->TargetSpeed, train->AverageMaxSpeed(true) / 100 * float(Frame->GetThrottle()));
    EXPECT_GT(train->TargetSpeed, 0);
    EXPECT_FALSE(Frame->ThrottleChanged);
}

TEST_F(TrainDriving, DirectionButtonsAlignLocomotivesFacingEachOther)
{
    TTrain *train = LayTrain(0, {{"A"}, {"Car", 0}, {"B", 100, -1}});
    TRailcar &a = Loco(0), &b = Loco(1);
    PowerOn();
    Click(Button(0));
    struct Case {
        QToolButton *button;
        int32_t first, second, train;
    };
    // The train's direction is orientation × driving direction, the same for both locomotives.
    // Backward for A is 1 × −1 = −1; B, turned round, needs +1, as −1 × 1 is also −1.
    const Case cases[] = {
        {Frame->SB_Bck, -1, 1, -1},
        {Frame->SB_Fwd, 1, -1, 1},
    };
    for (const Case &c : cases) {
        Click(c.button);
        EXPECT_EQ(a.DriveDirection, c.first);
        EXPECT_EQ(b.DriveDirection, c.second);
        EXPECT_EQ(train->Direction, c.train);
    }
    // Driving from the other end: forward for it is backward for the train.
    Click(Button(1));
    Click(Frame->SB_Fwd);
    EXPECT_EQ(b.DriveDirection, 1);
    EXPECT_EQ(a.DriveDirection, -1);
    EXPECT_EQ(train->Direction, -1);
}

TEST_F(TrainDriving, SelectionShowsTheTrainsDirectionAndThrottle)
{
    TTrain *standing = LayTrain(0, {{"A"}});
    TTrain *running = LayTrain(100, {{"B", 100, -1}});
    Loco(0).SetDriveDirection(-1);
    // Sets the second train running at 40 % of its average maximum speed, the share that the knob
    // must show when the train is chosen.
    running->TargetSpeed = running->AverageMaxSpeed(true) * 0.4f;
    running->SetDirection(1);
    PowerOn();

    Click(Button(0));
    EXPECT_TRUE(Frame->SB_Bck->isChecked()) << "the stored driving direction";
    EXPECT_EQ(standing->Direction, -1) << "and applied again";
    EXPECT_EQ(Frame->GetThrottle(), 0);

    Click(Button(1));
    EXPECT_TRUE(Frame->SB_Bck->isChecked()) << "orientation −1 × direction +1";
    EXPECT_EQ(running->Direction, 1) << "a running train keeps its direction";
    // Only the button shows the direction worked out from the train. The locomotive's stored value
    // stays at 1, because choosing a running train applies nothing.
    EXPECT_EQ(Loco(1).DriveDirection, 1);
    EXPECT_EQ(Frame->GetThrottle(), 40);
}

TEST_F(TrainDriving, EngineSoundFollowsTheThrottle)
{
    LayTrain(0, {{"A", 120}});
    LayTrain(100, {{"B", 90}});
    ASSERT_TRUE(Sound.Activate());
    // One source for each locomotive, so a source's index is that of its locomotive.
    for (int i = 0; i < 2; ++i)
        Sound.AddSource(QStringLiteral("engine.wav"), nullptr, 0, true);
    PowerOn();
    Click(Button(0));
    Wheel(10);
    ASSERT_EQ(Frame->GetThrottle(), 50);
    EXPECT_FLOAT_EQ(Sound.Frequencies[0], 54550);
    EXPECT_NEAR(Sound.Volumes[0], 0.5545f, 1e-4f); // 50 / 110 + 0.1
    EXPECT_EQ(Sound.Frequencies[1], 0) << "another train's engine";

    Click(Frame->SB_Stop);
    EXPECT_EQ(Sound.Volumes[0], 0);

    Settings.MuteLocos = true;
    // Put back to zero so that a frequency written while muted would show up.
    Sound.Frequencies[0] = 0;
    Wheel(2);
    EXPECT_EQ(Sound.Frequencies[0], 0) << "muted";
    EXPECT_EQ(Sound.Volumes[0], 0);
}

TEST_F(TrainDriving, InactiveSoundStillDrivesTheTrain)
{
    TTrain *train = LayTrain(0, {{"A", 120}});
    // Sound is never activated here. Earlier calls are dropped, so the loop below sees only those
    // made while driving.
    Sound.Calls.clear();
    PowerOn();
    Click(Button(0));
    Wheel(2);
    EXPECT_GT(train->TargetSpeed, 0);
    for (const TSoundCall &call : Sound.Calls)
        EXPECT_NE(call.Name, QStringLiteral("SetSourceFrequency"));
}

TEST_F(TrainDriving, ClockDoubleClickStartsFromZero)
{
    Settings.ShowTimer = true;
    Driving->RunClockBase = 653;
    // Attached again because attaching is what writes the saved time, 653 tenths, to the clock.
    Driving->AttachTrainControl(*Frame);
    EXPECT_EQ(Frame->P_Timer_dntr_->text(), QStringLiteral("0:01:05.3"));
    int64_t now = 5000;
    // Replaces the tick source with a variable, so the test sets the time itself. Power comes on
    // at 5000 and the double click at 9000, which becomes the new start; with the base at 0 the
    // clock shows no time passed.
    Driving->TickCount = [&now] { return now; };
    PowerOn();
    now = 9000;
    QTest::mouseDClick(Frame->P_Timer_dntr_, Qt::LeftButton);
    EXPECT_EQ(Driving->RunClockBase, 0);
    EXPECT_EQ(Driving->RunStartTick, 9000);
    EXPECT_EQ(Frame->P_Timer_dntr_->text(), QStringLiteral("0:00:00.0"));
}

TEST_F(TrainDriving, DisplayFollowsTheSettings)
{
    // Goes from dial to digital display on the same frame, so the second round shows that the
    // setting also takes effect on a display already in use.
    for (const bool digital : {false, true}) {
        Settings.DigitalDisplay = digital;
        Driving->ApplyControllerDisplay();
        EXPECT_EQ(Frame->DialMode, !digital);
        EXPECT_EQ(Frame->PaintBox->isVisible(), !digital);
    }
}

} // namespace
