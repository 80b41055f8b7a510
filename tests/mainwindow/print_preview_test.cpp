// Print preview and print-pages mode through the program's own main window: the sheet in the plan view
// and back, the fit to the page and the 1:1 printout zoom, the grid of sheets with clicks, counts,
// orientation and Escape, the printer list handed over from its worker and the print button's hint.
// Pictures of both modes go to build/test-output/mainwindow/.
#include <QAction>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QStatusBar>
#include <QToolButton>

#include "pdf_pages.h"
#include "../test_support.h"
#include "commands_fixture.h"
#include "foundation/language_files.h"
#include "foundation/message_box.h"
#include "foundation/translation.h"
#include "foundation/ui/wait_window.h"
#include "layout/library_model.h"
#include "mainwindow/header_footer.h"
#include "mainwindow/print_preview.h"
#include "mainwindow/status_texts.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/output_commands.h"
#include "mainwindow/ui/plan_editor_host.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/print_window.h"
#include "mainwindow/ui/program_startup.h"
#include "mainwindow/ui/qt_print_device.h"
#include "mainwindow/ui/view3d_command.h"
#include "output_fixture.h"
#include "platform/config.h"
#include "platform/recording_canvas.h"
#include "viewer3d/ui/viewer_window.h"

namespace PrintPreviewTest {

using namespace CommandsTest;

// ---- the model -------------------------------------------------------------------------------------------

TEST(PrintPreviewTexts, CountAndSheetUnderTheMouse)
{
    TPageGrid grid;
    grid.Columns = 3;
    grid.Rows = 2;
    grid.SelectAll(false);
    grid.Toggle(1, 1);
    grid.Toggle(2, 0);
    EXPECT_EQ(SelectedPagesText(grid), TranslateFormat(QStringLiteral("$PagesSelectedOfTotal"), {int64_t(2), int64_t(6)}));
    const QString page = Translate(QStringLiteral("$Page"));
    EXPECT_EQ(PageUnderMouseText(TPagePos{1, 0}), page + QStringLiteral(" 2 - 1"));
    EXPECT_EQ(PageUnderMouseText(TPagePos{}), page + QStringLiteral(" N/A"));
}

TEST(PrintPreviewSheet, PrintableAreaIsDottedAndThePenComesBack)
{
    TPrinterCaps caps{4960, 7016, 100, 120, 4760, 6776, 201.5, 286.9, 600, false};
    const TPrinterMetrics m = MakePrinterMetrics(caps, 496, 701);
    TRecordingCanvas canvas;
    canvas.Pen.Color = clRed;
    canvas.Brush.SetColor(clWhite);
    DrawPrintableArea(canvas, m);
    ASSERT_FALSE(canvas.Calls().empty());
    const TRect r = PreviewPrintableRect(m);
    const TCanvasCall &call = canvas.Calls().back();
    EXPECT_EQ(call.Pen.Color, PreviewInkColor);
    EXPECT_EQ(call.Pen.Style, psDot);
    EXPECT_EQ(call.Brush.Style(), bsClear);
    EXPECT_EQ(call.Rect, r);
    EXPECT_EQ(canvas.Pen.Color, clRed);
    EXPECT_EQ(canvas.Pen.Style, psSolid);
    EXPECT_EQ(canvas.Brush.Style(), bsSolid);
}

// ---- the main window -----------------------------------------------------------------------------------

class TPrintPreviewWindowTest : public TCommandsTest {
protected:
    std::unique_ptr<TProgramWindows> Program;
    TForm_Main *Main = nullptr;

    void SetUp() override
    {
        TCommandsTest::SetUp();
        ReminderList().clear();
        Program = CreateProgramWindows(ParseCommandLine({}), false, {});
        Main = Program->MainWindow.get();
        Main->LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
        Main->resize(1000, 760);
        Main->show();
        QApplication::processEvents();
        // Only the boxes of the commands under test count.
        Box.Shown.clear();
        OutputTest::FillOutputPlan(Main->Railway());
        Main->Railway().PushUndo();
        // Every print of these tests goes into a PDF file.
        Printer().setOutputFormat(QPrinter::PdfFormat);
        Printer().setPageSize(QPageSize(QPageSize::A4));
        Printer().setPageOrientation(QPageLayout::Portrait);
    }
    void TearDown() override
    {
        Program.reset();
        ReminderList().clear();
        TCommandsTest::TearDown();
    }
    TOutputCommands &Output() { return *Main->findChild<TOutputCommands *>(QStringLiteral("OutputCommands")); }
    QPrinter &Printer() { return Output().PrintDialog()->Printer(); }
    TPrinterCaps Caps() { return TQtPrintDevice::CapsOf(Printer()); }
    QToolButton *Button(const char *name) { return Main->findChild<QToolButton *>(QString::fromLatin1(name)); }
    QAction *Item(const char *name) { return Main->Action(QString::fromLatin1(name)); }
    TPlanViewWidget &View() { return *Main->PaintBox(); }
    void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    void SavePicture(const QString &name)
    {
        QWidget *area = Main->findChild<QWidget *>(QStringLiteral("ScrollBox"));
        ASSERT_NE(area, nullptr);
        EXPECT_TRUE(area->grab().save(KavroTest::OutputDir(QStringLiteral("mainwindow")) + QLatin1Char('/') + name));
    }
    void Click(int x, int y)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, y), View().mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&View(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x, y), View().mapToGlobal(QPointF(x, y)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&View(), &release);
    }
    void Move(int x, int y)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), View().mapToGlobal(QPointF(x, y)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&View(), &move);
    }
    /** The centre of a sheet of the grid, in plan-view pixels. */
    QPoint SheetCentre(int column, int row)
    {
        const TPageGrid &grid = Main->PrintPreview().PageGrid();
        const TPlanView &view = Main->View();
        return QPoint(view.PlanToScreenX(grid.MinX + (column + 0.5) * grid.SheetWidthMm),
                      view.PlanToScreenY(grid.MinY + (row + 0.5) * grid.SheetHeightMm));
    }
};

TEST_F(TPrintPreviewWindowTest, PreviewMakesThePlanViewTheSheetAndGivesItBack)
{
    const QSize normal = View().size();
    Button("SB_PrintPreview")->click();
    Settle();
    ASSERT_TRUE(Main->PrintPreview().PrintPreviewOn());
    EXPECT_TRUE(Button("SB_PrintPreview")->isChecked());
    // The plan is wider than tall: the user's preview turns the page to landscape.
    EXPECT_EQ(Printer().pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(Main->PrintPreview().PrintOrientation, 1);
    const TPrinterCaps caps = Caps();
    const double pageAspect = double(caps.PhysicalWidth) / caps.PhysicalHeight;
    EXPECT_NEAR(double(View().width()) / View().height(), pageAspect, 0.01);
    EXPECT_LT(View().width(), normal.width());
    const QWidget *border = Main->findChild<QWidget *>(QStringLiteral("PlotBorder"));
    const QWidget *shadow = Main->findChild<QWidget *>(QStringLiteral("PlotShadow"));
    ASSERT_TRUE(border && shadow);
    EXPECT_EQ(border->geometry(), View().geometry().adjusted(-1, -1, 1, 1));
    EXPECT_EQ(shadow->geometry(), View().geometry().translated(6, 6));
    EXPECT_EQ(Item("ZoomToFit1_dntr_")->text(), Translate(QStringLiteral("$FitToPage")));

    // The overlay holds the printer's metrics for the sheet; the button fitted the plan to the
    // printable area, not to the sheet.
    const TPrintOverlay &overlay = Main->PrintPreview().PrintOverlay();
    ASSERT_TRUE(overlay.Preview);
    const TPrinterMetrics expected = MakePrinterMetrics(caps, View().width(), View().height());
    EXPECT_EQ(PreviewPrintableRect(overlay.Metrics), PreviewPrintableRect(expected));
    EXPECT_DOUBLE_EQ(overlay.Metrics.PreviewScaleX, expected.PreviewScaleX);
    const TRect printable = PreviewPrintableRect(overlay.Metrics);
    const TPlanView &view = Main->View();
    // The baseboard bounds the plan: its corners lie inside the printable area.
    EXPECT_GE(view.PlanToScreenX(-100), printable.Left - 1);
    EXPECT_LE(view.PlanToScreenX(900), printable.Right + 1);
    EXPECT_GE(view.PlanToScreenY(-100), printable.Top - 1);
    EXPECT_LE(view.PlanToScreenY(600), printable.Bottom + 1);
    SavePicture(QStringLiteral("print-preview.png"));

    Item("ShowPrintPreview1")->trigger();
    Settle();
    EXPECT_FALSE(Main->PrintPreview().PrintPreviewOn());
    EXPECT_FALSE(Button("SB_PrintPreview")->isChecked());
    EXPECT_FALSE(Main->PrintPreview().PrintOverlay().Preview);
    EXPECT_FALSE(border->isVisible());
    EXPECT_EQ(View().size(), normal);
    EXPECT_EQ(Item("ZoomToFit1_dntr_")->text(), Translate(QStringLiteral("$FitToScreen")));
}

// An opened plan's own name heads the sheet from the start, before anything was printed; when the window
// gets its size only after the preview button fitted the plan (a window manager's maximising), the plan is
// fitted to the new sheet and stays inside the dashed printable area. A size the user gives after touching
// the plan leaves the view alone.
TEST_F(TPrintPreviewWindowTest, TheSheetShowsThePlansNameAndKeepsThePlanInsideWhileTheWindowTakesItsSize)
{
    auto *wiring = Main->findChild<TCommandWiring *>(QStringLiteral("CommandWiring"));
    ASSERT_NE(wiring, nullptr);
    wiring->OpenFileNameProvider = [] { return QStringLiteral(KAVRO_SOURCE_DIR "/tests/fixtures/mainwindow/oval_16.olph"); };
    // The fixture's plan is left unsaved.
    Box.Answer(mrNo);
    Main->Action(QStringLiteral("Open1"))->trigger();
    Settle();
    ASSERT_EQ(Main->Railway().RailCount(), 16);
    Main->resize(700, 520);
    Settle();
    Button("SB_PrintPreview")->click();
    Settle();
    ASSERT_TRUE(Main->PrintPreview().PrintPreviewOn());
    const TPrintOverlay &overlay = Main->PrintPreview().PrintOverlay();
    EXPECT_EQ(StandardHeaderText(overlay.PlanFileName), QStringLiteral(" oval_16.olph "));

    const auto planInsidePrintable = [&] {
        float minX = 0, maxX = 0, minY = 0, maxY = 0;
        Main->Railway().GetExtents(minX, maxX, minY, maxY, false, false);
        const TRect printable = PreviewPrintableRect(Main->PrintPreview().PrintOverlay().Metrics);
        const TPlanView &view = Main->View();
        return view.PlanToScreenX(minX) >= printable.Left - 1 && view.PlanToScreenX(maxX) <= printable.Right + 1 &&
               view.PlanToScreenY(minY) >= printable.Top - 1 && view.PlanToScreenY(maxY) <= printable.Bottom + 1;
    };
    EXPECT_TRUE(planInsidePrintable());
    const int smallSheet = View().width();
    Main->resize(1400, 1000);
    Settle();
    ASSERT_GT(View().width(), smallSheet * 3 / 2);
    EXPECT_TRUE(planInsidePrintable()) << "the plan is fitted to the larger sheet";
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    Main->Railway().GetExtents(minX, maxX, minY, maxY, false, false);
    const TRect printable = PreviewPrintableRect(Main->PrintPreview().PrintOverlay().Metrics);
    EXPECT_GT(Main->View().PlanToScreenX(maxX) - Main->View().PlanToScreenX(minX), (printable.Right - printable.Left) * 3 / 4)
        << "the plan fills the larger sheet";
    SavePicture(QStringLiteral("print-preview-grown.png"));

    // A click on the sheet is the user's: the next size keeps the view.
    Click(5, 5);
    Settle();
    const TPlanView before = Main->View();
    Main->resize(900, 700);
    Settle();
    EXPECT_EQ(Main->View().Zoom, before.Zoom);
    EXPECT_EQ(Main->View().OffsetX, before.OffsetX);
}

TEST_F(TPrintPreviewWindowTest, ThePrintJobsOwnPreviewKeepsThePrintersOrientation)
{
    Main->PrintPreview().ShowPrintPreview1Click(Main);
    Settle();
    ASSERT_TRUE(Main->PrintPreview().PrintPreviewOn());
    EXPECT_EQ(Printer().pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(Main->PrintPreview().PrintOrientation, 0);
    EXPECT_LT(View().width(), View().height());
    Main->PrintPreview().ShowPrintPreview1Click(Main);
    EXPECT_FALSE(Main->PrintPreview().PrintPreviewOn());
}

TEST_F(TPrintPreviewWindowTest, PrinterSettingsTurningThePageLayTheSheetOutAgain)
{
    Button("SB_PrintPreview")->click();
    ASSERT_GT(View().width(), View().height());
    struct Case {
        bool CurrentPage;
        bool Warned;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.CurrentPage);
        Box.Shown.clear();
        Printer().setPageOrientation(Printer().pageLayout().orientation() == QPageLayout::Landscape ? QPageLayout::Portrait
                                                                                                    : QPageLayout::Landscape);
        Item("ZoomIn1")->trigger();
        const double zoomed = Main->View().Zoom;
        Main->PrintPreview().PageOrientationChanged(c.CurrentPage);
        const TPrinterCaps caps = Caps();
        EXPECT_NEAR(double(View().width()) / View().height(), double(caps.PhysicalWidth) / caps.PhysicalHeight, 0.01);
        EXPECT_EQ(Box.Shown.size(), c.Warned ? 1u : 0u);
        // Without the warning the plan is fitted to the turned page.
        EXPECT_EQ(Main->View().Zoom == zoomed, c.Warned);
    }
}

// The 1:1 notice, in the shipped English, links to the page that tells how to print at real size: the
// page its text names below the maker's site. Where no site is set up there is no page, and no link.
TEST_F(TPrintPreviewWindowTest, TheOneToOneNoticeLinksToItsPage)
{
    SetLanguageProgramFolder(QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Langdata/"));
    TranslationTables().FillLanguageList();
    ASSERT_TRUE(SwitchLanguage(2));
    struct TCleanUp {
        ~TCleanUp()
        {
            QFile::remove(ConfigFilePath());
            ResetTranslation();
            ResetLanguageChoice();
        }
    } cleanUp;
    struct Case {
        const char *What;
        QByteArray Config;
        QString Caption, Address;
    };
    const Case cases[] = {
        {"no site set up", QByteArray(), QString(), QString()},
        {"the maker's site", "MakerSiteUrl=https://maker.example/\n", QStringLiteral("How to print a plan at its real size"),
         QStringLiteral("https://maker.example/index.php?page=help&app=kavro&topic=print_1to1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        QFile::remove(ConfigFilePath());
        if (!c.Config.isEmpty())
            KavroTest::WriteFileBytes(ConfigFilePath(), c.Config);
        Box.Shown.clear();
        Item("Zoom1to1forPrintout1")->trigger();
        Settle();
        ASSERT_EQ(Box.Shown.size(), 1u);
        const TMessageRequest &notice = Box.Shown[0];
        EXPECT_EQ(notice.Caption, QStringLiteral("Printing at 1:1"));
        EXPECT_EQ(notice.ExtraText, c.Caption);
        EXPECT_EQ(notice.Link, c.Address);
        EXPECT_EQ(notice.LinkOrigin, TTextOrigin::Outside) << "an address from a language file";
        // Back to the normal view, so that the next trigger shows the notice again.
        Item("ShowPrintPreview1")->trigger();
        Settle();
    }
}

TEST_F(TPrintPreviewWindowTest, OneToOneZoomShowsThePaperAtRealSizeAndItsNoticeOnce)
{
    Box.DefaultAnswer = mrOk;
    Box.Answer(mrOk, true);
    Item("Zoom1to1forPrintout1")->trigger();
    Settle();
    ASSERT_TRUE(Main->PrintPreview().PrintPreviewOn());
    const TPrinterCaps caps = Caps();
    // One millimetre of plan is one millimetre of paper: the sheet's width in pixels over its width in mm.
    const double paperWidthMm = caps.PhysicalWidth * caps.PrintableWidthMm / caps.PrintableWidth;
    EXPECT_NEAR(Main->View().Zoom, View().width() / paperWidthMm, 1e-6);
    EXPECT_EQ(Main->PrintoutZoom, Main->View().Zoom);
    const QList<QLabel *> panels = Main->statusBar()->findChildren<QLabel *>();
    bool marked = false;
    for (const QLabel *panel : panels)
        marked = marked || panel->text().endsWith(QStringLiteral(" (1:1)"));
    EXPECT_TRUE(marked);
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_TRUE(HasReminder(QStringLiteral("1:1_ManPrn")));

    // Ticked once: not again. Another zoom loses the mark.
    Item("Zoom1to1forPrintout1")->trigger();
    EXPECT_EQ(Box.Shown.size(), 1u);
    Item("ZoomIn1")->trigger();
    for (const QLabel *panel : Main->statusBar()->findChildren<QLabel *>())
        EXPECT_FALSE(panel->text().endsWith(QStringLiteral(" (1:1)")));
    // The 1:1 zoom is forgotten when the sheet changes its size with the window.
    Item("Zoom1to1forPrintout1")->trigger();
    ASSERT_GT(Main->PrintoutZoom, 0);
    const QSize sheet = View().size();
    Main->resize(Main->width() - 150, Main->height() - 100);
    Settle();
    EXPECT_NE(View().size(), sheet);
    EXPECT_EQ(Main->PrintoutZoom, 0);
}

TEST_F(TPrintPreviewWindowTest, OneToOneNoticeIsNeverShownForAnEmptyPlan)
{
    Box.Answer(mrNo); // the changed plan is not saved
    Item("New1")->trigger();
    Settle();
    ASSERT_EQ(Main->Railway().RailCount(), 0);
    Box.Shown.clear();
    Item("Zoom1to1forPrintout1")->trigger();
    EXPECT_TRUE(Main->PrintPreview().PrintPreviewOn());
    EXPECT_TRUE(Box.Shown.empty());
}

TEST_F(TPrintPreviewWindowTest, PagesModeChoosesSheetsByClicksAndFollowsTheOrientation)
{
    Main->PrintPreview().TogglePrintPagesMode();
    Settle();
    ASSERT_TRUE(Main->PrintPreview().PrintPagesModeOn());
    EXPECT_FALSE(Main->findChild<QWidget *>(QStringLiteral("Panel_Top"))->isVisible());
    EXPECT_TRUE(Button("SB_Portrait")->isChecked());
    QAction *message = Main->findChild<QAction *>(QStringLiteral("MsgMenuItem_dntr_"));
    ASSERT_TRUE(message && message->isVisible() && message->menu());
    EXPECT_EQ(message->menu()->actions().size(), 3);
    // The edit commands' keys are gone with the menu; zooming keeps its keys.
    EXPECT_TRUE(Item("EditDelete")->shortcut().isEmpty());
    EXPECT_TRUE(Item("EditUndo")->shortcut().isEmpty());
    EXPECT_FALSE(Item("ZoomIn1")->shortcut().isEmpty());
    const TPageGrid grid = Main->PrintPreview().PageGrid();
    ASSERT_TRUE(grid.Valid);
    EXPECT_GE(grid.Columns * grid.Rows, 2);
    EXPECT_EQ(grid.SelectedCount(), LayoutPrintPages(Main->Railway(), Caps(), TPrintPlanOptions{}).SelectedCount());
    EXPECT_EQ(Main->StatusText(-1), SelectedPagesText(grid));
    SavePicture(QStringLiteral("print-pages.png"));

    // A click on a sheet flips it and the count follows; a click beside the grid changes nothing.
    const QPoint centre = SheetCentre(0, 0);
    const bool before = grid.Selected(0, 0);
    Click(centre.x(), centre.y());
    EXPECT_EQ(Main->PrintPreview().PageGrid().Selected(0, 0), !before);
    EXPECT_EQ(Main->PrintPreview().SelectedPageCount(), grid.SelectedCount() + (before ? -1 : 1));
    EXPECT_EQ(Main->StatusText(-1), SelectedPagesText(Main->PrintPreview().PageGrid()));
    Move(centre.x(), centre.y());
    EXPECT_EQ(Main->StatusText(0), Translate(QStringLiteral("$Page")) + QStringLiteral(" 1 - 1"));
    const QPoint outside(View().width() - 2, View().height() - 2);
    if (PageAtPoint(Main->PrintPreview().PageGrid(), Main->View(), outside.x(), outside.y()).Column < 0) {
        const int count = Main->PrintPreview().SelectedPageCount();
        Click(outside.x(), outside.y());
        EXPECT_EQ(Main->PrintPreview().SelectedPageCount(), count);
        Move(outside.x(), outside.y());
        EXPECT_EQ(Main->StatusText(0), Translate(QStringLiteral("$Page")) + QStringLiteral(" N/A"));
    }
    // No editing happened: the plan kept its pieces and selection.
    EXPECT_EQ(Main->Railway().SelectedRailCount(), 0);

    // The selection buttons.
    Button("SB_IncludeAllPages")->click();
    EXPECT_EQ(Main->PrintPreview().SelectedPageCount(), grid.Columns * grid.Rows);
    Button("SB_ExcludeAllPages")->click();
    EXPECT_EQ(Main->PrintPreview().SelectedPageCount(), 0);
    EXPECT_EQ(Main->StatusText(-1), SelectedPagesText(Main->PrintPreview().PageGrid()));
    Button("SB_IncludeNonEmptyPages")->click();
    EXPECT_EQ(Main->PrintPreview().SelectedPageCount(), grid.SelectedCount());

    // Landscape lays the grid again with the turned sheets and the automatic choice.
    Button("SB_Landscape")->click();
    EXPECT_EQ(Printer().pageLayout().orientation(), QPageLayout::Landscape);
    const TPageGrid turned = Main->PrintPreview().PageGrid();
    EXPECT_GT(turned.SheetWidthMm, turned.SheetHeightMm);
    EXPECT_EQ(turned.SelectedCount(), LayoutPrintPages(Main->Railway(), Caps(), TPrintPlanOptions{}).SelectedCount());
    EXPECT_EQ(Main->StatusText(-1), SelectedPagesText(turned));
    SavePicture(QStringLiteral("print-pages-landscape.png"));

    // Escape in the plan view leaves the mode.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&View(), &escape);
    EXPECT_FALSE(Main->PrintPreview().PrintPagesModeOn());
    EXPECT_TRUE(Main->findChild<QWidget *>(QStringLiteral("Panel_Top"))->isVisible());
    EXPECT_FALSE(Main->PrintPreview().PrintOverlay().Pages);
    EXPECT_FALSE(message->isVisible());
    EXPECT_EQ(message->menu(), nullptr);
    EXPECT_EQ(Item("EditDelete")->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(Item("EditUndo")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
}

TEST_F(TPrintPreviewWindowTest, ClosingTheWindowInPagesModeLeavesTheModeOnly)
{
    Main->PrintPreview().TogglePrintPagesMode();
    ASSERT_TRUE(Main->PrintPreview().PrintPagesModeOn());
    EXPECT_FALSE(Main->close());
    EXPECT_TRUE(Main->isVisible());
    EXPECT_FALSE(Main->PrintPreview().PrintPagesModeOn());
    EXPECT_TRUE(Box.Shown.empty());
}

// However the user leaves pages mode, the position panel stops naming the sheet the mouse was over: it shows
// the mouse's place on the plan, as a move to the same place shows it outside the mode.
TEST_F(TPrintPreviewWindowTest, LeavingPagesModeGivesThePositionPanelBackToThePlan)
{
    struct Case {
        const char *What;
        std::function<void()> Leave;
    };
    const Case cases[] = {
        {"Escape",
         [this] {
             // The user's keys go to the plan view, which took the focus back from the closed dialog.
             Main->activateWindow();
             View().setFocus(Qt::OtherFocusReason);
             QApplication::processEvents();
             ASSERT_EQ(QApplication::focusWidget(), &View());
             QTest::keyClick(Main->windowHandle(), Qt::Key_Escape);
         }},
        {"the page tool bar's close button", [this] { Button("SB_ClosePreview_dntr_")->click(); }},
        {"the message menu's Close",
         [this] {
             const QAction *message = Main->findChild<QAction *>(QStringLiteral("MsgMenuItem_dntr_"));
             ASSERT_TRUE(message && message->menu());
             ChooseFromMenu(message->menu(), message->menu()->actions().constLast());
         }},
        {"closing the window", [this] { Main->close(); }},
    };
    const QString page = Translate(QStringLiteral("$Page"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // File > Print, and the dialog's full-size preview once the dialog shows.
        TForm_Print *dialog = Output().PrintDialog();
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, dialog, [dialog, &answer] {
            if (QApplication::activeModalWidget() != dialog)
                return;
            answer.stop();
            dialog->CB_Fullsize->setChecked(true);
            dialog->B_FullsizePreview->click();
        });
        answer.start();
        ChooseFromMenu(Item("File1")->menu(), Item("Print1_dntr_"));
        answer.stop();
        Settle();
        ASSERT_TRUE(Main->PrintPreview().PrintPagesModeOn());
        const TPageGrid &grid = Main->PrintPreview().PageGrid();
        const QPoint at = SheetCentre(grid.Columns - 1, grid.Rows - 1);
        Move(at.x(), at.y());
        ASSERT_EQ(Main->StatusText(0), PageUnderMouseText(TPagePos{grid.Columns - 1, grid.Rows - 1}));

        c.Leave();
        Settle();
        ASSERT_FALSE(Main->PrintPreview().PrintPagesModeOn());
        const QString shown = Main->StatusText(0);
        EXPECT_FALSE(shown.startsWith(page)) << shown.toStdString();
        Move(at.x(), at.y());
        EXPECT_EQ(shown, Main->StatusText(0));
        EXPECT_TRUE(Main->isVisible());
    }
}

// Pages mode names its close commands as the 3D viewer names its own: the made viewer's caption in the
// language shown, else the English one; no viewer is built for it.
TEST_F(TPrintPreviewWindowTest, PagesModeClosesUnderTheViewersCloseCaption)
{
    const auto closeTexts = [this] {
        Main->PrintPreview().TogglePrintPagesMode();
        const QAction *message = Main->findChild<QAction *>(QStringLiteral("MsgMenuItem_dntr_"));
        const QString item = message && message->menu() ? message->menu()->actions().constLast()->text() : QString();
        const QStringList texts = {item, Button("SB_ClosePreview_dntr_")->toolTip()};
        Main->PrintPreview().TogglePrintPagesMode();
        return texts;
    };
    EXPECT_EQ(closeTexts(), (QStringList{QStringLiteral("&Close"), QStringLiteral("Close")}));
    EXPECT_EQ(Main->Wired().Viewer, nullptr);

    TForm_3DViewer viewer(TrackLibraries().RunMode());
    WireViewIn3D(*Main, Main->Railway(), viewer);
    viewer.OwnControls().Close->setText(QString::fromUtf8("&Schlie\u00dfen"));
    EXPECT_EQ(closeTexts(), (QStringList{QString::fromUtf8("&Schlie\u00dfen"), QString::fromUtf8("Schlie\u00dfen")}));
}

TEST_F(TPrintPreviewWindowTest, PagesModeFromPreviewTurnsPreviewOff)
{
    Button("SB_PrintPreview")->click();
    ASSERT_TRUE(Main->PrintPreview().PrintPreviewOn());
    Main->PrintPreview().TogglePrintPagesMode();
    EXPECT_FALSE(Main->PrintPreview().PrintPreviewOn());
    EXPECT_TRUE(Main->PrintPreview().PrintPagesModeOn());
    Button("SB_ClosePreview_dntr_")->click();
    EXPECT_FALSE(Main->PrintPreview().PrintPagesModeOn());
}

TEST_F(TPrintPreviewWindowTest, PrintButtonHintNamesThePrinterTheWorkerFound)
{
    QToolButton *print = Button("SB_Print_dntr_");
    const TForm_Print *dialog = Output().PrintDialog();
    // The list is read when first needed, not at start: here the pointer reaches the print button, and
    // the worker hands the list over through the event loop before a hint shows.
    Settle();
    EXPECT_EQ(dialog->CB_Printers_dntr_->count(), 0) << "nothing asked for the printers yet";
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), print->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(print, &enter);
    QElapsedTimer clock;
    clock.start();
    while (dialog->CB_Printers_dntr_->count() == 0 && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_GT(dialog->CB_Printers_dntr_->count(), 0);
    EXPECT_EQ(print->toolTip(),
              dialog->windowTitle() + QStringLiteral(" (") + dialog->CB_Printers_dntr_->currentText() + QLatin1Char(')'));

    Main->PrintPreview().LoadPrinters({QStringLiteral("Office on server")});
    EXPECT_EQ(dialog->CB_Printers_dntr_->count(), 2);
    EXPECT_EQ(print->toolTip(),
              dialog->windowTitle() + QStringLiteral(" (") + dialog->CB_Printers_dntr_->currentText() + QLatin1Char(')'));
    EXPECT_TRUE(Item("Print1_dntr_")->isEnabled());
    EXPECT_TRUE(Item("ShowPrintPreview1")->isEnabled());
}

TEST_F(TPrintPreviewWindowTest, OpeningTheMenuOfThePrintCommandReadsThePrinterList)
{
    const TForm_Print *dialog = Output().PrintDialog();
    QMenu *menu = nullptr;
    for (QObject *owner : Item("Print1_dntr_")->associatedObjects())
        if (auto *found = qobject_cast<QMenu *>(owner))
            menu = found;
    ASSERT_NE(menu, nullptr);
    Settle();
    EXPECT_EQ(dialog->CB_Printers_dntr_->count(), 0);
    menu->popup(Main->mapToGlobal(QPoint(10, 10)));
    QElapsedTimer clock;
    clock.start();
    while (dialog->CB_Printers_dntr_->count() == 0 && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    menu->close();
    EXPECT_GT(dialog->CB_Printers_dntr_->count(), 0);
    EXPECT_EQ(Button("SB_Print_dntr_")->toolTip(),
              dialog->windowTitle() + QStringLiteral(" (") + dialog->CB_Printers_dntr_->currentText() + QLatin1Char(')'));
}

TEST_F(TPrintPreviewWindowTest, PrintButtonInPreviewPrintsTheSheetAndLeavesTheView)
{
    Button("SB_PrintPreview")->click();
    Item("ZoomIn1")->trigger();
    const TPlanView before = Main->View();
    const QString name = PathOf(QStringLiteral("sheet.pdf"));
    Output().PdfFileNameProvider = [&](const QString &) { return name; };
    Button("SB_Print_dntr_")->click();
    EXPECT_TRUE(Output().PrintDialog()->RB_PrintCurrentPage->isChecked());
    const std::vector<QSizeF> pages = KavroTest::PdfPageSizes(name);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].width(), 841.9, 1.0); // the preview's landscape A4
    EXPECT_NEAR(pages[0].height(), 595.3, 1.0);
    EXPECT_TRUE(Main->PrintPreview().PrintPreviewOn());
    EXPECT_EQ(Main->View().OffsetX, before.OffsetX);
    EXPECT_EQ(Main->View().OffsetY, before.OffsetY);
    EXPECT_EQ(Main->View().Zoom, before.Zoom);
}

TEST_F(TPrintPreviewWindowTest, DialogsFullSizePreviewOpensPagesModeWhosePrintTakesTheChosenSheets)
{
    TForm_Print *dialog = Output().PrintDialog();
    QTimer::singleShot(0, dialog, [dialog] {
        dialog->RB_PrintAll->click();
        dialog->CB_Fullsize->setChecked(true);
        dialog->B_FullsizePreview->click();
    });
    Item("Print1_dntr_")->trigger();
    ASSERT_TRUE(Main->PrintPreview().PrintPagesModeOn());

    // Nothing chosen: said so, nothing printed.
    const QString name = PathOf(QStringLiteral("sheets.pdf"));
    Output().PdfFileNameProvider = [&](const QString &) { return name; };
    int asked = 0;
    Output().ConfirmFullSize = [&](int32_t sheets) {
        asked = sheets;
        return true;
    };
    Button("SB_ExcludeAllPages")->click();
    Box.Shown.clear();
    Button("SB_Print2_dntr_")->click();
    EXPECT_EQ(Box.LastMessage(), Translate(QStringLiteral("$NoSelectedPagesForPrint")));
    EXPECT_FALSE(QFile::exists(name));

    for (const QPoint &at : {SheetCentre(0, 0), SheetCentre(1, 1)})
        Click(at.x(), at.y());
    ASSERT_EQ(Main->PrintPreview().SelectedPageCount(), 2);
    Button("SB_Print2_dntr_")->click();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(KavroTest::PdfPageSizes(name).size(), 2u);
    EXPECT_TRUE(Main->PrintPreview().PrintPagesModeOn());
    EXPECT_TRUE(Main->findChild<QWidget *>(QStringLiteral("P_PrintPreview"))->isEnabled());
}

// The header and footer lines of the print dialog: each combo has its label, choosing a custom line puts
// the cursor into its text, a click into the text reaches it, and typing goes there instead of printing.
TEST_F(TPrintPreviewWindowTest, CustomHeaderTextTakesClicksAndKeysAndTheLinesHaveLabels)
{
    TForm_Print *dialog = Output().PrintDialog();
    struct TSeen {
        QStringList HeaderLabels, FooterLabels;
        QString FocusAfterChoice, UnderClick, FocusAfterClick, Typed;
        bool OpenAfterTyping = false;
    } seen;
    const auto focusName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    QTimer::singleShot(0, dialog, [&] {
        dialog->activateWindow();
        QApplication::processEvents();
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            if (label->buddy() == dialog->CB_Header_dntr_)
                seen.HeaderLabels << label->text();
            if (label->buddy() == dialog->CB_Footer_dntr_)
                seen.FooterLabels << label->text();
        }
        // The standard header is chosen; one step down in its list is the custom line.
        dialog->CB_Header_dntr_->setFocus();
        QTest::keyClick(dialog->CB_Header_dntr_, Qt::Key_Down);
        QApplication::processEvents();
        seen.FocusAfterChoice = focusName();
        // Away to the combo again, then a click into the middle of the text box and two keys.
        dialog->CB_Header_dntr_->setFocus();
        const QPoint middle = dialog->E_Header_dntr_->geometry().center();
        QWidget *under = dialog->childAt(middle);
        seen.UnderClick = under ? under->objectName() : QString();
        if (under)
            QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(dialog, middle));
        seen.FocusAfterClick = focusName();
        if (QWidget *focus = QApplication::focusWidget())
            QTest::keyClicks(focus, QStringLiteral(" a"));
        seen.Typed = dialog->E_Header_dntr_->text();
        seen.OpenAfterTyping = dialog->isVisible();
        dialog->B_Cancel->click();
    });
    const QString name = PathOf(QStringLiteral("typed.pdf"));
    Output().PdfFileNameProvider = [&](const QString &) { return name; };
    Item("Print1_dntr_")->trigger();
    EXPECT_EQ(seen.HeaderLabels, QStringList({QStringLiteral("&Header:")}));
    EXPECT_EQ(seen.FooterLabels, QStringList({QStringLiteral("&Footer:")}));
    EXPECT_EQ(seen.FocusAfterChoice, QStringLiteral("E_Header_dntr_"));
    EXPECT_EQ(seen.UnderClick, QStringLiteral("E_Header_dntr_"));
    EXPECT_EQ(seen.FocusAfterClick, QStringLiteral("E_Header_dntr_"));
    EXPECT_EQ(seen.Typed, QStringLiteral(" a"));
    EXPECT_TRUE(seen.OpenAfterTyping);
    EXPECT_FALSE(QFile::exists(name)) << "a key typed for the header printed";
}

// The dialog's full-size print: every printed sheet carries the plan's name on top and its own column and
// row at the bottom, and a file name that looks like markup is shown in the dialog as the name it is.
TEST_F(TPrintPreviewWindowTest, FullSizePrintLabelsEverySheetAndNamesThePlanAsItIs)
{
    const QString planName = QStringLiteral("Yard <b>1<i> & more.olph");
    Main->Wired().Commands->PlanCommands().FileName = PathOf(planName);
    TForm_Print *dialog = Output().PrintDialog();
    QString sample;
    Qt::TextFormat sampleFormat = Qt::RichText;
    QTimer::singleShot(0, dialog, [&] {
        dialog->CB_Header_dntr_->setCurrentIndex(1);
        dialog->CB_Footer_dntr_->setCurrentIndex(1);
        sample = dialog->L_StdHeader_dntr_->text();
        sampleFormat = dialog->L_StdHeader_dntr_->textFormat();
        dialog->RB_PrintAll->click();
        dialog->CB_Fullsize->click();
        dialog->B_OK->click();
    });
    const QString name = PathOf(QStringLiteral("labelled.pdf"));
    QFile::remove(name);
    Output().PdfFileNameProvider = [&](const QString &) { return name; };
    int asked = 0;
    Output().ConfirmFullSize = [&](int32_t sheets) {
        asked = sheets;
        return true;
    };
    Item("Print1_dntr_")->trigger();
    EXPECT_EQ(sample, QStringLiteral("(") + planName + QLatin1Char(')'));
    EXPECT_EQ(sampleFormat, Qt::PlainText);
    ASSERT_GT(asked, 1);
    ASSERT_EQ(int(KavroTest::PdfPageSizes(name).size()), asked);
    QString error;
    const QString text = KavroTest::PdfText(name, error);
    ASSERT_FALSE(text.isEmpty()) << error.toStdString();
    // pdftotext ends every page with a form feed.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QStringList labels;
    const QRegularExpression label(QRegularExpression::escape(Translate(QStringLiteral("$Page"))) +
                                   QStringLiteral(" (\\d+) - (\\d+)"));
    for (const QString &page : pages) {
        if (page.trimmed().isEmpty())
            continue;
        EXPECT_TRUE(page.simplified().contains(planName)) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Printed by Kavroplan"))) << page.toStdString();
        const QRegularExpressionMatch found = label.match(page);
        ASSERT_TRUE(found.hasMatch()) << page.toStdString();
        labels << found.captured(0);
    }
    EXPECT_EQ(int(labels.size()), asked);
    labels.removeDuplicates();
    EXPECT_EQ(int(labels.size()), asked) << "each sheet names its own column and row";
}

// The header and footer choice is kept only when the user changed something: Cancel alone writes nothing;
// a custom footer set right-aligned in the font pop-up turns Cancel into Close, which keeps it, and the
// full-size sheets then carry their label at the bottom left.
TEST_F(TPrintPreviewWindowTest, CloseKeepsAChangedFooterAndARightFooterMovesTheSheetLabelLeft)
{
    struct TRecordGone {
        ~TRecordGone()
        {
            QFile::remove(HeaderFooterFileName());
            ResetHeaderFooter();
        }
    } recordGone;
    QFile::remove(HeaderFooterFileName());
    TForm_Print *dialog = Output().PrintDialog();
    QString untouchedCaption;
    QTimer::singleShot(0, dialog, [&] {
        untouchedCaption = dialog->B_Cancel->text();
        dialog->B_Cancel->click();
    });
    Item("Print1_dntr_")->trigger();
    EXPECT_EQ(untouchedCaption, QStringLiteral("Cancel"));
    EXPECT_FALSE(QFile::exists(HeaderFooterFileName())) << "nothing changed, nothing written";

    QString changedCaption;
    bool buttonsHiddenUnderPopup = false;
    QTimer::singleShot(0, dialog, [&] {
        dialog->CB_Footer_dntr_->setCurrentIndex(2);
        dialog->E_Footer_dntr_->setFocus();
        QTest::keyClicks(dialog->E_Footer_dntr_, QStringLiteral("Club <#A>"));
        QTimer::singleShot(0, dialog, [&] {
            auto *popup = dialog->findChild<TForm_HdrFtrSettings *>();
            if (!popup)
                return;
            buttonsHiddenUnderPopup = !dialog->B_OK->isVisible() && !dialog->B_Cancel->isVisible();
            popup->SB_Right->click();
            popup->B_OK_dntr_->click();
        });
        dialog->SB_FooterSettings_dntr_->click();
        changedCaption = dialog->B_Cancel->text();
        dialog->B_Cancel->click();
    });
    Item("Print1_dntr_")->trigger();
    EXPECT_TRUE(buttonsHiddenUnderPopup);
    EXPECT_EQ(changedCaption, QStringLiteral("Close"));
    THeaderFooterRec kept;
    ASSERT_TRUE(LoadHeaderFooterFile(HeaderFooterFileName(), kept));
    EXPECT_EQ(kept.Footer.LineKind, THeaderFooterKind::Custom);
    EXPECT_EQ(kept.Footer.Alignment, 1);
    EXPECT_EQ(kept.Footer.Text, QStringLiteral("Club <#A>"));

    // One sheet printed at full size: the footer at the right, the sheet's label at the left.
    const QString name = PathOf(QStringLiteral("right-footer.pdf"));
    Output().PdfFileNameProvider = [&](const QString &) { return name; };
    int sheets = 0;
    Output().ConfirmFullSize = [&](int32_t count) {
        sheets = count;
        return true;
    };
    bool fullSizeChosen = false;
    QTimer::singleShot(0, dialog, [&] {
        dialog->RB_PrintAll->click();
        dialog->CB_Fullsize->click();
        fullSizeChosen = dialog->CB_Fullsize->isChecked();
        dialog->B_OK->click();
    });
    Item("Print1_dntr_")->trigger();
    ASSERT_TRUE(fullSizeChosen);
    ASSERT_GT(sheets, 0) << "printed at full size";
    // The text as laid out on the first sheet: the bottom line holds the label left of the footer.
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-l"), QStringLiteral("1"), name,
                                             QStringLiteral("-")});
    ASSERT_TRUE(tool.waitForFinished(60000)) << "pdftotext (poppler-utils) is needed";
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'));
    const QRegularExpression label(QRegularExpression::escape(Translate(QStringLiteral("$Page"))) +
                                   QStringLiteral(" \\d+ - \\d+"));
    const QStringList bottom = lines.filter(label);
    ASSERT_EQ(bottom.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
    const qsizetype labelAt = bottom.front().indexOf(label);
    const qsizetype footerAt = bottom.front().indexOf(QStringLiteral("Club OLPH"));
    EXPECT_GE(footerAt, 0) << bottom.front().toStdString();
    EXPECT_LT(labelAt, footerAt) << bottom.front().toStdString();
    EXPECT_LT(labelAt, 10) << "the label starts the line: " << bottom.front().toStdString();
}

// Closing the window while the chosen sheets print stops the printout, not the mode under it: the mode's
// message menu waits meanwhile, the stop is reported, no file is left, and the mode with its commands is
// there again afterwards.
TEST_F(TPrintPreviewWindowTest, ClosingTheWindowDuringTheFullSizePrintoutStopsItAndKeepsTheMode)
{
    Main->PrintPreview().TogglePrintPagesMode();
    ASSERT_TRUE(Main->PrintPreview().PrintPagesModeOn());
    Button("SB_IncludeAllPages")->click();
    ASSERT_GT(Main->PrintPreview().SelectedPageCount(), 1);
    // The program's wait window, whose Escape the printout also listens to.
    TForm_Wait wait;
    wait.setObjectName(QStringLiteral("Form_Wait"));
    const QString name = PathOf(QStringLiteral("stopped.pdf"));
    Output().PdfFileNameProvider = [&](const QString &) { return name; };
    {
        QFile::remove(name);
        bool messageItemWaited = false;
        Output().ConfirmFullSize = [&](int32_t) {
            // Delivered while the first sheet is under way.
            QCoreApplication::postEvent(Main, new QCloseEvent);
            QAction *message = Main->EditorHostRef().CancelItem();
            QTimer::singleShot(0, Main, [&, message] { messageItemWaited = message && !message->isEnabled(); });
            return true;
        };
        Box.Shown.clear();
        Button("SB_Print2_dntr_")->click();
        EXPECT_TRUE(messageItemWaited);
        EXPECT_EQ(Box.LastMessage(), Translate(QStringLiteral("$OperationAborted")));
        EXPECT_FALSE(QFile::exists(name));
        EXPECT_TRUE(Main->PrintPreview().PrintPagesModeOn());
        EXPECT_TRUE(Main->findChild<QWidget *>(QStringLiteral("P_PrintPreview"))->isEnabled());
        ASSERT_NE(Main->EditorHostRef().CancelItem(), nullptr);
        EXPECT_TRUE(Main->EditorHostRef().CancelItem()->isEnabled());
    }
}

} // namespace PrintPreviewTest
