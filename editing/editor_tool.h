#pragma once
/** @file editor_tool.h One mode of the plan editor as a tool: it takes the plan view's presses, moves,
 *  releases, double clicks, Esc, wheel and keys while it is the top of the editor's tool stack. What a tool
 *  leaves alone goes to the tool below it, down to the select tool at the bottom. */
#include <cstdint>

#include <QChar>

#include "editing/editor_state.h"

class TEditor;
class TEditorHost;
class TRailway;
class TRunMode;
struct TPlanView;

/**
 * The base of the editor's tools. The editor does the checks every tool shares (the busy cursor, the
 * press a double click swallows, the end of move mode, the middle-button pan) and hands the rest of each
 * event to its top tool. Each handler here passes the event to the tool below; the bottom tool overrides
 * them all.
 */
class TEditorTool {
public:
    /** Works for the editor (not owned; it owns the tool). */
    explicit TEditorTool(TEditor &editor);
    virtual ~TEditorTool();
    TEditorTool(const TEditorTool &) = delete;
    TEditorTool &operator=(const TEditorTool &) = delete;

    /** A left or right press at a pixel of the plan view. */
    virtual TEditorResult Press(TMouseButton button, uint8_t shift, int32_t x, int32_t y);
    /** The pointer moved to a pixel of the plan view (after the editor noted it and the read-out). */
    virtual TEditorResult Move(uint8_t shift, int32_t x, int32_t y);
    /** A release at a pixel of the plan view. */
    virtual TEditorResult Release(TMouseButton button, uint8_t shift, int32_t x, int32_t y);
    /** A double click (the press that follows it is swallowed by the editor). */
    virtual TEditorResult DblClick(uint8_t shift);
    /** The Esc key. */
    virtual TEditorResult Escape();
    /** The mouse wheel (delta above 0: away from the user). */
    virtual TEditorResult Wheel(int32_t delta, uint8_t shift);
    /** Backspace (no joint picked): takes back the last step of a drawing under way.
     *  @return false when this tool and those below have nothing to take back */
    virtual bool Backspace(TEditorResult &result);
    /** A key went down (virtual key number, TVirtualKey), once the editor's shared checks let it through.
     *  @return Handled when a command used the key */
    virtual TEditorResult KeyDown(uint16_t key, uint8_t shift);
    /** A character was typed (not Esc, and not the Backspace a drawing took back), once the editor's
     *  shared checks let it through. @return Handled when a command used the character */
    virtual TEditorResult KeyPress(QChar ch, uint8_t shift);
    /** Returns whether the pointer's plan position goes to the status bar while this tool is on top. */
    virtual bool ShowsPointer() const;
    /** The plan changed (an edit, an undo or redo step): lets go of the pieces this tool names that the
     *  plan no longer holds. Every tool on the stack hears it; the base names none. */
    virtual void FollowPlan();

protected:
    TEditor &Editor;
    TEditorState &State;
    TRailway &PlanRef;
    TPlanView &View;
    TEditorHost &Host;
    const TRunMode &Mode;

    /** Returns the tool below this one on the stack; none for the bottom tool. */
    TEditorTool *Below() const { return Under; }
    /** Scrolls the view one step for an arrow key (Shift and Ctrl change the step).
     *  @return false for any other key */
    bool ArrowScroll(uint16_t key, uint8_t shift);

private:
    friend class TEditor;
    TEditorTool *Under = nullptr; // set by the editor's stack
};
