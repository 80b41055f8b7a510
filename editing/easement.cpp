/** @file easement.cpp The easement builder: sampling the clothoid, laying it as straight steps joined by
 *  tight curves across as many flexible pieces as its length needs, and the dialog's checks. */
#include "editing/easement.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/text_routines.h"
#include "foundation/translation.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "track/curved_rail.h"
#include "track/flex_path.h"
#include "track/flex_rail.h"
#include "track/ramp_rail.h"
#include "track/straight_rail.h"
#include "track/stretch_rail.h"

namespace EasementImpl {

constexpr double Pi = 3.14159265358979323846;
constexpr double DegToRad = Pi / 180;
// Simpson sub-intervals per step of the clothoid's integration (even).
constexpr int32_t SimpsonSteps = 32;
// Corners closer than this to the previous one are left out, mm.
constexpr double MinCornerGap = 0.001;
// Lengths below this are no section, mm.
constexpr double NoLength = 1e-9;

TCoord ClothoidTangent(double theta, double length, double l)
{
    const double t = l / length;
    const double phi = theta * t * t;
    return {std::cos(phi), std::sin(phi)};
}

// The flexible piece being filled and its successors: a step that does not fit the piece's nominal
// length continues on the next piece, which starts linked to the end of the previous one.
class TEasementChain {
public:
    TEasementChain(TRailway &plan, const TFlexRail &prototype, TColor color, const TJunctionPoint &start)
        : Plan(plan), Prototype(prototype), Color(color)
    {
        Current = NewFlexPieceLike(prototype, start, false);
    }

    // A section keeps its length to the decimals the plan file carries: what it lays short or long is
    // added to the next straight, so that the easement keeps its length however many sections it has.
    void Straight(double length)
    {
        length += LengthOwed;
        LengthOwed = 0;
        while (length > NoLength) {
            const double left = Prototype.PieceLength - Current->GetLength();
            if (length <= left + NoLength) {
                LengthOwed = length - LaidStraight(length);
                return;
            }
            if (left > NoLength)
                length -= LaidStraight(left);
            Next();
        }
        LengthOwed = length;
    }

    // A tight curve never shrinks: when its short arc no longer fits, it opens the next piece. A kink
    // keeps its angle to the decimals the plan file carries: what it turns short or too far is added to
    // the next kink, so that the easement ends in its direction.
    void Curve(uint8_t direction, double angle)
    {
        double turn = (direction == 0 ? angle : -angle) + TurnOwed;
        TurnOwed = 0;
        if (std::fabs(turn) < 1e-12) {
            TurnOwed = turn;
            return;
        }
        direction = turn < 0 ? 1 : 0;
        angle = std::fabs(turn);
        const double arc = EasementKinkRadius * angle * DegToRad;
        if (Current->SectionCount() > 0 && Current->GetLength() + arc > Prototype.PieceLength)
            Next();
        Current->AddCurvedSection(direction, false, EasementKinkRadius, angle);
        const auto *kink = dynamic_cast<const TCurvedRail *>(Current->Sections.back().get());
        const double laid = kink ? kink->Angle : angle;
        TurnOwed = turn - (direction == 0 ? laid : -laid);
    }

    void Close()
    {
        Current->SetFinished(true);
        SetEasementPieceAttributes(Plan, *Current, Prototype, Color);
        Current->SetSelected(true);
        Plan.AddRail(std::move(Current));
    }

private:
    void Next()
    {
        Close();
        TJunctionPoint end;
        Plan.ReadRail(Plan.RailCount() - 1).GetJoint(1, end);
        end.Owner = Plan.GetRail(Plan.RailCount() - 1);
        Current = NewFlexPieceLike(Prototype, end, true);
    }

    // Lays a straight section; returns the length it got, mm. A length that keeps as 0 (below the plan
    // file's decimals, or with nothing left on the piece) lays no section: the piece's copies and its
    // plan text have none there.
    double LaidStraight(double length)
    {
        const double before = Current->GetLength();
        Current->AddStraightSection(length);
        if (Current->SectionCount() > 0 && Current->Sections.back()->GetLength() == 0)
            Current->RemoveLastSection();
        return Current->GetLength() - before;
    }

    TRailway &Plan;
    const TFlexRail &Prototype;
    TColor Color;
    std::unique_ptr<TFlexRail> Current;
    double LengthOwed = 0; ///< mm the straights laid short of what was asked (negative: too long)
    double TurnOwed = 0;   ///< degrees the kinks turned short (signed: positive is hand 0)
};

// Marks every unselected piece as visited, so that walks over linked pieces touch only the selection.
void MarkUnselected(TRailway &plan)
{
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const uint8_t mark = plan.ReadRail(i).Selected ? 0 : 1;
        if (plan.ReadRail(i).Marked != mark)
            plan.GetRail(i)->Marked = mark;
    }
}

} // namespace EasementImpl

TEasementSampling EasementSampling(float angle, float radius)
{
    using namespace EasementImpl;
    TEasementSampling s;
    const double theta = double(angle) * DegToRad;
    s.Length = 2.0 * double(radius) * theta;
    float h = 10.0f / radius;
    h = std::min(h, 0.05f);
    h = std::max(h, 0.0001f);
    // A large radius would reach the cap before the tangent reaches θ: the step grows instead.
    if (theta > 0)
        h = std::max(h, float(std::sqrt(theta) / EasementStepTarget));
    s.Step = h;
    float p = 0;
    int32_t n = 0;
    float remembered = 0;
    for (int32_t k = 0; k < MaxEasementSteps; ++k) {
        if (std::asin(std::sin(double(p) * p)) > theta)
            break;
        remembered = float(std::sin(double(p) * p));
        p += h;
        if (float(std::sin(double(p) * p)) < remembered)
            break;
        ++n;
    }
    // The sine falls once the tangent passes 90°: the last counted step went past it.
    if (float(std::sin(double(p) * p)) < remembered)
        --n;
    s.Count = std::max(n, 1);
    return s;
}

TCoords ClothoidPoints(double angle, double length, int32_t count)
{
    using namespace EasementImpl;
    const double theta = angle * DegToRad;
    TCoords points{{0, 0}};
    if (count < 1 || !(length > 0))
        return points;
    const double step = length / count;
    const double sub = step / SimpsonSteps;
    TCoord at{0, 0};
    for (int32_t i = 0; i < count; ++i) {
        const double l0 = i * step;
        TCoord sum{0, 0};
        for (int32_t j = 0; j <= SimpsonSteps; ++j) {
            const double w = (j == 0 || j == SimpsonSteps) ? 1 : (j % 2 ? 4 : 2);
            const TCoord t = ClothoidTangent(theta, length, l0 + j * sub);
            sum.X += w * t.X;
            sum.Y += w * t.Y;
        }
        at.X += sum.X * sub / 3;
        at.Y += sum.Y * sub / 3;
        points.push_back(at);
    }
    return points;
}

// The corners lie on the clothoid, so the laid track ends where the curve ends whatever the step; the
// first is moved onto the start tangent (the track leaves the joint straight), and the last step ends
// `finalStraight` mm before the end on the end heading, so that the last tight curve turns the track to
// exactly θ and the short straight after it ends on the curve's end.
TCoords EasementCorners(float angle, float radius, double &finalStraight)
{
    using namespace EasementImpl;
    const TEasementSampling s = EasementSampling(angle, radius);
    const TCoords p = ClothoidPoints(angle, s.Length, s.Count);
    const int32_t n = int32_t(p.size()) - 1;
    const double theta = double(angle) * DegToRad;
    // A last step shorter than 1 mm is laid whole after the last curve.
    finalStraight = n >= 1 ? std::min(1.0, CoordDistance(p[size_t(n - 1)], p[size_t(n)])) : 0;
    const TCoord end = p.back();
    const TCoord v{end.X - finalStraight * std::cos(theta), end.Y - finalStraight * std::sin(theta)};
    TCoords corners{p.front()};
    auto add = [&corners](const TCoord &c) {
        if (CoordDistance(corners.back(), c) >= MinCornerGap)
            corners.push_back(c);
    };
    for (int32_t i = 1; i < n; ++i)
        add(i == 1 ? TCoord{p[1].X, 0} : p[size_t(i)]);
    add(v);
    return corners;
}

bool BuildEasementCurve(TPlanEdit &edit, const TFlexRail &prototype, bool toLeft, bool straightToCurve, float angle,
                        float radius, TColor trackColor)
{
    using namespace EasementImpl;
    TRailway &plan = edit.Plan();
    TJunctionPoint free;
    plan.GetCurrentFreePoint(free);
    // A piece shorter than 1 mm could lay no straight its file keeps, and the chain would never get on.
    if ((!free.Owner && !plan.StartPointShown()) || !(prototype.PieceLength >= 1) || !(radius > 0) || !(angle > 0))
        return false;
    // The chain is laid from straight to curve; reversing it afterwards turns its sense over.
    const uint8_t d = (toLeft != !straightToCurve) ? 1 : 0;
    plan.DeselectAll();
    double finalStraight = 0;
    const TCoords c = EasementCorners(angle, radius, finalStraight);
    TEasementChain chain(plan, prototype, trackColor, free);
    if (c.size() >= 2)
        chain.Curve(d, DirectionAngle(c[0], c[1]));
    for (size_t j = 0; j + 1 < c.size(); ++j) {
        chain.Straight(CoordDistance(c[j], c[j + 1]));
        const double here = DirectionAngle(c[j], c[j + 1]);
        const double next = j + 2 < c.size() ? DirectionAngle(c[j + 1], c[j + 2]) : double(angle);
        chain.Curve(d, next - here);
    }
    if (c.size() < 2)
        chain.Curve(d, angle);
    chain.Straight(finalStraight);
    chain.Close();

    if (!straightToCurve) {
        // Turn the chain round so that its curved end sits on the free joint.
        TJunctionPoint far;
        plan.ReadRail(plan.RailCount() - 1).GetJoint(1, far);
        far.Owner = plan.GetRail(plan.RailCount() - 1);
        MarkUnselected(plan);
        plan.ReanchorConnectedRails(far);
        MarkUnselected(plan);
        plan.PlaceConnectedRails(free, far);
    }
    plan.SetStartPointShown(0);
    plan.ReconnectAll(true);
    edit.Touch(TPlanPart::Pieces);
    return true;
}

std::unique_ptr<TFlexRail> NewFlexPieceLike(const TFlexRail &p, const TJunctionPoint &start, bool link)
{
    if (dynamic_cast<const TFlexPath *>(&p))
        return std::make_unique<TFlexPath>(p.Name, p.PartNumber, p.Metrics, start, p.PieceLength, p.MinRadiusLimit,
                                           link);
    return std::make_unique<TFlexRail>(p.Name, p.PartNumber, p.Metrics, start, p.PieceLength, p.MinRadiusLimit,
                                       link);
}

void SetEasementPieceAttributes(TRailway &plan, TFlexRail &piece, const TFlexRail &prototype, TColor trackColor)
{
    piece.SetColor(trackColor);
    piece.SetLayer(plan.ActiveLayer());
    piece.SetPropFlags(uint16_t(prototype.PropFlags | TRailProp::Easement));
    piece.LibraryRef = prototype.LibraryRef;
    piece.SetMirrorName(prototype.MirrorName);
    piece.SetMirrorPartNumber(prototype.MirrorPartNumber);
    piece.SetMirrorLibrary(prototype.MirrorLibrary);
}

int32_t FlexSectionKindAtJoint(const TFlexRail &piece, const TJunctionPoint &joint)
{
    for (const std::unique_ptr<TRail> &section : piece.Sections)
        if (section->FindMatchingJoint(joint, true) >= 0)
            return dynamic_cast<const TStraightRail *>(section.get()) ? 0 : 1;
    return -1;
}

int32_t EasementTransitionFor(const TJunctionPoint &freeJoint)
{
    const TRail *owner = freeJoint.Owner;
    if (!owner)
        return -1;
    if (dynamic_cast<const TStraightRail *>(owner))
        return 0;
    if (dynamic_cast<const TCurvedRail *>(owner))
        return 1;
    if (const auto *flex = dynamic_cast<const TFlexRail *>(owner))
        return FlexSectionKindAtJoint(*flex, freeJoint);
    return -1;
}

std::vector<int32_t> EasementFlexParts(const std::vector<std::unique_ptr<TRail>> &parts)
{
    std::vector<int32_t> indexes;
    for (size_t i = 0; i < parts.size(); ++i) {
        const TRail *p = parts[i].get();
        // Extendable roads are left out with extendable track: neither can be bent into steps.
        if (dynamic_cast<const TFlexRail *>(p) && !dynamic_cast<const TStretchRail *>(p) &&
            !dynamic_cast<const TStretchPath *>(p) && !dynamic_cast<const TRampRail *>(p))
            indexes.push_back(int32_t(i));
    }
    return indexes;
}

double FlexRadiusLimit(const TFlexRail &prototype, double radius)
{
    const double own = prototype.MinRadiusLimit;
    const double global = Settings.FlexMinRadius;
    if (Settings.FlexMinRadiusMode == 0)
        return radius < own ? own : 0;
    if (Settings.GlobalValueTakesPrecedence)
        return radius < global ? global : 0;
    if (radius >= global && radius >= own)
        return 0;
    return std::max(global, own);
}

QString LimitText(double mm)
{
    if (Settings.UnitsMm)
        return FloatToStrG(double(RoundToDigits(1, mm)));
    return FloatToStrG(double(RoundToDigits(2, mm / 25.4)));
}

TDialogRefusal BeyondLimitRefusal(const QString &caption, const QString &typed, double value, double limit,
                                  const QString &unit, const QString &focus)
{
    const int digits = unit.isEmpty() ? 0 : Settings.UnitsMm ? 1 : 2;
    const double scale = std::pow(10.0, digits);
    const double shown = std::floor(limit * scale) / scale;
    const bool below = value < 0;
    const QString unitText = unit.isEmpty() ? QString() : QLatin1Char(' ') + unit;
    return TDialogRefusal{Translate(QStringLiteral("$eIncorrectValue")) + QStringLiteral("\n\n") + caption +
                              QLatin1Char(' ') + typed.trimmed() + unitText + QStringLiteral("\n\n") +
                              Translate(below ? QStringLiteral("$SmallestAllowedValue")
                                              : QStringLiteral("$LargestAllowedValue")) +
                              QLatin1Char(' ') + FloatToStrG(below ? -shown : shown) + unitText,
                          TMsgDlgType::mtWarning, focus};
}

std::optional<TDialogRefusal> CheckEasementEntry(const TEasementEntry &entry, const TFlexRail &prototype,
                                                 TEasementValues &values)
{
    const QString twoLines = QStringLiteral("\n\n");
    auto missing = [&](const QString &caption, const char *focus) {
        return TDialogRefusal{Translate(QStringLiteral("$eMissingValues")) + twoLines + QLatin1Char('(') +
                                  StripTrailingChar(caption, QLatin1Char(':')) + QLatin1Char(')'),
                              TMsgDlgType::mtWarning, QString::fromLatin1(focus)};
    };
    auto invalid = [](const QString &text, const char *focus) {
        return TDialogRefusal{FormatDelphi(Translate(QStringLiteral("$eInvalidValue")), {QLatin1Char('"') + text + QLatin1Char('"')}),
                              TMsgDlgType::mtError, QString::fromLatin1(focus)};
    };
    if (entry.Transition < 0)
        return TDialogRefusal{Translate(QStringLiteral("$SetTransitionType")), TMsgDlgType::mtWarning,
                              QStringLiteral("CB_TransitionType")};
    if (entry.RadiusText.trimmed().isEmpty())
        return missing(entry.RadiusCaption, "E_R1_dntr_");
    const std::optional<double> r = TryStrToFloat(entry.RadiusText);
    if (!r)
        return invalid(entry.RadiusText, "E_R1_dntr_");
    if (!(*r * UnitFactor <= MaxGeneratorLength))
        return BeyondLimitRefusal(entry.RadiusCaption, entry.RadiusText, *r, MaxGeneratorLength / UnitFactor,
                                  entry.UnitCaption, QStringLiteral("E_R1_dntr_"));
    if (entry.AngleText.trimmed().isEmpty())
        return missing(entry.AngleCaption, "E_Angle_dntr_");
    const std::optional<double> a = TryStrToFloat(entry.AngleText);
    if (!a)
        return invalid(entry.AngleText, "E_Angle_dntr_");
    const float radius = float(*r * UnitFactor);
    const float angle = float(*a);
    if (!(radius > 0))
        return TDialogRefusal{Translate(QStringLiteral("$eIncorrectValue")) + twoLines + QLatin1Char('(') +
                                  Translate(QStringLiteral("$NegativeOrZeroR")) + QLatin1Char(')'),
                              TMsgDlgType::mtError, QStringLiteral("E_R1_dntr_")};
    const double limit = FlexRadiusLimit(prototype, radius);
    if (limit > 0)
        return TDialogRefusal{Translate(QStringLiteral("$eIncorrectValue")) + twoLines +
                                  Translate(QStringLiteral("$TooSmallR")) + QLatin1Char(' ') + LimitText(limit) +
                                  QLatin1Char(' ') + entry.UnitCaption,
                              TMsgDlgType::mtWarning, QStringLiteral("E_R1_dntr_")};
    if (!(angle >= 5 && angle <= 90))
        return TDialogRefusal{Translate(QStringLiteral("$eIncorrectValue")) + twoLines +
                                  Translate(QStringLiteral("$RangeForA")),
                              TMsgDlgType::mtWarning, QStringLiteral("E_Angle_dntr_")};
    values.Radius = radius;
    values.Angle = angle;
    return std::nullopt;
}

bool BuildEasementCurve(TRailway &plan, const TFlexRail &prototype, bool toLeft, bool straightToCurve, float angle,
                        float radius, TColor trackColor)
{
    TPlanEdit edit(plan);
    if (!BuildEasementCurve(edit, prototype, toLeft, straightToCurve, angle, radius, trackColor))
        return false;
    edit.Commit(QStringLiteral("Easement"));
    return true;
}
