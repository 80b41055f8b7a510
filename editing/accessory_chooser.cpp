/*
 * Turns a piece's optional accessory groups into a check list and writes the user's choices back
 * to the piece. One function finds the piece to edit, from the active free end or the single
 * selection, and another copies its group states into a chooser. Clicks change only that copy; the
 * plan is written when the choices are applied. Items refer to groups by index, so the list must
 * be applied to the piece it was built from, with its groups in the same order.
 */
#include "editing/accessory_chooser.h"

#include "foundation/translation.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "track/flex_path.h"
#include "track/rail.h"

QString TAccessoryChooser::Caption() const
{
    return Translate(RoadMarking ? QStringLiteral("$RoadMarking") : QStringLiteral("$Accessories"));
}

void TAccessoryChooser::ClickCheck(int32_t item, bool checked)
{
    if (item < 0 || item >= int32_t(Items.size()))
        return;
    Changed = true;
    TAccessoryChoice &clicked = Items[size_t(item)];
    clicked.Checked = checked;
    if (!checked || !clicked.Exclusive)
        return;
    // Only the clicked item's exclusive flag counts. If items 0 and 2 share option group 1 and
    // item 1 is in group 3, checking exclusive item 2 clears item 0 and leaves item 1 alone.
    for (size_t i = 0; i < Items.size(); ++i)
        if (int32_t(i) != item && Items[i].OptionGroup == clicked.OptionGroup)
            Items[i].Checked = false;
}

bool HasOptionalAccessories(const TRail &piece)
{
    for (int32_t i = 0; i < piece.AccessoryGroupCount(); ++i) {
        const TRailAccessories &group = piece.GetAccessoryGroup(i);
        // The first record speaks for the whole group; the empty test must come first because it
        // guards group[0].
        if (!group.empty() && !group[0].Fixed)
            return true;
    }
    return false;
}

int32_t FindPieceForAccessoryEdit(const TRailway &plan)
{
    int32_t candidate = -1;
    TJunctionPoints ends;
    plan.GetFreeEnds(TFreeEndFilter::All, ends);
    int32_t active = plan.CurrentFreePoint();
    // A stale active index counts as the first end, as reading the active end resets it.
    if (active >= int32_t(ends.size()))
        active = ends.empty() ? -1 : 0;
    // An active end takes precedence over the selection: if its owner has no optional group the
    // result is -1, even when another piece is selected.
    if (plan.RailCount() > 0 && active >= 0) {
        const TJunctionPoint &joint = ends[size_t(active)];
        if (!joint.Owner)
            return -1;
        candidate = plan.IndexOfJointOwner(joint);
    } else if (plan.SelectedRailCount() == 1) {
        candidate = plan.SingleSelectedRailIndex();
    }
    if (candidate < 0 || !HasOptionalAccessories(plan.ReadRail(candidate)))
        return -1;
    return candidate;
}

TAccessoryChooser BuildAccessoryChooser(const TRail &piece)
{
    TAccessoryChooser chooser;
    chooser.RoadMarking = piece.Metrics.IsPath != 0;
    for (int32_t i = 0; i < piece.AccessoryGroupCount(); ++i) {
        const TRailAccessories &group = piece.GetAccessoryGroup(i);
        if (group.empty() || group[0].Fixed)
            continue;
        const TRailAccessory &head = group[0];
        QString text = SelectLanguageText(head.Name);
        // Name "Lamp" with kind "Post" gives "Lamp (Post)", and an empty name gives just "Post". A
        // kind starting with '<' is left out.
        if (!head.Kind.isEmpty() && !head.Kind.startsWith(QLatin1Char('<')))
            text += text.isEmpty() ? head.Kind : QStringLiteral(" (") + head.Kind + QLatin1Char(')');
        if (text.isEmpty())
            text = QStringLiteral("?");
        // Stores the group's own index, not the row: if group 0 is fixed and groups 1 and 2 are
        // optional, rows 0 and 1 carry 1 and 2.
        chooser.Items.push_back(TAccessoryChoice{text, i, head.Enabled != 0, head.Exclusive != 0, head.OptionGroup});
    }
    return chooser;
}

bool ApplyAccessoryChoices(TRailway &plan, int32_t index, const TAccessoryChooser &chooser)
{
    if (index < 0 || index >= plan.RailCount())
        return false;
    TPlanEdit edit(plan);
    ApplyAccessoryChoices(edit, index, chooser);
    // Unchanged, the choice is written without a step (a piece just inserted records it in its own).
    if (chooser.Changed)
        edit.Commit(QStringLiteral("Accessories"));
    else
        edit.Keep();
    return true;
}

void ApplyAccessoryChoices(TPlanEdit &edit, int32_t index, const TAccessoryChooser &chooser)
{
    TRail &piece = *edit.Rail(index);
    for (const TAccessoryChoice &item : chooser.Items) {
        if (item.Group < 0 || item.Group >= piece.AccessoryGroupCount())
            continue;
        TRailAccessories &group = piece.GetAccessoryGroup(item.Group);
        const TRailAccessories &read = group;
        // Every record follows the item, although only the first was read for the list; records
        // already in that state are not written.
        for (size_t r = 0; r < group.size(); ++r)
            if (read[r].Enabled != uint8_t(item.Checked))
                group[r].Enabled = uint8_t(item.Checked);
    }
    if (auto *road = dynamic_cast<TFlexPath *>(&piece))
        road->RefreshSegments();
}
