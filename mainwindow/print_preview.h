#pragma once
/** @file print_preview.h What the plan view shows for printing: the print preview's sheet (the printable
 *  area outlined, the header and footer where the printer puts them) and the print-pages grid. The
 *  window keeps these as overlay state and the plan view paints them after the plan, through the view it
 *  paints with; nothing here changes the screen's view. */
#include <cstdint>

#include <QDateTime>
#include <QString>

#include "foundation/plan_view.h"
#include "mainwindow/header_footer.h"
#include "mainwindow/print_pages.h"

class TCanvas;
class TRailway;
struct TZoomToFitInput;

/** The print overlay of one plan view: the preview sheet or the page grid (or neither). */
struct TPrintOverlay {
    bool Preview = false;           ///< the plan view is the preview sheet
    TPrinterMetrics Metrics;        ///< the printer's metrics for the sheet's size
    int32_t PixelsPerInch = 600;    ///< the printer's horizontal resolution
    THeaderFooterRec HeaderFooter;  ///< the lines painted on the sheet
    QString PlanFileName;           ///< full name; empty: untitled
    QDateTime Moment;               ///< what the date and time placeholders show
    QString StandardFont = QStringLiteral("Arial");
    QString ShopAddress;            ///< the firm's web shop, named in the standard footer; empty: none
    bool Pages = false;             ///< the page grid is shown over the plan
    TPageGrid Grid;                 ///< the grid and its chosen sheets
};

/** The preview's text and outline colour: dark grey. */
inline constexpr TColor PreviewInkColor = TColor(0x404040);

/** Draws the printable area on the sheet: a dark grey dotted rectangle with a clear brush; the canvas's
 *  pen colour, pen style and brush style are restored. */
void DrawPrintableArea(TCanvas &canvas, const TPrinterMetrics &metrics);
/** Draws the header and footer on the sheet where the printer puts them: positions and font heights
 *  mapped through the preview scale onto the printable area, text dark grey, a custom line shrunk to the
 *  plan view's width. */
void DrawPreviewHeaderFooter(TCanvas &canvas, const TPrintOverlay &overlay, int32_t viewWidth);
/** Returns whether the plan is wider than tall: the baseboard's bounds when it has points, else the
 *  plan's extents over the visible layers. */
bool PlanIsLandscape(const TRailway &plan);

/** Fits the plan into the printable area of the preview sheet (input's width and height are the sheet's):
 *  the ordinary fit for an area of the printable size, moved by the printable area's corner. */
void ZoomToFitPage(TPlanView &view, const TRailway &plan, TZoomToFitInput input, const TPrinterMetrics &metrics);

/** Returns the message panel's count of the chosen sheets: "$PagesSelectedOfTotal" with (chosen, all). */
QString SelectedPagesText(const TPageGrid &grid);
/** Returns the position panel's text of the sheet under the mouse: "$Page" and " column - row" counted
 *  from 1, or " N/A" outside the grid. */
QString PageUnderMouseText(const TPagePos &page);
