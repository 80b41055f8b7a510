#include "switchwork/turnout_outline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "track/curved_rail.h"
#include "track/straight_rail.h"

namespace TurnoutOutlineImpl {

// The two sides of a band along a piece or branch, each from its near end to its far end. Right is the
// side at heading + 90 degrees, where a curve of hand 0 has its centre.
struct TSides {
    TPoints Right;
    TPoints Left;
};

// A straight's outline runs right side forward, then left side back; a curve's inner side forward, then
// its outer side back, and its inner side is on the right for hand 0.
TSides SidesOf(const TRail &piece, bool rightFirst, const TPlanView *toScreen, double halfWidth)
{
    TPoints outline;
    piece.GetOutline(toScreen, -1, outline, halfWidth);
    const auto middle = outline.begin() + std::ptrdiff_t(outline.size() / 2);
    TPoints first(outline.begin(), middle);
    TPoints second(middle, outline.end());
    std::reverse(second.begin(), second.end());
    return rightFirst ? TSides{first, second} : TSides{second, first};
}

void Append(TPoints &to, const TPoints &from)
{
    to.insert(to.end(), from.begin(), from.end());
}

// Curvature to the right (1/mm): 0 for a straight, positive for a curve of hand 0. A curve of radius 0
// turns as sharply as anything can.
double RightTurn(const TOutlineBranch &b)
{
    if (!b.Curved)
        return 0;
    const double k = b.Radius != 0 ? 1 / std::abs(b.Radius) : std::numeric_limits<double>::max();
    return b.Hand == 0 ? k : -k;
}

// How sharply the branch turns right where it leaves the points, then further on: a branch that runs
// straight first turns less at the points than any branch that curves at once.
std::pair<double, double> TurnOrder(const TOutlineBranch &b)
{
    return b.PreLength != 0 ? std::pair{0.0, RightTurn(b)} : std::pair{RightTurn(b), 0.0};
}

// Lays the branch from the points and gives its two sides, the straights before and after included.
TSides BranchSides(const TRailMetrics &m, const TJunctionPoint &points, const TOutlineBranch &b, const TPlanView *toScreen,
                   double halfWidth)
{
    TSides sides;
    TJunctionPoint at = points;
    if (b.PreLength != 0) {
        TStraightRail pre(QString(), QString(), m, points, b.PreLength, false);
        sides = SidesOf(pre, true, toScreen, halfWidth);
        at = pre.Joints.at(1);
    }
    TSides main;
    TJunctionPoint end;
    if (b.Curved) {
        TCurvedRail curve(QString(), QString(), m, at, b.Radius, b.Angle, b.Hand, false);
        main = SidesOf(curve, b.Hand == 0, toScreen, halfWidth);
        end = curve.Joints.at(1);
    } else {
        TStraightRail straight(QString(), QString(), m, at, b.Length, false);
        main = SidesOf(straight, true, toScreen, halfWidth);
        end = straight.Joints.at(1);
    }
    Append(sides.Right, main.Right);
    Append(sides.Left, main.Left);
    if (b.ExtLength != 0) {
        TStraightRail ext(QString(), QString(), m, end, b.ExtLength, false);
        const TSides e = SidesOf(ext, true, toScreen, halfWidth);
        Append(sides.Right, e.Right);
        Append(sides.Left, e.Left);
    }
    return sides;
}

} // namespace TurnoutOutlineImpl

void TurnoutOutline(const TRailMetrics &metrics, const TJunctionPoint &start, double leadLength,
                    const TOutlineBranch &a, const TOutlineBranch &b, const TPlanView *toScreen, double halfWidth,
                    TPoints &points)
{
    TurnoutOutline(metrics, start, leadLength, std::vector<TOutlineBranch>{a, b}, toScreen, halfWidth, points);
}

void TurnoutOutline(const TRailMetrics &metrics, const TJunctionPoint &start, double leadLength,
                    std::vector<TOutlineBranch> branches, const TPlanView *toScreen, double halfWidth,
                    TPoints &points)
{
    using namespace TurnoutOutlineImpl;
    points.clear();
    if (branches.empty())
        return;
    TJunctionPoint at = start;
    TSides lead;
    const bool hasLead = leadLength != 0;
    if (hasLead) {
        TStraightRail straight(QString(), QString(), metrics, start, leadLength, false);
        lead = SidesOf(straight, true, toScreen, halfWidth);
        at = straight.Joints.at(1);
    }
    // From the branch that turns most to the right to the one that turns most to the left; of two that
    // turn alike the first given counts as the right one.
    std::stable_sort(branches.begin(), branches.end(),
                     [](const TOutlineBranch &x, const TOutlineBranch &y) { return TurnOrder(x) > TurnOrder(y); });
    std::vector<TSides> sides;
    for (const TOutlineBranch &b : branches)
        sides.push_back(BranchSides(metrics, at, b, toScreen, halfWidth));

    points = sides.front().Right;
    for (size_t i = 0; i + 1 < sides.size(); ++i) {
        if (!sides[i].Left.empty())
            points.push_back(sides[i].Left.back());
        if (!sides[i + 1].Right.empty())
            points.push_back(sides[i + 1].Right.back());
    }
    points.insert(points.end(), sides.back().Left.rbegin(), sides.back().Left.rend());
    if (hasLead && !lead.Left.empty() && !lead.Right.empty()) {
        points.push_back(lead.Left.front());
        points.push_back(lead.Right.front());
    }
}
