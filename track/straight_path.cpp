/*
 * Gives the straight road its plan drawing and its copying. Draw hands a short-lived course to the
 * shared road drawing, which calls back for the band, edges and markings. The course works out its
 * corners from the two joints at each call and stores no geometry of its own.
 */
#include "track/straight_path.h"

#include <cmath>

#include "platform/check.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/window_routines.h"
#include "platform/canvas.h"
#include "track/rail_3d.h"
#include "track/rail_draw_common.h"
#include "track/road_piece_draw.h"
#include "track/road_markings.h"

namespace StraightPathImpl {

// The straight road's course: the rectangle between the joints, its long sides as the edges.
class TStraightRoadCourse : public TRoadCourse {
public:
    TStraightRoadCourse(const TDrawContext &dc, const TStraightPath &road) : TRoadCourse(dc), Road(road) {}

    // Here w is the half width. The joints face opposite ways, so +w at joint 0 and -w at joint 1
    // lie on the same side; equal signs there would cross the polygon.
    TPoints Band(double w) const override
    {
        const TPlanView &view = Dc.View;
        const TJunctionPoint &j0 = Road.Joints.at(0);
        const TJunctionPoint &j1 = Road.Joints.at(1);
        return {view.PlanToScreen(TRail::PointBeside(j0, w)), view.PlanToScreen(TRail::PointBeside(j1, -w)),
                view.PlanToScreen(TRail::PointBeside(j1, w)), view.PlanToScreen(TRail::PointBeside(j0, -w))};
    }
    // Both edges are drawn in full whether or not the band was. Here w is the whole width, so 60
    // mm puts them 30 mm either side.
    void Edges(bool) const override
    {
        const TPlanView &view = Dc.View;
        TCanvas &canvas = Dc.Canvas;
        const TJunctionPoint &j0 = Road.Joints.at(0);
        const TJunctionPoint &j1 = Road.Joints.at(1);
        const double w = Road.Metrics.RailWidth;
        const TPoint a0 = view.PlanToScreen(TRail::PointBeside(j0, w / 2));
        const TPoint a1 = view.PlanToScreen(TRail::PointBeside(j1, -w / 2));
        const TPoint b0 = view.PlanToScreen(TRail::PointBeside(j0, -w / 2));
        const TPoint b1 = view.PlanToScreen(TRail::PointBeside(j1, w / 2));
        canvas.MoveTo(a0.X, a0.Y);
        canvas.LineTo(a1.X, a1.Y);
        canvas.MoveTo(b0.X, b0.Y);
        canvas.LineTo(b1.X, b1.Y);
    }
    void DashedMarking(const TRoadMarking &marking) const override { ::DrawDashedMarking(Dc, Road, marking); }
    void SolidMarking(const TRoadMarking &marking) const override { ::DrawSolidMarking(Dc, Road, marking); }

private:
    const TStraightPath &Road;
};

} // namespace StraightPathImpl

// Without this override a copy would be a plain straight rail.
std::unique_ptr<TRail> TStraightPath::CreateCopy() const
{
    // Joint 0 faces out of the piece, but the constructor wants the travel direction: a road
    // heading 30 stores 210, and 210 + 180 = 390 is that heading again.
    TJunctionPoint start = Joints.at(0);
    start.Direction += 180;
    // The start record still names this piece as owner, so passing true would connect the copy to
    // it.
    auto copy = std::make_unique<TStraightPath>(Name, PartNumber, Metrics, start, Length, false);
    CopyInto(copy.get());
    copy->SleeperLayout = SleeperLayout; // an easement's sleeper spacing, laid out by its flexible piece
    return copy;
}

void TStraightPath::Draw(const TDrawContext &dc) const
{
    DrawRoadPiece(dc, *this, StraightPathImpl::TStraightRoadCourse(dc, *this));
}

void TStraightPath::DrawJointMarker(const TDrawContext &dc, const TJunctionPoint &joint, float width) const
{
    TRail::DrawJointMarker(dc, joint, width == 0 ? Metrics.RailWidth : width);
}

// Begins the definition line when no library reference is written, so it must differ from the base
// class's name.
QString TStraightPath::DefinitionClassName() const
{
    return QStringLiteral("TStraightPath");
}
