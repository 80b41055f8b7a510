#pragma once
/** @file flex_tool.h The flex tool, on the editor's stack while a flexible or extendable piece is drawn
 *  section by section with the mouse (a new piece, a dropped one, or a finished one re-shaped). */
#include <cstdint>

#include "editing/editor_tool.h"
#include "editing/flex_drawing.h"

class TFlexRail;
class TRailway;

/** Returns the plan's newest piece when it is flexible; none otherwise. */
TFlexRail *LastFlexPiece(TRailway &plan);
/** Returns the plan's newest piece when it is flexible; none otherwise. */
const TFlexRail *LastFlexPiece(const TRailway &plan);

/** Drawing a flexible piece. The tool keeps the drawing's state, which the toolbox and the editor's
 *  commands that begin, finish and step back reach through TEditor::FlexState. */
class TFlexTool final : public TEditorTool {
public:
    explicit TFlexTool(TEditor &editor);

    TEditorResult Press(TMouseButton button, uint8_t shift, int32_t x, int32_t y) override;
    TEditorResult Move(uint8_t shift, int32_t x, int32_t y) override;
    TEditorResult Release(TMouseButton button, uint8_t shift, int32_t x, int32_t y) override;
    TEditorResult Escape() override;
    bool Backspace(TEditorResult &result) override;
    void FollowPlan() override;

    TFlexDrawState Flex; ///< the flexible piece being drawn
    /** The zoom keys zoom about the drawing area's centre (unless the zoom is locked) and the arrows
     *  scroll; no other key command runs while the piece is drawn. */
    TEditorResult KeyDown(uint16_t key, uint8_t shift) override;

private:
    bool FixSection(TMouseButton button, TEditorResult &result);
    TEditorResult Cancel();
    TEditorResult Zoom(bool zoomIn);
};
