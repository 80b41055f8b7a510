#pragma once
/** @file figure_drawing_tool.h The figure tool, on the editor's stack while a drawing tool (rectangle, polygon,
 *  circle, horizontal cylinder, ramp) is chosen: it draws new figures and ends with Esc or a finished
 *  figure. */
#include <cstdint>

#include <QString>

#include "editing/editor_tool.h"

/** Drawing new figures. The chosen tool and the figure in progress are the figure creation's
 *  (TEditor::FigureCreation); the presses, moves and releases that draw them are here. */
class TFigureDrawingTool final : public TEditorTool {
public:
    explicit TFigureDrawingTool(TEditor &editor);

    TEditorResult Press(TMouseButton button, uint8_t shift, int32_t x, int32_t y) override;
    TEditorResult Move(uint8_t shift, int32_t x, int32_t y) override;
    TEditorResult Release(TMouseButton button, uint8_t shift, int32_t x, int32_t y) override;
    TEditorResult Escape() override;
    bool Backspace(TEditorResult &result) override;
    /** The zoom characters rest while a drawing tool is chosen. */
    TEditorResult KeyPress(QChar ch, uint8_t shift) override;

    QString VertexText; ///< the newest polygon vertex's read-out, which the moves extend

private:
    TEditorResult PolygonPress(bool left, int32_t x, int32_t y);
    void MovePolygonVertex(uint8_t shift, int32_t x, int32_t y, TEditorResult &result);
    void MoveRubberFigure(int32_t x, int32_t y, TEditorResult &result);
    void FinishNewFigure(int32_t figure);
};
