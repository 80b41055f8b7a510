// Scrolling by steps, the scroll buttons' repeat on a fake clock, their places, and the suspension and
// restoration of shortcuts.
#include <map>

#include "editing/scroll_repeat.h"
#include "editing/shortcut_suspension.h"
#include "layout/railway.h"
#include "tests/editing/editor_fixture.h"
#include "track/flex_rail.h"

namespace {

using namespace EditorTest;

// A timer on a fake clock: Advance fires it once per whole interval passed while it runs.
class TFakeTimer : public TRepeatTimer {
public:
    std::function<void()> OnTick;
    int32_t Interval = 0;
    bool Running = false;
    int32_t Elapsed = 0;

    void Start(int32_t intervalMs) override
    {
        Interval = intervalMs;
        Running = true;
        Elapsed = 0;
    }
    void Stop() override { Running = false; }
    bool Active() const override { return Running; }
    void Advance(int32_t ms)
    {
        for (int32_t t = 0; t < ms && Running; ++t) {
            if (++Elapsed == Interval) {
                Elapsed = 0;
                OnTick();
            }
        }
    }
};

class TScrollTest : public TEditorTest {
protected:
    TFakeTimer Timer;
    uint8_t KeyboardShift = 0; ///< the modifier keys as the keyboard holds them at a tick
    TPoint Area{800, 600};
    std::unique_ptr<TScrollRepeat> Repeat;

    void SetUp() override
    {
        TEditorTest::SetUp();
        Repeat = std::make_unique<TScrollRepeat>(Timer, [this](int32_t dx, int32_t dy, uint8_t shift) {
            ScrollPlanView(*Editor, Screen, dx, dy, shift, Area);
        });
        Timer.OnTick = [this] { Repeat->Tick(KeyboardShift); };
    }
};

TEST_F(TScrollTest, OneStepMovesTheOffsetsByPixelsAtTheZoom)
{
    struct Case {
        double zoom;
        int32_t dx, dy;
        uint8_t shift;
        TPoint offset;
    };
    const Case cases[] = {
        {1, 1, 0, 0, {-10, 0}},
        {1, -1, 1, TShift::Shift, {50, -50}},
        {2, 1, 0, 0, {-5, 0}},
        {4, 0, 1, 0, {0, -2}},         // 2.5 mm rounds to the even neighbour
        {1, 1, 0, TShift::Ctrl, {-800, 0}},
        {2, 0, -1, TShift::Ctrl, {0, 300}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zoom);
        Screen.OffsetX = Screen.OffsetY = 0;
        Screen.Zoom = c.zoom;
        const TEditorResult result = ScrollPlanView(*Editor, Screen, c.dx, c.dy, c.shift, Area);
        EXPECT_EQ((TPoint{Screen.OffsetX, Screen.OffsetY}), c.offset);
        EXPECT_TRUE(result.ViewMoved);
    }
    // With the text box open Ctrl scrolls a step, not a page.
    Screen.OffsetX = 0;
    Screen.Zoom = 1;
    Editor->State.TextEditing = true;
    ScrollPlanView(*Editor, Screen, 1, 0, TShift::Ctrl, Area);
    EXPECT_EQ(Screen.OffsetX, -10);
}

TEST_F(TScrollTest, HeldButtonRepeatsEvery25MsAndCtrlDoesNotRepeat)
{
    Repeat->Press(TScrollButton::Right, 0);
    EXPECT_EQ(Screen.OffsetX, -10) << "the press makes one step";
    EXPECT_EQ(Timer.Interval, ScrollRepeatIntervalMs);
    Timer.Advance(100);
    EXPECT_EQ(Screen.OffsetX, -50);
    KeyboardShift = TShift::Shift | TShift::Ctrl; // Ctrl is ignored at the ticks
    Timer.Advance(25);
    EXPECT_EQ(Screen.OffsetX, -100);
    KeyboardShift = 0;
    Repeat->Press(TScrollButton::Down, 0); // both axes held
    EXPECT_EQ((TPoint{Screen.OffsetX, Screen.OffsetY}), (TPoint{-110, -10}));
    Repeat->Release(TScrollButton::Right);
    EXPECT_EQ(Repeat->DirX, 0);
    EXPECT_EQ(Repeat->DirY, 1) << "releasing one axis keeps the other";
    EXPECT_FALSE(Timer.Active());
    Timer.Advance(100);
    EXPECT_EQ(Screen.OffsetX, -110);

    Repeat->Release(TScrollButton::Down);
    Screen.OffsetX = Screen.OffsetY = 0;
    Repeat->Press(TScrollButton::Left, TShift::Ctrl);
    EXPECT_EQ(Screen.OffsetX, 800) << "a Ctrl click scrolls one width";
    EXPECT_FALSE(Timer.Active());
    Timer.Advance(100);
    EXPECT_EQ(Screen.OffsetX, 800);
}

// While flexible track is drawn, the live section's start follows the scrolled view.
TEST_F(TScrollTest, FlexSectionStartFollowsTheView)
{
    Plan->AddRail(std::make_unique<TFlexRail>("F1", "8", H0Metrics(), At(100, 100, 0), 500, 100, false));
    Editor->BeginFlexDrawing();
    ASSERT_TRUE(Editor->State.FlexDrawing);
    const TPoint before = Editor->FlexState().FlexSectionStart;
    ScrollPlanView(*Editor, Screen, 1, 1, 0, Area);
    EXPECT_EQ(Editor->FlexState().FlexSectionStart, (TPoint{before.X - 10, before.Y - 10}));
}

TEST(ScrollButtonPlaces, FollowTheBoxAndTheRulers)
{
    const TScrollButtonPlaces plain = ArrangeScrollButtons({600, 400}, {16, 16}, {20, 18}, false);
    EXPECT_EQ(plain.Left, (TPoint{2, 382}));
    EXPECT_EQ(plain.Right, (TPoint{564, 382}));
    EXPECT_EQ(plain.Up, (TPoint{582, 2}));
    EXPECT_EQ(plain.Down, (TPoint{582, 364}));
    const TScrollButtonPlaces ruled = ArrangeScrollButtons({600, 400}, {16, 16}, {20, 18}, true);
    EXPECT_EQ(ruled.Left, (TPoint{22, 382}));
    EXPECT_EQ(ruled.Up, (TPoint{582, 20}));
}

// A window of named components; "Label1" is a component but neither a menu item nor an action.
class TFakeComponents : public TShortcutComponents {
public:
    std::map<QString, QList<QKeySequence>> Keys;
    std::optional<QList<QKeySequence>> ShortCutOf(const QString &name) const override
    {
        const auto it = Keys.find(name);
        if (it == Keys.end())
            return std::nullopt;
        return it->second;
    }
    void SetShortCut(const QString &name, const QList<QKeySequence> &keys) override
    {
        if (Keys.count(name))
            Keys[name] = keys;
    }
};

TEST(ShortcutSuspension, NestedSuspensionKeepsTheFirstSavedShortcuts)
{
    TFakeComponents window;
    const QKeySequence undo(Qt::CTRL | Qt::Key_Z), copy(Qt::CTRL | Qt::Key_C), del(Qt::Key_Delete);
    window.Keys = {{"EditUndo", {undo}}, {"EditCopy", {copy}}, {"EditDelete", {del}}, {"ZoomIn1", {}}};
    TShortcutSuspension suspension;

    suspension.SuspendShortcuts({"EditUndo", "Label1", "EditCopy", "ZoomIn1"}, window);
    EXPECT_TRUE(suspension.Suspended());
    ASSERT_EQ(suspension.SavedShortcuts().size(), 3u) << "the label is skipped";
    EXPECT_EQ(suspension.SavedShortcuts()[1].Name, "EditCopy");
    EXPECT_TRUE(window.Keys["EditUndo"].isEmpty());
    EXPECT_TRUE(window.Keys["EditCopy"].isEmpty());
    EXPECT_EQ(window.Keys["EditDelete"], QList<QKeySequence>{del});

    // A second suspension before the restoration changes nothing, not even the one it names anew.
    suspension.SuspendShortcuts({"EditDelete", "EditUndo"}, window);
    EXPECT_EQ(window.Keys["EditDelete"], QList<QKeySequence>{del});
    EXPECT_EQ(suspension.SavedShortcuts().size(), 3u);

    window.Keys.erase("EditCopy"); // gone meanwhile: skipped on restoration
    suspension.RestoreShortcuts(window);
    EXPECT_FALSE(suspension.Suspended());
    EXPECT_EQ(window.Keys["EditUndo"], QList<QKeySequence>{undo});
    EXPECT_TRUE(window.Keys["ZoomIn1"].isEmpty());
    EXPECT_EQ(window.Keys.count("EditCopy"), 0u);

    // After the restoration the next suspension saves again.
    suspension.SuspendShortcuts({"EditDelete"}, window);
    EXPECT_TRUE(window.Keys["EditDelete"].isEmpty());
    suspension.RestoreShortcuts(window);
    EXPECT_EQ(window.Keys["EditDelete"], QList<QKeySequence>{del});
}

} // namespace
