// Tests of the group figure: common colour and transparency, elevation and height of the members,
// nesting, drawing order, terrain regions, turning, mirroring, copies and the nested group lines.
#include "figures/fig_group.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "figures/fig_polygon.h"
#include "figures/fig_rect.h"
#include "figures/fig_vcylinder.h"
#include "layout/kept_figure_record.h"
#include "platform/recording_canvas.h"
#include "tests/figures/figure_test_support.h"

namespace FigGroupTest {

using namespace FigureTest;

// A figure that stands for a class the group treats apart (text labels, roofs) and logs its drawing.
class TProbe : public TFigPolygon {
public:
    // The log is borrowed and shared by all copies of the probe, so it must outlive the group
    // holding them; the tests declare it first for that reason.
    TProbe(char tag, TFigureClass kind, std::string *log) : Tag(tag), Kind(kind), Log(log)
    {
        SetPoints({{0, 0}, {10, 0}, {10, 10}});
    }
    char Tag;
    TFigureClass Kind;
    std::string *Log;
    TFigureClass FigureClass() const override { return Kind; }
    // Leaves a single character instead of drawing, so the string in the log is the order in which
    // the group drew its members.
    void Draw(const TDrawContext &) const override { *Log += Tag; }
    bool CanMirror() const override { return Kind != TFigureClass::Roof; }
    // A group stores copies made through this method. Without the override they would be plain
    // polygons that have lost their tag, class and log, and the drawing order could not be
    // observed.
    std::unique_ptr<TFigure> CreateCopy() const override
    {
        auto copy = std::make_unique<TProbe>(Tag, Kind, Log);
        copy->SetPoints(Points);
        copy->SetElevation(Elevation);
        copy->SetHeight(Height);
        CopyCommonInto(*copy);
        return copy;
    }
};

// The box is centred on (x, y) and measures 20 by 10, so at the origin it spans -10 to 10 in X and
// -5 to 5 in Y. The expected bounds and regions below follow from this.
std::unique_ptr<TFigRect> Box(double x, double y, TColor color, double z = 0, double height = 10)
{
    return std::make_unique<TFigRect>(x, y, z, color, 0, 20, 10, height);
}

TEST(TFigGroup, HoldsCopiesWithTheirCommonColourAndTransparency)
{
    auto red = Box(0, 0, clRed);
    auto blue = Box(50, 0, clBlue);
    red->SetTransparency(30);
    blue->SetTransparency(30);
    TFigGroup group({red.get(), blue.get()});
    // Three results are told apart: a shared value is taken over, differing colours give -1, and a
    // group with no members gives clNone.
    EXPECT_EQ(group.Color, -1) << "the members' colours differ";
    EXPECT_EQ(group.Transparency, 30);
    EXPECT_EQ(group.Count(), 2);
    EXPECT_NE(&group.GetChild(0), red.get()) << "the group holds copies";
    EXPECT_TRUE(group.GetChild(0).GroupMark);
    EXPECT_FALSE(red->GroupMark) << "the figures it was made from stay as they were";
    EXPECT_THROW(group.GetChild(2), EKavroError);

    group.SetColor(clGreen);
    EXPECT_EQ(group.Color, clGreen);
    EXPECT_EQ(group.GetChild(0).Color, clGreen);
    EXPECT_EQ(group.GetChild(1).Color, clGreen);
    // The value is limited to 100 before it is handed on, so group and members agree.
    group.SetTransparency(150);
    EXPECT_EQ(group.Transparency, 100);
    EXPECT_EQ(group.GetChild(1).Transparency, 100);

    const TFigGroup empty(std::vector<const TFigure *>{});
    EXPECT_EQ(empty.Color, clNone);
    EXPECT_EQ(empty.Count(), 0);
}

TEST(TFigGroup, ElevationAndHeightSpanTheMembers)
{
    auto box = Box(0, 0, clRed, 10, 20);
    TFigVCylinder cylinder(50, 0, clBlue, 5);
    cylinder.SetElevation(30);
    cylinder.SetHeight(5);
    // The box spans 10 to 30 and the cylinder 30 to 35, so the group starts at the lowest base,
    // 10, and is 35 - 10 = 25 high.
    TFigGroup group({box.get(), &cylinder});
    EXPECT_EQ(group.GetElevation(), 10);
    EXPECT_EQ(group.GetHeight(), 25);
    // Setting the elevation shifts the members together by the difference, here -10, which keeps
    // their spacing: the cylinder goes from 30 to 20.
    group.SetElevation(0);
    EXPECT_EQ(group.GetChild(0).GetElevation(), 0);
    EXPECT_EQ(group.GetChild(1).GetElevation(), 20);
    group.SetHeight(99);
    EXPECT_EQ(group.GetHeight(), 25) << "a group has no height of its own";
}

TEST(TFigGroup, NeverShowsHandlesAndSelectsItsMembers)
{
    auto a = Box(0, 0, clRed);
    TFigGroup group({a.get()});
    group.SetSelected(true);
    group.SetShowPoints(true);
    EXPECT_FALSE(group.ShowPoints);
    EXPECT_TRUE(group.GetChild(0).Selected);
    EXPECT_EQ(group.PointCount(), 0);
    // With no points to offer, the group answers an index with the origin instead of throwing,
    // unlike GetChild.
    EXPECT_EQ(group.GetPoint(3), (TCoord{0, 0}));
    group.SetSelected(false);
    EXPECT_FALSE(group.GetChild(0).Selected);
    group.SetLayer(4);
    EXPECT_EQ(group.GetChild(0).Layer, 4);
}

TEST(TFigGroup, NestedGroupsCountTheirLeaves)
{
    auto a = Box(0, 0, clRed);
    auto b = Box(30, 0, clRed);
    const TFigGroup inner({a.get(), b.get()});
    // Passing the same group twice is allowed, since each entry is copied. Count sees the two
    // direct members, LeafCount descends to 2 * 2 = 4 boxes.
    const TFigGroup outer({&inner, &inner});
    EXPECT_EQ(outer.Count(), 2);
    EXPECT_EQ(outer.LeafCount(), 4);
    EXPECT_TRUE(outer.GetChild(1).IsGroup());
}

TEST(TFigGroup, DrawsTextLabelsAfterTheOtherMembers)
{
    std::string log;
    TProbe label('T', TFigureClass::Text2D, &log);
    TProbe box('b', TFigureClass::Other, &log);
    TProbe roof('r', TFigureClass::Roof, &log);
    // The label is put first on purpose: it must move to the end while the box and the roof keep
    // their order.
    const TFigGroup group({&label, &box, &roof});
    TRecordingCanvas canvas;
    TPlanView view;
    group.Draw(TDrawContext{canvas, view, 0});
    EXPECT_EQ(log, "brT");
}

TEST(TFigGroup, TerrainComesFromTheMembersOnItsBaseExceptRoofs)
{
    std::string log;
    auto low = Box(0, 0, clRed, 0, 10);
    low->SetGroundInside(true);
    auto high = Box(100, 0, clRed, 5, 10);
    TProbe roof('r', TFigureClass::Roof, &log);
    // The group's base is its lowest member, at 0, so the box raised to 5 stands above it and is
    // left out. The remaining box has its ground-inside flag set and yields its bare 20 by 10
    // footprint, although 10 is passed as the width.
    TFigGroup group({low.get(), high.get(), &roof});
    group.SetGrounded(true);
    TRegions regions;
    group.GetTerrainRegion(regions, 10);
    ASSERT_EQ(regions.size(), 1u) << "only the box on the base; the roof and the raised box add nothing";
    EXPECT_EQ(regions[0], (TPoints{{-10, -5}, {-10, 5}, {10, 5}, {10, -5}})) << "grown by the member's own rule";
}

TEST(TFigGroup, TurningAboutAFarPointMovesTheCentreOnACircle)
{
    auto a = Box(100, -10, clRed);
    auto b = Box(100, 10, clRed);
    TFigGroup group({a.get(), b.get()});
    ExpectPoint(group.GetCenter(), TCoord{100, 0});
    // A quarter turn maps (x, y) to (-y, x), so the first box goes from (100, -10) to (10, 100).
    // Each member must also turn itself by 90, or the boxes would keep their old direction on the
    // new place.
    group.RotateAround(TCoord{0, 0}, 90);
    ExpectPoint(group.GetCenter(), TCoord{0, 100}, 1e-4);
    EXPECT_EQ(static_cast<const TFigRect &>(group.GetChild(0)).Angle, 90);
    EXPECT_EQ(static_cast<const TFigRect &>(group.GetChild(1)).Angle, 90);
    ExpectPoint(group.GetChild(0).GetCenter(), TCoord{10, 100}, 1e-4);

    // This turn is about the group's own centre, (0, 100): the first box lies 10 to its right and
    // ends 10 further along Y, at (0, 110).
    group.Rotate(90);
    ExpectPoint(group.GetCenter(), TCoord{0, 100}, 1e-4);
    ExpectPoint(group.GetChild(0).GetCenter(), TCoord{0, 110}, 1e-4);
    group.Move(5, -5);
    ExpectPoint(group.GetCenter(), TCoord{5, 95}, 1e-4);
}

TEST(TFigGroup, MirrorsOnlyWhenEveryMemberCan)
{
    std::string log;
    auto a = Box(10, 0, clRed);
    TProbe roof('r', TFigureClass::Roof, &log);
    TFigGroup both({a.get()});
    ASSERT_TRUE(both.CanMirror());
    both.Mirror(true, 0);
    ExpectPoint(both.GetChild(0).GetCenter(), TCoord{-10, 0});
    TFigGroup withRoof({a.get(), &roof});
    EXPECT_FALSE(withRoof.CanMirror());
    // The refusal covers the whole group: mirroring just the members that can would tear the
    // arrangement apart.
    withRoof.Mirror(true, 0);
    ExpectPoint(withRoof.GetChild(0).GetCenter(), TCoord{10, 0}); // nothing moves
    EXPECT_TRUE(TFigGroup(std::vector<const TFigure *>{}).CanMirror());
}

TEST(TFigGroup, BoundsAndRegionsGatherTheMembers)
{
    auto a = Box(0, 0, clRed);
    auto b = Box(100, 50, clRed);
    const TFigGroup group({a.get(), b.get()});
    double x1, y1, x2, y2;
    group.GetBounds(x1, y1, x2, y2);
    EXPECT_DOUBLE_EQ(x1, -10);
    EXPECT_DOUBLE_EQ(y1, -5);
    EXPECT_DOUBLE_EQ(x2, 110);
    EXPECT_DOUBLE_EQ(y2, 55);
    TRegions regions;
    group.GetScreenRegion(nullptr, regions);
    EXPECT_EQ(regions.size(), 2u);
    // The second box ends at (110, 55), exactly the corner of this rectangle; moving the rectangle
    // one unit to the right loses the contact.
    EXPECT_TRUE(group.IntersectsRect(TRect{110, 55, 200, 200})) << "touching counts";
    EXPECT_FALSE(group.IntersectsRect(TRect{111, 55, 200, 200}));
    EXPECT_GT(group.MemorySize(), a->MemorySize() + b->MemorySize());
}

TEST(TFigGroup, NestedGroupLinesIndentTheirMembersAndReadBack)
{
    auto a = Box(1, 2, 255);
    TFigVCylinder c(5, 5, 65280, 2);
    c.SetHeight(10);
    const TFigGroup inner({a.get(), &c});
    TFigPolygon p;
    p.SetPoints({{0, 0}, {10, 0}, {10, 10}});
    p.SetColor(clWhite);
    TFigGroup outer({&inner, &p});
    outer.SetGrounded(true);
    outer.GroundShapeTerrain = true;
    const QStringList lines = LinesOf(outer);
    // The group line holds the number of direct members, 2 for the outer group although it has
    // three leaves, and each level indents by two blanks. The nested group's own members therefore
    // come before the polygon, which belongs to the outer group again.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("TFigGroup||||2|1|0|1"),
                         QStringLiteral("  TFigGroup||||2|0|0|0"),
                         QStringLiteral("    TFigRect||||1;2;0|20;10;10|0|255|0|0|0|0"),
                         QStringLiteral("    TFigVCylinder||||5;5|2|0|10|65280|0|0|0|0"),
                         QStringLiteral("  TFigPolygon||||0|0|[0;0][10;0][10;10]|16777215|0|0|0|0"),
                     }));
    const auto read = ReadLines(lines);
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->IsGroup());
    EXPECT_EQ(read->ChildCount(), 2);
    EXPECT_TRUE(read->GetChild(0).IsGroup());
    EXPECT_EQ(read->LeafCount(), 3);
    EXPECT_TRUE(read->Grounded);
    EXPECT_FALSE(read->GroundShapeTerrain) << "the group line's landscape flag is not read";
    EXPECT_TRUE(read->GetChild(0).GetChild(1).GroupMark);
    // The first line is left out of the comparison because the flag that is not read back makes it
    // differ; the member lines must match exactly.
    EXPECT_EQ(LinesOf(*read).mid(1), lines.mid(1));
}

TEST(TFigGroup, CopiesAreDeepAndEqual)
{
    auto a = Box(0, 0, clRed);
    auto b = Box(30, 0, clBlue);
    TFigGroup group({a.get(), b.get()});
    group.SetLayer(2);
    group.SetGrounded(true);
    const std::unique_ptr<TFigure> copy = group.CreateCopy();
    ASSERT_TRUE(copy->IsGroup());
    EXPECT_TRUE(copy->SameAs(group));
    EXPECT_EQ(copy->GetChild(1).Layer, 2);
    EXPECT_EQ(copy->Color, -1);
    EXPECT_NE(&copy->GetChild(0), &group.GetChild(0));
    // Only the original is moved. If the copy shared its members, both would move and still
    // compare equal.
    group.Move(1, 0);
    EXPECT_FALSE(copy->SameAs(group)) << "a moved member tells them apart";
}

} // namespace FigGroupTest
