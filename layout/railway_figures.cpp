// The figure list of the plan document and the track layer that splits it: figures before
// TrackLayerIndex() are drawn under the tracks, the others over them.
#include "layout/railway.h"

#include "figures/fig_group.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace RailwayFiguresImpl {

[[noreturn]] void RangeCheckError()
{
    throw EKavroError(QStringLiteral("Range check error"));
}

} // namespace RailwayFiguresImpl

// Looks the pointer up in a map of positions that is validated first. Null, or a figure that is
// not in the list, gives -1.
int32_t TRailway::IndexOfFigure(const TFigure *figure) const
{
    if (!figure)
        return -1;
    ValidateFigureIndex();
    const auto it = FigureIndex.find(figure);
    return it == FigureIndex.end() ? -1 : it->second;
}

// For callers that hold a pointer and no index; a figure outside the list is silently ignored.
void TRailway::MarkFigureChanged(const TFigure *figure)
{
    const int32_t i = IndexOfFigure(figure);
    if (i >= 0)
        TouchFigure(i);
}

// Without append, on a plan with pieces, the figure becomes the last one under the tracks: with
// TrackLayer 2 it gets index 2 and InsertFigure raises TrackLayer to 3. Otherwise it goes to the
// end of the list. Returns the index it got.
int32_t TRailway::AddFigure(std::unique_ptr<TFigure> figure, bool append)
{
    KAVRO_CHECK(figure != nullptr, "AddFigure without a figure");
    int32_t index;
    if (!append && !Slots.empty()) {
        index = TrackLayer;
        InsertFigure(std::move(figure), index);
    } else {
        // Entered before the push: the move empties the pointer, and FigureCount() is still the
        // index the figure is about to get.
        if (FigureIndexValid)
            FigureIndex.emplace(figure.get(), FigureCount());
        FigureSlots.push_back(TFigureSlot{std::move(figure), nullptr});
        FiguresReshaped = true;
        index = FigureCount() - 1;
        // With no pieces, the first figure gets index 0 and TrackLayer becomes 1, so it counts as
        // under the tracks.
        if (Slots.empty())
            ++TrackLayer;
    }
    return index;
}

void TRailway::InsertFigure(std::unique_ptr<TFigure> figure, int32_t index)
{
    KAVRO_CHECK(figure != nullptr, "InsertFigure without a figure");
    // An index equal to the count is still inserted below; only a larger one turns into an append.
    if (index > FigureCount()) {
        AddFigure(std::move(figure), true);
        return;
    }
    // A negative index is a caller's error, reported as for the other index-taking operations.
    if (index < 0)
        RailwayFiguresImpl::RangeCheckError();
    FigureSlots.insert(FigureSlots.begin() + index, TFigureSlot{std::move(figure), nullptr});
    FiguresChanged();
    // A figure inserted exactly at the split counts as under the tracks, which AddFigure relies
    // on.
    if (TrackLayer >= index)
        ++TrackLayer;
}

int32_t TRailway::FigureCountDeep() const
{
    int32_t count = 0;
    for (const TFigureSlot &s : FigureSlots)
        count += s.Figure->IsGroup() ? s.Figure->LeafCount() : 1;
    return count;
}

// Touches the slot because the caller may change the figure; ReadFigure is the way to look without
// that.
TFigure *TRailway::GetFigure(int32_t index)
{
    if (index < 0 || index >= FigureCount())
        RailwayFiguresImpl::RangeCheckError();
    TouchFigure(index);
    return FigureSlots[size_t(index)].Figure.get();
}

const TFigure &TRailway::ReadFigure(int32_t index) const
{
    if (index < 0 || index >= FigureCount())
        RailwayFiguresImpl::RangeCheckError();
    return *FigureSlots[size_t(index)].Figure;
}

// Replaces a figure in place, so the track layer stays as it is, and hands the old one to the
// caller. A null figure is reported as a range error too.
std::unique_ptr<TFigure> TRailway::SetFigure(int32_t index, std::unique_ptr<TFigure> figure)
{
    if (index < 0 || index >= FigureCount() || !figure)
        RailwayFiguresImpl::RangeCheckError();
    std::unique_ptr<TFigure> old = std::move(FigureSlots[size_t(index)].Figure);
    // Done while both pointers are at hand; otherwise a valid map would keep the address of a
    // figure the caller may free.
    if (FigureIndexValid) {
        FigureIndex.erase(old.get());
        FigureIndex.emplace(figure.get(), index);
    }
    FigureSlots[size_t(index)].Figure = std::move(figure);
    TouchFigure(index);
    return old;
}

void TRailway::DeleteSelectedFigures(bool groupsOnly)
{
    bool any = false;
    // Walks down and only empties the slots, so indices hold still while TrackLayer drops. With
    // TrackLayer 3 and figures 0 and 2 selected, it goes to 2 and then 1; walking up, figure 2
    // would be compared with 2 and missed.
    for (int32_t i = FigureCount() - 1; i >= 0; --i) {
        TFigureSlot &s = FigureSlots[size_t(i)];
        if (!s.Figure->Selected || (groupsOnly && !s.Figure->IsGroup()))
            continue;
        s.Figure.reset();
        any = true;
        if (i < TrackLayer)
            --TrackLayer;
    }
    if (!any)
        return;
    FigureSlots.erase(std::remove_if(FigureSlots.begin(), FigureSlots.end(),
                                     [](const TFigureSlot &s) { return !s.Figure; }),
                      FigureSlots.end());
    FiguresChanged();
}

void TRailway::RemoveFigure(int32_t index)
{
    if (index < 0 || index >= FigureCount())
        RailwayFiguresImpl::RangeCheckError();
    FigureSlots.erase(FigureSlots.begin() + index);
    FiguresChanged();
    if (index < TrackLayer)
        --TrackLayer;
}

void TRailway::GroupSelectedFigures()
{
    std::vector<const TFigure *> members;
    bool grounded = false;
    bool groundInside = false;
    bool overTracks = false;
    for (int32_t i = 0; i < FigureCount(); ++i) {
        const TFigure *f = FigureSlots[size_t(i)].Figure.get();
        if (!f->Selected)
            continue;
        members.push_back(f);
        grounded = grounded || f->Grounded;
        groundInside = groundInside || f->GroundInside;
        // One member over the tracks is enough to put the whole group over them.
        overTracks = overTracks || i >= TrackLayer;
    }
    if (members.size() < 2)
        return;
    std::unique_ptr<TFigure> group = std::make_unique<TFigGroup>(members);
    group->SetGrounded(grounded);
    if (grounded)
        group->SetGroundInside(groundInside);
    group->SetLayer(ActiveLayer());
    // The new group is not selected yet, so deleting the selection removes exactly its members.
    group->SetSelected(false);
    // Stays valid through the deletion, which moves slots and not figures. The group's index may
    // change, so MarkFigureChanged looks it up afresh.
    TFigure *made = group.get();
    AddFigure(std::move(group), overTracks);
    DeleteSelectedFigures(false);
    made->SetSelected(true);
    MarkFigureChanged(made);
}

// Opens one level only: a group inside a group comes out as a group. The children are copied into
// the list before the selected groups are deleted, since the copies are made from them.
void TRailway::UngroupSelectedFigures()
{
    // The groups and their sides of the tracks are taken first: the members added under the tracks move
    // the later figures up the list, so a walk by index would pass over a group that moved.
    std::vector<std::pair<const TFigure *, bool>> groups;
    for (int32_t i = 0; i < FigureCount(); ++i) {
        const TFigure *g = FigureSlots[size_t(i)].Figure.get();
        if (g->Selected && g->IsGroup())
            groups.emplace_back(g, i >= TrackLayer);
    }
    if (groups.empty())
        return;
    for (const auto &[g, overTracks] : groups) {
        for (int32_t c = 0; c < g->ChildCount(); ++c) {
            std::unique_ptr<TFigure> copy = g->GetChild(c).CreateCopy();
            copy->GroupMark = 1;
            // A nested group left selected would be deleted along with its parent below.
            copy->SetSelected(false);
            // The list holds pointers: g stays valid while figures are added.
            AddFigure(std::move(copy), overTracks);
        }
    }
    DeleteSelectedFigures(true);
    // GroupMark tells the new copies from the other figures; it is cleared here so that a later
    // ungrouping does not select them again.
    for (int32_t i = 0; i < FigureCount(); ++i) {
        TFigure *f = FigureSlots[size_t(i)].Figure.get();
        if (f->GroupMark) {
            TouchFigure(i);
            f->GroupMark = 0;
            f->SetSelected(true);
        }
    }
}
