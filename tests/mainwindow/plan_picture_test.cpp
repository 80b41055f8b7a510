// The kept picture of the plan view (a moved selection repaints over it and gives the full picture), the
// detail rule's picture against the full drawing, and the plan view widget showing a fixture plan.
#include <algorithm>
#include <cmath>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "foundation/settings_rec.h"
#include "mainwindow/plan_paint.h"
#include "mainwindow/plan_picture.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "platform/painter_canvas.h"
#include "platform/recording_canvas.h"
#include "switchwork/curved_arrow_rail.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/turntable_rail.h"
#include "tests/layout/railway_fixture.h"
#include "tests/test_support.h"
#include "track/curved_rail.h"
#include "track/rail_draw_common.h"
#include "track/straight_rail.h"

namespace PlanPictureTest {

using RailwayTest::At;
using RailwayTest::H0Metrics;

TRailMetrics FixtureMetrics()
{
    TRailMetrics m = H0Metrics();
    m.SleeperHeight = 1.5;
    m.ScaleName = QStringLiteral("H0");
    return m;
}

// The joint leaving a piece in the travel direction (a turnout's straight end).
TJunctionPoint ExitJoint(const TRail &piece, double travel)
{
    TJunctionPoint best = piece.Joints.back();
    double bestTurn = 360;
    for (size_t k = 1; k < piece.Joints.size(); ++k) {
        const double turn = std::abs(std::remainder(piece.Joints[k].Direction - travel, 360.0));
        if (turn < bestTurn) {
            bestTurn = turn;
            best = piece.Joints[k];
        }
    }
    best.Owner = nullptr;
    best.Neighbour = nullptr;
    return best;
}

class TPlanPictureTest : public RailwayTest::TRailwayTest {
protected:
    TNoiseBitmaps Noise;

    void SetUp() override
    {
        TRailwayTest::SetUp();
        ResetSettings();
        Settings.ShowGrid = false;
        Settings.ShowSleepers = true;
        Settings.ShowRoadbed = true;
        MakeNoiseBitmaps(Noise);
    }
    void TearDown() override
    {
        ResetSettings();
        TRailwayTest::TearDown();
    }

    // Appends a piece made at the running end and moves the end on.
    template <typename Make>
    void Lay(TJunctionPoint &at, Make make)
    {
        std::unique_ptr<TRail> piece = make(at);
        const double travel = at.Direction;
        at = ExitJoint(*piece, travel);
        Plan->AddRail(std::move(piece));
    }

    // An oval of straights and curves with a turnout into a siding ending at a turntable and a curved
    // turnout on the far side; with a grid of copies side by side for a plan many metres wide.
    void MakeFixturePlan(int columns = 1, int rows = 1)
    {
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                AddFixtureTracks(column * 3000.0, row * 2200.0);
        Plan->ReconnectAll(false);
        Plan->SetDrawFlags(GetDrawFlags(Settings));
    }
    void AddFixtureTracks(double x, double y)
    {
        const TRailMetrics m = FixtureMetrics();
        const int32_t first = Plan->RailCount();
        TJunctionPoint at = At(x, y, 0);
        const auto straight = [&](const TJunctionPoint &p) {
            return std::make_unique<TStraightRail>("G231", "2231", m, p, 230.9, false);
        };
        const auto curve = [&](const TJunctionPoint &p) {
            return std::make_unique<TCurvedRail>("R2", "2221", m, p, 437.5, 30, 1, false);
        };
        Lay(at, straight);
        Lay(at, [&](const TJunctionPoint &p) {
            return std::make_unique<TStraightArrowRail>("WL", "2262", m, p, 2, 230.9, 437.5, 30, 0, 0, 0, false);
        });
        Lay(at, straight);
        for (int i = 0; i < 6; ++i)
            Lay(at, curve);
        Lay(at, straight);
        Lay(at, [&](const TJunctionPoint &p) {
            return std::make_unique<TCurvedArrowRail>("BWR", "2271", m, p, 2, 0, 437.5, 650, 30, 30, 0, 0, 1, 1, false);
        });
        Lay(at, straight);
        for (int i = 0; i < 5; ++i)
            Lay(at, curve);
        // The siding off the first turnout's diverging end.
        const TRail &turnout = Plan->ReadRail(first + 1);
        TJunctionPoint siding = turnout.Joints.back();
        for (const TJunctionPoint &j : turnout.Joints)
            if (std::abs(std::remainder(j.Direction - 0, 360.0)) > 1 && &j != &turnout.Joints[0])
                siding = j;
        siding.Owner = nullptr;
        siding.Neighbour = nullptr;
        Lay(siding, straight);
        Lay(siding, straight);
        // A turntable of 24 positions at the siding's end.
        Lay(siding, [&](const TJunctionPoint &p) {
            return std::make_unique<TTurntableRail>("DS", "7286", m, p, 300, 340, 10, 24, TIntArray{}, true, false);
        });
    }

    // The view that shows the whole plan in width × height pixels with a margin.
    TPlanView FitView(int width, int height) const
    {
        float minX = 0, maxX = 0, minY = 0, maxY = 0;
        Plan->GetExtents(minX, maxX, minY, maxY, true, false);
        TPlanView view;
        view.Zoom = 0.95 * std::min(width / double(maxX - minX), height / double(maxY - minY));
        view.OffsetX = int32_t(std::lround(width / view.Zoom / 2 - (minX + maxX) / 2));
        view.OffsetY = int32_t(std::lround(height / view.Zoom / 2 - (minY + maxY) / 2));
        view.Brushes = Noise.Brushes();
        view.LibrarySleeperWidth = 30;
        return view;
    }

    QImage PaintWhole(const TPlanView &view, QSize size) const
    {
        QImage image(size, QImage::Format_RGB32);
        TPainterCanvas canvas(&image);
        PaintPlanView(canvas, view, *Plan, TPlanPaintState{}, size.width(), size.height());
        return image;
    }
};

double DifferingShare(const QImage &a, const QImage &b)
{
    int64_t differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return double(differing) / (double(a.width()) * a.height());
}

TEST_F(TPlanPictureTest, AMovedSelectionRepaintsOverTheKeptPictureAsAFullPaintWould)
{
    MakeFixturePlan();
    const QSize size(640, 360);
    TPlanView view = FitView(size.width(), size.height());
    Plan->SetRailSelected(3, true);
    TCachedPlanPicture cache;
    QImage frame(size, QImage::Format_RGB32);
    EXPECT_TRUE(cache.Paint(frame, view, *Plan, TPlanPaintState{}));
    EXPECT_EQ(DifferingShare(frame, PaintWhole(view, size)), 0.0) << "the two layers make the whole picture";

    Plan->GetRail(3)->MoveBy(40, 25);
    EXPECT_FALSE(cache.Paint(frame, view, *Plan, TPlanPaintState{})) << "the settled picture is kept";
    EXPECT_EQ(DifferingShare(frame, PaintWhole(view, size)), 0.0);
    // Painted onto a device through its painter (as the view widget does), the kept picture gives the same.
    QImage device(size, QImage::Format_RGB32);
    device.fill(Qt::magenta);
    {
        QPainter painter(&device);
        EXPECT_FALSE(cache.PaintOnto(painter, size, view, *Plan, TPlanPaintState{}));
        // The painter is left as it was for what the caller draws over the plan.
        EXPECT_TRUE(painter.transform().isIdentity());
        EXPECT_FALSE(painter.hasClipping());
    }
    EXPECT_EQ(DifferingShare(device, frame), 0.0);

    view.Zoom *= 1.5;
    EXPECT_TRUE(cache.Paint(frame, view, *Plan, TPlanPaintState{})) << "another view draws anew";
    cache.Invalidate();
    EXPECT_TRUE(cache.Paint(frame, view, *Plan, TPlanPaintState{}));
}

TEST_F(TPlanPictureTest, DetailRulePictureDiffersFromTheFullDrawingInFewPixels)
{
    // Nine fixture plans side by side, about 9 × 6 m: at 960 pixels wide the sleepers fall closer than two
    // pixels and the arcs' chords are shorter than one.
    MakeFixturePlan(3, 3);
    for (const QSize size : {QSize(960, 540)}) {
        SCOPED_TRACE(size.width());
        TPlanView view = FitView(size.width(), size.height());
        view.DetailRule = false;
        const QImage full = PaintWhole(view, size);
        view.DetailRule = true;
        const QImage ruled = PaintWhole(view, size);
        EXPECT_LT(DifferingShare(full, ruled), 0.01);
        EXPECT_GT(DifferingShare(full, PaintWhole(TPlanView{}, size)), 0.01) << "the fixture shows in the picture";
    }
}

TEST_F(TPlanPictureTest, JointHeightLabelsAndFreeEndMarkersAtTheViewsEdgesShowAsWithoutClipping)
{
    // Labels and markers left out outside the view must include every one that reaches into it, however
    // little: the views put a linked joint and a free end on, just inside and just outside each edge,
    // at a zoom where the labels are written and at one where they are boxes only.
    MakeFixturePlan();
    for (int32_t i = 0; i < Plan->RailCount(); ++i)
        Plan->GetRail(i)->SetAllHeights(12.5 + 40.5 * (i % 3));
    Plan->SetRailSelected(2, true);
    TPlanDrawState state;
    state.ShowTrackHeights = true;
    const QSize size(160, 120);
    TJunctionPoints ends;
    Plan->GetFreeEnds(TFreeEndFilter::All, ends);
    ASSERT_GE(ends.size(), 2u);
    // A free end other than the current one, whose marker is drawn wherever it is.
    const TJunctionPoint &freeEnd = ends[Plan->CurrentFreePoint() == 0 ? 1 : 0];
    for (const TJunctionPoint &joint : {Plan->ReadRail(5).Joints.front(), freeEnd}) {
        for (const double zoom : {2.0, 0.25}) {
            for (const int dx : {-30, -8, -2, 0, 3, 9, 31}) {
                for (const QPoint edge : {QPoint(0, size.height() / 2), QPoint(size.width(), size.height() / 2),
                                          QPoint(size.width() / 2, 0), QPoint(size.width() / 2, size.height())}) {
                    SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", joint " << dx << " px from the edge at "
                                                    << edge.x() << ", " << edge.y());
                    TPlanView view;
                    view.Zoom = zoom;
                    view.Brushes = Noise.Brushes();
                    view.LibrarySleeperWidth = 30;
                    const QPoint at = edge + (edge.y() == size.height() / 2 ? QPoint(dx, 0) : QPoint(0, dx));
                    view.OffsetX = int32_t(std::lround(at.x() / zoom - joint.X));
                    view.OffsetY = int32_t(std::lround(at.y() / zoom - joint.Y));
                    QImage pictures[2];
                    for (const bool clip : {true, false}) {
                        QImage &picture = pictures[clip ? 1 : 0];
                        picture = QImage(size, QImage::Format_RGB32);
                        picture.fill(Qt::white);
                        TPainterCanvas canvas(&picture);
                        Plan->Draw(canvas, view, true, clip, state);
                    }
                    EXPECT_EQ(DifferingShare(pictures[0], pictures[1]), 0.0);
                }
            }
        }
    }
}

TEST(DetailRule, SleepersCloserThanTwoPixelsBecomeOneBandAndCloseRailsOneLine)
{
    ResetSettings();
    TRailMetrics m = FixtureMetrics();
    const TStraightRail piece("G", "1", m, At(0, 0, 0), 130, false);
    // 20 sleepers 6.5 mm apart and 2.5 mm deep; the gauge 16.5 mm.
    struct Case {
        double Zoom;
        bool Rule;
        size_t Polygons;
        size_t Rails;
        size_t Outlines; // sleepers drawn as one line along their outlines
    };
    const Case cases[] = {
        {1.0, true, 20, 2, 0},
        {0.35, true, 0, 2, 1}, // sleepers 2.3 px apart but 0.9 px deep: outlines only, in one line
        {0.35, false, 20, 2, 0},
        {0.3, true, 1, 2, 0},  // sleepers 1.95 px apart
        {0.3, false, 20, 2, 0},
        {0.02, true, 1, 1, 0}, // rails 0.33 px apart
        {0.02, false, 20, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Zoom << (c.Rule ? " with" : " without") << " the rule");
        TPlanView view;
        view.Zoom = c.Zoom;
        view.DetailRule = c.Rule;
        TRecordingCanvas canvas(200, 100);
        piece.Draw(TDrawContext{canvas, view, TDrawFlag::Sleepers | TDrawFlag::NoLabel | TDrawFlag::NoJoints |
                                                  TDrawFlag::NoOutline | TDrawFlag::NoStartTick});
        EXPECT_EQ(canvas.CallsOf(TCanvasPrimitive::Polygon).size(), c.Polygons);
        EXPECT_EQ(canvas.CallsOf(TCanvasPrimitive::Line).size(), c.Rails);
        const auto outlines = canvas.CallsOf(TCanvasPrimitive::Polyline);
        ASSERT_EQ(outlines.size(), c.Outlines);
        if (c.Outlines > 0) {
            // Each sleeper is crossed once where its long sides fall on the same pixels, else outlined.
            EXPECT_GE(outlines.front().Points.size(), 20u * 2);
            EXPECT_LE(outlines.front().Points.size(), 20u * 4);
        }
    }
}

TEST(DetailRule, ThinSleepersOfAnArcAreOneLineLikeTheFullDrawing)
{
    ResetSettings();
    const TCurvedRail piece("R", "1", FixtureMetrics(), At(0, 0, 0), 360, 30, 0, false);
    const int32_t flags = TDrawFlag::Sleepers | TDrawFlag::NoLabel | TDrawFlag::NoJoints | TDrawFlag::NoStartTick;
    TPlanView view;
    view.OffsetX = 50;
    view.OffsetY = 50;
    view.Zoom = 0.35;
    // The rule changes how the arcs and sleepers are drawn, hardly where: a few pixels of the sleepers'
    // corners may fall differently.
    QImage pictures[2];
    for (const bool rule : {false, true}) {
        SCOPED_TRACE(rule ? "with the rule" : "without the rule");
        view.DetailRule = rule;
        TRecordingCanvas canvas(200, 200);
        piece.Draw(TDrawContext{canvas, view, flags});
        // The sleepers are outlined in grey, the rails and outlines drawn in black.
        const auto polylines = canvas.CallsOf(TCanvasPrimitive::Polyline);
        EXPECT_EQ(std::count_if(polylines.begin(), polylines.end(), [](const TCanvasCall &c) { return c.Pen.Color == clGray; }),
                  rule ? 1 : 0) << "the sleepers";
        EXPECT_EQ(canvas.CallsOf(TCanvasPrimitive::Polygon).empty(), rule) << "the sleepers";
        QImage &picture = pictures[rule ? 1 : 0];
        picture = QImage(200, 200, QImage::Format_RGB32);
        picture.fill(Qt::white);
        TPainterCanvas painter(&picture);
        piece.Draw(TDrawContext{painter, view, flags});
    }
    QImage blank(200, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_GT(DifferingShare(pictures[0], blank), 0.01) << "the piece shows";
    EXPECT_LT(DifferingShare(pictures[0], pictures[1]), 0.001);
}

TEST_F(TPlanPictureTest, PlanViewShowsTheFixturePlanFittedToTheWindow)
{
    MakeFixturePlan();
    Plan->SetRailSelected(Plan->RailCount() - 1, true);
    Settings.ShowGrid = true;
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    Settings.GridStep = 100;
    const TPlanView view = FitView(1920, 1080);
    TPlanViewWidget widget(*Plan, view);
    widget.resize(1920, 1080);
    const QImage shot = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(1920, 1080));
    const QString path = KavroTest::OutputDir(QStringLiteral("mainwindow")) + QStringLiteral("/fixture.png");
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
    // The widget shows what the plan paint draws.
    EXPECT_EQ(DifferingShare(shot, PaintWhole(view, shot.size())), 0.0);
    int dark = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 2000) << "rails drawn";
}

// Whether every pixel of ink (the black pen, the red of the selection) where the two pictures differ has
// ink at most two pixels away in the other picture, red beside red: a track may be thinner and lose its
// sleepers' and ballast's greys (and where it meets a piece drawn in full, the ends of its outlines), but
// none is missing, added, moved further or shown in another colour class. `where` names the first pixel
// that breaks it.
bool DiffersOnlyAlongTheTracks(const QImage &a, const QImage &b, QString &where)
{
    const QRgb red = 0xFF0000;
    const auto at = [](const QImage &in, int x, int y) {
        return in.rect().contains(x, y) ? in.pixel(x, y) & 0xFFFFFF : 0xFFFFFFu;
    };
    const auto ink = [&](QRgb p) { return p == 0 || p == red; };
    const auto keptIn = [&](const QImage &other, int x, int y, QRgb p) {
        if (!ink(p))
            return true;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QRgb q = at(other, x + dx, y + dy);
                if (p == red ? q == red : ink(q))
                    return true;
            }
        return false;
    };
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = at(a, x, y);
            const QRgb pb = at(b, x, y);
            if (pa != pb && (!keptIn(b, x, y, pa) || !keptIn(a, x, y, pb))) {
                where = QStringLiteral("%1, %2: %3 against %4").arg(x).arg(y).arg(pa, 6, 16).arg(pb, 6, 16);
                return false;
            }
        }
    return true;
}

TEST_F(TPlanPictureTest, CoarsePictureOfAPlanFittedToTheViewDiffersOnlyAlongItsTracks)
{
    // 144 fixture plans, about 36 × 26 m: fitted into 960 pixels every plain piece is narrower than a
    // pixel and a half, and one and two wheel notches closer still; the turnouts and turntables are drawn
    // in full. A selected run and a tunnel run show in their colours.
    MakeFixturePlan(12, 12);
    for (int32_t i = 0; i < 6; ++i)
        Plan->SetRailSelected(i, true);
    for (int32_t i = 30; i < 36; ++i)
        for (int32_t k = 0; k < int32_t(Plan->ReadRail(i).Joints.size()); ++k) {
            TJunctionPoint j = Plan->ReadRail(i).Joints[size_t(k)];
            j.Structure = 1;
            Plan->GetRail(i)->SetJoint(k, j);
        }
    const QSize size(960, 540);
    for (const double closer : {1.0, 1.21, 1.21 * 1.21}) {
        SCOPED_TRACE(testing::Message() << "zoom × " << closer);
        TPlanView view = FitView(size.width(), size.height());
        view.Zoom *= closer;
        view.CoarseRule = false;
        const QImage full = PaintWhole(view, size);
        view.CoarseRule = true;
        const QImage coarse = PaintWhole(view, size);
        EXPECT_GT(DifferingShare(full, PaintWhole(TPlanView{}, size)), 0.02) << "the plans show";
        // The full drawing's tracks are one or two pixels wide (outlines on neighbouring pixels, grey
        // sleepers, the ballast's edge); the coarse ones one pixel: on this dense plan a few per cent.
        EXPECT_LT(DifferingShare(full, coarse), 0.03);
        QString where;
        EXPECT_TRUE(DiffersOnlyAlongTheTracks(full, coarse, where)) << where.toStdString();

    }
}

TEST_F(TPlanPictureTest, CoarseRuleChangesNoPixelWherePiecesAreWiderThanItsScale)
{
    // Nine fixture plans fitted into 960 pixels (pieces about four pixels wide) and at zoom 1, with the
    // joint heights shown: the linked joints' labels lie on each other and are alike.
    MakeFixturePlan(3, 3);
    for (int32_t i = 0; i < Plan->RailCount(); ++i)
        Plan->GetRail(i)->SetAllHeights(25);
    Plan->SetRailSelected(4, true);
    const QSize size(960, 540);
    // At the fitting zoom the labels of a turntable's joints lie on each other: there without heights.
    const struct {
        double Zoom; // 0: the fitting zoom
        bool Heights;
    } cases[] = {{0, false}, {1, false}, {1, true}};
    for (const auto &[zoom, heights] : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom << (heights ? ", heights shown" : ""));
        TPlanView view = FitView(size.width(), size.height());
        if (zoom > 0)
            view.Zoom = zoom;
        {
            TPlanPaintState state;
            state.Draw.ShowTrackHeights = heights;
            QImage pictures[2];
            for (const bool rule : {false, true}) {
                view.CoarseRule = rule;
                pictures[rule ? 1 : 0] = QImage(size, QImage::Format_RGB32);
                TPainterCanvas canvas(&pictures[rule ? 1 : 0]);
                PaintPlanView(canvas, view, *Plan, state, size.width(), size.height());
            }
            EXPECT_TRUE(pictures[0] == pictures[1]);
        }
    }
}

TEST_F(TPlanPictureTest, ARunOfLinkedPiecesNarrowerThanAPixelIsOneLineInTheColourOfEachPass)
{
    // Twelve straights and curves linked end to end.
    const TRailMetrics m = FixtureMetrics();
    TJunctionPoint at = At(1000, 1000, 0);
    for (int i = 0; i < 12; ++i)
        Lay(at, [&](const TJunctionPoint &p) -> std::unique_ptr<TRail> {
            if (i % 3 == 2)
                return std::make_unique<TCurvedRail>("R1", "1", m, p, 360, 15, 0, false);
            return std::make_unique<TStraightRail>("G1", "2", m, p, 230, false);
        });
    Plan->ReconnectAll(false);
    Plan->SetDrawFlags(GetDrawFlags(Settings));
    struct Case {
        double Zoom;
        int32_t Selected;        // a selected piece, or −1
        size_t BlackRuns;        // polylines in black
        size_t RedRuns;          // and in red
        bool PiecesDrawnInFull;  // lines of rails and outlines as well
    } const cases[] = {
        {0.02, -1, 1, 0, false},
        {0.02, 5, 2, 1, false}, // the selected piece is drawn in its own pass: the run is cut there
        {0.029, -1, 1, 0, false},
        {0.032, -1, 0, 0, true}, // the tracks' bands are a pixel and a half wide
        {1.0, -1, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.Zoom << ", selected " << c.Selected);
        Plan->DeselectAll();
        if (c.Selected >= 0)
            Plan->SetRailSelected(c.Selected, true);
        TPlanView view;
        view.Zoom = c.Zoom;
        view.OffsetX = -900;
        view.OffsetY = -600;
        TRecordingCanvas canvas(4000, 2000);
        Plan->Draw(canvas, view, false, false, TPlanDrawState{});
        size_t black = 0, red = 0, points = 0;
        for (const TCanvasCall &call : canvas.CallsOf(TCanvasPrimitive::Polyline)) {
            black += call.Pen.Color == clBlack;
            red += call.Pen.Color == clRed;
            points += call.Points.size();
        }
        const size_t lines = canvas.CallsOf(TCanvasPrimitive::Line).size();
        if (c.PiecesDrawnInFull) {
            EXPECT_GT(lines + points, 12u * 3);
            continue;
        }
        EXPECT_EQ(black, c.BlackRuns);
        EXPECT_EQ(red, c.RedRuns);
        EXPECT_EQ(lines, 0u) << canvas.Dump().toStdString();
        // Each piece adds its far end to its run; each run starts with one end more.
        EXPECT_EQ(points, 12u + c.BlackRuns + c.RedRuns);
        EXPECT_TRUE(canvas.CallsOf(TCanvasPrimitive::Polygon).empty()) << "no bands, no sleepers";
    }
}

TEST_F(TPlanPictureTest, EveryHeightLabelIsDrawnWithOrWithoutTheCoarseRule)
{
    MakeFixturePlan(3, 3);
    for (int32_t i = 0; i < Plan->RailCount(); ++i)
        Plan->GetRail(i)->SetAllHeights(12.5 + 40.5 * (i % 3));
    Plan->SetRailSelected(2, true);
    const size_t selectedJoints = Plan->ReadRail(2).Joints.size();
    TPlanDrawState state;
    state.ShowTrackHeights = true;
    const QSize size(960, 540);
    const TPlanView fit = FitView(size.width(), size.height());
    // At the fitting zoom the labels are boxes only; at zoom 1 they are written.
    for (const double zoom : {fit.Zoom, 0.25, 1.0}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        TPlanView view = fit;
        view.Zoom = zoom;
        if (zoom == 1.0) {
            const TJunctionPoint &middle = Plan->ReadRail(2).Joints.front();
            view.OffsetX = int32_t(std::lround(size.width() / 2.0 - middle.X));
            view.OffsetY = int32_t(std::lround(size.height() / 2.0 - middle.Y));
        }
        // The labels each drawing writes: box, pen and text.
        std::vector<QString> drawn[2];
        for (const bool rule : {false, true}) {
            view.CoarseRule = rule;
            TRecordingCanvas canvas(size.width(), size.height());
            canvas.Brush.SetColor(clWhite);
            Plan->DrawJointHeights(TDrawContext{canvas, view, 0}, state);
            size_t red = 0;
            for (const TCanvasCall &call : canvas.Calls()) {
                if (call.Primitive != TCanvasPrimitive::RoundRect && call.Primitive != TCanvasPrimitive::Text)
                    continue;
                red += call.Primitive == TCanvasPrimitive::RoundRect && call.Pen.Color == clRed;
                drawn[rule].push_back(call.ToString());
            }
            EXPECT_EQ(red, selectedJoints) << "every label of the selected piece";
        }
        ASSERT_EQ(drawn[true].size(), drawn[false].size()) << "the coarse rule leaves out no label";
        for (size_t k = 0; k < drawn[false].size(); ++k)
            EXPECT_EQ(drawn[true][k], drawn[false][k]) << k;
    }
}

} // namespace PlanPictureTest
