#pragma once
/** @file status_texts.h The status bar's texts: the mouse position, the current free end, the zoom, how many
 *  panels the bar has, and the information panel's description of a selected piece by its class. */
#include <cstdint>

#include <QString>

#include "foundation/junction_point.h"
#include "foundation/plan_view.h"

class TFigAcc;
class TRail;
class TRailway;

/** The display unit the texts are written in. */
struct TStatusUnits {
    bool UnitsMm = true;  ///< millimetres; else inches
    float UnitFactor = 1; ///< mm per display unit
};

/** Returns the display unit of the current settings. */
TStatusUnits CurrentStatusUnits();

/** Returns the format of a position ("%.1f" in millimetres, "%.2f" in inches). */
QString PositionFormat(const TStatusUnits &units);

/** Returns the format of the mouse position: finer in millimetres above zoom 1, coarser in inches at or
 *  below zoom 0.4. */
QString MousePositionFormat(double zoom, const TStatusUnits &units);

/** Returns the mouse position panel's text: the plan point under a plan-view pixel, "x; y". */
QString CursorPositionText(const TPlanView &view, int32_t x, int32_t y, const TStatusUnits &units);

/** Returns the position panel's text of a free end: "x; y; a°" with the direction in (−180, 180]. */
QString FreePointText(const TJunctionPoint &end, const TStatusUnits &units);

/** Returns the zoom panel's text ("2.59x"), with " (1:1)" when the zoom shows a printout at real size. */
QString ZoomStatusText(double zoom, bool printoutSize);

/** What decides whether the status bar has its position panel. */
struct TStatusPanelFacts {
    bool CurrentFreeEnd = false;     ///< the plan has a current free end
    bool HeightTarget = false;       ///< a joint's height is being edited
    bool BaseboardCorner = false;    ///< a baseboard corner is selected
    bool FigurePoint = false;        ///< the single selected figure has an active point
};

/** Returns the number of status panels: 4 with the position panel, else 3. */
int32_t StatusPanelCount(const TStatusPanelFacts &facts);

/** What the information panel needs besides the piece. */
struct TInfoPanelFacts {
    TStatusUnits Units;
    QString UnitCaption = QStringLiteral("mm"); ///< the rulers' corner caption ("mm" or "in")
    bool LayersShown = false;   ///< the layers window is shown: the piece's layer is named
    QString LayerCaption;       ///< the piece's layer as the layers window shows it
    bool MoveMode = false;      ///< pieces are being moved: no real-scale length
};

/** Returns the geometry part of the information panel for a piece by its class ("L: 166 mm",
 *  "R: 360 mm / 30°", ...); empty for a class it does not describe. */
QString InfoGeometryText(const TRail &piece, const TInfoPanelFacts &facts);

/** Returns the information panel's line for the single selected piece: producer, scale, name, geometry,
 *  accessory name and part number, and the notes for obsolete parts, the layer, the real-scale length of
 *  flexible pieces and a turntable's centre. */
QString InfoPanelText(const TRail &piece, const TInfoPanelFacts &facts);

/** Returns the information panel's line for an accessory figure selected alone: the producer and scale
 *  of its holder (else the scale named by its first object's ratio), its name, "#" and its description,
 *  " - " and its first object's hint, its elevation ("(VP=…)", when not 0) and its layer. */
QString AccessoryFigureInfoText(const TFigAcc &figure, const TInfoPanelFacts &facts);

/** Returns the length of the plan's selected track in the display unit, at model and at real scale, as
 *  the path-length message shows it (lines); empty when the selected pieces have no length. */
QString SelectedTrackLengthText(const TRailway &plan);

/** Returns the message panel's one-line summary of several selected pieces: their track length with
 *  the heading and the value joined by a blank and the other lines by "; ". */
QString SelectionSummaryText(const TRailway &plan);
