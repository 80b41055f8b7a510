/** @file clock.cpp The steady system clock, the hand-driven test clock and the current-clock switch. */
#include "platform/clock.h"

#include <atomic>

namespace ClockImpl {

TSystemClock SystemClock;
// Read from any thread; tests switch it only while no other thread runs.
std::atomic<TClock *> Current{&SystemClock};

} // namespace ClockImpl

std::chrono::microseconds TSystemClock::Now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

std::chrono::microseconds TManualClock::Now()
{
    const std::chrono::microseconds reading = Current;
    Advance(AutoStep);
    return reading;
}

void TManualClock::Advance(std::chrono::microseconds step)
{
    if (step.count() > 0)
        Current += step;
}

TClock &CurrentClock()
{
    return *ClockImpl::Current.load();
}

void SetCurrentClock(TClock *clock)
{
    ClockImpl::Current.store(clock ? clock : &ClockImpl::SystemClock);
}

void ResetCurrentClock()
{
    ClockImpl::Current.store(&ClockImpl::SystemClock);
}

std::int64_t ClockTickCountMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(CurrentClock().Now()).count();
}

std::int64_t ClockCounter()
{
    return CurrentClock().Now().count();
}
