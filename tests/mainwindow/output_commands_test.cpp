// What a new user makes of a plan through the program's own main window, read back with the readers a
// user has: File › Print… into a PDF file (its pages drawn by poppler and compared with the plan picture
// and with each other), the SVG export (parsed as XML), the parts list (its pictures decoded), and the
// modes the output files get.
#include <algorithm>
#include <map>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QFileInfo>
#include <QMessageBox>
#include <QLineEdit>
#include <QFileDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>

#include <sys/stat.h>
#include <unistd.h>

#include "../test_support.h"
#include "commands_fixture.h"
#include "foundation/settings_rec.h"
#include "figures/fig_text.h"
#include "foundation/library_routines.h"
#include "figures/fig_acc.h"
#include "foundation/text_routines.h"
#include "layout/library_model.h"
#include "layout/track_libraries.h"
#include "layout/ui/library_panel.h"
#include "foundation/system_routines.h"
#include "mainwindow/parts_list.h"
#include "mainwindow/picture_export.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/output_commands.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/print_window.h"
#include "mainwindow/ui/program_startup.h"
#include "pdf_pages.h"
#include "output_fixture.h"
#include "test_language.h"
#include "foundation/translation.h"
#include "foundation/ui/language_menu.h"
#include "foundation/ui/wait_window.h"
#include "foundation/ui/window_texts.h"
#include "platform/config.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"

namespace OutputCommandsTest {

using namespace CommandsTest;

/** The plan of these tests: an oval of 16 sectional pieces, 4 straights and 12 curves turning left. */
const QString OvalPlan = QStringLiteral(KAVRO_SOURCE_DIR "/tests/fixtures/mainwindow/oval_16.olph");

class TRecordingShell : public TShellService {
public:
    bool OpenUrl(const QUrl &url) override
    {
        Opened.push_back(url);
        return true;
    }
    std::vector<QUrl> Opened;
};

/** Counts the events of one kind a widget receives while it lives. */
class TEventCounter : public QObject {
public:
    TEventCounter(QObject &target, QEvent::Type type, int &count) : Type(type), Count(count)
    {
        target.installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == Type)
            ++Count;
        return false;
    }

private:
    QEvent::Type Type;
    int &Count;
};

class TOutputCommandsTest : public TCommandsTest {
protected:
    std::unique_ptr<TProgramWindows> Program;
    TForm_Main *Main = nullptr;
    TRecordingShell Shell;
    TShellService *ShellBefore = nullptr;

    void SetUp() override
    {
        TCommandsTest::SetUp();
        ShellBefore = SetShellService(&Shell);
        Start({});
    }
    /** Starts the program's windows (`windows` as start-up makes them) and opens the oval through File › Open. */
    void Start(std::vector<TStartupWindowDef> windows)
    {
        Program.reset();
        Program = CreateProgramWindows(ParseCommandLine({}), false, std::move(windows));
        Main = Program->MainWindow.get();
        Main->LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
        auto *wiring = Main->findChild<TCommandWiring *>(QStringLiteral("CommandWiring"));
        ASSERT_NE(wiring, nullptr);
        wiring->OpenFileNameProvider = [this] { return Host.AskOpenFileName(); };
        Main->resize(1000, 760);
        Main->show();
        QApplication::processEvents();
        // The grid is shown, so the print dialog offers to print it.
        Settings.ShowGrid = true;
        Host.OpenNames.push_back(OvalPlan);
        Main->Action(QStringLiteral("Open1"))->trigger();
        ASSERT_EQ(Main->Railway().RailCount(), 16);
        Box.Shown.clear();
        // The printer of a machine without printers: the dialog's "PDF file" entry.
        Printer().setOutputFormat(QPrinter::PdfFormat);
        Printer().setPageSize(QPageSize(QPageSize::A4));
    }
    void TearDown() override
    {
        Program.reset();
        SetShellService(ShellBefore);
        TCommandsTest::TearDown();
    }
    TOutputCommands &Output() { return *Main->findChild<TOutputCommands *>(QStringLiteral("OutputCommands")); }
    QPrinter &Printer() { return Output().PrintDialog()->Printer(); }

    /** File › Print… with the dialog's Grid box clicked as given and the header and footer choice (combo
     *  index; −1 leaves them), Enter, and the PDF file named `pdf`. */
    void Print(const QString &pdf, bool grid, int headerFooter = -1)
    {
        Output().PdfFileNameProvider = [pdf](const QString &) { return pdf; };
        TForm_Print *dialog = Output().PrintDialog();
        bool answered = false;
        QTimer::singleShot(0, dialog, [&] {
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(dialog->CB_PrintGrid->isEnabled());
            if (dialog->CB_PrintGrid->isChecked() != grid)
                dialog->CB_PrintGrid->click();
            if (headerFooter >= 0) {
                dialog->CB_Header_dntr_->setCurrentIndex(headerFooter);
                dialog->CB_Footer_dntr_->setCurrentIndex(headerFooter);
            }
            answered = true;
            // As a user does after ticking a box: Enter, which the dialog's OK answers.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(dialog->CB_PrintGrid, &enter);
        });
        Main->Action(QStringLiteral("Print1_dntr_"))->trigger();
        EXPECT_TRUE(answered);
        EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
    }
    /** Page 1 of the PDF as poppler draws it, without smoothing, so that thin lines stay whole. */
    QImage Page(const QString &pdf)
    {
        QString error;
        const QImage page = KavroTest::PdfPageImage(pdf, 1, PageDpi, error);
        EXPECT_FALSE(page.isNull()) << error.toStdString();
        return page;
    }
    /** The printer's printable area on a page drawn at PageDpi. */
    QRect Printable()
    {
        return Printer().pageLayout().paintRectPixels(PageDpi);
    }
    static constexpr int PageDpi = 100;
};

bool Dark(QRgb pixel)
{
    return qGray(pixel) < 100;
}

/** Dark pixels per cell of `cell` × `cell` pixels. */
std::vector<int> DarkCells(const QImage &picture, int cell, int &columns, int &rows)
{
    columns = (picture.width() + cell - 1) / cell;
    rows = (picture.height() + cell - 1) / cell;
    std::vector<int> counts(size_t(columns * rows), 0);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (Dark(picture.pixel(x, y)))
                ++counts[size_t((y / cell) * columns + x / cell)];
    return counts;
}

QRect DarkBounds(const QImage &picture)
{
    QRect bounds;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (Dark(picture.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

/** Returns the cells of the plan picture that hold drawing but whose place on the page (the drawing's
 *  bounds matched) holds none, nor does any neighbouring cell: pieces missing or drawn elsewhere. */
int CellsMissingOnPage(const QImage &page, const QImage &plan)
{
    const QRect onPage = DarkBounds(page);
    const QRect inPlan = DarkBounds(plan);
    if (onPage.isEmpty() || inPlan.isEmpty())
        return -1;
    // The plan picture scaled onto the page's drawing.
    const QImage scaled = plan.copy(inPlan).scaled(onPage.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage drawn = page.copy(onPage);
    constexpr int cell = 8;
    int columns = 0, rows = 0;
    const std::vector<int> want = DarkCells(scaled, cell, columns, rows);
    const std::vector<int> have = DarkCells(drawn, cell, columns, rows);
    int missing = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            if (want[size_t(r * columns + c)] < 6)
                continue;
            bool found = false;
            for (int dr = -1; dr <= 1 && !found; ++dr)
                for (int dc = -1; dc <= 1 && !found; ++dc) {
                    const int rr = r + dr, cc = c + dc;
                    found = rr >= 0 && cc >= 0 && rr < rows && cc < columns && have[size_t(rr * columns + cc)] > 0;
                }
            missing += found ? 0 : 1;
        }
    return missing;
}

/** Returns the cells that hold drawing on the plain page but lost most of it on the page with the grid
 *  (the same plan at the same place, with grid lines added). */
int CellsLostUnderGrid(const QImage &plain, const QImage &withGrid)
{
    constexpr int cell = 8;
    int columns = 0, rows = 0;
    const std::vector<int> before = DarkCells(plain, cell, columns, rows);
    const std::vector<int> after = DarkCells(withGrid, cell, columns, rows);
    int lost = 0;
    for (size_t i = 0; i < before.size() && i < after.size(); ++i)
        lost += before[i] >= 6 && after[i] * 2 < before[i] ? 1 : 0;
    return lost;
}

/** The grid lines of a page, found as the rows (or columns) of the printable area in which most pixels
 *  are ink that the plain page does not have. Adjoining rows make one line, at their first. */
std::vector<int> GridLines(const QImage &plain, const QImage &withGrid, const QRect &area, bool rows)
{
    std::vector<int> lines;
    const int count = rows ? area.height() : area.width();
    const int across = rows ? area.width() : area.height();
    int previous = -10;
    for (int i = 0; i < count; ++i) {
        int ink = 0;
        for (int j = 0; j < across; ++j) {
            const int x = rows ? area.left() + j : area.left() + i;
            const int y = rows ? area.top() + i : area.top() + j;
            if (!withGrid.valid(x, y) || !plain.valid(x, y))
                continue;
            ink += qGray(withGrid.pixel(x, y)) < 220 && qGray(plain.pixel(x, y)) >= 220 ? 1 : 0;
        }
        if (ink * 2 > across) {
            const int at = (rows ? area.top() : area.left()) + i;
            if (at - previous > 2)
                lines.push_back(at);
            previous = at;
        }
    }
    return lines;
}

/** Checks that the grid lines run across the whole printable area: at least two each way, evenly
 *  spaced, the first within one spacing of the area's start and the last within one of its end. */
void ExpectGridOverArea(const QImage &plain, const QImage &withGrid, const QRect &area)
{
    for (const bool rows : {true, false}) {
        SCOPED_TRACE(rows ? "horizontal lines" : "vertical lines");
        const std::vector<int> lines = GridLines(plain, withGrid, area, rows);
        ASSERT_GE(lines.size(), 2u);
        const int spacing = lines[1] - lines[0];
        const int start = rows ? area.top() : area.left();
        const int end = rows ? area.bottom() : area.right();
        EXPECT_LE(lines.front() - start, spacing + 2) << "the grid starts too late";
        EXPECT_LE(end - lines.back(), spacing + 2) << "the grid ends too early";
        for (size_t i = 1; i < lines.size(); ++i)
            EXPECT_NEAR(lines[i] - lines[i - 1], spacing, 2) << "a gap in the grid at " << lines[i - 1];
    }
}

// A selection is the user's working state on the screen, not part of the plan: the picture export and
// the printout draw the selected pieces as the others, never in the selection's red, and the selection
// stays on the screen.
TEST_F(TOutputCommandsTest, PicturesAndPrintoutsLeaveTheSelectionOut)
{
    const auto redPixels = [](const QImage &image) {
        int64_t red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                red += qRed(p) > 150 && qGreen(p) < 100 && qBlue(p) < 100;
            }
        return red;
    };
    Main->Action(QStringLiteral("SelectAllTracks1"))->trigger();
    ASSERT_EQ(Main->Railway().SelectedRailCount(), 16);
    ASSERT_GT(redPixels(Main->PaintBox()->grab().toImage()), 0) << "the screen shows the selection in red";

    const QString picture = PathOf(QStringLiteral("selected.bmp"));
    Output().ExportFileNameProvider = [&](const QString &) { return std::pair{picture, 1}; };
    Main->Action(QStringLiteral("Export1"))->trigger();
    const QImage exported(picture);
    ASSERT_FALSE(exported.isNull());
    EXPECT_EQ(redPixels(exported), 0) << "the picture shows the selection";

    const QString pdf = PathOf(QStringLiteral("selected.pdf"));
    Print(pdf, false, 0);
    const QImage page = Page(pdf);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(redPixels(page), 0) << "the printout shows the selection";
    EXPECT_EQ(Main->Railway().SelectedRailCount(), 16);
}

TEST_F(TOutputCommandsTest, EveryPrintDrawsTheWholePlanAndAGridOverThePrintableArea)
{
    // The plan as the export pictures it, unprinted.
    const QString picture = PathOf(QStringLiteral("plan.bmp"));
    Output().ExportFileNameProvider = [&](const QString &) { return std::pair{picture, 1}; };
    Main->Action(QStringLiteral("Export1"))->trigger();
    const QImage plan(picture);
    ASSERT_FALSE(plan.isNull());

    // A grid print first in the session, then an ordinary one without header and footer, then a grid
    // print again: no print may take anything from the one before.
    const QString firstGrid = PathOf(QStringLiteral("grid first.pdf"));
    const QString plain = PathOf(QStringLiteral("plain.pdf"));
    const QString laterGrid = PathOf(QStringLiteral("grid later.pdf"));
    Print(firstGrid, true);
    Print(plain, false, 0);
    Print(laterGrid, true, 1);

    const QImage plainPage = Page(plain);
    ASSERT_FALSE(plainPage.isNull());
    const QString pictures = KavroTest::OutputDir(QStringLiteral("mainwindow")) + QStringLiteral("/print ");
    plainPage.save(pictures + QStringLiteral("plain.png"));
    EXPECT_GT(plainPage.width(), plainPage.height()) << "the oval is printed on a landscape page";
    EXPECT_EQ(CellsMissingOnPage(plainPage, plan), 0) << "the plain page lacks drawing of the plan picture";
    const struct {
        const char *Name;
        QString File;
    } grids[] = {{"grid print first in the session", firstGrid}, {"grid print after a plain one", laterGrid}};
    for (const auto &g : grids) {
        SCOPED_TRACE(g.Name);
        const QImage page = Page(g.File);
        ASSERT_EQ(page.size(), plainPage.size());
        EXPECT_EQ(CellsLostUnderGrid(plainPage, page), 0) << "a piece is missing or moved on the grid print";
        ExpectGridOverArea(plainPage, page, Printable());
        page.save(pictures + QFileInfo(g.File).completeBaseName() + QStringLiteral(".png"));
        // Nothing is printed in the margins: the grid stays inside the printable area.
        const QRect inside = Printable().adjusted(-1, -1, 1, 1);
        int64_t inMargins = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                inMargins += !inside.contains(x, y) && page.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_EQ(inMargins, 0) << "pixels printed in the margins";
    }
    // The standard header's title is written on white: no grey grid line runs through it.
    const QImage titled = Page(laterGrid);
    const QRect printable = Printable();
    const QRect title(printable.center().x() - 40, printable.top() + 2, 80, 14);
    int64_t gridInTitle = 0, ink = 0;
    for (int y = title.top(); y <= title.bottom(); ++y)
        for (int x = title.left(); x <= title.right(); ++x) {
            gridInTitle += titled.pixel(x, y) == qRgb(128, 128, 128);
            ink += titled.pixel(x, y) == qRgb(0, 0, 0);
        }
    EXPECT_GT(ink, 20) << "the title is printed there";
    EXPECT_EQ(gridInTitle, 0) << "grid pixels in the header's title";
}

TEST_F(TOutputCommandsTest, OutputFilesTakeTheModeTheUsersUmaskGives)
{
    const mode_t before = ::umask(027);
    const QString pdf = PathOf(QStringLiteral("plan.pdf"));
    const QString bmp = PathOf(QStringLiteral("plan.bmp"));
    const QString svg = PathOf(QStringLiteral("plan.svg"));
    Print(pdf, false);
    for (const auto &[name, filter] : {std::pair{bmp, 1}, std::pair{svg, 3}}) {
        Output().ExportFileNameProvider = [name = name, filter = filter](const QString &) { return std::pair{name, filter}; };
        Main->Action(QStringLiteral("Export1"))->trigger();
    }
    ::umask(before);
    for (const QString &name : {pdf, bmp, svg}) {
        SCOPED_TRACE(name.toStdString());
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0640u);
    }
}

// Printed files and pictures named through symbolic links (links/plan.pdf naming real/plan.pdf): the
// files the links name receive the output, the links stay, and nothing else is left in either folder.
TEST_F(TOutputCommandsTest, OutputsThroughALinkWriteTheFileItNamesAndKeepTheLink)
{
    ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("links")));
    ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("real")));
    struct Case {
        const char *Name;
        int Filter;      ///< the picture type list's entry; 0: printed to PDF
        QByteArray Head; ///< how the written file starts
    };
    const Case cases[] = {
        {"plan.pdf", 0, "%PDF"}, {"plan.bmp", 1, "BM"}, {"plan.jpg", 2, "\xff\xd8"}, {"plan.svg", 3, "<?xml"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString link = PathOf(QStringLiteral("links/") + QLatin1String(c.Name));
        const QString real = PathOf(QStringLiteral("real/") + QLatin1String(c.Name));
        KavroTest::WriteFileBytes(real, "older output");
        ASSERT_EQ(::symlink(QFile::encodeName(QStringLiteral("../real/") + QLatin1String(c.Name)).constData(),
                            QFile::encodeName(link).constData()),
                  0);
        if (c.Filter == 0) {
            Print(link, false);
        } else {
            Output().ExportFileNameProvider = [link, filter = c.Filter](const QString &) { return std::pair{link, filter}; };
            Main->Action(QStringLiteral("Export1"))->trigger();
        }
        EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link was replaced by a file";
        EXPECT_TRUE(KavroTest::ReadFileBytes(real).startsWith(c.Head));
    }
    EXPECT_EQ(QDir(PathOf(QStringLiteral("real"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 4);
    EXPECT_EQ(QDir(PathOf(QStringLiteral("links"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 4);
}

// A file of the user's whose name has the form the program gives its own unfinished files
// (".kavro-ABC123") lies in each folder an output goes to: a picture, an SVG drawing, a printed PDF and
// the parts list (with its pictures) are written there, and the user's file keeps its bytes.
TEST_F(TOutputCommandsTest, AUsersFileOfTheTemporaryNameFormSurvivesEveryOutput)
{
    const QByteArray own("the user's own notes\n");
    const QString partsFolder = QDir(GetDataFolder()).filePath(QStringLiteral("PL"));
    struct Case {
        const char *Name;
        int Filter;         ///< the picture type list's entry; 0: printed to PDF; -1: the parts list
        QString Folder;     ///< where the output goes
        const char *Written; ///< a file the output writes there
        QByteArray Head;    ///< how it starts
    };
    const Case cases[] = {
        {"plan.bmp", 1, PathOf(QStringLiteral("bmp")), "plan.bmp", "BM"},
        {"plan.svg", 3, PathOf(QStringLiteral("svg")), "plan.svg", "<?xml"},
        {"plan.pdf", 0, PathOf(QStringLiteral("pdf")), "plan.pdf", "%PDF"},
        {"the parts list", -1, partsFolder, "list.html", "<"},
    };
    Settings.PartsListImage = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(QDir().mkpath(c.Folder));
        const QString users = QDir(c.Folder).filePath(QStringLiteral(".kavro-ABC123"));
        KavroTest::WriteFileBytes(users, own);
        const QString output = QDir(c.Folder).filePath(QLatin1String(c.Written));
        if (c.Filter == 0) {
            Print(output, false);
        } else if (c.Filter > 0) {
            Output().ExportFileNameProvider = [output, filter = c.Filter](const QString &) { return std::pair{output, filter}; };
            Main->Action(QStringLiteral("Export1"))->trigger();
        } else {
            Shell.Opened.clear();
            Main->Action(QStringLiteral("PartsList1_dntr_"))->trigger();
            ASSERT_EQ(Shell.Opened.size(), 1u) << Box.LastMessage().toStdString();
            EXPECT_EQ(Shell.Opened.front().toLocalFile(), output);
        }
        EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
        EXPECT_TRUE(KavroTest::ReadFileBytes(output).startsWith(c.Head));
        EXPECT_EQ(KavroTest::ReadFileBytes(users), own) << "the user's file was removed or changed";
        const QStringList hidden = QDir(c.Folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)
                                       .filter(QRegularExpression(QStringLiteral("^\\.")));
        EXPECT_EQ(hidden, QStringList{QStringLiteral(".kavro-ABC123")}) << "an unfinished file was left";
        QFile::remove(users);
    }
}

// Ctrl+E exports. A JPEG picture of more than five million pixels shows its progress in the wait window; a
// machine short of memory for it gets the picture at three quarters of the scale, the progress going back to
// half way for that attempt; a bitmap of that size shows no wait window; when no scale fits, the user is told
// and the plan view is painted again.
TEST_F(TOutputCommandsTest, CtrlEExportsALargePictureSmallerWhenMemoryRunsShort)
{
    std::vector<TStartupWindowDef> windows;
    for (const TStartupWindowDef &def : DefaultStartupWindows())
        if (def.Name == QLatin1String("Form_Wait"))
            windows.push_back(def);
    Start(windows);
    auto *wait = qobject_cast<TForm_Wait *>(FindComponentByPath(QStringLiteral("Form_Wait")));
    ASSERT_NE(wait, nullptr);
    // A piece far from the oval makes the picture large.
    Main->Railway().AddRail(OutputTest::FixtureStraight(3100, 2300, 30, 0));
    Main->Railway().PushUndo();
    const double margin = Main->Railway().MaxRailWidth();
    const TExportGeometry whole = ExportGeometry(Main->Railway(), margin, 1);
    ASSERT_GT(whole.Width * whole.Height, ExportProgressPixels);
    const struct TLimitEnd {
        ~TLimitEnd() { SetExportPixelLimit(-1); }
    } limitEnd;

    std::vector<std::pair<int, bool>> progress; // value, wait window shown
    QObject::connect(wait->ProgBar, &QProgressBar::valueChanged, wait,
                     [&](int value) { progress.push_back({value, wait->isVisible()}); });
    int waitShown = 0;
    TEventCounter shows(*wait, QEvent::Show, waitShown);
    QTemporaryDir folder;
    QString proposed;
    const auto exportAs = [&](const char *name, int listed) {
        const QString file = QDir(folder.path()).filePath(QString::fromUtf8(name));
        Output().ExportFileNameProvider = [&proposed, file, listed](const QString &offered) {
            proposed = offered;
            return std::pair{file, listed};
        };
        progress.clear();
        waitShown = 0;
        Box.Shown.clear();
        Main->activateWindow();
        QTest::keyClick(Main->windowHandle(), Qt::Key_E, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_FALSE(wait->isVisible());
        EXPECT_FALSE(wait->ProgBar->isVisible());
        return file;
    };

    // Memory for a little less than the whole picture.
    SetExportPixelLimit(whole.Width * whole.Height - 1);
    const QString jpeg = exportAs("big.jpg", 2);
    EXPECT_EQ(proposed, QFileInfo(OvalPlan).absolutePath() + QStringLiteral("/oval_16.bmp"));
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
    // The first attempt starts, the retry goes back to half way, and the second attempt's encoder shows its
    // way to the end, the wait window up all the while.
    ASSERT_GT(progress.size(), 5u);
    EXPECT_EQ(progress[0], std::make_pair(0, true));
    EXPECT_EQ(progress[1], std::make_pair(50, true));
    EXPECT_EQ(progress[2], std::make_pair(0, true));
    EXPECT_EQ(progress.back(), std::make_pair(100, true));
    for (size_t i = 3; i < progress.size(); ++i) {
        EXPECT_GT(progress[i].first, progress[i - 1].first);
        EXPECT_TRUE(progress[i].second);
    }
    const TExportGeometry smaller = ExportGeometry(Main->Railway(), margin, 0.75);
    EXPECT_EQ(QImage(jpeg).size(), QSize(int(smaller.Width), int(smaller.Height)));

    // The bitmap of the whole picture: no wait window.
    SetExportPixelLimit(-1);
    const QString bitmap = exportAs("big.bmp", 1);
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
    EXPECT_EQ(waitShown, 0);
    EXPECT_EQ(QImage(bitmap).size(), QSize(int(whole.Width), int(whole.Height)));

    // No memory at any scale: the user is told, nothing is written, and the plan is painted again.
    SetExportPixelLimit(0);
    int paints = 0;
    TEventCounter painted(*Main->PaintBox(), QEvent::Paint, paints);
    const QString none = exportAs("none.bmp", 1);
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_EQ(Box.Shown.front().Type, TMsgDlgType::mtError);
    EXPECT_EQ(Box.LastMessage(), Translate(QStringLiteral("$OutOfMemory")));
    EXPECT_FALSE(QFile::exists(none));
    QTRY_VERIFY_WITH_TIMEOUT(paints > 0, 60000);
}

// The export dialog itself: it proposes the plan's name as a bitmap; a name typed without an extension gets
// the chosen type's before the dialog asks about an existing file, so the file it asks about is the one
// written: No keeps it, Yes replaces it.
TEST_F(TOutputCommandsTest, TheExportDialogAsksBeforeReplacingTheFileANameWithoutExtensionNames)
{
    QTemporaryDir folder;
    const QString existing = QDir(folder.path()).filePath(QStringLiteral("oval.jpg"));
    KavroTest::WriteFileBytes(existing, "earlier");
    Output().ExportFileNameProvider = nullptr;
    QString proposedShown, filterShown, question;
    bool stillOpenAfterNo = false;
    QTimer::singleShot(0, Main, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("ExpDlg"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        proposedShown = name->text();
        filterShown = dialog->selectedNameFilter();
        // The user picks the JPEG type, goes to the folder and types a name without an extension.
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        QTest::keyClick(types, Qt::Key_Down);
        EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("JPEG files (*.jpg)"));
        dialog->setDirectory(folder.path());
        name->setText(QStringLiteral("oval"));
        const auto answer = [&](QMessageBox::StandardButton button) {
            QTimer::singleShot(0, dialog, [&question, button] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box)
                    return;
                question = box->text();
                box->button(button)->click();
            });
        };
        answer(QMessageBox::No);
        QTest::keyClick(name, Qt::Key_Return);
        stillOpenAfterNo = dialog->isVisible();
        EXPECT_EQ(KavroTest::ReadFileBytes(existing), QByteArray("earlier"));
        answer(QMessageBox::Yes);
        QTest::keyClick(name, Qt::Key_Return);
    });
    Main->Action(QStringLiteral("Export1"))->trigger();
    EXPECT_EQ(proposedShown, QStringLiteral("oval_16.bmp"));
    EXPECT_EQ(filterShown, QStringLiteral("Bitmap files (*.bmp)"));
    EXPECT_TRUE(stillOpenAfterNo) << "No keeps the dialog";
    EXPECT_TRUE(question.contains(QStringLiteral("oval.jpg"))) << question.toStdString();
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
    EXPECT_TRUE(KavroTest::ReadFileBytes(existing).startsWith("\xff\xd8")) << "Yes replaces it with the picture";
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("oval.jpg")});
}

// The type list shows bitmaps, and the user types a name: its extension says what to write, whatever the
// list shows; the list only completes a name without one; an extension of no picture the program
// writes is refused and nothing is written.
TEST_F(TOutputCommandsTest, ATypedExtensionChoosesThePictureAndAnUnknownOneIsRefused)
{
    struct Case {
        const char *Typed;
        int Listed;            ///< the type list's entry: 1 bitmap, 2 JPEG, 3 SVG
        const char *Written;   ///< the one file the folder then holds; empty: none
        QByteArray Head;       ///< how that file starts
    };
    const Case cases[] = {
        {"oval.svg", 1, "oval.svg", "<?xml"},
        {"oval.JPG", 1, "oval.JPG", "\xff\xd8"},
        {"oval.jpeg", 3, "oval.jpeg", "\xff\xd8"},
        {"oval.bmp", 3, "oval.bmp", "BM"},
        {"oval", 1, "oval.bmp", "BM"},
        {"oval", 3, "oval.svg", "<?xml"},
        {"oval.png", 1, "", ""},
        {"oval.v2", 2, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Typed) + " with entry " + std::to_string(c.Listed));
        QTemporaryDir folder;
        const QString typed = QDir(folder.path()).filePath(QString::fromUtf8(c.Typed));
        Output().ExportFileNameProvider = [&](const QString &) { return std::pair{typed, c.Listed}; };
        Box.Shown.clear();
        Main->Action(QStringLiteral("Export1"))->trigger();
        const QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        if (*c.Written) {
            EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
            ASSERT_EQ(files, QStringList{QString::fromUtf8(c.Written)});
            EXPECT_TRUE(KavroTest::ReadFileBytes(QDir(folder.path()).filePath(files.front())).startsWith(c.Head));
        } else {
            EXPECT_TRUE(files.isEmpty()) << files.join(QLatin1Char(' ')).toStdString();
            ASSERT_EQ(Box.Shown.size(), 1u);
            EXPECT_EQ(Box.Shown.front().Type, TMsgDlgType::mtError);
            EXPECT_TRUE(Box.LastMessage().contains(QFileInfo(typed).fileName())) << Box.LastMessage().toStdString();
            EXPECT_TRUE(Box.LastMessage().contains(QStringLiteral(".svg"))) << "the message names what is written";
        }
    }
}

TEST_F(TOutputCommandsTest, SvgExportIsWellFormedXmlWhateverTheFileIsCalled)
{
    // A label whose text and font name need escaping too.
    Main->Railway().AddFigure(std::make_unique<TFigText2D>(nullptr, 200, -300, QStringLiteral("Yard & <Depot> \"East\""),
                                                           QStringLiteral("Arial & <Co>"), 20), true);
    Main->Railway().PushUndo();
    for (const char *base : {"Yard & Depot", "Depot <1> \"East\""}) {
        SCOPED_TRACE(base);
        const QString name = PathOf(QString::fromUtf8(base) + QStringLiteral(".svg"));
        Output().ExportFileNameProvider = [&](const QString &) { return std::pair{name, 3}; };
        Main->Action(QStringLiteral("Export1"))->trigger();
        EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString title;
        QStringList texts;
        int drawn = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("title"))
                title = xml.readElementText();
            else if (xml.name() == QLatin1String("text"))
                texts << xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (xml.name() == QLatin1String("path") || xml.name() == QLatin1String("polyline") ||
                     xml.name() == QLatin1String("polygon"))
                ++drawn;
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
        EXPECT_EQ(title, QString::fromUtf8(base));
        EXPECT_TRUE(texts.join(QString()).contains(QStringLiteral("Yard & <Depot> \"East\""))) << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_GT(drawn, 16) << "the pieces are drawn";
    }
}

// Each part's picture is 75 pixels wide and, its label rows cut off, 19 high (34 for a symbol), with the
// part laid across it and inside it, a curve turning left too.
TEST_F(TOutputCommandsTest, PartsListPicturesShowEveryPartCurvesTurningLeftToo)
{
    Settings.PartsListImage = true;
    TRailMetrics symbolMetrics = Main->Railway().ReadRail(0).Metrics;
    symbolMetrics.ScaleName = QStringLiteral("Symbols");
    Main->Railway().AddRail(std::make_unique<TStraightRail>(QStringLiteral("Buffer symbol"), QStringLiteral("SY1"),
                                                            symbolMetrics, OutputTest::At(-2000, -1500, 0), 230, false));
    Main->Railway().PushUndo();
    Main->Action(QStringLiteral("PartsList1_dntr_"))->trigger();
    EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
    ASSERT_EQ(Shell.Opened.size(), 1u);
    const QString page = Shell.Opened.front().toLocalFile();
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    struct TRow {
        const char *Name;
        int Height;
    };
    // One row per part: the straight, the curve and the symbol, each with its picture.
    const TRow rows[] = {{"Straight", 19}, {"Curve&nbsp;R1&nbsp;30", 19}, {"Buffer&nbsp;symbol", 34}};
    const QRegularExpression image(QStringLiteral("<img src=\"(\\d+\\.bmp)\""));
    EXPECT_EQ(html.count(QStringLiteral("<img ")), int(std::size(rows))) << html.toStdString();
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        QString line;
        for (const QString &each : html.split(QStringLiteral("\r\n")))
            if (each.contains(QLatin1Char('>') + QLatin1String(row.Name) + QLatin1Char('<')))
                line = each;
        const QRegularExpressionMatch name = image.match(line);
        ASSERT_TRUE(name.hasMatch()) << html.toStdString();
        const QImage picture(QFileInfo(page).dir().filePath(name.captured(1)));
        ASSERT_FALSE(picture.isNull());
        picture.save(KavroTest::OutputDir(QStringLiteral("mainwindow")) + QStringLiteral("/parts list ") +
                     name.captured(1) + QStringLiteral(".png"));
        EXPECT_EQ(picture.width(), 75);
        EXPECT_EQ(picture.height(), row.Height);
        QRect drawn;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if ((picture.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    drawn |= QRect(x, y, 1, 1);
        // The piece is laid across the picture, inside it.
        EXPECT_GT(drawn.width(), picture.width() / 2);
        EXPECT_GT(drawn.height(), 2);
        EXPECT_GT(drawn.top(), 0) << "the piece is cut at the top";
        EXPECT_LT(drawn.bottom(), picture.height() - 1) << "the piece is cut at the bottom";
    }
}

// With the contents left to the menu, each sub-item of the parts list writes its own choice; the item
// itself, opened to show them, writes nothing.
TEST_F(TOutputCommandsTest, PartsListSubItemsWriteTheirOwnChoice)
{
    Settings.PartsListContents = 0;
    Settings.PartsListImage = false;
    auto *tools = Main->findChild<QMenu *>(QStringLiteral("Tools1Menu"));
    ASSERT_TRUE(tools);
    emit tools->aboutToShow();
    QAction *partsList = Main->Action(QStringLiteral("PartsList1_dntr_"));
    ASSERT_TRUE(partsList && partsList->menu());
    partsList->trigger();
    EXPECT_TRUE(Shell.Opened.empty()) << "the item with sub-items lists nothing";
    const char *const expected[] = {"All parts of the plan", "Parts in the visible layers", "Only parts in the active layer"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i]);
        Shell.Opened.clear();
        partsList->menu()->actions()[i]->trigger();
        ASSERT_EQ(Shell.Opened.size(), 1u) << Box.LastMessage().toStdString();
        QFile file(Shell.Opened.front().toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(html.contains(QStringLiteral("<b><i>") + QString::fromLatin1(expected[i]) + QStringLiteral("</i></b>")))
            << html.toStdString();
    }
}

namespace OutputCommandsTestImpl {

// The page File › Parts list wrote and opened, and the folder it lies in.
QString OpenedPage(const std::vector<QUrl> &opened, QDir *folder = nullptr)
{
    if (opened.empty())
        return QString();
    QFile file(opened.back().toLocalFile());
    if (folder)
        *folder = QFileInfo(file).dir();
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The rectangle of a picture's pixels that are not white.
QRect DrawnRect(const QImage &picture)
{
    QRect drawn;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                drawn |= QRect(x, y, 1, 1);
    return drawn;
}

} // namespace OutputCommandsTestImpl

// The list of the active layer names that layer; the column and contents captions are the settings
// window's and follow a switch of the language; the footer links the configured shop and maker's site.
TEST_F(TOutputCommandsTest, PartsListQuotesTheSettingsWindowAndHeadsTheActiveLayer)
{
    using namespace OutputCommandsTestImpl;
    // The program installs what carries a language's texts to its windows when it starts; later tests
    // get back what they had.
    // The language's texts and font reach the windows as after start-up; later tests get back what they had.
    const MainWindowTestLanguage::TInstalledTextAppliers appliers;
    // The settings window as start-up makes it.
    std::vector<TStartupWindowDef> windows;
    for (const TStartupWindowDef &def : DefaultStartupWindows())
        if (def.Name == QLatin1String("Form_Settings"))
            windows.push_back(def);
    ASSERT_EQ(windows.size(), 1u);
    Start(windows);
    Settings.PartsListContents = 3;
    Settings.PartsListImage = false;
    KavroTest::WriteFileBytes(ConfigFilePath(), "ShopUrl=https://shop.example/h0\nMakerSiteUrl=https://maker.example/\n");
    struct TConfigGone {
        ~TConfigGone() { QFile::remove(ConfigFilePath()); }
    } configGone;
    const QString layer = HtmlEscape(Main->Railway().LayerCaption(Main->Railway().ActiveLayer()));
    ASSERT_FALSE(layer.isEmpty());

    Main->Action(QStringLiteral("PartsList1_dntr_"))->trigger();
    QString html = OpenedPage(Shell.Opened);
    ASSERT_FALSE(html.isEmpty()) << Box.LastMessage().toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<p><u>") + layer + QStringLiteral("</u></p>"))) << html.toStdString();
    for (const char *caption : {">Number&nbsp;*&nbsp;<", ">Name<", ">Scale<", ">Producer<",
                                "Contents: <b><i>Only parts in the active layer</i></b>"})
        EXPECT_TRUE(html.contains(QString::fromLatin1(caption))) << caption;
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"https://shop.example/h0\">shop.example</a>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("Powered by Drelm</i> - <a href=\"https://maker.example/\">maker.example</a>")))
        << html.toStdString();

    MainWindowTestLanguage::TTestLanguage language(
        PathOf(QStringLiteral("Langdata")) + QLatin1Char('/'),
        {{"Form_Settings.CB_PartsListNumber.Caption", "Art&ikelnummer"},
         {"Form_Settings.CB_PartsListName.Caption", "Bezeichnung <kurz>"},
         {"Form_Settings.GB_PartsListContents.Caption", "Inhalt:"},
         {"Form_Settings.CB_PartsListContents.Items.3", "Nur die aktive Ebene"}});
    ASSERT_TRUE(language.Written);
    ASSERT_GE(language.Index, 0);
    MainWindowTestLanguage::ChooseLanguage(Main->Action(QStringLiteral("Language1"))->menu(), language.Index);
    Shell.Opened.clear();
    Main->Action(QStringLiteral("PartsList1_dntr_"))->trigger();
    html = OpenedPage(Shell.Opened);
    language.Restore();
    CurrentLanguage = 2;
    ASSERT_FALSE(html.isEmpty()) << Box.LastMessage().toStdString();
    for (const char *caption : {">Artikelnummer&nbsp;*&nbsp;<", ">Bezeichnung &lt;kurz&gt;<",
                                "Inhalt: <b><i>Nur die aktive Ebene</i></b>"})
        EXPECT_TRUE(html.contains(QString::fromLatin1(caption))) << caption << "\n" << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral(">Number&nbsp;"))) << "the English caption stayed";
}

// A part that always carries its accessory names it in its note (escaped); a flexible piece bent on the
// plan is pictured as one straight of the library length.
TEST_F(TOutputCommandsTest, PartsListNamesAFixedAccessoryAndPicturesFlexibleTrackStraight)
{
    using namespace OutputCommandsTestImpl;
    Settings.PartsListContents = 1;
    Settings.PartsListImage = true;
    TRailMetrics metrics = Main->Railway().ReadRail(0).Metrics;
    auto flex = std::make_unique<TFlexRail>(QStringLiteral("Flexgleis"), QStringLiteral("F914"), metrics,
                                            OutputTest::At(-2000, -1500, 0), 914, 300, false);
    flex->AddCurvedSection(0, false, 310, 95);
    flex->AddStraightSection(137);
    flex->SetFinished(true);
    Main->Railway().AddRail(std::move(flex));
    auto signal = std::make_unique<TStraightRail>(QStringLiteral("Signalgleis"), QStringLiteral("S100"), metrics,
                                                  OutputTest::At(-2000, -2600, 0), 100, false);
    TRailAccessory mast;
    mast.Name = QStringLiteral("Signal <Ausfahrt> & Vorsignal");
    mast.Fixed = 1;
    mast.Enabled = 1;
    mast.Points = {{20, 0}, {4, 4}};
    signal->AddAccessoryGroup(mast, false);
    Main->Railway().AddRail(std::move(signal));
    Main->Railway().PushUndo();

    Main->Action(QStringLiteral("PartsList1_dntr_"))->trigger();
    QDir folder;
    const QString html = OpenedPage(Shell.Opened, &folder);
    ASSERT_FALSE(html.isEmpty()) << Box.LastMessage().toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<i>Signal&nbsp;&lt;Ausfahrt&gt;&nbsp;&amp;&nbsp;Vorsignal</i>")) ||
                html.contains(QStringLiteral("<i>Signal &lt;Ausfahrt&gt; &amp; Vorsignal</i>")))
        << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<Ausfahrt>")));
    QString flexRow;
    for (const QString &line : html.split(QStringLiteral("\r\n")))
        if (line.contains(QStringLiteral(">Flexgleis<")))
            flexRow = line;
    const QRegularExpressionMatch image = QRegularExpression(QStringLiteral("<img src=\"(\\d+\\.bmp)\"")).match(flexRow);
    ASSERT_TRUE(image.hasMatch()) << flexRow.toStdString();
    const QImage picture(folder.filePath(image.captured(1)));
    ASSERT_FALSE(picture.isNull());
    picture.save(KavroTest::OutputDir(QStringLiteral("mainwindow")) + QStringLiteral("/parts list flexible.png"));
    const QRect drawn = DrawnRect(picture);
    // Straight across the whole width: a band no taller than the track, from the left edge to the right.
    EXPECT_EQ(drawn.width(), picture.width());
    EXPECT_LT(drawn.height(), picture.height() / 2) << "the bends of the plan's piece were drawn";
}

// The standard footer of a printed page names the firm's web shop after the version when the shop's
// address is set up, and ends with the version when it is not.
TEST_F(TOutputCommandsTest, PrintedStandardFooterNamesTheConfiguredShop)
{
    struct TConfigGone {
        ~TConfigGone() { QFile::remove(ConfigFilePath()); }
    } configGone;
    for (const bool shop : {true, false}) {
        SCOPED_TRACE(shop ? "shop set up" : "no shop");
        if (shop)
            KavroTest::WriteFileBytes(ConfigFilePath(), "ShopUrl=https://shop.example/h0\n");
        else
            QFile::remove(ConfigFilePath());
        const QString pdf = PathOf(shop ? QStringLiteral("shop.pdf") : QStringLiteral("plain.pdf"));
        Print(pdf, false, 1);
        QString error;
        const QString text = KavroTest::PdfText(pdf, error).simplified();
        ASSERT_FALSE(text.isEmpty()) << error.toStdString();
        const QString footer = QStringLiteral("Printed by Kavroplan ") + GetVersionText();
        EXPECT_TRUE(text.contains(footer)) << text.toStdString();
        EXPECT_EQ(text.contains(footer + QStringLiteral(" - shop.example")), shop) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("https://"))) << "the footer names the host only";
    }
}

// An accessory's picture is sized by its preview size factor, as the library shows it: the same outline
// at factor 2 is drawn twice as large.
TEST_F(TOutputCommandsTest, PartsListSizesAccessoryPicturesByTheirPreviewFactor)
{
    using namespace OutputCommandsTestImpl;
    Settings.PartsListContents = 1;
    Settings.PartsListImage = true;
    for (const float factor : {1.0f, 2.0f}) {
        TRailAccessory r;
        r.Enabled = 1;
        r.Name = factor == 1.0f ? QStringLiteral("Hut one") : QStringLiteral("Hut two");
        r.Kind = QStringLiteral("H-1");
        r.Points = {{0, 0}, {10, 0}, {0, 5}, {-10, 0}};
        r.PreviewZoom = factor;
        Main->Railway().AddFigure(std::make_unique<TFigAcc>(TRailAccessories{r}, -900 * factor, -900, false), true);
    }
    Main->Railway().PushUndo();
    Main->Action(QStringLiteral("PartsList1_dntr_"))->trigger();
    QDir folder;
    const QString html = OpenedPage(Shell.Opened, &folder);
    ASSERT_FALSE(html.isEmpty()) << Box.LastMessage().toStdString();
    QSize drawn[2];
    for (int i = 0; i < 2; ++i) {
        const QString name = i == 0 ? QStringLiteral(">Hut&nbsp;one<") : QStringLiteral(">Hut&nbsp;two<");
        QString row;
        for (const QString &line : html.split(QStringLiteral("\r\n")))
            if (line.contains(name))
                row = line;
        const QRegularExpressionMatch image = QRegularExpression(QStringLiteral("<img src=\"(\\d+\\.bmp)\"")).match(row);
        ASSERT_TRUE(image.hasMatch()) << name.toStdString() << "\n" << html.toStdString();
        const QImage picture(folder.filePath(image.captured(1)));
        ASSERT_FALSE(picture.isNull());
        picture.save(KavroTest::OutputDir(QStringLiteral("mainwindow")) + QStringLiteral("/parts list accessory ") +
                     QString::number(i + 1) + QStringLiteral(".png"));
        drawn[i] = DrawnRect(picture).size();
    }
    EXPECT_NEAR(drawn[1].width(), 2 * drawn[0].width(), 3) << drawn[0].width() << " " << drawn[1].width();
    EXPECT_NEAR(drawn[1].height(), 2 * drawn[0].height(), 3) << drawn[0].height() << " " << drawn[1].height();
}

// The parts list of each shipped library (File › Parts list with Shift held) names a part's always-present
// accessory in a word for the user, never by a library code such as "<BUF>"; nor does the part's hint in
// the palette. The buffer stop names its beam.
TEST_F(TOutputCommandsTest, ShippedLibrariesNameTheirPartsAccessoriesInWords)
{
    using namespace OutputCommandsTestImpl;
    Settings.PartsListImage = false;
    // Rows whose note is known: the part number as the page writes it, and the note.
    const std::map<QString, std::pair<QString, QString>> known = {
        {QStringLiteral("kavro_h0.lib"), {QStringLiteral(">H0&#8209;PB<"), QStringLiteral("Buffer beam")}},
        {QStringLiteral("kavro_n.lib"), {QStringLiteral(">N&#8209;PB<"), QStringLiteral("Buffer beam")}},
        {QStringLiteral("kavro_roads.lib"), {QStringLiteral(">RD&#8209;C300<"), QStringLiteral("Centre and edge lines")}},
    };
    const QRegularExpression code(QStringLiteral("<[A-Z0-9]{2,}>"));
    TLibraryModel &model = TrackLibraries();
    const QStringList files =
        QDir(Main->LibraryFolder).entryList({QStringLiteral("*.lib")}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 4);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        int32_t index = -1;
        for (int32_t i = 0; i < int32_t(model.Libraries.size()); ++i)
            if (model.Libraries[size_t(i)].Path.endsWith(QLatin1Char('/') + file))
                index = i;
        ASSERT_GE(index, 0);
        model.SelectLibrary(index, false);
        QApplication::processEvents();
        for (const QToolButton *button : Main->LibraryPanel()->PaletteButtons())
            EXPECT_FALSE(button->toolTip().contains(code)) << button->toolTip().toStdString();

        Shell.Opened.clear();
        QTest::keyPress(Main->windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
        Main->Action(QStringLiteral("PartsList1_dntr_"))->trigger();
        QTest::keyRelease(Main->windowHandle(), Qt::Key_Shift, Qt::NoModifier);
        const QString html = OpenedPage(Shell.Opened);
        ASSERT_FALSE(html.isEmpty()) << Box.LastMessage().toStdString();
        ASSERT_TRUE(html.contains(QStringLiteral("<h3>Kavroplan: ") + QFileInfo(file).completeBaseName()))
            << "the library's own list";
        int rows = 0;
        bool knownSeen = false;
        const QRegularExpression row(QStringLiteral("^<tr><td style=\"width: 10px\">\\d+</td>"));
        const QRegularExpression note(QStringLiteral("<td><i>(.*)</i></td></tr>$"));
        for (const QString &line : html.split(QStringLiteral("\r\n"))) {
            if (!row.match(line).hasMatch())
                continue;
            ++rows;
            const QString text = note.match(line).captured(1);
            EXPECT_FALSE(text.contains(QStringLiteral("&lt;"))) << line.toStdString();
            if (known.count(file) && line.contains(known.at(file).first)) {
                knownSeen = true;
                EXPECT_EQ(text, known.at(file).second) << line.toStdString();
            }
        }
        EXPECT_GT(rows, 0);
        EXPECT_EQ(knownSeen, known.count(file) > 0);
    }
}

// Each object of the shipped objects library, placed by a click on its palette button, is pictured in the
// parts list whole and in the middle of its picture.
TEST_F(TOutputCommandsTest, PartsListPicturesTheShippedObjectsWholeAndCentred)
{
    using namespace OutputCommandsTestImpl;
    Settings.PartsListContents = 1;
    Settings.PartsListImage = true;
    TLibraryModel &model = TrackLibraries();
    for (int32_t i = 0; i < int32_t(model.Libraries.size()); ++i)
        if (model.Libraries[size_t(i)].Path.endsWith(QLatin1String("/kavro_objects.lib")))
            model.SelectLibrary(i, false);
    QApplication::processEvents();
    ASSERT_FALSE(model.LibraryParts.empty());
    const TRail &holder = *model.LibraryParts.front();
    const std::vector<QToolButton *> buttons = Main->LibraryPanel()->PaletteButtons();
    ASSERT_EQ(int(buttons.size()), holder.AccessoryGroupCount());
    for (QToolButton *button : buttons) {
        // One object each: the next one is not stacked on a selected platform.
        Main->Railway().DeselectAll();
        button->click();
        QApplication::processEvents();
    }
    ASSERT_EQ(Main->Railway().FigureCount(), holder.AccessoryGroupCount());

    Main->Action(QStringLiteral("PartsList1_dntr_"))->trigger();
    QDir folder;
    const QString html = OpenedPage(Shell.Opened, &folder);
    ASSERT_FALSE(html.isEmpty()) << Box.LastMessage().toStdString();
    for (int32_t g = 0; g < holder.AccessoryGroupCount(); ++g) {
        const TRailAccessories &group = holder.GetAccessoryGroup(g);
        const QString name = group.front().Name;
        SCOPED_TRACE(name.toStdString());
        QString row;
        for (const QString &line : html.split(QStringLiteral("\r\n")))
            if (line.contains(QLatin1Char('>') + HtmlNoBreak(name) + QLatin1Char('<')))
                row = line;
        const QRegularExpressionMatch image = QRegularExpression(QStringLiteral("<img src=\"(\\d+\\.bmp)\"")).match(row);
        ASSERT_TRUE(image.hasMatch()) << html.toStdString();
        const QImage picture(folder.filePath(image.captured(1)));
        ASSERT_FALSE(picture.isNull());
        picture.save(KavroTest::OutputDir(QStringLiteral("mainwindow")) + QStringLiteral("/parts list ") + name +
                     QStringLiteral(".png"));
        const QRect drawn = DrawnRect(picture);
        ASSERT_FALSE(drawn.isEmpty());
        EXPECT_TRUE(picture.rect().adjusted(1, 1, -1, -1).contains(drawn))
            << "drawn " << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height() << " in "
            << picture.width() << "x" << picture.height();
        EXPECT_NEAR(drawn.center().x(), picture.width() / 2.0, 2);
        EXPECT_NEAR(drawn.center().y(), picture.height() / 2.0, 2);
    }
}

} // namespace OutputCommandsTest
