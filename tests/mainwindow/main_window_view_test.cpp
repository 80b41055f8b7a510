// The program's own main window: its background-picture button and menu item, a plan's picture loaded
// when the plan opens and when an undo step brings it back, the track-heights and dimensions displays
// reaching the plan view, and the plan view's hint, which only the measuring tape shows.
#include <cmath>
#include <iostream>

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QComboBox>
#include <QFile>
#include <QWheelEvent>
#include <QToolButton>
#include <QToolTip>

#include "../test_support.h"
#include "commands_fixture.h"
#include "editing/editor.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "foundation/ui/settings_window.h"
#include "foundation/once_reports.h"
#include "layout/plan_reader.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/status_texts.h"
#include "mainwindow/view_zoom.h"
#include "switchwork/straight_arrow_rail.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_editor_host.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/program_startup.h"

namespace MainWindowViewTest {

using namespace CommandsTest;

// Starts the program's windows anew for each test, works them through their buttons, menu items
// and made-up mouse, wheel and key events, and reads the result back from the view, the plan and
// the status texts. Nothing waits for a person: plan names come from Host, picture names from
// PictureNames, and message boxes are gathered in Box. A test therefore queues its answer before
// it sets off the command that asks, and clears Box.Shown before it counts messages. Picture
// checks look at two places, the file name kept in the plan and the image held by the view.
class TMainWindowViewTest : public TCommandsTest {
protected:
    // Owns the window that Main points to, so Main is valid only between SetUp and the reset in
    // TearDown.
    std::unique_ptr<TProgramWindows> Program;
    TForm_Main *Main = nullptr;
    std::deque<QString> PictureNames; ///< answers of the picture dialog; used up: cancelled

    void SetUp() override
    {
        TCommandsTest::SetUp();
        ResetOnceReports();
        Program = CreateProgramWindows(ParseCommandLine({}), false, {});
        Main = Program->MainWindow.get();
        Main->LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
        auto *wiring = Main->findChild<TCommandWiring *>(QStringLiteral("CommandWiring"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs before the
        // scripted file names below are in place.
        ASSERT_NE(wiring, nullptr);
        wiring->OpenFileNameProvider = [this] { return Host.AskOpenFileName(); };
        wiring->SaveFileNameProvider = [this](const QString &initial) { return Host.AskSaveFileName(initial); };
        Main->BackgroundFileNameProvider = [this] {
            // front() on an empty deque is undefined, so running out of names is dealt with first.
            // Each name serves a single dialog.
            if (PictureNames.empty())
                return QString();
            const QString name = PictureNames.front();
            PictureNames.pop_front();
            return name;
        };
        // The tests send mouse positions such as (310, 300) and take fractions of the view's width
        // and height, so the window needs a known size and a finished layout before a test begins.
        Main->resize(900, 700);
        Main->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The window goes before the base fixture is taken down, the reverse of SetUp, because its
        // callbacks reach into this fixture's Host and PictureNames.
        Program.reset();
        TCommandsTest::TearDown();
    }
    // Saves a plain picture of w by h pixels and returns its full path. A failed save is recorded
    // with EXPECT, since ASSERT cannot be used in a function that returns a value; the path is
    // returned even then.
    QString WritePicture(const QString &name, int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        // A new QImage has uninitialised pixels, so it is filled before it is saved.
        image.fill(Qt::darkGreen);
        const QString path = PathOf(name);
        EXPECT_TRUE(image.save(path, "BMP"));
        return path;
    }
    // findChild matches both the type and the object name and gives null when nothing fits, so a
    // misspelt name shows up as a null pointer.
    QToolButton *Button(const char *name) { return Main->findChild<QToolButton *>(QString::fromLatin1(name)); }
    QAction *Item(const char *name) { return Main->Action(QString::fromLatin1(name)); }
    // A null image means that the view has no picture to draw. That is separate from the file name
    // in Railway().Background(), so the tests check the two apart.
    const QImage &Shown() { return Main->PaintBox()->BackgroundPicture(); }
};

TEST_F(TMainWindowViewTest, AModalEditorModeGivesBackOnlyTheMenusItHid)
{
    // A menu hidden for its own reason (the language menu with one language, here also the first menu) stays
    // hidden when the editor's modal mode ends; every other menu comes back.
    QMenuBar *bar = Main->menuBar();
    const QList<QAction *> items = bar->actions();
    // Besides the menu hidden by hand there has to be at least one more whose return can be
    // observed.
    ASSERT_GE(items.size(), 2);
    items[0]->setVisible(false);
    // Recorded after the first menu was hidden, so before[0] is false. A host that simply showed
    // every menu again would fail the last loop at index 0.
    std::vector<bool> before;
    for (QAction *item : items)
        before.push_back(item->isVisible());
    TPlanEditorHost host(*Main);
    host.EnableMainMenu(false, QStringLiteral("Cancel"));
    for (QAction *item : items)
        EXPECT_FALSE(item->isVisible()) << item->objectName().toStdString();
    host.EnableMainMenu(true, QString());
    for (qsizetype i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->isVisible(), before[size_t(i)]) << items[i]->objectName().toStdString();
}

// One chain in which each step starts from the state the last one left: cancel, load, remove,
// undo, remove again, delete the file, undo. The steps cannot be reordered or split without
// setting up that state again.
TEST_F(TMainWindowViewTest, ThePictureButtonLoadsAndRemovesThePicture)
{
    QToolButton *button = Button("SB_BackgndImage_dntr_");
    QAction *item = Item("BackgndImage1_dntr_");
    ASSERT_TRUE(button && item);
    EXPECT_TRUE(item->text().endsWith(QStringLiteral("...")));

    // A cancelled dialog leaves the button up.
    button->click();
    // click() toggles a checkable button by itself, so finding it up shows that the cancelled
    // dialog put it back.
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(Shown().isNull());

    const QString picture = WritePicture(QStringLiteral("yard.bmp"), 40, 30);
    PictureNames.push_back(picture);
    button->click();
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(item->isChecked());
    // The dots belong to the item only while choosing it would ask for a file. With a picture
    // loaded the next choice removes it without a question, so they are gone.
    EXPECT_FALSE(item->text().endsWith(QStringLiteral("...")));
    EXPECT_EQ(Shown().size(), QSize(40, 30));
    EXPECT_EQ(Main->Railway().Background().FileName, picture);

    // The menu item is the same switch: it removes the picture again.
    item->trigger();
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(Shown().isNull());
    EXPECT_TRUE(Main->Railway().Background().FileName.isEmpty());

    // Undo brings the picture back from its file.
    Item("EditUndo")->trigger();
    // The undo restores the plan's file name, and the image with its 40 by 30 pixels has to follow
    // from that name; checking one would not prove the other.
    EXPECT_EQ(Main->Railway().Background().FileName, picture);
    EXPECT_EQ(Shown().size(), QSize(40, 30));
    EXPECT_TRUE(button->isChecked());

    // Removed again and its file deleted: the undo says it cannot load the picture and the button stays up.
    item->trigger();
    ASSERT_FALSE(button->isChecked());
    ASSERT_TRUE(QFile::remove(picture));
    // Emptied so that the count of one below covers this undo alone. The file is already deleted
    // here, because the undo is the moment at which it is read again.
    Box.Shown.clear();
    Item("EditUndo")->trigger();
    EXPECT_EQ(Box.Shown.size(), 1u);
    EXPECT_TRUE(Box.LastMessage().contains(QStringLiteral("yard.bmp"))) << Box.LastMessage().toStdString();
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(item->isChecked());
    EXPECT_TRUE(Shown().isNull());
}

TEST_F(TMainWindowViewTest, AnUnreadablePictureLeavesTheButtonUp)
{
    const QString broken = PathOf(QStringLiteral("broken.bmp"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    // QFile buffers what is written, so the file is closed before the click to have its bytes on
    // disk when the window reads it.
    file.close();
    PictureNames.push_back(broken);
    Box.Shown.clear();
    Button("SB_BackgndImage_dntr_")->click();
    EXPECT_FALSE(Button("SB_BackgndImage_dntr_")->isChecked());
    EXPECT_TRUE(Shown().isNull());
    // Unlike a cancelled dialog, which leaves no picture and is silent, a file that exists but
    // holds no picture is answered with exactly one message, and its name does not enter the plan.
    ASSERT_EQ(Box.Shown.size(), 1u) << Box.LastMessage().toStdString();
    EXPECT_TRUE(Main->Railway().Background().FileName.isEmpty());
}

TEST_F(TMainWindowViewTest, OpeningAPlanLoadsItsPictureOrOpensWithoutAMissingOne)
{
    const QString picture = WritePicture(QStringLiteral("map.bmp"), 64, 48);
    struct Case {
        const char *Name;
        bool PictureExists;
    };
    // The order matters: the second plan is opened while the first one's picture is still shown,
    // so an empty view afterwards also proves that the old picture was dropped.
    const Case cases[] = {{"with-picture.olph", true}, {"picture-gone.olph", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString planFile = PathOf(QString::fromLatin1(c.Name));
        {
            TRailway source;
            source.ResetLayers(0);
            source.AddRail(RailwayTest::Straight(0, 0, 0));
            TBackgroundRec background;
            background.FileName = c.PictureExists ? picture : PathOf(QStringLiteral("nowhere.bmp"));
            // The size in the plan differs on purpose from the 64 by 48 pixels of the file. After
            // opening, the image must still measure 64 by 48 while the plan keeps its width of
            // 640, so neither size may overwrite the other.
            background.Width = 640;
            background.Height = 480;
            source.SetBackground(background);
            source.PushUndo();
            ASSERT_GT(SavePlanToFile(source, planFile, false).Size, 0);
        }
        Box.Shown.clear();
        Host.OpenNames.push_back(planFile);
        Item("Open1")->trigger();
        // The piece of track proves that the plan itself was opened, also when its picture is
        // missing.
        ASSERT_EQ(Main->Railway().RailCount(), 1);
        if (c.PictureExists) {
            EXPECT_EQ(Shown().size(), QSize(64, 48));
            EXPECT_EQ(Main->Railway().Background().Width, 640);
            EXPECT_TRUE(Button("SB_BackgndImage_dntr_")->isChecked());
            EXPECT_TRUE(Box.Shown.empty());
        } else {
            EXPECT_TRUE(Shown().isNull());
            EXPECT_FALSE(Button("SB_BackgndImage_dntr_")->isChecked());
            EXPECT_EQ(Box.Shown.size(), 1u) << "the missing picture is reported once";
            // The name of the missing picture is taken out of the opened plan, so the plan and the
            // raised button agree.
            EXPECT_TRUE(Main->Railway().Background().FileName.isEmpty());
        }
    }
}

TEST_F(TMainWindowViewTest, TheHeightsAndDimensionsSwitchesReachThePlanView)
{
    QToolButton *heights = Button("SB_ShowTrackHeights");
    ASSERT_NE(heights, nullptr);
    // Switched on by the button and checked on the menu item, then switched off by the item and
    // checked on the button, so the link is tested in both directions.
    heights->click();
    EXPECT_TRUE(Item("ShowTrackHeights1")->isChecked());
    EXPECT_TRUE(Main->PaintBox()->DrawState().ShowTrackHeights);

    // An edited joint is let go when the display goes off.
    Main->Railway().AddRail(RailwayTest::Straight(0, 0, 0));
    Main->PlanEditor().State.HeightTarget = Main->Railway().ReadRail(0).Joints.at(0);
    Item("ShowTrackHeights1")->trigger();
    EXPECT_FALSE(heights->isChecked());
    EXPECT_FALSE(Main->PaintBox()->DrawState().ShowTrackHeights);
    // The joint was set in the editor's State and is read here from the view's DrawState, so this
    // covers both the release and its way to the view.
    EXPECT_EQ(Main->PaintBox()->DrawState().HeightTarget.Owner, nullptr);

    Item("ShowArea1")->trigger();
    EXPECT_TRUE(Main->PaintBox()->PaintState().ShowArea);
    Item("ShowArea1")->trigger();
    EXPECT_FALSE(Main->PaintBox()->PaintState().ShowArea);
}

// The tape's button gives the plan view a cursor of its own, not the cross of a start point being placed,
// and it stays while the mouse moves; the button up again gives the arrow back.
TEST_F(TMainWindowViewTest, TheMeasuringTapeHasACursorOfItsOwn)
{
    QWidget *view = Main->PaintBox();
    auto *tape = Main->findChild<QToolButton *>(QStringLiteral("SB_Roulette"));
    ASSERT_NE(tape, nullptr);
    // Used before and after a mouse move. The ASSERT inside leaves only this lambda, so the test
    // goes on after a missing picture.
    const auto expectTapeCursor = [view] {
        const QCursor cursor = view->cursor();
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.hotSpot(), QPoint(8, 8));
        const QImage picture = cursor.pixmap().toImage();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(QColor(picture.pixel(8, 8)), QColor(Qt::black)) << "the cross's centre is the hot spot";
        // A transparent corner shows that the cursor is a cross on a clear ground and not a filled
        // square.
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    };
    tape->click();
    QApplication::processEvents();
    ASSERT_TRUE(Item("Roulette1")->isChecked());
    expectTapeCursor();
    // A plain hover with no button held, so that only the movement could change the cursor.
    QMouseEvent move(QEvent::MouseMove, QPointF(250, 220), QPointF(view->mapToGlobal(QPoint(250, 220))), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QApplication::processEvents();
    expectTapeCursor();
    tape->click();
    QApplication::processEvents();
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(TMainWindowViewTest, OnlyTheMeasuringTapeShowsAHintBesideTheMouse)
{
    QWidget *view = Main->PaintBox();
    const auto send = [view](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
        QApplication::processEvents();
    };
    // A marker text put in by hand. It shows that even a filled tool tip gives no hint while the
    // tape is off, and later that the tape has replaced it with a length of its own.
    view->setToolTip(QStringLiteral("123 mm"));
    QPoint at;
    EXPECT_FALSE(Main->PlacePaintBoxHint(QPoint(300, 300), at)) << "no hint without the tape";

    // The tape drawn with the button held: its length follows the mouse at once.
    Item("Roulette1")->setChecked(true);
    // The press fixes the tape's start at (200, 200); the four cases below lie on different sides
    // of that point.
    send(QEvent::MouseButtonPress, QPoint(200, 200), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(300, 300), Qt::NoButton, Qt::LeftButton);
    const QString length = view->toolTip();
    EXPECT_FALSE(length.isEmpty());
    EXPECT_NE(length, QStringLiteral("123 mm"));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), length);

    const int h0 = QFontMetrics(Main->font()).height();
    struct Case {
        QPoint Mouse;
        QPoint Lift;
        bool Left;
    };
    // The hint is lifted by one and a half font heights, and by three and a half more when the
    // mouse is above the start. With a height of 16 that is 24, or 24 + 56 = 80. Each product is
    // rounded on its own and must not be folded into 5 * h0: at a height of 15 the rounded 22.5
    // and 52.5 need not add up to 75.
    const Case cases[] = {
        {{310, 300}, {0, -DRound(1.5L * h0)}, false},                                 // right of and below the start
        {{100, 300}, {0, -DRound(1.5L * h0)}, true},                                  // left of it
        {{300, 100}, {0, -DRound(1.5L * h0) - DRound(3.5L * h0)}, false},             // above it
        {{100, 100}, {0, -DRound(1.5L * h0) - DRound(3.5L * h0)}, true},              // both
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Mouse.x() << "," << c.Mouse.y());
        send(QEvent::MouseMove, c.Mouse, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(QToolTip::text(), view->toolTip()) << "the hint follows the length";
        // Measured after the move, because the length and with it the width of the text change
        // with the mouse. The two spaces on either side count towards the width.
        const int textWidth = QFontMetrics(Main->font()).horizontalAdvance(QStringLiteral("  ") + view->toolTip() +
                                                                           QStringLiteral("  "));
        ASSERT_TRUE(Main->PlacePaintBoxHint(c.Mouse, at));
        // Left of the start the hint is also moved left by its whole width. For the mouse at (100,
        // 300), a font height of 16 and a text width of 70, the place is (100 - 70, 300 - 24) =
        // (30, 276).
        EXPECT_EQ(at, c.Mouse + c.Lift - QPoint(c.Left ? textWidth : 0, 0));
    }

    // Put away: no hint, and none comes back when the mouse rests.
    send(QEvent::MouseButtonRelease, QPoint(100, 100), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_TRUE(view->toolTip().isEmpty());
    EXPECT_FALSE(Main->PlacePaintBoxHint(QPoint(300, 300), at));
}

// Sends one wheel event straight to the widget; sendEvent returns after it was handled, so the
// caller can read the zoom at once. delta is the vertical angle in eighths of a degree: 120 is one
// notch of a usual wheel turned away from the user.
void TurnWheel(QWidget *view, QPoint at, int delta)
{
    QWheelEvent event(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &event);
}

TEST_F(TMainWindowViewTest, TheWheelZoomsAboutTheMouseUnlessTheZoomIsLocked)
{
    QWidget *view = Main->PaintBox();
    // Well off the centre on purpose: a zoom about the middle of the view would keep the middle in
    // place and pass unnoticed there.
    const QPoint mouse(view->width() / 5, view->height() * 3 / 4);
    // The plan point under the mouse before zooming. It must still be under the mouse after ten
    // steps, give or take one plan unit.
    const double x0 = Main->View().ScreenToPlanX(mouse.x()), y0 = Main->View().ScreenToPlanY(mouse.y());
    for (int i = 0; i < 10; ++i)
        TurnWheel(view, mouse, 120);
    // Compared with the bare tenth power, so the test relies on a fresh window starting at zoom 1.
    EXPECT_NEAR(Main->View().Zoom, std::pow(WheelZoomFactor, 10), 1e-9);
    EXPECT_NEAR(Main->View().ScreenToPlanX(mouse.x()), x0, 1.0);
    EXPECT_NEAR(Main->View().ScreenToPlanY(mouse.y()), y0, 1.0);
    TurnWheel(view, mouse, 0);
    EXPECT_NEAR(Main->View().Zoom, std::pow(WheelZoomFactor, 9), 1e-9) << "a wheel step of 0 zooms out";

    Item("ZoomLock1")->trigger();
    const double locked = Main->View().Zoom;
    TurnWheel(view, mouse, 120);
    EXPECT_EQ(Main->View().Zoom, locked);
    EXPECT_FALSE(Button("SB_ZoomIn")->isEnabled());
    // The lock closes the ways to the command, namely the wheel, the button and the shortcut, but
    // leaves the command itself able to run. That is why trigger() in the next step still zooms.
    EXPECT_TRUE(Item("ZoomIn1")->shortcut().isEmpty());
    Item("ZoomIn1")->trigger();
    EXPECT_NEAR(Main->View().Zoom, locked * ZoomStepFactor, 1e-9) << "the menu command still zooms";
    Item("ZoomLock1")->trigger();
    EXPECT_TRUE(Button("SB_ZoomIn")->isEnabled());
    // Unlocking has to put the keypad shortcut back, not merely enable the button.
    EXPECT_EQ(Item("ZoomIn1")->shortcut(), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
    Item("ZoomDefault1")->trigger();
    EXPECT_EQ(Main->View().Zoom, 1.0);
}

// While a font box of the text tool bar has the focus, the wheel over the plan gives the focus back to the
// plan and does not zoom; the next step zooms.
TEST_F(TMainWindowViewTest, TheWheelTakesTheFocusBackFromTheFontBoxesFirst)
{
    QWidget *view = Main->PaintBox();
    const QPoint mouse(view->width() / 2, view->height() / 2);
    for (const char *name : {"CB_FontName", "CB_FontSize"}) {
        SCOPED_TRACE(name);
        auto *box = Main->findChild<QComboBox *>(QLatin1String(name));
        ASSERT_TRUE(box);
        // The user reaches the box on the shown tool bar (a selected label shows it).
        box->parentWidget()->show();
        box->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        // An editable combo box hands the focus to the line edit inside it, so the focus may be on
        // the box or on a child of it.
        ASSERT_TRUE(box->hasFocus() || box->isAncestorOf(QApplication::focusWidget()));
        // Read anew for each box, because the pass before ended one wheel step further in.
        const double zoom = Main->View().Zoom;
        TurnWheel(view, mouse, 120);
        EXPECT_EQ(Main->View().Zoom, zoom) << "the first step only moves the focus";
        EXPECT_TRUE(view->hasFocus());
        TurnWheel(view, mouse, 120);
        EXPECT_NEAR(Main->View().Zoom, zoom * WheelZoomFactor, 1e-9);
    }
}

// The zoom lock reaches the editor as well as the wheel: "+" typed on the plan zooms only while unlocked.
TEST_F(TMainWindowViewTest, TheZoomLockStopsThePlusTypedOnThePlan)
{
    QWidget *view = Main->PaintBox();
    const auto typePlus = [view] {
        view->setFocus();
        QApplication::processEvents();
        // Plus without the keypad modifier, which is not the shortcut of ZoomIn1. It tests the key
        // as typed on the plan, a separate way to the zoom.
        QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"));
        // Sent to the widget that has the focus, where a real key press would arrive; the view
        // stands in when nothing has it.
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : view, &plus);
        QApplication::processEvents();
    };
    const double start = Main->View().Zoom;
    typePlus();
    ASSERT_NEAR(Main->View().Zoom, start * ZoomStepFactor, 1e-9) << "unlocked, \"+\" zooms in";

    Item("ZoomLock1")->trigger();
    const double locked = Main->View().Zoom;
    typePlus();
    EXPECT_EQ(Main->View().Zoom, locked) << "the lock stops the key";
    TurnWheel(view, QPoint(view->width() / 2, view->height() / 2), 120);
    EXPECT_EQ(Main->View().Zoom, locked) << "and the wheel";

    Item("ZoomLock1")->trigger();
    typePlus();
    // Exactly one step from the locked zoom, so the key and the wheel step refused under the lock
    // were not kept and carried out later.
    EXPECT_NEAR(Main->View().Zoom, locked * ZoomStepFactor, 1e-9) << "unlocked again, \"+\" zooms in";
}

TEST_F(TMainWindowViewTest, TheScrollBarsFollowThePlanAndMoveTheView)
{
    auto *horizontal = Main->findChild<QScrollBar *>(QStringLiteral("HorzScrollBar"));
    auto *vertical = Main->findChild<QScrollBar *>(QStringLiteral("VertScrollBar"));
    ASSERT_TRUE(horizontal && vertical);
    const QString planFile = PathOf(QStringLiteral("long.olph"));
    {
        TRailway source;
        source.ResetLayers(0);
        source.AddRail(RailwayTest::Straight(0, 0, 0, 10000));
        source.PushUndo();
        ASSERT_GT(SavePlanToFile(source, planFile, false).Size, 0);
    }
    Host.OpenNames.push_back(planFile);
    Item("Open1")->trigger();
    // Opened and fitted: the whole plan is shown, nothing to scroll along it.
    EXPECT_EQ(horizontal->minimum(), horizontal->maximum());
    // A bar's value is the view's offset with its sign turned: scrolling right by some amount
    // moves the plan left by the same amount.
    EXPECT_EQ(horizontal->value(), -Main->View().OffsetX);

    Item("ZoomDefault1")->trigger();
    // A scroll bar's maximum is the last start position, and one page more is the end of what it
    // can show. With a view 800 wide, the maximum must be at least 9200 to reach 10000.
    EXPECT_GE(horizontal->maximum() + horizontal->pageStep(), 10000) << "the range reaches the plan's end";
    EXPECT_EQ(horizontal->pageStep(), Main->PaintBox()->width());
    horizontal->setValue(4000);
    EXPECT_EQ(Main->View().OffsetX, -4000);
    vertical->setValue(vertical->value() + 20);
    // setValue clamps to the bar's range, so the offset is compared with the value the bar really
    // took and not with the old value plus 20.
    EXPECT_EQ(Main->View().OffsetY, -vertical->value());
}

TEST_F(TMainWindowViewTest, TheRulersFollowTheSettings)
{
    auto *corner = Main->findChild<QLabel *>(QStringLiteral("P_Ruler_Corner"));
    ASSERT_NE(corner, nullptr);
    Settings.ShowRulers = true;
    Settings.UnitsMm = true;
    // Changing Settings alone does not alter the window; this call carries the values over, so
    // both fields are set before it.
    Main->ApplyRulerSettings();
    EXPECT_TRUE(Main->findChild<QWidget *>(QStringLiteral("PB_RulerTop"))->isVisible());
    EXPECT_EQ(corner->text(), QStringLiteral("mm"));
    Settings.ShowRulers = false;
    Settings.UnitsMm = false;
    Main->ApplyRulerSettings();
    EXPECT_FALSE(Main->findChild<QWidget *>(QStringLiteral("PB_RulerTop"))->isVisible());
    EXPECT_FALSE(Main->findChild<QWidget *>(QStringLiteral("PB_RulerLeft"))->isVisible());
    EXPECT_EQ(corner->text(), QStringLiteral("in"));
    EXPECT_TRUE(corner->toolTip().endsWith(Translate(QStringLiteral("$ClickToChange"))));
}

// A user opens a plan with a turnout, fits it, moves the mouse and clicks the turnout: the status bar
// shows the mouse's plan position, the zoom and the turnout's description; the picture is kept.
TEST_F(TMainWindowViewTest, TheStatusBarDescribesTheSelectedTurnout)
{
    Settings.ShowRulers = true;
    Settings.UnitsMm = true;
    ApplyUnitFactor();
    Main->ApplyRulerSettings();
    const QString planFile = PathOf(QStringLiteral("junction.olph"));
    {
        TRailway source;
        source.ResetLayers(0);
        TRailMetrics m = RailwayTest::H0Metrics(16.5);
        m.Producer = QStringLiteral("Roco");
        m.ScaleName = QStringLiteral("H0");
        source.AddRail(std::make_unique<TStraightArrowRail>(QStringLiteral("W15"), QStringLiteral("42410"), m,
                                                            RailwayTest::At(0, 0, 0), 2, 200, 888, 15, 30, 0, 1, false));
        // The straights are laid against the turnout: this one starts at x = 230, the length the
        // status text reports below, and the next runs 600 from x = -600 to the turnout's start at
        // 0.
        source.AddRail(RailwayTest::Straight(230, 0, 0, 600));
        source.AddRail(RailwayTest::Straight(-600, 0, 0, 600));
        source.ReconnectAll(false);
        source.PushUndo();
        ASSERT_GT(SavePlanToFile(source, planFile, false).Size, 0);
    }
    Host.OpenNames.push_back(planFile);
    Item("Open1")->trigger();
    ASSERT_EQ(Main->Railway().RailCount(), 3);
    // The zoom panel's number depends on the number of panels: with four it is 3 - 1 + 1 = 3,
    // otherwise 2.
    EXPECT_EQ(Main->StatusText(3 - 1 + int(Main->StatusPanelCount() == 4)), ZoomStatusText(Main->View().Zoom, false));

    QWidget *view = Main->PaintBox();
    // A plan point on the turnout turned into screen pixels, since opening has fitted the view and
    // the zoom is not known beforehand.
    const TPoint turnout = Main->View().PlanToScreen(100, 0);
    QMouseEvent move(QEvent::MouseMove, QPointF(turnout.X, turnout.Y), QPointF(view->mapToGlobal(QPoint(turnout.X, turnout.Y))),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    EXPECT_EQ(Main->StatusText(0), CursorPositionText(Main->View(), turnout.X, turnout.Y, CurrentStatusUnits()));

    Main->Railway().SetRailSelected(0, true);
    // The selection was made on the plan directly and not by a click, so the window has to be told
    // to bring its description up to date before the text is read.
    Main->UpdateEditCommands();
    // Panel -1 stands for the information text, apart from the panels numbered from 0.
    const QString info = Main->StatusText(-1);
    EXPECT_TRUE(info.startsWith(QStringLiteral("Roco [H0] W15 - L: 230 mm / 15° (left, #42410)"))) << info.toStdString();

    Main->Railway().SetRailSelected(1, true);
    Main->UpdateEditCommands();
    EXPECT_NE(Main->StatusText(-1), info) << "two pieces are not described as one";
    Main->Railway().SetRailSelected(1, false);
    Main->UpdateEditCommands();

    Main->SetStatusText(QStringLiteral("x"), 9);
    EXPECT_TRUE(Main->StatusText(-1).startsWith(QStringLiteral("(Status bar IDX error"))) << "a wrong panel is reported";
    // The error text was provoked on purpose, so the information is refreshed before the window is
    // saved as a picture.
    Main->UpdateInfoPanel();
    QApplication::processEvents();
    const QString path = KavroTest::OutputDir(QStringLiteral("mainwindow")) + QStringLiteral("/rulers.png");
    ASSERT_TRUE(Main->grab().save(path));
    std::cout << "rulers and information panel: " << path.toStdString() << '\n';
}

// The picture's grip dragged out to another size; a double click on the grip, as the mouse sends it (press,
// release, double click, release, no move between), gives the picture its own pixel size back in the same
// undo step, and one undo takes the whole resize back.
TEST_F(TMainWindowViewTest, ADoubleClickOnThePictureGripRestoresItsNaturalSize)
{
    QWidget *view = Main->PaintBox();
    const auto mouse = [view](QEvent::Type type, QPoint at, Qt::MouseButton button) {
        // A press and a double click name the button as held, a move and a release name none. The
        // drag below therefore has to go on from the press alone, without help from the button
        // state of the move.
        QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button,
                          type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button,
                          Qt::NoModifier);
        QApplication::sendEvent(view, &event);
        QApplication::processEvents();
    };
    // A point three pixels inside the picture's far corner. It is worked out again after a resize,
    // because the grip moves with the corner: a corner at (300, 200) gives (297, 197).
    const auto onGrip = [this] {
        const TBackgroundRec &picture = Main->Railway().Background();
        const TPoint corner = Main->View().PlanToScreen(picture.Width, picture.Height);
        return QPoint(corner.X - 3, corner.Y - 3);
    };
    QToolButton *pictureButton = Button("SB_BackgndImage_dntr_");
    ASSERT_NE(pictureButton, nullptr);
    PictureNames.push_back(WritePicture(QStringLiteral("yard.bmp"), 300, 200));
    pictureButton->click();
    ASSERT_TRUE(pictureButton->isChecked());
    // A reference into the plan, not a copy, so the size checks after each drag read the current
    // values.
    const TBackgroundRec &picture = Main->Railway().Background();
    const int32_t undoBefore = Main->Railway().UndoTop();

    // Dragged smaller by its grip.
    QPoint grip = onGrip();
    ASSERT_TRUE(view->rect().contains(grip));
    mouse(QEvent::MouseMove, grip, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    // Takes a third off both coordinates: from (297, 197) the drag ends at (297 - 99, 197 - 65) =
    // (198, 132).
    const QPoint smaller = grip - QPoint(grip.x() / 3, grip.y() / 3);
    mouse(QEvent::MouseMove, smaller, Qt::NoButton);
    mouse(QEvent::MouseButtonRelease, smaller, Qt::LeftButton);
    ASSERT_LT(picture.Width, 300);
    // However many events a drag consists of, it leaves a single undo step. The double click below
    // is counted from there.
    ASSERT_EQ(Main->Railway().UndoTop(), undoBefore + 1);

    // Double-clicked where the grip now is; the pointer moves onto it first, as a hand does.
    grip = onGrip();
    ASSERT_TRUE(view->rect().contains(grip));
    mouse(QEvent::MouseMove, grip, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, grip, Qt::LeftButton);
    mouse(QEvent::MouseButtonDblClick, grip, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, grip, Qt::LeftButton);
    EXPECT_EQ(picture.Width, 300);
    EXPECT_EQ(picture.Height, 200);
    EXPECT_EQ(Main->Railway().UndoTop(), undoBefore + 2) << "the click and the double click are one step";

    // Ctrl+Z: back to the dragged size.
    Item("EditUndo")->trigger();
    EXPECT_LT(Main->Railway().Background().Width, 300);
}

TEST_F(TMainWindowViewTest, TheBaseboardAndPictureReadOutsAreNamedAsTheWindowNamesThem)
{
    QWidget *view = Main->PaintBox();
    const auto mouse = [view](QEvent::Type type, QPoint at, Qt::MouseButton button) {
        QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button,
                          type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };

    // The picture's grip: dragging it shows the picture's size under the title the language gives the
    // picture's file dialog.
    const QStringList messages = TranslationTables().MessageLines();
    TranslationTables().SetMessageLines(QStringList{QStringLiteral("$BkImgOpenDlg=Hintergrundbild")} + messages);
    QToolButton *pictureButton = Button("SB_BackgndImage_dntr_");
    ASSERT_NE(pictureButton, nullptr);
    PictureNames.push_back(WritePicture(QStringLiteral("yard.bmp"), 400, 300));
    pictureButton->click();
    ASSERT_TRUE(pictureButton->isChecked());
    const TBackgroundRec &picture = Main->Railway().Background();
    const TPoint corner = Main->View().PlanToScreen(picture.Width, picture.Height);
    const QPoint onGrip(corner.X - 3, corner.Y - 3);
    ASSERT_TRUE(view->rect().contains(onGrip)) << "the picture's corner is on the screen";
    mouse(QEvent::MouseMove, onGrip, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, onGrip, Qt::LeftButton);
    const QString readOut = Main->StatusText(-1);
    // The grip has been pressed but not moved, so the picture still has its own size and the
    // read-out must end at 100.0%.
    EXPECT_TRUE(readOut.startsWith(QStringLiteral("Hintergrundbild: ")) && readOut.endsWith(QStringLiteral(" (100.0%)")))
        << readOut.toStdString();
    mouse(QEvent::MouseButtonRelease, onGrip, Qt::LeftButton);
    TranslationTables().SetMessageLines(messages);
    // The picture is taken away again so that the baseboard part below starts without its grip
    // under the mouse.
    pictureButton->click();
    ASSERT_FALSE(pictureButton->isChecked());

    // The outline's corners: the read-out starts with the settings window's caption of the baseboard, as a
    // language has it, trimmed and without its colon.
    TForm_Settings settingsWindow(Folder.path());
    // Creating the window makes it the one SettingsWindow() returns. Unless that holds, the
    // caption set below would be on a window the read-out does not ask.
    ASSERT_EQ(SettingsWindow(), &settingsWindow);
    ASSERT_NE(settingsWindow.GB_Baseboard, nullptr);
    settingsWindow.GB_Baseboard->setText(QStringLiteral(" Grundplatte: "));
    Item("Baseboard1_dntr_")->trigger();
    const QPoint first(200, 150);
    mouse(QEvent::MouseMove, first, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, first, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, first, Qt::LeftButton);
    EXPECT_TRUE(Main->StatusText(-1).startsWith(QStringLiteral("Grundplatte P1: X = ")))
        << Main->StatusText(-1).toStdString();
    // Ends the outline begun by the first click, so that it is not left half drawn when the window
    // is taken down.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(view, &esc);
}

} // namespace MainWindowViewTest
