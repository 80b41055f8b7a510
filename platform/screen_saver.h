#pragma once
/** @file screen_saver.h Holding the desktop's screen saver off while the trains run: the interface the run
 *  holds and lets go of, and the program's implementation, which asks the desktop session over D-Bus. */
#include <memory>

#include <QString>

/** Keeps the desktop's screen saver from starting. */
class TScreenSaverInhibitor {
public:
    virtual ~TScreenSaverInhibitor() = default;
    /** Asks the desktop to hold the screen saver off until UnInhibit. */
    virtual void Inhibit() = 0;
    /** Lets the screen saver start again. */
    virtual void UnInhibit() = 0;
};

/** Returns the session bus address the program's inhibitor talks to: DBUS_SESSION_BUS_ADDRESS, else the
 *  bus socket in XDG_RUNTIME_DIR when there is one; empty when the session has no bus. */
QString SessionBusAddress();

/**
 * Makes the program's inhibitor: the freedesktop ScreenSaver service (`Inhibit` and `UnInhibit` of
 * org.freedesktop.ScreenSaver) on the bus at `busAddress` (connected at the first Inhibit). Every call is
 * sent without waiting for its answer; an Inhibit answered after its UnInhibit is let go of at once. An
 * empty address, a bus that does not answer or a session without the service: nothing happens and
 * nothing is said. Destroying it lets go of a hold it still has.
 * @param applicationName and `reason` are what the desktop shows of the hold
 */
std::unique_ptr<TScreenSaverInhibitor> MakeScreenSaverInhibitor(const QString &busAddress,
                                                                const QString &applicationName,
                                                                const QString &reason);
