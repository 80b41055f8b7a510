// Hit tests and selection of the plan document: free ends, pieces, accessories and figures under a
// point of the view the caller shows the plan through, the rubber band, the selection commands,
// deleting and turning the selection.
#include "layout/railway.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "layout/piece_draw_box.h"
#include "track/flex_rail.h"

namespace RailwayHitsImpl {

bool InBox(const TRect &box, int32_t x, int32_t y)
{
    return x >= box.Left && x <= box.Right && y >= box.Top && y <= box.Bottom;
}

bool InPolygonBoxFirst(const TPoints &polygon, int32_t x, int32_t y)
{
    if (polygon.empty() || !InBox(PointsBounds(polygon), x, y))
        return false;
    return PointInPolygon(polygon, TPoint{x, y});
}

// Whether a plan point lies within `margin` mm of the box of a piece's joints: a cheap test, in plan
// millimetres so that no joint is mapped to the screen, that rules out pieces far from the point.
bool NearJoints(const TRail &piece, double x, double y, double margin)
{
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!JointBox(piece, minX, minY, maxX, maxY))
        return false;
    return x >= minX - margin && x <= maxX + margin && y >= minY - margin && y <= maxY + margin;
}

// Whether the point lies in an accessory record of the group that is drawn on top and hit-tested
// (shown in 2D and on top, not a profile). The polygons come in the order of the group's shown
// records.
bool AccessoryGroupHit(const TPlanView &view, const TRail &piece, int32_t group, int32_t x, int32_t y)
{
    const TRailAccessories &records = piece.GetAccessoryGroup(group);
    if (records.empty() || records[0].Points.empty())
        return false;
    TCoordsArr polygons;
    piece.GetAccessoryOutline(group, &view, polygons);
    size_t p = 0;
    for (const TRailAccessory &r : records) {
        if (!r.Show2D || !r.Enabled || r.Points.empty())
            continue;
        const TCoords &outline = polygons[p++];
        if (!r.OnTop || r.Shape == asProfile2D || r.Shape == asProfile3D)
            continue;
        TPoints screen;
        screen.reserve(outline.size());
        for (const TCoord &c : outline)
            screen.push_back(TPoint{CheckedInt(c.X), CheckedInt(c.Y)});
        if (InPolygonBoxFirst(screen, x, y))
            return true;
    }
    return false;
}

bool PieceOutlineHit(const TPlanView &view, const TRail &piece, int32_t x, int32_t y)
{
    TPoints outline;
    piece.GetOutline(&view, -1, outline, piece.HalfWidth());
    if (outline.size() == 1) {
        const int32_t parts = outline[0].X;
        for (int32_t part = 0; part < parts; ++part) {
            TPoints partOutline;
            piece.GetOutline(&view, part, partOutline, piece.HalfWidth());
            if (InPolygonBoxFirst(partOutline, x, y))
                return true;
        }
        return false;
    }
    return InPolygonBoxFirst(outline, x, y);
}

// The plan box around a picture point that holds every plan point a test of the point may reach: the
// pixel's own size and a few pixels of rounding of the outlines on the picture.
TPlanBox PointReach(const TPlanView &view, int32_t x, int32_t y)
{
    const double planX = view.ScreenToPlanX(x), planY = view.ScreenToPlanY(y), reach = std::fabs(4 / view.Zoom);
    return TPlanBox{planX - reach, planY - reach, planX + reach, planY + reach};
}

} // namespace RailwayHitsImpl

// ---- hit tests ----------------------------------------------------------------------------------

namespace RailwayHitsImpl {

bool FreeEndHit(const TRailway &plan, const TPlanView &view, const TJunctionPoint &e, int32_t x, int32_t y)
{
    if (e.Owner && !plan.IsLayerVisible(e.Owner->Layer))
        return false;
    // The triangle lies within its radius of the end, plus two pixels of rounding.
    const double r = RailwayMarkerRadius(e, plan.LibrarySleeperWidth());
    const double reach = std::fabs(r) + 2 / view.Zoom;
    if (std::fabs(view.ScreenToPlanX(x) - e.X) > reach || std::fabs(view.ScreenToPlanY(y) - e.Y) > reach)
        return false;
    return InPolygonBoxFirst(TrianglePoints(view, e, r), x, y);
}

} // namespace RailwayHitsImpl

// The pieces are tried in list order through the hit index: only those near the point can hold an end
// whose marker contains it, and the first of them that does is the first in the free-end list.
int32_t TRailway::FreeEndAt(const TPlanView &view, int32_t x, int32_t y) const
{
    using RailwayHitsImpl::FreeEndHit;
    const int32_t first = StartShown ? 1 : 0;
    if (StartShown && FreeEndHit(*this, view, StartJoint, x, y))
        return 0;
    const std::lock_guard lock(HitIndex.Mutex());
    SyncHitIndex();
    std::vector<int32_t> candidates;
    HitIndex.Candidates(RailwayHitsImpl::PointReach(view, x, y), candidates);
    for (const int32_t slot : candidates) {
        int32_t before = 0;
        for (const TJunctionPoint &j : Slots[size_t(slot)].Rail->Joints) {
            if (j.Neighbour)
                continue;
            if (FreeEndHit(*this, view, j, x, y))
                return first + FreeJointsBefore(slot) + before;
            ++before;
        }
    }
    return -1;
}

// The end the piece would have once finished is read without finishing it: switching the piece to
// finished and back rebuilds its unbent rest from the nominal length, which would lose a rest the
// editor had shaped otherwise.
int32_t TRailway::FreeEndAtFlexEnd(const TPlanView &view, const TFlexRail *piece, bool finish) const
{
    if (!piece || piece->Finished)
        return -1;
    TJunctionPoint end;
    if (piece->SectionCount() < 1)
        piece->GetEndJoint(false, end); // joint 0 turned to the direction the piece is drawn in
    else if (finish)
        piece->GetEndJoint(false, end); // what joint 1 becomes when the piece is finished
    else
        end = piece->Joints.at(1);
    const TPoint p = view.PlanToScreen(end.X, end.Y);
    return FreeEndAt(view, p.X, p.Y);
}

// Only the pieces the hit index offers near the point are tried, in the order of the whole list.
int32_t TRailway::RailAt(const TPlanView &view, int32_t x, int32_t y, int32_t &group) const
{
    using namespace RailwayHitsImpl;
    group = -1;
    if (Slots.empty())
        return -1;
    std::vector<int32_t> candidates;
    HitCandidates(PointReach(view, x, y), candidates);
    const bool accessoriesShown = !(DrawFlagBits & DrawFlagNoAccessories);
    // Pieces whose joints lie far from the point cannot be hit by their outline: the band reaches at
    // most the half width beyond the joints' box, except along curves, for which the margin allows
    // the arc's bulge. Accessories may lie anywhere and are always tested.
    // The screen point in plan mm; the margin below allows two pixels for the rounding of the outline.
    const double planX = view.ScreenToPlanX(x);
    const double planY = view.ScreenToPlanY(y);
    const auto outlineHit = [&](const TRail &piece) {
        if (piece.JointCount() != 2 || IsCompoundPiece(piece))
            return PieceOutlineHit(view, piece, x, y);
        // Every point of a piece with two ends lies within half its length of one of them.
        const double reach = piece.HalfWidth() + piece.GetLength() / 2 + 2 / view.Zoom;
        if (!NearJoints(piece, planX, planY, reach))
            return false;
        return PieceOutlineHit(view, piece, x, y);
    };
    bool turntableSeen = false;
    for (auto at = candidates.rbegin(); at != candidates.rend(); ++at) {
        const int32_t i = *at;
        const TRail &piece = *Slots[size_t(i)].Rail;
        if (!RailVisible(piece))
            continue;
        if (IsTurntablePiece(piece)) {
            turntableSeen = true;
            continue;
        }
        if (accessoriesShown || (piece.PropFlags & TRailProp::TaO)) {
            for (int32_t g = 0; g < piece.AccessoryGroupCount(); ++g) {
                if (AccessoryGroupHit(view, piece, g, x, y)) {
                    group = g;
                    return i;
                }
            }
        }
        if (outlineHit(piece))
            return i;
    }
    if (!turntableSeen)
        return -1;
    for (auto at = candidates.rbegin(); at != candidates.rend(); ++at) {
        const int32_t i = *at;
        const TRail &piece = *Slots[size_t(i)].Rail;
        if (!RailVisible(piece) || !IsTurntablePiece(piece))
            continue;
        if (accessoriesShown) {
            for (int32_t g = 0; g < piece.AccessoryGroupCount(); ++g) {
                if (AccessoryGroupHit(view, piece, g, x, y)) {
                    group = g;
                    return i;
                }
            }
        }
        if (PieceOutlineHit(view, piece, x, y))
            return i;
    }
    return -1;
}

int32_t TRailway::FigureAt(const TPlanView &view, int32_t x, int32_t y) const
{
    const double planX = view.ScreenToPlanX(x);
    const double planY = view.ScreenToPlanY(y);
    for (int32_t i = FigureCount() - 1; i >= 0; --i) {
        const TFigure &f = *FigureSlots[size_t(i)].Figure;
        if (!FigureVisible(f))
            continue;
        // Bounds first, in plan mm, with two pixels of slack for the rounding of the outline.
        double x1, y1, x2, y2;
        f.GetBounds(x1, y1, x2, y2);
        const double slack = 2 / view.Zoom;
        if (planX < x1 - slack || planX > x2 + slack || planY < y1 - slack || planY > y2 + slack)
            continue;
        TRegions regions;
        f.GetScreenRegion(&view, regions);
        for (const TPoints &polygon : regions) {
            if (RailwayHitsImpl::InPolygonBoxFirst(polygon, x, y))
                return i;
        }
    }
    return -1;
}

int32_t TRailway::FigureHandleAt(const TPlanView &view, int32_t figure, int32_t x, int32_t y, int32_t tolerance) const
{
    const TFigure &f = ReadFigure(figure);
    if (!FigureVisible(f))
        return -1;
    for (int32_t k = 0; k < f.PointCount(); ++k) {
        const TPoint p = view.PlanToScreen(f.GetPoint(k));
        if (std::abs(int64_t(x) - p.X) <= tolerance && std::abs(int64_t(y) - p.Y) <= tolerance)
            return k;
    }
    return -1;
}

int32_t TRailway::ShowPointsOfSelectedFigure(const TJunctionPoint &heightTarget)
{
    for (int32_t i = 0; i < FigureCount(); ++i) {
        if (FigureSlots[size_t(i)].Figure->ShowPoints) {
            TouchFigure(i);
            FigureSlots[size_t(i)].Figure->SetShowPoints(false);
        }
    }
    int32_t found = -1;
    for (int32_t i = FigureCount() - 1; i >= 0; --i) {
        const TFigure &f = *FigureSlots[size_t(i)].Figure;
        if (f.Selected && FigureVisible(f)) {
            found = i;
            break;
        }
    }
    if (found < 0 || SelectedFigureCount() != 1 || SelectedRailCount() != 0 ||
        heightTarget.Owner || Board.Selected)
        return -1;
    GetFigure(found)->SetShowPoints(true);
    return found;
}

// ---- selection ----------------------------------------------------------------------------------

void TRailway::SetRailSelected(int32_t index, bool selected)
{
    const TRail &piece = ReadRail(index);
    bool changes = piece.Selected != selected;
    for (const TRailAccessories &g : piece.Accessories) {
        if (!g.empty() && (g[0].Selected != uint8_t(selected) || (!selected && g[0].Picked)))
            changes = true;
    }
    if (changes)
        GetRail(index)->SetSelected(selected);
}

bool TRailway::PickAccessoryGroup(int32_t index, int32_t group)
{
    const TRail &piece = ReadRail(index);
    if (!piece.Selected || group < 0 || group >= piece.AccessoryGroupCount() ||
        piece.Accessories[size_t(group)].empty())
        return false;
    if (!piece.Accessories[size_t(group)][0].Picked)
        GetRail(index)->GetAccessoryGroup(group)[0].Picked = 1;
    return true;
}

void TRailway::SetFigureSelected(int32_t index, bool selected)
{
    const TFigure &f = ReadFigure(index);
    if (f.Selected != selected || (!selected && (f.ShowPoints || f.ActivePoint != -1)))
        GetFigure(index)->SetSelected(selected);
}

void TRailway::SelectInRectangle(const TPlanView &view, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool add,
                                 const TJunctionPoint &heightTarget)
{
    // Without add the selection starts empty, and the height target is cleared with it.
    if (!add)
        DeselectAll();
    const TJunctionPoint target = add ? heightTarget : TJunctionPoint{};
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    const double left = DRound(x1 / view.Zoom) - double(view.OffsetX);
    const double top = DRound(y1 / view.Zoom) - double(view.OffsetY);
    const double right = DRound(x2 / view.Zoom) - double(view.OffsetX);
    const double bottom = DRound(y2 / view.Zoom) - double(view.OffsetY);
    const auto inside = [&](double x, double y) { return x > left && y > top && x < right && y < bottom; };
    // Only pieces whose joints lie in the rectangle are selected: the hit index offers those that
    // reach into it (and every piece without joints, which has none outside).
    std::vector<int32_t> candidates;
    HitCandidates(TPlanBox{left, top, right, bottom}, candidates);
    for (const int32_t i : candidates) {
        const TRail &piece = *Slots[size_t(i)].Rail;
        if (!RailVisible(piece))
            continue;
        if (std::all_of(piece.Joints.begin(), piece.Joints.end(),
                        [&](const TJunctionPoint &j) { return inside(j.X, j.Y); }))
            SetRailSelected(i, true);
    }
    for (int32_t i = 0; i < FigureCount(); ++i) {
        const TFigure &f = *FigureSlots[size_t(i)].Figure;
        if (!FigureVisible(f))
            continue;
        // Bounds first: a figure whose box is not inside cannot have every point inside.
        double bx1, by1, bx2, by2;
        f.GetBounds(bx1, by1, bx2, by2);
        if (bx2 < left || by2 < top || bx1 > right || by1 > bottom)
            continue;
        TRegions regions;
        f.GetScreenRegion(nullptr, regions);
        bool all = true;
        for (const TPoints &polygon : regions) {
            for (const TPoint &p : polygon)
                all = all && inside(p.X, p.Y);
        }
        if (all)
            SetFigureSelected(i, true);
    }
    ShowPointsOfSelectedFigure(target);
}

void TRailway::DeselectAll()
{
    ClearJointHeightTarget();
    Board.Selected = 0;
    Board.SelectPoint(-1);
    for (int32_t i = 0; i < RailCount(); ++i)
        SetRailSelected(i, false);
    for (int32_t i = 0; i < FigureCount(); ++i)
        SetFigureSelected(i, false);
    Observer().HideCtrlPointsPanel();
}

void TRailway::SelectAll(int32_t what)
{
    if ((what & TSelectWhat::Baseboard) && Board.PointCount() > 0)
        Board.Selected = 1;
    if (what & TSelectWhat::Pieces) {
        for (int32_t i = 0; i < RailCount(); ++i) {
            if (RailVisible(*Slots[size_t(i)].Rail))
                SetRailSelected(i, true);
        }
    }
    if (what & TSelectWhat::Figures) {
        for (int32_t i = 0; i < FigureCount(); ++i) {
            if (FigureVisible(*FigureSlots[size_t(i)].Figure))
                SetFigureSelected(i, true);
        }
    }
}

void TRailway::InvertSelection()
{
    for (int32_t i = 0; i < RailCount(); ++i) {
        const TRail &piece = *Slots[size_t(i)].Rail;
        SetRailSelected(i, RailVisible(piece) && !piece.Selected);
    }
    for (int32_t i = 0; i < FigureCount(); ++i) {
        const TFigure &f = *FigureSlots[size_t(i)].Figure;
        SetFigureSelected(i, FigureVisible(f) && !f.Selected);
    }
}

// The pieces lie all over the heap: each is asked for a few pieces ahead, so that on a large plan the
// writes do not wait for their lines one after the other (a running train clears the marks every frame).
void TRailway::ClearMarks()
{
    constexpr size_t Ahead = 16;
    const size_t n = Slots.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + Ahead < n)
            __builtin_prefetch(&Slots[i + Ahead].Rail->Marked, 1);
        Slots[i].Rail->Marked = 0;
    }
}

void TRailway::SelectConnected(bool anyColour)
{
    ClearMarks();
    if (Slots.empty())
        return;
    if (FreePointIndex >= 0) {
        TJunctionPoint active;
        GetCurrentFreePoint(active);
        if (active.Owner) {
            const int32_t start = IndexOfJointOwner(active);
            if (start >= 0)
                MarkConnectedAt(start, anyColour);
            return;
        }
        // The start point is the active free end: no piece to start from.
        if (StartShown && FreePointIndex == 0)
            return;
    }
    for (int32_t i = 0; i < RailCount(); ++i) {
        if (Slots[size_t(i)].Rail->Selected)
            MarkConnectedAt(i, anyColour);
    }
}

void TRailway::MarkConnectedAt(int32_t index, bool anyColour)
{
    MarkConnected(Slots[size_t(index)].Rail.get(), anyColour);
}

// An explicit stack instead of recursion: a track section of a large plan can be thousands of pieces
// long. The order in which pieces are marked does not matter; the set does.
void TRailway::MarkConnected(TRail *piece, bool anyColour)
{
    std::vector<TRail *> pending{piece};
    while (!pending.empty()) {
        TRail *p = pending.back();
        pending.pop_back();
        if (!p || p->Marked || !RailVisible(*p))
            continue;
        p->Marked = 1;
        for (const TJunctionPoint &j : p->Joints) {
            TRail *n = j.Neighbour == p ? nullptr : LinkedPiece(j.Neighbour);
            if (n && !n->Marked && (anyColour || n->Color == p->Color))
                pending.push_back(n);
        }
    }
}

void TRailway::SelectSameParts(const TRail *piece)
{
    if (!piece)
        return;
    const QString name = piece->Name;
    const QString number = piece->PartNumber;
    for (int32_t i = 0; i < RailCount(); ++i) {
        const TRail &p = *Slots[size_t(i)].Rail;
        if (RailVisible(p) && p.Name == name && p.PartNumber == number)
            SetRailSelected(i, true);
    }
}

void TRailway::SelectLayer(int32_t layer)
{
    if (layer != ActiveLayer())
        return;
    DeselectAll();
    for (int32_t i = 0; i < RailCount(); ++i) {
        if (Slots[size_t(i)].Rail->Layer == layer)
            SetRailSelected(i, true);
    }
    for (int32_t i = 0; i < FigureCount(); ++i) {
        if (FigureSlots[size_t(i)].Figure->Layer == layer)
            SetFigureSelected(i, true);
    }
}

int32_t TRailway::SelectedRailCount() const
{
    return int32_t(std::count_if(Slots.begin(), Slots.end(), [](const TRailSlot &s) { return s.Rail->Selected; }));
}

int32_t TRailway::SelectedFigureCount() const
{
    return int32_t(std::count_if(FigureSlots.begin(), FigureSlots.end(),
                                 [](const TFigureSlot &s) { return s.Figure->Selected; }));
}

int32_t TRailway::SelectedGroupCount() const
{
    return int32_t(std::count_if(FigureSlots.begin(), FigureSlots.end(), [](const TFigureSlot &s) {
        return s.Figure->Selected && s.Figure->IsGroup();
    }));
}

int32_t TRailway::SingleSelectedRailIndex() const
{
    int32_t found = -1;
    for (int32_t i = 0; i < RailCount(); ++i) {
        if (!Slots[size_t(i)].Rail->Selected)
            continue;
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

TRail *TRailway::SingleSelectedRail()
{
    const int32_t found = SingleSelectedRailIndex();
    return found >= 0 ? GetRail(found) : nullptr;
}

int32_t TRailway::SingleSelectedFigureIndex() const
{
    int32_t found = -1;
    for (int32_t i = 0; i < FigureCount(); ++i) {
        if (!FigureSlots[size_t(i)].Figure->Selected)
            continue;
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

TFigure *TRailway::SingleSelectedFigure()
{
    const int32_t found = SingleSelectedFigureIndex();
    return found >= 0 ? GetFigure(found) : nullptr;
}

// ---- deleting and turning the selection ---------------------------------------------------------

void TRailway::DeleteSelection()
{
    TakeDeferredPieces();
    if (Board.Selected)
        Board.Clear();
    // Selected single accessories first: they go alone, from the first piece that has any.
    for (int32_t i = 0; i < RailCount(); ++i) {
        const TRail &piece = *Slots[size_t(i)].Rail;
        if (!piece.Selected)
            continue;
        const bool anyPicked = std::any_of(piece.Accessories.begin(), piece.Accessories.end(),
                                           [](const TRailAccessories &g) { return !g.empty() && g[0].Picked; });
        if (!anyPicked)
            continue;
        TRail *p = GetRail(i);
        p->Accessories.erase(std::remove_if(p->Accessories.begin(), p->Accessories.end(),
                                            [](const TRailAccessories &g) { return !g.empty() && g[0].Picked; }),
                             p->Accessories.end());
        return;
    }
    // The active free end goes with its piece (or a click on the piece cleared it): the joints the
    // deleted pieces leave free are where the user goes on.
    const int32_t activeBefore = FreePointIndex;
    bool activeGoes = activeBefore < 0;
    if (!activeGoes) {
        TJunctionPoint active;
        GetCurrentFreePoint(active);
        activeGoes = active.Owner && active.Owner->Selected;
    }
    std::vector<std::pair<const TRail *, TJunctionPoint>> freed;
    for (const TRailSlot &s : Slots) {
        if (!s.Rail->Selected)
            continue;
        for (const TJunctionPoint &j : s.Rail->Joints) {
            LinkedPiece(j.Neighbour == s.Rail.get() ? nullptr : j.Neighbour);
            TJunctionPoint held;
            if (j.Neighbour && j.Neighbour != s.Rail.get() && !j.Neighbour->Selected &&
                j.Neighbour->GetJointLinkedTo(s.Rail.get(), held) < j.Neighbour->JointCount())
                freed.emplace_back(j.Neighbour, held);
        }
    }
    DeleteSelectedFigures(false);
    LinksChanged();
    bool anyRemoved = false;
    for (TRailSlot &s : Slots) {
        TRail *piece = s.Rail.get();
        if (!piece->Selected)
            continue;
        for (const TJunctionPoint &j : piece->Joints) {
            if (j.Neighbour && j.Neighbour != piece) {
                const int32_t k = j.Neighbour->IndexOfNeighbour(piece);
                if (k >= 0) {
                    TJunctionPoint theirs;
                    j.Neighbour->GetJoint(k, theirs);
                    theirs.Neighbour = nullptr;
                    j.Neighbour->SetJoint(k, theirs);
                }
            }
        }
        s.Rail.reset();
        anyRemoved = true;
    }
    if (anyRemoved) {
        Slots.erase(std::remove_if(Slots.begin(), Slots.end(), [](const TRailSlot &s) { return !s.Rail; }),
                    Slots.end());
        PiecesChanged();
    }
    AfterRailsRemoved(anyRemoved);
    ClearJointHeightTarget();
    ReconnectAll(true);
    if (anyRemoved && activeGoes && (FreePointIndex < 0 || FreePointIndex == activeBefore)) {
        TJunctionPoints ends;
        GetFreeEnds(TFreeEndFilter::All, ends);
        bool found = false;
        for (const auto &[piece, joint] : freed) {
            const int32_t wanted = piece->FindMatchingJoint(joint, false, JoinLimits());
            for (size_t i = 0; i < ends.size() && wanted >= 0 && !found; ++i)
                if (ends[i].Owner == piece && piece->FindMatchingJoint(ends[i], false, JoinLimits()) == wanted) {
                    FreePointIndex = int32_t(i);
                    found = true;
                }
            if (found)
                break;
        }
    }
}

void TRailway::RotateSelection(const TCoord &centre, double angle)
{
    bool any = false;
    for (int32_t i = 0; i < RailCount(); ++i) {
        if (!Slots[size_t(i)].Rail->Selected)
            continue;
        TRail *piece = GetRail(i);
        UnlinkRail(piece);
        piece->RotateAround(centre, float(angle));
        any = true;
    }
    if (any)
        ReconnectAll(true);
    for (int32_t i = 0; i < FigureCount(); ++i) {
        if (FigureSlots[size_t(i)].Figure->Selected)
            GetFigure(i)->RotateAround(centre, angle);
    }
}
