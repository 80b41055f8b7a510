// The editor's keyboard commands: each key's effect on the settings, the view, the picked joint's
// height and the window's commands, and the guards that keep a key from acting.
#include "editing/editor_keys.h"

#include <functional>

#include "editing/editor.h"
#include "editor_fixture.h"
#include "foundation/translation.h"
#include "tests/scripted_message_box.h"
#include "track/flex_rail.h"

namespace EditorKeysTest {

using namespace EditorTest;

/** Records what the keyboard commands ask of the window; a set height lands on the editor's target. */
class TKeyHost : public TRecordingEditorHost {
public:
    // Null until SetUp points it at the editor's state; SetJointHeight dereferences it unchecked,
    // so it must be set before any key that changes a height.
    TEditorState *State = nullptr;
    std::vector<std::string> Calls; ///< names of the commands and seams called, in order
    // Kept apart from Calls, which is why the cases that set a height expect an empty call list.
    std::vector<double> Heights;    ///< the heights set, mm
    // Starts mid-range so that steps in both directions show: one step up gives 55, and two steps
    // down from there give 45.
    int32_t Throttle = 50;

    // The width fixes the horizontal centre at 400, the screen position the flex zoom test
    // measures at.
    TKeyHost() { AreaSize = TPoint{800, 600}; }
    // The command is recorded by its id text and not carried out, so a test that needs the
    // command's effect has to bring it about itself.
    void RunCommand(TEditorCommand command) override { Calls.push_back(EditorCommandId(command)); }
    void ScrollView(int32_t dx, int32_t dy, uint8_t) override
    {
        Calls.push_back("ScrollView " + std::to_string(dx) + " " + std::to_string(dy));
    }
    void SetJointHeight(uint8_t, double z) override
    {
        Heights.push_back(z);
        // Writing the height back makes successive keys build on each other: typing 1 and then 2
        // gives 1 and then 12 only because the second key finds 1 in the target.
        State->HeightTarget.Z = z;
    }
    void ChangeSelectedTrackHeights(int32_t step) override
    {
        Calls.push_back("ChangeSelectedTrackHeights " + std::to_string(step));
    }
    void ResetHeightsOfSelected() override { Calls.push_back("ResetHeightsOfSelected"); }
    void SetHeightOfSelected() override { Calls.push_back("SetHeightOfSelected"); }
    // The flag goes into the recorded name, so the expected strings also check whether the draw
    // flags were reported as changed.
    void SettingsChanged(bool drawFlags) override { Calls.push_back(drawFlags ? "Settings+Flags" : "Settings"); }
    void RulersToggled() override { Calls.push_back("RulersToggled"); }
    void UnitsToggled() override { Calls.push_back("UnitsToggled"); }
    void TogglePaintState(bool picture) override
    {
        Calls.push_back(picture ? "ToggleBackgroundPicture" : "ToggleFilledFreeEndMarkers");
    }
    void StepThrottle(int32_t step) override
    {
        Throttle += step;
        Calls.push_back("ChangeTrainSpeed");
    }
    void SetDrivingDirection() override { Calls.push_back("SetDrivingDirection"); }
    void TurnCarsRound() override { Calls.push_back("TurnCarsRound"); }
};

// A plan with one selected straight; its joint 1 can be picked for height editing.
class TEditorKeysTest : public TEditorTest {
protected:
    TKeyHost Keys;

    void SetUp() override
    {
        TEditorTest::SetUp();
        // The editor is built again on top of the base fixture so that it talks to the recording
        // host Keys.
        Editor = std::make_unique<TEditor>(*Plan, Screen, Keys, Mode);
        // Assigning a fresh host in place keeps the object the editor was given and drops whatever
        // was recorded while it was being built. It also nulls State, so the pointer has to be set
        // after this line.
        Keys = TKeyHost{};
        Keys.State = &Editor->State;
        Plan->AddRail(Straight(0, 0, 0));
        // The height commands work on the selection, and the Ctrl+0 test relies on this piece
        // being selected: once it is deselected, no question is asked.
        Plan->SetRailSelected(0, true);
        Settle();
    }
    void PickJoint(double z)
    {
        // Taking a real joint gives the target an Owner, which marks a joint as picked. The height
        // is then overwritten in the target, so each case starts from its own value whatever the
        // rail's height is.
        Editor->State.HeightTarget = Plan->ReadRail(0).Joints.at(1);
        Editor->State.HeightTarget.Z = z;
    }
    std::string Calls() const
    {
        // Joins the calls with "; " in the order they came, so one comparison checks names, order
        // and number. An empty string means that nothing was called.
        std::string s;
        for (const std::string &c : Keys.Calls)
            s += (s.empty() ? "" : "; ") + c;
        return s;
    }
};

TEST_F(TEditorKeysTest, LetterKeysToggleTheDisplaySettings)
{
    struct Case {
        const char *name;
        uint16_t key;
        uint8_t shift;
        // Run after SetUp, so a case's starting settings are not overwritten by the fixture; the
        // matching check runs after the key.
        std::function<void()> before;
        std::function<bool()> after;
        std::string calls;
    };
    const Case cases[] = {
        {"S toggles the separators", 'S', 0, [] { Settings.ShowSeparators = true; },
         [] { return !Settings.ShowSeparators; }, "Settings+Flags"},
        {"A toggles the accessories", 'A', TShift::Ctrl, [] { Settings.ShowAccessories = false; },
         [] { return Settings.ShowAccessories; }, "Settings+Flags"},
        {"B toggles the roadbed", 'B', TShift::Shift, [] { Settings.ShowRoadbed = false; },
         [] { return Settings.ShowRoadbed; }, "Settings+Flags"},
        {"R toggles the rulers", 'R', 0, [] { Settings.ShowRulers = true; }, [] { return !Settings.ShowRulers; },
         "Settings; RulersToggled"},
        {"U switches millimetres to inches with a grid step of 6", 'U', 0,
         [] {
             Settings.UnitsMm = true;
             Settings.GridStep = 100;
         },
         [] { return !Settings.UnitsMm && Settings.GridStep == 6 && UnitFactor == 25.4f; }, "Settings; UnitsToggled"},
        {"U switches inches to millimetres with a grid step of 100", 'U', 0,
         [] {
             Settings.UnitsMm = false;
             ApplyUnitFactor();
         },
         [] { return Settings.UnitsMm && Settings.GridStep == 100 && UnitFactor == 1; }, "Settings; UnitsToggled"},
        {"I shows or hides the background picture", 'I', 0, [] {}, [] { return true; }, "ToggleBackgroundPicture"},
        {"C fills the free-end markers", 'C', 0, [] {}, [] { return true; }, "ToggleFilledFreeEndMarkers"},
        {"H switches the track heights", 'H', 0, [] {}, [] { return true; }, "ShowTrackHeights1"},
        {"Shift+H does nothing", 'H', TShift::Shift, [] {}, [] { return true; }, ""},
        {"Alt stops the letters", 'S', TShift::Alt, [] { Settings.ShowSeparators = true; },
         [] { return Settings.ShowSeparators; }, ""},
        {"P outside the train mode does nothing", 'P', 0, [] {}, [] { return true; }, ""},
        {"an unknown letter does nothing", 'Q', 0, [] {}, [] { return true; }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own plan, editor and empty call list through a manual SetUp and
        // TearDown, in addition to the pair the test framework runs around the whole test.
        SetUp();
        c.before();
        const TEditorResult r = Editor->FormKeyDown(c.key, c.shift);
        EXPECT_TRUE(c.after());
        EXPECT_EQ(Calls(), c.calls);
        // A key counts as handled exactly when it led to a call, so the cases with an empty list
        // also check that the key is left for others.
        EXPECT_EQ(r.Handled, !c.calls.empty());
        // Display settings are not part of the plan, so no key here may leave an undo step.
        EXPECT_EQ(Plan->UndoTop(), 0);
        TearDown();
    }
}

TEST_F(TEditorKeysTest, CyclesOfTheTrackDrawingLabelsAndGrid)
{
    // Start at rails only, "Rsbc". The cycle has six states, so the sixth press must come back to
    // this one.
    Settings.ShowRails = true;
    Settings.ShowSleepers = Settings.ShowBorders = Settings.ShowCenters = false;
    // R, S, B, C as letters, upper case when on.
    auto track = [] {
        return std::string(Settings.ShowRails ? "R" : "r") + (Settings.ShowSleepers ? "S" : "s") +
               (Settings.ShowBorders ? "B" : "b") + (Settings.ShowCenters ? "C" : "c");
    };
    std::string seen;
    for (int i = 0; i < 6; ++i) {
        Editor->FormKeyDown('T', 0);
        seen += track() + " ";
    }
    EXPECT_EQ(seen, "RSbc RSBc RsBc rsBc rsbC Rsbc ");

    Settings.ShowLabels = false;
    // With labels hidden and content 0, the first press only shows them. The next two step the
    // content to 1 and 2, and the fourth hides them again.
    Settings.LabelContent = 0;
    std::string labels;
    for (int i = 0; i < 4; ++i) {
        Editor->FormKeyDown('L', 0);
        labels += Settings.ShowLabels ? std::to_string(Settings.LabelContent) : std::string("off");
        labels += " ";
    }
    EXPECT_EQ(labels, "0 1 2 off ");

    // GridDots is left as it is; whatever it holds, the first press from a hidden grid is expected
    // to show dots.
    Settings.ShowGrid = false;
    std::string grid;
    for (int i = 0; i < 3; ++i) {
        Editor->FormKeyDown('G', 0);
        grid += !Settings.ShowGrid ? "off " : Settings.GridDots ? "dots " : "lines ";
    }
    EXPECT_EQ(grid, "dots lines off ");
}

TEST_F(TEditorKeysTest, GuardsKeepTheKeyDownHandlerQuiet)
{
    struct Case {
        const char *name;
        // These lambdas reach the editor through the fixture when they are called, so they act on
        // the one SetUp has just rebuilt for the case.
        std::function<void()> setUp;
    };
    const Case cases[] = {
        {"a busy cursor", [this] { Editor->State.ScreenCursor = TEditorCursor::No; }},
        {"a font box with the keyboard", [this] { Keys.FontFocus = true; }},
        {"the measuring tape", [this] { Editor->State.MeasuringTapeMode = true; }},
        {"a rubber band", [this] { Editor->State.RubberBandSelect = true; }},
        {"a start point being aimed", [this] { Editor->State.StartPointPlacing = true; }},
        {"the baseboard being drawn", [this] { Editor->State.BaseboardDrawing = true; }},
        {"the in-place text box", [this] { Editor->State.TextEditing = true; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Settings.ShowSeparators = true;
        c.setUp();
        // A letter, an arrow and Home stand for three kinds of key: a setting, scrolling and a
        // direct change of the view. S is pressed once per case, so a toggle that got through
        // would show in the setting.
        for (uint16_t key : {uint16_t('S'), TVirtualKey::Left, TVirtualKey::Home})
            EXPECT_FALSE(Editor->FormKeyDown(key, 0).Handled);
        EXPECT_TRUE(Settings.ShowSeparators);
        EXPECT_EQ(Calls(), "");
        TearDown();
    }
}

TEST_F(TEditorKeysTest, ArrowsHomeAndDelete)
{
    // Offsets other than zero make Home's reset visible. The arrows leave them alone here, because
    // the host only records ScrollView.
    Screen.OffsetX = 40;
    Screen.OffsetY = -7;
    Editor->FormKeyDown(TVirtualKey::Up, 0);
    Editor->FormKeyDown(TVirtualKey::Right, 0);
    EXPECT_EQ(Calls(), "ScrollView 0 -1; ScrollView 1 0");
    const TEditorResult r = Editor->FormKeyDown(TVirtualKey::Home, 0);
    EXPECT_TRUE(r.ViewMoved);
    EXPECT_EQ(Screen.OffsetX, 0);
    EXPECT_EQ(Screen.OffsetY, 0);
    EXPECT_TRUE(Editor->State.ViewChanged);
    // Clears the two scroll calls so that the next checks see only what Delete does.
    Keys.Calls.clear();
    Editor->FormKeyDown(TVirtualKey::Delete, 0);
    EXPECT_EQ(Calls(), "");
    // The same key is tried without and with this flag; only with it does Delete reach the
    // command.
    Keys.CtrlPanel = true;
    Editor->FormKeyDown(TVirtualKey::Delete, 0);
    EXPECT_EQ(Calls(), "EditDelete");
}

TEST_F(TEditorKeysTest, CommaAndPeriodStepThePickedJointsHeight)
{
    struct Case {
        const char *name;
        double height;  ///< the picked joint's height before, mm
        uint16_t key;
        uint8_t shift;
        // −1 can mark "none" because a set height is never below 0, while 0 itself is a real
        // expected value, as in the clamped case.
        double set;     ///< the height set; −1: none
        std::string calls;
    };
    // A step is 1 mm, or 10 with Shift, and the result is made whole and not negative: 3 + 10 =
    // 13, 0.4 − 1 = −0.6 becomes 0, and 2.5 + 1 = 3.5 becomes 4.
    const Case cases[] = {
        {"period with Shift adds 10", 3, TVirtualKey::OemPeriod, TShift::Shift, 13, ""},
        {"a negative result becomes 0", 0.4, TVirtualKey::OemComma, 0, 0, ""},
        {"3.5 rounds to the even 4", 2.5, TVirtualKey::OemPeriod, 0, 4, ""},
        {"comma with Shift takes 10", 25, TVirtualKey::OemComma, TShift::Shift, 15, ""},
        {"with Alt the selected tracks change", 3, TVirtualKey::OemPeriod, TShift::Alt, -1,
         "ChangeSelectedTrackHeights 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        PickJoint(c.height);
        EXPECT_TRUE(Editor->FormKeyDown(c.key, c.shift).Handled);
        if (c.set >= 0) {
            // Stops the test if nothing was recorded, since the next line reads the first element.
            ASSERT_EQ(Keys.Heights.size(), 1u);
            EXPECT_EQ(Keys.Heights[0], c.set);
        } else {
            EXPECT_TRUE(Keys.Heights.empty());
        }
        EXPECT_EQ(Calls(), c.calls);
        TearDown();
    }
    // No picked joint, or the numeric-heights button down: the keys do nothing.
    SetUp();
    // SetUp has just built a new editor, so no joint is picked yet and the key has nothing to
    // step.
    EXPECT_FALSE(Editor->FormKeyDown(TVirtualKey::OemPeriod, 0).Handled);
    PickJoint(3);
    // In this mode heights are typed, and the period serves as the decimal separator in
    // FormKeyPress, so the key-down handler must leave it alone.
    Editor->State.NumericHeights = true;
    EXPECT_FALSE(Editor->FormKeyDown(TVirtualKey::OemPeriod, 0).Handled);
    EXPECT_TRUE(Keys.Heights.empty());
}

TEST_F(TEditorKeysTest, TrainKeysWorkOnlyInTheTrainMode)
{
    // The throttle keys are tried with the train mode entered, the power on and the keys assigned
    // to the throttle; without the mode, P is ignored, as the letter cases show.
    Mode.Enter();
    Mode.SetPower(true);
    Settings.KeysAsThrottle = true;
    Editor->FormKeyDown(TVirtualKey::OemPeriod, 0);
    EXPECT_EQ(Keys.Throttle, 55);
    Editor->FormKeyDown(TVirtualKey::OemComma, 0);
    Editor->FormKeyDown(TVirtualKey::OemComma, 0);
    EXPECT_EQ(Keys.Throttle, 45);
    Editor->FormKeyDown('D', 0);
    Editor->FormKeyDown('P', 0);
    // P was only recorded by the host, so the test switches the power off itself. The second D
    // then adds nothing to the list, while V still turns the cars.
    Mode.SetPower(false);
    Editor->FormKeyDown('D', 0);
    Editor->FormKeyDown('V', 0);
    EXPECT_EQ(Calls(), "ChangeTrainSpeed; ChangeTrainSpeed; ChangeTrainSpeed; SetDrivingDirection; SB_Power; "
                       "TurnCarsRound");
    Keys.Calls.clear();
    // Space arrives as a character, not as a key-down, so the stop command is tested through
    // FormKeyPress.
    Editor->FormKeyPress(QLatin1Char(' '), 0);
    EXPECT_EQ(Calls(), "SB_Stop");
}

TEST_F(TEditorKeysTest, CtrlZeroAsksBeforeResettingTheHeights)
{
    KavroTest::TScriptedMessageBox box;
    Editor->State.ShowTrackHeights = true;
    PickJoint(5);
    // The answer must be set before the key is pressed, because the question is asked and answered
    // inside FormKeyDown.
    box.Answer(ModalResultOf(TMsgDlgBtn::mbNo));
    Editor->FormKeyDown(TVirtualKey::Digit0, TShift::Ctrl);
    EXPECT_EQ(box.LastMessage(), Translate("$wResetHeights"));
    EXPECT_EQ(Calls(), "");
    // After No the joint stays picked; after Yes, below, the pick is dropped along with the reset,
    // so no stale height remains in the target.
    EXPECT_TRUE(Editor->State.HeightTarget.Owner);
    box.Answer(ModalResultOf(TMsgDlgBtn::mbYes));
    Editor->FormKeyDown(TVirtualKey::Digit0, TShift::Ctrl);
    EXPECT_EQ(Calls(), "ResetHeightsOfSelected");
    EXPECT_FALSE(Editor->State.HeightTarget.Owner);
    // Without a selected piece nothing is asked.
    Plan->DeselectAll();
    Editor->FormKeyDown(TVirtualKey::Digit0, TShift::Ctrl);
    // Still the two questions from before: the third press did not open a box.
    EXPECT_EQ(box.Shown.size(), 2u);
}

TEST_F(TEditorKeysTest, TypedDigitsSetThePickedJointsHeight)
{
    struct Case {
        const char *name;
        bool mm;
        double start;        ///< height before, mm
        std::string typed;   ///< "b" stands for Backspace
        // A typed character does not always set a height: the separator alone records nothing, so
        // "12.5" has four characters but three heights.
        std::vector<double> set; ///< heights set, in the display unit
    };
    // Millimetres keep one decimal and inches two. In "12.05" the 0 sets 12 again and is
    // forgotten, so the 5 becomes the first decimal and gives 12.5. In inches the 0 is kept: from
    // 1, ".05" sets 1 and then 1.05, which is 26.67 mm.
    const Case cases[] = {
        {"1, 2, separator, 5 from 0", true, 0, "12.5", {1, 12, 12.5}},
        {"a 0 after the separator is not kept in millimetres", true, 0, "12.05", {1, 12, 12, 12.5}},
        {"a second decimal is ignored in millimetres", true, 12.5, "7", {}},
        {"a second separator is ignored", true, 12.5, ".", {}},
        {"Backspace takes the last character", true, 12.5, "bb", {12, 1}},
        {"Backspace on one digit gives 0", true, 7, "b", {0}},
        {"separator, 0, 5 from 1 inch", false, 25.4, ".05", {1, 1.05}},
        {"a third decimal is ignored in inches", false, 25.4 * 1.05, "3", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Settings.UnitsMm = c.mm;
        // UnitFactor has to follow the unit just chosen, since the expected heights are multiplied
        // by it below.
        ApplyUnitFactor();
        Editor->State.NumericHeights = true;
        PickJoint(c.start);
        // Every typed character must be handled, even one that is ignored, such as a 7 after 12.5.
        for (char ch : c.typed)
            EXPECT_TRUE(Editor->FormKeyPress(ch == 'b' ? QChar(8) : QChar::fromLatin1(ch), 0).Handled);
        // The counts must match before the loop indexes both lists in step.
        ASSERT_EQ(Keys.Heights.size(), c.set.size());
        for (size_t i = 0; i < c.set.size(); ++i)
            EXPECT_NEAR(Keys.Heights[i], c.set[i] * UnitFactor, 1e-4);
        TearDown();
    }
}

TEST_F(TEditorKeysTest, CharactersEnterSpaceAndZoom)
{
    struct Case {
        const char *name;
        QChar ch;
        uint8_t shift;
        std::function<void()> setUp;
        std::string calls;
    };
    // The zoom characters are stopped by the zoom lock, a figure tool or Alt. Enter needs both a
    // picked joint and the heights shown, so its second case leaves out just the latter.
    const Case cases[] = {
        {"/ fits the plan", QLatin1Char('/'), 0, []  {}, "ZoomToFit1_dntr_"},
        {"+ zooms in", QLatin1Char('+'), 0, []  {}, "ZoomIn1"},
        {"- zooms out", QLatin1Char('-'), 0, []  {}, "ZoomOut1"},
        {"the zoom lock stops the zoom characters", QLatin1Char('+'), 0,
         [this] { Editor->State.ZoomLocked = true; }, ""},
        {"a figure tool stops them", QLatin1Char('+'), 0,
         [this] { Editor->SelectFigureTool(TFigureToolNo::Rectangle); }, ""},
        {"Alt stops every character", QLatin1Char('+'), TShift::Alt, []  {}, ""},
        {"Enter gives the selection the picked height", QChar(13), 0,
         [this] {
             Editor->State.ShowTrackHeights = true;
             PickJoint(4);
         },
         "SetHeightOfSelected"},
        {"Enter without the track heights shown does nothing", QChar(13), 0,
         [this] { PickJoint(4); }, ""},
        {"Space outside the train mode does nothing", QLatin1Char(' '), 0, []  {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.setUp();
        EXPECT_EQ(Editor->FormKeyPress(c.ch, c.shift).Handled, !c.calls.empty());
        EXPECT_EQ(Calls(), c.calls);
        TearDown();
    }
}

TEST_F(TEditorKeysTest, EscCancelsAndBackspaceStepsBackTheBaseboard)
{
    // The script has a P with no R after it, so the rubber band is still open when Esc arrives.
    Run("P 200 200");
    ASSERT_TRUE(Editor->State.RubberBandSelect);
    // Nothing runs: Esc clears the selection and the band without calling itself handled.
    EXPECT_FALSE(Editor->FormKeyPress(QChar(27), TShift::Shift).Handled);
    EXPECT_FALSE(Editor->State.RubberBandSelect);
    EXPECT_EQ(Plan->SelectedRailCount(), 0);
    // With Alt held, Esc is stopped like other characters and asks for no repaint.
    EXPECT_FALSE(Editor->FormKeyPress(QChar(27), TShift::Alt).Repaint);

    Editor->State.BaseboardDrawing = true;
    // The last M leaves a fourth point at the pointer, after the three placed by P.
    Run("P 0 0 M 100 0 P 100 0 M 100 100 P 100 100 M 0 100");
    ASSERT_EQ(Plan->Baseboard().PointCount(), 4);
    EXPECT_TRUE(Editor->FormKeyPress(QChar(8), 0).Handled);
    ASSERT_EQ(Plan->Baseboard().PointCount(), 3);
    // Backspace took out the last placed point, (100, 100), and kept the one that follows the
    // pointer, which moves from index 3 to index 2.
    EXPECT_EQ(Plan->Baseboard().GetPoint(1), (TPoint{100, 0}));
    EXPECT_EQ(Plan->Baseboard().GetPoint(2), (TPoint{0, 100}));
}

// A flexible piece being drawn: the plus and minus keys zoom about the centre of the drawing area and
// the letters do nothing.
TEST_F(TEditorKeysTest, FlexZoomKeepsThePlanPointAtTheCentre)
{
    // Works on a copy of the straight's end joint, so changing its direction and owner does not
    // alter the rail. The flexible piece starts from it.
    TJunctionPoint j = Plan->ReadRail(0).Joints.at(1);
    j.Direction = 0;
    j.Owner = Plan->GetRail(0);
    Plan->AddRail(std::make_unique<TFlexRail>("F1", "8", H0Metrics(), j, 500, 100, true));
    Editor->BeginFlexDrawing();
    Run("M 200 0 P 200 0 R 200 0");
    // 400 is half the 800 wide drawing area; the plan position found there must survive the zoom.
    const double before = Screen.ScreenToPlanX(400);
    const TEditorResult r = Editor->FormKeyDown(TVirtualKey::OemPlus, 0);
    EXPECT_TRUE(r.Handled);
    EXPECT_TRUE(r.ViewMoved);
    EXPECT_DOUBLE_EQ(Screen.Zoom, 1.1);
    EXPECT_NEAR(Screen.ScreenToPlanX(400), before, 1);
    // The section start is held in screen coordinates, so it has to be worked out again for the
    // new zoom or the drawn section would leave its plan point.
    EXPECT_EQ(Editor->FlexState().FlexSectionStart, Screen.PlanToScreen(200, 0));
    Editor->FormKeyDown(TVirtualKey::Subtract, 0);
    // Minus divides by the same 1.1 that plus multiplies by, so one of each returns to the
    // starting zoom.
    EXPECT_DOUBLE_EQ(Screen.Zoom, 1.1 / 1.1);
    // The zoom stops at 20; the letters and Home do nothing while drawing.
    Screen.Zoom = 20;
    Editor->FormKeyDown(TVirtualKey::Add, 0);
    EXPECT_EQ(Screen.Zoom, 20);
    Settings.ShowSeparators = true;
    EXPECT_FALSE(Editor->FormKeyDown('S', 0).Handled);
    EXPECT_TRUE(Settings.ShowSeparators);
    // With the zoom locked the keys do nothing.
    Screen.Zoom = 1;
    Editor->State.ZoomLocked = true;
    Editor->FormKeyDown(TVirtualKey::OemPlus, 0);
    EXPECT_EQ(Screen.Zoom, 1);
}

} // namespace EditorKeysTest
