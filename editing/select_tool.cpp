/** @file select_tool.cpp The select tool at the bottom of the editor's tool stack: presses that select
 *  pieces, figures and the baseboard, pick a joint's height label, grab a figure handle or a baseboard
 *  corner, start the rubber band, the measuring tape or a start point; the drag of the selection with its
 *  snap search and the drop onto a free end; the double click and the Esc chain. */
#include "editing/select_tool.h"

#include <cmath>

#include <QImage>

#include "editing/editor.h"
#include "editing/insert_tool.h"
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

double PointerAngle(double dx, double dy)
{
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r == 0)
        return 0;
    double a = std::acos(dx / r) * 180.0 / M_PI;
    return dy < 0 ? -a : a;
}

TSelectTool::TSelectTool(TEditor &editor) : TEditorTool(editor) {}


// The press checks every tool shares: a press on the background picture's grip resizes it, a press
// beside the open text box finishes the text; otherwise the handle and drop states of the last gesture go.
bool TSelectTool::SharedPress(TMouseButton button, TEditorResult &result)
{
    if (button == TMouseButton::Left && State.ScreenCursor == TEditorCursor::SizeNWSE) {
        State.BackgroundImageResize = true;
        result.Message = Editor.BackgroundReadout();
        result.Repaint = true;
        return true;
    }
    if (State.TextEditing) {
        result = Editor.CommitText();
        return true;
    }
    FigurePointDrag = -1;
    // A press ends a palette item's drop that a release of another button left open.
    if (TInsertTool *drop = Editor.FindTool<TInsertTool>())
        drop->Floating = false;
    if (!State.FlexDrawing)
        result.Message = QString();
    return false;
}

TEditorResult TSelectTool::Press(TMouseButton button, uint8_t shift, int32_t x, int32_t y)
{
    TEditorResult result;
    if (SharedPress(button, result))
        return result;
    const bool left = button == TMouseButton::Left;
    if (left && State.MeasuringTapeOn) {
        State.MeasuringTapeMode = true;
        State.PlanPressPoint = State.MovingCorner = TPoint{x, y};
        State.DragRadius = 0;
        State.ScreenCursor = TEditorCursor::None;
        result.Message = QStringLiteral("0.0 ") + Editor.UnitCaption();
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
        return Editor.ShowTextBox(x, y);
    case TEditorCursor::Default: return SelectPress(shift, x, y);
    default: return result;
    }
}

TEditorResult TSelectTool::StartPointPress(int32_t x, int32_t y)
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

// The select press. The hit tests come before the selection is cleared: a press on a piece or figure
// that is already selected keeps the selection, so that the whole selection can be dragged.
TEditorResult TSelectTool::SelectPress(uint8_t shift, int32_t x, int32_t y)
{
    TEditorResult result;
    const bool withShift = shift & TShift::Shift, withAlt = shift & TShift::Alt, withCtrl = shift & TShift::Ctrl;
    FigurePointDrag = -1;
    AccessoryDrag = TAccessoryDrag{};
    State.LastHeightEdit = TLastHeightEdit{};

    // A handle of the one selected figure.
    const int32_t figure = PlanRef.ShowPointsOfSelectedFigure(State.HeightTarget);
    if (figure >= 0) {
        const int32_t handle = PlanRef.FigureHandleAt(View, figure, x, y, 4);
        if (handle >= 0) {
            TFigure *f = PlanRef.GetFigure(figure);
            f->ActivePoint = handle;
            FigurePointDrag = figure;
            HandleAtGrab = f->GetPoint(handle);
            result.PointText = Editor.PointText(HandleAtGrab.X, HandleAtGrab.Y);
            Host.ShowFigureInfo(figure);
            Host.ShowCtrlPointsPanel(HandleAtGrab);
            result.Repaint = true;
            return result;
        }
    }
    const TBaseboard &board = std::as_const(PlanRef).Baseboard();
    if (board.Selected) {
        const int32_t corner = board.PointAtScreen(View, x, y, 4);
        PlanRef.SelectBaseboardCorner(corner);
        if (corner >= 0) {
            CornerAtGrab = board.GetPoint(corner);
            BaseboardPointDrag = true;
            Host.ShowCtrlPointsPanel(TCoord{double(CornerAtGrab.X), double(CornerAtGrab.Y)});
            result.PointText = Editor.PointText(CornerAtGrab.X, CornerAtGrab.Y);
            result.Repaint = true;
            return result;
        }
    }

    PressPending = true;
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
            PressPending = false;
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
            PressPending = false;
            if (withCtrl) {
                State.MoveMode = true;
                DragPrepared = false;
            }
            Editor.ShowFigureHandles();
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
        Editor.ShowFigureHandles();
        PlanRef.SetCurrentFreePointIndex(-1);
        const int32_t single = PlanRef.SingleSelectedFigureIndex();
        if (single >= 0 && PlanRef.SelectedRailCount() == 0)
            Host.ShowFigureInfo(single);
        result.Repaint = true;
        return result;
    }

    const bool selected = PlanRef.ReadRail(rail).Selected;
    if (selected && withShift) {
        // Shift on an accessory group of a selected piece marks that group on its own (for deleting it
        // alone); elsewhere on the piece Shift takes the piece out of the selection.
        if (!PlanRef.PickAccessoryGroup(rail, group))
            PlanRef.SetRailSelected(rail, false);
    } else if (selected && withAlt) {
        PlanRef.DeselectAll();
        PlanRef.SetRailSelected(rail, true);
    } else if (selected) {
        PressPending = false;
        State.MoveMode = true;
        DragPrepared = false;
        Editor.ShowFigureHandles();
        StartAccessoryDrag(rail, group, x, y);
        result.Repaint = true;
        return result;
    } else {
        if (plain || withAlt || Mode.On())
            PlanRef.DeselectAll();
        PlanRef.SetRailSelected(rail, true);
    }
    Editor.ShowFigureHandles();
    PlanRef.SetCurrentFreePointIndex(-1);
    Host.ShowWheelsetInfo();
    result.Repaint = true;
    return result;
}

// A press on a movable accessory group of a selected piece drags that group along its piece instead of
// the selection: the piece alone stays selected with the group marked, and the grab offset keeps the
// group's first point where it was relative to the pointer.
void TSelectTool::StartAccessoryDrag(int32_t rail, int32_t group, int32_t x, int32_t y)
{
    const TRail &piece = PlanRef.ReadRail(rail);
    if (group < 0 || group >= piece.AccessoryGroupCount() || piece.Joints.empty())
        return;
    const TRailAccessories &records = piece.GetAccessoryGroup(group);
    if (records.empty() || !records[0].Movable || records[0].Points.empty())
        return;
    const int32_t startJoint = piece.StartJoint >= 0 && piece.StartJoint < piece.JointCount() ? piece.StartJoint : 0;
    const TJunctionPoint &start = piece.Joints[size_t(startJoint)];
    const TCoord at = OffsetPoint(start.X, start.Y, records[0].Points[0].X, records[0].Points[0].Y,
                                  NormalizeAngle(records[0].Rotation + start.Direction - 180));
    PlanRef.DeselectAll();
    PlanRef.SetRailSelected(rail, true);
    TRail *held = Editor.GestureEdit().Rail(rail);
    held->GetAccessoryGroup(group)[0].Picked = 1;
    AccessoryDrag = TAccessoryDrag{held, group, TCoord{View.ScreenToPlanX(x) - at.X, View.ScreenToPlanY(y) - at.Y}, true};
}

// ---- the drop -------------------------------------------------------------------------------------

// Moves and turns the selection so that the moving end of the chosen pair meets the stationary end face
// to face at its height. @return false when the moving end's piece is gone
bool TSelectTool::PlaceOnSnapPair()
{
    Editor.ClampSnapPairIndex();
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
    return true;
}

// The drop of a dragged selection onto the chosen pair, as one undo step. @return whether a step was pushed
bool TSelectTool::DropSelection()
{
    if (!PlaceOnSnapPair())
        return false;
    Editor.CommitGesture(QStringLiteral("Move"));
    return true;
}

// ---- mouse release --------------------------------------------------------------------------------

TEditorResult TSelectTool::Release(TMouseButton button, uint8_t shift, int32_t x, int32_t y)
{
    TEditorResult result;
    bool undoDone = false;
    if (button == TMouseButton::Left)
        ReleaseVehicles(result);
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
    // In train-running mode the pairs are coupler contacts, which the simulation couples.
    if (!State.SnapPairs.empty() && !State.PanMode && !Mode.On()) {
        undoDone = DropSelection();
        result.Repaint = true;
    }
    if (State.MoveMode)
        Host.RestoreToolWindows();
    EndMoveAtRelease(undoDone, result);
    if (BaseboardPointDrag) {
        const TBaseboard &board = std::as_const(PlanRef).Baseboard();
        const int32_t corner = board.SelectedPoint;
        if (corner >= 0 && corner < board.PointCount()) {
            if (State.ScreenCursor == TEditorCursor::No) {
                // A crossing outline is refused: the drag's edit puts the corner back.
                Editor.AbandonGesture();
                PlanRef.SelectBaseboardCorner(corner);
                result.PointText = Editor.PointText(CornerAtGrab.X, CornerAtGrab.Y);
            } else if (!(board.GetPoint(corner) == CornerAtGrab)) {
                Editor.GestureEdit().Baseboard().NormalizeOrientation();
                Editor.CommitGesture(QStringLiteral("Move corner"));
            } else {
                Editor.KeepGesture();
            }
            // The control-point panel shows the corner where it settled, as a typed entry leaves it.
            const int32_t settled = board.SelectedPoint;
            if (settled >= 0 && settled < board.PointCount())
                Host.ShowCtrlPointsPanel(TCoord{double(board.GetPoint(settled).X), double(board.GetPoint(settled).Y)});
        }
        result.Repaint = true;
    }
    if (FigurePointDrag >= 0 && FigurePointDrag < PlanRef.FigureCount()) {
        const TFigure &f = PlanRef.ReadFigure(FigurePointDrag);
        if (f.ActivePoint >= 0) {
            const TCoord now = f.GetPoint(f.ActivePoint);
            if (State.ScreenCursor == TEditorCursor::No) {
                // A crossing outline is refused: the point goes back where it was grabbed (the figure
                // keeps its active point), and the drag records no step.
                Editor.GestureEdit().Figure(FigurePointDrag)->SetPoint(f.ActivePoint, HandleAtGrab);
                Editor.KeepGesture();
                result.Repaint = true;
            } else {
                if (!(now == HandleAtGrab)) {
                    if (auto *polygon = dynamic_cast<TFigPolygon *>(Editor.GestureEdit().Figure(FigurePointDrag)))
                        polygon->NormalizeOrientation();
                    Editor.CommitGesture(QStringLiteral("Move point"));
                    result.Repaint = true;
                } else {
                    Editor.KeepGesture();
                }
                const TFigure &dropped = PlanRef.ReadFigure(FigurePointDrag);
                Host.ShowCtrlPointsPanel(dropped.GetPoint(dropped.ActivePoint));
            }
        }
    }
    FinishRelease(result);
    // The second click of a double click comes without a move: a release on the grip leaves the grip's
    // cursor, so that the double click finds the grip under the pointer.
    ShowGripCursorAt(x, y);
    return result;
}

void TSelectTool::ShowGripCursorAt(int32_t x, int32_t y)
{
    if (Editor.IsBusy(TBusyFlags::IgnoreCursor) || State.MeasuringTapeOn)
        return;
    int32_t pw = 0, ph = 0;
    if (Host.BackgroundPictureSize(pw, ph))
        State.ScreenCursor = Host.IsOnBackgroundGrip(x, y) ? TEditorCursor::SizeNWSE : TEditorCursor::Default;
    else if (State.ScreenCursor == TEditorCursor::SizeNWSE)
        State.ScreenCursor = TEditorCursor::Default; // the picture left with the pointer on its grip
}

// The end of every release: a background resize becomes its undo step, a gesture that does not go on
// keeps what it did, and the gesture flags and the cursor go back to rest.
void TSelectTool::FinishRelease(TEditorResult &result)
{
    if (State.BackgroundImageResize) {
        Editor.CommitGesture(QStringLiteral("Background size"));
        result.Repaint = true;
    }
    // A gesture that goes on after the release (the outline or a flexible piece being drawn) keeps its
    // edit; any other keeps what it did without a step, as the rolling stock's moves do.
    if (Editor.Gesture && !State.FlexDrawing && !State.BaseboardDrawing && !State.ToolboxBaseboardEntry)
        Editor.KeepGesture();
    if (!State.FlexDrawing)
        State.SnapPairs.clear();
    State.StartPointPlacing = State.MeasuringTapeMode = State.RubberBandSelect = PressPending = false;
    State.MoveMode = BaseboardPointDrag = State.PanMode = State.BackgroundImageResize = false;
    FigurePointDrag = -1;
    State.ScreenCursor = TEditorCursor::Default;
    DragPrepared = false;
    AccessoryDrag = TAccessoryDrag{};
    Host.UpdateEditCommands();
}

// ---- double click ---------------------------------------------------------------------------------

TEditorResult TSelectTool::DblClick(uint8_t shift)
{
    TEditorResult result;
    if (State.ScreenCursor == TEditorCursor::SizeNWSE) {
        int32_t w = 0, h = 0;
        if (Host.BackgroundPictureSize(w, h)) {
            // The picture's own size joins the step of the resize the double click's press ended.
            Editor.GestureEdit().Touch(TPlanPart::Background);
            TBackgroundRec background = PlanRef.Background();
            background.Width = w;
            background.Height = h;
            PlanRef.SetBackground(background);
            Editor.CommitGesture(QStringLiteral("Background size"), true);
            result.Message = Editor.BackgroundReadout();
            result.Repaint = true;
        }
        return result;
    }
    if (Mode.On())
        return result;
    // A single selected text label is edited in place; a Shift double click selects the same parts, a
    // plain one the track section.
    const int32_t single = PlanRef.SingleSelectedFigureIndex();
    if (single >= 0 && PlanRef.ReadFigure(single).FigureClass() == TFigureClass::Text2D)
        return Editor.EditText();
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

TEditorResult TSelectTool::Escape()
{
    TEditorResult result;
    EscapeVehicles(result);
    if (!result.Handled && State.MoveMode) {
        State.MoveMode = false;
        State.SnapPairs.clear();
        // The selection stays where the pointer put it, without a step.
        Editor.KeepGesture();
        Editor.EndMoveMode();
        DragPrepared = false;
        result.Repaint = result.Handled = true;
    }
    if (!result.Handled && State.HeightTarget.Owner) {
        State.HeightTarget.Owner = nullptr;
        result.Repaint = result.Handled = true;
    }
    if (!result.Handled && State.TextEditing) {
        const TEditorResult closed = Editor.CancelText();
        result.Repaint = result.Handled = true;
        if (closed.Message)
            result.Message = closed.Message;
    }
    if (!result.Handled && BaseboardPointDrag) {
        BaseboardPointDrag = false;
        // The drag's edit puts the corner back where it was grabbed.
        Editor.AbandonGesture();
        PlanRef.SelectBaseboardCorner(-1);
        result.Message = QString();
        result.Repaint = result.Handled = true;
    }
    if (!result.Handled && FigurePointDrag >= 0) {
        // The point goes back where it was grabbed (the figure keeps its active point); no step.
        if (FigurePointDrag < PlanRef.FigureCount()) {
            TFigure *f = Editor.GestureEdit().Figure(FigurePointDrag);
            if (f->ActivePoint >= 0)
                f->SetPoint(f->ActivePoint, HandleAtGrab);
        }
        Editor.KeepGesture();
        FigurePointDrag = -1;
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

// ---- pointer moves ------------------------------------------------------------------------------

// The moves every tool shares, in this order: the background picture's resize, the grip cursor, the
// measuring tape, aiming a start point, a baseboard corner or figure handle dragged, the pan.
bool TSelectTool::SharedMove(uint8_t shift, int32_t x, int32_t y, TEditorResult &result)
{
    const QString f = Settings.UnitsMm ? QStringLiteral("%.1f ") : QStringLiteral("%.2f ");

    if (State.BackgroundImageResize) {
        int32_t pw = 0, ph = 0;
        if (Host.BackgroundPictureSize(pw, ph) && pw > 0 && ph > 0) {
            TBackgroundRec background = PlanRef.Background();
            const double ratio = double(pw) / ph;
            if (background.Width > background.Height) {
                background.Width = std::max(1.0, View.ScreenToPlanX(x));
                background.Height = background.Width / ratio;
            } else {
                background.Height = std::max(1.0, View.ScreenToPlanY(y));
                background.Width = background.Height * ratio;
            }
            Editor.GestureEdit().Touch(TPlanPart::Background);
            PlanRef.SetBackground(background);
            result.Message = Editor.BackgroundReadout();
        }
        result.Repaint = true;
        return true;
    }
    ShowGripCursorAt(x, y);
    if (State.MeasuringTapeMode) {
        const double dx = x - State.PlanPressPoint.X, dy = y - State.PlanPressPoint.Y;
        State.DragRadius = std::sqrt(dx * dx + dy * dy);
        State.MovingCorner = TPoint{x, y};
        double a = NormalizeAngle(PointerAngle(dx, dy));
        if (a > 180)
            a -= 360;
        const QString unit = Editor.UnitCaption();
        const QString hint = FormatDelphi(f + unit, {State.DragRadius / UnitFactor / View.Zoom});
        result.Hint = hint;
        result.Message = hint + FormatDelphi(QStringLiteral(" >> dX = ") + f + unit + QStringLiteral("; dY = ") + f +
                                                 unit + QStringLiteral("; A = %.1f°"),
                                             {dx / UnitFactor / View.Zoom, dy / UnitFactor / View.Zoom, a});
        result.Repaint = true;
        return true;
    }
    if (State.StartPointPlacing) {
        const double dx = x - State.PlanPressPoint.X, dy = y - State.PlanPressPoint.Y;
        State.DragRadius = std::sqrt(dx * dx + dy * dy);
        const double a = PointerAngle(dx, dy);
        const TCoord end = PolarPoint(State.PlanPressPoint.X, State.PlanPressPoint.Y, 80, a * M_PI / 180.0);
        State.AimEnd = end;
        result.Message = (a < -180 || a > 180) ? QStringLiteral("0°") : FormatDelphi(QStringLiteral("%.1f°"), {a});
        result.Repaint = true;
        return true;
    }
    if (BaseboardPointDrag) {
        Editor.DragBaseboardPoint(x, y, result);
        return true;
    }
    if (FigurePointDrag >= 0) {
        if (FigurePointDrag < PlanRef.FigureCount()) {
            TFigure *figure = Editor.GestureEdit().Figure(FigurePointDrag);
            if (figure->ActivePoint >= 0) {
                figure->SetPoint(figure->ActivePoint, TCoord{View.ScreenToPlanX(x), View.ScreenToPlanY(y)});
                const TCoord p = figure->GetPoint(figure->ActivePoint);
                result.PointText = Editor.PointText(p.X, p.Y);
                Host.ShowFigureInfo(FigurePointDrag);
                const auto *polygon = dynamic_cast<const TFigPolygon *>(figure);
                State.ScreenCursor = polygon && polygon->IsSelfIntersecting(false) ? TEditorCursor::No
                                                                                    : TEditorCursor::Default;
            }
        }
        result.Repaint = true;
        return true;
    }
    if (State.PanMode) {
        View.OffsetX = DRound((x - State.PlanPressPoint.X) / View.Zoom) + State.PanStartOffset.X;
        View.OffsetY = DRound((y - State.PlanPressPoint.Y) / View.Zoom) + State.PanStartOffset.Y;
        State.ViewChanged = true;
        Editor.SnapIndex.Invalidate();
        result.ViewMoved = true;
        result.Repaint = true;
        return true;
    }
    return false;
}

TEditorResult TSelectTool::Move(uint8_t shift, int32_t x, int32_t y)
{
    TEditorResult result;
    if (SharedMove(shift, x, y, result))
        return result;
    if (MoveVehicles(x, y, result))
        return result;
    if (State.MoveMode) {
        // Dragging vehicles belongs to the simulation.
        if (Mode.On())
            return result;
        if (AccessoryDrag.Active) {
            TRail *piece = Editor.GestureEdit().Rail(PlanRef.IndexOfRail(AccessoryDrag.Piece));
            if (piece && AccessoryDrag.Group < piece->AccessoryGroupCount())
                piece->PlaceAccessoryGroup(AccessoryDrag.Group, false, View.ScreenToPlanX(x) - AccessoryDrag.GrabOffset.X,
                                           View.ScreenToPlanY(y) - AccessoryDrag.GrabOffset.Y);
            result.Repaint = true;
            return result;
        }
        MoveSelection(x, y, result);
        return result;
    }
    if (State.RubberBandSelect) {
        State.MovingCorner = TPoint{x, y};
        result.Repaint = true;
    }
    return result;
}

// The first move of a drag cuts the links between the selection and the rest (nothing links them again
// until the release), notes what is dragged and where its joints started, and builds the markers of the
// ends that stay.
void TSelectTool::PrepareDrag()
{
    TJunctionPoints ends;
    PlanRef.GetSelectionEnds(false, ends);
    if (!ends.empty())
        PlanRef.UnlinkJoints(ends, int32_t(ends.size()) - 1);
    DragRails.clear();
    DragFigures.clear();
    DragHome.clear();
    for (int32_t i = 0; i < PlanRef.RailCount(); ++i) {
        if (PlanRef.ReadRail(i).Selected) {
            DragRails.push_back(i);
            DragHome.push_back(PlanRef.ReadRail(i).Joints);
        }
    }
    for (int32_t i = 0; i < PlanRef.FigureCount(); ++i)
        if (PlanRef.ReadFigure(i).Selected)
            DragFigures.push_back(i);
    Editor.SnapIndex.Invalidate();
    DragPrepared = true;
}

void TSelectTool::MoveSelection(int32_t x, int32_t y, TEditorResult &result)
{
    // The drag is one edit from its first move (the rolling stock's moves record none).
    if (!Mode.On())
        Editor.GestureEdit();
    if (!DragPrepared)
        PrepareDrag();
    const TPoint d{DRound((x - State.PlanPressPoint.X) / View.Zoom), DRound((y - State.PlanPressPoint.Y) / View.Zoom)};
    const TPoint prev = State.PrevDisplacement;
    if (!(d == prev)) {
        if (std::as_const(PlanRef).Baseboard().Selected)
            Editor.GestureEdit().Baseboard().Offset(d.X - prev.X, d.Y - prev.Y);
        for (size_t k = 0; k < DragRails.size(); ++k) {
            TRail *piece = PlanRef.GetRail(DragRails[k]);
            piece->MoveBy(float(-prev.X), float(-prev.Y));
            piece->MoveBy(float(d.X), float(d.Y));
            // Back at the press point every joint is where it started, to the last bit: adding and
            // taking away whole millimetres can round where a coordinate crosses a power of two.
            if (d.X == 0 && d.Y == 0) {
                for (size_t j = 0; j < piece->Joints.size() && j < DragHome[k].size(); ++j) {
                    piece->Joints[j].X = DragHome[k][j].X;
                    piece->Joints[j].Y = DragHome[k][j].Y;
                }
            }
        }
        for (int32_t i : DragFigures) {
            TFigure *figure = PlanRef.GetFigure(i);
            figure->Move(float(-prev.X), float(-prev.Y));
            figure->Move(float(d.X), float(d.Y));
        }
        State.PrevDisplacement = d;
    }
    // The selection's ends: its pieces' free joints (no link to the rest is left), in plan order.
    TJunctionPoints ends;
    for (int32_t i : DragRails)
        for (const TJunctionPoint &j : PlanRef.ReadRail(i).Joints)
            if (!j.Neighbour)
                ends.push_back(j);
    Editor.SnapIndex.FindPairs(PlanRef, View, ends, State.SnapPairs);
    Editor.ClampSnapPairIndex();
    result.SelectionMoved = true;
}

// The wheel over the plan, in this order: nothing during a gesture that owns the pointer; the picked
// joint's height (only outside the train-running mode); the throttle (power on, the wheel set to drive it
// over the layout too); else the window zooms.
TEditorResult TSelectTool::Wheel(int32_t delta, uint8_t shift)
{
    TEditorResult result;
    const bool up = delta > 0;
    if (!Mode.On() && State.HeightTarget.Owner) {
        const int32_t step = (up ? 1 : -1) * ((shift & TShift::Shift) ? 10 : 1);
        State.RunGradients[0] = State.RunGradients[1] = 0;
        if (shift & TShift::Alt)
            Host.ChangeSelectedTrackHeights(step);
        else
            StepJointHeight(shift, step);
        result.Repaint = result.Handled = true;
    }
    return result;
}

void TSelectTool::EndMoveAtRelease(bool undoDone, TEditorResult &result)
{
    if (!State.MoveMode || Mode.On())
        return;
    PlanRef.ReconnectAll(true);
    PlanRef.SetCurrentFreePointIndex(-1);
    // A press and release that changed nothing (a click on a selected piece) leaves no undo step, which
    // Ctrl+Z would take back without anything to see. A drop's gesture began before its item was added,
    // so its release records the item whether the pointer moved after the drop or not.
    const bool changed = Editor.GestureEditOpen() && !Editor.GestureEdit().Unchanged();
    if (!undoDone && changed)
        Editor.CommitGesture(QStringLiteral("Move"));
    else if (!undoDone)
        Editor.AbandonGesture();
    result.Repaint = true;
}

// A movable accessory is dragged along the piece that holds it; with the piece gone the drag has nothing
// left to move.
void TSelectTool::FollowPlan()
{
    if (AccessoryDrag.Piece && PlanRef.IndexOfRail(AccessoryDrag.Piece) < 0)
        AccessoryDrag = TAccessoryDrag{};
}
