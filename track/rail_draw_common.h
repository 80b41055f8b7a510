#pragma once
/** @file rail_draw_common.h What the straight and curved 2D drawings share: the test for pieces
 *  that draw nothing, the bed and colour fill bands, the pen widths of rails and route marks, the
 *  sleeper outline colour, the label text, and drawing a turned label with its halo and scissors mark. */
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

#include <QString>

#include "platform/types.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "foundation/plan_view.h"

class TCanvas;
class TRail;
struct TJunctionPoint;
struct TRailMetrics;

/** Drawing-flag bits the piece drawings test. */
namespace TDrawFlag {
constexpr int32_t NoRails = 0x00001;       ///< rails not drawn (with CenterLine a centre line instead)
constexpr int32_t NoBed = 0x00002;         ///< no bridge deck and no roadbed band
constexpr int32_t NoJoints = 0x00004;      ///< joint separators not drawn
constexpr int32_t NoLabel = 0x00008;       ///< label not drawn
constexpr int32_t Sleepers = 0x00010;      ///< sleepers drawn
constexpr int32_t Roadbed = 0x00020;       ///< roadbed band and the ballast pass of the accessories
constexpr int32_t NoOutline = 0x00040;     ///< outlines not drawn; a colour fill covers only the gauge
constexpr int32_t NoStartTick = 0x00080;   ///< the start tick at joint 0 not drawn
constexpr int32_t NoAccessories = 0x00100; ///< accessories not drawn
constexpr int32_t NoOuterOutline = 0x00200;///< outer outline not drawn (curves)
constexpr int32_t CenterRail = 0x00400;    ///< centre rail drawn when the metrics have one
constexpr int32_t ColorFill = 0x00800;     ///< colour fill drawn when the piece has a colour
constexpr int32_t RoadEdges = 0x01000;     ///< a road piece draws its edge lines
constexpr int32_t NoRoadSurface = 0x02000; ///< a road piece leaves out its surface
constexpr int32_t NoRoadMarkings = 0x04000;///< a road piece leaves out its markings
constexpr int32_t RouteMark = 0x10000;     ///< the part lies on its switchwork's active route
constexpr int32_t ShowRoutes = 0x20000;    ///< switchwork marks the parts of its active route
constexpr int32_t CenterLine = 0x40000;    ///< centre line drawn while the rails are hidden
constexpr int32_t NoSelection = 0x80000;   ///< drawn as if nothing were selected (printouts, pictures)
} // namespace TDrawFlag

/** Returns whether something selected is drawn as selected under the drawing flags. */
inline bool DrawnSelected(bool selected, int32_t drawFlags) { return selected && !(drawFlags & TDrawFlag::NoSelection); }

/** Returns whether the metrics mark a piece that draws nothing at all (gauge 0, scale 1, producer "^"). */
bool IsUndrawnMetrics(const TRailMetrics &metrics);

/** Fills a polygon (screen points) with the brush as it is set and no outline; the pen style is put back. */
void FillWithoutOutline(TCanvas &canvas, const TPoints &polygon);

/** The band of a half width (mm) along a piece, as the screen polygon that the piece's shape gives. */
using TPieceBand = std::function<TPoints(double halfWidth)>;

/** Draws the bed of a track piece unless it has none ("[-RB]"): on a bridge at both joints the silver
 *  deck 1.5 gauges to each side (not with NoBed), otherwise with Roadbed (not NoBed, not "[-RB2D]")
 *  the ballast band SleeperWidth / 1.25 to each side in the view's brush, checkered in a tunnel. The
 *  brush is put back. */
void DrawTrackBed(const TDrawContext &dc, const TRail &piece, const TPieceBand &band);

/** Draws the colour fill of a piece that has a colour (ColorFill flag): SleeperWidth / 2 to each side,
 *  only Gauge / 2 with NoOutline, lighter in a tunnel at both joints. The brush is put back. */
void DrawColorFill(const TDrawContext &dc, const TRail &piece, const TPieceBand &band);

/** Returns whether sleepers `pitch` mm apart are drawn as one band: the view's detail rule is on and they
 *  lie closer than two pixels, where single sleepers no longer show. */
bool SleepersAsBand(const TPlanView &view, double pitch);
/** Returns whether two lines `distance` mm apart are drawn as one: the view's detail rule is on and they
 *  lie closer than half a pixel, so that both would mostly fall on the same pixels. */
bool LinesMerge(const TPlanView &view, double distance);
/** Draws the band a row of sleepers covers in the outline colour (pen and brush put back). */
void DrawSleeperBand(TCanvas &canvas, const TPoints &band, TColor color);
/** Returns whether sleepers `depth` mm deep are drawn as outlines without their fill: the view's detail
 *  rule is on and they are thinner than a pixel, where the outline covers what the fill would. */
bool SleepersAsOutlines(const TPlanView &view, double depth);

/** Draws lines from point to point, as MoveTo to the first and LineTo to each further point would,
 *  and leaves the pen at the last point. With a thin solid pen that copies its colour, a stretch of
 *  lines that walk the same way and are at least two pixels long goes as one polyline, which covers the
 *  same pixels in one call; other lines are drawn one by one, since a polyline would show where they
 *  turn or how a dash pattern runs on. */
void DrawConnectedLines(TCanvas &canvas, const TPoints &points);

/** Adds a sleeper thinner than a pixel to a line that meanders from sleeper to sleeper along their ends,
 *  so that a row of them draws in one call; the stretches between the sleepers lie on the piece's
 *  outline. `corners` are the sleeper's four screen corners in outline order, the first two at one end.
 *  A sleeper whose long sides fall on the same pixels is crossed once, leaving the line at its other end;
 *  a wider one is outlined up one long side and back the other. */
void AddSleeperOutline(TPoints &line, const std::array<TPoint, 4> &corners);

/** A heading (radians) whose cosine and sine are taken once, for the many points a drawing places
 *  along the same heading: At gives exactly the point PolarPoint gives. */
struct TPolarHeading {
    long double Cos = 1; ///< cosine of the heading, in the precision PolarPoint uses
    long double Sin = 0; ///< sine of the heading
    explicit TPolarHeading(long double radians);
    /** Returns the point r mm from (cx, cy) along the heading. */
    TCoord At(double cx, double cy, double r) const
    {
        return TCoord{double(cx + (long double)r * Cos), double(cy + (long double)r * Sin)};
    }
    /** Returns the point r mm from c along the heading. */
    TCoord At(const TCoord &c, double r) const { return At(c.X, c.Y, r); }
};

/** A heading (radians) that turns by steps, for points a drawing places along circles: its cosine and
 *  sine are taken once, and each turn rotates them by the step, whose cosine and sine are taken once
 *  too (again only when the step changes). The points lie within a hair (about 1e-12 of the radius)
 *  of where a cosine and sine per point would put them, at a fraction of the cost. Drawing only:
 *  the geometry a piece keeps is never computed this way. */
class TTurningHeading {
public:
    explicit TTurningHeading(double radians);
    double Cos() const { return CosValue; }
    double Sin() const { return SinValue; }
    /** Returns the point r mm from (cx, cy) along the heading. */
    TCoord At(double cx, double cy, double r) const { return TCoord{cx + r * CosValue, cy + r * SinValue}; }
    /** Turns the heading by `step` radians. */
    void Turn(double step);

private:
    double CosValue = 1;
    double SinValue = 0;
    double Step = 0;     ///< the last step turned by
    double StepCos = 1;  ///< its cosine
    double StepSin = 0;  ///< its sine
};

namespace RailDrawCommonImpl {
/** A single-precision pixel coordinate rounded halves to even, as the view rounds; NaN and values out of
 *  range say so by returning false. */
inline bool RoundPixel(float value, int32_t &pixel)
{
#if defined(__SSE__)
    if (std::fabs(value) < 2147483520.0f) {
        pixel = _mm_cvtss_si32(_mm_set_ss(value));
        return true;
    }
#endif
    (void)value;
    (void)pixel;
    return false;
}
} // namespace RailDrawCommonImpl

/** Returns the pixel of a plan point as the view maps it. Under the detail rule the product is taken in
 *  double rather than long double precision before it goes to single precision, which differs only where
 *  the product lies within a hair of the middle between two single-precision values; drawing only. */
inline TPoint DrawingPixel(const TPlanView &view, double x, double y)
{
    TPoint p;
    if (view.DetailRule && RailDrawCommonImpl::RoundPixel(float((view.OffsetX + x) * view.Zoom), p.X)
        && RailDrawCommonImpl::RoundPixel(float((view.OffsetY + y) * view.Zoom), p.Y))
        return p;
    return view.PlanToScreen(x, y);
}
inline TPoint DrawingPixel(const TPlanView &view, const TCoord &c)
{
    return DrawingPixel(view, c.X, c.Y);
}

/** Returns the point `distance` mm beside the joint (to the left of its direction for a positive
 *  distance), as TRail::PointBeside places it; under the detail rule in double precision, for drawing
 *  only. */
TCoord DrawingPointBeside(const TPlanView &view, const TJunctionPoint &joint, double distance);

/** Returns the pen width of rails and centre lines: RailWidth × zoom rounded, at least 1 pixel. */
int32_t RailPenWidth(const TPlanView &view, const TRailMetrics &metrics);
/** Returns the pen width of the route mark: Gauge / 2 × zoom rounded, at least 2 pixels. */
int32_t RouteMarkPenWidth(const TPlanView &view, const TRailMetrics &metrics);

/** Returns the sleeper outline colour for the current pen colour and the piece colour: grey or a darker
 *  piece colour under a black pen, silver or a lighter piece colour under the grey tunnel pen, the pen
 *  colour itself under any other (selection, layer) pen. */
TColor SleeperOutlineColor(TColor penColor, TColor pieceColor);

/** Returns the label text by the view's label content: 0 the name in the current language, 1 the part
 *  number, 2 the grade between joints 0 and 1 (percent or per mille) over `gradeLength` mm (a negative
 *  value: the piece's length), anything else empty. Name and part number of a cut piece get the room for
 *  the scissors mark in front (or "8><" under Wine). */
QString PieceLabelText(const TRail &piece, TCanvas &canvas, const TDrawOptions &options, double gradeLength = -1);

/** Returns whether a label of the piece is drawn with the scissors mark in front. */
bool LabelHasScissors(const TRail &piece, const TDrawOptions &options);

/** Draws a turned label with its top-left corner at `at` (pixels), `angle` degrees counter-clockwise:
 *  above 7 pixels of font height first a halo in the brush colour 2 pixels around it, then the text in
 *  the pen colour; the scissors mark, when asked for, goes in front. The font colour is restored. */
void DrawPieceLabel(TCanvas &canvas, TPoint at, int32_t angle, const QString &text, bool scissors);
