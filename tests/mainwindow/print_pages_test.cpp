// Printing: the header/footer record and its file, the header and footer rule, the preview's metrics for
// two paper sizes, the page grid of the full-size printout (sheets that hold something, toggling,
// orientation, sheets that meet, the marks), labels laid out by the printer's own measure of their text,
// and a full-size print of a fixture plan to PDF read back.
#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "layout/plan_edit.h"
#include "pdf_pages.h"
#include "foundation/numbers.h"
#include "foundation/library_routines.h"
#include "foundation/numbers.h"
#include "mainwindow/header_footer.h"
#include "mainwindow/print_pages.h"
#include "mainwindow/ui/qt_print_device.h"
#include "figures/fig_text.h"
#include "platform/recording_canvas.h"
#include "tests/mainwindow/output_fixture.h"
#include "tests/test_support.h"

namespace PrintPagesTest {

using namespace OutputTest;

// ---- header and footer record ----

TEST(HeaderFooterRecord, RoundTripsThroughItsBytes)
{
    // The custom case gives header and footer different kinds, sizes and bold or italic flags, so
    // a conversion that mixed up the two lines or dropped a flag would show.
    THeaderFooterRec custom;
    custom.Header = {THeaderFooterKind::Custom, QStringLiteral("<#FN> – <#DS>"), 1, QStringLiteral("DejaVu Serif"), 20, true, false};
    custom.Footer = {THeaderFooterKind::None, QString(), 0, QString(), 6, false, true};
    THeaderFooterRec longText;
    longText.Header.LineKind = THeaderFooterKind::Custom;
    // The 80 characters that survive take 80 × 2 = 160 bytes, which fit between the kind byte at
    // offset 0 and the alignment byte at 162.
    longText.Header.Text = QString(100, QChar(0x00E9)); // 200 bytes in UTF-8: cut to 80 characters
    longText.Header.FontName = QString(200, QLatin1Char('F'));
    struct Case {
        const char *Name;
        THeaderFooterRec Rec;
        QString HeaderText;
        int32_t FontNameLength;
    };
    // HeaderText and FontNameLength hold what must come back, not what went in: "DejaVu Serif"
    // keeps its 12 characters, while the 100-character text and the 200-character font name return
    // shortened.
    const Case cases[] = {
        {"defaults", THeaderFooterRec{}, QString(), 0},
        {"custom lines", custom, custom.Header.Text, 12},
        {"too long texts are cut at a character", longText, QString(80, QChar(0x00E9)), HeaderFooterFontNameMax},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray bytes = HeaderFooterToBytes(c.Rec);
        ASSERT_EQ(bytes.size(), HeaderFooterRecSize);
        // Fixed offsets are checked as well as the round trip, because a writer and reader that
        // shifted a field in the same way would still agree with each other. The footer repeats
        // the header's layout 296 bytes further on, so its font size is at 296 + 292 = 588.
        EXPECT_EQ(uint8_t(bytes[0]), c.Rec.Header.LineKind);
        EXPECT_EQ(uint8_t(bytes[162]), c.Rec.Header.Alignment);
        EXPECT_EQ(uint8_t(bytes[292]), c.Rec.Header.FontSize);
        EXPECT_EQ(uint8_t(bytes[296]), c.Rec.Footer.LineKind);
        EXPECT_EQ(uint8_t(bytes[296 + 292]), c.Rec.Footer.FontSize);
        THeaderFooterRec back;
        ASSERT_TRUE(HeaderFooterFromBytes(bytes, back));
        // The header is compared field by field because the long case loses characters on the way.
        // The footer can be compared whole, since no case gives it a text or font name that is too
        // long.
        EXPECT_EQ(back.Header.Text, c.HeaderText);
        EXPECT_EQ(back.Header.FontName.size(), c.FontNameLength);
        EXPECT_EQ(back.Footer, c.Rec.Footer);
        EXPECT_EQ(back.Header.Bold, c.Rec.Header.Bold);
    }
}

TEST(HeaderFooterRecord, FileOfTheWrongSize)
{
    const QString folder = KavroTest::OutputDir(QStringLiteral("mainwindow/hdrftr"));
    THeaderFooterRec rec;
    // This text makes the record differ from a default one. Without it, a refused load that left
    // `read` at its defaults would still compare equal to `rec` below.
    rec.Footer.Text = QStringLiteral("kept");
    const QByteArray bytes = HeaderFooterToBytes(rec);
    struct Case {
        const char *Name;
        QByteArray File;
        bool Ok;
    };
    // Two lines of 296 bytes make a record of 592, so 591 bytes is the longest file that is still
    // too short.
    const Case cases[] = {
        {"exact", bytes, true},
        {"longer: the first record is used", bytes + QByteArray(40, 'x'), true},
        {"shorter: refused", bytes.left(591), false},
        {"empty", QByteArray(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString name = folder + QStringLiteral("/hdrftr.dat");
        KavroTest::WriteFileBytes(name, c.File);
        THeaderFooterRec read;
        EXPECT_EQ(LoadHeaderFooterFile(name, read), c.Ok);
        EXPECT_EQ(read == rec, c.Ok);
    }
    // The target is `rec` itself. If the failed load changed it, the file saved next would no
    // longer match `bytes`, which were taken before.
    EXPECT_FALSE(LoadHeaderFooterFile(folder + QStringLiteral("/missing.dat"), rec));
    ASSERT_TRUE(SaveHeaderFooterFile(folder + QStringLiteral("/saved.dat"), rec));
    EXPECT_EQ(KavroTest::ReadFileBytes(folder + QStringLiteral("/saved.dat")), bytes);
}

// ---- the header and footer rule ----

std::vector<TCanvasCall> DrawLines(const THeaderFooterRec &rec, const QString &planFile = QStringLiteral("/p/Yard.olph"))
{
    TRecordingCanvas canvas(2000, 3000);
    THeaderFooterPage page;
    page.Printable = TRect{0, 0, 2000, 3000};
    page.PixelsPerInch = 300;
    page.PlanFileName = planFile;
    // A fixed moment keeps date and time placeholders independent of the day the test runs.
    page.Moment = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    DrawHeaderFooter(canvas, rec, page);
    // Only the text calls are returned, in the order they were drawn, so callers can rely on the
    // header coming before the footer when both print.
    return canvas.CallsOf(TCanvasPrimitive::Text);
}

TEST(HeaderFooterRule, DrawsEachKindOfLine)
{
    THeaderFooterLine none{THeaderFooterKind::None, QString(), 2, QString(), 12, false, false};
    THeaderFooterLine emptyCustom{THeaderFooterKind::Custom, QString(), 2, QString(), 12, false, false};
    // The placeholder is written in lower case here and in upper case in the record test; the
    // expected file name shows that lower case is replaced too.
    THeaderFooterLine placeholders{THeaderFooterKind::Custom, QStringLiteral("<#fn>"), 0, QString(), 10, true, false};
    struct Case {
        const char *Name;
        THeaderFooterLine Header, Footer;
        QStringList Texts;
    };
    const THeaderFooterRec defaults;
    const Case cases[] = {
        {"standard lines", defaults.Header, defaults.Footer,
         {QStringLiteral(" Yard.olph "), StandardFooterText()}},
        {"no lines", none, none, {}},
        {"custom without text prints nothing", emptyCustom, none, {}},
        {"placeholders get a blank on each side", placeholders, none, {QStringLiteral(" Yard.olph ")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        THeaderFooterRec rec;
        rec.Header = c.Header;
        rec.Footer = c.Footer;
        QStringList texts;
        for (const TCanvasCall &call : DrawLines(rec))
            texts << call.Text;
        // Comparing whole lists checks the count and the order too: a line of kind None, or a
        // custom line without text, must add no call at all, not an empty one.
        EXPECT_EQ(texts, c.Texts);
    }
    // With no plan file name the standard header falls back to the program's name, with the same
    // blank on each side.
    EXPECT_EQ(DrawLines(defaults, QString()).at(0).Text, QStringLiteral(" Kavroplan "));
}

TEST(HeaderFooterRule, AlignsAndShrinksCustomLines)
{
    struct Case {
        uint8_t Alignment;
        const char *Name;
    };
    for (const Case &c : {Case{0, "left"}, Case{1, "right"}, Case{2, "centre"}}) {
        SCOPED_TRACE(c.Name);
        THeaderFooterRec rec;
        rec.Header = {THeaderFooterKind::Custom, QStringLiteral("Station"), c.Alignment, QString(), 12, false, false};
        rec.Footer.LineKind = THeaderFooterKind::None;
        TRecordingCanvas canvas(2000, 3000);
        THeaderFooterPage page;
        // The printable area starts at 100, 50 instead of the origin, so a position counted from
        // the canvas corner would fail. It is 1800 pixels wide.
        page.Printable = TRect{100, 50, 1900, 2950};
        page.PixelsPerInch = 300;
        DrawHeaderFooter(canvas, rec, page);
        const auto calls = canvas.CallsOf(TCanvasPrimitive::Text);
        ASSERT_EQ(calls.size(), 1u);
        TRecordingCanvas measure(10, 10);
        // The text is measured with the font that was really used for drawing, so the expected
        // position holds whatever font and size the rule settled on.
        measure.Font = calls[0].Font;
        const int32_t width = measure.TextWidth(calls[0].Text);
        const int32_t x = calls[0].Points.at(0).X;
        // For a text 300 pixels wide, left alignment gives x = 100, right gives 1900 − 300 = 1600
        // and centre gives 100 + 1500 / 2 = 850.
        const int32_t expected = c.Alignment == 0 ? 100 : c.Alignment == 1 ? 1900 - width : 100 + (1800 - width) / 2;
        EXPECT_EQ(x, expected);
        EXPECT_GT(calls[0].Points.at(0).Y, 50);
        EXPECT_EQ(calls[0].Font.Height, -50); // 12 points at 300 pixels per inch
    }
    // Too wide for the page: smaller, never below 8 points.
    THeaderFooterRec rec;
    // The record is drawn directly and never turned into bytes, so the 150 characters are not cut
    // to what the file can hold. At 40 points the em would be about 167 pixels, far too large for
    // a page 2000 pixels wide.
    rec.Header = {THeaderFooterKind::Custom, QString(150, QLatin1Char('W')), 2, QString(), 40, false, false};
    const auto calls = DrawLines(rec);
    ASSERT_FALSE(calls.empty());
    // 8 × 300 / 72 = 33.3, so the height is −33. The shrinking stops there even if the text is
    // still too wide.
    EXPECT_EQ(calls[0].Font.Height, -DRound(8 * 300 / 72.0));
}

// ---- preview metrics ----

TPrinterCaps PageCaps(double widthMm, double heightMm, double marginMm, int32_t dpi)
{
    TPrinterCaps caps;
    // Printer pixels per millimetre. For A4 at 600 dpi this is 23.622, which gives a page of 4961
    // × 7016 pixels with a margin of 118.
    const double px = dpi / 25.4;
    caps.PhysicalWidth = DRound(widthMm * px);
    caps.PhysicalHeight = DRound(heightMm * px);
    caps.OffsetX = caps.OffsetY = DRound(marginMm * px);
    // The printable size is taken from the rounded values, so margins and printable area add up to
    // the physical size exactly: 4961 − 2 × 118 = 4725. The millimetre sizes below stay unrounded,
    // here 200 × 287.
    caps.PrintableWidth = caps.PhysicalWidth - 2 * caps.OffsetX;
    caps.PrintableHeight = caps.PhysicalHeight - 2 * caps.OffsetY;
    caps.PrintableWidthMm = widthMm - 2 * marginMm;
    caps.PrintableHeightMm = heightMm - 2 * marginMm;
    caps.PixelsPerInchX = dpi;
    return caps;
}

TEST(PrintPreviewMetrics, SheetAndPrintableAreaForTwoPaperSizes)
{
    struct Case {
        const char *Name;
        TPrinterCaps Caps;
        int32_t AreaWidth, AreaHeight;
        TRect Sheet;
        TRect Printable;
    };
    const Case cases[] = {
        // A4 portrait at 600 dpi, 5 mm margins, in a wide area: the sheet takes the full height.
        {"A4 portrait", PageCaps(210, 297, 5, 600), 1000, 700, TRect{260, 8, 755, 708}, TRect{12, 12, 483, 688}},
        // US Letter landscape at 300 dpi, 6.35 mm margins, in a tall area: the sheet takes the full width.
        {"Letter landscape", PageCaps(279.4, 215.9, 6.35, 300), 600, 900, TRect{8, 226, 608, 690}, TRect{14, 14, 586, 450}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A4 at a height of 700 is 700 × 4961 / 7016 = 495 pixels wide; half of the spare 505
        // pixels plus a border of 8 puts its left edge at 260. Letter, 600 × 464 in an area 900
        // high, gets its top at 218 + 8 = 226 in the same way.
        const TRect sheet = PreviewSheetRect(c.Caps, c.AreaWidth, c.AreaHeight, 0, 0);
        EXPECT_EQ(sheet, c.Sheet);
        const int32_t w = sheet.Right - sheet.Left, h = sheet.Bottom - sheet.Top;
        // The metrics are made for the size of the sheet in screen pixels, so they join the
        // printer's scale with that of the preview.
        const TPrinterMetrics m = MakePrinterMetrics(c.Caps, w, h);
        EXPECT_EQ(m.PrintableRight - m.PrintableLeft, c.Caps.PrintableWidth);
        EXPECT_EQ(m.RightMargin, c.Caps.PhysicalWidth - c.Caps.OffsetX - c.Caps.PrintableWidth);
        // The tolerance leaves room for rounding to whole pixels: 4725 pixels over 200 mm are
        // 23.625 per mm, against 600 / 25.4 = 23.622.
        EXPECT_NEAR(m.PixelsPerMmX, c.Caps.PixelsPerInchX / 25.4, 0.02);
        // This rectangle counts from the sheet's own corner, not from the window's: the A4 margin
        // of 118 printer pixels becomes 118 × 495 / 4961 = 12, although the sheet itself starts at
        // 260.
        EXPECT_EQ(PreviewPrintableRect(m), c.Printable);
        // At the 1:1 zoom the sheet shows the paper at its real size: the sheet is the page's width in mm.
        const double zoom = PrintoutZoom(c.Caps, w);
        EXPECT_NEAR(w / zoom, c.Caps.PhysicalWidth / m.PixelsPerMmX, 0.01);
    }
}

// ---- the page grid ----

class TPageGridTest : public RailwayTest::TRailwayTest {
protected:
    TPrintPlanOptions Options;
    // One sheet of this page prints 200 × 287 mm; the expected columns and rows in the tests below
    // rest on these two sizes.
    TPrinterCaps A4 = PageCaps(210, 297, 5, 600);
};

TEST_F(TPageGridTest, GridCoversTheExtentsWithWholeSheets)
{
    struct Case {
        const char *Name;
        std::function<void(TRailway &)> Fill;
        bool Landscape;
        int32_t Columns, Rows;
    };
    const std::vector<Case> cases = {
        {"empty plan: one sheet", [](TRailway &) {}, false, 1, 1},
        // A board exactly one sheet (200 mm printable) wide: trunc + 1 gives two columns.
        {"one sheet wide",
         [](TRailway &p) {
             TPlanEdit edit(p);
             edit.Baseboard().SetPoints({{0, 0}, {200, 0}, {200, 100}, {0, 100}});
             edit.Keep();
         },
         false, 2, 1},
        {"fixture portrait", FillOutputPlan, false, 6, 3},
        {"fixture landscape", FillOutputPlan, true, 4, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts with a new plan, otherwise the pieces of the case before would widen
        // the extents and add sheets.
        Plan = std::make_unique<TRailway>();
        c.Fill(*Plan);
        // Turning the page means other printer capabilities with width and height swapped; the
        // same Options serve both orientations.
        const TPrinterCaps caps = c.Landscape ? PageCaps(297, 210, 5, 600) : A4;
        const TPageGrid grid = LayoutPrintPages(*Plan, caps, Options);
        EXPECT_TRUE(grid.Valid);
        EXPECT_EQ(grid.Columns, c.Columns);
        EXPECT_EQ(grid.Rows, c.Rows);
        // Sheets step by no more than what one sheet prints: neighbours meet or overlap.
        EXPECT_LE(grid.SheetWidthMm, caps.PrintableWidthMm);
        EXPECT_LE(grid.SheetHeightMm, caps.PrintableHeightMm);
        // Together with the upper limit this holds the step within the last millimetre of the
        // printable width, so sheets cannot overlap so much that paper is wasted.
        EXPECT_GT(grid.SheetWidthMm, caps.PrintableWidthMm - 1);
        double minX, maxX, minY, maxY;
        GetPrintPagesExtents(*Plan, minX, maxX, minY, maxY);
        // The grid may begin before the plan's smallest x but not after it, and its far edges must
        // reach the largest x and y, otherwise a strip of the plan would be on no sheet.
        EXPECT_LE(grid.MinX, minX);
        EXPECT_GE(grid.MinX + grid.Columns * grid.SheetWidthMm, maxX);
        EXPECT_GE(grid.MinY + grid.Rows * grid.SheetHeightMm, maxY);
    }
}

TEST_F(TPageGridTest, ChoosesTheSheetsThatHoldSomething)
{
    // Short straights in three sheets of a 4 × 2 grid (no baseboard): only their sheets.
    Plan->AddRail(RailwayTest::Straight(20, 20, 0, 50));
    Plan->AddRail(RailwayTest::Straight(500, 430, 0, 50));
    Plan->AddRail(RailwayTest::Straight(650, 0, 90, 10));
    TPageGrid grid = LayoutPrintPages(*Plan, A4, Options);
    // The grid's size is asserted first because the columns and rows named below mean other places
    // in a grid of another size.
    ASSERT_EQ(grid.Columns, 4);
    ASSERT_EQ(grid.Rows, 2);
    EXPECT_EQ(grid.SelectedCount(), 3);
    EXPECT_TRUE(grid.Selected(0, 0));
    // x = 500 falls into the third step of 200 mm and y = 430 into the second of 287 mm, hence
    // column 2, row 1, both counted from zero.
    EXPECT_TRUE(grid.Selected(2, 1));
    EXPECT_TRUE(grid.Selected(3, 0));
    EXPECT_FALSE(grid.Selected(1, 0));

    // One sheet is switched on and another off, so the count stays at 3; the single sheets are
    // checked as well because the count alone would not show that anything changed.
    grid.Toggle(1, 0);
    grid.Toggle(0, 0);
    grid.Toggle(7, 7); // outside: nothing
    EXPECT_TRUE(grid.Selected(1, 0));
    EXPECT_FALSE(grid.Selected(0, 0));
    EXPECT_EQ(grid.SelectedCount(), 3);
    grid.SelectAll(true);
    EXPECT_EQ(grid.SelectedCount(), 8);
    grid.SelectAll(false);
    EXPECT_EQ(grid.SelectedCount(), 0);
}

TEST_F(TPageGridTest, SheetUnderAViewPixel)
{
    // Valid is left unset here: finding the sheet under a point needs only the grid's corner,
    // sheet size and counts.
    TPageGrid grid;
    grid.MinX = -50;
    grid.MinY = 0;
    grid.SheetWidthMm = 200;
    grid.SheetHeightMm = 287;
    grid.Columns = 3;
    grid.Rows = 2;
    TPlanView view;
    view.OffsetX = 60; // the grid's left edge at (60 − 50) × 0.5 = 5 px
    view.OffsetY = 0;
    view.Zoom = 0.5;
    struct Case {
        double X, Y;
        int32_t Column, Row;
    };
    // A sheet is 100 × 143.5 pixels at this zoom, so the grid covers x from 5 to 305 and y from 0
    // to 287. Left and top edges belong to a sheet, right and bottom edges to the next one or to
    // none: 104.9 is still column 0, 105 is column 1 and 305 is outside.
    const Case cases[] = {
        {5, 0, 0, 0},     {104.9, 143, 0, 0}, {105, 143.5, 1, 1}, {304.9, 286, 2, 1},
        {305, 10, -1, -1}, {4.9, 10, -1, -1}, {10, -0.1, -1, -1}, {10, 287, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << ", " << c.Y);
        const TPagePos pos = PageAtPoint(grid, view, c.X, c.Y);
        EXPECT_EQ(pos.Column, c.Column);
        EXPECT_EQ(pos.Row, c.Row);
    }
}

TEST_F(TPageGridTest, MarksShowEachSheetsChoice)
{
    TPageGrid grid;
    grid.SheetWidthMm = 200;
    grid.SheetHeightMm = 287;
    grid.Columns = 2;
    grid.Rows = 1;
    // Columns and Rows have to be set before this, because Toggle ignores a sheet outside the
    // grid.
    grid.SelectAll(false);
    grid.Toggle(1, 0);
    TPlanView view;
    view.Zoom = 0.5;
    TRecordingCanvas canvas;
    DrawPrintPages(canvas, grid, view);
    EXPECT_TRUE(canvas.Calls().empty()) << "an invalid grid is not drawn";
    grid.Valid = true;
    DrawPrintPages(canvas, grid, view);
    const auto circles = canvas.CallsOf(TCanvasPrimitive::Ellipse);
    ASSERT_EQ(circles.size(), 2u);
    // The marks come in the order of the columns: the first sheet is left out and grey, the second
    // is chosen and green.
    EXPECT_EQ(circles[0].Brush.Color(), clGray);
    EXPECT_EQ(circles[1].Brush.Color(), clGreen);
    // m = 30 at this zoom (the smaller side 100 px / 1.5 is above 30): circles 31 px across.
    EXPECT_EQ(circles[1].Rect, (TRect{102, 2, 133, 33}));
    EXPECT_EQ(canvas.CallsOf(TCanvasPrimitive::Polyline).size(), 1u); // the tick
    EXPECT_EQ(canvas.CallsOf(TCanvasPrimitive::Line).size(), 1u);     // the dash
    const auto frames = canvas.CallsOf(TCanvasPrimitive::Rectangle);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].Rect.Right, frames[1].Rect.Left + 1); // neighbours share their edge line
}

TEST_F(TPageGridTest, FitZoomShrinksOnlyWhenTheGridIsLarger)
{
    TPageGrid grid;
    grid.SheetWidthMm = 200;
    grid.SheetHeightMm = 287;
    grid.Columns = 4;
    grid.Rows = 1;
    TPlanView view;
    view.Zoom = 1;
    // The grid is 800 × 287 px at zoom 1.
    struct Case {
        int32_t Width, Height;
        double Zoom;
    };
    // A grid that fits, even exactly as at a height of 287, keeps its zoom and is not enlarged.
    // Where both sides are too large the two reductions multiply: 800 / 400 = 2 and 287 / 200 =
    // 1.435 give 1 / 2.87, about 0.348.
    const Case cases[] = {{1000, 1000, 1.0}, {400, 1000, 0.5}, {400, 200, 0.5 / (287 / 200.0)}, {1000, 287, 1.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        EXPECT_DOUBLE_EQ(FitPageGridZoom(grid, view, c.Width, c.Height), c.Zoom);
    }
}

// ---- printing to PDF ----

class TPrintPdfTest : public TPageGridTest {
protected:
    void SetUp() override
    {
        TPageGridTest::SetUp();
        FillOutputPlan(*Plan);
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setPageSize(QPageSize(QPageSize::A4));
        Printer.setPageOrientation(QPageLayout::Portrait);
        // Margins of 5 mm leave 210 − 10 = 200 mm of the A4 width to print on, the figure the
        // full-size test expects from the device.
        Printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
        // The name contains angle brackets, the same characters that enclose placeholders such as
        // <#FN>.
        Options.PlanFileName = QStringLiteral("/plans/Yard <east>.olph");
    }
    QPrinter Printer{QPrinter::HighResolution};
};


TEST_F(TPrintPdfTest, FullSizePrintOverSeveralPagesReadsBack)
{
    const QString name = KavroTest::OutputDir(QStringLiteral("mainwindow")) + QStringLiteral("/print-1to1.pdf");
    // A PDF left by an earlier run would otherwise be read back as if this print had made it.
    QFile::remove(name);
    Printer.setOutputFileName(name);
    TQtPrintDevice device(Printer);
    const TPrinterCaps caps = device.Caps();
    EXPECT_NEAR(caps.PrintableWidthMm, 200, 0.5);
    // The grid is laid out with the capabilities of the device that prints it, so the sheets match
    // the real printable area and not the one computed by PageCaps.
    TPageGrid grid = LayoutPrintPages(*Plan, caps, Options);
    const int32_t chosen = grid.SelectedCount();
    ASSERT_GT(chosen, 2);
    std::vector<std::pair<int32_t, int32_t>> progress;
    // The callback is told the current sheet and the total, and its result decides whether
    // printing goes on. One call per chosen sheet is expected, the last with both numbers equal.
    const TOutputResult result = PrintFullSize(*Plan, grid, device, Options, [&](int32_t k, int32_t n) {
        progress.emplace_back(k, n);
        return true;
    });
    ASSERT_TRUE(result.Ok) << result.Message.toStdString();
    EXPECT_EQ(int32_t(progress.size()), chosen);
    EXPECT_EQ(progress.back(), std::make_pair(chosen, chosen));
    const std::vector<QSizeF> sizes = KavroTest::PdfPageSizes(name);
    ASSERT_EQ(int32_t(sizes.size()), chosen);
    for (const QSizeF &size : sizes) {
        EXPECT_NEAR(size.width(), 595.3, 1.0);  // A4 in points
        EXPECT_NEAR(size.height(), 841.9, 1.0);
    }
    // After the job the printer must carry the caller's file name again, and no working file may
    // remain beside the PDF. Those names begin with a dot, so the listing has to ask for hidden
    // files.
    EXPECT_EQ(Printer.outputFileName(), name);
    EXPECT_TRUE(QDir(QFileInfo(name).absolutePath()).entryList({QStringLiteral(".kavroplan-print-*")}, QDir::Hidden | QDir::Files).isEmpty());
}

TEST_F(TPrintPdfTest, StoppedPrintoutLeavesNoFile)
{
    const QString folder = KavroTest::OutputDir(QStringLiteral("mainwindow/print-stopped"));
    const QString name = folder + QStringLiteral("/stopped.pdf");
    // A file with known content stands at the target, so the test can tell whether a stopped print
    // touches what was there before.
    KavroTest::WriteFileBytes(name, "earlier");
    Printer.setOutputFileName(name);
    TQtPrintDevice device(Printer);
    TPageGrid grid = LayoutPrintPages(*Plan, device.Caps(), Options);
    grid.SelectAll(true);
    // The callback agrees to the first sheet and refuses at the second, so the stop comes when
    // part of the output has already been made.
    const TOutputResult result = PrintFullSize(*Plan, grid, device, Options, [](int32_t k, int32_t) { return k < 2; });
    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(KavroTest::ReadFileBytes(name), QByteArray("earlier"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Hidden | QDir::Files), QStringList{QStringLiteral("stopped.pdf")});

    // With no sheet chosen the print has to fail with a message instead of producing an empty
    // document; the empty progress callback is accepted.
    grid.SelectAll(false);
    const TOutputResult nothing = PrintFullSize(*Plan, grid, device, Options, {});
    EXPECT_FALSE(nothing.Ok);
    EXPECT_FALSE(nothing.Message.isEmpty());
}

TEST_F(TPrintPdfTest, OneSheetPrintOfTheWholePlan)
{
    const QString name = KavroTest::OutputDir(QStringLiteral("mainwindow/print-fit")) + QStringLiteral("/print-fit.pdf");
    Printer.setOutputFileName(name);
    TQtPrintDevice device(Printer);
    const TOutputResult result = PrintPlan(*Plan, device, Options);
    ASSERT_TRUE(result.Ok) << result.Message.toStdString();
    EXPECT_EQ(KavroTest::PdfPageSizes(name).size(), 1u);
}

// ---- labels on the printer ----

// A printer whose canvas records what is drawn and measures text as a device of its own: every character
// `Pitch` em wide, so that a printed label shows whose measure it was laid out with.
class TPitchPrinter : public TPrintDevice {
public:
    explicit TPitchPrinter(double pitch) : Pitch(pitch) {}

    TPrinterCaps Caps() const override
    {
        // The figures agree with each other: 2000 pixels over 200 mm and 1400 over 140 mm are both
        // 10 per mm, which is 254 per inch. The page has no margins.
        TPrinterCaps caps;
        caps.PhysicalWidth = caps.PrintableWidth = 2000;
        caps.PhysicalHeight = caps.PrintableHeight = 1400;
        caps.PrintableWidthMm = 200;
        caps.PrintableHeightMm = 140;
        caps.PixelsPerInchX = 254;
        return caps;
    }
    bool BeginDocument(const QString &) override
    {
        // Every document gets a fresh canvas, so PrintedText sees the latest job only. Canvas and
        // PrintedText both dereference Page, so neither may be called before a document was begun.
        Page = std::make_unique<TPageCanvas>(Pitch);
        return true;
    }
    bool NewPage() override { return false; } // the plans here fit one sheet
    TCanvas &Canvas() override { return *Page; }
    bool EndDocument() override { return true; }
    void AbortDocument() override {}
    QString ErrorText() const override { return QStringLiteral("no second sheet"); }

    /** Returns the left edge and the width, in pixels, of the printed text `text` as laid out on the page. */
    std::pair<int32_t, int32_t> PrintedText(const QString &text) const
    {
        for (const TCanvasCall &call : Page->Calls())
            if (call.Primitive == TCanvasPrimitive::Text && call.Text == text) {
                // A text drawn with its own character advances is as wide as their sum; without
                // advances the page's measure for the same font gives the width.
                int32_t width = 0;
                for (const int32_t advance : call.Advances)
                    width += advance;
                if (call.Advances.empty())
                    width = Page->Measure(call.Font, text).cx;
                return {call.Points.at(0).X, width};
            }
        // The fatal assertion macros need a function returning void, so this records a failure and
        // returns zeros; the caller's check for a width above 100 then ends the test.
        ADD_FAILURE() << "no text \"" << text.toStdString() << "\" was printed";
        return {0, 0};
    }

private:
    class TPageCanvas : public TRecordingCanvas {
    public:
        explicit TPageCanvas(double pitch) : TRecordingCanvas(2000, 1400), Pitch(pitch) {}
        // Opens the protected measure to the printer class, so a width worked out afterwards
        // follows the same rule as the layout.
        TSize Measure(const TFont &font, const QString &text) const { return MeasureText(font, text); }

    protected:
        TSize MeasureText(const TFont &font, const QString &text) const override
        {
            // Font heights can be negative, as the −50 for 12 points above shows, so the sign is
            // dropped to get the em.
            const int32_t em = std::abs(font.Height);
            // With an em of 40, "Station" is 7 × 20 = 140 pixels wide at a pitch of 0.5 and 7 × 30
            // = 210 at 0.75.
            return {int32_t(text.size()) * DRound(em * Pitch), em};
        }

    private:
        double Pitch;
    };

    double Pitch;
    std::unique_ptr<TPageCanvas> Page;
};

// A label is printed as the printer's canvas measures it: on a printer whose characters are half again as
// wide, the one-sheet print and the full-size print both lay the label's text out half again as wide,
// about the same centre.
TEST_F(TPageGridTest, LabelsArePrintedWithThePrintersMeasureOfTheirText)
{
    TPlanEdit edit(*Plan);
    // The board of 150 × 100 mm is smaller than the sheet of 200 × 140 mm, so the full-size job
    // needs one page; a second would fail, as NewPage returns false.
    edit.Baseboard().SetPoints({{0, 0}, {150, 0}, {150, 100}, {0, 100}});
    edit.Keep();
    const QString text = QStringLiteral("Station");
    Plan->AddFigure(std::make_unique<TFigText2D>(nullptr, 70, 50, text, QStringLiteral("Arial"), 8), true);
    const struct {
        const char *Name;
        std::function<TOutputResult(TPrintDevice &)> Print;
    } jobs[] = {
        {"one sheet", [&](TPrintDevice &printer) { return PrintPlan(*Plan, printer, Options); }},
        {"full size",
         [&](TPrintDevice &printer) {
             const TPageGrid grid = LayoutPrintPages(*Plan, printer.Caps(), Options);
             EXPECT_EQ(grid.SelectedCount(), 1);
             return PrintFullSize(*Plan, grid, printer, Options, {});
         }},
    };
    for (const auto &job : jobs) {
        SCOPED_TRACE(job.Name);
        // The two printers differ in nothing but the pitch, so any difference in the printed label
        // comes from the measure used, and the expected ratio is 0.75 / 0.5 = 1.5.
        TPitchPrinter narrow(0.5), wide(0.75);
        ASSERT_TRUE(job.Print(narrow).Ok);
        ASSERT_TRUE(job.Print(wide).Ok);
        const auto [narrowLeft, narrowWidth] = narrow.PrintedText(text);
        const auto [wideLeft, wideWidth] = wide.PrintedText(text);
        ASSERT_GT(narrowWidth, 100);
        EXPECT_NEAR(double(wideWidth) / narrowWidth, 1.5, 0.03);
        // The centres are compared because the left edges must differ: a text that grows from 140
        // to 210 pixels starts 35 pixels further left.
        EXPECT_NEAR(wideLeft + wideWidth / 2.0, narrowLeft + narrowWidth / 2.0, 2.0) << "the same centre";
    }
}

} // namespace PrintPagesTest
