/*
 * Moves the plan view's offsets by a step or a page and repeats the step while a scroll button is
 * held. TScrollRepeat keeps a direction per axis, passes it to the step function it was given and
 * runs the timer whose ticks ask for further steps. ScrollPlanView does the actual move and
 * reports that the view needs repainting. The button layout is plain arithmetic and shares no
 * state with either.
 */
#include "editing/scroll_repeat.h"

#include "editing/editor.h"
#include "foundation/numbers.h"
#include "foundation/plan_view.h"
#include "layout/railway.h"
#include "track/flex_rail.h"

TEditorResult ScrollPlanView(TEditor &editor, TPlanView &view, int32_t dirX, int32_t dirY, uint8_t shift,
                             const TPoint &areaSize)
{
    TEditorResult result;
    TEditorState &state = editor.State;
    // Both branches below divide by the zoom, so a zoom of 0 or less scrolls nothing.
    if (view.Zoom <= 0)
        return result;
    if ((shift & TShift::Ctrl) && !state.TextEditing) {
        view.OffsetX -= DRound(areaSize.X / view.Zoom) * dirX;
        view.OffsetY -= DRound(areaSize.Y / view.Zoom) * dirY;
    } else {
        // The open text box is placed from its plan point, so it moves with the plan by itself.
        const int32_t step = (shift & TShift::Shift) ? ScrollStepPixelsShift : ScrollStepPixels;
        // At zoom 2 a plain step to the right lowers OffsetX by 5, a Shift step by 25.
        view.OffsetX -= DRound(step / view.Zoom) * dirX;
        view.OffsetY -= DRound(step / view.Zoom) * dirY;
    }
    // The live section of a flexible piece being drawn starts at the start of its last section.
    TRailway &plan = editor.Plan();
    // This has to follow the offset change, because the screen point is computed from the view.
    // The piece being drawn is taken to be the last one in the plan's list.
    if (state.FlexDrawing && plan.RailCount() > 0) {
        if (const auto *piece = dynamic_cast<const TFlexRail *>(&plan.ReadRail(plan.RailCount() - 1))) {
            TJunctionPoint start;
            piece->GetEndJoint(true, start);
            editor.FlexState().FlexSectionStart = view.PlanToScreen(start.X, start.Y);
        }
    }
    state.ViewChanged = true;
    result.ViewMoved = true;
    result.Repaint = true;
    return result;
}

void TScrollRepeat::Press(TScrollButton button, uint8_t shift)
{
    switch (button) {
    case TScrollButton::Left: DirX = -1; break;
    case TScrollButton::Right: DirX = 1; break;
    case TScrollButton::Up: DirY = -1; break;
    case TScrollButton::Down: DirY = 1; break;
    }
    Step(DirX, DirY, shift);
    // A Ctrl press scrolls a page once.
    if (!(shift & TShift::Ctrl))
        Timer.Start(ScrollRepeatIntervalMs);
}

void TScrollRepeat::Release(TScrollButton button)
{
    if (button == TScrollButton::Left || button == TScrollButton::Right)
        DirX = 0;
    else
        DirY = 0;
    Timer.Stop();
}

void TScrollRepeat::Tick(uint8_t keyboardShift)
{
    // Masking drops Ctrl, so pressing it during a repeat does not scroll a page per tick.
    Step(DirX, DirY, keyboardShift & TShift::Shift);
}

TScrollButtonPlaces ArrangeScrollButtons(const TPoint &box, const TPoint &button, const TPoint &rulerCorner,
                                         bool rulersShown)
{
    TScrollButtonPlaces places;
    // With a box of 800 by 600, buttons of 20 by 20 and a ruler corner of 30 by 30 shown, Left is
    // at (32, 578), Right (756, 578), Up (778, 32) and Down (778, 556).
    places.Left = TPoint{rulersShown ? rulerCorner.X + 2 : 2, box.Y - button.Y - 2};
    places.Right = TPoint{box.X - 2 * button.X - 4, places.Left.Y};
    places.Up = TPoint{box.X - button.X - 2, rulersShown ? rulerCorner.Y + 2 : 2};
    places.Down = TPoint{places.Up.X, box.Y - 2 * button.Y - 4};
    return places;
}
