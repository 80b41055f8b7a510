// The plan editor in the train-running mode with the power off, driven through its press, move, release
// and key handlers: clicks select vehicles and make free coupler ends current, a press on a selected
// vehicle grabs its run of selected cars, the drag follows the track or the pointer, the release couples
// at the highlighted contact as one step of the rolling stock's history or puts everything back; the
// rubber band, the vehicle commands and the turn key.
#include <algorithm>
#include <cmath>
#include <vector>

#include <QImage>

#include "editing/editor_keys.h"
#include "editing/vehicle_tool.h"
#include "layout/plan_draw_state.h"
#include "platform/painter_canvas.h"
#include "simulation/railcar.h"
#include "simulation/route_walk.h"
#include "simulation/stock_messages.h"
#include "simulation/train.h"
#include "simulation/train_running.h"
#include "tests/editing/editor_fixture.h"
#include "tests/scripted_message_box.h"
#include "tests/simulation/stock_fixture.h"
#include "tests/test_support.h"
#include "track/rail_services.h"

namespace EditorTrainsTest {

using namespace EditorTest;
using StockTest::MakeCar;

/** Fixture: a straight of 3,000 mm along +X at Y = 100 in the plan, the mode open with the power off,
 *  and the rolling stock handed to the editor. */
class TEditorTrainsTest : public TEditorTest {
protected:
    std::unique_ptr<TTrainRunning> Running;
    KavroTest::TScriptedMessageBox Boxes;

    void SetUp() override
    {
        TEditorTest::SetUp();
        ResetRailServices();
        ResetStockMessages();
        ResetRouteWalk();
        Plan->AddRail(Straight(0, 100, 0, 3000));
        Mode.Enter();
        Running = std::make_unique<TTrainRunning>(*Plan, Mode);
        Editor->SetTrains(Running.get());
    }
    void TearDown() override
    {
        Editor.reset();
        Running.reset();
        TEditorTest::TearDown();
        ResetStockMessages();
        ResetRouteWalk();
    }

    TRollingStock &Stock() { return Running->Stock; }

    /** Lays a train of `cars` wagons (100 mm) with its first car's front `distance` mm along the straight. */
    TTrain *Lay(int cars, double distance)
    {
        auto train = std::make_unique<TTrain>(QString(), QString());
        for (int i = 0; i < cars; ++i) {
            std::unique_ptr<TRailcar> car = MakeCar();
            car->JoinLimits = Plan->JoinLimits();
            train->AddCar(std::move(car), 1);
        }
        EXPECT_TRUE(train->GetCar(0)->PlaceOnRail(Plan->GetRail(0), 0, distance, false));
        EXPECT_TRUE(train->Compute());
        TTrain *raw = train.get();
        Stock().AddTrain(std::move(train));
        return raw;
    }
    /** Makes the present trains the base step of the history, as entering the mode does. */
    void SettleStock()
    {
        Stock().ClearUndo();
        Stock().SaveUndo();
    }
    /** Returns the pixel at the middle of a car's body. */
    TPoint At(const TRailcar *car) const
    {
        const TCoord c = car->GetCentre();
        return Screen.PlanToScreen(c.X, c.Y);
    }
    void Press(TPoint p, uint8_t shift = 0) { Last = Editor->MouseDown(TMouseButton::Left, shift, p.X, p.Y); }
    void Move(TPoint p) { Last = Editor->MouseMove(0, p.X, p.Y); }
    void Release(TPoint p, uint8_t shift = 0) { Last = Editor->MouseUp(TMouseButton::Left, shift, p.X, p.Y); }
    void Click(TPoint p, uint8_t shift = 0)
    {
        Press(p, shift);
        Release(p, shift);
    }
    /** Moves the pointer pixel by pixel along the track from `from` towards `to` until the drag shows
     *  `pairs` coupler contacts. @return where it stopped; the test fails when it never showed them */
    TPoint DragUntilContacts(TPoint from, TPoint to, size_t pairs)
    {
        const int step = to.X > from.X ? 1 : -1;
        for (int x = from.X; x != to.X; x += step) {
            Move(TPoint{x, from.Y});
            if (Editor->State.SnapPairs.size() == 2 * pairs)
                return TPoint{x, from.Y};
        }
        ADD_FAILURE() << "no drag position gave " << pairs << " coupler contacts";
        return to;
    }
    /** Returns the car count of each train in list order. */
    std::vector<int32_t> TrainSizes()
    {
        std::vector<int32_t> sizes;
        for (int32_t t = 0; t < Stock().TrainCount(); ++t)
            sizes.push_back(Stock().GetTrain(t)->CarCount());
        return sizes;
    }
    /** Returns the middle of every car, train by train, rounded to 0.01 mm. */
    std::vector<std::pair<double, double>> Places()
    {
        std::vector<std::pair<double, double>> places;
        for (int32_t t = 0; t < Stock().TrainCount(); ++t)
            for (const std::unique_ptr<TRailcar> &car : Stock().GetTrain(t)->Cars) {
                const TCoord c = car->GetCentre();
                places.emplace_back(std::round(c.X * 100) / 100, std::round(c.Y * 100) / 100);
            }
        return places;
    }
    /** Returns which cars are selected, "1" or "0" per car, trains separated by "|". */
    std::string Selection()
    {
        std::string marks;
        for (int32_t t = 0; t < Stock().TrainCount(); ++t) {
            if (t > 0)
                marks += '|';
            for (const std::unique_ptr<TRailcar> &car : Stock().GetTrain(t)->Cars)
                marks += car->IsSelected() ? '1' : '0';
        }
        return marks;
    }
    /** Lays three trains in a row: two cars, a gap as long as a lone car and 20 mm at each end, two
     *  cars; the lone car stands further along, in the list between them. @return the lone car */
    TRailcar *LayGap()
    {
        TTrain *left = Lay(2, 300);
        TTrain *lone = Lay(1, 2200);
        TTrain *right = Lay(2, 1500);
        TJunctionPoints ends;
        left->GetCouplerPoints(ends);
        LeftTip = std::max(ends[0].X, ends[1].X);
        lone->GetCouplerPoints(ends);
        const double loneLength = std::fabs(ends[0].X - ends[1].X);
        right->GetCouplerPoints(ends);
        const double shift = LeftTip + loneLength + 40 - std::min(ends[0].X, ends[1].X);
        TRailcar *first = right->GetCar(0);
        EXPECT_TRUE(first->PlaceOnRail(Plan->GetRail(0), 0, first->Distance + shift, false));
        EXPECT_TRUE(right->Compute());
        return lone->GetCar(0);
    }
    double LeftTip = 0; ///< the end of the left train facing the gap, plan X

    /** Returns the outer car of a train at the side facing the point. */
    static TRailcar *OuterCarFacing(TTrain *train, const TRailcar *towards)
    {
        TRailcar *first = train->GetCar(0), *last = train->GetCar(train->CarCount() - 1);
        const double x = towards->GetCentre().X;
        return std::fabs(first->GetCentre().X - x) < std::fabs(last->GetCentre().X - x) ? first : last;
    }
};

// Clicks on vehicles: a plain click selects the car alone (also a car that is selected already), Shift
// adds it or takes a selected car out, Ctrl on a car not selected takes it alone, a click beside the
// track clears the vehicles; a click on a free coupler end makes it the current one and clears the
// selections.
TEST_F(TEditorTrainsTest, ClicksSelectVehiclesAndFreeEnds)
{
    TTrain *train = Lay(3, 300);
    const TPoint c0 = At(train->GetCar(0)), c1 = At(train->GetCar(1)), c2 = At(train->GetCar(2));
    struct Step {
        const char *What;
        TPoint Where;
        uint8_t Shift;
        const char *Selected;
    };
    const Step steps[] = {
        {"plain click", c1, 0, "010"},
        {"plain click on another", c2, 0, "001"},
        {"Shift adds", c0, TShift::Shift, "101"},
        {"Shift adds another", c1, TShift::Shift, "111"},
        {"Shift takes a selected car out", c2, TShift::Shift, "110"},
        {"a plain click keeps a selected car alone", c0, 0, "100"},
        {"Ctrl on a car not selected takes it alone", c2, TShift::Ctrl, "001"},
        {"Alt keeps a selected car alone", c2, TShift::Alt, "001"},
        {"beside the track clears", TPoint{c1.X, c1.Y + 200}, 0, "000"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.What);
        Press(s.Where, s.Shift);
        EXPECT_TRUE(Last.Repaint);
        Release(s.Where, s.Shift);
        EXPECT_EQ(Selection(), s.Selected);
        EXPECT_FALSE(Editor->FindTool<TVehicleTool>()->Dragging);
    }
    // A Ctrl click on a selected car among others grabs them and, without a move, changes nothing.
    Click(c0, TShift::Shift);
    Click(c1, TShift::Shift);
    Click(c1, TShift::Ctrl);
    EXPECT_EQ(Selection(), "110");
    EXPECT_EQ(Stock().TrainCount(), 1) << "clicks never split the train";

    // A plain click on a car leaves no piece selected beside it.
    Plan->SetRailSelected(0, true);
    Click(c2);
    EXPECT_EQ(Plan->SelectedRailCount(), 0);
    EXPECT_EQ(Selection(), "001");

    TJunctionPoints ends;
    Stock().GetFreePoints(ends);
    ASSERT_EQ(ends.size(), 2u);
    Click(c1);
    Plan->SetRailSelected(0, true);
    Click(Screen.PlanToScreen(ends[1].X, ends[1].Y));
    EXPECT_EQ(Stock().CurrentPoint, 1);
    EXPECT_EQ(Selection(), "000");
    EXPECT_EQ(Plan->SelectedRailCount(), 0);
    // A click on a car forgets the current end.
    Click(c0);
    EXPECT_EQ(Stock().CurrentPoint, -1);
}

// Grabbing a selected car of a five-car train takes the run of selected cars around it along; dropped
// against another train it couples to it, and the whole drag is one step of the history.
TEST_F(TEditorTrainsTest, DropAgainstAnotherTrainCouplesAsOneStep)
{
    TTrain *five = Lay(5, 300);
    TTrain *other = Lay(1, 1500);
    SettleStock();
    const int32_t steps = Stock().UndoCount();
    TRailcar *outer = OuterCarFacing(five, other->GetCar(0));
    const int32_t o = five->IndexOfCar(outer);
    TRailcar *inner = five->GetCar(o == 0 ? 1 : 3);
    Click(At(inner));
    Click(At(outer), TShift::Shift);
    ASSERT_EQ(Stock().SelectedCarCount(), 2);

    Press(At(outer), TShift::Ctrl);
    EXPECT_EQ(Stock().GrabbedVehicle, outer);
    std::vector<int32_t> sizes = TrainSizes();
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int32_t>{1, 2, 3})) << "the grab detaches the selected run";
    const TPoint drop = DragUntilContacts(At(outer), At(other->GetCar(0)), 1);
    EXPECT_EQ(Editor->State.ScreenCursor, TEditorCursor::Default);
    Release(drop);

    EXPECT_EQ(TrainSizes(), (std::vector<int32_t>{3, 3}));
    EXPECT_EQ(outer->Train, other) << "the dragged run joined the standing train";
    EXPECT_GE(other->IndexOfCar(inner), 0);
    for (const std::unique_ptr<TRailcar> &car : other->Cars)
        EXPECT_NE(car->Rail, nullptr);
    EXPECT_EQ(Stock().UndoCount(), steps + 1);
    EXPECT_EQ(Stock().GrabbedVehicle, nullptr);
    EXPECT_EQ(Stock().CurrentPoint, -1);
    EXPECT_TRUE(Editor->State.SnapPairs.empty());
    EXPECT_FALSE(Editor->FindTool<TVehicleTool>()->Dragging);

    // The step undoes as a whole.
    Editor->UndoVehicles(false);
    EXPECT_EQ(TrainSizes(), (std::vector<int32_t>{5, 1}));
}

// A drop that cannot stand puts every train back where it stood at the grab, unselected, and the history
// gains no step: onto another train, off the track, and after Esc. A press and release without a move
// leaves the train whole and the selection as it was.
TEST_F(TEditorTrainsTest, RefusedDropPutsTheTrainsBack)
{
    struct Case {
        const char *What;
        int Target; // 0 the middle of the other train, 1 beside the track, 2 free track then Esc, 3 no move
        TEditorCursor Cursor;
        const char *Selected; // after the release
    };
    const Case cases[] = {
        {"onto another train", 0, TEditorCursor::No, "00000|00000"},
        {"off the track", 1, TEditorCursor::No, "00000|00000"},
        {"Esc", 2, TEditorCursor::Default, "00000|00000"},
        {"no move", 3, TEditorCursor::Default, "00001|00000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        Stock().Clear();
        TTrain *five = Lay(5, 300);
        TTrain *other = Lay(5, 1400);
        SettleStock();
        const auto places = Places();
        const int32_t steps = Stock().UndoCount();
        TRailcar *grabbed = five->GetCar(4);
        Click(At(grabbed));
        const TPoint start = At(grabbed);
        Press(start, TShift::Ctrl);
        ASSERT_TRUE(Editor->FindTool<TVehicleTool>()->Dragging);
        TPoint to = start;
        if (c.Target == 0)
            to = At(other->GetCar(2));
        else if (c.Target == 1)
            to = TPoint{start.X + 40, start.Y + 300};
        else if (c.Target == 2)
            to = TPoint{(start.X + At(other->GetCar(0)).X) / 2, start.Y};
        if (c.Target != 3) {
            Move(to);
            EXPECT_EQ(Editor->State.ScreenCursor, c.Cursor);
        }
        if (c.Target == 2) {
            Last = Editor->Escape();
            EXPECT_TRUE(Last.Handled);
        }
        Release(to);
        EXPECT_EQ(TrainSizes(), (std::vector<int32_t>{5, 5}));
        EXPECT_EQ(Places(), places);
        EXPECT_EQ(Selection(), c.Selected);
        EXPECT_EQ(Stock().UndoCount(), steps);
        EXPECT_EQ(Stock().GrabbedVehicle, nullptr);
        EXPECT_EQ(Editor->State.ScreenCursor, TEditorCursor::Default);
    }
}

// A one-car train dragged into a gap between two trains touches both: Tab and Shift+Tab step the
// highlighted contact (round at either end) and the release couples at the highlighted one.
TEST_F(TEditorTrainsTest, TabStepsTheHighlightedContact)
{
    struct Case {
        const char *What;
        const char *Keys;
        std::vector<int32_t> Sizes; // the trains after the drop
    };
    const Case cases[] = {
        {"first contact", "", {3, 2}},
        {"Tab", "T", {2, 3}},
        {"Tab twice goes round", "T T", {3, 2}},
        {"Shift+Tab", "ST", {2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        Stock().Clear();
        TRailcar *car = LayGap();
        SettleStock();
        Click(At(car));
        Press(At(car), TShift::Ctrl);
        DragUntilContacts(At(car), Screen.PlanToScreen(LeftTip - 200, 100), 2);
        ASSERT_EQ(Editor->State.SnapPairs.size(), 4u);
        Run(c.Keys);
        Release(Editor->State.PlanMousePos);
        // The lone car is gone into one of the others; the trains keep their order.
        EXPECT_EQ(TrainSizes(), c.Sizes);
    }
}

// The picture of a drag: a car between two trains with both coupler contacts, the second highlighted.
TEST_F(TEditorTrainsTest, DragPictureShowsTheContacts)
{
    TRailcar *car = LayGap();
    Screen.Zoom = 1.5;
    Screen.OffsetX = DRound(-LeftTip + 300);
    Screen.OffsetY = 0;
    Click(At(car));
    Press(At(car), TShift::Ctrl);
    DragUntilContacts(At(car), Screen.PlanToScreen(LeftTip - 200, 100), 2);
    Run("T");
    QImage image(1100, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TPainterCanvas canvas(&image);
        TPlanDrawState state;
        state.TrainMode = true;
        state.SnapPairs = &Editor->State.SnapPairs;
        state.SnapPairIndex = Editor->State.SnapPairIndex;
        Plan->Draw(canvas, Screen, true, false, state);
        Stock().Draw(TDrawContext{canvas, Screen}, *Plan, state);
    }
    ASSERT_TRUE(image.save(KavroTest::OutputDir(QStringLiteral("editing")) + QStringLiteral("/stock-drag.png")));
    // The highlighted contact is drawn red over the picture.
    const TJunctionPoint &chosen = Editor->State.SnapPairs[size_t(Editor->State.SnapPairIndex) * 2];
    const TPoint p = Screen.PlanToScreen(chosen.X, chosen.Y);
    int red = 0;
    for (int y = p.Y - 12; y <= p.Y + 12; ++y)
        for (int x = p.X - 12; x <= p.X + 12; ++x)
            red += image.rect().contains(x, y) && (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
    EXPECT_GT(red, 0);
    Editor->Escape();
}

// Only a piece of the grabbed vehicle's scale and gauge carries it: over another piece, as beside the
// track, the train follows the pointer off the track and the cursor refuses the drop.
TEST_F(TEditorTrainsTest, OnlyAMatchingPieceCarriesTheDraggedTrain)
{
    struct Case {
        const char *What;
        double Gauge, Scale; // of a straight laid across the pointer's path; 0: none
        bool OnTrack;
        double CarScale = 87, CarGauge = 16.5; // the vehicle's scale and model gauge
        const char *Scales = "";                // the scales its first record names
    };
    const Case cases[] = {
        {"the vehicle's own track", 16.5, 87, true},
        {"a narrower gauge", 9, 87, false},
        {"another scale of the same gauge", 16.5, 76, false},
        {"no piece", 0, 0, false},
        {"a 1:76 vehicle named for 16.5 mm track", 16.5, 76, true, 76, 18.9, "OO>>HO"},
        {"a 1:76 vehicle not named for it", 16.5, 76, false, 76, 18.9, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        while (Plan->RailCount() > 1)
            Plan->RemoveRail(1);
        if (c.Gauge > 0) {
            TRailMetrics metrics = H0Metrics(c.Gauge);
            metrics.Scale = c.Scale;
            Plan->AddRail(std::make_unique<TStraightRail>("G2", "2", metrics, RailwayTest::At(600, 400, 0), 600, false));
        }
        Stock().Clear();
        TRailcar *car = Lay(1, 300)->GetCar(0);
        car->Params.Scale = c.CarScale;
        car->Params.ModelGauge = c.CarGauge;
        car->Body->Accessories.front()[0].ScaleList = QString::fromLatin1(c.Scales);
        Click(At(car));
        const TPoint start = At(car), to{800, 400};
        Press(start, TShift::Ctrl);
        Move(to);
        EXPECT_EQ(car->Rail != nullptr, c.OnTrack);
        EXPECT_EQ(Editor->State.ScreenCursor, c.OnTrack ? TEditorCursor::Default : TEditorCursor::No);
        if (!c.OnTrack) {
            // Off the track the car keeps its offset from the pointer.
            EXPECT_EQ(At(car).X - start.X, to.X - start.X);
            EXPECT_EQ(At(car).Y - start.Y, to.Y - start.Y);
        }
        Editor->Escape();
        Release(to);
    }
}

// Dragged beside the track up to another train's free end, a car offers the coupling and the cursor
// allows the drop, which couples it and lays it on the track.
TEST_F(TEditorTrainsTest, BesideTheTrackACouplerContactAllowsTheDrop)
{
    TTrain *left = Lay(1, 300);
    TTrain *lone = Lay(1, 1500);
    SettleStock();
    TRailcar *car = lone->GetCar(0);
    Click(At(car));
    const TPoint start = At(car);
    Press(start, TShift::Ctrl);
    ASSERT_TRUE(Editor->FindTool<TVehicleTool>()->Dragging);
    // 12 pixels (12 mm) beside the track's centre line the pointer misses the track.
    const int y = start.Y - 12;
    int32_t group = -1;
    int x = start.X;
    while (x > At(left->GetCar(0)).X && Editor->State.SnapPairs.empty())
        Move(TPoint{--x, y});
    ASSERT_FALSE(Editor->State.SnapPairs.empty()) << "the coupling is offered";
    ASSERT_LT(Plan->RailAt(Screen, x, y, group), 0) << "the pointer is beside the track";
    EXPECT_EQ(Editor->State.ScreenCursor, TEditorCursor::Default);
    Release(TPoint{x, y});
    EXPECT_EQ(TrainSizes(), (std::vector<int32_t>{2}));
    EXPECT_NE(car->Rail, nullptr);
}

// The rubber band selects the vehicles wholly inside it; without Shift it clears the selection first.
TEST_F(TEditorTrainsTest, RubberBandSelectsVehiclesInside)
{
    TTrain *train = Lay(4, 300);
    Click(At(train->GetCar(3)));
    const TPoint a = At(train->GetCar(0)), b = At(train->GetCar(1)), d = At(train->GetCar(3));
    const int left = std::min(a.X, b.X), right = std::max(a.X, b.X);
    struct Case {
        const char *What;
        TPoint From, To;
        uint8_t Shift;
        const char *Selected;
    };
    const Case cases[] = {
        {"two cars, selection cleared", TPoint{left - 70, a.Y - 60}, TPoint{right + 70, b.Y + 60}, 0, "1100"},
        {"part of a car is not enough", TPoint{d.X - 10, d.Y - 60}, TPoint{d.X + 60, d.Y + 60}, 0, "0000"},
        {"Shift adds", TPoint{d.X - 70, d.Y - 60}, TPoint{d.X + 70, d.Y + 60}, TShift::Shift, "0001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        Press(c.From, c.Shift);
        EXPECT_TRUE(Editor->State.RubberBandSelect);
        Move(c.To);
        Release(c.To, c.Shift);
        EXPECT_EQ(Selection(), c.Selected);
        EXPECT_EQ(Stock().CurrentPoint, -1);
    }
}

// The vehicle commands: delete (one step, the emptied train removed), select all and invert; none of
// them changes the plan's history.
TEST_F(TEditorTrainsTest, DeleteSelectAllAndInvert)
{
    Lay(3, 300);
    Lay(1, 1500);
    SettleStock();
    const int32_t planSteps = Plan->UndoTop();
    Click(At(Stock().GetTrain(0)->GetCar(1)));
    Editor->InvertVehicleSelection();
    EXPECT_EQ(Selection(), "101|1");
    Editor->SelectAllVehicles();
    EXPECT_EQ(Selection(), "111|1");
    Click(TPoint{At(Stock().GetTrain(1)->GetCar(0)).X, 400});
    EXPECT_EQ(Selection(), "000|0");
    Click(At(Stock().GetTrain(1)->GetCar(0)));
    Click(At(Stock().GetTrain(0)->GetCar(2)), TShift::Shift);
    const int32_t steps = Stock().UndoCount();
    Editor->DeleteSelectedVehicles();
    EXPECT_EQ(TrainSizes(), (std::vector<int32_t>{2}));
    EXPECT_EQ(Stock().UndoCount(), steps + 1);
    EXPECT_EQ(Plan->UndoTop(), planSteps);
    Editor->UndoVehicles(false);
    EXPECT_EQ(TrainSizes(), (std::vector<int32_t>{3, 1}));
}

// The key D with the power off turns the selected vehicles, or the vehicle placed last when none is
// selected, as one step; a selected lead car is turned end for end where it stands. Nothing to turn
// stores no step.
TEST_F(TEditorTrainsTest, KeyDTurnsVehicles)
{
    struct Case {
        const char *What;
        std::vector<int> Selected;
        int PlacedLast; // −1 none
        std::vector<int32_t> Orientations;
        int32_t Steps;
    };
    const Case cases[] = {
        {"selected cars", {1, 2}, -1, {1, -1, -1}, 1},
        {"selection beats the car placed last", {1}, 2, {1, -1, 1}, 1},
        {"the car placed last", {}, 2, {1, 1, -1}, 1},
        {"the lead car", {0}, -1, {-1, 1, 1}, 1},
        {"nothing to turn", {}, -1, {1, 1, 1}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        Stock().Clear();
        TTrain *train = Lay(3, 300);
        SettleStock();
        const double leadDistance = train->GetCar(0)->Distance;
        const bool leadReversed = train->GetCar(0)->Reversed;
        for (int i : c.Selected)
            train->GetCar(i)->SetSelected(true);
        Stock().LastPlacedVehicle = c.PlacedLast >= 0 ? train->GetCar(c.PlacedLast) : nullptr;
        const int32_t steps = Stock().UndoCount();
        Last = Editor->FormKeyDown('D', 0);
        EXPECT_TRUE(Last.Handled);
        std::vector<int32_t> orientations;
        for (const std::unique_ptr<TRailcar> &car : train->Cars)
            orientations.push_back(car->Orientation);
        EXPECT_EQ(orientations, c.Orientations);
        EXPECT_EQ(Stock().UndoCount(), steps + c.Steps);
        const bool leadTurned = c.Orientations[0] == -1;
        EXPECT_EQ(train->GetCar(0)->Reversed, leadTurned ? !leadReversed : leadReversed);
        if (!leadTurned) {
            EXPECT_DOUBLE_EQ(train->GetCar(0)->Distance, leadDistance);
        }
        for (const std::unique_ptr<TRailcar> &car : train->Cars)
            EXPECT_NE(car->Rail, nullptr);
    }
}

// Whether the vehicle under the pointer is selected, for the context menu: the pointer's last position
// counts; no vehicle there is false.
TEST_F(TEditorTrainsTest, CarUnderPointerSelected)
{
    TTrain *train = Lay(2, 300);
    Click(At(train->GetCar(1)));
    Move(At(train->GetCar(1)));
    EXPECT_TRUE(Editor->IsCarUnderPointerSelected());
    Move(At(train->GetCar(0)));
    EXPECT_FALSE(Editor->IsCarUnderPointerSelected());
    Move(TPoint{At(train->GetCar(0)).X, 400});
    EXPECT_FALSE(Editor->IsCarUnderPointerSelected());
}

// With the power on the presses leave the vehicles to the running simulation, and the plan never takes
// an edit from the vehicle gestures.
TEST_F(TEditorTrainsTest, PowerOnAndThePlanHistory)
{
    TTrain *train = Lay(2, 300);
    SettleStock();
    const int32_t planSteps = Plan->UndoTop();
    const TPoint home = At(train->GetCar(1)), there{home.X + 300, home.Y};
    Mode.SetPower(true);
    Click(home);
    EXPECT_EQ(Selection(), "00");
    Mode.SetPower(false);
    Click(home);
    Press(home, TShift::Ctrl);
    Move(there);
    Release(there);
    EXPECT_EQ(TrainSizes(), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(Stock().UndoCount(), 1);
    EXPECT_EQ(Plan->UndoTop(), planSteps);
}

} // namespace EditorTrainsTest

