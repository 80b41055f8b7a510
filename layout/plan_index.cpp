/** @file plan_index.cpp The grid of piece bounds for the plan document's hit tests. */
#include "layout/plan_index.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "layout/railway.h"
#include "track/curved_path.h"
#include "track/joint_compat.h"
#include "track/rail.h"
#include "track/straight_path.h"
#include "track/straight_rail.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/plan_view.h"
#include "switchwork/rail_container.h"
#include "switchwork/turntable_rail.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"

void TPlanBox::Add(double x, double y)
{
    if (Empty()) {
        Left = Right = x;
        Top = Bottom = y;
        return;
    }
    Left = std::min(Left, x);
    Right = std::max(Right, x);
    Top = std::min(Top, y);
    Bottom = std::max(Bottom, y);
}

void TPlanBox::Grow(double margin)
{
    Left -= margin;
    Top -= margin;
    Right += margin;
    Bottom += margin;
}

bool TPlanBox::Finite() const
{
    return std::isfinite(Left) && std::isfinite(Top) && std::isfinite(Right) && std::isfinite(Bottom);
}

// Straights and curves keep their joints as plain records: setting a joint stores it, and every joint
// has the piece's metrics. Switchwork, compound and flexible pieces do more, and are asked. The type
// records are compared by address, which is cheap (equal types may compare unequal by name only where
// a type's record is made more than once; such a piece is then merely asked).
TPieceLinkFacts PieceLinkFacts(const TRail &piece, bool pairChecks)
{
    TPieceLinkFacts facts;
    facts.Gauge = piece.Metrics.Gauge;
    facts.SleeperWidth = piece.Metrics.SleeperWidth;
    if (pairChecks)
        facts.MayWarn = PairWarningsMayConcern(piece);
    const std::type_info *type = &typeid(piece);
    if (type != &typeid(TStraightRail) && type != &typeid(TCurvedRail) && type != &typeid(TStraightPath) &&
        type != &typeid(TCurvedPath) && type != &typeid(TStraightEndRail))
        return facts;
    for (const TJunctionPoint &j : piece.Joints)
        if (j.Owner != &piece)
            return facts;
    facts.Plain = true;
    return facts;
}

void PiecePlanOutline(const TRail &piece, double halfWidth, TPoints &points)
{
    piece.GetOutline(nullptr, -1, points, halfWidth);
    if (points.size() != 1)
        return;
    // A compound piece answers with its part count; its parts give the outlines.
    const int32_t parts = points[0].X;
    points.clear();
    for (int32_t part = 0; part < parts; ++part) {
        TPoints partOutline;
        piece.GetOutline(nullptr, part, partOutline, halfWidth);
        points.insert(points.end(), partOutline.begin(), partOutline.end());
    }
}

namespace PlanIndexImpl {

constexpr double HalfPi = 1.5707963267948966;

void AddCoord(const TCoord &c, TPlanBox &box)
{
    box.Add(c.X, c.Y);
}

// The band of an arc: its corners at both ends and, for each of the two edge circles, the points where
// the arc passes an axis direction from the centre (a negative radius lies on the far side, whose
// extreme point is the opposite axis direction, also passed through one of the four).
void AddArcBand(const TCurvedRail &curve, double halfWidth, TPlanBox &box)
{
    const TJunctionPoint &j0 = curve.Joints.at(0);
    const TJunctionPoint &j1 = curve.Joints.at(1);
    const double start = double(j0.Direction * DegToRadFactor) - curve.PhaseOffset;
    const double span = double((long double)curve.Angle * DegToRadFactor);
    const double radii[2] = {curve.Radius - halfWidth, curve.Radius + halfWidth};
    for (double r : radii)
        AddCoord(TCoord{curve.CenterX + r * std::cos(start), curve.CenterY + r * std::sin(start)}, box);
    AddCoord(TRail::PointBeside(j1, halfWidth), box);
    AddCoord(TRail::PointBeside(j1, -halfWidth), box);
    for (int k = 0; k < 4; ++k) {
        const double axis = k * HalfPi;
        double along = std::fmod(curve.TurnSign * (axis - start), 4 * HalfPi);
        if (along < 0)
            along += 4 * HalfPi;
        if (!(along <= span))
            continue;
        const double ux = k == 0 ? 1 : k == 2 ? -1 : 0;
        const double uy = k == 1 ? 1 : k == 3 ? -1 : 0;
        for (double r : radii)
            box.Add(curve.CenterX + r * ux, curve.CenterY + r * uy);
    }
}

// The unrounded box of the piece's outline; a piece of a class without its own rule gives its outline.
void AddShapeBox(const TRail &piece, double halfWidth, TPlanBox &box)
{
    const std::type_info &type = typeid(piece);
    if (type == typeid(TStraightRail) || type == typeid(TStraightPath) || type == typeid(TStraightEndRail)) {
        for (int32_t j = 0; j < 2; ++j)
            for (double side : {-halfWidth, halfWidth})
                AddCoord(TRail::PointBeside(piece.Joints.at(size_t(j)), side), box);
        return;
    }
    if (type == typeid(TCurvedRail) || type == typeid(TCurvedPath)) {
        AddArcBand(static_cast<const TCurvedRail &>(piece), halfWidth, box);
        return;
    }
    if (const auto *flex = dynamic_cast<const TFlexRail *>(&piece)) {
        for (int32_t i = 0; i < flex->SectionCount(); ++i)
            AddShapeBox(*flex->GetSection(i), halfWidth, box);
        return;
    }
    if (const auto *compound = dynamic_cast<const TRailContainer *>(&piece)) {
        for (int32_t i = 0; i < compound->PartCount(); ++i)
            AddShapeBox(compound->GetPart(i), halfWidth, box);
        return;
    }
    if (const auto *table = dynamic_cast<const TTurntableRail *>(&piece)) {
        const double r = table->PitDiameter / 2;
        box.Add(table->CentreX - r, table->CentreY - r);
        box.Add(table->CentreX + r, table->CentreY + r);
        return;
    }
    // The outline drawn at ten pixels per mm: its corners to a twentieth of a mm.
    TPlanView tenths;
    tenths.Zoom = 10;
    TPoints outline;
    piece.GetOutline(&tenths, -1, outline, halfWidth);
    const auto add = [&](const TPoints &points) {
        for (const TPoint &p : points)
            box.Add(p.X / 10.0, p.Y / 10.0);
    };
    if (outline.size() != 1) {
        add(outline);
        return;
    }
    // A compound piece answers with its part count; its parts give the outlines.
    const int32_t parts = outline[0].X;
    for (int32_t part = 0; part < parts; ++part) {
        piece.GetOutline(&tenths, part, outline, halfWidth);
        add(outline);
    }
}

// Whole millimetres of the outlines in plan mm (rounded) and the pixel rounding of the same corners on
// a picture both stay within this of the corners themselves.
constexpr double OutlineSlack = 2;

void AddOutline(const TRail &piece, double halfWidth, TPlanBox &box)
{
    TPoints outline;
    PiecePlanOutline(piece, halfWidth, outline);
    for (const TPoint &p : outline)
        box.Add(p.X, p.Y);
}

// The accessory polygons in plan mm. On a picture their circles and arcs are walked in other steps, with
// corners on the same circles: a share of the group's size covers the difference.
void AddAccessories(const TRail &piece, TPlanBox &box)
{
    for (int32_t g = 0; g < piece.AccessoryGroupCount(); ++g) {
        const TRailAccessories &records = piece.GetAccessoryGroup(g);
        if (records.empty() || records[0].Points.empty())
            continue;
        TCoordsArr polygons;
        piece.GetAccessoryOutline(g, nullptr, polygons);
        TPlanBox group;
        for (const TCoords &polygon : polygons)
            for (const TCoord &c : polygon)
                group.Add(c.X, c.Y);
        if (group.Empty())
            continue;
        group.Grow(OutlineSlack + 0.05 * std::max(group.Right - group.Left, group.Bottom - group.Top));
        box.Add(group.Left, group.Top);
        box.Add(group.Right, group.Bottom);
    }
}

} // namespace PlanIndexImpl

void PiecePlanBox(const TRail &piece, double halfWidth, TPlanBox &box)
{
    box = TPlanBox{};
    PlanIndexImpl::AddShapeBox(piece, halfWidth, box);
}

bool PieceHitBounds(const TRail &piece, TPlanBox &box)
{
    using namespace PlanIndexImpl;
    box = TPlanBox{};
    if (piece.Joints.empty())
        return false;
    for (const TJunctionPoint &j : piece.Joints) {
        if (j.Owner != &piece)
            return false;
        const double r = std::fabs(RailwayMarkerRadius(j, 0));
        box.Add(j.X - r, j.Y - r);
        box.Add(j.X + r, j.Y + r);
    }
    // Every half width the piece's hit test may take, as the settings stand when it is asked.
    const TRailMetrics &m = piece.Metrics;
    double widths[3] = {m.SleeperWidth / 2.0, m.Gauge / 2, m.RailWidth / 2.0};
    const int count = m.IsPath ? 3 : 2;
    std::sort(widths, widths + count);
    if (piece.JointCount() == 2 && !IsCompoundPiece(piece)) {
        // Every point of a piece with two ends lies within half its length of one of them, the band
        // its half width beyond: the rule the hit test itself passes such a piece over by, and much
        // cheaper than its outline.
        const double reach = widths[count - 1] + piece.GetLength() / 2;
        if (std::isnan(reach))
            return false;
        const double grow = std::max(reach, 0.0);
        for (const TJunctionPoint &j : piece.Joints) {
            box.Add(j.X - grow, j.Y - grow);
            box.Add(j.X + grow, j.Y + grow);
        }
    } else {
        for (int k = 0; k < count; ++k)
            if (k == 0 || widths[k] != widths[k - 1])
                AddOutline(piece, widths[k], box);
    }
    AddAccessories(piece, box);
    box.Grow(OutlineSlack);
    return box.Finite();
}

// ---- the index ------------------------------------------------------------------------------------

void TPlanIndex::Invalidate()
{
    IsValid = false;
    State.clear();
    Boxes.clear();
    OpenSlots.clear();
    PendingSlots.clear();
    EverywhereSlots.clear();
    Cells.clear();
    FreeBefore.clear();
    Seen.clear();
    Extents.clear();
    ExtentKnown.clear();
    WholeKnown = false;
}

void TPlanIndex::Start(int32_t count)
{
    Invalidate();
    IsValid = true;
    State.assign(size_t(count), TKeep::Pending);
    Boxes.assign(size_t(count), TPlanBox{});
    Seen.assign(size_t(count), 0);
    PendingSlots.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        PendingSlots[size_t(i)] = i;
}

namespace PlanIndexImpl {

// Room for `more` elements beyond the list's size, at least doubling its capacity when it must grow,
// so that many small reservations still take amortised constant time per element.
template <class TList>
void ReserveMore(TList &list, size_t more)
{
    const size_t wanted = list.size() + more;
    if (wanted > list.capacity())
        list.reserve(std::max(wanted, 2 * list.capacity()));
}

} // namespace PlanIndexImpl

void TPlanIndex::Reserve(size_t more)
{
    using PlanIndexImpl::ReserveMore;
    ReserveMore(FreeBefore, more);
    if (!IsValid)
        return;
    ReserveMore(State, more);
    ReserveMore(Boxes, more);
    ReserveMore(Seen, more);
    ReserveMore(PendingSlots, more);
    if (Extents.size() == State.size()) {
        ReserveMore(Extents, more);
        ReserveMore(ExtentKnown, more);
    }
}

void TPlanIndex::Appended(int32_t slot, int32_t freeJoints)
{
    // The counts are kept whether or not the grid is in use yet: pieces appended to an empty plan (an
    // opened plan's) bring theirs along, so that no walk over them counts again.
    if (slot == 0 && FreeBefore.empty())
        FreeBefore.push_back(0);
    if (FreeCountsKnown(slot))
        FreeBefore.push_back(FreeBefore.back() + freeJoints);
    else
        FreeBefore.clear();
    if (!IsValid)
        return;
    State.push_back(TKeep::Pending);
    Boxes.push_back(TPlanBox{});
    Seen.push_back(0);
    PendingSlots.push_back(slot);
    WholeKnown = false;
    if (Extents.size() + 1 == State.size()) {
        Extents.push_back(TPlanBox{});
        ExtentKnown.push_back(0);
    }
}

void TPlanIndex::Touched(int32_t slot)
{
    LinksChanged();
    if (!IsValid || slot < 0 || size_t(slot) >= State.size())
        return;
    MakeOpen(slot);
}

void TPlanIndex::MakeOpen(int32_t slot)
{
    TKeep &state = State[size_t(slot)];
    if (size_t(slot) < ExtentKnown.size())
        ExtentKnown[size_t(slot)] = 0;
    WholeKnown = false;
    if (state == TKeep::Open)
        return;
    if (state == TKeep::Placed)
        Unplace(slot);
    state = TKeep::Open;
    OpenSlots.push_back(slot);
}

int64_t TPlanIndex::CellIndex(double v)
{
    constexpr double Limit = 1e9;
    return int64_t(std::floor(std::clamp(v / CellSize, -Limit, Limit)));
}

uint64_t TPlanIndex::CellKey(int64_t cx, int64_t cy)
{
    return (uint64_t(uint32_t(int32_t(cx))) << 32) | uint64_t(uint32_t(int32_t(cy)));
}

// Visits the cells the box covers; false, with none visited, when they are more than `limit`.
template <class TVisit>
bool TPlanIndex::ForCells(const TPlanBox &box, int64_t limit, TVisit &&visit)
{
    const int64_t x0 = CellIndex(box.Left), x1 = CellIndex(box.Right);
    const int64_t y0 = CellIndex(box.Top), y1 = CellIndex(box.Bottom);
    if ((x1 - x0 + 1) > limit || (y1 - y0 + 1) > limit || (x1 - x0 + 1) * (y1 - y0 + 1) > limit)
        return false;
    for (int64_t cx = x0; cx <= x1; ++cx)
        for (int64_t cy = y0; cy <= y1; ++cy)
            visit(CellKey(cx, cy));
    return true;
}

void TPlanIndex::Place(int32_t slot, const TRail &piece)
{
    TPlanBox box;
    TKeep &state = State[size_t(slot)];
    if (PieceHitBounds(piece, box) &&
        ForCells(box, MaxPieceCells, [&](uint64_t key) { Cells[key].push_back(slot); })) {
        Boxes[size_t(slot)] = box;
        state = TKeep::Placed;
        return;
    }
    state = TKeep::Everywhere;
    EverywhereSlots.push_back(slot);
}

void TPlanIndex::Unplace(int32_t slot)
{
    ForCells(Boxes[size_t(slot)], MaxPieceCells, [&](uint64_t key) {
        const auto cell = Cells.find(key);
        if (cell == Cells.end())
            return;
        std::vector<int32_t> &members = cell->second;
        const auto at = std::find(members.begin(), members.end(), slot);
        if (at != members.end()) {
            *at = members.back();
            members.pop_back();
        }
        if (members.empty())
            Cells.erase(cell);
    });
}

void TPlanIndex::Candidates(const TPlanBox &query, std::vector<int32_t> &found) const
{
    found.clear();
    if (!query.Finite()) {
        for (size_t i = 0; i < State.size(); ++i)
            found.push_back(int32_t(i));
        return;
    }
    if (++QueryStamp == 0) {
        std::fill(Seen.begin(), Seen.end(), 0);
        QueryStamp = 1;
    }
    const auto offer = [&](int32_t slot) {
        if (Seen[size_t(slot)] == QueryStamp)
            return;
        Seen[size_t(slot)] = QueryStamp;
        found.push_back(slot);
    };
    const auto offerPlaced = [&](const std::vector<int32_t> &cell) {
        for (int32_t slot : cell)
            if (Boxes[size_t(slot)].Intersects(query))
                offer(slot);
    };
    {
        // A box over more cells than the grid holds looks at the cells the grid holds instead.
        const bool walked = ForCells(query, int64_t(Cells.size()) + 4, [&](uint64_t key) {
            const auto cell = Cells.find(key);
            if (cell != Cells.end())
                offerPlaced(cell->second);
        });
        if (!walked)
            for (const auto &[key, cell] : Cells)
                offerPlaced(cell);
    }
    for (int32_t slot : OpenSlots)
        offer(slot);
    for (int32_t slot : EverywhereSlots)
        if (State[size_t(slot)] == TKeep::Everywhere)
            offer(slot);
    std::sort(found.begin(), found.end());
}
