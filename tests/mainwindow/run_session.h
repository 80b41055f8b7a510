#pragma once
/** @file run_session.h What window tests of the running trains share: the run's clock, which moves only
 *  while the frame loop waits (so a run takes the same frames on every machine and the test acts between
 *  frames), the throttle turned with the wheel as a user turns it, and where two coupled cars are drawn
 *  touching. */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include <QApplication>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include "mainwindow/ui/run_controller.h"
#include "tests/mainwindow/run_clock_fixture.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "simulation/ui/train_control_frame.h"

namespace CommandsTest {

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

/** The middle of the end of a car's drawn frame that faces a point: the two corners of the outline nearest
 *  the point, halved. Plan mm. */
inline TCoord FacingEnd(const TRailcar &car, const TCoord &towards)
{
    const auto nearer = [&](const TCoord &a, const TCoord &b) {
        return std::hypot(a.X - towards.X, a.Y - towards.Y) < std::hypot(b.X - towards.X, b.Y - towards.Y);
    };
    TCoords outline = TRollingStock::CarFrameOutline(car);
    if (outline.size() < 2) { // no frame drawn: the nearer end of the body
        const TCoord ends[] = {{car.Body->Joints[0].X, car.Body->Joints[0].Y}, {car.Body->Joints[1].X, car.Body->Joints[1].Y}};
        return nearer(ends[0], ends[1]) ? ends[0] : ends[1];
    }
    std::sort(outline.begin(), outline.end(), nearer);
    return TCoord{(outline[0].X + outline[1].X) / 2, (outline[0].Y + outline[1].Y) / 2};
}

/** Where two coupled cars are drawn touching: halfway between the facing ends of their frames. Plan mm. */
inline TCoord DrawnMeeting(const TRailcar &a, const TRailcar &b)
{
    const TCoord ea = FacingEnd(a, b.GetCentre()), eb = FacingEnd(b, a.GetCentre());
    return TCoord{(ea.X + eb.X) / 2, (ea.Y + eb.Y) / 2};
}

} // namespace CommandsTest
