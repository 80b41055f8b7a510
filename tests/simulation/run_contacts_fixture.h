#pragma once
/** @file run_contacts_fixture.h The train run on test track: pieces handed to a plan, trains laid on them
 *  from vehicles that reach as far as they are long, hooks that count what a frame shows, and a run at
 *  50 frames per second with gravity off. */
#include <memory>
#include <vector>

#include "layout/railway.h"
#include "platform/sound.h"
#include "simulation/train_run.h"
#include "tests/simulation/recording_run_hooks.h"
#include "tests/simulation/rolling_stock_fixture.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"

namespace StockTest {

/** Returns a test vehicle whose collision radius reaches 60 % of its length and couplers beyond its
 *  centre (prototype mm, as the library gives it). */
inline std::unique_ptr<TRailcar> RunCar(const TCarSpec &spec = {})
{
    std::unique_ptr<TRailcar> car = MakeCar(spec);
    car->Params.ReachRadius = 0.6 * car->TotalLength() * car->Params.Scale;
    return car;
}

/** A locomotive of 100 km/h, 100 mm long. */
inline TCarSpec Loco()
{
    return {.Length = 100, .MaxSpeed = 100, .Name = QStringLiteral("Loco")};
}

/** Returns a buffer stop piece 40 mm long at joint `joint` of `after`, its buffer 38 mm in. */
inline TStraightEndRail *BufferStopAt(TTrack &track, TRail *after, int32_t joint)
{
    TStraightEndRail *stop = track.BufferStopAfter(after, 40, joint);
    TRailAccessory buffer = OutlineRecord(QStringLiteral("<BUF>"), 16.5, 38);
    buffer.Points = TCoords{TCoord{-8.25, -38}, TCoord{16.5, 0}};
    stop->AddAccessoryGroup(buffer, false);
    return stop;
}

/** A collection on test track with a run over a plan that holds the track. */
class TContactRunTest : public TRollingStockTest {
protected:
    void SetUp() override
    {
        TRollingStockTest::SetUp();
        Settings.Gravity = false;
    }

    /** Lays a train of the cars (all of Orientation +1) with its first car's front `distance` mm along
     *  the piece, facing the piece's start, and adds it to the collection. Running forwards it goes
     *  towards the piece's start. */
    TTrain *Lay(TRail *piece, double distance, const std::vector<TCarSpec> &cars, float targetSpeed = 0)
    {
        auto train = std::make_unique<TTrain>(QString(), QString());
        for (const TCarSpec &spec : cars)
            train->AddCar(RunCar(spec), 1);
        Track.ClearMarks();
        EXPECT_TRUE(train->GetCar(0)->PlaceOnRail(piece, 0, distance, false));
        EXPECT_TRUE(train->Compute());
        train->TargetSpeed = targetSpeed;
        TTrain *raw = train.get();
        Stock.AddTrain(std::move(train));
        Stock.RebuildLocoList();
        return raw;
    }

    /** Hands the track to the plan and makes the run (once the trains are laid). */
    TTrainRun &Start()
    {
        Pieces.clear();
        for (std::unique_ptr<TRail> &piece : Track.Pieces)
            Pieces.push_back(piece.get());
        Plan.AppendRails(std::move(Track.Pieces));
        Track.Pieces.clear();
        Run = std::make_unique<TTrainRun>(Plan, Stock, Settings, Sound, Hooks);
        Run->FrameRate = 50;
        return *Run;
    }

    /** Runs frames until the condition holds, at most `limit`. @return the frames run */
    template <class F>
    int RunUntil(F condition, int limit)
    {
        int frames = 0;
        while (frames < limit && !condition()) {
            Run->RunFrame();
            ++frames;
        }
        return frames;
    }

    /** Returns a buffer stop at joint `joint` of `after` (BufferStopAt). */
    TStraightEndRail *BufferStop(TRail *after, int32_t joint) { return BufferStopAt(Track, after, joint); }

    /** The two straights of an oval. */
    struct TOval {
        TStraightRail *Bottom = nullptr; ///< from the origin along +X
        TStraightRail *Top = nullptr;
    };
    /** Lays a closed oval: a straight along +X from the origin, a half circle of two quarter curves, the
     *  straight back and the other half circle. */
    TOval Oval(double straight, double radius)
    {
        TOval oval;
        oval.Bottom = Track.Straight(J(0, 0, 0), straight);
        TCurvedRail *c1 = Track.CurveAfter(oval.Bottom, radius, 90, 0);
        TCurvedRail *c2 = Track.CurveAfter(c1, radius, 90, 0);
        oval.Top = Track.StraightAfter(c2, straight);
        TCurvedRail *c3 = Track.CurveAfter(oval.Top, radius, 90, 0);
        TCurvedRail *c4 = Track.CurveAfter(c3, radius, 90, 0);
        TTrack::Link(c4, 1, oval.Bottom);
        return oval;
    }

    /** Frees the trains, the run and the plan, for the next case of a table. */
    void Clear()
    {
        Stock.Clear();
        Track.Pieces.clear();
        Run.reset();
        Plan.Clear();
    }

    TRailway Plan;
    std::vector<TRail *> Pieces; ///< the track in the order it was laid, now owned by the plan
    TRecordingSoundManager Sound;
    TRecordingRunHooks Hooks;
    std::unique_ptr<TTrainRun> Run;
};

} // namespace StockTest
