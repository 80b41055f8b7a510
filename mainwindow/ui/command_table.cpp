/*
 * Holds one static list describing the main window's menus, menu items and tool-bar buttons, and
 * answers questions about it. An entry ties an Id to its caption, parent menu, shortcut, button,
 * enabling rule and window slot and, where given, to the action it runs. State flows in as a
 * TCommandFacts snapshot: ComputeCommandStates puts it through the entries' rules and returns the
 * answers together with two captions that vary. Actions flow the other way, from an entry's Run
 * into the window, its wiring or a free handler function. The panels refer to buttons by name, so
 * a button renamed in the list must be renamed there too.
 */
#include "mainwindow/ui/command_table.h"

#include <QKeySequence>
#include <QWidget>

#include "editing/editor.h"
#include "foundation/translation.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/figure_menu_wiring.h"
#include "mainwindow/ui/generator_wiring.h"
#include "mainwindow/ui/main_window_heights.h"
#include "mainwindow/ui/selection_tools_wiring.h"
#include "mainwindow/ui/settings_wiring.h"
#include "mainwindow/ui/shell_wiring.h"

namespace CommandTableImpl {

using TItems = TForm_Main::TItems;
using TControls = TForm_Main::TControls;
using F = TCommandFacts;

// Serves both as a rule of its own and as a building block inside other rules. A selected
// baseboard does not count here, which is why Delete, Rotate and Flip test BaseboardSelected
// besides this.
bool AnySelected(const F &f)
{
    return f.SelectedRails > 0 || f.SelectedFigures > 0;
}

// Looks at what the plan contains, not at what is selected. A plan with no tracks and no figures
// but a baseboard of 4 points still counts, so it can be exported and Select all is offered.
bool PlanHasContent(const F &f)
{
    return f.Rails > 0 || f.Figures > 0 || f.BaseboardPoints > 0;
}

// Differs from OwnRule in its result: this rule answers false, so ComputeCommandStates records the
// command as disabled, while OwnRule gives no answer and leaves no record.
constexpr TEnabledRule Never = When([](const F &) { return false; });

// The File and Edit commands run through the window's wiring; before it is wired they do nothing.
TPlanCommands *FilesOf(TForm_Main &window)
{
    // Looked up at each call and not stored, because the table is static and the wiring belongs to
    // a window and may not be there yet.
    TCommandWiring *wiring = window.Wired().Commands;
    // The pointer leads into the wiring object and lives no longer than it does. Callers use it at
    // once, inside the if that tests it for null.
    return wiring ? &wiring->PlanCommands() : nullptr;
}

// The counterpart of FilesOf for the Edit menu. Each Run that uses it tests the result, so a
// shortcut pressed before the wiring exists has no effect.
TEditCommands *EditsOf(TForm_Main &window)
{
    TCommandWiring *wiring = window.Wired().Commands;
    return wiring ? &wiring->EditCommands() : nullptr;
}

// The plan's drawing order of bridges and tunnels is undone with it: the menu marks follow.
void UndoOrRedo(TForm_Main &window, bool redo)
{
    // Fetches the wiring itself and not through EditsOf, because two of its methods are needed:
    // the edit commands for the step and ShowBridgeTunnelOrder afterwards.
    TCommandWiring *wiring = window.Wired().Commands;
    if (!wiring)
        return;
    if (redo)
        wiring->EditCommands().Redo();
    else
        wiring->EditCommands().Undo();
    // Has to come after the step, since it is the restored plan whose order the marks must show.
    // It runs for undo and redo alike, as either can change that order.
    wiring->ShowBridgeTunnelOrder();
}

// The menus in the order of the menu bar, each followed by its items; a submenu's items follow it.
const TCommand Commands[] = {
    // File
    {.Id = "File1", .Caption = "&File", .Enabled = OwnRule, .Kind = TCommandKind::Menu,
     .MenuSlot = &TControls::FileMenu},
    {.Id = "New1", .Caption = "&New", .Menu = "File1", .Enabled = OwnRule,
     .Button = {"SB_New", "New plan", &TControls::NewButton}, .Item = &TItems::New,
     .Run = [](TForm_Main &window) { if (TPlanCommands *files = FilesOf(window)) files->New(); }},
    {.Id = "Open1", .Caption = "&Open...", .Menu = "File1", .Enabled = OwnRule, .Button = {"SB_Open", "Open a plan"},
     .Run = [](TForm_Main &window) { if (TPlanCommands *files = FilesOf(window)) files->Open(0); }},
    {.Id = "Recent", .Caption = "Recent files", .Menu = "File1", .Enabled = OwnRule, .Kind = TCommandKind::Menu,
     .MenuSlot = &TControls::RecentMenu},
    {.Id = "Save1", .Caption = "&Save", .Menu = "File1", .Enabled = OwnRule, .Keys = Qt::CTRL | Qt::Key_S,
     .Button = {"SB_Save", "Save the plan"},
     .Run = [](TForm_Main &window) { if (TPlanCommands *files = FilesOf(window)) files->Save(); }},
    {.Id = "SaveAs1", .Caption = "Save &as...", .Menu = "File1", .Enabled = OwnRule,
     .Run = [](TForm_Main &window) { if (TPlanCommands *files = FilesOf(window)) files->SaveAs(); }},
    {.Id = "Export1", .Caption = "&Export...", .Menu = "File1", .Enabled = When(PlanHasContent),
     .Keys = Qt::CTRL | Qt::Key_E, .GapBefore = true, .Item = &TItems::Export},
    {.Id = "PartsList1_dntr_", .Caption = "Parts list...", .Menu = "File1", .Enabled = OwnRule,
     .Item = &TItems::PartsList},
    {.Id = "Print1_dntr_", .Caption = "&Print...", .Menu = "File1", .Enabled = OwnRule, .Keys = Qt::CTRL | Qt::Key_P,
     .Button = {"SB_Print_dntr_", "Print", &TControls::Print}, .GapBefore = true, .Item = &TItems::Print},
    {.Id = "ShowPrintPreview1", .Caption = "Print preview", .Menu = "File1", .Enabled = OwnRule,
     .Button = {"SB_PrintPreview", "Print preview", &TControls::PrintPreview}, .Checkable = true,
     .Item = &TItems::ShowPrintPreview},
    {.Id = "Exit1", .Caption = "E&xit", .Menu = "File1", .Enabled = OwnRule, .GapBefore = true,
     .Run = [](TForm_Main &window) { window.close(); }},

    // Edit
    {.Id = "Edit1", .Caption = "&Edit", .Enabled = OwnRule, .Kind = TCommandKind::Menu,
     .MenuSlot = &TControls::EditMenu},
    {.Id = "EditUndo", .Caption = "&Undo", .Menu = "Edit1",
     .Enabled = WhenEditing([](const F &f) { return f.UndoTop > 0; }),
     .Keys = Qt::CTRL | Qt::Key_Z, .Button = {"SB_Undo", "Undo"}, .TypingTakesKeys = true, .TypingLoosesButton = true,
     .Item = &TItems::Undo, .Run = [](TForm_Main &window) { UndoOrRedo(window, false); }},
    {.Id = "EditRedo", .Caption = "&Redo", .Menu = "Edit1",
     .Enabled = WhenEditing([](const F &f) { return f.RedoCount > 0; }),
     .Keys = Qt::CTRL | Qt::SHIFT | Qt::Key_Z, .Button = {"SB_Redo", "Redo"}, .TypingTakesKeys = true,
     .TypingLoosesButton = true, .Item = &TItems::Redo, .Run = [](TForm_Main &window) { UndoOrRedo(window, true); }},
    {.Id = "EditCut", .Caption = "Cu&t", .Menu = "Edit1", .Enabled = WhenEditing(AnySelected),
     .Keys = Qt::CTRL | Qt::Key_X,
     .Button = {"SB_Cut", "Cut"}, .GapBefore = true, .TypingTakesKeys = true, .TypingLoosesButton = true,
     .Item = &TItems::Cut, .Run = [](TForm_Main &window) { if (TEditCommands *edits = EditsOf(window)) edits->Cut(); }},
    {.Id = "EditCopy", .Caption = "&Copy", .Menu = "Edit1", .Enabled = WhenEditing(AnySelected),
     .Keys = Qt::CTRL | Qt::Key_C, .Button = {"SB_Copy", "Copy"}, .TypingTakesKeys = true, .TypingLoosesButton = true,
     .Item = &TItems::Copy, .Run = [](TForm_Main &window) { if (TEditCommands *edits = EditsOf(window)) edits->Copy(); }},
    {.Id = "EditPaste", .Caption = "&Paste", .Menu = "Edit1", .Enabled = OwnRule, .Keys = Qt::CTRL | Qt::Key_V,
     .Button = {"SB_Paste", "Paste"}, .TypingTakesKeys = true, .TypingLoosesButton = true,
     .PointPanelTakesKeys = true, .Item = &TItems::EditPaste,
     .Run = [](TForm_Main &window) { if (TEditCommands *edits = EditsOf(window)) edits->Paste(); }},
    {.Id = "EditDelete", .Caption = "&Delete", .Menu = "Edit1",
     .Enabled = WhenEditing([](const F &f) {
         // Three separate grounds are enough: a selection, a joint on a piece in a plan with
         // tracks, or a selected baseboard that has points. With nothing selected, Rails = 12 and
         // JointOnPiece true, the command is enabled; with BaseboardSelected true but
         // BaseboardPoints = 0 and no other ground, it is not.
         return AnySelected(f) || (f.Rails > 0 && f.JointOnPiece) || (f.BaseboardPoints > 0 && f.BaseboardSelected);
     }),
     .Keys = QKeyCombination(Qt::Key_Delete), .Button = {"SB_Delete", "Delete"}, .TypingTakesKeys = true,
     .TypingLoosesButton = true, .PointPanelTakesKeys = true,
     .Item = &TItems::Delete, .Run = [](TForm_Main &window) { if (TEditCommands *edits = EditsOf(window)) edits->Delete(); }},
    {.Id = "EditRepeatLastRail", .Caption = "Repeat last piece", .Menu = "Edit1",
     .Enabled = WhenEditing([](const F &f) { return f.RepeatCopyExists; }), .Keys = QKeyCombination(Qt::Key_Space),
     .Button = {"SB_Repeat", "Repeat last piece"},
     .TypingTakesKeys = true, .TypingLoosesButton = true, .Item = &TItems::RepeatLastRail},
    {.Id = "NewStartPoint1", .Caption = "New start point", .Menu = "Edit1", .Enabled = OwnRule,
     .Button = {"SB_NewStartPoint_dntr_", "New start point", &TControls::NewStartPoint}, .GapBefore = true,
     .Item = &TItems::NewStartPoint},
    {.Id = "ParallelStartPoint1_dntr_", .Caption = "Parallel start point", .Menu = "Edit1",
     .Enabled = When([](const F &f) { return f.JointOnPiece || f.HeightJoint; }),
     .Item = &TItems::ParallelStartPoint},
    {.Id = "NextFreePoint1", .Caption = "Next free end", .Menu = "Edit1", .Enabled = OwnRule,
     .Keys = QKeyCombination(Qt::Key_Tab), .TypingTakesKeys = true, .PointPanelTakesKeys = true,
     .Mirrors = "EditNextFreePoint"},
    {.Id = "PrevFreePoint1", .Caption = "Previous free end", .Menu = "Edit1", .Enabled = OwnRule,
     // Declared as typed: the toolkit matches the back-tab key that Shift+Tab sends to Shift+Tab as well.
     .Keys = Qt::SHIFT | Qt::Key_Tab, .TypingTakesKeys = true, .PointPanelTakesKeys = true,
     .Mirrors = "EditPrevFreePoint"},
    {.Id = "EditNextFreePoint", .Caption = "Next free end",
     .Enabled = WhenEditing([](const F &f) { return f.FreeEnds > 1; }),
     .Button = {"SB_NextFreeJP", "Next free end"}, .TypingLoosesButton = true, .Item = &TItems::NextFreeEnd,
     .Run = [](TForm_Main &window) {
         // The editor call is handed over as a function whose result goes back to
         // RunEditorCommand, not called directly. This entry has the button and the rule, which
         // needs a second free end to go to; the menu item NextFreePoint1 has the Tab key and no
         // Run, and names this entry in Mirrors.
         window.RunEditorCommand([&window] { return window.PlanEditor().EditNextFreePoint(); });
     }},
    {.Id = "EditPrevFreePoint", .Caption = "Previous free end",
     .Enabled = WhenEditing([](const F &f) { return f.FreeEnds > 1; }),
     .Button = {"SB_PrevFreeJP", "Previous free end"},
     .TypingLoosesButton = true, .Item = &TItems::PrevFreeEnd,
     .Run = [](TForm_Main &window) {
         // The same arrangement in the other direction: PrevFreePoint1 holds Shift+Tab and the
         // place in the menu, and names this entry in Mirrors. A change to one of the two pairs
         // usually belongs in the other as well.
         window.RunEditorCommand([&window] { return window.PlanEditor().EditPrevFreePoint(); });
     }},
    {.Id = "SelectAll1", .Caption = "Select &all", .Menu = "Edit1", .Enabled = When(PlanHasContent),
     .Keys = Qt::CTRL | Qt::Key_A, .GapBefore = true, .TypingTakesKeys = true,
     .Item = &TItems::SelectAll, .Run = [](TForm_Main &window) { if (TEditCommands *edits = EditsOf(window)) edits->SelectAll(); }},
    {.Id = "SelectAllTracks1", .Caption = "Select all tracks", .Menu = "Edit1",
     .Enabled = When([](const F &f) { return f.Rails > 0; }),
     .Run = [](TForm_Main &window) { if (TEditCommands *edits = EditsOf(window)) edits->SelectAllTracks(); }},
    {.Id = "SelectAllObjects1", .Caption = "Select all objects", .Menu = "Edit1",
     .Enabled = When([](const F &f) { return f.Figures > 0; }),
     .Run = [](TForm_Main &window) { if (TEditCommands *edits = EditsOf(window)) edits->SelectAllObjects(); }},
    {.Id = "SelectTrackSection1", .Caption = "Select track section", .Menu = "Edit1",
     .Enabled = When([](const F &f) { return f.Rails > 0 && (f.SelectedRails > 0 || f.JointOnPiece); }),
     .Keys = Qt::CTRL | Qt::SHIFT | Qt::Key_A, .TypingTakesKeys = true,
     .Item = &TItems::SelectTrackSection, .Run = [](TForm_Main &window) { if (TEditCommands *edits = EditsOf(window)) edits->SelectTrackSection(); }},
    {.Id = "PathLength1", .Caption = "Path length...", .Menu = "Edit1", .Enabled = OwnRule,
     .Run = [](TForm_Main &window) { if (TEditCommands *edits = EditsOf(window)) edits->PathLength(); }},
    {.Id = "InvertSelection1", .Caption = "Invert selection", .Menu = "Edit1", .Enabled = When(AnySelected),
     .Item = &TItems::InvertSelection, .Run = [](TForm_Main &window) { if (TEditCommands *edits = EditsOf(window)) edits->InvertSelection(); }},
    {.Id = "SelectionByList1_dntr_", .Caption = "Select by list...", .Menu = "Edit1", .Enabled = OwnRule,
     .Run = RunSelectionByList},
    {.Id = "Rotate1", .Caption = "Rotate...", .Menu = "Edit1",
     .Enabled = When([](const F &f) { return AnySelected(f) || f.BaseboardSelected; }), .Keys = Qt::CTRL | Qt::Key_R,
     .GapBefore = true,
     .Run = RunRotate},
    {.Id = "Flip1", .Caption = "Flip", .Menu = "Edit1",
     .Enabled = When([](const F &f) { return AnySelected(f) || f.BaseboardSelected; }), .Kind = TCommandKind::Menu},
    {.Id = "Flip_Horizontal1", .Caption = "Horizontal", .Menu = "Flip1", .Enabled = OwnRule, .Data = 1,
     .Item = &TItems::FlipHorizontal},
    {.Id = "Flip_Vertical1", .Caption = "Vertical", .Menu = "Flip1", .Enabled = OwnRule, .Data = 0,
     .Item = &TItems::FlipVertical},
    {.Id = "MoveToLayer1", .Caption = "Move to layer", .Menu = "Edit1", .Enabled = When(AnySelected),
     .Kind = TCommandKind::Menu, .MenuSlot = &TControls::MoveToLayerMenu},
    {.Id = "Group1", .Caption = "Group", .Menu = "Edit1",
     .Enabled = WhenEditing([](const F &f) { return f.SelectedFigures > 1; }), .GapBefore = true,
     .Run = Group1Click},
    {.Id = "UnGroup1", .Caption = "Ungroup", .Menu = "Edit1",
     .Enabled = WhenEditing([](const F &f) { return f.SelectedGroups > 0; }),
     .Run = UnGroup1Click},
    {.Id = "UnGroupAll1", .Caption = "Ungroup all", .Menu = "Edit1",
     .Enabled = WhenEditing([](const F &f) { return f.SelectedGroups > 0; }),
     .Run = RunUngroupAll},
    {.Id = "Align1", .Caption = "Align...", .Menu = "Edit1", .Enabled = WhenEditing([](const F &f) {
         // Aligning needs something to align to: another selected figure or a baseboard. Two
         // figures are enough alone, one figure only with BaseboardPoints above 0, and a single
         // selected track piece turns the command off whatever else is selected.
         return f.SelectedRails == 0 && (f.SelectedFigures > 1 || (f.SelectedFigures > 0 && f.BaseboardPoints > 0));
     }),
     .Run = RunAlign},
    {.Id = "Order1", .Caption = "Order", .Menu = "Edit1", .Enabled = WhenEditing([](const F &f) {
         // A figure can be ordered only against something else. With one figure selected, Rails =
         // 0 and Figures = 1 this gives false; a second figure or one track piece in the plan
         // makes it true. The submenu's two entries that refer to tracks test Rails again, because
         // the submenu also opens for a plan of figures alone.
         return f.SelectedFigures > 0 && f.SelectedRails == 0 && (f.Rails > 0 || f.Figures > 1);
     }),
     .Kind = TCommandKind::Menu},
    {.Id = "BringToFront1", .Caption = "Bring to front", .Menu = "Order1", .Enabled = OwnRule,
     .Run = [](TForm_Main &window) { RunFigureStacking(window, TFigureStacking::BringToFront); }},
    {.Id = "PlaceAboveTracks1", .Caption = "Place above tracks", .Menu = "Order1",
     .Enabled = WhenEditing([](const F &f) { return f.Rails > 0; }),
     .Run = [](TForm_Main &window) { RunFigureStacking(window, TFigureStacking::PlaceAboveTracks); }},
    // A caption between the items, never chosen.
    {.Id = "TracksZorderLevel", .Caption = "— tracks —", .Menu = "Order1", .Enabled = Never},
    {.Id = "PlaceUnderTracks1", .Caption = "Place under tracks", .Menu = "Order1",
     .Enabled = WhenEditing([](const F &f) { return f.Rails > 0; }),
     .Run = [](TForm_Main &window) { RunFigureStacking(window, TFigureStacking::PlaceUnderTracks); }},
    {.Id = "SendToBack1", .Caption = "Send to back", .Menu = "Order1", .Enabled = OwnRule,
     .Run = [](TForm_Main &window) { RunFigureStacking(window, TFigureStacking::SendToBack); }},
    {.Id = "AddText1", .Caption = "Add text", .Menu = "Edit1", .Enabled = OwnRule, .Keys = Qt::CTRL | Qt::Key_T,
     .GapBefore = true,
     .Run = [](TForm_Main &window) { window.AddText1Click(); }},
    {.Id = "EditText1", .Caption = "Edit text", .Menu = "Edit1", .Enabled = When([](const F &f) {
         // All three tests are needed: exactly one figure, that figure a text, and no track piece
         // beside it. A text selected together with a track piece therefore cannot be edited
         // through this command.
         return f.SelectedRails == 0 && f.SelectedFigures == 1 && f.SingleFigureIsText;
     }),
     .Run = [](TForm_Main &window) { window.RunEditorCommand([&window] { return window.PlanEditor().EditText(); }); }},
    {.Id = "EditAccessories", .Caption = "Accessories...", .Menu = "Edit1",
     .Enabled = When([](const F &f) { return f.AccessoryPiece; }), .Item = &TItems::EditAccessories},
    {.Id = "TrackSupports1", .Caption = "Track supports", .Menu = "Edit1",
     .Enabled = When([](const F &f) { return f.SelectedRails > 0 && f.TrackHeightsShown; }),
     .Kind = TCommandKind::Menu},
    {.Id = "SolidSupports1", .Caption = "Solid", .Menu = "TrackSupports1", .Enabled = OwnRule,
     .Run = [](TForm_Main &window) { SetTrackSupportsClick(window, spSolid); }},
    {.Id = "ArchSupports1", .Caption = "Arches", .Menu = "TrackSupports1", .Enabled = OwnRule,
     .Run = [](TForm_Main &window) { SetTrackSupportsClick(window, spArch); }},
    {.Id = "PileSupports1", .Caption = "Piles", .Menu = "TrackSupports1", .Enabled = OwnRule,
     .Run = [](TForm_Main &window) { SetTrackSupportsClick(window, spPile); }},
    {.Id = "RemoveSupports1", .Caption = "Remove", .Menu = "TrackSupports1", .Enabled = OwnRule,
     .Run = [](TForm_Main &window) { SetTrackSupportsClick(window, spFloat); }},
    {.Id = "Baseboard1_dntr_", .Caption = "Create baseboard", .Menu = "Edit1", .Enabled = OwnRule,
     .Item = &TItems::Baseboard},
    {.Id = "Properties1_dntr_", .Caption = "Properties...", .Menu = "Edit1",
     .Enabled = When([](const F &f) { return f.SelectedFigures > 0; }), .Keys = Qt::ALT | Qt::Key_Return,
     .Item = &TItems::Properties},

    // View
    {.Id = "View1", .Caption = "&View", .Enabled = OwnRule, .Kind = TCommandKind::Menu},
    {.Id = "ZoomIn1", .Caption = "Zoom in", .Menu = "View1", .Enabled = OwnRule,
     .Keys = Qt::KeypadModifier | Qt::Key_Plus,
     .Button = {"SB_ZoomIn", "Zoom in", &TControls::ZoomIn}, .FollowsZoomLock = true,
     .TypingTakesKeys = true, .Item = &TItems::ZoomIn, .Run = [](TForm_Main &window) { window.ZoomIn1Click(); }},
    {.Id = "ZoomOut1", .Caption = "Zoom out", .Menu = "View1", .Enabled = OwnRule,
     .Keys = Qt::KeypadModifier | Qt::Key_Minus, .Button = {"SB_ZoomOut", "Zoom out", &TControls::ZoomOut},
     .FollowsZoomLock = true, .TypingTakesKeys = true, .Item = &TItems::ZoomOut,
     .Run = [](TForm_Main &window) { window.ZoomOut1Click(); }},
    {.Id = "ZoomToFit1_dntr_", .Caption = "Zoom to fit", .Menu = "View1", .Enabled = OwnRule,
     .Keys = Qt::KeypadModifier | Qt::Key_Slash, .Button = {"SB_ZoomToFit_dntr_", "Zoom to fit", &TControls::ZoomToFit},
     .FollowsZoomLock = true, .Item = &TItems::ZoomToFit,
     .Run = [](TForm_Main &window) { window.ZoomToFit1_dntr_Click(); }},
    {.Id = "ZoomDefault1", .Caption = "Default zoom", .Menu = "View1", .Enabled = OwnRule,
     .Keys = Qt::KeypadModifier | Qt::Key_Asterisk, .FollowsZoomLock = true,
     .Run = [](TForm_Main &window) { window.ZoomDefault1Click(); }},
    {.Id = "Zoom1to1forPrintout1", .Caption = "Zoom 1:1 for printout", .Menu = "View1", .Enabled = OwnRule,
     .Button = {"SB_Zoom1to1forPrintout_dntr_", "Zoom 1:1 for printout", &TControls::PrintoutZoom},
     .Item = &TItems::PrintoutZoom},
    {.Id = "ZoomLock1", .Caption = "Lock zoom", .Menu = "View1", .Enabled = OwnRule, .Checkable = true,
     .Item = &TItems::ZoomLock},
    {.Id = "ShowArea1", .Caption = "Show plan size and area", .Menu = "View1", .Enabled = OwnRule, .Checkable = true,
     .GapBefore = true, .Item = &TItems::ShowArea},
    {.Id = "ShowAccessories1", .Caption = "Show accessories", .Menu = "View1", .Enabled = OwnRule, .Checkable = true,
     .Checked = true,
     .Item = &TItems::ShowAccessories},
    {.Id = "ShowProperties1", .Caption = "Show properties of new figures", .Menu = "View1", .Enabled = OwnRule,
     .Checkable = true, .Checked = true, .Item = &TItems::ShowProperties},
    {.Id = "ShowTrackHeights1", .Caption = "Show track heights", .Menu = "View1", .Enabled = OwnRule,
     .Button = {"SB_ShowTrackHeights", "Track heights"}, .Checkable = true, .Item = &TItems::ShowTrackHeights},
    {.Id = "BridgesAlwaysOnTop1_dntr_", .Caption = "Bridges always on top", .Menu = "View1", .Enabled = OwnRule,
     .Checkable = true, .Item = &TItems::BridgesOnTop,
     .Run = BridgesTunnelsOrderClick},
    {.Id = "TunnelsAlwaysAtBottom1_dntr_", .Caption = "Tunnels always at bottom", .Menu = "View1", .Enabled = OwnRule,
     .Checkable = true, .Item = &TItems::TunnelsAtBottom,
     .Run = BridgesTunnelsOrderClick},
    {.Id = "Layers1_dntr_", .Caption = "Layers", .Menu = "View1", .Enabled = OwnRule, .Button = {"SB_Layers", "Layers"},
     .Checkable = true, .GapBefore = true, .Item = &TItems::Layers},
    {.Id = "Toolbox1_dntr_", .Caption = "Toolbox", .Menu = "View1", .Enabled = OwnRule,
     .Button = {"SB_Toolbox_dntr_", "Toolbox", &TControls::Toolbox}, .Checkable = true, .Item = &TItems::Toolbox},
    {.Id = "BackgndImage1_dntr_", .Caption = "Background picture...", .Menu = "View1", .Enabled = OwnRule,
     .Button = {"SB_BackgndImage_dntr_", "Background picture", &TControls::Background}, .Item = &TItems::Background},
    {.Id = "Roulette1", .Caption = "Measuring tape", .Menu = "View1", .Enabled = OwnRule,
     .Button = {"SB_Roulette", "Measuring tape", &TControls::Roulette}, .Checkable = true, .Item = &TItems::Roulette},
    {.Id = "ViewIn3D", .Caption = "View in 3D", .Menu = "View1", .Enabled = OwnRule, .Item = &TItems::ViewIn3D},

    // Tools
    {.Id = "Tools1", .Caption = "&Tools", .Enabled = OwnRule, .Kind = TCommandKind::Menu,
     .MenuSlot = &TControls::ToolsMenu},
    {.Id = "Settings1", .Caption = "Settings...", .Menu = "Tools1", .Enabled = OwnRule,
     .Item = &TItems::OpenSettings,
     .Run = [](TForm_Main &window) { Settings1Click(window, false); }},
    {.Id = "Preferences1", .Caption = "Plan preferences...", .Menu = "Tools1", .Enabled = OwnRule,
     .Item = &TItems::Preferences,
     .Run = [](TForm_Main &window) { Preferences1Click(window, window.OwnItems().Preferences); }},
    // The translation wizard is never offered.
    {.Id = "Translator1", .Caption = "Translation wizard...", .Menu = "Tools1", .Enabled = OwnRule, .Hidden = true},
    {.Id = "Easement_dntr_", .Caption = "Easement...", .Menu = "Tools1", .Enabled = OwnRule, .GapBefore = true,
     .Run = Easement_dntr_Click},
    {.Id = "Helix_dntr_", .Caption = "Helix...", .Menu = "Tools1", .Enabled = OwnRule,
     .Run = Helix_dntr_Click},
    {.Id = "ParallelRoute_dntr_", .Caption = "Parallel route...", .Menu = "Tools1", .Enabled = OwnRule,
     .Item = &TItems::ParallelRoute,
     .Run = RunParallelRoute},
    // Its sub-items, the library's flexible tracks, are made as the menu opens.
    {.Id = "ConvertSectionalToFlexTracks", .Caption = "Convert to flexible track", .Menu = "Tools1", .Enabled = OwnRule,
     .Item = &TItems::ConvertToFlex},
    // Shown once languages are offered.
    {.Id = "Language1", .Caption = "&Language", .Enabled = OwnRule, .Kind = TCommandKind::Menu, .Hidden = true,
     .Item = &TItems::Language},

    // Help
    {.Id = "Help1", .Caption = "&Help", .Enabled = OwnRule, .Kind = TCommandKind::Menu,
     .MenuSlot = &TControls::HelpMenu},
    {.Id = "Documentation1", .Caption = "Documentation", .Menu = "Help1", .Enabled = OwnRule,
     .Keys = QKeyCombination(Qt::Key_F1),
     .Run = [](TForm_Main &window) { if (TShellWiring *shell = window.Wired().Shell) shell->Documentation1Click(); }},
    {.Id = "WebSite1", .Caption = "Web site", .Menu = "Help1", .Enabled = OwnRule,
     .Run = [](TForm_Main &window) { if (TShellWiring *shell = window.Wired().Shell) shell->WebSite1Click(); }},
    // The maker's blog is never offered.
    {.Id = "DRELMBlog1_dntr_", .Caption = "Blog", .Menu = "Help1", .Enabled = OwnRule, .Hidden = true},
    {.Id = "LTP_Site1", .Caption = "Layouts and track plans", .Menu = "Help1", .Enabled = OwnRule,
     .Run = [](TForm_Main &window) { if (TShellWiring *shell = window.Wired().Shell) shell->LTP_Site1Click(); }},
    {.Id = "CheckForUpdates1", .Caption = "Check for updates", .Menu = "Help1", .Enabled = OwnRule,
     .Item = &TItems::CheckForUpdates,
     .Run = [](TForm_Main &window) { if (TShellWiring *shell = window.Wired().Shell) shell->CheckForUpdates1Click(); }},
    {.Id = "About1", .Caption = "About...", .Menu = "Help1", .Enabled = OwnRule,
     .Run = [](TForm_Main &window) { if (TShellWiring *shell = window.Wired().Shell) shell->About1Click(); }},

    // The tool-bar buttons of no menu item.
    {.Id = "SB_HeightUp", .Enabled = WhenEditing([](const F &f) { return f.HeightJoint; }),
     .Kind = TCommandKind::Button,
     .Button = {"SB_HeightUp", "Higher", &TControls::HeightUp}},
    {.Id = "SB_HeightDown", .Enabled = WhenEditing([](const F &f) { return f.HeightJoint; }),
     .Kind = TCommandKind::Button, .Button = {"SB_HeightDown", "Lower", &TControls::HeightDown}},
    {.Id = "SB_NumericHeights", .Enabled = OwnRule, .Kind = TCommandKind::Button,
     .Button = {"SB_NumericHeights", "Heights as numbers", &TControls::NumericHeights}, .Checkable = true},
    {.Id = "SB_Bridge", .Enabled = OwnRule, .Kind = TCommandKind::Button,
     .Button = {"SB_Bridge", "Bridge", &TControls::Bridge},
     .Checkable = true},
    {.Id = "SB_Tunnel", .Enabled = OwnRule, .Kind = TCommandKind::Button,
     .Button = {"SB_Tunnel", "Tunnel", &TControls::Tunnel},
     .Checkable = true},
    {.Id = "PJSB_TrackColor_dntr_", .Enabled = OwnRule, .Kind = TCommandKind::Button,
     .Button = {"PJSB_TrackColor_dntr_", "Track colour", &TControls::TrackColor},
     .Run = [](TForm_Main &window) { window.PJSB_TrackColor_dntr_Click(); }},
    {.Id = "SB_3D", .Enabled = OwnRule, .Kind = TCommandKind::Button,
     .Button = {"SB_3D", "3D view", &TControls::View3D}},
};

// The strings here and in the arrays below must equal the Button names in Commands letter for
// letter, since FindCommand can lead from such a name to its command only by an exact match.
constexpr const char *FileButtons[] = {"SB_New", "SB_Open", "SB_Save"};
// Print and its preview are separate commands; the preview is a checkable one, so its button can
// stay down.
constexpr const char *PrintButtons[] = {"SB_Print_dntr_", "SB_PrintPreview"};
// The buttons for the free ends come from the entries that are in no menu, EditPrevFreePoint and
// EditNextFreePoint, not from the menu items that mirror them.
constexpr const char *StartPointButtons[] = {"SB_NewStartPoint_dntr_", "SB_PrevFreeJP", "SB_NextFreeJP"};
// All seven belong to Edit menu items that set TypingLoosesButton, so a command added to this
// panel should be considered for that flag as well.
constexpr const char *EditButtons[] = {"SB_Cut",    "SB_Copy", "SB_Paste", "SB_Delete",
                                       "SB_Repeat", "SB_Undo", "SB_Redo"};
// ZoomDefault1 and ZoomLock1 are missing because their entries declare no button; listing them
// here would first need a button name there.
constexpr const char *ZoomButtons[] = {"SB_ZoomIn", "SB_ZoomOut", "SB_ZoomToFit_dntr_", "SB_Zoom1to1forPrintout_dntr_"};
// A panel takes an array of names, so even a single button is written as an array.
constexpr const char *LayerButtons[] = {"SB_Layers"};
// Higher and Lower are entries of kind Button with a rule of their own: they need a HeightJoint
// and are judged only while editing. SB_ShowTrackHeights instead belongs to the menu item
// ShowTrackHeights1 and shares its state.
constexpr const char *HeightButtons[] = {"SB_ShowTrackHeights", "SB_HeightUp", "SB_HeightDown", "SB_NumericHeights"};
// The three are entries without a menu item. Only the colour button has a Run in the table; the
// other two offer a slot through which the window can reach them.
constexpr const char *TrackButtons[] = {"SB_Bridge", "SB_Tunnel", "PJSB_TrackColor_dntr_"};
// SB_3D is an entry of its own, separate from the menu item ViewIn3D, which declares no button.
// The other three are the buttons of View menu items.
constexpr const char *OtherButtons[] = {"SB_Roulette", "SB_3D", "SB_Toolbox_dntr_", "SB_BackgndImage_dntr_"};

// Each row gives a panel's name, its buttons in order and, for some, the TControls member that
// belongs to it. The zoom, height and last panels leave that member out, so code that reads the
// field must allow for an empty one. The arrays above have static lifetime, so the rows can refer
// to them for the whole run.
const TToolPanel Panels[] = {
    {"PSB_File", FileButtons, &TControls::FilePanel},
    {"PSB_Print", PrintButtons, &TControls::PrintPanel},
    {"PSB_StartPoint", StartPointButtons, &TControls::StartPointPanel},
    {"PSB_Edit", EditButtons, &TControls::EditPanel},
    {"PSB_Zoom", ZoomButtons},
    {"PSB_Layers", LayerButtons, &TControls::LayersPanel},
    {"PSB_Heights", HeightButtons},
    {"PSB_Tracks", TrackButtons, &TControls::TracksPanel},
    {"PSB_Etc", OtherButtons},
};

} // namespace CommandTableImpl

// Gives three results, not two: true, false, or no answer when this rule has no say. For EditUndo
// while editing, UndoTop = 3 gives true and UndoTop = 0 gives false; in train mode both give no
// answer. A caller must not read the empty result as disabled.
std::optional<bool> TEnabledRule::Evaluate(const TCommandFacts &facts) const
{
    // Covers the cases in which the rule stays silent. The check of Test comes before the call
    // below, which would otherwise go through a null function. Train mode silences only rules of
    // the Editing scope; Export1, made with When, is still judged there.
    if (Scope == Unset || Scope == Own || !Test || (Scope == Editing && facts.TrainMode))
        return std::nullopt;
    // The test sees only the facts passed in, so the same facts give the same answer whatever the
    // window is doing.
    return Test(facts);
}

// The span views the static array and copies nothing, so it and pointers to its entries stay valid
// for the whole run. Its order is the order of the menus; a reader that builds them can take the
// entries from front to back, since a parent comes before its items.
std::span<const TCommand> CommandTable()
{
    return CommandTableImpl::Commands;
}

// Accepts either name of a command: "EditUndo" and "SB_Undo" both lead to the same entry. The
// search runs from the front and stops at the first match, so an Id or button name used twice
// would hide the later entry. Letter case counts.
const TCommand *FindCommand(const QString &name)
{
    for (const TCommand &command : CommandTableImpl::Commands) {
        // Menu entries without a button have a null Button.Name. Without the test for it, an empty
        // name would compare equal to that null string and the search would return the first entry
        // that has no button.
        if (name == QLatin1String(command.Id) || (command.Button.Name && name == QLatin1String(command.Button.Name)))
            return &command;
    }
    // An unknown name is an ordinary result and not an error, so the caller has to test the
    // pointer before using it.
    return nullptr;
}

// Like CommandTable, this hands out a view of static data. The rows hold only button names; the
// caption hint, the rule and the action of a button are found through its command.
std::span<const TToolPanel> ToolPanelTable()
{
    return CommandTableImpl::Panels;
}

// Works from the facts alone and changes no widget, so the caller must gather fresh facts after a
// change of plan or selection and then show the result itself. The captions pass through
// Translate, so they have to be computed again when the language changes.
TCommandStates ComputeCommandStates(const TCommandFacts &f)
{
    TCommandStates s;
    for (const TCommand &command : CommandTableImpl::Commands) {
        // A command whose rule gives no answer gets no entry at all. In train mode EditCut is
        // absent, not false, and the reader of Enabled must tell a missing key from a stored
        // false, or it would disable commands that other code governs. The key is the command's
        // Id, even where the command also has a button with another name.
        if (const std::optional<bool> enabled = command.Enabled.Evaluate(f))
            s.Enabled.insert(QLatin1String(command.Id), *enabled);
    }
    // The points decide the wording: with BaseboardPoints = 0 the item offers to create a
    // baseboard, from 1 on to create it again. The item Baseboard1_dntr_ follows OwnRule, so only
    // its caption is settled here and not whether it is enabled.
    s.BaseboardCaption = Translate(f.BaseboardPoints > 0 ? QStringLiteral("$RecreateBaseboard")
                                                         : QStringLiteral("$CreateBaseboard"));
    // Added after translation, so the translated texts must not end in dots themselves.
    const QString dots = QStringLiteral("...");
    // The order of the cases matters. A road piece must be caught first, or it would get the
    // general text with its name. Then an accessory piece is named in the caption. Without one, a
    // single selected road still shows the road wording, although the EditAccessories rule
    // disables the item then. Two selected roads and no accessory piece fall through to the plain
    // caption.
    if (f.AccessoryPiece && f.AccessoryPieceIsRoad)
        s.AccessoriesCaption = Translate(QStringLiteral("$RoadMarking")) + dots;
    else if (f.AccessoryPiece)
        s.AccessoriesCaption =
            Translate(QStringLiteral("$AccessoriesFor")) + QLatin1Char(' ') + f.AccessoryPieceName + dots;
    else if (f.SelectedRails == 1 && f.SingleSelectedIsRoad)
        s.AccessoriesCaption = Translate(QStringLiteral("$RoadMarking")) + dots;
    else
        s.AccessoriesCaption = Translate(QStringLiteral("$Accessories")) + dots;
    return s;
}
