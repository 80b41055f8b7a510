#pragma once
/** @file toolbar_icons.h The icons of the tool bars, print preview, 3D viewer and status bar, and the
 *  disabled looks of the two-image buttons. */

/** Fills ToolbarIcons (49 entries, by index) and ToolbarIcons2 (28 disabled looks, each appended right
 *  after its twin is built); sets BtnShadowARGB and GreyARGB. Expects BtnFaceARGB to be set. Running it
 *  again rebuilds the same entries. */
void BuildToolbarIcons();
