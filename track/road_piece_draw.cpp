/*
 * Paints a road piece in plan view from back to front, so each pass covers the ones before it. The
 * drawing flags choose the passes, while the course object supplies the shapes that depend on the
 * piece's geometry. The passes share the canvas pen and brush, so a colour set in one carries into
 * the next.
 */
#include "track/road_piece_draw.h"

#include "foundation/window_routines.h"
#include "platform/canvas.h"
#include "track/rail.h"
#include "track/rail_draw_common.h"

// The accessories' pivot cache is rebuilt by DrawAccessories, and nothing between it and the records
// drawn on top changes the groups, so the top pass uses it as it is.
void DrawRoadPiece(const TDrawContext &dc, const TRail &piece, const TRoadCourse &course)
{
    TCanvas &canvas = dc.Canvas;
    const int32_t drawFlags = dc.Flags;
    const TColor savedPen = canvas.Pen.Color;
    const TColor savedBrush = canvas.Brush.Color();
    const TJunctionPoint &j0 = piece.Joints.at(0);
    const TJunctionPoint &j1 = piece.Joints.at(1);
    const double w = piece.Metrics.RailWidth;
    const TColor road = RoadColor(piece);

    canvas.Brush.SetColor(road);
    // A selected piece keeps the caller's pen, so its outlines show the selection.
    if (!DrawnSelected(piece.Selected, drawFlags))
        canvas.Pen.Color = road;

    // Both ends must have structure 2. With a 60 mm road and gauge 18 the half width is 30 + 6, a
    // deck 72 mm across.
    if (j0.Structure == 2 && j1.Structure == 2 && !(drawFlags & TDrawFlag::NoBed)) {
        canvas.Brush.SetColor(0xC0C0C0);
        canvas.Polygon(course.Band(w / 2 + piece.Metrics.Gauge / 3));
        canvas.Brush.SetColor(road);
    }
    if (!(drawFlags & TDrawFlag::NoAccessories))
        piece.DrawAccessories(dc, false);
    const bool bandDrawn = !(drawFlags & TDrawFlag::NoRoadSurface);
    if (bandDrawn) {
        if (j0.Structure == 1 && j1.Structure == 1)
            canvas.Brush.SetColor(ShiftColor(road, 96));
        canvas.Polygon(course.Band(w / 2));
    }
    // Compound roads draw their parts' bands this way: the lines between the parts vanish into the band.
    if ((drawFlags & TDrawFlag::NoJoints) && (drawFlags & TDrawFlag::NoRoadMarkings)) {
        canvas.Pen.Color = canvas.Brush.Color();
        piece.DrawJointMarker(dc, j0, 0);
        piece.DrawJointMarker(dc, j1, 0);
    }
    if (!(drawFlags & TDrawFlag::NoRoadMarkings)) {
        // The caller's pen colour is passed on because the canvas pen may already hold the road
        // colour.
        ForEachRoadMarking2D(dc, piece, savedPen, [&](const TRailAccessory &record) {
            const TRoadMarking marking = ReadRoadMarking(record);
            if (marking.Dashed())
                course.DashedMarking(marking);
            else
                course.SolidMarking(marking);
        });
    }
    if (drawFlags & TDrawFlag::RoadEdges)
        course.Edges(bandDrawn);
    if (!(drawFlags & TDrawFlag::NoAccessories))
        piece.DrawAccessoriesOnTop(dc);
    DrawRoadTunnelMarks(dc, piece, w);
    // The earlier joint pass needs NoJoints set, so the markers are drawn at most once; width 0
    // leaves the width to the piece.
    if (!(drawFlags & TDrawFlag::NoJoints)) {
        if (!DrawnSelected(piece.Selected, drawFlags))
            canvas.Pen.Color = clBlack;
        piece.DrawJointMarker(dc, j0, 0);
        piece.DrawJointMarker(dc, j1, 0);
    }
    canvas.Pen.Color = savedPen;
    canvas.Brush.SetColor(savedBrush);
}
