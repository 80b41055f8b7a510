#pragma once
/** @file baseboard_tool.h The baseboard tool, on the editor's stack while a new outline is drawn in the
 *  plan view or entered in the toolbox: presses fix and close corners, moves drag the floating corner,
 *  Esc puts the old outline back. */
#include <cstdint>

#include <QString>

#include "editing/editor_tool.h"

/** Drawing the baseboard outline. The drawing's edit is the editor's gesture edit: the close makes it one
 *  undo step, Esc abandons it. */
class TBaseboardTool final : public TEditorTool {
public:
    explicit TBaseboardTool(TEditor &editor);

    TEditorResult Press(TMouseButton button, uint8_t shift, int32_t x, int32_t y) override;
    TEditorResult Move(uint8_t shift, int32_t x, int32_t y) override;
    TEditorResult Escape() override;
    bool Backspace(TEditorResult &result) override;
    /** The zoom characters rest while the outline is drawn with the mouse. */
    TEditorResult KeyPress(QChar ch, uint8_t shift) override;

    TPoints Backup;           ///< the outline as it was when the drawing or the entry began, shown grey
    bool ItemChecked = false; ///< the menu item is checked: no corner is placed yet, the next starts a new outline

private:
    QString CornerText; // the newest corner's read-out, which the moves extend

    TEditorResult CornerPress(int32_t x, int32_t y);
    TEditorResult CloseOutline();
    void MoveCorner(uint8_t shift, int32_t x, int32_t y, TEditorResult &result);
};
