// The piece comparison the undo history checks its snapshots with: a copy equals its original for
// every piece kind, whatever was done to the piece before; any change a snapshot keeps is seen; what a
// snapshot does not keep (links, scratch marks, caches) is not.
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/track/draw_test_support.h"
#include "tests/track/height_setters.h"
#include "tests/track/road_test_pieces.h"
#include "track/curved_path.h"
#include "track/curved_rail.h"
#include "track/flex_path.h"
#include "track/flex_rail.h"
#include "track/ramp_rail.h"
#include "track/straight_path.h"
#include "track/straight_rail.h"
#include "track/stretch_rail.h"

namespace RailCompareTest {

using TrackTest::J;

// The colours are left at -1 with texts to resolve, and the yaw of 20 makes drawing keep a pivot.
// The test of what is not compared needs both.
TRailAccessory Signal()
{
    TRailAccessory r;
    InitRailAccessory(r);
    r.Name = QStringLiteral("Signal");
    r.Enabled = 1;
    r.ColourText2D = QStringLiteral("clRed");
    r.Colour2D = -1;
    r.FillColourText = QStringLiteral("clYellow");
    r.FillColour = -1;
    r.Yaw = 20;
    r.Points = {{10, -20}, {4, 0}, {0, 4}, {-4, 0}};
    return r;
}

// Many cases below change Accessories[0][0] or clear the sleeper layout, so this piece must have a
// group and a layout that is not empty.
std::unique_ptr<TRail> MakeStraight()
{
    // Numbers such as 12.3 have no exact binary form. A copy that worked its joints out again
    // instead of taking them over could end up with slightly different values.
    auto p = std::make_unique<TStraightRail>(QStringLiteral("G1"), QStringLiteral("1"), DrawTest::H0(),
                                             J(12.3, 45.6, 33.3), 188.3, false);
    p->AddAccessoryGroup(Signal(), false);
    p->SleeperLayout = {20, 4.5f, 9.2f};
    return p;
}

// The hand must not be 0 here, because the case that changes it sets 0 and expects a difference.
std::unique_ptr<TRail> MakeCurve()
{
    return std::make_unique<TCurvedRail>(QStringLiteral("R2"), QStringLiteral("2"), DrawTest::H0(),
                                         J(-70.1, 3.3, 101.7), 437.5, 15, 1, false);
}

// The unfinished form must still have a remainder, since one case drops it. The finished form
// needs a second section, since another case bends Sections[1].
std::unique_ptr<TRail> MakeFlex(bool finished)
{
    auto p = std::make_unique<TFlexRail>(QStringLiteral("F"), QStringLiteral("3"), DrawTest::H0(),
                                         J(5.5, -7.7, 17), 900, 300, false);
    p->AddStraightSection(123.4);
    p->AddCurvedSection(1, false, 350, 22.5);
    if (finished)
        p->SetFinished(true);
    return p;
}

// The case for the ramp rise writes 3 into RampRises[1], so the ramp needs an entry there with
// another value.
std::unique_ptr<TRail> MakeRamp()
{
    auto p = std::make_unique<TRampRail>(QStringLiteral("Ramp"), QStringLiteral("4"), DrawTest::H0(),
                                         J(1, 2, 77.7), false);
    p->AddStraightRampSection(200, 8);
    p->AddCurvedRampSection(0, 500, 12, 4.5);
    p->SetFinished(true);
    return p;
}

// The lengths 80 and 120 both differ from the 90 that a later case writes as the minimum.
std::unique_ptr<TRail> MakeStretch()
{
    auto p = std::make_unique<TStretchRail>(QStringLiteral("Ext"), QStringLiteral("5"), DrawTest::H0(),
                                            J(3, 4, 210), 80, 120, false);
    p->AddStraightSection(97.3);
    p->SetFinished(true);
    return p;
}

std::unique_ptr<TRail> MakeRoad()
{
    auto p = std::make_unique<TStraightPath>(QStringLiteral("S"), QStringLiteral("6"), RoadTest::RoadMetrics(),
                                             J(0, 0, 45), 150, false);
    p->AddAccessoryGroup(RoadTest::Marking(8, 8, 0, 1.5), false);
    return p;
}

std::unique_ptr<TRail> MakeCurvedRoad()
{
    return std::make_unique<TCurvedPath>(QStringLiteral("C"), QStringLiteral("7"), RoadTest::RoadMetrics(),
                                         J(10, 10, 300), 400, 30, 0, false);
}

// Starts with the curve and ends with the straight, the reverse of MakeFlex, so both orders of
// sections get copied and compared.
std::unique_ptr<TRail> MakeFlexRoad()
{
    auto p = std::make_unique<TFlexPath>(QStringLiteral("FR"), QStringLiteral("8"), RoadTest::RoadMetrics(),
                                         J(-3, 8, 190), 600, 200, false);
    p->AddCurvedSection(0, false, 300, 40);
    p->AddStraightSection(100);
    p->SetFinished(true);
    return p;
}

std::unique_ptr<TRail> MakeStretchRoad()
{
    auto p = std::make_unique<TStretchPath>(QStringLiteral("ER"), QStringLiteral("9"), RoadTest::RoadMetrics(),
                                            J(4, -6, 75), 100, 250, false);
    p->AddStraightSection(180);
    p->SetFinished(true);
    return p;
}

// The fields a failure needs to show: joints, and the sections and rest of flexible pieces.
std::string Dump(const TRail &piece, const std::string &indent = "")
{
    std::ostringstream out;
    // 17 significant digits are enough to tell any two doubles apart. With the default of 6, two
    // joints that differ only in the last bits would print the same and the failure would explain
    // nothing.
    out.precision(17);
    out << indent << piece.Name.toStdString() << " start " << piece.StartJoint << " sel " << piece.Selected
        << " groups " << piece.Accessories.size() << "\n";
    for (const TJunctionPoint &j : piece.Joints)
        out << indent << "  (" << j.X << ", " << j.Y << ", " << j.Z << ") dir " << j.Direction << " s"
            << int(j.Structure) << int(j.Support) << int(j.GapCode) << "\n";
    // A piece of another class gives a null pointer here and prints only its joints.
    if (const auto *flex = dynamic_cast<const TFlexRail *>(&piece)) {
        out << indent << "  finished " << flex->Finished << " length " << flex->PieceLength << "\n";
        // Sections are pieces themselves, so the function calls itself with a deeper indent.
        for (const auto &section : flex->Sections)
            out << Dump(*section, indent + "    ");
        // The remainder may be absent, and following an empty pointer would crash the dump of a
        // failing test.
        if (flex->Remainder)
            out << indent << "  rest\n" << Dump(*flex->Remainder, indent + "    ");
    }
    return out.str();
}

// Holds a function instead of a finished piece, because each treatment changes the piece and the
// next one needs an untouched one.
struct TPieceKind {
    const char *Name;
    std::function<std::unique_ptr<TRail>()> Make;
};

// Two tests run through this table, the one for copies and the one for heights and supports, so a
// kind added here is covered by both.
const TPieceKind Kinds[] = {
    {"straight", MakeStraight},
    {"curve", MakeCurve},
    {"unfinished flexible", [] { return MakeFlex(false); }},
    {"finished flexible", [] { return MakeFlex(true); }},
    {"ramp", MakeRamp},
    {"extendable", MakeStretch},
    {"straight road", MakeRoad},
    {"curved road", MakeCurvedRoad},
    {"flexible road", MakeFlexRoad},
    {"extendable road", MakeStretchRoad},
};

// What the editor does to pieces before a snapshot copies them.
struct TTreatment {
    const char *Name;
    std::function<void(TRail &)> Apply;
};

// The first entry changes nothing and gives the baseline: if it fails, the copy itself is wrong
// and not the treatment. Fractional distances and angles leave rounded values in the joints, which
// the copy has to take over unchanged.
const TTreatment Treatments[] = {
    {"as made", [](TRail &) {}},
    {"moved", [](TRail &p) { p.MoveBy(13.7f, -0.3f); }},
    {"turned", [](TRail &p) { p.Rotate(33.3f); }},
    {"turned about a point", [](TRail &p) { p.RotateAround(TCoord{1000, -20}, -71.1f); }},
    {"placed from its other end", [](TRail &p) { p.ChangeStartJoint(1); }},
    {"mirrored", [](TRail &p) { p.Mirror(true, 55.5); }},
    {"raised", [](TRail &p) { p.SetAllHeights(12.5); }},
    // As the support command sets one joint's support.
    {"a support on joint 0", [](TRail &p) {
         // The joint is read in full before it is written back, so that only its support changes.
         // Writing a fresh point would also reset its position and direction.
         TJunctionPoint j;
         p.GetJoint(0, j);
         j.Support = spSolid;
         p.SetJoint(0, j);
     }},
    {"selected, in a tunnel, coloured", [](TRail &p) {
         // Three changes in one treatment, since they concern separate properties of the piece.
         p.SetSelected(true);
         p.SetBridgeTunnel(1);
         p.SetColor(clBlue);
     }},
};

class RailCompare : public TrackTest::TRailFixture {};

// Runs each of the 10 kinds through each of the 9 treatments, 90 pieces in all. The trace names
// the pair, because the failing line is the same for all of them.
TEST_F(RailCompare, ACopyEqualsItsOriginalWhateverWasDoneToIt)
{
    for (const TPieceKind &kind : Kinds) {
        for (const TTreatment &t : Treatments) {
            SCOPED_TRACE(testing::Message() << kind.Name << ", " << t.Name);
            const std::unique_ptr<TRail> piece = kind.Make();
            t.Apply(*piece);
            const std::unique_ptr<TRail> copy = piece->CreateCopy();
            // Compared from both sides, as either object runs its own comparison and one could
            // overlook something that the other sees.
            EXPECT_TRUE(copy->SameAs(*piece)) << Dump(*piece) << "copy\n" << Dump(*copy);
            EXPECT_TRUE(piece->SameAs(*copy));
            // A copy of the copy, as the next snapshot after an undo makes.
            EXPECT_TRUE(copy->CreateCopy()->SameAs(*piece));
        }
    }
}

// Heights and supports reach a piece in many ways (the height and support commands, a drop onto the start
// point, re-placing with heights kept, turning and mirroring); after every one the piece must equal the
// copy an undo snapshot takes, sections and all.
TEST_F(RailCompare, EveryWayOfSettingHeightsAndSupportsKeepsThePieceEqualToItsCopy)
{
    // Dump is wrapped in a lambda because its second parameter has a default, and default
    // arguments are lost when a function is passed as a value.
    for (const TPieceKind &kind : Kinds)
        HeightSettersTest::ExpectEveryCopyEqualsItsPiece(kind.Name, kind.Make, [](const TRail &p) { return Dump(p); });
}

// Guards against the opposite error: a comparison that always said equal would pass the copy
// tests. Each case changes one thing and expects both directions to notice.
TEST_F(RailCompare, EveryKeptChangeIsSeen)
{
    // Make chooses the piece kind that has the field in question, and Change writes to it.
    struct Case {
        const char *Name;
        std::function<std::unique_ptr<TRail>()> Make;
        std::function<void(TRail &)> Change;
    };
    // The return type is spelled out so that the lambda returns a reference; deduced, it would be
    // a value, and the change would go to a temporary copy. A piece of the wrong class throws here
    // instead of being misread.
    const auto flexOf = [](TRail &p) -> TFlexRail & { return dynamic_cast<TFlexRail &>(p); };
    // Most changes write the field directly instead of calling a setter, so that nothing else is
    // updated along with it and the comparison must notice that one field. The static casts rely
    // on the Make function in the same row.
    const Case cases[] = {
        {"joint moved a hundredth of a mm", MakeStraight, [](TRail &p) { p.Joints[1].X += 0.01; }},
        {"joint raised", MakeStraight, [](TRail &p) { p.Joints[0].Z = 1; }},
        {"joint turned", MakeCurve, [](TRail &p) { p.Joints[1].Direction += 0.001; }},
        {"structure", MakeStraight, [](TRail &p) { p.Joints[0].Structure = 2; }},
        {"support", MakeStraight, [](TRail &p) { p.Joints[1].Support = spPile; }},
        {"gap code", MakeStraight, [](TRail &p) { p.Joints[1].GapCode = 1; }},
        {"a joint more", MakeStraight, [](TRail &p) { p.AddJoint(p.Joints[0]); }},
        {"name", MakeStraight, [](TRail &p) { p.Name = QStringLiteral("G2"); }},
        {"part number", MakeCurve, [](TRail &p) { p.PartNumber = QStringLiteral("x"); }},
        {"metrics", MakeStraight, [](TRail &p) { p.Metrics.SleeperWidth += 1; }},
        {"start joint", MakeStraight, [](TRail &p) { p.StartJoint = 1; }},
        {"selected", MakeCurve, [](TRail &p) { p.Selected = true; }},
        {"colour", MakeStraight, [](TRail &p) { p.Color = clRed; }},
        {"layer", MakeStraight, [](TRail &p) { p.Layer = 3; }},
        {"property flags", MakeStraight, [](TRail &p) { p.PropFlags |= TRailProp::Cut; }},
        {"library reference", MakeStraight, [](TRail &p) { p.LibraryRef = QStringLiteral("lib"); }},
        {"mirror part", MakeStraight, [](TRail &p) { p.MirrorPartNumber = QStringLiteral("1L"); }},
        {"active route", MakeStraight, [](TRail &p) { p.ActiveRoute = 1; }},
        {"supports list", MakeStraight, [](TRail &p) { p.Supports = {spSolid, spNone}; }},
        {"accessory moved", MakeStraight, [](TRail &p) { p.Accessories[0][0].Points[0].X += 1; }},
        {"accessory switched off", MakeStraight, [](TRail &p) { p.Accessories[0][0].Enabled = 0; }},
        {"accessory colour text", MakeStraight, [](TRail &p) { p.Accessories[0][0].ColourText2D = QStringLiteral("clLime"); }},
        {"accessory group added", MakeStraight, [](TRail &p) { p.AddAccessoryGroup(Signal(), false); }},
        {"sub-record added", MakeStraight, [](TRail &p) { p.AppendAccessory(Signal(), false); }},
        {"straight length", MakeStraight, [](TRail &p) { static_cast<TStraightRail &>(p).Length += 1; }},
        {"sleeper layout", MakeStraight, [](TRail &p) { static_cast<TStraightRail &>(p).SleeperLayout.clear(); }},
        {"curve radius", MakeCurve, [](TRail &p) { static_cast<TCurvedRail &>(p).Radius += 1; }},
        {"curve hand", MakeCurve, [](TRail &p) { static_cast<TCurvedRail &>(p).Hand = 0; }},
        {"curve centre", MakeCurve, [](TRail &p) { static_cast<TCurvedRail &>(p).CenterY += 0.5; }},
        {"section bent further", [] { return MakeFlex(true); },
         [&](TRail &p) { flexOf(p).Sections[1]->Joints[1].Y += 2; }},
        {"section added", [] { return MakeFlex(false); }, [](TRail &p) { p.AddStraightSection(10); }},
        {"finished", [] { return MakeFlex(false); }, [&](TRail &p) { flexOf(p).Finished = true; }},
        {"rest dropped", [] { return MakeFlex(false); }, [&](TRail &p) { flexOf(p).Remainder.reset(); }},
        {"nominal length", [] { return MakeFlex(true); }, [&](TRail &p) { flexOf(p).PieceLength = 1; }},
        {"ramp rise", MakeRamp, [](TRail &p) { static_cast<TRampRail &>(p).RampRises[1] = 3; }},
        {"extendable minimum", MakeStretch, [](TRail &p) { static_cast<TStretchRail &>(p).MinLength = 90; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<TRail> piece = c.Make();
        // The copy is taken before the change, in the way a snapshot keeps the earlier state.
        const std::unique_ptr<TRail> copy = piece->CreateCopy();
        // Without this check, a piece that never equals its copy would pass the two checks below
        // for the wrong reason.
        ASSERT_TRUE(copy->SameAs(*piece));
        c.Change(*piece);
        EXPECT_FALSE(piece->SameAs(*copy));
        EXPECT_FALSE(copy->SameAs(*piece));
    }
}

// The counterpart of the test above: if one of these counted as a change, merely drawing or
// linking a piece would make it differ from its snapshot.
TEST_F(RailCompare, WhatASnapshotDoesNotKeepIsNotCompared)
{
    struct Case {
        const char *Name;
        std::function<void(TRail &)> Change;
    };
    // Being static, it can be named in a lambda without a capture, and it outlives the pieces that
    // point to it.
    static TStraightRail other(QStringLiteral("N"), QStringLiteral("9"), DrawTest::H0(), J(0, 0, 0), 10, false);
    // The last two rows have close relatives among the changes that are seen: editing a colour's
    // text counts where resolving it does not, and the piece's own selection counts where the byte
    // in a record does not.
    const Case cases[] = {
        {"linked", [](TRail &p) { p.Joints[1].Neighbour = &other; }},
        {"scratch mark", [](TRail &p) { p.Marked = 1; }},
        {"heights follow joints", [](TRail &p) { p.KeepHeights = 1; }},
        {"profile gauge of the last 3D build", [](TRail &p) { p.SetProfileGauge(32); }},
        {"drawn: pivot cache", [this](TRail &p) {
             // The canvas is thrown away afterwards. What matters is what drawing leaves in the
             // piece: the pivot of the turned group and the colours resolved from their texts.
             TRecordingCanvas canvas;
             p.Draw(Dc(canvas, 0));
         }},
        {"colour resolved", [](TRail &p) { p.Accessories[0][0].FillColour = clYellow; }},
        {"selection byte of a record", [](TRail &p) { p.Accessories[0][0].Selected = 1; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<TRail> piece = MakeStraight();
        // Taken before the change, so the copy has neither the link nor the caches and the two
        // pieces really differ in them.
        const std::unique_ptr<TRail> copy = piece->CreateCopy();
        c.Change(*piece);
        EXPECT_TRUE(piece->SameAs(*copy));
        EXPECT_TRUE(copy->SameAs(*piece));
    }
}

TEST_F(RailCompare, PiecesOfAnotherClassDiffer)
{
    // A road with a straight's shape and fields is still another piece.
    const TStraightRail track(QStringLiteral("S"), QStringLiteral("6"), RoadTest::RoadMetrics(), J(0, 0, 45), 150,
                              false);
    // Built with the same arguments as the track, so nothing but the class is left to tell them
    // apart.
    const TStraightPath road(QStringLiteral("S"), QStringLiteral("6"), RoadTest::RoadMetrics(), J(0, 0, 45), 150,
                             false);
    EXPECT_FALSE(track.SameAs(road));
    EXPECT_FALSE(road.SameAs(track));
    // A third class with the same arguments, which shows that the difference is not just one
    // between track and road.
    const TStraightEndRail stop(QStringLiteral("S"), QStringLiteral("6"), RoadTest::RoadMetrics(), J(0, 0, 45), 150,
                                false);
    EXPECT_FALSE(track.SameAs(stop));
}

} // namespace RailCompareTest
