/** @file print_preview.cpp The print preview's sheet, the print-pages grid overlay and their texts. */
#include "mainwindow/print_preview.h"

#include "foundation/numbers.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "mainwindow/view_zoom.h"
#include "platform/canvas.h"

void DrawPrintableArea(TCanvas &canvas, const TPrinterMetrics &metrics)
{
    const TRect r = PreviewPrintableRect(metrics);
    // Only the pen's colour and style and the brush's style are changed, so only these are kept
    // and put back.
    const TColor color = canvas.Pen.Color;
    const TPenStyle style = canvas.Pen.Style;
    const TBrushStyle brush = canvas.Brush.Style();
    canvas.Pen.Color = PreviewInkColor;
    canvas.Pen.Style = psDot;
    canvas.Brush.SetStyle(bsClear);
    canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    canvas.Pen.Color = color;
    canvas.Pen.Style = style;
    canvas.Brush.SetStyle(brush);
}

void DrawPreviewHeaderFooter(TCanvas &canvas, const TPrintOverlay &overlay, int32_t viewWidth)
{
    THeaderFooterPage page;
    // The layout is done in sheet pixels, while the resolution below is passed on as the overlay
    // gives it; the font scale links the two.
    page.Printable = PreviewPrintableRect(overlay.Metrics);
    page.PixelsPerInch = overlay.PixelsPerInch;
    // A sheet without width has a scale of 0, and 1.0 takes its place.
    page.FontScale = overlay.Metrics.PreviewScaleX > 0 ? overlay.Metrics.PreviewScaleX : 1.0;
    page.WidthForFit = viewWidth;
    page.PlanFileName = overlay.PlanFileName;
    page.Moment = overlay.Moment;
    page.TextColor = PreviewInkColor;
    page.StandardFont = overlay.StandardFont;
    page.ShopAddress = overlay.ShopAddress;
    DrawHeaderFooter(canvas, overlay.HeaderFooter, page);
}

// The baseboard decides when there is one, even if the rails reach beyond it. A square counts as
// portrait, because the width must be strictly greater.
bool PlanIsLandscape(const TRailway &plan)
{
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (plan.Baseboard().PointCount() > 0)
        plan.Baseboard().GetBounds(minX, maxX, minY, maxY);
    else
        plan.GetExtents(minX, maxX, minY, maxY, false, false);
    return maxX - minX > maxY - minY;
}

// Fits the plan to the size of the printable area as if it began at the view's corner, then shifts
// the view to where that area really lies. The input is a copy, so the caller's size stays as it
// was.
void ZoomToFitPage(TPlanView &view, const TRailway &plan, TZoomToFitInput input, const TPrinterMetrics &metrics)
{
    const TRect printable = PreviewPrintableRect(metrics);
    // An empty rectangle, as from metrics without a scale, leaves the size given by the caller.
    if (printable.Right > printable.Left && printable.Bottom > printable.Top) {
        input.Width = printable.Right - printable.Left;
        input.Height = printable.Bottom - printable.Top;
    }
    ZoomToFit(view, plan, input);
    // The fit leaves an empty plan's view alone unless it centres the start point: only a fitted or
    // centred view is moved onto the printable area.
    const bool fitted = plan.RailCount() > 0 || plan.FigureCount() > 0 || plan.Baseboard().PointCount() > 0 ||
                        (plan.StartPointShown() && !input.BackgroundLoaded);
    if (fitted && view.Zoom > 0) {
        // Offsets are in plan units, so the pixels are divided by the zoom that the fit has just
        // set: 30 pixels at 0.5 are 60 units.
        view.OffsetX += DRound(printable.Left / view.Zoom);
        view.OffsetY += DRound(printable.Top / view.Zoom);
    }
}

QString SelectedPagesText(const TPageGrid &grid)
{
    return TranslateFormat(QStringLiteral("$PagesSelectedOfTotal"),
                           {int64_t(grid.SelectedCount()), int64_t(grid.Columns) * grid.Rows});
}

QString PageUnderMouseText(const TPagePos &page)
{
    const QString label = Translate(QStringLiteral("$Page"));
    if (page.Column < 0 || page.Row < 0)
        return label + QStringLiteral(" N/A");
    // Indexes count from 0 and the text from 1, as on the printed label: column 0, row 2 reads "1
    // - 3".
    return label + FormatDelphi(QStringLiteral(" %d - %d"), {int64_t(page.Column + 1), int64_t(page.Row + 1)});
}
