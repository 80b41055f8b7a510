/** @file run_mode.cpp The train-running mode and its power. */
#include "foundation/run_mode.h"

#include <algorithm>

void TRunMode::Enter()
{
    if (Running)
        return;
    Running = true;
    Power = false;
    Notify();
}

void TRunMode::Leave()
{
    if (!Running)
        return;
    Running = false;
    Power = false;
    Notify();
}

void TRunMode::SetPower(bool on)
{
    if (!Running || Power == on)
        return;
    Power = on;
    Notify();
}

int32_t TRunMode::Listen(std::function<void()> listener) const
{
    const int32_t handle = NextHandle++;
    Listeners.push_back({handle, std::move(listener)});
    return handle;
}

void TRunMode::Forget(int32_t handle) const
{
    std::erase_if(Listeners, [handle](const TEntry &entry) { return entry.Handle == handle; });
}

void TRunMode::Notify() const
{
    // A listener may forget itself while it is called: call a copy of the list.
    const std::vector<TEntry> listeners = Listeners;
    for (const TEntry &entry : listeners)
        if (entry.Call)
            entry.Call();
}

TRunMode &ProgramRunMode()
{
    static TRunMode mode;
    return mode;
}
