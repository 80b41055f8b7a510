#pragma once
/** @file clock.h The program's steady clock, replaceable by tests: a millisecond tick count for run clocks
 *  and timers, and a microsecond counter for frame timing. */
#include <chrono>
#include <cstdint>

/** A monotonic clock; its zero point is arbitrary, so only differences between readings mean anything. */
class TClock {
public:
    virtual ~TClock() = default;
    /** Returns the time since the clock's zero point; never decreases. */
    virtual std::chrono::microseconds Now() = 0;
};

/** Reads std::chrono::steady_clock. */
class TSystemClock : public TClock {
public:
    std::chrono::microseconds Now() override;
};

/** A clock that moves only when told: tests set and advance it by hand. With an auto-step, every reading
 *  also moves it on by that step, so that code waiting in a loop for time to pass ends. */
class TManualClock : public TClock {
public:
    /** Returns the current reading, then moves on by the auto-step (zero unless set). */
    std::chrono::microseconds Now() override;
    /** Moves the clock on by the given time; a negative time is ignored, as the clock never goes back. */
    void Advance(std::chrono::microseconds step);
    /** Moves the clock on by whole milliseconds. */
    void AdvanceMs(std::int64_t milliseconds) { Advance(std::chrono::milliseconds(milliseconds)); }
    /** Sets the step every reading adds after it is taken; zero switches it off. */
    void SetAutoStep(std::chrono::microseconds step) { AutoStep = step; }

private:
    std::chrono::microseconds Current{0}; ///< the reading
    std::chrono::microseconds AutoStep{0}; ///< added after each reading
};

/** Counts per second of ClockCounter. */
inline constexpr std::int64_t ClockCounterFrequency = 1000000;

/** Returns the clock in use: the system clock unless a test has set another one. */
TClock &CurrentClock();

/** Makes the given clock the current one; the caller keeps ownership and keeps it alive until
 *  ResetCurrentClock. A null pointer means the system clock. */
void SetCurrentClock(TClock *clock);

/** Makes the system clock the current one again. */
void ResetCurrentClock();

/** Returns the current clock's tick count in milliseconds; take differences in 64 bits. */
std::int64_t ClockTickCountMs();

/** Returns the current clock's high-resolution counter: ClockCounterFrequency counts per second. */
std::int64_t ClockCounter();
