/** @file piece_building.cpp Building a new piece of a library prototype's class at a free end. */
#include "editing/piece_building.h"

#include "switchwork/cross_arrow_rail.h"
#include "switchwork/cross_rail.h"
#include "switchwork/curved_arrow_rail.h"
#include "switchwork/curved_arrow_rail2.h"
#include "switchwork/double_crossover_rail.h"
#include "switchwork/rail_container.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/threeway_arrow_rail.h"
#include "switchwork/turntable_rail.h"
#include "track/curved_path.h"
#include "track/curved_rail.h"
#include "track/flex_path.h"
#include "track/flex_rail.h"
#include "track/straight_path.h"
#include "track/straight_rail.h"
#include "track/stretch_rail.h"

namespace PieceBuilding {

// Two separate class tests are needed because extendable track comes in a rail and a path form,
// and NewPiece builds each with its own constructor.
bool IsExtendable(const TRail &piece) { return As<TStretchRail>(piece) || As<TStretchPath>(piece); }

// A crossing placed at once, without a side: right angle and equal arms.
bool IsSquareCrossing(const TCrossRail &cross)
{
    // Both comparisons are exact, with no tolerance. A 90 degree crossing with arms of 100 and 80
    // is not square, because swapping its arms still changes how it lies, so PanelFor sends it to
    // the Cross panel.
    return cross.CrossAngle == 90 && cross.GetFirstLength() == cross.GetSecondLength();
}

// The chooser panel a prototype needs, None when it is placed at once.
TChooserPanel PanelFor(const TRail &part)
{
    // A curve can bend either way, and NewPiece takes that way from the choice's Hand, not from
    // the prototype.
    if (As<TCurvedRail>(part))
        return TChooserPanel::Curve;
    if (const auto *t = As<TStraightArrowRail>(part))
        return t->GetCurveDirection() ? TChooserPanel::StraightArrowL : TChooserPanel::StraightArrowR;
    if (const auto *t = As<TCurvedArrowRail>(part)) {
        // Equal directions give a plain left or right panel. Mixed ones, such as Dir1 = 1 and Dir2
        // = 0, fail both tests and fall through to CurvedArrowD.
        if (t->Dir1 && t->Dir2)
            return TChooserPanel::CurvedArrowL;
        if (!t->Dir1 && !t->Dir2)
            return TChooserPanel::CurvedArrowR;
        return TChooserPanel::CurvedArrowD;
    }
    if (const auto *t = As<TCurvedArrowRail2>(part))
        return t->GetCurveDirection() ? TChooserPanel::CurvedArrowL : TChooserPanel::CurvedArrowR;
    if (const auto *t = As<TCrossRail>(part))
        return IsSquareCrossing(*t) ? TChooserPanel::None : TChooserPanel::Cross;
    if (As<TThreewayArrowRail>(part))
        return TChooserPanel::ThreeWay;
    if (As<TDoubleCrossoverRail>(part))
        return TChooserPanel::ParallelCross;
    // None does not mean that NewPiece can ignore the choice: a turntable ends up here too, yet it
    // is built only when PositionCount is in range.
    return TChooserPanel::None;
}

// Builds a new piece of the source's class placed at the joint; none for a class that is not built.
std::unique_ptr<TRail> NewPiece(const TRail &p, const TJunctionPoint &j, bool link, const TChoice &c)
{
    // The first matching class wins, so the tests below run from the special to the general.
    // Moving a general class up would quietly build the plainer piece. Measures come from the
    // prototype, while c supplies only what the user can vary.
    const QString &n = p.Name, &pn = p.PartNumber;
    const TRailMetrics &m = p.Metrics;
    // An end piece also counts as a TStraightRail, which is why its Length can be read through
    // that class without a null check, and why this test must stay ahead of the plain straight
    // one.
    if (As<TStraightEndRail>(p))
        return std::make_unique<TStraightEndRail>(n, pn, m, j, As<TStraightRail>(p)->Length, link);
    if (const auto *s = As<TStraightPath>(p))
        return std::make_unique<TStraightPath>(n, pn, m, j, s->Length, link);
    if (const auto *s = As<TStraightRail>(p))
        return std::make_unique<TStraightRail>(n, pn, m, j, s->Length, link);
    if (const auto *s = As<TCurvedPath>(p))
        return std::make_unique<TCurvedPath>(n, pn, m, j, s->Radius, s->Angle, c.Hand, link);
    if (const auto *s = As<TCurvedRail>(p))
        return std::make_unique<TCurvedRail>(n, pn, m, j, s->Radius, s->Angle, c.Hand, link);
    // The turnout keeps the prototype's curve direction and c.Hand is not read; only the joint it
    // is attached by varies, through c.Anchor.
    if (const auto *s = As<TStraightArrowRail>(p))
        return std::make_unique<TStraightArrowRail>(n, pn, m, j, c.Anchor, s->GetStraightLength(), s->GetCurveRadius(),
                                                    s->GetCurveAngle(), s->GetLeadLength(), s->GetDivergingExtLength(),
                                                    s->GetCurveDirection(), link);
    if (const auto *s = As<TCurvedArrowRail>(p))
        return std::make_unique<TCurvedArrowRail>(n, pn, m, j, c.Anchor, s->GetLeadLength(), s->GetRadius1(),
                                                  s->GetRadius2(), s->GetAngle1(), s->GetAngle2(), s->GetExtLength1(),
                                                  s->GetExtLength2(), s->Dir1, s->Dir2, link);
    if (const auto *s = As<TCurvedArrowRail2>(p))
        return std::make_unique<TCurvedArrowRail2>(n, pn, m, j, c.Anchor, s->GetTurnoutRadius(), s->GetRadius2(),
                                                   s->GetTurnoutAngle(), s->GetAngle2(), s->GetStraightLength(),
                                                   s->GetDivergingExtLength(), s->GetCurveDirection(), link);
    // Tested ahead of TCrossRail, whose constructor call carries no slip flags, so the slips would
    // be lost there.
    if (const auto *s = As<TCrossArrowRail>(p)) {
        double a = s->GetFirstLength(), b = s->GetSecondLength();
        // The swap works on local copies, so the library prototype keeps its arms: 100 and 80 are
        // passed on as 80 and 100.
        if (c.SwapCrossArms)
            std::swap(a, b);
        return std::make_unique<TCrossArrowRail>(n, pn, m, j, a, b, s->CrossAngle, c.Hand, s->HasSlip1 != 0,
                                                 s->HasSlip2 != 0, link);
    }
    if (const auto *s = As<TCrossRail>(p)) {
        double a = s->GetFirstLength(), b = s->GetSecondLength();
        if (c.SwapCrossArms)
            std::swap(a, b);
        return std::make_unique<TCrossRail>(n, pn, m, j, a, b, s->CrossAngle, c.Hand, link);
    }
    if (const auto *s = As<TThreewayArrowRail>(p))
        return std::make_unique<TThreewayArrowRail>(
            n, pn, m, j, c.Anchor, s->GetLeadLength1(), s->GetStraightLength1(), s->GetRadius1(), s->GetAngle1(),
            s->GetDivergingExtLength1(), s->GetLeadLength2(), s->GetStraightLength2(), s->GetRadius2(), s->GetAngle2(),
            s->GetDivergingExtLength2(), s->GetCurveDirection(), link);
    if (const auto *s = As<TDoubleCrossoverRail>(p))
        return std::make_unique<TDoubleCrossoverRail>(n, pn, m, j, s->OverallLength, s->TrackSpacing, s->TurnoutRadius,
                                                      s->TurnoutAngle, s->LeadLength, s->DivergingExtLength, c.Hand,
                                                      link);
    // The stretch classes pass MinLength where the flexible ones pass a radius limit, so each is
    // tested before the flexible class that could also claim it.
    if (const auto *s = As<TStretchPath>(p))
        return std::make_unique<TStretchPath>(n, pn, m, j, s->MinLength, s->PieceLength, link);
    if (const auto *s = As<TFlexPath>(p))
        return std::make_unique<TFlexPath>(n, pn, m, j, s->PieceLength, s->MinRadiusLimit, link);
    if (const auto *s = As<TStretchRail>(p))
        return std::make_unique<TStretchRail>(n, pn, m, j, s->MinLength, s->PieceLength, link);
    // Every other flexible piece, a ramp prototype included, becomes plain flexible track.
    if (const auto *s = As<TFlexRail>(p))
        return std::make_unique<TFlexRail>(n, pn, m, j, s->PieceLength, s->MinRadiusLimit, link);
    if (As<TRailContainer>(p)) {
        // A container is copied whole instead of being rebuilt from measures, then moved to the
        // joint. The link argument is not used on this path.
        std::unique_ptr<TRail> copy = p.CreateCopy();
        // Clears the copy's list only; the prototype keeps its accessories.
        if (c.ClearAccessories)
            copy->Accessories.clear();
        copy->PlaceAt(j);
        return copy;
    }
    if (const auto *s = As<TTurntableRail>(p)) {
        // Both bounds are allowed values. A count outside them yields no piece, so callers must be
        // ready for null even with a known class.
        if (c.PositionCount < 1 || c.PositionCount > MaxTurntablePositions)
            return nullptr;
        return std::make_unique<TTurntableRail>(n, pn, m, j, s->BridgeLength, s->PitDiameter, s->PitRimAllowance,
                                                c.PositionCount, s->ClosedPositions, s->RimJoints != 0, link);
    }
    return nullptr;
}

// The hand byte of a side piece; 0 for others.
uint8_t HandOf(const TRail &piece)
{
    const auto *side = dynamic_cast<const TSideRail *>(&piece);
    // 0 is also a real hand of a curve, so this result alone cannot tell a side piece from any
    // other.
    return side ? side->Hand : 0;
}

// The turnout joint a piece was built from, as its class keeps it.
uint8_t AnchorOf(const TRail &piece)
{
    // Each turnout class holds its own Anchor, so they are asked one by one; a new turnout class
    // needs a line here as well as in NewPiece.
    if (const auto *s = As<TStraightArrowRail>(piece))
        return s->Anchor;
    if (const auto *s = As<TCurvedArrowRail>(piece))
        return s->Anchor;
    if (const auto *s = As<TCurvedArrowRail2>(piece))
        return s->Anchor;
    if (const auto *s = As<TThreewayArrowRail>(piece))
        return s->Anchor;
    return 2;
}

} // namespace PieceBuilding

// Finds the piece that really lies at a joint: for a container, the inner part that carries the
// joint, otherwise the joint's owner. The result is null only when the joint has no owner, and the
// caller does not own it.
const TRail *ReferencePieceAt(const TJunctionPoint &joint)
{
    if (!joint.Owner)
        return nullptr;
    if (const auto *container = dynamic_cast<const TRailContainer *>(joint.Owner)) {
        const int32_t k = container->FindMatchingJoint(joint, false);
        // Either lookup may come up empty; the container itself is then the answer.
        if (k >= 0)
            if (const TRail *part = container->PartAtJoint(k))
                return part;
    }
    return joint.Owner;
}

