#pragma once
/** @file print_pages_tool.h The print-pages tool: while the page tool bar is shown, the page grid takes
 *  the plan view's presses itself and the pointer's position is not shown. */
#include "editing/editor_tool.h"

/** Print pages: presses on the plan do nothing in the editor; moves, releases and the rest go below. */
class TPrintPagesTool : public TEditorTool {
public:
    explicit TPrintPagesTool(TEditor &editor) : TEditorTool(editor) {}

    TEditorResult Press(TMouseButton, uint8_t, int32_t, int32_t) override { return TEditorResult{}; }
    bool ShowsPointer() const override { return false; }
};
