// The shipped rolling stock in the train-running mode as a new user meets it: a vehicle button couples its
// vehicle at the free end of a train standing on an R1 or R2 curve, and so does dragging a van there;
// trains that stand on each other after a crash are all still there when the mode is entered again or
// the plan is opened from its file, the overlapping ones selected and named by their vehicles, and a save
// keeps them.
#include <cmath>
#include <numbers>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include "session_fixture.h"
#include "editing/editor.h"
#include "foundation/language_files.h"
#include "foundation/message_box.h"
#include "foundation/run_mode.h"
#include "foundation/translation.h"
#include "layout/library_model.h"
#include "layout/plan_edit.h"
#include "layout/plan_envelope.h"
#include "layout/plan_reader.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/train_mode.h"
#include "platform/paths.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock_libraries.h"
#include "simulation/train.h"
#include "simulation/train_running.h"
#include "tests/test_support.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"

namespace TrainsKeptSessionTest {

using namespace CommandsTest;

// H0 track as a library gives it: gauge 16.5 at 1:87, sleepers 30 mm wide (the coupling marks of the
// vehicles' free ends are sized from them).
TRailMetrics H0Track()
{
    return KavroTest::H0TrackMetrics(1, 2.5f, 30, 2, 5);
}

class TTrainsKeptSessionTest : public TEnglishSessionTest {
protected:
    void SetUp() override
    {
        // The texts from the language files: the English ones, as a new user starts.
        TEnglishSessionTest::SetUp();
        // The shipped rolling stock, as the user's own library, so that the mode finds it.
        const QString shipped = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/ext/Pyxo/kavro_rolling_stock.rsl");
        ASSERT_TRUE(QFileInfo::exists(shipped));
        ASSERT_TRUE(InstallUserFile(shipped, RollingStockFolder() + QStringLiteral("kavro_rolling_stock.rsl")));
    }
    void TearDown() override
    {
        ProgramRunMode().Leave();
        TEnglishSessionTest::TearDown();
    }
    // Starts the program anew, in English.
    TForm_Main &StartAfresh()
    {
        Program.reset();
        TForm_Main &main = StartProgram(QSize(1280, 800));
        InEnglish();
        return main;
    }
    // Quits, starts again and opens the plan file, in English; the start's notices are cleared.
    TForm_Main &Reopen(TForm_Main &main, const QString &name)
    {
        TForm_Main &again = QuitAndOpen(main, name, QSize(1280, 800));
        InEnglish();
        Box.Shown.clear();
        return again;
    }
    // Opens the mode as the train-running module's menu item does.
    static void EnterMode(TForm_Main &main) { OpenTrainModule(main); }
    static void LeaveMode(TForm_Main &main)
    {
        QTest::mouseClick(main.findChild<QToolButton *>(QStringLiteral("SB_CloseExtension")), Qt::LeftButton);
        QApplication::processEvents();
    }
    // Lays the pieces as one edit and shows the whole plan.
    static void Lay(TForm_Main &main, std::vector<std::unique_ptr<TRail>> pieces)
    {
        TRailway &plan = main.Railway();
        TPlanEdit edit(plan);
        for (std::unique_ptr<TRail> &piece : pieces)
            plan.AddRail(std::move(piece));
        edit.Touch(TPlanPart::Pieces);
        edit.Commit(QStringLiteral("Lay"));
        plan.ReconnectAll(false);
        main.ResetView();
        QApplication::processEvents();
    }
    // A closed circle of twelve 30-degree curves of the radius about the origin.
    static void LayCircle(TForm_Main &main, double radius)
    {
        std::vector<std::unique_ptr<TRail>> pieces;
        TJunctionPoint start;
        start.Y = -radius;
        for (int i = 0; i < 12; ++i) {
            auto curve = std::make_unique<TCurvedRail>(QStringLiteral("Curve"), QStringLiteral("H0-R130"), H0Track(),
                                                       start, radius, 30, 0, false);
            start = curve->Joints.at(1);
            start.Neighbour = nullptr;
            pieces.push_back(std::move(curve));
        }
        Lay(main, std::move(pieces));
    }
    // Three straights of 400 mm end to end along +X.
    static void LayLine(TForm_Main &main)
    {
        std::vector<std::unique_ptr<TRail>> pieces;
        for (int i = 0; i < 3; ++i) {
            TJunctionPoint start;
            start.X = i * 400.0;
            pieces.push_back(std::make_unique<TStraightRail>(QStringLiteral("S"), QStringLiteral("1"), H0Track(), start,
                                                             400, false));
        }
        Lay(main, std::move(pieces));
    }
    // Clicks the middle of the piece in the plan view, as the user picks it.
    static void ClickPiece(TForm_Main &main, int32_t index)
    {
        const TRail &piece = main.Railway().ReadRail(index);
        TJunctionPoint middle;
        piece.GetDataAt(0, middle, piece.RouteLength(0) / 2);
        const TPoint p = main.View().PlanToScreen(middle.X, middle.Y);
        LeftClickAt(main.PaintBox(), QPoint(p.X, p.Y));
    }
    // Clicks the library panel's button of the shipped vehicle with that part number.
    static void ClickVehicle(TForm_Main &main, const char *partNumber)
    {
        for (QToolButton *button : main.LibraryPanel()->PaletteButtons()) {
            const int tag = button->property("Tag").toInt();
            if (tag >= 0 && size_t(tag) < TrackLibraries().LibraryParts.size() &&
                TrackLibraries().LibraryParts[size_t(tag)]->PartNumber == QLatin1String(partNumber)) {
                LeftClickAt(button, QPoint(button->width() / 2, button->height() / 2));
                return;
            }
        }
        ADD_FAILURE() << "no button for " << partNumber;
    }
    // The messages shown since the last clear, but for the notices about the mode's button pictures,
    // which the test program's folder does not hold.
    QStringList Shown() const
    {
        QStringList texts;
        for (const TMessageRequest &shown : Box.Shown)
            if (!shown.Message.startsWith(QLatin1String("File not found")))
                texts.append(shown.Message);
        return texts;
    }
    std::string ShownText() const { return Shown().join(QLatin1Char('\n')).toStdString(); }
    // The missing-vehicles notices shown since the last clear.
    std::vector<TMessageRequest> MissingVehicleNotices() const
    {
        std::vector<TMessageRequest> notices;
        for (const TMessageRequest &shown : Box.Shown)
            if (shown.Message.startsWith(Translate(QStringLiteral("$RTS_MissingVehicles1"))))
                notices.push_back(shown);
        return notices;
    }
    // A covered goods van on the first straight, and a diesel on the third driven into it: the diesel's
    // train stands on the van as a crash leaves it.
    void Crash(TForm_Main &main)
    {
        LayLine(main);
        EnterMode(main);
        ClickPiece(main, 0);
        ClickVehicle(main, "KV-G10");
        ClickPiece(main, 2);
        ClickVehicle(main, "KV-D120");
        TRollingStock &stock = main.TrainRunning().Stock;
        ASSERT_EQ(stock.TrainCount(), 2) << ShownText();
        const TRailcar &van = *stock.GetTrain(0)->GetCar(0);
        TTrain &diesel = *stock.GetTrain(1);
        ASSERT_TRUE(diesel.GetCar(0)->PlaceOnRail(van.Rail, van.Route, van.Distance + 40, diesel.GetCar(0)->Reversed));
        ASSERT_TRUE(diesel.Compute());
        diesel.Crashed = true;
        diesel.CrashDirection = diesel.Direction;
        stock.SaveUndo();
        Box.Shown.clear();
    }
    // What the user must find after the crash: both trains, the diesel's selected, one warning naming it
    // by its vehicle (not by a number), the van unselected.
    void ExpectBothKept(TForm_Main &main)
    {
        const TRollingStock &stock = main.TrainRunning().Stock;
        ASSERT_EQ(stock.TrainCount(), 2) << ShownText();
        const TTrain &van = *stock.GetTrain(0);
        const TTrain &diesel = *stock.GetTrain(1);
        EXPECT_EQ(van.GetCar(0)->PartNumber, QStringLiteral("KV-G10"));
        EXPECT_EQ(diesel.GetCar(0)->PartNumber, QStringLiteral("KV-D120"));
        EXPECT_EQ(van.SelectedCarCount(), 0);
        EXPECT_EQ(diesel.SelectedCarCount(), 1) << "the train standing on another is selected";
        EXPECT_TRUE(main.Action(QStringLiteral("EditDelete"))->isEnabled()) << "the selection can be acted on";
        const QStringList shown = Shown();
        ASSERT_EQ(shown.size(), 1) << ShownText();
        const QString &message = shown.front();
        EXPECT_TRUE(message.startsWith(Translate(QStringLiteral("$RTS_TrainsOverlapKept")))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("kept and are selected"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("\n- ") + diesel.GetCar(0)->GetDisplayName())) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("Diesel locomotive"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("Train "))) << message.toStdString();
    }
};

// A lone vehicle on an R1 circle, and on an R2 one: the next vehicle button couples its vehicle at the
// train's free end, where the two then stand as they run round the curve.
TEST_F(TTrainsKeptSessionTest, AVehicleButtonCouplesAtTheFreeEndOnACurve)
{
    struct Case {
        const char *What;
        double Radius;
        const char *First;
        const char *Second;
    };
    const Case cases[] = {
        {"R1: a covered goods van behind a lone diesel", 360, "KV-D120", "KV-G10"},
        {"R2: a diesel at a van's free end", 421.88, "KV-G10", "KV-D120"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        TForm_Main &main = StartAfresh();
        LayCircle(main, c.Radius);
        EnterMode(main);
        ClickPiece(main, 4);
        ClickVehicle(main, c.First);
        TRollingStock &stock = main.TrainRunning().Stock;
        ASSERT_EQ(stock.TrainCount(), 1) << ShownText();
        ASSERT_EQ(stock.CurrentPoint, 1) << "the lone vehicle's free end is current";
        Box.Shown.clear();
        ClickVehicle(main, c.Second);
        EXPECT_TRUE(Shown().isEmpty()) << ShownText();
        ASSERT_EQ(stock.TrainCount(), 1);
        const TTrain &train = *stock.GetTrain(0);
        ASSERT_EQ(train.CarCount(), 2);
        EXPECT_EQ(train.GetCar(1)->PartNumber, QLatin1String(c.Second));
        LeaveMode(main);
    }
}

// A van dragged along the R1 circle to the free end of a diesel standing there: released where the plan
// view offers the coupling, the two are coupled into one train, as they stand round the curve.
TEST_F(TTrainsKeptSessionTest, AVanDraggedToADieselOnACurveIsCoupled)
{
    TForm_Main &main = StartAfresh();
    const double radius = 360;
    LayCircle(main, radius);
    EnterMode(main);
    ClickPiece(main, 3);
    ClickVehicle(main, "KV-D120");
    ClickPiece(main, 7);
    ClickVehicle(main, "KV-G10");
    TRollingStock &stock = main.TrainRunning().Stock;
    ASSERT_EQ(stock.TrainCount(), 2) << ShownText();
    TPlanViewWidget *view = main.PaintBox();
    auto send = [view](QEvent::Type type, QPoint at, Qt::MouseButtons held,
                       Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, keys);
        QApplication::sendEvent(view, &event);
        QApplication::processEvents();
    };
    // The pixel on the circle at the angle (degrees from the centre).
    auto onCircle = [&main, radius](double degrees) {
        const double a = degrees * std::numbers::pi / 180;
        const TPoint p = main.View().PlanToScreen(radius * std::cos(a), radius * std::sin(a));
        return QPoint(p.X, p.Y);
    };
    // The van stands in the middle of the eighth curve, at 135 degrees; the first click selects it, the
    // second press, with Ctrl held, grabs it, and the pointer goes round the circle towards the diesel (at
    // 15 degrees) until the view offers the coupling.
    const QPoint home = onCircle(135);
    send(QEvent::MouseButtonPress, home, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, home, Qt::NoButton);
    ASSERT_EQ(stock.GetTrain(1)->SelectedCarCount(), 1) << "the click selects the van";
    send(QEvent::MouseButtonPress, home, Qt::LeftButton, Qt::ControlModifier);
    double angle = 135;
    while (angle > 20 && main.PlanEditor().State.SnapPairs.empty()) {
        angle -= 1;
        send(QEvent::MouseMove, onCircle(angle), Qt::LeftButton, Qt::ControlModifier);
    }
    ASSERT_FALSE(main.PlanEditor().State.SnapPairs.empty()) << "the coupling is offered";
    send(QEvent::MouseButtonRelease, onCircle(angle), Qt::NoButton, Qt::ControlModifier);

    ASSERT_EQ(stock.TrainCount(), 1) << "the drop couples the van to the diesel";
    EXPECT_EQ(stock.GetTrain(0)->CarCount(), 2);
}

// After a crash the user leaves the mode and enters it again: nothing is gone, the train standing on the
// other is selected and named by its vehicle.
TEST_F(TTrainsKeptSessionTest, TrainsStandingOnEachOtherAreKeptOnEnteringAgain)
{
    TForm_Main &main = StartAfresh();
    Crash(main);
    LeaveMode(main);
    EXPECT_TRUE(Shown().isEmpty()) << "leaving keeps both: " << ShownText();
    EnterMode(main);
    ExpectBothKept(main);
}

// The crashed trains saved in the plan file: opened from disk (entering the mode after opening, and
// opening in the mode) nothing is gone, and saving the plan again keeps both trains.
TEST_F(TTrainsKeptSessionTest, TrainsStandingOnEachOtherInAPlanFileAreKeptAndSavedAgain)
{
    TForm_Main &first = StartAfresh();
    Crash(first);
    SavePlanAs(first, QStringLiteral("crashed.olph"));
    LeaveMode(first);

    // Opened outside the mode, the trains load on entering.
    TForm_Main &main = Reopen(first, QStringLiteral("crashed.olph"));
    EnterMode(main);
    ExpectBothKept(main);
    // Saved again in the mode, and opened while the mode is on.
    ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("Save1")));
    Box.Shown.clear();
    Host.OpenNames.push_back(PathOf(QStringLiteral("crashed.olph")));
    ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("Open1")));
    ExpectBothKept(main);
    // Saved once more after leaving the mode, the file still holds both trains.
    LeaveMode(main);
    Box.Shown.clear();
    ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("Save1")));
    TForm_Main &again = Reopen(main, QStringLiteral("crashed.olph"));
    EnterMode(again);
    ExpectBothKept(again);
}

// A plan file whose trains do not fit its track (their check value is another track's): entering the mode
// says that they were not loaded and that the plan keeps them, and loads none. Saved with Ctrl+S, in the
// mode or for editing, the file keeps them as they came, behind their own check value: opened again (the
// plan's own check value still agreeing with its track), they still do not fit and are not loaded.
TEST_F(TTrainsKeptSessionTest, TrainsThatDoNotFitTheTrackAreSavedAsTheyCame)
{
    TForm_Main *main = &StartAfresh();
    LayLine(*main);
    EnterMode(*main);
    ClickPiece(*main, 0);
    ClickVehicle(*main, "KV-G10");
    ASSERT_EQ(main->TrainRunning().Stock.TrainCount(), 1) << ShownText();
    SavePlanAs(*main, QStringLiteral("fits.olph"));
    LeaveMode(*main);
    // The plan's text with another check value, as a plain plan file.
    QFile saved(PathOf(QStringLiteral("fits.olph")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QStringList lines = PlanTextLines(saved.readAll());
    ASSERT_TRUE(DecipherPlanBody(lines, true));
    const QStringList checks = lines.filter(QRegularExpression(QStringLiteral("^# CS=")));
    ASSERT_EQ(checks.size(), 1);
    lines.replace(lines.indexOf(checks.front()), QStringLiteral("# CS=12345.678"));
    const QByteArray unfit = lines.join(QStringLiteral("\r\n")).toUtf8();
    const QString path = PathOf(QStringLiteral("unfit.olph"));
    const auto keptIn = [](const QString &file) {
        TRailway read;
        EXPECT_TRUE(LoadPlanFromFile(read, file, false).Ok);
        return read.KeptTrainLines().Lines();
    };
    QStringList trains;

    for (const bool inTheMode : {true, false}) {
        SCOPED_TRACE(inTheMode ? "saved in the mode" : "saved for editing");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(unfit);
        file.close();
        trains = keptIn(path);
        ASSERT_EQ(trains.size(), 3) << "the check line, the van's train and car lines";
        ASSERT_EQ(trains.front(), QStringLiteral("# CS=12345.678"));

        Box.DefaultAnswer = mrNo;
        main = &Reopen(*main, QStringLiteral("unfit.olph"));
        if (inTheMode) {
            EnterMode(*main);
            EXPECT_EQ(Shown(), QStringList{Translate(QStringLiteral("$RTS_TrainsDoNotFit"))});
            EXPECT_EQ(main->TrainRunning().Stock.TrainCount(), 0);
        }
        QTest::keyClick(main, Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(main->findChild<TCommandWiring *>(QStringLiteral("CommandWiring"))->PlanCommands().Saved);
        if (inTheMode)
            LeaveMode(*main);
        EXPECT_EQ(keptIn(path), trains) << "the file keeps the train lines as they came";

        main = &QuitAndOpen(*main, QStringLiteral("unfit.olph"), QSize(1280, 800));
        EXPECT_TRUE(Shown().isEmpty()) << "the saved file opens without a word: " << ShownText();
        InEnglish();
        Box.Shown.clear();
        EnterMode(*main);
        EXPECT_EQ(Shown(), QStringList{Translate(QStringLiteral("$RTS_TrainsDoNotFit"))});
        EXPECT_EQ(main->TrainRunning().Stock.TrainCount(), 0) << "the trains are not loaded where they may not stand";
        LeaveMode(*main);
    }
}

// A plan whose train runs on a vehicle the user's libraries no longer hold: entering the mode names the
// vehicle in a notice with a "do not show again" box. Left clear, the notice comes again the next time;
// ticked, it stays silent from then on, also after the program is started again.
TEST_F(TTrainsKeptSessionTest, TheMissingVehiclesNoticeCanBeSilenced)
{
    TForm_Main &first = StartAfresh();
    LayLine(first);
    EnterMode(first);
    ClickPiece(first, 0);
    ClickVehicle(first, "KV-G10");
    ASSERT_EQ(first.TrainRunning().Stock.TrainCount(), 1) << ShownText();
    const QString van = first.TrainRunning().Stock.GetTrain(0)->GetCar(0)->Name;
    SavePlanAs(first, QStringLiteral("van.olph"));
    LeaveMode(first);
    // The user's rolling stock goes; the choice the notice keeps goes with the test.
    QFile::remove(RollingStockFolder() + QStringLiteral("kavro_rolling_stock.rsl"));
    InstalledUserFiles.append(ReminderFileName());

    TForm_Main &second = Reopen(first, QStringLiteral("van.olph"));
    EnterMode(second);
    ASSERT_EQ(MissingVehicleNotices().size(), 1u) << ShownText();
    const TMessageRequest notice = MissingVehicleNotices().front();
    EXPECT_TRUE(notice.Message.contains(QStringLiteral("\n- ") + van + QLatin1Char('\n'))) << notice.Message.toStdString();
    EXPECT_EQ(notice.CheckBoxText, Translate(QStringLiteral("$DoNotShowAgain")));
    EXPECT_FALSE(notice.Checked) << "the box starts clear";
    const size_t boxes = Box.Shown.size();
    LeaveMode(second);

    // Left clear, it comes again; this time the box is ticked (every box of the entering is answered so).
    TForm_Main &third = Reopen(second, QStringLiteral("van.olph"));
    for (size_t i = 0; i < boxes; ++i)
        Box.Answer(mrOk, true);
    EnterMode(third);
    EXPECT_EQ(MissingVehicleNotices().size(), 1u) << ShownText();
    LeaveMode(third);

    TForm_Main &fourth = Reopen(third, QStringLiteral("van.olph"));
    EnterMode(fourth);
    EXPECT_TRUE(MissingVehicleNotices().empty()) << ShownText();
    EXPECT_EQ(fourth.TrainRunning().Stock.TrainCount(), 0);
}

} // namespace TrainsKeptSessionTest
