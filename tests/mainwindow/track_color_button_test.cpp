// The track colour button: its hint and swatch for each colour, a colour chosen in the pop-up reaching
// the selected pieces as one undo step, the standard colour, an empty selection and the reset on a new
// or opened plan.
#include <QToolButton>

#include "../test_support.h"
#include "commands_fixture.h"
#include "foundation/color_grid.h"
#include "foundation/translation.h"
#include "foundation/ui/derived_texts.h"
#include "foundation/ui/color_picker_window.h"
#include "layout/library_model.h"
#include "layout/part_palette.h"
#include "layout/plan_writer.h"
#include "mainwindow/track_color.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/program_startup.h"

namespace TrackColorButtonTest {

using namespace CommandsTest;

// A hint is the translated "$TrackColor", a space and the colour in brackets. The colour is
// written as red, green, blue hex digits, while TColor keeps red in its lowest byte, so the pairs
// come out in reverse.
TEST(TrackColorTexts, HintNamesTheColourRedGreenBlue)
{
    struct Case {
        TColor Color;
        QString Inner;
    };
    // 0x123456 has red 56, green 34 and blue 12, hence "563412". clNone gives the "$NoColor" text
    // instead of digits, and 0 is a real colour, black, which must not be taken for it.
    const Case cases[] = {{clNone, Translate(QStringLiteral("$NoColor"))},
                          {0x0000FF, QStringLiteral("FF0000")},
                          {0x123456, QStringLiteral("563412")},
                          {0, QStringLiteral("000000")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Color);
        EXPECT_EQ(TrackColorHint(c.Color),
                  Translate(QStringLiteral("$TrackColor")) + QStringLiteral(" (") + c.Inner + QLatin1Char(')'));
    }
}

TEST(TrackColorTexts, SwatchIsFixedAtLowDensityAndGrowsAbove)
{
    struct Case {
        int Ppi, Width, Height;
        QRect Expected; // left, top, right, bottom exclusive
    };
    // The step lies between 105 and 106 ppi. Up to 105 the glyph size is ignored: a 32 pixel glyph
    // expects the same rectangle as a 16 pixel one. From 106 on the rectangle follows the glyph,
    // with the left at 4 and the second corner's x at the width less 4: 24 gives 20, 27 gives 23,
    // 25 gives 21.
    const Case cases[] = {{96, 16, 16, QRect(QPoint(0, 11), QPoint(16, 15))},
                          {105, 32, 32, QRect(QPoint(0, 11), QPoint(16, 15))},
                          {106, 24, 24, QRect(QPoint(4, 15), QPoint(20, 21))},
                          {144, 27, 27, QRect(QPoint(4, 17), QPoint(23, 23))},
                          {144, 25, 25, QRect(QPoint(4, 15), QPoint(21, 22))}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Ppi);
        EXPECT_EQ(TrackColorSwatchRect(c.Ppi, c.Width, c.Height), c.Expected);
    }
}

// Drives the two track colour buttons of the real main window: one applies the current colour, the
// other, with DD in its name, opens the pop-up to pick one.
class TTrackColorButtonTest : public TProgramWindowsTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the lines after it already use Main.
        TProgramWindowsTest::SetUp();
        Main->LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
        OpenNamesFromHost();
        ShowMain();
    }
    // Finds a button by its object name. Callers use the result at once, so the name has to exist
    // in the main window.
    QToolButton *Button(const char *name) { return Main->findChild<QToolButton *>(QString::fromLatin1(name)); }
    /** Three pieces: the first two selected, the last with an own colour of its own. */
    void ThreePieces()
    {
        TRailway &plan = Main->Railway();
        for (int i = 0; i < 3; ++i)
            plan.AddRail(RailwayTest::Straight(i * 200, 0, 0));
        plan.GetRail(0)->SetSelected(true);
        plan.GetRail(1)->SetSelected(true);
        plan.GetRail(2)->SetColor(0x00FF00);
        // Pushed after all changes, so that a later single undo comes back to this state, with the
        // selection and the green third piece in place.
        plan.PushUndo();
    }
    // Opens the pop-up through its button, as a user would. Tests that open it again take the
    // pointer anew from here instead of keeping the earlier one, and check it for null before use.
    TForm_ColorDlg *OpenPicker()
    {
        Button("PJSB_TrackColor_DD_dntr_")->click();
        return Main->TrackColorPicker();
    }
    // Reads the colour actually drawn on the button: the icon is rendered at its icon size and
    // sampled in the middle of the swatch. A 16 by 16 glyph at 96 ppi has its swatch from (0, 11)
    // to (16, 15), so pixel (8, 13) is read.
    QColor SwatchPixel()
    {
        const QToolButton *button = Button("PJSB_TrackColor_dntr_");
        const QImage glyph = button->icon().pixmap(button->iconSize()).toImage();
        const QRect swatch = TrackColorSwatchRect(Main->logicalDpiX(), glyph.width(), glyph.height());
        return glyph.pixelColor(swatch.center());
    }
};

TEST_F(TTrackColorButtonTest, AColourChosenInThePopUpPaintsTheSelectionAsOneUndoStep)
{
    ThreePieces();
    TRailway &plan = Main->Railway();
    // Taken after the set-up's own push, so the difference later counts the pick alone.
    const int32_t top = plan.UndoTop();
    TForm_ColorDlg *picker = OpenPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->Tag, TColorPickerTag::TrackColor);

    QToolButton *colorButton = picker->ColorButtons()[7];
    // The expected colour comes from the button's "Tag" property, so the test does not depend on
    // which colour the grid has at index 7.
    const TColor chosen = colorButton->property("Tag").toInt();
    colorButton->click();
    EXPECT_EQ(Main->TrackColor, chosen);
    EXPECT_EQ(plan.ReadRail(0).Color, chosen);
    EXPECT_EQ(plan.ReadRail(1).Color, chosen);
    EXPECT_EQ(plan.ReadRail(2).Color, 0x00FF00) << "an unselected piece keeps its colour";
    EXPECT_EQ(plan.UndoTop(), top + 1);
    EXPECT_EQ(Button("PJSB_TrackColor_dntr_")->toolTip(), TrackColorHint(chosen));
    EXPECT_EQ(Button("PJSB_TrackColor_DD_dntr_")->toolTip(), TrackColorHint(chosen));
    const QColor swatch = SwatchPixel();
    // Packs the pixel back into a TColor, red lowest and blue highest: pure red (255, 0, 0)
    // becomes 0x0000FF.
    EXPECT_EQ(TColor(swatch.red() | swatch.green() << 8 | swatch.blue() << 16), chosen);

    // One undo has to clear both selected pieces, which shows that they were painted in the same
    // step and not one by one.
    ASSERT_TRUE(plan.Undo());
    EXPECT_EQ(plan.ReadRail(0).Color, clNone);
    EXPECT_EQ(plan.ReadRail(1).Color, clNone);
}

TEST_F(TTrackColorButtonTest, TheStandardColourRemovesTheOwnColour)
{
    ThreePieces();
    TRailway &plan = Main->Railway();
    // Setting the field and clicking the main button paints the selection without the pop-up, so
    // that there is an own colour to remove afterwards.
    Main->TrackColor = 0x0000FF;
    Button("PJSB_TrackColor_dntr_")->click();
    ASSERT_EQ(plan.ReadRail(0).Color, 0x0000FF);

    TForm_ColorDlg *picker = OpenPicker();
    ASSERT_NE(picker, nullptr);
    picker->findChild<QToolButton *>(QStringLiteral("SB_StandardColor"))->click();
    EXPECT_EQ(Main->TrackColor, clNone);
    EXPECT_EQ(plan.ReadRail(0).Color, clNone);
    EXPECT_EQ(plan.ReadRail(1).Color, clNone);
    EXPECT_TRUE(Button("PJSB_TrackColor_dntr_")->toolTip().endsWith(
        QStringLiteral("(") + Translate(QStringLiteral("$NoColor")) + QLatin1Char(')')));
    EXPECT_NE(SwatchPixel(), QColor(Qt::red)) << "the standard colour is an outline, not a filled swatch";
}

// The pop-up shows the track colour picked last, and that one alone: the Standard button after a colour,
// the colour after the Standard button.
TEST_F(TTrackColorButtonTest, ThePopUpPressesOnlyTheLastPick)
{
    // Lists what is pressed in the pop-up: "Standard" first if it is down, then the tooltip of
    // each pressed colour button. Comparing the whole list with a single entry also fails when an
    // earlier pick is still pressed.
    const auto pressed = [](TForm_ColorDlg *picker) {
        QStringList down;
        auto *standard = picker->findChild<QToolButton *>(QStringLiteral("SB_StandardColor"));
        if (standard->isChecked())
            down << QStringLiteral("Standard");
        for (QToolButton *button : picker->ColorButtons())
            if (button->isChecked())
                down << button->toolTip();
        return down;
    };
    TForm_ColorDlg *picker = OpenPicker();
    ASSERT_NE(picker, nullptr);
    // The assertion on the tag below makes sure that this index really is red; the later checks
    // expect its tooltip "FF0000".
    QToolButton *red = picker->ColorButtons()[size_t(ColorGridColumnCount + 2)];
    ASSERT_EQ(red->property("Tag").toInt(), clRed);
    red->click();
    ASSERT_EQ(Main->TrackColor, clRed);

    picker = OpenPicker();
    EXPECT_EQ(pressed(picker), QStringList{QStringLiteral("FF0000")});
    picker->findChild<QToolButton *>(QStringLiteral("SB_StandardColor"))->click();
    ASSERT_EQ(Main->TrackColor, clNone);

    picker = OpenPicker();
    EXPECT_EQ(pressed(picker), QStringList{QStringLiteral("Standard")});
    picker->ColorButtons()[size_t(ColorGridColumnCount + 2)]->click();

    picker = OpenPicker();
    EXPECT_EQ(pressed(picker), QStringList{QStringLiteral("FF0000")});
    picker->close();
}

// With no piece selected, the click must neither paint the piece nor push an empty undo step.
TEST_F(TTrackColorButtonTest, NothingSelectedChangesNothing)
{
    TRailway &plan = Main->Railway();
    plan.AddRail(RailwayTest::Straight(0, 0, 0));
    plan.PushUndo();
    const int32_t top = plan.UndoTop();
    Main->TrackColor = 0x0000FF;
    Button("PJSB_TrackColor_dntr_")->click();
    EXPECT_EQ(plan.ReadRail(0).Color, clNone);
    EXPECT_EQ(plan.UndoTop(), top);
}

TEST_F(TTrackColorButtonTest, ThePopUpMarksTheSelectionsCommonColour)
{
    TRailway &plan = Main->Railway();
    for (int i = 0; i < 2; ++i)
        plan.AddRail(RailwayTest::Straight(i * 200, 0, 0));
    plan.PushUndo();
    // The first piece never gets an own colour here, so SecondColor alone decides whether the two
    // agree.
    struct Case {
        const char *Name;
        bool SelectFirst, SelectSecond;
        TColor SecondColor;
        bool AnySelected;
        // No value means that there is no common colour, either because nothing is selected or
        // because the colours differ. A value of clNone means that the selected pieces agree on
        // having no own colour.
        std::optional<TColor> Common;
    };
    const Case cases[] = {
        {"none selected", false, false, 0x00FF00, false, std::nullopt},
        {"one colour", true, true, clNone, true, clNone},
        {"mixed", true, true, 0x00FF00, true, std::nullopt},
        {"the other unselected", true, false, 0x00FF00, true, clNone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        plan.GetRail(0)->SetSelected(c.SelectFirst);
        plan.GetRail(1)->SetSelected(c.SelectSecond);
        // Set even when the second piece is not selected: in the last case its green must be left
        // out, and the common colour stays clNone.
        plan.GetRail(1)->SetColor(c.SecondColor);
        plan.PushUndo();
        const TSelectionColor common = SelectedPiecesColor(plan);
        EXPECT_EQ(common.AnySelected, c.AnySelected);
        EXPECT_EQ(common.Color, c.Common);
    }
    // Mixed colours: no colour button and not the standard one is marked.
    plan.GetRail(1)->SetSelected(true);
    // The last case left the first piece selected without an own colour and the second one green,
    // so selecting the second as well makes the selection mixed.
    plan.PushUndo();
    TForm_ColorDlg *picker = OpenPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->findChild<QToolButton *>(QStringLiteral("SB_StandardColor"))->isChecked());
    picker->close();
}

TEST_F(TTrackColorButtonTest, ANewOrOpenedPlanResetsTheColourAndTheUsedPartMarks)
{
    const QString planFile = PathOf(QStringLiteral("reset.olph"));
    {
        // The file to open is written from a separate railway, so the main window's own plan is
        // not touched by preparing it.
        TRailway source;
        source.ResetLayers(0);
        source.AddRail(RailwayTest::Straight(0, 0, 0));
        source.PushUndo();
        ASSERT_GT(SavePlanToFile(source, planFile, false).Size, 0);
    }
    struct Case {
        const char *Command;
    };
    const Case cases[] = {{"New1"}, {"Open1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Command);
        // Colour, hint and used mark are set again for each command; otherwise "Open1" would pass
        // merely because "New1" had already reset them.
        Main->TrackColor = 0x0000FF;
        Main->UpdateTrackColorHint();
        MarkPartButtonUsed(TrackLibraries(), QStringLiteral("Maker|Straight|G231"));
        // Only "Open1" is given a file name. One queued for "New1" as well could be left over for
        // the next pass.
        if (QLatin1String(c.Command) == QLatin1String("Open1"))
            Host.OpenNames.push_back(planFile);
        Main->Action(QString::fromLatin1(c.Command))->trigger();
        EXPECT_EQ(Main->TrackColor, clNone);
        EXPECT_EQ(Button("PJSB_TrackColor_dntr_")->toolTip(), TrackColorHint(clNone));
        EXPECT_TRUE(TrackLibraries().UsedParts.isEmpty());
    }
}

TEST_F(TTrackColorButtonTest, TheInterfaceTextRefreshRewritesTheHints)
{
    Main->TrackColor = 0x0000FF;
    // The hints are emptied first, so that the right text afterwards can only come from the
    // refresh.
    for (const char *name : {"PJSB_TrackColor_dntr_", "PJSB_TrackColor_DD_dntr_"})
        Button(name)->setToolTip(QString());
    RefreshDerivedTexts();
    for (const char *name : {"PJSB_TrackColor_dntr_", "PJSB_TrackColor_DD_dntr_"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Button(name)->toolTip(), TrackColorHint(0x0000FF));
    }
}

} // namespace TrackColorButtonTest
