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
