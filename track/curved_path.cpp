/*
 * Draws a curved road in plan and adapts the curved rail's copying, joint marker and definition
 * line to it. Draw makes a course for one call and hands it to DrawRoadPiece; there Band must run
 * before Edges, which strokes the lists Band left.
 */
#include "track/curved_path.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QPointF>

#include "platform/check.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/window_routines.h"
#include "platform/canvas.h"
#include "track/rail_3d.h"
#include "track/rail_draw_common.h"
#include "track/road_piece_draw.h"
#include "track/road_markings.h"

namespace CurvedPathImpl {

// The curved road's course: strips along the arc. The road band's two point lists are kept for the
// edges; without a band there are no edges.
class TCurvedRoadCourse : public TRoadCourse {
public:
    TCurvedRoadCourse(const TDrawContext &dc, const TCurvedPath &road) : TRoadCourse(dc), Road(road) {}

    // The strip reaches w to either side of the centre line, so w = 30 gives a band 60 wide.
    TPoints Band(double w) const override
    {
        Inner.clear();
        Outer.clear();
        ArcStripPoints(Dc.View, Road, -w, w, Inner, Outer);
        return StripPolygon(Inner, Outer);
    }
    void Edges(bool bandDrawn) const override
    {
        if (!bandDrawn || Inner.empty())
            return;
        Dc.Canvas.Polyline(Inner);
        Dc.Canvas.Polyline(Outer);
    }
    void DashedMarking(const TRoadMarking &marking) const override { ::DrawDashedMarking(Dc, Road, marking); }
    void SolidMarking(const TRoadMarking &marking) const override { ::DrawSolidMarking(Dc, Road, marking); }

private:
    const TCurvedPath &Road;
    // Mutable because the const Band refills them for Edges.
    mutable TPoints Inner, Outer;
};

} // namespace CurvedPathImpl

std::unique_ptr<TRail> TCurvedPath::CreateCopy() const
{
    TJunctionPoint start = Joints.at(0);
    // Joint 0 points out of the piece, the constructor wants the direction into it: 90 becomes
    // 270.
    start.Direction += 180;
    // Connecting must stay false, since start.Owner is still this piece.
    auto copy = std::make_unique<TCurvedPath>(Name, PartNumber, Metrics, start, Radius, Angle, Hand, false);
    CopyInto(copy.get());
    return copy;
}

void TCurvedPath::Draw(const TDrawContext &dc) const
{
    DrawRoadPiece(dc, *this, CurvedPathImpl::TCurvedRoadCourse(dc, *this));
}

void TCurvedPath::DrawJointMarker(const TDrawContext &dc, const TJunctionPoint &joint, float width) const
{
    TRail::DrawJointMarker(dc, joint, width == 0 ? Metrics.RailWidth : width);
}

// The inherited WriteDefinition starts its line with this name.
QString TCurvedPath::DefinitionClassName() const
{
    return QStringLiteral("TCurvedPath");
}
