/** @file helix.cpp The helix generator: reading its parameters, the read-outs, and building the spiral
 *  from curved or flexible pieces with the exit height spread over it as one undo step. */
#include "editing/helix.h"

#include <cmath>

#include "editing/editor.h"
#include "editing/editor_state.h"
#include "editing/joint_heights.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/text_routines.h"
#include "foundation/translation.h"
#include "layout/part_palette.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "track/curved_path.h"
#include "track/curved_rail.h"
#include "track/flex_path.h"
#include "track/flex_rail.h"
#include "track/ramp_rail.h"
#include "track/rail_accessory.h"
#include "track/stretch_rail.h"

namespace HelixImpl {

constexpr double Pi = 3.14159265358979323846;

QString TwoLines() { return QStringLiteral("\n\n"); }

// "%.1f" in millimetres, "%.2f" in inches.
QString UnitNumber(double value)
{
    return FormatDelphi(Settings.UnitsMm ? QStringLiteral("%.1f") : QStringLiteral("%.2f"), {value});
}

bool IsPlainFlex(const TRail &part)
{
    // A cast to TFlexRail also succeeds for types derived from it, so the stretch and ramp kinds
    // are ruled out one by one.
    return dynamic_cast<const TFlexRail *>(&part) && !dynamic_cast<const TStretchRail *>(&part) &&
           !dynamic_cast<const TStretchPath *>(&part) && !dynamic_cast<const TRampRail *>(&part);
}

// A part with exactly one accessory group whose first accessory draws an outline in 2D is a decorated
// part (a helix would copy its scenery around every turn): it is not offered.
bool HasOutlinedAccessory(const TRail &part)
{
    if (part.AccessoryGroupCount() != 1)
        return false;
    const TRailAccessories &group = part.GetAccessoryGroup(0);
    // An accessory of a single point draws no outline, so a part carrying one is still offered.
    return !group.empty() && group.front().Points.size() > 1;
}

TDialogRefusal HelixError(const char *code, const char *detail)
{
    // The error code is shown as it stands, while the detail is a translation key.
    return TDialogRefusal{Translate(QStringLiteral("$HelixCreationErr0")) + TwoLines() + QLatin1String(code) +
                              TwoLines() + Translate(QString::fromLatin1(detail)),
                          TMsgDlgType::mtError, QString()};
}

// The attributes every new helix piece takes from the part.
void TakePartAttributes(TRailway &plan, TRail &piece, const TRail &part, TColor color)
{
    piece.SetColor(color);
    piece.SetLayer(plan.ActiveLayer());
    piece.SetPropFlags(part.PropFlags);
    piece.LibraryRef = part.LibraryRef;
    piece.SetMirrorName(part.MirrorName);
    piece.SetMirrorPartNumber(part.MirrorPartNumber);
    piece.SetMirrorLibrary(part.MirrorLibrary);
    // One accessory is carried over at most: the first of the part's only group. A part with
    // several groups passes on none.
    if (part.AccessoryGroupCount() == 1 && !part.GetAccessoryGroup(0).empty())
        piece.AddAccessoryGroup(part.GetAccessoryGroup(0).front(), false);
    // CreateHelix clears the selection before building, so the new pieces end up as the selected
    // run that the final height edit works with.
    piece.SetSelected(true);
}

// Heights rise evenly with the length along the new pieces, from the entry to the exit height.
void SpreadHeights(TRailway &plan, int32_t first, int32_t count, const THelixParams &p)
{
    // The total is needed before any share can be worked out. Three pieces of 100 climbing 30 from
    // 0 get joint heights 0/10, 10/20 and 20/30, so the two joints at each seam agree. The pieces
    // must still stand in building order here.
    double total = 0;
    for (int32_t i = 0; i < count; ++i)
        total += plan.ReadRail(first + i).GetLength();
    double along = 0;
    for (int32_t i = 0; i < count; ++i) {
        TRail *piece = plan.GetRail(first + i);
        const double length = piece->GetLength();
        for (int32_t k = 0; k < 2 && k < piece->JointCount(); ++k) {
            TJunctionPoint j;
            piece->GetJoint(k, j);
            // With no length at all the share is 1, which avoids a division by zero and puts the
            // joints at the exit height.
            const double share = total > 0 ? (along + (k == 0 ? 0 : length)) / total : 1;
            j.Z = p.EntryHeight + p.HeightDifference * share;
            // A raised joint keeps a support it already has and otherwise gets a solid one. A
            // joint at exactly 0 loses its support, and one below 0 is left as it is.
            if (j.Z > 0 && j.Support == spNone)
                j.Support = spSolid;
            else if (j.Z == 0)
                j.Support = spNone;
            piece->SetJoint(k, j);
        }
        along += length;
        // This runs once both end heights of the piece are written, so that the heights in between
        // follow the new ends.
        if (auto *flex = dynamic_cast<TFlexRail *>(piece))
            flex->DistributeHeights();
    }
}

} // namespace HelixImpl

// Checks turns, radius and height in that order and returns the first refusal; std::nullopt means
// success. The caller's params are overwritten just before that successful return, so a refused
// entry leaves them as they were. Without needHeight the height fields keep their previous values.
std::optional<THelixRefusal> ReadHelixParameters(const THelixEntry &entry, bool needHeight, bool checkExit,
                                                 double entryHeight, THelixParams &params)
{
    using namespace HelixImpl;
    // The caption loses its trailing colon, so "Radius:" appears in the message as "(Radius)".
    auto missing = [](const QString &caption, const char *focus, bool white) {
        return THelixRefusal{{Translate(QStringLiteral("$eMissingValues")) + TwoLines() + QLatin1Char('(') +
                                  StripTrailingChar(caption, QLatin1Char(':')) + QLatin1Char(')'),
                              TMsgDlgType::mtWarning, QString::fromLatin1(focus)},
                             white};
    };
    auto invalid = [](const QString &text, const char *focus, bool white) {
        return THelixRefusal{{FormatDelphi(Translate(QStringLiteral("$eInvalidValue")),
                                           {QLatin1Char('"') + text + QLatin1Char('"')}),
                              TMsgDlgType::mtWarning, QString::fromLatin1(focus)},
                             white};
    };
    if (entry.TurnsText.trimmed().isEmpty())
        return missing(entry.TurnsCaption, "E_Turns_dntr_", true);
    // Past its limit a value is refused with the limit named; the count of turns may be too long for an
    // integer and still be a number.
    const auto beyond = [&](const QString &caption, const QString &text, double value, double limit, bool count,
                            const char *focus, bool white) {
        return THelixRefusal{BeyondLimitRefusal(caption, text, value, limit, count ? QString() : DisplayUnitName(),
                                                QString::fromLatin1(focus)),
                             white};
    };
    const std::optional<int32_t> whole = TryStrToInt(entry.TurnsText.trimmed());
    if (const std::optional<double> turns = TryStrToFloat(entry.TurnsText.trimmed()); turns && *turns > MaxHelixTurns)
        return beyond(entry.TurnsCaption, entry.TurnsText, *turns, MaxHelixTurns, true, "E_Turns_dntr_", true);
    // Zero whole turns pass because the fraction may supply the rest. A count such as 2.5 is
    // refused here, since quarters come from TurnFraction. If both are zero the entry still
    // passes, and CreateHelix refuses it.
    if (!whole || *whole < 0)
        return invalid(entry.TurnsText, "E_Turns_dntr_", true);
    if (entry.RadiusText.trimmed().isEmpty())
        return missing(entry.RadiusCaption, "E_Radius_dntr_", false);
    const std::optional<double> radius = TryStrToFloat(entry.RadiusText);
    // UnitFactor turns the displayed unit into millimetres: with a factor of 25.4, an entry of 20
    // means 508. Writing the test as a negated "greater than" also refuses NaN.
    if (!radius || !(*radius * UnitFactor > 0))
        return invalid(entry.RadiusText, "E_Radius_dntr_", false);
    if (!(*radius * UnitFactor <= MaxGeneratorLength))
        return beyond(entry.RadiusCaption, entry.RadiusText, *radius, MaxGeneratorLength / UnitFactor, false,
                      "E_Radius_dntr_", false);
    THelixParams p = params;
    // TurnFraction counts quarter turns: 3 whole turns with fraction 2 give 3.5. Values outside 0
    // to 3 are clamped.
    p.Turns = float(*whole + std::clamp(entry.TurnFraction, 0, 3) * 0.25);
    p.Radius = float(*radius * UnitFactor);
    if (needHeight) {
        if (entry.HeightText.trimmed().isEmpty())
            return missing(entry.HeightCaption, "E_Height_dntr_", false);
        const std::optional<double> height = TryStrToFloat(entry.HeightText);
        // Zero is refused because a helix needs a rise or a drop; a negative height is valid and
        // means descending.
        if (!height || *height == 0)
            return invalid(entry.HeightText, "E_Height_dntr_", false);
        // The limit applies to the size of the difference, so climbs and descents are treated
        // alike.
        if (!(std::fabs(*height * UnitFactor) <= MaxGeneratorHeight))
            return beyond(entry.HeightCaption, entry.HeightText, *height, MaxGeneratorHeight / UnitFactor, false,
                          "E_Height_dntr_", false);
        p.HeightDifference = float(*height * UnitFactor);
        p.EntryHeight = float(entryHeight);
        p.ExitHeight = p.EntryHeight + p.HeightDifference;
        // An entry at 50 with a difference of -80 would end at -30, which is refused when the
        // caller asks for this check.
        if (checkExit && p.ExitHeight < 0)
            return THelixRefusal{{Translate(QStringLiteral("$HelixExitBelowBase")), TMsgDlgType::mtWarning,
                                  QStringLiteral("E_Height_dntr_")},
                                 false};
    }
    params = p;
    return std::nullopt;
}

THelixReadouts HelixReadouts(bool valid, const THelixParams &p, double scaleRatio, const QString &unit)
{
    using namespace HelixImpl;
    THelixReadouts r;
    // Besides hiding meaningless figures, this guards the divisions by the number of turns further
    // down.
    if (!valid || !(p.Turns > 0) || p.HeightDifference == 0) {
        for (THelixReadout *o : {&r.Gradient, &r.HeightPerTurn, &r.ExitHeight})
            *o = THelixReadout{QStringLiteral("(?)"), clGray, false};
        return r;
    }
    // The length is the flat circumference times the turns. Two turns at radius 360 give about
    // 4524, so a climb of 120 is a grade of 0.0265, shown as 2.7 % in millimetre mode and coloured
    // orange below.
    const double length = double(p.Turns) * (double(p.Radius) * 2 * Pi);
    const double grade = double(p.HeightDifference) / length;
    if (Settings.GradientsInPercent)
        r.Gradient.Text = UnitNumber(grade * 100) + QStringLiteral(" %");
    else
        r.Gradient.Text = UnitNumber(grade * 1000) + QLatin1Char(' ') + QChar(0x2030);
    // The limits are compared in percent even when the text is in per mille. Exactly 3.5 is
    // already red, while exactly 2.5 draws no warning.
    if (std::fabs(grade * 100) >= 3.5)
        r.Gradient = {r.Gradient.Text, HelixWarnRed, true};
    else if (std::fabs(grade * 100) > 2.5)
        r.Gradient.Color = HelixWarnOrange;
    const double perTurn = std::fabs(double(p.HeightDifference) / p.Turns);
    r.HeightPerTurn.Text = UnitNumber(perTurn / UnitFactor) + QLatin1Char(' ') + unit;
    // The clearance between the levels in full-size millimetres.
    const double clearance = perTurn * scaleRatio;
    if (clearance < 6000)
        r.HeightPerTurn = {r.HeightPerTurn.Text, HelixWarnRed, true};
    else if (clearance < 7500)
        r.HeightPerTurn.Color = HelixWarnOrange;
    r.ExitHeight.Text = UnitNumber(double(p.ExitHeight) / UnitFactor) + QLatin1Char(' ') + unit;
    if (p.ExitHeight < 0)
        r.ExitHeight = {r.ExitHeight.Text, HelixWarnRed, true};
    return r;
}

// Builds the text for one entry in the list of parts; an empty result means that the part is not
// suitable for a helix.
QString HelixTrackItemText(const TRail &part, bool pathLibrary, const QString &unit)
{
    using namespace HelixImpl;
    if (HasOutlinedAccessory(part))
        return QString();
    if (IsPlainFlex(part)) {
        QString text = SelectLanguageText(part.Name) + QStringLiteral(" (#") + part.PartNumber + QLatin1Char(')');
        // The tag is added when the name does not say "flex" in any mix of upper and lower case,
        // so the word is not shown twice.
        if (!part.Name.toUpper().contains(QStringLiteral("FLEX")))
            text += QStringLiteral(" [Flex]");
        return text;
    }
    const auto *curve = dynamic_cast<const TCurvedRail *>(&part);
    // The curve must divide a full circle into whole pieces: 30 degrees gives 12 and passes, 50
    // degrees gives 7.2 and does not. The test for a positive angle comes first because the angle
    // is a divisor.
    if (!curve || !(curve->Angle > 0) || !IsNearlyWhole(float(360 / curve->Angle)))
        return QString();
    const double radius = curve->Radius / UnitFactor;
    // The "%g" form drops trailing zeros, so a radius of 360 reads "360", while the other form
    // always shows two decimals.
    const QString r = (Settings.UnitsMm && !pathLibrary) ? FormatDelphi(QStringLiteral("%g"), {radius})
                                                        : FormatDelphi(QStringLiteral("%.2f"), {radius});
    return SelectLanguageText(part.Name) + QStringLiteral(" - R: ") + r + QLatin1Char(' ') + unit + QStringLiteral(" / ") +
           FloatToStrG(curve->Angle) + QChar(0x00B0) + QStringLiteral(" [x") +
           QString::number(CheckedInt(std::nearbyint(360 / curve->Angle))) + QStringLiteral("] (#") + part.PartNumber +
           QLatin1Char(')');
}

// For a flexible part this is the smallest radius it allows, for a curve its fixed radius, and 0
// for a part that is neither.
double HelixPartRadius(const TRail &part)
{
    if (const auto *flex = dynamic_cast<const TFlexRail *>(&part))
        return flex->MinRadiusLimit;
    if (const auto *curve = dynamic_cast<const TCurvedRail *>(&part))
        return curve->Radius;
    return 0;
}

bool MakeFreeEndCurrent(TRailway &plan, const TRail *owner, const TCoord &at)
{
    // One pass over the free-end list is the full cycle of stepping forward from the current end.
    TJunctionPoints ends;
    plan.GetFreeEnds(TFreeEndFilter::All, ends);
    const int32_t count = int32_t(ends.size());
    // A negative index counts as the first end. With five ends and the current one at 3, the
    // visiting order is 3, 4, 0, 1, 2. An empty list skips the loop, so the modulo never divides
    // by zero.
    const int32_t from = std::max(plan.CurrentFreePoint(), 0);
    for (int32_t step = 0; step < count; ++step) {
        const int32_t k = (from + step) % count;
        const TJunctionPoint &e = ends[size_t(k)];
        // The owner alone is not enough, as a piece can have free ends on several sides; the
        // position tells them apart.
        if (e.Owner == owner && std::fabs(e.X - at.X) < 1e-6 && std::fabs(e.Y - at.Y) < 1e-6) {
            plan.SetCurrentFreePointIndex(k);
            return true;
        }
    }
    return false;
}

// Needs the final heights and the building order, so CreateHelix calls it after SpreadHeights and
// before it reorders a descending helix.
void ApplyHelixStructure(TRailway &plan, int32_t first, int32_t count, int32_t perTurn, bool descending,
                         const THelixChoice &choice)
{
    const uint8_t support = choice.Supports == 1 ? uint8_t(spArch) : uint8_t(spFloat);
    for (int32_t i = 0; i < count; ++i) {
        // The lowest turn is the first one built when climbing and the last one when descending.
        const int32_t fromBottom = descending ? count - 1 - i : i;
        uint8_t structure = choice.Structure;
        // With 24 pieces and 12 per turn, a climbing helix leaves pieces 0 to 11 at 0 and gives 12
        // to 23 the value 2; a descending one does the reverse. A structure chosen explicitly goes
        // on all the pieces.
        if (structure == 0 && fromBottom >= perTurn)
            structure = 2;
        TRail *piece = plan.GetRail(first + i);
        // The piece's own setter marks what it holds too: a flexible piece's sections carry the mark.
        piece->SetBridgeTunnel(structure);
        for (int32_t k = 0; k < piece->JointCount(); ++k) {
            TJunctionPoint j;
            piece->GetJoint(k, j);
            // This replaces whatever support SpreadHeights left on the joint.
            j.Support = j.Z > 0 ? support : uint8_t(spNone);
            piece->SetJoint(k, j);
        }
    }
}

// Refusals come before the first change to the plan. Pieces are then chained from the current free
// end, relinked, raised and given their structure, after which the exit height is set through the
// editor. The function does not commit: Built tells the caller whether there is anything to
// record.
THelixOutcome CreateHelix(TPlanEdit &edit, TEditorState &state, TEditorHost &host, const TRail &part,
                          const THelixParams &p, const THelixChoice &choice)
{
    using namespace HelixImpl;
    TRailway &plan = edit.Plan();
    THelixOutcome out;
    if (!(p.Turns > 0)) {
        out.Refusal = TDialogRefusal{Translate(QStringLiteral("$eIncorrectValue")) + TwoLines() + QLatin1Char('(') +
                                         choice.TurnsCaption + QLatin1Char(' ') + FloatToStrG(p.Turns) +
                                         QLatin1Char(')'),
                                     TMsgDlgType::mtWarning, QStringLiteral("E_Turns_dntr_")};
        return out;
    }
    const auto *flexPart = dynamic_cast<const TFlexRail *>(&part);
    const auto *curvePart = dynamic_cast<const TCurvedRail *>(&part);
    if (!flexPart && !curvePart)
        return out;
    double angle = 0;
    if (curvePart) {
        angle = curvePart->Angle;
        // The whole sweep must be a multiple of the part's angle: 1.25 turns are 450 degrees,
        // which is 15 pieces of 30 degrees but 7.5 pieces of 60 and so refused.
        if (!IsNearlyWhole(float(p.Turns * 360 / angle))) {
            out.Refusal = TDialogRefusal{Translate(QStringLiteral("$IncompatibleAngleForRotations1")) + TwoLines() +
                                             Translate(QStringLiteral("$IncompatibleAngleForRotations2")),
                                         TMsgDlgType::mtWarning, QStringLiteral("E_Turns_dntr_")};
            return out;
        }
        // From here the dialog closes, also after a builder error.
        out.Close = true;
    } else {
        const double limit = FlexRadiusLimit(*flexPart, p.Radius);
        // A positive result is the smallest radius allowed, quoted in the message; otherwise the
        // radius is accepted.
        if (limit > 0) {
            const QString &unit = choice.UnitCaption;
            out.Refusal = TDialogRefusal{Translate(QStringLiteral("$eIncorrectValue")) + TwoLines() +
                                             choice.RadiusCaption + QLatin1Char(' ') + LimitText(p.Radius) + QLatin1Char(' ') + unit +
                                             TwoLines() + Translate(QStringLiteral("$TooSmallR")) + QLatin1Char(' ') +
                                             LimitText(limit) + QLatin1Char(' ') + unit,
                                         TMsgDlgType::mtWarning, QStringLiteral("E_Radius_dntr_")};
            return out;
        }
        // The section angle halves until one arc fits the nominal length of a piece.
        angle = 90;
        int32_t halvings = 0;
        while (angle * Pi / 180 * p.Radius > flexPart->PieceLength && halvings < 100) {
            angle /= 2;
            ++halvings;
        }
        if (angle * Pi / 180 * p.Radius > flexPart->PieceLength) {
            out.Refusal = HelixError("(Error code 01)", "$HelixCreationErr1");
            return out;
        }
    }
    const double count = double(p.Turns) * 360 / angle;
    // Compared as a floating-point number, before the conversion to an integer further down.
    if (count > MaxHelixPieces) {
        out.Refusal = HelixError("(Error code 02)", "$HelixCreationErr2");
        return out;
    }
    if (!IsNearlyWhole(float(count))) {
        out.Refusal = HelixError("(Error code 03)", "$HelixCreationErr3");
        return out;
    }
    TJunctionPoint j;
    plan.GetCurrentFreePoint(j);
    // With neither a free end nor a visible start point there is nowhere to begin, so nothing is
    // built and no message is given.
    if (!j.Owner && !plan.StartPointShown())
        return out;
    plan.DeselectAll();
    plan.SetStartPointShown(0);
    const uint8_t hand = choice.CounterClockwise ? 1 : 0;
    const int32_t pieces = CheckedInt(std::nearbyint(count));
    // The new pieces are appended, so they occupy the range from this index on; the height and
    // structure steps address them by it.
    const int32_t first = plan.RailCount();
    for (int32_t i = 0; i < pieces; ++i) {
        std::unique_ptr<TRail> piece;
        if (curvePart) {
            // A helix begun at the bare start point has nothing to link to; from the second piece
            // on, the owner is the piece before.
            const bool link = j.Owner != nullptr;
            // The new pieces keep the part's own kind; TCurvedPath is tested first because the
            // pointer is already typed as TCurvedRail.
            if (dynamic_cast<const TCurvedPath *>(curvePart))
                piece = std::make_unique<TCurvedPath>(part.Name, part.PartNumber, part.Metrics, j, curvePart->Radius,
                                                      curvePart->Angle, hand, link);
            else
                piece = std::make_unique<TCurvedRail>(part.Name, part.PartNumber, part.Metrics, j, curvePart->Radius,
                                                      curvePart->Angle, hand, link);
        } else {
            std::unique_ptr<TFlexRail> flex = NewFlexPieceLike(*flexPart, j, false);
            flex->AddCurvedSection(hand, false, p.Radius, angle);
            flex->SetFinished(true);
            piece = std::move(flex);
        }
        TakePartAttributes(plan, *piece, part, choice.TrackColor);
        TRail *placed = piece.get();
        plan.AddRail(std::move(piece));
        // The far joint of this piece becomes the start of the next one.
        placed->GetJoint(1, j);
        j.Owner = placed;
    }
    out.Built = true;
    out.Close = true;
    // Kept as a pointer because the reordering below changes the indexes.
    TRail *exitPiece = plan.GetRail(plan.RailCount() - 1);
    plan.ReconnectAll(true);
    // The heights climb evenly along the new pieces; the editor's height setting then gives the exit its
    // height with its rules (linked joint, gradient over the selected run) and records the step.
    SpreadHeights(plan, first, pieces, p);
    ApplyHelixStructure(plan, first, pieces, std::max(1, CheckedInt(std::nearbyint(360 / angle))),
                        p.HeightDifference < 0, choice);
    // Reverses a descending helix so that its lowest piece comes first: A B C becomes A C B, then
    // C B A. Heights and structure are already set, since both depend on the building order.
    if (p.HeightDifference < 0)
        for (int32_t i = plan.RailCount() - 2; i >= first; --i)
            plan.MoveRailToEnd(i);
    // Read after the heights are spread, so that the record handed to the height edit is current.
    TJunctionPoint exit;
    exitPiece->GetJoint(1, exit);
    // A fresh joint: the height edit is a step of its own, never merged into an earlier height edit.
    state.LastHeightEdit = TLastHeightEdit{};
    state.HeightTarget = exit;
    TJointHeights(plan, state, &edit).SetJointHeight(0, p.ExitHeight);
    state.HeightTarget.Owner = nullptr;
    edit.Touch(TPlanPart::Pieces);
    // With 0 the selection is cleared and the helix's exit becomes the current free end, ready for
    // more track. Otherwise the new pieces stay selected and the wheelset information is shown.
    if (choice.AfterCreation == 0) {
        plan.DeselectAll();
        MakeFreeEndCurrent(plan, exitPiece, TCoord{exit.X, exit.Y});
    } else {
        host.ShowWheelsetInfo();
    }
    out.ShowHeights = true;
    return out;
}

// Wraps the builder in an edit of its own, for callers without one open, and commits when pieces
// were really built.
THelixOutcome CreateHelix(TRailway &plan, TEditorState &state, TEditorHost &host, const TRail &part,
                          const THelixParams &params, const THelixChoice &choice)
{
    TPlanEdit edit(plan);
    THelixOutcome outcome = CreateHelix(edit, state, host, part, params, choice);
    if (outcome.Built)
        edit.Commit(QStringLiteral("Helix"));
    return outcome;
}
