// The trains a plan keeps outside the train-running mode follow its track's edits: on the demo plan a
// straight no train stands on is clicked and deleted, and the mode entered again finds both trains where
// they stood, whether the trains came from the file or from leaving the mode. Undo after a run returns to
// where the run left the trains; the straight under a train cut in two, converted to flexible track and that
// split in two, or cut and pasted back, keeps the train where it stood; a pasted copy of it carries no train.
// A train the mode cannot place on the track left after a deletion stays with the plan and its file.
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTest>

#include "run_session.h"
#include "session_fixture.h"
#include "foundation/run_mode.h"
#include "layout/railway.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_context_menu.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/train.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"

namespace TrainsFollowTrackSessionTest {

using namespace CommandsTest;

using TTrainsFollowTrackTest = TDemoPlanRunTest;

/** The plain straight whose middle lies farthest from every vehicle: no vehicle stands on it. */
int32_t FreeStraight(const TRailway &plan, const std::vector<TCoord> &vehicles)
{
    int32_t best = -1;
    double bestDistance = 0;
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const TRail &piece = plan.ReadRail(i);
        if (typeid(piece) != typeid(TStraightRail))
            continue;
        const TCoord middle{(piece.Joints[0].X + piece.Joints[1].X) / 2, (piece.Joints[0].Y + piece.Joints[1].Y) / 2};
        double nearest = 1e18;
        for (const TCoord &v : vehicles)
            nearest = std::min(nearest, std::hypot(middle.X - v.X, middle.Y - v.Y));
        if (nearest > bestDistance)
            bestDistance = nearest, best = i;
    }
    return best;
}

TEST_F(TTrainsFollowTrackTest, DeletingAStraightOutsideTheModeKeepsEveryTrain)
{
    const struct {
        const char *Name;
        bool AfterTheMode; ///< the trains the plan keeps come from leaving the mode, not from the file
    } cases[] = {{"from the file", false}, {"from leaving the mode", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ProgramRunMode().Leave();
        Program.reset();
        StartOnTheDemoPlan(); // the mode entered once on the plan as shipped
        ASSERT_EQ(Stock().TrainCount(), 2);
        const TCoord diesel = CarNamed(QStringLiteral("Diesel"))->GetCentre();
        const TCoord tank = CarNamed(QStringLiteral("Tank"))->GetCentre();
        std::vector<TCoord> vehicles;
        for (int32_t t = 0; t < Stock().TrainCount(); ++t)
            for (int32_t v = 0; v < Stock().GetTrain(t)->CarCount(); ++v)
                vehicles.push_back(Stock().GetTrain(t)->GetCar(v)->GetCentre());
        QTest::keyClick(Main, Qt::Key_Q, Qt::ControlModifier); // the mode is left
        QApplication::processEvents();
        ASSERT_FALSE(ProgramRunMode().On());
        if (!c.AfterTheMode) { // the plan as the file has it again, in the program started anew
            Box.DefaultAnswer = mrNo;
            QFile::copy(QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Samples/kavro_demo_h0.olph"),
                        PathOf(QStringLiteral("demo.olph")));
            Main = &QuitAndOpen(*Main, QStringLiteral("demo.olph"), QSize(1600, 1000));
        }
        TForm_Main &main = *Main;
        TRailway &plan = main.Railway();

        // The whole plan in view; the user clicks the straight and presses Delete.
        main.ZoomToFit1_dntr_Click();
        QApplication::processEvents();
        const int32_t free = FreeStraight(plan, vehicles);
        ASSERT_GE(free, 0);
        const TRail &piece = plan.ReadRail(free);
        const TPoint at = main.View().PlanToScreen((piece.Joints[0].X + piece.Joints[1].X) / 2,
                                                   (piece.Joints[0].Y + piece.Joints[1].Y) / 2);
        LeftClickAt(main.PaintBox(), QPoint(at.X, at.Y));
        ASSERT_TRUE(plan.ReadRail(free).Selected) << "the click selected the straight";
        const int32_t pieces = plan.RailCount();
        QTest::keyClick(main.PaintBox(), Qt::Key_Delete);
        ASSERT_EQ(plan.RailCount(), pieces - 1);

        EnterOnTheTestsClock(main);
        ASSERT_EQ(Stock().TrainCount(), 2) << "both trains are there";
        for (const auto &[name, was] : {std::pair{"Diesel", diesel}, std::pair{"Tank", tank}}) {
            const TRailcar *car = CarNamed(QLatin1String(name));
            ASSERT_NE(car, nullptr) << name;
            EXPECT_NEAR(car->GetCentre().X, was.X, 0.5) << name;
            EXPECT_NEAR(car->GetCentre().Y, was.Y, 0.5) << name;
        }
        QTest::keyClick(Main, Qt::Key_Q, Qt::ControlModifier);
    }
}


/** The demo plan's trains through edits that undo a run, cut the piece under a train in two, or cut, copy
 *  and paste it: each edit is made as the user makes it, outside the mode, and the mode entered again shows
 *  where the trains stand. */
class TTrainsKeptThroughEditsTest : public TDemoPlanRunTest {
protected:
    /** Where every vehicle of every train stands, in the order of the trains and of their vehicles. Plan mm. */
    std::vector<TCoord> VehicleCentres()
    {
        std::vector<TCoord> centres;
        for (int32_t t = 0; t < Stock().TrainCount(); ++t)
            for (int32_t v = 0; v < Stock().GetTrain(t)->CarCount(); ++v)
                centres.push_back(Stock().GetTrain(t)->GetCar(v)->GetCentre());
        return centres;
    }
    /** Presses a key (with modifiers) on the main window, as the user does. */
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Main, key, modifiers);
        QApplication::processEvents();
    }
    /** Leaves the mode with its key and shows the whole plan. */
    void LeaveTheMode()
    {
        Key(Qt::Key_Q, Qt::ControlModifier);
        ASSERT_FALSE(ProgramRunMode().On());
        Main->ZoomToFit1_dntr_Click();
        QApplication::processEvents();
    }
    /** Enters the mode and expects the trains' vehicles where `expected` has them, with no message that a
     *  train was left out or stands on another; leaves the mode again. */
    void ExpectTrainsOnEntry(const std::vector<TCoord> &expected)
    {
        Box.Shown.clear();
        EnterOnTheTestsClock(*Main);
        for (const TMessageRequest &shown : Box.Shown)
            if (shown.Message.contains(QStringLiteral("left out")) || shown.Message.contains(QStringLiteral("stands on")))
                ADD_FAILURE() << "a message on entry: " << shown.Message.toStdString();
        const std::vector<TCoord> now = VehicleCentres();
        EXPECT_EQ(now.size(), expected.size()) << "the trains' vehicles";
        for (size_t i = 0; i < std::min(now.size(), expected.size()); ++i) {
            EXPECT_NEAR(now[i].X, expected[i].X, 0.5) << "vehicle " << i;
            EXPECT_NEAR(now[i].Y, expected[i].Y, 0.5) << "vehicle " << i;
        }
        LeaveTheMode();
    }
    /** The pixel of the point `fraction` of the way along a straight from its joint 0. */
    QPoint PixelAlong(const TRail &piece, double fraction)
    {
        const TPoint at = Main->View().PlanToScreen(piece.Joints[0].X + (piece.Joints[1].X - piece.Joints[0].X) * fraction,
                                                    piece.Joints[0].Y + (piece.Joints[1].Y - piece.Joints[0].Y) * fraction);
        return QPoint(at.X, at.Y);
    }
    /** The plain straight whose middle line passes nearest a point; -1 when the plan has none. */
    int32_t StraightUnder(const TCoord &point)
    {
        const TRailway &plan = Main->Railway();
        int32_t best = -1;
        double bestDistance = 1e18;
        for (int32_t i = 0; i < plan.RailCount(); ++i) {
            const TRail &piece = plan.ReadRail(i);
            if (typeid(piece) != typeid(TStraightRail))
                continue;
            const TCoord a{piece.Joints[0].X, piece.Joints[0].Y}, b{piece.Joints[1].X, piece.Joints[1].Y};
            const double length2 = (b.X - a.X) * (b.X - a.X) + (b.Y - a.Y) * (b.Y - a.Y);
            const double t = std::clamp(((point.X - a.X) * (b.X - a.X) + (point.Y - a.Y) * (b.Y - a.Y)) / length2, 0.0, 1.0);
            const double d = std::hypot(a.X + (b.X - a.X) * t - point.X, a.Y + (b.Y - a.Y) * t - point.Y);
            if (d < bestDistance)
                bestDistance = d, best = i;
        }
        return best;
    }
    /** The straights under the vehicles of the diesel's train, under their middles and the corners of their
     *  drawn frames, each once, in the order of its vehicles. */
    std::vector<int32_t> StraightsUnderTheDiesel()
    {
        std::vector<int32_t> straights;
        const TTrain *train = CarNamed(QStringLiteral("Diesel"))->Train;
        for (int32_t v = 0; v < train->CarCount(); ++v) {
            TCoords points = TRollingStock::CarFrameOutline(*train->GetCar(v));
            points.push_back(train->GetCar(v)->GetCentre());
            for (const TCoord &point : points)
                if (const int32_t i = StraightUnder(point);
                    i >= 0 && std::find(straights.begin(), straights.end(), i) == straights.end())
                    straights.push_back(i);
        }
        return straights;
    }
    /** Clicks the middle of a straight, as the user selects it. */
    void ClickStraight(int32_t index)
    {
        const TRailway &plan = Main->Railway();
        LeftClickAt(Main->PaintBox(), PixelAlong(plan.ReadRail(index), 0.5));
        EXPECT_TRUE(plan.ReadRail(index).Selected) << "the click selected the straight";
    }
    /** Right-clicks a pixel of the plan view and chooses "Cut the track here" from the menu it opens. */
    void CutTheTrackAt(QPoint pixel) { ChooseFromContextMenuAt(pixel, QStringLiteral("MakeCutout")); }
    /** Right-clicks a pixel of the plan view and chooses the item of that name from the menu it opens. */
    void ChooseFromContextMenuAt(QPoint pixel, const QString &itemName)
    {
        QWidget *view = Main->PaintBox();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(pixel), QPointF(view->mapToGlobal(pixel)), Qt::RightButton,
                              type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view, &event);
        }
        auto *context = Main->findChild<TPlanContextMenu *>(QStringLiteral("PlanContextMenu"));
        ASSERT_NE(context, nullptr);
        context->BuildContextMenu(pixel.x(), pixel.y());
        QAction *chosen = nullptr;
        for (QAction *item : context->Menu()->actions())
            if (item->objectName() == itemName)
                chosen = item;
        ASSERT_NE(chosen, nullptr) << "the menu offers " << itemName.toStdString();
        ASSERT_TRUE(chosen->isEnabled());
        chosen->trigger();
        QApplication::processEvents();
    }
};

// The diesel driven for a while and the mode left; another straight clicked, deleted and the deletion
// undone: the diesel stands where the run left it, through a redo and a further undo, and in the plan saved
// then. Undoing once more undoes the run itself.
TEST_F(TTrainsKeptThroughEditsTest, UndoAfterARunKeepsTheTrainsWhereTheRunLeftThem)
{
    StartOnTheDemoPlan();
    ASSERT_EQ(Stock().TrainCount(), 2);
    ASSERT_TRUE(CarNamed(QStringLiteral("Diesel")) && ButtonOf(QStringLiteral("Diesel")));
    const std::vector<TCoord> beforeRun = VehicleCentres();
    const TCoord start = CarNamed(QStringLiteral("Diesel"))->GetCentre();
    const auto driven = [&] {
        const TCoord now = CarNamed(QStringLiteral("Diesel"))->GetCentre();
        return std::hypot(now.X - start.X, now.Y - start.Y);
    };
    bool throttled = false;
    PowerOnFor(Main->RunControl(), *Clock, 20000, [&] {
        if (!throttled) { // the diesel's button, then about 30 % on the throttle
            Click(ButtonOf(QStringLiteral("Diesel")));
            WheelThrottle(Frame(), 6);
            throttled = true;
        }
        return driven() > 150;
    });
    ASSERT_GT(driven(), 150) << "the diesel drove";
    const std::vector<TCoord> runEnd = VehicleCentres();
    LeaveTheMode();

    TRailway &plan = Main->Railway();
    std::vector<TCoord> everywhere = beforeRun;
    everywhere.insert(everywhere.end(), runEnd.begin(), runEnd.end());
    const int32_t free = FreeStraight(plan, everywhere);
    ASSERT_GE(free, 0);
    LeftClickAt(Main->PaintBox(), PixelAlong(plan.ReadRail(free), 0.5));
    ASSERT_TRUE(plan.ReadRail(free).Selected) << "the click selected the straight";
    const int32_t pieces = plan.RailCount();
    QTest::keyClick(Main->PaintBox(), Qt::Key_Delete);
    ASSERT_EQ(plan.RailCount(), pieces - 1);
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(plan.RailCount(), pieces) << "the deletion undone";
    {
        SCOPED_TRACE("the deletion undone");
        ExpectTrainsOnEntry(runEnd);
    }
    SavePlanAs(*Main, QStringLiteral("run.olph"));

    const struct {
        const char *Name;
        Qt::KeyboardModifiers Keys; ///< with Z
        int32_t Pieces;
        const std::vector<TCoord> &Trains;
    } steps[] = {{"the deletion redone", Qt::ControlModifier | Qt::ShiftModifier, pieces - 1, runEnd},
                 {"the deletion undone again", Qt::ControlModifier, pieces, runEnd},
                 {"the run undone", Qt::ControlModifier, pieces, beforeRun}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.Name);
        Key(Qt::Key_Z, step.Keys);
        ASSERT_EQ(plan.RailCount(), step.Pieces);
        ExpectTrainsOnEntry(step.Trains);
    }

    // The plan saved after the deletion's undo, opened again.
    Box.DefaultAnswer = mrNo;
    Main = &QuitAndOpen(*Main, QStringLiteral("run.olph"), QSize(1600, 1000));
    SCOPED_TRACE("the saved plan");
    ExpectTrainsOnEntry(runEnd);
}

// A straight under the diesel's train, not the one its locomotive stands on, clicked and deleted outside the
// mode: entering names the train once, as it cannot be placed. Ctrl+S in the mode keeps it in the file;
// leaving stores no step, so the user's next Ctrl+Z brings the straight back, and the mode entered again
// finds the train where it stood. The plan opened again from the file still has the train, which cannot be
// placed there.
/** The demo plan's trains with the program's texts in English, as a new user reads them. */
class TTrainLeftOutTest : public TTrainsKeptThroughEditsTest {
protected:
    void SetUp() override
    {
        TTrainsKeptThroughEditsTest::SetUp();
        SetLanguageProgramFolder(QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Langdata/"));
    }
    void TearDown() override
    {
        TTrainsKeptThroughEditsTest::TearDown();
        ResetTranslation();
        ResetLanguageChoice();
    }
    static void InEnglish()
    {
        TranslationTables().FillLanguageList();
        EXPECT_TRUE(SwitchLanguage(2));
    }
};

TEST_F(TTrainLeftOutTest, ATrainTheModeCannotPlaceIsSavedAndItsEntryStoresNoStep)
{
    StartOnTheDemoPlan();
    InEnglish();
    const TRailcar *locomotive = CarNamed(QStringLiteral("Diesel"));
    ASSERT_NE(locomotive, nullptr);
    const std::vector<TCoord> where = VehicleCentres();
    TRailway &plan = Main->Railway();
    int32_t straight = -1;
    for (const int32_t under : StraightsUnderTheDiesel())
        if (&plan.ReadRail(under) != locomotive->Train->GetCar(0)->Rail)
            straight = under;
    ASSERT_GE(straight, 0) << "a straight under the train beside the locomotive's";
    LeaveTheMode();
    SavePlanAs(*Main, QStringLiteral("left.olph"));
    ClickStraight(straight);
    const int32_t pieces = plan.RailCount();
    Key(Qt::Key_Delete);
    ASSERT_EQ(plan.RailCount(), pieces - 1);
    const int32_t steps = plan.UndoTop();
    // Messages that name the diesel's train, shown while `entered` runs.
    const auto namingTheDiesel = [this](const std::function<void()> &entered) {
        Box.Shown.clear();
        entered();
        int32_t naming = 0;
        for (const TMessageRequest &shown : Box.Shown)
            naming += shown.Message.contains(QStringLiteral("Diesel")) ? 1 : 0;
        return naming;
    };

    EXPECT_EQ(namingTheDiesel([this] { EnterOnTheTestsClock(*Main); }), 1);
    EXPECT_EQ(Stock().TrainCount(), 1) << "the tank locomotive's train runs";
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(PlanFiles(*Main).Saved);
    LeaveTheMode();
    EXPECT_EQ(plan.UndoTop(), steps) << "entering and leaving the mode stored no step";
    EXPECT_FALSE(ClosingAsks(*Main)) << "the plan saved in the mode is unchanged";
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(plan.RailCount(), pieces) << "the next Ctrl+Z brings the straight back";
    {
        SCOPED_TRACE("the straight back");
        ExpectTrainsOnEntry(where);
    }

    Box.DefaultAnswer = mrNo;
    Main = &QuitAndOpen(*Main, QStringLiteral("left.olph"), QSize(1600, 1000));
    InEnglish();
    EXPECT_EQ(Main->Railway().RailCount(), pieces - 1);
    EXPECT_EQ(namingTheDiesel([this] { EnterOnTheTestsClock(*Main); }), 1) << "the file keeps the diesel's train";
    EXPECT_EQ(Stock().TrainCount(), 1);
}

// In the mode, Edit › Undo after a run puts the trains back where the run found them and Redo where it
// left them; the plan's own history gets no step while the mode is on.
TEST_F(TTrainsKeptThroughEditsTest, UndoInTheModeTakesTheRunBackAndRedoGivesItAgain)
{
    StartOnTheDemoPlan();
    ASSERT_TRUE(CarNamed(QStringLiteral("Diesel")) && ButtonOf(QStringLiteral("Diesel")));
    const std::vector<TCoord> beforeRun = VehicleCentres();
    const TCoord start = CarNamed(QStringLiteral("Diesel"))->GetCentre();
    const auto driven = [&] {
        const TCoord now = CarNamed(QStringLiteral("Diesel"))->GetCentre();
        return std::hypot(now.X - start.X, now.Y - start.Y);
    };
    bool throttled = false;
    const int32_t planSteps = Main->Railway().UndoTop();
    PowerOnFor(Main->RunControl(), *Clock, 20000, [&] {
        if (!throttled) {
            Click(ButtonOf(QStringLiteral("Diesel")));
            WheelThrottle(Frame(), 6);
            throttled = true;
        }
        return driven() > 150;
    });
    ASSERT_GT(driven(), 150) << "the diesel drove";
    const std::vector<TCoord> runEnd = VehicleCentres();
    const auto expectAt = [this](const std::vector<TCoord> &expected) {
        const std::vector<TCoord> now = VehicleCentres();
        ASSERT_EQ(now.size(), expected.size());
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_NEAR(now[i].X, expected[i].X, 0.5) << "vehicle " << i;
            EXPECT_NEAR(now[i].Y, expected[i].Y, 0.5) << "vehicle " << i;
        }
    };
    QMenu *edit = Main->Action(QStringLiteral("Edit1"))->menu();
    QAction *undo = Main->Action(QStringLiteral("EditUndo"));
    QAction *redo = Main->Action(QStringLiteral("EditRedo"));
    ASSERT_TRUE(undo->isEnabled()) << "the run's end is a step of the rolling stock";
    ChooseFromMenu(edit, undo);
    {
        SCOPED_TRACE("the run undone");
        expectAt(beforeRun);
    }
    ASSERT_TRUE(redo->isEnabled());
    ChooseFromMenu(edit, redo);
    {
        SCOPED_TRACE("the run redone");
        expectAt(runEnd);
    }
    EXPECT_EQ(Main->Railway().UndoTop(), planSteps) << "no step of the plan's own history in the mode";
}

// Each straight under the diesel's train clicked and cut in two with the context menu at a point near one of its
// ends: the mode entered again finds every vehicle where it stood.
TEST_F(TTrainsKeptThroughEditsTest, CuttingTheStraightUnderATrainInTwoKeepsTheTrainWhereItStood)
{
    const unsigned seed = std::random_device()();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    const struct {
        const char *Name;
        double From, To; ///< where along the straight the cut may fall, as parts of its length
    } cuts[] = {{"near its start", 0.06, 0.2}, {"near its middle", 0.3, 0.7}, {"near its end", 0.8, 0.94}};
    StartOnTheDemoPlan();
    ASSERT_EQ(Stock().TrainCount(), 2);
    const std::vector<int32_t> straights = StraightsUnderTheDiesel();
    ASSERT_FALSE(straights.empty());
    for (const int32_t straight : straights)
        for (const auto &c : cuts) {
            const double fraction = std::uniform_real_distribution<double>(c.From, c.To)(random);
            SCOPED_TRACE(testing::Message() << "piece " << straight << " " << c.Name << " at " << fraction);
            ProgramRunMode().Leave();
            Program.reset();
            StartOnTheDemoPlan();
            const std::vector<TCoord> was = VehicleCentres();
            LeaveTheMode();

            ClickStraight(straight);
            const int32_t pieces = Main->Railway().RailCount();
            CutTheTrackAt(PixelAlong(Main->Railway().ReadRail(straight), fraction));
            ASSERT_EQ(Main->Railway().RailCount(), pieces + 1) << "the straight cut in two";
            ExpectTrainsOnEntry(was);
        }
}

// Each straight under the diesel's train clicked and converted with Tools > Convert to flexible track, then
// the flexible piece in its place clicked and split in two with the context menu at a random point: after
// each edit the mode entered again finds every vehicle where it stood.
TEST_F(TTrainsKeptThroughEditsTest, ConvertingToFlexibleTrackAndSplittingItKeepsTheTrainWhereItStood)
{
    const unsigned seed = std::random_device()();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    StartOnTheDemoPlan();
    ASSERT_EQ(Stock().TrainCount(), 2);
    const std::vector<int32_t> straights = StraightsUnderTheDiesel();
    ASSERT_FALSE(straights.empty());
    for (const int32_t straight : straights) {
        const double fraction = std::uniform_real_distribution<double>(0.1, 0.9)(random);
        SCOPED_TRACE(testing::Message() << "piece " << straight << " split at " << fraction);
        ProgramRunMode().Leave();
        Program.reset();
        StartOnTheDemoPlan();
        const std::vector<TCoord> was = VehicleCentres();
        LeaveTheMode();
        SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
        TRailway &plan = Main->Railway();

        // Tools > Convert to flexible track, the library's first flexible track, Yes to the question.
        ClickStraight(straight);
        auto *tools = Main->findChild<QMenu *>(QStringLiteral("Tools1Menu"));
        QAction *convert = Main->Action(QStringLiteral("ConvertSectionalToFlexTracks"));
        ChooseFromMenu(tools, convert);
        tools->hide();
        ASSERT_TRUE(convert->menu() && !convert->menu()->actions().isEmpty()) << "the library's flexible tracks";
        Box.Answer(mrYes);
        convert->menu()->actions().first()->trigger();
        QApplication::processEvents();
        const int32_t pieces = plan.RailCount();
        const auto *flex = dynamic_cast<const TFlexRail *>(&plan.ReadRail(straight));
        ASSERT_NE(flex, nullptr) << "the straight became flexible track";
        {
            SCOPED_TRACE("converted");
            ExpectTrainsOnEntry(was);
        }

        // The flexible piece clicked and split with the context menu's item.
        ClickStraight(straight);
        ChooseFromContextMenuAt(PixelAlong(plan.ReadRail(straight), fraction), QStringLiteral("SplitFexRail"));
        ASSERT_EQ(plan.RailCount(), pieces + 1) << "the flexible piece split in two";
        SCOPED_TRACE("split");
        ExpectTrainsOnEntry(was);
    }
}

// Each straight under the diesel's train clicked, then cut and pasted back, or copied and the copy pasted: the
// train stands where it stood and no train is left out. The copy, pasted onto the original, carries no
// train of its own, and deleting it leaves the train on the original.
TEST_F(TTrainsKeptThroughEditsTest, CutAndPasteKeepsTheTrainAndAPastedCopyCarriesNone)
{
    const struct {
        const char *Name;
        Qt::Key Key; ///< with Ctrl, before Ctrl+V
        int32_t Added;
    } cases[] = {{"cut and pasted back", Qt::Key_X, 0}, {"copied and pasted", Qt::Key_C, 1}};
    StartOnTheDemoPlan();
    ASSERT_EQ(Stock().TrainCount(), 2);
    const std::vector<int32_t> straights = StraightsUnderTheDiesel();
    ASSERT_FALSE(straights.empty());
    for (const int32_t straight : straights)
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << "piece " << straight << " " << c.Name);
            ProgramRunMode().Leave();
            Program.reset();
            StartOnTheDemoPlan();
            const std::vector<TCoord> was = VehicleCentres();
            LeaveTheMode();

            TRailway &plan = Main->Railway();
            ClickStraight(straight);
            const int32_t pieces = plan.RailCount();
            Key(c.Key, Qt::ControlModifier);
            Key(Qt::Key_V, Qt::ControlModifier);
            ASSERT_EQ(plan.RailCount(), pieces + c.Added);
            ExpectTrainsOnEntry(was);
            if (c.Added == 0)
                continue;
            // The pasted copy, still selected, deleted: the original holds the train alone.
            ASSERT_TRUE(plan.ReadRail(plan.RailCount() - 1).Selected) << "the pasted copy is selected";
            QTest::keyClick(Main->PaintBox(), Qt::Key_Delete);
            ASSERT_EQ(plan.RailCount(), pieces);
            SCOPED_TRACE("the copy deleted");
            ExpectTrainsOnEntry(was);
        }
}

} // namespace TrainsFollowTrackSessionTest
