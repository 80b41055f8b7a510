// Tests of in-place text editing through the editor: arming the tool, opening the box, typing, committing
// as one undo step (Enter or a press beside the box), Esc, a pasted line break, editing an existing
// label (unchanged, new font, turned, emptied, too small) and the box following the view.
#include "editing/text_editing.h"

#include <memory>

#include <gtest/gtest.h>

#include "figures/fig_text.h"
#include "foundation/numbers.h"
#include "foundation/translation.h"
#include "platform/recording_canvas.h"
#include "tests/editing/editor_fixture.h"
#include "tests/figures/figure_test_support.h"
#include "tests/scripted_message_box.h"

namespace TextEditingTest {

using namespace EditorTest;

class TTextEditingTest : public TEditorTest {
protected:
    TTextEditing &Box() { return Editor->TextEditing(); }

    /** Starts again from an empty plan, a fresh view, host and editor (for a table of cases). */
    void Fresh()
    {
        TearDown();
        Screen = TPlanView{};
        Host = TRecordingEditorHost{};
        SetUp();
    }

    /** Returns the label at an index of the figure list; fails when it is none. */
    const TFigText2D &LabelAt(int32_t index)
    {
        const auto *label = dynamic_cast<const TFigText2D *>(&Plan->ReadFigure(index));
        EXPECT_NE(label, nullptr);
        return *label;
    }
    /** Adds a selected label and stores the plan as the newest undo step. */
    void AddSelectedLabel(double angle, int32_t size = 10)
    {
        auto label = std::make_unique<TFigText2D>(nullptr, 100, 50, QStringLiteral("Station"),
                                                  QStringLiteral("Arial"), size);
        label->Angle = angle;
        label->SetColor(0x00C000);
        label->SetLayer(2);
        label->SetSelected(true);
        Plan->AddFigure(std::move(label), true);
        Settle();
    }
    /** Opens a new box at the pixel through the armed add-text tool. */
    void OpenAt(int32_t x, int32_t y)
    {
        Editor->AddText();
        Run("P " + std::to_string(x) + " " + std::to_string(y));
    }
    /** Width of the text and height of "0" in the box font at the view's zoom, pixels. */
    TLabelBox Measured(const QString &text)
    {
        TRecordingCanvas canvas;
        canvas.Font.Name = Box().BoxFontName;
        canvas.Font.Height = Box().BoxFontHeight();
        return TLabelBox{double(canvas.TextWidth(text)), double(canvas.TextHeight(QStringLiteral("0")))};
    }
};

TEST_F(TTextEditingTest, TheArmedToolOpensTheBoxWhereThePressIs)
{
    Settle();
    const TEditorResult armed = Editor->AddText();
    EXPECT_EQ(Editor->State.AreaCursor, TEditorCursor::IBeam);
    EXPECT_EQ(armed.Message, Translate(QStringLiteral("$AddTextInfo")));
    Run("P 200 100");
    EXPECT_TRUE(Editor->State.TextEditing);
    EXPECT_TRUE(Box().Open);
    EXPECT_EQ(Editor->State.AreaCursor, TEditorCursor::Default);
    EXPECT_FALSE(Host.MenuEnabled);
    EXPECT_EQ(Host.CancelText, Translate(QStringLiteral("$CancelTextEditingMsg")));
    EXPECT_FALSE(Host.PanelsEnabled);
    EXPECT_EQ(Host.ToolWindowsHidden, 1);
    // The press point is the left end and the vertical middle of the first line.
    const TPoint first = Screen.PlanToScreen(Box().FirstChar);
    EXPECT_EQ(first.X, 200);
    EXPECT_EQ(first.Y, 100 - DRound(Box().LineHeight / 2.0L));
    EXPECT_EQ(Box().Width, DRound(Screen.PixelsPerInch * 1.25L));
    EXPECT_EQ(Box().Height, Box().LineHeight + 6);
    EXPECT_EQ(Plan->FigureCount(), 0);
}

// Enter and a press beside the box both make the label, at the end of the list on the active layer,
// centred on the typed text, as one undo step; the mode ends and everything comes back.
TEST_F(TTextEditingTest, CommittingMakesOneLabelAsOneUndoStep)
{
    for (const bool byPress : {false, true}) {
        SCOPED_TRACE(byPress ? "press" : "Enter");
        Fresh();
        Screen.Zoom = 2;
        Screen.OffsetX = 10;
        HideLayers({});
        ASSERT_TRUE(Plan->SetActiveLayer(1));
        Settle();
        const int32_t undoTop = Plan->UndoTop();
        OpenAt(200, 100);
        Box().SetText(QStringLiteral("Yard"));
        const TPoint first = Screen.PlanToScreen(Box().FirstChar);
        if (byPress)
            Run("P 10 10");
        else
            Editor->CommitText();
        EXPECT_FALSE(Editor->State.TextEditing);
        EXPECT_FALSE(Box().Open);
        EXPECT_TRUE(Host.MenuEnabled);
        EXPECT_TRUE(Host.PanelsEnabled);
        EXPECT_EQ(Host.ToolWindowsRestored, 1);
        ASSERT_EQ(Plan->FigureCount(), 1);
        const TFigText2D &label = LabelAt(0);
        EXPECT_EQ(label.Text, QStringLiteral("Yard"));
        EXPECT_EQ(label.FontName, Box().BoxFontName);
        EXPECT_EQ(label.FontSize, Box().BoxFontSize);
        EXPECT_EQ(label.Layer, 1);
        EXPECT_EQ(label.Angle, 0);
        const TLabelBox text = Measured(QStringLiteral("Yard"));
        EXPECT_NEAR(label.X, (first.X + text.W / 2) / 2 - 10, 1e-9);
        EXPECT_NEAR(label.Y, (first.Y + text.H / 2) / 2, 1e-9);
        EXPECT_EQ(Plan->UndoTop(), undoTop + 1) << "one undo step";
        EXPECT_TRUE(Plan->Undo());
        EXPECT_EQ(Plan->FigureCount(), 0);
    }
}

TEST_F(TTextEditingTest, EscAndEmptyBoxesChangeNothing)
{
    struct Case {
        const char *name;
        QString text;
        bool esc;
    } cases[] = {
        {"Esc", QStringLiteral("Yard"), true},
        {"empty", QString(), false},
        {"blanks and line breaks", QStringLiteral("  \n "), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Settle();
        const int32_t undoTop = Plan->UndoTop();
        OpenAt(50, 50);
        Box().SetText(c.text);
        if (c.esc)
            Run("X");
        else
            Editor->CommitText();
        EXPECT_FALSE(Editor->State.TextEditing);
        EXPECT_TRUE(Host.MenuEnabled);
        EXPECT_EQ(Plan->FigureCount(), 0);
        EXPECT_EQ(Plan->UndoTop(), undoTop);
        EXPECT_TRUE(Box().Text.isEmpty());
    }
}

// A pasted line break makes the box a line higher while it is open; the label gets one line, the break
// a blank, and that line reads back.
TEST_F(TTextEditingTest, APastedLineBreakBecomesABlank)
{
    Settle();
    OpenAt(50, 50);
    Box().SetText(QStringLiteral("Platform\r\n2"));
    EXPECT_EQ(Box().Height, 2 * Box().LineHeight + 6);
    Box().SetText(QStringLiteral("Platform\n"));
    EXPECT_EQ(Box().Height, 2 * Box().LineHeight + 6) << "the caret's empty line counts";
    Box().SetText(QStringLiteral("Platform\n2"));
    Run("P 300 300");
    ASSERT_EQ(Plan->FigureCount(), 1);
    EXPECT_EQ(LabelAt(0).Text, QStringLiteral("Platform 2"));
    const QStringList lines = FigureTest::LinesOf(LabelAt(0));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral("  0=Platform 2"));
    const std::unique_ptr<TFigure> back = FigureTest::ReadLines(lines);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(dynamic_cast<const TFigText2D &>(*back).Text, QStringLiteral("Platform 2"));
}

TEST_F(TTextEditingTest, TheBoxGrowsWithItsText)
{
    OpenAt(50, 50);
    const int32_t start = Box().Width;
    Box().SetText(QStringLiteral("x"));
    EXPECT_EQ(Box().Width, start);
    const QString longText = QStringLiteral("A rather long text for a label on the plan");
    Box().SetText(longText);
    EXPECT_EQ(Box().Width, int32_t(Measured(longText).W) + DRound(Screen.PixelsPerInch * 0.3125L));
}

// The box is kept in plan terms: a zoom or a scroll while it is open moves and scales it with the plan.
TEST_F(TTextEditingTest, TheBoxFollowsZoomAndScroll)
{
    OpenAt(120, 80);
    const TCoord first = Box().FirstChar;
    const int32_t lineHeight = Box().LineHeight;
    Screen.OffsetX = -20;
    Screen.Zoom = 3;
    Box().UpdateLineHeight();
    const TPoint at = Screen.PlanToScreen(first);
    EXPECT_EQ(Box().BoxTopLeft(), (TPoint{at.X - Box().FirstCharPos.X, at.Y - Box().FirstCharPos.Y}));
    EXPECT_GT(Box().LineHeight, 2 * lineHeight);
    EXPECT_EQ(Box().BoxFontHeight(), -3 * Box().BoxFontSize);
}

// Clicking beside an unchanged label commits nothing: no undo step, the same label stays.
TEST_F(TTextEditingTest, AnUnchangedLabelStaysAsItIs)
{
    Screen.Zoom = 2;
    AddSelectedLabel(0);
    const int32_t undoTop = Plan->UndoTop();
    const TFigure *before = &Plan->ReadFigure(0);
    Run("D P 100 50"); // the double click and the press it brings
    ASSERT_TRUE(Editor->State.TextEditing);
    EXPECT_EQ(Box().Text, QStringLiteral("Station"));
    EXPECT_EQ(Box().BoxFontSize, 10);
    EXPECT_EQ(Box().BoxFontHeight(), -20) << "size 10 at zoom 2";
    FigureTest::ExpectPoint(Box().FirstChar, LabelAt(0).TextTopLeft(true));
    EXPECT_EQ(Box().EditorStartWidth, Box().Width);
    Run("P 500 500");
    EXPECT_FALSE(Editor->State.TextEditing);
    EXPECT_EQ(Plan->UndoTop(), undoTop);
    ASSERT_EQ(Plan->FigureCount(), 1);
    EXPECT_EQ(&Plan->ReadFigure(0), before);
    EXPECT_EQ(Box().BoxFontName, QStringLiteral("Arial")) << "the box font comes back";
    EXPECT_EQ(Box().BoxFontSize, 12);
}

// A changed label is replaced at the same place, angle, colour and layer, as one undo step; a turned
// label is edited unturned and turns back about its old centre.
TEST_F(TTextEditingTest, AChangedLabelIsReplacedInPlace)
{
    for (const double angle : {0.0, 30.0}) {
        SCOPED_TRACE(angle);
        Fresh();
        Screen.Zoom = 2;
        AddSelectedLabel(angle);
        const TCoord oldCentre = LabelAt(0).GetCenter();
        const TCoord oldTopLeft = LabelAt(0).TextTopLeft(true);
        const int32_t undoTop = Plan->UndoTop();
        Run("D P 100 50"); // the double click and the press it brings
        // A font that is not installed measures as Arial: the text keeps its size.
        Box().SetBoxFontName(QStringLiteral("Helvetica Narrow Missing"));
        Editor->CommitText();
        ASSERT_EQ(Plan->FigureCount(), 1);
        const TFigText2D &label = LabelAt(0);
        EXPECT_EQ(label.FontName, QStringLiteral("Helvetica Narrow Missing"));
        EXPECT_EQ(label.Text, QStringLiteral("Station"));
        EXPECT_EQ(label.FontSize, 10);
        EXPECT_EQ(label.Angle, angle);
        EXPECT_EQ(label.Color, 0x00C000);
        EXPECT_EQ(label.Layer, 2);
        if (angle == 0)
            FigureTest::ExpectPoint(label.TextTopLeft(true), oldTopLeft, 1e-9);
        else
            FigureTest::ExpectPoint(label.GetCenter(), oldCentre, 1e-3);
        EXPECT_EQ(Plan->UndoTop(), undoTop + 1);
        EXPECT_TRUE(Plan->Undo());
        ASSERT_EQ(Plan->FigureCount(), 1);
        EXPECT_EQ(LabelAt(0).FontName, QStringLiteral("Arial"));
    }
}

TEST_F(TTextEditingTest, EmptyingALabelDeletesIt)
{
    AddSelectedLabel(0);
    const int32_t undoTop = Plan->UndoTop();
    Run("D P 100 50"); // the double click and the press it brings
    Box().SetText(QString());
    Run("P 500 500");
    EXPECT_EQ(Plan->FigureCount(), 0);
    EXPECT_EQ(Plan->UndoTop(), undoTop + 1);
    EXPECT_TRUE(Plan->Undo());
    EXPECT_EQ(Plan->FigureCount(), 1);
}

// Only the edited label goes: a piece selected with it stays.
TEST_F(TTextEditingTest, OnlyTheEditedLabelIsReplaced)
{
    AddChain(1);
    AddSelectedLabel(0);
    Plan->SetRailSelected(0, true);
    ASSERT_TRUE(Editor->EditText().Message == std::nullopt);
    ASSERT_TRUE(Editor->State.TextEditing);
    Box().SetText(QStringLiteral("Halt"));
    Editor->CommitText();
    EXPECT_EQ(Plan->RailCount(), 1);
    ASSERT_EQ(Plan->FigureCount(), 1);
    EXPECT_EQ(LabelAt(0).Text, QStringLiteral("Halt"));
}

TEST_F(TTextEditingTest, ALabelTooSmallToEditSaysSo)
{
    KavroTest::TScriptedMessageBox boxes;
    Screen.Zoom = 0.5;
    AddSelectedLabel(0, 4);
    const int32_t undoTop = Plan->UndoTop();
    Run("D P 100 50"); // the double click and the press it brings
    EXPECT_FALSE(Editor->State.TextEditing);
    EXPECT_TRUE(Host.MenuEnabled);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Message, Translate(QStringLiteral("$TooSmallText")));
    EXPECT_EQ(Plan->UndoTop(), undoTop);
    EXPECT_EQ(Box().BoxFontSize, 12) << "the box font stays";
}

TEST_F(TTextEditingTest, NoTextToolWhileTrainsRun)
{
    Mode.Enter();
    Editor->AddText();
    EXPECT_EQ(Editor->State.AreaCursor, TEditorCursor::Default);
}

TEST_F(TTextEditingTest, FontSizesOutsideTheLabelRangeAreRefused)
{
    OpenAt(10, 10);
    EXPECT_FALSE(Box().SetBoxFontSize(0));
    EXPECT_FALSE(Box().SetBoxFontSize(MaxLabelFontSize + 1));
    EXPECT_TRUE(Box().SetBoxFontSize(20));
    EXPECT_EQ(Box().BoxFontSize, 20);
}

// Without an open box the font boxes change the selected labels, each change one undo step; while a
// name is typed no step is pushed yet. With the box open they change the box font only.
TEST_F(TTextEditingTest, FontBoxesChangeTheSelectedLabelsOrTheBox)
{
    HideLayers({});
    AddSelectedLabel(0);
    AddSelectedLabel(45);
    const int32_t undoTop = Plan->UndoTop();
    EXPECT_TRUE(Box().ApplyFontName(QStringLiteral("Liberation Serif"), true));
    EXPECT_EQ(Plan->UndoTop(), undoTop) << "still typing";
    EXPECT_FALSE(Box().ApplyFontName(QStringLiteral("Liberation Serif"), false)) << "nothing left to change";
    EXPECT_TRUE(Box().ApplyFontSize(14));
    EXPECT_EQ(Plan->UndoTop(), undoTop + 1);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(LabelAt(i).FontName, QStringLiteral("Liberation Serif"));
        EXPECT_EQ(LabelAt(i).FontSize, 14);
    }
    EXPECT_FALSE(Box().ApplyFontSize(0));
    EXPECT_EQ(LabelAt(0).FontSize, 14);

    Plan->DeselectAll();
    OpenAt(10, 10);
    const int32_t undoOpen = Plan->UndoTop();
    EXPECT_FALSE(Box().ApplyFontSize(20));
    EXPECT_FALSE(Box().ApplyFontName(QStringLiteral("Liberation Mono"), false));
    EXPECT_EQ(Box().BoxFontSize, 20);
    EXPECT_EQ(Box().BoxFontName, QStringLiteral("Liberation Mono"));
    EXPECT_EQ(Plan->UndoTop(), undoOpen);
    EXPECT_EQ(LabelAt(0).FontSize, 14);
}

TEST_F(TTextEditingTest, TheTextToolbarFollowsTheSelection)
{
    EXPECT_FALSE(Box().TextToolbarState().Shown) << "nothing selected";
    AddSelectedLabel(0);
    TTextToolbarState state = Box().TextToolbarState();
    EXPECT_TRUE(state.Shown);
    EXPECT_EQ(state.FontName, QStringLiteral("Arial"));
    EXPECT_EQ(state.FontSize, QStringLiteral("10"));

    AddSelectedLabel(0, 12);
    state = Box().TextToolbarState();
    EXPECT_EQ(state.FontName, QStringLiteral("Arial"));
    EXPECT_EQ(state.FontSize, QString()) << "the sizes differ";

    static_cast<TFigText2D *>(Plan->GetFigure(0))->SetFontName(QStringLiteral("No Such Font"));
    EXPECT_EQ(Box().TextToolbarState().FontName, QString()) << "not installed, and they differ";

    struct Case {
        const char *name;
        void (*select)(TRailway &);
    } hidden[] = {
        {"a label and a box", [](TRailway &plan) {
             auto box = std::make_unique<TBoxFigure>(0, 0, 10, 10);
             box->SetSelected(true);
             plan.AddFigure(std::move(box), true);
         }},
        {"a label and a piece", [](TRailway &plan) { plan.SetRailSelected(0, true); }},
    };
    for (const Case &c : hidden) {
        SCOPED_TRACE(c.name);
        Fresh();
        AddChain(1);
        AddSelectedLabel(0);
        c.select(*Plan);
        EXPECT_FALSE(Box().TextToolbarState().Shown);
    }
}

TEST(TLabelFonts, SizesAndDefault)
{
    const QList<int32_t> sizes = LabelFontSizes();
    EXPECT_EQ(sizes.front(), 4);
    EXPECT_EQ(sizes.back(), 120);
    EXPECT_TRUE(sizes.contains(12) && sizes.contains(14) && sizes.contains(36) && sizes.contains(40));
    EXPECT_FALSE(sizes.contains(13) || sizes.contains(38) || sizes.contains(84));
    EXPECT_EQ(sizes.size(), 9 + 12 + 10 + 6);
    EXPECT_EQ(DefaultLabelFont(false), QStringLiteral("Arial"));
    EXPECT_EQ(DefaultLabelFont(true), QStringLiteral("Tahoma")) << "no Meiryo; Tahoma stands in through the font table";
}

} // namespace TextEditingTest
