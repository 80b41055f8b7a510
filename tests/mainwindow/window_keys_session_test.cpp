// Keys a user gives the program's own main window, and what the window shows after them: Ctrl+P and F1
// run their menu items, Esc and the commands that arm another tool raise the measuring tape, R lets go of
// a locked 1:1 printout zoom, and the control-point panel's boxes, like the dialogs' number boxes, keep
// their editing keys while Delete on the plan still deletes the selected corner.
#include <functional>
#include <memory>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "session_fixture.h"
#include "editing/editor.h"
#include "foundation/settings_rec.h"
#include "foundation/system_routines.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/output_commands.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/easement_dialog.h"
#include "mainwindow/ui/figure_properties_window.h"
#include "mainwindow/ui/helix_dialog.h"
#include "mainwindow/ui/parallel_route_dialog.h"
#include "mainwindow/ui/print_window.h"
#include "mainwindow/ui/start_point_dialog.h"

namespace WindowKeysSessionTest {

using namespace CommandsTest;

// The shell opens nothing; it keeps what it was asked to open.
class TKeptShell : public TShellService {
public:
    bool OpenUrl(const QUrl &url) override
    {
        Opened.push_back(url);
        return true;
    }
    std::vector<QUrl> Opened;
};

class TWindowKeysSessionTest : public TEnglishSessionTest {
protected:
    static void Type(TForm_Main &main, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        TypeIn(main, key, modifiers);
    }
    /** Chooses an item of a menu of the menu bar. */
    static void Choose(TForm_Main &main, const char *menu, const char *item)
    {
        ChooseFromMenu(main.Action(QLatin1String(menu))->menu(), main.Action(QLatin1String(item)));
    }
    /** A press, a move and a release of the left button on the plan view. */
    static void Drag(TForm_Main &main, QPoint from, QPoint to)
    {
        QWidget *view = main.PaintBox();
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(view->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
        QApplication::processEvents();
    }
    static QPoint PixelOf(TForm_Main &main, double x, double y)
    {
        const TPoint p = main.View().PlanToScreen(x, y);
        return {p.X, p.Y};
    }
};

// Ctrl+P shows the print dialog as File > Print... does; F1 does what Help > Documentation does (it opens the
// help page, or says that no address is set up).
TEST_F(TWindowKeysSessionTest, CtrlPAndF1RunTheirMenuItems)
{
    TKeptShell shell;
    TShellService *before = SetShellService(&shell);
    TForm_Main &main = StartInEnglish(QSize(1280, 800));
    LayH0Straight(main);
    main.PaintBox()->setFocus();
    auto *output = main.findChild<TOutputCommands *>(QStringLiteral("OutputCommands"));
    ASSERT_NE(output, nullptr);
    TForm_Print *dialog = output->PrintDialog();
    // Whether the print dialog came up; it is cancelled as soon as it shows.
    const auto printDialogShownBy = [&](const std::function<void()> &act) {
        bool shown = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, dialog, [&] {
            if (!dialog->isVisible())
                return;
            shown = true;
            watch.stop();
            dialog->B_Cancel->click();
        });
        watch.start(0);
        act();
        QApplication::processEvents();
        watch.stop();
        return shown;
    };
    EXPECT_TRUE(printDialogShownBy([&] { Choose(main, "File1", "Print1_dntr_"); })) << "File > Print...";
    EXPECT_TRUE(printDialogShownBy([&] { Type(main, Qt::Key_P, Qt::ControlModifier); })) << "Ctrl+P";
    EXPECT_FALSE(dialog->isVisible());

    // What the help command shows: its box's text and the addresses it opened.
    const auto helpShownBy = [&](const std::function<void()> &act) {
        Box.Shown.clear();
        shell.Opened.clear();
        act();
        QString seen = Box.LastMessage();
        for (const QUrl &url : shell.Opened)
            seen += QLatin1Char('|') + url.toString();
        return seen;
    };
    const QString byMenu = helpShownBy([&] { Choose(main, "Help1", "Documentation1"); });
    ASSERT_FALSE(byMenu.isEmpty());
    main.PaintBox()->setFocus();
    EXPECT_EQ(helpShownBy([&] { Type(main, Qt::Key_F1); }), byMenu) << "F1";
    SetShellService(before);
}

// The measuring tape goes off with its button and its menu item raised, whatever ends it: Esc, or another
// tool armed from the Edit menu. The next drag on empty ground then draws a selection band, and one choice
// of View > Measuring tape switches the tape on again.
TEST_F(TWindowKeysSessionTest, EscAndOtherToolsRaiseTheMeasuringTape)
{
    TForm_Main &main = StartInEnglish(QSize(1280, 800));
    LayH0Straight(main);
    QAction *tape = main.Action(QStringLiteral("Roulette1"));
    auto *button = main.findChild<QToolButton *>(QStringLiteral("SB_Roulette"));
    ASSERT_TRUE(tape && button);
    const QPoint empty = PixelOf(main, 300, 200), further = PixelOf(main, 400, 260);
    struct TCase {
        const char *Name;
        std::function<void()> End;
    };
    const TCase cases[] = {
        {"Esc", [&] { Type(main, Qt::Key_Escape); }},
        {"Edit > New start point", [&] { Choose(main, "Edit1", "NewStartPoint1"); }},
        {"Edit > Add text", [&] { Choose(main, "Edit1", "AddText1"); }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Choose(main, "View1", "Roulette1");
        ASSERT_TRUE(tape->isChecked());
        ASSERT_TRUE(button->isChecked());
        main.PaintBox()->setFocus();
        c.End();
        EXPECT_FALSE(tape->isChecked()) << "the menu item is raised";
        EXPECT_FALSE(button->isChecked()) << "the button is raised";
        // The armed tool's cursor, or the arrow after Esc; never the tape's.
        EXPECT_NE(main.PaintBox()->cursor().shape(), Qt::BitmapCursor);
        Type(main, Qt::Key_Escape);
        Drag(main, empty, further);
        EXPECT_FALSE(main.StatusText(-1).contains(QStringLiteral("dX = "))) << "no tape was drawn";
        Choose(main, "View1", "Roulette1");
        EXPECT_TRUE(tape->isChecked()) << "one choice switches the tape on";
        EXPECT_TRUE(button->isChecked());
        Choose(main, "View1", "Roulette1");
        ASSERT_FALSE(tape->isChecked());
    }
    // The selection band: a drag around the straight selects it.
    Drag(main, PixelOf(main, -50, -60), PixelOf(main, 650, 60));
    EXPECT_TRUE(main.Railway().ReadRail(0).Selected);
}

// View > Zoom 1:1 for printout and Lock zoom, then R: the rulers go, and with them the sheet's size that
// the zoom was made for, so the lock lets go and the zoom buttons work again; R again brings the rulers back
// and leaves the zoom free.
TEST_F(TWindowKeysSessionTest, RLetsGoOfALockedOneToOnePrintoutZoom)
{
    TForm_Main &main = StartInEnglish(QSize(1280, 800));
    LayH0Straight(main);
    auto *output = main.findChild<TOutputCommands *>(QStringLiteral("OutputCommands"));
    ASSERT_NE(output, nullptr);
    output->PrintDialog()->Printer().setOutputFormat(QPrinter::PdfFormat);
    output->PrintDialog()->Printer().setPageSize(QPageSize(QPageSize::A4));
    Box.DefaultAnswer = mrOk;
    Choose(main, "View1", "Zoom1to1forPrintout1");
    ASSERT_TRUE(main.PrintPreview().PrintPreviewOn());
    QAction *lock = main.Action(QStringLiteral("ZoomLock1"));
    Choose(main, "View1", "ZoomLock1");
    ASSERT_TRUE(lock->isChecked());
    auto *zoomIn = main.findChild<QToolButton *>(QStringLiteral("SB_ZoomIn"));
    ASSERT_NE(zoomIn, nullptr);
    ASSERT_FALSE(zoomIn->isEnabled());
    QWidget *ruler = main.findChild<QWidget *>(QStringLiteral("P_Ruler_Top"));
    ASSERT_TRUE(ruler && ruler->isVisible());

    main.PaintBox()->setFocus();
    Type(main, Qt::Key_R);
    EXPECT_FALSE(ruler->isVisible());
    EXPECT_FALSE(lock->isChecked()) << "Lock zoom is no longer ticked";
    EXPECT_TRUE(zoomIn->isEnabled());
    Type(main, Qt::Key_R);
    EXPECT_TRUE(ruler->isVisible());
    EXPECT_FALSE(lock->isChecked());
    EXPECT_TRUE(zoomIn->isEnabled());
}

// A corner of the baseboard picked with a click shows in the control-point panel. In its X box the
// editing keys edit the text (Home, Delete, Backspace, the caret keys); Enter moves the corner. With the
// plan view holding the keyboard, Delete deletes the picked corner.
TEST_F(TWindowKeysSessionTest, TheControlPointBoxesKeepTheirEditingKeys)
{
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    TForm_Main &main = StartInEnglish(QSize(1280, 800));
    TRailway &plan = main.Railway();
    {
        TPlanEdit edit(plan);
        edit.Baseboard().SetPoints({{0, 0}, {400, 0}, {400, 300}, {0, 300}});
        edit.Commit(QStringLiteral("Baseboard"));
    }
    main.ResetView();
    main.PaintBox()->PlanChanged();
    QApplication::processEvents();
    auto *boxX = main.findChild<QLineEdit *>(QStringLiteral("E_X_dntr_"));
    ASSERT_NE(boxX, nullptr);
    // A click on the lower edge selects the outline, a click on its corner (x, 300) picks that corner.
    const auto pickCorner = [&](double x) {
        LeftClickAt(main.PaintBox(), PixelOf(main, 20, 300));
        LeftClickAt(main.PaintBox(), PixelOf(main, x, 300));
    };
    pickCorner(400);
    ASSERT_EQ(plan.Baseboard().SelectedPoint, 2);
    ASSERT_TRUE(boxX->isVisible());
    ASSERT_EQ(boxX->text(), QStringLiteral("400"));

    QTest::mouseClick(boxX, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), boxX);
    struct TStep {
        Qt::Key Key;
        const char *Text; // the box's text after the key
    };
    const TStep steps[] = {
        {Qt::Key_Home, "400"},  {Qt::Key_Delete, "00"}, {Qt::Key_3, "300"}, {Qt::Key_End, "300"},
        {Qt::Key_Backspace, "30"}, {Qt::Key_Left, "30"}, {Qt::Key_Delete, "3"}, {Qt::Key_5, "35"},
    };
    for (const TStep &step : steps) {
        Type(main, step.Key);
        EXPECT_EQ(boxX->text(), QLatin1String(step.Text)) << QKeySequence(step.Key).toString().toStdString();
    }
    EXPECT_EQ(plan.Baseboard().PointCount(), 4) << "Delete in the box deleted no corner";
    Type(main, Qt::Key_Return);
    EXPECT_EQ(plan.Baseboard().GetPoint(2).X, 35);

    pickCorner(35);
    ASSERT_EQ(plan.Baseboard().SelectedPoint, 2);
    ASSERT_TRUE(boxX->isVisible());
    main.PaintBox()->setFocus();
    Type(main, Qt::Key_Delete);
    EXPECT_EQ(plan.Baseboard().PointCount(), 3) << "Delete on the plan deleted the picked corner";
    EXPECT_FALSE(boxX->isVisible());
}

// The number boxes of the dialogs take only what makes a number, and leave the editing keys to the box:
// Home and Delete take the first digit away, End and Backspace the last, a letter is refused, a digit is
// typed.
TEST(TNumberBoxKeysTest, TheDialogsNumberBoxesKeepTheirEditingKeys)
{
    struct TCase {
        const char *Name;
        std::function<std::unique_ptr<QDialog>()> Make;
        const char *Box;
    };
    const TCase cases[] = {
        {"parallel start point", [] { return std::make_unique<TForm_ParallelSP>(); }, "E_Dist_dntr_"},
        {"parallel route", [] { return std::make_unique<TForm_ParallelRoute>(); }, "E_Dist_dntr_"},
        {"easement", [] { return std::make_unique<TForm_Easement>(); }, "E_R1_dntr_"},
        {"helix", [] { return std::make_unique<TForm_Helix>(); }, "E_Radius_dntr_"},
        {"figure properties", [] { return std::make_unique<TForm_Properties>(); }, "E_3DTransparency_dntr_"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<QDialog> dialog = c.Make();
        auto *box = dialog->findChild<QLineEdit *>(QLatin1String(c.Box));
        ASSERT_NE(box, nullptr);
        dialog->show();
        QApplication::processEvents();
        box->setVisible(true);
        box->setEnabled(true);
        box->setFocus();
        box->setText(QStringLiteral("42"));
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), box);
        struct TStep {
            Qt::Key Key;
            const char *Text; // the box's text after the key
        };
        const TStep steps[] = {{Qt::Key_Home, "42"}, {Qt::Key_Delete, "2"}, {Qt::Key_A, "2"},
                               {Qt::Key_End, "2"},   {Qt::Key_Backspace, ""}, {Qt::Key_7, "7"},
                               {Qt::Key_Left, "7"},  {Qt::Key_Delete, ""}};
        for (const TStep &step : steps) {
            TypeIn(*dialog, step.Key);
            EXPECT_EQ(box->text(), QLatin1String(step.Text)) << QKeySequence(step.Key).toString().toStdString();
        }
        dialog->hide();
    }
}

} // namespace WindowKeysSessionTest
