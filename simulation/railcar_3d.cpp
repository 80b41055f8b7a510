/** @file railcar_3d.cpp A vehicle in the plan and in the 3D scene: drawing its parts, building their 3D
 *  objects, turning them to follow the track after each placement, animated wheels and rods. */
#include "simulation/railcar.h"

#include <cmath>
#include <numbers>

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/plan_view.h"
#include "platform/canvas.h"
#include "platform/scene3d/scene_object.h"
#include "simulation/rolling_stock.h"
#include "track/accessory_3d.h"

namespace Railcar3DImpl {

constexpr double RadToDeg = 180 / std::numbers::pi;
constexpr double DegToRad = std::numbers::pi / 180;

// The draw flags under which a vehicle part shows only its accessories: no rails, bed, separators,
// label (vehicles keep theirs), outline or start tick.
constexpr int32_t VehiclePartDrawFlags = 207;

// How many motion values each kind reads: wheels M0–M1, circling parts M0–M3, cranks M0–M4 and,
// with a rod, M5–M7 (kind 2) or M5–M10 (kind 3).
size_t MotionValuesNeeded(uint8_t kind, const TSpecData &m)
{
    switch (kind) {
    case 0: return 2;
    case 1: return 4;
    case 2: return m.size() > 5 && m[5] > 0 ? 8 : 5;
    case 3: return m.size() > 5 && m[5] > 0 ? 11 : 5;
    default: return 0;
    }
}

// Sets turn (1), roll (2) or pitch (3) of every child of the object; any other choice sets nothing.
void SetChildAngles(TSceneObject &object, int32_t which, float value)
{
    for (const std::unique_ptr<TSceneObject> &child : object.Children()) {
        switch (which) {
        case 1: child->SetTurnAngle(value); break;
        case 2: child->SetRollAngle(value); break;
        case 3: child->SetPitchAngle(value); break;
        default: break;
        }
    }
}

// The dead band of a rod in mode 1: near the crank's dead centres (1.57 and 4.71, the system's rounded
// values) the angle jumps over a band of width g, so that the rod does not stand still there. Returns
// the rod angle from the adjusted crank angle.
float DeadBandRodAngle(float f, double g, double ratio)
{
    if (f < 1.57f || f > 4.71f) {
        if (g > 0 && 1.57 - g < f && f < 1.57)
            f = float(1.57 - g);
        if (g > 0 && 4.71 < f && f < 4.71 + g)
            f = float(4.71 + g);
        return float(std::atan(std::cos(double(f)) / ratio));
    }
    if (g > 0 && 1.57 < f && f < 1.57 + g)
        f = float(1.57 + g);
    if (g > 0 && 4.71 - g < f && f < 4.71)
        f = float(4.71 - g);
    return float(std::atan(std::cos(3.14 + double(f)) / ratio));
}

// The motion of an animated group applied to its 3D object after the placement.
void ApplyMotion(TSceneObject &o, const TRailAccessory &r, double d0)
{
    const TSpecData &m = r.Motion;
    if (m.empty() || m.size() < MotionValuesNeeded(r.MotionKind, m))
        return;
    const double cosD = std::cos(d0 * DegToRad), sinD = std::sin(d0 * DegToRad);
    auto moveOnEllipse = [&](double a, double rx, double ry) {
        o.Position += QVector3D(float(rx * std::sin(a) * cosD), float(ry * std::cos(a)), float(rx * std::sin(a) * sinD));
    };
    switch (r.MotionKind) {
    case 0:
        for (const std::unique_ptr<TSceneObject> &child : o.Children())
            child->SetRollAngle(float(m[1]));
        break;
    case 1:
        moveOnEllipse((m[3] + m[2]) * DegToRad, m[1], m[1]);
        break;
    case 2: {
        const double a = (m[3] + m[4]) * DegToRad;
        moveOnEllipse(a, m[1], m[2]);
        if (m[5] > 0) {
            const double b = std::atan(std::cos(a) * m[2] / m[5]);
            SetChildAngles(o, DRound(m[7]), float(b * RadToDeg + m[6]));
        }
        break;
    }
    case 3: {
        const float f = float((m[3] + m[4]) * std::numbers::pi / 180);
        moveOnEllipse(double(f), m[1], m[2]);
        if (m[5] > 0) {
            const int32_t mode = DRound(m[9]);
            float b = 0;
            if (mode == 0)
                b = float(std::atan(std::sin(double(f)) / m[8]));
            else if (mode == 1)
                b = DeadBandRodAngle(f, m[10], m[8]);
            else
                break; // other rod modes leave the rods as they are
            SetChildAngles(o, DRound(m[7]), float(double(b) * RadToDeg + m[6]));
        }
        break;
    }
    default:
        break;
    }
}

// A car narrower than this on the screen (pixels) is drawn as its frame's outline.
constexpr double OutlineBelowPixels = 4;

} // namespace Railcar3DImpl

void TRailcar::Draw(const TDrawContext &dc) const
{
    TCanvas &canvas = dc.Canvas;
    const TPlanView &view = dc.View;
    // A car wholly off the canvas is left out: every part of it lies within its length of its middle.
    const double length = TotalLength();
    const TCoord centre = GetCentre();
    const double reach = length * view.Zoom + 2;
    const double sx = (centre.X + view.OffsetX) * view.Zoom, sy = (centre.Y + view.OffsetY) * view.Zoom;
    const TRect device = canvas.ClipRect();
    if (std::isfinite(reach) && (sx + reach < device.Left || sx - reach > device.Right || sy + reach < device.Top ||
                                 sy - reach > device.Bottom))
        return;
    const TColor kept = canvas.Pen.Color;
    canvas.Pen.Color = IsSelected() ? clRed : clBlack;
    // Under four pixels across, its body, roof, bogies and couplers lie less than a pixel apart: the detail
    // rule draws the outline of its frame alone.
    if (view.DetailRule && length > 0) {
        const TCoords frame = TRollingStock::CarFrameOutline(*this);
        if (frame.size() >= 3 && std::abs(PolygonArea(frame)) / length * view.Zoom < Railcar3DImpl::OutlineBelowPixels) {
            TPoints outline;
            outline.reserve(frame.size() + 1);
            for (const TCoord &c : frame)
                outline.push_back(view.PlanToScreen(c.X, c.Y));
            outline.push_back(outline.front());
            canvas.Polyline(outline);
            canvas.Pen.Color = kept;
            return;
        }
    }
    const TDrawContext parts = dc.WithFlags(Railcar3DImpl::VehiclePartDrawFlags);
    for (int32_t slot = 0; slot < psCount; ++slot)
        if (const TStraightRail *part = PartAt(slot))
            part->Draw(parts);
    canvas.Pen.Color = kept;
}

void TRailcar::Build3D(const TBuild3DContext &context, TSceneObject *parent)
{
    for (int32_t slot = 0; slot < psCount; ++slot) {
        ObjectGroups3D[size_t(slot)].clear();
        if (TStraightRail *part = PartAt(slot)) {
            ClearAccessories3D(*part);
            BuildAccessories3D(context, *part, parent, 0, &ObjectGroups3D[size_t(slot)]);
        }
    }
    // The turning and swinging parts of an animated group move within it from frame to frame.
    for (int32_t i = 0; i < Body->Accessory3DCount(); ++i) {
        const TRailAccessory *r = VehiclePartRecord(*Body, ObjectGroups3D[psBody], i);
        if (TSceneObject *group = Body->Accessories3D[size_t(i)]; group && r && !r->Motion.empty())
            for (const std::unique_ptr<TSceneObject> &child : group->Children())
                child->MovesOnItsOwn = true;
    }
    Update3D();
}

void TRailcar::Update3D()
{
    for (int32_t slot = 0; slot < psCount; ++slot) {
        TStraightRail *part = PartAt(slot);
        if (!part)
            continue;
        const bool coupler = slot == psFrontCoupler || slot == psRearCoupler;
        double lift = 0;
        if (!coupler && part->AccessoryGroupCount() > 0 && !std::as_const(*part).GetAccessoryGroup(0).empty())
            lift = std::as_const(*part).GetAccessoryGroup(0)[0].VehicleValue;
        OrientPart3D(slot, lift);
        // A coupler shows the object of its free look or of its coupled look, as its groups say.
        if (coupler && part->Accessory3DCount() >= 2) {
            for (int32_t i = 0; i < part->Accessory3DCount(); ++i) {
                const TRailAccessory *r = VehiclePartRecord(*part, ObjectGroups3D[size_t(slot)], i);
                if (TSceneObject *o = part->Accessories3D[size_t(i)])
                    o->Visible = r && r->Show2D;
            }
        }
    }
}

void TRailcar::OrientPart3D(int32_t slot, double lift)
{
    if (TStraightRail *part = PartAt(slot))
        OrientVehiclePart3D(*part, lift, ObjectGroups3D[size_t(slot)]);
}

// Each wheel, rod or crank of the body turns on by the distance over its divisor; a divisor of 0 would
// give no angle, so such a record stays as it is. Only the animated groups are visited: a library
// vehicle has many groups, few of them move.
void TRailcar::RotateWheels(double dist)
{
    if (WheelGroupsOf != Body->AccessoryGroupCount()) {
        WheelGroups.clear();
        for (int32_t g = 0; g < Body->AccessoryGroupCount(); ++g) {
            const TRailAccessories &group = std::as_const(*Body).GetAccessoryGroup(g);
            if (!group.empty() && !group[0].Motion.empty())
                WheelGroups.push_back(g);
        }
        WheelGroupsOf = Body->AccessoryGroupCount();
    }
    for (int32_t g : WheelGroups) {
        const TRailAccessories &group = std::as_const(*Body).GetAccessoryGroup(g);
        const TRailAccessory &r = group[0];
        size_t angle = 0;
        switch (r.MotionKind) {
        case 0: angle = 1; break;
        case 1: angle = 3; break;
        case 2:
        case 3: angle = 4; break;
        default: continue;
        }
        if (r.Motion.size() <= angle || r.Motion[0] == 0)
            continue;
        const double value = float(NormalizeAngle(dist / r.Motion[0] + r.Motion[angle]));
        Body->GetAccessoryGroup(g)[0].Motion[angle] = value;
    }
}

const TRailAccessory *VehiclePartRecord(const TRail &part, const TIntArray &groupOfObject, int32_t object)
{
    const int32_t group = groupOfObject.size() == size_t(part.Accessory3DCount()) && object >= 0 &&
                                  size_t(object) < groupOfObject.size()
                              ? groupOfObject[size_t(object)]
                              : object;
    if (group < 0 || group >= part.AccessoryGroupCount())
        return nullptr;
    const TRailAccessories &records = part.GetAccessoryGroup(group);
    return records.empty() ? nullptr : &records[0];
}

// Every object is put back to its rest orientation and then placed from the part's start joint: the
// first point of its group's first record as a step (side, back) along the part's heading, the track
// height under that point plus the profile term and the lift, the record's angles, the slope where the
// record asks for it, and last the motion of an animated group.
void OrientVehiclePart3D(TRail &part, double lift, const TIntArray &groupOfObject)
{
    using namespace Railcar3DImpl;
    if (part.StartJoint < 0 || part.StartJoint >= part.JointCount())
        return;
    const TJunctionPoint &j = part.Joints[size_t(part.StartJoint)];
    const double heading = NormalizeAngle(j.Direction + 180);
    const double length = part.GetLength();
    const float dz = length == 0 || part.JointCount() < 2 ? 0.0f : float(part.Joints[1].Z - part.Joints[0].Z);
    const double slope = dz == 0 ? 0.0 : std::acos(length / std::hypot(length, double(dz))) * RadToDeg;
    const double base = part.HeightAt(0);
    for (int32_t i = 0; i < part.Accessory3DCount(); ++i) {
        TSceneObject *o = part.Accessories3D[size_t(i)];
        const TRailAccessory *r = VehiclePartRecord(part, groupOfObject, i);
        if (!o || !r || r->Points.empty())
            continue;
        o->SetTurnAngle(0);
        o->SetRollAngle(0);
        o->SetPitchAngle(0);
        o->SetDirectionUp(QVector3D(0, 0, 1), QVector3D(0, 1, 0));

        const TCoord &first = r->Points[0];
        const TCoord p = OffsetPoint(j.X, j.Y, first.X, first.Y, heading + r->Rotation);
        const bool tagged = o->Tag == 1;
        if (tagged) {
            o->SetTurnAngle(float(-heading - r->Rotation - r->Yaw));
            o->SetRollAngle(float(r->TiltA));
        } else {
            o->SetTurnAngle(float(180 - heading - r->Rotation - r->Yaw));
            o->SetRollAngle(float(-r->TiltA));
        }
        o->SetPitchAngle(float(r->TiltB));

        double s = dz >= 0 ? 1 : -1;
        if (!tagged)
            s = -s;
        if (part.StartJoint > 0)
            s = -s;
        const double z0 = dz == 0 ? base : base - first.Y * double(dz) / length;
        o->Position = QVector3D(float(0.01 * p.X),
                                float(0.01 * (part.ProfileGauge / 4 + 1 + lift + part.Metrics.RailHeight + z0)),
                                float(0.01 * p.Y));
        if (r->FollowPitch)
            o->SetPitchAngle(float(o->PitchAngle() + s * slope));
        if (r->FollowRoll)
            o->SetRollAngle(float(o->RollAngle() + s * slope));
        if (r->FollowTurn)
            o->SetTurnAngle(float(o->TurnAngle() + s * slope));

        ApplyMotion(*o, *r, part.Joints[0].Direction);
    }
}
