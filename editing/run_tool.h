#pragma once
/** @file run_tool.h The run's tool, on top of the editor's stack while the power is on, and the click
 *  service it shares with the 3D viewer: each view finds what lies under its pointer, the service applies
 *  the run's click rules and tells the view what to refresh. */
#include <cstdint>

#include "editing/editor_tool.h"
#include "simulation/run_clicks.h"

class TRail;
class TTrainRunning;

/** What a click with the power on asks of the view it came from. */
class TRunClickView {
public:
    virtual ~TRunClickView() = default;
    /** Selects the driven locomotive's button again (its train changed under it). */
    virtual void SelectCurrentLocoButton() = 0;
    /** Makes the locomotive (index in the locomotive list) the driven one, as a click on its button. */
    virtual void TakeLocoForControl(int32_t loco) = 0;
    /** A turntable turned one position (`turn` +1 on, −1 back); with `carsMoved` the cars standing on it
     *  were placed again. */
    virtual void TurntableTurned(TRail &table, int32_t turn, bool carsMoved) = 0;
};

/** Applies a click with the power on (`forward`: the right button, a turntable turns on) to the trains and
 *  the plan by the run's click rules, and tells the view what changed. @return whether the click was used */
bool TakeRunClick(TTrainRunning &running, const TRunClickTarget &target, bool forward, TRunClickView &view);

/**
 * The run with the power on: a press only uncouples a train, takes a locomotive for control, or throws a
 * turnout or turns a turntable; the wheel may drive the throttle. The plan takes no edits.
 */
class TRunTool : public TEditorTool {
public:
    explicit TRunTool(TEditor &editor);

    TEditorResult Press(TMouseButton button, uint8_t shift, int32_t x, int32_t y) override;
    TEditorResult DblClick(uint8_t shift) override;
    TEditorResult Wheel(int32_t delta, uint8_t shift) override;
    /** The comma and period keys step the throttle (when the keys drive it), D reverses the driven train,
     *  V switches the speed read-out between model and real scale. */
    TEditorResult KeyDown(uint16_t key, uint8_t shift) override;
    bool ShowsPointer() const override { return false; }
};
