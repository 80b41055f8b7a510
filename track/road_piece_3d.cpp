/** @file road_piece_3d.cpp The one 3D model of the plain road pieces over their course. */
#include "track/road_piece_3d.h"

#include "platform/scene3d/scene_shapes.h"
#include "track/accessory_3d.h"
#include "track/build_context_3d.h"
#include "track/rail.h"
#include "track/rail_3d.h"
#include "track/road_markings.h"
#include "track/supports_3d.h"

namespace RoadPiece3DImpl {

// With ambientToo unset the material keeps the ambient colour it had; the bridge deck is coloured
// this way.
void SetDiffuse(TSceneSolid *solid, const QVector4D &colour, bool ambientToo)
{
    solid->Mat().Front.Diffuse = colour;
    if (ambientToo)
        solid->Mat().Front.Ambient = colour;
}

} // namespace RoadPiece3DImpl

// The sizes are copied once, so later changes to the piece's metrics do not reach the course.
TRoadCourse3D::TRoadCourse3D(const TRail &piece)
    : w(piece.Metrics.RailWidth), h(piece.Metrics.RailHeight), g(piece.Metrics.Gauge)
{
}

TSceneObject *BuildRoadPiece3D(const TBuild3DContext &context, TRail &piece, TRoadCourse3D &course, TSceneObject *parent,
                               uint8_t supports)
{
    using RoadPiece3DImpl::SetDiffuse;
    // Must come first: a course may keep the holder and hang its solids on it, as the straight one
    // does.
    TSceneObject *holder = course.MakeHolder(parent);
    const TColor roadColor = RoadColor(piece);
    SetDiffuse(course.AddBand(), WinColorToVector(roadColor), true);
    // One end alone with structure 2 gives no deck.
    if (BothJointsAre(piece, 2))
        SetDiffuse(course.AddDeck(), TRail3DColours::Grey70, false);

    ForEachRoadMarking3D(piece, [&](const TRailAccessory &record) {
        const TRoadMarking marking = ReadRoadMarking(record);
        const double thickness = RoadMarkingThickness(record, piece.Metrics.Scale);
        if (marking.Dashed()) {
            const QVector4D colour = WinColorToVector(RoadMarkingColor3D(record, roadColor, false));
            for (TSceneSolid *dash : course.AddDashes(record, marking, thickness))
                SetDiffuse(dash, colour, true);
        } else if (marking.Width != 0) {
            // Only width 0 is skipped before this; a negative width still reaches the course,
            // which may return nullptr.
            if (TSceneSolid *stripe = course.AddStripe(record, marking, thickness))
                SetDiffuse(stripe, WinColorToVector(RoadMarkingColor3D(record, roadColor, true)), true);
        }
    });

    // These go into the parent, so a holder's tilt and stretch leave them alone. A road 60 mm wide
    // passes 50.
    BuildEndStructures3D(context, piece, parent, supports, float(double(piece.Metrics.RailWidth) / 1.2), true);
    holder->AddNewChild<TSceneCube>()->Parts = 0;
    // The height is read from the course, which may take it from its holder.
    BuildAccessories3D(context, piece, parent, course.AccessoryHeight());
    return holder;
}
