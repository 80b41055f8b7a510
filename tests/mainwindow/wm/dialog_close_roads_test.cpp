/** @file dialog_close_roads_test.cpp Every dialog of the program with a Cancel or Close button, opened as a
 *  user opens it under a window manager and changed, then ended three ways from a fresh program each: a click
 *  on the button, Esc pressed on the X keyboard, and the window manager's close (Alt+F4, which openbox turns
 *  into the close request its title bar's close button sends). The three ways end alike: the plan, what is
 *  stored and saved, what the dialog leaves shown and the window that is active after are the same, and what
 *  the button does is what the dialog promises. */
#include <functional>
#include <iostream>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "figures/fig_rect.h"
#include "foundation/message_box.h"
#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "foundation/ui/message_form.h"
#include "foundation/ui/settings_window.h"
#include "layout/library_model.h"
#include "layout/plan_writer.h"
#include "layout/railway.h"
#include "layout/track_libraries.h"
#include "mainwindow/header_footer.h"
#include "mainwindow/ui/accessories_window.h"
#include "mainwindow/ui/alignment_dialog.h"
#include "mainwindow/ui/direction_chooser_window.h"
#include "mainwindow/ui/easement_dialog.h"
#include "mainwindow/ui/figure_properties_window.h"
#include "mainwindow/ui/helix_dialog.h"
#include "mainwindow/ui/insert_wiring.h"
#include "mainwindow/ui/list_selector_dialog.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/parallel_route_dialog.h"
#include "mainwindow/ui/print_window.h"
#include "mainwindow/ui/rotation_dialog.h"
#include "mainwindow/ui/start_point_dialog.h"
#include "simulation/ui/scale_dialog.h"
#include "simulation/ui/vrs_dialog.h"
#include "tests/layout/railway_fixture.h"
#include "tests/mainwindow/gl/x_keyboard.h"
#include "tests/mainwindow/session_fixture.h"
#include "tests/test_support.h"
#include "track/rail_accessory.h"
#include "viewer3d/ui/viewer_window.h"

namespace DialogCloseRoadsTest {

using namespace CommandsTest;

/** The three ways a user ends a dialog without its OK. */
enum class TRoad { Button, Esc, CloseBox };

const char *RoadName(TRoad road)
{
    switch (road) {
    case TRoad::Button: return "the button";
    case TRoad::Esc: return "Esc";
    case TRoad::CloseBox: return "the window's close button";
    }
    return "";
}

QString ShortHash(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().left(12));
}

QString FileHash(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("none");
    return ShortHash(file.readAll());
}

/** Closes the active window as its title bar's close button does: openbox turns Alt+F4 into the window
 *  manager's close request for the window it has active. */
bool CloseThroughWindowManager(QWidget &window)
{
    for (int attempt = 0; attempt < 4 && window.isVisible(); ++attempt) {
        if (!window.isActiveWindow()) {
            window.raise();
            window.activateWindow();
            if (!QTest::qWaitForWindowActive(&window, 30000))
                continue;
        }
        if (QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")}) != 0)
            return false;
        static_cast<void>(QTest::qWaitFor([&] { return !window.isVisible(); }, 30000));
    }
    return !window.isVisible();
}

class TDialogCloseRoadsTest : public TProgramSessionTest {
public:
    using TProgramSessionTest::Box;
    using TProgramSessionTest::EnterTrainRunning;
    using TProgramSessionTest::PaletteButton;
    using TProgramSessionTest::SelectShippedLibrary;
    TForm_Main *Main = nullptr;

    TRailway &Plan() { return Main->Railway(); }

    void TearDown() override
    {
        LeaveTrainRunning();
        TProgramSessionTest::TearDown();
    }
    static void LeaveTrainRunning()
    {
        ProgramRunMode().SetPower(false);
        ProgramRunMode().Leave();
    }
    /** A fresh program with every window start-up makes, nothing stored or saved from an earlier run, in
     *  millimetres. */
    void StartFresh()
    {
        LeaveTrainRunning();
        Program.reset();
        ResetSettings();
        ResetPlanPreferences();
        ResetRailwayGlobals();
        ResetPlanFileState();
        ResetHeaderFooter();
        QFile::remove(HeaderFooterFileName());
        BuildSettingsFileNames();
        QFile::remove(SettingsFileName);
        // Boxes are answered by the script unless a row shows them.
        SetMessageBoxHandler(&Box);
        Main = &StartProgram(QSize(1200, 800), DefaultStartupWindows());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Main, 30000)) << "the main window never became active";
        Settings.UnitsMm = true;
        ApplyUnitFactor();
    }
    /** The H0 library chosen and a straight whose far end is the current free end. */
    void StraightWithFreeEnd()
    {
        SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
        Plan().AddRail(RailwayTest::Straight(0, 0, 0, 200));
        Plan().PushUndo();
        TJunctionPoints ends;
        Plan().GetFreeEnds(TFreeEndFilter::All, ends);
        for (int32_t i = 0; i < int32_t(ends.size()); ++i)
            if (std::abs(ends[size_t(i)].X - 200) < 0.01)
                Plan().SetCurrentFreePointIndex(i);
        Main->UpdateEditCommands();
    }
    /** A straight and two rectangles, the rectangles selected (and the straight when asked). */
    void StraightAndTwoRectangles(bool straightSelected)
    {
        SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
        Plan().AddRail(RailwayTest::Straight(0, 0, 0, 230));
        for (int i = 0; i < 2; ++i)
            Plan().AddFigure(std::make_unique<TFigRect>(i * 100, 100 + i * 30, 5 * i, clWhite, 0, 50, 20 + 10 * i, 10),
                             true);
        Plan().PushUndo();
        Plan().SetRailSelected(0, straightSelected);
        for (int i = 0; i < 2; ++i)
            Plan().SetFigureSelected(i, true);
        Main->UpdateEditCommands();
    }
    /** What is stored, saved and shown once the dialog is gone: the plan as its file would hold it, its undo
     *  place, selection and start point, the settings and the header and footer in memory and on disk, and
     *  the window that has the keyboard. */
    QStringList After()
    {
        // The window manager gives activation back once the dialog is gone.
        static_cast<void>(QTest::qWaitFor([this] { return QApplication::activeWindow() == Main; }, 10000));
        QByteArray text = BuildPlanPayload(GatherPlanWriteInput(Plan(), true, TMarkerMode::AtTrackLayer, false));
        text = text.mid(text.indexOf('\n') + 1); // past the save stamp
        const TRailway &plan = Plan();
        const QWidget *active = QApplication::activeWindow();
        return {QStringLiteral("plan %1, %2 pieces, %3 figures")
                    .arg(ShortHash(text))
                    .arg(plan.RailCount())
                    .arg(plan.FigureCount()),
                QStringLiteral("undo step %1").arg(plan.UndoTop()),
                QStringLiteral("selected %1 pieces, %2 figures")
                    .arg(plan.SelectedRailCount())
                    .arg(plan.SelectedFigureCount()),
                QStringLiteral("start point shown %1 at %2; %3")
                    .arg(plan.StartPointShown())
                    .arg(plan.StartPoint().X, 0, 'f', 3)
                    .arg(plan.StartPoint().Y, 0, 'f', 3),
                QStringLiteral("settings %1, file %2")
                    .arg(ShortHash(SettingsToBytes(Settings)), FileHash(SettingsFileName)),
                QStringLiteral("header and footer %1, file %2")
                    .arg(ShortHash(HeaderFooterToBytes(HeaderFooter)), FileHash(HeaderFooterFileName())),
                QStringLiteral("active window %1").arg(active ? active->objectName() : QStringLiteral("none"))};
    }
};

using T = TDialogCloseRoadsTest;

/** A dialog: how the user gets there, the change made in it, its Cancel or Close button, and what that
 *  button's end must leave. */
struct TRow {
    const char *Name = nullptr;
    std::function<void(T &)> Prepare = {};           ///< the plan and library before the dialog opens
    std::function<void(T &)> Open = {};              ///< what the user clicks to open it (or the dialog on its way)
    const char *Dialog = nullptr;                    ///< the dialog's name
    const char *Button = nullptr;                    ///< its Cancel or Close button
    std::function<void(T &, QWidget &)> Change = {}; ///< what the user changes in it
    /** What must hold after the button's end, given what held before the dialog opened. */
    std::function<void(T &, const QStringList &before, const QStringList &after)> Check = {};
    /** What the program's windows show after that the dialog's end may have left otherwise. */
    std::function<QStringList(T &)> Left = {};
    /** A dialog on the way: opened by Open, it opens the row's dialog with Onward and is closed after by its
     *  button ThroughButton. */
    const char *Through = nullptr;
    std::function<void(T &, QWidget &)> Onward = {};
    const char *ThroughButton = nullptr;
    bool CloseBox = true;     ///< the window has a title bar (a pop-up has none)
    bool NeedsOpenGl = false; ///< the window draws with OpenGL
};

/** Opens a dialog by a menu item, which must be enabled. */
std::function<void(T &)> Menu(const char *item)
{
    return [item](T &t) {
        QAction *action = t.Main->Action(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        t.Main->UpdateEditCommands();
        ASSERT_TRUE(action->isEnabled()) << item << " is grey";
        action->trigger();
    };
}

/** Finds a window of the program by its name. */
QWidget *WindowNamed(const char *name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String(name))
            return top;
    return nullptr;
}

/** Whether the window is the one of that name, or of that class for a window without a name. */
bool Named(const QWidget &window, const char *name)
{
    return window.objectName() == QLatin1String(name) || QLatin1String(window.metaObject()->className()) == name;
}

/** The dialog the user answers now: a pop-up over the modal dialog, or the modal dialog. */
QWidget *AnsweredDialog()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    return QApplication::activeModalWidget();
}

/** Ends the dialog one way. */
void EndDialog(QWidget &dialog, QAbstractButton &button, TRoad road)
{
    switch (road) {
    case TRoad::Button: QTest::mouseClick(&button, Qt::LeftButton); break;
    case TRoad::Esc:
        EXPECT_TRUE(XKeyboard::PressOnKeyboard(dialog, dialog.focusWidget(), Qt::Key_Escape))
            << "other programs on the display kept the keyboard";
        break;
    case TRoad::CloseBox: EXPECT_TRUE(CloseThroughWindowManager(dialog)); break;
    }
}

/** Runs one row ended one way from a fresh program; returns what held before the dialog opened (first) and
 *  after it ended (second). */
std::pair<QStringList, QStringList> RunRow(T &t, const TRow &row, TRoad road)
{
    t.StartFresh();
    if (t.HasFatalFailure())
        return {};
    if (row.Prepare)
        row.Prepare(t);
    if (t.HasFatalFailure())
        return {};
    const QStringList before = t.After();
    bool shown = false, ended = false, onward = false;
    QPointer<QWidget> through;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, t.Main, [&] {
        QWidget *dialog = AnsweredDialog();
        if (!dialog || !dialog->isVisible())
            return;
        if (row.Through && !onward && Named(*dialog, row.Through)) {
            // The row's dialog opens from this one, whose own loop runs while the row's dialog is answered.
            onward = true;
            through = dialog;
            QTimer::singleShot(0, dialog, [&t, &row, dialog] { row.Onward(t, *dialog); });
            return;
        }
        if (!Named(*dialog, row.Dialog))
            return;
        watch.stop();
        shown = true;
        const bool popup = dialog->windowType() == Qt::Popup;
        if (!(popup ? QTest::qWaitForWindowExposed(dialog, 30000) : QTest::qWaitForWindowActive(dialog, 30000))) {
            ADD_FAILURE() << "the dialog never became active";
            return;
        }
        row.Change(t, *dialog);
        auto *button = dialog->findChild<QAbstractButton *>(QString::fromLatin1(row.Button));
        if (!button) {
            ADD_FAILURE() << "no button " << row.Button;
            return;
        }
        EndDialog(*dialog, *button, road);
        ended = !dialog->isVisible();
        // A dialog that stays open is closed its own way, so the test goes on.
        if (!ended)
            QTest::mouseClick(button, Qt::LeftButton);
        if (through)
            QTimer::singleShot(0, through, [&row, &through] {
                if (through && through->isVisible())
                    if (auto *close = through->findChild<QAbstractButton *>(QString::fromLatin1(row.ThroughButton)))
                        QTest::mouseClick(close, Qt::LeftButton);
            });
    });
    watch.start();
    row.Open(t);
    // A dialog that is shown without its own loop (the accessory chooser) ends after the click that opened it.
    static_cast<void>(QTest::qWaitFor([&] { return ended && (!through || !through->isVisible()); }, 30000));
    watch.stop();
    QApplication::processEvents();
    EXPECT_TRUE(shown) << row.Dialog << " did not open; " << t.Box.LastMessage().toStdString();
    EXPECT_TRUE(ended) << RoadName(road) << " left " << row.Dialog << " open";
    QStringList after = t.After();
    if (row.Left)
        after += row.Left(t);
    return {before, after};
}

/** The line of a snapshot that starts with `key`. */
QString Line(const QStringList &seen, const char *key)
{
    for (const QString &line : seen)
        if (line.startsWith(QLatin1String(key)))
            return line;
    return QString();
}

/** The plan, its undo place and its start point are as they were. */
void PlanAsBefore(T &, const QStringList &before, const QStringList &after)
{
    for (const char *key : {"plan", "undo step", "start point"})
        EXPECT_EQ(Line(after, key), Line(before, key)) << "the dialog's change stayed";
}

/** Types a text into a box as keys, over what it held. */
void TypeInto(QLineEdit *box, const QString &text)
{
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

/** The print dialog's footer chosen by the arrow keys, as in its list: up to none, down to a custom line. */
void ChooseFooter(TForm_Print &dialog, Qt::Key key)
{
    dialog.CB_Footer_dntr_->setFocus();
    QTest::keyClick(dialog.CB_Footer_dntr_, key);
}

/** The turnout "Turnout right 15" of the H0 library offering two signals, and a click on it in the palette
 *  that lays it on the current end, its direction chosen. */
void OfferSignals(T &t)
{
    t.SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
    TRail *turnout = nullptr;
    for (const auto &part : TrackLibraries().LibraryParts)
        if (part->Name == QLatin1String("Turnout right 15"))
            turnout = part.get();
    ASSERT_NE(turnout, nullptr);
    if (turnout->AccessoryGroupCount() > 0)
        return;
    for (const char *name : {"Home signal", "Shunting signal"}) {
        TRailAccessory head;
        head.Name = QString::fromLatin1(name);
        head.Fixed = 0;
        head.Enabled = head.Name == QLatin1String("Home signal");
        head.Exclusive = 1;
        head.OptionGroup = 1;
        head.Points = {{-30, 20}};
        turnout->AddAccessoryGroup(head, false);
    }
}

void LayTurnout(T &t)
{
    QToolButton *part = t.PaletteButton(*t.Main, QStringLiteral("Turnout right 15"));
    ASSERT_NE(part, nullptr);
    LeftClickAt(part, part->rect().center());
    TForm_ChoiceDir *chooser = t.Main->InsertWiring()->ChoiceDir();
    ASSERT_TRUE(chooser->isVisible());
    QToolButton *direction = chooser->Button(QStringLiteral("SB_RightArrowBoth"));
    ASSERT_NE(direction, nullptr);
    LeftClickAt(direction, direction->rect().center());
}

const TRow Rows[] = {
    {.Name = "File > Print..., the footer changed",
     .Open = Menu("Print1_dntr_"),
     .Dialog = "Form_Print",
     .Button = "B_Cancel",
     .Change =
         [](T &, QWidget &w) {
             auto &dialog = static_cast<TForm_Print &>(w);
             ChooseFooter(dialog, Qt::Key_Up);
             EXPECT_EQ(dialog.CB_Footer_dntr_->currentIndex(), 0);
             EXPECT_EQ(dialog.B_Cancel->text(), QStringLiteral("Close"));
         },
     .Check =
         [](T &, const QStringList &, const QStringList &) {
             THeaderFooterRec saved;
             ASSERT_TRUE(LoadHeaderFooterFile(HeaderFooterFileName(), saved)) << "the change was not saved";
             EXPECT_EQ(saved.Footer.LineKind, THeaderFooterKind::None);
             EXPECT_EQ(HeaderFooter.Footer.LineKind, THeaderFooterKind::None);
         }},
    {.Name = "File > Print..., a custom footer's font pop-up, bold pressed",
     .Open = Menu("Print1_dntr_"),
     .Dialog = "Form_HdrFtrSettings",
     .Button = "B_Cancel_dntr_",
     .Change = [](T &,
                  QWidget &w) { QTest::mouseClick(static_cast<TForm_HdrFtrSettings &>(w).SB_Bold, Qt::LeftButton); },
     .Check =
         [](T &, const QStringList &, const QStringList &) {
             EXPECT_FALSE(HeaderFooter.Footer.Bold) << "the pop-up's Cancel only closes it";
         },
     .Left =
         [](T &) {
             auto *dialog = static_cast<TForm_Print *>(WindowNamed("Form_Print"));
             return QStringList{QStringLiteral("print dialog's OK shown %1, its close shown %2")
                                    .arg(dialog->B_OK->isVisibleTo(dialog))
                                    .arg(dialog->B_Cancel->isVisibleTo(dialog))};
         },
     .Through = "Form_Print",
     .Onward =
         [](T &, QWidget &w) {
             auto &dialog = static_cast<TForm_Print &>(w);
             ChooseFooter(dialog, Qt::Key_Down);
             ASSERT_EQ(dialog.CB_Footer_dntr_->currentIndex(), 2);
             QTest::mouseClick(dialog.SB_FooterSettings_dntr_, Qt::LeftButton);
         },
     .ThroughButton = "B_Cancel",
     .CloseBox = false},
    {.Name = "Tools > Settings..., a drawing box changed",
     .Open = Menu("Settings1"),
     .Dialog = "Form_Settings",
     .Button = "B_Cancel",
     .Change = [](T &, QWidget &w) { QTest::mouseClick(static_cast<TForm_Settings &>(w).CB_Sleepers, Qt::LeftButton); },
     .Check =
         [](T &, const QStringList &before, const QStringList &after) {
             EXPECT_EQ(Line(after, "settings"), Line(before, "settings")) << "a cancelled change was stored";
         }},
    {.Name = "Tools > Plan preferences..., a box changed",
     .Open = Menu("Preferences1"),
     .Dialog = "Form_Settings",
     .Button = "B_Cancel",
     .Change =
         [](T &, QWidget &w) {
             QTest::mouseClick(static_cast<TForm_Settings &>(w).CB_BridgesAlwaysOnTop, Qt::LeftButton);
         },
     .Check =
         [](T &t, const QStringList &before, const QStringList &after) {
             PlanAsBefore(t, before, after);
             EXPECT_EQ(Line(after, "settings"), Line(before, "settings"));
         }},
    {.Name = "Tools > Settings... in train running, Libraries..., one chosen",
     .Prepare = [](T &t) { t.EnterTrainRunning(*t.Main); },
     .Open = Menu("Settings1"),
     .Dialog = "Form_VRS",
     .Button = "B_Close_dntr_",
     .Change =
         [](T &, QWidget &w) {
             auto *list = w.findChild<QListWidget *>(QStringLiteral("LB_VRS"));
             ASSERT_NE(list, nullptr);
             ASSERT_GT(list->count(), 0);
             list->setCurrentRow(list->count() - 1);
         },
     .Check = PlanAsBefore,
     .Through = "Form_Settings",
     .Onward =
         [](T &, QWidget &w) {
             auto &settings = static_cast<TForm_Settings &>(w);
             ASSERT_TRUE(settings.B_ManageVRSLibs->isEnabled());
             QTest::mouseClick(settings.B_ManageVRSLibs, Qt::LeftButton);
         },
     .ThroughButton = "B_Cancel"},
    {.Name = "Tools > Helix..., a steep height typed",
     .Prepare = [](T &t) { t.StraightWithFreeEnd(); },
     .Open = Menu("Helix_dntr_"),
     .Dialog = "Form_Helix",
     .Button = "B_Cancel_dntr_",
     .Change =
         [](T &, QWidget &w) {
             auto &dialog = static_cast<TForm_Helix &>(w);
             TypeInto(dialog.E_Height_dntr_, QStringLiteral("900"));
             EXPECT_TRUE(dialog.L_G_dntr_->font().bold()) << "a steep gradient is shown in bold";
         },
     .Check = PlanAsBefore,
     .Left =
         [](T &) {
             auto *dialog = static_cast<TForm_Helix *>(WindowNamed("Form_Helix"));
             return QStringList{
                 QStringLiteral("gradient in the dialog's font %1").arg(dialog->L_G_dntr_->font() == dialog->font())};
         }},
    {.Name = "Tools > Easement..., a radius typed",
     .Prepare = [](T &t) { t.StraightWithFreeEnd(); },
     .Open = Menu("Easement_dntr_"),
     .Dialog = "Form_Easement",
     .Button = "B_Cancel_dntr_",
     .Change = [](T &, QWidget &w) { TypeInto(static_cast<TForm_Easement &>(w).E_R1_dntr_, QStringLiteral("500")); },
     .Check = PlanAsBefore},
    {.Name = "Tools > Parallel route..., a side laid",
     .Prepare =
         [](T &t) {
             t.StraightWithFreeEnd();
             t.Plan().SetRailSelected(0, true);
         },
     .Open = Menu("ParallelRoute_dntr_"),
     .Dialog = "Form_ParallelRoute",
     .Button = "B_Cancel_dntr_",
     .Change =
         [](T &t, QWidget &w) {
             auto &dialog = static_cast<TForm_ParallelRoute &>(w);
             TypeInto(dialog.E_Dist_dntr_, QStringLiteral("60"));
             QTest::mouseClick(dialog.SB_A_dntr_, Qt::LeftButton);
             EXPECT_GT(t.Plan().RailCount(), 1) << "the side button lays the route at once";
         },
     .Check = PlanAsBefore},
    {.Name = "Edit > Rotate..., the selection turned",
     .Prepare = [](T &t) { t.StraightAndTwoRectangles(true); },
     .Open = Menu("Rotate1"),
     .Dialog = "Form_Rotation",
     .Button = "B_Cancel",
     .Change =
         [](T &, QWidget &w) {
             auto &dialog = static_cast<TForm_Rotation &>(w);
             dialog.TrackBar->setFocus();
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(dialog.TrackBar, Qt::Key_PageUp);
             EXPECT_NE(dialog.TrackBar->value(), 0);
         },
     .Check = PlanAsBefore},
    {.Name = "Edit > Align..., the figures aligned",
     .Prepare = [](T &t) { t.StraightAndTwoRectangles(false); },
     .Open = Menu("Align1"),
     .Dialog = "Form_Alignment",
     .Button = "B_Cancel",
     .Change = [](T &, QWidget &w) { QTest::mouseClick(static_cast<TForm_Alignment &>(w).SB_Right, Qt::LeftButton); },
     .Check = PlanAsBefore},
    {.Name = "Edit > Properties..., a height typed",
     .Prepare =
         [](T &t) {
             t.StraightAndTwoRectangles(false);
             t.Plan().SetFigureSelected(1, false);
         },
     .Open = Menu("Properties1_dntr_"),
     .Dialog = "Form_Properties",
     .Button = "B_Cancel",
     .Change =
         [](T &, QWidget &w) {
             TypeInto(w.findChild<QLineEdit *>(QStringLiteral("E_Height_dntr_")), QStringLiteral("77"));
         },
     .Check = PlanAsBefore},
    {.Name = "Edit > Select by list..., a part selected",
     .Prepare =
         [](T &t) {
             t.StraightAndTwoRectangles(false);
             t.Plan().DeselectAll();
         },
     .Open = Menu("SelectionByList1_dntr_"),
     .Dialog = "Form_ListSelector",
     .Button = "B_Close",
     .Change =
         [](T &t, QWidget &w) {
             auto &dialog = static_cast<TForm_ListSelector &>(w);
             ASSERT_GT(dialog.CLB_Parts_dntr_->count(), 0);
             dialog.CLB_Parts_dntr_->item(0)->setCheckState(Qt::Checked);
             QTest::mouseClick(dialog.B_Select, Qt::LeftButton);
             EXPECT_GT(t.Plan().SelectedRailCount() + t.Plan().SelectedFigureCount(), 0);
         },
     .Check =
         [](T &t, const QStringList &, const QStringList &) {
             EXPECT_GT(t.Plan().SelectedRailCount() + t.Plan().SelectedFigureCount(), 0) << "the selection made stays";
         }},
    {.Name = "Edit > Parallel start point, a distance typed",
     .Prepare = [](T &t) { t.StraightWithFreeEnd(); },
     .Open = Menu("ParallelStartPoint1_dntr_"),
     .Dialog = "Form_ParallelSP",
     .Button = "B_Close_dntr_",
     .Change = [](T &, QWidget &w) { TypeInto(static_cast<TForm_ParallelSP &>(w).E_Dist_dntr_, QStringLiteral("40")); },
     .Check =
         [](T &t, const QStringList &, const QStringList &) {
             EXPECT_EQ(t.Plan().StartPointShown(), 1) << "closing with a distance typed places the point";
             EXPECT_NEAR(t.Plan().StartPoint().X, 200, 1e-6);
             EXPECT_NEAR(std::abs(t.Plan().StartPoint().Y), 40, 1e-6);
         }},
    {.Name = "A turnout laid from the palette, its accessory chooser, the other signal ticked",
     .Prepare = OfferSignals,
     .Open = LayTurnout,
     .Dialog = "Form_Accessories",
     .Button = "B_Cancel",
     .Change =
         [](T &, QWidget &w) {
             QListWidget *list = static_cast<TForm_Accessories &>(w).List();
             ASSERT_EQ(list->count(), 2);
             list->item(1)->setCheckState(Qt::Checked);
         },
     .Check =
         [](T &t, const QStringList &before, const QStringList &after) {
             ASSERT_EQ(t.Plan().RailCount(), 1) << "the turnout stays";
             EXPECT_NE(Line(after, "undo step"), Line(before, "undo step"));
         }},
    {.Name = "File > New with the plan changed, the question to save it",
     .Prepare =
         [](T &t) {
             // A straight laid from the palette.
             t.SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
             QToolButton *straight = t.PaletteButton(*t.Main, QStringLiteral("Straight"));
             ASSERT_NE(straight, nullptr);
             LeftClickAt(straight, straight->rect().center());
             ASSERT_EQ(t.Plan().RailCount(), 1);
             // The box itself, as the program shows it.
             InstallQtMessageBox();
         },
     .Open = Menu("New1"),
     .Dialog = "TMessageFormEx",
     .Button = "Cancel",
     .Change = [](T &, QWidget &) {},
     .Check =
         [](T &t, const QStringList &before, const QStringList &after) {
             PlanAsBefore(t, before, after);
             EXPECT_EQ(t.Plan().RailCount(), 1) << "the plan was not kept";
         }},
    {.Name = "Train running entered on tracks of two scales, the question which scale they take, the other chosen",
     .Prepare =
         [](T &t) {
             Settings.HandleMixedScaleTracks = true;
             t.Plan().AddRail(RailwayTest::Straight(0, 0, 0, 200));
             std::unique_ptr<TRail> other = RailwayTest::Straight(200, 0, 0, 200);
             TRailMetrics metrics = other->Metrics;
             metrics.Scale = 45;
             metrics.ScaleName = QStringLiteral("0e");
             other->SetMetrics(metrics);
             t.Plan().AddRail(std::move(other));
             t.Plan().ReconnectAll(false);
             t.Plan().PushUndo();
             ASSERT_EQ(t.Plan().ReadRail(0).Joints[1].Neighbour, &t.Plan().ReadRail(1));
         },
     .Open = [](T &t) { t.EnterTrainRunning(*t.Main); },
     .Dialog = "Form_EqualizeScales",
     .Button = "B_Cancel_dntr_",
     .Change =
         [](T &, QWidget &w) {
             auto &dialog = static_cast<TForm_EqualizeScales &>(w);
             ASSERT_EQ(dialog.CB_NewScale_dntr_->count(), 2);
             dialog.CB_NewScale_dntr_->setFocus();
             QTest::keyClick(dialog.CB_NewScale_dntr_, Qt::Key_Down);
             EXPECT_EQ(dialog.CB_NewScale_dntr_->currentIndex(), 1);
         },
     .Check =
         [](T &t, const QStringList &, const QStringList &) {
             ASSERT_EQ(t.Plan().RailCount(), 2);
             EXPECT_EQ(t.Plan().ReadRail(0).Metrics.Scale, 87) << "a scale was changed";
             EXPECT_EQ(t.Plan().ReadRail(1).Metrics.Scale, 45) << "a scale was changed";
         }},
    {.Name = "View > 3D view, zoomed in",
     .Prepare = [](T &t) { t.StraightAndTwoRectangles(false); },
     .Open = [](T &t) { QTest::mouseClick(t.Main->OwnControls().View3D, Qt::LeftButton); },
     .Dialog = "Form_3DViewer",
     .Button = "SB_Close_dntr_",
     .Change =
         [](T &, QWidget &w) {
             auto &viewer = static_cast<TForm_3DViewer &>(w);
             ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.GLSceneViewer->isValid(); }, 30000));
             auto *zoomIn = viewer.findChild<QAbstractButton *>(QStringLiteral("SB_ZoomIn_dntr_"));
             ASSERT_NE(zoomIn, nullptr);
             QTest::mouseClick(zoomIn, Qt::LeftButton);
         },
     .Check = PlanAsBefore,
     .NeedsOpenGl = true},
};

TEST_F(TDialogCloseRoadsTest, TheButtonEscAndTheCloseBoxEndEachDialogAlike)
{
    if (const QString missing = XKeyboard::MissingKeyboard(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    if (qgetenv("KAVRO_WINDOW_MANAGER") != "openbox")
        GTEST_SKIP() << "the close button is the window manager's: run under scripts/with_window_manager.sh";
    const bool openGl = KavroTest::OpenGlCoreAvailable();
    for (const TRow &row : Rows) {
        SCOPED_TRACE(row.Name);
        if (row.NeedsOpenGl && !openGl) {
            std::cout << "[  SKIPPED ] " << row.Name << ": no OpenGL 3.3 core context opens here\n";
            continue;
        }
        const auto [before, byButton] = RunRow(*this, row, TRoad::Button);
        if (HasFatalFailure())
            return;
        if (row.Check)
            row.Check(*this, before, byButton);
        for (const TRoad road : {TRoad::Esc, TRoad::CloseBox}) {
            if (road == TRoad::CloseBox && !row.CloseBox)
                continue;
            SCOPED_TRACE(RoadName(road));
            const auto [unused, byRoad] = RunRow(*this, row, road);
            if (HasFatalFailure())
                return;
            EXPECT_EQ(byRoad.join(QLatin1Char('\n')).toStdString(), byButton.join(QLatin1Char('\n')).toStdString())
                << "ended otherwise than by the button";
        }
    }
}

} // namespace DialogCloseRoadsTest
