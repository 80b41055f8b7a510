// The toolbox window on the program's own main window: opened from its menu item, one panel per tool with
// a picture of each in build/test-output/figures/, the baseboard entered through its boxes with the main
// window locked meanwhile, a flexible piece shaped by typed sections, and the move and height tools, each
// undone through the Edit menu.
#include <functional>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "session_fixture.h"
#include "editing/editor.h"
#include "foundation/language_files.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "layout/track_libraries.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/toolbox_window.h"
#include "tests/test_support.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"

namespace ToolboxWindowTest {

using namespace CommandsTest;

class TToolboxWindowTest : public TProgramSessionTest {
protected:
    TForm_Toolbox *Toolbox = nullptr;
    QString SavedLanguageFolder;

    void TearDown() override
    {
        TProgramSessionTest::TearDown();
        SetLanguageProgramFolder(SavedLanguageFolder);
    }

    TForm_Main &Start()
    {
        TForm_Main &main = StartProgram(QSize(1280, 900));
        main.ResetView();
        // The boxes are read in millimetres here.
        Settings.UnitsMm = true;
        ApplyUnitFactor();
        // The pictures show the English texts.
        SavedLanguageFolder = SetLanguageProgramFolder(QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Langdata/"));
        TranslationTables().FillLanguageList();
        for (int32_t i = 0; i < 29; ++i)
            if (LanguageCode(i) == QLatin1String("EN"))
                SwitchLanguage(i);
        Toolbox = main.findChild<TForm_Toolbox *>(QStringLiteral("Form_Toolbox"));
        EXPECT_NE(Toolbox, nullptr);
        return main;
    }
    template <class T> T *Control(const char *name) const
    {
        T *control = Toolbox->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    void Type(const char *box, const QString &text) { Control<QLineEdit>(box)->setText(text); }
    void Click(const char *button)
    {
        if (auto *b = Toolbox->findChild<QAbstractButton *>(QString::fromLatin1(button)))
            b->click();
        else
            ADD_FAILURE() << button;
        QApplication::processEvents();
    }
    void Undo(TForm_Main &main)
    {
        main.Action(QStringLiteral("EditUndo"))->trigger();
        QApplication::processEvents();
    }
    /** Lays a 100 mm straight of the metrics, makes its far end the active free end and opens the toolbox
     *  on its first tool. */
    TRailway &StraightWithItsFarEndActive(TForm_Main &main, const TRailMetrics &metrics)
    {
        TRailway &plan = main.Railway();
        TJunctionPoint a;
        plan.AddRail(std::make_unique<TStraightRail>("S", "1", metrics, a, 100, false));
        plan.PushUndo();
        plan.ReconnectAll(true);
        TJunctionPoints ends;
        plan.GetFreeEnds(TFreeEndFilter::All, ends);
        for (int32_t i = 0; i < int32_t(ends.size()); ++i)
            if (std::abs(ends[size_t(i)].X - 100) < 0.01)
                plan.SetCurrentFreePointIndex(i);
        main.Action(QStringLiteral("Toolbox1_dntr_"))->trigger();
        Toolbox->ChooseTool(0);
        return plan;
    }
    static const TFlexRail *FlexPrototype()
    {
        TLibraryModel &model = TrackLibraries();
        for (int32_t i = 0; i < int32_t(model.Libraries.size()); ++i)
            if (model.Libraries[size_t(i)].Path.endsWith(QStringLiteral("kavro_h0.lib"))) {
                model.SelectLibrary(i, false);
                break;
            }
        for (const auto &part : model.LibraryParts)
            if (const auto *flex = dynamic_cast<const TFlexRail *>(part.get()); flex && flex->Name == "Flexible track")
                return flex;
        return nullptr;
    }
};

TEST_F(TToolboxWindowTest, TheMenuItemShowsOnePanelPerTool)
{
    TForm_Main &main = Start();
    ASSERT_NE(Toolbox, nullptr);
    EXPECT_FALSE(Toolbox->isVisible());
    QAction *item = main.Action(QStringLiteral("Toolbox1_dntr_"));
    item->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(Toolbox->isVisible());
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(main.findChild<QToolButton *>(QStringLiteral("SB_Toolbox_dntr_"))->isChecked());
    // A tool window of the main window: above it, below the program's dialogs and boxes.
    EXPECT_EQ(Toolbox->windowType(), Qt::Tool);
    EXPECT_EQ(Toolbox->parentWidget(), &main);
    EXPECT_FALSE(Toolbox->windowFlags() & Qt::WindowStaysOnTopHint);

    auto *selector = Control<QComboBox>("CB_ToolSelector_dntr_");
    ASSERT_EQ(selector->count(), 7);
    const char *keys[] = {"$Tool0", "$Tool4", "$Tool1", "$Tool2", "$Tool3", "$Tool6", "$Tool5"};
    const char *names[] = {"start_point", "baseboard_rectangle", "baseboard_coordinates", "baseboard_offsets",
                           "flex_modelling", "move", "height_shift"};
    for (int tool = 0; tool < 7; ++tool) {
        SCOPED_TRACE(tool);
        EXPECT_EQ(selector->itemText(tool), Translate(QString::fromLatin1(keys[tool])));
        Toolbox->ChooseTool(tool);
        QApplication::processEvents();
        EXPECT_EQ(Toolbox->CurrentTool(), tool);
        for (int other = 0; other < 7; ++other)
            EXPECT_EQ(Toolbox->Panel(other)->isVisible(), other == tool);
        EXPECT_LE(Toolbox->height(), Toolbox->Panel(tool)->height() + 80) << "the window shrinks to the panel";
        Toolbox->grab().save(KavroTest::OutputDir(QStringLiteral("figures")) + QStringLiteral("/toolbox_") +
                             QString::fromLatin1(names[tool]) + QStringLiteral(".png"));
    }
    // The rectangle's buttons take the point-by-point tools' captions.
    Toolbox->ChooseTool(1);
    EXPECT_EQ(Control<QPushButton>("B_BaseboardDone3_dntr_")->text(), Control<QPushButton>("B_BaseboardDone")->text());

    item->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(Toolbox->isVisible());
    EXPECT_FALSE(item->isChecked());
}

TEST_F(TToolboxWindowTest, TheBaseboardIsEnteredThroughTheBoxes)
{
    TForm_Main &main = Start();
    ASSERT_NE(Toolbox, nullptr);
    main.Action(QStringLiteral("Toolbox1_dntr_"))->trigger();
    TRailway &plan = main.Railway();

    Toolbox->ChooseTool(1);
    Type("E_BB_A_dntr_", QStringLiteral("1000"));
    Type("E_BB_B_dntr_", QStringLiteral("600"));
    Click("B_BaseboardDone3_dntr_");
    EXPECT_EQ(plan.Baseboard().PointCount(), 4);
    EXPECT_EQ(main.Action(QStringLiteral("Baseboard1_dntr_"))->text(), Translate(QStringLiteral("$RecreateBaseboard")));
    Undo(main);
    EXPECT_EQ(plan.Baseboard().PointCount(), 0);

    Toolbox->ChooseTool(2);
    for (const auto &[x, y] : {std::pair{"0", "0"}, {"800", "0"}, {"800", "500"}}) {
        Type("E_X2_dntr_", QString::fromLatin1(x));
        Type("E_Y2_dntr_", QString::fromLatin1(y));
        Click("B_AddBBPoint");
    }
    EXPECT_EQ(Control<QLabel>("L_LP1_dntr_")->text(), QStringLiteral("X = 800; Y = 500"));
    EXPECT_TRUE(main.PlanEditor().State.ToolboxBaseboardEntry);
    EXPECT_FALSE(main.findChild<QWidget *>(QStringLiteral("PSB_File"))->isEnabled());
    // Offsets continue from the last point; other tools and closing are refused meanwhile.
    Toolbox->ChooseTool(3);
    Type("E_Y3_dntr_", QStringLiteral("-100"));
    Click("B_AddBBPoint2");
    EXPECT_EQ(Control<QLineEdit>("E_Y3_dntr_")->text(), QString());
    EXPECT_EQ(plan.Baseboard().GetPoint(3), (TPoint{800, 400}));
    Box.Shown.clear();
    Toolbox->ChooseTool(0);
    EXPECT_EQ(Toolbox->CurrentTool(), 3);
    EXPECT_EQ(Control<QComboBox>("CB_ToolSelector_dntr_")->currentIndex(), 3);
    Toolbox->close();
    EXPECT_TRUE(Toolbox->isVisible());
    EXPECT_EQ(Box.Shown.size(), 2u);
    Toolbox->grab().save(KavroTest::OutputDir(QStringLiteral("figures")) + QStringLiteral("/toolbox_entering_offsets.png"));

    Click("B_DeleteBBPoint2_dntr_");
    EXPECT_EQ(plan.Baseboard().PointCount(), 3);
    Click("B_BaseboardDone2_dntr_");
    EXPECT_FALSE(main.PlanEditor().State.ToolboxBaseboardEntry);
    EXPECT_TRUE(main.findChild<QWidget *>(QStringLiteral("PSB_File"))->isEnabled());
    EXPECT_EQ(plan.Baseboard().PointCount(), 3);
    Undo(main);
    EXPECT_EQ(plan.Baseboard().PointCount(), 0);
}

// Esc in the main window gives up the outline entered in the toolbox: the last-point labels are emptied,
// and the edit commands, whose keys the active toolbox had taken for its boxes, have them again.
TEST_F(TToolboxWindowTest, EscInTheMainWindowEndsTheEntryAndEmptiesTheLastPointLabels)
{
    TForm_Main &main = Start();
    ASSERT_NE(Toolbox, nullptr);
    QAction *undo = main.Action(QStringLiteral("EditUndo"));
    const QList<QKeySequence> undoKeys = undo->shortcuts();
    ASSERT_FALSE(undoKeys.isEmpty());
    main.Action(QStringLiteral("Toolbox1_dntr_"))->trigger();
    // The user clicks into the toolbox.
    Toolbox->raise();
    QApplication::setActiveWindow(Toolbox);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Toolbox, 10000));
    ASSERT_TRUE(undo->shortcuts().isEmpty()) << "the active toolbox takes the edit keys for its boxes";
    Toolbox->ChooseTool(3);
    Type("E_X3_dntr_", QStringLiteral("100"));
    Click("B_AddBBPoint2");
    ASSERT_TRUE(main.PlanEditor().State.ToolboxBaseboardEntry);
    ASSERT_EQ(Control<QLabel>("L_LP2_dntr_")->text(), QStringLiteral("X = 100; Y = 0"));

    TypeIn(main, Qt::Key_Escape);
    EXPECT_FALSE(main.PlanEditor().State.ToolboxBaseboardEntry);
    EXPECT_EQ(main.Railway().Baseboard().PointCount(), 0);
    EXPECT_EQ(Control<QLabel>("L_LP1_dntr_")->text(), QString());
    EXPECT_EQ(Control<QLabel>("L_LP2_dntr_")->text(), QString());
    EXPECT_EQ(undo->shortcuts(), undoKeys) << "the main window's edit commands have their keys again";
}

// While points are entered in the toolbox, the plan view shows the outline open as it grows (no closing
// edge), in the pen's black, over the outline as it was in grey; the finished outline is closed and blue.
TEST_F(TToolboxWindowTest, AnOutlineEnteredInTheToolboxShowsOpenOverTheOldOneInGrey)
{
    TForm_Main &main = Start();
    ASSERT_NE(Toolbox, nullptr);
    main.Action(QStringLiteral("Toolbox1_dntr_"))->trigger();
    TRailway &plan = main.Railway();
    Toolbox->ChooseTool(1);
    Type("E_BB_A_dntr_", QStringLiteral("1000"));
    Type("E_BB_B_dntr_", QStringLiteral("600"));
    Click("B_BaseboardDone3_dntr_");
    ASSERT_EQ(plan.Baseboard().PointCount(), 4);
    main.ZoomToFit1_dntr_Click();
    // No grid line under the pixels looked at.
    Settings.ShowGrid = false;
    main.PaintBox()->PlanChanged();
    const TPoints old = plan.Baseboard().GetPoints();
    const TPoint centre{(old[0].X + old[2].X) / 2, (old[0].Y + old[2].Y) / 2};
    const auto halfway = [](const TPoint &a, const TPoint &b) {
        return TCoord{(a.X + b.X) / 2.0, (a.Y + b.Y) / 2.0};
    };
    // The colour the view shows at a plan point: the one of its pixel and the eight round it that is not
    // white (a one-pixel line may pass beside the rounded point), else white.
    const auto shown = [&](const TCoord &at) {
        main.PaintBox()->repaint();
        const QImage picture = main.PaintBox()->grab().toImage();
        const TPoint p = main.View().PlanToScreen(at.X, at.Y);
        EXPECT_TRUE(picture.rect().adjusted(1, 1, -1, -1).contains(p.X, p.Y)) << p.X << "," << p.Y;
        QColor colour(Qt::white);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QColor here(picture.pixel(p.X + dx, p.Y + dy));
                if (here != QColor(Qt::white) && (colour == QColor(Qt::white) || (dx == 0 && dy == 0)))
                    colour = here;
            }
        return colour;
    };
    const TCoord oldClosing = halfway(old[3], old[0]);
    EXPECT_EQ(shown(oldClosing), QColor(Qt::blue)) << "the finished outline is closed";

    Toolbox->ChooseTool(2);
    Type("E_X2_dntr_", QString::number(centre.X));
    Type("E_Y2_dntr_", QString::number(centre.Y));
    Click("B_AddBBPoint");
    ASSERT_TRUE(main.PlanEditor().State.ToolboxBaseboardEntry);
    ASSERT_EQ(plan.Baseboard().PointCount(), 5);
    main.PaintBox()->grab().save(KavroTest::OutputDir(QStringLiteral("figures")) +
                                 QStringLiteral("/toolbox_baseboard_entry.png"));
    EXPECT_EQ(shown(halfway(old[3], centre)), QColor(Qt::black)) << "the new edge, in the pen's colour";
    EXPECT_EQ(shown(halfway(centre, old[0])), QColor(Qt::white)) << "no closing edge while points are entered";
    EXPECT_EQ(shown(oldClosing), QColor(128, 128, 128)) << "the outline as it was, in grey";

    Click("B_BaseboardDone2_dntr_");
    ASSERT_FALSE(main.PlanEditor().State.ToolboxBaseboardEntry);
    EXPECT_EQ(shown(halfway(centre, old[0])), QColor(Qt::blue)) << "the finished outline is closed";
    EXPECT_EQ(shown(oldClosing), QColor(Qt::white)) << "the old outline is gone";
}

TEST_F(TToolboxWindowTest, AFlexiblePieceIsShapedByTypedSections)
{
    TForm_Main &main = Start();
    ASSERT_NE(Toolbox, nullptr);
    const TFlexRail *prototype = FlexPrototype();
    ASSERT_NE(prototype, nullptr);
    TRailway &plan = StraightWithItsFarEndActive(main, prototype->Metrics);
    QToolButton *flexButton = nullptr;
    for (QToolButton *button : main.LibraryPanel()->PaletteButtons()) {
        const int tag = button->property("Tag").toInt();
        if (tag >= 0 && tag < int(TrackLibraries().LibraryParts.size()) &&
            TrackLibraries().LibraryParts[size_t(tag)]->Name == prototype->Name)
            flexButton = button;
    }
    ASSERT_NE(flexButton, nullptr);
    flexButton->click();
    QApplication::processEvents();
    ASSERT_TRUE(main.PlanEditor().State.FlexDrawing);
    // The drawing brings the flexible-track panel and locks the selector.
    EXPECT_EQ(Toolbox->CurrentTool(), 4);
    EXPECT_FALSE(Control<QComboBox>("CB_ToolSelector_dntr_")->isEnabled());
    const double pieceLength = prototype->PieceLength;
    const int32_t undoBefore = plan.UndoTop();

    Type("E_FL_dntr_", QString::number(pieceLength + 100));
    emit Control<QLineEdit>("E_FL_dntr_")->returnPressed();
    QApplication::processEvents();
    ASSERT_EQ(plan.RailCount(), 3);
    EXPECT_EQ(main.PlanEditor().FlexState().FlexExtraPieces, 1);
    Type("E_FR_dntr_", QStringLiteral("500"));
    Type("E_FA_dntr_", QStringLiteral("-30"));
    Click("B_AddFlexCurve");
    EXPECT_FALSE(Control<QLabel>("L_RL_dntr_")->text().isEmpty());
    Toolbox->grab().save(KavroTest::OutputDir(QStringLiteral("figures")) + QStringLiteral("/toolbox_flex_drawing.png"));
    Click("B_FlexSet");
    EXPECT_FALSE(main.PlanEditor().State.FlexDrawing);
    EXPECT_TRUE(Control<QComboBox>("CB_ToolSelector_dntr_")->isEnabled());
    EXPECT_EQ(Control<QLabel>("L_Remaining_dntr_")->text(), Translate(QStringLiteral("$ToolboxFlexSelect")));
    EXPECT_EQ(plan.UndoTop() - undoBefore, 1);
    main.ZoomToFit1_dntr_Click();
    main.PaintBox()->repaint();
    main.grab().save(KavroTest::OutputDir(QStringLiteral("figures")) + QStringLiteral("/toolbox_flex_plan.png"));
    Undo(main);
    EXPECT_EQ(plan.RailCount(), 1);
}

// An extendable piece laid from the palette leaves the toolbox as it is; the same piece repeated with Space
// turns it to flexible-track modelling, as a flexible piece does: the selector locked and the length left shown.
TEST_F(TToolboxWindowTest, AnExtendablePieceRepeatedWithSpaceSetsTheToolboxUp)
{
    TForm_Main &main = Start();
    ASSERT_NE(Toolbox, nullptr);
    const TFlexRail *prototype = FlexPrototype();
    ASSERT_NE(prototype, nullptr);
    StraightWithItsFarEndActive(main, prototype->Metrics);
    QToolButton *extendable = PaletteButton(main, QStringLiteral("Extendable track"));
    ASSERT_NE(extendable, nullptr);
    struct Case {
        const char *name;
        std::function<void()> lay;
        bool toolboxSetUp;
    };
    const Case cases[] = {
        {"a palette click", [&] { extendable->click(); }, false},
        {"Space", [&] { QTest::keyClick(main.windowHandle(), Qt::Key_Space); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.lay();
        QApplication::processEvents();
        ASSERT_TRUE(main.PlanEditor().State.FlexDrawing);
        EXPECT_EQ(Toolbox->CurrentTool() == 4, c.toolboxSetUp);
        EXPECT_EQ(Control<QComboBox>("CB_ToolSelector_dntr_")->isEnabled(), !c.toolboxSetUp);
        EXPECT_EQ(Control<QLabel>("L_Remaining_dntr_")->text() == Translate(QStringLiteral("$ToolboxFlexRemaining")),
                  c.toolboxSetUp);
        EXPECT_EQ(Control<QLabel>("L_RL_dntr_")->text().isEmpty(), !c.toolboxSetUp);
        // Esc ends the drawing; the piece stays the one to repeat.
        main.PaintBox()->setFocus();
        QTest::keyClick(main.windowHandle(), Qt::Key_Escape);
        QApplication::processEvents();
        ASSERT_FALSE(main.PlanEditor().State.FlexDrawing);
        Toolbox->ChooseTool(0);
    }
}

TEST_F(TToolboxWindowTest, MoveAndHeightShiftWorkOnTheSelection)
{
    TForm_Main &main = Start();
    ASSERT_NE(Toolbox, nullptr);
    TRailway &plan = main.Railway();
    TJunctionPoint a;
    plan.AddRail(std::make_unique<TStraightRail>("S", "1", TRailMetrics{}, a, 100, false));
    plan.PushUndo();
    plan.SetRailSelected(0, true);
    main.Action(QStringLiteral("Toolbox1_dntr_"))->trigger();

    Toolbox->ChooseTool(5);
    Type("E_dX_dntr_", QStringLiteral("10"));
    Click("B_Move");
    EXPECT_DOUBLE_EQ(plan.ReadRail(0).Joints.at(0).X, 10);

    Toolbox->ChooseTool(6);
    EXPECT_TRUE(Control<QCheckBox>("CB_SkipObjectsAtHeight0")->isChecked());
    Type("E_H_dntr_", QStringLiteral("12"));
    Click("B_ShiftHeightUp");
    EXPECT_DOUBLE_EQ(plan.ReadRail(0).Joints.at(1).Z, 12);
    EXPECT_TRUE(main.Action(QStringLiteral("ShowTrackHeights1"))->isChecked());

    Undo(main);
    EXPECT_DOUBLE_EQ(plan.ReadRail(0).Joints.at(1).Z, 0);
    Undo(main);
    EXPECT_DOUBLE_EQ(plan.ReadRail(0).Joints.at(0).X, 0);
}

// Esc ends a flexible piece drawn from the palette while the pointer is over the plan; the toolbox then
// opens whole from View > Toolbox: one tool's panel shown and the selector free, whether it was closed
// during the Esc or open (then on the flexible-track tool, also when closed and opened again).
TEST_F(TToolboxWindowTest, TheToolboxOpensWholeAfterEscEndsAFlexibleDrawing)
{
    TForm_Main &main = Start();
    ASSERT_NE(Toolbox, nullptr);
    ASSERT_NE(FlexPrototype(), nullptr);
    QToolButton *straight = PaletteButton(main, QStringLiteral("Straight"));
    QToolButton *flexible = PaletteButton(main, QStringLiteral("Flexible track"));
    ASSERT_NE(straight, nullptr);
    ASSERT_NE(flexible, nullptr);
    TPlanViewWidget *view = main.PaintBox();
    auto *selector = Control<QComboBox>("CB_ToolSelector_dntr_");
    const auto toolboxItem = [&] {
        ChooseFromMenu(main.Action(QStringLiteral("View1"))->menu(), main.Action(QStringLiteral("Toolbox1_dntr_")));
    };
    const auto moveOverPlan = [view](int x, int y) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), view->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QApplication::processEvents();
    };
    const auto expectWhole = [&](int tool) {
        ASSERT_TRUE(Toolbox->isVisible());
        EXPECT_TRUE(selector->isEnabled());
        EXPECT_EQ(Toolbox->CurrentTool(), tool);
        for (int other = 0; other < 7; ++other)
            EXPECT_EQ(Toolbox->Panel(other)->isVisible(), other == tool) << "panel " << other;
        const QWidget *panel = Toolbox->Panel(tool);
        EXPECT_GE(Toolbox->height(), selector->height() + panel->height())
            << Toolbox->width() << " x " << Toolbox->height();
        EXPECT_GE(Toolbox->width(), panel->width());
    };

    struct Case {
        const char *What;
        bool OpenDuringEsc;
        int ToolAfter; ///< the tool the toolbox shows afterwards
    };
    const Case cases[] = {
        {"the toolbox closed during the Esc", false, 0},
        {"the toolbox open during the Esc", true, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        if (Toolbox->isVisible() != c.OpenDuringEsc)
            toolboxItem();
        ASSERT_EQ(Toolbox->isVisible(), c.OpenDuringEsc);
        QTest::mouseClick(straight, Qt::LeftButton);
        QTest::mouseClick(flexible, Qt::LeftButton);
        ASSERT_TRUE(main.PlanEditor().State.FlexDrawing);
        moveOverPlan(300, 300);
        moveOverPlan(420, 260);
        TypeIn(main, Qt::Key_Escape);
        ASSERT_FALSE(main.PlanEditor().State.FlexDrawing);
        if (!c.OpenDuringEsc)
            toolboxItem();
        expectWhole(c.ToolAfter);
        // Closed and opened again from the menu it is the same.
        toolboxItem();
        ASSERT_FALSE(Toolbox->isVisible());
        toolboxItem();
        expectWhole(c.ToolAfter);
    }
}

} // namespace ToolboxWindowTest
