/*
 * Builds a double crossover from one placement record and a few measures. PlaceParts lays four
 * turnouts from the record, and the piece's joints are then read from the turnouts, so the
 * turnouts give the geometry while the joints keep the links to the neighbours. Hand decides on
 * which side track 2 lies and so steers curves, centre and outline; it has to be right before each
 * placement. Changing the start joint and mirroring therefore flip it first and lay or mirror
 * afterwards. Route describes each way through as a list of sections, from which lengths and 3D
 * walks are derived.
 */
#include "switchwork/double_crossover_rail.h"

#include <cmath>
#include <cstdlib>

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/plan_view.h"
#include "platform/canvas.h"
#include "switchwork/straight_arrow_rail.h"
#include "track/curved_rail.h"
#include "track/rail_draw_common.h"
#include "track/rail_file_lines.h"

namespace DoubleCrossoverRailImpl {

// The point `distance` mm from `from` along the heading (degrees).
TCoord Along(const TCoord &from, double heading, double distance)
{
    return PolarPoint(from.X, from.Y, distance, double((long double)heading * DegToRadFactor));
}

// The record moved `distance` mm along `heading`; heights and bytes stay.
TJunctionPoint Moved(const TJunctionPoint &record, double heading, double distance)
{
    TJunctionPoint moved = record;
    const TCoord c = Along(TCoord{record.X, record.Y}, heading, distance);
    moved.X = c.X;
    moved.Y = c.Y;
    return moved;
}

// Only the heading changes, so that a turnout at the far end of a track can be laid on the same
// spot facing back into the piece.
TJunctionPoint TurnedRound(const TJunctionPoint &record)
{
    TJunctionPoint turned = record;
    turned.Direction = NormalizeAngle(record.Direction + 180);
    return turned;
}

// Without a view the plan coordinates themselves are rounded to whole units.
TPoint OutlinePoint(const TCoord &c, const TPlanView *view)
{
    return view ? view->PlanToScreen(c) : TPoint{DRound(c.X), DRound(c.Y)};
}

} // namespace DoubleCrossoverRailImpl

TDoubleCrossoverRail::TDoubleCrossoverRail(const QString &name, const QString &partNumber,
                                           const TRailMetrics &metrics, const TJunctionPoint &placement,
                                           double overallLength, double trackSpacing, double turnoutRadius,
                                           double turnoutAngle, double leadLength, double divergingExtLength,
                                           uint8_t hand, bool connect)
    : TJunctionRail(name, partNumber, metrics)
{
    // Any non-zero hand becomes 1, because later code toggles it with `^ 1` and relies on the
    // values 0 and 1.
    Hand = hand != 0 ? 1 : 0;
    OverallLength = overallLength;
    TrackSpacing = trackSpacing;
    TurnoutRadius = turnoutRadius;
    TurnoutAngle = turnoutAngle;
    LeadLength = leadLength;
    DivergingExtLength = divergingExtLength;
    // All measures and the hand must be stored by now: this call reaches PlaceParts, which
    // computes every turnout from them.
    BuildJoints(placement, connect);
}

// Defined here because the header only declares TStraightArrowRail, and deleting the turnouts
// needs the complete type.
TDoubleCrossoverRail::~TDoubleCrossoverRail() = default;

TJunctionRoute TDoubleCrossoverRail::Route(int32_t route) const
{
    // Numbers other than 0, 1 and 2 are taken as route 3, so the caller has to check the range, as
    // RouteLength does.
    if (route == 0 || route == 2)
        return TJunctionRoute{route, route == 0 ? 1 : 3, {TRouteSection::Straight(OverallLength)}};
    // The crossover: points, curve away, the two extensions in one line, curve back, the other points.
    const uint8_t first = Turnouts[route == 1 ? 0 : 2]->GetCurveDirection();
    // The second curve turns back by the angle of the first, so the route leaves parallel to its
    // entry. With lead 20, extension 10, radius 500 and angle 15 the sections are 20 + 130.9 + 20
    // + 130.9 + 20, about 321.8 mm.
    return TJunctionRoute{route == 1 ? 0 : 2,
                          route == 1 ? 3 : 1,
                          {TRouteSection::Straight(LeadLength),
                           TRouteSection::Curve(first, TurnoutRadius, TurnoutAngle),
                           TRouteSection::Straight(2 * DivergingExtLength),
                           TRouteSection::Curve(first ^ 1, TurnoutRadius, TurnoutAngle),
                           TRouteSection::Straight(LeadLength)}};
}

// Joint 0 points out of the piece, hence the half turn to get the heading along track 1. The side
// is chosen by the same rule as in PlaceParts; if the two differed, the label would land beside
// the piece.
TCoord TDoubleCrossoverRail::Centre() const
{
    using DoubleCrossoverRailImpl::Along;
    const TJunctionPoint &j0 = Joints.at(0);
    const double heading = j0.Direction + 180;
    const TCoord middle = Along(TCoord{j0.X, j0.Y}, heading, OverallLength / 2);
    return Along(middle, heading + (Hand != 0 ? -90 : 90), TrackSpacing / 2);
}

// ---- ordered operations ---------------------------------------------------------------------

void TDoubleCrossoverRail::SetRoute(int32_t route)
{
    // One setting covers both tracks: 0 stands for routes 0 and 2 together, 1 for routes 1 and 3.
    ActiveRoute = route == 0 || route == 1 ? route : 0;
    for (const auto &t : Turnouts)
        t->SetRoute(ActiveRoute);
}

std::unique_ptr<TRail> TDoubleCrossoverRail::CreateCopy() const
{
    // A joint points outwards but a placement record points inwards, so joint 0 is reversed to lay
    // the copy on the same spot.
    auto copy = std::make_unique<TDoubleCrossoverRail>(Name, PartNumber, Metrics, Reversed(Joints.at(0)), OverallLength,
                                                       TrackSpacing, TurnoutRadius, TurnoutAngle, LeadLength,
                                                       DivergingExtLength, Hand, false);
    CopyInto(copy.get());
    // Set through SetRoute and not by plain assignment, so that the copy's own turnouts get the
    // route too.
    copy->SetRoute(ActiveRoute);
    return copy;
}

// From the end of a track the other track lies on the other side; from the far end of track 2 track 1
// lies on the same side again.
void TDoubleCrossoverRail::ChangeStartJoint(int32_t index)
{
    // Index 0 ends here as well, which makes ResetStartJoint do nothing on a piece in its normal
    // order.
    if (index < 1 || index > 3)
        return;
    // Taken by value before placing, which rewrites the joints. Hand must also be flipped before
    // PlaceAt, or track 2 would be laid on the wrong side.
    const TJunctionPoint from = Reversed(Joints.at(size_t(index)));
    if (index != 3)
        Hand ^= 1;
    PlaceAt(from);
    SwapLinksAcross(index);
    // Taking joint i as the start renumbers joint k to k ^ i, so successive changes combine by
    // XOR: start joint 1 followed by index 2 gives 3.
    StartJoint ^= index;
}

void TDoubleCrossoverRail::ResetStartJoint()
{
    // Because the renumbering is an XOR, applying the current start joint once more undoes it and
    // leaves StartJoint at 0.
    ChangeStartJoint(StartJoint);
}

bool TDoubleCrossoverRail::CanMirror() const
{
    return TRail::CanMirror() || Accessories.empty();
}

// When the counterpart part cannot be fetched the piece stays as it was.
void TDoubleCrossoverRail::Mirror(bool vertical, double axis)
{
    if (StartJoint != 0)
        ResetStartJoint();
    TMirrorAccessories plan;
    // Fetching a counterpart can fail, so this comes before the hand is flipped and the geometry
    // mirrored.
    if (!PrepareMirrorAccessories(*this, plan))
        return;
    Hand ^= 1;
    TRail::Mirror(vertical, axis);
    // The piece is its own label carrier, as its turnouts have no names. Names are exchanged only
    // when both the mirror name and the mirror part number are given.
    FinishMirror(*this, plan, *this, !MirrorName.isEmpty() && !MirrorPartNumber.isEmpty());
}

// The rectangle round both tracks: outside track 1 at its two ends, outside track 2 at its two ends.
void TDoubleCrossoverRail::GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points,
                                      double halfWidth) const
{
    using DoubleCrossoverRailImpl::OutlinePoint;
    // Joints at opposite ends of a track face opposite ways, so the same outer side needs opposite
    // signs there. Taking the joints in the order 0, 1, 3, 2 goes round the rectangle; 0, 1, 2, 3
    // would cross it.
    const double h = halfWidth * (Hand != 0 ? 1 : -1);
    points = {OutlinePoint(PointBeside(Joints.at(0), -h), toScreen),
              OutlinePoint(PointBeside(Joints.at(1), h), toScreen),
              OutlinePoint(PointBeside(Joints.at(3), -h), toScreen),
              OutlinePoint(PointBeside(Joints.at(2), h), toScreen)};
}

double TDoubleCrossoverRail::RouteLength(int32_t route) const
{
    // Every negative number means the active route, not just −1.
    if (route < 0)
        route = ActiveRoute;
    if (route >= 0 && route <= 3)
        return SectionsLength(Route(route).Sections);
    ReportWrongRoute(JunctionClassName(), "RouteLength", route);
    return 0;
}

void TDoubleCrossoverRail::WriteDefinition(QByteArray &out) const
{
    // False means that a library reference has been written in place of the definition, so no
    // fields may follow.
    if (!StartJunctionDefinition(*this, out, JunctionClassName()))
        return;
    // The fields stand in the order of the constructor's parameters, from the overall length to
    // the hand.
    TPlanFields(out)
        .Number(OverallLength)
        .Number(TrackSpacing)
        .Number(TurnoutRadius)
        .Number(TurnoutAngle)
        .Number(LeadLength)
        .Number(DivergingExtLength)
        .Integer(Hand);
    out += "\r\n";
}

int32_t TDoubleCrossoverRail::GetRouteAt(int32_t joint) const
{
    // Only 0 and 1 are set; 2 answers as 0 and 3 as 1.
    const bool crossing = ActiveRoute == 1 || ActiveRoute == 3;
    // Both ends of a route hold its number: route 1 joins joints 0 and 3, route 3 joins joints 2
    // and 1.
    static constexpr int32_t Straight[4] = {0, 0, 2, 2};
    static constexpr int32_t Crossover[4] = {1, 3, 3, 1};
    if (joint < 0 || joint > 3) {
        ReportWrongJoint(JunctionClassName(), joint);
        return 0;
    }
    return crossing ? Crossover[joint] : Straight[joint];
}

int32_t TDoubleCrossoverRail::GetDirAtJP(int32_t joint) const
{
    return joint == 1 || joint == 3 ? 1 : 0;
}

bool TDoubleCrossoverRail::SameAs(const TRail &other) const
{
    // The cast below needs another double crossover, so the base comparison has to come first.
    if (!TJunctionRail<TSideRail>::SameAs(other))
        return false;
    const auto &o = static_cast<const TDoubleCrossoverRail &>(other);
    return SameMeasure(OverallLength, o.OverallLength) && SameMeasure(TrackSpacing, o.TrackSpacing) &&
           SameMeasure(TurnoutRadius, o.TurnoutRadius) && SameDirection(TurnoutAngle, o.TurnoutAngle) &&
           SameMeasure(LeadLength, o.LeadLength) && SameMeasure(DivergingExtLength, o.DivergingExtLength);
}

std::vector<TRail *> TDoubleCrossoverRail::SubRails() const
{
    std::vector<TRail *> parts;
    for (const auto &t : Turnouts)
        parts.push_back(t.get());
    return parts;
}

// Layer by layer over the four turnouts, each drawing its own layers inside a pass; no turnout draws a
// label: the piece draws one label at its centre.
TJunctionDrawPlan TDoubleCrossoverRail::DrawPlan(int32_t f) const
{
    using namespace TDrawFlag;
    TJunctionDrawPlan plan;
    if (!(f & NoAccessories))
        plan.push_back({TJunctionDrawStep::Accessories, nullptr, f});
    const TRail *const parts[] = {Turnouts[0].get(), Turnouts[1].get(), Turnouts[2].get(), Turnouts[3].get()};
    // This adds three passes over four turnouts, twelve steps, all without rails. The rails follow
    // in the loop below, so the bed of one turnout can't cover the rails of another where they
    // overlap.
    AppendLayerPasses(plan, parts, f);
    for (const TRail *t : parts)
        plan.push_back({TJunctionDrawStep::Part, t, PassFlags(f, NoBed | NoJoints | NoLabel, ColorFill | Sleepers)});
    if (!(f & NoJoints))
        plan.push_back({TJunctionDrawStep::JointMarkers, nullptr, f});
    if (!(f & NoAccessories))
        plan.push_back({TJunctionDrawStep::AccessoriesOnTop, nullptr, f});
    if (!(f & NoLabel))
        plan.push_back({TJunctionDrawStep::Label, nullptr, f});
    return plan;
}

std::vector<TPart3D> TDoubleCrossoverRail::Parts3D() const
{
    std::vector<TPart3D> parts;
    for (const auto &t : Turnouts)
        parts.push_back({t.get(), -1});
    return parts;
}

// While trains run each track and each crossover is built whole; both tracks show with the straight
// setting, both crossovers with the crossing one.
std::vector<TJunctionRoute> TDoubleCrossoverRail::RouteWalks3D() const
{
    std::vector<TJunctionRoute> walks;
    for (int32_t route = 0; route < 4; ++route) {
        walks.push_back(Route(route));
        // The tags match the two values ActiveRoute can take. Without them Build3D would number
        // the walks 0 to 3, and walks 2 and 3 would match no setting.
        walks.back().RouteTag = route % 2 == 0 ? 0 : 1;
    }
    return walks;
}

// ---- protected ------------------------------------------------------------------------------

// The grade runs along a track, from joint 0 to joint 1, so it is taken over the track's length.
void TDoubleCrossoverRail::DrawOwnLabel(const TDrawContext &dc) const
{
    using DoubleCrossoverRailImpl::Along;
    TCanvas &canvas = dc.Canvas;
    // The sign of the font height is ignored; below 5 no label is drawn.
    if (std::abs(canvas.Font.Height) < 5)
        return;
    const TDrawOptions options = dc.View.DrawOptions();
    const QString text = PieceLabelText(*this, canvas, options, OverallLength);
    if (text.isEmpty())
        return;
    const double d = Joints.at(0).Direction;
    // Text runs at d + 180 + flip. For d = 30 the flip gives 390, the same as 30; for d = 150
    // there is no flip and it runs at 330. Both read upright.
    const double flip = d > 270 || d < 90 ? 180 : 0;
    const TCoord centre = Centre();
    const TPlanView &view = dc.View;
    const TCoord screen{double(((long double)view.OffsetX + centre.X) * view.Zoom),
                        double(((long double)view.OffsetY + centre.Y) * view.Zoom)};
    const TSize extent = canvas.TextExtent(text);
    // Text is placed by its corner: from the centre go half its width against the reading
    // direction, then half its height at a right angle. Rounding to pixels waits until this point
    // is known.
    const TCoord corner = Along(Along(screen, d + flip, extent.cx / 2.0), d + flip + 90, extent.cy / 2.0);
    // A clear brush keeps the text from painting a background box over the tracks; the solid style
    // is put back afterwards.
    canvas.Brush.SetStyle(bsClear);
    DrawPieceLabel(canvas, TPoint{DRound(corner.X), DRound(corner.Y)}, DRound(-(d + 180 + flip)), text,
                   LabelHasScissors(*this, options));
    canvas.Brush.SetStyle(bsSolid);
}

// The turnouts are made anew because their curves turn by the hand; what the piece passes on to its
// sub-rails (colour, property flags, profile gauge, active route) is given to the new ones.
void TDoubleCrossoverRail::PlaceParts(const TJunctionPoint &record)
{
    using namespace DoubleCrossoverRailImpl;
    const double heading = record.Direction;
    const double side = heading + (Hand != 0 ? -90 : 90);
    const TJunctionPoint starts[4] = {
        record,
        TurnedRound(Moved(record, heading, OverallLength)),
        Moved(record, side, TrackSpacing),
        TurnedRound(Moved(Moved(record, side, TrackSpacing), heading, OverallLength)),
    };
    // A turnout facing the other way needs the opposite hand to curve to the same side, and one on
    // track 2 has to curve to the other side. T4 is subject to both, so it has the hand of T1.
    const uint8_t hands[4] = {Hand, uint8_t(Hand ^ 1), uint8_t(Hand ^ 1), Hand};
    // Lead and straight together reach 0.1 mm past the middle. With length 300 and lead 20 the
    // straight is 130.1, and the turnout ends at 150.1.
    const double straight = OverallLength / 2 - LeadLength + 0.1;
    for (size_t i = 0; i < 4; ++i) {
        // The assignment frees the previous turnout, so pointers to it or to its joints, such as
        // those from SubRails, do not survive a placement.
        Turnouts[i] = std::make_unique<TStraightArrowRail>(QString(), QString(), Metrics, starts[i], 2, straight,
                                                           TurnoutRadius, TurnoutAngle, LeadLength,
                                                           DivergingExtLength, hands[i], false);
        Turnouts[i]->SetPropFlags(PropFlags);
        Turnouts[i]->SetProfileGauge(ProfileGauge);
        Turnouts[i]->SetColor(Color);
        Turnouts[i]->SetRoute(ActiveRoute);
    }
}

std::vector<const TJunctionPoint *> TDoubleCrossoverRail::JointSources() const
{
    // The order T1 to T4 fixes the joint numbers 0 to 3. The pointers lead into the turnouts and
    // are to be used before the next placement.
    std::vector<const TJunctionPoint *> sources;
    for (const auto &t : Turnouts)
        sources.push_back(&t->Joints.at(0));
    return sources;
}
