/** @file alignment.cpp Lining up the selected figures, and ungrouping every selected group. */
#include "editing/alignment.h"

#include "figures/figure.h"
#include "figures/figure_heights.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"

// Holds the caller's pointer by reference, so a reference figure chosen or cleared in Apply is
// seen by the caller too. Figures are remembered by list index, so the plan's figure list must
// keep its order while this object is in use.
TFigureAlignment::TFigureAlignment(TRailway &plan, const TFigure *&referenceFigure)
    : Plan(plan), Reference(referenceFigure)
{
    for (int32_t i = 0; i < Plan.FigureCount(); ++i) {
        const TFigure &f = Plan.ReadFigure(i);
        if (!f.Selected)
            continue;
        double l, t, r, b;
        f.GetBounds(l, t, r, b);
        // Both lists grow together: entry j of one belongs to entry j of the other, which
        // RestorePositions relies on.
        FigureIndexes.push_back(i);
        StartPositions.push_back(TCoord3D{l, t, f.GetElevation()});
    }
}

bool TFigureAlignment::ReferenceFigureEnabled() const
{
    return FigureIndexes.size() > 1;
}

bool TFigureAlignment::BaseboardEnabled() const
{
    return std::as_const(Plan).Baseboard().PointCount() > 0;
}

void TFigureAlignment::Apply(const TAlignChoice &choice)
{
    // The editor's reference may be a figure that has left the plan since: it then counts as none.
    if (Reference && Plan.IndexOfFigure(Reference) < 0)
        Reference = nullptr;
    // The fallback is the selected figure with the highest list index. With nothing selected the
    // reference stays null, and only a baseboard choice goes on.
    if (!Reference && !FigureIndexes.empty())
        Reference = &Plan.ReadFigure(FigureIndexes.back());
    if (!choice.ToBaseboard && !Reference)
        return;

    // The figures go back first, so that a reference moved by an earlier choice (towards the baseboard)
    // is measured where it stands at the start.
    RestorePositions();
    double left = 0, top = 0, right = 0, bottom = 0, baseHeight = 0, topHeight = 0;
    if (!choice.ToBaseboard) {
        Reference->GetBounds(left, top, right, bottom);
        baseHeight = Reference->GetElevation();
        topHeight = baseHeight + FigureHeightForSums(*Reference);
    } else {
        // The baseboard returns both X values before both Y values, unlike a figure's left, top,
        // right, bottom. Its heights stay 0, so a figure of height 4 gets elevation 0 for Base, -2
        // for Middle and -4 for Top.
        float x1, x2, y1, y2;
        std::as_const(Plan).Baseboard().GetBounds(x1, x2, y1, y2);
        left = x1, right = x2, top = y1, bottom = y2;
    }

    for (int32_t index : FigureIndexes) {
        const TFigure &f = Plan.ReadFigure(index);
        if (!choice.ToBaseboard && &f == Reference)
            continue;
        double l, t, r, b;
        f.GetBounds(l, t, r, b);
        const double h = FigureHeightForSums(f);
        double dx = 0, dy = 0;
        switch (choice.X) {
        case TAlignX::Left: dx = left - l; break;
        // With a reference from 10 to 30 and a figure from 0 to 6, dx is 10 - 0 + 10 - 3 = 17; the
        // figure then spans 17 to 23, centred on 20 like the reference.
        case TAlignX::Centre: dx = left - l + (right - left) / 2 - (r - l) / 2; break;
        case TAlignX::Right: dx = right - r; break;
        case TAlignX::None: break;
        }
        switch (choice.Y) {
        case TAlignY::Top: dy = top - t; break;
        case TAlignY::Centre: dy = top - t + (bottom - top) / 2 - (b - t) / 2; break;
        case TAlignY::Bottom: dy = bottom - b; break;
        case TAlignY::None: break;
        }
        TFigure *moving = Plan.GetFigure(index);
        moving->Move(float(dx), float(dy));
        // For a reference with base 2 and top 10 and a figure of height 3, Top gives elevation 7,
        // Middle 2 + (8 - 3) / 2 = 4.5, and Base 2.
        switch (choice.Height) {
        case TAlignHeight::Top: moving->SetElevation(float(topHeight - h)); break;
        case TAlignHeight::Middle: moving->SetElevation(float(baseHeight + (topHeight - baseHeight - h) / 2)); break;
        case TAlignHeight::Base: moving->SetElevation(float(baseHeight)); break;
        case TAlignHeight::None: break;
        }
    }
}

void TFigureAlignment::RestorePositions()
{
    for (size_t j = 0; j < FigureIndexes.size(); ++j) {
        const TFigure &f = Plan.ReadFigure(FigureIndexes[j]);
        double l, t, r, b;
        f.GetBounds(l, t, r, b);
        const TCoord3D &start = StartPositions[j];
        if (l == start.X && t == start.Y && f.GetElevation() == start.Z)
            continue; // untouched: nothing to mark
        TFigure *moving = Plan.GetFigure(FigureIndexes[j]);
        // Move takes an offset, so the way back is start minus current: a box that began at X 5
        // and now stands at 12 moves by -7. The elevation is absolute and is simply set again.
        moving->Move(float(start.X - l), float(start.Y - t));
        moving->SetElevation(float(start.Z));
    }
}

bool UngroupAllSelected(TRailway &plan)
{
    const auto selectedGroup = [&plan] {
        for (int32_t i = 0; i < plan.FigureCount(); ++i)
            if (plan.ReadFigure(i).Selected && plan.ReadFigure(i).IsGroup())
                return true;
        return false;
    };
    bool any = false;
    // Opened before the first group is dissolved, so that one step covers all the passes. When
    // nothing was ungrouped, it ends without a commit and no step is made.
    TPlanEdit edit(plan);
    // Each pass dissolves one level; the members of a dissolved group stay selected for the next.
    while (plan.SelectedFigureCount() > 0 && selectedGroup()) {
        plan.UngroupSelectedFigures();
        any = true;
    }
    if (any) {
        edit.Touch(TPlanPart::Figures);
        edit.Commit(QStringLiteral("Ungroup"));
    }
    return any;
}

bool AlignFiguresByDialog(TRailway &plan, const std::function<bool()> &dialog)
{
    // The edit must be open before the dialog runs, since a cancel relies on it to undo whatever
    // the dialog moved.
    TPlanEdit edit(plan);
    const bool ok = dialog();
    // The dialog is not handed this edit, so the figures are marked as touched here, for OK and
    // cancel alike, before the edit is committed or destroyed.
    edit.Touch(TPlanPart::Figures);
    if (!ok)
        return false; // the edit, destroyed open, puts the plan back
    edit.Commit(QStringLiteral("Align"));
    return true;
}
