#pragma once
/** @file insert_tool.h The insert tool, on the editor's stack while a palette item dropped onto the plan
 *  floats with the pointer: it lays the item on the left release and deletes it on Esc. */
#include <cstdint>

#include "editing/editor_tool.h"

/**
 * A palette item just dropped onto the plan (added and selected without an undo step). The moves drag it
 * with the selection's snap search; the release lays a piece with one undo step, starts drawing a
 * flexible piece from its start joint, or ends the move of an accessory group; Esc deletes it. The tool
 * leaves the stack once the drop has ended (Floating clear): by the left release, Esc, or the next press
 * after another button's release.
 */
class TInsertTool final : public TEditorTool {
public:
    /** @param accessoryGroup the item came from an accessory library, not a piece
     *  @param straightAdded the drop gave a flexible piece one straight of its length to float as */
    TInsertTool(TEditor &editor, bool accessoryGroup, bool straightAdded);

    TEditorResult Move(uint8_t shift, int32_t x, int32_t y) override;
    TEditorResult Release(TMouseButton button, uint8_t shift, int32_t x, int32_t y) override;
    TEditorResult Escape() override;

    bool Floating = true; ///< the item follows the pointer; cleared when the drop ends

private:
    bool AccessoryGroup;
    bool StraightAdded;

    bool LayItem(TEditorResult &result);
};
