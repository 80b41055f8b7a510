#pragma once
/** @file run_mode.h The train-running mode and its power: one object that the library model, the editor,
 *  the 3D viewer, the layers window and the commands read, and that entering and leaving the mode change
 *  in one place. Everyone who must follow a change listens to it. */
#include <cstdint>
#include <functional>
#include <vector>

/**
 * Whether the train-running mode is open and whether the train control's power is on. The power is on
 * only inside the mode: leaving the mode switches it off with the same change. Every change notifies each
 * listener once; a call that changes nothing notifies nobody.
 */
class TRunMode {
public:
    TRunMode() = default;
    TRunMode(const TRunMode &) = delete;
    TRunMode &operator=(const TRunMode &) = delete;

    /** Returns whether the train-running mode is open. */
    bool On() const { return Running; }
    /** Returns whether the train control's power is on (never outside the mode). */
    bool PowerOn() const { return Power; }

    /** Opens the mode (power off). */
    void Enter();
    /** Closes the mode; the power goes off with it. */
    void Leave();
    /** Switches the power; ignored outside the mode. */
    void SetPower(bool on);

    /** Calls `listener` after every change from now on (readers that hold the mode read-only listen too).
     *  @return the handle that Forget takes */
    int32_t Listen(std::function<void()> listener) const;
    /** Stops calling the listener with this handle; an unknown handle is ignored. */
    void Forget(int32_t handle) const;

private:
    struct TEntry {
        int32_t Handle = 0;
        std::function<void()> Call;
    };
    bool Running = false;
    bool Power = false;
    mutable int32_t NextHandle = 1;
    mutable std::vector<TEntry> Listeners;
    void Notify() const;
};

/** Returns the program's mode, which the main window hands to its parts. */
TRunMode &ProgramRunMode();
