#pragma once
/** @file train_control_frame.h The train control frame: the driver's panel of the train-running mode
 *  (power switch with run clock, direction buttons, speed and power display as two bars or a round dial,
 *  the throttle, the stop button and the scrolling list of locomotive buttons), and the dial's drawing.
 *  The frame shows values and turns mouse input into a throttle position; it knows nothing of trains. */
#include <cstdint>
#include <functional>
#include <vector>

#include <QFrame>
#include <QPixmap>
#include <QWidget>

class QButtonGroup;
class QFontMetrics;
class QLabel;
class QScrollArea;
class QToolButton;
class TCanvas;

/** What the dial shows: the last speed and maximum (model mm/s), the throttle in percent and the power. */
struct TDialValues {
    float Speed = 0;
    float MaxSpeed = 0;
    int32_t Power = 0;
    bool PowerOn = false;
};

/** Draws the dial into a paint box of width × height pixels: the scale arc with eleven ticks (0 % lower
 *  left, 100 % lower right, clockwise over 240°), the power arc, the needle and its hub. */
void PaintTrainControlDial(TCanvas &canvas, int32_t width, int32_t height, const TDialValues &values);

/** The caption a locomotive button shows for `name` in `room` pixels beside its glyph, `height` pixels
 *  high: the name where it fits on one line or two lines do not fit; else two lines broken at the space
 *  that keeps the longer one shortest, each cut with "…" where it is still too long. */
QString LocoButtonLines(const QString &name, const QFontMetrics &metrics, int room, int height);

/** A picture of the frame (the locomotive and car symbols): a widget that only paints its pixmap. */
class TFramePicture : public QWidget {
public:
    explicit TFramePicture(const QString &name, QWidget *parent);
    void SetPicture(const QPixmap &picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap Picture;
};

/**
 * The train control frame. Its controls carry their component names, and the frame owns them for the
 * interface translation (controls named with "_dntr_" keep the texts the code writes). Sizes are design
 * pixels at 96 pixels per inch scaled by the screen's factor; the throttle is reckoned in design pixels,
 * so one percent is the same knob travel at every screen resolution.
 *
 * The host wires the power button (SetPowerClickHandler), the direction and stop buttons (their clicked
 * signals), the clock's double click and the throttle movements (signals), and fills Panel_Loco_Buttons.
 */
class TF_TrainCtrl : public QWidget {
    Q_OBJECT
public:
    /** Makes the frame named `name` ("F_TrainCtrl1"). The main window's frame (`withCrashedGlyph`) carries
     *  the crashed locomotive glyph in its image list too. `pixelsPerInch` 0 takes the screen's. */
    TF_TrainCtrl(const QString &name, bool withCrashedGlyph, QWidget *parent = nullptr, int pixelsPerInch = 0);

    /** Returns the knob position as a percentage (not limited; the dragging keeps it within 0..100). */
    int32_t GetThrottle() const;
    /** Puts the knob at value (limited to 0..100), shows it as the power and marks the throttle changed. */
    void SetThrottle(int32_t value);
    /** Shows value as the power: readout "<value> %", the power bar, the dial. */
    void ShowPower(int32_t value);
    /** Shows a speed against its maximum at a scale (model mm/s, scale denominator): readout, bar, dial. */
    void ShowSpeed(float speed, float maxSpeed, float scale);
    /** Gives the frame the power-on or power-off look. */
    void ShowPowerState(bool powerOn);
    /** Shows the dial (true) or the two bars. */
    void SetDialMode(bool dial);
    /** Shows the run clock from a count of tenths of a second ("1:00:00.5"). */
    void ShowRunTime(int64_t tenths);
    /** Shows (true) or hides the clock row. */
    void SetTimerCompact(bool showClock);
    /** Gives every control in Panel_Loco_Buttons the width of P_Control and scrolls the list to its top. */
    void FitLocoButtons();
    /** Makes a locomotive button in Panel_Loco_Buttons below the others; the caller places and shows it. */
    QToolButton *AddLocoButton();
    /** Frees the locomotive buttons. */
    void ClearLocoButtons();
    /** Returns the locomotive buttons, top to bottom. */
    const std::vector<QToolButton *> &LocoButtons() const { return LocoButtonList; }
    /** Sets the captions' fonts from the main window's font name. */
    void SetFonts(const QString &fontName);

    /** The power button's own click: the look of the power state it now shows. */
    void SB_PowerClick();
    /** Makes a click of the power button call handler instead of SB_PowerClick (none: SB_PowerClick). */
    void SetPowerClickHandler(std::function<void()> handler);
    /** Whether the power button is down. */
    bool PowerDown() const;
    /** The wheel at a global position turned by delta: returns true when the position lies on a train
     *  control frame (the event is then handled); with the power down and the wheel option on, the
     *  throttle moves by 5 per event except over the locomotive buttons. */
    bool FrameMouseWheel(const QPoint &globalPos, int delta);
    /** Returns the glyph of a locomotive button by its image-list index (0 idle, 1 standing, 2 running,
     *  3 crashed where the list has it); a null pixmap outside the list. */
    QPixmap Glyph(int index) const;
    /** Returns the number of glyphs in the image list. */
    int GlyphCount() const { return int(ImgList1.size()); }
    /** Returns a design size in this frame's pixels. */
    int32_t Scaled(int32_t design) const;

    // State of the frame.
    float Speed = 0;            ///< last speed shown, model mm/s
    float MaxSpeed = 0;         ///< last maximum speed shown; full scale of bar and dial
    float Scale = 0;            ///< last scale denominator shown
    int32_t Power = 0;          ///< throttle position shown, 0..100
    float UnitFactor = 1;       ///< plan length unit: 1 millimetres, 25.4 inches (set when attached)
    bool Dragging = false;      ///< the knob is being dragged
    bool ThrottleChanged = false; ///< the throttle moved since the driving code last applied it
    int32_t DragOffsetY = 0;    ///< design pixels: where the knob was grabbed, from its top
    int32_t SavedPanelHeight = 0; ///< full height of P_PwrTmr while the clock is hidden, else 0
    bool DialMode = false;      ///< the display shows the dial

    // Controls, top to bottom.
    QLabel *P_Top = nullptr;
    QFrame *Bevel7 = nullptr;
    QWidget *P_PwrTmr = nullptr;
    QToolButton *SB_Power = nullptr;
    QLabel *P_Timer_dntr_ = nullptr;
    QWidget *P_Control = nullptr;
    QToolButton *SB_Fwd = nullptr;
    QToolButton *SB_Bck = nullptr;
    QFrame *P_Display = nullptr;
    QWidget *PaintBox = nullptr;
    QLabel *L_Speed = nullptr;
    QLabel *L_Speed_dntr_ = nullptr;
    QFrame *Sh_SpeedBase = nullptr;
    QFrame *Sh_Speed = nullptr;
    QLabel *L_Power = nullptr;
    QLabel *L_Power_dntr_ = nullptr;
    QFrame *Sh_PowerBase = nullptr;
    QFrame *Sh_Power = nullptr;
    QLabel *L_Trainset = nullptr;
    TFramePicture *Img_Locos_Off = nullptr;
    TFramePicture *Img_Locos_On = nullptr;
    QLabel *L_Locos_dntr_ = nullptr;
    TFramePicture *Img_Cars_Off = nullptr;
    TFramePicture *Img_Cars_On = nullptr;
    QLabel *L_Cars_dntr_ = nullptr;
    QWidget *P_SliderCtrl = nullptr;
    QFrame *P_Slot = nullptr;
    QFrame *P_Slider = nullptr;
    QFrame *Bevel1 = nullptr, *Bevel2 = nullptr, *Bevel3 = nullptr, *Bevel4 = nullptr, *Bevel5 = nullptr,
           *Bevel6 = nullptr;
    QToolButton *SB_Stop = nullptr;
    QScrollArea *LocoScroller = nullptr;
    QWidget *Panel_Loco_Buttons = nullptr;

signals:
    /** The user moved the throttle (a knob drag step or a wheel step); ThrottleChanged is set. */
    void ThrottleMoved();
    /** The run clock was double-clicked. */
    void RunClockDoubleClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    void LayOut();
    void P_ControlResize();
    void P_DisplayClick();
    void FrameMouseDown(int32_t yPixels);
    void FrameMouseMove(int32_t yPixels);
    void FrameMouseUp();
    void PlaceKnob();
    void SetBarWidth(QFrame *bar, int32_t width);
    int32_t ToDesign(int32_t pixels) const;
    int32_t SlotBottom() const;
    float PercentStep() const;

    int Ppi = 96;
    int32_t KnobTop = 0;        ///< design pixels within P_SliderCtrl
    int32_t DragOffsetPixels = 0; ///< DragOffsetY in screen pixels
    int32_t PwrTmrHeight = 0;   ///< pixels
    int32_t DisplayTag = 0;     ///< 0 until the first SetDialMode; then the bars' top of the speed readout
    QButtonGroup *DirectionGroup = nullptr;
    std::function<void()> PowerClickHandler;
    std::vector<QPixmap> ImgList1;
    std::vector<QToolButton *> LocoButtonList; ///< children of Panel_Loco_Buttons
};
