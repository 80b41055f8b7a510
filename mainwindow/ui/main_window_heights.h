#pragma once
/** @file main_window_heights.h The main window's height tools: the control-point panel of the tool-bar
 *  row, the height-step buttons, the supports menu and the bridge and tunnel buttons. */
#include "foundation/junction_point.h"

class QString;
class TForm_Main;
struct TCoord;

/** Builds the control-point panel (hidden) into the tool-bar row and connects the height-step, bridge and
 *  tunnel buttons of the window. */
void ConnectHeightCommands(TForm_Main &window);

/** Ends the bridge and tunnel mode: new pieces are plain track again and both buttons are drawn up. The
 *  pieces already laid keep what they are. */
void EndBridgeTunnelMode(TForm_Main &window);

/** Gives the selected pieces' joints that support kind (the supports menu's items; spFloat removes them). */
void SetTrackSupportsClick(TForm_Main &window, TSupport kind);

/** Shows the control-point panel with a point (plan mm) in the display unit; the paste, delete and
 *  free-end shortcuts rest while it is shown, so that their keys reach the boxes. */
void ShowCtrlPointsPanel(TForm_Main &window, const TCoord &point);

/** Shows the shown panel's point in the length unit just switched to; a text typed into a box is converted
 *  instead. */
void ConvertCtrlPointsPanel(TForm_Main &window);

/** Converts the selected straights and curves to the library's flexible track `partIndex` (the Tools
 *  menu's conversion items), after asking; repaints when the plan changed. */
void ConvertSectionalToFlexTracksClick(TForm_Main &window, int partIndex);

/** Hides the control-point panel and gives the four shortcuts their fixed keys back. */
void HideCtrlPointsPanel(TForm_Main &window);
