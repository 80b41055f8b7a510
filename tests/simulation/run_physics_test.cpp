// The train step at 50 frames per second: the speed a train takes from its throttle, grades and curves,
// and what happens when it cannot go on. Grades lie on a straight whose far end is raised; the expected
// speeds follow from the grade's geometry.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "simulation/railcar.h"
#include "tests/simulation/shipped_stock_scene.h"
#include "tests/simulation/train_run_fixture.h"

namespace RunPhysicsTest {

using namespace TrainRunTest;

constexpr double GravityPerFrame = 9800.0 / 50; // mm/s gained per frame on a vertical drop
constexpr double CarResistance = 50.0 / 50 * 120 / 87; // rolling resistance per frame at scale 87

class TRunPhysicsTest : public TTrainRunTest {
protected:
    /** Lays a train of the cars (Orientation +1) with its first car's front `distance` mm along a straight
     *  of 2,000 mm that rises by `grade` along +X. Facing `uphill` its front points up the grade.
     *  The collection's locomotive list is rebuilt. */
    TTrain *LayOnGrade(double grade, const std::vector<TCarSpec> &cars, bool uphill = false, double distance = 1000)
    {
        TTrain *train = LayTrain(0, cars, distance, grade, uphill);
        Stock.RebuildLocoList();
        return train;
    }

    /** Returns the height of the lead car's front point. */
    static double FrontHeight(const TTrain &train) { return FrontPoint(*train.GetCar(train.LeadCar)).Z; }
    /** Returns where the lead car's front point stands along its track. */
    static double Where(const TTrain &train) { return train.GetCar(train.LeadCar)->Distance; }
};

/** Which way a train went in a step. */
enum class TWent { Stood, Downhill, Uphill };

TWent WentOf(double zBefore, double zAfter)
{
    if (std::fabs(zAfter - zBefore) < 1e-9)
        return TWent::Stood;
    return zAfter < zBefore ? TWent::Downhill : TWent::Uphill;
}

// With gravity off a train takes its target speed at once, on a grade too, and goes target / frame rate
// in a frame; cars without a locomotive go only with a target a coupling gave them.
TEST_F(TRunPhysicsTest, WithoutGravityTheSpeedIsTheTarget)
{
    struct Case {
        const char *Name;
        float MaxSpeed;
        float Target;
        double Grade;
    };
    const Case cases[] = {
        {"locomotive starts at once", 100, 15, 0},
        {"locomotive on a grade", 100, 25, 0.04},
        {"locomotive standing on a grade", 100, 0, 0.04},
        {"cars with a coupling's target", 0, 15, 0.04},
        {"cars without a target", 0, 0, 0.04},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Stock.Clear();
        TTrain &train = *LayOnGrade(c.Grade, {{.MaxSpeed = c.MaxSpeed}});
        train.TargetSpeed = c.Target;
        const double before = Where(train);
        ASSERT_TRUE(Step(0));
        EXPECT_EQ(train.Speed, c.Target);
        EXPECT_EQ(train.TargetSpeed, c.Target);
        EXPECT_NEAR(before - Where(train), c.Target / 50.0, 1e-6);
    }
}

// A locomotive holds its train on a grade while the pull of gravity stays below its holding term
// T = top speed / 2 × (wheelsets × 0.25 + 0.25), and rolls downhill once the pull exceeds it; driven,
// the holding term slows the climb and speeds the descent, and a train driven too slowly uphill stands
// instead of rolling back.
TEST_F(TRunPhysicsTest, LocomotivesHoldOnAGradeUntilThePullExceedsTheirHold)
{
    Settings.Gravity = true;
    const double grade = 0.03;
    const double sinA = std::sin(std::atan(grade));
    const double locoPull = sinA * GravityPerFrame * (4 * 0.125 + 0.075); // four wheelsets, one locomotive
    const double carPull = sinA * GravityPerFrame * 4 * 0.05;
    const float threshold = float(locoPull / 0.625); // the top speed whose T equals the pull
    struct Case {
        const char *Name;
        std::vector<TCarSpec> Cars;
        bool Uphill;
        float Target;
        double Speed; // expected |speed|
        TWent Went;
    };
    const auto loco = [](float maxSpeed) { return TCarSpec{.MaxSpeed = maxSpeed}; };
    const Case cases[] = {
        {"held just above the threshold", {loco(threshold * 1.02f)}, false, 0, 0, TWent::Stood},
        {"held facing uphill", {loco(threshold * 1.02f)}, true, 0, 0, TWent::Stood},
        {"rolls just below it", {loco(threshold * 0.98f)}, false, 0, locoPull + sinA * threshold * 0.98 * 0.625,
         TWent::Downhill},
        {"rolls back facing uphill", {loco(threshold * 0.98f)}, true, 0, locoPull + sinA * threshold * 0.98 * 0.625,
         TWent::Downhill},
        {"climbs slower", {loco(100)}, true, 20, 20 - locoPull - sinA * 62.5, TWent::Uphill},
        {"descends faster", {loco(100)}, false, 20, 20 + locoPull + sinA * 62.5, TWent::Downhill},
        {"a car adds its pull", {loco(100), {}}, false, 20, 20 + locoPull + carPull + sinA * 62.5, TWent::Downhill},
        {"too slow uphill stands", {loco(100)}, true, 2, 0, TWent::Stood},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Stock.Clear();
        TTrain &train = *LayOnGrade(grade, c.Cars, c.Uphill);
        train.TargetSpeed = c.Target;
        const double z = FrontHeight(train);
        ASSERT_TRUE(Step(0));
        EXPECT_NEAR(std::fabs(train.Speed), c.Speed, 1e-4);
        EXPECT_EQ(WentOf(z, FrontHeight(train)), c.Went);
        EXPECT_EQ(train.TargetSpeed, c.Target) << "a locomotive train's target follows only the throttle";
    }
}

// Cars without a locomotive and without brakes roll down grades; damping and rolling resistance slow
// them, and they stop below vehicles / 5 + 1 mm/s. Rolling back turns the direction, never the speed's
// sign, and the next frame starts from the rolling speed. With brakes they never move.
TEST_F(TRunPhysicsTest, FreeRollingCars)
{
    Settings.Gravity = true;
    const double grade = 0.03;
    const double pull = std::sin(std::atan(grade)) * GravityPerFrame;
    const auto next = [](double v) { return v / (0.7 / 50 + 1) - CarResistance; };
    struct Case {
        const char *Name;
        int Cars;
        double Grade;
        bool Uphill;
        float Start;
        bool Brakes;
        double Speed;
        int32_t Direction;
        TWent Went;
    };
    const Case cases[] = {
        {"damped and slowed", 1, 0, false, 30, false, next(30), 1, TWent::Stood},
        {"stops below 1.2 mm/s", 1, 0, false, 2.5f, false, 0, 1, TWent::Stood},
        {"five cars roll on at 2.07", 5, 0, false, 3.5f, false, next(3.5), 1, TWent::Stood},
        {"six cars stop at 2.07", 6, 0, false, 3.5f, false, 0, 1, TWent::Stood},
        {"rolls off downhill", 1, grade, false, 0, false, next(pull), 1, TWent::Downhill},
        {"rolls back: direction reversed", 1, grade, true, 0, false, next(pull), -1, TWent::Downhill},
        {"braked cars stand", 1, grade, false, 10, true, 0, 1, TWent::Stood},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Settings.NoCarBrakes = !c.Brakes;
        Stock.Clear();
        TTrain &train = *LayOnGrade(c.Grade, std::vector<TCarSpec>(size_t(c.Cars)), c.Uphill);
        train.TargetSpeed = c.Start;
        const double z = FrontHeight(train);
        const double where = Where(train);
        ASSERT_TRUE(Step(0));
        EXPECT_NEAR(train.Speed, c.Speed, 1e-4);
        EXPECT_GE(train.Speed, 0);
        EXPECT_EQ(train.Direction, c.Direction);
        EXPECT_EQ(train.TargetSpeed, c.Brakes ? c.Start : train.Speed);
        if (c.Grade != 0)
            EXPECT_EQ(WentOf(z, FrontHeight(train)), c.Went);
        else
            EXPECT_NEAR(where - Where(train), c.Speed / 50, 1e-6);
    }
}

// On a grade steep enough, cars let go at rest keep speeding up frame by frame and go downhill all the
// way; on the level, cars let go at speed come to a stand and stay there.
TEST_F(TRunPhysicsTest, FreeRollingOverManyFrames)
{
    Settings.Gravity = true;
    Settings.NoCarBrakes = true;
    TTrain &down = *LayOnGrade(0.03, {{}, {}});
    TTrain &level = *LayOnGrade(0, {{}, {}});
    level.TargetSpeed = 40;
    float lastDown = 0;
    for (int frame = 0; frame < 100; ++frame) {
        SCOPED_TRACE(frame);
        const double z = FrontHeight(down);
        ASSERT_TRUE(Step(0));
        ASSERT_TRUE(Step(1));
        EXPECT_GT(down.Speed, lastDown);
        EXPECT_LT(FrontHeight(down), z);
        lastDown = down.Speed;
    }
    EXPECT_EQ(level.Speed, 0);
    EXPECT_EQ(level.TargetSpeed, 0);
}

// Cars in curves slow a locomotive train by the turn of their bogies, (|front| + |rear|) / (locomotives
// × c) × wheelsets with c = 15 below four wheelsets and 55 from four; locomotives' own bogies do not
// count, trains without a locomotive feel nothing, and the speed never goes below 0.
TEST_F(TRunPhysicsTest, CurveFrictionSlowsLocomotiveTrainsDownToZero)
{
    Settings.FrictionInCurve = true;
    struct Case {
        const char *Name;
        int Locos;
        int CarWheelsets;
        float CarFront, CarRear;
        float LocoAngles;
        double Speed;
    };
    const Case cases[] = {
        {"four wheelsets", 1, 4, 3, -2, 0, 10 - 5.0 / 55 * 4},
        {"two wheelsets", 1, 2, 3, -2, 0, 10 - 5.0 / 15 * 2},
        {"three wheelsets", 1, 3, 3, -2, 0, 10 - 5.0 / 15 * 3},
        {"two locomotives share it", 2, 4, 3, -2, 0, 10 - 5.0 / 110 * 4},
        {"locomotives' bogies do not count", 1, 4, 0, 0, 10, 10},
        {"never below zero", 1, 2, 90, 90, 0, 0},
        {"no locomotive, no friction", 0, 4, 30, 30, 0, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Stock.Clear();
        std::vector<TCarSpec> cars(size_t(c.Locos), TCarSpec{.MaxSpeed = 100});
        cars.push_back({});
        TTrain &train = *LayOnGrade(0, cars);
        for (int32_t i = 0; i < train.CarCount(); ++i) {
            TRailcar &car = *train.GetCar(i);
            const bool loco = i < c.Locos;
            car.FrontBogieAngle = loco ? c.LocoAngles : c.CarFront;
            car.RearBogieAngle = loco ? -c.LocoAngles : c.CarRear;
        }
        train.GetCar(c.Locos)->Params.WheelsetCount = c.CarWheelsets;
        train.TargetSpeed = 10;
        ASSERT_TRUE(Step(0));
        EXPECT_NEAR(train.Speed, c.Speed, 1e-5);
    }
}

// The shipped goods train on its curve: its cars' bogies, turned by the curve, slow it; without the
// option it runs at its target.
TEST_F(TRunPhysicsTest, CurveFrictionOfTheShippedGoodsTrain)
{
    TShippedStockScene scene;
    TTrain &train = *scene.Trains.at(0);
    Stock.AddTrain(std::move(scene.Trains[0]));
    Stock.RebuildLocoList();
    ASSERT_EQ(train.LocoCount(), 1);
    float turned = 0;
    for (const std::unique_ptr<TRailcar> &car : train.Cars)
        if (car->Params.MaxSpeed == 0)
            turned += std::fabs(car->FrontBogieAngle) + std::fabs(car->RearBogieAngle);
    ASSERT_GT(turned, 0) << "the cars' bogies follow the curve";
    for (const bool friction : {false, true}) {
        SCOPED_TRACE(friction);
        Settings.FrictionInCurve = friction;
        train.TargetSpeed = 40;
        scene.Track.ClearMarks();
        TFrameValues values;
        ASSERT_TRUE(Run.TrainStep(0, 0, values));
        if (friction) {
            EXPECT_LT(train.Speed, 40);
            EXPECT_GT(train.Speed, 30);
        } else {
            EXPECT_EQ(train.Speed, 40);
        }
    }
}

// A train whose lead car meets the end of the track stays where it stood at the start of the frame. It
// stops, standing image on its locomotive buttons and the driven throttle released; with derailing at
// track ends it crashes instead: crash image, red caption, crash sound, crash direction recorded.
TEST_F(TRunPhysicsTest, ATrackEndStopsOrCrashesTheTrain)
{
    for (const bool derail : {false, true}) {
        SCOPED_TRACE(derail ? "derailing" : "stopping");
        Settings.DerailAtTrackEnd = derail;
        Stock.Clear();
        Hooks = {};
        Sound.Calls.clear();
        TTrain &train = *LayOnGrade(0, {{.MaxSpeed = 100}, {}}, false, 60);
        SwitchOn();
        Hooks.Driven = 0;
        train.TargetSpeed = 50 * 80; // 80 mm in one frame: past the end
        const double where = Where(train);
        EXPECT_FALSE(Step(0));
        EXPECT_DOUBLE_EQ(Where(train), where);
        EXPECT_EQ(train.GetCar(1)->Rail, train.GetCar(0)->Rail);
        EXPECT_EQ(train.TargetSpeed, 0);
        EXPECT_EQ(Hooks.StopClicks, 1);
        EXPECT_EQ(train.Crashed, derail);
        EXPECT_EQ(train.CrashDirection, derail ? 1 : 0);
        EXPECT_EQ(Hooks.Images, std::vector<TButtonImage>({{0, derail ? 3 : 1, derail}}));
        EXPECT_EQ(Started().size(), 1u + (derail ? 1u : 0u)) << "the engine, and a crash";
        if (derail) {
            EXPECT_EQ(Started().back(), QStringLiteral("crash-1.wav"));
        }
        SwitchOff();
    }
}

// A crashed train is stopped again in every frame while its direction is the crash's; turned round it
// moves off.
TEST_F(TRunPhysicsTest, ACrashedTrainMovesOnlyAwayFromItsCrash)
{
    TTrain &train = *LayOnGrade(0, {{.MaxSpeed = 100}});
    train.Crashed = true;
    train.CrashDirection = 1;
    for (int frame = 0; frame < 2; ++frame) {
        train.TargetSpeed = 30;
        const double where = Where(train);
        ASSERT_TRUE(Step(0));
        EXPECT_EQ(train.TargetSpeed, 0);
        EXPECT_EQ(train.Speed, 0);
        EXPECT_DOUBLE_EQ(Where(train), where);
    }
    EXPECT_EQ(Hooks.Images, std::vector<TButtonImage>({{0, 1, false}, {0, 1, false}}));
    train.SetDirection(-1);
    train.TargetSpeed = 30;
    const double where = Where(train);
    ASSERT_TRUE(Step(0));
    EXPECT_EQ(train.Speed, 30);
    EXPECT_NEAR(Where(train) - where, 30.0 / 50, 1e-6);
}

// The driven train's speed is shown when it changes, and its engines fall silent when the throttle is
// at 0; other trains show nothing. In 3D every moved train is followed.
TEST_F(TRunPhysicsTest, TheDrivenTrainShowsItsSpeedWhenItChanges)
{
    TTrain &driven = *LayOnGrade(0, {{.MaxSpeed = 100}});
    TTrain &other = *LayOnGrade(0, {{.MaxSpeed = 100}});
    SwitchOn();
    Hooks.Driven = 0;
    Sound.SetSourceVolume(0, 0.5f);
    Sound.SetSourceVolume(1, 0.5f);
    driven.TargetSpeed = other.TargetSpeed = 20;
    ASSERT_TRUE(Step(0));
    ASSERT_TRUE(Step(1));
    ASSERT_TRUE(Step(0));
    EXPECT_EQ(Hooks.ShownSpeeds, std::vector<float>({20}));
    EXPECT_EQ(Sound.Volumes, std::vector<float>({0.5f, 0.5f}));
    driven.TargetSpeed = other.TargetSpeed = 0;
    ASSERT_TRUE(Step(0));
    ASSERT_TRUE(Step(1));
    EXPECT_EQ(Hooks.ShownSpeeds, std::vector<float>({20, 0}));
    EXPECT_EQ(Sound.Volumes, std::vector<float>({0, 0.5f}));
    EXPECT_TRUE(Hooks.MovedIn3D.empty());
    Run.View3D = true;
    driven.TargetSpeed = 20;
    ASSERT_TRUE(Step(0));
    EXPECT_EQ(Hooks.MovedIn3D, std::vector<TTrain *>({&driven}));
}

} // namespace RunPhysicsTest
