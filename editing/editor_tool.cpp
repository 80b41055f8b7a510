/** @file editor_tool.cpp The tool base: every event a tool leaves alone goes to the tool below it. */
#include "editing/editor_tool.h"

#include "editing/editor.h"
#include "editing/editor_keys.h"

// A handler that is not overridden recurses through Under until an override answers; past the last
// tool the caller gets an empty result, with Handled false. The constructor binds references, so
// stacked tools share one live state.
TEditorTool::TEditorTool(TEditor &editor)
    : Editor(editor), State(editor.State), PlanRef(editor.Plan()), View(editor.PlanView()), Host(editor.EditorHost()),
      Mode(editor.RunMode())
{
}

TEditorTool::~TEditorTool() = default;

TEditorResult TEditorTool::Press(TMouseButton button, uint8_t shift, int32_t x, int32_t y)
{
    return Under ? Under->Press(button, shift, x, y) : TEditorResult{};
}

TEditorResult TEditorTool::Move(uint8_t shift, int32_t x, int32_t y)
{
    return Under ? Under->Move(shift, x, y) : TEditorResult{};
}

TEditorResult TEditorTool::Release(TMouseButton button, uint8_t shift, int32_t x, int32_t y)
{
    return Under ? Under->Release(button, shift, x, y) : TEditorResult{};
}

TEditorResult TEditorTool::DblClick(uint8_t shift)
{
    return Under ? Under->DblClick(shift) : TEditorResult{};
}

TEditorResult TEditorTool::Escape()
{
    return Under ? Under->Escape() : TEditorResult{};
}

TEditorResult TEditorTool::Wheel(int32_t delta, uint8_t shift)
{
    return Under ? Under->Wheel(delta, shift) : TEditorResult{};
}

bool TEditorTool::Backspace(TEditorResult &result)
{
    // With no tool below this gives false, and FormKeyPress then hands the character to KeyPress.
    return Under && Under->Backspace(result);
}

TEditorResult TEditorTool::KeyDown(uint16_t key, uint8_t shift)
{
    return Under ? Under->KeyDown(key, shift) : TEditorResult{};
}

TEditorResult TEditorTool::KeyPress(QChar ch, uint8_t shift)
{
    return Under ? Under->KeyPress(ch, shift) : TEditorResult{};
}

bool TEditorTool::ArrowScroll(uint16_t key, uint8_t shift)
{
    // The test relies on Left, Up, Right and Down being consecutive codes, 0x25 to 0x28.
    if (key < TVirtualKey::Left || key > TVirtualKey::Down)
        return false;
    // Indexed by key minus Left: Up (0x26) gives index 1, so dx 0 and dy -1.
    static const int32_t dx[] = {-1, 0, 1, 0}, dy[] = {0, -1, 0, 1};
    Host.ScrollView(dx[key - TVirtualKey::Left], dy[key - TVirtualKey::Left], shift);
    return true;
}

bool TEditorTool::ShowsPointer() const
{
    return Under ? Under->ShowsPointer() : true;
}

// Unlike the handlers above, this does not forward to Under, since each stacked tool is told
// separately.
void TEditorTool::FollowPlan()
{
}
