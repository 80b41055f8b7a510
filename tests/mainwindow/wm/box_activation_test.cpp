/** @file box_activation_test.cpp Every window of the program that answers the user with a message box, run
 *  under a window manager as on a user's desktop: the box is answered with Return on the X keyboard, and
 *  then the same window is the active one, the box the window names holds the keys, and a key typed next
 *  reaches that box. Also how the tool windows stack: above the main window, below the program's dialogs
 *  and boxes. */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "foundation/ui/message_form.h"
#include "foundation/ui/settings_window.h"
#include "foundation/ui/system_windows.h"
#include "mainwindow/ui/easement_dialog.h"
#include "mainwindow/ui/figure_properties_window.h"
#include "mainwindow/ui/figure_toolbar_wiring.h"
#include "mainwindow/ui/helix_dialog.h"
#include "mainwindow/ui/layers_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/parallel_route_dialog.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/print_window.h"
#include "mainwindow/ui/start_point_dialog.h"
#include "mainwindow/ui/toolbox_window.h"
#include "tests/mainwindow/gl/x_keyboard.h"
#include "tests/mainwindow/gone_names_session.h"

namespace BoxActivationTest {

using namespace CommandsTest;
using GoneNamesSessionTest::TGoneNamesSessionTest;

/** Notes whether a key pressed arrives at one widget; a key a shortcut of the window takes counts, as the
 *  shortcut's look-up starts at the widget that has the keys. */
class TKeyAt : public QObject {
public:
    TKeyAt(QWidget &widget, Qt::Key key) : Key(key) { widget.installEventFilter(this); }
    bool Arrived = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) &&
            static_cast<QKeyEvent *>(event)->key() == Key)
            Arrived = true;
        return false;
    }

private:
    Qt::Key Key;
};

/** Answers each message box with Return on the X keyboard once the box has the keyboard, and notes its text;
 *  a box that does not get the keyboard within 10 s is closed unanswered, so that the test fails instead of
 *  waiting. The server is the test's own: the key goes to the window that has the keyboard. */
class TBoxAnswerer {
public:
    explicit TBoxAnswerer(std::function<void(TMessageFormEx &)> whileShown = {}) : WhileShown(std::move(whileShown))
    {
        Timer.setInterval(10);
        QObject::connect(&Timer, &QTimer::timeout, [this] { Look(); });
        Timer.start();
    }
    QStringList Shown;   ///< the texts of the boxes answered, in order
    int Unanswered = 0; ///< boxes that never had the keyboard

private:
    void Look()
    {
        auto *box = qobject_cast<TMessageFormEx *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == Answered)
            return;
        if (box != Seen) {
            Seen = box;
            Limit = QDeadlineTimer(30000);
        }
        if (QApplication::activeWindow() != box) {
            if (Limit.hasExpired()) {
                Answered = box;
                ++Unanswered;
                box->reject();
            }
            return;
        }
        Answered = box;
        Shown << box->MessageLabel->text();
        if (WhileShown)
            WhileShown(*box);
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    }
    std::function<void(TMessageFormEx &)> WhileShown;
    QTimer Timer;
    QPointer<TMessageFormEx> Seen;     ///< the box shown now
    QPointer<TMessageFormEx> Answered; ///< the box answered last; a box gone is no box
    QDeadlineTimer Limit;
};

class TBoxActivationTest : public TGoneNamesSessionTest {
public:
    /** Starts the program as the session does; from then on the boxes are the program's own, so that the
     *  window manager sees them come and go. */
    TForm_Main &Start()
    {
        SetMessageBoxHandler(&Box);
        TForm_Main &main = TGoneNamesSessionTest::Start();
        main.move(40, 40);
        InstallQtMessageBox();
        return main;
    }
    void TearDown() override
    {
        SetMessageBoxHandler(&Box);
        TGoneNamesSessionTest::TearDown();
    }
    /** Returns why the test cannot run here: the keys go to whichever window the window manager made
     *  active, on an X server no other program uses. */
    static QString Missing()
    {
        if (qEnvironmentVariableIsEmpty("KAVRO_WINDOW_MANAGER"))
            return QStringLiteral("runs under a window manager of its own (scripts/with_window_manager.sh)");
        return XKeyboard::MissingKeyboard();
    }
    TForm_Main &StartWithToolbox()
    {
        TForm_Main &main = Start();
        Menu("View1", "Toolbox1_dntr_");
        return main;
    }
    /** Chooses a tool in the toolbox's selector. */
    void ChooseTool(int tool)
    {
        auto *selector = Toolbox()->findChild<QComboBox *>(QStringLiteral("CB_ToolSelector_dntr_"));
        selector->setCurrentIndex(tool);
        emit selector->activated(tool);
        QApplication::processEvents();
    }
    /** A plan file name in the test's folder where no file is. */
    QString GonePlan() const { return PathOf(QStringLiteral("gone.olph")); }
    template <class T = QLineEdit>
    T *Named(QWidget &window, const char *name)
    {
        return window.findChild<T *>(QString::fromLatin1(name));
    }
    /** Types text into a box of a window, replacing what it holds. */
    void TypeInto(QWidget &window, const char *name, const QString &text)
    {
        QLineEdit *edit = Named(window, name);
        ASSERT_NE(edit, nullptr) << name;
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }

    /** Makes a window the active one, as a click into it does, once the window manager agrees. A tool
     *  window counts as active for Qt while its main window is: the application's active window tells. */
    static bool Activate(QWidget &window)
    {
        if (QApplication::activeWindow() == &window)
            return true;
        window.raise();
        window.activateWindow();
        return QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 30000);
    }

    /** Clicks `button`, which answers with a message box; runs `whileShown` on the box once it has the
     *  keyboard, then presses Return on the X keyboard. @return the box's text; empty when none came */
    static QString AnswerBox(QAbstractButton &button, const std::function<void(TMessageFormEx &)> &whileShown = {})
    {
        TBoxAnswerer answerer(whileShown);
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(answerer.Unanswered, 0) << "a box never had the keyboard";
        return answerer.Shown.isEmpty() ? QString() : answerer.Shown.constFirst();
    }

    /**
     * Clicks `button` in `window`, which answers with a message box; presses Return on the X keyboard once
     * the box has it, then checks that `window` is the active window again with `named` holding the keys,
     * and that Home typed on the keyboard now reaches `named`.
     */
    void AnswerBoxThenType(QWidget &window, QAbstractButton *button, QWidget *named)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_NE(named, nullptr);
        ASSERT_TRUE(Activate(window)) << "the window could not be made active";
        const QString shown = AnswerBox(*button);
        ASSERT_FALSE(shown.isEmpty()) << "no box came";
        SCOPED_TRACE("the box said \"" + shown.toStdString() + "\"");
        ASSERT_EQ(qobject_cast<TMessageFormEx *>(QApplication::activeModalWidget()), nullptr)
            << "Return did not close the box";

        const bool active = QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 30000);
        const QWidget *now = QApplication::activeWindow();
        ASSERT_TRUE(active) << "the active window is " << (now ? now->objectName().toStdString() : "none")
                            << ", not " << window.objectName().toStdString();
        const QWidget *focus = QApplication::focusWidget();
        EXPECT_EQ(focus, named) << "the keys are with " << (focus ? focus->objectName().toStdString() : "nothing")
                                << ", not " << named->objectName().toStdString();

        auto *edit = qobject_cast<QLineEdit *>(named);
        if (edit)
            edit->end(false);
        TKeyAt arrival(*named, Qt::Key_Home);
        // The window is active: the keyboard's key goes where the window manager sends it.
        ASSERT_TRUE(XKeyboard::PressOnKeyboard(window, nullptr, Qt::Key_Home));
        EXPECT_TRUE(arrival.Arrived) << "Home typed after the box did not reach " << named->objectName().toStdString();
        if (edit) {
            EXPECT_EQ(edit->cursorPosition(), 0)
                << "Home did not move the caret of " << edit->objectName().toStdString();
        }
    }
    /** Returns the windows the window manager keeps, from the bottom of its stack to the top. */
    static std::vector<WId> StackingOrder()
    {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-notype"),
                                              QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        std::vector<WId> order;
        if (!xprop.waitForFinished(30000))
            return order;
        const QString text = QString::fromLatin1(xprop.readAllStandardOutput());
        static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
        const QString ids = text.mid(text.indexOf(QLatin1Char('#')));
        for (QRegularExpressionMatchIterator it = id.globalMatch(ids); it.hasNext();)
            order.push_back(WId(it.next().captured().toULongLong(nullptr, 16)));
        return order;
    }
    /** Returns whether the window manager stacks the windows in this order, the lowest first. */
    static bool StackedInOrder(const std::vector<const QWidget *> &lowestFirst)
    {
        const std::vector<WId> order = StackingOrder();
        long last = -1;
        for (const QWidget *window : lowestFirst) {
            const auto at = std::find(order.begin(), order.end(), window->window()->winId());
            if (at == order.end() || at - order.begin() <= last)
                return false;
            last = at - order.begin();
        }
        return true;
    }
    /** Names the program's windows as the window manager stacks them, the lowest first. */
    static std::string Stack()
    {
        QStringList names;
        for (const WId id : StackingOrder())
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window->internalWinId() == id)
                    names << (window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                             : window->objectName());
        return names.join(QStringLiteral(" < ")).toStdString();
    }
    /** Runs `inDialog` in the modal dialog of class `T` that the menu item opens, then closes the dialog. */
    template <class T>
    void InDialog(const char *menu, const char *item, const std::function<void(T &)> &inDialog)
    {
        const bool opened = WhileModalShown<T>(*Main, [&] { Menu(menu, item); }, [&](T &dialog) {
            inDialog(dialog);
            dialog.close();
        });
        EXPECT_TRUE(opened) << item << " opened no dialog";
    }
};

/** A window that shows a box, from a fresh program. */
struct TRow {
    const char *Name;
    std::function<void(TBoxActivationTest &)> Run; ///< brings the window up, provokes the box and checks
};

TEST_F(TBoxActivationTest, AfterEachBoxTheWindowAndItsNamedBoxHaveTheKeys)
{
    if (const QString missing = Missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    using T = TBoxActivationTest;
    // A toolbox tool whose button refuses the text typed into its first box.
    const auto toolboxRow = [](int tool, bool selection, const char *first, const char *second, const char *button) {
        return [=](T &t) {
            t.StartWithToolbox();
            if (selection) {
                t.Palette("Straight");
                t.Menu("Edit1", "SelectAll1");
            }
            TForm_Toolbox &toolbox = *t.Toolbox();
            ASSERT_TRUE(toolbox.isVisible());
            t.ChooseTool(tool);
            t.TypeInto(toolbox, first, QStringLiteral("abc"));
            if (second)
                t.TypeInto(toolbox, second, QStringLiteral("280"));
            t.AnswerBoxThenType(toolbox, t.Named<QAbstractButton>(toolbox, button), t.Named(toolbox, first));
        };
    };
    const TRow rows[] = {
        {"toolbox, new start point", toolboxRow(0, false, "E_X_dntr_", "E_Y_dntr_", "B_PlaceNewStartPoint")},
        {"toolbox, rectangular baseboard",
         toolboxRow(1, false, "E_BB_A_dntr_", "E_BB_B_dntr_", "B_BaseboardDone3_dntr_")},
        {"toolbox, baseboard by coordinates", toolboxRow(2, false, "E_X2_dntr_", "E_Y2_dntr_", "B_AddBBPoint")},
        {"toolbox, baseboard by offsets", toolboxRow(3, false, "E_X3_dntr_", nullptr, "B_AddBBPoint2")},
        {"toolbox, move in the plane", toolboxRow(5, true, "E_dX_dntr_", nullptr, "B_Move")},
        {"toolbox, height shift", toolboxRow(6, true, "E_H_dntr_", nullptr, "B_ShiftHeightUp")},
        {"toolbox, flexible-track panel",
         [](T &t) {
             t.StartWithToolbox();
             t.Palette("Straight");
             t.Palette("Flexible track");
             TForm_Toolbox &toolbox = *t.Toolbox();
             ASSERT_TRUE(t.Main->PlanEditor().State.FlexDrawing);
             ASSERT_TRUE(toolbox.isVisible());
             ASSERT_EQ(toolbox.CurrentTool(), 4);
             t.TypeInto(toolbox, "E_FL_dntr_", QStringLiteral("abc"));
             t.AnswerBoxThenType(toolbox, t.Named<QAbstractButton>(toolbox, "B_AddFlexStraight"),
                                 t.Named(toolbox, "E_FL_dntr_"));
         }},
        {"layers window, delete a layer",
         [](T &t) {
             t.Start();
             t.Menu("View1", "Layers1_dntr_");
             TForm_Layers &layers = t.Layers();
             ASSERT_TRUE(layers.isVisible());
             ASSERT_TRUE(T::Activate(layers));
             layers.List()->setFocus();
             t.AnswerBoxThenType(layers, t.Named<QAbstractButton>(layers, "SB_Del"), layers.List());
             EXPECT_EQ(layers.List()->topLevelItemCount(), 4) << "Return is Yes: the layer goes";
         }},
        {"helix dialog",
         [](T &t) {
             t.Start();
             t.Palette("Straight");
             t.InDialog<TForm_Helix>("Tools1", "Helix_dntr_", [&](TForm_Helix &dialog) {
                 t.TypeInto(dialog, "E_Turns_dntr_", QString());
                 t.AnswerBoxThenType(dialog, dialog.B_Create_dntr_, dialog.E_Turns_dntr_);
             });
         }},
        {"easement dialog",
         [](T &t) {
             t.Start();
             t.Palette("Straight");
             t.InDialog<TForm_Easement>("Tools1", "Easement_dntr_", [&](TForm_Easement &dialog) {
                 t.TypeInto(dialog, "E_R1_dntr_", QString());
                 t.AnswerBoxThenType(dialog, dialog.B_Create, dialog.E_R1_dntr_);
             });
         }},
        {"parallel route dialog",
         [](T &t) {
             t.Start();
             t.Palette("Straight");
             t.Menu("Edit1", "SelectAll1");
             t.InDialog<TForm_ParallelRoute>("Tools1", "ParallelRoute_dntr_", [&](TForm_ParallelRoute &dialog) {
                 t.TypeInto(dialog, "E_Dist_dntr_", QString());
                 t.AnswerBoxThenType(dialog, dialog.B_OK_dntr_, dialog.E_Dist_dntr_);
             });
         }},
        {"parallel start point dialog",
         [](T &t) {
             t.Start();
             t.Palette("Straight");
             t.InDialog<TForm_ParallelSP>("Edit1", "ParallelStartPoint1_dntr_", [&](TForm_ParallelSP &dialog) {
                 t.TypeInto(dialog, "E_Dist_dntr_", QString());
                 t.AnswerBoxThenType(dialog, dialog.B_Place_dntr_, dialog.E_Dist_dntr_);
             });
         }},
        {"figure properties of a new rectangle",
         [](T &t) {
             t.Start();
             const std::unique_ptr<QWidget> properties = T::MakeStartupWindow(QStringLiteral("Form_Properties"));
             TrackLibraries().ShowFiguresTab();
             QApplication::processEvents();
             auto *figures = t.Main->findChild<TFigureToolbarWiring *>(QStringLiteral("FigureToolbarWiring"));
             ASSERT_NE(figures, nullptr);
             figures->ToolButtons().at(TFigureToolNo::Rectangle)->click();
             const QPoint at(t.View()->width() / 2, t.View()->height() / 6);
             t.Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
             t.Mouse(QEvent::MouseMove, at + QPoint(60, 40));
             const bool opened = WhileModalShown<TForm_Properties>(
                 *t.Main, [&] { t.Mouse(QEvent::MouseButtonRelease, at + QPoint(60, 40), Qt::LeftButton); },
                 [&](TForm_Properties &dialog) {
                     t.TypeInto(dialog, "E_BaseHeight_dntr_", QString());
                     t.AnswerBoxThenType(dialog, t.Named<QAbstractButton>(dialog, "B_OK"),
                                         t.Named(dialog, "E_BaseHeight_dntr_"));
                     dialog.close();
                 });
             EXPECT_TRUE(opened) << "the new rectangle's properties dialog";
         }},
        {"settings window",
         [](T &t) {
             t.Start();
             const std::unique_ptr<QWidget> settings = T::MakeStartupWindow(QStringLiteral("Form_Settings"));
             t.InDialog<TForm_Settings>("Tools1", "Settings1", [&](TForm_Settings &dialog) {
                 // The box takes digits and one separator: a separator alone is no number.
                 t.TypeInto(dialog, "E_FlexMinAngle_dntr_", QStringLiteral("."));
                 t.AnswerBoxThenType(dialog, dialog.B_OK, t.Named(dialog, "E_FlexMinAngle_dntr_"));
             });
         }},
        {"main window, a plan file that is not there",
         [](T &t) {
             t.Start();
             auto *wiring = t.Main->findChild<TCommandWiring *>(QStringLiteral("CommandWiring"));
             ASSERT_NE(wiring, nullptr);
             wiring->OpenFileNameProvider = [gone = t.GonePlan()] { return gone; };
             t.View()->setFocus();
             t.AnswerBoxThenType(*t.Main, t.Named<QAbstractButton>(*t.Main, "SB_Open"), t.View());
         }},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Name);
        row.Run(*this);
        Program.reset();
        QApplication::processEvents();
    }
}

TEST_F(TBoxActivationTest, ToolWindowsStayAboveTheMainWindowAndBelowItsDialogsAndBoxes)
{
    if (const QString missing = Missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        GTEST_SKIP() << "xprop is not installed (scripts/kavro.sh installs it)";
    TForm_Main &main = StartWithToolbox();
    Menu("View1", "Layers1_dntr_");
    TForm_Toolbox &toolbox = *Toolbox();
    TForm_Layers &layers = Layers();
    ASSERT_TRUE(toolbox.isVisible());
    ASSERT_TRUE(layers.isVisible());
    const auto aboveTools = [&](const QWidget &top) {
        return QTest::qWaitFor(
            [&] { return StackedInOrder({&main, &toolbox, &top}) && StackedInOrder({&main, &layers, &top}); }, 30000);
    };

    // The main window brought to the front keeps both tool windows above it.
    ASSERT_TRUE(Activate(main));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return StackedInOrder({&main, &toolbox}) && StackedInOrder({&main, &layers}); }, 30000))
        << Stack();

    // A message box of the main window comes above them.
    auto *wiring = main.findChild<TCommandWiring *>(QStringLiteral("CommandWiring"));
    ASSERT_NE(wiring, nullptr);
    wiring->OpenFileNameProvider = [gone = GonePlan()] { return gone; };
    bool boxOnTop = false;
    std::string stack;
    const QString shown = AnswerBox(*Named<QAbstractButton>(main, "SB_Open"), [&](TMessageFormEx &box) {
        boxOnTop = aboveTools(box);
        stack = Stack();
    });
    ASSERT_FALSE(shown.isEmpty()) << "no box came";
    EXPECT_TRUE(boxOnTop) << "the box under a tool window: " << stack;

    // And so does a dialog: File > Print...
    bool printOnTop = false;
    const bool opened = WhileModalShown<TForm_Print>(
        main, [&] { Menu("File1", "Print1_dntr_"); },
        [&](TForm_Print &print) {
            printOnTop = aboveTools(print);
            stack = Stack();
            print.reject();
        });
    ASSERT_TRUE(opened) << "File > Print... opened no dialog";
    EXPECT_TRUE(printOnTop) << "the Print window under a tool window: " << stack;
}

// A command may answer with several boxes, one after the other: the second comes before the window manager
// has given the keyboard back after the first.
TEST_F(TBoxActivationTest, AfterTwoBoxesInARowTheWindowHasTheKeys)
{
    if (const QString missing = Missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    TForm_Main &main = Start();
    QWidget window(&main, MainToolWindowFlags());
    window.setObjectName(QStringLiteral("TwoBoxes"));
    auto *edit = new QLineEdit(QStringLiteral("abc"), &window);
    auto *button = new QPushButton(QStringLiteral("Apply"), &window);
    button->move(0, 40);
    button->setFocusPolicy(Qt::NoFocus);
    window.resize(200, 80);
    QObject::connect(button, &QPushButton::clicked, [edit] {
        ShowCommandMessages({TCommandMessage{QStringLiteral("First")}, TCommandMessage{QStringLiteral("Second")}});
        edit->setFocus();
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    ASSERT_TRUE(Activate(window));
    edit->setFocus();

    TBoxAnswerer answerer;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(answerer.Unanswered, 0) << "a box never had the keyboard";
    ASSERT_EQ(answerer.Shown, QStringList({QStringLiteral("First"), QStringLiteral("Second")}));
    const bool active = QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 30000);
    const QWidget *now = QApplication::activeWindow();
    EXPECT_TRUE(active) << "the active window is " << (now ? now->objectName().toStdString() : "none");
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

} // namespace BoxActivationTest
