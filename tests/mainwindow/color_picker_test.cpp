// The colour picker's choices: the grid's shades and hints, marking a colour, what each way of closing
// tells the waiting caller, and the pop-up's geometry; the wait window's progress steps.
#include "foundation/ui/color_picker_window.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QApplication>
#include <QProgressBar>
#include <QToolButton>

#include "foundation/ui/wait_window.h"

// Drives the colour picker and the wait window through their own functions, button clicks and key
// events, with no user present. The first tests hold the grid's functions against numbers written
// by hand. The fixture tests open a picker under a caller's tag and read the outcome in two
// places: the shared SelectedColor and the ColorPicked signals collected in Told. The last tests
// step, cancel and reopen a wait window.
TEST(TColorGrid, ShadesAreTheBaseColourStepsClampedPerChannel)
{
    // Channels written out one by one; the colour value holds red in its low byte.
    struct Row {
        int row, column;
        int red, green, blue;
    };
    // Column 2 holds the base colour and the other columns step away from it. Row 12 steps by 48:
    // 255, 0, 127 less 96 gives 159, 0, 31, with green held at 0. The grey and red rows step by
    // 64, so grey reaches 127 + 128 = 255 in column 4.
    const Row rows[] = {
        {0, 2, 127, 127, 127}, {0, 0, 0, 0, 0},         {0, 4, 255, 255, 255}, {0, 3, 191, 191, 191},
        {1, 1, 191, 0, 0},     {1, 4, 255, 128, 128},   {2, 0, 159, 31, 0},    {2, 4, 255, 223, 96},
        {8, 1, 0, 79, 207},    {12, 2, 255, 0, 127},    {12, 0, 159, 0, 31},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "row " << r.row << " column " << r.column);
        EXPECT_EQ(ColorGridColor(r.row, r.column), TColor(r.red | (r.green << 8) | (r.blue << 16)));
    }
}

TEST(TColorGrid, HintsAreRedGreenBlueInUppercaseHex)
{
    // Red and blue swap ends and each channel keeps two digits, so a low byte of 0C comes out
    // first, with its leading zero.
    EXPECT_EQ(ColorButtonHint(0x0000FF), QStringLiteral("FF0000"));
    EXPECT_EQ(ColorButtonHint(0x7F00FF), QStringLiteral("FF007F"));
    EXPECT_EQ(ColorButtonHint(0x0A0B0C), QStringLiteral("0C0B0A"));
}

TEST(TColorGrid, GeometryFollowsTheScreenDensity)
{
    // The left edge 4, the top 27 and the 19 below MoreColorsTop stay fixed; the button distance
    // and the other margins follow the density. At 120 ppi MoreColorsTop is 27 + 299 + 5 = 331 and
    // the height 331 + 19 + 5 = 355.
    struct Case {
        int ppi, cell, moreColorsTop, width, height;
    };
    // 96 ppi: cells 19, buttons 18 apart; 120 ppi: cells 24, buttons 23 apart, margin 5.
    const Case cases[] = {
        {96, 19, 27 + 13 * 18 + 4, 4 + 90 + 4, 27 + 13 * 18 + 4 + 19 + 4},
        {120, 24, 27 + 13 * 23 + 5, 4 + 115 + 5, 27 + 13 * 23 + 5 + 19 + 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ppi);
        const TColorPickerGeometry g = ColorPickerGeometry(c.ppi);
        EXPECT_EQ(g.CellSize, c.cell);
        EXPECT_EQ(g.MoreColorsTop, c.moreColorsTop);
        EXPECT_EQ(g.ClientWidth, c.width);
        EXPECT_EQ(g.ClientHeight, c.height);
    }
    const TColorPickerGeometry g = ColorPickerGeometry(120);
    EXPECT_EQ(ColorGridButtonPos(g, 0, 0), (TPoint{4, 27}));
    // The call takes the row first, the point takes x first: column 1 moves x by 23, row 2 moves y
    // by 46.
    EXPECT_EQ(ColorGridButtonPos(g, 2, 1), (TPoint{4 + 23, 27 + 46}));
}

class TColorPickerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        SelectedColor = 0x123456;
        Picker = std::make_unique<TForm_ColorDlg>(nullptr, 120);
        QObject::connect(Picker.get(), &TForm_ColorDlg::ColorPicked,
                         [this](int tag, TColor color) { Told.push_back({tag, color}); });
    }
    // SelectedColor outlives the fixture, so without this a later test would start with the colour
    // left here.
    void TearDown() override { SelectedColor = clNone; }

    void Open(int tag)
    {
        // The tag says who waits for the colour; it is set on each opening because closing clears
        // it.
        Picker->Tag = tag;
        Picker->show();
        QApplication::processEvents();
    }
    // Gives null for an unknown name, and the tests use the result unchecked, so the name must be
    // that of a button in the picker.
    QToolButton *Button(const char *name) { return Picker->findChild<QToolButton *>(QString::fromLatin1(name)); }

    std::unique_ptr<TForm_ColorDlg> Picker;
    std::vector<std::pair<int, TColor>> Told;
};

TEST_F(TColorPickerTest, EveryWayOfClosingTellsTheRightCaller)
{
    ASSERT_EQ(Picker->ColorButtons().size(), size_t(ColorGridRowCount * ColorGridColumnCount));
    // Buttons are stored row by row, five to a row: index 7 is 1 * 5 + 2, so row 1, column 2.
    EXPECT_EQ(Picker->ColorButtons()[7]->toolTip(), ColorButtonHint(ColorGridColor(1, 2)));
    EXPECT_EQ(Picker->ColorButtons()[7]->size(), QSize(23, 23));

    struct Case {
        const char *what;
        int tag;
        std::function<void(TColorPickerTest &)> act;
        bool told;
        TColor selected;
    };
    const Case cases[] = {
        {"a colour button", TColorPickerTag::TrackColor, [](TColorPickerTest &t) { t.Picker->ColorButtons()[7]->click(); },
         true, ColorGridColor(1, 2)},
        {"the Standard button", TColorPickerTag::SettingsPanel, [](TColorPickerTest &t) { t.Button("SB_StandardColor")->click(); },
         true, clNone},
        {"Esc", TColorPickerTag::TrackColor,
         [](TColorPickerTest &t) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             // sendEvent runs the handler before it returns and needs no keyboard focus, so the
             // checks can follow at once.
             QApplication::sendEvent(t.Picker.get(), &esc);
         },
         false, 0x123456},
        {"closed from outside", TColorPickerTag::TrackColor, [](TColorPickerTest &t) { t.Picker->close(); }, false, 0x123456},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Told.clear();
        SelectedColor = 0x123456;
        Open(c.tag);
        // One window serves all the rows, so a choice made in an earlier row must not carry over
        // into this opening.
        EXPECT_FALSE(Picker->Chosen);
        c.act(*this);
        EXPECT_FALSE(Picker->isVisible());
        EXPECT_EQ(Picker->Tag, TColorPickerTag::Nobody);
        EXPECT_EQ(SelectedColor, c.selected);
        // Stops the test on a wrong count, which keeps Told[0] below from reading an empty list.
        ASSERT_EQ(Told.size(), c.told ? 1u : 0u);
        if (c.told) {
            // The signal has to carry the caller's tag itself, as the window's own Tag is already
            // back to Nobody.
            EXPECT_EQ(Told[0], std::make_pair(c.tag, c.selected));
        }
    }
}

TEST_F(TColorPickerTest, TheFullColourDialogServesTheRememberedCaller)
{
    struct Case {
        const char *what;
        std::optional<TColor> answer;
        bool told;
    };
    const Case cases[] = {{"confirmed", TColor(0x336699), true}, {"cancelled", std::nullopt, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Told.clear();
        SelectedColor = 0x123456;
        // Stands in for the modal dialog, which would otherwise wait for a user; nullopt means
        // cancelled.
        Picker->RunColorDialog = [&](QWidget *, TColor) { return c.answer; };
        Open(TColorPickerTag::SettingsPanel);
        Button("SB_MoreColors")->click();
        EXPECT_FALSE(Picker->isVisible());
        // Cancelling closes the picker too, but leaves the colour that was selected before.
        EXPECT_EQ(SelectedColor, c.answer.value_or(0x123456));
        ASSERT_EQ(Told.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(Told[0], std::make_pair(TColorPickerTag::SettingsPanel, TColor(0x336699)));
        }
    }
}

TEST_F(TColorPickerTest, MarkColorPressesOnlyTheMatchingButton)
{
    auto pressed = [this] {
        std::vector<int> down;
        for (size_t i = 0; i < Picker->ColorButtons().size(); ++i)
            if (Picker->ColorButtons()[i]->isChecked())
                down.push_back(int(i));
        return down;
    };
    Picker->MarkColor(ColorGridColor(3, 4));
    // The braces make a list of one element, 19, so any second pressed button fails the
    // comparison.
    EXPECT_EQ(pressed(), std::vector<int>{3 * 5 + 4});
    EXPECT_FALSE(Button("SB_StandardColor")->isChecked());
    Picker->MarkColor(0x010203);
    EXPECT_TRUE(pressed().empty());
    Picker->MarkColor(clNone);
    EXPECT_TRUE(Button("SB_StandardColor")->isChecked());
    // White is the lightest shade of the grey row.
    Picker->MarkColor(0xFFFFFF);
    EXPECT_EQ(pressed(), std::vector<int>{4});
}

TEST(TForm_Wait, ProgressStepsSetsAndWraps)
{
    TForm_Wait wait(nullptr, true, false);
    EXPECT_EQ(wait.ProgBar->height(), 12);
    struct Case {
        int start, value, expected;
    };
    // Value 0 means one step on, and any other value is set as it is. The bar fills to 100 first;
    // the next step wraps to 1, not 0.
    const Case cases[] = {{0, 0, 1}, {40, 0, 41}, {40, 75, 75}, {100, 0, 1}, {99, 0, 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " then " << c.value);
        wait.ProgBar->setValue(c.start);
        wait.SetProgress(c.value);
        EXPECT_EQ(wait.ProgBar->value(), c.expected);
    }
}

TEST(TForm_Wait, EscCancelsAndClosingBringsBackTheBareWindow)
{
    TForm_Wait wait;
    wait.show();
    wait.ProgBar->show();
    wait.L_Text->show();
    EXPECT_FALSE(wait.Cancelled);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&wait, &esc);
    EXPECT_TRUE(wait.Cancelled);
    EXPECT_FALSE(wait.isVisible());
    // isHidden tells that the bar itself was hidden; isVisible would be false anyway once its
    // window is closed.
    EXPECT_TRUE(wait.ProgBar->isHidden());
    EXPECT_TRUE(wait.L_Text->isHidden());
    wait.show();
    EXPECT_FALSE(wait.Cancelled);
    wait.CenterOnMainWindow(QRect(100, 100, 1000, 600));
    // The offsets fit a window of 210 by 72: (1000 - 210) / 2 = 395 and (600 - 72) / 2 = 264,
    // added to the area's corner at 100, 100.
    EXPECT_EQ(wait.pos(), QPoint(100 + 395, 100 + 264));
}
