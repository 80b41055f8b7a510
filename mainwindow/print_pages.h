#pragma once
/** @file print_pages.h Printing: the printer's metrics, the one-sheet print job and the full-size printout
 *  over a grid of sheets. The sheets of the grid are laid with the printer's printable area at 1:1, so
 *  adjoining sheets meet (or overlap by less than a millimetre) and the whole plan is on paper. Printing
 *  draws through a device interface and views of its own, never through the screen's view. */
#include <cstdint>
#include <functional>
#include <vector>

#include <QImage>
#include <QString>

#include "foundation/plan_view.h"
#include "layout/plan_draw_state.h"
#include "mainwindow/header_footer.h"
#include "mainwindow/output_files.h"

class TCanvas;
class TRailway;
class TRollingStock;

/** What a printer tells of its page, in printer pixels of the physical page. */
struct TPrinterCaps {
    int32_t PhysicalWidth = 0;      ///< px
    int32_t PhysicalHeight = 0;     ///< px
    int32_t OffsetX = 0;            ///< left edge of the printable area, px
    int32_t OffsetY = 0;            ///< top edge of the printable area, px
    int32_t PrintableWidth = 0;     ///< px
    int32_t PrintableHeight = 0;    ///< px
    double PrintableWidthMm = 0;    ///< mm
    double PrintableHeightMm = 0;   ///< mm
    int32_t PixelsPerInchX = 600;   ///< horizontal resolution
    bool Landscape = false;
};

/** The metrics the preview and the print job read, derived from the printer and the plan view's size. */
struct TPrinterMetrics {
    int32_t LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0; ///< px
    double PixelsPerMmX = 0, PixelsPerMmY = 0;
    int32_t PrintableLeft = 0, PrintableRight = 0, PrintableTop = 0, PrintableBottom = 0; ///< px of the physical page
    double PreviewScaleX = 0, PreviewScaleY = 0; ///< printer pixels per preview pixel
};

/** Returns the metrics of a printer for a plan view (the preview sheet) of the given pixel size. */
TPrinterMetrics MakePrinterMetrics(const TPrinterCaps &caps, int32_t viewWidth, int32_t viewHeight);

/** Returns the preview sheet's rectangle inside the available area (width × height pixels, already less
 *  the rulers): as wide as the area when the page is relatively wider, else as high, centred. */
TRect PreviewSheetRect(const TPrinterCaps &caps, int32_t areaWidth, int32_t areaHeight, int32_t rulerWidth,
                       int32_t rulerHeight);
/** Returns the printable area's rectangle on the preview sheet, sheet pixels. */
TRect PreviewPrintableRect(const TPrinterMetrics &metrics);
/** Returns the zoom at which the preview sheet shows the paper at its real size. */
double PrintoutZoom(const TPrinterCaps &caps, int32_t sheetWidth);

/** Gives the print extents: the plan over the visible layers widened by 10 mm when it has pieces or
 *  figures, united with the baseboard's bounds. */
void GetPrintPagesExtents(const TRailway &plan, double &minX, double &maxX, double &minY, double &maxY);

/** The grid of sheets of a full-size printout. */
struct TPageGrid {
    double MinX = 0, MinY = 0;       ///< plan mm of the grid's top-left corner
    double SheetWidthMm = 0;         ///< plan mm from one column to the next: the printable width, whole mm
    double SheetHeightMm = 0;        ///< likewise for rows
    int32_t Columns = 1;
    int32_t Rows = 1;
    std::vector<std::vector<bool>> Selection; ///< [column][row]: the sheet is printed
    bool Valid = false;              ///< laid out: may be drawn

    /** Returns whether the sheet is chosen (false outside the grid). */
    bool Selected(int32_t column, int32_t row) const;
    /** Flips a sheet's choice; nothing outside the grid. */
    void Toggle(int32_t column, int32_t row);
    /** Chooses every sheet or none. */
    void SelectAll(bool selected);
    /** Returns the number of chosen sheets. */
    int32_t SelectedCount() const;
};

/** What a sheet holds besides the plan, and the editor state the plan drawing reads. */
struct TPrintPlanOptions {
    bool FreeEnds = false;            ///< print the free-end markers
    bool Grid = false;                ///< print the grid
    const QImage *Background = nullptr; ///< print this background picture; none: no picture
    bool ShowArea = false;            ///< the plan's dimensions display is on (printed on the baseboard)
    TPlanDrawState Draw;
    /** The trains, drawn over the plan while the train-running mode is on (Draw.TrainMode); none: none. */
    const TRollingStock *Trains = nullptr;
    TBallastBrushes Brushes;
    double LibrarySleeperWidth = 0;
    QString PlanFileName;             ///< full name; empty: untitled
    QDateTime Moment;                 ///< for the header and footer placeholders
    THeaderFooterRec HeaderFooter;
    QString StandardFont = QStringLiteral("Arial");
    QString ShopAddress;              ///< the firm's web shop, named in the standard footer; empty: none
};

/** Lays the grid over the print extents with sheets of the printer's printable size at 1:1, chooses
 *  every sheet whose area holds a drawn pixel of the plan or the baseboard, and marks it valid. */
TPageGrid LayoutPrintPages(const TRailway &plan, const TPrinterCaps &caps, const TPrintPlanOptions &options);

/** The sheet under a plan-view pixel; both −1 outside the grid. */
struct TPagePos {
    int32_t Column = -1;
    int32_t Row = -1;
};
/** Returns the sheet under the view pixel (x, y). */
TPagePos PageAtPoint(const TPageGrid &grid, const TPlanView &view, double x, double y);
/** Paints the grid over the plan view: per sheet a green tick (chosen) or a grey dash (not) in a circle
 *  in its top-left corner and its outline in the same colour; nothing unless the grid is valid. */
void DrawPrintPages(TCanvas &canvas, const TPageGrid &grid, const TPlanView &view);
/** Returns the zoom at which the whole grid fits a view of the given size at the view's offset: the
 *  view's zoom, or smaller. */
double FitPageGridZoom(const TPageGrid &grid, const TPlanView &view, int32_t viewWidth, int32_t viewHeight);

/** A printer as the print job sees it: one document of pages drawn through a canvas whose origin is the
 *  printable area's top-left corner. */
class TPrintDevice {
public:
    virtual ~TPrintDevice() = default;
    /** Returns the printer's page. */
    virtual TPrinterCaps Caps() const = 0;
    /** Begins the document under the title; false when the printer refuses. */
    virtual bool BeginDocument(const QString &title) = 0;
    /** Ends the page drawn so far and begins the next; false on failure. */
    virtual bool NewPage() = 0;
    /** Returns the canvas of the current page. @pre the document has begun */
    virtual TCanvas &Canvas() = 0;
    /** Ends the document; false on failure. */
    virtual bool EndDocument() = 0;
    /** Drops the document: nothing (no half-written file) is left. */
    virtual void AbortDocument() = 0;
    /** Returns why the last step failed. */
    virtual QString ErrorText() const = 0;
};

/** Returns the document title: "Kavroplan", with " - " and the plan's file name without folder. */
QString PrintDocumentTitle(const QString &planFileName);

/** Draws one printed sheet through the view (origin at the printable corner, zoom in printer pixels per
 *  mm): background picture, grid below, baseboard, the plan, grid on top, header and footer. */
void DrawPrintedSheet(TCanvas &canvas, const TRailway &plan, const TPlanView &view, const TPrinterCaps &caps,
                      const TPrintPlanOptions &options);

/** Reports a full-size printout's progress (sheet k of n, from 1); false asks it to stop. */
using TSheetProgress = std::function<bool(int32_t sheet, int32_t count)>;

/** Prints the chosen sheets of the grid at 1:1, in row order and within a row in column order, each with
 *  the header and footer and its page label ("$Page" + " column - row", from 1) at the bottom right (the
 *  bottom left when the footer is a custom right-aligned line). Stopping aborts the document. */
TOutputResult PrintFullSize(const TRailway &plan, const TPageGrid &grid, TPrintDevice &device,
                            const TPrintPlanOptions &options, const TSheetProgress &progress);

/** Prints the whole plan fitted to the printable area of one sheet (or, with `view`, what that preview
 *  view shows on a sheet of sheetWidth pixels) with the header and footer. */
TOutputResult PrintPlan(const TRailway &plan, TPrintDevice &device, const TPrintPlanOptions &options,
                        const TPlanView *previewView = nullptr, int32_t sheetWidth = 0);
