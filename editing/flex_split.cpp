/** @file flex_split.cpp Splitting a flexible piece and converting sectional track to flexible track. */
#include "editing/flex_split.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editing/editor.h"
#include "foundation/geometry.h"
#include "foundation/message_box.h"
#include "foundation/translation.h"
#include "layout/kept_train_pieces.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "track/curved_path.h"
#include "track/curved_rail.h"
#include "track/flex_path.h"
#include "track/flex_rail.h"
#include "track/rail_file_lines.h"
#include "track/ramp_rail.h"
#include "track/straight_path.h"
#include "track/straight_rail.h"
#include "track/stretch_rail.h"

namespace FlexSplitImpl {

// Lengths below this (mm, or degrees of arc) count as no length at all: a cut there leaves an empty piece.
constexpr double NoLength = 1e-6;

// Gives joint 1 of a piece a height (its sections follow).
void SetEndHeight(TRail &piece, double z)
{
    TJunctionPoint j;
    piece.GetJoint(1, j);
    j.Z = z;
    piece.SetJoint(1, j);
}

// The caption a library's flexible track goes by: producer, scale, name and part number.
QString PartCaption(const TRail &part)
{
    return part.Metrics.Producer + QStringLiteral(" [") + part.Metrics.ScaleName + QStringLiteral("] ") + part.Name +
           QStringLiteral(" (#") + part.PartNumber + QLatin1Char(')');
}

} // namespace FlexSplitImpl

using namespace FlexSplitImpl;

bool IsConvertibleFlexPart(const TRail *part)
{
    return part && dynamic_cast<const TFlexRail *>(part) && !dynamic_cast<const TFlexPath *>(part) &&
           !dynamic_cast<const TStretchRail *>(part) && !dynamic_cast<const TRampRail *>(part);
}

// The cut section is found by its outline on the screen; the cut itself lies at the foot of the
// perpendicular from the pixel (a straight) or at the arc's point nearest to it (a curve). Both pieces
// are shortened copies: the first keeps its start, the second is the piece turned round, so it starts at
// the old end and its sections are those after the cut, seen from there.
bool SplitFlexRail(TRailway &plan, const TPlanView &view, const TPoint &pixel)
{
    const int32_t index = plan.SingleSelectedRailIndex();
    if (index < 0)
        return false;
    const TRail &chosen = plan.ReadRail(index);
    const auto *flex = dynamic_cast<const TFlexRail *>(&chosen);
    if (!flex || !flex->Finished || dynamic_cast<const TStretchRail *>(flex) ||
        dynamic_cast<const TStretchPath *>(flex) || dynamic_cast<const TRampRail *>(flex))
        return false;

    int32_t cut = -1;
    double before = 0;
    for (int32_t i = 0; i < flex->SectionCount(); ++i) {
        const TRail *section = flex->GetSection(i);
        TPoints outline;
        section->GetOutline(&view, -1, outline, section->HalfWidth());
        if (outline.size() >= 3 && PointInPolygon(outline, pixel)) {
            cut = i;
            break;
        }
        before += section->GetLength();
    }
    if (cut < 0)
        return false;

    const TRail *section = flex->GetSection(cut);
    const TCoord press{view.ScreenToPlanX(pixel.X), view.ScreenToPlanY(pixel.Y)};
    const auto *curve = dynamic_cast<const TCurvedRail *>(section);
    // d: the first part of the cut section (mm, or degrees of arc for a curve), rest: the other part.
    double d = 0, size = 0, radius = 0, along = 0;
    uint8_t hand = 0;
    if (curve) {
        radius = curve->Radius;
        hand = curve->Hand;
        size = curve->Angle;
        d = NormalizeAngle(curve->TangentAngleAt(press.X, press.Y) - (section->Joints.at(0).Direction + 180));
        if (hand == 1)
            d = 360 - d;
        // A pixel just before the arc's start gives almost 360 degrees.
        if (d > size)
            d = d > (size + 360) / 2 ? 0 : size;
        along = radius * d * std::numbers::pi / 180;
    } else {
        const auto *straight = dynamic_cast<const TStraightRail *>(section);
        if (!straight)
            return false;
        size = straight->Length;
        d = std::clamp(straight->DistanceTo(press.X, press.Y), 0.0, size);
        along = d;
    }
    // The cut is kept as the plan file carries the sections, and the rest made from it, so that the two
    // halves meet where the height is taken and reopen as they are.
    d = curve ? flex->KeptAngle(d) : flex->KeptLength(d);
    along = curve ? radius * d * std::numbers::pi / 180 : d;
    const double rest = size - d;
    const int32_t after = flex->SectionCount() - cut - 1;
    // A cut at the very start or end of the piece would leave a piece without sections.
    if ((cut == 0 && d < NoLength) || (after == 0 && rest < NoLength))
        return false;
    const double height = flex->HeightAt(before + along);

    // The cut is one step; the neighbours link again after it, as before the step existed.
    const std::unique_ptr<TRail> whole = chosen.CreateCopy();
    TPlanEdit edit(plan);
    auto *first = static_cast<TFlexRail *>(edit.Rail(index));
    if (TRail *neighbour = first->Joints.at(1).Neighbour; neighbour && neighbour != first)
        plan.UnlinkJoints(TJunctionPoints{first->Joints.at(1)}, 0);

    // The second piece is a piece of its own: the trains on it go with it, not with the first.
    std::unique_ptr<TRail> copy = first->CreateCopy();
    copy->Serial = NewRailSerial();
    auto *second = static_cast<TFlexRail *>(copy.get());
    second->ChangeStartJoint(1);
    second->SetSelected(false);

    first->SetFinished(false);
    while (first->SectionCount() > cut)
        first->RemoveLastSection();
    if (curve)
        first->AddCurvedSection(hand, false, radius, d);
    else
        first->AddStraightSection(d);
    first->SetFinished(true);
    SetEndHeight(*first, height);

    second->SetFinished(false);
    while (second->SectionCount() > after)
        second->RemoveLastSection();
    if (curve)
        second->AddCurvedSection(uint8_t(hand ^ 1), false, radius, rest);
    else
        second->AddStraightSection(rest);
    second->SetFinished(true);
    SetEndHeight(*second, height);

    plan.AddRail(std::move(copy));
    // Each train on the piece stays where it stood, on the piece that holds its place; the second piece
    // starts at the old end.
    const double firstLength = first->RouteLength(0);
    const double secondLength = second->RouteLength(0);
    KeptTrainsFollowStretches(edit, *whole,
                              {TPieceStretch{0, firstLength, first, false},
                               TPieceStretch{firstLength, firstLength + secondLength, second, true}});
    edit.Commit(QStringLiteral("Split"));
    plan.ReconnectAll(true);
    return true;
}

TEditorResult TEditor::SplitFlexRailClick()
{
    TEditorResult result;
    if (!SplitFlexRail(PlanRef, View, State.PlanPressPoint))
        return result;
    State.HeightTarget.Owner = nullptr;
    Host.UpdateEditCommands();
    result.Repaint = true;
    return result;
}

TFlexConversionCounts ConvertSectionalToFlex(TRailway &plan, const TFlexRail &flex)
{
    TFlexConversionCounts counts;
    const int32_t selected = plan.SelectedRailCount();
    // The pieces taken out (kept until the trains on them have moved to their replacements) and those
    // put in their place.
    std::vector<std::pair<std::unique_ptr<TRail>, const TRail *>> replaced;
    TPlanEdit edit(plan);
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const TRail &piece = plan.ReadRail(i);
        if (!piece.Selected)
            continue;
        const auto *straight = dynamic_cast<const TStraightRail *>(&piece);
        const auto *curve = dynamic_cast<const TCurvedRail *>(&piece);
        if (!straight && !curve)
            continue;
        if (piece.Metrics.Scale != flex.Metrics.Scale || piece.Metrics.Gauge != flex.Metrics.Gauge ||
            piece.AccessoryGroupCount() > 0) {
            ++counts.Refused;
            continue;
        }
        TJunctionPoint start = piece.Joints.at(0);
        start.Direction = NormalizeAngle(start.Direction + 180);
        start.Owner = start.Neighbour = nullptr;
        // The nominal length covers the piece, so that no section is shortened to the length left.
        // Kept as the definition line carries it back, so that the reopened piece lays the same section.
        const double nominal = PlanNumberAsRead(std::max(flex.PieceLength, piece.GetLength()));
        auto replacement = std::make_unique<TFlexRail>(flex.Name, flex.PartNumber, flex.Metrics, start, nominal,
                                                       flex.MinRadiusLimit, false);
        if (straight && !dynamic_cast<const TStraightEndRail *>(straight) &&
            !dynamic_cast<const TStraightPath *>(straight)) {
            replacement->AddStraightSection(straight->Length);
        } else if (curve && !dynamic_cast<const TCurvedPath *>(curve) && curve->Radius >= replacement->MinRadiusLimit) {
            replacement->AddCurvedSection(curve->Hand, false, curve->Radius, curve->Angle);
        } else {
            ++counts.Refused;
            continue;
        }
        ++counts.Converted;
        replacement->SetFinished(true);
        const TJunctionPoint &q0 = piece.Joints.at(0), &q1 = piece.Joints.at(1);
        TJunctionPoint j;
        replacement->GetJoint(0, j);
        j.Structure = q0.Structure;
        j.Support = q0.Support;
        replacement->SetJoint(0, j);
        replacement->GetJoint(1, j);
        j.Z = q1.Z;
        j.Structure = q1.Structure;
        j.Support = q1.Support;
        replacement->SetJoint(1, j);
        replacement->SetColor(piece.Color);
        replacement->SetLayer(piece.Layer);
        replacement->SetSelected(true);
        plan.UnlinkRail(plan.GetRail(i));
        const TRail *now = replacement.get();
        replaced.emplace_back(plan.SetRail(i, std::move(replacement)), now);
    }
    counts.Other = selected - counts.Converted - counts.Refused;
    if (counts.Converted > 0) {
        plan.ReconnectAll(true);
        // The trains on a converted piece stand where they stood, on the flexible track in its place.
        for (const auto &[old, now] : replaced)
            KeptTrainsFollowStretches(edit, *old, {TPieceStretch{0, old->RouteLength(0), now, false}});
        edit.Touch(TPlanPart::Pieces);
        edit.Commit(QStringLiteral("Convert to flexible track"));
    } else {
        edit.Keep();
    }
    return counts;
}

QString FlexConversionReport(const TFlexConversionCounts &counts)
{
    return Translate(QStringLiteral("$ConvertedSectionalTracks")) + QLatin1Char(' ') + QString::number(counts.Converted) +
           QLatin1Char('\n') + Translate(QStringLiteral("$NonConvertedSectionalTracks")) + QLatin1Char(' ') +
           QString::number(counts.Refused) + QLatin1Char('\n') + Translate(QStringLiteral("$NonConvertedOtherTracks")) +
           QLatin1Char(' ') + QString::number(counts.Other);
}

TFlexConversionOutcome ConvertSectionalToFlexTracksClick(TRailway &plan, const TLibraryParts &parts, int32_t tag,
                                                         const TAskUser &ask)
{
    TFlexConversionOutcome outcome;
    if (plan.SelectedRailCount() == 0) {
        outcome.Box = TCommandMessage{Translate(QStringLiteral("$NoSelectedTracksToCompute"))};
        return outcome;
    }
    if (!std::any_of(parts.begin(), parts.end(), [](const auto &part) { return IsConvertibleFlexPart(part.get()); })) {
        outcome.Box = TCommandMessage{Translate(QStringLiteral("$NoFlexesInSelectedLibrary"))};
        return outcome;
    }
    if (tag < 0 || size_t(tag) >= parts.size() || !IsConvertibleFlexPart(parts[size_t(tag)].get()))
        return outcome;
    const auto &flex = static_cast<const TFlexRail &>(*parts[size_t(tag)]);
    const QString question = Translate(QStringLiteral("$ConversionToFlexesIsOneWay")) + QStringLiteral("\n\n") +
                             Translate(QStringLiteral("$SelectedFlexTrack")) + QLatin1Char(' ') + PartCaption(flex) +
                             QStringLiteral("\n\n") + Translate(QStringLiteral("$ContinueQuestion"));
    if (ask(TCommandMessage{question, TMsgDlgType::mtConfirmation, mbYesNoCancel}) != mrYes)
        return outcome;
    const TFlexConversionCounts counts = ConvertSectionalToFlex(plan, flex);
    outcome.Box = TCommandMessage{FlexConversionReport(counts)};
    outcome.Changed = counts.Converted > 0;
    return outcome;
}
