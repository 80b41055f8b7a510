#pragma once
/** @file run_session.h What window tests of the running trains share: the run's clock, which moves only
 *  when the test delivers the frame timer's tick (so a run takes the same frames on every machine and the
 *  test acts between frames), the throttle turned with the wheel as a user turns it, where two coupled cars are drawn
 *  touching, and a session on the shipped demo plan's trains. */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include "foundation/run_mode.h"
#include "mainwindow/ui/run_controller.h"
#include "platform/sound.h"
#include "simulation/train.h"
#include "simulation/train_running.h"
#include "tests/mainwindow/session_fixture.h"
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

/** Drags the frame's throttle knob up by `pixels`, as a user does with the mouse. */
inline void DragThrottleUp(TF_TrainCtrl &frame, int pixels)
{
    QWidget *knob = frame.P_Slider;
    const QPoint grip(knob->width() / 2, 4);
    QTest::mousePress(knob, Qt::LeftButton, Qt::NoModifier, grip);
    QMouseEvent move(QEvent::MouseMove, QPointF(grip - QPoint(0, pixels)), knob->mapToGlobal(QPointF(grip)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(knob, &move);
    QTest::mouseRelease(knob, Qt::LeftButton, Qt::NoModifier, grip - QPoint(0, pixels));
    QApplication::processEvents();
}

/** Clicks the power button on, lets `frames` frames run while `during` acts before each frame, and clicks
 *  it off again (earlier when `during` returns true). */
inline void PowerOnFor(TRunController &control, TTestRunClock &clock, int32_t frames,
                       const std::function<bool()> &during = {})
{
    TF_TrainCtrl &frame = control.MainFrame();
    const auto click = [](QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); };
    clock.AtWait = [&, frames](int32_t) {
        if (!frame.SB_Power->isChecked() || control.FramesRun == 0 || !ProgramRunMode().PowerOn())
            return;
        if (control.FramesRun >= frames || (during && during()))
            click(frame.SB_Power);
    };
    click(frame.SB_Power);
    clock.RunTicks();
    clock.AtWait = {};
    QApplication::processEvents();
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

/** A session in the train-running mode on the shipped demo plan, whose trains run on the test's clock. */
class TDemoPlanRunTest : public TRunModeSessionTest {
protected:
    /** The demo plan opened through File > Open and the mode entered; the run on the test's clock. */
    TForm_Main &StartOnTheDemoPlan()
    {
        TForm_Main &main = StartProgram(QSize(1600, 1000));
        Host.OpenNames.push_back(QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Samples/kavro_demo_h0.olph"));
        ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("Open1")));
        return EnterOnTheTestsClock(main);
    }
    /** Enters the mode on the plan `main` shows, with the run on the test's clock and without sound. */
    TForm_Main &EnterOnTheTestsClock(TForm_Main &main)
    {
        Main = &main;
        EnterTrainRunning(main);
        auto clock = std::make_unique<TTestRunClock>();
        Clock = clock.get();
        main.RunControl().ReplaceSoundAndClock(std::make_unique<TRecordingSoundManager>(), std::move(clock));
        return main;
    }
    TRollingStock &Stock() { return Main->TrainRunning().Stock; }
    TF_TrainCtrl &Frame() { return Main->RunControl().MainFrame(); }
    /** The locomotive button whose caption begins with the name; none when there is no such button. */
    QToolButton *ButtonOf(const QString &name)
    {
        for (QToolButton *b : Frame().Panel_Loco_Buttons->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
            if (b->text().startsWith(name))
                return b;
        return nullptr;
    }
    /** The first car of that name, none when there is no such car. */
    TRailcar *CarNamed(const QString &name)
    {
        for (int32_t t = 0; t < Stock().TrainCount(); ++t)
            for (int32_t c = 0; c < Stock().GetTrain(t)->CarCount(); ++c)
                if (Stock().GetTrain(t)->GetCar(c)->Name.startsWith(name))
                    return Stock().GetTrain(t)->GetCar(c);
        return nullptr;
    }
    static void Click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }

    TForm_Main *Main = nullptr;
    TTestRunClock *Clock = nullptr;
};

} // namespace CommandsTest
