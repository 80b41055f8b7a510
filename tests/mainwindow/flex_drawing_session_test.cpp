// A flexible piece drawn with synthetic mouse events on the program's own main window between two free
// ends: the pointer on the far free end bends an S-curve onto it, the click joins it; the plan is saved
// and opened again with both ends still joined. Pictures before saving and after reopening go to the
// test output.
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include "session_fixture.h"
#include "editing/editor.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/translation.h"
#include "layout/library_model.h"
#include "layout/ui/library_panel.h"
#include "layout/plan_file_state.h"
#include "layout/plan_writer.h"
#include "layout/railway.h"
#include "layout/track_libraries.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/status_texts.h"
#include "mainwindow/ui/program_startup.h"
#include "tests/test_support.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"

namespace FlexDrawingSessionTest {

using namespace CommandsTest;

void Mouse(QWidget *widget, QEvent::Type type, int x, int y, Qt::MouseButton button = Qt::NoButton)
{
    const QPointF at(x, y);
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    QApplication::processEvents();
}

class TFlexDrawingSessionTest : public TProgramSessionTest {
protected:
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
    static void Picture(TForm_Main &main, const char *name)
    {
        main.PaintBox()->repaint();
        QApplication::processEvents();
        main.grab().save(KavroTest::OutputDir(QStringLiteral("editing")) + QLatin1Char('/') + QString::fromLatin1(name));
    }
    static QString TextOf(TRailway &plan)
    {
        TPlanWriteInput input = GatherPlanWriteInput(plan, true, TMarkerMode::AtTrackLayer, false);
        input.Stamp = QStringLiteral("#@fixed");
        const QString text = QString::fromUtf8(BuildPlanPayload(input));
        // The check sum adds up the placed joints; the curves' radius and angle are written with four
        // decimals, so a reopened curve lies a fraction of a micrometre off and the sum differs there.
        QStringList lines = text.split(QStringLiteral("\r\n"));
        lines.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("# CS=")); });
        return lines.join(QStringLiteral("\r\n"));
    }
};

TEST_F(TFlexDrawingSessionTest, DrawAFlexiblePieceBetweenTwoFreeEndsSaveAndReopen)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    const TFlexRail *prototype = FlexPrototype();
    ASSERT_NE(prototype, nullptr) << "the H0 library has a flexible track";
    TRailway &plan = main.Railway();
    main.ResetView();
    // A straight ending at (100, 0) heading +X, and one whose free end at (700, 150) faces back.
    TJunctionPoint a;
    a.X = 0;
    a.Y = 0;
    a.Direction = 0;
    plan.AddRail(std::make_unique<TStraightRail>("S", "1", prototype->Metrics, a, 100, false));
    TJunctionPoint b;
    b.X = 700;
    b.Y = 150;
    b.Direction = 0;
    plan.AddRail(std::make_unique<TStraightRail>("S", "1", prototype->Metrics, b, 100, false));
    plan.PushUndo();
    // The flexible part's button puts it down on the active free end, the first straight's end.
    plan.ReconnectAll(true);
    TJunctionPoints ends;
    plan.GetFreeEnds(TFreeEndFilter::All, ends);
    for (int32_t i = 0; i < int32_t(ends.size()); ++i)
        if (std::abs(ends[size_t(i)].X - 100) < 0.01 && std::abs(ends[size_t(i)].Y) < 0.01)
            plan.SetCurrentFreePointIndex(i);
    TPlanViewWidget *view = main.PaintBox();
    QToolButton *flexButton = nullptr;
    for (QToolButton *button : main.LibraryPanel()->PaletteButtons()) {
        const int tag = button->property("Tag").toInt();
        if (tag >= 0 && tag < int(TrackLibraries().LibraryParts.size()) &&
            TrackLibraries().LibraryParts[size_t(tag)]->Name == prototype->Name)
            flexButton = button;
    }
    ASSERT_NE(flexButton, nullptr) << "the palette shows the flexible track";
    flexButton->click();
    QApplication::processEvents();
    ASSERT_TRUE(main.PlanEditor().State.FlexDrawing);
    ASSERT_EQ(plan.RailCount(), 3);
    const int32_t undoBefore = plan.UndoTop();

    Mouse(view, QEvent::MouseMove, 400, 40);
    Mouse(view, QEvent::MouseMove, 700, 150);
    ASSERT_TRUE(main.PlanEditor().FlexState().FlexJointsOverlap) << "the pointer on the free end joins it";
    Mouse(view, QEvent::MouseButtonPress, 700, 150, Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, 700, 150, Qt::LeftButton);
    ASSERT_FALSE(main.PlanEditor().State.FlexDrawing);
    ASSERT_EQ(plan.RailCount(), 3);
    EXPECT_EQ(plan.UndoTop() - undoBefore, 1);
    // The position panel names the free end that is active now, or is gone when none is.
    TJunctionPoint active;
    if (plan.CurrentFreePoint() >= 0)
        plan.GetCurrentFreePoint(active);
    if (active.Owner)
        EXPECT_EQ(main.StatusText(1), FreePointText(active, CurrentStatusUnits()));
    else
        EXPECT_EQ(main.StatusPanelCount(), 3) << main.StatusText(1).toStdString();
    const auto &flex = dynamic_cast<const TFlexRail &>(plan.ReadRail(2));
    EXPECT_EQ(flex.SectionCount(), 2);
    EXPECT_EQ(flex.Joints[0].Neighbour, &plan.ReadRail(0));
    EXPECT_EQ(flex.Joints[1].Neighbour, &plan.ReadRail(1));
    main.ZoomToFit1_dntr_Click();
    Picture(main, "flex_before_save.png");

    SavePlanAs(main, QStringLiteral("flex.olph"));
    const QString saved = TextOf(plan);
    TForm_Main &again = QuitAndOpen(main, QStringLiteral("flex.olph"), QSize(1280, 900));
    TRailway &reopened = again.Railway();
    ASSERT_EQ(reopened.RailCount(), 3);
    EXPECT_EQ(TextOf(reopened), saved);
    const TRail &drawn = reopened.ReadRail(2);
    EXPECT_EQ(drawn.Joints[0].Neighbour, &reopened.ReadRail(0));
    EXPECT_EQ(drawn.Joints[1].Neighbour, &reopened.ReadRail(1));
    Picture(again, "flex_after_reopen.png");
}

// Flexible track that joins the last two free ends of the plan, between two buffer stops: no free end
// is left, and the position panel shows no made-up point.
TEST_F(TFlexDrawingSessionTest, JoiningTheLastFreeEndsLeavesNoPointInThePositionPanel)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    const TFlexRail *prototype = FlexPrototype();
    ASSERT_NE(prototype, nullptr);
    TRailway &plan = main.Railway();
    main.ResetView();
    // Buffer stops whose open ends lie at (100, 0) heading +X and at (700, 150) facing back.
    plan.AddRail(std::make_unique<TStraightEndRail>("B", "1", prototype->Metrics, RailwayTest::At(100, 0, 180), 100,
                                                    false));
    plan.AddRail(std::make_unique<TStraightEndRail>("B", "1", prototype->Metrics, RailwayTest::At(700, 150, 0), 100,
                                                    false));
    plan.PushUndo();
    plan.ReconnectAll(true);
    TJunctionPoints ends;
    plan.GetFreeEnds(TFreeEndFilter::All, ends);
    ASSERT_EQ(ends.size(), 2u);
    for (int32_t i = 0; i < int32_t(ends.size()); ++i)
        if (std::abs(ends[size_t(i)].X - 100) < 0.01)
            plan.SetCurrentFreePointIndex(i);
    for (QToolButton *button : main.LibraryPanel()->PaletteButtons()) {
        const int tag = button->property("Tag").toInt();
        if (tag >= 0 && tag < int(TrackLibraries().LibraryParts.size()) &&
            TrackLibraries().LibraryParts[size_t(tag)]->Name == prototype->Name)
            button->click();
    }
    QApplication::processEvents();
    ASSERT_TRUE(main.PlanEditor().State.FlexDrawing);
    TPlanViewWidget *view = main.PaintBox();
    Mouse(view, QEvent::MouseMove, 400, 40);
    Mouse(view, QEvent::MouseMove, 700, 150);
    Mouse(view, QEvent::MouseButtonPress, 700, 150, Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, 700, 150, Qt::LeftButton);
    ASSERT_FALSE(main.PlanEditor().State.FlexDrawing);
    plan.GetFreeEnds(TFreeEndFilter::All, ends);
    ASSERT_TRUE(ends.empty()) << "the flexible piece joined both open ends";
    TJunctionPoint nowhere;
    const QString zero = FreePointText(nowhere, CurrentStatusUnits());
    if (main.StatusPanelCount() == 4) {
        EXPECT_NE(main.StatusText(1), zero);
    }
}

// A turn tighter than the track's minimum radius (300 mm) is drawn at that radius through the whole angle
// the pointer asks for (twice its angle off the track ahead), and the status bar names the section drawn.
TEST_F(TFlexDrawingSessionTest, ATurnTighterThanTheMinimumRadiusKeepsItsAngleAtThatRadius)
{
    TForm_Main &main = StartProgram(QSize(1280, 900));
    const TFlexRail *prototype = FlexPrototype();
    ASSERT_NE(prototype, nullptr);
    ASSERT_DOUBLE_EQ(prototype->MinRadiusLimit, 300);
    TRailway &plan = main.Railway();
    main.ResetView();
    TJunctionPoint a;
    a.Direction = 0;
    plan.AddRail(std::make_unique<TStraightRail>("S", "1", prototype->Metrics, a, 100, false));
    plan.PushUndo();
    plan.ReconnectAll(true);
    TJunctionPoints ends;
    plan.GetFreeEnds(TFreeEndFilter::All, ends);
    for (int32_t i = 0; i < int32_t(ends.size()); ++i)
        if (std::abs(ends[size_t(i)].X - 100) < 0.01)
            plan.SetCurrentFreePointIndex(i);
    for (QToolButton *button : main.LibraryPanel()->PaletteButtons()) {
        const int tag = button->property("Tag").toInt();
        if (tag >= 0 && tag < int(TrackLibraries().LibraryParts.size()) &&
            TrackLibraries().LibraryParts[size_t(tag)]->Name == prototype->Name)
            button->click();
    }
    QApplication::processEvents();
    ASSERT_TRUE(main.PlanEditor().State.FlexDrawing);
    ASSERT_EQ(plan.RailCount(), 2);

    // Each pointer asks for a radius under 300 mm; each arc of 300 mm fits the piece's 900 mm.
    struct Case {
        int x, y;
    } cases[] = {{250, 150}, {150, 120}, {330, 200}, {200, -150}};
    TPlanViewWidget *view = main.PaintBox();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Mouse(view, QEvent::MouseMove, c.x, c.y);
        const auto &flex = dynamic_cast<const TFlexRail &>(plan.ReadRail(1));
        ASSERT_EQ(flex.SectionCount(), 1);
        const auto *curve = dynamic_cast<const TCurvedRail *>(flex.Sections.back().get());
        ASSERT_NE(curve, nullptr);
        EXPECT_NEAR(curve->Radius, 300, 1e-9);
        // The view shows plan millimetres one to one: the pointer is the plan point (x, y), the section
        // starts at (100, 0) heading along +X, and y grows downwards.
        const double a = std::atan2(double(c.y), double(c.x - 100)) * 180 / M_PI;
        EXPECT_NEAR(curve->Angle, std::abs(2 * a), 1e-3) << "the arc turns through the angle asked for";
        TJunctionPoint end;
        flex.GetEndJoint(false, end);
        EXPECT_NEAR(NormalizeAngle(end.Direction), NormalizeAngle(2 * a), 1e-3) << "toward the pointer's side";
        EXPECT_EQ(main.StatusText(-1),
                  FormatDelphi(Translate(QStringLiteral("$FlexCurve")), {int64_t(1), curve->Radius, 2 * a, end.Direction}))
            << "the status names the section drawn";
    }
}

// Tools > Convert to flexible track: with nothing selected, or with a library that has no flexible track,
// the item has nothing to choose from and says so when clicked; with both it offers the library's flexible
// tracks, and choosing one asks before converting.
TEST_F(TFlexDrawingSessionTest, ConvertToFlexibleTrackSaysWhyItHasNothingToOffer)
{
    struct Case {
        const char *name;
        const char *library;
        bool selected;
        const char *message; // the key of the message the item shows; null: it offers sub-items
    };
    const Case cases[] = {
        {"nothing selected", "kavro_h0.lib", false, "$NoSelectedTracksToCompute"},
        {"a library without flexible track", "kavro_roads.lib", true, "$NoFlexesInSelectedLibrary"},
        {"a selection and flexible track", "kavro_h0.lib", true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TForm_Main &main = StartProgram(QSize(900, 700));
        SelectShippedLibrary(QString::fromLatin1(c.library));
        TRailway &plan = main.Railway();
        plan.AddRail(RailwayTest::Straight(0, 0, 0, 300));
        plan.PushUndo();
        plan.SetRailSelected(0, c.selected);
        Box.Shown.clear();
        auto *tools = main.findChild<QMenu *>(QStringLiteral("Tools1Menu"));
        QAction *convert = main.Action(QStringLiteral("ConvertSectionalToFlexTracks"));
        ChooseFromMenu(tools, convert);
        if (c.message) {
            EXPECT_FALSE(convert->menu());
            ASSERT_EQ(Box.Shown.size(), 1u);
            EXPECT_EQ(Box.LastMessage(), Translate(QString::fromLatin1(c.message)));
        } else {
            tools->hide();
            ASSERT_TRUE(convert->menu());
            ASSERT_FALSE(convert->menu()->actions().isEmpty());
            EXPECT_TRUE(Box.Shown.empty()) << "a sub-menu opens, no message";
            Box.Answer(mrNo);
            convert->menu()->actions().first()->trigger();
            QApplication::processEvents();
            ASSERT_EQ(Box.Shown.size(), 1u);
            EXPECT_TRUE(Box.LastMessage().startsWith(Translate(QStringLiteral("$ConversionToFlexesIsOneWay"))));
            EXPECT_NE(dynamic_cast<const TStraightRail *>(&plan.ReadRail(0)), nullptr) << "No converts nothing";
        }
        Program.reset();
    }
}

} // namespace FlexDrawingSessionTest
