/** @file print_pages.cpp Printer metrics, the preview sheet, the page grid of the full-size printout and
 *  the two print jobs. */
#include "mainwindow/print_pages.h"

#include <algorithm>
#include <cmath>

#include <QFileInfo>

#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "mainwindow/plan_paint.h"
#include "mainwindow/plan_trains.h"
#include "platform/canvas.h"
#include "platform/painter_canvas.h"

namespace PrintPagesImpl {

// Pixels of the work picture that tests the sheets for drawn pixels, at most.
constexpr double SelectionPicturePixels = 4.0e6;

// Gives printer pixels per millimetre from the horizontal figures alone, and the result serves
// both axes. With 4800 printable pixels over 200 mm it is 24. A printer that reports no width in
// millimetres gets 1.0, which keeps later divisions by the zoom away from zero.
double PrinterZoom(const TPrinterCaps &caps)
{
    return caps.PrintableWidthMm > 0 ? caps.PrintableWidth / caps.PrintableWidthMm : 1.0;
}

// Shared by the sheet test in SelectNonEmptyPages and by the real printout, so a sheet is judged
// by the same drawing that would be printed on it. The order is the stacking order: baseboard
// outline, plan, then trains on top.
void DrawPlanPicture(TCanvas &canvas, const TRailway &plan, const TPlanView &view, const TPrintPlanOptions &options,
                     bool clip)
{
    canvas.Pen.Color = clBlack;
    canvas.Brush.SetColor(clWhite);
    canvas.Brush.SetStyle(bsSolid);
    if (plan.Baseboard().PointCount() > 0)
        DrawBaseboardOutline(canvas, view, plan.Baseboard().GetPoints(), true, clBlue, 3);
    // A printout shows the plan, not what happens to be selected on the screen.
    TPlanDrawState state = options.Draw;
    // The flag is cleared in a copy, because the options belong to the caller and serve every
    // sheet of the job.
    state.ShowSelection = false;
    plan.Draw(canvas, view, options.FreeEnds, clip, state);
    DrawTrainsOver(canvas, view, plan, options.Draw, options.Trains);
}

// Tells whether the area holds a pixel that is not pure white, and stops at the first one found.
// The rows are read as 32-bit pixels, so the picture must be in a 32-bit format such as the RGB32
// one made by SelectNonEmptyPages.
bool HoldsDrawnPixel(const QImage &picture, const QRect &area)
{
    // Rounding can push a sheet's corner past the picture's edge. The intersection keeps the scan
    // inside the pixel rows, and when nothing is left of the area the loops do not run and the
    // answer is false.
    const QRect r = area.intersected(picture.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            if ((line[x] & 0xFFFFFF) != 0xFFFFFF)
                return true;
    }
    return false;
}

// Chooses the sheets whose area holds a drawn pixel, from one picture of the whole grid.
void SelectNonEmptyPages(TPageGrid &grid, const TRailway &plan, const TPrintPlanOptions &options)
{
    // The grid must already have its origin, sheet size, counts and a sized Selection, since the
    // results are written below by index.
    const double widthMm = grid.Columns * grid.SheetWidthMm;
    const double heightMm = grid.Rows * grid.SheetHeightMm;
    // One pixel per millimetre at most, and less when the grid is large. A grid of 4000 × 2000 mm
    // would need 8 million pixels, so the scale becomes the square root of 0.5, about 0.707, and
    // the picture about 2828 × 1414. The inner maximum keeps the division away from zero.
    const double scale = std::min(1.0, std::sqrt(SelectionPicturePixels / std::max(1.0, widthMm * heightMm)));
    QImage picture(std::max(1, DRound(widthMm * scale)), std::max(1, DRound(heightMm * scale)), QImage::Format_RGB32);
    // Without memory for the picture no sheet can be tested, so all are chosen: a blank sheet may
    // then be printed, but no part of the plan is dropped.
    if (picture.isNull()) {
        grid.SelectAll(true);
        return;
    }
    picture.fill(Qt::white);
    TPlanView view;
    view.Options = TDrawOptions::FromSettings();
    view.Zoom = scale;
    // Moves the grid's corner to pixel 0, 0. The rounding loses nothing here because
    // LayoutPrintPages has already brought the origin down to whole millimetres.
    view.OffsetX = DRound(-grid.MinX);
    view.OffsetY = DRound(-grid.MinY);
    view.Brushes = options.Brushes;
    view.LibrarySleeperWidth = options.LibrarySleeperWidth;
    {
        // The inner block ends the canvas's life before the loops below read the picture's pixels.
        TPainterCanvas canvas(&picture);
        DrawPlanPicture(canvas, plan, view, options, true);
    }
    for (int32_t c = 0; c < grid.Columns; ++c)
        for (int32_t r = 0; r < grid.Rows; ++r) {
            const int32_t left = view.PlanToScreenX(grid.MinX + c * grid.SheetWidthMm);
            const int32_t top = view.PlanToScreenY(grid.MinY + r * grid.SheetHeightMm);
            // The right edge comes from the same expression as the next column's left edge, and a
            // QRect made from two points includes both corners. A pixel on the shared line
            // therefore counts for both neighbouring sheets.
            const int32_t right = view.PlanToScreenX(grid.MinX + (c + 1) * grid.SheetWidthMm);
            const int32_t bottom = view.PlanToScreenY(grid.MinY + (r + 1) * grid.SheetHeightMm);
            grid.Selection[size_t(c)][size_t(r)] = HoldsDrawnPixel(picture, QRect(QPoint(left, top), QPoint(right, bottom)));
        }
}

// Must run after DrawPrintedSheet on the same canvas, so that the label lies over the sheet's
// content. The font is put back at the end, while the brush is left solid whatever it was before.
void DrawPageLabel(TCanvas &canvas, int32_t column, int32_t row, const TPrinterCaps &caps,
                   const TPrintPlanOptions &options)
{
    const TFont saved = canvas.Font;
    canvas.Font.Name = options.StandardFont;
    canvas.Font.PixelsPerInch = caps.PixelsPerInchX;
    canvas.Font.SetSize(10);
    canvas.Font.Style = fsBold;
    canvas.Font.Color = clBlack;
    canvas.Font.Orientation = 0;
    canvas.Brush.SetStyle(bsClear);
    const QString text =
        Translate(QStringLiteral("$Page")) + FormatDelphi(QStringLiteral(" %d - %d  "), {int64_t(column + 1), int64_t(row + 1)});
    const TRect printable{0, 0, caps.PrintableWidth, caps.PrintableHeight};
    const THeaderFooterLine &footer = options.HeaderFooter.Footer;
    // A custom footer with alignment 1 takes the right corner, so the label moves to the left one
    // to keep clear of it.
    const bool left = footer.LineKind == THeaderFooterKind::Custom && footer.Alignment == 1;
    // The width is measured only after the font is set, as it depends on name, size and weight.
    // The two spaces that end the text keep the digits off the right edge.
    const int32_t x = left ? 0 : caps.PrintableWidth - canvas.TextWidth(text);
    canvas.TextOut(x, FooterTop(canvas, printable), text);
    canvas.Font = saved;
    canvas.Brush.SetStyle(bsSolid);
}

// Ends a print job after a failed device step and gives a result whose Ok is never set here. It
// also runs when BeginDocument refuses, so a device has to accept AbortDocument without a document
// under way.
TOutputResult Failed(TPrintDevice &device)
{
    TOutputResult result;
    // The text is fetched before the abort, since ErrorText speaks of the last step and the abort
    // would become that step.
    result.Message = device.ErrorText();
    device.AbortDocument();
    return result;
}

} // namespace PrintPagesImpl

// Derives the margins from what the printable area leaves of the physical page. A page 4960 pixels
// wide with an offset of 100 and a printable width of 4760 has a right margin of 100 and its
// printable right edge at 4860. Ratios whose divisor is not positive become 0, which
// PreviewPrintableRect takes as a sign that there is no preview.
TPrinterMetrics MakePrinterMetrics(const TPrinterCaps &caps, int32_t viewWidth, int32_t viewHeight)
{
    TPrinterMetrics m;
    m.LeftMargin = caps.OffsetX;
    m.RightMargin = caps.PhysicalWidth - caps.OffsetX - caps.PrintableWidth;
    m.TopMargin = caps.OffsetY;
    m.BottomMargin = caps.PhysicalHeight - caps.OffsetY - caps.PrintableHeight;
    m.PixelsPerMmX = caps.PrintableWidthMm > 0 ? caps.PrintableWidth / caps.PrintableWidthMm : 0;
    m.PixelsPerMmY = caps.PrintableHeightMm > 0 ? caps.PrintableHeight / caps.PrintableHeightMm : 0;
    m.PrintableLeft = m.LeftMargin;
    m.PrintableRight = caps.PhysicalWidth - m.RightMargin;
    m.PrintableTop = m.TopMargin;
    m.PrintableBottom = caps.PhysicalHeight - m.BottomMargin;
    // With that page of 4960 pixels on a sheet 620 pixels wide, one preview pixel stands for 8
    // printer pixels.
    m.PreviewScaleX = viewWidth > 0 ? double(caps.PhysicalWidth) / viewWidth : 0;
    m.PreviewScaleY = viewHeight > 0 ? double(caps.PhysicalHeight) / viewHeight : 0;
    return m;
}

TRect PreviewSheetRect(const TPrinterCaps &caps, int32_t areaWidth, int32_t areaHeight, int32_t rulerWidth,
                       int32_t rulerHeight)
{
    // Compares the width-to-height ratios of page and area to find the side that limits the sheet.
    // A 2100 × 2970 page has 0.707 and an 800 × 600 area 1.333, so the height stays 600 and the
    // width becomes 424.
    const float e = caps.PhysicalHeight > 0 ? float(caps.PhysicalWidth) / float(caps.PhysicalHeight) : 1.0f;
    const float d = areaHeight > 0 ? float(areaWidth) / float(areaHeight) : 1.0f;
    int32_t width = areaWidth, height = areaHeight;
    if (e >= d)
        height = DRound(areaWidth / e);
    else
        width = DRound(areaHeight * e);
    // The sheet starts past the ruler and a gap of 8 pixels, with half of the unused width on
    // either side. In the example above that is 188 pixels more.
    const int32_t left = DRound(rulerWidth + 8 + (areaWidth - width) / 2.0);
    const int32_t top = DRound(rulerHeight + 8 + (areaHeight - height) / 2.0);
    return TRect{left, top, left + width, top + height};
}

TRect PreviewPrintableRect(const TPrinterMetrics &m)
{
    // Written as a negated comparison so that a scale that is not a number is refused too. Callers
    // get an empty rectangle and no division by zero.
    if (!(m.PreviewScaleX > 0) || !(m.PreviewScaleY > 0))
        return TRect{};
    return TRect{DRound(m.PrintableLeft / m.PreviewScaleX), DRound(m.PrintableTop / m.PreviewScaleY),
                 DRound(m.PrintableRight / m.PreviewScaleX), DRound(m.PrintableBottom / m.PreviewScaleY)};
}

double PrintoutZoom(const TPrinterCaps &caps, int32_t sheetWidth)
{
    if (caps.PhysicalWidth <= 0 || sheetWidth <= 0)
        return 1.0;
    // Printer pixels per millimetre divided by printer pixels per sheet pixel leaves sheet pixels
    // per millimetre. At 24 per millimetre, with a 4800-pixel page shown 600 pixels wide, that is
    // 24 / 8 = 3.
    return PrintPagesImpl::PrinterZoom(caps) / (double(caps.PhysicalWidth) / sheetWidth);
}

void GetPrintPagesExtents(const TRailway &plan, double &minX, double &maxX, double &minY, double &maxY)
{
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    plan.GetExtents(x0, x1, y0, y1, false, false);
    minX = x0, maxX = x1, minY = y0, maxY = y1;
    const bool any = plan.RailCount() > 0 || plan.FigureCount() > 0;
    if (any) {
        // The 10 mm widen only the plan's own extents; the baseboard's bounds are taken as they
        // are. Rails from 0 to 500 and a board from -5 to 600 give -10 to 600.
        minX -= 10, maxX += 10, minY -= 10, maxY += 10;
    }
    if (plan.Baseboard().PointCount() > 0) {
        float bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
        plan.Baseboard().GetBounds(bx0, bx1, by0, by1);
        // Without rails or figures the board's bounds replace the extents instead of being united
        // with them, so the values of an empty plan cannot stretch the result.
        if (!any) {
            minX = bx0, maxX = bx1, minY = by0, maxY = by1;
        } else {
            minX = std::min(minX, double(bx0)), maxX = std::max(maxX, double(bx1));
            minY = std::min(minY, double(by0)), maxY = std::max(maxY, double(by1));
        }
    }
}

// Tests both the counts and the real size of Selection, because the two can differ: a default grid
// has one column and one row but an empty Selection.
bool TPageGrid::Selected(int32_t column, int32_t row) const
{
    return column >= 0 && row >= 0 && column < Columns && row < Rows && size_t(column) < Selection.size() &&
           size_t(row) < Selection[size_t(column)].size() && Selection[size_t(column)][size_t(row)];
}

void TPageGrid::Toggle(int32_t column, int32_t row)
{
    if (column >= 0 && row >= 0 && size_t(column) < Selection.size() && size_t(row) < Selection[size_t(column)].size())
        Selection[size_t(column)][size_t(row)] = !Selection[size_t(column)][size_t(row)];
}

// Rebuilds Selection to the present Columns and Rows and forgets earlier choices, so it must
// follow each change of the counts.
void TPageGrid::SelectAll(bool selected)
{
    Selection.assign(size_t(std::max(0, Columns)), std::vector<bool>(size_t(std::max(0, Rows)), selected));
}

int32_t TPageGrid::SelectedCount() const
{
    int32_t count = 0;
    for (const auto &column : Selection)
        count += int32_t(std::count(column.begin(), column.end(), true));
    return count;
}

TPageGrid LayoutPrintPages(const TRailway &plan, const TPrinterCaps &caps, const TPrintPlanOptions &options)
{
    TPageGrid grid;
    double maxX = 0, maxY = 0;
    GetPrintPagesExtents(plan, grid.MinX, maxX, grid.MinY, maxY);
    // Whole millimetres, so that every sheet's offset is exact and neighbours meet or overlap.
    grid.SheetWidthMm = std::max(1.0, std::floor(caps.PrintableWidthMm));
    // At least 1 mm, so that a printer reporting no printable size causes no division by zero
    // below.
    grid.SheetHeightMm = std::max(1.0, std::floor(caps.PrintableHeightMm));
    // The origin goes down, never up, so the plan's edge stays inside the first sheet. The counts
    // below start from the lowered origin and so still reach the far edge.
    grid.MinX = std::floor(grid.MinX);
    grid.MinY = std::floor(grid.MinY);
    // A guard against absurd extents: the grid never grows past 10,000 sheets a side.
    grid.Columns = std::clamp(DTrunc((maxX - grid.MinX) / grid.SheetWidthMm) + 1, 1, 10000);
    // A height of 620 mm on sheets of 200 mm gives 3 + 1 = 4 rows. An exact multiple such as 600
    // also gives 4, so a line on the far edge still has a sheet.
    grid.Rows = std::clamp(DTrunc((maxY - grid.MinY) / grid.SheetHeightMm) + 1, 1, 10000);
    // Sizes Selection before SelectNonEmptyPages writes into it by index.
    grid.SelectAll(false);
    PrintPagesImpl::SelectNonEmptyPages(grid, plan, options);
    grid.Valid = true;
    return grid;
}

// Undoes the view's mapping, pixel = (offset + plan mm) × zoom, and measures the distance from the
// grid's corner in sheets. The whole parts are the column and row.
TPagePos PageAtPoint(const TPageGrid &grid, const TPlanView &view, double x, double y)
{
    const double x0 = (view.OffsetX + grid.MinX) * view.Zoom;
    const double y0 = (view.OffsetY + grid.MinY) * view.Zoom;
    const double fx = (x - x0) / (grid.SheetWidthMm * view.Zoom);
    const double fy = (y - y0) / (grid.SheetHeightMm * view.Zoom);
    // Must come before the truncation, which would turn -0.3 into 0 and report the first sheet for
    // a point just outside. The negated form also refuses a result that is not a number, as from a
    // zero zoom.
    if (!(fx >= 0) || !(fy >= 0))
        return {};
    const int32_t c = DTrunc(fx), r = DTrunc(fy);
    if (c < 0 || r < 0 || c >= grid.Columns || r >= grid.Rows)
        return {};
    return TPagePos{c, r};
}

void DrawPrintPages(TCanvas &canvas, const TPageGrid &grid, const TPlanView &view)
{
    if (!grid.Valid)
        return;
    const double pw = grid.SheetWidthMm * view.Zoom;
    const double ph = grid.SheetHeightMm * view.Zoom;
    const double x0 = (view.OffsetX + grid.MinX) * view.Zoom;
    const double y0 = (view.OffsetY + grid.MinY) * view.Zoom;
    const double s = pw > ph ? ph : pw;
    // The mark takes two thirds of the sheet's shorter side, up to 30 pixels. A side of 30 pixels
    // gives 20, and from 45 pixels on it stays at 30.
    const double m = s / 1.5 <= 30 ? DRound(s / 1.5) : 30;
    const TPen savedPen = canvas.Pen;
    const TBrush savedBrush = canvas.Brush;
    for (int32_t c = 0; c < grid.Columns; ++c)
        for (int32_t r = 0; r < grid.Rows; ++r) {
            const bool chosen = grid.Selected(c, r);
            const TColor color = chosen ? clGreen : clGray;
            const int32_t x = DRound(x0 + c * pw);
            const int32_t y = DRound(y0 + r * ph);
            canvas.Brush.SetColor(color);
            canvas.Brush.SetStyle(bsSolid);
            canvas.Pen.Color = color;
            canvas.Pen.Width = 1;
            canvas.Ellipse(x + 2, y + 2, x + DRound(m + 3), y + DRound(m + 3));
            canvas.Pen.Color = clWhite;
            canvas.Pen.Width = std::max(1, DRound(m / 6));
            if (chosen) {
                // For a mark of 20 pixels the tick runs through (6, 12), (11, 17) and (17, 7),
                // counted from the sheet's corner.
                canvas.Polyline({{x + DRound(m / 5) + 2, y + DRound(m / 2) + 2},
                                 {x + DRound(m / 2.25) + 2, y + DRound(m - m / 4) + 2},
                                 {x + DRound(m - m / 4) + 2, y + DRound(m / 4) + 2}});
            } else {
                canvas.MoveTo(x + DRound(m / 6) + 2, y + DRound(m / 2) + 2);
                canvas.LineTo(x + DRound(m - m / 6) + 2, y + DRound(m / 2) + 2);
            }
            // The white, thicker pen of the mark is replaced before the outline, and the brush is
            // cleared so that the rectangle covers neither the mark nor the plan.
            canvas.Pen.Color = color;
            canvas.Pen.Width = 1;
            canvas.Brush.SetStyle(bsClear);
            // The far corner is worked out from the next sheet's start and not by adding a rounded
            // width to x, so rounding errors do not add up across the grid.
            canvas.Rectangle(x, y, DRound(x0 + (c + 1) * pw) + 1, DRound(y0 + (r + 1) * ph) + 1);
        }
    canvas.Pen = savedPen;
    canvas.Brush = savedBrush;
}

double FitPageGridZoom(const TPageGrid &grid, const TPlanView &view, int32_t viewWidth, int32_t viewHeight)
{
    double zoom = view.Zoom;
    const double pw = grid.SheetWidthMm * view.Zoom;
    const double ph = grid.SheetHeightMm * view.Zoom;
    const double x0 = (view.OffsetX + grid.MinX) * zoom;
    // The right edge, offset included, grows in proportion to the zoom, so one division brings it
    // to the view's edge. With the edge at 1200 in a view of 800 pixels, a zoom of 0.6 becomes
    // 0.4. A view without width is skipped.
    if (viewWidth > 0 && x0 + grid.Columns * pw > viewWidth)
        zoom /= (x0 + grid.Columns * pw) / viewWidth;
    const double y0 = (view.OffsetY + grid.MinY) * zoom;
    if (viewHeight > 0 && y0 + grid.Rows * ph > viewHeight)
        zoom /= (y0 + grid.Rows * ph) / viewHeight;
    return zoom;
}

QString PrintDocumentTitle(const QString &planFileName)
{
    if (planFileName.isEmpty())
        return QStringLiteral("Kavroplan");
    return QStringLiteral("Kavroplan - ") + QFileInfo(planFileName).fileName();
}

void DrawPrintedSheet(TCanvas &canvas, const TRailway &plan, const TPlanView &view, const TPrinterCaps &caps,
                      const TPrintPlanOptions &options)
{
    // A printer puts nothing outside its printable area; a PDF file would show it in the margins.
    canvas.SetClipRect(TRect{0, 0, caps.PrintableWidth, caps.PrintableHeight});
    canvas.Pen.Color = clBlack;
    canvas.Brush.SetColor(clWhite);
    canvas.Brush.SetStyle(bsSolid);
    canvas.Font.PixelsPerInch = caps.PixelsPerInchX;
    if (options.Background && !options.Background->isNull()) {
        const TBackgroundRec &background = plan.Background();
        // The picture's top-left corner lies at the plan's origin. Its size comes from the plan's
        // background record, in plan units, and not from the image's pixels.
        const int32_t left = DRound(double(view.OffsetX) * view.Zoom);
        const int32_t top = DRound(double(view.OffsetY) * view.Zoom);
        canvas.StretchDraw(TRect{left, top, left + DRound(background.Width * view.Zoom),
                                 top + DRound(background.Height * view.Zoom)},
                           *options.Background);
    }
    THeaderFooterPage page;
    page.Printable = TRect{0, 0, caps.PrintableWidth, caps.PrintableHeight};
    page.PixelsPerInch = caps.PixelsPerInchX;
    page.PlanFileName = options.PlanFileName;
    page.Moment = options.Moment;
    page.StandardFont = options.StandardFont;
    page.ShopAddress = options.ShopAddress;
    // The grid covers the part of the sheet the header and footer leave free.
    const auto grid = [&] {
        // Narrows the clip for the grid alone; the full printable area must be restored
        // afterwards, or the plan and the header and footer would be cut to the free area.
        canvas.SetClipRect(HeaderFooterFreeArea(canvas, options.HeaderFooter, page));
        DrawGrid(canvas, view, caps.PrintableWidth, caps.PrintableHeight, true);
        canvas.SetClipRect(page.Printable);
    };
    // The setting puts the grid either here, under the plan, or after the baseboard's dimensions;
    // the two tests exclude each other, so it is drawn once.
    if (options.Grid && !Settings.GridAlwaysOnTop)
        grid();
    PrintPagesImpl::DrawPlanPicture(canvas, plan, view, options, false);
    if (options.ShowArea && plan.Baseboard().PointCount() > 0)
        plan.Baseboard().DrawDimensions(TDrawContext{canvas, view, 0}, true);
    if (options.Grid && Settings.GridAlwaysOnTop)
        grid();
    // Comes last, so the header and footer stay readable where the plan runs beneath them.
    DrawHeaderFooter(canvas, options.HeaderFooter, page);
    canvas.ResetClipRect();
}

TOutputResult PrintFullSize(const TRailway &plan, const TPageGrid &grid, TPrintDevice &device,
                            const TPrintPlanOptions &options, const TSheetProgress &progress)
{
    using namespace PrintPagesImpl;
    TOutputResult result;
    const int32_t count = grid.SelectedCount();
    // Checked before the document begins, so that an empty choice leaves no empty print job
    // behind.
    if (count == 0) {
        result.Message = Translate(QStringLiteral("$NoSelectedPagesForPrint"));
        return result;
    }
    const TPrinterCaps caps = device.Caps();
    if (!device.BeginDocument(PrintDocumentTitle(options.PlanFileName)))
        return Failed(device);
    TPlanView view;
    view.Options = TDrawOptions::FromSettings();
    view.Zoom = PrinterZoom(caps);
    view.Brushes = options.Brushes;
    view.LibrarySleeperWidth = options.LibrarySleeperWidth;
    int32_t k = 0;
    for (int32_t r = 0; r < grid.Rows; ++r)
        for (int32_t c = 0; c < grid.Columns; ++c) {
            if (!grid.Selected(c, r))
                continue;
            ++k;
            // Asked before each sheet is drawn, with k counting the chosen sheets only. An empty
            // function means that nobody listens and the job runs through.
            if (progress && !progress(k, count)) {
                device.AbortDocument();
                result.Cancelled = true;
                return result;
            }
            // Puts the sheet's own corner at the canvas origin. With an origin of -10 and sheets
            // of 200 mm, the third column gets the offset -390, so plan x = 390 falls on the left
            // edge.
            view.OffsetX = -DRound(grid.MinX + c * grid.SheetWidthMm);
            view.OffsetY = -DRound(grid.MinY + r * grid.SheetHeightMm);
            // The first chosen sheet uses the page that came with BeginDocument; a NewPage before
            // it would put out a blank one.
            if (k > 1 && !device.NewPage())
                return Failed(device);
            // Fetched anew for each sheet, because the device hands out the canvas of the current
            // page.
            TCanvas &canvas = device.Canvas();
            DrawPrintedSheet(canvas, plan, view, caps, options);
            DrawPageLabel(canvas, c, r, caps, options);
        }
    if (!device.EndDocument())
        return Failed(device);
    result.Ok = true;
    return result;
}

TOutputResult PrintPlan(const TRailway &plan, TPrintDevice &device, const TPrintPlanOptions &options,
                        const TPlanView *previewView, int32_t sheetWidth)
{
    using namespace PrintPagesImpl;
    TOutputResult result;
    const TPrinterCaps caps = device.Caps();
    TPlanView view;
    view.Options = TDrawOptions::FromSettings();
    view.Brushes = options.Brushes;
    view.LibrarySleeperWidth = options.LibrarySleeperWidth;
    if (previewView && sheetWidth > 0 && previewView->Zoom > 0) {
        // What the preview sheet shows: its plan range covers the physical page; the canvas origin sits
        // at the printable area's corner.
        const int32_t x0 = -previewView->OffsetX;
        // The plan position at the sheet's right edge. With a sheet of 620 pixels, a preview zoom
        // of 0.5 and no offset it is 1240, so a physical page of 4960 pixels gets a zoom of 4.
        const int32_t x1 = DRound(sheetWidth / previewView->Zoom - previewView->OffsetX);
        view.Zoom = x1 > x0 ? double(caps.PhysicalWidth) / (x1 - x0) : PrinterZoom(caps);
        // The canvas starts at the printable corner and not at the paper's edge, so the
        // unprintable strip is taken off in plan units: 100 pixels at a zoom of 4 are 25 mm.
        view.OffsetX = previewView->OffsetX - DRound(caps.OffsetX / view.Zoom);
        view.OffsetY = previewView->OffsetY - DRound(caps.OffsetY / view.Zoom);
    } else {
        double minX = 0, maxX = 0, minY = 0, maxY = 0;
        GetPrintPagesExtents(plan, minX, maxX, minY, maxY);
        // An empty or flat plan counts as at least 1 mm, which keeps the zoom finite.
        const double w = std::max(1.0, maxX - minX), h = std::max(1.0, maxY - minY);
        // The smaller ratio is the one at which both width and height fit.
        view.Zoom = std::min(caps.PrintableWidth / w, caps.PrintableHeight / h);
        // Centres the plan by halving the spare width. With 1000 mm of room, a plan 800 wide and
        // minX = -10, the offset is 100 + 10 = 110, which leaves 100 mm on the left.
        view.OffsetX = DRound((caps.PrintableWidth / view.Zoom - w) / 2 - minX);
        view.OffsetY = DRound((caps.PrintableHeight / view.Zoom - h) / 2 - minY);
    }
    if (!device.BeginDocument(PrintDocumentTitle(options.PlanFileName)))
        return Failed(device);
    DrawPrintedSheet(device.Canvas(), plan, view, caps, options);
    if (!device.EndDocument())
        return Failed(device);
    result.Ok = true;
    return result;
}
