// Pieces placed at random positions and angles, with random heights, supports, gap marks, colours,
// property flags, counterpart names and accessories, are saved and opened again: every value comes back
// as its line wrote it, to the last written digit (positions and directions to 4 decimals, heights to 2,
// accessory points to 4, the other accessory numbers as written). A piece turned end for end comes back
// as the same track placed from its joint 0, each end keeping its height, support and gap mark.
#include "tests/layout/plan_file_fixture.h"

#include <cmath>
#include <random>

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "tests/layout/railway_fixture.h"

namespace PlanPieceValuesRoundTripTest {

using namespace PlanFileTest;

// Gives the size of the smallest turn between two directions from their difference. The half turn
// added before normalising moves the wrap away from zero: 0 minus 359.99995 becomes -179.99995,
// normalises to 180.00005 and ends as 0.00005 rather than nearly 360.
double Turn(double a)
{
    return std::fabs(NormalizeAngle(a + 180) - 180);
}

TEST_F(TPlanFileTest, RandomPiecesReopenWithEveryValueAsWritten)
{
    // The fixed seed repeats the same sequence on every run. All draws share this one generator,
    // so adding, dropping or reordering a draw changes every value after it.
    std::mt19937 random(912);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    // The comparison below takes PropFlags as a whole, so a bit added to this list must survive
    // saving and opening.
    const uint16_t storedBits[] = {TRailProp::TaO,      TRailProp::BCR,      TRailProp::NoRoadbed,
                                   TRailProp::NoSleepers, TRailProp::NoRoadbed2D, TRailProp::Cut,
                                   TRailProp::Obsolete, TRailProp::Easement, TRailProp::Deg90DC};
    constexpr int Count = 40;
    // Neighbouring starts are at least 5000 - 900 - 900 = 3200 apart in X. The longest curve,
    // radius 1200 through 120 degrees, spans about 2078 between its ends, and the pieces beside it
    // are straights of at most 400, so together they cannot bridge the gap.
    for (int i = 0; i < Count; ++i) {
        // Far apart, so that no two pieces link.
        const TJunctionPoint at =
            RailwayTest::At(i * 5000.0 + uniform(-900, 900), uniform(-3000, 3000), uniform(0, 360));
        std::unique_ptr<TRail> piece;
        if (i % 2 == 0)
            piece = std::make_unique<TStraightRail>("G1", "1", RailwayTest::H0Metrics(), at, uniform(5, 400), false);
        else
            piece = std::make_unique<TCurvedRail>("R1", "2", RailwayTest::H0Metrics(), at, uniform(150, 1200),
                                                  uniform(2, 120), uint8_t(below(2)), false);
        // About one piece in three is started from joint 1, which makes the expected side need
        // PlaceFromStartJoint before it is compared.
        if (below(3) == 0)
            piece->ChangeStartJoint(1);
        // The lowest height, 0.01, is still above zero when rounded to the two decimals compared
        // below.
        piece->SetHeights({{uniform(0.01, 200), uint8_t(1 + below(4))}, {uniform(0.01, 200), uint8_t(1 + below(4))}});
        piece->SetBridgeTunnel(uint8_t(below(3)));
        for (TJunctionPoint &j : piece->Joints)
            j.GapCode = uint8_t(below(4));
        piece->SetColor(TColor(std::uniform_int_distribution<uint32_t>(0, 0xFFFFFF)(random)));
        uint16_t flags = 0;
        for (uint16_t bit : storedBits)
            if (below(2))
                flags |= bit;
        piece->SetPropFlags(flags);
        // The library is drawn only for a piece that has a counterpart name and number, so about a
        // quarter of the pieces carry all three.
        if (below(2)) {
            piece->SetMirrorName(QStringLiteral("Mirror %1").arg(i));
            piece->SetMirrorPartNumber(QStringLiteral("M-%1").arg(below(1000)));
            if (below(2))
                piece->SetMirrorLibrary(QStringLiteral("lib%1.dat").arg(i));
        }
        if (below(2)) {
            TRailAccessory box;
            box.Name = QStringLiteral("Box %1").arg(i);
            box.Rotation = uniform(-360, 360);
            box.Elevation = uniform(-20, 80);
            box.Height = uniform(0.1, 60);
            box.Scale = uniform(0.1, 4);
            for (int k = 0; k < 3; ++k)
                box.Points.push_back(TCoord{uniform(-500, 500), uniform(-500, 500)});
            box.PreviewTurn = float(uniform(-180, 180));
            piece->AddAccessoryGroup(box, false);
        }
        Plan->AddRail(std::move(piece));
    }
    const QString path = PathOf(QStringLiteral("values.olph"));
    Save(path);
    TRailway opened;
    const TPlanReadResult read = Shown(LoadPlanFromFile(opened, path, false));
    ASSERT_TRUE(read.Ok) << read.Error.toStdString();
    EXPECT_TRUE(Box.Shown.empty());
    ASSERT_EQ(opened.RailCount(), Count);
    for (int32_t i = 0; i < Count; ++i) {
        SCOPED_TRACE(i);
        // A piece turned end for end is written as the same track placed from its joint 0.
        const auto placed = Plan->ReadRail(i).CreateCopy();
        // The turning is done on a copy, which leaves the piece in the plan as it was saved.
        PlaceFromStartJoint(*placed);
        const TRail &was = *placed;
        const TRail &now = opened.ReadRail(i);
        // On references to a polymorphic class typeid compares the actual types, so a curve
        // reopened as a straight stops the test here.
        ASSERT_EQ(typeid(now), typeid(was));
        ASSERT_EQ(now.JointCount(), 2);
        EXPECT_EQ(now.StartJoint, 0);
        EXPECT_EQ(now.Joints[0].X, RoundedToDigits(4, was.Joints[0].X));
        EXPECT_EQ(now.Joints[0].Y, RoundedToDigits(4, was.Joints[0].Y));
        // The tolerance is half a unit of the fourth decimal plus a little for the arithmetic.
        // Turn is needed because 359.99997 rounds to 360.0000, the same direction as 0.
        EXPECT_NEAR(Turn(now.Joints[0].Direction - was.Joints[0].Direction), 0, 0.5e-4 + 1e-9);
        // Rounding at joint 0 shifts the far end too, so this end gets a tolerance: a direction
        // off by 0.00005 degrees moves the end of a 400 long straight by about 0.00035.
        EXPECT_NEAR(now.Joints[1].X, was.Joints[1].X, 1e-3);
        EXPECT_NEAR(now.Joints[1].Y, was.Joints[1].Y, 1e-3);
        EXPECT_NEAR(Turn(now.Joints[1].Direction - was.Joints[1].Direction), 0, 1e-3);
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(now.Joints[size_t(k)].Z, RoundedToDigits(2, was.Joints[size_t(k)].Z)) << k;
            EXPECT_EQ(now.Joints[size_t(k)].Support, was.Joints[size_t(k)].Support) << k;
            EXPECT_EQ(now.Joints[size_t(k)].GapCode, was.Joints[size_t(k)].GapCode) << k;
            EXPECT_EQ(now.Joints[size_t(k)].Structure, was.Joints[size_t(k)].Structure) << k;
            EXPECT_EQ(now.Joints[size_t(k)].Neighbour, nullptr) << k;
        }
        EXPECT_NEAR(now.GetLength(), was.GetLength(), 1e-3);
        EXPECT_EQ(now.Color, was.Color);
        EXPECT_EQ(now.PropFlags, was.PropFlags);
        EXPECT_EQ(now.MirrorName, was.MirrorName);
        EXPECT_EQ(now.MirrorPartNumber, was.MirrorPartNumber);
        EXPECT_EQ(now.MirrorLibrary, was.MirrorLibrary);
        ASSERT_EQ(now.AccessoryGroupCount(), was.AccessoryGroupCount());
        if (was.AccessoryGroupCount() == 1) {
            const TRailAccessory &a = now.GetAccessoryGroup(0).at(0), &b = was.GetAccessoryGroup(0).at(0);
            EXPECT_EQ(a.Name, b.Name);
            // The expected number goes through the same conversion as the file's, which allows an
            // exact comparison.
            EXPECT_EQ(a.Rotation, PlanNumberAsRead(b.Rotation));
            EXPECT_EQ(a.Elevation, PlanNumberAsRead(b.Elevation));
            EXPECT_EQ(a.Height, PlanNumberAsRead(b.Height));
            EXPECT_EQ(a.Scale, PlanNumberAsRead(b.Scale));
            // PreviewTurn is single precision, so the expected value is narrowed to float as well;
            // left as a double it could differ in the last bits.
            EXPECT_EQ(a.PreviewTurn, float(PlanNumberAsRead(2, b.PreviewTurn)));
            // The sizes must agree before the loop, which indexes both lists by the reopened one's
            // length.
            ASSERT_EQ(a.Points.size(), b.Points.size());
            for (size_t k = 0; k < a.Points.size(); ++k) {
                EXPECT_EQ(a.Points[k].X, PlanNumberAsRead(4, b.Points[k].X)) << k;
                EXPECT_EQ(a.Points[k].Y, PlanNumberAsRead(4, b.Points[k].Y)) << k;
            }
        }
    }
}

} // namespace PlanPieceValuesRoundTripTest
