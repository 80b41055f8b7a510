#pragma once
/** @file narrow_long_double.h Long double arithmetic narrower than the type, for a test's scope: on x87
 *  the precision control is set to 53 bits, as a machine or an emulator without 64-bit extended
 *  precision computes. */
#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
#endif

namespace KavroTest {

/** Sets the x87 precision control to 53 bits while it lives, and gives the control word back after. */
class TNarrowLongDouble {
public:
    TNarrowLongDouble()
    {
#if defined(__x86_64__) || defined(__i386__)
        _FPU_GETCW(Saved);
        const fpu_control_t narrow = fpu_control_t((Saved & ~_FPU_EXTENDED) | _FPU_DOUBLE);
        _FPU_SETCW(narrow);
#endif
    }
    ~TNarrowLongDouble()
    {
#if defined(__x86_64__) || defined(__i386__)
        _FPU_SETCW(Saved);
#endif
    }
    TNarrowLongDouble(const TNarrowLongDouble &) = delete;
    TNarrowLongDouble &operator=(const TNarrowLongDouble &) = delete;

    /** Returns whether this machine lets a test narrow its long double arithmetic. */
    static constexpr bool Available()
    {
#if defined(__x86_64__) || defined(__i386__)
        return true;
#else
        return false;
#endif
    }

private:
#if defined(__x86_64__) || defined(__i386__)
    fpu_control_t Saved = 0;
#endif
};

} // namespace KavroTest
