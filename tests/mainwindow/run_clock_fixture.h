#pragma once
/** @file run_clock_fixture.h A run clock of the test's own: the trains run frame by frame while the test
 *  acts between the frames, as a user acts while the program's event loop waits for the next frame. */
#include <algorithm>
#include <cstdint>
#include <functional>

#include <QApplication>

#include "mainwindow/ui/run_controller.h"

namespace CommandsTest {

/** A clock that moves only when the test delivers the frame timer's tick: each delivery handles the
 *  window's events, lets the test act (the n-th wait of the run, the clock's time), then moves the clock
 *  on by the wait the run asked for and runs the tick. */
class TTestRunClock final : public TRunClock {
public:
    int64_t Now = 0; ///< nanoseconds
    int32_t Waits = 0;
    std::function<void(int32_t wait)> AtWait;
    /** The tick the run asked for and the wait before it, nanoseconds; none while no frame is due. */
    std::function<void()> Pending;
    int64_t PendingWait = 0;

    /** Called at every reading of the clock (a frame's own work reads it): a test makes a frame fail. */
    std::function<void()> AtReading;

    int64_t Nanoseconds() const override
    {
        if (AtReading)
            AtReading();
        return Now;
    }
    int64_t Milliseconds() const override { return Now / 1000000; }
    void TickAfter(int64_t nanoseconds, std::function<void()> tick) override
    {
        Pending = std::move(tick);
        PendingWait = std::max<int64_t>(nanoseconds, 0);
    }
    void CancelTick() override { Pending = {}; }

    /** Delivers the tick asked for, as the event loop does once its time has come. Returns false when
     *  none was asked for. */
    bool DeliverTick()
    {
        if (!Pending)
            return false;
        ++Waits;
        QApplication::processEvents();
        if (AtWait)
            AtWait(Waits);
        if (!Pending) // the events or the test switched the power off
            return true;
        Now += PendingWait;
        const std::function<void()> tick = std::move(Pending);
        Pending = {};
        tick();
        return true;
    }
    /** Delivers ticks until the run asks for none (the power went off), at most `limit`. */
    void RunTicks(int32_t limit = 1000000)
    {
        for (int32_t i = 0; i < limit && DeliverTick(); ++i) {
        }
    }
    int64_t Ms() const { return Now / 1000000; }
};

} // namespace CommandsTest
