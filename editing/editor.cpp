/** @file editor.cpp The plan editor's presses, releases, double click, Esc, move mode and the drop of a
 *  moved selection onto a free end. The pointer moves are in editor_mouse_move.cpp. */
#include "editing/editor.h"

#include <cmath>

#include <QImage>

#include "editing/joint_snapping.h"
#include "editing/text_editing.h"
#include "figures/baseboard.h"
#include "figures/fig_polygon.h"
#include "figures/figure.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/figure_tools.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "platform/painter_canvas.h"
#include "simulation/train_running.h"
#include "track/flex_rail.h"

namespace EditorImpl {

// The read-out of a rubber figure right after its press: the figure's name and empty sizes.
QString EmptyFigureReadout(uint8_t tool)
{
    switch (tool) {
    case TFigureToolNo::Rectangle: return Translate(QStringLiteral("$Rectangle")) + QStringLiteral(" (A=0; B=0)");
    case TFigureToolNo::Circle: return Translate(QStringLiteral("$Circle")) + QStringLiteral(" (D=0)");
    case TFigureToolNo::HCylinder: return Translate(QStringLiteral("$HCylinder")) + QStringLiteral(" (L=0; D=0)");
    case TFigureToolNo::Ramp: return Translate(QStringLiteral("$Ramp")) + QStringLiteral(" (A=0; B=0)");
    default: return QString();
    }
}

bool IsRubberTool(uint8_t tool)
{
    return tool == TFigureToolNo::Rectangle || tool == TFigureToolNo::Circle || tool == TFigureToolNo::HCylinder ||
           tool == TFigureToolNo::Ramp;
}

} // namespace EditorImpl

TEditor::TEditor(TRailway &plan, TPlanView &view, TEditorHost &host, const TRunMode &mode)
    : PlanRef(plan), View(view), Host(host), Mode(mode), Figures(std::make_unique<TFigureCreation>(plan)),
      TextBox(std::make_unique<TTextEditing>(plan, view))
{
}

// An editor that goes while a gesture runs keeps what the gesture did, as before edits existed.
TEditor::~TEditor()
{
    if (!Gesture)
        return;
    try {
        Gesture->Keep();
    } catch (...) {
    }
}

TPlanEdit &TEditor::GestureEdit()
{
    if (!Gesture)
        Gesture = std::make_unique<TPlanEdit>(PlanRef);
    return *Gesture;
}

void TEditor::CommitGesture(const QString &caption, bool intoNewest)
{
    std::unique_ptr<TPlanEdit> edit = std::move(Gesture);
    if (!edit)
        edit = std::make_unique<TPlanEdit>(PlanRef);
    edit->Commit(caption, intoNewest);
}

void TEditor::KeepGesture()
{
    std::unique_ptr<TPlanEdit> edit = std::move(Gesture);
    if (edit)
        edit->Keep();
}

void TEditor::AbandonGesture()
{
    // Destroyed open, the edit puts the plan back.
    Gesture.reset();
}

TCoord TEditor::ToPlan(int32_t x, int32_t y) const
{
    return TCoord{View.ScreenToPlanX(x), View.ScreenToPlanY(y)};
}

QString TEditor::UnitCaption() const
{
    return Settings.UnitsMm ? QStringLiteral("mm") : QStringLiteral("in");
}

// A point's read-out in the display unit: "%.1f; %.1f" in millimetres, "%.2f; %.2f" in inches.
QString TEditor::PointText(double x, double y) const
{
    const QString f = Settings.UnitsMm ? QStringLiteral("%.1f") : QStringLiteral("%.2f");
    return FormatDelphi(f + QStringLiteral("; ") + f, {x / UnitFactor, y / UnitFactor});
}

// The background picture's read-out: the dialog's title, its shown size in the display unit and the share
// of its natural size.
QString TEditor::BackgroundReadout() const
{
    int32_t width = 0, height = 0;
    if (!Host.BackgroundPictureSize(width, height) || width <= 0)
        return QString();
    const TBackgroundRec &background = PlanRef.Background();
    const QString f = Settings.UnitsMm ? QStringLiteral("%.1f") : QStringLiteral("%.2f");
    return Host.BackgroundTitle() + QStringLiteral(": ") +
           FormatDelphi(f + QStringLiteral(" x ") + f + QStringLiteral(" (%.1f%%)"),
                        {background.Width / UnitFactor, background.Height / UnitFactor, background.Width / width * 100});
}

bool TEditor::IsBusy(int32_t flags) const
{
    if (State.StartPointPlacing || State.MeasuringTapeMode || State.PressPending || State.RubberBandSelect ||
        State.MoveMode || State.PanMode || State.VehicleDrag)
        return true;
    if (State.FlexDrawing && !(flags & TBusyFlags::IgnoreFlexDrawing))
        return true;
    return !(flags & TBusyFlags::IgnoreCursor) && State.ScreenCursor != TEditorCursor::Default;
}

// ---- move mode ------------------------------------------------------------------------------------

TEditorResult TEditor::StartMoveMode()
{
    TEditorResult result;
    State.MoveMode = true;
    State.HeightTarget.Owner = nullptr;
    const int32_t figure = PlanRef.SingleSelectedFigureIndex();
    if (figure >= 0 && PlanRef.SelectedRailCount() == 0)
        PlanRef.GetFigure(figure)->ActivePoint = -1;
    State.MainMenuEnabled = false;
    State.CancelText = Translate(QStringLiteral("$CancelMoveMenuMsg"));
    Host.EnableMainMenu(false, State.CancelText);
    Host.EnablePanels(false);
    Host.HideToolWindows();
    // The press point of a move without a press: displacements count from where the pointer is.
    State.PlanPressPoint = State.PlanMousePos;
    State.PrevDisplacement = TPoint{};
    DragPrepared = false;
    result.Repaint = true;
    return result;
}

TEditorResult TEditor::StartLibraryDrop(int32_t x, int32_t y, bool accessoryGroup)
{
    TEditorResult result;
    // The item lies under the pointer: displacements count from here.
    State.PlanMousePos = State.PlanPressPoint = TPoint{x, y};
    State.PrevDisplacement = TPoint{};
    State.SnapPairs.clear();
    State.MoveMode = true;
    State.LibraryDropPending = true;
    State.LibraryDropAccessory = accessoryGroup;
    State.HeightTarget.Owner = nullptr;
    State.MainMenuEnabled = false;
    State.CancelText = Translate(QStringLiteral("$CancelDragDropPlaceMenuMsg"));
    Host.EnableMainMenu(false, State.CancelText);
    Host.EnablePanels(false);
    Host.HideToolWindows();
    Host.UpdateInfoPanel();
    DragPrepared = false;
    result.Repaint = true;
    return result;
}

void TEditor::EndMoveMode()
{
    State.MainMenuEnabled = true;
    State.CancelText.clear();
    Host.EnableMainMenu(true, QString());
    Host.EnablePanels(true);
}

// ---- drawing a new baseboard outline -----------------------------------------------------------------

TEditorResult TEditor::StartBaseboardDrawing()
{
    TEditorResult result;
    Host.HideCtrlPointsPanel();
    if (State.AreaCursor == TEditorCursor::Cross || State.AreaCursor == TEditorCursor::IBeam)
        State.AreaCursor = TEditorCursor::Default;
    // The whole drawing is one edit: Esc puts the old outline back, the close makes it one undo step.
    TBaseboard &board = GestureEdit().Baseboard();
    if (board.PointCount() > 0)
        State.BaseboardBackup = board.GetPoints();
    State.BaseboardDrawing = true;
    board.Clear();
    State.BaseboardItemChecked = true;
    State.MainMenuEnabled = false;
    State.CancelText = Translate(QStringLiteral("$CancelBaseboardMenuMsg"));
    Host.EnableMainMenu(false, State.CancelText);
    Host.EnablePanels(false);
    Host.HideToolWindows();
    result.Message = Translate(QStringLiteral("$BaseboardStatus"));
    result.Repaint = true;
    return result;
}

// ---- stepping through snap pairs and free ends ----------------------------------------------------

void TEditor::ClampSnapPairIndex()
{
    const int32_t pairs = int32_t(State.SnapPairs.size() / 2);
    if (State.SnapPairIndex >= pairs)
        State.SnapPairIndex = pairs > 0 ? pairs - 1 : 0;
    if (State.SnapPairIndex < 0)
        State.SnapPairIndex = 0;
}

TEditorResult TEditor::StepSnapPair(int32_t step)
{
    TEditorResult result;
    result.Handled = true;
    if (!State.SnapPairs.empty()) {
        const int32_t pairs = int32_t(State.SnapPairs.size() / 2);
        State.SnapPairIndex += step;
        if (State.SnapPairIndex > pairs - 1)
            State.SnapPairIndex = 0;
        if (State.SnapPairIndex < 0)
            State.SnapPairIndex = pairs - 1;
        result.SelectionMoved = true;
        return result;
    }
    if (IsBusy(0)) {
        result.Handled = false;
        return result;
    }
    if (Mode.On()) {
        // The current end is one of the vehicles' free coupler ends; nothing else stays selected.
        if (!StockEditable()) {
            result.Handled = false;
            return result;
        }
        PlanRef.DeselectAll();
        Trains->Stock.DeselectAll();
        if (step > 0)
            Trains->Stock.NextPoint();
        else
            Trains->Stock.PrevPoint();
        Host.UpdateEditCommands();
        result.Repaint = true;
        return result;
    }
    if (step > 0)
        PlanRef.NextFreePoint();
    else
        PlanRef.PrevFreePoint();
    PlanRef.DeselectAll();
    Host.ShowFreePointInStatus();
    Host.UpdateEditCommands();
    result.Repaint = true;
    return result;
}

TEditorResult TEditor::EditNextFreePoint()
{
    return StepSnapPair(1);
}

TEditorResult TEditor::EditPrevFreePoint()
{
    return StepSnapPair(-1);
}

// ---- measuring tape -------------------------------------------------------------------------------

TEditorResult TEditor::SetMeasuringTape(bool on)
{
    TEditorResult result;
    State.MeasuringTapeOn = on;
    State.AreaCursor = on ? TEditorCursor::Measurer : TEditorCursor::Default;
    result.Message = on ? Translate(QStringLiteral("$RouletteHint")) : QString();
    return result;
}

void TEditor::SelectFigureTool(uint8_t tool)
{
    Figures->SelectTool(TFigureTool(tool));
}

uint8_t TEditor::FigureTool() const
{
    return uint8_t(Figures->Tool);
}

bool TEditor::FigureInProgress() const
{
    return Figures->InProgress;
}

// A drawing tool owns the window while it is chosen: the menu shows only its cancel item, the tool
// panels are disabled and the tool windows make way. Every way the tool ends goes through
// EndFigureTool, which gives all of it back.
void TEditor::BeginFigureTool(uint8_t tool)
{
    SelectFigureTool(tool);
    State.MainMenuEnabled = false;
    State.CancelText = Translate(QStringLiteral("$CancelFigureMenuMsg"));
    Host.EnableMainMenu(false, State.CancelText);
    Host.EnablePanels(false);
    Host.HideToolWindows();
}

void TEditor::EndFigureTool()
{
    Figures->Cancel();
    State.FigureVertexText.clear();
    EndMoveMode();
    Host.RestoreToolWindows();
}

// ---- mouse press ----------------------------------------------------------------------------------

TEditorResult TEditor::MouseDown(TMouseButton button, uint8_t shift, int32_t x, int32_t y)
{
    TEditorResult result;
    State.ContextMenuAutoPopup = false;
    if (State.ScreenCursor == TEditorCursor::HourGlass)
        return result;
    if (State.MoveMode) {
        // The release that follows drops the selection.
        EndMoveMode();
        return result;
    }
    if (State.SwallowNextPress) {
        State.SwallowNextPress = false;
        return result;
    }
    if (button == TMouseButton::Middle) {
        if (!State.MeasuringTapeMode) {
            State.PanMode = true;
            State.PanStartOffset = TPoint{View.OffsetX, View.OffsetY};
            State.PlanPressPoint = TPoint{x, y};
            State.ScreenCursor = TEditorCursor::SizeAll;
        }
        return result;
    }
    Host.HideCtrlPointsPanel();
    // Print pages take their presses themselves; with the power on a press acts on the run only.
    if (State.PrintPagesMode)
        return result;
    if (Mode.On() && Mode.PowerOn())
        return PowerPress(button, x, y);
    if (button == TMouseButton::Left && State.ScreenCursor == TEditorCursor::SizeNWSE) {
        State.BackgroundImageResize = true;
        result.Message = BackgroundReadout();
        result.Repaint = true;
        return result;
    }
    // A press beside the open text box finishes the text.
    if (State.TextEditing)
        return CommitText();

    State.FigurePointDrag = -1;
    State.LibraryDropPending = false;
    if (!State.FlexDrawing)
        result.Message = QString();
    const bool left = button == TMouseButton::Left;
    const bool arrow = State.ScreenCursor == TEditorCursor::Default;
    if (State.BaseboardDrawing && left && arrow)
        return BaseboardCornerPress(x, y);
    if (State.BaseboardDrawing && button == TMouseButton::Right)
        return CloseBaseboard();
    // A left press on another cursor while the outline is drawn does nothing.
    if (State.BaseboardDrawing)
        return result;
    const TCoord point = ToPlan(x, y);
    if (left && arrow && EditorImpl::IsRubberTool(FigureTool())) {
        Figures->Press(point, false);
        State.PlanPressPoint = State.MovingCorner = TPoint{x, y};
        result.Message = EditorImpl::EmptyFigureReadout(FigureTool());
        return result;
    }
    if (FigureTool() == TFigureToolNo::Polygon && ((left && arrow) || FigureInProgress()))
        return PolygonPress(left, x, y);
    if (left && State.MeasuringTapeOn) {
        State.MeasuringTapeMode = true;
        State.PlanPressPoint = State.MovingCorner = TPoint{x, y};
        State.DragRadius = 0;
        State.ScreenCursor = TEditorCursor::None;
        result.Message = QStringLiteral("0.0 ") + UnitCaption();
        return result;
    }
    State.SnapPairs.clear();
    State.SnapPairIndex = 0;
    if (!State.FlexDrawing && !State.ToolboxBaseboardEntry)
        State.ContextMenuAutoPopup = true;
    if (State.FlexDrawing || State.ToolboxBaseboardEntry || !left)
        return result;
    // With the power off the vehicles come before the pieces under them.
    if (State.AreaCursor == TEditorCursor::Default && StockEditable() && VehiclePress(shift, x, y, result))
        return result;
    switch (State.AreaCursor) {
    case TEditorCursor::Cross: return StartPointPress(x, y);
    case TEditorCursor::IBeam:
        State.AreaCursor = TEditorCursor::Default;
        return ShowTextBox(x, y);
    case TEditorCursor::Default: return SelectPress(shift, x, y);
    default: return result;
    }
}

TEditorResult TEditor::StartPointPress(int32_t x, int32_t y)
{
    TEditorResult result;
    SetFreePointFromScreen(PlanRef, View, x, y, 0, State.BridgeTunnelMode);
    State.AreaCursor = TEditorCursor::Default;
    State.StartPointPlacing = true;
    State.PlanPressPoint = State.MovingCorner = TPoint{x, y};
    State.AimEnd = TCoord{double(x) + 80, double(y)};
    State.DragRadius = 0;
    Host.ShowFreePointInStatus();
    result.Message = QStringLiteral("0°");
    result.Repaint = true;
    return result;
}

// A left press while the outline is drawn fixes the floating corner where it is and adds a new floating
// corner at the press (whole plan mm).
TEditorResult TEditor::BaseboardCornerPress(int32_t x, int32_t y)
{
    TEditorResult result;
    TBaseboard &board = GestureEdit().Baseboard();
    if (State.BaseboardItemChecked) {
        board.Clear();
        State.BaseboardItemChecked = false;
    }
    State.PlanPressPoint = TPoint{x, y};
    const TPoint corner{DRound(View.ScreenToPlanX(x)), DRound(View.ScreenToPlanY(y))};
    if (board.PointCount() == 0)
        board.AddPoint(corner);
    board.AddPoint(corner);
    const QString f = Settings.UnitsMm ? QStringLiteral("%.0f ") : QStringLiteral("%.1f ");
    const QString unit = UnitCaption();
    const TPoint last = board.GetPoint(board.PointCount() - 1);
    QString caption = Host.BaseboardCaption().trimmed();
    if (caption.endsWith(QLatin1Char(':')))
        caption.chop(1);
    State.BaseboardCornerText =
        caption + FormatDelphi(QStringLiteral(" P%d: X = ") + f + unit + QStringLiteral(", Y = ") + f + unit,
                               {int64_t(board.PointCount() - 1), last.X / UnitFactor, last.Y / UnitFactor});
    result.Message = State.BaseboardCornerText;
    result.Repaint = true;
    return result;
}

// A right press closes the outline where the floating corner is, unless it has too few corners or would
// cross itself; drawing then goes on.
TEditorResult TEditor::CloseBaseboard()
{
    TEditorResult result;
    const TBaseboard &board = std::as_const(PlanRef).Baseboard();
    auto warning = [](const char *key) {
        QString text = Translate(QString::fromLatin1(key));
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text;
    };
    if (board.PointCount() < 3 || State.ScreenCursor != TEditorCursor::Default) {
        result.Message = warning(State.ScreenCursor != TEditorCursor::Default ? "$wCannotCloseBBshape"
                                                                              : "$wNotEnoughBBpoints");
        return result;
    }
    if (board.IsSelfIntersecting(false)) {
        State.ScreenCursor = TEditorCursor::No;
        result.Message = warning("$wCannotCloseBBshape");
        return result;
    }
    State.BaseboardDrawing = false;
    State.BaseboardBackup.clear();
    GestureEdit().Baseboard().NormalizeOrientation();
    CommitGesture(QStringLiteral("Baseboard"));
    EndMoveMode();
    Host.RestoreToolWindows();
    Host.UpdateEditCommands();
    result.Message = QString();
    result.Repaint = true;
    return result;
}

void TEditor::ShowFigureHandles()
{
    PlanRef.ShowPointsOfSelectedFigure(State.HeightTarget);
}

// The select press. The hit tests come before the selection is cleared: a press on a piece or figure
// that is already selected keeps the selection, so that the whole selection can be dragged.
TEditorResult TEditor::SelectPress(uint8_t shift, int32_t x, int32_t y)
{
    TEditorResult result;
    const bool withShift = shift & TShift::Shift, withAlt = shift & TShift::Alt, withCtrl = shift & TShift::Ctrl;
    State.FigurePointDrag = -1;
    State.AccessoryDrag = TAccessoryDrag{};
    State.LastHeightEdit = TLastHeightEdit{};

    // A handle of the one selected figure.
    const int32_t figure = PlanRef.ShowPointsOfSelectedFigure(State.HeightTarget);
    if (figure >= 0) {
        const int32_t handle = PlanRef.FigureHandleAt(View, figure, x, y, 4);
        if (handle >= 0) {
            TFigure *f = PlanRef.GetFigure(figure);
            f->ActivePoint = handle;
            State.FigurePointDrag = figure;
            State.HandleAtGrab = f->GetPoint(handle);
            result.PointText = PointText(State.HandleAtGrab.X, State.HandleAtGrab.Y);
            Host.ShowFigureInfo(figure);
            Host.ShowCtrlPointsPanel(State.HandleAtGrab);
            result.Repaint = true;
            return result;
        }
    }
    const TBaseboard &board = std::as_const(PlanRef).Baseboard();
    if (board.Selected) {
        const int32_t corner = board.PointAtScreen(View, x, y, 4);
        PlanRef.SelectBaseboardCorner(corner);
        if (corner >= 0) {
            State.CornerAtGrab = board.GetPoint(corner);
            State.BaseboardPointDrag = true;
            Host.ShowCtrlPointsPanel(TCoord{double(State.CornerAtGrab.X), double(State.CornerAtGrab.Y)});
            result.PointText = PointText(State.CornerAtGrab.X, State.CornerAtGrab.Y);
            result.Repaint = true;
            return result;
        }
    }

    State.PressPending = true;
    State.PrevDisplacement = TPoint{};
    State.PlanPressPoint = TPoint{x, y};
    State.RunGradients[0] = State.RunGradients[1] = 0;
    // With the track heights shown, a press on a joint's height label picks that joint for editing.
    State.HeightTarget.Owner = nullptr;
    if (State.ShowTrackHeights) {
        QImage measure(1, 1, QImage::Format_RGB32);
        TPainterCanvas canvas(&measure);
        PlanRef.JointHeightLabelAt(canvas, View, x, y, State.HeightTarget);
    }
    if (State.HeightTarget.Owner) {
        PlanRef.SelectBaseboard(false);
        const QString f = Settings.UnitsMm ? QStringLiteral("%.1f") : QStringLiteral("%.2f");
        result.PointText = FormatDelphi(f + QStringLiteral("; ") + f + QStringLiteral("; %.1f°"),
                                        {State.HeightTarget.X / UnitFactor, State.HeightTarget.Y / UnitFactor,
                                         State.HeightTarget.Direction});
        result.Message = Translate(QStringLiteral("$SetHeight"));
        result.Repaint = true;
        return result;
    }

    const bool plain = !withShift && !withCtrl && !withAlt;
    const int32_t freeEnd = Mode.On() ? -1 : PlanRef.FreeEndAt(View, x, y);
    if (freeEnd >= 0) {
        PlanRef.DeselectAll();
        PlanRef.SetCurrentFreePointIndex(freeEnd);
        Host.ShowFreePointInStatus();
        result.Repaint = true;
        return result;
    }
    int32_t group = -1;
    const int32_t rail = PlanRef.RailAt(View, x, y, group);
    if (rail < 0) {
        const int32_t hit = Mode.On() ? -1 : PlanRef.FigureAt(View, x, y);
        if (hit < 0) {
            State.PressPending = false;
            // In the train-running mode a Shift press starts a rubber band that adds vehicles.
            if (withShift && !StockEditable())
                return result;
            if (!withShift)
                PlanRef.DeselectAll();
            if (StockEditable()) {
                State.RubberBandSelect = true;
                State.MovingCorner = State.PlanPressPoint;
            } else if (!Mode.On()) {
                if (board.EdgeAtScreen(View, x, y, 5) >= 0) {
                    PlanRef.SelectBaseboard(true);
                    PlanRef.ShowBaseboardCorners(true);
                    PlanRef.SetCurrentFreePointIndex(-1);
                    if (withCtrl) {
                        State.MoveMode = true;
                        DragPrepared = false;
                    }
                } else {
                    State.RubberBandSelect = true;
                    State.MovingCorner = State.PlanPressPoint;
                }
            }
            result.Repaint = true;
            return result;
        }
        const bool selected = PlanRef.ReadFigure(hit).Selected;
        if (selected && !withShift) {
            State.PressPending = false;
            if (withCtrl) {
                State.MoveMode = true;
                DragPrepared = false;
            }
            ShowFigureHandles();
            result.Repaint = true;
            return result;
        }
        if (plain)
            PlanRef.DeselectAll();
        if (selected) {
            PlanRef.SetFigureSelected(hit, false);
            if (State.LastClickedFigure == &PlanRef.ReadFigure(hit))
                State.LastClickedFigure = nullptr;
        } else {
            PlanRef.SetFigureSelected(hit, true);
            State.LastClickedFigure = &PlanRef.ReadFigure(hit);
        }
        ShowFigureHandles();
        PlanRef.SetCurrentFreePointIndex(-1);
        Host.UpdateInfoPanel();
        const int32_t single = PlanRef.SingleSelectedFigureIndex();
        if (single >= 0 && PlanRef.SelectedRailCount() == 0)
            Host.ShowFigureInfo(single);
        result.Repaint = true;
        return result;
    }

    const bool selected = PlanRef.ReadRail(rail).Selected;
    if (selected && withShift) {
        // Marking one accessory group of a selected piece belongs to the accessories; the piece is
        // taken out of the selection.
        PlanRef.SetRailSelected(rail, false);
    } else if (selected && withAlt) {
        PlanRef.DeselectAll();
        PlanRef.SetRailSelected(rail, true);
    } else if (selected) {
        State.PressPending = false;
        State.MoveMode = true;
        DragPrepared = false;
        if (PlanRef.SelectedRailCount() == 1)
            Host.UpdateInfoPanel();
        ShowFigureHandles();
        result.Repaint = true;
        return result;
    } else {
        if (plain || withAlt || Mode.On())
            PlanRef.DeselectAll();
        PlanRef.SetRailSelected(rail, true);
    }
    ShowFigureHandles();
    PlanRef.SetCurrentFreePointIndex(-1);
    Host.ShowWheelsetInfo();
    result.Repaint = true;
    return result;
}

// ---- the drop -------------------------------------------------------------------------------------

// Moves and turns the selection so that the moving end of the chosen pair meets the stationary end face
// to face at its height. @return whether an undo step was pushed
bool TEditor::DropSelection()
{
    ClampSnapPairIndex();
    if (State.SnapPairs.size() > 2) {
        const size_t k = size_t(State.SnapPairIndex) * 2;
        State.SnapPairs[0] = State.SnapPairs[k];
        State.SnapPairs[1] = State.SnapPairs[k + 1];
        State.SnapPairs.resize(2);
    }
    const TJunctionPoint s = State.SnapPairs[0];
    TJunctionPoint m = State.SnapPairs[1];
    const int32_t moving = PlanRef.IndexOfJointOwner(m);
    if (moving < 0)
        return false;
    if (!s.Owner) {
        PlanRef.SetStartPointShown(0);
    } else {
        for (int32_t i = 0; i < PlanRef.RailCount(); ++i)
            if (PlanRef.ReadRail(i).Selected)
                PlanRef.GetRail(i)->SetAllHeights(s.Z);
        m.Z = s.Z;
    }
    const float dX = float(s.X - m.X), dY = float(s.Y - m.Y);
    const float dA = float(s.Direction - m.Direction);
    TRail *piece = PlanRef.GetRail(moving);
    const int32_t joint = piece->FindMatchingJoint(m, true, PlanRef.JoinLimits());
    if (joint >= 0)
        piece->ChangeStartJoint(joint);
    // The start point has no height of its own: a piece dropped onto it keeps its heights.
    const THeights heights = piece->GetHeights();
    piece->PlaceAt(s);
    if (!s.Owner)
        piece->SetHeights(heights);
    // The rest of the selection keeps its place relative to the moving piece.
    const TCoord centre{s.X, s.Y};
    for (int32_t i = 0; i < PlanRef.RailCount(); ++i) {
        if (i == moving || !PlanRef.ReadRail(i).Selected)
            continue;
        TRail *other = PlanRef.GetRail(i);
        other->ChangeStartJoint(0);
        other->MoveBy(dX, dY);
        other->RotateAround(centre, dA + 180);
    }
    for (int32_t i = 0; i < PlanRef.FigureCount(); ++i) {
        if (!PlanRef.ReadFigure(i).Selected)
            continue;
        TFigure *f = PlanRef.GetFigure(i);
        f->Move(dX, dY);
        f->RotateAround(centre, dA + 180);
    }
    if (State.LibraryDropPending)
        return false;
    CommitGesture(QStringLiteral("Move"));
    return true;
}

// ---- mouse release --------------------------------------------------------------------------------

TEditorResult TEditor::MouseUp(TMouseButton button, uint8_t shift, int32_t x, int32_t y)
{
    TEditorResult result;
    if (State.ScreenCursor == TEditorCursor::HourGlass)
        return result;
    bool undoDone = false;
    if (State.VehicleDrag && button == TMouseButton::Left) {
        if (StockEditable()) {
            DropVehicles(result);
        } else {
            // The power went on (or the mode closed) during the drag: the run owns the trains now.
            State.VehicleDrag = false;
            if (Trains)
                Trains->Stock.GrabbedVehicle = nullptr;
        }
    }
    if (State.RubberBandSelect) {
        if (StockEditable()) {
            SelectVehiclesInBand(shift, x, y);
        } else if (!Mode.On()) {
            PlanRef.SelectInRectangle(View, State.PlanPressPoint.X, State.PlanPressPoint.Y, x, y,
                                      shift & TShift::Shift, State.HeightTarget);
            if (PlanRef.SelectedRailCount() > 0 || PlanRef.SelectedFigureCount() > 0)
                PlanRef.SetCurrentFreePointIndex(-1);
            Host.ShowWheelsetInfo();
            const int32_t single = PlanRef.SingleSelectedFigureIndex();
            if (single >= 0 && PlanRef.SelectedRailCount() == 0)
                Host.ShowFigureInfo(single);
        }
        result.Repaint = true;
    }
    if (State.MeasuringTapeMode) {
        State.DragRadius = 0;
        result.Repaint = true;
    }
    if (State.StartPointPlacing) {
        const double dx = x - State.PlanPressPoint.X, dy = y - State.PlanPressPoint.Y;
        if (dx != 0 || dy != 0) {
            double a = std::acos(dx / std::sqrt(dx * dx + dy * dy)) * 180.0 / M_PI;
            if (dy < 0)
                a = -a;
            SetFreePointFromScreen(PlanRef, View, State.PlanPressPoint.X, State.PlanPressPoint.Y, NormalizeAngle(a),
                                   State.BridgeTunnelMode);
        }
        State.DragRadius = 0;
        PlanRef.DeselectAll();
        Host.ShowFreePointInStatus();
        result.Message = QString();
        result.Repaint = true;
    }
    // Flex drawing fixes its sections on its own releases; its snap pairs are its join candidates.
    bool flexRelease = false;
    if (State.FlexDrawing) {
        if (!FlexRelease(button, result))
            return result;
        flexRelease = true;
    }
    // In train-running mode the pairs are coupler contacts, which the simulation couples.
    if (!flexRelease && !State.SnapPairs.empty() && !State.PanMode && !Mode.On()) {
        undoDone = DropSelection();
        result.Repaint = true;
    }
    if (State.MoveMode)
        Host.RestoreToolWindows();
    if (State.LibraryDropPending && button == TMouseButton::Left) {
        // A part dropped from the palette was added without an undo step: the move's step below records
        // it, or the flex drawing's own step when a flexible piece goes on being drawn.
        State.LibraryDropPending = false;
        const int32_t newest = PlanRef.RailCount() - 1;
        auto *flex = State.LibraryDropAccessory || newest < 0
                         ? nullptr
                         : dynamic_cast<TFlexRail *>(PlanRef.GetRail(newest));
        if (flex) {
            // The straight it was dropped as is taken back: the drawing starts at its start joint.
            flex->SetFinished(false);
            flex->RemoveLastSection();
            const TEditorResult drawing = BeginFlexDrawing();
            result.Message = drawing.Message;
            result.Repaint = true;
            undoDone = true;
        } else {
            EndMoveMode();
        }
        if (!State.LibraryDropAccessory && LibraryPieceReleased && LibraryPieceReleased())
            State.SnapPairs.clear();
    }
    if (State.MoveMode && !Mode.On()) {
        PlanRef.ReconnectAll(true);
        PlanRef.SetCurrentFreePointIndex(-1);
        if (!undoDone)
            CommitGesture(QStringLiteral("Move"));
        result.Repaint = true;
    }
    if (State.BaseboardPointDrag) {
        const TBaseboard &board = std::as_const(PlanRef).Baseboard();
        const int32_t corner = board.SelectedPoint;
        if (corner >= 0 && corner < board.PointCount()) {
            if (State.ScreenCursor == TEditorCursor::No) {
                // A crossing outline is refused: the drag's edit puts the corner back.
                AbandonGesture();
                PlanRef.SelectBaseboardCorner(corner);
                result.PointText = PointText(State.CornerAtGrab.X, State.CornerAtGrab.Y);
            } else if (!(board.GetPoint(corner) == State.CornerAtGrab)) {
                GestureEdit().Baseboard().NormalizeOrientation();
                CommitGesture(QStringLiteral("Move corner"));
            } else {
                KeepGesture();
            }
            // The control-point panel shows the corner where it settled, as a typed entry leaves it.
            const int32_t settled = board.SelectedPoint;
            if (settled >= 0 && settled < board.PointCount())
                Host.ShowCtrlPointsPanel(TCoord{double(board.GetPoint(settled).X), double(board.GetPoint(settled).Y)});
        }
        result.Repaint = true;
    }
    if (State.FigurePointDrag >= 0 && State.FigurePointDrag < PlanRef.FigureCount()) {
        const TFigure &f = PlanRef.ReadFigure(State.FigurePointDrag);
        if (f.ActivePoint >= 0) {
            const TCoord now = f.GetPoint(f.ActivePoint);
            if (State.ScreenCursor == TEditorCursor::No) {
                // A crossing outline is refused: the point goes back where it was grabbed (the figure
                // keeps its active point), and the drag records no step.
                GestureEdit().Figure(State.FigurePointDrag)->SetPoint(f.ActivePoint, State.HandleAtGrab);
                KeepGesture();
                result.Repaint = true;
            } else {
                if (!(now == State.HandleAtGrab)) {
                    if (auto *polygon = dynamic_cast<TFigPolygon *>(GestureEdit().Figure(State.FigurePointDrag)))
                        polygon->NormalizeOrientation();
                    CommitGesture(QStringLiteral("Move point"));
                    result.Repaint = true;
                } else {
                    KeepGesture();
                }
                const TFigure &dropped = PlanRef.ReadFigure(State.FigurePointDrag);
                Host.ShowCtrlPointsPanel(dropped.GetPoint(dropped.ActivePoint));
            }
        }
    }
    if (FigureInProgress() && EditorImpl::IsRubberTool(FigureTool())) {
        const TFigureToolResult r = Figures->Release(ToPlan(x, y));
        FinishNewFigure(r.NewFigure);
        EndFigureTool();
        result.Message = QString();
        result.Repaint = true;
    }
    if (State.BackgroundImageResize) {
        CommitGesture(QStringLiteral("Background size"));
        result.Repaint = true;
    }
    // A gesture that goes on after the release (the outline or a flexible piece being drawn) keeps its
    // edit; any other keeps what it did without a step, as the rolling stock's moves do.
    if (Gesture && !State.FlexDrawing && !State.BaseboardDrawing && !State.ToolboxBaseboardEntry)
        KeepGesture();
    if (!State.FlexDrawing)
        State.SnapPairs.clear();
    State.StartPointPlacing = State.MeasuringTapeMode = State.RubberBandSelect = State.PressPending = false;
    State.MoveMode = State.BaseboardPointDrag = State.PanMode = State.BackgroundImageResize = false;
    State.FigurePointDrag = -1;
    State.ScreenCursor = TEditorCursor::Default;
    DragPrepared = false;
    Host.UpdateEditCommands();
    return result;
}

// ---- double click ---------------------------------------------------------------------------------

TEditorResult TEditor::DblClick(uint8_t shift)
{
    TEditorResult result;
    State.SwallowNextPress = true;
    if (State.ScreenCursor == TEditorCursor::SizeNWSE) {
        int32_t w = 0, h = 0;
        if (Host.BackgroundPictureSize(w, h)) {
            // The picture's own size joins the step of the resize the double click's press ended.
            GestureEdit().Touch(TPlanPart::Background);
            TBackgroundRec background = PlanRef.Background();
            background.Width = w;
            background.Height = h;
            PlanRef.SetBackground(background);
            CommitGesture(QStringLiteral("Background size"), true);
            result.Message = BackgroundReadout();
            result.Repaint = true;
        }
        return result;
    }
    if (Mode.On()) {
        if (Mode.PowerOn())
            State.SwallowNextPress = false;
        return result;
    }
    // A single selected text label is edited in place; a Shift double click selects the same parts, a
    // plain one the track section.
    const int32_t single = PlanRef.SingleSelectedFigureIndex();
    if (single >= 0 && PlanRef.ReadFigure(single).FigureClass() == TFigureClass::Text2D)
        return EditText();
    if (shift & TShift::Shift) {
        const TRail *first = nullptr;
        for (int32_t i = 0; i < PlanRef.RailCount() && !first; ++i)
            if (PlanRef.ReadRail(i).Selected)
                first = &PlanRef.ReadRail(i);
        PlanRef.DeselectAll();
        if (first)
            PlanRef.SelectSameParts(first);
        result.Repaint = true;
    } else {
        Host.SelectTrackSection();
        result.Repaint = true;
    }
    return result;
}

// ---- Esc ------------------------------------------------------------------------------------------

TEditorResult TEditor::Escape()
{
    TEditorResult result;
    if (State.ScreenCursor == TEditorCursor::HourGlass)
        return result;
    State.AreaCursor = TEditorCursor::Default;
    if (State.MeasuringTapeOn) {
        result = SetMeasuringTape(false);
        result.Handled = true;
    }
    Host.RestoreToolWindows();
    if (!result.Handled && State.VehicleDrag) {
        // The dragged vehicles go back where they stood at the grab; the release then does nothing.
        State.VehicleDrag = false;
        if (Trains)
            PutVehiclesBack();
        State.SnapPairs.clear();
        State.ScreenCursor = TEditorCursor::Default;
        result.Repaint = result.Handled = true;
    }
    // The running simulation ends by its own Esc step here.
    if (!result.Handled && State.FlexDrawing)
        result = CancelFlexDrawing();
    if (!result.Handled && State.MoveMode) {
        State.MoveMode = false;
        State.SnapPairs.clear();
        // The selection stays where the pointer put it, without a step.
        KeepGesture();
        if (State.LibraryDropPending) {
            State.LibraryDropPending = false;
            TPlanEdit drop(PlanRef);
            PlanRef.DeleteSelection();
            drop.Keep();
        }
        EndMoveMode();
        DragPrepared = false;
        result.Repaint = result.Handled = true;
    }
    if (!result.Handled && (State.BaseboardDrawing || State.ToolboxBaseboardEntry)) {
        State.ScreenCursor = TEditorCursor::Default;
        State.BaseboardDrawing = State.ToolboxBaseboardEntry = false;
        // The drawing's edit puts the outline back as it was and records no step, so the user's last
        // edit stays the newest step.
        AbandonGesture();
        State.BaseboardBackup.clear();
        EndMoveMode();
        State.BaseboardItemChecked = false;
        result.Message = QString();
        Host.UpdateEditCommands();
        result.Repaint = result.Handled = true;
    }
    if (!result.Handled && FigureTool() != TFigureToolNo::Cursor) {
        State.ScreenCursor = TEditorCursor::Default;
        EndFigureTool();
        Host.UpdateEditCommands();
        result.Message = QString();
        result.Repaint = result.Handled = true;
    }
    if (!result.Handled && State.HeightTarget.Owner) {
        State.HeightTarget.Owner = nullptr;
        result.Repaint = result.Handled = true;
    }
    if (!result.Handled && State.TextEditing) {
        const TEditorResult closed = CancelText();
        result.Repaint = result.Handled = true;
        if (closed.Message)
            result.Message = closed.Message;
    }
    if (!result.Handled && State.BaseboardPointDrag) {
        State.BaseboardPointDrag = false;
        // The drag's edit puts the corner back where it was grabbed.
        AbandonGesture();
        PlanRef.SelectBaseboardCorner(-1);
        result.Message = QString();
        result.Repaint = result.Handled = true;
    }
    if (!result.Handled && State.FigurePointDrag >= 0) {
        // The point goes back where it was grabbed (the figure keeps its active point); no step.
        if (State.FigurePointDrag < PlanRef.FigureCount()) {
            TFigure *f = GestureEdit().Figure(State.FigurePointDrag);
            if (f->ActivePoint >= 0)
                f->SetPoint(f->ActivePoint, State.HandleAtGrab);
        }
        KeepGesture();
        State.FigurePointDrag = -1;
        result.Message = QString();
        result.Repaint = result.Handled = true;
    }
    if (!result.Handled) {
        PlanRef.DeselectAll();
        Host.HideCtrlPointsPanel();
        State.RubberBandSelect = false;
        result.Message = QString();
        result.Repaint = true;
    }
    return result;
}
