#include "platform/clock.h"

#include <gtest/gtest.h>

using std::chrono::microseconds;

// Every test leaves the system clock in place, whatever it switched to.
class ClockTest : public ::testing::Test {
protected:
    void TearDown() override { ResetCurrentClock(); }
    TManualClock Manual;
};

TEST_F(ClockTest, ReadingsFollowTheCurrentClock)
{
    SetCurrentClock(&Manual);
    EXPECT_EQ(&CurrentClock(), &Manual);
    EXPECT_EQ(ClockTickCountMs(), 0);
    EXPECT_EQ(ClockCounter(), 0);

    Manual.Advance(microseconds(1999));
    EXPECT_EQ(ClockTickCountMs(), 1) << "milliseconds are truncated";
    EXPECT_EQ(ClockCounter(), 1999);

    Manual.AdvanceMs(5000000000LL); // beyond 32 bits of milliseconds
    EXPECT_EQ(ClockTickCountMs(), 5000000001LL);
    EXPECT_EQ(ClockCounter(), 5000000001999LL);
    EXPECT_EQ(ClockCounterFrequency, 1000000);

    Manual.Advance(microseconds(-10));
    EXPECT_EQ(ClockCounter(), 5000000001999LL) << "the clock never goes back";

    ResetCurrentClock();
    EXPECT_NE(dynamic_cast<TSystemClock *>(&CurrentClock()), nullptr);
    SetCurrentClock(&Manual);
    SetCurrentClock(nullptr);
    EXPECT_NE(dynamic_cast<TSystemClock *>(&CurrentClock()), nullptr) << "null means the system clock";
}

// A frame loop that waits for time to pass must end under the manual clock: the auto-step moves it.
TEST_F(ClockTest, AutoStepLetsWaitingLoopsEnd)
{
    SetCurrentClock(&Manual);
    Manual.SetAutoStep(microseconds(250));
    const std::int64_t start = ClockCounter(); // 0, then the clock moves to 250
    int readings = 0;
    while (ClockCounter() - start < 10 * ClockCounterFrequency / 1000) // wait for 10 ms
        ++readings;
    EXPECT_EQ(readings, 39); // readings at 250 … 9750 µs; the 40th reading sees 10000
    Manual.SetAutoStep(microseconds(0));
    EXPECT_EQ(ClockCounter(), ClockCounter());
}

TEST_F(ClockTest, SystemClockNeverGoesBack)
{
    TSystemClock system;
    microseconds previous = system.Now();
    for (int i = 0; i < 1000; ++i) {
        const microseconds next = system.Now();
        ASSERT_GE(next, previous);
        previous = next;
    }
}
