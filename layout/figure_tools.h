#pragma once
/** @file figure_tools.h Creating figures with the mouse as document operations: a box, ramp, lying or
 *  upright cylinder from a rubber band, a polygon vertex by vertex, each finished figure one undo step.
 *  The editor turns pointer events into plan millimetres and calls TFigureCreation; the figure-making
 *  routines of the rubber band tools are also callable alone. */
#include <cstdint>
#include <memory>

#include "figures/figure_creation.h"
#include "platform/types.h"

class TPlanEdit;
class TRailway;

/** Adds a box made from the band (press point and moving corner, plan mm) on the active layer at the
 *  end of the figure list, without an undo step. @return its index */
int32_t CreateRectFigureFromDrag(TRailway &plan, const TCoord &press, const TCoord &corner);
/** The same with a ramp. */
int32_t CreateRampFigureFromDrag(TRailway &plan, const TCoord &press, const TCoord &corner);
/** The same with a lying cylinder (its height is its width). */
int32_t CreateHCylinderFigureFromDrag(TRailway &plan, const TCoord &press, const TCoord &corner);
/** The same with an upright cylinder in the largest square that starts at the press point. */
int32_t CreateCircleFigureFromDrag(TRailway &plan, const TCoord &press, const TCoord &corner);

/** Inserts a vertex into the single selected polygon after vertex `edge` (the edge under the pointer,
 *  as TFigPolygon::EdgeAtScreen finds it) at the plan point and makes the new vertex the active point,
 *  in the caller's edit (the caller commits it). @return false, with nothing changed, when exactly one
 *  figure is not selected, it is no polygon, or the edge is not one of its edges */
bool InsertPolygonPoint(TPlanEdit &edit, int32_t edge, const TCoord &point);
/** The same in an edit of its own, committed as one undo step when a vertex was inserted. */
bool InsertPolygonPoint(TRailway &plan, int32_t edge, const TCoord &point);

/** What one event did with the figure tools, for the editor to show. */
struct TFigureToolResult {
    bool Handled = false;     ///< the figure tools took the event
    bool Repaint = false;     ///< the plan or the rubber figure changed
    int32_t NewFigure = -1;   ///< index of the figure just finished (the properties dialog opens for
                              ///< it; when the dialog changes it, it replaces the newest undo step)
    bool NoGo = false;        ///< the polygon crosses itself: the cursor shows that it cannot be closed
};

/**
 * The figure tools' part of the editor state: the tool chosen, whether a figure is in progress, and
 * the rubber band. Rubber band tools: the press fixes the band's first corner, moving drags the other
 * one, the release makes the figure (none when the band has no extent) as one undo step.
 * The polygon tool: the first left press opens an edit of the plan, held until the polygon ends, and
 * appends a polygon of the press point and a floating vertex that follows the pointer; every further
 * left press fixes the floating vertex and adds a new one; a right press closes the polygon when it has
 * at least three vertices and does not cross itself, which commits the edit as one undo step. Cancel
 * (or destroying the state) abandons the edit: the plan is back as it was before the first press, with
 * no undo step. Every finished figure is white and on the active layer, and the tool goes back to the
 * cursor.
 */
class TFigureCreation {
public:
    /** Works on the plan (not owned; it must outlive the state). */
    explicit TFigureCreation(TRailway &plan);
    /** Abandons an unfinished polygon. */
    ~TFigureCreation();
    TFigureCreation(const TFigureCreation &) = delete;
    TFigureCreation &operator=(const TFigureCreation &) = delete;

    TFigureTool Tool = TFigureTool::Cursor; ///< the tool chosen
    bool InProgress = false;                ///< the first point of a new figure is fixed
    TCoord PressPoint;                      ///< the band's fixed corner, plan mm
    TCoord MovingCorner;                    ///< the band's moving corner, plan mm

    /** Chooses a tool; a figure in progress is cancelled first. */
    void SelectTool(TFigureTool tool);
    /** A press at a plan point (left or right button). */
    TFigureToolResult Press(const TCoord &point, bool rightButton);
    /** The pointer moved to a plan point (already constrained by the editor, e.g. to 45°). */
    TFigureToolResult Move(const TCoord &point);
    /** The left button was released at a plan point. */
    TFigureToolResult Release(const TCoord &point);
    /** Ends the figure in progress without a figure (Esc); the tool goes back to the cursor.
     *  @return Handled when a figure was in progress or a tool was chosen */
    TFigureToolResult Cancel();

private:
    TRailway &Plan;
    std::unique_ptr<TPlanEdit> PolygonEdit; ///< the edit of the polygon being drawn
    TFigureToolResult ClosePolygon();
    void Finish();
};
