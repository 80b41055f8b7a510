/** @file railway_draw.cpp The plan drawing: the draw lists, the passes of pieces and figures in their
 *  fixed order, the free-end and snap-end markers, the grey end marks of train mode, and the joint
 *  height labels of the track-heights display. One routine serves the screen, printing and export;
 *  each passes its own canvas and view. */
#include "layout/railway.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <QHash>

#include "foundation/canvas_routines.h"
#include "layout/piece_draw_box.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "layout/plan_draw_state.h"
#include "platform/canvas.h"
#include "platform/prefetch.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"
#include "track/rail_draw_common.h"
#include "track/straight_rail.h"

namespace RailwayDrawImpl {

// Bits the roadbed pass adds (no rails, separators, label, outlines, start tick, accessories, outer
// outline) and removes (sleepers, centre rail, piece colour, centre line): only the roadbed is left.
constexpr int32_t RoadbedPassAdd = 0x3CD;
constexpr int32_t RoadbedPassRemove = 0x40C10;

// The label font height of a piece: the gauge (plus 3 mm when the rails are hidden, else less 2 mm)
// in pixels as a character height, scaled by the label-size setting.
int32_t LabelFontHeight(const TRail &piece, const TPlanView &view, int32_t flags)
{
    const double gauge = piece.Metrics.Gauge;
    int32_t height = (flags & TDrawFlag::NoRails) ? -DRound(view.Zoom * (gauge + 3)) : -DRound(view.Zoom * (gauge - 2));
    const int32_t percent = view.DrawOptions().FontPercent;
    if (percent != 100)
        height = DRound((long double)height * percent / 100);
    return height;
}

// Whether a piece may show inside the clip rectangle (plan mm).
bool PieceMayShow(const TRail &piece, const TRect &clip)
{
    double left = 0, top = 0, right = 0, bottom = 0;
    if (clip.Left > clip.Right || !PieceDrawBox(piece, left, top, right, bottom))
        return true;
    return !(right < clip.Left || left > clip.Right || bottom < clip.Top || top > clip.Bottom);
}

// The label of a joint height: the height in display units with one decimal (two in inch mode).
QString HeightLabelText(const TJunctionPoint &joint, const TPlanView &view)
{
    const int digits = view.DrawOptions().UnitsMm ? 1 : 2;
    return FormatDelphi(QStringLiteral("%g"), {double(RoundToDigits(digits, joint.Z / UnitFactor))});
}

// The character height of a joint label: the owner's gauge less 2 mm, at least one pixel.
int32_t HeightLabelFont(const TJunctionPoint &joint, const TPlanView &view)
{
    const double gauge = joint.Owner ? joint.Owner->JointMetrics(joint).Gauge : 0;
    const int32_t height = -DRound((gauge - 2) * view.Zoom);
    return height == 0 ? -1 : height;
}

// A rounded label box centred on (sx, sy) pixels with its text when the font is large enough.
void DrawHeightBox(TCanvas &canvas, double sx, double sy, const QString &text, const TSize &size, int32_t cornerW,
                   int32_t cornerH)
{
    const double w = size.cx;
    const double h = size.cy;
    canvas.RoundRect(DRound(sx - w / 2 - 3), DRound(sy - h / 2.25), DRound(sx + w / 2 + 3), DRound(sy + h / 2.25),
                     cornerW, cornerH);
    if (std::abs(canvas.Font.Height) > 4) {
        const TBrushStyle style = canvas.Brush.Style();
        canvas.Brush.SetStyle(bsClear);
        canvas.TextOut(DRound(sx - w / 2), DRound(sy - h / 2), text);
        canvas.Brush.SetStyle(style);
    }
}

void DrawHeightBox(TCanvas &canvas, double sx, double sy, const QString &text, int32_t cornerW, int32_t cornerH)
{
    DrawHeightBox(canvas, sx, sy, text, canvas.TextExtent(text), cornerW, cornerH);
}

// The sizes of the label texts met in one drawing of the joint heights, each measured once per
// character height: a plan's joints share few texts and heights.
class TLabelMeasures {
public:
    TSize Measure(TCanvas &canvas, const QString &text)
    {
        const std::pair<int32_t, QString> key{canvas.Font.Height, text};
        const auto known = Sizes.constFind(key);
        if (known != Sizes.cend())
            return *known;
        const TSize size = canvas.TextExtent(text);
        Sizes.insert(key, size);
        return size;
    }

private:
    QHash<std::pair<int32_t, QString>, TSize> Sizes;
};

// The slots ahead whose joints the label pass fetches while it works on one.
constexpr size_t LabelFetchAhead = 16;

// Asks for what the label pass reads of a piece first to be fetched: its start with the metrics, its
// joint list with the selection, and its layer, which lie apart in the piece.
void FetchPiece(const TRail *piece)
{
    PrefetchLine(piece);
    PrefetchLine(&piece->Joints);
    PrefetchLine(&piece->Layer);
}

// Pixels added round a label's box when it is tested against the clip rectangle (its pen and rounding).
constexpr double LabelMargin = 4;

// Whether a joint of a turntable is linked to the turntable itself (a closed track end), which gets no
// height label. The link is tested first: it is the rare case.
bool ClosedTurntableJoint(const TJunctionPoint &joint)
{
    return joint.Owner && joint.Neighbour == joint.Owner && IsTurntablePiece(*joint.Owner);
}

bool ShownGrade(float grade)
{
    return DRound(grade) != 0 && std::abs(grade) < 999999999.0f;
}


// The widest band across a piece (pixels) that is drawn as its axis line.
constexpr double AxisWidthPixels = 1.5;
// An arc drawn as its axis is cut into chords that stay within a fifth of a pixel of it; one that bows
// out more than this (pixels) from its chord is drawn in full.
constexpr double ChordSagitta = 0.2;
constexpr double MostArcSagitta = 8;

// Whether a piece is drawn as its axis line: the coarse rule is on, the piece is a plain straight or
// curve of two joints without offset tracks, and everything drawn across it (bed, bridge deck, colour,
// sleepers, rails, outlines, joint separators) lies within a pixel and a half, so that it falls on or
// beside the pixels of its axis, which the rails or outlines then cover in the pen's colour. A curve is drawn as chords
// that stay within a fifth of a pixel of its arc. No label shows on it (its font is below five pixels), and
// nothing else is drawn along it in another colour (a route mark, a centre line alone).
bool DrawnAsAxis(const TRail &piece, const TPlanView &view, int32_t flags, int32_t labelFont)
{
    if (!view.CoarseRule || piece.Joints.size() != 2)
        return false;
    if ((flags & TDrawFlag::NoRails) && (flags & TDrawFlag::NoOutline))
        return false;
    if ((flags & TDrawFlag::RouteMark) || (!(flags & TDrawFlag::NoLabel) && std::abs(labelFont) > 4))
        return false;
    const TRailMetrics &m = piece.Metrics;
    if (m.IsPath || m.TrackOffset != 0 || (m.SecondTrackOffset != 0 && m.SecondTrackWidth > 0) ||
        (piece.PropFlags & TRailProp::VehiclePart) || IsUndrawnMetrics(m))
        return false;
    if ((flags & TDrawFlag::NoAccessories) && !piece.Accessories.empty())
        return false;
    const double across = std::max({std::abs(m.SleeperWidth) * 1.6, std::abs(m.Gauge) * 3.0, double(m.RailWidth)});
    if (!(across * view.Zoom <= AxisWidthPixels))
        return false;
    if (const auto *curve = dynamic_cast<const TCurvedRail *>(&piece)) {
        const double half = std::abs(curve->Angle) / 2 * DegToRadFactor;
        return half <= M_PI / 2 && std::abs(curve->Radius) * (1 - std::cos(half)) * view.Zoom <= MostArcSagitta;
    }
    return dynamic_cast<const TStraightRail *>(&piece) != nullptr;
}

// The axis lines of the pieces drawn as their axis, gathered into one line per run of pieces that meet
// end to end in one pen, so that a run costs one stroke and no pen set-up per piece.
class TAxisRuns {
public:
    explicit TAxisRuns(TCanvas &canvas) : Canvas(canvas) {}
    TAxisRuns(const TAxisRuns &) = delete;
    TAxisRuns &operator=(const TAxisRuns &) = delete;
    ~TAxisRuns() { Flush(); }

    void Add(const TPoint &from, const TPoint &to, TColor color, int32_t width)
    {
        if (Points.empty() || color != Color || width != Width) {
            Flush();
            Color = color;
            Width = width;
        } else if (Points.back() == from) {
            Points.push_back(to);
            return;
        } else if (Points.back() == to) {
            Points.push_back(from);
            return;
        } else {
            Flush();
        }
        Points.push_back(from);
        Points.push_back(to);
    }
    void Flush()
    {
        if (Points.size() < 2) {
            Points.clear();
            return;
        }
        const TColor savedColor = Canvas.Pen.Color;
        const int32_t savedWidth = Canvas.Pen.Width;
        Canvas.Pen.Color = Color;
        Canvas.Pen.Width = Width;
        Canvas.Polyline(Points);
        Canvas.Pen.Color = savedColor;
        Canvas.Pen.Width = savedWidth;
        Points.clear();
    }

private:
    TCanvas &Canvas;
    TPoints Points;
    TColor Color = clBlack;
    int32_t Width = 1;
};

// Draws a piece as its axis into the runs; its accessories are drawn as the full drawing draws them.
// The roadbed pass draws only the accessories' ballast: the piece's bed lies under its axis.
void DrawAxis(const TDrawContext &dc, const TRail &piece, bool roadbedPass, TAxisRuns &runs)
{
    if (!piece.Accessories.empty()) {
        runs.Flush();
        if (roadbedPass) {
            piece.DrawAccessories(dc, true);
        } else {
            piece.DrawAccessories(dc, false);
            piece.DrawAccessoriesOnTop(dc);
        }
    }
    if (roadbedPass)
        return;
    const TJunctionPoint &j0 = piece.Joints[0];
    const TJunctionPoint &j1 = piece.Joints[1];
    TColor color = dc.Canvas.Pen.Color;
    if (j0.Structure == 1 && j1.Structure == 1 && color == clBlack)
        color = clGray;
    const int32_t rails = RailPenWidth(dc.View, piece.Metrics);
    const int32_t width = (dc.Flags & TDrawFlag::NoOutline) ? rails : std::max(rails, dc.Canvas.Pen.Width);
    TPoint from = dc.View.PlanToScreen(j0.X, j0.Y);
    if (const auto *curve = dynamic_cast<const TCurvedRail *>(&piece)) {
        const double sagitta =
            std::abs(curve->Radius) * (1 - std::cos(std::abs(curve->Angle) / 2 * DegToRadFactor)) * dc.View.Zoom;
        // The bow of a chord shrinks with the square of its angle.
        const int chords = std::clamp(int(std::ceil(std::sqrt(sagitta / ChordSagitta))), 1, 8);
        const double length = curve->GetLength();
        for (int k = 1; k < chords; ++k) {
            TJunctionPoint at;
            curve->GetDataAt(0, at, length * k / chords);
            const TPoint to = dc.View.PlanToScreen(at.X, at.Y);
            runs.Add(from, to, color, width);
            from = to;
        }
    }
    runs.Add(from, dc.View.PlanToScreen(j1.X, j1.Y), color, width);
}

} // namespace RailwayDrawImpl

void TRailway::BuildDrawLists(TPlanDrawLists &lists, bool showSelection) const
{
    // The lists keep their capacity from drawing to drawing, so a paint allocates nothing once grown.
    lists.GroundRails.clear();
    lists.TunnelRails.clear();
    lists.BridgeRails.clear();
    lists.SelectedRails.clear();
    lists.TopFigures.clear();
    lists.AllSameGauge = true;
    const TRail *previous = nullptr;
    for (const TRailSlot &s : Slots) {
        const TRail &piece = *s.Rail;
        if (previous && piece.Metrics.Gauge != previous->Metrics.Gauge)
            lists.AllSameGauge = false;
        previous = &piece;
        if (!IsLayerVisible(piece.Layer))
            continue;
        if (piece.Selected && showSelection) {
            lists.SelectedRails.push_back(&piece);
            continue;
        }
        // A structure byte outside 0–2 (a damaged file) draws the piece on the ground.
        const uint8_t structure = piece.Joints.empty() ? 0 : piece.Joints[0].Structure;
        if (structure == 1)
            lists.TunnelRails.push_back(&piece);
        else if (structure == 2)
            lists.BridgeRails.push_back(&piece);
        else
            lists.GroundRails.push_back(&piece);
    }
    for (const TFigureSlot &s : FigureSlots) {
        const TFigure &figure = *s.Figure;
        if (IsLayerVisible(figure.Layer) &&
            ((figure.Selected && showSelection) || figure.FigureClass() == TFigureClass::Text2D))
            lists.TopFigures.push_back(&figure);
    }
}

void TRailway::Draw(TCanvas &canvas, const TPlanView &viewIn, bool drawMarkers, bool clipToView,
                    const TPlanDrawState &state) const
{
    using namespace RailwayDrawImpl;
    // Reused from paint to paint, so that a paint allocates nothing once the lists have grown; only the
    // main thread paints, and a drawing never starts another.
    static thread_local TPlanDrawLists lists;
    BuildDrawLists(lists, state.ShowSelection);
    const TDrawOptions options = viewIn.DrawOptions();
    canvas.Font.Name = options.Font;

    int32_t flags = DrawFlagBits;
    if (state.TrainMode && state.PowerOn && options.HideTrackColorsAtPower)
        flags &= ~TDrawFlag::ColorFill;
    // In the train-running mode switchwork shows the route it is set to.
    if (state.TrainMode)
        flags |= TDrawFlag::ShowRoutes;
    if (!state.ShowSelection)
        flags |= TDrawFlag::NoSelection;

    // The visible part of the plan (whole mm, one mm of margin); without clipping an empty rectangle
    // lets everything through.
    TPlanView view = viewIn;
    view.Options = options; // one snapshot for every piece of this paint, not a settings read per piece
    if (clipToView) {
        const TRect device = canvas.ClipRect();
        view.VisiblePlan = TRect{DTrunc(std::floor(view.ScreenToPlanX(device.Left))) - 1,
                                 DTrunc(std::floor(view.ScreenToPlanY(device.Top))) - 1,
                                 DRound(device.Right / view.Zoom) - view.OffsetX + 1,
                                 DRound(device.Bottom / view.Zoom) - view.OffsetY + 1};
    } else {
        view.VisiblePlan = TRect{0, 0, -1, 0};
    }
    const TRect &clip = view.VisiblePlan;
    const TDrawContext dc{canvas, view, flags};

    if (!Slots.empty())
        canvas.Font.Height = LabelFontHeight(*Slots.front().Rail, view, flags);
    canvas.Pen.Color = clBlack;

    const auto drawPieces = [&](const std::vector<const TRail *> &pieces, int32_t passFlags, bool labels) {
        const TDrawContext pass = dc.WithFlags(passFlags);
        // The roadbed pass draws no labels; the main pass decides with its own flags and label font.
        const bool roadbedPass = !labels;
        const int32_t shapeFlags = roadbedPass ? flags & ~TDrawFlag::Roadbed : passFlags;
        TAxisRuns runs(canvas);
        for (const TRail *piece : pieces) {
            if (!PieceMayShow(*piece, clip))
                continue;
            int32_t labelFont = canvas.Font.Height;
            if (!lists.AllSameGauge)
                labelFont = LabelFontHeight(*piece, view, shapeFlags);
            if (DrawnAsAxis(*piece, view, shapeFlags, labelFont)) {
                DrawAxis(pass, *piece, roadbedPass, runs);
                continue;
            }
            runs.Flush();
            if (labels && !lists.AllSameGauge)
                canvas.Font.Height = labelFont;
            piece->Draw(pass);
        }
    };
    const auto drawFigures = [&](int32_t from, int32_t to) {
        for (int32_t i = from; i < to; ++i) {
            const TFigure &figure = *FigureSlots[size_t(i)].Figure;
            if (!IsLayerVisible(figure.Layer) || figure.FigureClass() == TFigureClass::Text2D)
                continue;
            if (clip.Left <= clip.Right && !figure.IntersectsRect(clip))
                continue;
            // The polygon being drawn shows as an open line while it has no colour.
            figure.Draw(&figure == state.FigureInProgress ? dc.WithFlags(flags | TFigureDrawFlag::InProgress) : dc);
        }
    };

    const bool tunnelsAtBottom = Preferences().TunnelsAlwaysAtBottom;
    const bool bridgesOnTop = Preferences().BridgesAlwaysOnTop;
    const int32_t trackLayer = std::clamp(TrackLayer, 0, FigureCount());
    if (state.Layer != TPlanDrawLayer::Moving) {
        if (tunnelsAtBottom)
            drawPieces(lists.TunnelRails, flags, true);
        drawFigures(0, trackLayer);
        if (flags & TDrawFlag::Roadbed) {
            // The roadbed of every ground-level piece lies under the rails of all of them.
            const int32_t roadbed = (flags | RoadbedPassAdd) & ~RoadbedPassRemove;
            if (!tunnelsAtBottom)
                drawPieces(lists.TunnelRails, roadbed, false);
            drawPieces(lists.GroundRails, roadbed, false);
        }
        if (!tunnelsAtBottom)
            drawPieces(lists.TunnelRails, flags & ~TDrawFlag::Roadbed, true);
        drawPieces(lists.GroundRails, flags & ~TDrawFlag::Roadbed, true);
        if (!bridgesOnTop)
            drawPieces(lists.BridgeRails, flags, true);
        drawFigures(trackLayer, FigureCount());
        if (bridgesOnTop)
            drawPieces(lists.BridgeRails, flags, true);
    }
    if (state.Layer == TPlanDrawLayer::Settled)
        return;

    // The selected pieces and then the selected figures (and the labels) are outlined in red.
    canvas.Pen.Color = clRed;
    drawPieces(lists.SelectedRails, flags, true);

    canvas.Brush.SetStyle(bsClear);
    for (const TFigure *figure : lists.TopFigures) {
        if (clip.Left <= clip.Right && !figure->IntersectsRect(clip))
            continue;
        figure->Draw(dc);
    }
    canvas.Brush.SetStyle(bsSolid);
    canvas.Pen.Color = clBlack;

    if (drawMarkers) {
        if (state.TrainMode) {
            DrawFreeEndsGrey(dc);
        } else {
            DrawFreePointMarkers(dc, state.FreeEndFill);
            if (state.SnapPairs)
                DrawSelectedEnds(dc, *state.SnapPairs, state.SnapPairIndex, state.FlexEndMark);
        }
    }
    if (state.ShowTrackHeights)
        DrawJointHeights(dc, state);
}

void TRailway::DrawFreePointMarkers(const TDrawContext &dc, bool fill) const
{
    TCanvas &canvas = dc.Canvas;
    TJunctionPoints ends;
    GetFreeEnds(TFreeEndFilter::All, ends);
    const TColor savedPen = canvas.Pen.Color;
    const TBrushStyle savedStyle = canvas.Brush.Style();
    canvas.Pen.Color = clGray;
    const TColor fillColor = fill ? clGray : clNone;
    const int32_t current = FreePointIndex;
    // With clipping asked, a marker wholly outside the canvas's clip rectangle is not drawn: every corner
    // of the arrow lies within its length of the end.
    const bool clipped = dc.View.VisiblePlan.Left <= dc.View.VisiblePlan.Right;
    const TRect device = canvas.ClipRect();
    for (int32_t i = 0; i < int32_t(ends.size()); ++i) {
        const TJunctionPoint &end = ends[size_t(i)];
        if (i == current)
            continue;
        if (end.Owner && !IsLayerVisible(end.Owner->Layer))
            continue;
        const double length = RailwayMarkerRadius(end, dc.View.LibrarySleeperWidth);
        if (clipped) {
            const double reach = length * dc.View.Zoom + canvas.Pen.Width + 2;
            const double sx = dc.View.PlanToScreenX(end.X);
            const double sy = dc.View.PlanToScreenY(end.Y);
            if (sx + reach < device.Left || sx - reach > device.Right || sy + reach < device.Top ||
                sy - reach > device.Bottom)
                continue;
        }
        DrawJointArrow(dc, end, fillColor, length);
    }
    // The current end is drawn whatever its layer, so the user always sees where the next piece goes.
    if (current >= 0 && current < int32_t(ends.size())) {
        canvas.Pen.Color = clBlack;
        DrawJointArrow(dc, ends[size_t(current)], clRed, RailwayMarkerRadius(ends[size_t(current)], dc.View.LibrarySleeperWidth));
    }
    canvas.Pen.Color = savedPen;
    canvas.Brush.SetStyle(savedStyle);
}

void TRailway::DrawSelectedEnds(const TDrawContext &dc, const TJunctionPoints &joints, int32_t snapPairIndex,
                                bool flexEndMark) const
{
    TCanvas &canvas = dc.Canvas;
    const TColor savedPen = canvas.Pen.Color;
    canvas.Pen.Color = clBlack;
    for (size_t k = 0; k < joints.size(); ++k) {
        const TJunctionPoint &end = joints[k];
        const bool second = k % 2 == 1;
        const bool chosen = int32_t(k / 2) == snapPairIndex;
        const auto *flex = end.Owner ? dynamic_cast<const TFlexRail *>(end.Owner) : nullptr;
        TColor color = clYellow;
        if (chosen && !second) {
            color = clRed;
        } else if (chosen) {
            // A flexible piece would bend its end to the other end's height: say so in aqua.
            color = (flex && std::abs(end.Z - joints[k - 1].Z) >= 1e-6) ? clAqua : clLime;
        }
        DrawJointArrow(dc, end, color, RailwayMarkerRadius(end, dc.View.LibrarySleeperWidth));
        if (second && flex && flexEndMark) {
            const TRailMetrics &m = flex->Metrics;
            const double s = (m.IsPath ? m.SleeperDepth : m.SleeperWidth) / 8;
            const TColor savedBrush = canvas.Brush.Color();
            canvas.Pen.Color = clBlack;
            canvas.Brush.SetColor(clBlack);
            TPoints points;
            DrawEllipseArc(&canvas, dc.View, end, TCoords{TCoord{0, -s / 1.5}, TCoord{s, 0}}, 1, points);
            canvas.Brush.SetColor(savedBrush);
        }
    }
    canvas.Pen.Color = savedPen;
}

void TRailway::DrawFreeEndsGrey(const TDrawContext &dc) const
{
    for (const TRailSlot &s : Slots) {
        const TRail &piece = *s.Rail;
        if (!IsLayerVisible(piece.Layer) || piece.Metrics.IsPath || IsTurntablePiece(piece))
            continue;
        for (const TJunctionPoint &j : piece.Joints) {
            if (j.Neighbour)
                continue;
            const TRailMetrics &m = piece.JointMetrics(j);
            DrawTrackEndMarks(dc, j, clGray, m.SleeperWidth, m.Gauge / 4);
        }
    }
}

void TRailway::AllJoints(TJunctionPoints &joints) const
{
    joints.clear();
    for (const TRailSlot &s : Slots)
        joints.insert(joints.end(), s.Rail->Joints.begin(), s.Rail->Joints.end());
}

void TRailway::DrawJointHeights(const TDrawContext &dc, const TPlanDrawState &state) const
{
    using namespace RailwayDrawImpl;
    TCanvas &canvas = dc.Canvas;
    const TPlanView &view = dc.View;
    const TColor savedPen = canvas.Pen.Color;
    const TColor savedFont = canvas.Font.Color;
    const auto screenX = [&](double x) { return ((long double)view.OffsetX + x) * view.Zoom; };
    const auto screenY = [&](double y) { return ((long double)view.OffsetY + y) * view.Zoom; };
    // A plan's joints share few label texts and character heights: each is written and measured once
    // per drawing. With clipping asked, a label whose box and text lie wholly outside the canvas's
    // clip rectangle is not drawn, which changes no pixel.
    const bool clipped = view.VisiblePlan.Left <= view.VisiblePlan.Right;
    const TRect device = canvas.ClipRect();
    TLabelMeasures measures;
    // Every label is drawn, a later one over an earlier where they meet (the exit of a helix over its
    // entry): the screen, printing and every export show the same labels.
    double textHeight = 0;
    QString text;
    bool haveText = false;
    // The character height follows the joint's gauge: worked out again only where it changes, which on
    // most plans is never.
    double fontGauge = std::numeric_limits<double>::quiet_NaN();
    int32_t fontHeight = -1;
    // The visibility of the last owner's layer: the joints of a piece come one after another.
    const TRail *visibleOwner = nullptr;
    const auto drawLabel = [&](const TJunctionPoint &j, bool selected) {
        if (!j.Owner || j.Owner->Selected != selected)
            return;
        if (j.Owner != visibleOwner) {
            if (!IsLayerVisible(j.Owner->Layer))
                return;
            visibleOwner = j.Owner;
        }
        const double gauge = j.Owner->JointMetrics(j).Gauge;
        if (!(gauge == fontGauge)) {
            fontHeight = HeightLabelFont(j, view);
            fontGauge = gauge;
        }
        canvas.Font.Height = fontHeight;
        const double sx = double(screenX(j.X));
        const double sy = double(screenY(j.Y));
        // Far outside: no label of a few characters reaches that far (each narrower than 2 em).
        const double reach = 20.0 * std::abs(canvas.Font.Height) + 20;
        if (clipped && (sx + reach < device.Left || sx - reach > device.Right || sy + reach < device.Top ||
                        sy - reach > device.Bottom))
            return;
        if (ClosedTurntableJoint(j))
            return;
        if (!haveText || j.Z != textHeight) {
            text = HeightLabelText(j, view);
            textHeight = j.Z;
            haveText = true;
        }
        const TSize size = measures.Measure(canvas, text);
        // The box as drawn and a few pixels round it for its pen and its text.
        if (clipped) {
            const double halfW = size.cx / 2.0 + 3 + LabelMargin;
            const double halfH = size.cy / 2.0 + LabelMargin;
            if (sx + halfW < device.Left || sx - halfW > device.Right || sy + halfH < device.Top ||
                sy - halfH > device.Bottom)
                return;
        }
        DrawHeightBox(canvas, sx, sy, text, size, 3, 3);
    };
    // The first pass notes where the first joint of a selected piece lies, so that the second starts
    // there, and not at all when none is selected.
    const size_t count = Slots.size();
    size_t firstSelected = count;
    canvas.Pen.Color = clSilver;
    canvas.Font.Color = clBlack;
    for (size_t i = 0; i < count; ++i) {
        // The pieces lie apart in memory and a joint takes little work: the pieces a few slots
        // on and their joints are fetched while this one is worked on, so that the pass is not a string
        // of waits for memory.
        if (i + 2 * LabelFetchAhead < count)
            FetchPiece(Slots[i + 2 * LabelFetchAhead].Rail.get());
        if (i + LabelFetchAhead < count) {
            // Its first joint and its last: a list of two joints spans more than one cache line.
            const TJunctionPoints &ahead = Slots[i + LabelFetchAhead].Rail->Joints;
            if (!ahead.empty()) {
                PrefetchLine(&ahead.front());
                PrefetchLine(&ahead.back());
            }
        }
        const TRail &piece = *Slots[i].Rail;
        if (piece.Selected && firstSelected == count)
            firstSelected = i;
        for (const TJunctionPoint &j : piece.Joints) {
            if (j.Owner != &piece && j.Owner && j.Owner->Selected && firstSelected == count)
                firstSelected = i;
            drawLabel(j, false);
        }
    }
    canvas.Pen.Color = clRed;
    canvas.Font.Color = clRed;
    for (size_t i = firstSelected; i < Slots.size(); ++i)
        for (const TJunctionPoint &j : Slots[i].Rail->Joints)
            drawLabel(j, true);

    const TJunctionPoint &target = state.HeightTarget;
    if (target.Owner) {
        const TColor savedBrush = canvas.Brush.Color();
        canvas.Pen.Color = clRed;
        canvas.Brush.SetColor(clRed);
        canvas.Font.Color = clWhite;
        canvas.Font.Style = fsBold;
        const int32_t fontHeight = HeightLabelFont(target, view);
        canvas.Font.Height = fontHeight;
        const QString text = HeightLabelText(target, view) + state.TypedHeight;
        const double sx = double(screenX(target.X));
        const double sy = double(screenY(target.Y));
        DrawHeightBox(canvas, sx, sy, text, 3, 3);
        canvas.Font.Style = 0;
        const double gauge = target.Owner->JointMetrics(target).Gauge;
        const bool road = target.Owner->Metrics.IsPath != 0;
        const struct {
            float Grade;
            double Direction;
        } grades[2] = {{state.OwnerGrade, NormalizeAngle(target.Direction - 180)}, {state.FarGrade, target.Direction}};
        for (const auto &g : grades) {
            if (!ShownGrade(g.Grade))
                continue;
            canvas.Brush.SetColor(clWhite);
            canvas.Font.Style = fsBold;
            canvas.Font.Height = fontHeight;
            const TSize label = canvas.TextExtent(text);
            const TSize reference =
                canvas.TextExtent(FormatDelphi(QStringLiteral("%d%s"), {int64_t(DRound(g.Grade)), PerMilleSign}));
            const double theta = g.Direction * DegToRadFactor;
            const double px = (label.cx / 2.0 + reference.cx / 2.0 + gauge * view.Zoom) * std::cos(theta) + sx;
            const double py = (label.cy / 2.25 + reference.cy / 2.25 + gauge / 1.25 * view.Zoom) * std::sin(theta) + sy;
            const double magnitude = std::abs(g.Grade);
            const double low = road ? 100 : 25;
            const double high = road ? 150 : 40;
            TColor color = clYellow;
            TColor textColor = clBlack;
            if (magnitude <= low) {
                color = clGreen;
                textColor = clWhite;
            } else if (magnitude > high) {
                color = clMaroon;
                textColor = clWhite;
            }
            canvas.Pen.Color = color;
            canvas.Brush.SetColor(color);
            canvas.Font.Color = textColor;
            const QString gradeText =
                view.DrawOptions().GradientsInPercent
                    ? FormatDelphi(QStringLiteral(" %.1f%% "), {double(g.Grade) / 10})
                    : FormatDelphi(QStringLiteral(" %d%s "), {int64_t(DRound(g.Grade)), PerMilleSign});
            const int32_t h0 = canvas.TextHeight(QStringLiteral("0"));
            DrawHeightBox(canvas, px, py, gradeText, h0, h0);
            canvas.Font.Style = 0;
        }
        canvas.Brush.SetColor(savedBrush);
    }
    canvas.Pen.Color = savedPen;
    canvas.Font.Color = savedFont;
}

void TRailway::JointHeightLabelAt(TCanvas &canvas, const TPlanView &view, int32_t x, int32_t y,
                                  TJunctionPoint &joint) const
{
    using namespace RailwayDrawImpl;
    joint.Owner = nullptr;
    if (SelectedRailCount() == 0)
        return;
    const int32_t savedHeight = canvas.Font.Height;
    for (int32_t i = RailCount() - 1; i >= 0; --i) {
        const TRail &piece = *Slots[size_t(i)].Rail;
        if (!piece.Selected || !IsLayerVisible(piece.Layer))
            continue;
        for (const TJunctionPoint &j : piece.Joints) {
            canvas.Font.Height = HeightLabelFont(j, view);
            const TSize size = canvas.TextExtent(HeightLabelText(j, view));
            const double sx = double(((long double)view.OffsetX + j.X) * view.Zoom);
            const double sy = double(((long double)view.OffsetY + j.Y) * view.Zoom);
            const double w = size.cx;
            const double h = size.cy;
            const TPoints area{{DRound(sx - w / 2 - 2), DRound(sy - h / 2.2)},
                               {DRound(sx + w / 2 + 2), DRound(sy - h / 2.2)},
                               {DRound(sx + w / 2 + 2), DRound(sy + h / 2.2)},
                               {DRound(sx - w / 2 - 2), DRound(sy + h / 2.2)}};
            if (PointInPolygon(area, TPoint{x, y})) {
                joint = j;
                canvas.Font.Height = savedHeight;
                return;
            }
        }
    }
    canvas.Font.Height = savedHeight;
}

bool JointBox(const TRail &piece, double &minX, double &minY, double &maxX, double &maxY)
{
    if (piece.Joints.empty())
        return false;
    minX = maxX = piece.Joints[0].X;
    minY = maxY = piece.Joints[0].Y;
    for (const TJunctionPoint &j : piece.Joints) {
        minX = std::min(minX, j.X);
        maxX = std::max(maxX, j.X);
        minY = std::min(minY, j.Y);
        maxY = std::max(maxY, j.Y);
    }
    return true;
}

bool PieceDrawBox(const TRail &piece, double &left, double &top, double &right, double &bottom)
{
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!JointBox(piece, minX, minY, maxX, maxY))
        return false;
    const double length = piece.GetLength();
    const double reach = (std::isfinite(length) ? std::abs(length) / 2 : 0) + 2 * piece.Metrics.SleeperWidth +
                         4 * std::abs(piece.Metrics.Gauge) + 20;
    if (!std::isfinite(minX + maxX + minY + maxY + reach))
        return false;
    left = minX - reach;
    top = minY - reach;
    right = maxX + reach;
    bottom = maxY + reach;
    return true;
}
