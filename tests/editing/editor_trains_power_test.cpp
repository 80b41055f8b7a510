// The plan editor in the train-running mode with the power on, driven through its press and key
// handlers: a press on a coupling uncouples a running train, a press on a locomotive takes it for
// control, a click on a turnout throws it (one that a train stands on stays), a click on a turntable
// turns it one position unless a train stands partly on it, and the direction key reverses the driven
// train. Nothing else of the plan changes.
#include <memory>
#include <vector>

#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include "foundation/run_mode.h"
#include "platform/sound.h"
#include "simulation/railcar.h"
#include "simulation/route_walk.h"
#include "simulation/stock_messages.h"
#include "simulation/train.h"
#include "simulation/train_run.h"
#include "simulation/train_running.h"
#include "simulation/ui/train_control_frame.h"
#include "simulation/ui/train_driving.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/turntable_rail.h"
#include "tests/editing/editor_fixture.h"
#include "tests/simulation/recording_driving_views.h"
#include "tests/simulation/stock_fixture.h"
#include "tests/simulation/train_run_fixture.h"
#include "track/rail_services.h"

namespace EditorTrainsPowerTest {

using namespace EditorTest;
using StockTest::MakeCar;
using StockTest::TCarSpec;
using StockTest::TTrack;
using TrackTest::J;

/** The window's side of the driving: the frame's driving behind the editor's driving requests. */
class TDrivingHost : public TRecordingEditorHost {
public:
    TTrainDriving *Driving = nullptr;
    void SetDrivingDirection() override
    {
        if (Driving)
            Driving->ReverseDrivingDirection();
    }
    void TakeLocoForControl(int32_t loco) override
    {
        TRecordingEditorHost::TakeLocoForControl(loco);
        if (Driving)
            Driving->TakeLocoForControl(loco);
    }
    void SelectCurrentLocoButton() override
    {
        TRecordingEditorHost::SelectCurrentLocoButton();
        if (Driving)
            Driving->SelectCurrentLocoButton();
    }
};

/**
 * Fixture: a straight of 1,500 mm along +X at Y = 100 for the trains, a two-way turnout between straights
 * at Y = 400, a turntable of 24 positions round (1200, 900) with a straight leaving its first joint; the
 * mode open, the rolling stock handed to the editor with its run (a recording sound manager) and the
 * driving of a train control frame, and the view at zoom 1.
 */
class TEditorTrainsPowerTest : public TEditorTest {
protected:
    TDrivingHost DrivingHost;
    std::unique_ptr<TTrainRunning> Running;
    TRecordingSoundManager Sound;
    StockTest::TRecordingRunHooks Hooks;
    StockTest::TRecordingDrivingViews Views;
    std::unique_ptr<TTrainRun> Run;
    std::unique_ptr<QWidget> FrameHost;
    TF_TrainCtrl *Frame = nullptr;
    std::unique_ptr<TTrainDriving> Driving;
    TStraightRail *Line = nullptr;
    TStraightArrowRail *Turnout = nullptr;
    TTurntableRail *Turntable = nullptr;
    TStraightRail *TableExit = nullptr;

    void SetUp() override
    {
        TEditorTest::SetUp();
        ResetRailServices();
        ResetStockMessages();
        ResetRouteWalk();
        Editor = std::make_unique<TEditor>(*Plan, Screen, DrivingHost, Mode);
        TTrack track;
        Line = track.Straight(J(0, 100, 0), 1500);
        TStraightRail *approach = track.Straight(J(0, 400, 0), 200);
        Turnout = track.Add(std::make_unique<TStraightArrowRail>(QStringLiteral("W"), QString(), StockTest::H0(),
                                                                 TTrack::Leaving(approach, 1), 2, 200, 600, 15, 0, 0,
                                                                 0, true));
        track.StraightAfter(Turnout, 200, Turnout->StraightEndJoint());
        track.StraightAfter(Turnout, 200, Turnout->DivergingEndJoint());
        Turnout->SetRoute(0);
        Turntable = track.Add(std::make_unique<TTurntableRail>(QStringLiteral("DS"), QString(), StockTest::H0(),
                                                               J(1200, 900, 0), 300, 340, 10, 24, TIntArray{}, false,
                                                               false));
        TableExit = track.StraightAfter(Turntable, 400, 0);
        Plan->AppendRails(std::move(track.Pieces));
        Plan->PushUndo();
        Mode.Enter();
        Running = std::make_unique<TTrainRunning>(*Plan, Mode);
        Editor->SetTrains(Running.get());
        Run = std::make_unique<TTrainRun>(*Plan, Running->Stock, Settings, Sound, Hooks);
        Running->Run = Run.get();
        FrameHost = std::make_unique<QWidget>();
        Frame = new TF_TrainCtrl(QStringLiteral("F_TrainCtrl1"), true, FrameHost.get(), 96);
        Driving = std::make_unique<TTrainDriving>(*Running, &Sound, Views);
        Driving->AttachTrainControl(*Frame);
        Running->Driving = Driving.get();
        DrivingHost.Driving = Driving.get();
    }
    void TearDown() override
    {
        if (Run->Powered()) {
            Mode.SetPower(false);
            Run->PowerOff();
        }
        Editor.reset();
        Driving.reset();
        FrameHost.reset();
        Run.reset();
        Running.reset();
        TEditorTest::TearDown();
        ResetStockMessages();
        ResetRouteWalk();
    }

    TRollingStock &Stock() { return Running->Stock; }

    /** Lays a train of the cars with its first car's front `distance` mm along the piece's route, the first
     *  car turned end for end when `reversed`. */
    TTrain *Lay(TRail *piece, double distance, const std::vector<TCarSpec> &cars, bool reversed = false)
    {
        auto train = std::make_unique<TTrain>(QString(), QString());
        for (const TCarSpec &spec : cars) {
            std::unique_ptr<TRailcar> car = MakeCar(spec);
            car->JoinLimits = Plan->JoinLimits();
            train->AddCar(std::move(car), 1);
        }
        EXPECT_TRUE(train->GetCar(0)->PlaceOnRail(piece, piece->ActiveRoute, distance, reversed));
        EXPECT_TRUE(train->Compute());
        TTrain *raw = train.get();
        Stock().AddTrain(std::move(train));
        Stock().RebuildLocoList();
        Driving->RebuildLocoButtons();
        return raw;
    }
    /** Makes the present trains the base step, then switches the power on as the power button does. */
    void PowerOn()
    {
        Stock().ClearUndo();
        Stock().SaveUndo();
        Mode.SetPower(true);
        ASSERT_TRUE(Run->PowerOn(true));
    }
    /** The sounds started after the power-on's engine sources. */
    std::vector<QString> Effects() const
    {
        const std::vector<QString> all = Sound.SoundsStarted();
        return {all.begin() + std::min<size_t>(all.size(), size_t(Running->Stock.LocoCount())), all.end()};
    }
    TPoint Pixel(double x, double y) const { return Screen.PlanToScreen(x, y); }
    TPoint At(const TRailcar *car) const
    {
        const TCoord c = car->GetCentre();
        return Pixel(c.X, c.Y);
    }
    /** The pixel of the coupling behind car j of the train. */
    TPoint CouplingPixel(const TTrain &train, int32_t j) const
    {
        const TRailcar &car = *train.GetCar(j);
        const TStraightRail &coupler = car.Orientation == 1 ? *car.RearCoupler : *car.FrontCoupler;
        return Pixel(coupler.Joints[1].X, coupler.Joints[1].Y);
    }
    void Press(TPoint p, TMouseButton button = TMouseButton::Left)
    {
        Last = Editor->MouseDown(button, 0, p.X, p.Y);
        Editor->MouseUp(button, 0, p.X, p.Y);
    }
};

// A press on a coupling of a running train uncouples it there: the cars behind run on as a train of their
// own, each train aims no higher than its locomotives allow (the locomotive-less part at nothing), the
// driven locomotive's button is taken again, and the split is one step of the rolling stock's history.
// A press beside every coupling splits nothing.
TEST_F(TEditorTrainsPowerTest, APressOnACouplingUncouplesARunningTrain)
{
    TTrain *train = Lay(Line, 900, {{.MaxSpeed = 100, .Name = QStringLiteral("Loco")}, {}, {}});
    PowerOn();
    const float top = train->AverageMaxSpeed(true);
    train->TargetSpeed = top * 2;
    train->Speed = top;
    const TPoint far = Pixel(200, 100);
    Press(far);
    ASSERT_EQ(Stock().TrainCount(), 1) << "a press on the bare track splits nothing";

    Press(CouplingPixel(*train, 1));
    ASSERT_EQ(Stock().TrainCount(), 2);
    EXPECT_EQ(Stock().GetTrain(0)->CarCount(), 2);
    EXPECT_EQ(Stock().GetTrain(1)->CarCount(), 1);
    EXPECT_FLOAT_EQ(Stock().GetTrain(0)->TargetSpeed, top);
    EXPECT_FLOAT_EQ(Stock().GetTrain(1)->TargetSpeed, 0);
    EXPECT_EQ(Stock().UndoCount(), 1);
    EXPECT_EQ(DrivingHost.Count("SelectCurrentLocoButton"), 1);
    EXPECT_FALSE(Last.Repaint) << "the kept picture of the plan stays";
    EXPECT_EQ(Plan->UndoTop(), 0) << "the plan's history stays";

    // The front part keeps a coupling of its own; the lone car behind has none left.
    Press(CouplingPixel(*Stock().GetTrain(0), 0));
    EXPECT_EQ(Stock().TrainCount(), 3);
}

// A press on a locomotive makes it the driven one through its button; on a wagon, or with the option
// off, no button goes down.
TEST_F(TEditorTrainsPowerTest, APressOnALocomotiveTakesItForControl)
{
    Lay(Line, 300, {{.MaxSpeed = 80, .Name = QStringLiteral("A")}});
    TTrain *second = Lay(Line, 1200, {{.MaxSpeed = 120, .Name = QStringLiteral("B")}, {}});
    PowerOn();
    struct Case {
        const char *Name;
        bool Option;
        int32_t Car;          // of the second train
        int32_t DrivenButton; // −1 none down
    } cases[] = {
        {"option off", false, 0, -1},
        {"a wagon", true, 1, -1},
        {"the locomotive", true, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Settings.MouseActivatedLocos = c.Option;
        Press(At(second->GetCar(c.Car)));
        QToolButton *down = Driving->DrivenButton();
        EXPECT_EQ(down ? down->property("Tag").toInt() : -1, c.DrivenButton);
    }
    EXPECT_EQ(Frame->L_Locos_dntr_->text(), QStringLiteral("1")) << "the frame shows the taken train";
    EXPECT_EQ(Frame->L_Cars_dntr_->text(), QStringLiteral("1"));
}

// The direction key with the power on reverses the driven locomotive and its train, and back again.
TEST_F(TEditorTrainsPowerTest, TheDirectionKeyReversesTheDrivenTrain)
{
    TTrain *train = Lay(Line, 600, {{.MaxSpeed = 100, .Name = QStringLiteral("A")}});
    PowerOn();
    Editor->FormKeyDown('D', 0);
    EXPECT_EQ(train->Direction, 1) << "no locomotive is driven yet";
    Press(At(train->GetCar(0)));
    ASSERT_NE(Driving->DrivenButton(), nullptr);
    const int32_t before = train->Direction;
    Editor->FormKeyDown('D', 0);
    EXPECT_EQ(train->Direction, -before);
    EXPECT_EQ(train->GetCar(0)->DriveDirection, -before);
    EXPECT_TRUE(before == 1 ? Frame->SB_Bck->isChecked() : Frame->SB_Fwd->isChecked());
    Editor->FormKeyDown('D', 0);
    EXPECT_EQ(train->Direction, before);
}

// A click on a turnout steps it to its next route with the turnout sound; one a train stands on (marked
// by the run's frame) stays as it is, silently.
TEST_F(TEditorTrainsPowerTest, AClickThrowsATurnoutThatNoTrainStandsOn)
{
    PowerOn();
    const TCoord middle = Turnout->MainStraight->GetCenter();
    Press(Pixel(middle.X, middle.Y));
    EXPECT_EQ(Turnout->ActiveRoute, 1);
    Press(Pixel(middle.X, middle.Y), TMouseButton::Right);
    EXPECT_EQ(Turnout->ActiveRoute, 0);
    EXPECT_EQ(Effects(), (std::vector<QString>{QStringLiteral("turnout-1.wav"), QStringLiteral("turnout-1.wav")}));
    EXPECT_EQ(Plan->UndoTop(), 0) << "a throw is no edit of the plan";

    Mode.SetPower(false);
    Run->PowerOff();
    Lay(Turnout, 0, {{.Length = 60}});
    PowerOn();
    Run->RunFrame();
    ASSERT_TRUE(IsOccupied(*Turnout));
    const size_t heard = Sound.SoundsStarted().size();
    Press(Pixel(Turnout->Joints[1].X - 10, Turnout->Joints[1].Y));
    EXPECT_EQ(Turnout->ActiveRoute, 0);
    EXPECT_EQ(Sound.SoundsStarted().size(), heard);
}

// A click turns an empty turntable one position, the right button forwards and the left one back, with
// the turnout sound; with a train standing partly on it the turntable stays.
TEST_F(TEditorTrainsPowerTest, AClickTurnsATurntableUnlessATrainStandsPartlyOnIt)
{
    PowerOn();
    const TCoord centre = Turntable->GetCenter();
    const TPoint pit = Pixel(centre.X, centre.Y + 60);
    const int32_t start = Turntable->ActiveRoute;
    Press(pit, TMouseButton::Right);
    EXPECT_EQ(Turntable->ActiveRoute, (start + 1) % 24);
    Press(pit);
    Press(pit);
    EXPECT_EQ(Turntable->ActiveRoute, (start + 23) % 24);
    EXPECT_EQ(Effects().size(), 3u);
    Press(pit, TMouseButton::Right);
    ASSERT_EQ(Turntable->ActiveRoute, start);

    Mode.SetPower(false);
    Run->PowerOff();
    Lay(TableExit, 150, {{}, {}, {}}, true);
    ASSERT_FALSE(Stock().TrainFitsOnTurntable(*Turntable)) << "the train stands partly on the turntable";
    PowerOn();
    const size_t heard = Sound.SoundsStarted().size();
    Press(pit, TMouseButton::Right);
    EXPECT_EQ(Turntable->ActiveRoute, start);
    EXPECT_EQ(Sound.SoundsStarted().size(), heard);
}

} // namespace EditorTrainsPowerTest

