#pragma once
/** @file run_clock_fixture.h A run clock of the test's own: the trains run frame by frame while the test
 *  acts between the frames, as a user acts while the loop handles the window's events. */
#include <algorithm>
#include <cstdint>
#include <functional>

#include <QApplication>

#include "mainwindow/ui/run_controller.h"

namespace CommandsTest {

/** A clock that moves only while the loop waits: each wait handles the window's events, lets the test act
 *  (the n-th wait of the run, the clock's time), and then moves the clock on by the time asked for. */
class TTestRunClock final : public TRunClock {
public:
    int64_t Now = 0; ///< nanoseconds
    int32_t Waits = 0;
    std::function<void(int32_t wait)> AtWait;

    int64_t Nanoseconds() const override { return Now; }
    int64_t Milliseconds() const override { return Now / 1000000; }
    void WaitProcessingEvents(int64_t nanoseconds) override
    {
        ++Waits;
        QApplication::processEvents();
        if (AtWait)
            AtWait(Waits);
        Now += std::max<int64_t>(nanoseconds, 0);
    }
    int64_t Ms() const { return Now / 1000000; }
};

} // namespace CommandsTest
