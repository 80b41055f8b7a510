// The train control frame as the driver uses it: the power button, the knob dragged with the mouse, the
// wheel, presses on the display, and what the readouts, bars, dial and clock then show, at two screen
// resolutions.
#include <cmath>
#include <memory>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "foundation/settings_rec.h"
#include "foundation/ui/window_texts.h"
#include "platform/font_substitution.h"
#include "platform/recording_canvas.h"
#include "simulation/ui/train_control_frame.h"
#include "tests/test_support.h"

namespace {

// Fixture for tests that drive one real frame with Qt mouse and wheel events and read the results
// from its widgets and public fields. Settings are shared by the whole program, so they are reset
// before and after each test. A test that needs an option other than the default sets it itself.
class TrainControlFrame : public ::testing::Test {
protected:
    void SetUp() override { ResetSettings(); }
    // The window goes first and takes the frame, its child, with it. Frame dangles from here on.
    // The settings are reset only when no widget is left that could read them.
    void TearDown() override
    {
        Host.reset();
        ResetSettings();
    }

    // A window holding the frame at a screen resolution, shown, the frame as tall as a right-hand panel.
    TF_TrainCtrl &Make(int ppi, bool withCrashedGlyph = true)
    {
        // A second call replaces the window and so deletes the earlier frame; a reference from an
        // earlier call must not be used afterwards. Tests that loop over resolutions rely on this
        // to start each case with a new frame at 0 % and power off.
        Host = std::make_unique<QWidget>();
        Host->setObjectName(QStringLiteral("Form_TrainHost"));
        Frame = new TF_TrainCtrl(QStringLiteral("F_TrainCtrl1"), withCrashedGlyph, Host.get(), ppi);
        Frame->resize(Frame->Scaled(129), Frame->Scaled(560));
        Host->resize(Frame->size());
        // Qt reports a child as visible only when its window is shown, so without this the
        // isVisible checks would fail for every control.
        Host->show();
        return *Frame;
    }

    // Toggles the power: the first click on a new frame switches it on, the next one off.
    void ClickPower() { QTest::mouseClick(Frame->SB_Power, Qt::LeftButton); }

    // Grabs the knob 8 design pixels below its top and moves the mouse by dy screen pixels in two steps,
    // then lets go. The knob has the mouse while the button is down, so every event goes to it, placed
    // where the knob is at that moment.
    void DragKnob(int dy)
    {
        QWidget *knob = Frame->P_Slider;
        const QPoint grab(Frame->Scaled(20), Frame->Scaled(8));
        // Mouse positions are given relative to the knob, which moves during the drag, so the
        // target is kept in panel coordinates and the knob's current position is taken off each
        // time. With the knob at 104 and dy −50, pressed.y is 112; after the first step the knob
        // is at 79, and the second move is sent at 112 − 50 − 79 = −17.
        const QPoint pressed = knob->pos() + grab; // in the throttle panel, which does not move
        QTest::mousePress(knob, Qt::LeftButton, {}, grab);
        // The loop reads knob->pos() again for each step, after the frame has handled the one
        // before. Two steps also mean two mouse moves, which the tests count as two ThrottleMoved
        // reports.
        for (const int step : {dy / 2, dy})
            QTest::mouseMove(knob, pressed + QPoint(0, step) - knob->pos());
        QTest::mouseRelease(knob, Qt::LeftButton, {}, pressed + QPoint(0, dy) - knob->pos());
    }

    // One wheel notch over the middle of a control of the frame, delivered as the window system delivers
    // it: a control that does not take the wheel passes it on to its parent.
    static void Wheel(QWidget *target, int delta)
    {
        const QPointF local(target->width() / 2.0, target->height() / 2.0);
        // An angle delta of 120 is one notch of a common wheel; the sign gives the direction.
        QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // A hand-built event counts as sent by the program. The mark makes it look like input from
        // the window system, and notify is called directly because QCoreApplication::sendEvent
        // would clear the mark again.
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(target, &event);
    }

    // Owns the window and, through Qt's parent and child link, the frame that Frame points to.
    std::unique_ptr<QWidget> Host;
    TF_TrainCtrl *Frame = nullptr;
};

// Checks the scaled layout against fixed pixel numbers, then the parts whose place follows from
// other controls, such as the car readout and the locomotive list below the control panel.
TEST_F(TrainControlFrame, DesignGeometryFollowsTheScreenResolution)
{
    struct Case {
        int ppi;
        // The second row follows from the first: 129 × 1.5 = 193.5 becomes 194, 93 × 1.5 = 139.5
        // becomes 140, and 81 × 1.5 = 121.5 becomes 122.
        int frameWidth, topHeight, controlTop, displayWidth, displayHeight, sliderLeft, stopTop, carsLeft;
    };
    // At 144 pixels per inch every design size is 1.5 times larger, halves rounded to even; the throttle
    // is centred in the control panel and the car symbol sits at half the panel's width less a quarter
    // of its own width.
    const Case cases[] = {{96, 129, 21, 81, 121, 93, 32, 272, 60},
                          {144, 194, 32, 122, 182, 140, 48, 408, 90}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ppi);
        TF_TrainCtrl &f = Make(c.ppi);
        EXPECT_EQ(f.width(), c.frameWidth);
        EXPECT_EQ(f.minimumWidth(), c.frameWidth);
        EXPECT_EQ(f.P_Top->height(), c.topHeight);
        EXPECT_EQ(f.P_Control->y(), c.controlTop);
        EXPECT_EQ(f.P_Display->size(), QSize(c.displayWidth, c.displayHeight));
        EXPECT_EQ(f.P_SliderCtrl->x(), c.sliderLeft);
        EXPECT_EQ(f.SB_Stop->y(), c.stopTop);
        EXPECT_EQ(f.Img_Cars_On->x(), c.carsLeft);
        EXPECT_EQ(f.Img_Cars_Off->x(), c.carsLeft);
        // The readout starts after the symbol's 18 design pixels and a gap of 4. Each part is
        // scaled by itself, because scaling a sum can round differently: 60 + 18 + 4 = 82 at 96
        // pixels per inch, 90 + 27 + 6 = 123 at 144.
        EXPECT_EQ(f.L_Cars_dntr_->x(), c.carsLeft + f.Scaled(18) + f.Scaled(4));
        // QRect::bottom() is the last row inside the rectangle, so the list begins one pixel
        // further down, and its height is whatever the frame has left.
        EXPECT_EQ(f.LocoScroller->y(), f.P_Control->geometry().bottom() + 1);
        EXPECT_EQ(f.LocoScroller->height(), f.height() - f.LocoScroller->y());
        EXPECT_EQ(f.Glyph(0).size(), QSize(f.Scaled(16), f.Scaled(16)));
    }
}

TEST_F(TrainControlFrame, DraggingTheKnobMovesTheThrottleBetweenItsEnds)
{
    struct Case {
        int dyDesign;    // mouse travel in design pixels, up negative
        int throttle;
        const char *readout;
    };
    // The knob starts at 0 %; one design pixel is one percent; it stops at both ends of the slot.
    const Case cases[] = {{-50, 50, "50 %"}, {-37, 37, "37 %"}, {-250, 100, "100 %"}, {+30, 0, "0 %"}};
    for (const int ppi : {96, 144}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << ppi << " ppi, travel " << c.dyDesign);
            TF_TrainCtrl &f = Make(ppi);
            ClickPower();
            // The spy is set up after the power click, so only reports from the drag are counted.
            QSignalSpy moved(&f, &TF_TrainCtrl::ThrottleMoved);
            // The travel is scaled like the layout: −37 design pixels are −56 screen pixels at 144
            // pixels per inch, which takes the knob from 156 to 100, the scaled place of 37 %.
            DragKnob(f.Scaled(c.dyDesign));
            EXPECT_EQ(f.GetThrottle(), c.throttle);
            EXPECT_EQ(f.L_Power_dntr_->text(), QString::fromLatin1(c.readout));
            // std::lrint rounds to the nearest whole pixel as the frame does. On the design base
            // of 116 pixels, 37 % is 42.92 and gives a bar of 43.
            EXPECT_EQ(f.Sh_Power->width(), std::lrint(c.throttle * f.Sh_PowerBase->width() / 100.0));
            EXPECT_EQ(f.Power, c.throttle);
            // The knob's top lies at 104 for 0 % and at 4 for 100 %, so more throttle means a
            // smaller y.
            EXPECT_EQ(f.P_Slider->y(), f.Scaled(104 - c.throttle));
            EXPECT_TRUE(f.ThrottleChanged);
            // Both moves are reported even when the value does not change, as in the case that
            // pulls down at 0 %. A report means that the knob was moved, not that the throttle has
            // a new value.
            EXPECT_EQ(moved.count(), 2) << "one report per mouse move";
            EXPECT_FALSE(f.Dragging);
            EXPECT_EQ(f.P_Slider->frameShadow(), QFrame::Raised);
        }
    }
}

// The same drag that gives 50 % with the power on must leave no trace here: no new value, no flag
// and no report to listeners.
TEST_F(TrainControlFrame, WithThePowerOffTheKnobStays)
{
    TF_TrainCtrl &f = Make(96);
    QSignalSpy moved(&f, &TF_TrainCtrl::ThrottleMoved);
    DragKnob(-50);
    EXPECT_EQ(f.GetThrottle(), 0);
    EXPECT_EQ(f.P_Slider->y(), 104);
    EXPECT_FALSE(f.ThrottleChanged);
    EXPECT_EQ(moved.count(), 0);
}

TEST_F(TrainControlFrame, SetThrottleLimitsTheValue)
{
    struct Case {
        int value, throttle, knobTop;
    };
    // Values outside 0 to 100 are cut to the nearer end. The knob's top is 104 less the limited
    // value, so 42 gives 62, and 150 gives 4 just as 100 would.
    const Case cases[] = {{150, 100, 4}, {-3, 0, 104}, {42, 42, 62}};
    TF_TrainCtrl &f = Make(144);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        // Cleared before each call so that the last check shows this call setting the flag. The
        // power is off all the time: unlike a drag, a direct call takes effect without it.
        f.ThrottleChanged = false;
        f.SetThrottle(c.value);
        EXPECT_EQ(f.GetThrottle(), c.throttle);
        EXPECT_EQ(f.L_Power_dntr_->text(), QString::number(c.throttle) + QStringLiteral(" %"));
        EXPECT_EQ(f.P_Slider->y(), f.Scaled(c.knobTop));
        EXPECT_TRUE(f.ThrottleChanged);
    }
}

TEST_F(TrainControlFrame, PowerButtonSwitchesTheLook)
{
    TF_TrainCtrl &f = Make(96);
    Settings.AutoResetTimer = true;
    // Puts 65.3 seconds on the clock, so that a clock at zero after power-on can only come from
    // the reset option.
    f.ShowRunTime(653);
    EXPECT_FALSE(f.SB_Fwd->isEnabled());
    ClickPower();
    ASSERT_TRUE(f.PowerDown());
    for (QToolButton *b : {f.SB_Fwd, f.SB_Bck, f.SB_Stop})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(f.Img_Locos_On->isVisible());
    EXPECT_TRUE(f.Img_Cars_On->isVisible());
    EXPECT_EQ(f.P_Slot->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(f.P_Slider->palette().color(QPalette::Window), QColor(0xD8, 0xD8, 0xD8));
    EXPECT_EQ(f.L_Speed->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(f.P_Timer_dntr_->text(), QStringLiteral("0:00:00.0")) << "the clock starts again from 0";

    // Once one direction is down, one always stays down.
    QTest::mouseClick(f.SB_Fwd, Qt::LeftButton);
    // The second click falls on a button that is already down. A plain checkable button would come
    // up again, which would leave no direction chosen.
    QTest::mouseClick(f.SB_Fwd, Qt::LeftButton);
    EXPECT_TRUE(f.SB_Fwd->isChecked());
    QTest::mouseClick(f.SB_Bck, Qt::LeftButton);
    EXPECT_TRUE(f.SB_Bck->isChecked());
    EXPECT_FALSE(f.SB_Fwd->isChecked());

    // Throttle, speed and bars get values other than zero first; otherwise the zeros expected
    // after power-off would also hold if nothing had been cleared.
    DragKnob(-40);
    f.ShowSpeed(20, 100, 87);
    ASSERT_EQ(f.GetThrottle(), 40);
    ClickPower();
    EXPECT_FALSE(f.PowerDown());
    EXPECT_EQ(f.GetThrottle(), 0) << "the knob goes back to 0 %";
    EXPECT_EQ(f.Speed, 0.0f);
    EXPECT_EQ(f.Power, 0);
    EXPECT_EQ(f.Sh_Speed->width(), 0);
    EXPECT_EQ(f.Sh_Power->width(), 0);
    for (QToolButton *b : {f.SB_Fwd, f.SB_Bck, f.SB_Stop})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(f.SB_Bck->isChecked());
    // The readouts go blank at power-off instead of showing zeros, so their text is compared with
    // the empty string.
    for (QLabel *readout : {f.L_Speed_dntr_, f.L_Power_dntr_, f.L_Locos_dntr_, f.L_Cars_dntr_})
        EXPECT_TRUE(readout->text().isEmpty()) << readout->objectName().toStdString();
    EXPECT_FALSE(f.Img_Locos_On->isVisible());
    EXPECT_EQ(f.P_Slot->palette().color(QPalette::Window), QColor(128, 128, 128));
    EXPECT_EQ(f.L_Speed->palette().color(QPalette::WindowText), QColor(128, 128, 128));

    // Without the reset option the clock keeps its time at power-on.
    Settings.AutoResetTimer = false;
    // The time is written while the power is off, so the next click is the only step that could
    // change it.
    f.ShowRunTime(653);
    ClickPower();
    EXPECT_EQ(f.P_Timer_dntr_->text(), QStringLiteral("0:01:05.3"));
}

// With a handler set, a click still moves the button but leaves the rest of the look alone, so the
// stop button stays disabled until somebody else shows the power state.
TEST_F(TrainControlFrame, AnAttachedHostRunsThePowerClickItself)
{
    TF_TrainCtrl &f = Make(96);
    int calls = 0;
    f.SetPowerClickHandler([&] { ++calls; });
    ClickPower();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(f.PowerDown());
    EXPECT_FALSE(f.SB_Stop->isEnabled()) << "the host shows the power state when its run starts";
    // An empty handler gives the click back to the frame. It also drops the reference to the local
    // counter, since the frame lives on until TearDown. The button is still down, so the first
    // click below switches off and the second switches on again.
    f.SetPowerClickHandler({});
    ClickPower();
    ClickPower();
    EXPECT_TRUE(f.SB_Stop->isEnabled());
}

// One display has two looks, and a press on any of three places toggles them: a readout, the
// dial's paint box or the panel itself. The loop uses each place once.
TEST_F(TrainControlFrame, PressingTheDisplayTogglesDialAndBars)
{
    for (const int ppi : {96, 144}) {
        SCOPED_TRACE(ppi);
        TF_TrainCtrl &f = Make(ppi);
        ClickPower();
        f.SetThrottle(30);
        ASSERT_EQ(f.Sh_Power->width(), std::lrint(30 * f.Sh_PowerBase->width() / 100.0));
        const int barsTop = f.L_Speed_dntr_->y();
        EXPECT_EQ(barsTop, f.Scaled(12));

        QTest::mouseClick(f.L_Speed_dntr_, Qt::LeftButton);
        EXPECT_TRUE(f.DialMode);
        EXPECT_TRUE(f.PaintBox->isVisible());
        for (QWidget *w : std::initializer_list<QWidget *>{f.L_Power_dntr_, f.L_Speed, f.L_Power, f.L_Trainset,
                                                           f.Sh_Speed, f.Sh_Power, f.Sh_SpeedBase, f.Sh_PowerBase})
            EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        for (QWidget *w : std::initializer_list<QWidget *>{f.L_Speed_dntr_, f.L_Locos_dntr_, f.L_Cars_dntr_,
                                                           f.Img_Locos_On, f.Img_Cars_On})
            EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        // In dial mode the speed readout moves down into the dial: 93 / 3.75 = 24.8 gives 25 at 96
        // pixels per inch, and 140 / 3.75 = 37.3 gives 37 at 144.
        EXPECT_EQ(f.L_Speed_dntr_->y(), std::lrint(f.P_Display->height() / 3.75));
        EXPECT_EQ(f.Sh_Power->width(), 0) << "the first switch empties the bars";

        // The paint box is visible now and takes the press itself, so the way back to the bars has
        // to work from there too.
        QTest::mouseClick(f.PaintBox, Qt::LeftButton);
        EXPECT_FALSE(f.DialMode);
        EXPECT_FALSE(f.PaintBox->isVisible());
        EXPECT_TRUE(f.Sh_SpeedBase->isVisible());
        EXPECT_EQ(f.L_Speed_dntr_->y(), barsTop);

        QTest::mouseClick(f.P_Display, Qt::LeftButton);
        EXPECT_TRUE(f.DialMode);
    }
}

TEST_F(TrainControlFrame, ShowSpeedWritesReadoutAndBar)
{
    struct Case {
        float speed, maxSpeed, scale;
        bool mm, realScale;
        const char *text;
        int bar; // at the design width 116 of the bar's base
    };
    // Real-scale speeds are the model speed times the scale, shown as whole km/h or mph; model
    // speeds have one decimal in mm/s and two in in/s. For 100 mm/s at 1:87 that is 8.7 m/s, or
    // 31.32 km/h. The bar is speed / maximum × 116 whatever the unit: 100 / 200 gives 58.
    const Case cases[] = {
        {0.5f, 100, 87, true, true, "0 km/h", 1},       // 0.157 km/h; 0.58 pixels
        {0.5f, 100, 87, false, true, "0 mph", 1},
        {0.5f, 100, 87, true, false, "0.5 mm/s", 1},
        {0.5f, 100, 87, false, false, "0.02 in/s", 1},  // 0.5 / 25.4
        {100, 200, 87, true, true, "31 km/h", 58},      // 31.32 km/h
        {1000, 2000, 87, false, true, "195 mph", 58},   // 313.2 km/h
        {254, 1000, 87, false, false, "10.00 in/s", 29}, // 29.46 pixels
        {1, 8, 87, true, false, "1.0 mm/s", 14},        // 14.5 pixels: halves go to the even neighbour
        {300, 200, 87, true, false, "300.0 mm/s", 174}, // above the maximum the bar runs past its base
        {50, 0, 87, true, false, "50.0 mm/s", 0},       // no maximum: no bar
        {0, 100, 87, true, false, "0.0 mm/s", 0},
    };
    TF_TrainCtrl &f = Make(96);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Settings.UnitsMm = c.mm;
        Settings.ShowSpeedInRealScale = c.realScale;
        // The factor must be set together with the unit option, since the inch readout divides by
        // it: 254 / 25.4 = 10.00. The bar does not depend on it.
        f.UnitFactor = c.mm ? 1.0f : 25.4f;
        f.ShowSpeed(c.speed, c.maxSpeed, c.scale);
        EXPECT_EQ(f.L_Speed_dntr_->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(f.Sh_Speed->width(), c.bar);
        EXPECT_EQ(f.Speed, c.speed);
        EXPECT_EQ(f.MaxSpeed, c.maxSpeed);
        EXPECT_EQ(f.Scale, c.scale);
    }
}

TEST_F(TrainControlFrame, WheelMovesTheThrottleOverTheDisplayOnly)
{
    TF_TrainCtrl &f = Make(96);
    auto *button = f.AddLocoButton();
    button->setObjectName(QStringLiteral("LocoA"));
    // The width of 10 is only a start; FitLocoButtons stretches the button over the panel, so the
    // wheel event later lands on a button of real size.
    button->setGeometry(0, 0, 10, 40);
    button->show();
    f.FitLocoButtons();
    QSignalSpy moved(&f, &TF_TrainCtrl::ThrottleMoved);

    Wheel(f.L_Speed_dntr_, 120);
    EXPECT_EQ(f.GetThrottle(), 0) << "power off";
    ClickPower();
    // One notch is 5 %. The first goes to the readout, which lies on the display, and the second
    // to the display itself; together they give 10 %.
    Wheel(f.L_Speed_dntr_, 120);
    Wheel(f.P_Display, 120);
    EXPECT_EQ(f.GetThrottle(), 10);
    EXPECT_EQ(f.L_Power_dntr_->text(), QStringLiteral("10 %"));
    Wheel(f.P_Display, -120);
    EXPECT_EQ(f.GetThrottle(), 5);
    // Two notches up and one down are reported. The one turned with the power off is not, and the
    // two ignored notches further down leave the count at 3.
    EXPECT_EQ(moved.count(), 3);

    Wheel(button, 120);
    EXPECT_EQ(f.GetThrottle(), 5) << "over a locomotive button";

    Settings.MouseWheelAsThrottle = false;
    Wheel(f.P_Display, 120);
    EXPECT_EQ(f.GetThrottle(), 5) << "wheel option off";
    EXPECT_EQ(moved.count(), 3);

    Settings.MouseWheelAsThrottle = true;
    // From 5 %, 19 notches reach 100 %. The other 6 must not push the value past the end.
    for (int i = 0; i < 25; ++i)
        Wheel(f.P_Display, 120);
    EXPECT_EQ(f.GetThrottle(), 100);
}

TEST_F(TrainControlFrame, RunClockText)
{
    struct Case {
        int64_t tenths;
        const char *text;
    };
    // An hour is 36000 tenths. 35999 is the last value before the hour digit changes, and 360000 ×
    // 12 + 7 is 120 hours and 0.7 seconds, which shows that the hours neither wrap at a day nor
    // stop at two digits.
    const Case cases[] = {{36005, "1:00:00.5"}, {0, "0:00:00.0"}, {653, "0:01:05.3"}, {35999, "0:59:59.9"},
                          {360000 * 12 + 7, "120:00:00.7"}};
    TF_TrainCtrl &f = Make(96);
    for (const Case &c : cases) {
        f.ShowRunTime(c.tenths);
        EXPECT_EQ(f.P_Timer_dntr_->text(), QString::fromLatin1(c.text)) << c.tenths;
    }
    QSignalSpy reset(&f, &TF_TrainCtrl::RunClockDoubleClicked);
    QTest::mouseDClick(f.P_Timer_dntr_, Qt::LeftButton);
    EXPECT_EQ(reset.count(), 1);
}

TEST_F(TrainControlFrame, HidingTheClockTwiceAndShowingItOnceRestoresTheRow)
{
    struct Case {
        int ppi, full, compact;
    };
    // Compact: full − clock height − power button top + 1 (60 − 25 − 4 + 1 at design size).
    const Case cases[] = {{96, 60, 32}, {144, 90, 47}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ppi);
        TF_TrainCtrl &f = Make(c.ppi);
        const int controlTop = f.P_Control->y();
        // The argument reads the other way round from the method's name: false hides the clock and
        // shrinks the row, true brings the full row back. The second call must not save the
        // already reduced height, or the row would come back at 32 instead of 60.
        f.SetTimerCompact(false);
        f.SetTimerCompact(false);
        EXPECT_EQ(f.P_PwrTmr->height(), c.compact);
        // The panels below move by exactly the height lost: 60 − 32 = 28 pixels at 96 pixels per
        // inch, 90 − 47 = 43 at 144.
        EXPECT_EQ(f.P_Control->y(), controlTop - (c.full - c.compact)) << "the panels below move up";
        f.SetTimerCompact(true);
        EXPECT_EQ(f.P_PwrTmr->height(), c.full);
        // Zero means that no height is waiting to be restored, so a later hide can save the full
        // height afresh.
        EXPECT_EQ(f.SavedPanelHeight, 0);
        EXPECT_EQ(f.P_Control->y(), controlTop);
    }
}

TEST_F(TrainControlFrame, LocoButtonsTakeTheControlPanelsWidth)
{
    TF_TrainCtrl &f = Make(144);
    for (int i = 0; i < 3; ++i) {
        auto *button = f.AddLocoButton();
        // Only the place and height given here last; the width is replaced by FitLocoButtons.
        // Three buttons of 40 end at 120, which becomes the panel's height.
        button->setGeometry(0, i * 40, 10, 40);
    }
    f.FitLocoButtons();
    for (QToolButton *b : f.Panel_Loco_Buttons->findChildren<QToolButton *>())
        EXPECT_EQ(b->width(), f.P_Control->width());
    EXPECT_EQ(f.Panel_Loco_Buttons->height(), 120);
}

TEST_F(TrainControlFrame, GlyphListsAndSymbolsAreDistinctPictures)
{
    for (const bool mainWindow : {true, false}) {
        TF_TrainCtrl &f = Make(96, mainWindow);
        // The constructor's flag adds a fourth picture, so code that uses index 3 needs a frame
        // made with it.
        ASSERT_EQ(f.GlyphCount(), mainWindow ? 4 : 3);
        for (int i = 0; i < f.GlyphCount(); ++i) {
            const QImage a = f.Glyph(i).toImage();
            EXPECT_EQ(a.size(), QSize(16, 16));
            for (int j = i + 1; j < f.GlyphCount(); ++j)
                EXPECT_NE(a, f.Glyph(j).toImage()) << i << " and " << j;
        }
        // An index just past the end gives a null pixmap instead of failing.
        EXPECT_TRUE(f.Glyph(f.GlyphCount()).isNull());
    }
}

TEST_F(TrainControlFrame, TranslationKeepsCodeWrittenTexts)
{
    TF_TrainCtrl &f = Make(96);
    // Each line names its target by object names from the window down, which is why Make names the
    // host. The last two lines aim at controls whose text the code writes, and these must keep it.
    ApplyTextLines({QStringLiteral("Form_TrainHost.F_TrainCtrl1.SB_Power.Caption=Strom"),
                    QStringLiteral("Form_TrainHost.F_TrainCtrl1.L_Trainset.Caption=Zug"),
                    QStringLiteral("Form_TrainHost.F_TrainCtrl1.L_Speed_dntr_.Caption=X"),
                    QStringLiteral("Form_TrainHost.F_TrainCtrl1.P_Timer_dntr_.Caption=Y")});
    EXPECT_EQ(f.SB_Power->text(), QStringLiteral("Strom"));
    EXPECT_EQ(f.L_Trainset->text(), QStringLiteral("Zug"));
    EXPECT_EQ(f.L_Speed_dntr_->text(), QStringLiteral("Speed"));
    EXPECT_EQ(f.P_Timer_dntr_->text(), QStringLiteral("0:00:00"));
}

TEST_F(TrainControlFrame, FontsFollowTheMainWindowsFont)
{
    TF_TrainCtrl &f = Make(144);
    f.SetFonts(QStringLiteral("Tahoma"));
    // Expected names go through the same substitution as the frame's fonts, so the result does not
    // depend on which fonts the machine has.
    for (QWidget *w : std::initializer_list<QWidget *>{f.P_Top, f.SB_Power, f.SB_Fwd, f.SB_Bck, f.L_Speed,
                                                       f.L_Power, f.L_Trainset})
        EXPECT_EQ(w->font().family(), SubstituteFontFamily(QStringLiteral("Tahoma"))) << w->objectName().toStdString();
    EXPECT_EQ(f.SB_Stop->font().family(), SubstituteFontFamily(QStringLiteral("Arial")));

    // With this font the title panel follows, while the direction buttons and the labels change to
    // Arial. The second call also shows that fonts can be set again on a frame in use.
    f.SetFonts(QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(f.P_Top->font().family(), SubstituteFontFamily(QStringLiteral("MS Sans Serif")));
    EXPECT_EQ(f.SB_Fwd->font().family(), SubstituteFontFamily(QStringLiteral("Arial")));
    EXPECT_EQ(f.L_Power->font().family(), SubstituteFontFamily(QStringLiteral("Arial")))
        << "above 96 pixels per inch without the semibold face";
}

// The dial of a 119 × 91 paint box: centre (59, 46), radius 44.
class TrainControlDial : public ::testing::Test {
protected:
    // Picks the strokes of one pen in drawing order: lime, 1 wide, is the scale, and yellow, 3
    // wide, is the power arc. The tests read an arc's start and end from the first and last entry,
    // so the order must be kept.
    static std::vector<TCanvasCall> Lines(const TRecordingCanvas &canvas, TColor colour, int width)
    {
        std::vector<TCanvasCall> out;
        for (const TCanvasCall &call : canvas.CallsOf(TCanvasPrimitive::Line))
            if (call.Pen.Color == colour && call.Pen.Width == width)
                out.push_back(call);
        return out;
    }
    // Distance from the dial's centre, which tells rim, ticks and needle apart without depending
    // on their angle.
    static double Radius(TPoint p) { return std::hypot(p.X - 59, p.Y - 46); }
};

TEST_F(TrainControlDial, ScaleRunsClockwiseFromLowerLeftToLowerRight)
{
    TRecordingCanvas canvas(119, 91);
    PaintTrainControlDial(canvas, 119, 91, {0, 0, 0, true});
    const std::vector<TCanvasCall> lime = Lines(canvas, clLime, 1);
    ASSERT_FALSE(lime.empty());
    EXPECT_EQ(lime.front().Points[0], (TPoint{21, 68})) << "0 % at the lower left";
    int ticks = 0;
    bool passesTop = false;
    TPoint arcEnd{};
    for (const TCanvasCall &line : lime) {
        // Arc and ticks share one pen, so they are told apart by where a stroke ends: a tick runs
        // inward to radius 39, while arc pieces end on the rim at 44.
        if (std::abs(Radius(line.Points[1]) - 39) < 1) {
            ++ticks;
            continue;
        }
        // The rim's highest point is y = 46 − 44 = 2. Two pixels either way are allowed in x,
        // since a piece of the arc need not end exactly above the centre.
        passesTop = passesTop || (line.Points[1].Y == 2 && std::abs(line.Points[1].X - 59) <= 2);
        // Only strokes before the first tick count, so this relies on the arc being drawn before
        // the ticks. The 11 ticks are one for each 10 % from 0 to 100.
        if (ticks == 0)
            arcEnd = line.Points[1];
    }
    EXPECT_EQ(arcEnd, (TPoint{97, 68})) << "100 % at the lower right";
    EXPECT_EQ(ticks, 11);
    EXPECT_TRUE(passesTop) << "50 % at the top";
    EXPECT_TRUE(Lines(canvas, clYellow, 3).empty()) << "no power, no power arc";
}

TEST_F(TrainControlDial, PowerArcNeedleAndHub)
{
    struct Case {
        TDialValues values;
        TPoint powerEnd;    // last point of the power arc; {0, 0} without one
        int tipSideX;       // sign of the needle tip's x from the centre
        int tipSideY;       // sign of its y (down positive)
        bool silverHub;
    };
    // The scale sweeps 240 degrees clockwise from lower left to lower right. Half the maximum
    // turns the needle by 120 degrees, straight up; 125 of 100 turns it by 300 degrees, past the
    // end of the scale and straight down.
    const Case cases[] = {
        {{0, 0, 50, true}, {59, 2}, -1, +1, true},   // standing: the needle rests at 0 %
        {{10, 0, 0, true}, {0, 0}, -1, +1, true},    // no maximum: at rest whatever the speed
        {{50, 100, 100, true}, {97, 68}, 0, -1, true}, // half the maximum: straight up
        {{125, 100, 0, false}, {0, 0}, 0, +1, false}, // past the maximum the needle goes on round
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.values.Speed << " of " << c.values.MaxSpeed << ", power "
                                        << c.values.Power);
        TRecordingCanvas canvas(119, 91);
        PaintTrainControlDial(canvas, 119, 91, c.values);
        const std::vector<TCanvasCall> power = Lines(canvas, clYellow, 3);
        if (c.powerEnd == TPoint{0, 0}) {
            EXPECT_TRUE(power.empty());
        } else {
            ASSERT_FALSE(power.empty());
            EXPECT_EQ(power.front().Points[0], (TPoint{21, 68}));
            EXPECT_EQ(power.back().Points[1], c.powerEnd);
        }
        const std::vector<TCanvasCall> needle = canvas.CallsOf(TCanvasPrimitive::Polygon);
        // The needle is the only polygon in the picture, and its first point is the tip. The size
        // is asserted because the next line indexes the list.
        ASSERT_EQ(needle.size(), 1u);
        const TPoint tip = needle[0].Points[0];
        EXPECT_NEAR(Radius(tip), 37, 1);
        // Offsets of up to 2 pixels count as zero, so that rounding cannot make an upright needle
        // seem to lean.
        const auto side = [](int d) { return d > 2 ? 1 : d < -2 ? -1 : 0; };
        EXPECT_EQ(side(tip.X - 59), c.tipSideX);
        EXPECT_EQ(side(tip.Y - 46), c.tipSideY);
        EXPECT_EQ(needle[0].Brush.Color(), c.values.PowerOn ? clLime : clGray);
        EXPECT_EQ(canvas.Pixel(59, 46), clBlack);
        EXPECT_EQ(canvas.Pixel(60, 46), clBlack);
        EXPECT_EQ(canvas.Pixel(60, 47) == clSilver, c.silverHub);
    }
}

// Pictures of the frame to look at: bars and dial with the power on, and the power-off look.
TEST_F(TrainControlFrame, RendersPicturesOfBothDisplays)
{
    Settings.UnitsMm = true;
    TF_TrainCtrl &f = Make(96);
    for (const QString &name : {QStringLiteral("Class 218"), QStringLiteral("Class 218 (2)"), QStringLiteral("V 100")}) {
        auto *button = f.AddLocoButton();
        button->setText(name);
        // The new button is already among the panel's children. With the buttons as its only
        // children, the first takes glyph 0 at y = 0 and the third glyph 2 at y = 80.
        button->setIcon(f.Glyph(f.Panel_Loco_Buttons->children().size() - 1));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setGeometry(0, 40 * (int(f.Panel_Loco_Buttons->children().size()) - 1), 10, 40);
        button->show();
    }
    f.FitLocoButtons();
    const QString folder = KavroTest::OutputDir(QStringLiteral("simulation"));
    // On and off again, so the picture shows the look that switching off leaves, not that of a
    // frame never switched on.
    ClickPower();
    ClickPower();
    ASSERT_TRUE(f.grab().save(folder + QStringLiteral("/train-control-off.png")));

    ClickPower();
    QTest::mouseClick(f.SB_Fwd, Qt::LeftButton);
    DragKnob(-60);
    f.ShowSpeed(180, 300, 87);
    f.ShowRunTime(36005);
    // No train is attached here, so the two counts are written by hand.
    f.L_Locos_dntr_->setText(QStringLiteral("1"));
    f.L_Cars_dntr_->setText(QStringLiteral("5"));
    const QImage bars = f.grab().toImage();
    ASSERT_TRUE(bars.save(folder + QStringLiteral("/train-control-bars.png")));
    // The lime speed bar: 180 of 300 fills 70 of the base's 116 pixels.
    const QPoint barStart = f.Sh_SpeedBase->mapTo(&f, QPoint(1, 1));
    EXPECT_EQ(bars.pixelColor(barStart), QColor(0, 255, 0));
    // The bar is 180 / 300 × 116 = 69.6, so 70 pixels wide. An offset of 72 lies past its end and
    // meets the grey base.
    EXPECT_EQ(bars.pixelColor(barStart + QPoint(72, 0)), QColor(128, 128, 128));

    QTest::mouseClick(f.P_Display, Qt::LeftButton);
    const QImage dial = f.grab().toImage();
    ASSERT_TRUE(dial.save(folder + QStringLiteral("/train-control-dial.png")));
    const QPoint hub = f.PaintBox->mapTo(&f, QPoint(60, 47)); // centre (59, 46) of the 119 × 91 box
    EXPECT_EQ(dial.pixelColor(hub), QColor(192, 192, 192)) << "the hub's silver corner with the power on";

    // The same at 144 pixels per inch: everything half as large again.
    TF_TrainCtrl &large = Make(144);
    ClickPower();
    DragKnob(large.Scaled(-60));
    large.ShowSpeed(180, 300, 87);
    ASSERT_TRUE(large.grab().save(folder + QStringLiteral("/train-control-bars-144.png")));
    QTest::mouseClick(large.P_Display, Qt::LeftButton);
    ASSERT_TRUE(large.grab().save(folder + QStringLiteral("/train-control-dial-144.png")));
}

} // namespace
