/** @file number_box_keys_test.cpp The number boxes of every dialog and window, driven as a user drives them
 *  under a window manager, keys pressed on the X keyboard: Ctrl+A then a digit leaves only that digit in
 *  each box, and a value typed past a generator box's limit stays as typed, while Create or OK refuses it
 *  with a message that names the limit in the unit shown, lays nothing and leaves the focus in the box. */
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "figures/fig_text.h"
#include "figures/fig_vcylinder.h"
#include "foundation/message_box.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "foundation/ui/message_form.h"
#include "foundation/ui/settings_window.h"
#include "layout/railway.h"
#include "layout/track_libraries.h"
#include "mainwindow/ui/inplace_text_box.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/program_startup.h"
#include "mainwindow/ui/toolbox_window.h"
#include "tests/mainwindow/gl/x_keyboard.h"
#include "tests/mainwindow/session_fixture.h"
#include "track/straight_rail.h"

namespace NumberBoxKeysTest {

using namespace CommandsTest;

class TNumberBoxesOnTheKeyboardTest : public TProgramSessionTest {
public:
    TForm_Main *Main = nullptr;

protected:
    void SetUp() override
    {
        TProgramSessionTest::SetUp();
        if (const QString missing = XKeyboard::MissingKeyboard(); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString();
    }
public:
    /** Starts the program with every window start-up makes, in millimetres, with the H0 library, a straight
     *  from (0, 0) to (200, 0) whose right end is the active free end, and a circle at (400, 100): both
     *  selected. */
    TForm_Main &Start()
    {
        TForm_Main &main = StartProgram(QSize(1280, 860), DefaultStartupWindows());
        Main = &main;
        Settings.UnitsMm = true;
        ApplyUnitFactor();
        SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
        TRailway &plan = main.Railway();
        const TRailMetrics metrics = TrackLibraries().LibraryParts.empty()
                                         ? TRailMetrics{}
                                         : TrackLibraries().LibraryParts.front()->Metrics;
        plan.AddFigure(std::make_unique<TFigVCylinder>(400, 100, clGreen, 60.0f), true);
        LayStraightEndingAt200(plan, metrics);
        Select();
        main.ResetView();
        main.PaintBox()->PlanChanged();
        QApplication::processEvents();
        return main;
    }
    /** Selects the straight and the circle. */
    void Select()
    {
        Main->Railway().SetRailSelected(0, true);
        Main->Railway().SetFigureSelected(0, true);
        Main->UpdateEditCommands();
    }
    /** Clicks the circle, then its lower-right handle, whose coordinates the control-point boxes show. */
    void ShowCtrlPointBoxes()
    {
        Main->Railway().DeselectAll();
        Main->PaintBox()->PlanChanged();
        QApplication::processEvents();
        const auto click = [this](double x, double y) {
            const TPoint p = Main->View().PlanToScreen(x, y);
            QTest::mouseClick(Main->PaintBox(), Qt::LeftButton, Qt::NoModifier, QPoint(p.X, p.Y));
            QApplication::processEvents();
        };
        click(400, 100);
        click(460, 160);
    }
    QAction *Item(const char *name) const { return Main->Action(QString::fromLatin1(name)); }
    /** Opens the dialog of a menu item as a user does, runs `inDialog` on it while it shows and closes it
     *  with Cancel (its reject) when `inDialog` left it open. @return whether it showed */
    bool InDialog(const char *menu, const char *item, const std::function<void(QDialog &)> &inDialog)
    {
        Main->UpdateEditCommands();
        return WhileModalShown<QDialog>(
            *Main, [&] { ChooseFromMenu(Item(menu)->menu(), Item(item)); },
            [&](QDialog &dialog) {
                inDialog(dialog);
                if (dialog.isVisible())
                    dialog.reject();
            });
    }
    static void Press(QWidget &window, QWidget *focus, QKeyCombination keys)
    {
        ASSERT_TRUE(XKeyboard::PressOnKeyboard(window, focus, keys)) << "other programs on the display kept the keyboard";
    }
    /** Returns the widget a user types the box's number into: the spin box whose edit carries the name, or
     *  the edit itself. */
    static QWidget *TypedBox(QLineEdit *edit)
    {
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
            return spin;
        return edit;
    }
    /** In the box of that name: a number is there, Ctrl+A, then 7; only the 7 is left. */
    static void SelectAllThenDigit(QWidget &window, const QString &name)
    {
        SCOPED_TRACE(name.toStdString());
        // The name is the edit's, or a spin box's or list box's whose edit takes the typing.
        auto *named = window.findChild<QWidget *>(name);
        ASSERT_NE(named, nullptr);
        auto *edit = qobject_cast<QLineEdit *>(named);
        if (!edit)
            edit = named->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        QWidget *box = TypedBox(edit);
        ASSERT_TRUE(box->isVisible()) << "the box is not shown";
        ASSERT_TRUE(box->isEnabled()) << "the box is disabled";
        if (auto *spin = qobject_cast<QSpinBox *>(box))
            spin->setValue(std::min(spin->maximum(), 28));
        else
            edit->setText(QStringLiteral("28"));
        ASSERT_FALSE(edit->text().isEmpty());
        Press(window, box, Qt::ControlModifier | Qt::Key_A);
        Press(window, box, QKeyCombination(Qt::Key_7));
        EXPECT_EQ(edit->text().toStdString(), "7");
    }
};

/** A dialog or window and its number boxes. */
struct TWindowRow {
    const char *Name;
    std::function<QWidget *(TNumberBoxesOnTheKeyboardTest &, const std::function<void(QWidget &)> &)> Open; ///< opens it as a user does and runs the check while it is open
    std::vector<const char *> Boxes;
    std::function<void(QWidget &window, const QString &box)> Before = {}; ///< a user's step before the box: a page, a tool, a part
};

TEST_F(TNumberBoxesOnTheKeyboardTest, CtrlAThenADigitLeavesOnlyTheDigitInEveryNumberBox)
{
    using T = TNumberBoxesOnTheKeyboardTest;
    const auto dialog = [](const char *menu, const char *item) {
        return [menu, item](T &t, const std::function<void(QWidget &)> &check) -> QWidget * {
            QWidget *shown = nullptr;
            EXPECT_TRUE(t.InDialog(menu, item, [&](QDialog &d) {
                shown = &d;
                check(d);
            })) << item << " opened no dialog";
            return shown;
        };
    };
    // The boxes of the settings and the plan preferences lie in sections of their own; a user picks the
    // section first.
    const auto settingsSection = [](QWidget &window, const QString &name) {
        auto *form = qobject_cast<TForm_Settings *>(&window);
        ASSERT_NE(form, nullptr);
        // The user's own minimum radius is typed once the user chose to give one.
        if (name == QLatin1String("E_FlexMinRadius_dntr_")) {
            auto *source = form->findChild<QComboBox *>(QStringLiteral("CB_FlexMinRadius"));
            ASSERT_NE(source, nullptr);
            source->setCurrentIndex(1);
            emit source->activated(1);
        }
        QWidget *section = window.findChild<QLineEdit *>(name);
        while (section && !section->objectName().startsWith(QLatin1String("TS_")) &&
               !section->objectName().startsWith(QLatin1String("PR_")))
            section = section->parentWidget();
        ASSERT_NE(section, nullptr);
        form->ShowSection(section);
        QApplication::processEvents();
    };
    const TWindowRow rows[] = {
        {"Tools > Helix", dialog("Tools1", "Helix_dntr_"), {"E_Turns_dntr_", "E_Height_dntr_", "E_Radius_dntr_"},
         // The radius is the user's to type on flexible track.
         [](QWidget &window, const QString &) {
             auto *track = window.findChild<QComboBox *>(QStringLiteral("CB_HelixTrack_dntr_"));
             ASSERT_NE(track, nullptr);
             track->setCurrentIndex(track->findText(QStringLiteral("Flexible track"), Qt::MatchStartsWith));
         }},
        {"Tools > Easement", dialog("Tools1", "Easement_dntr_"), {"E_R1_dntr_", "E_Angle_dntr_"}},
        {"Tools > Parallel route", dialog("Tools1", "ParallelRoute_dntr_"), {"E_Dist_dntr_"}},
        {"Edit > Parallel start point", dialog("Edit1", "ParallelStartPoint1_dntr_"), {"E_Dist_dntr_"}},
        {"Edit > Properties", dialog("Edit1", "Properties1_dntr_"),
         {"E_BaseHeight_dntr_", "E_Height_dntr_", "E_3DTransparency_dntr_"}},
        {"Edit > Rotate", dialog("Edit1", "Rotate1"), {"E_Angle_dntr_"}},
        {"Tools > Settings", dialog("Tools1", "Settings1"),
         {"E_FlexMinRadius_dntr_", "E_FlexMinAngle_dntr_", "E_AutoSaveTime_dntr_", "E_UndoSteps_dntr_",
          "E_FavSlots_dntr_", "E_GridStep_dntr_"},
         settingsSection},
        {"Tools > Plan preferences", dialog("Tools1", "Preferences1"), {"E_TolDistance_dntr_", "E_TolAngle_dntr_"},
         settingsSection},
        {"View > Toolbox",
         [](T &t, const std::function<void(QWidget &)> &check) -> QWidget * {
             ChooseFromMenu(t.Item("View1")->menu(), t.Item("Toolbox1_dntr_"));
             auto *toolbox = t.Main->findChild<TForm_Toolbox *>();
             EXPECT_TRUE(toolbox && toolbox->isVisible());
             if (toolbox && toolbox->isVisible())
                 check(*toolbox);
             return toolbox;
         },
         {"E_X_dntr_", "E_Y_dntr_", "E_A_dntr_", "E_BB_A_dntr_", "E_BB_B_dntr_", "E_X2_dntr_", "E_Y2_dntr_",
          "E_X3_dntr_", "E_Y3_dntr_", "E_FL_dntr_", "E_FR_dntr_", "E_FA_dntr_", "E_dX_dntr_", "E_dY_dntr_",
          "E_H_dntr_"},
         // Each box belongs to one tool of the drop-down list.
         [](QWidget &window, const QString &name) {
             auto &toolbox = static_cast<TForm_Toolbox &>(window);
             auto *selector = toolbox.findChild<QComboBox *>(QStringLiteral("CB_ToolSelector_dntr_"));
             ASSERT_NE(selector, nullptr);
             for (int tool = 0; tool < selector->count(); ++tool)
                 if (toolbox.Panel(tool)->findChild<QLineEdit *>(name)) {
                     selector->setCurrentIndex(tool);
                     emit selector->activated(tool);
                     QApplication::processEvents();
                     return;
                 }
             FAIL() << "no tool has the box";
         }},
        // The print dialog's font of the header: its pop-up opens from the button beside the header.
        {"File > Print, the header's font",
         [dialog](T &t, const std::function<void(QWidget &)> &check) -> QWidget * {
             return dialog("File1", "Print1_dntr_")(t, [&](QWidget &print) {
                 auto *button = print.findChild<QToolButton *>(QStringLiteral("SB_HeaderSettings_dntr_"));
                 ASSERT_NE(button, nullptr);
                 bool shown = false;
                 QTimer wait;
                 wait.setInterval(0);
                 QObject::connect(&wait, &QTimer::timeout, &print, [&] {
                     auto *popup = print.findChild<QDialog *>(QStringLiteral("Form_HdrFtrSettings"));
                     if (!popup || !popup->isVisible())
                         return;
                     wait.stop();
                     shown = true;
                     check(*popup);
                     popup->reject();
                 });
                 wait.start();
                 button->click();
                 wait.stop();
                 EXPECT_TRUE(shown) << "the font pop-up did not open";
             });
         },
         {"E_FontSize_dntr_"}},
        // The text tool bar shows the size of a selected label.
        {"the text tool bar",
         [](T &t, const std::function<void(QWidget &)> &check) -> QWidget * {
             TRailway &plan = t.Main->Railway();
             plan.DeselectAll();
             auto label = std::make_unique<TFigText2D>(nullptr, 100, 300, QStringLiteral("Platform"),
                                                       LabelFontName(QStringLiteral("Arial")), 10);
             label->SetSelected(true);
             plan.AddFigure(std::move(label), true);
             plan.PushUndo();
             t.Main->PaintBox()->PlanChanged();
             t.Main->UpdateEditCommands();
             QApplication::processEvents();
             auto *bar = t.Main->findChild<TTextToolbar *>();
             EXPECT_TRUE(bar && bar->isVisible()) << "the text tool bar is not shown";
             if (bar && bar->isVisible())
                 check(*t.Main);
             return bar;
         },
         {"CB_FontSize"}},
        // The control-point boxes show a circle's handle once it is clicked.
        {"the control-point boxes",
         [](T &t, const std::function<void(QWidget &)> &check) -> QWidget * {
             t.ShowCtrlPointBoxes();
             check(*t.Main);
             return t.Main;
         },
         {"E_X_dntr_", "E_Y_dntr_"}},
    };
    Start();
    for (const TWindowRow &row : rows) {
        SCOPED_TRACE(row.Name);
        Select();
        const QWidget *opened = row.Open(*this, [&](QWidget &window) {
            for (const char *box : row.Boxes) {
                if (row.Before)
                    row.Before(window, QString::fromLatin1(box));
                SelectAllThenDigit(window, QString::fromLatin1(box));
            }
        });
        EXPECT_NE(opened, nullptr);
        if (HasFatalFailure())
            return;
    }
}

// Ctrl+V pastes into a number box what typing could give it, and nothing else: spaces and line ends that
// come with a copied number are left out, a text the box could not hold leaves the box as it was.
TEST_F(TNumberBoxesOnTheKeyboardTest, CtrlVPastesOnlyWhatTypingCouldGiveTheBox)
{
    struct TPasteRow {
        const char *Name;
        const char *Menu, *Item; ///< the dialog's menu item; none: the control-point boxes of the main window
        const char *Box;
        const char *Pasted;
        const char *After; ///< the box held "28", all selected
    } rows[] = {
        {"helix radius: a number with spaces and a line end", "Tools1", "Helix_dntr_", "E_Radius_dntr_", " 300\n", "300"},
        {"helix turns: a fraction", "Tools1", "Helix_dntr_", "E_Turns_dntr_", "1.5", "28"},
        {"helix height: a negative number", "Tools1", "Helix_dntr_", "E_Height_dntr_", "-12.5", "-12.5"},
        {"easement angle: a word", "Tools1", "Easement_dntr_", "E_Angle_dntr_", "abc", "28"},
        {"parallel route distance: a sign", "Tools1", "ParallelRoute_dntr_", "E_Dist_dntr_", "-5", "28"},
        {"parallel start point: a number", "Edit1", "ParallelStartPoint1_dntr_", "E_Dist_dntr_", "45.5", "45.5"},
        {"control point X: a word", nullptr, nullptr, "E_X_dntr_", "abc", "28"},
        {"control point Y: a negative number", nullptr, nullptr, "E_Y_dntr_", "-7.5", "-7.5"},
    };
    Start();
    for (const TPasteRow &row : rows) {
        SCOPED_TRACE(row.Name);
        Select();
        const auto paste = [&](QWidget &window) {
            auto *edit = window.findChild<QLineEdit *>(QString::fromLatin1(row.Box));
            ASSERT_NE(edit, nullptr);
            if (auto *track = window.findChild<QComboBox *>(QStringLiteral("CB_HelixTrack_dntr_")))
                track->setCurrentIndex(track->findText(QStringLiteral("Flexible track"), Qt::MatchStartsWith));
            ASSERT_TRUE(edit->isVisible() && edit->isEnabled());
            edit->setText(QStringLiteral("28"));
            QGuiApplication::clipboard()->setText(QString::fromLatin1(row.Pasted));
            Press(window, edit, Qt::ControlModifier | Qt::Key_A);
            Press(window, edit, Qt::ControlModifier | Qt::Key_V);
            EXPECT_EQ(edit->text().toStdString(), row.After);
        };
        if (row.Menu) {
            EXPECT_TRUE(InDialog(row.Menu, row.Item, [&](QDialog &dialog) { paste(dialog); }));
        } else {
            ShowCtrlPointBoxes();
            paste(*Main);
        }
        if (HasFatalFailure())
            return;
    }
}

/** A box with a limit, the value typed past it and what the message names. */
struct TLimitRow {
    const char *Name;
    const char *Item;    ///< the Tools menu's item
    const char *Box;
    const char *Typed;
    const char *Create;  ///< the button that builds
    bool Inches;
    QString Named;       ///< what the message names: the limit with its unit, or the dialog's own refusal
    std::function<void(QDialog &)> Before = {}; ///< the user's other entries
};

TEST_F(TNumberBoxesOnTheKeyboardTest, AValuePastItsLimitStaysTypedAndCreateRefusesItNamingTheLimit)
{
    const QString largest = Translate(QStringLiteral("$LargestAllowedValue")) + QLatin1Char(' ');
    const auto set = [](QDialog &dialog, const char *name, const char *text) {
        auto *edit = dialog.findChild<QLineEdit *>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromLatin1(text));
    };
    // The helix keeps its entries between showings: each row gives all of them, on flexible track (whose
    // radius is the user's) or the first curve.
    const auto helix = [&](bool flexible) {
        return [&set, flexible](QDialog &d) {
            auto *track = d.findChild<QComboBox *>(QStringLiteral("CB_HelixTrack_dntr_"));
            ASSERT_NE(track, nullptr);
            track->setCurrentIndex(flexible ? track->findText(QStringLiteral("Flexible track"), Qt::MatchStartsWith) : 0);
            set(d, "E_Turns_dntr_", "1");
            set(d, "E_Height_dntr_", "60");
        };
    };
    const TLimitRow rows[] = {
        {"helix turns", "Helix_dntr_", "E_Turns_dntr_", "1001", "B_Create_dntr_", false, largest + "1000", helix(false)},
        {"helix height", "Helix_dntr_", "E_Height_dntr_", "10000.5", "B_Create_dntr_", false, largest + "10000 mm",
         helix(false)},
        {"helix height in inches", "Helix_dntr_", "E_Height_dntr_", "393.71", "B_Create_dntr_", true,
         largest + "393.7 in", helix(false)},
        {"helix radius", "Helix_dntr_", "E_Radius_dntr_", "100001", "B_Create_dntr_", false, largest + "100000 mm",
         helix(true)},
        {"easement radius", "Easement_dntr_", "E_R1_dntr_", "100001", "B_Create", false, largest + "100000 mm",
         [&](QDialog &d) { set(d, "E_Angle_dntr_", "45"); }},
        {"easement angle", "Easement_dntr_", "E_Angle_dntr_", "91", "B_Create", false,
         Translate(QStringLiteral("$RangeForA")), [&](QDialog &d) { set(d, "E_R1_dntr_", "500"); }},
        {"parallel route distance", "ParallelRoute_dntr_", "E_Dist_dntr_", "100001", "B_OK_dntr_", false,
         largest + "100000 mm"},
    };
    TForm_Main &main = Start();
    TRailway &plan = main.Railway();
    for (const TLimitRow &row : rows) {
        SCOPED_TRACE(row.Name);
        Settings.UnitsMm = !row.Inches;
        ApplyUnitFactor();
        Select();
        const int32_t pieces = plan.RailCount();
        const int32_t undoTop = plan.UndoTop();
        Box.Shown.clear();
        const bool shown = InDialog("Tools1", row.Item, [&](QDialog &dialog) {
            if (row.Before)
                row.Before(dialog);
            auto *edit = dialog.findChild<QLineEdit *>(QString::fromLatin1(row.Box));
            auto *create = dialog.findChild<QPushButton *>(QString::fromLatin1(row.Create));
            ASSERT_TRUE(edit && create);
            Press(dialog, edit, Qt::ControlModifier | Qt::Key_A);
            for (const QChar c : QString::fromLatin1(row.Typed))
                Press(dialog, edit, QKeyCombination(c == QLatin1Char('.') ? Qt::Key_Period : Qt::Key(c.unicode())));
            EXPECT_EQ(edit->text().toStdString(), row.Typed) << "the typed value is changed";
            // The helix reads out no gradient for a value it would not build.
            if (auto *grade = dialog.findChild<QLabel *>(QStringLiteral("L_G_dntr_"))) {
                EXPECT_EQ(grade->text().toStdString(), "(?)") << "the gradient reads as if the value were taken";
            }
            QTest::mouseClick(create, Qt::LeftButton);
            QApplication::processEvents();
            ASSERT_EQ(Box.Shown.size(), 1u);
            EXPECT_TRUE(Box.Shown.front().Message.simplified().contains(row.Named)) << Box.Shown.front().Message.toStdString();
            EXPECT_TRUE(dialog.isVisible()) << "the dialog closed";
            EXPECT_EQ(dialog.focusWidget(), edit) << "the focus is not in the box of the value";
            EXPECT_EQ(edit->text().toStdString(), row.Typed);
            // The next key the user presses goes on in that box.
            Press(dialog, nullptr, QKeyCombination(Qt::Key_0));
            EXPECT_EQ(edit->text().toStdString(), std::string(row.Typed) + "0");
        });
        EXPECT_TRUE(shown);
        EXPECT_EQ(plan.RailCount(), pieces) << "pieces were laid";
        EXPECT_EQ(plan.UndoTop(), undoTop);
        if (HasFatalFailure())
            break;
    }
    Settings.UnitsMm = true;
    ApplyUnitFactor();
}

// The refusal in the program's own message box, answered with Return on the keyboard: the window manager
// gives the keys back to the dialog, whose box of the refused value has the focus, so the next key goes on
// in that box.
TEST_F(TNumberBoxesOnTheKeyboardTest, AfterTheRefusalBoxTheKeysGoOnInTheBoxOfTheValue)
{
    Start();
    struct TShownBoxes {
        IMessageBoxHandler *Scripted = MessageBoxHandler();
        TShownBoxes() { InstallQtMessageBox(); }
        ~TShownBoxes() { SetMessageBoxHandler(Scripted); }
    } shownBoxes;
    const bool shown = InDialog("Tools1", "Helix_dntr_", [&](QDialog &dialog) {
        auto *turns = dialog.findChild<QLineEdit *>(QStringLiteral("E_Turns_dntr_"));
        auto *height = dialog.findChild<QLineEdit *>(QStringLiteral("E_Height_dntr_"));
        auto *create = dialog.findChild<QPushButton *>(QStringLiteral("B_Create_dntr_"));
        ASSERT_TRUE(turns && height && create);
        turns->setText(QStringLiteral("1"));
        Press(dialog, height, Qt::ControlModifier | Qt::Key_A);
        for (const Qt::Key key : {Qt::Key_2, Qt::Key_0, Qt::Key_0, Qt::Key_0, Qt::Key_0})
            Press(dialog, height, QKeyCombination(key));
        ASSERT_EQ(height->text(), QStringLiteral("20000"));
        QString message;
        bool boxActive = false;
        QTimer answer;
        answer.setInterval(0);
        QObject::connect(&answer, &QTimer::timeout, &dialog, [&] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box || box == &dialog || !box->isVisible())
                return;
            answer.stop();
            for (const QLabel *label : box->findChildren<QLabel *>())
                message += label->text();
            // Return closes the box as it is pressed, so the key's release goes elsewhere: it is pressed
            // once the box has the keys, straight on the display this program has to itself.
            boxActive = QTest::qWaitFor([box] { return box->isActiveWindow(); }, 30000);
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
            // A box the key did not close is closed here, so that a failure ends the test.
            if (!QTest::qWaitFor([box] { return !box->isVisible(); }, 30000)) {
                ADD_FAILURE() << "Return did not close the box";
                box->close();
            }
        });
        answer.start();
        QTest::mouseClick(create, Qt::LeftButton);
        answer.stop();
        EXPECT_TRUE(boxActive) << "the box did not get the keys";
        EXPECT_TRUE(message.simplified().contains(Translate(QStringLiteral("$LargestAllowedValue")) + " 10000 mm"))
            << message.toStdString();
        ASSERT_TRUE(dialog.isVisible()) << "the dialog closed";
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isActiveWindow(); }, 30000))
            << "the window manager kept the keys from the dialog";
        EXPECT_EQ(QApplication::focusWidget(), height);
        // The keyboard's next key, pressed wherever the keys go now.
        EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("5")}), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return height->text() == QLatin1String("200005"); }, 30000))
            << height->text().toStdString();
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(Main->Railway().RailCount(), 1) << "a helix was laid";
}

} // namespace NumberBoxKeysTest
