/** @file editor_insert.cpp Inserting library parts at the active free end, repeating the last piece and
 *  the start-point commands. */
#include "editing/editor_insert.h"

#include <cmath>

#include "editing/editor.h"
#include "editing/joint_snapping.h"
#include "editing/piece_building.h"
#include "foundation/geometry.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/shared_routines.h"
#include "foundation/translation.h"
#include "layout/library_items.h"
#include "layout/library_model.h"
#include "layout/part_palette.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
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

QString NoStartPointText(const TRailway &plan)
{
    return Translate(plan.FreeEndCount() == 0 ? QStringLiteral("$NoStartPoint") : QStringLiteral("$NoActiveFreeEnd"));
}

TPartInsertion::TPartInsertion(TEditor &editor, const TPlanView &view, TEditorHost &host, TInsertHost &insertHost,
                               TLibraryModel &library)
    : Editor(editor), Plan(editor.Plan()), View(view), Host(host), InsertHost(insertHost), Library(library)
{
    Editor.LibraryPieceReleased = [this] { return LibraryPieceReleased(); };
}

TPartInsertion::~TPartInsertion()
{
    Editor.LibraryPieceReleased = nullptr;
}

// Finds the free end to build on: the active one, the single selected piece's, or on an empty plan a
// start point in the middle of the plan view. @return false, after the message, when there is none
bool TPartInsertion::FindFreeJoint(TEditorResult &result)
{
    Chooser.StartPointMade = false;
    TJunctionPoint joint;
    Plan.GetCurrentFreePoint(joint);
    bool found = true;
    if (!joint.Owner && !Plan.StartPointShown()) {
        if (Plan.RailCount() == 0) {
            const TPoint size = InsertHost.DrawingAreaSize();
            SetFreePointFromScreen(Plan, View, size.X / 2.0, size.Y / 2.0, 0, Editor.State.BridgeTunnelMode);
            Chooser.StartPointMade = true;
        } else {
            found = Plan.PickFreeEnd(Editor.State.HeightTarget);
        }
    } else if (Plan.CurrentFreePoint() < 0) {
        found = Plan.PickFreeEnd(Editor.State.HeightTarget);
    }
    if (!found) {
        result.Box = TCommandMessage{NoStartPointText(Plan), TMsgDlgType::mtInformation};
        result.Repaint = true;
    }
    return found;
}

// The active free end lies on a piece of another gauge: the part goes down there as on a start point,
// not linked to it.
void TPartInsertion::TakeFreeJointAsStartPoint()
{
    TJunctionPoint joint;
    Plan.GetCurrentFreePoint(joint);
    // The spot's place, height and direction, with no gap mark, owner or neighbour.
    TJunctionPoint start = JointWithGapCode(joint, 0);
    start.Owner = nullptr;
    start.Neighbour = nullptr;
    start.Structure = Editor.State.BridgeTunnelMode;
    start.Support = spNone;
    Plan.SetStartPoint(start);
    Plan.SetStartPointShown(1);
    Plan.SetCurrentFreePointIndex(0);
}

TEditorResult TPartInsertion::InsertPartAtStartPoint(TInsertSender sender, int32_t tag, int32_t positionCount)
{
    TEditorResult result;
    if (Editor.IsBusy(0) || tag < 0 || tag >= int32_t(Library.LibraryParts.size()) ||
        !Library.LibraryParts[size_t(tag)])
        return result;
    const TRail &part = *Library.LibraryParts[size_t(tag)];
    if (!FindFreeJoint(result))
        return result;
    Plan.DeselectAll();

    // A free end on a piece of another gauge becomes a start point at the same spot.
    bool otherGauge = false;
    {
        TJunctionPoint joint;
        Plan.GetCurrentFreePoint(joint);
        const TRail *reference = ReferencePieceAt(joint);
        if (reference && reference->Metrics.Gauge != part.Metrics.Gauge) {
            TakeFreeJointAsStartPoint();
            otherGauge = true;
        }
    }
    result.Message = QString();
    TJunctionPoint j;
    Plan.GetCurrentFreePoint(j);
    j.Structure = Editor.State.BridgeTunnelMode;
    TRail *const jointOwner = j.Owner;
    const bool link = Plan.RailCount() > 0;

    std::unique_ptr<TRail> piece = BuildFromPrototype(part, sender, tag, positionCount, j, link, result);
    if (!piece)
        return result;

    // The insertion is one edit: one step with its accessories, or part of the drawing of a flexible
    // piece, which records the step.
    Editor.GestureEdit().Touch(TPlanPart::Pieces);
    Plan.SetStartPointShown(0);
    FinishCommon(*piece, part);
    TRail *placed = piece.get();
    if (dynamic_cast<TFlexRail *>(placed)) {
        StartFlexDrawing(std::move(piece), false, result);
    } else {
        // A slip crossing of unequal arms is placed once more, now that its hand is settled.
        const auto *slip = PieceBuilding::As<TCrossArrowRail>(*placed);
        if (slip && slip->GetFirstLength() != slip->GetSecondLength())
            placed->PlaceAt(j);
        PlaceWhole(std::move(piece), result);
    }
    if (part.AccessoryGroupCount() > 0)
        CopyAccessories(part, *placed);
    if (!dynamic_cast<TFlexRail *>(placed))
        Editor.CommitGesture(QStringLiteral("Insert"));
    if (jointOwner)
        Plan.CheckIncompatiblePair(*placed, *jointOwner);
    // No silence outlives the insertion; the warnings given stay noted, so the same pair warns once.
    Plan.PairChecksOff = false;
    LastInsertedPiece = placed->CreateCopy();
    MarkPartButtonUsed(Library, TLibraryModel::UsedKey(*placed));
    if (otherGauge)
        result.Message = Translate(QStringLiteral("$OtherGaugeUnlinked"));
    Host.UpdateEditCommands();
    result.Repaint = true;
    OfferAccessories(tag);
    return result;
}

// Builds the piece of the prototype's class, running the chooser's and the turntable menu's passes.
// None when the pass ends without a piece.
std::unique_ptr<TRail> TPartInsertion::BuildFromPrototype(const TRail &part, TInsertSender sender, int32_t tag,
                                                          int32_t positionCount, const TJunctionPoint &joint,
                                                          bool link, TEditorResult &result)
{
    PieceBuilding::TChoice choice;
    const TChooserPanel panel = PieceBuilding::PanelFor(part);
    if (panel != TChooserPanel::None) {
        if (!Chooser.Visible || sender == TInsertSender::PartButton) {
            Chooser.Show(panel, tag);
            InsertHost.ShowDirectionChooser(tag);
            result.Repaint = true;
            return nullptr;
        }
        const bool ok = Chooser.ModalResult == 1 && sender == TInsertSender::ChooserButton && Chooser.Panel == panel;
        const std::optional<bool> side = Chooser.Direction;
        const int32_t anchor = Chooser.StartPointChoice;
        Chooser.ModalResult = 0;
        Chooser.Close();
        const bool needsSide = panel == TChooserPanel::Curve || panel == TChooserPanel::Cross ||
                               panel == TChooserPanel::ParallelCross;
        if (!ok || (needsSide && !side) || (!needsSide && anchor < 0)) {
            // Nothing was chosen: a start point made for this choice goes again.
            if (Chooser.StartPointMade)
                Plan.SetStartPointShown(0);
            result.Repaint = true;
            return nullptr;
        }
        choice.Hand = side.value_or(false) ? 1 : 0;
        choice.Anchor = uint8_t(anchor < 0 ? 2 : anchor);
        if (const auto *cross = PieceBuilding::As<TCrossRail>(part))
            choice.SwapCrossArms = cross->GetFirstLength() != cross->GetSecondLength() && choice.Hand != cross->Hand;
        const auto *threeway = PieceBuilding::As<TThreewayArrowRail>(part);
        if (threeway && !threeway->GetCurveDirection()) {
            if (choice.Anchor == 1)
                choice.Anchor = 2;
            else if (choice.Anchor == 2)
                choice.Anchor = 1;
        }
    }
    if (const auto *table = PieceBuilding::As<TTurntableRail>(part)) {
        if (!table->OfferedPositionCounts.empty()) {
            if (sender == TInsertSender::PartButton) {
                // The menu item's pass makes the start point anew.
                if (Chooser.StartPointMade)
                    Plan.SetStartPointShown(0);
                InsertHost.ShowTurntableMenu(tag);
                    return nullptr;
            }
            choice.PositionCount = positionCount;
        } else {
            choice.PositionCount = table->PositionCount;
        }
    }
    std::unique_ptr<TRail> piece = PieceBuilding::NewPiece(part, joint, link, choice);
    if (!piece) {
        if (Chooser.StartPointMade)
            Plan.SetStartPointShown(0);
        result.Repaint = true;
    }
    return piece;
}

// The settings every new piece takes: the track colour, the active layer, the prototype's flags, library
// reference and mirror counterpart.
void TPartInsertion::FinishCommon(TRail &piece, const TRail &source)
{
    piece.SetColor(InsertHost.TrackColor());
    piece.SetLayer(Plan.ActiveLayer());
    piece.SetPropFlags(source.PropFlags);
    piece.LibraryRef = source.LibraryRef;
    piece.SetMirrorName(source.MirrorName);
    piece.SetMirrorPartNumber(source.MirrorPartNumber);
    piece.SetMirrorLibrary(source.MirrorLibrary);
}

// A flexible piece goes down unfinished, without an undo step; flex drawing takes it over and records
// the whole drawing as one step.
void TPartInsertion::StartFlexDrawing(std::unique_ptr<TRail> piece, bool fromRepeat, TEditorResult &result)
{
    const bool extendable = PieceBuilding::IsExtendable(*piece);
    Plan.AddRail(std::move(piece));
    // A repeated piece sets the toolbox up for every flexible kind, extendable ones included.
    result = Editor.BeginFlexDrawing(fromRepeat);
    if (extendable && fromRepeat)
        result.Message = Translate(QStringLiteral("$FlexRail"));
    result.Repaint = true;
}

// Any other piece is added with its undo step and linked; the next free end becomes current.
void TPartInsertion::PlaceWhole(std::unique_ptr<TRail> piece, TEditorResult &result)
{
    Editor.GestureEdit().Touch(TPlanPart::Pieces);
    Plan.AddRail(std::move(piece));
    Plan.ReconnectAll(true);
    TJunctionPoints ends;
    Plan.GetFreeEnds(TFreeEndFilter::All, ends);
    if (ends.empty()) {
        Plan.SetCurrentFreePointIndex(-1);
        result.Message = QString();
    } else {
        Host.ShowFreePointInStatus();
    }
    result.Repaint = true;
}

// The prototype's accessory groups onto the new piece; a side piece built to the other hand than the
// prototype mirrors them.
void TPartInsertion::CopyAccessories(const TRail &part, TRail &piece)
{
    const bool sidePiece = dynamic_cast<const TSideRail *>(&piece) != nullptr;
    const bool slipOfUnequalArms = [&] {
        const auto *slip = PieceBuilding::As<TCrossArrowRail>(piece);
        return slip && slip->GetFirstLength() != slip->GetSecondLength();
    }();
    uint8_t mirrorBase = sidePiece ? uint8_t(PieceBuilding::HandOf(piece) ^ 1) : 0;
    if (PieceBuilding::As<TCurvedRail>(part) && PieceBuilding::HandOf(piece) != PieceBuilding::HandOf(part)) {
        piece.SetStartJoint(1);
        mirrorBase ^= 1;
    }
    Plan.MarkRailChanged(&piece);
    for (const TRailAccessories &group : part.Accessories) {
        for (size_t k = 0; k < group.size(); ++k) {
            const TRailAccessory &a = group[k];
            bool mirrored = false;
            if (sidePiece && !slipOfUnequalArms)
                mirrored = ((a.OtherSide ^ mirrorBase) & 1) != 0;
            if (k == 0)
                piece.AddAccessoryGroup(a, mirrored);
            else
                piece.AppendAccessory(a, mirrored);
        }
        if (slipOfUnequalArms && PieceBuilding::HandOf(part) != PieceBuilding::HandOf(piece)) {
            TRailAccessories &copy = piece.GetAccessoryGroup(piece.AccessoryGroupCount() - 1);
            for (TRailAccessory &a : copy) {
                a.Rotation = -a.Rotation;
                a.Yaw = -a.Yaw;
            }
        }
    }
    // A slip crossing of unequal arms built to the other hand lies turned about: its groups keep their
    // offsets, now counted from its joint 2 looking back into the crossing.
    if (slipOfUnequalArms && PieceBuilding::HandOf(part) != PieceBuilding::HandOf(piece) && piece.JointCount() > 2) {
        const TJunctionPoint &far = piece.Joints[2];
        const double heading = NormalizeAngle(far.Direction + 180);
        for (int32_t g = 0; g < piece.AccessoryGroupCount(); ++g) {
            const TRailAccessories &group = piece.GetAccessoryGroup(g);
            if (group.empty() || group.front().Points.empty())
                continue;
            const TCoord at = OffsetPoint(far.X, far.Y, group.front().Points[0].X, group.front().Points[0].Y, heading);
            piece.PlaceAccessoryGroup(g, false, at.X, at.Y);
        }
    }
}

// The chooser opens for the newest piece when it has groups to choose from and the main menu asks for
// it. Its answer comes back through AccessoriesChosen, once the window has closed.
void TPartInsertion::OfferAccessories(int32_t tag)
{
    // A chooser left unanswered belongs to an earlier piece.
    PendingAccessories = {};
    const int32_t index = Plan.RailCount() - 1;
    if (index < 0 || !InsertHost.AlwaysShowAccessories())
        return;
    const TRail &piece = Plan.ReadRail(index);
    const TAccessoryChooser chooser = BuildAccessoryChooser(piece);
    if (chooser.Items.empty())
        return;
    PendingAccessories = {&piece, index, tag};
    InsertHost.ShowAccessoryChooser(chooser);
}

void TPartInsertion::FollowPlan()
{
    const auto &pending = PendingAccessories;
    if (pending.Piece && (pending.Index < 0 || pending.Index >= Plan.RailCount() ||
                          &Plan.ReadRail(pending.Index) != pending.Piece))
        PendingAccessories = {};
}

TEditorResult TPartInsertion::AccessoriesChosen(bool accepted, const TAccessoryChooser &chooser)
{
    TEditorResult result;
    const auto pending = PendingAccessories;
    PendingAccessories = {};
    // Undo or a removal in the meantime leaves a different piece (or none) at the index.
    if (!pending.Piece || pending.Index < 0 || pending.Index >= Plan.RailCount() ||
        &Plan.ReadRail(pending.Index) != pending.Piece)
        return result;
    TAccessoryChooser applied = chooser;
    // The insertion's own undo step takes the choice, below.
    applied.Changed = false;
    if (!accepted)
        for (TAccessoryChoice &item : applied.Items)
            item.Checked = false;
    ApplyAccessoryChoices(Editor.GestureEdit(), pending.Index, applied);
    const auto setGroups = [&applied](TRail &piece, bool headOnly) {
        for (const TAccessoryChoice &item : applied.Items) {
            if (item.Group < 0 || item.Group >= piece.AccessoryGroupCount())
                continue;
            TRailAccessories &group = piece.GetAccessoryGroup(item.Group);
            for (size_t r = 0; r < group.size() && (!headOnly || r == 0); ++r)
                group[r].Enabled = uint8_t(item.Checked);
        }
    };
    // The part starts from this choice the next time it is inserted; a cancel leaves it alone.
    if (accepted && pending.Part >= 0 && pending.Part < int32_t(Library.LibraryParts.size()) &&
        Library.LibraryParts[size_t(pending.Part)])
        setGroups(*Library.LibraryParts[size_t(pending.Part)], true);
    if (LastInsertedPiece)
        setGroups(*LastInsertedPiece, false);
    // The insertion's step takes the choice; a flexible piece still being drawn keeps it in its drawing,
    // whose step holds it, and one drawn already keeps it without a step.
    if (!dynamic_cast<const TFlexRail *>(pending.Piece))
        Editor.CommitGesture(QStringLiteral("Insert"), true);
    else if (!Editor.State.FlexDrawing)
        Editor.KeepGesture();
    Host.UpdateEditCommands();
    result.Repaint = true;
    return result;
}

// ---- the direction chooser -------------------------------------------------------------------------

TEditorResult TPartInsertion::ChooserButtonClick(const QString &buttonName)
{
    if (!Chooser.Press(buttonName))
        return TEditorResult{};
    return InsertPartAtStartPoint(TInsertSender::ChooserButton, Chooser.Tag);
}

TEditorResult TPartInsertion::ChooserDeactivate()
{
    TEditorResult result;
    if (!Chooser.Visible)
        return result;
    Chooser.Deactivate(Plan);
    result.Repaint = true;
    return result;
}

void TPartInsertion::InsertTurntable(int partIndex, int positionCount)
{
    LastResult = InsertPartAtStartPoint(TInsertSender::TurntableItem, partIndex, positionCount);
}

// ---- a palette item dragged onto the plan ----------------------------------------------------------

TEditorResult TPartInsertion::DropLibraryItem(int32_t tag, int32_t x, int32_t y)
{
    TEditorResult result;
    // Trains on the plan take no parts.
    if (Editor.RunMode().On())
        return result;
    const TLibrary *library = Library.Current();
    const bool accessoryGroup = library && library->LibType == QChar(TLibraryType::Accessories);
    // The drop and the moves that follow it are one gesture: its edit begins before the item is added,
    // so that the release records the item as one undo step whether the pointer moved after the drop
    // or not.
    const bool gestureOpen = Editor.GestureEditOpen();
    Editor.GestureEdit().Touch(accessoryGroup ? TPlanPart::Figures | TPlanPart::Selection
                                              : TPlanPart::Pieces | TPlanPart::Selection);
    const TLibraryItemResult placed =
        PlaceDraggedLibraryItem(Plan, Library, tag, LibraryDropPoint(x, y, View.Zoom, View.OffsetX, View.OffsetY),
                                InsertHost.TrackColor());
    if (!placed.Done) {
        if (!gestureOpen)
            Editor.AbandonGesture();
        return result;
    }
    if (placed.FigureIndex >= 0)
        Plan.GetFigure(placed.FigureIndex)->ActivePoint = -1;
    DroppedTag = tag;
    return Editor.StartLibraryDrop(x, y, accessoryGroup, placed.StraightAdded);
}

bool TPartInsertion::LibraryPieceReleased()
{
    const int32_t tag = DroppedTag;
    DroppedTag = -1;
    if (Plan.RailCount() == 0)
        return false;
    LastInsertedPiece = Plan.ReadRail(Plan.RailCount() - 1).CreateCopy();
    OfferAccessories(tag);
    return AccessoryChoicePending();
}

// ---- repeat last piece -----------------------------------------------------------------------------

TEditorResult TPartInsertion::RepeatLastRail()
{
    TEditorResult result;
    if (Editor.IsBusy(0) || !LastInsertedPiece || Editor.RunMode().On())
        return result;
    if (Plan.CurrentFreePoint() == -1 && !Plan.PickFreeEnd(Editor.State.HeightTarget)) {
        result.Box = TCommandMessage{NoStartPointText(Plan), TMsgDlgType::mtInformation};
        return result;
    }
    const TRail &t = *LastInsertedPiece;
    TJunctionPoint j;
    Plan.GetCurrentFreePoint(j);
    bool link = true;
    if (const TRail *reference = ReferencePieceAt(j)) {
        const TLibrary *library = Library.Current();
        const double gauge = library ? LibraryTrackSystemOf(*library).Gauge : t.Metrics.Gauge;
        link = reference->Metrics.Gauge == gauge;
    }
    TRail *const owner = j.Owner;
    PieceBuilding::TChoice choice;
    choice.Hand = PieceBuilding::HandOf(t);
    choice.Anchor = PieceBuilding::AnchorOf(t);
    choice.ClearAccessories = false;
    // A turntable is never repeated.
    std::unique_ptr<TRail> piece =
        PieceBuilding::As<TTurntableRail>(t) ? nullptr : PieceBuilding::NewPiece(t, j, link, choice);
    if (piece) {
        Editor.GestureEdit().Touch(TPlanPart::Pieces);
        Plan.SetStartPointShown(0);
        const bool flexible = dynamic_cast<TFlexRail *>(piece.get()) != nullptr;
        if (!flexible)
            piece->SetStartJoint(t.StartJoint);
        FinishCommon(*piece, t);
        if (!PieceBuilding::As<TRailContainer>(t)) {
            for (const TRailAccessories &group : t.Accessories)
                for (size_t k = 0; k < group.size(); ++k) {
                    if (k == 0)
                        piece->AddAccessoryGroup(group[k], false);
                    else
                        piece->AppendAccessory(group[k], false);
                }
        }
        if (flexible) {
            StartFlexDrawing(std::move(piece), true, result);
        } else {
            PlaceWhole(std::move(piece), result);
            Editor.CommitGesture(QStringLiteral("Insert"));
        }
        if (owner)
            Plan.CheckIncompatiblePair(t, *owner);
        Host.UpdateEditCommands();
    }
    Plan.PairChecksOff = false;
    result.Repaint = true;
    return result;
}

// ---- start points ----------------------------------------------------------------------------------

TEditorResult TPartInsertion::NewStartPoint()
{
    TEditorResult result;
    TEditorState &state = Editor.State;
    if (state.AreaCursor == TEditorCursor::Cross) {
        state.AreaCursor = TEditorCursor::Default;
        result.Message = QString();
        return result;
    }
    Editor.RaiseMeasuringTape();
    state.AreaCursor = TEditorCursor::Cross;
    result.Message = Translate(QStringLiteral("$NewStartPoint"));
    return result;
}

TJunctionPoint TPartInsertion::ParallelPoint(const TJunctionPoint &base, double distance,
                                             const TParallelStartPoint &choice)
{
    const double d = Settings.UnitsMm ? distance : distance * UnitFactor;
    const double h = choice.RightSide ? base.Direction + 90 : base.Direction - 90;
    TJunctionPoint point = base;
    point.X = base.X + d * std::cos(h * M_PI / 180);
    point.Y = base.Y + d * std::sin(h * M_PI / 180);
    point.Direction = choice.Inverse ? NormalizeAngle(base.Direction - 180) : base.Direction;
    return point;
}

TJunctionPoint TPartInsertion::ParallelBase()
{
    TJunctionPoint joint;
    Plan.GetCurrentFreePoint(joint);
    if (joint.Owner)
        return joint;
    return Editor.State.HeightTarget;
}

TEditorResult TPartInsertion::ParallelStartPoint(bool accepted, const TParallelStartPoint &choice)
{
    TEditorResult result;
    const TJunctionPoint base = ParallelBase();
    if (!base.Owner)
        return result;
    const std::optional<double> distance =
        accepted ? TryStrToFloat(choice.DistanceText.trimmed()) : std::optional<double>();
    if (!distance || !std::isfinite(*distance) || *distance < 0) {
        // A start point in use goes; the position panel then tells the end that is current without it.
        if (Plan.StartPointShown()) {
            Plan.SetStartPointShown(0);
            Host.ShowFreePointInStatus();
            Host.UpdateEditCommands();
        }
        result.Repaint = true;
        return result;
    }
    const TJunctionPoint p = ParallelPoint(base, *distance, choice);
    SetFreePointFromScreen(Plan, View, (p.X + View.OffsetX) * View.Zoom, (p.Y + View.OffsetY) * View.Zoom,
                           p.Direction, Editor.State.BridgeTunnelMode);
    TJunctionPoint start = Plan.StartPoint();
    start.Z = base.Z;
    Plan.SetStartPoint(start);
    Editor.State.HeightTarget.Owner = nullptr;
    Host.ShowFreePointInStatus();
    Host.UpdateEditCommands();
    result.Repaint = true;
    return result;
}
