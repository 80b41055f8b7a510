/** @file railcar_test.cpp A vehicle: construction, couplers, small queries and the deep copy. */
#include <cmath>

#include <gtest/gtest.h>

#include "foundation/text_routines.h"
#include "tests/simulation/stock_fixture.h"

namespace {

using namespace StockTest;

// Checks one vehicle's own state rather than its travel: what it is built with, how its couplers
// are sized and coloured, what its small queries answer, and which parts a copy owns or shares.
// The fixture adds nothing to TStockTest. Tests of defaults, couplers and setters construct a bare
// TRailcar, which has no couplers until CreateCoupler is called; the others take a fitted vehicle
// from MakeCar. Where a position on the track matters, a straight is laid and PlaceOnRail must
// succeed before anything is moved or copied.
class TRailcarTest : public TStockTest {};

TEST_F(TRailcarTest, NewVehicleStandsOffTheTrackWithABodyOfItsLength)
{
    // Uses the constructor directly instead of MakeCar, so the values checked below are the
    // vehicle's own defaults and not the fixture's settings.
    TRailcar car(QStringLiteral("V200"), QStringLiteral("3021"), 120);
    EXPECT_EQ(car.Orientation, 1);
    EXPECT_EQ(car.DriveDirection, 1);
    EXPECT_EQ(car.Rail, nullptr);
    EXPECT_EQ(car.FrontCoupler, nullptr);
    EXPECT_EQ(car.RearCoupler, nullptr);
    EXPECT_DOUBLE_EQ(car.Body->GetLength(), 120);
    EXPECT_EQ(car.Body->PropFlags, TRailProp::VehiclePart);
    EXPECT_EQ(car.Body->Name, QStringLiteral("V200"));
    EXPECT_EQ(car.Body->PartNumber, QStringLiteral("3021"));
    EXPECT_EQ(car.Params.Scale, 0);
    EXPECT_FLOAT_EQ(car.GetMaxSpeed(false), 0);
}

// At scale 87 the unit is 120 / 87 mm: a coupler 10 units long, a disc of one unit, a slab 1.25 units
// thick at the coupler height or, with height 0, 11 units up.
TEST_F(TRailcarTest, CouplerPiecesAreSizedFromTheScale)
{
    struct Case {
        bool Rear;
        float Height;
        double ExpectedElevation;
    };
    // About 1.379 mm. Height 0 therefore expects 11 × 1.379 = 15.17 mm, while the heights 7.5 and
    // 4 are expected as given, without scaling.
    const double unit = 120.0 / 87;
    const Case cases[] = {
        {false, 0, 11 * unit},
        {true, 0, 11 * unit},
        {false, 7.5f, 7.5},
        {true, 4, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "rear " << c.Rear << " height " << c.Height);
        // A new vehicle for each row, so that the coupler at the other end is still null when that
        // is checked.
        TRailcar car(QStringLiteral("Car"), QString(), 100);
        // The scale starts at 0 and the coupler is sized from it on creation, so it has to be set
        // before CreateCoupler.
        car.Params.Scale = 87;
        // The two gaps differ so that a coupler taking the gap of the wrong end would show.
        car.Params.FrontGapParam = 2;
        car.Params.RearGapParam = 3;
        (c.Rear ? car.Params.RearCouplerHeight : car.Params.FrontCouplerHeight) = c.Height;
        car.CreateCoupler(c.Rear);
        const TStraightRail *coupler = c.Rear ? car.RearCoupler.get() : car.FrontCoupler.get();
        ASSERT_NE(coupler, nullptr);
        EXPECT_EQ((c.Rear ? car.FrontCoupler : car.RearCoupler), nullptr);
        EXPECT_NEAR(coupler->GetLength(), 1200.0 / 87, 1e-12);
        EXPECT_EQ(coupler->PropFlags, TRailProp::VehiclePart);
        EXPECT_FLOAT_EQ(c.Rear ? car.RearCouplerGap : car.FrontCouplerGap, c.Rear ? 3 : 2);
        // Group 0 holds the shapes for a free coupler, group 1 those for a coupled one. Both have
        // the same build: the arrow first, then the disc.
        ASSERT_EQ(coupler->AccessoryGroupCount(), 2);
        for (int32_t g = 0; g < 2; ++g) {
            const TRailAccessories &group = coupler->GetAccessoryGroup(g);
            ASSERT_EQ(group.size(), 2u);
            const TRailAccessory &arrow = group[0];
            const TRailAccessory &disc = group[1];
            EXPECT_EQ(arrow.Name, c.Rear ? QStringLiteral("CplR") : QStringLiteral("CplF"));
            EXPECT_EQ(arrow.Shape, asPolygon);
            EXPECT_EQ(disc.Shape, asCircle);
            // The circle's first two points lie one unit apart in X, so their difference gives its
            // size.
            EXPECT_NEAR(disc.Points.at(1).X - disc.Points.at(0).X, 120.0 / 87, 1e-12);
            EXPECT_NEAR(arrow.Elevation, c.ExpectedElevation, 1e-12);
            EXPECT_NEAR(disc.Elevation, c.ExpectedElevation, 1e-12);
            EXPECT_NEAR(arrow.Height, 1.25 * unit, 1e-12);
            EXPECT_EQ(disc.FillColour, clWhite);
            EXPECT_TRUE(arrow.OnTop && arrow.Show2D && arrow.Show3D && arrow.Enabled && arrow.FollowRoll);
            EXPECT_FALSE(arrow.FollowPitch || arrow.FollowTurn);
            EXPECT_EQ(arrow.EmissionText, QStringLiteral("clBlack"));
        }
        // The free arrow's steps reach the coupler's tip, 10 units out from its base.
        double along = 0, reach = 0;
        // The arrow's points are steps from one to the next, not positions, so Y is summed along
        // the outline. The arrow points towards negative Y, which makes the lowest running sum its
        // tip: about −13.79 for a coupler 1200 / 87 long.
        for (const TCoord &p : coupler->GetAccessoryGroup(0)[0].Points) {
            along += p.Y;
            reach = std::min(reach, along);
        }
        EXPECT_NEAR(-reach, coupler->GetLength(), 1e-9);
    }
}

// The colours go into the coupler records as "$" and six hexadecimal digits and read back the same.
TEST_F(TRailcarTest, CouplerColoursRoundTripThroughTheirText)
{
    struct Case {
        TColor Free2D, Free3D, Coupled2D, Coupled3D;
        const char *Free3DText;
    };
    // The text has the digits in the order of the number itself: 0x00C0FF becomes "$00C0FF", with
    // its leading zeros. Values whose bytes differ are included because greys would not reveal
    // swapped bytes.
    const Case cases[] = {
        {clGray, clGray, clGray, clGray, "$808080"},
        {0x0000FF, 0x00C0FF, 0x123456, 0x000001, "$00C0FF"},
        {clBlack, clWhite, 0xABCDEF, 0x0F0F0F, "$FFFFFF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Free3DText);
        // Set before CreateCoupler, which writes the colours into the coupler's records.
        Settings.FreeCouplers2DColor = c.Free2D;
        Settings.FreeCouplers3DColor = c.Free3D;
        Settings.CoupledCouplers2DColor = c.Coupled2D;
        Settings.CoupledCouplers3DColor = c.Coupled3D;
        TRailcar car(QStringLiteral("Car"), QString(), 100);
        car.Params.Scale = 87;
        car.CreateCoupler(false);
        const TRailAccessory &free = car.FrontCoupler->GetAccessoryGroup(0)[0];
        const TRailAccessory &coupled = car.FrontCoupler->GetAccessoryGroup(1)[0];
        // The 3D colour is kept as text and the 2D colour as a number, so only the 3D one has to
        // be parsed to compare it.
        EXPECT_EQ(free.Colour3D, QString::fromLatin1(c.Free3DText));
        EXPECT_EQ(free.Colour2D, c.Free2D);
        EXPECT_EQ(free.FillColour, c.Free2D);
        EXPECT_EQ(ParseColorName(free.Colour3D), c.Free3D);
        EXPECT_EQ(coupled.Colour2D, c.Coupled2D);
        EXPECT_EQ(ParseColorName(coupled.Colour3D), c.Coupled3D);
    }
}

TEST_F(TRailcarTest, OrientationAndDriveDirectionTakeOnlyPlusOrMinusOne)
{
    struct Case {
        int32_t Value;
        int32_t Expected;
    };
    // Each row starts from the value the row before left.
    const Case cases[] = {{-1, -1}, {0, -1}, {2, -1}, {1, 1}, {-2, 1}, {-1, -1}};
    // One vehicle serves all rows, because a refused value must leave the earlier one standing: 0
    // and 2 after −1 keep −1, and −2 after 1 keeps 1.
    TRailcar car(QStringLiteral("Car"), QString(), 100);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Value);
        car.SetOrientation(c.Value);
        car.SetDriveDirection(c.Value);
        EXPECT_EQ(car.Orientation, c.Expected);
        EXPECT_EQ(car.DriveDirection, c.Expected);
    }
}

TEST_F(TRailcarTest, SlopeAngleIsPositiveUphillFromTheFront)
{
    struct Case {
        double Z0, Z1, Length;
        double Expected;
    };
    // The angle is the arc tangent of the rise from joint 0 to joint 1 over the length: 10 / 100
    // gives 5.710593 degrees, negative when joint 1 is lower. The last row has no length and must
    // still give 0, since a NaN would fail the comparison.
    const Case cases[] = {
        {0, 0, 100, 0},
        {20, 10, 100, -5.710593},
        {10, 20, 100, 5.710593},
        {5, 5, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Z0 << " -> " << c.Z1);
        TRailcar car(QStringLiteral("Car"), QString(), c.Length);
        car.Body->Joints[0].Z = c.Z0;
        car.Body->Joints[1].Z = c.Z1;
        EXPECT_NEAR(car.GetSlopeAngle(), c.Expected, 1e-5);
    }
}

TEST_F(TRailcarTest, TotalLengthAddsBodyCouplersAndGaps)
{
    std::unique_ptr<TRailcar> car = MakeCar({.Length = 140});
    // 140 for the body, 2 × 13.793 for the couplers and 2 × 1.5 for the gaps make about 170.586.
    EXPECT_NEAR(car->TotalLength(), 140 + 2 * 1200.0 / 87 + 2 * 1.5, 1e-9);
}

TEST_F(TRailcarTest, CentreIsTheMiddleOfTheBody)
{
    std::unique_ptr<TRailcar> car = MakeCar({.Length = 100});
    // At heading 90 the body runs along +Y from (10, 20) to (10, 120), so its middle is (10, 70).
    car->Body->PlaceAt(J(10, 20, 90));
    const TCoord c = car->GetCentre();
    EXPECT_NEAR(c.X, 10, 1e-9);
    EXPECT_NEAR(c.Y, 70, 1e-9);
}

TEST_F(TRailcarTest, DisplayNameIsTheCurrentLanguagePartOfTheFirstRecordName)
{
    std::unique_ptr<TRailcar> car = MakeCar({.Name = QStringLiteral("Goods van @DE=Gueterwagen")});
    // The blank before the language mark is dropped as well.
    EXPECT_EQ(car->GetDisplayName(), QStringLiteral("Goods van"));
}

TEST_F(TRailcarTest, MoveByShiftsEveryPartAndTakesTheVehicleOffTheTrack)
{
    TStraightRail *s = Track.Straight(J(0, 0, 0), 300);
    std::unique_ptr<TRailcar> car = MakeCar({.Length = 60, .Bogies = true});
    ASSERT_TRUE(car->PlaceOnRail(s, 0, 100, false));
    // These are copies taken by value before the shift; references would move with the parts and
    // the comparisons would show nothing.
    const TJunctionPoint body = car->Body->Joints[0];
    const TJunctionPoint bogie = car->RearBogie.Piece->Joints[0];
    const TJunctionPoint coupler = car->FrontCoupler->Joints[1];
    car->MoveBy(5, -7);
    // Only Rail is cleared. EndRail and Distance keep their last values, so a null Rail is what
    // tells that the vehicle is off the track.
    EXPECT_EQ(car->Rail, nullptr);
    EXPECT_EQ(car->EndRail, s);
    EXPECT_DOUBLE_EQ(car->Distance, 100);
    EXPECT_NEAR(car->Body->Joints[0].X, body.X + 5, 1e-9);
    EXPECT_NEAR(car->RearBogie.Piece->Joints[0].Y, bogie.Y - 7, 1e-9);
    EXPECT_NEAR(car->FrontCoupler->Joints[1].X, coupler.X + 5, 1e-9);
    // A shift by nothing does not put the vehicle back on the track.
    car->MoveBy(0, 0);
    EXPECT_EQ(car->Rail, nullptr);
}

TEST_F(TRailcarTest, SelectionIsTheBodysAndMarksItsGroups)
{
    std::unique_ptr<TRailcar> car = MakeCar();
    car->SetSelected(true);
    EXPECT_TRUE(car->IsSelected());
    // The selection also reaches the records of the body's groups, as 1 or 0, and has to be
    // cleared there too.
    EXPECT_EQ(car->Body->GetAccessoryGroup(0)[0].Selected, 1);
    car->SetSelected(false);
    EXPECT_FALSE(car->IsSelected());
    EXPECT_EQ(car->Body->GetAccessoryGroup(0)[0].Selected, 0);
}

TEST_F(TRailcarTest, SetBogieIgnoresOtherSlots)
{
    std::unique_ptr<TRailcar> car = MakeCar();
    TBogieRec rec;
    // The record needs a real piece: with an empty one, a bogie wrongly stored would still look
    // null below.
    rec.Piece = std::make_unique<TStraightRail>(QString(), QString(), H0(), TJunctionPoint(), 20, false);
    car->SetBogie(std::move(rec), 4);
    EXPECT_EQ(car->FrontBogie.Piece, nullptr);
    EXPECT_EQ(car->RearBogie.Piece, nullptr);
    EXPECT_EQ(car->CentreBogie.Piece, nullptr);
}

// The copy has its own parts that share the source's records until one side changes them; freeing the
// source leaves the copy whole (run the binary under the address sanitizer to see it).
TEST_F(TRailcarTest, DeepCopyIsIndependentOfItsSource)
{
    TStraightRail *s = Track.Straight(J(0, 0, 0), 400);
    std::unique_ptr<TRailcar> source = MakeCar({.Length = 80, .Bogies = true, .CentreBogie = true});
    source->Params.MaxSpeed = 120;
    source->SetOrientation(-1);
    source->SetDriveDirection(-1);
    ASSERT_TRUE(source->PlaceOnRail(s, 0, 150, true));
    // Selected before copying, to show that the copy starts unselected although its source is not.
    source->SetSelected(true);

    std::unique_ptr<TRailcar> copy = source->CreateCopy();
    EXPECT_EQ(copy->Params, source->Params);
    // The track piece is not duplicated: both vehicles point to the same one.
    EXPECT_EQ(copy->Rail, s);
    EXPECT_EQ(copy->EndRail, source->EndRail);
    EXPECT_DOUBLE_EQ(copy->Distance, 150);
    EXPECT_TRUE(copy->Reversed);
    EXPECT_EQ(copy->Orientation, -1);
    EXPECT_EQ(copy->DriveDirection, -1);
    EXPECT_FALSE(copy->IsSelected());
    EXPECT_EQ(copy->Body->GetAccessoryGroup(0)[0].Selected, 0);
    ASSERT_EQ(copy->Body->AccessoryGroupCount(), source->Body->AccessoryGroupCount());
    // Clears the source's marks first, because its records hold Selected 1 where the copy's hold 0
    // and the groups are compared next.
    source->SetSelected(false);
    EXPECT_EQ(copy->Body->GetAccessoryGroup(0), source->Body->GetAccessoryGroup(0));
    for (TStraightRail *part : {copy->FrontBogie.Piece.get(), copy->RearBogie.Piece.get(),
                                copy->CentreBogie.Piece.get(), copy->FrontCoupler.get(), copy->RearCoupler.get()})
        ASSERT_NE(part, nullptr);
    EXPECT_NE(copy->FrontCoupler.get(), source->FrontCoupler.get());
    EXPECT_NE(copy->CentreBogie.Piece.get(), source->CentreBogie.Piece.get());
    // Unchanged groups are shared, not copied.
    EXPECT_TRUE(copy->RearCoupler->GetAccessoryGroup(1).SharesWith(source->RearCoupler->GetAccessoryGroup(1)));
    EXPECT_TRUE(copy->CentreBogie.Piece->GetAccessoryGroup(0).SharesWith(source->CentreBogie.Piece->GetAccessoryGroup(0)));
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(copy->Body->Joints[size_t(i)].X, source->Body->Joints[size_t(i)].X);
        // Each joint must name the copy's own body as owner; a pointer taken over from the source
        // would dangle once the source is freed.
        EXPECT_EQ(copy->Body->Joints[size_t(i)].Owner, copy->Body.get());
        EXPECT_EQ(copy->FrontCoupler->Joints[size_t(i)].Y, source->FrontCoupler->Joints[size_t(i)].Y);
    }

    // A change to the source's records stays with the source.
    source->Body->GetAccessoryGroup(0)[0].Rotation = 33;
    EXPECT_EQ(copy->Body->GetAccessoryGroup(0)[0].Rotation, 0);

    const TJunctionPoint tip = copy->RearCoupler->Joints[1];
    source.reset();
    EXPECT_EQ(copy->RearCoupler->Joints[1].X, tip.X);
    EXPECT_EQ(copy->Body->GetAccessoryGroup(0)[0].Name, QStringLiteral("Car"));
    // Moving and computing after the source is gone exercises the copy's own parts. It is
    // reversed, so forward leads to a larger distance, from 150 to 160 on the same straight.
    ASSERT_TRUE(copy->Move(false, 10));
    EXPECT_TRUE(copy->Compute());
}

// A vehicle dragged off the track is copied with its body beside its bogies and couplers.
TEST_F(TRailcarTest, CopyOffTheTrackKeepsThePartsTogether)
{
    TStraightRail *s = Track.Straight(J(0, 0, 0), 400);
    std::unique_ptr<TRailcar> source = MakeCar({.Length = 80, .Bogies = true});
    ASSERT_TRUE(source->PlaceOnRail(s, 0, 150, false));
    // Clears Rail and leaves the parts 25 beside the straight. With no rail to place them from,
    // the copy has to take over the shifted coordinates of the body as well as those of the
    // bogies.
    source->MoveBy(40, 25);
    std::unique_ptr<TRailcar> copy = source->CreateCopy();
    EXPECT_EQ(copy->Rail, nullptr);
    EXPECT_DOUBLE_EQ(copy->Body->Joints[0].X, source->Body->Joints[0].X);
    EXPECT_DOUBLE_EQ(copy->Body->Joints[0].Y, source->Body->Joints[0].Y);
    EXPECT_DOUBLE_EQ(copy->FrontBogie.Piece->Joints[0].X, source->FrontBogie.Piece->Joints[0].X);
}

} // namespace
