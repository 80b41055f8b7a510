// The plan drawing's order on the recording canvas (tunnels, figures under the track, the roadbed pass,
// bridges, selected pieces, figures above, markers), the plan view's paint order, the drawing flags of
// the settings, the roadbed textures and the grid.
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "foundation/numbers.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "layout/plan_draw_state.h"
#include "layout/plan_edit.h"
#include "mainwindow/plan_paint.h"
#include "platform/recording_canvas.h"
#include "tests/layout/railway_fixture.h"
#include "track/rail_draw_common.h"
#include "track/straight_rail.h"

namespace PlanPaintTest {

using RailwayTest::At;
using RailwayTest::H0Metrics;
using RailwayTest::TBoxFigure;

// A box figure that writes its tag where it lies, so that the recording shows when it was drawn.
class TTagFigure : public TBoxFigure {
public:
    // The box is 50 × 50 with its first corner at (x, 0). The tag has to be a lower-case letter,
    // since WhatDrew tells figures from piece labels by that.
    TTagFigure(char tag, double x) : TBoxFigure(x, 0, x + 50, 50) { Tag = tag; }
    void Draw(const TDrawContext &dc) const override
    {
        const TPoint p = dc.View.PlanToScreen(Corners[0]);
        dc.Canvas.TextOut(p.X, p.Y, QString(QLatin1Char(Tag)));
    }
    std::unique_ptr<TFigure> CreateCopy() const override
    {
        // The tag and the x of the first corner are enough to rebuild the box, because the
        // constructor fixes its y and size; CopyCommonInto then carries over what figures have in
        // common.
        auto copy = std::make_unique<TTagFigure>(Tag, Corners[0].X);
        CopyCommonInto(*copy);
        return copy;
    }
};

// Fixture for drawing tests on a recording canvas. It holds the roadbed textures and a view that
// uses them, starts each test from reset settings with the grid off, and lays straights in slots
// 1000 mm apart so that a recorded x tells which piece was drawn.
class TPlanPaintTest : public RailwayTest::TRailwayTest {
protected:
    TNoiseBitmaps Noise;
    TPlanView PaintView;

    void SetUp() override
    {
        TRailwayTest::SetUp();
        ResetSettings();
        Settings.ShowGrid = false;
        MakeNoiseBitmaps(Noise);
        // The textures have to be made before their brushes are taken for the view.
        PaintView.Brushes = Noise.Brushes();
        PaintView.LibrarySleeperWidth = 30;
    }
    void TearDown() override
    {
        ResetSettings();
        TRailwayTest::TearDown();
    }

    // Adds a straight of 100 mm at x = 1000 × slot named by `name`.
    TRail *AddPiece(const QString &name, int slot, uint8_t structure)
    {
        auto piece = std::make_unique<TStraightRail>(name, "1", H0Metrics(), At(1000.0 * slot, 300, 0), 100, false);
        // Values above 2 are not passed to SetBridgeTunnel; the raw byte is written into the first
        // joint afterwards, so a value such as 7 gets into the plan just as a damaged file would
        // bring it.
        piece->SetBridgeTunnel(structure <= 2 ? structure : 0);
        piece->Joints[0].Structure = structure;
        const int32_t index = Plan->AddRail(std::move(piece));
        return Plan->GetRail(index);
    }
};

// Names what a recorded call drew: a figure by its tag, a marker dart by its colours, otherwise the
// piece whose 1000 mm slot holds the call, with "/bed" for a roadbed band.
QString WhatDrew(const TCanvasCall &call, const std::map<int, QString> &places)
{
    // The pieces' names start with a capital, so a single lower-case letter can only be a figure's
    // tag. Figures and markers are tested first because the slot lookup below would give a dart to
    // the piece it sits on.
    if (call.Primitive == TCanvasPrimitive::Text && call.Text.size() == 1 && call.Text[0].isLower())
        return call.Text;
    if (call.Primitive == TCanvasPrimitive::Polygon && call.Pen.Color == clGray && call.Brush.Style() == bsClear)
        return QStringLiteral("marker");
    if (call.Primitive == TCanvasPrimitive::Polygon && call.Brush.Color() == clRed && call.Pen.Color == clBlack)
        return QStringLiteral("current");
    int x = call.Rect.Left;
    if (!call.Points.empty())
        x = call.Points[0].X;
    // The 300 added allow for parts reaching left of a piece's start: x from 700 to 1699 falls in
    // slot 1, so 1985 belongs to the piece at 2000. A slot without a name gives "?", which no
    // expected order contains.
    const auto it = places.find((x + 300) / 1000);
    if (it == places.end())
        return QStringLiteral("?");
    return it->second + (call.Brush.Bitmap() ? QStringLiteral("/bed") : QString());
}

// The order of what was drawn, with repeats of the same thing run together.
QStringList DrawOrder(const TRecordingCanvas &canvas, const std::map<int, QString> &places)
{
    QStringList order;
    for (const TCanvasCall &call : canvas.Calls()) {
        const QString what = WhatDrew(call, places);
        // Just neighbouring repeats are merged. A piece drawn again after something else appears a
        // second time, which is what shows the separate passes.
        if (order.isEmpty() || order.back() != what)
            order.push_back(what);
    }
    return order;
}

TEST_F(TPlanPaintTest, PassesFollowTheOrderThePlanPreferencesGive)
{
    struct Case {
        bool TunnelsAtBottom;
        bool BridgesOnTop;
        QStringList Expected;
    };
    const QStringList markers{QStringLiteral("marker"), QStringLiteral("current")};
    // With both preferences off, the roadbeds of the tunnel and ground pieces come in one pass
    // before their rails, and the bridge follows. With tunnels at the bottom, the tunnel is
    // finished, bed and rails, before the figure under the track; with bridges on top, the bridge
    // moves behind the figure above. The selected piece, the selected figure and the markers end
    // the order in each case.
    const Case cases[] = {
        {false, false, QStringList{"u", "T/bed", "G1/bed", "G2/bed", "T", "G1", "G2", "B", "a", "S/bed", "S", "s"} + markers},
        {true, false, QStringList{"T/bed", "T", "u", "G1/bed", "G2/bed", "G1", "G2", "B", "a", "S/bed", "S", "s"} + markers},
        {false, true, QStringList{"u", "T/bed", "G1/bed", "G2/bed", "T", "G1", "G2", "a", "B", "S/bed", "S", "s"} + markers},
    };
    // The selected piece keeps its own roadbed (it is drawn with the full flags). Plan order differs from
    // drawing order on purpose; G2's structure byte 7 (a damaged file) draws it
    // on the ground, and H lies on a hidden layer.
    AddPiece("S", 1, 0)->SetSelected(true);
    AddPiece("B", 2, 2);
    AddPiece("G1", 3, 0);
    AddPiece("T", 4, 1);
    AddPiece("G2", 5, 7);
    AddPiece("H", 6, 0)->SetLayer(1);
    HideLayers({1});
    Plan->AddFigure(std::make_unique<TTagFigure>('u', 7000), true);
    Plan->AddFigure(std::make_unique<TTagFigure>('a', 7100), true);
    auto selected = std::make_unique<TTagFigure>('s', 7200);
    selected->SetSelected(true);
    Plan->AddFigure(std::move(selected), true);
    // The track lies between figure 0 and figure 1, so u is drawn under it and a and s over it.
    Plan->SetTrackLayerIndex(1);
    Plan->SetCurrentFreePointIndex(0);
    Settings.ShowRoadbed = true;
    // The flags are worked out from the settings at this moment, so ShowRoadbed has to be on
    // before this call.
    Plan->SetDrawFlags(GetDrawFlags(Settings));
    const std::map<int, QString> places{{1, "S"}, {2, "B"}, {3, "G1"}, {4, "T"}, {5, "G2"}, {6, "H"}};

    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "tunnels at bottom " << c.TunnelsAtBottom << ", bridges on top "
                                        << c.BridgesOnTop);
        TDefPrefsRec prefs = Plan->Preferences();
        prefs.TunnelsAlwaysAtBottom = c.TunnelsAtBottom;
        prefs.BridgesAlwaysOnTop = c.BridgesOnTop;
        Plan->SetPreferences(prefs);
        TRecordingCanvas canvas(8000, 1000);
        Plan->Draw(canvas, PaintView, true, true, TPlanDrawState{});
        // The selected figure is drawn twice: in its place and again on top; the first is among the
        // figures over the track.
        QStringList order = DrawOrder(canvas, places);
        const qsizetype firstS = order.indexOf(QStringLiteral("s"));
        // One entry is dropped just when there are two; a third would stay and fail the
        // comparison.
        if (firstS >= 0 && order.count(QStringLiteral("s")) == 2)
            order.removeAt(firstS);
        EXPECT_EQ(order, c.Expected) << canvas.Dump().toStdString();
        for (const TCanvasCall &call : canvas.Calls()) {
            if (WhatDrew(call, places) == QStringLiteral("S") && call.Primitive == TCanvasPrimitive::Line) {
                EXPECT_EQ(call.Pen.Color, clRed) << "a selected piece is drawn in red";
            }
        }
    }
}

TEST_F(TPlanPaintTest, HiddenPiecesGetNoMarkerButTheCurrentEndIsAlwaysRed)
{
    AddPiece("V", 1, 0);
    AddPiece("H", 2, 0)->SetLayer(1);
    HideLayers({1});
    Plan->SetDrawFlags(GetDrawFlags(Settings));
    // With end 0 current, V's other end is the one grey dart. With end 2 current, H's first end
    // shows red though H is hidden, and both of V's stay grey. With −1 there is no current end,
    // which leaves V's two in grey.
    struct Case {
        int32_t Current;
        int Grey;
        bool RedOnHidden;
    };
    // Free-end list: V's two ends, then H's two.
    for (const Case &c : {Case{0, 1, false}, Case{2, 2, true}, Case{-1, 2, false}}) {
        SCOPED_TRACE(c.Current);
        Plan->SetCurrentFreePointIndex(c.Current);
        TRecordingCanvas canvas(3000, 1000);
        Plan->DrawFreePointMarkers(TDrawContext{canvas, PaintView, Plan->DrawFlags()}, false);
        int grey = 0;
        bool redOnHidden = false;
        for (const TCanvasCall &call : canvas.CallsOf(TCanvasPrimitive::Polygon)) {
            EXPECT_LT(call.Points[0].X, 2500);
            // V lies at 1000 to 1100 and H at 2000 to 2100, so 1500 parts the two.
            if (call.Brush.Color() == clRed && call.Brush.Style() == bsSolid)
                redOnHidden = call.Points[0].X > 1500;
            else
                ++grey;
        }
        EXPECT_EQ(grey, c.Grey);
        EXPECT_EQ(redOnHidden, c.RedOnHidden);
    }
}

TEST_F(TPlanPaintTest, SnapPairsShowWhichEndsWouldJoin)
{
    TRail *a = AddPiece("A", 1, 0);
    TRail *b = AddPiece("B", 2, 0);
    // The list is flat: entries 2k and 2k + 1 make pair k. In the chosen pair the first end is red
    // and the second lime, in the other both are yellow, so choosing 1 swaps the two halves of the
    // fills.
    const TJunctionPoints pairs{a->Joints[1], b->Joints[0], a->Joints[0], b->Joints[1]};
    struct Case {
        int32_t Chosen;
        std::vector<TColor> Fills;
    };
    for (const Case &c : {Case{0, {clRed, clLime, clYellow, clYellow}}, Case{1, {clYellow, clYellow, clRed, clLime}}}) {
        SCOPED_TRACE(c.Chosen);
        TRecordingCanvas canvas(3000, 1000);
        Plan->DrawSelectedEnds(TDrawContext{canvas, PaintView, 0}, pairs, c.Chosen, false);
        std::vector<TColor> fills;
        for (const TCanvasCall &call : canvas.CallsOf(TCanvasPrimitive::Polygon))
            fills.push_back(call.Brush.Color());
        EXPECT_EQ(fills, c.Fills);
    }
}

TEST_F(TPlanPaintTest, TrainModeDrawsGreyEndCrossesInsteadOfDarts)
{
    AddPiece("A", 1, 0);
    auto road = std::make_unique<TStraightRail>("R", "1", H0Metrics(), At(2000, 300, 0), 100, false);
    road->Metrics.IsPath = 1;
    Plan->AddRail(std::move(road));
    // Rails, joints and labels are switched off so that the end crosses are the grey lines left to
    // count.
    Plan->SetDrawFlags(GetDrawFlags(Settings) | TDrawFlag::NoRails | TDrawFlag::NoJoints | TDrawFlag::NoLabel);
    TPlanDrawState state;
    state.TrainMode = true;
    TRecordingCanvas canvas(3000, 1000);
    Plan->Draw(canvas, PaintView, true, true, state);
    int crossLines = 0;
    for (const TCanvasCall &call : canvas.Calls()) {
        EXPECT_NE(call.Primitive, TCanvasPrimitive::Polygon) << "no dart in train mode: " << call.ToString().toStdString();
        if (call.Primitive == TCanvasPrimitive::Line && call.Pen.Color == clGray) {
            EXPECT_LT(call.Points[0].X, 1500) << "a road piece gets no end cross";
            ++crossLines;
        }
    }
    EXPECT_EQ(crossLines, 4) << "two lines at each of the track piece's two free ends";
}

TEST_F(TPlanPaintTest, PiecesAndFiguresOffThePictureAreSkipped)
{
    AddPiece("A", 1, 0);
    // Slot 40 starts at x = 40000, far beyond the canvas of 2000 pixels, while the figure n at
    // 1300 is inside it and must be drawn whether or not clipping is on.
    AddPiece("F", 40, 0);
    Plan->AddFigure(std::make_unique<TTagFigure>('f', 40000), true);
    Plan->AddFigure(std::make_unique<TTagFigure>('n', 1300), true);
    Plan->SetDrawFlags(GetDrawFlags(Settings));
    struct Case {
        bool Clip;
        bool FarDrawn;
    };
    for (const Case &c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.Clip);
        TRecordingCanvas canvas(2000, 1000);
        Plan->Draw(canvas, PaintView, false, c.Clip, TPlanDrawState{});
        bool far = false;
        bool near = false;
        for (const TCanvasCall &call : canvas.Calls()) {
            const int x = call.Points.empty() ? call.Rect.Left : call.Points[0].X;
            far = far || x > 30000;
            near = near || call.Text == QStringLiteral("n");
        }
        EXPECT_EQ(far, c.FarDrawn);
        EXPECT_TRUE(near);
    }
}

TEST(GetDrawFlags, EachSettingSetsItsBit)
{
    struct Case {
        const char *Name;
        void (*Change)(TSettingsRec &);
        // Bits that must be set and bits that must be clear after the change; 0 checks nothing in
        // that direction. Sleepers depend on two settings: with the rails off their bit stays
        // clear.
        int32_t Set;
        int32_t Cleared;
    };
    const Case cases[] = {
        {"rails off", [](TSettingsRec &s) { s.ShowRails = false; }, TDrawFlag::NoRails, 0},
        {"separators off", [](TSettingsRec &s) { s.ShowSeparators = false; }, TDrawFlag::NoJoints, 0},
        {"labels off", [](TSettingsRec &s) { s.ShowLabels = false; }, TDrawFlag::NoLabel, 0},
        {"sleepers on", [](TSettingsRec &s) { s.ShowSleepers = true; }, TDrawFlag::Sleepers, 0},
        {"sleepers on, rails off",
         [](TSettingsRec &s) {
             s.ShowSleepers = true;
             s.ShowRails = false;
         },
         TDrawFlag::NoRails, TDrawFlag::Sleepers},
        {"roadbed on", [](TSettingsRec &s) { s.ShowRoadbed = true; }, TDrawFlag::Roadbed, 0},
        {"outlines on", [](TSettingsRec &s) { s.ShowBorders = true; }, 0, TDrawFlag::NoOutline},
        {"accessories off", [](TSettingsRec &s) { s.ShowAccessories = false; }, TDrawFlag::NoAccessories, 0},
        {"centres on", [](TSettingsRec &s) { s.ShowCenters = true; }, TDrawFlag::CenterLine, 0},
    };
    TSettingsRec defaults;
    // Borders start off so that turning them on is a real change; the base then carries NoOutline
    // for that case to remove.
    defaults.ShowBorders = false;
    const int32_t base = GetDrawFlags(defaults);
    EXPECT_EQ(base, 0x80 | 0x400 | 0x800 | TDrawFlag::NoOutline);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TSettingsRec s = defaults;
        c.Change(s);
        const int32_t flags = GetDrawFlags(s);
        EXPECT_EQ(flags & c.Set, c.Set);
        EXPECT_EQ(flags & c.Cleared, 0);
        // 0xC80 is 0x80 | 0x400 | 0x800, the part of the base that no change in the table may take
        // away.
        EXPECT_EQ(flags & 0xC80, 0xC80) << "always set";
    }
}

TEST(MakeNoiseBitmaps, GreysInTheirRangesWithWhiteBetweenTheCheckers)
{
    TNoiseBitmaps a;
    TNoiseBitmaps b;
    MakeNoiseBitmaps(a, 7);
    MakeNoiseBitmaps(b, 7);
    ASSERT_EQ(a.Noise.size(), QSize(32, 32));
    ASSERT_EQ(a.CheckerNoise.size(), QSize(32, 32));
    EXPECT_EQ(a.Noise, b.Noise) << "the same seed gives the same texture";
    std::set<int> greys;
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y) {
            const QRgb n = a.Noise.pixel(x, y);
            EXPECT_TRUE(qRed(n) == qGreen(n) && qGreen(n) == qBlue(n));
            // The upper bounds are exclusive: 170 to 249 for the plain noise and 190 to 249 for
            // the grey squares of the checkers, those where x + y is even.
            EXPECT_GE(qRed(n), 170);
            EXPECT_LT(qRed(n), 250);
            greys.insert(qRed(n));
            const QRgb c = a.CheckerNoise.pixel(x, y);
            if ((x + y) % 2 == 0) {
                EXPECT_GE(qRed(c), 190);
                EXPECT_LT(qRed(c), 250);
            } else {
                EXPECT_EQ(c, qRgb(255, 255, 255));
            }
        }
    // There are 80 possible greys for 1024 pixels, so more than 40 different ones show a spread
    // without depending on exact values.
    EXPECT_GT(greys.size(), 40u) << "noise, not a flat grey";
}

// Vertical grid lines of one paint: x positions and pen colour and width.
std::vector<std::tuple<int, TColor, int>> VerticalGridLines(const TRecordingCanvas &canvas)
{
    std::vector<std::tuple<int, TColor, int>> lines;
    for (const TCanvasCall &call : canvas.CallsOf(TCanvasPrimitive::Line))
        if (call.Points[0].X == call.Points[1].X)
            lines.emplace_back(call.Points[0].X, call.Pen.Color, call.Pen.Width);
    return lines;
}

TEST_F(TPlanPaintTest, GridLinesFallOnTheStepWithTheAxisDarker)
{
    Settings.GridStep = 100;
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    Settings.GridColor2D = 0x30C8DC;
    // 0xDC less 50 is 0xAA and 0xC8 less 50 is 0x96; 0x30 is 48, less than 50, and so becomes 0.
    const TColor axis = 0x0096AA; // each channel 50 lower, red (low byte) stopping at 0
    struct Case {
        double Zoom;
        bool Printer;
        std::vector<std::tuple<int, TColor, int>> Expected;
    };
    // A line lands at (plan x + 50) × zoom: at zoom 1 the axis falls on 50 and the next two steps
    // on 150 and 250, at zoom 2 the lines are at 100 and 300. A line right at the width of 300 is
    // still drawn. On the printer the axis is black and wider at the higher zooms, the other line
    // grey and one pixel wide, and the grid colour is not used.
    const Case cases[] = {
        {1.0, false, {{50, axis, 1}, {150, 0x30C8DC, 1}, {250, 0x30C8DC, 1}}},
        {2.0, true, {{100, clBlack, 2}, {300, clGray, 1}}},
        {3.0, true, {{150, clBlack, 3}}},
        {6.0, true, {{300, clBlack, 4}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Zoom);
        TPlanView view;
        view.OffsetX = 50;
        view.Zoom = c.Zoom;
        TRecordingCanvas canvas(300, 200);
        // A colour that none of the expected lines has, so a pen left changed would show.
        canvas.Pen.Color = clFuchsia;
        DrawGrid(canvas, view, 300, 200, c.Printer);
        EXPECT_EQ(VerticalGridLines(canvas), c.Expected);
        EXPECT_EQ(canvas.Pen.Color, clFuchsia) << "pen colour restored";
    }
}

TEST_F(TPlanPaintTest, DottedGridSetsPixelsWithNeighboursByZoomAndDevice)
{
    Settings.GridStep = 100;
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    Settings.GridDots = true;
    struct Case {
        double Zoom;
        bool Printer;
        TColor Right; // the pixel right of a dot
        TColor Diagonal;
    };
    // On the screen at zoom 1 a dot has a silver pixel at its right and nothing on the diagonal;
    // at zoom 0.5 both neighbours stay white, and on the printer both are black like the dot
    // itself.
    const Case cases[] = {{1.0, false, clSilver, clWhite}, {0.5, false, clWhite, clWhite}, {1.0, true, clBlack, clBlack}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Zoom << (c.Printer ? " printer" : " screen"));
        TPlanView view;
        view.Zoom = c.Zoom;
        TRecordingCanvas canvas(400, 400);
        DrawGrid(canvas, view, 400, 400, c.Printer);
        EXPECT_TRUE(canvas.CallsOf(TCanvasPrimitive::Line).empty());
        const int at = DRound(100 * c.Zoom);
        EXPECT_EQ(canvas.Pixel(at, at), clBlack);
        EXPECT_EQ(canvas.Pixel(at + 1, at), c.Right);
        EXPECT_EQ(canvas.Pixel(at + 1, at + 1), c.Diagonal);
    }
}

TEST_F(TPlanPaintTest, PaintOrderPutsTheGridAndASelectedBaseboardWithItsDimensionsWhereTheSettingsSay)
{
    AddPiece("A", 0, 0);
    Plan->SetDrawFlags(GetDrawFlags(Settings));
    {
        TPlanEdit edit(*Plan);
        edit.Baseboard().SetPoints({{-100, 0}, {400, 0}, {400, 400}, {-100, 400}});
        edit.Keep();
    }
    Settings.ShowGrid = true;
    Settings.GridStep = 500;
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    struct Case {
        bool GridOnTop;
        bool BaseboardSelected;
    };
    for (const Case &c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << c.GridOnTop << c.BaseboardSelected);
        Settings.GridAlwaysOnTop = c.GridOnTop;
        Plan->SelectBaseboard(c.BaseboardSelected);
        TRecordingCanvas canvas(1000, 600);
        TPlanPaintState state;
        state.ShowArea = true;
        PaintPlanView(canvas, PaintView, *Plan, state, 1000, 600);
        // The first rail is the reference: each other item counts as over or under the plan by
        // whether its index is greater or smaller. Of the outline and the dimensions the first
        // call is taken, but of the grid the last, so a grid under the plan has to be complete
        // before the first rail.
        int firstRail = -1, grid = -1, board = -1, dimensions = -1;
        for (int i = 0; i < int(canvas.Calls().size()); ++i) {
            const TCanvasCall &call = canvas.Calls()[size_t(i)];
            if (call.Primitive == TCanvasPrimitive::Text && call.Text.endsWith(QStringLiteral(" mm")) && dimensions < 0)
                dimensions = i;
            if (call.Primitive == TCanvasPrimitive::Line && call.Pen.Color == clBlack && firstRail < 0)
                firstRail = i;
            // Leaving out black and red keeps the rails and a selected outline from counting as
            // grid. An unselected outline is blue and is counted here too, which agrees with the
            // result, as it lies under the rails like the grid.
            if (call.Primitive == TCanvasPrimitive::Line && call.Pen.Color != clBlack && call.Pen.Color != clRed)
                grid = i;
            if (call.Primitive == TCanvasPrimitive::Line && call.Pen.Width == 3 && board < 0)
                board = i;
        }
        ASSERT_GE(firstRail, 0);
        EXPECT_EQ(grid > firstRail, c.GridOnTop);
        EXPECT_EQ(board > firstRail, c.BaseboardSelected);
        // The dimensions go with the outline: under the plan, or over it with a selected baseboard.
        ASSERT_GE(dimensions, 0);
        EXPECT_EQ(dimensions > firstRail, c.BaseboardSelected);
        EXPECT_EQ(canvas.Calls()[size_t(board)].Pen.Color, c.BaseboardSelected ? clRed : clBlue);
    }
}

// Over the plan: the preview sheet's printable area, then the rotation mark, and the page grid last.
TEST_F(TPlanPaintTest, TheRotationMarkLiesBetweenThePreviewSheetAndThePageGrid)
{
    AddPiece("A", 0, 0);
    TPlanPaintState state;
    state.Print.Preview = true;
    state.Print.Metrics.PreviewScaleX = state.Print.Metrics.PreviewScaleY = 10;
    state.Print.Metrics.PrintableLeft = state.Print.Metrics.PrintableTop = 100;
    state.Print.Metrics.PrintableRight = 5000;
    state.Print.Metrics.PrintableBottom = 4000;
    state.RotationCentre = TCoord{250.3, 180.7};
    state.RotationRadius = 6;
    state.Print.Pages = true;
    state.Print.Grid.Valid = true;
    state.Print.Grid.SheetWidthMm = 200;
    state.Print.Grid.SheetHeightMm = 287;
    state.Print.Grid.Columns = state.Print.Grid.Rows = 1;
    TRecordingCanvas canvas(800, 600);
    PaintPlanView(canvas, PaintView, *Plan, state, 800, 600);
    int printable = -1, mark = -1, pageMark = -1;
    for (int i = 0; i < int(canvas.Calls().size()); ++i) {
        const TCanvasCall &call = canvas.Calls()[size_t(i)];
        // Both the rotation mark and the page grid draw ellipses, so the black pen tells the mark
        // apart; the last match of each kind is kept.
        if (call.Primitive == TCanvasPrimitive::Rectangle && call.Pen.Color == PreviewInkColor)
            printable = i;
        else if (call.Primitive == TCanvasPrimitive::Ellipse && call.Pen.Color == clBlack)
            mark = i;
        else if (call.Primitive == TCanvasPrimitive::Ellipse)
            pageMark = i;
    }
    ASSERT_GE(printable, 0);
    ASSERT_GE(mark, 0);
    ASSERT_GE(pageMark, 0);
    EXPECT_LT(printable, mark);
    EXPECT_LT(mark, pageMark);
    // The centre rounds to (250, 181); radius 6 gives 244 and 175, and the right and bottom edges
    // are one past the last pixel: 250 + 6 + 1 = 257 and 181 + 6 + 1 = 188.
    EXPECT_EQ(canvas.Calls()[size_t(mark)].Rect, (TRect{244, 175, 257, 188}));
}

// A piece's label is as high as its gauge less 2 mm (plus 3 mm with the rails hidden) in pixels, scaled by
// the label-size setting; pieces of two gauges each get their own size.
TEST_F(TPlanPaintTest, LabelsAreSizedByTheirOwnGaugeAndTheLabelSizeSetting)
{
    auto wide = std::make_unique<TStraightRail>("Wide", "1", H0Metrics(16.5), At(0, 300, 0), 200, false);
    auto narrow = std::make_unique<TStraightRail>("Narrow", "2", H0Metrics(9), At(1000, 300, 0), 200, false);
    Plan->AddRail(std::move(wide));
    Plan->AddRail(std::move(narrow));
    PaintView.Zoom = 2;
    struct Case {
        int32_t Percent;
        bool RailsShown;
        int32_t Wide, Narrow; // character heights, pixels
    };
    // At zoom 2 the wide label is (16.5 − 2) × 2 = 29 and the narrow one (9 − 2) × 2 = 14. At 300
    // per cent these become 87 and 42, at 75 per cent 21.75 and 10.5, giving 22 and 10. With the
    // rails hidden the height is the gauge plus 3: 19.5 × 2 = 39 and 12 × 2 = 24.
    for (const Case &c : {Case{100, true, 29, 14}, Case{300, true, 87, 42}, Case{75, true, 22, 10},
                          Case{100, false, 39, 24}}) {
        SCOPED_TRACE(testing::Message() << c.Percent << " " << c.RailsShown);
        Settings.FontPercent = c.Percent;
        Settings.ShowRails = c.RailsShown;
        Settings.ShowLabels = true;
        // The flags have to be worked out anew in each case, since ShowRails changes them.
        Plan->SetDrawFlags(GetDrawFlags(Settings));
        TRecordingCanvas canvas(3000, 1000);
        PaintPlanView(canvas, PaintView, *Plan, TPlanPaintState{}, 3000, 1000);
        std::map<QString, int32_t> heights;
        for (const TCanvasCall &call : canvas.Calls())
            if (call.Primitive == TCanvasPrimitive::Text || call.Primitive == TCanvasPrimitive::TextBox)
                heights[call.Text] = call.Font.Height;
        ASSERT_TRUE(heights.count(QStringLiteral("Wide")) && heights.count(QStringLiteral("Narrow")));
        // Font heights are negative here, the convention for a character height rather than a line
        // height.
        EXPECT_EQ(heights[QStringLiteral("Wide")], -c.Wide);
        EXPECT_EQ(heights[QStringLiteral("Narrow")], -c.Narrow);
    }
}

TEST_F(TPlanPaintTest, NothingIsPaintedWhileAPlanOpens)
{
    AddPiece("A", 0, 0);
    TPlanPaintState state;
    // The plan holds a piece, so the empty recording comes from this flag and not from an empty
    // plan.
    state.OpenInProgress = true;
    TRecordingCanvas canvas(500, 500);
    PaintPlanView(canvas, PaintView, *Plan, state, 500, 500);
    EXPECT_TRUE(canvas.Calls().empty());
}

} // namespace PlanPaintTest
