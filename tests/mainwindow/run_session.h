#pragma once
/** @file run_session.h What window tests of the running trains share: the run's clock, which moves only
 *  while the frame loop waits (so a run takes the same frames on every machine and the test acts between
 *  frames), and the throttle turned with the wheel as a user turns it. */
#include <cstdint>
#include <functional>

#include <QApplication>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include "mainwindow/ui/run_controller.h"
#include "simulation/ui/train_control_frame.h"

namespace CommandsTest {

/** Each wait handles the window's events, lets the test act (the n-th wait of the run, the clock's time),
 *  and then moves the clock on by the time asked for. */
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

/** Turns the wheel over the frame's speed display, `steps` notches up (down when negative): each moves the
 *  throttle by 5. */
inline void WheelThrottle(TF_TrainCtrl &frame, int steps)
{
    QWidget *display = frame.P_Display;
    const QPointF local(display->width() / 2.0, display->height() / 2.0);
    for (int i = 0; i < std::abs(steps); ++i) {
        QWheelEvent wheel(local, display->mapToGlobal(local), QPoint(), QPoint(0, steps > 0 ? 120 : -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel); // passed on to the frame as the window system's is
        qApp->notify(display, &wheel);
    }
}

} // namespace CommandsTest
