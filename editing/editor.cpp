/** @file editor.cpp The plan editor's presses, releases, double click, Esc, move mode and the drop of a
 *  moved selection onto a free end. The pointer moves are in editor_mouse_move.cpp. */
#include "editing/editor.h"

#include <algorithm>
#include <cmath>

#include <QImage>

#include "editing/baseboard_tool.h"
#include "editing/figure_drawing_tool.h"
#include "editing/flex_tool.h"
#include "editing/insert_tool.h"
#include "editing/joint_snapping.h"
#include "editing/print_pages_tool.h"
#include "editing/select_tool.h"
#include "editing/vehicle_tool.h"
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

TEditor::TEditor(TRailway &plan, TPlanView &view, TEditorHost &host, const TRunMode &mode)
    : PlanRef(plan), View(view), Host(host), Mode(mode), Figures(std::make_unique<TFigureCreation>(plan)),
      TextBox(std::make_unique<TTextEditing>(plan, view))
{
    PushTool(std::make_unique<TPlanSelectTool>(*this), 0);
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
    if (State.StartPointPlacing || State.MeasuringTapeMode || State.RubberBandSelect || State.MoveMode ||
        State.PanMode)
        return true;
    for (const std::unique_ptr<TEditorTool> &tool : Tools)
        if (const auto *select = dynamic_cast<const TSelectTool *>(tool.get()); select && select->PressPending)
            return true;
    if (const TVehicleTool *vehicles = FindTool<TVehicleTool>(); vehicles && vehicles->Dragging)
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
    ResetDrags();
    result.Repaint = true;
    return result;
}

TEditorResult TEditor::StartLibraryDrop(int32_t x, int32_t y, bool accessoryGroup, bool straightAdded)
{
    TEditorResult result;
    // The item lies under the pointer: displacements count from here.
    State.PlanMousePos = State.PlanPressPoint = TPoint{x, y};
    State.PrevDisplacement = TPoint{};
    State.SnapPairs.clear();
    State.MoveMode = true;
    State.HeightTarget.Owner = nullptr;
    State.MainMenuEnabled = false;
    State.CancelText = Translate(QStringLiteral("$CancelDragDropPlaceMenuMsg"));
    Host.EnableMainMenu(false, State.CancelText);
    Host.EnablePanels(false);
    Host.HideToolWindows();
    ResetDrags();
    // The insert tool owns the floating item until a release lays it or Esc deletes it.
    RemoveTool(FindTool<TInsertTool>());
    PushTool(std::make_unique<TInsertTool>(*this, accessoryGroup, straightAdded), Tools.size());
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
    TBaseboardTool &tool = BaseboardTool();
    if (board.PointCount() > 0)
        tool.Backup = board.GetPoints();
    State.BaseboardDrawing = true;
    board.Clear();
    tool.ItemChecked = true;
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

TEditorResult TEditor::RaiseMeasuringTape()
{
    if (!State.MeasuringTapeOn)
        return TEditorResult{};
    const TEditorResult result = SetMeasuringTape(false);
    Host.RunCommand(TEditorCommand::MeasuringTape);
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
    Host.EnableTopPanels(false);
    Host.HideToolWindows();
}

void TEditor::EndFigureTool()
{
    Figures->Cancel();
    if (TFigureDrawingTool *figures = FindTool<TFigureDrawingTool>())
        figures->VertexText.clear();
    EndMoveMode();
    Host.RestoreToolWindows();
}

void TEditor::ShowFigureHandles()
{
    PlanRef.ShowPointsOfSelectedFigure(State.HeightTarget);
}

// ---- the tool stack -----------------------------------------------------------------------------------

TBaseboardTool &TEditor::BaseboardTool()
{
    if (TBaseboardTool *tool = FindTool<TBaseboardTool>())
        return *tool;
    PushTool(std::make_unique<TBaseboardTool>(*this), Tools.size());
    return *FindTool<TBaseboardTool>();
}

TFlexDrawState &TEditor::FlexState()
{
    if (TFlexTool *tool = FindTool<TFlexTool>())
        return tool->Flex;
    PushTool(std::make_unique<TFlexTool>(*this), Tools.size());
    return FindTool<TFlexTool>()->Flex;
}

TPoints TEditor::BaseboardBackup() const
{
    const TBaseboardTool *tool = FindTool<TBaseboardTool>();
    return tool ? tool->Backup : TPoints{};
}

bool TEditor::BaseboardItemChecked() const
{
    const TBaseboardTool *tool = FindTool<TBaseboardTool>();
    return tool && tool->ItemChecked;
}

bool TEditor::LibraryDropPending() const
{
    const TInsertTool *tool = FindTool<TInsertTool>();
    return tool && tool->Floating;
}

void TEditor::PushTool(std::unique_ptr<TEditorTool> tool, size_t at)
{
    at = std::min(at, Tools.size());
    Tools.insert(Tools.begin() + std::ptrdiff_t(at), std::move(tool));
    for (size_t i = 0; i < Tools.size(); ++i)
        Tools[i]->Under = i > 0 ? Tools[i - 1].get() : nullptr;
}

void TEditor::RemoveTool(const TEditorTool *tool)
{
    for (size_t i = 1; i < Tools.size(); ++i) {
        if (Tools[i].get() != tool)
            continue;
        Tools.erase(Tools.begin() + std::ptrdiff_t(i));
        for (size_t k = 0; k < Tools.size(); ++k)
            Tools[k]->Under = k > 0 ? Tools[k - 1].get() : nullptr;
        return;
    }
}

// A mode's tool joins the stack when its mode begins and leaves it when the mode has ended, both
// noticed before the next event, so that no tool goes while one of its own handlers runs. The
// train-running mode is switched by the window, not by a gesture: its tools (the vehicle tool while
// the mode is open, the run's tool above it while the power is on) lie directly above the select tool,
// below every modal mode's tool, and follow the mode before each event.
void TEditor::FollowModes()
{
    // The drop of a palette item ends with its release or Esc.
    if (TInsertTool *tool = FindTool<TInsertTool>(); tool && !tool->Floating)
        RemoveTool(tool);
    // The drawing modes follow their flags, which the window and the toolbox also set and read.
    const bool baseboard = State.BaseboardDrawing || State.ToolboxBaseboardEntry;
    if (TBaseboardTool *tool = FindTool<TBaseboardTool>(); baseboard && !tool)
        PushTool(std::make_unique<TBaseboardTool>(*this), Tools.size());
    else if (!baseboard && tool)
        RemoveTool(tool);
    if (TFlexTool *tool = FindTool<TFlexTool>(); State.FlexDrawing && !tool)
        PushTool(std::make_unique<TFlexTool>(*this), Tools.size());
    else if (!State.FlexDrawing && tool)
        RemoveTool(tool);
    const bool figures = FigureTool() != TFigureToolNo::Cursor;
    if (TFigureDrawingTool *tool = FindTool<TFigureDrawingTool>(); figures && !tool)
        PushTool(std::make_unique<TFigureDrawingTool>(*this), Tools.size());
    else if (!figures && tool)
        RemoveTool(tool);

    // A vehicle drag that the mode's end interrupted ends with its release, which the vehicle tool takes.
    TVehicleTool *vehicles = FindTool<TVehicleTool>();
    if (Mode.On() && !vehicles)
        PushTool(std::make_unique<TVehicleTool>(*this), 1);
    else if (!Mode.On() && vehicles && !vehicles->Dragging)
        RemoveTool(vehicles);
    TRunTool *run = FindTool<TRunTool>();
    const bool powerOn = Mode.On() && Mode.PowerOn();
    if (powerOn && !run)
        PushTool(std::make_unique<TRunTool>(*this), FindTool<TVehicleTool>() ? 2 : 1);
    else if (!powerOn && run)
        RemoveTool(run);
}
void TEditor::ResetDrags()
{
    for (const std::unique_ptr<TEditorTool> &tool : Tools)
        if (auto *select = dynamic_cast<TSelectTool *>(tool.get()))
            select->ResetDrag();
}

TEditorTool &TEditor::TopTool()
{
    FollowModes();
    return *Tools.back();
}

void TEditor::BeginPrintPages()
{
    if (!PrintPagesOn())
        PushTool(std::make_unique<TPrintPagesTool>(*this), Tools.size());
}

void TEditor::EndPrintPages()
{
    RemoveTool(FindTool<TPrintPagesTool>());
}

bool TEditor::PrintPagesOn() const
{
    return FindTool<TPrintPagesTool>() != nullptr;
}

// ---- the plan view's events: the checks every tool shares, then the top tool -------------------------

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
    return TopTool().Press(button, shift, x, y);
}

TEditorResult TEditor::MouseUp(TMouseButton button, uint8_t shift, int32_t x, int32_t y)
{
    if (State.ScreenCursor == TEditorCursor::HourGlass)
        return TEditorResult{};
    return TopTool().Release(button, shift, x, y);
}

TEditorResult TEditor::DblClick(uint8_t shift)
{
    State.SwallowNextPress = true;
    return TopTool().DblClick(shift);
}

// Esc first switches the measuring tape off and gives the tool windows back, whatever tool is on top.
TEditorResult TEditor::Escape()
{
    TEditorResult result;
    if (State.ScreenCursor == TEditorCursor::HourGlass)
        return result;
    State.AreaCursor = TEditorCursor::Default;
    if (State.MeasuringTapeOn) {
        result = RaiseMeasuringTape();
        result.Handled = true;
    }
    Host.RestoreToolWindows();
    if (result.Handled)
        return result;
    return TopTool().Escape();
}

// ---- what the plan no longer holds -------------------------------------------------------------------

void TEditor::FollowPlan()
{
    TJunctionPoint &target = State.HeightTarget;
    if (target.Owner) {
        const TJunctionPoint now = PlanRef.JointNow(target);
        if (now.Owner) {
            target = now;
        } else {
            target.Owner = target.Neighbour = nullptr;
            State.RunGradients[0] = State.RunGradients[1] = 0;
        }
    }
    // The last height edit is compared by its piece and place only: it goes when either is gone.
    TLastHeightEdit &last = State.LastHeightEdit;
    if (last.Owner) {
        const int32_t index = PlanRef.IndexOfRail(last.Owner);
        bool there = false;
        if (index >= 0)
            for (const TJunctionPoint &j : PlanRef.ReadRail(index).Joints)
                there = there || (j.X == last.X && j.Y == last.Y);
        if (!there)
            last = TLastHeightEdit{};
    }
    if (State.LastClickedFigure && PlanRef.IndexOfFigure(State.LastClickedFigure) < 0)
        State.LastClickedFigure = nullptr;
    // In the train-running mode the pairs are coupler ends of vehicles, which the plan does not hold.
    if (!Mode.On()) {
        const bool gone = std::any_of(State.SnapPairs.begin(), State.SnapPairs.end(), [this](const TJunctionPoint &end) {
            return end.Owner ? PlanRef.IndexOfRail(end.Owner) < 0 : !PlanRef.StartPointShown();
        });
        if (gone) {
            State.SnapPairs.clear();
            State.SnapPairIndex = 0;
        }
        SnapIndex.Invalidate();
    }
    for (const std::unique_ptr<TEditorTool> &tool : Tools)
        tool->FollowPlan();
}

TSelectTool &TEditor::BottomTool()
{
    return static_cast<TSelectTool &>(*Tools.front());
}
