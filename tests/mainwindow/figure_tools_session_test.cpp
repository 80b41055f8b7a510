// Tests of the figure tools on the program's own windows: the tool bar of the figures pseudo-library
// (its buttons, the menu and panels a drawing tool takes, the roof button), a rectangle drawn with the
// properties dialog filling in its values, the properties command on a selection whose values differ,
// and the accessory chooser with an exclusive option group; undo after each; the tool bar after a language
// switch. Pictures of both dialogs go
// to build/test-output/figures/.
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "session_fixture.h"
#include "test_language.h"
#include "editing/editor.h"
#include "figures/fig_polygon.h"
#include "figures/fig_rect.h"
#include "figures/fig_text.h"
#include "figures/fig_vcylinder.h"
#include "foundation/language_files.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "foundation/ui/derived_texts.h"
#include "foundation/ui/window_texts.h"
#include "layout/library_menu.h"
#include "layout/library_model.h"
#include "layout/plan_envelope.h"
#include "layout/plan_reader.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/accessories_window.h"
#include "mainwindow/ui/figure_properties_window.h"
#include "mainwindow/ui/figure_toolbar_wiring.h"
#include "mainwindow/ui/inplace_text_box.h"
#include "mainwindow/ui/layers_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/roof_chooser_window.h"
#include "tests/test_support.h"
#include "track/straight_rail.h"

namespace FigureToolsSessionTest {

using namespace CommandsTest;

// The event is sent, not posted, so the widget's handler has finished when this returns, including
// a modal dialog it may have run. No other pending events are processed here; callers that need
// them run processEvents themselves.
void Mouse(QWidget *widget, QEvent::Type type, int x, int y, Qt::MouseButton button = Qt::NoButton)
{
    const QPointF at(x, y);
    // Only a press reports its button as held. Moves and releases carry an empty button set, so a
    // move in the middle of a drag looks the same as a free one, and the receiver has to remember
    // the press.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

/** Runs `step` on the modal dialog once it shows (the test's side of exec()). */
template <class TDialog> void WhenShown(const char *name, std::function<void(TDialog &)> step)
{
    // A zero timer fires in the next event loop that runs, which is meant to be the dialog's own.
    // So this must be called before the action that opens the dialog, with no processEvents in
    // between, or the lambda would run while no dialog shows. Name and step are captured by value
    // because this function has returned by then.
    QTimer::singleShot(0, [name, step] {
        auto *dialog = qobject_cast<TDialog *>(FindComponentByPath(QString::fromLatin1(name)));
        // ASSERT macros leave just the function they stand in, here the lambda, so the step is not
        // run on a null or hidden dialog while the calling test goes on.
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        step(*dialog);
    });
}

// Shared start for the tests below. A test calls StartWithDialogs, or StartProgram when it needs
// neither dialog, then ShowFigures if it works with the tool buttons.
class TFigureToolsSessionTest : public TProgramSessionTest {
protected:
    // Owns the dialogs that StartWithDialogs creates. The tests reach them by name through
    // WhenShown and never hold them directly.
    std::vector<std::unique_ptr<QWidget>> Dialogs;

    void TearDown() override
    {
        // The dialogs are destroyed before the base class ends the session. Left to the member's
        // destructor they would outlive TearDown, since members go only when the whole test object
        // does.
        Dialogs.clear();
        TProgramSessionTest::TearDown();
    }
    /** Starts the program with the figure properties dialog and the accessory chooser made as the start-up
     *  makes them. */
    TForm_Main &StartWithDialogs()
    {
        // The later tests press and drag at fixed pixels such as (300, 300) or (530, 251), so the
        // window needs a known and sufficient size.
        TForm_Main &main = StartProgram(QSize(1280, 900));
        // The start-up list is filtered by name and the rest of it is ignored, so these dialogs
        // come from the same Create functions as the program's own.
        for (const TStartupWindowDef &def : DefaultStartupWindows())
            if (def.Name == QLatin1String("Form_Properties") || def.Name == QLatin1String("Form_Accessories"))
                Dialogs.push_back(def.Create());
        // Fails here, with a clear count, when a definition is renamed or dropped, instead of
        // later inside a WhenShown step that finds no dialog.
        EXPECT_EQ(Dialogs.size(), 2u);
        return main;
    }
    TFigureToolbarWiring *Toolbar(TForm_Main &main)
    {
        // Null when the window has no such child. ShowFigures turns that into an empty list.
        return main.findChild<TFigureToolbarWiring *>(QStringLiteral("FigureToolbarWiring"));
    }
    /** Shows the figures pseudo-library and returns its seven buttons. */
    std::vector<QToolButton *> ShowFigures(TForm_Main &main)
    {
        // An index of -1 means that no library is current. The first one is taken then, so the
        // figures are never shown on top of an index of -1.
        if (TrackLibraries().CurrentLibrary == -1)
            TrackLibraries().CurrentLibrary = 0;
        // Processing the events afterwards lets pending layout and show events run, so positions
        // and visibility can be read as soon as the buttons are returned.
        TrackLibraries().ShowFiguresTab();
        QApplication::processEvents();
        // Without the wiring the result is empty, and the callers' check for seven buttons stops
        // the test before an index is used.
        return Toolbar(main) ? Toolbar(main)->ToolButtons() : std::vector<QToolButton *>{};
    }
};

TEST_F(TFigureToolsSessionTest, TheToolBarChoosesToolsAndTakesTheMenuWhileDrawing)
{
    // Follows one user session from start to end, so the order matters: the roof part needs the
    // rectangle drawn before it, and the closing undo needs that rectangle to be the newest step.
    TForm_Main &main = StartWithDialogs();
    // With millimetres chosen, numbers typed into the dialog equal the stored ones: 12 typed is 12
    // read back. ApplyUnitFactor has to follow a change of the setting for it to take effect.
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    // These pointers are kept to the end of the test and compared with a fresh list there, which
    // shows that the buttons were not rebuilt meanwhile.
    const std::vector<QToolButton *> buttons = ShowFigures(main);
    ASSERT_EQ(buttons.size(), 7u);
    const int h = buttons[0]->height();
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(buttons[i], nullptr);
        // The buttons stand in one column without gaps, starting one pixel down: with a height of
        // 25, button 0 is at 1, button 1 at 26 and button 2 at 51.
        EXPECT_EQ(buttons[i]->y(), int(i) * h + 1);
        EXPECT_FALSE(buttons[i]->text().isEmpty());
    }
    EXPECT_TRUE(buttons[0]->isChecked()) << "the cursor is chosen at once";
    EXPECT_FALSE(buttons[6]->isCheckable()) << "the roof button is in no radio group";
    EXPECT_TRUE(KavroTest::OutputDir(QStringLiteral("figures")).size() > 0);
    EXPECT_TRUE(main.LibraryPanel()->grab().save(KavroTest::OutputDir(QStringLiteral("figures")) +
                                                 QStringLiteral("/figure_toolbar.png")));

    // The save button stands for the whole top tool bar: it is disabled while a drawing tool is
    // active and enabled once the tool ends.
    QWidget *top = main.findChild<QWidget *>(QStringLiteral("SB_Save"));
    ASSERT_NE(top, nullptr);
    buttons[1]->click();
    // The position of a button in the list is also its tool number, so button 1 gives tool 1, the
    // rectangle.
    EXPECT_EQ(main.PlanEditor().FigureTool(), 1);
    EXPECT_TRUE(buttons[1]->isChecked());
    EXPECT_FALSE(top->isEnabled());
    EXPECT_FALSE(main.Action(QStringLiteral("Edit1"))->isVisible()) << "only the cancel text is left";
    // The status text opens with the tool's translated name and a colon. The hint after them is
    // left open here; the language test checks the full text.
    EXPECT_TRUE(main.StatusText(-1).startsWith(Translate(QStringLiteral("$Rectangle")) + QStringLiteral(": ")));

    // The rectangle drawn with the mouse: the properties dialog fills in its values, one undo step.
    TRailway &plan = main.Railway();
    // Brings the view to its starting position and zoom before fixed pixels are used for drawing.
    main.ResetView();
    // Taken before the drag, so the later comparison counts both the new figure and the values
    // from its dialog.
    const int32_t undoTop = plan.UndoTop();
    // Queued before the mouse events because the dialog opens during them and blocks until it is
    // closed. The OK click at the end of the step is what lets the drag's handler return.
    WhenShown<TForm_Properties>("Form_Properties", [](TForm_Properties &dialog) {
        auto *elevation = dialog.findChild<QLineEdit *>(QStringLiteral("E_BaseHeight_dntr_"));
        auto *height = dialog.findChild<QLineEdit *>(QStringLiteral("E_Height_dntr_"));
        EXPECT_EQ(elevation->text(), QStringLiteral("0"));
        EXPECT_EQ(height->text(), QStringLiteral("0"));
        elevation->setText(QStringLiteral("12"));
        height->setText(QStringLiteral("30"));
        // The terrain's two sub-options can be changed only while the terrain box is ticked.
        auto *grounded = dialog.findChild<QCheckBox *>(QStringLiteral("CB_Grounded"));
        auto *inside = dialog.findChild<QCheckBox *>(QStringLiteral("CB_GndInside"));
        auto *shape = dialog.findChild<QCheckBox *>(QStringLiteral("CB_GndCalcTerrain"));
        // The negated OR demands that both boxes are disabled; the AND after the next click
        // demands that both are enabled.
        EXPECT_FALSE(inside->isEnabled() || shape->isEnabled());
        grounded->click();
        EXPECT_TRUE(inside->isEnabled() && shape->isEnabled());
        grounded->click();
        EXPECT_FALSE(inside->isEnabled() || shape->isEnabled());
        // The third click leaves the terrain box ticked after the on and off round, which is why
        // the finished figure is expected to be grounded.
        grounded->click();
        dialog.findChild<QPushButton *>(QStringLiteral("B_OK"))->click();
    });
    TPlanViewWidget *view = main.PaintBox();
    Mouse(view, QEvent::MouseButtonPress, 100, 100, Qt::LeftButton);
    Mouse(view, QEvent::MouseMove, 300, 200);
    Mouse(view, QEvent::MouseButtonRelease, 300, 200, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(plan.FigureCount(), 1);
    // A reference into the plan, used only while the figure exists; the undo at the end of the
    // test removes that figure.
    const TFigure &box = plan.ReadFigure(0);
    EXPECT_DOUBLE_EQ(box.GetElevation(), 12);
    EXPECT_DOUBLE_EQ(box.GetHeight(), 30);
    EXPECT_TRUE(box.Grounded);
    EXPECT_EQ(plan.UndoTop(), undoTop + 1) << "the new figure and its values are one step";
    EXPECT_EQ(main.PlanEditor().FigureTool(), 0) << "the cursor after the figure";
    EXPECT_TRUE(buttons[0]->isChecked());

    // The tool is already back at the cursor. The click confirms that choosing the cursor again
    // leaves the tool bar, the menu and the empty status text in their normal state.
    buttons[0]->click();
    EXPECT_TRUE(top->isEnabled());
    EXPECT_TRUE(main.Action(QStringLiteral("Edit1"))->isVisible());
    EXPECT_EQ(main.StatusText(-1), QString());

    // The roof needs one plain box selected: first none, then the box.
    buttons[6]->click();
    // Box records the messages the program shows, so a message box needs no user here. With
    // nothing selected the roof button has to answer with the message and open no chooser.
    ASSERT_FALSE(Box.Shown.empty());
    EXPECT_EQ(Box.LastMessage(), Translate(QStringLiteral("$RectangleFigNeeded")));
    // The roof button is a command and not a tool, so pressing it must not take the check mark
    // away from the cursor.
    EXPECT_TRUE(buttons[0]->isChecked());
    // Selecting straight in the plan meets the condition of one plain box, so the same button now
    // takes the other path.
    plan.SetFigureSelected(0, true);
    buttons[6]->click();
    // The chooser is still visible after the click has returned, so it is not modal and needs no
    // WhenShown. It is hidden by hand before the test goes on.
    TForm_Roof &roof = main.findChild<TCommandWiring *>(QStringLiteral("CommandWiring"))->RoofChooser();
    EXPECT_TRUE(roof.isVisible());
    roof.hide();

    // Showing the figures a second time rebuilds nothing; the description follows the selection.
    TrackLibraries().ShowFiguresTab();
    // Vectors of pointers compare by address, so this holds only if the very same button objects
    // are still in use.
    EXPECT_EQ(Toolbar(main)->ToolButtons(), buttons);
    EXPECT_EQ(FigureInfoText(main, 0), FigureInfoText(main, 0));
    EXPECT_TRUE(FigureInfoText(main, 0).startsWith(Translate(QStringLiteral("$Rectangle")) + QStringLiteral(" (A=")))
        << FigureInfoText(main, 0).toStdString();

    // One undo removes the rectangle, so neither the selection nor the roof button's message and
    // chooser left a step above it.
    ASSERT_TRUE(plan.Undo());
    EXPECT_EQ(plan.FigureCount(), 0);
}

TEST_F(TFigureToolsSessionTest, ThePropertiesCommandEditsTheSelectionAsOneStep)
{
    TForm_Main &main = StartWithDialogs();
    // Inches: the boxes show and take inches.
    Settings.UnitsMm = false;
    // In this test the plan still stores millimetres while the dialog shows inches, so values are
    // converted in both directions: 25.4 shows as 1, and 5 typed becomes 127.
    ApplyUnitFactor();
    TRailway &plan = main.Railway();
    // The two boxes share the height 25.4 but differ in elevation, 0 against 10, and below in the
    // terrain flag. That gives the dialog one common value, one blank box and one grayed check
    // box.
    const int32_t a = plan.AddFigure(std::make_unique<TFigRect>(100, 100, 0, clRed, 0, 100, 50, 25.4), true);
    const int32_t b = plan.AddFigure(std::make_unique<TFigRect>(300, 100, 10, clRed, 0, 100, 50, 25.4), true);
    plan.GetFigure(b)->SetGrounded(true);
    plan.SetFigureSelected(a, true);
    plan.SetFigureSelected(b, true);
    // Closes the setup into a step of its own. Without it the undo at the end could not return to
    // the elevations 0 and 10.
    plan.PushUndo();
    // The selection was made in the plan and not through the window, so the commands have to be
    // refreshed before their enabled state means anything.
    main.UpdateEditCommands();
    const int32_t undoTop = plan.UndoTop();
    QAction *command = main.Action(QStringLiteral("Properties1_dntr_"));
    ASSERT_TRUE(command->isEnabled());

    WhenShown<TForm_Properties>("Form_Properties", [](TForm_Properties &dialog) {
        auto *elevation = dialog.findChild<QLineEdit *>(QStringLiteral("E_BaseHeight_dntr_"));
        EXPECT_EQ(elevation->text(), QString()) << "0 and 10 differ";
        // Both figures are 25.4 high, and 25.4 / 25.4 = 1, so the shared value is shown in inches.
        EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("E_Height_dntr_"))->text(), QStringLiteral("1"));
        // One figure is grounded and the other is not, which the box shows as its third state. It
        // is left untouched, and the checks after OK rely on that.
        EXPECT_EQ(dialog.findChild<QCheckBox *>(QStringLiteral("CB_Grounded"))->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("L_Unit1_dntr_"))->text(), QStringLiteral("\""));
        // Typing into the transparency box: 150 becomes 100, a letter is refused.
        auto *transparency = dialog.findChild<QLineEdit *>(QStringLiteral("E_3DTransparency_dntr_"));
        transparency->setText(QStringLiteral("150"));
        // The limit acts on the text itself, as soon as it is set, and does not wait for OK.
        EXPECT_EQ(transparency->text(), QStringLiteral("100"));
        transparency->setText(QStringLiteral("40"));
        EXPECT_TRUE(dialog.grab().save(KavroTest::OutputDir(QStringLiteral("figures")) +
                                       QStringLiteral("/figure_properties.png")));
        // An unreadable number makes OK report it and stay open, so the step can correct the text
        // and press OK a second time within the same exec.
        elevation->setText(QStringLiteral("x"));
        dialog.findChild<QPushButton *>(QStringLiteral("B_OK"))->click();
        EXPECT_TRUE(dialog.isVisible()) << "an invalid number keeps the dialog open";
        elevation->setText(QStringLiteral("5"));
        dialog.findChild<QPushButton *>(QStringLiteral("B_OK"))->click();
    });
    // Blocks until the queued step has closed the dialog, so the results can be read on the next
    // lines.
    command->trigger();
    ASSERT_FALSE(Box.Shown.empty()) << "the invalid number was reported";
    EXPECT_EQ(plan.UndoTop(), undoTop + 1) << "one undo step";
    // 5 x 25.4 = 127. The comparison is made in float precision, which allows for rounding in the
    // conversion.
    EXPECT_FLOAT_EQ(float(plan.ReadFigure(a).GetElevation()), 127) << "5 inches";
    EXPECT_FLOAT_EQ(float(plan.ReadFigure(b).GetElevation()), 127);
    EXPECT_EQ(plan.ReadFigure(a).Transparency, 40);
    EXPECT_FALSE(plan.ReadFigure(a).Grounded) << "the grayed box keeps each figure's own";
    EXPECT_TRUE(plan.ReadFigure(b).Grounded);

    // Cancel changes nothing and records nothing.
    WhenShown<TForm_Properties>("Form_Properties", [](TForm_Properties &dialog) {
        // 99 is a valid number, so it is the Cancel button alone that keeps it out of the plan.
        dialog.findChild<QLineEdit *>(QStringLiteral("E_BaseHeight_dntr_"))->setText(QStringLiteral("99"));
        dialog.findChild<QPushButton *>(QStringLiteral("B_Cancel"))->click();
    });
    command->trigger();
    EXPECT_EQ(plan.UndoTop(), undoTop + 1);
    EXPECT_FLOAT_EQ(float(plan.ReadFigure(a).GetElevation()), 127);

    // A single undo gives each figure its own elevation back, although the dialog had set both to
    // the same value.
    ASSERT_TRUE(plan.Undo());
    EXPECT_DOUBLE_EQ(plan.ReadFigure(a).GetElevation(), 0);
    EXPECT_DOUBLE_EQ(plan.ReadFigure(b).GetElevation(), 10);
}

TEST_F(TFigureToolsSessionTest, TheAccessoryChooserSwitchesGroupsAsOneStep)
{
    TForm_Main &main = StartWithDialogs();
    TRailway &plan = main.Railway();
    // Builds a group of one accessory. All three share option group 1, so they differ only in
    // name, in being enabled and in being exclusive.
    const auto group = [](const char *name, bool enabled, bool exclusive) {
        TRailAccessory r0;
        r0.Name = QString::fromLatin1(name);
        r0.Fixed = 0;
        r0.Enabled = enabled;
        r0.Exclusive = exclusive;
        r0.OptionGroup = 1;
        return TRailAccessories{r0};
    };
    TRailMetrics metrics;
    metrics.Scale = 87;
    auto piece = std::make_unique<TStraightRail>(QStringLiteral("Signal track"), QStringLiteral("1"), metrics,
                                                 TJunctionPoint{}, 100.0, false);
    // The piece starts as on, off, on. The first two are exclusive and the marker board is not, so
    // the test covers both kinds being switched off by an exclusive one.
    piece->Accessories = {group("Home signal", true, true), group("Distant signal", false, true),
                          group("Marker board", true, false)};
    const int32_t index = plan.AddRail(std::move(piece));
    plan.SetCurrentFreePointIndex(-1);
    plan.SetRailSelected(index, true);
    // Makes the added and selected rail the step to return to, so that the undo below takes back
    // the accessory change and not the rail.
    plan.PushUndo();
    main.UpdateEditCommands();
    QAction *command = main.Action(QStringLiteral("EditAccessories"));
    ASSERT_TRUE(command->isEnabled());
    const int32_t undoTop = plan.UndoTop();

    WhenShown<TForm_Accessories>("Form_Accessories", [](TForm_Accessories &dialog) {
        QListWidget *list = dialog.List();
        // The list has one row per accessory group, in the order of the piece, so row 1 is the
        // distant signal.
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(dialog.windowTitle(), Translate(QStringLiteral("$Accessories")));
        // Checking row 1 turns on, off, on into off, on, off. The marker board goes out too,
        // though it is not exclusive itself: it is enough that the checked item is.
        list->item(1)->setCheckState(Qt::Checked);
        EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked) << "the exclusive item unchecks its option group";
        EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked);
        EXPECT_TRUE(dialog.grab().save(KavroTest::OutputDir(QStringLiteral("figures")) +
                                       QStringLiteral("/accessory_chooser.png")));
        dialog.findChild<QPushButton *>(QStringLiteral("B_OK"))->click();
    });
    command->trigger();
    EXPECT_EQ(plan.UndoTop(), undoTop + 1);
    const TRail &edited = plan.ReadRail(index);
    // Confirms that the states shown in the list reached the plan's own rail after OK, group by
    // group.
    EXPECT_EQ(edited.GetAccessoryGroup(0)[0].Enabled, 0);
    EXPECT_EQ(edited.GetAccessoryGroup(1)[0].Enabled, 1);
    EXPECT_EQ(edited.GetAccessoryGroup(2)[0].Enabled, 0);

    // One undo puts back both changes, the signal switched off and the one switched on.
    ASSERT_TRUE(plan.Undo());
    EXPECT_EQ(plan.ReadRail(index).GetAccessoryGroup(0)[0].Enabled, 1);
    EXPECT_EQ(plan.ReadRail(index).GetAccessoryGroup(1)[0].Enabled, 0);
}

// A language switch builds the figure tool bar again: its captions, hints and the hint a drawing tool
// writes into the status bar follow the new language, as every other control does.
TEST_F(TFigureToolsSessionTest, TheToolBarFollowsALanguageSwitch)
{
    TForm_Main &main = StartWithDialogs();
    // The tool bar has to exist before the switch, since the test is about an existing bar being
    // replaced.
    ASSERT_EQ(ShowFigures(main).size(), 7u);
    // A language of the test's own beside the shipped base file: German names for the tools.
    MainWindowTestLanguage::TTestLanguage language(
        PathOf(QStringLiteral("Langdata")) + QLatin1Char('/'),
        {{"$Cursor", "Zeiger"}, {"$Rectangle", "Rechteck"}, {"$Polygon", "Vieleck"}, {"$Circle", "Kreis"},
         {"$HCylinder", "Liegender Zylinder"}, {"$Ramp", "Rampe"}, {"$Roof", "Dach"},
         {"$RectangleCreationInfo", "ziehen Sie die Ecken auf"}});
    // The test depends on its language file having been written; the index check below then shows
    // that the program lists the language.
    ASSERT_TRUE(language.Written);
    const int32_t index = language.Index;
    ASSERT_GE(index, 0);
    // The current language is set first, then SwitchLanguage applies it to the open windows. Its
    // result is kept and checked only after the language has been restored.
    CurrentLanguage = index;
    const bool switched = SwitchLanguage(index);
    QApplication::processEvents();
    // Asked for again after the switch because the bar is built anew; pointers taken before it
    // must not be used.
    const std::vector<QToolButton *> buttons = Toolbar(main)->ToolButtons();
    QStringList captions;
    QStringList hints;
    // Captions and hints are copied out now and compared later, as the buttons have these texts
    // only while the test language is active.
    for (QToolButton *button : buttons) {
        captions << button->text();
        hints << button->toolTip();
    }
    buttons.at(1)->click();
    const QString status = main.StatusText(-1);
    // Ends the drawing tool before the language is restored, so that the window is not left with
    // its menu and tool bar taken.
    Toolbar(main)->FigureToolButtonClick(0);

    // Restored before the first assertion that follows the switch. An ASSERT returns at once, and
    // a failure placed earlier would leave the test language active.
    language.Restore();
    ASSERT_TRUE(switched);
    const QStringList expected = {QStringLiteral("Zeiger"), QStringLiteral("Rechteck"), QStringLiteral("Vieleck"),
                                  QStringLiteral("Kreis"), QStringLiteral("Liegender Zylinder"),
                                  QStringLiteral("Rampe"), QStringLiteral("Dach")};
    EXPECT_EQ(captions, expected);
    // The hint of a tool is the same text as its caption.
    EXPECT_EQ(hints, expected);
    // The status text is put together from two entries, the tool name and its creation hint, with
    // a colon between them. Both have to come from the new language.
    EXPECT_EQ(status, QStringLiteral("Rechteck: ziehen Sie die Ecken auf"));
}

// File > New and File > Open leave the library panel showing what it showed, with only the marks of the
// used parts gone: the figure tools stay under "Figures", and choosing "Figures" again keeps them; a track
// library keeps its buttons, the used part's no longer marked.
TEST_F(TFigureToolsSessionTest, TheLibraryPanelKeepsItsButtonsThroughFileNewAndOpen)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    TLibraryPanel *panel = main.LibraryPanel();
    ASSERT_NE(panel, nullptr);
    // The used mark exists only with this setting on. With it off, the check that the clicked
    // button is marked would fail for the wrong reason.
    ASSERT_TRUE(Settings.HighlightTPButtons);
    // An empty plan to open.
    SavePlanAs(main, QStringLiteral("empty.plan"));
    ASSERT_TRUE(QFileInfo::exists(PathOf(QStringLiteral("empty.plan"))));

    const auto visibleButtons = [panel] {
        int visible = 0;
        // findChildren also returns hidden buttons at any depth, so a plain count could include
        // buttons the user cannot see. Only the visible ones are added up.
        for (const QToolButton *button : panel->PaletteArea()->findChildren<QToolButton *>())
            visible += button->isVisible() ? 1 : 0;
        return visible;
    };
    // A used part's picture keeps its background: the corner pixel the mask would clear stays.
    const auto marked = [](const QToolButton *button) {
        // The picture is asked for at ratio 1.0 so that its size in pixels does not depend on the
        // screen. The lower left pixel is then read: opaque means marked, alpha 0 means unmarked.
        const QImage picture = button->icon().pixmap(button->iconSize(), 1.0).toImage();
        return !picture.isNull() && qAlpha(picture.pixel(0, picture.height() - 1)) != 0;
    };
    // Chooses the figures the way a user does, through the button and its menu. The entry is found
    // by its tag, so the language of its caption does not matter.
    const auto chooseFigures = [panel] {
        QAction *figures = nullptr;
        for (QAction *item : panel->LibrariesMenu()->actions())
            if (item->property("Tag").toInt() == FiguresPseudoLibrary)
                figures = item;
        ASSERT_NE(figures, nullptr);
        QTest::mouseClick(panel->LibrariesButton(), Qt::LeftButton);
        ChooseFromMenu(panel->LibrariesMenu(), figures);
    };
    const QString figuresCaption = Translate(QStringLiteral("$Figures"));

    // One way of emptying the plan combined with one state of the panel; the four cases below are
    // all the combinations.
    struct Case {
        const char *What;
        bool Figures; ///< the panel shows the figure tools, else the H0 library
        bool Open;    ///< File > Open, else File > New
    };
    const Case cases[] = {
        {"figures, File > New", true, false},
        {"figures, File > Open", true, true},
        {"track library, File > New", false, false},
        {"track library, File > Open", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // Every case begins by choosing the track library, which also replaces the figure tools
        // that an earlier case left in the panel.
        SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
        QToolButton *straight = PaletteButton(main, QStringLiteral("Straight"));
        ASSERT_NE(straight, nullptr);
        // A click on a palette button lays that part. A count of exactly 1 also shows that the
        // previous case left the plan empty.
        QTest::mouseClick(straight, Qt::LeftButton);
        ASSERT_EQ(main.Railway().RailCount(), 1);
        EXPECT_TRUE(marked(straight));
        // Caption and number of buttons are read from the running panel, so the comparison after
        // New or Open does not depend on what the library file contains.
        const QString libraryCaption = panel->NameLabel()->text();
        const int libraryButtons = visibleButtons();
        if (c.Figures) {
            chooseFigures();
            ASSERT_EQ(visibleButtons(), 7);
            ASSERT_EQ(panel->NameLabel()->text(), figuresCaption);
        }

        // The rail just laid makes the plan a changed one. The answer is prepared beforehand
        // because the question comes up inside the menu command.
        Box.Answer(mrNo); // the plan's changes are not saved
        if (c.Open) {
            // Supplies the name the file dialog would return, so Open needs no user.
            Host.OpenNames.push_back(PathOf(QStringLiteral("empty.plan")));
            ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("Open1")));
        } else {
            ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("New1")));
        }
        // Both ways must end with an empty plan; otherwise the used mark could rightly still be
        // there.
        ASSERT_EQ(main.Railway().RailCount(), 0);

        if (c.Figures) {
            EXPECT_EQ(panel->NameLabel()->text(), figuresCaption);
            EXPECT_EQ(visibleButtons(), 7);
            EXPECT_EQ(Toolbar(main)->ToolButtons().size(), 7u);
            chooseFigures();
            EXPECT_EQ(visibleButtons(), 7) << "chosen again";
        } else {
            EXPECT_EQ(panel->NameLabel()->text(), libraryCaption);
            EXPECT_EQ(visibleButtons(), libraryButtons);
            // The address has to be unchanged. This also stops the test before the old pointer is
            // used for the mark if the palette had been rebuilt.
            ASSERT_EQ(PaletteButton(main, QStringLiteral("Straight")), straight) << "the same buttons";
            EXPECT_FALSE(marked(straight)) << "the used mark is gone";
        }
    }
}

/** Sends one key to the plan view as the keyboard does. */
void Key(QWidget *widget, int key)
{
    // Press and release go straight to the given widget, so the key arrives whether or not the
    // widget has the keyboard focus.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    QApplication::processEvents();
}

/** A left or right click at a pixel of the plan view, the pointer moved there first. */
void ClickAt(QWidget *widget, int x, int y, Qt::MouseButton button = Qt::LeftButton)
{
    // Each click ends by processing events, and that would also fire a waiting WhenShown timer. So
    // a dialog step must not be queued ahead of a ClickAt that does not itself open the dialog.
    Mouse(widget, QEvent::MouseMove, x, y);
    Mouse(widget, QEvent::MouseButtonPress, x, y, button);
    Mouse(widget, QEvent::MouseButtonRelease, x, y, button);
    QApplication::processEvents();
}

// However a drawing tool ends, the window is whole again: the tool bar, the menu without its cancel
// item, and the tool windows the user had open (and only those).
TEST_F(TFigureToolsSessionTest, EveryWayAFigureToolEndsGivesTheWindowBack)
{
    TForm_Main &main = StartWithDialogs();
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    const std::vector<QToolButton *> buttons = ShowFigures(main);
    ASSERT_EQ(buttons.size(), 7u);
    TPlanViewWidget *view = main.PaintBox();
    TForm_Layers &layers = main.findChild<TCommandWiring *>(QStringLiteral("CommandWiring"))->LayersWindow();
    QWidget *save = main.findChild<QWidget *>(QStringLiteral("SB_Save"));
    QAction *cancel = main.findChild<QAction *>(QStringLiteral("MsgMenuItem_dntr_"));
    // This only queues the OK click. It has to be called directly before the mouse events that
    // open the dialog, with no event processing between.
    const auto okInProperties = [] {
        WhenShown<TForm_Properties>("Form_Properties", [](TForm_Properties &dialog) {
            dialog.findChild<QPushButton *>(QStringLiteral("B_OK"))->click();
        });
    };
    struct Case {
        const char *name;
        // Used both as the tool and as the index of its button.
        uint8_t tool;
        std::function<void()> end;
        // Figures the plan gains in one run: 0 for the ways that give up, 1 for those that finish
        // a figure.
        int figuresAdded;
    };
    const Case cases[] = {
        {"Esc before drawing", 1, [&] { Key(view, Qt::Key_Escape); }, 0},
        {"Esc during a polygon", 2,
         [&] {
             ClickAt(view, 100, 100);
             // Two corners are set but the outline is not closed, so Esc has an unfinished shape
             // to throw away and the plan must gain nothing.
             ClickAt(view, 300, 100);
             Key(view, Qt::Key_Escape);
         },
         0},
        {"a box drawn, OK in its properties", 1,
         [&] {
             // Can come first here, because Mouse processes no events and so the timer cannot fire
             // before the drag opens the dialog.
             okInProperties();
             Mouse(view, QEvent::MouseButtonPress, 100, 100, Qt::LeftButton);
             Mouse(view, QEvent::MouseMove, 300, 200);
             Mouse(view, QEvent::MouseButtonRelease, 300, 200, Qt::LeftButton);
             QApplication::processEvents();
         },
         1},
        {"a polygon of four corners closed by a right click, OK in its properties", 2,
         [&] {
             ClickAt(view, 100, 100);
             ClickAt(view, 300, 100);
             ClickAt(view, 300, 300);
             Mouse(view, QEvent::MouseMove, 100, 300);
             // Placed after the three clicks, since each of them processes events and would fire
             // the timer before there is a dialog.
             okInProperties();
             // The right press sets the last corner and closes the shape: three left clicks and
             // this one make four corners.
             Mouse(view, QEvent::MouseButtonPress, 100, 300, Qt::RightButton);
             Mouse(view, QEvent::MouseButtonRelease, 100, 300, Qt::RightButton);
             QApplication::processEvents();
         },
         1},
        {"the cursor button", 5, [&] { buttons[0]->click(); }, 0},
    };
    // Five endings with the layers window closed and then open give ten runs in the same session,
    // so each run also starts from what the previous one left behind.
    for (const bool layersOpen : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (layersOpen ? ", layers window open" : ", layers window closed"));
            // The command toggles the window, so it is triggered only when the state differs from
            // the one wanted.
            if (layers.isVisible() != layersOpen)
                main.Action(QStringLiteral("Layers1_dntr_"))->trigger();
            ASSERT_EQ(layers.isVisible(), layersOpen);
            // Counted anew for each run because finished figures stay in the plan: every pass over
            // the cases adds two.
            const int32_t figures = main.Railway().FigureCount();
            buttons[c.tool]->click();
            ASSERT_FALSE(save->isEnabled()) << "the tool takes the tool bar";
            // The tool windows are hidden while a tool draws, whatever their state was before. The
            // check after the ending then tells a window brought back from one that was never
            // open.
            EXPECT_FALSE(layers.isVisible());
            c.end();
            EXPECT_EQ(main.Railway().FigureCount(), figures + c.figuresAdded);
            // Paints at once, so that the state left by the tool is also drawn before it is
            // judged.
            view->repaint();
            EXPECT_TRUE(buttons[0]->isChecked()) << "the cursor is the tool again";
            EXPECT_TRUE(save->isEnabled()) << "the tool bar is back";
            EXPECT_TRUE(main.Action(QStringLiteral("Edit1"))->isVisible()) << "the menu is back";
            // Looked up again in every run rather than trusted from before, in case the menu item
            // was made anew.
            ASSERT_NE(cancel = main.findChild<QAction *>(QStringLiteral("MsgMenuItem_dntr_")), nullptr);
            // An item counts as left over only when it is visible and has a text, so a visible
            // item with an empty text passes.
            EXPECT_FALSE(cancel->isVisible() && !cancel->text().isEmpty()) << "no cancel item is left";
            EXPECT_EQ(layers.isVisible(), layersOpen) << "the layers window as the user left it";
            EXPECT_EQ(main.StatusText(-1), QString()) << "the tool's hint is gone";
        }
    }
    view->grab().save(KavroTest::OutputDir(QStringLiteral("figures")) + QStringLiteral("/tools_ended.png"));
}

// The lying cylinder's rubber shape: while the drag lasts its dotted middle line shows inside the
// rectangle; a move back to the press point erases both, the release puts the figure in their place, and
// once the figure is undone the plan looks as before the drag.
TEST_F(TFigureToolsSessionTest, TheLyingCylindersDragShowsItsDottedMiddleLine)
{
    TForm_Main &main = StartWithDialogs();
    const std::vector<QToolButton *> buttons = ShowFigures(main);
    ASSERT_EQ(buttons.size(), 7u);
    TPlanViewWidget *view = main.PaintBox();
    // Converting to RGB32 drops the alpha channel, so comparing two pictures compares nothing but
    // the visible colours.
    const auto picture = [view] { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    // The middle of 100 and 201 is 150.5, drawn at 150 (halves to even).
    const QPoint press(100, 100), corner(300, 201);
    const int middle = 150;
    // Pixels that differ along a row between the rectangle's sides, the pixels beside them left out.
    const auto changedAlong = [&](const QImage &now, const QImage &then, int y) {
        int changed = 0;
        // Runs from 102 to 298 for the sides at 100 and 300, which keeps the vertical sides out of
        // the count.
        for (int x = press.x() + 2; x < corner.x() - 1; ++x)
            changed += now.pixel(x, y) != then.pixel(x, y);
        return changed;
    };
    // The number of pixels that loop visits: 300 - 100 - 3 = 197.
    const int inside = corner.x() - press.x() - 3;

    buttons[TFigureToolNo::HCylinder]->click();
    ASSERT_EQ(main.PlanEditor().FigureTool(), TFigureToolNo::HCylinder);
    // The reference picture for the whole test. It is taken after the tool is chosen and before
    // the press, so it holds no part of the shape.
    const QImage before = picture();
    Mouse(view, QEvent::MouseButtonPress, press.x(), press.y(), Qt::LeftButton);
    Mouse(view, QEvent::MouseMove, corner.x(), corner.y());
    QApplication::processEvents();
    const QImage dragged = picture();
    dragged.save(KavroTest::OutputDir(QStringLiteral("figures")) + QStringLiteral("/lying_cylinder_drag.png"));
    // The upper side is solid, so all 197 pixels have to differ from the reference.
    EXPECT_EQ(changedAlong(dragged, before, press.y()), inside) << "the rectangle's upper side";
    const int dots = changedAlong(dragged, before, middle);
    // 197 / 3 is 65 in whole numbers, so more than 65 changed pixels are wanted here and fewer
    // than 197 below. A solid line and a missing one both fail.
    EXPECT_GT(dots, inside / 3) << "the middle line shows";
    EXPECT_LT(dots, inside) << "dotted";
    // Rows 149 and 151 are unchanged, so the line is one pixel thick and lies exactly on row 150.
    EXPECT_EQ(changedAlong(dragged, before, middle - 1) + changedAlong(dragged, before, middle + 1), 0);

    // Back at the press point nothing of the shape is left.
    Mouse(view, QEvent::MouseMove, press.x(), press.y());
    QApplication::processEvents();
    // The pictures are compared whole, so a single pixel left behind by the shape fails the test.
    EXPECT_EQ(picture(), before);

    // Queued only now because the calls above process events. The mouse button still counts as
    // down, so the next move continues the same drag.
    WhenShown<TForm_Properties>("Form_Properties", [](TForm_Properties &dialog) {
        dialog.findChild<QPushButton *>(QStringLiteral("B_OK"))->click();
    });
    Mouse(view, QEvent::MouseMove, corner.x(), corner.y());
    Mouse(view, QEvent::MouseButtonRelease, corner.x(), corner.y(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(main.Railway().FigureCount(), 1);
    EXPECT_NE(picture(), before) << "the figure is drawn";
    // Undone through the menu command rather than on the plan itself, so the window takes its
    // usual path and the view is drawn again.
    main.Action(QStringLiteral("EditUndo"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(main.Railway().FigureCount(), 0);
    EXPECT_EQ(picture(), before) << "no rubber line is left behind";
}

// Selected figures are outlined in the selection's red, alone and as a group.
TEST_F(TFigureToolsSessionTest, SelectedFiguresAndGroupsAreDrawnRed)
{
    TForm_Main &main = StartWithDialogs();
    TRailway &plan = main.Railway();
    main.ResetView();
    // The position is the centre of the box: 100 wide and high around (150, 150) covers 100 to 200
    // both ways, and the second box covers 350 to 450 across.
    plan.AddFigure(std::make_unique<TFigRect>(150, 150, 0, clNone, 0, 100, 100, 10), true);
    plan.AddFigure(std::make_unique<TFigRect>(400, 150, 0, clNone, 0, 100, 100, 10), true);
    plan.PushUndo();
    // The boxes went straight into the plan, so the view has to be told before it is grabbed.
    main.PaintBox()->PlanChanged();
    TPlanViewWidget *view = main.PaintBox();
    // Counts red pixels along a box's upper edge. The picture is taken anew at each call, so the
    // count shows the state at that moment.
    const auto redOnOutline = [&](double left, double top) {
        // The box's top edge from its left corner to its right one.
        const QImage shot = view->grab().toImage();
        int red = 0;
        // Takes 80 points, from left + 10 to left + 89, so the corners stay out of the sample.
        for (double x = left + 10; x < left + 90; x += 1) {
            const TPoint p = main.View().PlanToScreen(x, top);
            // The row above and the row below are looked at as well, which allows for rounding and
            // line thickness. The count can therefore reach 3 x 80 = 240, and the checks ask for
            // more than 40.
            for (int dy = -1; dy <= 1; ++dy) {
                const QColor c = shot.pixelColor(p.X, p.Y + dy);
                red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
            }
        }
        return red;
    };
    EXPECT_EQ(redOnOutline(100, 100), 0) << "unselected boxes are not red";
    // A click selects the first box, a rubber band both; the grouped pair stays red.
    const TPoint edge = main.View().PlanToScreen(150, 100);
    ClickAt(view, edge.X, edge.Y);
    ASSERT_EQ(plan.SelectedFigureCount(), 1);
    EXPECT_GT(redOnOutline(100, 100), 40) << "the selected box";
    // Only the clicked box may turn red; this catches a selection colour that is applied to all
    // figures.
    EXPECT_EQ(redOnOutline(350, 100), 0) << "the other box";
    // A rubber band round both boxes, from empty ground.
    const TPoint from = main.View().PlanToScreen(60, 60), to = main.View().PlanToScreen(490, 240);
    Mouse(view, QEvent::MouseMove, from.X, from.Y);
    Mouse(view, QEvent::MouseButtonPress, from.X, from.Y, Qt::LeftButton);
    // A stop halfway makes this a real drag with several moves and not a jump to the end.
    Mouse(view, QEvent::MouseMove, (from.X + to.X) / 2, (from.Y + to.Y) / 2);
    Mouse(view, QEvent::MouseMove, to.X, to.Y);
    Mouse(view, QEvent::MouseButtonRelease, to.X, to.Y, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(plan.SelectedFigureCount(), 2);
    ASSERT_TRUE(main.Action(QStringLiteral("Group1"))->isEnabled());
    main.Action(QStringLiteral("Group1"))->trigger();
    QApplication::processEvents();
    // The two boxes become one figure, and that figure stays selected. Both outlines are then
    // sampled again at their old places.
    ASSERT_EQ(plan.FigureCount(), 1);
    ASSERT_EQ(plan.SelectedFigureCount(), 1);
    EXPECT_GT(redOnOutline(100, 100), 40) << "the grouped boxes";
    EXPECT_GT(redOnOutline(350, 100), 40) << "the grouped boxes";
    view->grab().save(KavroTest::OutputDir(QStringLiteral("figures")) + QStringLiteral("/selected_group_red.png"));
}

// A polygon drawn counter-clockwise on the screen is stored turned round; it and a box drawn beside it,
// with the values typed into the properties dialog, come back the same from the saved file.
TEST_F(TFigureToolsSessionTest, FiguresDrawnWithTheMouseComeBackFromTheFile)
{
    TForm_Main &main = StartWithDialogs();
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    std::vector<QToolButton *> buttons = ShowFigures(main);
    ASSERT_EQ(buttons.size(), 7u);
    TPlanViewWidget *view = main.PaintBox();
    // Queues the typing and the OK click for the next properties dialog. The pointers are kept
    // until then, which works because the callers pass string literals.
    const auto typeValues = [](const char *elevation, const char *height) {
        WhenShown<TForm_Properties>("Form_Properties", [elevation, height](TForm_Properties &dialog) {
            dialog.findChild<QLineEdit *>(QStringLiteral("E_BaseHeight_dntr_"))->setText(QString::fromLatin1(elevation));
            dialog.findChild<QLineEdit *>(QStringLiteral("E_Height_dntr_"))->setText(QString::fromLatin1(height));
            dialog.findChild<QPushButton *>(QStringLiteral("B_OK"))->click();
        });
    };

    // Down, right, up: counter-clockwise on the screen, whose Y points down.
    const QPoint corners[] = {{137, 112}, {151, 287}, {342, 301}, {318, 128}};
    buttons[2]->click();
    for (int i = 0; i < 3; ++i)
        ClickAt(view, corners[i].x(), corners[i].y());
    Mouse(view, QEvent::MouseMove, corners[3].x(), corners[3].y());
    // Comes after the three clicks for the same reason as any queued dialog step: their event
    // processing would use it up too early.
    typeValues("12.3", "37.9");
    Mouse(view, QEvent::MouseButtonPress, corners[3].x(), corners[3].y(), Qt::RightButton);
    Mouse(view, QEvent::MouseButtonRelease, corners[3].x(), corners[3].y(), Qt::RightButton);
    QApplication::processEvents();

    // The tool falls back to the cursor after each finished figure, so the rectangle has to be
    // chosen anew.
    buttons[1]->click();
    typeValues("4.75", "21.6");
    Mouse(view, QEvent::MouseButtonPress, 417, 163, Qt::LeftButton);
    Mouse(view, QEvent::MouseMove, 530, 251);
    Mouse(view, QEvent::MouseButtonRelease, 530, 251, Qt::LeftButton);
    QApplication::processEvents();

    TRailway &plan = main.Railway();
    ASSERT_EQ(plan.FigureCount(), 2);
    const auto *polygon = dynamic_cast<const TFigPolygon *>(&plan.ReadFigure(0));
    ASSERT_NE(polygon, nullptr);
    ASSERT_EQ(polygon->PointCount(), 4);
    // With Y pointing down, a positive area means clockwise on the screen. The clicks went the
    // other way round, so the sign shows that the order was turned.
    EXPECT_GT(PolygonArea(polygon->Points), 0) << "clockwise on the screen once stored";
    // The corners in reverse: the last one clicked comes before the first.
    const TPlanView &screen = main.View();
    // Allows one plan unit in each direction, so it does not matter at which corner the stored
    // polygon starts or how a pixel was rounded.
    const auto near = [](const TCoord &vertex, const TCoord &at) {
        return std::abs(vertex.X - at.X) <= 1 && std::abs(vertex.Y - at.Y) <= 1;
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TCoord clicked{screen.ScreenToPlanX(corners[i].x()), screen.ScreenToPlanY(corners[i].y())};
        // Gives the position of the vertex that matches the clicked corner. With no match find_if
        // returns the end, the position is 4, and the assertion below fails.
        const int32_t stored = int32_t(std::find_if(polygon->Points.begin(), polygon->Points.end(),
                                                    [&](const TCoord &v) { return near(v, clicked); }) -
                                       polygon->Points.begin());
        ASSERT_LT(stored, 4) << "every corner is where it was clicked";
        const int32_t next = (stored + 1) % 4;
        // (i + 3) % 4 is the corner clicked just before, with wrap-around: for corner 0 it is
        // corner 3, for corner 2 it is corner 1. In the reversed polygon that corner has to
        // follow.
        const TCoord before{screen.ScreenToPlanX(corners[(i + 3) % 4].x()), screen.ScreenToPlanY(corners[(i + 3) % 4].y())};
        EXPECT_TRUE(near(polygon->Points[size_t(next)], before));
    }
    EXPECT_FLOAT_EQ(float(polygon->GetElevation()), 12.3f);
    EXPECT_FLOAT_EQ(float(polygon->GetHeight()), 37.9f);
    // Copied by value because the plan it comes from is closed before the comparison.
    const TCoords vertices = polygon->Points;
    const auto &box = dynamic_cast<const TFigRect &>(plan.ReadFigure(1));
    // A copy owned by the test, needed for the same reason: the reference to the plan's box cannot
    // be used after the program has been quit.
    const std::unique_ptr<TFigure> drawnCopy = box.CreateCopy();
    const auto &drawn = static_cast<const TFigRect &>(*drawnCopy);
    // 4.75 has an exact binary form, so it is compared exactly even after passing through a float.
    // 21.6 has none and is compared in float precision.
    EXPECT_DOUBLE_EQ(box.GetElevation(), 4.75);
    EXPECT_FLOAT_EQ(float(box.GetHeight()), 21.6f);

    SavePlanAs(main, QStringLiteral("drawn_figures.olph"));
    QFile file(PathOf(QStringLiteral("drawn_figures.olph")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines = PlanTextLines(file.readAll());
    // The body of the saved file is turned back into readable lines in place. If that fails, there
    // is nothing to search.
    ASSERT_TRUE(DecipherPlanBody(lines, true));
    // 12.3 held as a float and written with 15 digits reads 12.3000001907349, and 37.9 likewise
    // 37.9000015258789. The text therefore fixes the precision of the stored numbers, and exactly
    // one such line may exist.
    EXPECT_EQ(lines.filter(QStringLiteral("TFigPolygon||||12.3000001907349|37.9000015258789|[")).size(), 1)
        << lines.join(QLatin1Char('\n')).toStdString();
    // Returns a new main window. From here on the test uses only this window, its plan and the
    // copies made above.
    TForm_Main &again = QuitAndOpen(main, QStringLiteral("drawn_figures.olph"));
    TRailway &reopened = again.Railway();
    ASSERT_EQ(reopened.FigureCount(), 2);
    const auto *back = dynamic_cast<const TFigPolygon *>(&reopened.ReadFigure(0));
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(float(back->GetElevation()), 12.3f);
    EXPECT_FLOAT_EQ(float(back->GetHeight()), 37.9f);
    ASSERT_EQ(back->Points.size(), vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        // 5e-5 is half a unit in the fourth decimal place, so a coordinate may change by rounding
        // but not visibly. Vertices are compared by index, which also checks that their order
        // survived.
        EXPECT_NEAR(back->Points[i].X, vertices[i].X, 5e-5);
        EXPECT_NEAR(back->Points[i].Y, vertices[i].Y, 5e-5);
    }
    const auto *boxBack = dynamic_cast<const TFigRect *>(&reopened.ReadFigure(1));
    ASSERT_NE(boxBack, nullptr);
    EXPECT_EQ(boxBack->FigureClass(), drawn.FigureClass());
    EXPECT_NEAR(boxBack->X, drawn.X, 5e-5);
    EXPECT_NEAR(boxBack->Y, drawn.Y, 5e-5);
    EXPECT_NEAR(boxBack->Length, drawn.Length, 5e-5);
    EXPECT_NEAR(boxBack->Width, drawn.Width, 5e-5);
    EXPECT_NEAR(boxBack->Angle, drawn.Angle, 5e-5);
    EXPECT_DOUBLE_EQ(boxBack->GetElevation(), 4.75);
    EXPECT_FLOAT_EQ(float(boxBack->GetHeight()), 21.6f);
    EXPECT_EQ(boxBack->Color, drawn.Color);
}

// The corner handle of a turned box, dragged with the mouse: the corner goes where the pointer left it,
// the opposite corner and the angle stay, and the drag is one undo step.
TEST_F(TFigureToolsSessionTest, ATurnedBoxCornerDraggedWithTheMouse)
{
    TForm_Main &main = StartWithDialogs();
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    TRailway &plan = main.Railway();
    // The sizes and the angle of 33.7 degrees are deliberately uneven, so that swapped axes or a
    // lost rotation cannot give the right result by chance.
    plan.AddFigure(std::make_unique<TFigRect>(213.7, 148.2, 3.1, clWhite, 33.7, 131.3, 57.9, 12.4), true);
    plan.PushUndo();
    main.ResetView();
    TPlanViewWidget *view = main.PaintBox();
    const TPlanView &screen = main.View();
    const auto &box = dynamic_cast<const TFigRect &>(plan.ReadFigure(0));
    // The position is the centre of the box, so this click lies well inside and away from the
    // corner handles.
    const TPoint inside = screen.PlanToScreen(213.7, 148.2);
    ClickAt(view, inside.X, inside.Y);
    ASSERT_TRUE(box.Selected);
    ASSERT_TRUE(box.ShowPoints) << "one figure selected shows its handles";
    // Copied before the drag. Corner2 lies opposite Corner0, so it is the point the box is
    // stretched from.
    const TCoord fixed = box.Corner2;
    const int32_t top = plan.UndoTop();

    // Rounded to a whole pixel, so the press may be slightly off the true corner and has to be
    // caught by the handle.
    const TPoint grab = screen.PlanToScreen(box.Corner0);
    const QPoint drop(grab.X - 12, grab.Y - 18);
    Mouse(view, QEvent::MouseMove, grab.X, grab.Y);
    Mouse(view, QEvent::MouseButtonPress, grab.X, grab.Y, Qt::LeftButton);
    Mouse(view, QEvent::MouseMove, grab.X - 6, grab.Y - 9);
    Mouse(view, QEvent::MouseMove, drop.x(), drop.y());
    Mouse(view, QEvent::MouseButtonRelease, drop.x(), drop.y(), Qt::LeftButton);
    QApplication::processEvents();

    // The target is worked out from the pixel of the release, not from the start plus the
    // movement, so the rounding at the press does not enter. That is why 1e-6 is enough.
    const TCoord dropped{screen.ScreenToPlanX(drop.x()), screen.ScreenToPlanY(drop.y())};
    const auto &moved = dynamic_cast<const TFigRect &>(plan.ReadFigure(0));
    EXPECT_NEAR(moved.Corner0.X, dropped.X, 1e-6);
    EXPECT_NEAR(moved.Corner0.Y, dropped.Y, 1e-6);
    EXPECT_NEAR(moved.Corner2.X, fixed.X, 1e-6);
    EXPECT_NEAR(moved.Corner2.Y, fixed.Y, 1e-6);
    EXPECT_DOUBLE_EQ(moved.Angle, 33.7);
    // The pointer moves 12 pixels left and 18 up. With the opposite corner and the angle fixed,
    // that lengthens both sides of this box.
    EXPECT_GT(moved.Length, 131.3);
    EXPECT_GT(moved.Width, 57.9);
    EXPECT_EQ(plan.UndoTop(), top + 1);
    ASSERT_TRUE(plan.Undo());
    // Read from the plan again, since an undo may have replaced the figure that the earlier
    // references point to.
    const auto &back = dynamic_cast<const TFigRect &>(plan.ReadFigure(0));
    EXPECT_DOUBLE_EQ(back.Length, 131.3);
    EXPECT_DOUBLE_EQ(back.Width, 57.9);
}

// A label edited at zoom 2: the box shows its size 10 at 20 pixels; a size picked from the text tool
// bar's list applies to the box at once and the label keeps the picked size and its start.
TEST_F(TFigureToolsSessionTest, ALabelsSizeIsChangedWhileItIsEditedAtZoomTwo)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    TRailway &plan = main.Railway();
    // Made at size 10 and selected before it is added, because the edit command acts on the
    // selected label.
    auto made = std::make_unique<TFigText2D>(nullptr, 187.3, 94.6, QStringLiteral("Platform"),
                                             LabelFontName(QStringLiteral("Arial")), 10);
    made->SetSelected(true);
    plan.AddFigure(std::move(made), true);
    plan.PushUndo();
    TPlanView &screen = main.ScrollableView();
    // Zoom and offsets are written straight into the view's data, so PlanChanged has to follow
    // before the widget relies on them.
    screen.Zoom = 2;
    screen.OffsetX = -40;
    screen.OffsetY = -20;
    main.PaintBox()->PlanChanged();
    main.UpdateEditCommands();
    // A copy of the upper left point before the edit. A larger font makes the label grow, and this
    // is the point that has to stay.
    const TCoord start = dynamic_cast<const TFigText2D &>(plan.ReadFigure(0)).TextTopLeft(true);
    const int32_t top = plan.UndoTop();

    QAction *edit = main.Action(QStringLiteral("EditText1"));
    ASSERT_TRUE(edit->isEnabled());
    edit->trigger();
    QApplication::processEvents();
    TInplaceTextBox *box = main.PaintBox()->TextBox();
    ASSERT_FALSE(box->isHidden());
    // Size 10 at zoom 2 gives 20 pixels, while the size list in the tool bar goes on showing the
    // unzoomed 10.
    EXPECT_EQ(box->font().pixelSize(), 20);
    auto *bar = main.findChild<TTextToolbar *>();
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->FontSizeBox()->currentText(), QStringLiteral("10"));

    const int picked = bar->FontSizeBox()->findText(QStringLiteral("14"));
    ASSERT_GE(picked, 0);
    bar->FontSizeBox()->setCurrentIndex(picked);
    // setCurrentIndex called from code does not emit textActivated, which is meant for a user's
    // choice. It is emitted by hand, after the index, so that both agree.
    emit bar->FontSizeBox()->textActivated(QStringLiteral("14"));
    QApplication::processEvents();
    // 14 x 2 = 28, while the box is still open.
    EXPECT_EQ(box->font().pixelSize(), 28);
    EXPECT_TRUE(box->hasFocus()) << "the keys go to the text again";
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return in the box ends the edit and stores the label; the box is hidden afterwards.
    QApplication::sendEvent(box, &enter);
    QApplication::processEvents();
    EXPECT_TRUE(box->isHidden());

    ASSERT_EQ(plan.FigureCount(), 1);
    const auto &label = dynamic_cast<const TFigText2D &>(plan.ReadFigure(0));
    EXPECT_EQ(label.FontSize, 14);
    EXPECT_EQ(label.Text, QStringLiteral("Platform"));
    EXPECT_NEAR(label.TextTopLeft(true).X, start.X, 1e-6);
    EXPECT_NEAR(label.TextTopLeft(true).Y, start.Y, 1e-6);
    // The new size and the end of the edit together make a single step.
    EXPECT_EQ(plan.UndoTop(), top + 1);
}

// A label drawn too small to type over is not opened: the user hears why and the window is whole again.
TEST_F(TFigureToolsSessionTest, ALabelTooSmallToEditIsLeftAlone)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    TRailway &plan = main.Railway();
    auto made = std::make_unique<TFigText2D>(nullptr, 61.8, 47.3, QStringLiteral("Shed"),
                                             LabelFontName(QStringLiteral("Arial")), 4);
    made->SetSelected(true);
    plan.AddFigure(std::move(made), true);
    plan.PushUndo();
    // Size 4 at zoom 0.5 would be drawn only 2 pixels high.
    main.ScrollableView().Zoom = 0.5;
    main.PaintBox()->PlanChanged();
    main.UpdateEditCommands();
    const int32_t top = plan.UndoTop();

    // Emptied first, so that the message found below can only come from the edit command.
    Box.Shown.clear();
    main.Action(QStringLiteral("EditText1"))->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(Box.Shown.empty());
    EXPECT_EQ(Box.LastMessage(), Translate(QStringLiteral("$TooSmallText")));
    EXPECT_TRUE(main.PaintBox()->TextBox()->isHidden());
    // The refusal must also leave the editor's state alone: had this flag stayed set, the program
    // would believe that an edit was going on.
    EXPECT_FALSE(main.PlanEditor().State.TextEditing);
    EXPECT_TRUE(main.Action(QStringLiteral("Edit1"))->isVisible()) << "the menu is whole";
    EXPECT_EQ(plan.UndoTop(), top);
    EXPECT_EQ(dynamic_cast<const TFigText2D &>(plan.ReadFigure(0)).Text, QStringLiteral("Shed"));
}

// A small circle, as a tree is drawn, with the circle tool: at zooms out and in from the default, a click
// inside its outline or a rubber band round it selects it and the status bar describes it; a click beside
// the outline (inside its square) or a band that cuts it selects nothing.
TEST_F(TFigureToolsSessionTest, ASmallCircleIsSelectedByAClickInsideOrABandRoundItAtEveryZoom)
{
    TForm_Main &main = StartWithDialogs();
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    std::vector<QToolButton *> buttons = ShowFigures(main);
    ASSERT_EQ(buttons.size(), 7u);
    TPlanViewWidget *view = main.PaintBox();
    const QPoint middle = view->rect().center();
    buttons[3]->click();
    WhenShown<TForm_Properties>("Form_Properties", [](TForm_Properties &dialog) {
        dialog.findChild<QPushButton *>(QStringLiteral("B_OK"))->click();
    });
    // A drag from 25 pixels before the middle to 25 after it gives a square of 50, so the circle
    // has radius 25 and diameter 50 at the default zoom.
    Mouse(view, QEvent::MouseButtonPress, middle.x() - 25, middle.y() - 25, Qt::LeftButton);
    Mouse(view, QEvent::MouseMove, middle.x() + 25, middle.y() + 25);
    Mouse(view, QEvent::MouseButtonRelease, middle.x() + 25, middle.y() + 25, Qt::LeftButton);
    QApplication::processEvents();
    TRailway &plan = main.Railway();
    ASSERT_EQ(plan.FigureCount(), 1);
    const auto *circle = dynamic_cast<const TFigVCylinder *>(&plan.ReadFigure(0));
    ASSERT_NE(circle, nullptr);
    ASSERT_FLOAT_EQ(circle->Radius, 25);
    // Kept as the text expected in the status bar. The zoom must not change it, since it describes
    // the circle in plan measures.
    const QString described = FigureInfoText(main, 0);
    ASSERT_TRUE(described.contains(QStringLiteral("(D=50;"))) << described.toStdString();

    enum TGesture { Click, Band };
    struct TCase {
        const char *Name;
        TGesture Gesture;
        double From, To; ///< click: the distance from the centre along the diagonal, in radii (To unused);
                         ///< band: the corners' offsets from the centre, in radii, pixels added below
        int Slack;       ///< pixels added to the band's corners (negative: the band cuts the circle)
        bool Selected;
    };
    // The click at 1.25 radii lies on the diagonal, so it is 1.25 / 1.414 = 0.88 radii away along
    // each axis: outside the circle but still inside its square. A hit test using only the square
    // would wrongly select it.
    const TCase cases[] = {
        {"a click at the centre", Click, 0, 0, 0, true},
        {"a click just inside the outline", Click, 0.8, 0, 0, true},
        {"a click beside the outline, inside its square", Click, 1.25, 0, 0, false},
        {"a band round it", Band, -1, 1, 4, true},
        {"a band that leaves out its right edge", Band, -1, 1, -2, false},
    };
    // The zoom buttons' steps from the default: out to about a quarter, then in to about twice.
    const struct {
        QString Action;
        // The steps add up from one entry to the next: 0, then 7 out, then 14 out, then 21 in,
        // which ends 7 steps above the default.
        int Steps;
    } zooms[] = {{QString(), 0}, {QStringLiteral("ZoomOut1"), 7}, {QStringLiteral("ZoomOut1"), 7},
                 {QStringLiteral("ZoomIn1"), 21}};
    for (const auto &zoom : zooms) {
        // The first entry has no steps, so its empty action name is never looked up.
        for (int i = 0; i < zoom.Steps; ++i)
            main.Action(zoom.Action)->trigger();
        QApplication::processEvents();
        const TPlanView &shown = main.View();
        SCOPED_TRACE(shown.Zoom);
        // The same conversion the view uses, plan position plus offset and then times zoom, but
        // kept as a fraction so that rounding is left to the gestures below.
        const double cx = (circle->X + shown.OffsetX) * shown.Zoom, cy = (circle->Y + shown.OffsetY) * shown.Zoom;
        const double r = circle->Radius * shown.Zoom;
        // The circle and a margin of 5 pixels must fit in the view at this zoom. The band reaches
        // just over 4 pixels beyond the circle, so its ends stay inside as well.
        ASSERT_TRUE(view->rect().contains(int(cx + r) + 5, int(cy + r) + 5) &&
                    view->rect().contains(int(cx - r) - 5, int(cy - r) - 5));
        for (const TCase &c : cases) {
            SCOPED_TRACE(c.Name);
            // A click on empty ground first: nothing is selected.
            ClickAt(view, 5, view->height() - 5);
            // Guarantees that a selection found after the gesture was made by it and not left from
            // the case before.
            ASSERT_EQ(plan.SelectedFigureCount(), 0);
            if (c.Gesture == Click) {
                // The distance along the diagonal is split evenly on both axes: 1.25 radii with r
                // = 25 is 31.25 pixels, or 22.1 each way.
                const double d = c.From * r / std::sqrt(2.0);
                ClickAt(view, int(std::lround(cx + d)), int(std::lround(cy + d)));
            } else {
                const QPoint from(int(std::floor(cx + c.From * r)) - 4, int(std::floor(cy + c.From * r)) - 4);
                // Slack moves only the right edge. With the circle ending at 525, a slack of 4
                // puts the band's edge at 529, and -2 puts it at 523, which cuts the circle. The
                // other three edges stay at least 4 pixels clear.
                const QPoint to(int(std::ceil(cx + c.To * r)) + c.Slack, int(std::ceil(cy + c.To * r)) + 4);
                Mouse(view, QEvent::MouseMove, from.x(), from.y());
                Mouse(view, QEvent::MouseButtonPress, from.x(), from.y(), Qt::LeftButton);
                Mouse(view, QEvent::MouseMove, (from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
                Mouse(view, QEvent::MouseMove, to.x(), to.y());
                Mouse(view, QEvent::MouseButtonRelease, to.x(), to.y(), Qt::LeftButton);
                QApplication::processEvents();
            }
            // The pointer taken after drawing is still good, because zooming and selecting neither
            // add nor remove a figure.
            EXPECT_EQ(circle->Selected, c.Selected);
            // The status bar must agree with the selection in both directions: the full
            // description when selected, and nothing at all otherwise.
            EXPECT_EQ(main.StatusText(-1), c.Selected ? described : QString()) << main.StatusText(-1).toStdString();
        }
    }
}

} // namespace FigureToolsSessionTest
