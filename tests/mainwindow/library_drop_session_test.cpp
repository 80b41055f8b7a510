// A palette button dragged onto the plan of the program's own main window: the mouse events go through
// the window as the window system delivers them, so the pressed button's implicit grab is in play.
#include <functional>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QWindow>

#include "session_fixture.h"
#include "editing/editor.h"
#include "figures/fig_acc.h"
#include "foundation/text_routines.h"
#include "foundation/translation.h"
#include "layout/library_items.h"
#include "layout/library_model.h"
#include "layout/plan_edit.h"
#include "layout/plan_envelope.h"
#include "layout/plan_reader.h"
#include "layout/track_libraries.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/accessories_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/program_startup.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "platform/scene3d/scene_solids.h"
#include "platform/scene3d/scene_tree.h"
#include "switchwork/rail_container.h"
#include "tests/test_support.h"
#include "track/flex_rail.h"
#include "viewer3d/viewer_materials.h"

namespace LibraryDropSessionTest {

using namespace CommandsTest;

class TLibraryDropSessionTest : public TProgramSessionTest {
protected:
    TForm_Main *Main = nullptr;

    void TearDown() override
    {
        ProgramRunMode().Leave();
        TProgramSessionTest::TearDown();
    }
    /** Starts the program with the shipped library of this file name current. */
    TForm_Main &StartWith(const char *libraryFile)
    {
        Main = &StartProgram(QSize(1280, 900));
        TLibraryModel &model = TrackLibraries();
        for (int32_t i = 0; i < int32_t(model.Libraries.size()); ++i)
            if (model.Libraries[size_t(i)].Path.endsWith(QLatin1String(libraryFile))) {
                model.SelectLibrary(i, false);
                break;
            }
        QApplication::processEvents();
        return *Main;
    }
    /** Starts the program with the libraries of a folder that holds only this library of the test
     *  fixtures, that library current. */
    TForm_Main &StartWithFixtureLibrary(const QString &libraryFile)
    {
        Main = &StartProgram(QSize(1280, 900));
        const QString folder = PathOf(QStringLiteral("Lib")) + QLatin1Char('/');
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString fixture = KavroTest::FixturePath(QStringLiteral("mainwindow/") + libraryFile);
        EXPECT_TRUE(QFile::copy(fixture, folder + libraryFile));
        Main->LibraryFolder = folder;
        TLibraryModel &model = TrackLibraries();
        model.DiscoverLibraries(folder, QStringLiteral("lib"));
        EXPECT_NE(model.LibraryAt(0), nullptr);
        model.SelectLibrary(0, false);
        QApplication::processEvents();
        return *Main;
    }
    /** Returns the plain text lines of a plan file the program saved. */
    static QStringList SavedLines(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList lines = PlanTextLines(file.readAll());
        EXPECT_TRUE(DecipherPlanBody(lines, true));
        return lines;
    }
    /** Returns the check-value line of a plan file the program saved. */
    static QString CheckValueLine(const QString &path)
    {
        for (const QString &line : SavedLines(path))
            if (line.startsWith(QLatin1String("# CS=")))
                return line;
        return QString();
    }
    /** Returns the palette button of the part or accessory group with this name. */
    QToolButton *Button(const QString &name) const
    {
        const TLibraryModel &model = TrackLibraries();
        const TLibrary *library = model.Current();
        for (QToolButton *button : Main->LibraryPanel()->PaletteButtons()) {
            const int tag = button->property("Tag").toInt();
            if (tag < 0)
                continue;
            if (library && library->LibType == QChar(TLibraryType::Accessories)) {
                if (!model.LibraryParts.empty() && tag < model.LibraryParts.front()->AccessoryGroupCount() &&
                    model.LibraryParts.front()->GetAccessoryGroup(tag).front().Name == name)
                    return button;
            } else if (tag < int(model.LibraryParts.size()) && model.LibraryParts[size_t(tag)]->Name == name) {
                return button;
            }
        }
        return nullptr;
    }
    /** A mouse event at a pixel of a widget, sent to the main window's window as the window system sends
     *  it (the window then picks the receiver: the grabber, the pressed widget or the one under it). */
    void Mouse(QEvent::Type type, QWidget *widget, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QWindow *window = Main->windowHandle();
        ASSERT_NE(window, nullptr);
        const QPoint global = widget->mapToGlobal(at);
        const QPointF inWindow = window->mapFromGlobal(global);
        QMouseEvent event(type, inWindow, inWindow, global, button, held, Qt::NoModifier);
        QApplication::sendEvent(window, &event);
        QApplication::processEvents();
    }
    /** Scrolls the palette to a button, as the user would for a part far down it; @return its middle */
    QPoint ScrolledMiddle(QToolButton *button)
    {
        if (auto *scroller = Main->LibraryPanel()->findChild<QScrollArea *>())
            scroller->ensureWidgetVisible(button);
        QApplication::processEvents();
        return QPoint(button->width() / 2, button->height() / 2);
    }
    /** Presses the left button on a palette button and leaves it to the right, over the library panel. */
    void StartDrag(QToolButton *button)
    {
        ASSERT_NE(button, nullptr);
        const QPoint middle = ScrolledMiddle(button);
        Mouse(QEvent::MouseButtonPress, button, middle, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, button, middle + QPoint(3, 0), Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, button, QPoint(button->width() + 4, middle.y()), Qt::NoButton, Qt::LeftButton);
    }
    void MoveOnPlan(QPoint at) { Mouse(QEvent::MouseMove, Main->PaintBox(), at, Qt::NoButton, Qt::LeftButton); }
    /** Clicks a palette button in its middle, scrolled to first. */
    void ClickButton(QToolButton *button)
    {
        ASSERT_NE(button, nullptr);
        const QPoint middle = ScrolledMiddle(button);
        Mouse(QEvent::MouseButtonPress, button, middle, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, button, middle, Qt::LeftButton, Qt::NoButton);
    }
    /** Makes the shipped library of this file name current, as choosing it does. */
    static void Choose(const char *libraryFile)
    {
        TLibraryModel &model = TrackLibraries();
        for (int32_t i = 0; i < int32_t(model.Libraries.size()); ++i)
            if (model.Libraries[size_t(i)].Path.endsWith(QLatin1String(libraryFile))) {
                model.SelectLibrary(i, false);
                break;
            }
        QApplication::processEvents();
    }
    void ReleaseOnPlan(QPoint at)
    {
        Mouse(QEvent::MouseButtonRelease, Main->PaintBox(), at, Qt::LeftButton, Qt::NoButton);
    }
    TPoint PlanPoint(QPoint at) const
    {
        const TPlanView &view = Main->View();
        return LibraryDropPoint(at.x(), at.y(), view.Zoom, view.OffsetX, view.OffsetY);
    }
};

// A straight dragged onto the plan lands under the mouse, floats with it while the button is held and stays
// where it is released, as one undo step; the palette button is not clicked on the way.
TEST_F(TLibraryDropSessionTest, AStraightFloatsWithTheMouseAndStaysAsOneUndoStep)
{
    TForm_Main &main = StartWith("kavro_h0.lib");
    TRailway &plan = main.Railway();
    TEditor &editor = main.PlanEditor();
    const int32_t undoTop = plan.UndoTop();

    StartDrag(Button(QStringLiteral("Straight")));
    EXPECT_GE(main.LibraryPanel()->LibraryDragItem, 0) << "the drag has started";
    EXPECT_EQ(QWidget::mouseGrabber(), main.PaintBox()) << "the plan view takes the mouse from the button";
    EXPECT_EQ(plan.RailCount(), 0) << "nothing while the pointer is over the palette";

    const QPoint first(400, 300);
    MoveOnPlan(first);
    ASSERT_EQ(plan.RailCount(), 1);
    EXPECT_EQ(main.LibraryPanel()->LibraryDragItem, -1);
    EXPECT_TRUE(plan.ReadRail(0).Selected);
    EXPECT_NEAR(plan.ReadRail(0).Joints[0].X, PlanPoint(first).X, 1e-3);
    EXPECT_NEAR(plan.ReadRail(0).Joints[0].Y, PlanPoint(first).Y, 1e-3);
    EXPECT_TRUE(editor.State.MoveMode);
    EXPECT_TRUE(editor.LibraryDropPending());
    EXPECT_EQ(editor.State.CancelText, Translate(QStringLiteral("$CancelDragDropPlaceMenuMsg")));
    EXPECT_EQ(plan.UndoTop(), undoTop) << "no step until the release";

    const QPoint second(520, 360);
    MoveOnPlan(second);
    const TPoint moved{PlanPoint(second).X - PlanPoint(first).X, PlanPoint(second).Y - PlanPoint(first).Y};
    EXPECT_NEAR(plan.ReadRail(0).Joints[0].X, PlanPoint(first).X + moved.X, 1e-3);
    EXPECT_NEAR(plan.ReadRail(0).Joints[0].Y, PlanPoint(first).Y + moved.Y, 1e-3);

    ReleaseOnPlan(second);
    ASSERT_EQ(plan.RailCount(), 1) << "the button's release is no click that inserts another";
    EXPECT_FALSE(editor.State.MoveMode);
    EXPECT_FALSE(editor.LibraryDropPending());
    EXPECT_TRUE(editor.State.MainMenuEnabled);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(plan.UndoTop(), undoTop + 1);
    EXPECT_TRUE(main.Action(QStringLiteral("EditRepeatLastRail"))->isEnabled()) << "kept for repeating";
    ASSERT_TRUE(plan.Undo());
    EXPECT_EQ(plan.RailCount(), 0);
    ASSERT_TRUE(plan.Redo());
    ASSERT_EQ(plan.RailCount(), 1);
    EXPECT_NEAR(plan.ReadRail(0).Joints[0].X, PlanPoint(first).X + moved.X, 1e-3);
}

// A drop is one undo step and changes the plan whether the pointer moved once more before the release
// or not: Undo is offered, File > New asks to save, and one Undo takes the dropped thing away.
TEST_F(TLibraryDropSessionTest, ADropIsOneUndoStepWithOrWithoutALastMove)
{
    const struct {
        const char *What;
        const char *Library;
        const char *Item;
        bool Figure;   // the drop becomes a figure, else a piece
        bool LastMove; // one more move between the drop and the release
    } cases[] = {
        {"an object, released where it was dropped", "kavro_objects.lib", "Tank", true, false},
        {"an object, moved once more", "kavro_objects.lib", "Tank", true, true},
        {"a track part, released where it was dropped", "kavro_h0.lib", "Straight", false, false},
        {"a track part, moved once more", "kavro_h0.lib", "Straight", false, true},
    };
    StartWith("kavro_h0.lib");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        // The plan of the case before goes unsaved.
        Box.DefaultAnswer = mrNo;
        ChooseFromMenu(Main->Action(QStringLiteral("File1"))->menu(), Main->Action(QStringLiteral("New1")));
        Choose(c.Library);
        TRailway &plan = Main->Railway();
        ASSERT_EQ(plan.RailCount() + plan.FigureCount(), 0);
        QAction *undo = Main->Action(QStringLiteral("EditUndo"));
        ASSERT_FALSE(undo->isEnabled());
        const auto dropped = [&] { return c.Figure ? plan.FigureCount() : plan.RailCount(); };

        StartDrag(Button(QString::fromLatin1(c.Item)));
        MoveOnPlan(QPoint(400, 300));
        ASSERT_EQ(dropped(), 1) << "the item lies under the pointer";
        const QPoint release = c.LastMove ? QPoint(404, 302) : QPoint(400, 300);
        if (c.LastMove)
            MoveOnPlan(release);
        ReleaseOnPlan(release);
        ASSERT_FALSE(Main->PlanEditor().State.MoveMode);
        EXPECT_EQ(dropped(), 1);
        EXPECT_TRUE(undo->isEnabled()) << "the drop can be undone";

        Box.Shown.clear();
        Box.DefaultAnswer = mrCancel;
        ChooseFromMenu(Main->Action(QStringLiteral("File1"))->menu(), Main->Action(QStringLiteral("New1")));
        EXPECT_EQ(Box.Shown.size(), 1u) << "File > New empties the plan without asking";
        EXPECT_EQ(Box.LastMessage(), Translate(QStringLiteral("$wSaveChanges")));
        if (dropped() != 1)
            continue; // emptied: the next case starts from the new plan

        ChooseFromMenu(Main->Action(QStringLiteral("Edit1"))->menu(), undo);
        EXPECT_EQ(plan.RailCount() + plan.FigureCount(), 0) << "one Undo takes the dropped item away";
        EXPECT_FALSE(undo->isEnabled());
    }
}

// Esc while the part floats deletes it; the release that follows adds nothing. A release over the
// palette, before the pointer reached the plan, drops nothing either.
TEST_F(TLibraryDropSessionTest, EscWhileFloatingAndAReleaseBeforeThePlanLeaveThePlanAlone)
{
    TForm_Main &main = StartWith("kavro_h0.lib");
    TRailway &plan = main.Railway();
    const int32_t undoTop = plan.UndoTop();

    StartDrag(Button(QStringLiteral("Straight")));
    MoveOnPlan(QPoint(400, 300));
    ASSERT_EQ(plan.RailCount(), 1);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(main.PaintBox(), &esc);
    EXPECT_EQ(plan.RailCount(), 0);
    EXPECT_FALSE(main.PlanEditor().State.MoveMode);
    ReleaseOnPlan(QPoint(420, 300));
    EXPECT_EQ(plan.RailCount(), 0);
    EXPECT_EQ(plan.UndoTop(), undoTop);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    QToolButton *straight = Button(QStringLiteral("Straight"));
    StartDrag(straight);
    Mouse(QEvent::MouseButtonRelease, straight, QPoint(straight->width() + 4, 2), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(main.LibraryPanel()->LibraryDragItem, -1);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    MoveOnPlan(QPoint(400, 300));
    EXPECT_EQ(plan.RailCount(), 0) << "a later move over the plan drops nothing";
    EXPECT_EQ(plan.UndoTop(), undoTop);
}

// A flexible part floats as a straight of its length; its release starts drawing it from its start joint,
// and the drawing's own step records it.
TEST_F(TLibraryDropSessionTest, AFlexiblePartStartsFlexDrawingOnItsRelease)
{
    TForm_Main &main = StartWith("kavro_h0.lib");
    TRailway &plan = main.Railway();
    TEditor &editor = main.PlanEditor();
    const int32_t undoTop = plan.UndoTop();

    StartDrag(Button(QStringLiteral("Flexible track")));
    EXPECT_GE(main.LibraryPanel()->LibraryDragItem, 0);
    EXPECT_EQ(QWidget::mouseGrabber(), main.PaintBox());
    MoveOnPlan(QPoint(300, 300));
    ASSERT_EQ(plan.RailCount(), 1);
    const auto *flex = dynamic_cast<const TFlexRail *>(&plan.ReadRail(0));
    ASSERT_NE(flex, nullptr);
    EXPECT_EQ(flex->SectionCount(), 1);
    EXPECT_TRUE(flex->Finished);

    ReleaseOnPlan(QPoint(300, 300));
    ASSERT_EQ(plan.RailCount(), 1);
    EXPECT_TRUE(editor.State.FlexDrawing);
    EXPECT_EQ(flex->SectionCount(), 0) << "the straight it floated as is taken back";
    EXPECT_FALSE(flex->Finished);
    EXPECT_EQ(editor.State.CancelText, Translate(QStringLiteral("$CancelFlexRailMenuMsg")));
    EXPECT_EQ(plan.UndoTop(), undoTop) << "the drawing records the piece when it ends";
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    // The drawing goes on as after a click on the part: a click further along fixes a section.
    QWidget *box = main.PaintBox();
    Mouse(QEvent::MouseMove, box, QPoint(400, 300), Qt::NoButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, box, QPoint(400, 300), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, box, QPoint(400, 300), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(flex->SectionCount(), 1);
    EXPECT_GT(flex->GetLength(), 0);
}

// An accessory group becomes a free accessory figure under the mouse; its release only ends the move.
TEST_F(TLibraryDropSessionTest, AnAccessoryGroupBecomesAFigureThatStaysWhereReleased)
{
    TForm_Main &main = StartWith("kavro_objects.lib");
    TRailway &plan = main.Railway();
    TEditor &editor = main.PlanEditor();
    const int32_t undoTop = plan.UndoTop();

    StartDrag(Button(QStringLiteral("Shed")));
    MoveOnPlan(QPoint(400, 300));
    ASSERT_EQ(plan.FigureCount(), 1);
    const auto *shed = dynamic_cast<const TFigAcc *>(&plan.ReadFigure(0));
    ASSERT_NE(shed, nullptr);
    EXPECT_TRUE(shed->Selected);
    EXPECT_EQ(shed->ActivePoint, -1);
    EXPECT_EQ(plan.RailCount(), 0);
    const TCoord before = shed->PlacementPoint();
    MoveOnPlan(QPoint(450, 300));
    ReleaseOnPlan(QPoint(450, 300));
    EXPECT_FALSE(editor.State.MoveMode);
    EXPECT_FALSE(editor.State.FlexDrawing);
    EXPECT_TRUE(editor.State.MainMenuEnabled);
    EXPECT_NEAR(shed->PlacementPoint().X - before.X, PlanPoint(QPoint(450, 300)).X - PlanPoint(QPoint(400, 300)).X,
                1e-3);
    EXPECT_NEAR(shed->PlacementPoint().Y, before.Y, 1e-3);
    EXPECT_EQ(plan.UndoTop(), undoTop + 1);
}

// A dropped part with accessory groups to choose from opens the accessory chooser once it is released;
// its answer goes into the drop's undo step and the part's next copies start from it.
TEST_F(TLibraryDropSessionTest, TheAccessoryChooserOpensWhenTheDroppedPartIsReleased)
{
    TForm_Main &main = StartWith("kavro_h0.lib");
    std::unique_ptr<QWidget> made = MakeStartupWindow(QStringLiteral("Form_Accessories"));
    auto *chooser = qobject_cast<TForm_Accessories *>(made.get());
    ASSERT_NE(chooser, nullptr);
    TRailway &plan = main.Railway();
    TRail *straight = nullptr;
    for (const auto &part : TrackLibraries().LibraryParts)
        if (part->Name == QLatin1String("Straight"))
            straight = part.get();
    ASSERT_NE(straight, nullptr);
    TRailAccessory post;
    post.Name = QStringLiteral("Mile post");
    post.Fixed = 0;
    post.Enabled = 1;
    post.OptionGroup = 0;
    post.Points = {{-20, 20}};
    straight->AddAccessoryGroup(post, false);
    const int32_t undoTop = plan.UndoTop();

    StartDrag(Button(QStringLiteral("Straight")));
    MoveOnPlan(QPoint(400, 300));
    EXPECT_FALSE(chooser->isVisible()) << "not while the part floats";
    ReleaseOnPlan(QPoint(400, 300));
    ASSERT_TRUE(chooser->isVisible());
    ASSERT_EQ(chooser->List()->count(), 1);
    chooser->List()->item(0)->setCheckState(Qt::Unchecked);
    chooser->findChild<QPushButton *>(QStringLiteral("B_OK"))->click();
    QApplication::processEvents();
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(plan.UndoTop(), undoTop + 1) << "the choice joins the drop's step";
    ASSERT_EQ(plan.RailCount(), 1);
    EXPECT_EQ(plan.ReadRail(0).GetAccessoryGroup(0)[0].Enabled, 0);
    EXPECT_EQ(straight->GetAccessoryGroup(0)[0].Enabled, 0) << "the part keeps the choice";
    ASSERT_TRUE(plan.Undo());
    ASSERT_TRUE(plan.Redo());
    EXPECT_EQ(plan.ReadRail(0).GetAccessoryGroup(0)[0].Enabled, 0);
}

// A compound piece dragged onto the end of one already laid is laid turned round, from its joint 1. The
// plan the program saves reopens without the broken-file warning, with both pieces where they were, and
// its next save carries the same check value.
TEST_F(TLibraryDropSessionTest, ASecondCompoundPieceOnTheFirstOnesEndReopensAsSaved)
{
    TForm_Main &main = StartWithFixtureLibrary(QStringLiteral("compound_parts.lib"));
    const QString before = QStringLiteral("mainwindow/compound_piece_before_second_drop.olph");
    Host.OpenNames.push_back(KavroTest::FixturePath(before));
    ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("Open1")));
    TRailway &plan = main.Railway();
    ASSERT_EQ(plan.RailCount(), 1);
    main.ZoomDefault1Click();
    QApplication::processEvents();
    ASSERT_EQ(main.View().Zoom, 1.0);

    StartDrag(Button(QStringLiteral("3T")));
    const TPoint near = main.View().PlanToScreen(560, 392);
    MoveOnPlan(QPoint(near.X, near.Y));
    ASSERT_EQ(plan.RailCount(), 2);
    MoveOnPlan(QPoint(near.X - 2, near.Y));
    ReleaseOnPlan(QPoint(near.X - 2, near.Y));
    ASSERT_EQ(plan.RailCount(), 2);
    const auto *second = dynamic_cast<const TRailContainer *>(&plan.ReadRail(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->AnchorJoint, 1) << "laid from its joint 1, onto the first piece's joint 1";
    EXPECT_NEAR(second->Joints[0].X, 759, 1e-6);
    EXPECT_NEAR(second->Joints[0].Y, 392, 1e-6);
    EXPECT_NEAR(NormalizeAngle(second->Joints[0].Direction), 0, 1e-6) << "turned 180°";
    EXPECT_NE(second->Joints[1].Neighbour, nullptr);
    TJunctionPoints laid = second->Joints;

    SavePlanAs(main, QStringLiteral("two.olph"));
    const QString firstSave = CheckValueLine(PathOf(QStringLiteral("two.olph")));
    ASSERT_FALSE(firstSave.isEmpty());
    Box.Shown.clear();
    Host.OpenNames.push_back(PathOf(QStringLiteral("two.olph")));
    ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("Open1")));
    EXPECT_TRUE(Box.Shown.empty()) << (Box.Shown.empty() ? "" : Box.Shown.front().Message.toStdString());
    const TRailway &reopened = main.Railway();
    ASSERT_EQ(reopened.RailCount(), 2);
    for (size_t k = 0; k < laid.size(); ++k) {
        const TJunctionPoint &j = reopened.ReadRail(1).Joints.at(k);
        EXPECT_NEAR(j.X, laid[k].X, 1e-6) << "joint " << k;
        EXPECT_NEAR(j.Y, laid[k].Y, 1e-6) << "joint " << k;
        EXPECT_NEAR(NormalizeAngle(j.Direction - laid[k].Direction + 180), 180, 1e-6) << "joint " << k;
    }
    SavePlanAs(main, QStringLiteral("again.olph"));
    EXPECT_EQ(CheckValueLine(PathOf(QStringLiteral("again.olph"))), firstSave);
}

// In train mode the plan takes no part: the drag ends when it reaches the plan.
TEST_F(TLibraryDropSessionTest, TrainModeTakesNoPart)
{
    TForm_Main &main = StartWith("kavro_h0.lib");
    TRailway &plan = main.Railway();
    ProgramRunMode().Enter();
    StartDrag(Button(QStringLiteral("Straight")));
    MoveOnPlan(QPoint(400, 300));
    EXPECT_EQ(plan.RailCount(), 0);
    EXPECT_EQ(main.LibraryPanel()->LibraryDragItem, -1);
    EXPECT_FALSE(main.PlanEditor().State.MoveMode);
    ReleaseOnPlan(QPoint(400, 300));
    EXPECT_EQ(plan.RailCount(), 0);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// A lone accessory figure says what it is, in the line the information panel gives it: after a click on
// it, after Edit > Select All Objects, and after the unit key, which shows the selection again in the new
// unit (its elevation in inches).
TEST_F(TLibraryDropSessionTest, ALoneAccessoryFigureShowsItsInformationLine)
{
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    TForm_Main &main = StartWith("kavro_objects.lib");
    TRailway &plan = main.Railway();
    StartDrag(Button(QStringLiteral("Shed")));
    MoveOnPlan(QPoint(400, 300));
    ReleaseOnPlan(QPoint(400, 300));
    ASSERT_EQ(plan.FigureCount(), 1);
    {
        TPlanEdit edit(plan);
        edit.Figure(0)->SetElevation(12.5f);
        edit.Commit(QStringLiteral("Elevation"));
    }
    const TCoord centre = plan.ReadFigure(0).GetCenter();
    const TPoint onShed = main.View().PlanToScreen(centre.X, centre.Y);
    // The object library names neither producer nor scale: the scale the object was made for is named.
    const QString line = QStringLiteral("Shed [HO] #Box - A small shed, 60 x 40 mm");

    const struct {
        const char *What;
        std::function<void()> Step;
        QString Expected;
    } cases[] = {
        {"a click on the figure",
         [&] {
             LeftClickAt(main.PaintBox(), QPoint(20, 20));
             ASSERT_EQ(plan.SelectedFigureCount(), 0);
             LeftClickAt(main.PaintBox(), QPoint(onShed.X, onShed.Y));
         },
         line + QStringLiteral(" (VP=12.5)")},
        {"Edit > Select All Objects",
         [&] {
             LeftClickAt(main.PaintBox(), QPoint(20, 20));
             ChooseFromMenu(main.Action(QStringLiteral("Edit1"))->menu(), main.Action(QStringLiteral("SelectAllObjects1")));
         },
         line + QStringLiteral(" (VP=12.5)")},
        {"the unit key",
         [&] {
             main.PaintBox()->setFocus();
             QKeyEvent unitKey(QEvent::KeyPress, Qt::Key_U, Qt::NoModifier, QStringLiteral("u"));
             QApplication::sendEvent(main.PaintBox(), &unitKey);
             QApplication::processEvents();
         },
         line + QStringLiteral(" (VP=0.492)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        main.SetStatusText(QString(), -1);
        c.Step();
        ASSERT_EQ(plan.SingleSelectedFigureIndex(), 0);
        EXPECT_EQ(main.StatusText(-1), c.Expected);
    }
}

// A click on an accessory button puts the object in the middle of the view as one undo step and marks
// the button used; a platform deck clicked while a platform is selected stacks on it.
TEST_F(TLibraryDropSessionTest, AnAccessoryClickPlacesTheObjectOrStacksItOnTheSelectedOne)
{
    TForm_Main &main = StartWith("kavro_objects.lib");
    TRailway &plan = main.Railway();
    const int32_t undoTop = plan.UndoTop();
    QToolButton *platform = Button(QStringLiteral("Platform"));
    ASSERT_NE(platform, nullptr);
    const QImage unused = platform->icon().pixmap(platform->iconSize()).toImage();

    ClickButton(platform);
    ASSERT_EQ(plan.FigureCount(), 1);
    const auto *figure = dynamic_cast<const TFigAcc *>(&plan.ReadFigure(0));
    ASSERT_NE(figure, nullptr);
    EXPECT_TRUE(figure->Selected);
    const TPlanView &view = main.View();
    const QSize box = main.PaintBox()->size();
    EXPECT_NEAR(figure->PlacementPoint().X, box.width() / 2.0 / view.Zoom - view.OffsetX, 1e-6);
    EXPECT_NEAR(figure->PlacementPoint().Y, box.height() / 2.0 / view.Zoom - view.OffsetY, 1e-6);
    EXPECT_EQ(plan.UndoTop(), undoTop + 1);
    QToolButton *shown = Button(QStringLiteral("Platform"));
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->icon().pixmap(shown->iconSize()).toImage(), unused) << "the button is marked used";

    ClickButton(Button(QStringLiteral("Platform deck")));
    ASSERT_EQ(plan.FigureCount(), 1);
    figure = dynamic_cast<const TFigAcc *>(&plan.ReadFigure(0));
    ASSERT_NE(figure, nullptr);
    ASSERT_EQ(figure->Records().size(), 6u);
    EXPECT_EQ(figure->Records()[0].Name, QStringLiteral("Platform deck + Platform"));
    EXPECT_EQ(plan.UndoTop(), undoTop + 2);

    ChooseFromMenu(main.Action(QStringLiteral("Edit1"))->menu(), main.Action(QStringLiteral("EditUndo")));
    ASSERT_EQ(plan.FigureCount(), 1);
    EXPECT_EQ(dynamic_cast<const TFigAcc &>(plan.ReadFigure(0)).Records().size(), 3u) << "the deck alone is undone";
}

// A group of another stacking type, or one sized for another scale, does not stack: the user is told,
// and the plan and its undo history stay as they were.
TEST_F(TLibraryDropSessionTest, AnAccessoryOfAnotherTypeOrScaleIsNotStacked)
{
    StartWithFixtureLibrary(QStringLiteral("stacking_objects.lib"));
    TRailway &plan = Main->Railway();
    ClickButton(Button(QStringLiteral("Platform")));
    ASSERT_EQ(plan.FigureCount(), 1);
    const int32_t undoTop = plan.UndoTop();
    const struct {
        const char *What;
        std::function<void()> Choose;
        QString Name;
        QString Message;
    } cases[] = {
        {"a road layer on a platform", [] {}, QStringLiteral("Road layer"), QStringLiteral("Type mismatch.")},
        // The object library takes the scale in force: after an N library its platforms are N platforms.
        {"an N platform on an H0 platform",
         [this] {
             TLibraryModel &model = TrackLibraries();
             Main->LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
             model.DiscoverLibraries(Main->LibraryFolder, QStringLiteral("lib"));
             Choose("kavro_n.lib");
             ASSERT_EQ(model.WorkingScale, 160);
             Choose("kavro_objects.lib");
         },
         QStringLiteral("Platform"), QStringLiteral("Scale mismatch.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        c.Choose();
        Box.Shown.clear();
        ASSERT_EQ(plan.SingleSelectedFigureIndex(), 0);
        ClickButton(Button(c.Name));
        ASSERT_EQ(Box.Shown.size(), 1u);
        EXPECT_EQ(Box.Shown.front().Message, c.Message);
        EXPECT_EQ(plan.FigureCount(), 1);
        EXPECT_EQ(dynamic_cast<const TFigAcc &>(plan.ReadFigure(0)).Records().size(), 2u);
        EXPECT_EQ(plan.UndoTop(), undoTop);
    }
}

/** The box in plan mm of a figure's drawn outlines. */
QRectF FigureBox(const TFigure &figure)
{
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    figure.GetBounds(minX, minY, maxX, maxY);
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

/** The boxes (scene units) of the solids a figure builds in 3D, in the order they are built. */
std::vector<TSceneBounds> FigureSolids(const TFigure &figure)
{
    TSceneDummyCube root;
    figure.Build3D(ViewerBuildContext(false), &root);
    std::vector<TSceneBounds> solids;
    const std::function<void(const TSceneObject &)> walk = [&](const TSceneObject &object) {
        if (dynamic_cast<const TSceneSolid *>(&object))
            solids.push_back(AbsoluteBounds(object));
        for (int i = 0; i < object.ChildCount(); ++i)
            walk(*object.Child(i));
    };
    walk(root);
    return solids;
}

/** The box of a picture's pixels of one colour: the inside of a filled outline. */
QRect PixelsOf(const QImage &picture, TColor colour)
{
    const QRgb wanted = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Every object of the shipped objects library shows whole in the middle of its palette button, and dropped
// on the plan it lies under the pointer, in the plan and in 3D.
TEST_F(TLibraryDropSessionTest, EveryShippedObjectShowsWholeAndLiesUnderThePointer)
{
    TForm_Main &main = StartWith("kavro_objects.lib");
    TRailway &plan = main.Railway();
    const TRail &holder = *TrackLibraries().LibraryParts.front();
    ASSERT_GE(holder.AccessoryGroupCount(), 6);
    for (int32_t g = 0; g < holder.AccessoryGroupCount(); ++g) {
        const TRailAccessories group = holder.GetAccessoryGroup(g);
        const QString name = group.front().Name;
        SCOPED_TRACE(name.toStdString());
        QToolButton *button = Button(name);
        ASSERT_NE(button, nullptr);

        const QImage picture = button->icon().pixmap(button->iconSize()).toImage();
        picture.save(KavroTest::OutputDir(QStringLiteral("layout")) + QStringLiteral("/palette ") + name +
                     QStringLiteral(".png"));
        const auto shown = std::find_if(group.begin(), group.end(), [](const TRailAccessory &r) { return r.Show2D; });
        ASSERT_NE(shown, group.end());
        const QRect drawn = PixelsOf(picture, ParseColorName(shown->FillColourText));
        ASSERT_FALSE(drawn.isEmpty());
        EXPECT_TRUE(picture.rect().adjusted(2, 2, -2, -2).contains(drawn))
            << "drawn " << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height() << " in "
            << picture.width() << "x" << picture.height();
        EXPECT_NEAR(drawn.center().x(), picture.width() / 2.0, 2.5);
        EXPECT_NEAR(drawn.center().y(), picture.height() / 2.0, 2.5);
        // Its name is written below it, clear of it: a blank row lies between the object and the rows of
        // the name at the bottom.
        const auto inked = [&picture](int y) {
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) > 0)
                    return true;
            return false;
        };
        int nameTop = picture.height() - 1;
        while (nameTop > 0 && !inked(nameTop))
            --nameTop;
        while (nameTop > 0 && inked(nameTop - 1))
            --nameTop;
        EXPECT_GT(nameTop, drawn.bottom() + 1) << "the name is written over the object";

        const QSize view = main.PaintBox()->size();
        const QPoint at(view.width() * (g + 1) / (holder.AccessoryGroupCount() + 1), view.height() / 3 + 80 * (g % 2));
        StartDrag(button);
        MoveOnPlan(at);
        ReleaseOnPlan(at);
        ASSERT_EQ(plan.FigureCount(), g + 1);
        const TFigure &figure = plan.ReadFigure(g);
        const TPoint pointer = PlanPoint(at);
        const QRectF box = FigureBox(figure);
        EXPECT_NEAR(box.center().x(), pointer.X, 1) << "the object lies around the pointer";
        EXPECT_NEAR(box.center().y(), pointer.Y, 1);
        TSceneBounds built;
        for (const TSceneBounds &solid : FigureSolids(figure))
            built.Include(solid);
        ASSERT_TRUE(built.Valid);
        EXPECT_NEAR((built.Min.x() + built.Max.x()) / 2, pointer.X * 0.01, 0.01);
        EXPECT_NEAR((built.Min.z() + built.Max.z()) / 2, pointer.Y * 0.01, 0.01);
    }
}

// A platform segment clicked while one is selected lies exactly on it: the same outline in the plan, and
// in 3D standing on the first one's top.
TEST_F(TLibraryDropSessionTest, AStackedSegmentLiesExactlyOnTheSelectedOne)
{
    TForm_Main &main = StartWith("kavro_objects.lib");
    TRailway &plan = main.Railway();
    for (const char *second : {"Platform", "Platform deck"}) {
        SCOPED_TRACE(second);
        ClickButton(Button(QStringLiteral("Platform")));
        ASSERT_EQ(plan.SingleSelectedFigureIndex(), plan.FigureCount() - 1);
        const int32_t index = plan.FigureCount() - 1;
        const QRectF before = FigureBox(plan.ReadFigure(index));
        const std::vector<TSceneBounds> first = FigureSolids(plan.ReadFigure(index));
        ASSERT_EQ(first.size(), 1u);
        EXPECT_NEAR(first[0].Max.y() - first[0].Min.y(), 0.08, 1e-5) << "an 8 mm segment";

        ClickButton(Button(QString::fromLatin1(second)));
        ASSERT_EQ(plan.FigureCount(), index + 1) << "stacked, not placed beside";
        const TFigure &stack = plan.ReadFigure(index);
        EXPECT_EQ(main.StatusText(-1).left(QString::fromLatin1(second).size() + 11),
                  QString::fromLatin1(second) + QStringLiteral(" + Platform"));
        const QRectF after = FigureBox(stack);
        EXPECT_NEAR(after.left(), before.left(), 1e-6);
        EXPECT_NEAR(after.top(), before.top(), 1e-6);
        EXPECT_NEAR(after.right(), before.right(), 1e-6);
        EXPECT_NEAR(after.bottom(), before.bottom(), 1e-6);
        const std::vector<TSceneBounds> solids = FigureSolids(stack);
        ASSERT_EQ(solids.size(), 2u);
        EXPECT_NEAR(solids[1].Min.x(), solids[0].Min.x(), 1e-5);
        EXPECT_NEAR(solids[1].Max.x(), solids[0].Max.x(), 1e-5);
        EXPECT_NEAR(solids[1].Min.z(), solids[0].Min.z(), 1e-5);
        EXPECT_NEAR(solids[1].Max.z(), solids[0].Max.z(), 1e-5);
        EXPECT_NEAR(solids[1].Min.y(), solids[0].Max.y(), 1e-5) << "on the first one's top";
        // The next pair starts a stack of its own.
        LeftClickAt(main.PaintBox(), QPoint(20, 20));
        ASSERT_EQ(plan.SelectedFigureCount(), 0);
    }
}

} // namespace LibraryDropSessionTest
