#pragma once
/** @file plan_paint.h The plan view's picture: its paint order (background picture, grid, baseboard, the
 *  plan, the picture's grip, overlays), the grid, the plan extents overlay, the drawing flags the
 *  settings give and the two roadbed textures. Drawn through TCanvas, so the screen, a cached picture
 *  and a test's recording canvas get the same calls. */
#include <cstdint>
#include <optional>

#include <QImage>

#include "foundation/plan_view.h"
#include "layout/plan_draw_state.h"
#include "mainwindow/print_preview.h"
#include "platform/types.h"

class TCanvas;
class TRailway;
class TRollingStock;
struct TSettingsRec;

/** Returns the plan drawing-flags word of the settings: rails, separators, labels, outlines and
 *  accessories switched off, sleepers (only while rails are drawn), roadbed and centre lines switched
 *  on, and the bits always set (normal drawing, centre rail, piece colours). */
int32_t GetDrawFlags(const TSettingsRec &settings);

/** The two 32 × 32 roadbed textures. */
struct TNoiseBitmaps {
    QImage Noise;        ///< grey noise, every pixel 170–249
    QImage CheckerNoise; ///< white, every pixel with an even column + row sum grey 190–249
    /** Returns the brushes that draw with these textures (valid while this value lives unmoved). */
    TBallastBrushes Brushes() const { return TBallastBrushes{&Noise, &CheckerNoise}; }
};

/** Makes the roadbed textures from a seeded generator (the same seed gives the same textures). */
void MakeNoiseBitmaps(TNoiseBitmaps &bitmaps, uint32_t seed = 5489u);

/** Draws the grid over a canvas area of width × height pixels: lines every grid step (display units ×
 *  UnitFactor mm), the axis lines darker; dots instead with the dotted-grid setting; the printer's
 *  lines grey and black, wider at large zoom. Pen colour and width are restored. */
void DrawGrid(TCanvas &canvas, const TPlanView &view, int32_t width, int32_t height, bool forPrinter);

/** Draws a baseboard outline through the view in the colour (clNone: the canvas's pen colour) and pen
 *  width; closed joins the last point to the first. Pen and brush style are restored. */
void DrawBaseboardOutline(TCanvas &canvas, const TPlanView &view, const TPoints &points, bool closed, TColor color,
                          int32_t width);

/** Draws the plan extents frame (the largest track width around every piece and figure) with its width,
 *  height and area labels in blue; nothing for a plan without pieces and figures. */
void ShowPlanExtents(const TRailway &plan, TCanvas &canvas, const TPlanView &view);

/** Returns the three screen points of the background picture's grip: a right triangle with 18-pixel
 *  legs in the picture's bottom-right corner. */
TPoints BackgroundImageGripPoints(const TRailway &plan, const TPlanView &view);

/** What the plan view paints besides the plan and the view: the window and editor state of one paint. */
struct TPlanPaintState {
    bool OpenInProgress = false;         ///< a plan is being opened: nothing is painted
    const QImage *Background = nullptr;  ///< the loaded background picture; none: no picture
    bool BackgroundVisible = true;       ///< the picture is shown (hiding keeps it loaded)
    bool BackgroundResize = false;       ///< the user drags the grip: a frame instead of the grip
    TPoints BaseboardBackup;             ///< the outline kept while the baseboard is edited; empty: none
    bool BaseboardDrawing = false;       ///< the baseboard is being drawn: an open outline
    bool ShowArea = false;               ///< the dimensions display is on
    std::optional<TCoord> RotationCentre;///< the rotation dialog's centre, screen pixels unrounded
    double RotationRadius = 0;           ///< the rotation mark's radius, pixels
    std::optional<TJunctionPoint> PreviewJoint; ///< where the parallel start point would go: a silver arrow
    TPlanDrawState Draw;                 ///< what the plan drawing reads of the editor
    const TRollingStock *Trains = nullptr; ///< the vehicles, drawn while the train-running mode is on
    TPrintOverlay Print;                 ///< the print preview's sheet (before the rotation mark) and the
                                         ///< page grid (last)
};

/** Paints the plan view in its fixed order on a canvas of width × height pixels: white, the background
 *  picture, the grid (under the plan unless it stays on top), the baseboard backup and the baseboard
 *  (under the plan unless selected), the plan with markers and clipping, the picture's grip, a selected
 *  baseboard, the grid on top, the extents frame, the print preview's sheet, the rotation mark, the
 *  trains in the train-running mode and the page grid. */
void PaintPlanView(TCanvas &canvas, const TPlanView &view, const TRailway &plan, const TPlanPaintState &state,
                   int32_t width, int32_t height);
