// Tests of the text label: its lines written and read back, the text box from the measured text (bounds,
// outline, hit test), moving, turning, mirroring, copying, drawing on the recording canvas (turned text,
// the spread of the character advances, the placeholder line) and pictures of labels at several angles.
#include "figures/fig_text.h"

#include <cmath>
#include <memory>

#include <QImage>
#include <gtest/gtest.h>

#include "figures/fig_group.h"
#include "figures/fig_rect.h"
#include "foundation/numbers.h"
#include "layout/railway.h"
#include "platform/painter_canvas.h"
#include "platform/recording_canvas.h"
#include "platform/scene3d/scene_shapes.h"
#include "tests/figures/figure_test_support.h"
#include "tests/golden_pictures.h"
#include "tests/test_support.h"

namespace FigTextTest {

using namespace FigureTest;

// The text box measured independently of the label: width of the text and height of "0" at a
// character height of `size` pixels in the family the label asks for.
TLabelBox Measured(const QString &text, const QString &font, int32_t size)
{
    // A fresh canvas keeps this measurement apart from the label's own MeasureBox, so a mistake
    // there cannot cancel itself out in the comparisons.
    TRecordingCanvas canvas;
    canvas.Font.Name = font;
    // By the Windows font convention a negative height asks for the height of the characters, a
    // positive one for that of the whole line cell.
    canvas.Font.Height = -size;
    return TLabelBox{double(canvas.TextWidth(text)), double(canvas.TextHeight(QStringLiteral("0")))};
}

std::unique_ptr<TFigText2D> Station(double angle = 0)
{
    // The label is given by its centre, (100, 50), and the box is laid out evenly around that
    // point.
    auto label = std::make_unique<TFigText2D>(nullptr, 100, 50, QStringLiteral("Station"), QStringLiteral("Arial"), 12);
    // Set directly in the field, so the tests start from exactly this angle, with no reduction to
    // one turn on the way.
    label->Angle = angle;
    return label;
}

TEST(TFigText2D, StartsBlackUnturnedWithoutHandles)
{
    const auto owned = Station();
    const TFigText2D &label = *owned;
    EXPECT_EQ(label.Color, 0);
    EXPECT_EQ(label.Angle, 0);
    EXPECT_EQ(label.Z, 0);
    EXPECT_EQ(label.PointCount(), 0);
    EXPECT_EQ(label.FigureClass(), TFigureClass::Text2D);
    EXPECT_EQ(label.GetHeight(), 0);
    EXPECT_EQ(label.MemorySize(), Station()->MemorySize());
    // Measured against an empty label, so the fixed part cancels out. What remains is one for each
    // character: 7 for "Station" and 5 for "Arial".
    EXPECT_EQ(label.MemorySize() - TFigText2D(nullptr, 0, 0, QString(), QString(), 1).MemorySize(),
              7 + 5) << "the text and the font name count";
}

// ---- lines ----

TEST(TFigText2D, LinesAreWrittenAndReadBack)
{
    // The text has a line of its own after the record's head line, so the marks that part fields
    // and sub-fields there may stand in it as they are, without escaping.
    struct Case {
        const char *name;
        QStringList lines;
    } cases[] = {
        {"turned and coloured", {QStringLiteral("TFigText2D||||350;120;0|90|Arial|12|255"), QStringLiteral("  0=Station")}},
        {"fractions", {QStringLiteral("TFigText2D||||-12.5;0.1234;3.5|33.3|Liberation Serif|7|16777215"),
                       QStringLiteral("  0=Up")}},
        {"field and sub-field marks in the text",
         {QStringLiteral("TFigText2D||||1;2;0|0|Arial|10|0"), QStringLiteral("  0=a|b;c \"q\" 'r' [x] L#|3")}},
        {"non-ASCII text", {QStringLiteral("TFigText2D||||1;2;0|0|Arial|10|0"),
                            QStringLiteral("  0=Gr\u00FC\u00DFe \u65E5\u672C \u2702 \u00E9t\u00E9")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<TFigure> figure = ReadLines(c.lines);
        ASSERT_NE(dynamic_cast<TFigText2D *>(figure.get()), nullptr);
        EXPECT_EQ(LinesOf(*figure), c.lines);
    }
}

TEST(TFigText2D, ReadingTakesTheFieldsAsTheyStand)
{
    // The 370 degrees, the empty colour, the deeper indent and the blanks round the text are all
    // forms that LinesOf would not write; they show what the reader accepts.
    const std::unique_ptr<TFigure> read =
        ReadLines({QStringLiteral("TFigText2D||||350;120;4.5|370|Arial|12|"), QStringLiteral("     0=  Station  ")});
    const auto *label = dynamic_cast<TFigText2D *>(read.get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->X, 350);
    EXPECT_EQ(label->Y, 120);
    EXPECT_EQ(label->Z, 4.5);
    // The reduction belongs to reading: 370 becomes 10. Not every change of the angle does this,
    // since mirroring a label at 0 leaves 360.
    EXPECT_NEAR(label->Angle, 10, 1e-9) << "the angle is kept in [0, 360)";
    EXPECT_EQ(label->FontName, QStringLiteral("Arial"));
    EXPECT_EQ(label->FontSize, 12);
    EXPECT_EQ(label->Color, 0) << "an empty colour field reads black";
    EXPECT_EQ(label->Text, QStringLiteral("Station")) << "the text line is trimmed";
    EXPECT_EQ(label->Layer, 0);
}

// The text is one line of the file: a line break would end it early and start a line the reader takes
// for another record.
TEST(TFigText2D, LineBreaksAreWrittenAsBlanks)
{
    const auto owned = Station();
    TFigText2D &label = *owned;
    // Holds a CR LF pair, a lone LF, a lone CR, and the Unicode paragraph and line separators. The
    // pair must give one blank and not two, as the expected "A B" shows.
    label.Text = QStringLiteral("A\r\nB\nC\rD\u2029E\u2028F");
    const QStringList lines = LinesOf(label);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral("  0=A B C D E F"));
    // Unlike the text, the font name stands among the fields of the head line, where a bar would
    // shift all those after it. It is written as a slash.
    label.FontName = QStringLiteral("Odd|Font");
    EXPECT_TRUE(LinesOf(label)[0].contains(QStringLiteral("|Odd/Font|12|"))) << "a font name is one field";
}

TEST(TFigText2D, ImpossibleFontSizesAreRefused)
{
    // Sizes from 1 to 1000 are accepted: 0 and 1001 lie just outside, and 1000 is tried below as
    // the last good one.
    for (const char *size : {"0", "-4", "1001", "99999999"}) {
        SCOPED_TRACE(size);
        const TFigureRecordResult read = ReadFigureRecord(
            {QStringLiteral("TFigText2D||||1;2;0|0|Arial|%1|0").arg(QLatin1String(size)), QStringLiteral("  0=x")},
            TFigureRecordOptions{});
        // A number that can be read but is out of range gives a result without a figure and throws
        // nothing, whereas a field that is no number, like the x below, throws EConvertError.
        // Callers have to handle both.
        EXPECT_EQ(read.Figure, nullptr);
    }
    EXPECT_NE(ReadFigureRecord({QStringLiteral("TFigText2D||||1;2;0|0|Arial|1000|0"), QStringLiteral("  0=x")},
                               TFigureRecordOptions{}).Figure,
              nullptr);
    const QStringList unreadable = {QStringLiteral("TFigText2D||||1;x;0|0|Arial|10|0"), QStringLiteral("  0=x")};
    EXPECT_THROW(ReadFigureRecord(unreadable, TFigureRecordOptions{}), EConvertError);
}

// A group's label is written two blanks deeper than the group, its text line two more; the group reads
// back as a group of real figures.
TEST(TFigText2D, LabelsInGroupsReadBack)
{
    const QStringList lines = {QStringLiteral("TFigGroup||||2|0|0|0"),
                               QStringLiteral("  TFigRect||||1;2;0|3;4;5|0|255|0|0|0|0"),
                               QStringLiteral("  TFigText2D||||10;20;0|45|Arial|12|0"), QStringLiteral("    0=Station | 2")};
    const std::unique_ptr<TFigure> group = ReadLines(lines);
    // Fatal, because the lines below take child 1 of the group and would have nothing to work on
    // if the record had not been read as one.
    ASSERT_TRUE(group && group->IsGroup());
    ASSERT_EQ(group->ChildCount(), 2);
    const auto *label = dynamic_cast<const TFigText2D *>(&group->GetChild(1));
    ASSERT_NE(label, nullptr);
    // The bar in the text must survive in a group as well, where the text line is indented by four
    // blanks.
    EXPECT_EQ(label->Text, QStringLiteral("Station | 2"));
    EXPECT_EQ(label->Angle, 45);
    EXPECT_EQ(LinesOf(*group), lines);
}

// ---- geometry ----

TEST(TFigText2D, BoundsFollowTheAngle)
{
    const TLabelBox box = Measured(QStringLiteral("Station"), QStringLiteral("Arial"), 12);
    // If the box were as high as it is wide, the rows for 90 and 270 degrees would be the same as
    // those for 0 and 180, and the test could not see whether the sides are swapped.
    ASSERT_GT(box.W, box.H);
    struct Case {
        double angle;
        double halfX, halfY;
    } cases[] = {{0, box.W / 2, box.H / 2}, {180, box.W / 2, box.H / 2}, {90, box.H / 2, box.W / 2},
                 {270, box.H / 2, box.W / 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.angle);
        double x1, y1, x2, y2;
        // The expected box is symmetric about (100, 50): half the width and half the height lie on
        // either side, and at a quarter turn the two change places.
        Station(c.angle)->GetBounds(x1, y1, x2, y2);
        EXPECT_NEAR(x1, 100 - c.halfX, 1e-9);
        EXPECT_NEAR(x2, 100 + c.halfX, 1e-9);
        EXPECT_NEAR(y1, 50 - c.halfY, 1e-9);
        EXPECT_NEAR(y2, 50 + c.halfY, 1e-9);
    }
}

// The corners TL, TR, BR, BL: "top" is towards Angle − 90°, so at 90° (clockwise on the screen, reading
// downwards) the top edge faces +X.
TEST(TFigText2D, CornersAndTopLeft)
{
    const TLabelBox box = Measured(QStringLiteral("Station"), QStringLiteral("Arial"), 12);
    // Half sizes. At 90 degrees the offset (−w, −h) of the top-left corner turns into (h, −w),
    // which gives the row's first point, (100 + h, 50 − w).
    const double w = box.W / 2, h = box.H / 2;
    struct Case {
        double angle;
        TCoord tl, tr, br, bl;
    } cases[] = {
        {0, {100 - w, 50 - h}, {100 + w, 50 - h}, {100 + w, 50 + h}, {100 - w, 50 + h}},
        {90, {100 + h, 50 - w}, {100 + h, 50 + w}, {100 - h, 50 + w}, {100 - h, 50 - w}},
        {180, {100 + w, 50 + h}, {100 - w, 50 + h}, {100 - w, 50 - h}, {100 + w, 50 - h}},
        {270, {100 - h, 50 + w}, {100 - h, 50 - w}, {100 + h, 50 - w}, {100 + h, 50 + w}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.angle);
        const auto owned = Station(c.angle);
        const TFigText2D &label = *owned;
        const TCoords corners = label.BoxCorners(label.MeasureBox());
        ExpectPoint(corners[0], c.tl, 1e-9);
        ExpectPoint(corners[1], c.tr, 1e-9);
        ExpectPoint(corners[2], c.br, 1e-9);
        ExpectPoint(corners[3], c.bl, 1e-9);
        ExpectPoint(label.TextTopLeft(false), c.tl, 1e-9);
        // With true the angle is left out: the result is the corner of the unturned box, the same
        // in each row, while false follows the turn.
        ExpectPoint(label.TextTopLeft(true), TCoord{100 - w, 50 - h}, 1e-9);
    }
}

// The outline in pixels at two zooms, and the plan's hit test through it: inside the turned box hits,
// a point inside the unturned box but outside the turned one does not.
TEST(TFigText2D, OutlineAndHitTestAtTwoZooms)
{
    const TLabelBox box = Measured(QStringLiteral("Station"), QStringLiteral("Arial"), 12);
    for (const double zoom : {1.0, 2.5}) {
        SCOPED_TRACE(zoom);
        TPlanView view;
        view.Zoom = zoom;
        view.OffsetX = 10;
        const auto owned = Station(90);
        const TFigText2D &label = *owned;
        TRegions regions;
        label.GetScreenRegion(&view, regions);
        ASSERT_EQ(regions.size(), 1u);
        ASSERT_EQ(regions[0].size(), 4u);
        // At 90 degrees the first corner lies half the height to the right of the centre and half
        // the width above it; the third is diagonally opposite.
        EXPECT_EQ(regions[0][0], view.PlanToScreen(100 + box.H / 2, 50 - box.W / 2));
        EXPECT_EQ(regions[0][2], view.PlanToScreen(100 - box.H / 2, 50 + box.W / 2));

        // Without a view the outline comes in whole plan units. The list still holds the outline
        // of the call before, so finding the new one at index 0 also shows that the list is
        // replaced and not added to.
        label.GetScreenRegion(nullptr, regions);
        EXPECT_EQ(regions[0][0], (TPoint{FigureWholeMm(100 + box.H / 2), FigureWholeMm(50 - box.W / 2)}));
    }
    // The plan's hit test goes through that outline: at 90° the box is h wide and w high.
    TRailway plan;
    plan.AddFigure(Station(90), true);
    TPlanView view;
    // The same distance from the centre, one pixel less than half the width, is tried in both
    // directions. Along Y it is just inside the turned box, along X it is well outside.
    EXPECT_EQ(plan.FigureAt(view, 100, int32_t(50 + box.W / 2 - 1)), 0);
    EXPECT_EQ(plan.FigureAt(view, int32_t(100 + box.W / 2 - 1), 50), -1) << "inside the unturned box only";
    // Filled beforehand, so that the check for an empty list shows that the call clears what it is
    // given.
    TRegions terrain{{TPoint{1, 1}}};
    Station()->GetTerrainRegion(terrain, 5);
    EXPECT_TRUE(terrain.empty());
}

TEST(TFigText2D, MovingTurningAndMirroring)
{
    // The changes are lambdas without captures, which turn into plain function pointers. Rotate
    // keeps the angle within one turn, so 370 gives 10 and −90 gives 270. Mirror takes it from
    // 360, so 30 gives 330 and 0 gives 360.
    struct Case {
        const char *name;
        double angle;
        void (*change)(TFigText2D &);
        TCoord centre;
        double angleAfter;
    } cases[] = {
        {"move", 30, [](TFigText2D &l) { l.Move(5, -7); }, {105, 43}, 30},
        {"turn by 370", 0, [](TFigText2D &l) { l.Rotate(370); }, {100, 50}, 10},
        {"turn by -90", 0, [](TFigText2D &l) { l.Rotate(-90); }, {100, 50}, 270},
        {"turn by 0", 30, [](TFigText2D &l) { l.Rotate(0); }, {100, 50}, 30},
        {"turn about a point", 10, [](TFigText2D &l) { l.RotateAround(TCoord{0, 50}, 90); }, {0, 150}, 100},
        {"turn about its centre", 10, [](TFigText2D &l) { l.RotateAround(TCoord{100, 50}, 20); }, {100, 50}, 30},
        {"mirror across X = 0", 30, [](TFigText2D &l) { l.Mirror(true, 0); }, {-100, 50}, 330},
        {"mirror across Y = 10", 30, [](TFigText2D &l) { l.Mirror(false, 10); }, {100, -30}, 330},
        {"mirror at 0 keeps 360", 0, [](TFigText2D &l) { l.Mirror(true, 100); }, {100, 50}, 360},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto owned = Station(c.angle);
        TFigText2D &label = *owned;
        c.change(label);
        // Turning about (0, 50) takes the centre 100 to its right round to 100 below it, at (0,
        // 150), and adds 90 to the angle. Mirroring across Y = 10 takes 50 to 20 − 50 = −30.
        ExpectPoint(label.GetCenter(), c.centre, 1e-9);
        EXPECT_NEAR(label.Angle, c.angleAfter, 1e-9);
    }
    EXPECT_TRUE(Station()->CanMirror());
}

TEST(TFigText2D, CopiesKeepEverything)
{
    const auto owned = Station(33.3);
    TFigText2D &label = *owned;
    label.Z = 2.5;
    label.SetColor(0x0000FF);
    label.SetLayer(3);
    label.SetSelected(true);
    const std::unique_ptr<TFigure> copy = label.CreateCopy();
    const auto *c = dynamic_cast<const TFigText2D *>(copy.get());
    ASSERT_NE(c, nullptr);
    // Compared exactly, since the copy must take the angle as it is, without the rounding that a
    // trip through the text lines could bring.
    EXPECT_EQ(c->Angle, 33.3) << "a turned label's copy has the same angle";
    EXPECT_EQ(c->Z, 2.5);
    EXPECT_EQ(c->Color, 0x0000FF);
    EXPECT_EQ(c->Layer, 3);
    EXPECT_TRUE(c->Selected);
    EXPECT_TRUE(label.SameAs(*c));
    // Differs from a fresh label in nothing but its text, so the comparison fails for that reason
    // alone.
    auto other = Station(33.3);
    other->Text = QStringLiteral("Yard");
    EXPECT_FALSE(Station(33.3)->SameAs(*other));
}

TEST(TFigText2D, HasNoThreeDimensionalBody)
{
    TSceneDummyCube root;
    Station()->Build3D(Ctx3D(), &root);
    // The parent gets no child at all, not even an empty group, unlike a roof, which adds one
    // group.
    EXPECT_EQ(root.ChildCount(), 0);
}

// ---- drawing ----

struct TDrawn {
    // Canvas and view are kept together because the tests still need the view after drawing, to
    // work out where a recorded point should be.
    TRecordingCanvas Canvas;
    TPlanView View;
};

void DrawOn(TDrawn &drawn, const TFigText2D &label, double zoom)
{
    drawn.View.Zoom = zoom;
    // Font and brush start with values no label here uses, so a test can tell whether Draw has put
    // them back. The pen is left alone for the caller to set before this call.
    drawn.Canvas.Font.Name = QStringLiteral("Tahoma");
    drawn.Canvas.Font.Height = -9;
    drawn.Canvas.Brush.SetColor(clYellow);
    label.Draw(TDrawContext{drawn.Canvas, drawn.View, 0});
}

// The text starts at the box's turned top-left corner, the font turned the other way round (the
// screen's Y points down), at the zoomed height; the canvas's font and brush come back.
TEST(TFigText2D, DrawsTurnedTextAtTheTopLeftCorner)
{
    const TLabelBox box = Measured(QStringLiteral("Station"), QStringLiteral("Arial"), 12);
    // The last angle has two decimals so that the rounding shows: 33.34 becomes 33.3, and the font
    // is turned by −333 tenths of a degree.
    for (const double angle : {0.0, 90.0, 180.0, 270.0, 33.34}) {
        SCOPED_TRACE(angle);
        TDrawn drawn;
        const auto owned = Station(angle);
        const TFigText2D &label = *owned;
        DrawOn(drawn, label, 2);
        const auto texts = drawn.Canvas.CallsOf(TCanvasPrimitive::Text);
        ASSERT_EQ(texts.size(), 1u) << drawn.Canvas.Dump().toStdString();
        const TCanvasCall &text = texts[0];
        EXPECT_EQ(text.Text, QStringLiteral("Station"));
        EXPECT_EQ(text.Points[0], drawn.View.PlanToScreen(label.TextTopLeft(false)));
        EXPECT_EQ(text.Font.Orientation, -DRound(RoundToDigits(1, angle) * 10));
        // A size of 12 at zoom 2 asks for 24 pixels; one less is accepted too.
        EXPECT_TRUE(text.Font.Height == -24 || text.Font.Height == -23) << text.Font.Height;
        EXPECT_EQ(text.Family, QStringLiteral("Liberation Sans"));
        EXPECT_FALSE(text.OpaqueText) << "the brush is clear behind the text";
        // The text fills the box's width at this zoom: the spread advances add up to it.
        if (!text.Advances.empty()) {
            int32_t sum = 0;
            for (int32_t a : text.Advances)
                sum += a;
            // The box is measured at zoom 1 and then enlarged, so the drawn text keeps to the box
            // however the zoomed font's own widths are rounded. The list is empty when those
            // widths already fit.
            EXPECT_EQ(sum, DRound(box.W * 2));
        }
        EXPECT_EQ(drawn.Canvas.Font.Name, QStringLiteral("Tahoma"));
        EXPECT_EQ(drawn.Canvas.Font.Height, -9);
        EXPECT_EQ(drawn.Canvas.Brush.Style(), bsSolid);
    }
}

// The spread: D spare pixels (the box's width less the characters' own widths) over n characters, each
// taking the whole part of its running share; the advances add up to the box's width.
TEST(TFigText2D, SpreadsTheSparePixelsOverTheCharacters)
{
    struct Case {
        const char *text;
        double zoom;
    } cases[] = {{"iiiiiiiiii", 3.7}, {"Wide Station", 0.9}, {"Gr\u00FC\u00DFe", 5.3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TFigText2D label(nullptr, 0, 0, QString::fromUtf8(c.text), QStringLiteral("Arial"), 10);
        TDrawn drawn;
        DrawOn(drawn, label, c.zoom);
        const auto texts = drawn.Canvas.CallsOf(TCanvasPrimitive::Text);
        ASSERT_EQ(texts.size(), 1u);
        const TCanvasCall &text = texts[0];
        TRecordingCanvas measure;
        // Takes over the font that was really drawn with, so the widths below are the characters'
        // own at the zoomed size, before any spreading.
        measure.Font = text.Font;
        std::vector<int32_t> widths;
        int32_t natural = 0;
        for (const QChar ch : label.Text) {
            widths.push_back(measure.TextWidth(QString(ch)));
            natural += widths.back();
        }
        const int32_t box = DRound(Measured(label.Text, QStringLiteral("Arial"), 10).W * c.zoom);
        const int32_t spare = box - natural;
        // A difference of at most one pixel is not worth spreading: the text is drawn with its
        // natural widths and no advances are recorded.
        if (std::abs(spare) <= 1) {
            EXPECT_TRUE(text.Advances.empty());
            continue;
        }
        ASSERT_EQ(text.Advances.size(), widths.size());
        double share = 0;
        int32_t sum = 0;
        for (size_t i = 0; i < widths.size(); ++i) {
            // With 7 spare pixels over 10 characters the share grows by 0.7 each time, and the
            // characters get 0, 1, 1, 0, 1, 1, 0, 1, 1, 1 more. What is left after the whole part
            // goes on to the next character.
            share += double(spare) / double(widths.size());
            // The tiny amount added before cutting catches sums such as 0.9999999999 that should
            // be 1; without it the last pixel could be lost. It follows the sign, because the
            // spare width is negative when the characters are too wide.
            EXPECT_EQ(text.Advances[i], widths[i] + DTrunc(share + (share > 0 ? 1e-9 : -1e-9))) << i;
            share -= DTrunc(share + (share > 0 ? 1e-9 : -1e-9));
            sum += text.Advances[i];
        }
        EXPECT_EQ(sum, box);
    }
}

// At a zoom where the font would be 2 pixels or less a line through the box stands for the text: once
// silver and solid, once grey and dash-dot; the pen comes back.
TEST(TFigText2D, TinyTextDrawsAPlaceholderLine)
{
    // For a size of 12 these zooms give about 1.2, 2.4, 4.1 and 12 pixels. The second counts as 2
    // and still gets the line; the third is drawn as text.
    struct Case {
        double zoom;
        bool placeholder;
    } cases[] = {{0.1, true}, {0.2, true}, {0.34, false}, {1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zoom);
        TDrawn drawn;
        drawn.Canvas.Pen.Color = clRed;
        const auto owned = Station(90);
        const TFigText2D &label = *owned;
        DrawOn(drawn, label, c.zoom);
        const auto lines = drawn.Canvas.CallsOf(TCanvasPrimitive::Line);
        const auto texts = drawn.Canvas.CallsOf(TCanvasPrimitive::Text);
        if (!c.placeholder) {
            EXPECT_EQ(lines.size(), 0u);
            EXPECT_EQ(texts.size(), 1u);
            continue;
        }
        EXPECT_EQ(texts.size(), 0u);
        ASSERT_EQ(lines.size(), 2u);
        const TLabelBox box = label.MeasureBox();
        // The line follows the middle of the box along the reading direction. At 90 degrees that
        // is straight down, from half the width above the centre to half the width below.
        const TPoint lm = drawn.View.PlanToScreen(100, 50 - box.W / 2);
        const TPoint rm = drawn.View.PlanToScreen(100, 50 + box.W / 2);
        for (const TCanvasCall &line : lines) {
            EXPECT_EQ(line.Points[0], lm);
            EXPECT_EQ(line.Points[1], rm);
        }
        // The calls are recorded in drawing order: the silver line goes down first and the grey
        // dashes over it, so silver shows in the gaps.
        EXPECT_EQ(lines[0].Pen.Color, 0xC0C0C0);
        EXPECT_EQ(lines[0].Pen.Style, psSolid);
        EXPECT_EQ(lines[1].Pen.Color, 0x808080);
        EXPECT_EQ(lines[1].Pen.Style, psDashDot);
        EXPECT_EQ(drawn.Canvas.Pen.Color, clRed);
    }
}

TEST(TFigText2D, SelectedLabelsShowTheirBoxWithTheCallersPen)
{
    TDrawn drawn;
    drawn.Canvas.Pen.Color = clRed;
    const auto owned = Station(30);
    TFigText2D &label = *owned;
    label.SetSelected(true);
    DrawOn(drawn, label, 1.5);
    const auto outlines = drawn.Canvas.CallsOf(TCanvasPrimitive::Polyline);
    ASSERT_EQ(outlines.size(), 1u);
    TRegions regions;
    label.GetScreenRegion(&drawn.View, regions);
    // A polyline does not close itself, so the expected points are the four corners of the outline
    // with the first one repeated at the end.
    TPoints closed = regions[0];
    closed.push_back(closed.front());
    EXPECT_EQ(outlines[0].Points, closed);
    EXPECT_EQ(outlines[0].Pen.Color, clRed);
}

// A font no one installed is drawn in the substitute of "Arial", never in no font.
TEST(TFigText2D, MissingFontsFallBack)
{
    TFigText2D label(nullptr, 0, 0, QStringLiteral("x"), QStringLiteral("No Such Font 42"), 10);
    TDrawn drawn;
    DrawOn(drawn, label, 1);
    const auto texts = drawn.Canvas.CallsOf(TCanvasPrimitive::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Family, QStringLiteral("Liberation Sans"));
    // Measuring falls back in the same way as drawing. A width of 0 would leave the label without
    // a box to click on.
    EXPECT_GT(label.MeasureBox().W, 0);
}

// ---- pictures ----

TEST(TFigText2D, PicturesAtSeveralAngles)
{
    QImage image(360, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the canvas, and with it the painting, before the image is saved and
        // compared below.
        TPainterCanvas canvas(&image);
        TPlanView view;
        view.Zoom = 2;
        // Holds pointers, so the label that add returns stays where it is when the list grows;
        // greeting is still used after more have been added.
        std::vector<std::unique_ptr<TFigText2D>> labels;
        auto add = [&labels](double x, double y, const QString &text, const QString &font, int32_t size, double angle) {
            labels.push_back(std::make_unique<TFigText2D>(nullptr, x, y, text, font, size));
            labels.back()->Angle = angle;
            return labels.back().get();
        };
        const struct {
            double x, y, angle;
        } placed[] = {{50, 15, 0}, {125, 35, 30}, {12, 65, 90}, {75, 62, 180}, {168, 70, 270}};
        // Each label shows its own angle as text, so a wrong turn can be recognised in the
        // picture. At zoom 2 the image covers 180 × 120 plan units.
        for (const auto &p : placed)
            add(p.x, p.y, QStringLiteral("Station %1").arg(p.angle), QStringLiteral("Arial"), 7, p.angle);
        TFigText2D *greeting = add(110, 97, QStringLiteral("Gr\u00FC\u00DFe"), QStringLiteral("Times New Roman"), 9, 330);
        greeting->SetColor(0xC00000);
        greeting->SetSelected(true);
        // Size 1 at zoom 2 is 2 pixels, so this label appears as the placeholder line and brings
        // that case into the picture.
        add(45, 105, QStringLiteral("a tiny label"), QStringLiteral("Arial"), 1, 0);
        for (const auto &owned : labels) {
            const TFigText2D &label = *owned;
            // Reset for each label, or the red pen and clear brush of the selected one would carry
            // over to the label after it.
            canvas.Pen = TPen();
            canvas.Brush = TBrush();
            if (label.Selected) {
                canvas.Pen.Color = clRed;
                canvas.Brush.SetStyle(bsClear);
            }
            label.Draw(TDrawContext{canvas, view, 0});
        }
    }
    // Saved before the comparison, so the picture is there to look at when it does not match.
    const QString output = KavroTest::OutputDir(QStringLiteral("figures")) + QStringLiteral("/label.png");
    ASSERT_TRUE(image.save(output));
    KavroTest::ExpectLikeGolden(image, QStringLiteral("figures"), QStringLiteral("label"));
}

} // namespace FigTextTest
