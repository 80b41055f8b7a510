/** @file flex_drawing.cpp The per-move update of flex drawing, the choice of the live section and the
 *  automatic connection of the drawn end to a free end. */
#include "editing/flex_drawing.h"

#include <algorithm>
#include <cmath>

#include "editing/joint_snapping.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/library_queries.h"
#include "layout/railway.h"
#include "track/curved_rail.h"
#include "track/flex_path.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"
#include "track/stretch_rail.h"

namespace FlexDrawingImpl {

constexpr double DegToRad = M_PI / 180.0;
// A chain of continuation pieces longer than this is cut short: a target thousands of pieces away is
// no connection the user means.
constexpr int32_t MaxContinuationPieces = 500;

double Round1(double v)
{
    return double(RoundToDigits(1, v));
}

double Round2(double v)
{
    return double(RoundToDigits(2, v));
}

// Whether the direction of the vector differs from `direction` by less than half the window, either
// way round (both in [0, 360)).
bool AheadOf(const TCoord &from, const TCoord &to, double direction, double window)
{
    const double v = NormalizeAngle(DirectionAngle(from, to));
    const double d = std::fabs(v - NormalizeAngle(direction));
    return d < window / 2 || d > 360 - window / 2;
}

// The two tangent lines of a connection from A to T and what the forward tests say of them.
struct TFlexGeometry {
    bool Intersect = false;
    TCoord I;
    bool F1 = false, F2 = false, F3 = false, F4 = false;
    double DA = 0, DB = 0; ///< distances A–I and T–I, mm
    double K = 0;          ///< turn from A's direction to T's arriving direction, degrees in [−180, 180]
};

TFlexGeometry FlexTargetGeometry(const TJunctionPoint &a, const TJunctionPoint &t, double window)
{
    TFlexGeometry g;
    const TCoord pa{a.X, a.Y}, pt{t.X, t.Y};
    const TCoord aheadA = PolarPoint(a.X, a.Y, 100, a.Direction * DegToRad);
    const TCoord aheadT = PolarPoint(t.X, t.Y, 100, t.Direction * DegToRad);
    double a1, b1, c1, a2, b2, c2;
    LineThroughPoints(pa, aheadA, a1, b1, c1);
    LineThroughPoints(pt, aheadT, a2, b2, c2);
    g.Intersect = IntersectLines(a1, b1, c1, a2, b2, c2, g.I.X, g.I.Y);
    g.F1 = AheadOf(pa, pt, a.Direction, window);
    g.F2 = AheadOf(pt, pa, t.Direction, window);
    if (g.Intersect) {
        g.F3 = AheadOf(pa, g.I, a.Direction, window);
        g.F4 = AheadOf(pt, g.I, t.Direction, window);
        g.DA = CoordDistance(pa, g.I);
        g.DB = CoordDistance(pt, g.I);
    }
    double k = NormalizeAngle(t.Direction + 180) - NormalizeAngle(a.Direction);
    if (k > 180)
        k -= 360;
    if (k < -180)
        k += 360;
    g.K = k;
    return g;
}

// The radius of the arc tangent to both lines at the nearer of the two tangent points.
double ArcRadius(const TFlexGeometry &g)
{
    const double t = std::min(g.DA, g.DB);
    const double r = std::fabs(std::tan((180 - std::fabs(g.K)) / 2 * DegToRad) * t);
    return std::min(r, 2147483647.0);
}

QString UnitLabel()
{
    return Settings.UnitsMm ? QStringLiteral("mm") : QStringLiteral("in");
}

} // namespace FlexDrawingImpl

bool IsExtendableFlex(const TRail &piece)
{
    return dynamic_cast<const TStretchRail *>(&piece) || dynamic_cast<const TStretchPath *>(&piece);
}

TFlexDrawing::TFlexDrawing(TRailway &plan, const TPlanView &view, TFlexDrawState &state, TJunctionPoints &snapPairs)
    : Plan(plan), View(view), State(state), SnapPairs(snapPairs)
{
}

TJunctionPoint TFlexDrawing::FlexNextSectionStart(const TFlexRail &piece)
{
    // The end of the last section points the way the track travels; without sections joint 0, which
    // points out of the piece, is turned round. GetEndJoint gives exactly that.
    TJunctionPoint joint;
    piece.GetEndJoint(false, joint);
    return joint;
}

void TFlexDrawing::RemoveContinuationPieces()
{
    if (State.FlexPieceIndex < 0)
        return;
    while (Plan.RailCount() - 1 > State.FlexPieceIndex)
        Plan.RemoveRail(Plan.RailCount() - 1);
}

void TFlexDrawing::ChooseFlexShape(TFlexRail &piece, double a, bool shift)
{
    const double turn = std::fabs(2 * a);
    if (IsExtendableFlex(piece) || (turn < Settings.FlexMinAngle && !shift) || (turn <= 0.5 && shift)) {
        piece.AddStraightSection(State.FlexLiveDistance / View.Zoom);
        State.FlexShape = QStringLiteral("S");
        return;
    }
    const double r0 = TFlexRail::RadiusForAngle(State.FlexLiveDistance, std::fabs(a)) / View.Zoom;
    const double c = std::cos(a * FlexDrawingImpl::DegToRad);
    const double r = std::fabs(a) < 90 ? r0 * (1 - c / 2) : r0 * (1 - 2 * c);
    // The section limits the radius (the smallest the track allows) and the length; the turn stays.
    piece.AddCurvedSection(a < 0 ? 1 : 0, true, r, turn);
    State.FlexShape = QStringLiteral("C");
}

bool TFlexDrawing::FlexArcRadiusAllowed(const TFlexRail &piece, double r, int32_t radiusFlag)
{
    if (Settings.FlexMinRadiusMode == 1 && radiusFlag <= 0 && r < Settings.FlexMinRadius)
        return false;
    if (Settings.GlobalValueTakesPrecedence)
        return !(r < 2 * piece.Metrics.Gauge);
    return !(r < piece.MinRadiusLimit);
}

bool TFlexDrawing::AutoConnectFlexTrack(TFlexRail *piece, const TJunctionPoint &target, double window,
                                        int32_t countFlag, int32_t radiusFlag)
{
    using namespace FlexDrawingImpl;
    if (!piece || piece->Finished)
        return false;
    const TJunctionPoint a = FlexNextSectionStart(*piece);
    TJunctionPoint t = target;
    if (State.FlexIntermediateTarget.Z >= 0) {
        t.X = State.FlexIntermediateTarget.X;
        t.Y = State.FlexIntermediateTarget.Y;
        t.Z = State.FlexIntermediateTarget.Z;
        t.Direction = State.FlexIntermediateTarget.Direction;
    }
    const TFlexGeometry g = FlexTargetGeometry(a, t, window);
    const auto counted = [&] {
        if (countFlag == 1)
            ++State.FlexSectionsAdded;
    };

    if (g.Intersect && !State.FlexAimed) {
        // One arc, with a straight before or after it.
        if (!g.F3 || !g.F4)
            return false;
        const double r = ArcRadius(g);
        if (!FlexArcRadiusAllowed(*piece, r, radiusFlag))
            return false;
        if (g.DA < g.DB) {
            piece->AddCurvedSection(g.K < 0 ? 1 : 0, true, r, std::fabs(g.K));
            if (g.DB - g.DA > 0.01) {
                piece->AddStraightSection(g.DB - g.DA);
                counted();
            }
        } else {
            if (g.DA - g.DB > 0.01) {
                piece->AddStraightSection(g.DA - g.DB);
                counted();
            }
            piece->AddCurvedSection(g.K < 0 ? 1 : 0, true, r, std::fabs(g.K));
        }
        return true;
    }

    const double d = PointDistance(a.X, a.Y, t.X, t.Y);
    const TCoord p = PolarPoint(a.X, a.Y, d, a.Direction * DegToRad);
    if (Round2(p.X) == Round2(t.X) && Round2(p.Y) == Round2(t.Y) &&
        Round1(NormalizeAngle(a.Direction - t.Direction)) == 180) {
        piece->AddStraightSection(d);
        return true;
    }
    if (!g.F1 || !g.F2)
        return false;
    const double alpha = DirectionAngle(TCoord{a.X, a.Y}, TCoord{t.X, t.Y});
    const double off = NormalizeAngle(alpha - a.Direction);
    if (off < 0.5 || off > 359.5) {
        // Nearly straight ahead: the first piece turns about its end to point at the target once.
        if (Plan.RailCount() - 1 == State.FlexPieceIndex && !State.FlexAimed)
            piece->RotateAround(TCoord{a.X, a.Y}, float(off));
        State.FlexAimed = true;
        piece->AddStraightSection(d);
        return true;
    }

    // Two arcs turning opposite ways (an S-curve) through the middle of A–T, where the track runs at
    // the mirrored direction.
    TJunctionPoint m = a;
    m.X = (a.X + t.X) / 2;
    m.Y = (a.Y + t.Y) / 2;
    m.Direction = NormalizeAngle(2 * alpha + 180 - a.Direction);
    const TFlexGeometry h = FlexTargetGeometry(a, m, window);
    if (!h.Intersect)
        return false;
    const double r = ArcRadius(h);
    if (!FlexArcRadiusAllowed(*piece, r, radiusFlag))
        return false;
    piece->AddCurvedSection(h.K < 0 ? 1 : 0, true, r, std::fabs(h.K));
    if (Round1(piece->GetLength()) == Round1(piece->PieceLength)) {
        State.FlexIntermediateTarget = TFlexTarget{m.X, m.Y, std::max(0.0, m.Z), m.Direction};
    } else {
        piece->AddCurvedSection(h.K >= 0 ? 1 : 0, true, r, std::fabs(h.K));
        counted();
    }
    return true;
}

std::optional<QString> TFlexDrawing::Update(bool shift, int32_t x, int32_t y)
{
    using namespace FlexDrawingImpl;
    if (State.FlexAutoConnected)
        RemoveContinuationPieces();
    State.FlexPieceIndex = -1;
    State.FlexJointsOverlap = State.FlexAutoConnected = State.FlexAimed = false;
    State.FlexIntermediateTarget = TFlexTarget{};
    SnapPairs.clear();
    State.FlexShape.clear();
    if (Plan.RailCount() == 0 || !dynamic_cast<const TFlexRail *>(&Plan.ReadRail(Plan.RailCount() - 1)))
        return std::nullopt;
    const int32_t index = Plan.RailCount() - 1;
    auto *piece = static_cast<TFlexRail *>(Plan.GetRail(index));

    // Drawing always continues exactly along the track it starts from.
    TJunctionPoint j0 = piece->Joints.at(0);
    if (j0.Neighbour && j0.Neighbour != piece) {
        const TRail *neighbour = j0.Neighbour;
        const int32_t k = neighbour->FindMatchingJoint(j0, true, Plan.JoinLimits());
        if (k >= 0) {
            const double theirs = double(RoundToDigits(5, NormalizeAngle(neighbour->Joints.at(k).Direction)));
            const double ours = double(RoundToDigits(5, NormalizeAngle(j0.Direction + 180)));
            if (theirs != ours) {
                // The sections already bent (a dropped piece may bring some) turn with joint 0: the
                // piece is laid again from it along the neighbour's direction, its heights kept.
                const THeights heights = piece->GetHeights();
                j0.Direction = NormalizeAngle(neighbour->Joints.at(k).Direction);
                piece->PlaceAt(j0);
                piece->SetHeights(heights);
            }
        }
    }

    State.FlexPieceIndex = index;
    piece->SetFinished(false);
    // The live section of the last update, and the extra sections its connection added.
    if (State.FlexLiveDistance != 0 && piece->SectionCount() > 0)
        piece->RemoveLastSection();
    while (State.FlexSectionsAdded > 0) {
        piece->RemoveLastSection();
        --State.FlexSectionsAdded;
        const TJunctionPoint s = FlexNextSectionStart(*piece);
        State.FlexSectionStart = View.PlanToScreen(s.X, s.Y);
    }

    // Without sections the live section starts at joint 0, however the drawing was entered.
    if (piece->SectionCount() == 0) {
        const TJunctionPoint s = FlexNextSectionStart(*piece);
        State.FlexSectionStart = View.PlanToScreen(s.X, s.Y);
    }

    const double dx = x - State.FlexSectionStart.X, dy = y - State.FlexSectionStart.Y;
    State.FlexLiveDistance = std::sqrt(dx * dx + dy * dy);
    double a = 0;
    if (State.FlexLiveDistance != 0) {
        a = std::acos(dx / State.FlexLiveDistance) / DegToRad;
        if (y < State.FlexSectionStart.Y)
            a = -a;
        TJunctionPoint end;
        piece->GetEndJoint(false, end);
        a = NormalizeAngle(a - end.Direction);
        if (a > 180)
            a -= 360;
    }
    ChooseFlexShape(*piece, a, shift);

    if (!IsExtendableFlex(*piece)) {
        TJunctionPoints ends;
        Plan.GetFreeEnds(TFreeEndFilter::All, ends);
        const int32_t atEnd = Plan.FreeEndAtFlexEnd(View, piece, true);
        const int32_t underPointer = Plan.FreeEndAt(View, x, y);
        if (atEnd >= 0 && atEnd < int32_t(ends.size()) && ends[size_t(atEnd)].Owner != piece) {
            piece->RemoveLastSection();
            State.FlexTarget = ends[size_t(atEnd)];
            if (AutoConnectFlexTrack(piece, State.FlexTarget, 180, 1, 0)) {
                State.FlexAutoConnected = true;
                State.FlexShape = QStringLiteral("A");
            } else {
                ChooseFlexShape(*piece, a, shift);
            }
        } else if (underPointer >= 0 && underPointer < int32_t(ends.size()) &&
                   ends[size_t(underPointer)].Owner != piece) {
            piece->SetFinished(false);
            piece->RemoveLastSection();
            State.FlexTarget = ends[size_t(underPointer)];
            if (!AutoConnectFlexTrack(piece, State.FlexTarget, 180, 1, 0)) {
                ChooseFlexShape(*piece, a, shift);
            } else {
                State.FlexAutoConnected = true;
                State.FlexShape = QStringLiteral("A");
                // Further pieces of the same kind continue the chain while one piece is too short.
                for (int32_t added = 0; added < MaxContinuationPieces; ++added) {
                    const bool usedUp = Round1(piece->GetLength()) == Round1(piece->PieceLength) &&
                                        JointDistance(piece->Joints.at(1), State.FlexTarget) > 0.05;
                    if (!usedUp && State.FlexIntermediateTarget.Z < 0)
                        break;
                    TJunctionPoint end;
                    piece->GetEndJoint(false, end);
                    if (Round2(end.X) == Round2(State.FlexIntermediateTarget.X) &&
                        Round2(end.Y) == Round2(State.FlexIntermediateTarget.Y)) {
                        State.FlexIntermediateTarget.Z = -1;
                    } else {
                        piece->SetFinished(true);
                        std::unique_ptr<TFlexRail> next = FlexPathToFlexRail(*piece, Plan.ActiveLayer());
                        const int32_t at = Plan.AddRail(std::move(next));
                        piece = static_cast<TFlexRail *>(Plan.GetRail(at));
                    }
                    if (!AutoConnectFlexTrack(piece, State.FlexTarget, 180, 0, 0))
                        break;
                }
            }
        }
    }

    QString message = StatusText(*piece, a);
    JoinTest(*piece, message);
    return message;
}

QString TFlexDrawing::StatusText(const TFlexRail &piece, double a) const
{
    using namespace FlexDrawingImpl;
    const QString unit = UnitLabel();
    if (State.FlexShape == QLatin1String("S") && IsExtendableFlex(piece)) {
        double minLength = 0;
        if (const auto *s = dynamic_cast<const TStretchRail *>(&piece))
            minLength = s->MinLength;
        else if (const auto *p = dynamic_cast<const TStretchPath *>(&piece))
            minLength = p->MinLength;
        return Translate(QStringLiteral("$ExtendableRail")) +
               FormatDelphi(QStringLiteral(" (%g ") + unit + QStringLiteral(" - %g ") + unit + QStringLiteral(") -> %f"),
                            {double(RoundToDigits(3, minLength / UnitFactor)),
                             double(RoundToDigits(3, piece.PieceLength / UnitFactor)), piece.GetLength() / UnitFactor});
    }
    if (State.FlexShape == QLatin1String("S"))
        return FormatDelphi(Translate(QStringLiteral("$FlexRight")),
                            {int64_t(piece.SectionCount()), State.FlexLiveDistance / UnitFactor / View.Zoom});
    if (State.FlexShape == QLatin1String("C")) {
        double radius = 0;
        if (piece.SectionCount() > 0)
            if (const auto *c = dynamic_cast<const TCurvedRail *>(piece.Sections.back().get()))
                radius = c->Radius;
        TJunctionPoint end;
        piece.GetEndJoint(false, end);
        return FormatDelphi(Translate(QStringLiteral("$FlexCurve")),
                            {int64_t(piece.SectionCount()), radius / UnitFactor, 2 * a, end.Direction});
    }
    return Translate(QStringLiteral("$FlexAutoShape"));
}

// The end is joined when it lies on the target within the tolerance; the remainder then reaches only to
// the target, and the two joints become the snap candidates the plan view marks.
void TFlexDrawing::JoinTest(TFlexRail &piece, QString &message)
{
    TJunctionPoint t;
    if (State.FlexAutoConnected) {
        t = State.FlexTarget;
    } else {
        if (!piece.Remainder)
            return;
        t = FindSnapJoint(Plan, piece.Remainder->Joints.at(0), piece.Remainder->Joints.at(1));
        if (t.Z == -1 && t.Direction == 360 && !t.Owner)
            return;
    }
    TJunctionPoint end;
    piece.GetEndJoint(false, end);
    const double left = piece.PieceLength - piece.GetLength();
    const double d = std::min(PointDistance(end.X, end.Y, t.X, t.Y), left);
    TJunctionPoint restEnd;
    piece.SetStraightRemainder(end, restEnd, d);
    piece.Joints.at(1) = restEnd;
    SnapPairs = TJunctionPoints{t, piece.Joints.at(1)};
    double tolerance = 0.5;
    if (!State.FlexAutoConnected) {
        tolerance = Plan.Preferences().JoinDistanceTolerance;
        if (Settings.ReducedFlexJoinTolerances)
            tolerance = std::sqrt(tolerance);
    }
    if (JointDistance(t, piece.Joints.at(1)) > tolerance || t.Direction == piece.Joints.at(1).Direction ||
        piece.SectionCount() == 0)
        SnapPairs.clear();
    if (!SnapPairs.empty()) {
        State.FlexJointsOverlap = true;
        message += QStringLiteral(" ") + Translate(QStringLiteral("$FlexRailJPsOverlap"));
    } else {
        piece.SetStraightRemainder(end, restEnd, left);
        piece.Joints.at(1) = restEnd;
    }
}
