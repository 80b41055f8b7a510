#pragma once
/** @file editor_command.h The main window's commands the editor runs from its keys and tool buttons:
 *  the editor names them, the window's side of the editor finds each in the window and runs it as a
 *  click would. */
#include <cstdint>

/** A command of the main window the editor runs. */
enum class TEditorCommand : uint8_t {
    EditDelete,       ///< deletes the selection (Delete while the control-point panel is shown)
    ShowTrackHeights, ///< switches the track-heights display
    Power,            ///< the train control's power switch
    Stop,             ///< the train control's stop button
    ZoomToFit,        ///< zooms so that the whole plan fits
    ZoomIn,           ///< zooms one step in
    ZoomOut,          ///< zooms one step out
    MeasuringTape,    ///< switches the measuring tape
};

/** The last value of TEditorCommand, for going through all of them. */
constexpr TEditorCommand LastEditorCommand = TEditorCommand::MeasuringTape;

/** Returns the id of the main window's command (the component name the language files and modules use):
 *  the command table's id of its item, or the train control's button (SB_Power, SB_Stop) for the run's
 *  two. The window finds the command by it. */
constexpr const char *EditorCommandId(TEditorCommand command)
{
    switch (command) {
    case TEditorCommand::EditDelete: return "EditDelete";
    case TEditorCommand::ShowTrackHeights: return "ShowTrackHeights1";
    case TEditorCommand::Power: return "SB_Power";
    case TEditorCommand::Stop: return "SB_Stop";
    case TEditorCommand::ZoomToFit: return "ZoomToFit1_dntr_";
    case TEditorCommand::ZoomIn: return "ZoomIn1";
    case TEditorCommand::ZoomOut: return "ZoomOut1";
    case TEditorCommand::MeasuringTape: return "Roulette1";
    }
    return "";
}
