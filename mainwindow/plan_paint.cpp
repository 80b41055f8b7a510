/** @file plan_paint.cpp The plan view's paint order, the grid, the extents overlay, the settings' drawing
 *  flags and the roadbed textures. */
#include "mainwindow/plan_paint.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "foundation/canvas_routines.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "layout/railway.h"
#include "mainwindow/plan_trains.h"
#include "platform/canvas.h"
#include "track/rail_draw_common.h"

namespace PlanPaintImpl {

// Bits the settings always set: normal drawing (no start ticks left out only in developer mode is not
// offered), the centre rail, piece colours.
constexpr int32_t AlwaysSetFlags = TDrawFlag::NoStartTick | TDrawFlag::CenterRail | TDrawFlag::ColorFill;

// The grid colour darkened by 50 in each channel, not below 0: the axis lines.
TColor AxisColor(TColor color)
{
    // ColorToRGB gives red in the low byte and blue in bits 16 to 23, and the result is put
    // together in the same order. For example, 0xC0C0C0 becomes 0x8E8E8E (192 - 50 = 142), while a
    // channel of 30 stops at 0 instead of borrowing from its neighbour.
    const int32_t rgb = ColorToRGB(color);
    const int32_t r = std::max(0, (rgb & 0xFF) - 50);
    const int32_t g = std::max(0, ((rgb >> 8) & 0xFF) - 50);
    const int32_t b = std::max(0, ((rgb >> 16) & 0xFF) - 50);
    return r | (g << 8) | (b << 16);
}

// The grid positions (pixels) along one axis: every multiple of the step inside the area, and the one
// through the plan axis, if any.
void GridPositions(int32_t offset, double zoom, int32_t extent, double step, std::vector<int32_t> &positions,
                   std::optional<int32_t> &axis)
{
    positions.clear();
    axis.reset();
    // The near edge of the area is the plan coordinate -offset. Dropping the fraction moves a
    // negative quotient towards zero, so it is stepped down once more to start outside the edge.
    // With offset 250 and step 100, -2.5 becomes -2, then -3.
    int32_t i0 = DTrunc(-offset / step);
    if (i0 < 0)
        --i0;
    // One past the last index, since the loop stops before i1. With extent 800, zoom 0.5, offset
    // 250 and step 100, the far edge is at 1350, so i1 is 14 and the last line, at 1300, falls on
    // pixel 775.
    const int32_t i1 = DTrunc((extent / zoom - offset) / step) + 1;
    for (int32_t i = i0; i < i1; ++i) {
        const double x = i * step;
        // Every position is computed from its index rather than from the previous line, so
        // rounding errors do not add up across the area.
        const int32_t s = DRound(float(((long double)offset + x) * zoom));
        positions.push_back(s);
        // The test is made in pixels, not on the index. The axis stays unset when no position in
        // the range passes, and if lines lie so close that several pass, the last one is kept.
        if (DRound(x * zoom) == 0)
            axis = s;
    }
}

// The limits belong to the thinner width: zoom 6 gives 3, zoom 5 gives 2 and zoom 2.5 gives 1. An
// axis line is one wider than its neighbours at any zoom.
int32_t PrinterGridWidth(double zoom, bool axis)
{
    const int32_t base = zoom > 5 ? 3 : (zoom > 2.5 ? 2 : 1);
    return axis ? base + 1 : base;
}

// Draws an outline through the baseboard's own drawing; the backup and the outline being drawn are
// drawn as they stand, without selection.
void DrawOutline(TCanvas &canvas, const TPlanView &view, const TPoints &points, int32_t mode, TColor color,
                 int32_t width)
{
    // The points go into a temporary baseboard, so the plan's own baseboard and its selection are
    // not touched.
    TBaseboard outline;
    for (const TPoint &p : points)
        outline.AddPoint(p);
    outline.Draw(TDrawContext{canvas, view, 0}, mode, color, width);
}

} // namespace PlanPaintImpl

void DrawBaseboardOutline(TCanvas &canvas, const TPlanView &view, const TPoints &points, bool closed, TColor color,
                          int32_t width)
{
    // Mode 0 joins the last point to the first and mode 1 leaves the outline open. PaintPlanView
    // passes the same two values directly.
    PlanPaintImpl::DrawOutline(canvas, view, points, closed ? 0 : 1, color, width);
}

int32_t GetDrawFlags(const TSettingsRec &s)
{
    // The flags have two senses. The "No" bits are set when a setting is off, the others when it
    // is on, so a new setting must be tested the right way round for its bit.
    int32_t flags = PlanPaintImpl::AlwaysSetFlags;
    if (!s.ShowRails)
        flags |= TDrawFlag::NoRails;
    if (!s.ShowSeparators)
        flags |= TDrawFlag::NoJoints;
    if (!s.ShowLabels)
        flags |= TDrawFlag::NoLabel;
    // The sleepers box is enabled only while rails are drawn.
    if (s.ShowSleepers && s.ShowRails)
        flags |= TDrawFlag::Sleepers;
    if (s.ShowRoadbed)
        flags |= TDrawFlag::Roadbed;
    if (!s.ShowBorders)
        flags |= TDrawFlag::NoOutline;
    if (!s.ShowAccessories)
        flags |= TDrawFlag::NoAccessories;
    if (s.ShowCenters)
        flags |= TDrawFlag::CenterLine;
    return flags;
}

void MakeNoiseBitmaps(TNoiseBitmaps &bitmaps, uint32_t seed)
{
    // The C++ standard fixes the output of mt19937 but not that of its distributions. Taking the
    // remainder directly therefore gives the same sequence with every library; below(80) yields 0
    // to 79.
    std::mt19937 random(seed);
    const auto below = [&](int n) { return int(random() % uint32_t(n)); };
    bitmaps.Noise = QImage(32, 32, QImage::Format_RGB32);
    bitmaps.Noise.fill(Qt::white);
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y) {
            const int g = 170 + below(80);
            bitmaps.Noise.setPixel(x, y, qRgb(g, g, g));
        }
    // The generator runs on from the 1024 values used by the first texture. Swapping the two
    // blocks, or the x and y loops, would change the pictures a given seed produces.
    bitmaps.CheckerNoise = QImage(32, 32, QImage::Format_RGB32);
    bitmaps.CheckerNoise.fill(Qt::white);
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y) {
            // Every pixel draws a value, so the sequence does not depend on which pixels are set.
            const int g = 190 + below(60);
            if ((x + y) % 2 == 0)
                bitmaps.CheckerNoise.setPixel(x, y, qRgb(g, g, g));
        }
}

void DrawGrid(TCanvas &canvas, const TPlanView &view, int32_t width, int32_t height, bool forPrinter)
{
    using namespace PlanPaintImpl;
    const TColor savedColor = canvas.Pen.Color;
    const int32_t savedWidth = canvas.Pen.Width;
    const TColor gridColor = Settings.GridColor2D;
    const TColor axisColor = AxisColor(gridColor);
    canvas.Pen.Width = 1;
    const double step = Settings.GridStep * double(UnitFactor);
    // Both values are divisors in GridPositions. Written as a negated comparison, the test also
    // stops a NaN, which "step <= 0" would let through.
    if (!(step > 0) || !(view.Zoom > 0)) {
        canvas.Pen.Color = savedColor;
        return;
    }
    std::vector<int32_t> columns, rows;
    std::optional<int32_t> axisColumn, axisRow;
    GridPositions(view.OffsetX, view.Zoom, width, step, columns, axisColumn);
    GridPositions(view.OffsetY, view.Zoom, height, step, rows, axisRow);

    // Dots are set pixel by pixel at each crossing of a row and a column, so the pen plays no part
    // here and the axes are not marked.
    if (Settings.GridDots) {
        for (const int32_t sy : rows)
            for (const int32_t sx : columns) {
                canvas.SetPixel(sx, sy, clBlack);
                if (forPrinter) {
                    // The printer gets a solid black square of 3 × 3 pixels. On the screen a dot
                    // is one black pixel, with four silver neighbours only above zoom 0.5.
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            canvas.SetPixel(sx + dx, sy + dy, clBlack);
                } else if (view.Zoom > 0.5) {
                    canvas.SetPixel(sx - 1, sy, clSilver);
                    canvas.SetPixel(sx + 1, sy, clSilver);
                    canvas.SetPixel(sx, sy - 1, clSilver);
                    canvas.SetPixel(sx, sy + 1, clSilver);
                }
            }
    } else {
        // On the screen only the colour is set per line and the width stays at the 1 set above.
        // For the printer both change, so both must be set for every line, or a plain line after
        // an axis would keep the axis width.
        const auto line = [&](int32_t position, bool axis, bool vertical) {
            if (forPrinter) {
                canvas.Pen.Color = axis ? clBlack : clGray;
                canvas.Pen.Width = PrinterGridWidth(view.Zoom, axis);
            } else {
                canvas.Pen.Color = axis ? axisColor : gridColor;
            }
            if (vertical) {
                canvas.MoveTo(position, 0);
                canvas.LineTo(position, height);
            } else {
                canvas.MoveTo(0, position);
                canvas.LineTo(width, position);
            }
        };
        // The axis is recognised by its pixel position, so another column rounded to the same
        // pixel is drawn as the axis too and cannot cover it with the plain colour.
        for (const int32_t sx : columns)
            line(sx, axisColumn && *axisColumn == sx, true);
        for (const int32_t sy : rows)
            line(sy, axisRow && *axisRow == sy, false);
    }
    canvas.Pen.Color = savedColor;
    canvas.Pen.Width = savedWidth;
}

void ShowPlanExtents(const TRailway &plan, TCanvas &canvas, const TPlanView &view)
{
    if (plan.RailCount() == 0 && plan.FigureCount() == 0)
        return;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    plan.GetExtents(minX, maxX, minY, maxY, false, false);
    // The margin is in plan units and is added on all four sides, which is why the width and
    // height below grow by 2 * m. Extents of 0 to 1000 with a margin of 40 give a frame from -40
    // to 1040 and a labelled width of 1080.
    const int32_t m = DRound(plan.MaxRailWidth());
    const TFont savedFont = canvas.Font;
    const TBrushStyle savedStyle = canvas.Brush.Style();
    const TColor savedPen = canvas.Pen.Color;
    canvas.Pen.Color = clBlue;
    canvas.Brush.SetStyle(bsClear);
    const long double ox = view.OffsetX;
    const long double oy = view.OffsetY;
    const double zoom = view.Zoom;
    canvas.Rectangle(DRound((ox + minX - m) * zoom), DRound((oy + minY - m) * zoom), DRound((ox + maxX + m) * zoom) + 1,
                     DRound((oy + maxY + m) * zoom) + 1);
    const float w = maxX - minX + 2.0f * m;
    const float h = maxY - minY + 2.0f * m;

    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.SetSize(10);
    canvas.Font.Color = clBlue;
    // Measured after the font is set to size 10, because the label positions below depend on the
    // size actually used.
    const int32_t h0 = canvas.TextHeight(QStringLiteral("0"));
    const int32_t sp = canvas.TextWidth(QStringLiteral(" "));
    const QString unit = Settings.UnitsMm ? QStringLiteral("mm") : QStringLiteral("in");
    const QString pattern = QStringLiteral("%.0f ") + unit;

    const QString widthText = FormatDelphi(pattern, {double(w / UnitFactor)});
    const int32_t labelY = DRound((oy + minY - m) * zoom - h0 - 2);
    canvas.TextOut(DRound((ox + minX + (maxX - minX) / 2) * zoom - canvas.TextWidth(widthText) / 2.0), labelY,
                   widthText);
    const int32_t rightX = DRound(1.6 * sp + (ox + maxX + m) * zoom);
    canvas.TextOut(rightX, DRound((oy + minY + (maxY - minY) / 2) * zoom - h0 / 2.0),
                   FormatDelphi(pattern, {double(h / UnitFactor)}));
    // Square millimetres are divided by 1000000 to give square metres, and square inches by 1296
    // (36 × 36) to give square yards. So 2000 × 1500 mm reads 3.00 m and 72 × 36 in reads 2.00 yd;
    // the exponent is drawn separately below.
    const QString area = Settings.UnitsMm
                             ? FormatDelphi(QStringLiteral("%.2f m"), {double(w) * double(h) / 1000000})
                             : FormatDelphi(QStringLiteral("%.2f yd"),
                                            {double(w / UnitFactor) * double(h / UnitFactor) / 1296});
    canvas.TextOut(rightX, labelY, area);
    // Must be measured before the font shrinks, or the exponent would overlap the area text. The
    // small "2" starts at the same top edge as the text, which makes it look raised.
    const int32_t areaWidth = canvas.TextWidth(area);
    canvas.Font.SetSize(7);
    canvas.TextOut(rightX + areaWidth, labelY, QStringLiteral("2"));

    canvas.Brush.SetStyle(savedStyle);
    canvas.Pen.Color = savedPen;
    canvas.Font = savedFont;
}

TPoints BackgroundImageGripPoints(const TRailway &plan, const TPlanView &view)
{
    const TBackgroundRec &b = plan.Background();
    // The picture's top-left corner lies at the plan origin, so its far corner is simply its size.
    // With no offset, size 400 × 300 and zoom 2, the corner is (800, 600) and the grip's other
    // points are (782, 600) and (800, 582), whatever the zoom makes of the picture.
    const int32_t x2 = DRound(((long double)view.OffsetX + b.Width) * view.Zoom);
    const int32_t y2 = DRound(((long double)view.OffsetY + b.Height) * view.Zoom);
    return TPoints{{x2 - 18, y2}, {x2, y2 - 18}, {x2, y2}};
}

void PaintPlanView(TCanvas &canvas, const TPlanView &view, const TRailway &plan, const TPlanPaintState &state,
                   int32_t width, int32_t height)
{
    using namespace PlanPaintImpl;
    if (state.OpenInProgress)
        return;
    // The layer Whole makes both values true, so one call paints everything. TCachedPlanPicture
    // otherwise asks for Settled into its kept image and then for Moving over a copy of it.
    const bool settled = state.Draw.Layer != TPlanDrawLayer::Moving;
    const bool moving = state.Draw.Layer != TPlanDrawLayer::Settled;
    const TBackgroundRec &background = plan.Background();
    const bool pictureShown = state.Background && !state.Background->isNull() && state.BackgroundVisible;
    const long double ox = view.OffsetX;
    const long double oy = view.OffsetY;
    const TBaseboard &board = plan.Baseboard();

    if (settled) {
        // The white fill also erases: when the cached picture redraws a changed piece inside a
        // clip rectangle, the old drawing there has to go first.
        canvas.Pen.Color = clBlack;
        canvas.Brush.SetColor(clWhite);
        canvas.Brush.SetStyle(bsSolid);
        canvas.FillRect(TRect{0, 0, width, height});
        if (pictureShown) {
            // The size is rounded apart from the position, so the picture keeps the same pixel
            // size while the view scrolls.
            const int32_t left = DRound(ox * view.Zoom);
            const int32_t top = DRound(oy * view.Zoom);
            canvas.StretchDraw(TRect{left, top, left + DRound(background.Width * view.Zoom),
                                     top + DRound(background.Height * view.Zoom)},
                               *state.Background);
        }
        if (Settings.ShowGrid && !Settings.GridAlwaysOnTop)
            DrawGrid(canvas, view, width, height, false);
        if (!state.BaseboardBackup.empty())
            DrawOutline(canvas, view, state.BaseboardBackup, 0, clGray, 3);
        if (board.PointCount() > 0) {
            // This case comes first, so a board being drawn appears here even if it is selected;
            // the selected case further down excludes it. With clNone the outline takes the pen
            // colour, the black set above.
            if (state.BaseboardDrawing)
                DrawOutline(canvas, view, board.GetPoints(), 1, clNone, 1);
            else if (!board.Selected) {
                // An unselected baseboard and its dimensions lie under the plan.
                board.Draw(TDrawContext{canvas, view, 0}, 0, clBlue, 3);
                if (state.ShowArea)
                    board.DrawDimensions(TDrawContext{canvas, view, 0}, false);
            }
        }
    }

    // Called for every layer; state.Draw carries the layer, so the plan can tell which of its
    // parts to draw.
    plan.Draw(canvas, view, true, true, state.Draw);
    // What follows never enters the kept picture and is painted anew each time. Anything that can
    // change without the picture being invalidated belongs below this line.
    if (!moving)
        return;

    if (pictureShown) {
        canvas.Pen.Color = clWhite;
        canvas.Brush.SetColor(clSilver);
        if (!state.BackgroundResize) {
            canvas.Polygon(BackgroundImageGripPoints(plan, view));
        } else {
            canvas.Pen.Color = clBlack;
            canvas.Brush.SetStyle(bsClear);
            canvas.Rectangle(DRound(ox * view.Zoom), DRound(oy * view.Zoom),
                             DRound((ox + background.Width) * view.Zoom), DRound((oy + background.Height) * view.Zoom));
        }
        // Puts back the black pen and solid white brush that the settled layer starts with, so the
        // grip's colours or the frame's clear brush do not carry over into the overlays.
        canvas.Pen.Color = clBlack;
        canvas.Brush.SetColor(clWhite);
        canvas.Brush.SetStyle(bsSolid);
    }
    // A selected baseboard lies over the plan, in its selection colour, with its dimensions.
    if (board.PointCount() > 0 && board.Selected && !state.BaseboardDrawing) {
        board.Draw(TDrawContext{canvas, view, 0}, 0, clBlue, 3);
        if (state.ShowArea)
            board.DrawDimensions(TDrawContext{canvas, view, 0}, false);
    }
    if (Settings.ShowGrid && Settings.GridAlwaysOnTop)
        DrawGrid(canvas, view, width, height, false);
    // With a baseboard present, its own dimensions are shown instead of the plan's extents.
    if (state.ShowArea && board.PointCount() == 0)
        ShowPlanExtents(plan, canvas, view);
    if (state.Print.Preview) {
        DrawPreviewHeaderFooter(canvas, state.Print, width);
        DrawPrintableArea(canvas, state.Print.Metrics);
    }
    if (state.RotationCentre && state.RotationRadius > 0) {
        // The centre and radius are already screen pixels, so neither offset nor zoom is applied.
        // The cross reaches a little beyond the circle: centre x 100 and radius 10 give a circle
        // from 90 to 111 and a line from 88 to 113.
        const double cx = state.RotationCentre->X;
        const double cy = state.RotationCentre->Y;
        const double r = state.RotationRadius;
        canvas.Pen.Color = clBlack;
        canvas.Ellipse(DRound(cx - r), DRound(cy - r), DRound(cx + r + 1), DRound(cy + r + 1));
        canvas.MoveTo(DRound(cx - r - 2), DRound(cy));
        canvas.LineTo(DRound(cx + r + 3), DRound(cy));
        canvas.MoveTo(DRound(cx), DRound(cy - r - 2));
        canvas.LineTo(DRound(cx), DRound(cy + r + 3));
    }
    if (state.PreviewJoint)
        DrawJointArrow(TDrawContext{canvas, view, 0}, *state.PreviewJoint, 0xC0C0C0, plan.LibrarySleeperWidth() / 1.75);
    // The trains move without the plan changing: they belong to the part drawn at every paint.
    DrawTrainsOver(canvas, view, plan, state.Draw, state.Trains);
    // The page grid lies over everything, the trains included.
    if (state.Print.Pages)
        DrawPrintPages(canvas, state.Print.Grid, view);
}
