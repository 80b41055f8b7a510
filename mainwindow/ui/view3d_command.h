#pragma once
/** @file view3d_command.h The main window's 3D command (button "SB_3D", menu item "ViewIn3D"): builds the
 *  plan's scene, shows the 3D viewer modally and afterwards frees the scene when the settings ask for it. */

class TForm_3DViewer;
class TForm_Main;
class TRailway;

/** Builds the scene of the plan into the viewer and shows the viewer modally. Does nothing while the
 *  wait window shows; the viewer is not shown when the terrain build is cancelled. The main window takes
 *  no input while the scene is built. In the train-running mode the power goes off first, the trains are
 *  built into the scene and the run moves into the viewer, with the viewer's own train control frame,
 *  until it closes. */
void SB_3DClick(TForm_Main &mainWindow, TRailway &plan, TForm_3DViewer &viewer);

/** Connects the main window's "SB_3D" button and "ViewIn3D" item to SB_3DClick and keeps the viewer as the
 *  main window's viewer. */
void WireViewIn3D(TForm_Main &mainWindow, TRailway &plan, TForm_3DViewer &viewer);
