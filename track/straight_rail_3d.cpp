/** @file straight_rail_3d.cpp The 3D model of a straight piece or buffer stop: roadbed or bridge
 *  deck, tunnel tube, rails, centre rail, hidden route mark, separators, sleepers, end structures
 *  and accessories, under one holder placed at the middle of the piece and tilted to its grade. */
#include "track/straight_rail.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/check.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "platform/scene3d/scene_shapes.h"
#include "platform/scene3d/scene_solids.h"
#include "track/build_context_3d.h"
#include "track/accessory_3d.h"
#include "track/rail_3d.h"
#include "track/supports_3d.h"

namespace StraightRail3DImpl {

constexpr double RadToDeg = 180 / std::numbers::pi;

// A box running the whole piece along local Z, open at the bottom (nothing shows from below).
TSceneCube *AddRunningBox(TSceneObject *holder, double width, double height, double length, double x, double y,
                          const QVector4D &diffuse)
{
    auto *box = holder->AddNewChild<TSceneCube>();
    box->CubeWidth = float(width);
    box->CubeHeight = float(height);
    box->CubeDepth = float(length);
    box->Parts = uint8_t(box->Parts & ~cpBottom);
    box->Position = QVector3D(float(x), float(y), 0);
    box->Mat().Front.Diffuse = diffuse;
    return box;
}

void MakeShiny(TSceneCube *box, const QVector4D &specular, int shininess)
{
    box->Mat().Front.Specular = specular;
    box->Mat().Front.SetShininess(shininess);
}

} // namespace StraightRail3DImpl

TSceneObject *TStraightRail::Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports, int32_t ownerTag)
{
    using namespace StraightRail3DImpl;
    using namespace TRail3DColours;
    KAVRO_CHECK(parent, "straight piece built without a parent object");
    const double l = Length;
    const double g = Metrics.Gauge;
    const double rw = Metrics.RailWidth;
    const double rh = Metrics.RailHeight;
    const double sw = Metrics.SleeperWidth;
    const double sh = Metrics.SleeperHeight;
    const double sd = Metrics.SleeperDepth;
    const double pg = ProfileGauge;
    const TJunctionPoint &j0 = Joints.at(0);
    const TJunctionPoint &j1 = Joints.at(1);
    const float dz = float(j1.Z) - float(j0.Z);

    auto *holder = parent->AddNewChild<TSceneDummyCube>();

    // Roadbed: the library's profiles, or the built-in ballast or bridge deck. The contour is turned
    // upside down by the roll, so the ballast profile is wide at the bottom.
    if (!(PropFlags & TRailProp::NoRoadbed)) {
        const bool bridge = BothJointsAre(*this, 2);
        const double half1 = bridge ? sw : sw / 1.75;
        const double half2 = bridge ? sw : sw / 1.1;
        for (const TRailAccessory *record : RoadbedProfiles(*this)) {
            auto *bed = holder->AddNewChild<TSceneExtrusionSolid>();
            TContour2D &c = bed->AddContour();
            if (record) {
                for (const TCoord &p : record->Points)
                    c.emplace_back(p.X * 0.01, -p.Y * 0.01);
            } else {
                c.emplace_back(-half1 * 0.01, -pg / 6 * 0.01);
                c.emplace_back(half1 * 0.01, -pg / 6 * 0.01);
                c.emplace_back(half2 * 0.01, pg / 6 * 0.01);
                c.emplace_back(-half2 * 0.01, pg / 6 * 0.01);
            }
            bed->Height = float(l * 0.01);
            bed->SetRollAngle(180);
            bed->Parts |= espStartPolygon | espStopPolygon;
            bed->Normals = nsFlat;
            ApplyRoadbedMaterial(context, bed->Mat(), *this, record);
            bed->Position = QVector3D(0, float((-pg / 6 + sh / 2 - 1) * 0.01), float(-l / 2 * 0.01));
        }
    }

    // Tunnel tube, seen from inside while trains run; it reaches a little past joint 1.
    if (context.TrainRunningMode && BothJointsAre(*this, 1)) {
        const float k = 1.15f;
        static constexpr double Tube[][2] = {
            {1 / 1.3, -1.0 / 6}, {1 / 1.2, 1.5},    {1 / 1.2, 2},       {1 / 1.25, 2.5},  {1 / 1.5, 3.25},   {1 / 1.85, 3.5},
            {1 / 2.5, 3.65},     {1 / 4.75, 3.75},  {0, 3.78},          {-1 / 4.75, 3.75}, {-1 / 2.5, 3.65}, {-1 / 1.85, 3.5},
            {-1 / 1.5, 3.25},    {-1 / 1.25, 2.5},  {-1 / 1.2, 2},      {-1 / 1.2, 1.5},  {-1 / 1.3, -1.0 / 6},
        };
        auto *tube = holder->AddNewChild<TSceneExtrusionSolid>();
        TContour2D &c = tube->AddContour();
        for (const auto &n : Tube)
            c.emplace_back(k * sw * n[0] * 0.01, k * g * n[1] * 0.01);
        tube->Height = float(l * 1.035 * 0.01);
        tube->Normals = nsFlat;
        tube->NormalDirection = ndInside;
        tube->Mat().Front.Diffuse = Grey70;
        tube->Mat().Back().Diffuse = Grey70;
        tube->Position = QVector3D(0, float((-pg / 6 - sh - 2) * 0.01), float(-l / 2 * 0.01));
        tube->Hint = HintTunnel3D();
    }

    // Rails: body and head of each, head a thin silver strip on top.
    const double railX = (g / 2 + rw / 2) * 0.01;
    for (double side : {-1.0, 1.0}) {
        MakeShiny(AddRunningBox(holder, rw * 0.01, rh * 0.01, l * 0.01, side * railX, rh / 2 * 0.01, Copper), White, 125);
        MakeShiny(AddRunningBox(holder, 0.8 * rw * 0.01, 0.002, l * 0.01, side * railX, rh * 0.01, Silver), White, 125);
    }

    if (Metrics.HasCenterRail) {
        const bool blackened = PropFlags & TRailProp::BCR;
        double x = 0;
        if (Metrics.TrackOffset != 0) {
            const double s = Metrics.TrackOffset < 0 ? -1 : 1;
            x = StartJoint == 1 ? (Metrics.TrackOffset + s * rw / 2) * 0.01 : (-Metrics.TrackOffset - s * rw / 2) * 0.01;
        }
        TSceneCube *body = AddRunningBox(holder, rw * 0.01, rh * 0.01, l * 0.01, x, rh / 2 * 0.01,
                                         blackened ? Grey20 : Copper);
        if (blackened) {
            MakeShiny(body, Grey50, 50);
        } else {
            MakeShiny(body, White, 125);
            MakeShiny(AddRunningBox(holder, 0.8 * rw * 0.01, 0.002, l * 0.01, x, rh * 0.01, Silver), White, 125);
        }
    }

    // The route mark, shown by the simulation for the current route of a turnout.
    const QVector4D routeColour = WinColorToVector(Settings.TurnoutRoutes3DColor);
    TSceneCube *mark = AddRunningBox(holder, g / 3 * 0.01, 0.95 * rh * 0.01, l * 0.01, 0, rh / 2 * 0.01, routeColour);
    mark->Mat().Front.Emission = routeColour;
    mark->Hint = HintRoute3D();
    mark->Tag = ownerTag;
    mark->Visible = false;

    holder->Position = QVector3D(float((j0.X + std::cos(j1.Direction / RadToDeg) * l / 2) * 0.01),
                                 float((pg / 4 + 1) * 0.01),
                                 float((j0.Y + std::sin(j1.Direction / RadToDeg) * l / 2) * 0.01));
    holder->SetTurnAngle(float(90 - j1.Direction));

    if (!(PropFlags & TRailProp::Easement)) {
        for (double z : {-l / 2, l / 2}) {
            auto *sep = holder->AddNewChild<TSceneCube>();
            sep->CubeWidth = float((g - 2) * 0.01);
            sep->CubeHeight = float(2 * rh * 0.01);
            sep->CubeDepth = float(sd * 0.01);
            sep->Mat().Front.Diffuse = Red;
            sep->Hint = HintSeparator3D();
            sep->Visible = Settings.ShowSeparators3D;
            sep->Position = QVector3D(0, 0, float(z * 0.01));
        }
    }

    if (Metrics.SleeperOption >= 0 && !(PropFlags & TRailProp::NoSleepers))
        BuildSleepers3D(*this, holder, SleeperColour3D(*this));

    BuildEndStructures3D(context, *this, parent, supports, float(sw * 1.75), false);

    holder->AddNewChild<TSceneCube>()->Parts = 0;

    // The grade: the holder sits at mid height, its parts stretch to the sloped length and it tilts
    // about its cross axis.
    if (dz == 0) {
        holder->Position.setY(holder->Position.y() + float(j0.Z * 0.01));
    } else {
        const float s = dz > 0 ? 1.0f : -1.0f;
        holder->Position.setY(holder->Position.y() + float((dz / 2 + j0.Z) * 0.01));
        const float lf = float(l);
        const float h = std::sqrt(lf * lf + dz * dz);
        if (lf > 0) { // a piece of no length has no slope to follow
            holder->Scale.setZ(h / lf);
            holder->SetPitchAngle(float(s * std::acos(lf / h) * RadToDeg));
        }
    }

    BuildAccessories3D(context, *this, parent, holder->Position.y());
    return holder;
}

// Without a layout, about one sleeper per 2.6 sleeper depths, the end ones 1.3 depths from the ends;
// a layout (given by a flexible piece to its easement sections) names count, first offset and pitch.
void BuildSleepers3D(TStraightRail &piece, TSceneObject *holder, TColor colour)
{
    const TRailMetrics &m = piece.Metrics;
    const double sh = m.SleeperHeight;
    const double sd = m.SleeperDepth;
    if (!(sh > 0) || !(sd > 0))
        return;
    const double l = piece.Length;
    int32_t n = 0;
    double a = 0;
    double p = 0;
    double d = 1;
    const bool layout = piece.SleeperLayout.size() >= 3;
    if (layout) {
        n = DRound(piece.SleeperLayout[0]);
        a = piece.SleeperLayout[1];
        d = piece.StartJoint != 0 ? -1 : 1;
        p = piece.SleeperLayout[2] * 0.01 * d;
    } else {
        n = DRound(l / (2.6 * sd));
        a = 1.3 * sd;
    }
    // A count from a damaged record or an absurd length: no sleepers below 0, at most MaxSleepers3D.
    n = std::clamp(n, 0, MaxSleepers3D);
    SleeperCount3D += n;
    double z = (-l / 2 + a) * 0.01 * d;
    if (!layout) {
        if (n == 1)
            z = 0;
        else
            p = (l - 2 * a) / (n - 1) * 0.01;
    }
    const QVector4D diffuse = SleeperDiffuse(piece, colour);
    for (int32_t i = 0; i < n; ++i) {
        auto *tie = holder->AddNewChild<TSceneCube>();
        tie->Hint = HintSleeper3D();
        tie->CubeHeight = float(sh * 0.01);
        tie->CubeWidth = float(m.SleeperWidth * 0.01);
        tie->CubeDepth = float(sd * 0.01);
        tie->Position = QVector3D(0, float((sh / 2 - 1) * 0.01), float(z));
        tie->Mat().Front.Diffuse = diffuse;
        tie->Parts = uint8_t(tie->Parts & ~cpBottom);
        tie->Visible = Settings.ShowSleepers3D;
        z += p;
    }
}
