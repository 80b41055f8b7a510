/** @file demo_plan_test.cpp The demo plan the build makes: it opens through the plan reader, its track is
 *  one linked layout whose only free ends are the turntable's unused tracks, and its trains load with the
 *  shipped rolling stock. */
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <QFileInfo>
#include <gtest/gtest.h>

#include "layout/plan_reader.h"
#include "layout/railway.h"
#include "simulation/library_vehicle.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"
#include "simulation/trains_file.h"
#include "switchwork/turntable_rail.h"
#include "tests/simulation/rolling_stock_fixture.h"
#include "tests/simulation/shipped_stock_scene.h"
#include "track/straight_rail.h"

namespace {

using namespace StockTest;

QString DemoPlanPath()
{
    return QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Samples/kavro_demo_h0.olph");
}

class TDemoPlanTest : public TRollingStockTest {
protected:
    void SetUp() override
    {
        TRollingStockTest::SetUp();
        SetStockMessageSink(&Messages);
        ASSERT_TRUE(QFileInfo::exists(DemoPlanPath()));
        ASSERT_TRUE(LoadPlanFromFile(Plan, DemoPlanPath(), true).Ok);
    }
    void TearDown() override
    {
        SetStockMessageSink(nullptr);
        TRollingStockTest::TearDown();
    }

    struct TMessages : IStockMessageSink {
        QStringList Texts;
        void Show(const QString &text, TMsgDlgType) override { Texts.append(text); }
    } Messages;
    TRailway Plan;
};

TEST_F(TDemoPlanTest, TheTrackIsOneLinkedLayoutWithTurnoutsABufferStopAndATurntable)
{
    int32_t turnouts = 0;
    int32_t bufferStops = 0;
    int32_t turntables = 0;
    for (int32_t i = 0; i < Plan.RailCount(); ++i) {
        const TRail &piece = Plan.ReadRail(i);
        SCOPED_TRACE(piece.Name.toStdString());
        int32_t linked = 0;
        for (const TJunctionPoint &joint : piece.Joints)
            linked += joint.Neighbour ? 1 : 0;
        if (dynamic_cast<const TTurntableRail *>(&piece)) {
            // Only the spur's track of the turntable leads anywhere.
            ++turntables;
            EXPECT_EQ(linked, 1);
            continue;
        }
        EXPECT_EQ(linked, int32_t(piece.Joints.size())) << "a free end";
        if (dynamic_cast<const TStraightEndRail *>(&piece))
            ++bufferStops;
        else if (piece.PartNumber.startsWith(QLatin1String("H0-W")))
            ++turnouts;
        for (const TJunctionPoint &joint : piece.Joints)
            if (joint.Neighbour && joint.Neighbour != &piece) {
                EXPECT_GE(Plan.IndexOfRail(joint.Neighbour), 0) << "a link to a piece outside the plan";
            }
    }
    // Two turnouts for the passing loop, one each for the siding and the turntable spur.
    EXPECT_EQ(turnouts, 4);
    EXPECT_EQ(bufferStops, 1);
    EXPECT_EQ(turntables, 1);
}

// Points along the centre line of every route of a piece (each route that leads to a joint), 2 mm
// apart, ends included. Plan mm.
std::vector<TCoord> CentreLine(const TRail &piece)
{
    std::set<int32_t> routes;
    for (int32_t k = 0; k < piece.JointCount(); ++k)
        routes.insert(piece.GetRouteAt(k));
    std::vector<TCoord> points;
    for (const int32_t route : routes) {
        const double length = piece.RouteLength(route);
        const int steps = std::clamp(int(std::ceil(length / 2)), 1, 100000);
        for (int i = 0; i <= steps; ++i) {
            TJunctionPoint at;
            // Never past the end by a rounding: a distance off the piece gives no point on it.
            piece.GetDataAt(route, at, std::min(length, length * i / steps));
            points.push_back({at.X, at.Y});
        }
    }
    return points;
}

bool Linked(const TRail &a, const TRail &b)
{
    for (const TJunctionPoint &joint : a.Joints)
        if (joint.Neighbour == &b)
            return true;
    return false;
}

// The demo plan is clean: no two tracks run within a sleeper width of each other except where they
// join (the pieces linked to each other), and no track but the one leading onto it crosses the
// turntable's pit.
TEST_F(TDemoPlanTest, NoPieceOverlapsAnother)
{
    std::vector<std::vector<TCoord>> lines;
    for (int32_t i = 0; i < Plan.RailCount(); ++i)
        lines.push_back(CentreLine(Plan.ReadRail(i)));
    for (int32_t a = 0; a < Plan.RailCount(); ++a) {
        const TRail &first = Plan.ReadRail(a);
        const auto *turntable = dynamic_cast<const TTurntableRail *>(&first);
        for (int32_t b = 0; b < Plan.RailCount(); ++b) {
            const TRail &second = Plan.ReadRail(b);
            if (a == b || Linked(first, second) || Linked(second, first))
                continue;
            if (turntable) {
                const double reach = turntable->PitDiameter / 2 + second.Metrics.SleeperWidth / 2;
                double nearest = 1e300;
                for (const TCoord &p : lines[size_t(b)])
                    nearest = std::min(nearest, std::hypot(p.X - turntable->CentreX, p.Y - turntable->CentreY));
                EXPECT_GE(nearest, reach) << "piece " << b << " (" << second.PartNumber.toStdString()
                                          << ") crosses the turntable's pit";
                continue;
            }
            if (b < a || dynamic_cast<const TTurntableRail *>(&second))
                continue;
            const double clearance = (first.Metrics.SleeperWidth + second.Metrics.SleeperWidth) / 2;
            double nearest = 1e300;
            for (const TCoord &p : lines[size_t(a)])
                for (const TCoord &q : lines[size_t(b)])
                    nearest = std::min(nearest, std::hypot(p.X - q.X, p.Y - q.Y));
            EXPECT_GE(nearest, clearance) << "pieces " << a << " (" << first.PartNumber.toStdString() << ") and " << b
                                          << " (" << second.PartNumber.toStdString() << ") overlap";
        }
    }
}

TEST_F(TDemoPlanTest, BothTrainsLoadWithTheShippedRollingStock)
{
    const TShippedStock shipped;
    ASSERT_TRUE(shipped.Read.LeftOut.isEmpty());
    TLibraryVehicles builder;
    const TTrainsRead read =
        LoadTrains(Plan.KeptTrainLines().Lines(), TTrainsReadContext{Plan, shipped.Read.Vehicles, builder, Stock});
    EXPECT_FALSE(read.Stopped);
    EXPECT_TRUE(read.Missing.isEmpty()) << read.Missing.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(read.Overlapping.isEmpty());
    EXPECT_TRUE(Messages.Texts.isEmpty()) << Messages.Texts.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(Stock.TrainCount(), 2);

    const struct {
        int32_t Train;
        QStringList Cars;
    } cases[] = {
        {0, {QStringLiteral("Diesel locomotive Bo'Bo'"), QStringLiteral("Passenger coach"), QStringLiteral("Passenger coach")}},
        {1, {QStringLiteral("Tank locomotive C"), QStringLiteral("Covered goods van"), QStringLiteral("Bogie tank wagon"),
             QStringLiteral("Brake van")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Train);
        const TTrain &train = *Stock.GetTrain(c.Train);
        ASSERT_EQ(train.CarCount(), c.Cars.size());
        for (int32_t i = 0; i < train.CarCount(); ++i) {
            EXPECT_EQ(train.GetCar(i)->Name, c.Cars[i]);
            EXPECT_GE(Plan.IndexOfRail(train.GetCar(i)->Rail), 0) << "car " << i << " is off the plan's track";
        }
    }
}

} // namespace
