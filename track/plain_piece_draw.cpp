/*
 * Draws a straight or curved piece in plan view as a fixed series of passes, from the bed up to
 * the label and start tick. Later passes cover earlier ones, so their order decides what stays
 * visible. The flags and metrics choose the passes, while the course turns each distance from the
 * axis into actual lines. All passes share the canvas pen, so a pass that changes its width or
 * colour puts it back before the next one relies on it.
 */
#include "track/plain_piece_draw.h"

#include "foundation/settings_rec.h"
#include "platform/canvas.h"
#include "track/joint_compat.h"
#include "track/rail.h"

namespace PlainPieceDrawImpl {

// The line of the drawn track, which may lie TrackOffset beside the axis.
void TrackLine(const TRailMetrics &m, const TPieceCourse &course)
{
    // A positive track offset lies on the negative side of Line, hence the minus. An offset of 6
    // with OffsetSign 1 draws at −6; a course with sign −1 draws it at +6.
    if (m.TrackOffset == 0)
        course.AxisLine();
    else
        course.Line(-m.TrackOffset * course.OffsetSign, TCourseLineKind::Offset);
}

} // namespace PlainPieceDrawImpl

void DrawPlainPiece(const TDrawContext &dc, const TRail &piece, const TPieceCourse &course)
{
    using PlainPieceDrawImpl::TrackLine;
    TCanvas &canvas = dc.Canvas;
    const TPlanView &view = dc.View;
    const int32_t drawFlags = dc.Flags;
    const TRailMetrics &m = piece.Metrics;
    if (IsUndrawnMetrics(m))
        return;
    // Checked access: a piece with fewer than two joints throws here, before the pen has been
    // touched.
    const TJunctionPoint j0 = piece.Joints.at(0);
    const TJunctionPoint j1 = piece.Joints.at(1);
    const bool inTunnel = j0.Structure == 1 && j1.Structure == 1;

    // Bed: the silver bridge deck three gauges wide, or else the ballast band under the sleepers.
    const TPieceBand band = [&](double h) { return course.Band(h); };
    DrawTrackBed(dc, piece, band);
    if (drawFlags & TDrawFlag::Roadbed)
        piece.DrawAccessories(dc, true);

    // A piece inside a tunnel is drawn grey when the painter gave the ordinary black pen.
    const bool greyPen = inTunnel && canvas.Pen.Color == clBlack;
    // Changed only after the bed is drawn. A pen of another colour, such as one for a highlighted
    // piece, is left alone, and greyPen records whether black must be restored at the end.
    if (greyPen)
        canvas.Pen.Color = clGray;

    DrawColorFill(dc, piece, band);

    // Worked out once, because the pass here and the on-top pass near the end must agree.
    const bool accessoriesShown = !(drawFlags & TDrawFlag::NoAccessories) ||
                                  (course.AccessoriesWithTaO && (piece.PropFlags & TRailProp::TaO));
    if (accessoriesShown)
        piece.DrawAccessories(dc, false);

    if ((drawFlags & TDrawFlag::Sleepers) && m.SleeperOption >= 0 && !(piece.PropFlags & TRailProp::NoSleepers))
        course.Sleepers(SleeperOutlineColor(canvas.Pen.Color, piece.Color), clSilver);

    const int32_t savedWidth = canvas.Pen.Width;
    if (drawFlags & TDrawFlag::NoRails) {
        if (drawFlags & TDrawFlag::CenterLine) {
            canvas.Pen.Width = RailPenWidth(view, m);
            course.CentreLineWithoutRails();
            canvas.Pen.Width = savedWidth;
        }
    } else {
        canvas.Pen.Width = RailPenWidth(view, m);
        const double half = m.Gauge / 2;
        // When the view is too small to separate the rails, one line on the axis stands for both.
        // Otherwise gauge 16.5 gives lines at +8.25 and −8.25.
        if (LinesMerge(view, m.Gauge)) {
            course.AxisLine();
        } else {
            course.Line(half, TCourseLineKind::Rail);
            course.Line(-half, TCourseLineKind::Rail);
        }
        // Nested in the rails branch, so NoRails also removes the centre rail.
        if ((drawFlags & TDrawFlag::CenterRail) && m.HasCenterRail)
            TrackLine(m, course);
        canvas.Pen.Width = savedWidth;
    }

    if (!(drawFlags & TDrawFlag::NoOutline)) {
        const double half = m.SleeperWidth / 2.0;
        if (!course.OuterOutlineOptional || !(drawFlags & TDrawFlag::NoOuterOutline))
            course.Line(half, TCourseLineKind::Outline);
        course.Line(-half, TCourseLineKind::Outline);
        if (m.SecondTrackOffset != 0 && m.SecondTrackWidth > 0) {
            // The band's two edges lie half its width either side of its own middle: offset 40 and
            // width 30 with sign 1 give lines at −25 and −55.
            const double o = m.SecondTrackOffset * course.OffsetSign;
            const double w = m.SecondTrackWidth / 2.0;
            course.Line(-o, TCourseLineKind::Offset, w);
            course.Line(-o, TCourseLineKind::Offset, -w);
        }
    }

    // Portal marks have no drawing flag here; the joints alone decide whether one appears.
    DrawNeighbourTunnelPortal(dc, piece, j0);
    DrawNeighbourTunnelPortal(dc, piece, j1);

    if (!(drawFlags & TDrawFlag::NoJoints)) {
        piece.DrawJointMarker(dc, j0, 0);
        piece.DrawJointMarker(dc, j1, 0);
    }
    if (accessoriesShown)
        piece.DrawAccessoriesOnTop(dc);

    if (drawFlags & TDrawFlag::RouteMark) {
        // This may be the tunnel grey rather than the caller's colour; the label and start tick
        // still need it.
        const TColor savedColor = canvas.Pen.Color;
        canvas.Pen.Color = view.DrawOptions().RouteColor;
        canvas.Pen.Width = RouteMarkPenWidth(view, m);
        if (course.RouteMarkOnTrack)
            TrackLine(m, course);
        else
            course.AxisLine();
        canvas.Pen.Color = savedColor;
        canvas.Pen.Width = savedWidth;
    }

    course.Label();

    if (!(drawFlags & TDrawFlag::NoStartTick))
        course.StartTick();

    if (greyPen)
        canvas.Pen.Color = clBlack;
}
