// The toolbar and direction icon sets: names and order (windows find icons by name and the status bar
// by position), shapes as described, the icons given exactly, and what they draw at given sizes.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "icons/direction_icons.h"
#include "icons/icon_drawing.h"
#include "icons/icon_images.h"
#include "icons/toolbar_icons.h"
#include "tests/icons/recording_icon_graphics.h"

namespace IconSetsTest {

constexpr float Tol = 1e-4f;
// Unlike the fixed colours these tests expect, so a fill of this colour can be traced to the
// button face.
constexpr uint32_t TestFace = MakeARGB(255, 236, 233, 216);

// Counts of shape kinds: polylines, rectangles, polygons, ellipses, arcs in a box, arcs by centre.
using TKindCounts = std::array<int, 6>;

// The kind is the array index, which fixes the order of the counts in every table below. A kind
// beyond the six is left out instead of writing past the array.
TKindCounts CountKinds(const TIconShapeSet &icon)
{
    TKindCounts counts{};
    for (const TIconShape &s : icon)
        if (s.Kind < counts.size())
            ++counts[s.Kind];
    return counts;
}

// Draws without a shift, so recorded coordinates are simply icon units times the scale.
TRecordingIconGraphics Record(const TIconShapeSet &icon, float scale)
{
    TRecordingIconGraphics g;
    DrawIconShapeSetOn(g, icon, 0, scale, 0);
    return g;
}

// Throws for an unknown name because it must return a reference, and the exception fails the test
// with the name. The reference points into the list, so it must not be used after the list is
// rebuilt or cleared.
const TIconShapeSet &Icon(const TIconList &list, const char *name)
{
    const int index = list.Names.indexOf(QString::fromLatin1(name));
    if (index < 0)
        throw std::runtime_error(std::string("no icon ") + name);
    return list.Icons[size_t(index)];
}

// An expected shape: the defaults with the fields the tables of exact icons name.
TIconShape Defaults(int index)
{
    // The defaults depend on the position: the first shape has pen width 1, later ones 0. Building
    // a set up to the index gives the right one without repeating that rule here.
    TIconShapeSet icon;
    NewIconShapeSet(index + 1, icon);
    return icon[size_t(index)];
}

// Absolute is false here unless asked for, the opposite of a shape's own default, because most
// expected shapes below are given by offsets. The index must be the shape's place in its icon, or
// the expected pen width is wrong.
TIconShape Expected(int index, uint8_t kind, TPointsArray points, bool absolute = false, bool filled = true)
{
    TIconShape s = Defaults(index);
    s.Kind = kind;
    s.Points = std::move(points);
    s.Absolute = absolute;
    s.Filled = filled;
    return s;
}

// Compares field by field so that a failure names the shape and the field, which a single
// comparison of the sets would not.
void ExpectSameIcon(const TIconShapeSet &actual, const TIconShapeSet &expected)
{
    // The loop indexes both sets by the expected size, so a different number of shapes ends the
    // comparison here.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("shape " + std::to_string(i));
        const TIconShape &a = actual[i];
        const TIconShape &e = expected[i];
        EXPECT_EQ(a.Kind, e.Kind);
        EXPECT_EQ(a.PenColor, e.PenColor);
        EXPECT_FLOAT_EQ(a.PenWidth, e.PenWidth);
        EXPECT_EQ(a.StartCap, e.StartCap);
        EXPECT_EQ(a.EndCap, e.EndCap);
        EXPECT_EQ(a.LineJoin, e.LineJoin);
        EXPECT_EQ(a.DashStyle, e.DashStyle);
        EXPECT_EQ(a.FillColor, e.FillColor);
        EXPECT_EQ(a.FillColor2, e.FillColor2);
        EXPECT_EQ(a.GradientFrom, e.GradientFrom);
        EXPECT_EQ(a.GradientTo, e.GradientTo);
        EXPECT_EQ(a.Outline, e.Outline);
        EXPECT_EQ(a.ScalePenWidth, e.ScalePenWidth);
        EXPECT_EQ(a.Filled, e.Filled);
        EXPECT_EQ(a.GradientFill, e.GradientFill);
        EXPECT_EQ(a.Absolute, e.Absolute);
        EXPECT_EQ(a.Points, e.Points);
    }
}

} // namespace IconSetsTest

// The order in SetUp matters: the face colour is copied into shapes while the icons are built, so
// it must be set before both builds. Each test then starts from freshly built global lists, and
// TearDown leaves them empty for other tests.
class IconSets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearIconLists();
        BtnFaceARGB = IconSetsTest::TestFace;
        BuildToolbarIcons();
        BuildDirectionIcons();
    }
    void TearDown() override { ClearIconLists(); }
};

TEST_F(IconSets, DirectionIconsInOrderWithTheirShapes)
{
    using namespace IconSetsTest;
    // One row per icon in list order; the row number is also the icon's index.
    struct Row {
        const char *Name;
        float MarkerX;
        int Arcs;
        int Polylines;
    };
    const Row rows[] = {
        {"ToRight", 0.3f, 2, 3},          {"ToLeft", 0.7f, 2, 3},           {"LeftArrowBoth", 0.5f, 2, 5},
        {"RightArrowBoth", 0.5f, 2, 5},   {"LeftArrowCurve", 0.5f, 2, 5},   {"RightArrowCurve", 0.5f, 2, 5},
        {"LeftArrowRight", 0.5f, 2, 5},   {"RightArrowRight", 0.5f, 2, 5},  {"CrossToLeft", 0.5f, 0, 8},
        {"CrossToRight", 0.5f, 0, 8},     {"DiffArrowCrvBoth", 0.5f, 4, 3}, {"DiffArrowCrvRight", 0.5f, 4, 3},
        {"DiffArrowCrvLeft", 0.5f, 4, 3}, {"3wArrowBoth", 0.5f, 4, 6},      {"3wArrowStraight", 0.5f, 4, 6},
        {"3wArrowRight", 0.5f, 4, 6},     {"3wArrowLeft", 0.5f, 4, 6},      {"ParallelToLeft", 0.3f, 8, 12},
        {"ParallelToRight", 0.7f, 8, 12}, {"RightArrowCrvBoth", 0.4f, 4, 5}, {"LeftArrowCrvBoth", 0.6f, 4, 5},
        {"RightArrowCrvOut", 0.6f, 4, 5}, {"LeftArrowCrvOut", 0.4f, 4, 5},  {"LeftArrowCrvIn", 0.5f, 4, 5},
        {"RightArrowCrvIn", 0.5f, 4, 5},
    };
    ASSERT_EQ(DirectionIcons.Count(), 25);
    // Names and icons are parallel lists, so both lengths are checked before either is indexed.
    ASSERT_EQ(DirectionIcons.Names.size(), 25);
    for (int i = 0; i < 25; ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(DirectionIcons.Names[i], QString::fromLatin1(row.Name));
        const TIconShapeSet &icon = DirectionIcons.Icons[size_t(i)];
        // Each icon has exactly one polygon, the marker, and its arcs are all given by centre. For
        // ToRight that makes {3, 0, 1, 0, 0, 2}.
        EXPECT_EQ(CountKinds(icon), (TKindCounts{row.Polylines, 0, 1, 0, 0, row.Arcs}));
        // The marker: a notched arrowhead pointing up with its tip at (X, 0.8), below the start line.
        const TIconShape &marker = icon.at(0);
        EXPECT_EQ(marker.Kind, IconPolygon);
        EXPECT_FALSE(marker.Absolute);
        EXPECT_EQ(marker.Points.at(0), (TIconPoint{row.MarkerX, 0.8f}));
        // Only the last two icons have a marker with a black border.
        const bool black = i >= 23;
        EXPECT_EQ(marker.PenColor, black ? MakeARGB(255, 0, 0, 0) : MakeARGB(255, 128, 0, 0));
        EXPECT_EQ(marker.FillColor, MakeARGB(255, 255, 32, 32));
        // Recording the marker alone at scale 1 lets the drawing code add up the offsets and
        // returns the points in icon units. For the marker given exactly below, the heights are
        // 0.8, 0.98, 0.945 and 0.98, all past the 0.75 of the start line.
        const TRecordingIconGraphics drawn = Record({marker}, 1);
        for (const TIconPoint &p : drawn.Calls.at(0).Points)
            EXPECT_GT(p.Y, 0.75f);
    }
}

TEST_F(IconSets, DirectionIconsDrawThinBlackTracksAtEveryButtonSize)
{
    using namespace IconSetsTest;
    // Two far-apart scales separate a fixed pixel width from one that grows with the icon.
    for (const float scale : {23.0f, 73.0f}) {
        for (int i = 0; i < DirectionIcons.Count(); ++i) {
            SCOPED_TRACE(DirectionIcons.Names[i].toStdString() + " at " + std::to_string(scale));
            const TRecordingIconGraphics g = Record(DirectionIcons.Icons[size_t(i)], scale);
            // ToRight and ToLeft, at indexes 0 and 1, are the two icons that end in a thick arrow.
            const bool arrow = i <= 1;
            EXPECT_EQ(g.Of("fillpolygon").size(), 1u) << "only the marker is filled";
            // Calls 0 and 1 are the marker's fill and border; the tracks follow them.
            for (size_t c = 2; c < g.Calls.size(); ++c) {
                const TRecordedIconCall &call = g.Calls[c];
                EXPECT_TRUE(call.What == "line" || call.What == "arc") << call.What;
                EXPECT_EQ(call.Pen.Color, MakeARGB(255, 0, 0, 0));
                // The arrow is the last shape and has a single segment, so it is the last call.
                // Its width is 0.125 of the scale: 2.875 at 23 and 9.125 at 73.
                if (arrow && c + 1 == g.Calls.size()) {
                    EXPECT_NEAR(call.Pen.Width, 0.125f * scale, Tol) << "the arrow of ToRight and ToLeft";
                    EXPECT_EQ(call.Pen.EndCap, IconCapArrowAnchor);
                } else {
                    // Most track shapes set no width and draw with the marker's one-pixel pen. A
                    // wider marker border would therefore thicken the rails as well.
                    EXPECT_EQ(call.Pen.Width, 1.0f) << "rails and end lines are one pixel wide";
                }
            }
        }
    }
}

// Follows the first rail from centre and radius to pixels: the box starts at (120 − 96, 75 − 96) =
// (24, −21) and is 2 · 96 = 192 wide. It reaches far outside the icon, but the arc drawn is only
// the 45 degrees from its leftmost point, (24, 75), upwards.
TEST_F(IconSets, ToRightAtScale100)
{
    using namespace IconSetsTest;
    const TRecordingIconGraphics g = Record(DirectionIcons.Icons.at(0), 100);
    const std::vector<TRecordedIconCall> arcs = g.Of("arc");
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_NEAR(arcs[0].Box.X, 24, Tol);
    EXPECT_NEAR(arcs[0].Box.Y, -21, Tol);
    EXPECT_NEAR(arcs[0].Box.Width, 192, Tol);
    EXPECT_NEAR(arcs[0].Box.Height, 192, Tol);
    EXPECT_EQ(arcs[0].Start, -180);
    EXPECT_EQ(arcs[0].Sweep, 45);
    const TIconPoint tip = g.Of("fillpolygon").at(0).Points.at(0);
    EXPECT_NEAR(tip.X, 30, Tol);
    EXPECT_NEAR(tip.Y, 80, Tol);
}

TEST_F(IconSets, DirectionIconsGivenExactly)
{
    using namespace IconSetsTest;
    const uint32_t markerPen = MakeARGB(255, 128, 0, 0);
    const uint32_t markerFill = MakeARGB(255, 255, 32, 32);
    // The first point is the tip and the rest are offsets: for x = 0.3 the outline runs through
    // (0.3, 0.8), (0.4, 0.98), (0.3, 0.945) and (0.2, 0.98). The third point is the notch.
    auto marker = [&](float x) {
        TIconShape s = Expected(0, IconPolygon, {{x, 0.8f}, {0.1f, 0.18f}, {-0.1f, -0.035f}, {-0.1f, 0.035f}});
        s.PenColor = markerPen;
        s.FillColor = markerFill;
        return s;
    };
    TIconShape arrow = Expected(5, IconPolyline, {{0.55f, 0.5f}, {0.35f, 0}}, false, false);
    arrow.PenWidth = 0.125f;
    arrow.ScalePenWidth = true;
    // The drawing tests see this value as IconCapArrowAnchor.
    arrow.EndCap = 20;
    // The order is the drawing order, and each index passed to Expected matches its place in this
    // list.
    const TIconShapeSet toRight = {
        marker(0.3f),
        Expected(1, IconArcByCentre, {{1.2f, 0.75f}, {0.96f, 0.96f}, {-180, 45}}, false, false),
        Expected(2, IconArcByCentre, {{1.2f, 0.75f}, {0.84f, 0.84f}, {-180, 45}}, false, false),
        Expected(3, IconPolyline, {{0.175f, 0.75f}, {0.25f, 0}}, false, false),
        Expected(4, IconPolyline, {{0.475f, 0.025f}, {0.175f, 0.175f}}, false, false),
        arrow,
    };
    {
        SCOPED_TRACE("ToRight");
        ExpectSameIcon(DirectionIcons.Icons.at(0), toRight);
    }
    TIconShape rail1 = Expected(5, IconPolyline, {{0.56f, 0.75f}, {0, -0.725f}}, false, false);
    // An explicit 1 differs from the unset 0 of a later shape, although both would draw one pixel
    // wide here. The comparison is of stored fields, so it must be given.
    rail1.PenWidth = 1;
    TIconShape rail2 = Expected(6, IconPolyline, {{0.44f, 0.75f}, {0, -0.725f}}, false, false);
    rail2.PenWidth = 1;
    const TIconShapeSet leftArrowBoth = {
        marker(0.5f),
        Expected(1, IconArcByCentre, {{-0.4f, 0.75f}, {0.96f, 0.96f}, {-45, 45}}, false, false),
        Expected(2, IconArcByCentre, {{-0.4f, 0.75f}, {0.84f, 0.84f}, {-45, 45}}, false, false),
        Expected(3, IconPolyline, {{0.625f, 0.75f}, {-0.25f, 0}}, false, false),
        Expected(4, IconPolyline, {{0.325f, 0.025f}, {-0.175f, 0.175f}}, false, false),
        rail1,
        rail2,
        Expected(7, IconPolyline, {{0.625f, 0.025f}, {-0.25f, 0}}, false, false),
    };
    {
        SCOPED_TRACE("LeftArrowBoth");
        ExpectSameIcon(DirectionIcons.Icons.at(2), leftArrowBoth);
    }
}

// Fixes both the names and their positions. Inserting or moving an entry shifts the later ones,
// which breaks users that take an icon by index.
TEST_F(IconSets, ToolbarListsInOrder)
{
    using namespace IconSetsTest;
    const char *names[] = {
        "New", "Open", "Save", "Print", "PrintPreview", "NewStartPoint_dntr_", "NextFreeJP", "PrevFreeJP",
        "Repeat", "Undo", "Redo", "Copy", "Paste", "Delete", "Cut", "ZoomIn", "ZoomOut", "ZoomToFit",
        "Zoom1to1forPrintout_dntr_", "BackgndImage_dntr_", "Layers", "ShowTrackHeights", "HeightUp",
        "HeightDown", "NumericHeights", "Bridge", "Tunnel", "TrackColor_dntr_", "3D", "Toolbox_dntr_",
        "Roulette", "*MousePtr", "*Magnifier", "*Lock", "*Height", "*Point", "Close", "Axes", "Snapshot_dntr_",
        "ShowTerrain", "ShowWireframe", "HideTerrain", "Center", "CameraMode", "Portrait", "Landscape",
        "IncludeAllPages", "ExcludeAllPages", "IncludeNonEmptyPages"};
    const char *twins[] = {
        "New", "Open", "Save", "Print_dntr_", "PrintPreview", "NewStartPoint_dntr_", "NextFreeJP",
        "PrevFreeJP", "Repeat", "Undo", "Redo", "Copy", "Paste", "Delete", "Cut", "ZoomIn", "ZoomOut",
        "ZoomToFit_dntr_", "Zoom1to1forPrintout_dntr_", "BackgndImage_dntr_", "Layers", "HeightUp",
        "HeightDown", "Roulette", "ShowTerrain", "ShowWireframe", "HideTerrain", "CameraMode"};
    ASSERT_EQ(ToolbarIcons.Count(), 49);
    ASSERT_EQ(ToolbarIcons.Names.size(), 49);
    for (int i = 0; i < 49; ++i)
        EXPECT_EQ(ToolbarIcons.Names[i], QString::fromLatin1(names[i])) << i;
    ASSERT_EQ(ToolbarIcons2.Count(), 28);
    ASSERT_EQ(ToolbarIcons2.Names.size(), 28);
    for (int i = 0; i < 28; ++i) {
        const QString twin = QString::fromLatin1(twins[i]);
        EXPECT_EQ(ToolbarIcons2.Names[i], twin) << i;
        // The second list repeats names from the first except for these two, whose longer names
        // exist only there. Lookup by component name goes through each list separately, so the
        // names need not agree.
        const bool ownName = twin != QLatin1String("Print_dntr_") && twin != QLatin1String("ZoomToFit_dntr_");
        EXPECT_EQ(ToolbarIcons.Names.contains(twin), ownName) << twins[i];
    }
}

TEST_F(IconSets, ToolbarIconsHaveTheirShapes)
{
    using namespace IconSetsTest;
    // polylines, rectangles, polygons, ellipses, arcs in a box, arcs by centre
    const std::map<std::string, TKindCounts> kinds = {
        {"New", {1, 0, 1, 0, 0, 0}},          {"Open", {0, 0, 2, 0, 2, 0}},
        {"Save", {0, 0, 4, 0, 0, 0}},         {"Print", {2, 0, 4, 1, 0, 0}},
        {"PrintPreview", {2, 0, 1, 1, 1, 0}}, {"NewStartPoint_dntr_", {0, 0, 1, 0, 0, 0}},
        {"NextFreeJP", {0, 0, 2, 0, 0, 0}},   {"PrevFreeJP", {0, 0, 2, 0, 0, 0}},
        {"Repeat", {0, 0, 0, 0, 2, 0}},       {"Undo", {0, 0, 0, 0, 2, 0}},
        {"Redo", {0, 0, 0, 0, 2, 0}},         {"Copy", {2, 0, 2, 0, 0, 0}},
        {"Paste", {1, 0, 3, 0, 0, 0}},        {"Delete", {2, 0, 0, 0, 0, 0}},
        {"Cut", {2, 0, 0, 3, 0, 0}},          {"ZoomIn", {3, 0, 0, 1, 1, 0}},
        {"ZoomOut", {2, 0, 0, 1, 1, 0}},      {"ZoomToFit", {0, 1, 4, 0, 0, 0}},
        {"Zoom1to1forPrintout_dntr_", {2, 1, 0, 2, 0, 0}},
        {"BackgndImage_dntr_", {0, 1, 1, 0, 2, 0}},
        {"Layers", {0, 3, 6, 0, 0, 0}},       {"ShowTrackHeights", {6, 0, 1, 0, 0, 0}},
        {"HeightUp", {3, 0, 2, 0, 0, 0}},     {"HeightDown", {3, 0, 2, 0, 0, 0}},
        {"NumericHeights", {5, 0, 1, 0, 0, 0}}, {"Bridge", {3, 2, 0, 0, 0, 0}},
        {"Tunnel", {5, 3, 1, 2, 6, 0}},       {"TrackColor_dntr_", {2, 1, 0, 0, 0, 0}},
        {"3D", {6, 1, 2, 0, 6, 0}},           {"Toolbox_dntr_", {2, 0, 7, 0, 0, 0}},
        {"Roulette", {3, 0, 4, 3, 0, 0}},     {"*MousePtr", {0, 0, 1, 0, 0, 0}},
        {"*Magnifier", {1, 0, 0, 1, 1, 0}},   {"*Lock", {0, 1, 2, 0, 1, 0}},
        {"*Height", {3, 0, 1, 0, 0, 0}},      {"*Point", {0, 1, 0, 0, 0, 0}},
        {"Close", {0, 0, 1, 0, 0, 0}},        {"Axes", {3, 0, 0, 0, 0, 0}},
        {"Snapshot_dntr_", {0, 1, 1, 1, 1, 0}}, {"ShowTerrain", {0, 1, 1, 0, 0, 0}},
        {"ShowWireframe", {0, 1, 2, 0, 0, 0}}, {"HideTerrain", {0, 1, 1, 0, 0, 0}},
        {"Center", {2, 2, 0, 0, 0, 0}},       {"CameraMode", {0, 0, 2, 0, 0, 0}},
        {"Portrait", {1, 0, 2, 0, 0, 0}},     {"Landscape", {1, 0, 2, 0, 0, 0}},
        {"IncludeAllPages", {6, 0, 1, 4, 0, 0}}, {"ExcludeAllPages", {6, 0, 1, 4, 0, 0}},
        {"IncludeNonEmptyPages", {6, 0, 1, 4, 0, 0}},
    };
    // Equal names in the table would collapse into one entry, so the size shows that none is
    // repeated.
    ASSERT_EQ(kinds.size(), 49u);
    for (int i = 0; i < ToolbarIcons.Count(); ++i) {
        const std::string name = ToolbarIcons.Names[i].toStdString();
        SCOPED_TRACE(name);
        // Must come before the lookup below, which would throw for an icon missing from the table.
        ASSERT_EQ(kinds.count(name), 1u);
        EXPECT_EQ(CountKinds(ToolbarIcons.Icons[size_t(i)]), kinds.at(name));
    }
    // Five one-pixel polylines make the disabled height arrows.
    EXPECT_EQ(CountKinds(Icon(ToolbarIcons2, "HeightUp")), (TKindCounts{5, 0, 0, 0, 0, 0}));
    EXPECT_EQ(CountKinds(Icon(ToolbarIcons2, "HeightDown")), (TKindCounts{5, 0, 0, 0, 0, 0}));
}

// Checks the colours that can reach the pixels: pen colours of outlined shapes and fill colours of
// filled areas. Fields without effect may hold anything, so they are passed over.
TEST_F(IconSets, DisabledLooksUseOnlyTheirThreeColours)
{
    using namespace IconSetsTest;
    // Read after SetUp has built the icons, so these are the values that belong to the current
    // face colour.
    const std::vector<uint32_t> allowed = {BtnShadowARGB, GreyARGB, BtnFaceARGB};
    EXPECT_EQ(BtnShadowARGB, ColorToARGB(SysColorBtnShadow, 255));
    EXPECT_EQ(GreyARGB, MakeARGB(255, 180, 180, 180));
    // White is accepted only where the caller allows it, which is for fills of the Roulette icon
    // and never for pens.
    auto ok = [&](uint32_t colour, bool whiteAllowed) {
        return std::find(allowed.begin(), allowed.end(), colour) != allowed.end() ||
               (whiteAllowed && colour == MakeARGB(255, 255, 255, 255));
    };
    for (int i = 0; i < ToolbarIcons2.Count(); ++i) {
        const bool roulette = ToolbarIcons2.Names[i] == QLatin1String("Roulette");
        SCOPED_TRACE(ToolbarIcons2.Names[i].toStdString());
        const TIconShapeSet &icon = ToolbarIcons2.Icons[size_t(i)];
        for (size_t k = 0; k < icon.size(); ++k) {
            const TIconShape &s = icon[k];
            SCOPED_TRACE(k);
            // Without an outline the shape's own pen colour is not applied, so its value does not
            // matter.
            if (s.Outline) {
                EXPECT_TRUE(ok(s.PenColor, false)) << std::hex << s.PenColor;
            }
            // Polylines and arcs make no brush even when Filled is set, as it is by default, so
            // their fill colour is not tested.
            const bool fills = s.Kind == IconRectangle || s.Kind == IconPolygon || s.Kind == IconEllipse;
            if (fills && s.Filled) {
                // A gradient would bring in FillColor2, which this test does not look at.
                EXPECT_FALSE(s.GradientFill);
                EXPECT_TRUE(ok(s.FillColor, roulette)) << std::hex << s.FillColor;
            }
        }
    }
}

TEST_F(IconSets, ToolbarIconsGivenExactly)
{
    using namespace IconSetsTest;
    // The offsets trace a sheet with a cut corner: (0.2, 0.1), (0.6, 0.1), (0.8, 0.3), (0.8, 0.9),
    // (0.2, 0.9). The fold then runs through (0.6, 0.1), (0.6, 0.3) and (0.8, 0.3), so its two
    // ends meet the ends of the cut.
    TIconShape page = Expected(0, IconPolygon, {{0.2f, 0.1f}, {0.4f, 0}, {0.2f, 0.2f}, {0, 0.6f}, {-0.6f, 0}});
    page.FillColor = MakeARGB(255, 240, 240, 255);
    TIconShape fold = Expected(1, IconPolyline, {{0.6f, 0.1f}, {0, 0.2f}, {0.2f, 0}}, false, false);
    fold.PenColor = MakeARGB(255, 127, 127, 127);
    {
        SCOPED_TRACE("New");
        ExpectSameIcon(Icon(ToolbarIcons, "New"), {page, fold});
        // The disabled icon has the same geometry, so the expected shapes are reused with other
        // colours. This must come after the comparison with the normal icon.
        page.PenColor = fold.PenColor = BtnShadowARGB;
        page.FillColor = BtnFaceARGB;
        ExpectSameIcon(Icon(ToolbarIcons2, "New"), {page, fold});
    }

    // The sweep is negative: this arc runs from −50 to −130 degrees, and the second one goes on
    // from −130 to −150 in a slightly shifted box, carrying the arrowhead at its end.
    TIconShape arc = Expected(0, IconArcInBox, {{0, 0.35f}, {1, 1.2f}, {-50, -80}}, true, false);
    arc.PenColor = MakeARGB(255, 0, 0, 128);
    arc.PenWidth = 0.1f;
    arc.ScalePenWidth = true;
    arc.StartCap = 2;
    TIconShape head = Expected(1, IconArcInBox, {{0.01f, 0.39f}, {1, 1.2f}, {-130, -20}}, true, false);
    head.PenColor = MakeARGB(255, 0, 0, 128);
    head.PenWidth = 0.18f;
    head.ScalePenWidth = true;
    // The flat start must be set explicitly, or the round start cap of the first arc would carry
    // over to this one.
    head.StartCap = 0;
    head.EndCap = 20;
    {
        SCOPED_TRACE("Undo");
        ExpectSameIcon(Icon(ToolbarIcons, "Undo"), {arc, head});
    }

    // Corner 0.15 and size 0.5 end the lens at 0.65, which is also where its gradient ends.
    TIconShape lens = Expected(0, IconEllipse, {{0.15f, 0.15f}, {0.5f, 0.5f}}, true);
    lens.PenWidth = 0.02f;
    lens.ScalePenWidth = true;
    lens.FillColor = MakeARGB(255, 240, 240, 240);
    lens.FillColor2 = MakeARGB(128, 64, 64, 200);
    lens.GradientFrom = {0.2f, 0.2f};
    lens.GradientTo = {0.65f, 0.65f};
    lens.GradientFill = true;
    TIconShape shine = Expected(1, IconArcInBox, {{0.21f, 0.21f}, {0.35f, 0.35f}, {-175, 70}}, true, false);
    shine.PenColor = MakeARGB(255, 250, 250, 255);
    shine.PenWidth = 0.05f;
    shine.ScalePenWidth = true;
    shine.StartCap = shine.EndCap = 2;
    TIconShape handle = Expected(2, IconPolyline, {{0.58f, 0.58f}, {0.25f, 0.25f}});
    handle.PenWidth = 0.1f;
    handle.ScalePenWidth = true;
    // Also set on purpose: the shine before it leaves round caps in the pen.
    handle.StartCap = 0;
    handle.EndCap = 2;
    TIconShape across = Expected(3, IconPolyline, {{0.3f, 0.4f}, {0.2f, 0}});
    across.PenColor = MakeARGB(255, 64, 64, 200);
    across.PenWidth = 0.08f;
    across.ScalePenWidth = true;
    across.StartCap = across.EndCap = 2;
    // No caps are given because the stroke relies on the round ones left by the horizontal stroke.
    // Setting them here would fail the comparison, although the drawing would look the same.
    TIconShape upright = Expected(4, IconPolyline, {{0.4f, 0.3f}, {0, 0.2f}});
    upright.PenColor = MakeARGB(255, 64, 64, 200);
    upright.PenWidth = 0.08f;
    upright.ScalePenWidth = true;
    {
        SCOPED_TRACE("ZoomIn");
        ExpectSameIcon(Icon(ToolbarIcons, "ZoomIn"), {lens, shine, handle, across, upright});
    }
}

TEST_F(IconSets, UndoAndZoomInAtScale32)
{
    using namespace IconSetsTest;
    const TRecordingIconGraphics undo = Record(Icon(ToolbarIcons, "Undo"), 32);
    // Two arcs give two calls, since an arc has no fill.
    ASSERT_EQ(undo.Calls.size(), 2u);
    // Scaled widths: 0.1 · 32 = 3.2 for the arc and 0.18 · 32 = 5.76 for the thicker arrowhead.
    EXPECT_NEAR(undo.Calls[0].Pen.Width, 3.2f, Tol);
    EXPECT_EQ(undo.Calls[0].Pen.StartCap, IconCapRound);
    // The arc sets no end cap, so it gets the flat one every drawing starts with.
    EXPECT_EQ(undo.Calls[0].Pen.EndCap, IconCapFlat);
    EXPECT_NEAR(undo.Calls[1].Pen.Width, 5.76f, Tol);
    EXPECT_EQ(undo.Calls[1].Pen.EndCap, IconCapArrowAnchor);

    const TRecordingIconGraphics zoom = Record(Icon(ToolbarIcons, "ZoomIn"), 32);
    const TRecordedIconCall lens = zoom.Of("fillellipse").at(0);
    // The lens runs from 0.15 · 32 = 4.8 to 0.65 · 32 = 20.8, and the gradient from 0.2 · 32 = 6.4
    // to the same 20.8.
    EXPECT_NEAR(lens.Box.X, 4.8f, Tol);
    EXPECT_NEAR(lens.Box.X + lens.Box.Width, 20.8f, Tol);
    EXPECT_NEAR(lens.Box.Y + lens.Box.Height, 20.8f, Tol);
    EXPECT_NEAR(lens.Brush.From.X, 6.4f, Tol);
    EXPECT_NEAR(lens.Brush.To.Y, 20.8f, Tol);
    const std::vector<TRecordedIconCall> lines = zoom.Of("line");
    ASSERT_EQ(lines.size(), 3u);
    // The handle is the first line: it starts at 0.58 · 32 = 18.56 and ends at (0.58 + 0.25) · 32
    // = 26.56.
    EXPECT_NEAR(lines[0].Points[0].X, 18.56f, Tol);
    EXPECT_NEAR(lines[0].Points[1].Y, 26.56f, Tol);
    EXPECT_EQ(lines[2].Pen.StartCap, IconCapRound) << "the vertical stroke keeps the round caps";
    EXPECT_EQ(lines[2].Pen.EndCap, IconCapRound);
}

// A later change of BtnFaceARGB does not by itself recolour icons already built; they have to be
// built again.
TEST_F(IconSets, ButtonFaceColourIsTakenAtBuildTime)
{
    using namespace IconSetsTest;
    const TIconShapeSet &center = Icon(ToolbarIcons, "Center");
    // The last shape of this icon is a translucent veil, the face colour with alpha 160.
    EXPECT_EQ(center.back().FillColor, MakeARGBFromRGB(160, TestFace));
    bool tunnelCutsWithFace = false;
    // One matching polygon is enough. Absolute is part of the condition so that only a polygon
    // given by positions counts.
    for (const TIconShape &s : Icon(ToolbarIcons, "Tunnel"))
        tunnelCutsWithFace |= s.Kind == IconPolygon && s.Absolute && s.FillColor == TestFace;
    EXPECT_TRUE(tunnelCutsWithFace);
}

TEST_F(IconSets, RebuildingGivesTheSameEntries)
{
    using namespace IconSetsTest;
    // These are copies, not references, because the rebuild below replaces the global lists.
    const TIconList toolbar = ToolbarIcons;
    const TIconList toolbar2 = ToolbarIcons2;
    const TIconList direction = DirectionIcons;
    // The lists are deliberately not cleared first, so a build that appended to them would double
    // the entries and fail here.
    BuildToolbarIcons();
    BuildDirectionIcons();
    EXPECT_EQ(ToolbarIcons.Names, toolbar.Names);
    EXPECT_TRUE(ToolbarIcons.Icons == toolbar.Icons);
    EXPECT_EQ(ToolbarIcons2.Names, toolbar2.Names);
    EXPECT_TRUE(ToolbarIcons2.Icons == toolbar2.Icons);
    EXPECT_EQ(DirectionIcons.Names, direction.Names);
    EXPECT_TRUE(DirectionIcons.Icons == direction.Icons);
}

// Each list is searched on its own and yields an index, or a negative number when nothing matches.
// A list name may match just the start of the component name after "SB_", which is how "Print"
// serves SB_Print_dntr_ in the first list.
TEST_F(IconSets, ButtonsFindTheirIconsByComponentName)
{
    using namespace IconSetsTest;
    struct Case {
        const char *Component;
        const char *InToolbar;  // nullptr: no match
        const char *InToolbar2;
    };
    const Case cases[] = {
        {"SB_PrintPreview", "PrintPreview", "PrintPreview"}, // a later entry overrides "Print"
        {"SB_Print_dntr_", "Print", "Print_dntr_"},
        {"SB_ZoomToFit_dntr_", "ZoomToFit", "ZoomToFit_dntr_"},
        {"SB_ShowTrackHeights", "ShowTrackHeights", nullptr},
        {"SB_Lock", nullptr, nullptr},  // "*Lock" is taken by position only
        {"ZoomIn", nullptr, nullptr},   // no "SB_"
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Component);
        const QString component = QString::fromLatin1(c.Component);
        const int a = FindIconForComponent(ToolbarIcons, component);
        const int b = FindIconForComponent(ToolbarIcons2, component);
        // No match becomes an empty string on both sides, so a wrong match is reported by its name
        // instead of a bare index.
        EXPECT_EQ(a < 0 ? QString() : ToolbarIcons.Names[a], c.InToolbar ? QString::fromLatin1(c.InToolbar) : QString());
        EXPECT_EQ(b < 0 ? QString() : ToolbarIcons2.Names[b], c.InToolbar2 ? QString::fromLatin1(c.InToolbar2) : QString());
    }
    // Index 16 is the place of 3wArrowLeft in the list order checked above.
    EXPECT_EQ(FindIconForComponent(DirectionIcons, QStringLiteral("SB_3wArrowLeft")), 16);
}

TEST_F(IconSets, GlyphsForTheWindows)
{
    using namespace IconSetsTest;
    // The normal and disabled pictures come out of one QIcon, which picks between them by the
    // button's state.
    const QIcon undo = ToolbarButtonIcon(QStringLiteral("SB_Undo"), 24);
    ASSERT_FALSE(undo.isNull());
    const QImage normal = undo.pixmap(24, 24, QIcon::Normal).toImage();
    const QImage disabled = undo.pixmap(24, 24, QIcon::Disabled).toImage();
    EXPECT_NE(normal, disabled) << "the disabled look comes from the second list";
    EXPECT_TRUE(ToolbarButtonIcon(QStringLiteral("SB_Nothing"), 24).isNull());

    // Position 31 holds "*MousePtr", one of the entries that are fetched by position and not by
    // component name.
    const QImage status = ToolbarIconImage(31, 16);
    EXPECT_EQ(status.size(), QSize(16, 16));
    // The list has 49 icons, so 49 is the first index past its end; it yields a null image.
    EXPECT_TRUE(ToolbarIconImage(49, 16).isNull());

    const QImage glyph = DirectionButtonGlyph(QStringLiteral("ToRight"), 40);
    // A size of 40 leaves a 38-pixel glyph, and 38 is also the scale used in the pixel positions
    // below.
    ASSERT_EQ(glyph.size(), QSize(38, 38));
    EXPECT_EQ(glyph.pixel(37, 37), TestFace) << "the glyph is filled with the button face";
    // The marker's tip is (0.3, 0.8), at scale 38 (11.4, 30.4); the arrowhead widens below it.
    const QRgb tip = glyph.pixel(11, 34);
    EXPECT_GT(qRed(tip), 200);
    // The face has red 236 and would pass the red check too; its green of 233 is what tells it
    // from the marker's 32.
    EXPECT_LT(qGreen(tip), 100);
    EXPECT_TRUE(DirectionButtonGlyph(QStringLiteral("Nowhere"), 40).isNull());
}
