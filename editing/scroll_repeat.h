#pragma once
/** @file scroll_repeat.h Scrolling the plan view by steps: one step moves the view's offsets by a fixed
 *  number of pixels (or a page with Ctrl), and the four scroll buttons repeat the step while held, on a
 *  timer the window supplies (tests drive a fake one). */
#include <cstdint>
#include <functional>

#include "editing/editor_state.h"
#include "platform/types.h"

class TEditor;
struct TPlanView;

/** Pixels one scroll step moves: plain and with Shift. */
constexpr int32_t ScrollStepPixels = 10;
constexpr int32_t ScrollStepPixelsShift = 50;
/** Interval of the scroll buttons' repeat, milliseconds. */
constexpr int32_t ScrollRepeatIntervalMs = 25;

/**
 * Scrolls the view one step in the direction (−1, 0 or 1 per axis): 50 pixels with Shift, else 10, each
 * turned into whole plan mm at the view's zoom; with Ctrl (and no text box open) a page of the drawing area
 * (pixels). The open text box moves with the plan; while flexible track is drawn the start of its live
 * section follows the new offsets. The view's offsets are the only thing scrolled.
 */
TEditorResult ScrollPlanView(TEditor &editor, TPlanView &view, int32_t dirX, int32_t dirY, uint8_t shift,
                             const TPoint &areaSize);

/** The timer that repeats the scroll step (a QTimer in the window, a fake one in tests). */
class TRepeatTimer {
public:
    virtual ~TRepeatTimer() = default;
    /** Starts (or restarts) the timer with the interval, milliseconds. */
    virtual void Start(int32_t intervalMs) = 0;
    /** Stops the timer. */
    virtual void Stop() = 0;
    /** Returns whether the timer runs. */
    virtual bool Active() const = 0;
};

/** The four scroll buttons at the edges of the plan view. */
enum class TScrollButton : uint8_t { Left, Right, Up, Down };

/**
 * The scroll buttons' state: a direction per axis, set while a button is held, and the repeat. A press makes
 * one step and, without Ctrl, starts the repeat; each tick makes one step with Shift as the only modifier;
 * a release clears only its own axis and stops the repeat.
 */
class TScrollRepeat {
public:
    /** Makes one step (dirX, dirY, shift). */
    using TStep = std::function<void(int32_t dirX, int32_t dirY, uint8_t shift)>;
    /** Uses the timer (not owned; must outlive this) and the step. */
    TScrollRepeat(TRepeatTimer &timer, TStep step) : Timer(timer), Step(std::move(step)) {}

    int32_t DirX = 0; ///< horizontal direction, −1, 0 or 1
    int32_t DirY = 0; ///< vertical direction, −1, 0 or 1

    /** A button went down with the modifier keys held. */
    void Press(TScrollButton button, uint8_t shift);
    /** A button came up. */
    void Release(TScrollButton button);
    /** The timer fired; `keyboardShift` is the state of the modifier keys now. */
    void Tick(uint8_t keyboardShift);

private:
    TRepeatTimer &Timer;
    TStep Step;
};

/** Where the four scroll buttons' panels go in the plan view's scroll box, pixels. */
struct TScrollButtonPlaces {
    TPoint Left, Right, Up, Down; ///< top-left corners
};

/** Places the scroll buttons: left and right along the bottom, up and down along the right edge, clear of the
 *  ruler corner when the rulers are shown.
 *  @param box the scroll box's size @param button a button's size @param rulerCorner the ruler corner's size */
TScrollButtonPlaces ArrangeScrollButtons(const TPoint &box, const TPoint &button, const TPoint &rulerCorner,
                                         bool rulersShown);
