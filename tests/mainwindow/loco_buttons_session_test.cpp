// The locomotive buttons of the train control on the main window, as a user meets them: each button drives
// the locomotive named on it whatever happened to the trains (coupled, uncoupled, deleted, undone, redone);
// a locomotive placed from the library panel gets its button at once; the plan view shows a deleted or
// restored vehicle at once; and every change of the trains counts as a change of the plan, so that closing
// the window asks to save them.
#include <functional>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include "run_session.h"
#include "session_fixture.h"
#include "foundation/run_mode.h"
#include "foundation/translation.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/run_controller.h"
#include "mainwindow/ui/train_mode.h"
#include "platform/paths.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock_libraries.h"
#include "simulation/train.h"
#include "simulation/train_running.h"
#include "simulation/ui/train_control_frame.h"
#include "tests/simulation/stock_fixture.h"
#include "tests/test_support.h"
#include "track/straight_rail.h"

namespace LocoButtonsSessionTest {

using namespace CommandsTest;

/** Counts the paint events a widget receives. */
class TPaintCounter : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return QObject::eventFilter(watched, event);
    }
};

class TLocoButtonsSessionTest : public TRunModeSessionTest {
protected:

    TForm_Main *Main = nullptr;

    TRollingStock &Stock() { return Main->TrainRunning().Stock; }
    TF_TrainCtrl &Frame() { return Main->RunControl().MainFrame(); }

    /** The locomotive buttons of the main window's train control, in their order. */
    std::vector<QToolButton *> LocoButtons()
    {
        const QList<QToolButton *> found = Frame().Panel_Loco_Buttons->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
        return std::vector<QToolButton *>(found.begin(), found.end());
    }
    /** The button whose caption begins with the name; none when there is no such button. */
    QToolButton *ButtonOf(const QString &name)
    {
        for (QToolButton *b : LocoButtons())
            if (b->text().startsWith(name))
                return b;
        return nullptr;
    }
    static void Click(QWidget *w) { LeftClickAt(w, QPoint(w->width() / 2, w->height() / 2)); }
    /** The lines of text a button shows: bands of pixel rows with dark pixels right of its glyph. */
    static int ShownLines(QToolButton &button)
    {
        const QImage picture = button.grab().toImage();
        const int left = int((button.iconSize().width() + 4) * picture.devicePixelRatio());
        int lines = 0;
        bool inLine = false;
        for (int y = 0; y < picture.height(); ++y) {
            bool dark = false;
            for (int x = left; x < picture.width() && !dark; ++x)
                dark = qGray(picture.pixel(x, y)) < 100;
            lines += dark && !inLine ? 1 : 0;
            inLine = dark;
        }
        return lines;
    }

    /** Opens the mode as the train-running module's item does, with the shipped rolling stock as the
     *  user's library. @return whether the vehicles are in the library panel */
    bool OpenModule()
    {
        EnterTrainRunning(*Main);
        const TLibrary *shown = TrackLibraries().Current();
        return shown && shown->Path.endsWith(QLatin1Char('.') + RollingStockExtension) &&
               !Main->LibraryPanel()->PaletteButtons().empty();
    }
    /** The palette button of the first library vehicle whose name begins with `name`. */
    QToolButton *VehicleButton(const QString &name)
    {
        for (QToolButton *b : Main->LibraryPanel()->PaletteButtons()) {
            const int tag = b->property("Tag").toInt();
            const auto &parts = TrackLibraries().LibraryParts;
            if (tag >= 0 && size_t(tag) < parts.size() && parts[size_t(tag)]->Name.startsWith(name))
                return b;
        }
        return nullptr;
    }
    /** Starts the program with an H0 straight that the user picks with the mouse, in the mode opened with
     *  the shipped rolling stock. @return the straight; none when the rolling stock is not in the panel */
    TRail *StartOnPickedStraight()
    {
        TForm_Main &main = StartProgram(QSize(1280, 800));
        Main = &main;
        TRail *piece = LayH0Straight(main);
        if (!OpenModule())
            return nullptr;
        const TPoint middle = main.View().PlanToScreen(300, 0);
        LeftClickAt(main.PaintBox(), QPoint(middle.X, middle.Y));
        return piece;
    }
    /** Switches the power on as the mode's power (the frame shows it; no frames run: the test acts
     *  between them). */
    void PowerOn()
    {
        ProgramRunMode().SetPower(true);
        const QSignalBlocker block(Frame().SB_Power);
        Frame().SB_Power->setChecked(true);
        Frame().ShowPowerState(true);
        QApplication::processEvents();
    }
    /** Drags the throttle knob up by `pixels` with the mouse. */
    void DragThrottleUp(int pixels) { CommandsTest::DragThrottleUp(Frame(), pixels); }
};

// The diesel runs into the standing tank-locomotive train and couples (as the run's contact step couples),
// then the user uncouples between them with the power on: the buttons keep driving their own locomotives.
TEST_F(TLocoButtonsSessionTest, EachButtonDrivesItsOwnLocomotiveAfterCouplingAndUncoupling)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    Main = &main;
    TRailway &plan = main.Railway();
    plan.AddRail(std::make_unique<TStraightRail>("S", "1", StockTest::H0(), TJunctionPoint(), 2000, false));
    plan.PushUndo();
    TRail *piece = plan.GetRail(0);
    ProgramRunMode().Enter();
    main.findChild<QWidget *>(QStringLiteral("Panel_Right"))->show();
    main.OwnControls().Splitter->setSizes({200, 860, 200});

    StockTest::TCarSpec tankSpec;
    tankSpec.Name = QStringLiteral("Tank");
    tankSpec.MaxSpeed = 60;
    StockTest::TCarSpec vanSpec;
    vanSpec.Name = QStringLiteral("Van");
    StockTest::TCarSpec dieselSpec;
    dieselSpec.Name = QStringLiteral("Diesel");
    dieselSpec.MaxSpeed = 120;
    auto standing = std::make_unique<TTrain>(QString(), QString());
    standing->AddCar(StockTest::MakeCar(tankSpec), 1);
    standing->AddCar(StockTest::MakeCar(vanSpec), 1);
    ASSERT_TRUE(standing->GetCar(0)->PlaceOnRail(piece, 0, 600, false));
    ASSERT_TRUE(standing->Compute());
    auto running = std::make_unique<TTrain>(QString(), QString());
    running->AddCar(StockTest::MakeCar(dieselSpec), 1);
    ASSERT_TRUE(running->GetCar(0)->PlaceOnRail(piece, 0, 1200, false));
    ASSERT_TRUE(running->Compute());
    TRailcar *tank = standing->GetCar(0);
    TRailcar *diesel = running->GetCar(0);
    Stock().AddTrain(std::move(standing));
    Stock().AddTrain(std::move(running));
    Stock().RebuildLocoList();
    main.RunControl().AttachMainFrame();
    main.ZoomToFit1_dntr_Click();
    QApplication::processEvents();
    ASSERT_EQ(LocoButtons().size(), 2u);
    ASSERT_NE(ButtonOf(QStringLiteral("Tank")), nullptr);
    ASSERT_NE(ButtonOf(QStringLiteral("Diesel")), nullptr);

    PowerOn();
    // The diesel's train takes the standing train's cars behind the diesel; the emptied train goes.
    TTrain &merged = *diesel->Train;
    merged.Couple(*tank->Train, true, false, true);
    ASSERT_TRUE(merged.Compute());
    Stock().DeleteTrain(0);
    ASSERT_EQ(Stock().TrainCount(), 1);
    ASSERT_EQ(merged.GetCar(1), tank);

    // The user clicks the coupling between the diesel and the tank locomotive in the plan view, where the
    // two are drawn touching.
    const TCoord meeting = DrawnMeeting(*diesel, *tank);
    const TPoint coupling = main.View().PlanToScreen(meeting.X, meeting.Y);
    LeftClickAt(main.PaintBox(), QPoint(coupling.X, coupling.Y));
    ASSERT_EQ(Stock().TrainCount(), 2) << "the click uncoupled";
    ASSERT_NE(diesel->Train, tank->Train);
    TTrain *dieselTrain = diesel->Train;
    TTrain *tankTrain = tank->Train;

    // Each button, clicked, shows its own train and the throttle drives that train only.
    Click(ButtonOf(QStringLiteral("Diesel")));
    EXPECT_TRUE(ButtonOf(QStringLiteral("Diesel"))->isChecked());
    EXPECT_EQ(Frame().L_Locos_dntr_->text(), QStringLiteral("1"));
    EXPECT_EQ(Frame().L_Cars_dntr_->text(), QStringLiteral("0")) << "the diesel runs alone";
    EXPECT_EQ(main.RunControl().Run().GetDrivenTrain(), dieselTrain);
    DragThrottleUp(60);
    EXPECT_GT(dieselTrain->TargetSpeed, 0);
    EXPECT_EQ(tankTrain->TargetSpeed, 0) << "the tank locomotive's train stands";

    Click(ButtonOf(QStringLiteral("Tank")));
    EXPECT_TRUE(ButtonOf(QStringLiteral("Tank"))->isChecked());
    EXPECT_EQ(Frame().L_Cars_dntr_->text(), QStringLiteral("1")) << "the tank locomotive has its van";
    EXPECT_EQ(main.RunControl().Run().GetDrivenTrain(), tankTrain);
    EXPECT_EQ(Frame().GetThrottle(), 0);
    const float dieselTarget = dieselTrain->TargetSpeed;
    DragThrottleUp(30);
    EXPECT_GT(tankTrain->TargetSpeed, 0);
    EXPECT_EQ(dieselTrain->TargetSpeed, dieselTarget);
}

// A locomotive placed from the library panel has its button at once; after a delete, an undo and a redo
// each button selects the locomotive named on it.
TEST_F(TLocoButtonsSessionTest, PlacedDeletedAndRestoredLocomotivesKeepTheirButtons)
{
    // The user picks the piece and places the diesel, then the tank locomotive coupled behind it.
    const TRail *piece = StartOnPickedStraight();
    if (!piece)
        GTEST_SKIP() << "the shipped rolling stock is not in the library panel";
    TForm_Main &main = *Main;
    ASSERT_TRUE(piece->Selected);
    QToolButton *dieselItem = VehicleButton(QStringLiteral("Diesel"));
    QToolButton *tankItem = VehicleButton(QStringLiteral("Tank"));
    ASSERT_NE(dieselItem, nullptr);
    ASSERT_NE(tankItem, nullptr);
    Click(dieselItem);
    ASSERT_EQ(Stock().LocoCount(), 1);
    ASSERT_EQ(LocoButtons().size(), 1u) << "the new locomotive's button is there at once";
    Click(tankItem);
    ASSERT_EQ(Stock().LocoCount(), 2);
    ASSERT_EQ(LocoButtons().size(), 2u);
    const QString dieselName = Stock().GetLoco(0)->GetDisplayName();
    const QString tankName = Stock().GetLoco(1)->GetDisplayName();

    // Each button (power off) selects the locomotive named on it.
    const auto selectsOwn = [&](const char *step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(LocoButtons().size(), size_t(Stock().LocoCount()));
        for (QToolButton *b : LocoButtons()) {
            Click(b);
            const TRailcar *selected = Stock().SingleSelectedCar();
            ASSERT_NE(selected, nullptr);
            EXPECT_EQ(selected->GetDisplayName(), b->text());
        }
    };
    selectsOwn("placed");

    // The diesel goes: the one button left names the tank locomotive and selects it.
    Click(ButtonOf(dieselName));
    main.Action(QStringLiteral("EditDelete"))->trigger();
    ASSERT_EQ(Stock().LocoCount(), 1);
    ASSERT_EQ(LocoButtons().size(), 1u);
    EXPECT_EQ(LocoButtons().front()->text(), tankName);
    selectsOwn("deleted");
    main.Action(QStringLiteral("EditUndo"))->trigger();
    ASSERT_EQ(LocoButtons().size(), 2u);
    selectsOwn("undone");
    main.Action(QStringLiteral("EditRedo"))->trigger();
    ASSERT_EQ(LocoButtons().size(), 1u);
    selectsOwn("redone");
}

// Two locomotives of the same library item are two locomotives: each gets its button, and each button
// selects its own.
TEST_F(TLocoButtonsSessionTest, TwoLocomotivesOfOneItemGetTwoButtons)
{
    const TRail *piece = StartOnPickedStraight();
    if (!piece)
        GTEST_SKIP() << "the shipped rolling stock is not in the library panel";
    ASSERT_TRUE(piece->Selected);
    QToolButton *dieselItem = VehicleButton(QStringLiteral("Diesel"));
    ASSERT_NE(dieselItem, nullptr);
    Click(dieselItem);
    Click(dieselItem);
    ASSERT_EQ(Stock().TrainCount(), 1);
    ASSERT_EQ(Stock().GetTrain(0)->CarCount(), 2) << "the second one is coupled behind the first";
    ASSERT_EQ(Stock().LocoCount(), 2);
    ASSERT_EQ(LocoButtons().size(), 2u);
    std::vector<const TRailcar *> selected;
    for (QToolButton *b : LocoButtons()) {
        Click(b);
        selected.push_back(Stock().SingleSelectedCar());
        ASSERT_NE(selected.back(), nullptr);
    }
    EXPECT_NE(selected[0], selected[1]);
}

// A deleted locomotive that Edit > Undo brings back gets its button back where it was, not last; Redo takes
// it away again, and the plan saved after the undo and opened again shows the buttons as the user left them.
TEST_F(TLocoButtonsSessionTest, UndoBringsADeletedLocomotivesButtonBackWhereItWas)
{
    const TRail *piece = StartOnPickedStraight();
    if (!piece)
        GTEST_SKIP() << "the shipped rolling stock is not in the library panel";
    TForm_Main &main = *Main;
    ASSERT_TRUE(piece->Selected);
    Click(VehicleButton(QStringLiteral("Diesel")));
    Click(VehicleButton(QStringLiteral("Tank")));
    const auto captions = [this] {
        QStringList texts;
        for (const QToolButton *b : LocoButtons())
            texts.append(b->text());
        return texts;
    };
    const QStringList both = captions();
    ASSERT_EQ(both.size(), 2);
    ASSERT_TRUE(both[0].startsWith(QStringLiteral("Diesel")) && both[1].startsWith(QStringLiteral("Tank")))
        << both.join(QLatin1Char(',')).toStdString();

    Click(ButtonOf(QStringLiteral("Diesel")));
    main.Action(QStringLiteral("EditDelete"))->trigger();
    ASSERT_EQ(captions(), QStringList{both[1]});
    main.Action(QStringLiteral("EditUndo"))->trigger();
    EXPECT_EQ(captions(), both) << "undone";
    main.Action(QStringLiteral("EditRedo"))->trigger();
    EXPECT_EQ(captions(), QStringList{both[1]}) << "redone";
    main.Action(QStringLiteral("EditUndo"))->trigger();
    EXPECT_EQ(captions(), both) << "undone again";

    SavePlanAs(main, QStringLiteral("undone.olph"));
    QTest::keyClick(&main, Qt::Key_Q, Qt::ControlModifier); // the mode is left before the program ends
    QApplication::processEvents();
    Box.DefaultAnswer = mrOk; // a notice about trains that touch is closed
    TForm_Main &again = QuitAndOpen(main, QStringLiteral("undone.olph"), QSize(1280, 800));
    Main = &again;
    ASSERT_TRUE(OpenModule());
    EXPECT_EQ(captions(), both) << "saved and opened again";
}

// Each button's tooltip holds the locomotive's whole name, which a narrow panel shows on two lines and cuts
// there. The buttons keep the order the user had after saving and opening the plan again, also when the train holds
// its locomotives in another order (one coupled in front of another).
TEST_F(TLocoButtonsSessionTest, ButtonsShowWholeNamesAndKeepTheirOrderThroughTheFile)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    Main = &main;
    TRail *piece = LayH0Straight(main);
    if (!OpenModule())
        GTEST_SKIP() << "the shipped rolling stock is not in the library panel";
    const TPoint middle = main.View().PlanToScreen(300, 0);
    LeftClickAt(main.PaintBox(), QPoint(middle.X, middle.Y));
    ASSERT_TRUE(piece->Selected);
    Click(VehicleButton(QStringLiteral("Tank")));
    // The diesel is coupled in front of the tank locomotive (the train's front end made current with the
    // Edit menu's item first): its button comes second, but it leads the train.
    main.Action(QStringLiteral("PrevFreePoint1"))->trigger();
    Click(VehicleButton(QStringLiteral("Diesel")));
    ASSERT_EQ(Stock().LocoCount(), 2);
    ASSERT_EQ(Stock().TrainCount(), 1);
    ASSERT_NE(Stock().GetTrain(0)->GetCar(0), Stock().GetLoco(0)) << "the file holds another locomotive first";

    const auto captions = [&] {
        std::vector<QString> texts;
        for (QToolButton *b : LocoButtons()) {
            texts.push_back(b->text());
            EXPECT_EQ(b->toolTip(), b->text()) << "the whole name is the tooltip";
        }
        return texts;
    };
    QToolButton *diesel = ButtonOf(QStringLiteral("Diesel"));
    ASSERT_NE(diesel, nullptr);
    const QSize wide = diesel->size();
    EXPECT_EQ(ShownLines(*diesel), 1) << "the whole name on one line";
    main.findChild<QWidget *>(QStringLiteral("Panel_Right"))->resize(120, 600);
    QApplication::processEvents();
    diesel->grab().save(KavroTest::OutputDir(QStringLiteral("mainwindow")) + QStringLiteral("/loco-button-narrow.png"));
    EXPECT_EQ(ShownLines(*diesel), 2) << "the name on two lines in a narrow panel";
    EXPECT_EQ(diesel->height(), wide.height()) << "the button keeps its height";
    const std::vector<QString> before = captions();
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0], Stock().GetLoco(0)->GetDisplayName());

    SavePlanAs(main, QStringLiteral("order.olph"));
    QTest::keyClick(&main, Qt::Key_Q, Qt::ControlModifier); // the mode is left before the program ends
    QApplication::processEvents();
    Box.DefaultAnswer = mrOk; // a notice about trains that touch is closed
    TForm_Main &again = QuitAndOpen(main, QStringLiteral("order.olph"), QSize(1280, 800));
    Main = &again;
    ASSERT_TRUE(OpenModule());
    ASSERT_EQ(Stock().LocoCount(), 2);
    EXPECT_EQ(captions(), before) << "the buttons come back in the order the user had";
}

// Each edit of the trains (a car placed, deleted, undone, redone, the trains run) shows in the plan view at
// once and counts as a change of the plan: after a save, closing the window asks again.
TEST_F(TLocoButtonsSessionTest, VehicleEditsRepaintThePlanAndCountAsChanges)
{
    TForm_Main &main = StartProgram(QSize(1280, 800));
    Main = &main;
    TRail *piece = LayH0Straight(main);
    SavePlanAs(main, QStringLiteral("cars.olph"));
    if (!OpenModule())
        GTEST_SKIP() << "the shipped rolling stock is not in the library panel";
    QToolButton *vanItem = VehicleButton(QStringLiteral("Covered"));
    ASSERT_NE(vanItem, nullptr);
    TCommandWiring *wiring = main.findChild<TCommandWiring *>(QStringLiteral("CommandWiring"));
    ASSERT_NE(wiring, nullptr);
    ASSERT_TRUE(wiring->PlanCommands().Saved) << "the saved plan is unchanged after entering the mode";
    const TPoint middle = main.View().PlanToScreen(300, 0);
    LeftClickAt(main.PaintBox(), QPoint(middle.X, middle.Y));
    ASSERT_TRUE(piece->Selected);

    TPaintCounter paints;
    main.PaintBox()->installEventFilter(&paints);
    const auto pickVan = [&] {
        // The user clicks the van in the plan view.
        const TCoord centre = Stock().GetTrain(0)->GetCar(0)->GetCentre();
        const TPoint at = main.View().PlanToScreen(centre.X, centre.Y);
        LeftClickAt(main.PaintBox(), QPoint(at.X, at.Y));
    };
    const struct {
        const char *Name;
        std::function<void()> Prepare; ///< before the change (may be empty)
        std::function<void()> Act;
        int Cars; ///< cars on the plan afterwards
    } steps[] = {
        {"placed", {}, [&] { Click(vanItem); }, 1},
        {"deleted", pickVan, [&] { main.Action(QStringLiteral("EditDelete"))->trigger(); }, 0},
        {"undone", {}, [&] { main.Action(QStringLiteral("EditUndo"))->trigger(); }, 1},
        {"redone", {}, [&] { main.Action(QStringLiteral("EditRedo"))->trigger(); }, 0},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.Name);
        ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("Save1")));
        ASSERT_TRUE(wiring->PlanCommands().Saved);
        if (step.Prepare)
            step.Prepare();
        QApplication::processEvents();
        paints.Paints = 0;
        step.Act();
        QApplication::processEvents();
        int cars = 0;
        for (int32_t t = 0; t < Stock().TrainCount(); ++t)
            cars += Stock().GetTrain(t)->CarCount();
        ASSERT_EQ(cars, step.Cars);
        EXPECT_GT(paints.Paints, 0) << "the plan view shows the change at once";
        // Closing asks about the changed trains; cancelled, the window stays.
        Box.Shown.clear();
        Box.Answer(mrCancel);
        const bool closed = main.close();
        EXPECT_FALSE(closed);
        EXPECT_EQ(Box.Shown.size(), 1u);
        if (!Box.Shown.empty()) {
            EXPECT_EQ(Box.Shown[0].Message, Translate(QStringLiteral("$wSaveChanges")));
        }
        if (closed) { // the next step goes on in the window as it was
            main.show();
            QApplication::processEvents();
        }
    }
    main.PaintBox()->removeEventFilter(&paints);
}

// The current free coupler end goes back and forth with the steps of the trains: the user marks the front
// end of a locomotive, couples a van there, and undoes; the marker is where it was before the van came
// (behind the locomotive, where the placement left it), and the next van couples there.
TEST_F(TLocoButtonsSessionTest, UndoBringsBackTheMarkedCouplerEnd)
{
    if (!StartOnPickedStraight())
        GTEST_SKIP() << "the shipped rolling stock is not in the library panel";
    TForm_Main &main = *Main;
    QToolButton *tank = VehicleButton(QStringLiteral("Tank"));
    QToolButton *van = VehicleButton(QStringLiteral("Covered"));
    ASSERT_TRUE(tank && van);
    Click(tank);
    ASSERT_EQ(Stock().TrainCount(), 1);

    // The markers of the free ends as the plan view draws them: the current one red, the others dark grey.
    const auto markerNear = [&](int end, bool red) -> std::optional<QPoint> {
        QApplication::processEvents();
        const QImage shown = main.PaintBox()->grab().toImage();
        TJunctionPoints ends;
        Stock().GetFreePoints(ends);
        if (size_t(end) >= ends.size())
            return std::nullopt;
        const TPoint at = main.View().PlanToScreen(ends[size_t(end)].X, ends[size_t(end)].Y);
        const qreal ratio = shown.devicePixelRatio();
        for (int r = 0; r <= 20; ++r)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const QPoint p(at.X + dx, at.Y + dy);
                    const QPoint q(int(p.x() * ratio), int(p.y() * ratio));
                    if (!shown.rect().contains(q))
                        continue;
                    const QColor c = shown.pixelColor(q);
                    const bool match = red ? (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                                           : (qAbs(c.red() - 64) < 8 && qAbs(c.green() - 64) < 8 && qAbs(c.blue() - 64) < 8);
                    if (match)
                        return p;
                }
        return std::nullopt;
    };
    const auto carsInOrder = [&] {
        std::vector<QString> names;
        for (int32_t i = 0; i < Stock().GetTrain(0)->CarCount(); ++i)
            names.push_back(Stock().GetTrain(0)->GetCar(i)->Name);
        return names;
    };
    const int behind = Stock().CurrentPoint;
    ASSERT_TRUE(behind == 0 || behind == 1);
    const int front = 1 - behind;
    ASSERT_TRUE(markerNear(behind, true)) << "the placement marks the end behind the locomotive";

    // The user marks the other end and couples the van there.
    const std::optional<QPoint> other = markerNear(front, false);
    ASSERT_TRUE(other);
    LeftClickAt(main.PaintBox(), *other);
    ASSERT_EQ(Stock().CurrentPoint, front);
    ASSERT_TRUE(markerNear(front, true));
    Click(van);
    ASSERT_EQ(Stock().GetTrain(0)->CarCount(), 2);
    const std::vector<QString> coupledInFront = carsInOrder();

    main.Action(QStringLiteral("EditUndo"))->trigger();
    ASSERT_EQ(Stock().TrainCount(), 1);
    ASSERT_EQ(Stock().GetTrain(0)->CarCount(), 1);
    EXPECT_EQ(Stock().CurrentPoint, behind);
    EXPECT_TRUE(markerNear(behind, true)) << "the plan view marks the end of that step";

    main.Action(QStringLiteral("EditRedo"))->trigger();
    EXPECT_EQ(carsInOrder(), coupledInFront);
    main.Action(QStringLiteral("EditUndo"))->trigger();
    Click(van);
    ASSERT_EQ(Stock().GetTrain(0)->CarCount(), 2);
    EXPECT_NE(carsInOrder(), coupledInFront) << "the van couples at the end marked again, the other end";
}

} // namespace LocoButtonsSessionTest
