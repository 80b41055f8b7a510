#include "track/rail.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <utility>

#include "platform/check.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "track/library_piece_source.h"
#include "track/rail_services.h"

namespace RailImpl {

// A bad index into a piece's joints or groups is the runtime's range error.
[[noreturn]] void RangeError()
{
    throw EKavroError(QStringLiteral("Range check error"));
}

// The direction test of joint matching: equal directions pass only when allowed (a record matched
// against its own joint); otherwise the two must be opposite within the angle tolerance.
bool DirectionsMatch(double p, double j, float angleLimit, bool equalPasses)
{
    const double a = NormalizeAngle(p);
    const double b = NormalizeAngle(j);
    if (equalPasses && a == b)
        return true;
    const double d = std::fabs(a - b);
    return 180.0 - angleLimit < d && d < 180.0 + angleLimit;
}

// Position and height test: signed differences, so that ends on opposite sides of an axis never
// match. Differences are taken in single precision, as the tolerances are.
bool PositionsMatch(const TJunctionPoint &p, const TJunctionPoint &j, float tolerance)
{
    return JointPlacesMeet(p.X, p.Y, p.Z, j.X, j.Y, j.Z, tolerance);
}

int64_t StringBytes(const QString &text)
{
    return int64_t(text.size()) * int64_t(sizeof(QChar));
}

} // namespace RailImpl

bool JointPlacesMeet(double px, double py, double pz, double jx, double jy, double jz, float tolerance)
{
    const float dx = float(px - jx);
    const float dy = float(py - jy);
    const float dz = float(pz - jz);
    return std::fabs(dx) < tolerance && std::fabs(dy) < tolerance && std::fabs(dz) < 0.25f;
}

bool JointDirectionsFaceEachOther(double p, double j, float angleLimit)
{
    return RailImpl::DirectionsMatch(p, j, angleLimit, false);
}

// ---- ordered virtual operations -------------------------------------------------------------

void TRail::SetName(const QString &name) { Name = name; }
void TRail::SetPartNumber(const QString &number) { PartNumber = number; }
void TRail::SetMetrics(const TRailMetrics &metrics) { Metrics = metrics; }

void TRail::SetJoint(int32_t index, const TJunctionPoint &joint)
{
    if (index < 0 || index >= JointCount())
        RailImpl::RangeError();
    Joints[size_t(index)] = joint;
}

void TRail::SetHeights(const THeights &heights)
{
    const size_t n = std::min(heights.size(), Joints.size());
    for (size_t i = 0; i < n; ++i) {
        Joints[i].Z = heights[i].Z;
        Joints[i].Support = heights[i].Support;
    }
}

// Groups already in the wanted state are only read, so that copies sharing them keep sharing.
void TRail::SetSelected(bool value)
{
    Selected = value;
    const uint8_t selected = value ? 1 : 0;
    for (TRailAccessories &group : Accessories) {
        if (group.empty())
            continue;
        const TRailAccessory &first = std::as_const(group)[0];
        if (first.Selected == selected && (value || first.Picked == 0))
            continue;
        group[0].Selected = selected;
        if (!value)
            group[0].Picked = 0;
    }
}

void TRail::SetColor(TColor color) { Color = color; }
void TRail::SetPropFlags(uint16_t flags) { PropFlags = flags; }
void TRail::SetProfileGauge(double value) { ProfileGauge = value; }
void TRail::SetLayer(int32_t layer) { Layer = layer; }
void TRail::SetStartJoint(int32_t index) { StartJoint = index; }
void TRail::SetRoute(int32_t route) { ActiveRoute = route; }

// An estimate for the statistics: the base object plus what it owns. The class's own extra fields
// are not known here; the base size stands for them.
int32_t TRail::GetMemorySize() const
{
    using RailImpl::StringBytes;
    int64_t size = int64_t(sizeof(TRail));
    size += StringBytes(Name) + StringBytes(PartNumber) + StringBytes(Metrics.ScaleName) +
            StringBytes(Metrics.Producer) + StringBytes(LibraryRef) + StringBytes(MirrorName) +
            StringBytes(MirrorPartNumber) + StringBytes(MirrorLibrary);
    size += int64_t(Joints.size()) * int64_t(sizeof(TJunctionPoint));
    size += int64_t(Supports.size()) * int64_t(sizeof(TSupport));
    size += int64_t(Accessories3D.size()) * int64_t(sizeof(TSceneObject *));
    size += int64_t(AccessoryPivotOffsets.size()) * int64_t(sizeof(TCoord));
    size += int64_t(AccessoryPivots.size()) * int64_t(sizeof(TJunctionPoint));
    for (const TRailAccessories &group : Accessories) {
        for (const TRailAccessory &r : group) {
            size += int64_t(sizeof(TRailAccessory));
            size += StringBytes(r.Name) + StringBytes(r.Kind) + StringBytes(r.ColourText2D) +
                    StringBytes(r.FillColourText) + StringBytes(r.Colour3D) + StringBytes(r.EmissionText) +
                    StringBytes(r.Hint) + StringBytes(r.Texture.Name) + StringBytes(r.ScaleList);
            size += int64_t(r.Points.size()) * int64_t(sizeof(TCoord));
            size += int64_t(r.Motion.size()) * int64_t(sizeof(double));
        }
        if (size > std::numeric_limits<int32_t>::max())
            throw EKavroError(QStringLiteral("Arithmetic overflow"));
    }
    if (size > std::numeric_limits<int32_t>::max())
        throw EKavroError(QStringLiteral("Arithmetic overflow"));
    return int32_t(size);
}

void TRail::Draw(const TDrawContext &dc) const
{
    DrawAccessories(dc, false);
}

void TRail::MoveBy(float dx, float dy)
{
    for (TJunctionPoint &j : Joints) {
        j.X += dx;
        j.Y += dy;
    }
}

bool TRail::CanMirror() const
{
    return !MirrorName.isEmpty() && !MirrorPartNumber.isEmpty();
}

// Mirrors joint 0 and re-places the piece from it. The outward direction d of joint 0 is the placement
// direction P + 180; 360 − d (or 180 − d) is already the mirrored placement direction, so PlaceAt gets
// it without a further turn. A piece placed from another joint is first brought back to joint 0:
// mirroring from a moved start would mirror the wrong end.
void TRail::Mirror(bool vertical, double axis)
{
    if (Joints.empty())
        return;
    if (StartJoint != 0)
        ResetStartJoint();
    if (StartJoint != 0)
        return;
    const THeights heights = GetHeights();
    TJunctionPoint j = Joints[0];
    if (vertical) {
        j.X = 2 * axis - j.X;
        j.Direction = 360 - j.Direction;
    } else {
        j.Y = 2 * axis - j.Y;
        j.Direction = 180 - j.Direction;
    }
    PlaceAt(j);
    SetHeights(heights);
}

void TRail::BecomeMirrorCounterpart()
{
    Accessories.clear();
    if (const std::unique_ptr<TRail> counterpart = FetchLibraryPiece(MirrorLibrary, MirrorName, MirrorPartNumber)) {
        for (const TRailAccessories &group : counterpart->Accessories) {
            if (group.empty())
                continue;
            AddAccessoryGroup(group[0], false);
            if (group.size() > 1)
                InsertAccessoryRows(group, 1, AccessoryGroupCount() - 1);
        }
    }
    std::swap(Name, MirrorName);
    std::swap(PartNumber, MirrorPartNumber);
}

void TRail::SetBridgeTunnel(uint8_t kind)
{
    for (TJunctionPoint &j : Joints)
        j.Structure = kind;
}

TCoord TRail::GetCenter() const
{
    if (Joints.empty())
        return TCoord{};
    double minX = Joints[0].X, maxX = Joints[0].X, minY = Joints[0].Y, maxY = Joints[0].Y;
    for (const TJunctionPoint &j : Joints) {
        minX = std::min(minX, j.X);
        maxX = std::max(maxX, j.X);
        minY = std::min(minY, j.Y);
        maxY = std::max(maxY, j.Y);
    }
    return TCoord{minX + (maxX - minX) / 2, minY + (maxY - minY) / 2};
}

void TRail::Rotate(float angle)
{
    RotateAround(GetCenter(), angle);
}

void TRail::RotateAround(const TCoord &centre, float angle)
{
    if (angle == 0 || Joints.empty())
        return;
    TJunctionPoint &j = Joints[0];
    const TCoord p{j.X, j.Y};
    const double r = CoordDistance(centre, p);
    const double e = DirectionAngle(centre, p);
    if (r != 0) {
        const TCoord q = PolarPoint(centre.X, centre.Y, r, double((e + double(angle)) * DegToRadFactor));
        j.X = q.X;
        j.Y = q.Y;
    }
    j.Direction = NormalizeAngle(j.Direction + double(angle));
}

void TRail::RotateAndReplace(const TCoord &centre, float angle)
{
    const THeights heights = GetHeights();
    TRail::RotateAround(centre, angle);
    TJunctionPoint r = Joints.at(0);
    r.Direction = NormalizeAngle(r.Direction + 180);
    PlaceAt(r);
    SetHeights(heights);
}

double TRail::LinearHeightAt(double distance) const
{
    const double length = GetLength();
    if (distance <= 0)
        return Joints.at(0).Z;
    if (distance >= length)
        return Joints.at(1).Z;
    return Joints[0].Z + (Joints[1].Z - Joints[0].Z) * distance / length;
}

bool TRail::DataOffPiece(TJunctionPoint &record, double distance, double length) const
{
    const TJunctionPoint &j0 = Joints.at(0);
    // The record names the piece, as every joint record does; a caller that changes the piece through
    // it goes through the plan document like any other.
    record.Owner = const_cast<TRail *>(this);
    record.Neighbour = nullptr;
    record.X = 0;
    record.Y = 0;
    record.Z = -1;
    record.Direction = NormalizeAngle(j0.Direction + 180);
    if (distance < 0) {
        record.Neighbour = j0.Neighbour;
        record.X = std::fabs(distance);
        return true;
    }
    if (distance > length) {
        record.Neighbour = Joints.at(1).Neighbour;
        record.X = distance - length;
        record.Y = 1;
        return true;
    }
    return false;
}

void TRail::WriteDefinition(QByteArray &out) const {}

QString TRail::DefinitionText() const
{
    QByteArray bytes;
    WriteDefinition(bytes);
    return QString::fromUtf8(bytes);
}

// The margin is the sleeper width in pixels; the rectangle and the joints are compared as given.
bool TRail::HasJointInRect(const TPlanView &view, const TRect &rect) const
{
    const int32_t m = DRound((long double)1.25 * Metrics.SleeperWidth * view.Zoom);
    for (const TJunctionPoint &j : Joints) {
        if (rect.Left <= j.X + m && rect.Right >= j.X - m && rect.Top <= j.Y + m && rect.Bottom >= j.Y - m)
            return true;
    }
    return false;
}

void TRail::SetAllHeights(double z)
{
    for (TJunctionPoint &j : Joints) {
        j.Z = z;
        if (z > 0 && j.Support == spNone)
            j.Support = spSolid;
        else if (z == 0)
            j.Support = spNone;
    }
}

int32_t TRail::GetDirAtJP(int32_t joint) const { return 0; }
void TRail::SetStraightRemainder(const TJunctionPoint &joint, TJunctionPoint &endJoint, double length) {}
void TRail::DistributeHeights() {}
void TRail::AddStraightSection(double length) {}
void TRail::AddCurvedSection(uint8_t direction, bool clamp, double radius, double angle) {}
void TRail::RefreshSectionLabels() {}

// ---- joints ---------------------------------------------------------------------------------

void TRail::AddJoint(const TJunctionPoint &joint)
{
    Joints.push_back(joint);
}

void TRail::GetJoint(int32_t index, TJunctionPoint &joint) const
{
    if (index < 0 || index >= JointCount())
        RailImpl::RangeError();
    joint = Joints[size_t(index)];
}

void TRail::ReverseJointDirection(int32_t index)
{
    if (index < 0 || index >= JointCount())
        RailImpl::RangeError();
    double &d = Joints[size_t(index)].Direction;
    d = d > 180 ? d - 180 : d + 180;
}

namespace RailImpl {

// The cosine and sine of the last four headings PointBeside was asked for, per thread. A drawing asks
// for points beside the same few joints many times in a row, and the long double cosine and sine
// cost more than everything else PointBeside does; the values kept are the ones it would compute.
struct TBesideHeading {
    bool Valid = false;
    long double Angle = 0;
    long double Cos = 1;
    long double Sin = 0;
};
thread_local TBesideHeading BesideHeadings[4];
thread_local int NextBesideHeading = 0;

const TBesideHeading &BesideHeading(long double angle)
{
    for (const TBesideHeading &h : BesideHeadings)
        if (h.Valid && h.Angle == angle)
            return h;
    TBesideHeading &h = BesideHeadings[NextBesideHeading];
    NextBesideHeading = (NextBesideHeading + 1) % 4;
    h = TBesideHeading{true, angle, std::cos(angle), std::sin(angle)};
    return h;
}

} // namespace RailImpl

TCoord TRail::PointBeside(const TJunctionPoint &joint, double distance)
{
    const long double a = ((long double)joint.Direction + 90) * DegToRadFactor;
    const RailImpl::TBesideHeading &h = RailImpl::BesideHeading(a);
    return TCoord{double(joint.X + distance * h.Cos), double(joint.Y + distance * h.Sin)};
}

int32_t TRail::IndexOfNeighbour(const TRail *piece) const
{
    for (int32_t i = 0; i < JointCount(); ++i)
        if (Joints[size_t(i)].Neighbour == piece)
            return i;
    return -1;
}

int32_t TRail::GetJointLinkedTo(const TRail *piece, TJunctionPoint &record) const
{
    record.Owner = nullptr;
    record.Neighbour = nullptr;
    if (!piece)
        return 0;
    for (int32_t i = 0; i < JointCount(); ++i) {
        if (Joints[size_t(i)].Neighbour == piece) {
            record = Joints[size_t(i)];
            return i;
        }
    }
    return JointCount();
}

int32_t TRail::FindMatchingJoint(const TJunctionPoint &record, bool anyJoint) const
{
    return FindMatchingJoint(record, anyJoint, DefaultJoinLimits());
}

// Two passes: a near-exact pass (0.1 mm) so that a coincident joint wins over a merely close one that
// comes first, then one at the plan's distance tolerance.
int32_t TRail::FindMatchingJoint(const TJunctionPoint &record, bool anyJoint, const TJoinLimits &limits) const
{
    const float passTolerance[2] = {std::min(0.1f, limits.Distance), limits.Distance};
    for (float tolerance : passTolerance) {
        for (int32_t i = 0; i < JointCount(); ++i) {
            const TJunctionPoint &j = Joints[size_t(i)];
            if (!RailImpl::PositionsMatch(record, j, tolerance))
                continue;
            if (!RailImpl::DirectionsMatch(record.Direction, j.Direction, limits.Angle, true))
                continue;
            if (j.Neighbour == nullptr || anyJoint)
                return i;
        }
    }
    return -1;
}

int32_t TRail::JointIndexAt(const TJunctionPoint &record) const
{
    return FindMatchingJoint(record, true);
}

int32_t TRail::JointIndexAt(const TJunctionPoint &record, const TJoinLimits &limits) const
{
    return FindMatchingJoint(record, true, limits);
}

int32_t TRail::FindMatchingJointPlan(const TJunctionPoint &record) const
{
    return FindMatchingJointPlan(record, DefaultJoinLimits());
}

int32_t TRail::FindMatchingJointPlan(const TJunctionPoint &record, const TJoinLimits &limits) const
{
    for (int32_t i = 0; i < JointCount(); ++i) {
        const TJunctionPoint &j = Joints[size_t(i)];
        if (j.Neighbour != nullptr)
            continue;
        if (RailImpl::PositionsMatch(record, j, limits.Distance) &&
            RailImpl::DirectionsMatch(record.Direction, j.Direction, limits.Angle, false))
            return i;
    }
    return -1;
}

void TRail::FindJointFor(const TJunctionPoint &record, TJunctionPoint &found) const
{
    FindJointFor(record, found, DefaultJoinLimits());
}

void TRail::FindJointFor(const TJunctionPoint &record, TJunctionPoint &found, const TJoinLimits &limits) const
{
    found.Owner = nullptr;
    found.Neighbour = nullptr;
    if (!record.Owner)
        return;
    const int32_t k = FindMatchingJoint(record, true, limits);
    if (k >= 0)
        found = Joints[size_t(k)];
}

bool TRail::ConnectJoint(int32_t index, TRail *other)
{
    if (!other)
        return false;
    if (index < 0 || index >= JointCount())
        RailImpl::RangeError();
    const int32_t k = other->FindMatchingJoint(Joints[size_t(index)], false);
    if (k < 0)
        return false;
    Joints[size_t(index)].Neighbour = other;
    TJunctionPoint theirs;
    other->GetJoint(k, theirs);
    theirs.Neighbour = this;
    other->SetJoint(k, theirs); // through SetJoint, so composite pieces update their parts
    return true;
}

// ---- links and heights ----------------------------------------------------------------------

TLinks TRail::GetLinks() const
{
    TLinks links;
    links.reserve(Joints.size());
    for (const TJunctionPoint &j : Joints)
        links.push_back(TLink{j.Neighbour, j.GapCode});
    return links;
}

void TRail::SetLinks(const TLinks &links)
{
    const size_t n = std::min(links.size(), Joints.size());
    for (size_t i = 0; i < n; ++i) {
        Joints[i].Neighbour = links[i].Neighbour;
        Joints[i].GapCode = links[i].GapCode;
    }
}

void TRail::SwapJointLinks(int32_t a, int32_t b)
{
    if (a < 0 || a >= JointCount() || b < 0 || b >= JointCount())
        RailImpl::RangeError();
    TJunctionPoint &ja = Joints[size_t(a)];
    TJunctionPoint &jb = Joints[size_t(b)];
    std::swap(ja.Neighbour, jb.Neighbour);
    std::swap(ja.GapCode, jb.GapCode);
    if (KeepHeights) {
        std::swap(ja.Z, jb.Z);
        std::swap(ja.Support, jb.Support);
    }
}

void TRail::RotateLinksForward()
{
    const size_t n = Joints.size();
    if (n < 2)
        return;
    const TJunctionPoint first = Joints[0];
    for (size_t i = 0; i + 1 < n; ++i) {
        Joints[i].Neighbour = Joints[i + 1].Neighbour;
        Joints[i].GapCode = Joints[i + 1].GapCode;
        if (KeepHeights) {
            Joints[i].Z = Joints[i + 1].Z;
            Joints[i].Support = Joints[i + 1].Support;
        }
    }
    Joints[n - 1].Neighbour = first.Neighbour;
    Joints[n - 1].GapCode = first.GapCode;
    if (KeepHeights) {
        Joints[n - 1].Z = first.Z;
        Joints[n - 1].Support = first.Support;
    }
}

void TRail::RotateLinksBackward()
{
    const size_t n = Joints.size();
    if (n < 2)
        return;
    const TJunctionPoint last = Joints[n - 1];
    for (size_t i = n - 1; i > 0; --i) {
        Joints[i].Neighbour = Joints[i - 1].Neighbour;
        Joints[i].GapCode = Joints[i - 1].GapCode;
        if (KeepHeights) {
            Joints[i].Z = Joints[i - 1].Z;
            Joints[i].Support = Joints[i - 1].Support;
        }
    }
    Joints[0].Neighbour = last.Neighbour;
    Joints[0].GapCode = last.GapCode;
    if (KeepHeights) {
        Joints[0].Z = last.Z;
        Joints[0].Support = last.Support;
    }
}

// Pieces re-placed every frame (vehicle parts) have two joints: their links and heights are kept on
// the stack, not in vectors on the heap.
bool TRail::RebuildJoints(const std::function<void()> &buildJoints)
{
    const size_t n = Joints.size();
    constexpr size_t Few = 4;
    std::array<TLink, Few> fewLinks;
    std::array<THeight, Few> fewHeights;
    TLinks manyLinks;
    THeights manyHeights;
    if (n > Few) {
        manyLinks = GetLinks();
        if (KeepHeights)
            manyHeights = GetHeights();
    } else {
        for (size_t i = 0; i < n; ++i) {
            fewLinks[i] = TLink{Joints[i].Neighbour, Joints[i].GapCode};
            fewHeights[i] = THeight{Joints[i].Z, Joints[i].Support};
        }
    }
    buildJoints();
    ReverseJointDirection(0);
    if (n == 0)
        return false;
    const size_t m = std::min(n, Joints.size());
    for (size_t i = 0; i < m; ++i) {
        const TLink &link = n > Few ? manyLinks[i] : fewLinks[i];
        Joints[i].Neighbour = link.Neighbour;
        Joints[i].GapCode = link.GapCode;
    }
    if (!KeepHeights)
        return false;
    for (size_t i = 0; i < m; ++i) {
        const THeight &height = n > Few ? manyHeights[i] : fewHeights[i];
        Joints[i].Z = height.Z;
        Joints[i].Support = height.Support;
    }
    return true;
}

THeights TRail::GetHeights() const
{
    THeights heights;
    heights.reserve(Joints.size());
    for (const TJunctionPoint &j : Joints)
        heights.push_back(THeight{j.Z, j.Support});
    return heights;
}

void TRail::SetMirrorName(const QString &name) { MirrorName = name; }
void TRail::SetMirrorPartNumber(const QString &number) { MirrorPartNumber = number; }
void TRail::SetMirrorLibrary(const QString &library) { MirrorLibrary = library; }

// ---- copy -----------------------------------------------------------------------------------

uint64_t NewRailSerial()
{
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Name, part number, metrics, KeepHeights, PlainPiece, NotForTrains and ProfileGauge come from the
// target's own constructor; everything else that is not geometry is copied here.

void TRail::CopyInto(TRail *target) const
{
    if (!target)
        throw EKavroError(QStringLiteral("CreateCopy error: No rail"));
    KAVRO_CHECK(target->Accessories.empty(), "copy target already has accessory groups");
    for (int32_t i = 0; i < JointCount(); ++i) {
        TJunctionPoint j = Joints[size_t(i)];
        j.Owner = target;
        j.Neighbour = Joints[size_t(i)].Neighbour == this ? target : nullptr;
        target->SetJoint(i, j);
    }
    // Whole groups: the copy shares their records until one side changes them.
    for (const TRailAccessories &group : Accessories) {
        if (!group.empty())
            target->Accessories.push_back(group);
    }
    target->SetAccessories3D(Accessories3D);
    target->SetStartJoint(StartJoint);
    target->SetSelected(Selected);
    target->Marked = Marked;
    target->SetColor(Color);
    target->SetLayer(Layer);
    target->SetPropFlags(PropFlags);
    target->LibraryRef = LibraryRef;
    target->SetRoute(ActiveRoute);
    target->SetMirrorName(MirrorName);
    target->SetMirrorPartNumber(MirrorPartNumber);
    target->SetMirrorLibrary(MirrorLibrary);
    target->Serial = Serial;
}

// ---- compatibility queries ------------------------------------------------------------------

bool TRail::IsPlainTrack() const { return false; }

const TRailMetrics &TRail::JointMetrics(const TJunctionPoint &joint) const { return Metrics; }

int32_t TRail::DefinitionRoute() const { return 0; }

// ---- comparison -----------------------------------------------------------------------------

namespace RailImpl {

// The record as an undo snapshot keeps it apart from what SetSelected derives and what resolving
// a colour caches.
TRailAccessory ComparableRecord(const TRailAccessory &record, bool colour2DCached, bool fillCached)
{
    TRailAccessory r = record;
    r.Selected = 0;
    r.Picked = 0;
    if (colour2DCached)
        r.Colour2D = -1;
    if (fillCached)
        r.FillColour = -1;
    return r;
}

bool SameRecord(const TRailAccessory &a, const TRailAccessory &b)
{
    const bool colour2DCached = a.Colour2D == -1 || b.Colour2D == -1;
    const bool fillCached = a.FillColour == -1 || b.FillColour == -1;
    return ComparableRecord(a, colour2DCached, fillCached) == ComparableRecord(b, colour2DCached, fillCached);
}

} // namespace RailImpl

// Placing a copy recomputes the far joints and centres from joint 0, which may move them by a few
// units in the last place; 1e-6 mm lies far below any edit and far above that rounding. A NaN (broken
// geometry) equals a NaN.
bool TRail::SameMeasure(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::fabs(a - b) <= 1e-6 + 1e-12 * std::max(std::fabs(a), std::fabs(b));
}

bool TRail::SameDirection(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d) <= 1e-6;
}

bool TRail::SameAs(const TRail &other) const
{
    if (typeid(*this) != typeid(other))
        return false;
    if (Name != other.Name || PartNumber != other.PartNumber || !(Metrics == other.Metrics) ||
        StartJoint != other.StartJoint || Supports != other.Supports || Selected != other.Selected ||
        Color != other.Color || Layer != other.Layer || PropFlags != other.PropFlags ||
        LibraryRef != other.LibraryRef || NotForTrains != other.NotForTrains || MirrorName != other.MirrorName ||
        MirrorPartNumber != other.MirrorPartNumber || MirrorLibrary != other.MirrorLibrary ||
        ActiveRoute != other.ActiveRoute || PlainPiece != other.PlainPiece)
        return false;
    if (Joints.size() != other.Joints.size())
        return false;
    for (size_t i = 0; i < Joints.size(); ++i) {
        const TJunctionPoint &a = Joints[i];
        const TJunctionPoint &b = other.Joints[i];
        if (!SameMeasure(a.X, b.X) || !SameMeasure(a.Y, b.Y) || !SameMeasure(a.Z, b.Z) ||
            !SameDirection(a.Direction, b.Direction) || a.Structure != b.Structure || a.Support != b.Support ||
            a.GapCode != b.GapCode)
            return false;
    }
    if (Accessories.size() != other.Accessories.size())
        return false;
    for (size_t g = 0; g < Accessories.size(); ++g) {
        const TRailAccessories &a = Accessories[g];
        const TRailAccessories &b = other.Accessories[g];
        if (a.SharesWith(b))
            continue; // one storage: the same records
        if (a.size() != b.size())
            return false;
        for (size_t k = 0; k < a.size(); ++k)
            if (!RailImpl::SameRecord(a[k], b[k]))
                return false;
    }
    return true;
}
