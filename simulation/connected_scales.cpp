/** @file connected_scales.cpp Equalising the scales of joined track. */
#include "simulation/connected_scales.h"

#include <unordered_set>
#include <vector>

#include <QLocale>

#include "foundation/numbers.h"
#include "layout/railway.h"
#include "track/rail.h"

// Finds joined track pieces whose scales differ and rewrites one scale to the other as the user
// answers. EqualizeConnectedScales searches the plan, puts the pair's two scales to the question
// as text, and hands the losing side to SetSectionScale, then searches again from the first piece.
// The search and the rewriting walk both compare through SameScale, so they agree on which pieces
// differ.
QString ScaleChoiceText(const QString &name, double scale)
{
    QString ratio = FloatToStrG(scale);
    const QString separator = QLocale().decimalPoint();
    // Replacing the point with an empty separator would turn 76.2 into 762.
    if (!separator.isEmpty())
        ratio.replace(QLatin1Char('.'), separator);
    return name + QStringLiteral(" (1/") + ratio + QLatin1Char(')');
}

bool SameScale(double a, double b)
{
    // Differences below float precision vanish: 87 and 87.000001 are equal here.
    return float(a) == float(b);
}

void SetSectionScale(TRailway &plan, TRail *start, const QString &name, double newScale, double oldScale)
{
    if (!start)
        return;
    // Iterative: a long line of pieces would nest a call per piece. The walk reaches the same pieces in
    // any order, as it passes through pieces of every scale.
    std::unordered_set<const TRail *> visited{start};
    std::vector<TRail *> pending{start};
    while (!pending.empty()) {
        TRail *piece = pending.back();
        pending.pop_back();
        if (SameScale(piece->Metrics.Scale, oldScale)) {
            // Copying the whole record keeps its other values, such as the gauge, unchanged.
            TRailMetrics metrics = piece->Metrics;
            metrics.Scale = newScale;
            metrics.ScaleName = name;
            plan.MarkRailChanged(piece);
            piece->SetMetrics(metrics);
        }
        // Outside the scale test, so other scales don't stop the walk; the visited set ends it on
        // closed loops.
        for (const TJunctionPoint &joint : piece->Joints)
            if (joint.Neighbour && visited.insert(joint.Neighbour).second)
                pending.push_back(joint.Neighbour);
    }
}

bool EqualizeConnectedScales(TRailway &plan, IScaleQuestion &question)
{
    // Each answer removes one scale from all track reachable from the walk's start, which brings
    // the search nearer its end.
    for (;;) {
        int32_t pieceIndex = -1;
        TRail *neighbour = nullptr;
        // The break below leaves only the joint loop; the index test here ends the outer one.
        for (int32_t i = 0; i < plan.RailCount() && pieceIndex < 0; ++i) {
            const TRail &piece = plan.ReadRail(i);
            for (const TJunctionPoint &joint : piece.Joints)
                if (joint.Neighbour && joint.Neighbour != &piece &&
                    !SameScale(joint.Neighbour->Metrics.Scale, piece.Metrics.Scale)) {
                    pieceIndex = i;
                    neighbour = joint.Neighbour;
                    break;
                }
        }
        if (pieceIndex < 0)
            return true;
        const TRailMetrics &a = plan.ReadRail(pieceIndex).Metrics;
        const double scaleA = a.Scale;
        const QString nameA = a.ScaleName;
        const double scaleB = neighbour->Metrics.Scale;
        const QString nameB = neighbour->Metrics.ScaleName;
        const int32_t answer = question.AskScale({ScaleChoiceText(nameA, scaleA), ScaleChoiceText(nameB, scaleB)});
        // With 87 here and 120 at the neighbour, answer 0 turns the reachable 120 pieces into 87;
        // a joined 160 piece waits for a later round.
        if (answer == 0)
            SetSectionScale(plan, neighbour, nameA, scaleA, scaleB);
        else if (answer == 1)
            SetSectionScale(plan, plan.GetRail(pieceIndex), nameB, scaleB, scaleA);
        else
            return false;
    }
}
