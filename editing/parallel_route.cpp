/** @file parallel_route.cpp The parallel route beside a chain of selected track. */
#include "editing/parallel_route.h"

#include <algorithm>
#include <cmath>

#include "editing/easement.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/translation.h"
#include "layout/library_queries.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "track/curved_rail.h"
#include "track/flex_path.h"
#include "track/flex_rail.h"
#include "track/ramp_rail.h"
#include "track/straight_rail.h"
#include "track/stretch_rail.h"

namespace ParallelRouteImpl {

// A nominal length below this builds no usable piece: the walk would never get on (mm).
constexpr double ShortestPieceLength = 1;
// The most pieces one build lays: a route that needs more (a source of absurd length beside a short
// track) is refused, and the memory it would take is never asked for.
constexpr int32_t MostRoutePieces = 100000;
// A flexible piece keeps a straight section's length to 3 decimals (mm) and a curved section's angle to
// 4 (degrees); a cut value is kept at most one such step below what was asked.
constexpr double LengthStep = 0.001;
constexpr double AngleStep = 0.0001;

// The most pieces a run of `length` mm takes when each full piece lays at least `perPiece` mm: the full
// ones and one for the rest. Below 0: no piece can get on.
double PiecesNeeded(double length, double perPiece)
{
    if (!(perPiece > 0) || !std::isfinite(length))
        return -1;
    return std::ceil(std::max(0.0, length) / perPiece) + 1;
}

bool IsChainPiece(const TRail &piece)
{
    return piece.JointCount() == 2 && (dynamic_cast<const TStraightRail *>(&piece) ||
                                       dynamic_cast<const TCurvedRail *>(&piece) ||
                                       dynamic_cast<const TFlexRail *>(&piece));
}

// The selected neighbour at joint k, none when the joint is free, closed or leads to an unselected piece.
const TRail *SelectedNeighbour(const TRail &piece, int32_t k)
{
    const TRail *n = piece.Joints.at(size_t(k)).Neighbour;
    return n && n != &piece && n->Selected ? n : nullptr;
}

// 0 when the chain ends at joint 0, 1 when it ends at joint 1, −1 for a piece in the middle.
int32_t ChainEndSide(const TRail &piece)
{
    if (!SelectedNeighbour(piece, 0))
        return 0;
    return SelectedNeighbour(piece, 1) ? -1 : 1;
}

double Round3(double x)
{
    return double(RoundToDigits(3, x));
}

double Round4(double x)
{
    return double(RoundToDigits(4, x));
}

} // namespace ParallelRouteImpl

std::vector<TParallelFlexChoice> ParallelFlexChoices(const std::vector<std::unique_ptr<TRail>> &parts)
{
    std::vector<TParallelFlexChoice> choices;
    for (size_t i = 0; i < parts.size(); ++i) {
        const TRail *part = parts[i].get();
        if (!part || !dynamic_cast<const TFlexRail *>(part) || dynamic_cast<const TStretchRail *>(part) ||
            dynamic_cast<const TRampRail *>(part))
            continue;
        TParallelFlexChoice choice;
        choice.PartIndex = int32_t(i);
        if (dynamic_cast<const TFlexPath *>(part))
            choice.Caption = SelectLanguageText(part->Name) + QStringLiteral(" [") + part->Metrics.ScaleName + QLatin1Char(']');
        else if (part->PartNumber.isEmpty())
            choice.Caption = part->Name + QStringLiteral(" (?)");
        else
            choice.Caption = part->Name + QStringLiteral(" (#") + part->PartNumber + QLatin1Char(')');
        choices.push_back(choice);
    }
    return choices;
}

TParallelRouteRefusal ParallelRouteRefusal(const TRailway &plan, const std::vector<std::unique_ptr<TRail>> *parts)
{
    // Any flexible piece will do here; one of only extendable track or ramps opens the dialog with an
    // empty list of tracks to build with.
    if (!parts || !HasFlexRails(*parts))
        return TParallelRouteRefusal::NoFlexes;
    if (plan.SelectedRailCount() == 0)
        return TParallelRouteRefusal::NoSelection;
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const TRail &piece = plan.ReadRail(i);
        if (piece.Selected && !ParallelRouteImpl::IsChainPiece(piece))
            return TParallelRouteRefusal::CannotCreate;
    }
    std::vector<TParallelRoute::TChainStep> chain;
    return TParallelRoute::FindChain(plan, chain) ? TParallelRouteRefusal::None : TParallelRouteRefusal::CannotCreate;
}

TDistanceReading ReadParallelDistance(const QString &text, double unitFactor, double &distance)
{
    if (text.isEmpty())
        return TDistanceReading::Missing;
    const std::optional<double> value = TryStrToFloat(text);
    if (!value)
        return TDistanceReading::Invalid;
    const double d = *value * unitFactor;
    if (!(d > 0))
        return TDistanceReading::Invalid;
    if (!(d <= MaxGeneratorLength))
        return TDistanceReading::TooLarge;
    distance = d;
    return TDistanceReading::Valid;
}

// ---- TParallelRoute ---------------------------------------------------------------------------------

TParallelRoute::TParallelRoute(TRailway &plan) : Plan(plan) {}

TParallelRoute::~TParallelRoute() = default;

// The chain is found from the first selected piece: the walk goes through joint 0 (or joint 1 where it
// came from joint 0) until a piece whose joint 0 or joint 1 ends the chain; a piece met again closes a
// ring, which then starts at that piece's joint 0. From the start the chain is walked to its other end,
// each piece entered at the joint linked to the piece before. Every selected piece must be reached.
bool TParallelRoute::FindChain(const TRailway &plan, std::vector<TChainStep> &chain)
{
    using namespace ParallelRouteImpl;
    chain.clear();
    const TRail *first = nullptr;
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const TRail &piece = plan.ReadRail(i);
        if (!piece.Selected)
            continue;
        if (!IsChainPiece(piece) || (piece.PropFlags & TRailProp::Easement))
            return false;
        if (!first)
            first = &piece;
    }
    if (!first)
        return false;
    if (plan.SelectedRailCount() == 1) {
        chain.push_back(TChainStep{first, false});
        return true;
    }

    std::vector<const TRail *> seen;
    const auto visited = [&seen](const TRail *p) { return std::find(seen.begin(), seen.end(), p) != seen.end(); };
    const TRail *start = nullptr;
    int32_t startJoint = 0;
    const TRail *piece = first;
    const TRail *previous = nullptr;
    while (piece) {
        if (visited(piece)) {
            start = piece; // a ring
            startJoint = 0;
            break;
        }
        const int32_t side = ChainEndSide(*piece);
        if (side >= 0) {
            start = piece;
            startJoint = side;
            break;
        }
        seen.push_back(piece);
        const TRail *next = SelectedNeighbour(*piece, 0);
        if (next == previous)
            next = SelectedNeighbour(*piece, 1);
        previous = piece;
        piece = next;
    }
    if (!start)
        return false;

    seen.clear();
    piece = start;
    int32_t entry = startJoint;
    while (piece && piece->Selected && !visited(piece) && entry >= 0) {
        chain.push_back(TChainStep{piece, entry == 1});
        seen.push_back(piece);
        const TJunctionPoint &exit = piece->Joints.at(size_t(1 - entry));
        const TRail *next = SelectedNeighbour(*piece, 1 - entry);
        entry = -1;
        if (next) {
            // The joint of the next piece that meets this exit (two pieces may meet twice in a ring).
            for (int32_t k = 0; k < next->JointCount(); ++k)
                if (next->Joints[size_t(k)].Neighbour == piece &&
                    (entry < 0 || JointDistance(next->Joints[size_t(k)], exit) <
                                      JointDistance(next->Joints[size_t(entry)], exit)))
                    entry = k;
        }
        piece = next;
    }
    if (int32_t(chain.size()) != plan.SelectedRailCount()) {
        chain.clear();
        return false;
    }
    return true;
}

TParallelRouteOutcome TParallelRoute::Apply(const TParallelRouteOptions &options)
{
    const double d = TestChainFidelity(options);
    if (!(d >= 0 && d <= 1)) {
        RemoveBuiltPieces();
        return TParallelRouteOutcome::NotFaithful;
    }
    RemoveBuiltPieces();
    const bool built = Build(options, options.Distance);
    BuiltCount = Appended;
    if (!built) {
        RemoveBuiltPieces();
        return TParallelRouteOutcome::Failed;
    }
    // The route's ends link where they meet free ends; every piece keeps its heights over the new links,
    // and afterwards re-placing and moving work on the route as on any piece.
    Plan.SetHeightsFollowJoints(true);
    Plan.ReconnectAll(true);
    Plan.SetHeightsFollowJoints(false);
    return TParallelRouteOutcome::Built;
}

double TParallelRoute::TestChainFidelity(const TParallelRouteOptions &options)
{
    if (!CheckChain())
        return -1;
    const TChainStep &last = Chain.back();
    const TJunctionPoint end = last.Piece->Joints.at(last.Reversed ? 0 : 1);
    const bool built = Build(options, 0);
    double d = -1;
    if (built && Appended > 0)
        d = JointDistance(end, Plan.ReadRail(Plan.RailCount() - 1).Joints.at(1));
    RemoveLastPieces(Appended);
    return d;
}

void TParallelRoute::RemoveBuiltPieces()
{
    RemoveLastPieces(BuiltCount);
    BuiltCount = 0;
}

void TParallelRoute::RemoveLastPieces(int32_t count)
{
    for (; count > 0 && Plan.RailCount() > 0; --count)
        Plan.RemoveRail(Plan.RailCount() - 1);
}

// The route begins beside the chain's open end and runs the way the chain does; every chain piece, and
// every section of a flexible one, becomes one or more new flexible pieces in a row.
bool TParallelRoute::Build(const TParallelRouteOptions &options, double distance)
{
    using namespace ParallelRouteImpl;
    Appended = 0;
    Failure = false;
    if (Chain.empty() && !CheckChain())
        return false;
    const auto *prototype = dynamic_cast<const TFlexRail *>(options.Prototype);
    if (!prototype || prototype->PieceLength < ShortestPieceLength)
        return false;
    Options = &options;
    Distance = distance;
    const double s = options.Side >= 0 ? 1 : -1;

    const TChainStep &first = Chain.front();
    const TJunctionPoint &open = first.Piece->Joints.at(first.Reversed ? 1 : 0);
    const TCoord p = PolarPoint(open.X, open.Y, distance, double((open.Direction + s * 90) * DegToRadFactor));
    StartRecord = TJunctionPoint{};
    StartRecord.X = p.X;
    StartRecord.Y = p.Y;
    StartRecord.Z = open.Z;
    StartRecord.Direction = NormalizeAngle(open.Direction + 180);

    for (const TChainStep &step : Chain) {
        const TRail &chainPiece = *step.Piece;
        ChainPiece = &chainPiece;
        const auto ends = [&step](const TRail &source) {
            return TSource{source.Joints.at(step.Reversed ? 1 : 0), source.Joints.at(step.Reversed ? 0 : 1)};
        };
        Source = ends(chainPiece);
        SetMarks(StartRecord, Source.In);
        NewParallelPiece();
        if (const auto *flex = dynamic_cast<const TFlexRail *>(&chainPiece)) {
            const int32_t count = flex->SectionCount();
            for (int32_t k = 0; k < count && !Failure; ++k) {
                if (k > 0) {
                    FinishParallelPiece(1);
                    NewParallelPiece();
                }
                // Walked from joint 1, the sections come last first and turn the other way.
                const TRail &section = *flex->GetSection(step.Reversed ? count - 1 - k : k);
                Source = ends(section);
                if (const auto *curve = dynamic_cast<const TCurvedRail *>(&section)) {
                    const uint8_t hand = uint8_t(curve->Hand ^ (step.Reversed ? 1 : 0));
                    ParallelCurve(hand, curve->Angle, hand ? curve->Radius - s * distance : curve->Radius + s * distance);
                } else {
                    ParallelStraight(section.GetLength());
                }
            }
        } else if (const auto *curve = dynamic_cast<const TCurvedRail *>(&chainPiece)) {
            const uint8_t hand = uint8_t(curve->Hand ^ (step.Reversed ? 1 : 0));
            ParallelCurve(hand, curve->Angle, hand ? curve->Radius - s * distance : curve->Radius + s * distance);
        } else {
            ParallelStraight(chainPiece.GetLength());
        }
        FinishParallelPiece(1);
        if (Failure)
            return false;
    }
    return true;
}

void TParallelRoute::NewParallelPiece()
{
    const auto &prototype = static_cast<const TFlexRail &>(*Options->Prototype);
    const bool connect = StartRecord.Owner != nullptr;
    if (dynamic_cast<const TFlexPath *>(&prototype))
        PieceOwner = std::make_unique<TFlexPath>(prototype.Name, prototype.PartNumber, prototype.Metrics, StartRecord,
                                                 100, prototype.MinRadiusLimit, connect);
    else
        PieceOwner = std::make_unique<TFlexRail>(prototype.Name, prototype.PartNumber, prototype.Metrics, StartRecord,
                                                 prototype.PieceLength, prototype.MinRadiusLimit, connect);
    Piece = PieceOwner.get();
    for (int32_t g = 0; g < prototype.AccessoryGroupCount(); ++g) {
        const TRailAccessories &group = prototype.GetAccessoryGroup(g);
        if (group.empty())
            continue;
        Piece->AddAccessoryGroup(group.front(), false);
        if (group.size() > 1)
            Piece->InsertAccessoryRows(group, 1, Piece->AccessoryGroupCount() - 1);
    }
}

void TParallelRoute::SetMarks(TJunctionPoint &joint, const TJunctionPoint &source) const
{
    if (Options->MarksFromSettings) {
        joint.Structure = Options->BridgeTunnelMode;
        return;
    }
    joint.Structure = source.Structure;
    joint.Support = source.Support;
}

// Finishes the new piece: its joints take the source's marks, its far joint the source's height at the
// fraction of the source it has reached; it takes the prototype's properties and enters the plan.
void TParallelRoute::FinishParallelPiece(double fraction)
{
    TFlexRail &n = *Piece;
    if (n.SectionCount() == 0) {
        // A source with no length the file keeps (a zero-length piece, a curve of no angle) lays nothing:
        // a piece without sections is not laid, and the next one starts where it would have begun.
        if (TRail *before = n.Joints.at(0).Neighbour) {
            const int32_t k = before->IndexOfNeighbour(&n);
            if (k >= 0) {
                TJunctionPoint theirs;
                before->GetJoint(k, theirs);
                theirs.Neighbour = nullptr;
                before->SetJoint(k, theirs);
            }
        }
        PieceOwner.reset();
        Piece = nullptr;
        return;
    }
    const TRail &prototype = *Options->Prototype;
    n.SetFinished(true);
    TJunctionPoint j0;
    n.GetJoint(0, j0);
    SetMarks(j0, Source.In);
    n.SetJoint(0, j0);
    TJunctionPoint j1;
    n.GetJoint(1, j1);
    j1.Z = Source.In.Z + (Source.Out.Z - Source.In.Z) * fraction;
    SetMarks(j1, Source.Out);
    n.SetJoint(1, j1);
    StartRecord = j1;
    StartRecord.Neighbour = nullptr;
    StartRecord.GapCode = 0;
    n.SetLayer(Plan.ActiveLayer());
    n.SetPropFlags(prototype.PropFlags);
    n.LibraryRef = prototype.LibraryRef;
    n.SetMirrorName(prototype.MirrorName);
    n.SetMirrorPartNumber(prototype.MirrorPartNumber);
    n.SetMirrorLibrary(prototype.MirrorLibrary);
    n.SetColor(Options->ColourFromSettings ? Options->TrackColor : ChainPiece->Color);
    Plan.AddRail(std::move(PieceOwner));
    ++Appended;
}

// A straight of `length` mm, over as many pieces as the nominal length asks; each finished piece takes
// the height the source has at the share of the length laid so far. A rest too short for the written
// length (below half a thousandth) is not laid. Every full piece lays its nominal length, less at most
// one kept step, so the pieces are counted before the first is laid; a run that would take more than
// that fails the build.
void TParallelRoute::ParallelStraight(double length)
{
    using namespace ParallelRouteImpl;
    const double limit = PiecesNeeded(length, Piece->PieceLength - LengthStep);
    if (limit < 0 || limit > MostRoutePieces - Appended) {
        Failure = true;
        return;
    }
    double a = length;
    double sum = 0;
    for (int32_t pieces = 1;; ++pieces) {
        if (Round3(a) <= 0)
            return;
        Piece->AddStraightSection(a);
        const double laid = Piece->GetLength();
        if (Round3(a) <= Round3(laid))
            return;
        if (!(laid > 0) || pieces >= limit) {
            Failure = true;
            return;
        }
        sum += laid;
        FinishParallelPiece(sum / length);
        a -= laid;
        NewParallelPiece();
    }
}

// An arc of radius `radius` mm and `angle` degrees; a radius the track cannot bend to (the clamp widened
// it, or nothing is left of it on the inner side) fails the build. A piece keeps its angle to 4
// decimals: the few hundred-thousandths of a degree that rounding cuts off a section are no angle any
// piece can lay, so the arc is done when what is left rounds to nothing. Every full piece lays its
// nominal length less at most one kept angle step, which bounds the pieces before the first is laid; a
// track too short to lay that step, or an arc that would take more pieces, fails the build.
void TParallelRoute::ParallelCurve(uint8_t hand, double angle, double radius)
{
    using namespace ParallelRouteImpl;
    if (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(angle)) {
        Failure = true;
        return;
    }
    const double arc = radius * angle * M_PI / 180;
    const double limit = PiecesNeeded(arc, Piece->PieceLength - radius * AngleStep * M_PI / 180);
    if (limit < 0 || limit > MostRoutePieces - Appended) {
        Failure = true;
        return;
    }
    double sum = 0;
    for (int32_t pieces = 1;; ++pieces) {
        if (Round4(angle) <= 0)
            return;
        Piece->AddCurvedSection(hand, true, radius, angle);
        const auto *last = dynamic_cast<const TCurvedRail *>(Piece->GetSection(Piece->SectionCount() - 1));
        // The piece keeps a radius to 3 decimals: one that rounds up there is not widened by the clamp.
        if (!last || Round3(last->Radius) > Round3(radius)) {
            Failure = true;
            return;
        }
        if (Round4(radius * angle * M_PI / 180) <= Round4(Piece->GetLength()) || Round4(angle - last->Angle) <= 0)
            return;
        if (!(last->Angle > 0) || pieces >= limit) {
            Failure = true;
            return;
        }
        sum += Piece->GetLength();
        FinishParallelPiece(sum / arc);
        angle -= last->Angle;
        NewParallelPiece();
    }
}

bool BuildParallelRouteByDialog(TRailway &plan, const std::function<TParallelRouteAnswer()> &dialog)
{
    TPlanEdit edit(plan);
    const TParallelRouteAnswer answer = dialog();
    edit.Touch(TPlanPart::Pieces);
    if (!answer.Accepted) {
        edit.Abandon();
        return false;
    }
    if (answer.BuiltPieces > 0) {
        edit.Commit(QStringLiteral("Parallel route"));
        return true;
    }
    edit.Keep();
    return false;
}
