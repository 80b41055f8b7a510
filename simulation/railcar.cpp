/** @file railcar.cpp TRailcar: construction, couplers, the deep copy and the small queries. */
#include "simulation/railcar.h"

#include <cmath>
#include <numbers>

#include "platform/check.h"
#include "foundation/geometry.h"
#include "foundation/settings_rec.h"
#include "foundation/text_routines.h"
#include "foundation/translation.h"
#include "track/rail_accessory.h"

namespace RailcarImpl {

constexpr double RadToDeg = 180 / std::numbers::pi;

// The track system a vehicle part carries until it is placed: no gauge, scale 1, unit sizes.
TRailMetrics PartMetrics()
{
    TRailMetrics m;
    m.Gauge = 0;
    m.Scale = 1.0;
    m.RailWidth = 1;
    m.RailHeight = 1;
    m.SleeperWidth = 1;
    m.SleeperHeight = 1;
    m.SleeperDepth = 1;
    m.SleeperOption = 1;
    return m;
}

// The plan origin, heading 0.
TJunctionPoint Origin()
{
    return TJunctionPoint();
}

// A colour as the coupler records carry it: "$" and at least six hexadecimal digits of the 32-bit value.
QString CouplerColourText(TColor colour)
{
    return QLatin1Char('$') + QString::number(uint32_t(colour), 16).toUpper().rightJustified(6, QLatin1Char('0'));
}

TCoords ScaledCoords(const QString &text, double factor)
{
    TCoords points = StrToCoords(text);
    for (TCoord &p : points) {
        p.X *= factor;
        p.Y *= factor;
    }
    return points;
}

// A copy of a vehicle part: the same class with the same joints, groups (shared) and properties.
std::unique_ptr<TStraightRail> CopyPart(const TStraightRail *part)
{
    if (!part)
        return nullptr;
    std::unique_ptr<TRail> copy = part->CreateCopy();
    auto *straight = dynamic_cast<TStraightRail *>(copy.get());
    KAVRO_CHECK(straight, "a straight vehicle part copied into another class");
    copy.release();
    return std::unique_ptr<TStraightRail>(straight);
}

// The placement of one straight part onto another: joints, height, track system and profile gauge.
void CopyPlacement(const TStraightRail &from, TStraightRail &to)
{
    for (int32_t i = 0; i < from.JointCount() && i < to.JointCount(); ++i) {
        TJunctionPoint j = from.Joints[size_t(i)];
        j.Owner = &to;
        j.Neighbour = to.Joints[size_t(i)].Neighbour;
        to.SetJoint(i, j);
    }
    to.SetMetrics(from.Metrics);
    to.SetProfileGauge(from.ProfileGauge);
    to.SetStartJoint(from.StartJoint);
}

} // namespace RailcarImpl

namespace RailcarIdentity {

uint64_t LastVehicleId = 0; // vehicles are made on the main thread only
uint64_t LastPlacement = 0; // and placed there

} // namespace RailcarIdentity

void TRailcar::NotePlacement()
{
    Placement = ++RailcarIdentity::LastPlacement;
}

void TRailcar::TakeNewIdentity()
{
    Id = ++RailcarIdentity::LastVehicleId;
}

TRailcar::TRailcar(const QString &name, const QString &partNumber, double length)
    : Name(name), PartNumber(partNumber)
{
    TakeNewIdentity();
    using namespace RailcarImpl;
    Body = std::make_unique<TStraightRail>(name, partNumber, PartMetrics(), Origin(), length, false);
    Body->SetPropFlags(TRailProp::VehiclePart);
    NotePlacement();
}

TRailcar::~TRailcar() = default;

// One coupler piece with two groups of two records: an arrow and a disc, in the free colours (group 0)
// and in the coupled colours (group 1). Every size is a multiple of the unit 120 / Scale.
void TRailcar::CreateCoupler(bool rear)
{
    using namespace RailcarImpl;
    const double unit = 120 / Params.Scale;
    const QString name = rear ? QStringLiteral("CplR") : QStringLiteral("CplF");
    const float gap = rear ? Params.RearGapParam : Params.FrontGapParam;
    const float height = rear ? Params.RearCouplerHeight : Params.FrontCouplerHeight;

    TRailAccessory r;
    InitRailAccessory(r);
    r.Name = name;
    r.OnTop = 1;
    r.Show2D = 1;
    r.Show3D = 1;
    r.Enabled = 1;
    r.FollowRoll = 1;
    r.FollowPitch = 0;
    r.FollowTurn = 0;
    r.EmissionText = QStringLiteral("clBlack");

    auto piece = std::make_unique<TCouplerPiece>(QString(), QString(), Body->Metrics, Origin(), 10 * unit, false);
    piece->SetPropFlags(TRailProp::VehiclePart);

    auto addGroup = [&](TColor colour2D, TColor colour3D, const QString &arrow) {
        const QString c2 = CouplerColourText(colour2D);
        const QString c3 = CouplerColourText(colour3D);
        r.Colour2D = ParseColorName(c2);
        r.Shape = asPolygon;
        r.Points = ScaledCoords(arrow, unit);
        r.FillColour = ParseColorName(c2);
        r.Elevation = height != 0 ? double(height) : 11 * unit;
        r.Height = 1.25 * unit;
        r.Colour3D = c3;
        piece->AddAccessoryGroup(r, false);
        // The disc: centre and a point on the rim, one unit apart.
        r.Shape = asCircle;
        r.Points = ScaledCoords(QStringLiteral("[0;0][1;0]"), unit);
        r.FillColour = clWhite;
        piece->AppendAccessory(r, false);
    };
    addGroup(Settings.FreeCouplers2DColor, Settings.FreeCouplers3DColor,
             QStringLiteral("[0;0][-1;0][0;-7][-2;0][3;-3][3;3][-2;0][0;7]"));
    addGroup(Settings.CoupledCouplers2DColor, Settings.CoupledCouplers3DColor,
             QStringLiteral("[0;0][-1;0][0;-7][-1;-2][0;-1.75][4;0][0;1.75][-1;2][0;7]"));

    piece->KeepLooks();
    ObjectGroups3D[rear ? psRearCoupler : psFrontCoupler].clear();
    SetCoupler(std::move(piece), gap, rear);
}

void TRailcar::SetBogie(TBogieRec rec, int32_t which)
{
    Reach = -1;
    PartsHoldBodyMetrics = false;
    switch (which) {
    case 1: FrontBogie = std::move(rec); ObjectGroups3D[psFrontBogie].clear(); break;
    case 2: RearBogie = std::move(rec); ObjectGroups3D[psRearBogie].clear(); break;
    case 3: CentreBogie = std::move(rec); ObjectGroups3D[psCentreBogie].clear(); break;
    default: break;
    }
}

void TRailcar::SetCoupler(std::unique_ptr<TStraightRail> piece, float gap, bool rear)
{
    Reach = -1;
    PartsHoldBodyMetrics = false;
    if (rear) {
        RearCoupler = std::move(piece);
        RearCouplerGap = gap;
    } else {
        FrontCoupler = std::move(piece);
        FrontCouplerGap = gap;
    }
}

// The copy shares the accessory records and the 3D objects of the source and takes the placement of its
// parts as they stand: a vehicle on the track is not computed again, so copying trains for undo throws
// no turnouts, marks no pieces and shows no messages, and a vehicle being dragged off the track keeps
// its body with its bogies and couplers.
std::unique_ptr<TRailcar> TRailcar::CreateCopy() const
{
    using namespace RailcarImpl;
    auto copy = std::make_unique<TRailcar>(Name, PartNumber, Body->Length);
    copy->Params = Params;
    for (const TRailAccessories &group : Body->Accessories) {
        if (!group.empty())
            copy->Body->Accessories.push_back(group);
    }
    copy->Body->SetAccessories3D(Body->Accessories3D);
    CopyPlacement(*Body, *copy->Body);
    copy->NotePlacement();

    const TBogieRec *bogies[3] = {&FrontBogie, &RearBogie, &CentreBogie};
    for (int32_t i = 0; i < 3; ++i) {
        TBogieRec rec;
        rec.Flag1 = bogies[i]->Flag1;
        rec.Flag2 = bogies[i]->Flag2;
        rec.Spare = bogies[i]->Spare;
        rec.Piece = CopyPart(bogies[i]->Piece.get());
        copy->SetBogie(std::move(rec), i + 1);
    }
    copy->SetCoupler(CopyPart(FrontCoupler.get()), FrontCouplerGap, false);
    copy->SetCoupler(CopyPart(RearCoupler.get()), RearCouplerGap, true);
    copy->ObjectGroups3D = ObjectGroups3D;
    copy->WheelGroups = WheelGroups;
    copy->WheelGroupsOf = WheelGroupsOf;

    copy->Rail = Rail;
    copy->EndRail = EndRail;
    copy->Route = Route;
    copy->Distance = Distance;
    copy->Reversed = Reversed;
    copy->JoinLimits = JoinLimits;
    copy->Bounds = Bounds;
    copy->Reach = Reach;
    copy->FrontBogieAngle = FrontBogieAngle;
    copy->RearBogieAngle = RearBogieAngle;
    copy->SetOrientation(Orientation);
    copy->SetDriveDirection(DriveDirection);
    copy->SetTrain(Train);
    copy->SetSelected(false);
    copy->Id = Id;
    return copy;
}

void TRailcar::ClearAccessoryTexts()
{
    WheelGroupsOf = -1;
    for (int32_t slot = 0; slot < psCount; ++slot)
        if (TStraightRail *part = PartAt(slot)) {
            part->CompactAccessories();
            if (auto *coupler = dynamic_cast<TCouplerPiece *>(part))
                coupler->KeepLooks();
        }
}

bool TRailcar::IsSelected() const
{
    return Body->Selected;
}

void TRailcar::SetSelected(bool value)
{
    Body->SetSelected(value);
}

float TRailcar::GetMaxSpeed(bool modelUnits) const
{
    return modelUnits ? Params.ModelMaxSpeed : Params.MaxSpeed;
}

double TRailcar::TotalLength() const
{
    KAVRO_CHECK(FrontCoupler && RearCoupler, "length of a vehicle without couplers");
    return Body->GetLength() + FrontCoupler->GetLength() + FrontCouplerGap + RearCoupler->GetLength() +
           RearCouplerGap;
}

TCoord TRailcar::GetCentre() const
{
    const TJunctionPoint &j = Body->Joints.at(0);
    return PolarPointDouble(j.X, j.Y, Body->GetLength() / 2, (j.Direction - 180) / RailcarImpl::RadToDeg);
}

// A body of length 0 has no slope.
float TRailcar::GetSlopeAngle() const
{
    const float dz = float(Body->Joints.at(1).Z - Body->Joints.at(0).Z);
    const double l = Body->GetLength();
    if (dz == 0 || l == 0)
        return 0;
    const double t = std::acos(l / std::hypot(l, double(dz))) * RailcarImpl::RadToDeg;
    return float(dz < 0 ? -t : t);
}

QString TRailcar::GetDisplayName() const
{
    return SelectLanguageText(Body->GetAccessoryGroup(0).at(0).Name);
}

void TRailcar::MoveBy(int32_t dx, int32_t dy)
{
    NotePlacement();
    for (int32_t slot = 0; slot < psCount; ++slot)
        if (TStraightRail *part = PartAt(slot))
            part->MoveBy(float(dx), float(dy));
    if (!Bounds.Empty()) {
        Bounds.Left += dx;
        Bounds.Right += dx;
        Bounds.Top += dy;
        Bounds.Bottom += dy;
    }
    Rail = nullptr;
}

void TRailcar::SetOrientation(int32_t value)
{
    if (value == 1 || value == -1)
        Orientation = value;
}

void TRailcar::SetDriveDirection(int32_t value)
{
    if (value == 1 || value == -1)
        DriveDirection = value;
}

void TRailcar::SetTrain(TTrain *train)
{
    Train = train;
}

TStraightRail *TRailcar::PartAt(int32_t slot) const
{
    switch (slot) {
    case psBody: return Body.get();
    case psFrontBogie: return FrontBogie.Piece.get();
    case psRearBogie: return RearBogie.Piece.get();
    case psCentreBogie: return CentreBogie.Piece.get();
    case psFrontCoupler: return FrontCoupler.get();
    case psRearCoupler: return RearCoupler.get();
    default: return nullptr;
    }
}

std::unique_ptr<TRail> TCouplerPiece::CreateCopy() const
{
    TJunctionPoint start = Joints.at(0);
    start.Direction += 180;
    auto copy = std::make_unique<TCouplerPiece>(Name, PartNumber, Metrics, start, Length, false);
    CopyInto(copy.get());
    copy->SleeperLayout = SleeperLayout;
    copy->Looks = Looks;
    return copy;
}

void TCouplerPiece::KeepLooks()
{
    for (size_t g = 0; g < Looks.size(); ++g) {
        Looks[g] = {};
        if (g >= Accessories.size() || Accessories[g].empty())
            continue;
        const TRailAccessories &present = Accessories[g];
        const bool shown = present[0].Show2D != 0;
        TRailAccessories other = present;
        other[0].Show2D = shown ? 0 : 1;
        Looks[g][shown ? 1 : 0] = present;
        Looks[g][shown ? 0 : 1] = std::move(other);
    }
}

bool TCouplerPiece::ShowsKeptLook(int32_t group, bool shown) const
{
    return group >= 0 && size_t(group) < Looks.size() && size_t(group) < Accessories.size() &&
           Accessories[size_t(group)].SharesWith(Looks[size_t(group)][shown ? 1 : 0]);
}

bool TCouplerPiece::ShowKeptLook(int32_t group, bool shown)
{
    if (group < 0 || size_t(group) >= Looks.size() || size_t(group) >= Accessories.size())
        return false;
    std::array<TRailAccessories, 2> &looks = Looks[size_t(group)];
    TRailAccessories &present = Accessories[size_t(group)];
    if (!present.SharesWith(looks[0]) && !present.SharesWith(looks[1]))
        return false;
    present = looks[shown ? 1 : 0];
    return true;
}
