#pragma once
/** @file generator_wiring.h Connects the Tools menu's track generators, the easement and the helix, to their
 *  dialogs: each command checks the library and the free joint first, then shows its dialog modally. */

class TForm_Easement;
class TForm_Helix;
class TForm_Main;

/** Makes the easement and helix dialogs (windows of their own, owned by a holder that is the window's
 *  child, so that their control names stay apart from the window's); the command table runs them. */
void ConnectGenerators(TForm_Main &window);

/** Returns the window's easement dialog; none before ConnectGenerators. */
TForm_Easement *EasementDialog(const TForm_Main &window);
/** Returns the window's helix dialog; none before ConnectGenerators. */
TForm_Helix *HelixDialog(const TForm_Main &window);

/** Runs the easement command: refuses without flexible track in the current library or without a free
 *  joint, else shows the dialog; an easement built repaints the plan. */
void Easement_dntr_Click(TForm_Main &window);

/** Runs the helix command likewise, with curved or flexible track. */
void Helix_dntr_Click(TForm_Main &window);
