/** @file vehicle_placement_test.cpp Placing a library vehicle: where it goes (the selected piece or the
 *  current free coupler end), which way it faces, each reason it is refused with its message and no undo
 *  step, the current free end afterwards, the vehicle placed last, and the scale question before it. */
#include <deque>
#include <memory>
#include <vector>

#include <QFile>

#include <gtest/gtest.h>

#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "platform/config.h"
#include "simulation/train_running.h"
#include "simulation/vehicle_placement.h"
#include "tests/simulation/library_items.h"
#include "tests/simulation/stock_fixture.h"

namespace {

using namespace StockTest;

// Records what placing asks of the windows; the scale question answers from a script (cancel when empty).
struct TRecordingPlacementHost : IVehiclePlacementHost {
    bool Inversed = false;
    std::deque<int32_t> ScaleAnswers;
    int ScaleQuestions = 0;
    int HeightTargetsCleared = 0;
    int LocoButtonRebuilds = 0;
    int EditCommandUpdates = 0;
    int Repaints = 0;
    std::vector<std::pair<QString, int32_t>> StatusTexts;

    int32_t AskScale(const QStringList &) override
    {
        ++ScaleQuestions;
        if (ScaleAnswers.empty())
            return -1;
        const int32_t answer = ScaleAnswers.front();
        ScaleAnswers.pop_front();
        return answer;
    }
    bool InversedPlacement() const override { return Inversed; }
    void ClearHeightTarget() override { ++HeightTargetsCleared; }
    void RebuildLocoButtons() override { ++LocoButtonRebuilds; }
    void SetStatusText(const QString &text, int32_t index) override { StatusTexts.emplace_back(text, index); }
    void UpdateEditCommands() override { ++EditCommandUpdates; }
    void RepaintPlan() override { ++Repaints; }
};

// What a test item is: a full-size vehicle of standard gauge, 14 m long (161 mm at 1:87).
struct TItemSpec {
    QString Name = QStringLiteral("Coach");
    float Speed = 0;            ///< km/h; a locomotive carries label and marker groups
    double FrontCoupler = 870;  ///< prototype mm
    bool Frame = true;
};

std::unique_ptr<TStraightRail> MakeItem(const TItemSpec &spec = {})
{
    TRailMetrics m;
    m.Gauge = 1435;
    m.Scale = 1;
    auto item = std::make_unique<TStraightRail>(spec.Name, QStringLiteral("K-1"), m, TJunctionPoint(), 14000, false);
    TRailAccessories body = {ItemOutline(QStringLiteral("Body"))};
    if (spec.Frame)
        body.push_back(ItemOutline(QStringLiteral("<FRM>")));
    body.push_back(ItemRecord(QStringLiteral("<RCM>"), asPolygon,
                              {{1, 20000}, {870, 1740}, {spec.Speed, 4}, {spec.FrontCoupler, 957}}));
    item->Accessories.push_back(body);
    if (spec.Speed > 0) {
        item->Accessories.push_back({ItemOutline(QStringLiteral("<LBD>"), 1000)});
        item->Accessories.push_back({ItemOutline(QStringLiteral("<MRK>"), 1000)});
    }
    return item;
}

class TVehiclePlacementTest : public TStockTest {
protected:
    void SetUp() override
    {
        TStockTest::SetUp();
        Mode.Enter();
    }
    void TearDown() override
    {
        QFile::remove(ConfigFilePath());
        TStockTest::TearDown();
    }

    // Adds a straight to the plan (linked at its start to `after`'s joint 1 when given).
    TRail *Straight(double length, TRail *after = nullptr, const TRailMetrics &metrics = H0(), double y = 0)
    {
        const TJunctionPoint start = after ? TTrack::Leaving(after, 1) : J(0, y, 0);
        auto piece = std::make_unique<TStraightRail>(QStringLiteral("S"), QString(), metrics, start, length, after);
        TRail *raw = piece.get();
        Plan.AddRail(std::move(piece));
        return raw;
    }
    // Adds a buffer stop 120 mm long at the joint of `piece`, its buffer face 30 mm in from that joint.
    TRail *BufferStop(TRail *piece, int32_t joint)
    {
        auto stop = std::make_unique<TStraightEndRail>(QStringLiteral("B"), QString(), H0(),
                                                       TTrack::Leaving(piece, joint), 120, true);
        TRailAccessory buffer = OutlineRecord(QStringLiteral("<BUF>"), 16.5, 30);
        buffer.Points = {TCoord{-8.25, -30}, TCoord{16.5, 0}};
        stop->AddAccessoryGroup(buffer, false);
        TRail *raw = stop.get();
        Plan.AddRail(std::move(stop));
        return raw;
    }
    void Select(std::initializer_list<const TRail *> pieces)
    {
        Plan.DeselectAll();
        for (const TRail *p : pieces)
            Plan.SetRailSelected(Plan.IndexOfRail(p), true);
    }
    bool Place(const TItemSpec &spec = {})
    {
        Items.push_back(MakeItem(spec));
        return PlaceVehicle(Trains, Items.back().get(), Host);
    }
    int32_t Cars() const
    {
        int32_t n = 0;
        for (int32_t t = 0; t < Trains.Stock.TrainCount(); ++t)
            n += Trains.Stock.GetTrain(t)->CarCount();
        return n;
    }
    QString LastMessage() const { return Boxes.Shown.empty() ? QString() : Boxes.Shown.back().Message; }

    TRunMode Mode;
    TRailway Plan;
    TTrainRunning Trains{Plan, Mode};
    TRecordingPlacementHost Host;
    std::vector<std::unique_ptr<TStraightRail>> Items;
};

// A single selected piece starts a new train and wins over a current free end; without one the vehicle
// couples at the current free end: before the first vehicle at an even end, after the last at an odd one.
TEST_F(TVehiclePlacementTest, TheTargetIsTheSelectedPieceElseTheCurrentFreeEnd)
{
    enum class TTarget { OnePiece, TwoPieces, NoPiece };
    struct Case {
        const char *What;
        TTarget Target;
        int32_t Point;         // the current free end before the click
        bool Placed;
        int32_t Trains;        // afterwards
        int32_t CarsOfFirst;   // cars of the train placed in the set-up
        int32_t NewCarIndex;   // of the new vehicle in its train, −1 none
        int32_t PointAfter;
    };
    const Case cases[] = {
        {"a piece with no current end: a new train, its last end current", TTarget::OnePiece, -1, true, 2, 1, 0, 3},
        {"a piece beats a current end", TTarget::OnePiece, 1, true, 2, 1, 0, 1},
        {"two pieces: the current odd end, appended", TTarget::TwoPieces, 1, true, 1, 2, 1, 1},
        {"no piece: the current even end, put in front", TTarget::NoPiece, 0, true, 1, 2, 0, 0},
        {"two pieces and no current end: refused", TTarget::TwoPieces, -1, false, 1, 1, -1, -1},
        {"nothing at all", TTarget::NoPiece, -1, false, 1, 1, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        Trains.Stock.Clear();
        Trains.Stock.ClearUndo();
        Plan.Clear();
        Boxes.Shown.clear();
        TRail *first = Straight(1000);
        TRail *second = Straight(1000, nullptr, H0(), 200);
        Select({first});
        ASSERT_TRUE(Place({.Name = QStringLiteral("First")}));
        TRailcar *firstCar = Trains.Stock.GetTrain(0)->GetCar(0);
        Trains.Stock.SetCurrentPoint(c.Point);
        const int32_t steps = Trains.Stock.UndoCount();
        switch (c.Target) {
        case TTarget::OnePiece: Select({second}); break;
        case TTarget::TwoPieces: Select({first, second}); break;
        case TTarget::NoPiece: Plan.DeselectAll(); break;
        }
        EXPECT_EQ(Place({.Name = QStringLiteral("Second")}), c.Placed);
        EXPECT_EQ(Trains.Stock.TrainCount(), c.Trains);
        const TTrain &train = *Trains.Stock.GetTrain(0);
        EXPECT_EQ(train.CarCount(), c.CarsOfFirst);
        EXPECT_EQ(Trains.Stock.CurrentPoint, c.PointAfter);
        EXPECT_EQ(Trains.Stock.UndoCount(), steps + (c.Placed ? 1 : 0));
        if (c.Placed) {
            const TTrain &target = *Trains.Stock.GetTrain(c.Trains - 1);
            EXPECT_EQ(target.GetCar(c.NewCarIndex)->Name, QStringLiteral("Second"));
            EXPECT_EQ(Trains.Stock.LastPlacedVehicle, target.GetCar(c.NewCarIndex));
            // Put in front, the vehicle leaves the train's lead car as it was.
            EXPECT_EQ(train.GetCar(train.LeadCar), firstCar);
            // The piece a train was started on is deselected; two selected pieces are no target and stay.
            EXPECT_EQ(second->Selected, c.Target == TTarget::TwoPieces);
        } else {
            EXPECT_EQ(LastMessage(), Translate(QStringLiteral("$RTS_NoTrackOrCoupler")));
            EXPECT_EQ(Trains.Stock.LastPlacedVehicle, firstCar) << "kept from the placement before";
        }
    }
}

TEST_F(TVehiclePlacementTest, TheInversedPlacementButtonTurnsTheVehicle)
{
    struct Case {
        bool Inversed;
        bool Reversed;
        int32_t Orientation;
    };
    for (const Case &c : {Case{false, true, 1}, Case{true, false, -1}}) {
        SCOPED_TRACE(c.Inversed);
        Trains.Stock.Clear();
        Plan.Clear();
        Select({Straight(1000)});
        Host.Inversed = c.Inversed;
        ASSERT_TRUE(Place());
        const TRailcar &car = *Trains.Stock.GetTrain(0)->GetCar(0);
        EXPECT_EQ(car.Reversed, c.Reversed);
        EXPECT_EQ(car.Orientation, c.Orientation);
        EXPECT_EQ(car.DriveDirection, 1);
        EXPECT_DOUBLE_EQ(car.Distance, 500) << "half the piece";
    }
}

// Every refusal names its reason, takes the vehicle away again and stores no undo step.
TEST_F(TVehiclePlacementTest, EachRefusalNamesItsReasonAndStoresNoUndoStep)
{
    enum class TScene { NotForTrains, Path, ShortPiece, SameSpot, OtherCouplers, BetweenBufferStops };
    struct Case {
        const char *What;
        TScene Scene;
        const char *Reason;
        int32_t Trains; // afterwards
        bool Selected;  // the target piece afterwards
    };
    const Case cases[] = {
        {"a piece not for trains", TScene::NotForTrains, "(incompatible track)", 0, true},
        {"a path piece", TScene::Path, "(incompatible track)", 0, true},
        {"a piece shorter than the vehicle", TScene::ShortPiece, "(outside track)", 0, false},
        {"on a vehicle already there", TScene::SameSpot, "(collision)", 1, false},
        {"front couplers of another height", TScene::OtherCouplers, "(incompatible couplers)", 1, false},
        {"over a buffer stop's buffer", TScene::BetweenBufferStops, "(track accessory overlap)", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        Trains.Stock.Clear();
        Trains.Stock.ClearUndo();
        Trains.Stock.SaveUndo();
        Plan.Clear();
        Boxes.Shown.clear();
        const double length = c.Scene == TScene::ShortPiece ? 100 : c.Scene == TScene::BetweenBufferStops ? 200 : 1000;
        TRail *piece = Straight(length);
        TItemSpec second;
        switch (c.Scene) {
        case TScene::NotForTrains: piece->NotForTrains = 1; break;
        case TScene::Path: piece->Metrics.IsPath = 1; break;
        case TScene::SameSpot:
            Select({piece});
            ASSERT_TRUE(Place());
            break;
        case TScene::OtherCouplers:
            Select({piece});
            ASSERT_TRUE(Place());
            second.FrontCoupler = 1000;
            break;
        case TScene::BetweenBufferStops:
            BufferStop(piece, 0);
            BufferStop(piece, 1);
            break;
        default: break;
        }
        if (c.Scene != TScene::OtherCouplers)
            Select({piece});
        const int32_t steps = Trains.Stock.UndoCount();
        const int32_t cars = Cars();
        TRailcar *last = Trains.Stock.LastPlacedVehicle;
        EXPECT_FALSE(Place(second));
        EXPECT_EQ(LastMessage(), Translate(QStringLiteral("$RTS_CannotPlaceVehicle")) + QStringLiteral("\n\n") +
                                     QString::fromLatin1(c.Reason));
        EXPECT_EQ(Boxes.Shown.size(), 1u);
        EXPECT_EQ(Trains.Stock.UndoCount(), steps);
        EXPECT_EQ(Trains.Stock.TrainCount(), c.Trains);
        EXPECT_EQ(Cars(), cars);
        EXPECT_EQ(Trains.Stock.LastPlacedVehicle, last);
        EXPECT_EQ(piece->Selected, c.Selected);
        // A refused vehicle on a piece still makes the end of the last train current.
        EXPECT_EQ(Trains.Stock.CurrentPoint, Trains.Stock.TrainCount() * 2 - 1);
    }
}

TEST_F(TVehiclePlacementTest, IncompleteDataAndAnUnfitGaugeAreRefusedBeforeTheVehicleIsMade)
{
    TRailMetrics narrow = H0();
    narrow.Gauge = 9;
    struct Case {
        const char *What;
        bool Frame;
        TRailMetrics Track;
        bool MakerSite;
        TMsgDlgType Type;
        const char *Key;
        const char *Link;
    };
    const Case cases[] = {
        {"no frame record", false, H0(), false, TMsgDlgType::mtError, "$RTS_WrongVehicleParams", ""},
        {"N gauge track", true, narrow, false, TMsgDlgType::mtInformation, "$RTS_GaugeMismatch", ""},
        {"N gauge track, a maker site set", true, narrow, true, TMsgDlgType::mtInformation, "$RTS_GaugeMismatch",
         "https://maker.example/index.php?l=en&page=help&ext=pyxo&topic=16"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        Trains.Stock.Clear();
        Plan.Clear();
        Boxes.Shown.clear();
        QFile::remove(ConfigFilePath());
        if (c.MakerSite) {
            QFile conf(ConfigFilePath());
            ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
            conf.write("MakerWebSite=https://maker.example\n");
        }
        TRail *piece = Straight(1000, nullptr, c.Track);
        Select({piece});
        const int32_t steps = Trains.Stock.UndoCount();
        const int repaints = Host.Repaints;
        EXPECT_FALSE(Place({.Frame = c.Frame}));
        ASSERT_EQ(Boxes.Shown.size(), 1u);
        const TMessageRequest &box = Boxes.Shown.back();
        EXPECT_EQ(box.Message, Translate(QString::fromLatin1(c.Key)));
        EXPECT_EQ(box.Type, c.Type);
        EXPECT_EQ(box.Link, QString::fromLatin1(c.Link));
        EXPECT_EQ(box.ExtraText.isEmpty(), !c.MakerSite);
        EXPECT_TRUE(box.CheckBoxText.isEmpty());
        EXPECT_EQ(Trains.Stock.TrainCount(), 0);
        EXPECT_EQ(Trains.Stock.UndoCount(), steps);
        EXPECT_FALSE(piece->Selected);
        EXPECT_EQ(Host.Repaints, repaints + 1);
        // The item still becomes the one the repeat command places.
        EXPECT_EQ(Trains.Vehicles.LastVehicleItem().Name, QStringLiteral("Coach"));
    }
}

// After a success: one undo step, the vehicle placed last, the message panel cleared, the commands and
// the view brought up to date; a locomotive rebuilds the locomotive list and buttons.
TEST_F(TVehiclePlacementTest, ASuccessStoresOneStepAndRemembersTheVehicle)
{
    struct Case {
        const char *What;
        float Speed;
        int32_t Locos;
        int Rebuilds;
    };
    for (const Case &c : {Case{"a car", 0, 0, 0}, Case{"a locomotive", 90, 1, 1}}) {
        SCOPED_TRACE(c.What);
        Trains.Stock.Clear();
        Trains.Stock.RebuildLocoList();
        Plan.Clear();
        Host = {};
        Select({Straight(1000)});
        const int32_t steps = Trains.Stock.UndoCount();
        ASSERT_TRUE(Place({.Speed = c.Speed}));
        EXPECT_EQ(Trains.Stock.UndoCount(), steps + 1);
        EXPECT_EQ(Trains.Stock.LastPlacedVehicle, Trains.Stock.GetTrain(0)->GetCar(0));
        EXPECT_EQ(Trains.Stock.LocoCount(), c.Locos);
        EXPECT_EQ(Host.LocoButtonRebuilds, c.Rebuilds);
        ASSERT_EQ(Host.StatusTexts.size(), 1u);
        EXPECT_EQ(Host.StatusTexts[0], std::make_pair(QString(), int32_t(-1)));
        EXPECT_EQ(Host.EditCommandUpdates, 1);
        EXPECT_EQ(Host.Repaints, 1);
        EXPECT_EQ(Host.HeightTargetsCleared, 1);
        EXPECT_TRUE(Boxes.Shown.empty());
    }
}

// The repeat command's form: without an item the last vehicle item is placed again; without one held,
// nothing happens.
TEST_F(TVehiclePlacementTest, WithoutAnItemTheLastVehicleIsPlacedAgain)
{
    TRail *piece = Straight(1000);
    Select({piece});
    EXPECT_FALSE(PlaceVehicle(Trains, nullptr, Host));
    EXPECT_TRUE(Boxes.Shown.empty());
    EXPECT_EQ(Host.Repaints, 0);
    ASSERT_TRUE(Place({.Name = QStringLiteral("Tank wagon")}));
    EXPECT_TRUE(PlaceVehicle(Trains, nullptr, Host)) << "coupled at the train's last end";
    ASSERT_EQ(Trains.Stock.TrainCount(), 1);
    ASSERT_EQ(Trains.Stock.GetTrain(0)->CarCount(), 2);
    EXPECT_EQ(Trains.Stock.GetTrain(0)->GetCar(1)->Name, QStringLiteral("Tank wagon"));
}

// Mixed scales are equalised before the first placement of a run of the mode; a cancelled question
// places nothing and says nothing.
TEST_F(TVehiclePlacementTest, JoinedScalesAreEqualisedOnceBeforePlacing)
{
    TRailMetrics n = H0();
    n.Scale = 160;
    TRail *piece = Straight(2000);
    Straight(300, piece, n);
    Select({piece});
    EXPECT_FALSE(Place());
    EXPECT_EQ(Host.ScaleQuestions, 1);
    EXPECT_FALSE(Trains.ScalesEqualised);
    EXPECT_TRUE(Boxes.Shown.empty());
    EXPECT_EQ(Trains.Stock.TrainCount(), 0);
    EXPECT_TRUE(piece->Selected);

    Host.ScaleAnswers = {0};
    EXPECT_TRUE(Place());
    EXPECT_EQ(Host.ScaleQuestions, 2);
    EXPECT_TRUE(Trains.ScalesEqualised);
    EXPECT_EQ(Plan.ReadRail(1).Metrics.Scale, 87);

    // Once equalised, the question is not asked again in this run of the mode.
    Plan.GetRail(1)->Metrics.Scale = 160;
    EXPECT_TRUE(Place());
    EXPECT_EQ(Host.ScaleQuestions, 2);

    // With the handling off, nobody is asked.
    Trains.ScalesEqualised = false;
    Settings.HandleMixedScaleTracks = false;
    EXPECT_TRUE(Place());
    EXPECT_EQ(Host.ScaleQuestions, 2);
}

} // namespace
