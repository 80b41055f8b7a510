/** @file plain_piece_3d.cpp The one 3D model of the plain track pieces over their course. */
#include "track/plain_piece_3d.h"

#include <iterator>

#include "foundation/settings_rec.h"
#include "platform/scene3d/scene_shapes.h"
#include "track/accessory_3d.h"
#include "track/build_context_3d.h"
#include "track/rail.h"
#include "track/rail_3d.h"
#include "track/supports_3d.h"

namespace PlainPiece3DImpl {

// The tunnel tube's cross-section in sleeper widths across and gauges up, from one foot over the
// top to the other.
constexpr double Tube[][2] = {
    {1 / 1.3, -1.0 / 6}, {1 / 1.2, 1.5},   {1 / 1.2, 2},     {1 / 1.25, 2.5},   {1 / 1.5, 3.25},  {1 / 1.85, 3.5},
    {1 / 2.5, 3.65},     {1 / 4.75, 3.75}, {0, 3.78},        {-1 / 4.75, 3.75}, {-1 / 2.5, 3.65}, {-1 / 1.85, 3.5},
    {-1 / 1.5, 3.25},    {-1 / 1.25, 2.5}, {-1 / 1.2, 2},    {-1 / 1.2, 1.5},   {-1 / 1.3, -1.0 / 6},
};

// Sets the front face only; a solid seen from inside needs its back colour set separately, as the
// tunnel tube does.
void SetColours(TSceneSolid *solid, const QVector4D &diffuse, const QVector4D &specular, int shininess)
{
    solid->Mat().Front.Diffuse = diffuse;
    solid->Mat().Front.Specular = specular;
    solid->Mat().Front.SetShininess(shininess);
}

} // namespace PlainPiece3DImpl

// The sizes are copied here and are const, so a course made before a change of the piece's metrics
// keeps the old sizes.
TPieceCourse3D::TPieceCourse3D(const TRail &piece)
    : g(piece.Metrics.Gauge), rw(piece.Metrics.RailWidth), rh(piece.Metrics.RailHeight), sh(piece.Metrics.SleeperHeight),
      pg(piece.ProfileGauge)
{
}

TSceneObject *BuildPlainPiece3D(const TBuild3DContext &context, TRail &piece, TPieceCourse3D &course, TSceneObject *parent,
                                uint8_t supports, int32_t ownerTag)
{
    using namespace PlainPiece3DImpl;
    using namespace TRail3DColours;
    const TRailMetrics &m = piece.Metrics;
    const double sw = m.SleeperWidth;
    // Made before any part, because the course's long parts, the separators and the sleepers go
    // under it.
    TSceneObject *holder = course.MakeHolder(parent);

    // Roadbed: the library's profiles, or the built-in ballast (wider at its foot) or bridge deck.
    if (!(piece.PropFlags & TRailProp::NoRoadbed)) {
        // Both ends must be marked as bridge; a piece with only one such end gets the ballast
        // shape.
        const bool bridge = BothJointsAre(piece, 2);
        // These are half widths, measured from the axis. For a sleeper width of 35 mm the ballast
        // reaches 20 mm each side at the top and about 31.8 mm at the foot, while a bridge deck
        // reaches 35 mm at both and so has upright sides.
        const double top = bridge ? sw : sw / 1.75;
        const double bottom = bridge ? sw : sw / 1.1;
        for (const TRailAccessory *record : RoadbedProfiles(piece)) {
            TSceneSolid *bed = course.AddRoadbed(record, top, bottom);
            ApplyRoadbedMaterial(context, bed->Mat(), piece, record);
        }
    }

    // Tunnel tube, seen from inside while trains run.
    if (context.TrainRunningMode && BothJointsAre(piece, 1)) {
        // Enlarges the whole cross-section by 15 percent. With gauge 16.5 the crown lies at 1.15 ×
        // 16.5 × 3.78, about 71.7 mm up, and the feet about 3.2 mm below zero.
        const float k = 1.15f;
        std::vector<QPointF> profile;
        profile.reserve(std::size(Tube));
        for (const auto &n : Tube)
            profile.emplace_back(k * sw * n[0], k * m.Gauge * n[1]);
        TSceneSolid *tube = course.AddTunnelTube(profile);
        tube->Mat().Front.Diffuse = Grey70;
        // The tube is looked at from within, so the back faces need the grey as well as the front
        // ones.
        tube->Mat().Back().Diffuse = Grey70;
        tube->Hint = HintTunnel3D();
    }

    // Rails: a copper body and a thin silver head on top of each.
    for (int side : {0, 1}) {
        SetColours(course.AddRailBody(side), Copper, White, 125);
        SetColours(course.AddRailHead(side), Silver, White, 125);
    }

    if (m.HasCenterRail) {
        // With this flag the centre rail is a dark body alone; no silver head is added.
        const bool blackened = piece.PropFlags & TRailProp::BCR;
        TSceneSolid *body = course.AddCentreRailBody();
        if (blackened) {
            SetColours(body, Grey20, Grey50, 50);
        } else {
            SetColours(body, Copper, White, 125);
            TSceneSolid *head = course.AddCentreRailHead();
            // Without the highlight only the diffuse colour is set, and the head keeps its default
            // specular colour and shininess.
            if (course.CentreHeadShines)
                SetColours(head, Silver, White, 125);
            else
                head->Mat().Front.Diffuse = Silver;
        }
    }

    // The route mark, shown by the simulation for the current route of a turnout.
    const QVector4D routeColour = WinColorToVector(Settings.TurnoutRoutes3DColor);
    // Built for every piece but left hidden, so showing a route later needs only the visibility
    // changed. Emission repeats the diffuse colour, which keeps the mark bright whatever the
    // lighting, and the tag carries the caller's owner number.
    TSceneSolid *mark = course.AddRouteMark();
    mark->Mat().Front.Diffuse = routeColour;
    mark->Mat().Front.Emission = routeColour;
    mark->Hint = HintRoute3D();
    mark->Tag = ownerTag;
    mark->Visible = false;

    if (!(piece.PropFlags & TRailProp::Easement)) {
        for (int end : {0, 1}) {
            auto *separator = holder->AddNewChild<TSceneCube>();
            // The factor 0.01 turns millimetres into scene units: gauge 16.5 gives (16.5 − 2) ×
            // 0.01 = 0.145, a box 1 mm short of the gauge at each side.
            separator->CubeWidth = float((m.Gauge - 2) * 0.01);
            separator->CubeHeight = float(2 * m.RailHeight * 0.01);
            separator->CubeDepth = float(m.SleeperDepth * 0.01);
            separator->Mat().Front.Diffuse = Red;
            separator->Hint = HintSeparator3D();
            // The box is created even when the setting hides it; the setting decides visibility,
            // not whether the child exists.
            separator->Visible = Settings.ShowSeparators3D;
            course.PlaceSeparator(end, *separator);
        }
    }

    // A negative sleeper option means no sleepers, just as in the plan drawing. The box test below
    // is the precondition of BuildSleepers and must stay in front of it.
    if (m.SleeperOption >= 0 && !(piece.PropFlags & TRailProp::NoSleepers)) {
        const TColor colour = SleeperColour3D(piece);
        if (HasSleeperBoxes3D(m))
            course.BuildSleepers(colour);
    }

    // End structures and accessories hang under `parent`, not under the holder, so hiding or
    // moving the returned holder does not affect them.
    BuildEndStructures3D(context, piece, parent, supports, float(sw * 1.75), false);
    holder->AddNewChild<TSceneCube>()->Parts = 0;
    BuildAccessories3D(context, piece, parent, course.AccessoryHeight());
    return holder;
}
