// Turnouts during the run: a click steps a turnout to its next route with one turnout sound and the plan
// learns of it; the 3D route arrows show a piece's present route; stopping and crashing a train sets its
// locomotive buttons, releases the driven throttle and plays the crash sounds in turn.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene3d/scene_object.h"
#include "simulation/railcar.h"
#include "switchwork/straight_arrow_rail.h"
#include "tests/simulation/train_run_fixture.h"
#include "track/rail_3d.h"
#include "viewer3d/scene_build.h"

namespace RunTurnoutsTest {

using namespace TrainRunTest;

bool IsTestTurntable(const TRail &piece) { return dynamic_cast<const TTestTurntable *>(&piece) != nullptr; }

/** The plan holds a two-way turnout between plain straights, a turntable and a junction whose routes do not
 *  wrap; the power is on. */
class TRunTurnoutsTest : public TTrainRunTest {
protected:
    void SetUp() override
    {
        TTrainRunTest::SetUp();
        SetSwitchworkClassTests({.IsTurntable = IsTestTurntable});
        TTrack track;
        const TTurnoutTrack laid(track);
        Straight = laid.Approach;
        Turnout = laid.Turnout;
        Turntable = track.Add(std::make_unique<TTestTurntable>(1000, 1000, 300));
        Junction = track.Add(std::make_unique<TTestJunction>(J(0, 500, 0), 200, 15));
        Junction->WrapsRoutes = false;
        Plan.AppendRails(std::move(track.Pieces));
        Plan.PushUndo();
        SwitchOn();
    }

    /** Returns the sounds started after the engine sources of the power-on. */
    std::vector<QString> Effects() const
    {
        std::vector<QString> all = Started();
        return {all.begin() + Stock.LocoCount(), all.end()};
    }

    TStraightRail *Straight = nullptr;
    TStraightArrowRail *Turnout = nullptr;
    TTestTurntable *Turntable = nullptr;
    TTestJunction *Junction = nullptr; // its routes do not wrap
};

// A click steps a turnout to its next route, the last route wrapping to the first, with one turnout
// sound; plain track, turntables and pieces without a route are left alone and silent.
TEST_F(TRunTurnoutsTest, AClickStepsATurnoutWithOneSound)
{
    struct Case {
        const char *Name;
        TRail *Piece;
        int32_t Before;
        int32_t After;
    };
    const Case cases[] = {
        {"two-way turnout on route 0", Turnout, 0, 1},
        {"two-way turnout on route 1 wraps", Turnout, 1, 0},
        {"a route that does not wrap is set back", Junction, 1, 0},
        {"junction on route 0", Junction, 0, 1},
        {"plain track", Straight, 0, 0},
        {"turntable", Turntable, 0, 0},
        {"no route", Junction, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TRail &p = *c.Piece;
        p.ActiveRoute = c.Before;
        Sound.Calls.clear();
        Run.ToggleTurnoutAt(p);
        EXPECT_EQ(p.ActiveRoute, c.After);
        const bool thrown = c.Before != c.After;
        EXPECT_EQ(Started(), thrown ? std::vector<QString>{QStringLiteral("turnout-1.wav")} : std::vector<QString>{});
    }
}

// Without sound the turnout is thrown all the same, silently.
TEST_F(TRunTurnoutsTest, WithoutSoundTurnoutsAreThrownSilently)
{
    Sound.Deactivate();
    Sound.Calls.clear();
    Run.ToggleTurnoutAt(*Turnout);
    EXPECT_EQ(Turnout->ActiveRoute, 1);
    EXPECT_TRUE(Started().empty());
}

// A clicked turnout, one set back to its first route and a turntable turned are changes of the plan: the
// plan's undo snapshot check passes and undo brings the old route back. The power need not be on.
TEST_F(TRunTurnoutsTest, ThrownPiecesAreChangesOfThePlan)
{
    // Undo puts copies in the plan: every case reaches its piece by its index.
    struct Case {
        const char *Name;
        bool Power;
        int32_t Index;
        int32_t Before;
    };
    const Case cases[] = {
        {"clicked turnout", true, Plan.IndexOfRail(Turnout), 0},
        {"set back to route 0", true, Plan.IndexOfRail(Junction), 1},
        {"turntable turned", true, Plan.IndexOfRail(Turntable), 0},
        {"turntable turned, power off", false, Plan.IndexOfRail(Turntable), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        if (Run.Powered() != c.Power)
            c.Power ? SwitchOn() : SwitchOff();
        const int32_t index = c.Index;
        ASSERT_GE(index, 0);
        TRail &piece = *Plan.GetRail(index);
        piece.ActiveRoute = c.Before;
        ASSERT_NO_THROW(Plan.PushUndo());
        if (IsTestTurntable(piece))
            Run.ThrowTurnout(piece, 1 - c.Before, true);
        else
            Run.ToggleTurnoutAt(piece);
        ASSERT_NE(Plan.ReadRail(index).ActiveRoute, c.Before);
        EXPECT_NO_THROW(Plan.PushUndo()) << "the thrown piece was reported to the plan";
        ASSERT_TRUE(Plan.Undo());
        EXPECT_EQ(Plan.ReadRail(index).ActiveRoute, c.Before);
    }
}

// A thrown piece's 3D arrows are brought up to date only in the 3D view with the power on; the turnout
// sound plays only when a person threw it.
TEST_F(TRunTurnoutsTest, ThrowingShowsTheNewRouteIn3DWithThePowerOn)
{
    struct Case {
        bool View3D;
        bool Power;
        bool WithSound;
        size_t Shown;
        size_t Sounds;
    };
    const Case cases[] = {
        {true, true, true, 1, 1},
        {true, true, false, 1, 0},
        {false, true, true, 0, 1},
        {true, false, true, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "3D " << c.View3D << ", power " << c.Power << ", sound " << c.WithSound);
        if (Run.Powered() != c.Power)
            c.Power ? SwitchOn() : SwitchOff();
        Run.View3D = c.View3D;
        Hooks.RoutesShown.clear();
        const size_t before = Effects().size();
        Run.ThrowTurnout(*Turnout, 1 - Turnout->ActiveRoute, c.WithSound);
        EXPECT_EQ(Hooks.RoutesShown.size(), c.Shown);
        EXPECT_EQ(Effects().size() - before, c.Sounds);
    }
}

/** A piece model in the scene: its holder and, inside it, one route arrow per tag. */
TSceneObject *AddModel(TSceneObject &root, TSceneTagObject *owner, const std::vector<int> &tags, bool nested = true)
{
    TSceneObject *model = root.AddNewChild<TSceneDummyCube>();
    model->TagObject = owner;
    TSceneObject *holder = nested ? model->AddNewChild<TSceneDummyCube>() : model;
    for (const int tag : tags) {
        TSceneObject *arrow = holder->AddNewChild<TSceneDummyCube>();
        arrow->Hint = HintRoute3D();
        arrow->Tag = tag;
        arrow->Visible = false;
    }
    return model;
}

/** Returns the visibility of every route arrow below the object, in tree order. */
std::vector<bool> Arrows(const TSceneObject &object)
{
    std::vector<bool> shown;
    for (const auto &child : object.Children()) {
        if (child->Hint == HintRoute3D())
            shown.push_back(child->Visible);
        const std::vector<bool> below = Arrows(*child);
        shown.insert(shown.end(), below.begin(), below.end());
    }
    return shown;
}

// Every model of the piece shows the arrows of its present route and those with a negative tag, and
// hides the others; models of other pieces and pieces without routes are left alone; at power-off every
// arrow of a piece disappears.
TEST_F(TRunTurnoutsTest, RouteArrowsFollowTheRoute)
{
    TSceneDummyCube root;
    TSceneObject *first = AddModel(root, Turnout, {0, 1, -1});
    TSceneObject *second = AddModel(root, Turnout, {1}, false);
    TScenePieceTag junctionTag;
    junctionTag.Piece = Junction;
    TSceneObject *junction = AddModel(root, &junctionTag, {0, 1});
    TScenePieceTag straightTag;
    straightTag.Piece = Straight;
    TSceneObject *straight = AddModel(root, &straightTag, {0});
    TSceneObject *untagged = AddModel(root, nullptr, {0});
    untagged->Children().front()->Children().front()->Visible = true;

    Turnout->SetRoute(1);
    TTrainRun::UpdateTurnoutArrows3D(*Turnout, root);
    EXPECT_EQ(Arrows(*first), std::vector<bool>({false, true, true}));
    EXPECT_EQ(Arrows(*second), std::vector<bool>({true}));
    EXPECT_EQ(Arrows(*junction), std::vector<bool>({false, false}));

    Turnout->SetRoute(0);
    TTrainRun::UpdateTurnoutArrows3D(*Turnout, root);
    EXPECT_EQ(Arrows(*first), std::vector<bool>({true, false, true}));
    EXPECT_EQ(Arrows(*second), std::vector<bool>({false}));

    TTrainRun::UpdateTurnoutArrows3D(*Straight, root);
    EXPECT_EQ(Arrows(*straight), std::vector<bool>({false}));
    Junction->ActiveRoute = -1;
    TTrainRun::UpdateTurnoutArrows3D(*Junction, root);
    EXPECT_EQ(Arrows(*junction), std::vector<bool>({false, false}));

    straight->Children().front()->Children().front()->Visible = true;
    TTrainRun::HideTurnoutArrows3D(root);
    for (TSceneObject *model : {first, second, junction, straight})
        for (const bool shown : Arrows(*model))
            EXPECT_FALSE(shown);
    EXPECT_EQ(Arrows(*untagged), std::vector<bool>({true})) << "not a piece's model";
}

/** Trains for halting: [locomotive, car, locomotive], [locomotive], [car]; locomotives 0 and 1 belong to
 *  the first train, 2 to the second. */
class TRunHaltTest : public TTrainRunTest {
protected:
    void SetUp() override
    {
        TTrainRunTest::SetUp();
        First = LayTrain(0, {{.MaxSpeed = 100}, {}, {.MaxSpeed = 80}});
        Second = LayTrain(100, {{.MaxSpeed = 100}});
        Cars = LayTrain(200, {{}});
        Stock.RebuildLocoList();
        SwitchOn();
        for (int32_t i = 0; i < 3; ++i)
            Sound.SetSourceVolume(i, 0.5f);
        Hooks.Driven = 2;
    }

    std::vector<QString> CrashSounds() const
    {
        std::vector<QString> crashes;
        for (const QString &name : Started())
            if (name.startsWith(QStringLiteral("crash-")))
                crashes.push_back(name);
        return crashes;
    }

    TTrain *First = nullptr;
    TTrain *Second = nullptr;
    TTrain *Cars = nullptr;
};

// A crash sets the crash image with a red caption on every button of the train; only the first records
// the crash, mutes its engine and plays the crash sound. Crashing it again shows the images again and
// records nothing; stopping it shows the standing image and keeps the crash.
TEST_F(TRunHaltTest, CrashAndStopImages)
{
    First->Direction = -1;
    First->TargetSpeed = 40;
    Run.HaltTrain(*First, 3);
    EXPECT_EQ(First->TargetSpeed, 0);
    EXPECT_EQ(Hooks.Images, std::vector<TButtonImage>({{0, 3, true}, {1, 3, true}}));
    EXPECT_TRUE(First->Crashed);
    EXPECT_EQ(First->CrashDirection, -1);
    EXPECT_EQ(std::vector<float>(Sound.Volumes.begin(), Sound.Volumes.begin() + 3), std::vector<float>({0, 0.5f, 0.5f}));
    EXPECT_EQ(CrashSounds(), std::vector<QString>({QStringLiteral("crash-1.wav")}));
    EXPECT_EQ(Hooks.StopClicks, 0) << "not the driven train";

    Hooks.Images.clear();
    First->Direction = 1;
    Run.HaltTrain(*First, 3);
    EXPECT_EQ(Hooks.Images, std::vector<TButtonImage>({{0, 3, true}, {1, 3, true}}));
    EXPECT_EQ(First->CrashDirection, -1);
    EXPECT_EQ(CrashSounds().size(), 1u);

    Hooks.Images.clear();
    Run.HaltTrain(*First, -1);
    EXPECT_EQ(Hooks.Images, std::vector<TButtonImage>({{0, 1, false}, {1, 1, false}}));
    EXPECT_TRUE(First->Crashed);
}

// Stopping or crashing the driven train releases the throttle through the stop button; other trains only
// lose their target speed.
TEST_F(TRunHaltTest, TheDrivenTrainsStopButtonIsClicked)
{
    Second->TargetSpeed = 30;
    Run.HaltTrain(*Second, -1);
    EXPECT_EQ(Hooks.StopClicks, 1);
    EXPECT_EQ(Second->TargetSpeed, 0);
    EXPECT_EQ(Hooks.Images, std::vector<TButtonImage>({{2, 1, false}}));
    Run.HaltTrain(*First, -1);
    Run.HaltTrain(*Cars, 3);
    EXPECT_EQ(Hooks.StopClicks, 1);
    Run.HaltTrain(*Second, 3);
    EXPECT_EQ(Hooks.StopClicks, 2);
    EXPECT_EQ(Run.GetDrivenTrain(), Second);
}

// Crash sounds alternate "crash-1.wav" and "crash-2.wav" over the program run, across power-off and
// power-on too; cars without a locomotive crash without images. Without sound a crash is still recorded.
TEST_F(TRunHaltTest, CrashSoundsAlternateAcrossPowerCycles)
{
    Run.HaltTrain(*Cars, 3);
    EXPECT_TRUE(Cars->Crashed);
    EXPECT_TRUE(Hooks.Images.empty());
    Run.HaltTrain(*Second, 3);
    SwitchOff();
    SwitchOn();
    EXPECT_FALSE(Cars->Crashed) << "power-on clears the crash of cars without a locomotive";
    Run.HaltTrain(*Cars, 3);
    EXPECT_EQ(CrashSounds(), std::vector<QString>({QStringLiteral("crash-1.wav"), QStringLiteral("crash-2.wav"),
                                                   QStringLiteral("crash-1.wav")}));
    Sound.Deactivate();
    Run.HaltTrain(*First, 3);
    EXPECT_TRUE(First->Crashed);
    EXPECT_EQ(CrashSounds().size(), 3u);
    EXPECT_EQ(Run.CrashSoundIndex, 1) << "the next heard crash is the second sound";
}

} // namespace RunTurnoutsTest
