/** Tests of the plan-view drawing of flexible track and the ramp, on the recording canvas, and the
 *  pictures of them written for review. */
#include "track/flex_rail.h"

#include <memory>
#include <vector>

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include "foundation/settings_rec.h"
#include "platform/painter_canvas.h"
#include "tests/test_support.h"
#include "tests/track/draw_test_support.h"
#include "track/ramp_rail.h"
#include "track/rail_draw_common.h"
#include "track/straight_rail.h"

namespace FlexRailDrawTest {

using TrackTest::J;

/** A straight section that logs the flags of every drawing and the font height it was given. */
class TLoggedStraight : public TStraightRail {
public:
    // Builds a twin of the section at the same place. The sleeper layout is no constructor
    // argument and is copied separately, otherwise an easement's section would lose the spacing
    // the piece gave it.
    TLoggedStraight(const TStraightRail &from, std::vector<int32_t> &log, std::vector<int32_t> &fonts)
        : TStraightRail(from.Name, from.PartNumber, from.Metrics, Start(from), from.Length, false), Log(log), Fonts(fonts)
    {
        SleeperLayout = from.SleeperLayout;
    }
    // Logs before drawing, so the entries show the flags and font exactly as the piece handed them
    // over.
    void Draw(const TDrawContext &dc) const override
    {
        Log.push_back(dc.Flags);
        Fonts.push_back(dc.Canvas.Font.Height);
        TStraightRail::Draw(dc);
    }
    // Joint 0 points out of the piece while the constructor takes the heading into it, hence the
    // half turn: a section with heading 0 has 180 at joint 0.
    static TJunctionPoint Start(const TRail &from)
    {
        TJunctionPoint j = from.Joints[0];
        j.Direction += 180;
        return j;
    }
    // References to the fixture's vectors: sections of one piece share a log in drawing order, and
    // the const Draw can write to it.
    std::vector<int32_t> &Log;
    std::vector<int32_t> &Fonts;
};

using TSpyFlex = DrawTest::TSpy<TFlexRail>;

// Draws at zoom 2, so 1 mm is 2 pixels: the rail pen becomes 2 wide and x = 200 mm lands on pixel
// 400.
class FlexDraw : public DrawTest::TDrawFixture {
protected:
    void SetUp() override
    {
        DrawTest::TDrawFixture::SetUp();
        View.Zoom = 2;
        Settings.UnitsMm = true;
        ApplyUnitFactor();
    }

    // Starts at (100, 100) with heading 0 and a nominal 900 mm. Finishing comes last, because it
    // drops the rest from which added sections take their length.
    std::unique_ptr<TSpyFlex> Flex(const std::vector<double> &straights, bool finished)
    {
        auto flex = std::make_unique<TSpyFlex>(Canvas, QStringLiteral("F"), QStringLiteral("1"), DrawTest::H0(),
                                               J(100, 100, 0), 900.0, 360.0, false);
        for (double l : straights)
            flex->AddStraightSection(l);
        flex->SetFinished(finished);
        return flex;
    }

    // Replaces every straight section by one that logs its drawings.
    void LogSections(TFlexRail &flex)
    {
        // The twin is made from the old section before the assignment destroys that one. The cast
        // to a reference throws for a curve, so this works for pieces of straights.
        for (std::unique_ptr<TRail> &s : flex.Sections)
            s = std::make_unique<TLoggedStraight>(dynamic_cast<TStraightRail &>(*s), Log, Fonts);
    }

    // A pen colour of -1 counts the calls of any colour.
    int CountCalls(TCanvasPrimitive primitive, TColor penColor = -1) const
    {
        int n = 0;
        for (const TCanvasCall &c : Canvas.Calls())
            if (c.Primitive == primitive && (penColor == -1 || c.Pen.Color == penColor))
                ++n;
        return n;
    }

    std::vector<int32_t> Log;
    std::vector<int32_t> Fonts;
};

TEST_F(FlexDraw, SectionsGetTheFlagsOfTheirState)
{
    struct Case {
        const char *name;
        bool finished;
        uint16_t props;
        int32_t flags;
        std::vector<int32_t> perSection; // the flags each section draws with, pass after pass
        // A finished piece adds 0x04 to what its sections get and marks its own two joints
        // instead, unless the caller had set 0x04 already. An easement draws its sections in
        // further passes with other flags.
        int32_t pieceMarkers;
    } cases[] = {
        {"unfinished", false, 0, 0x0C90, {0x0C90}, 0},
        {"finished", true, 0, 0x0C90, {0x0C94}, 2},
        {"finished without joints", true, 0, 0x0C94, {0x0C94}, 0},
        {"easement with sleepers", true, TRailProp::Easement, 0x0C90, {0x0C9C, 0x5DF, 0x5C6}, 2},
        {"easement, rails and labels off", true, TRailProp::Easement, 0x0C89, {0x0C8D, 0x5CF}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Canvas.ClearCalls();
        Log.clear();
        Fonts.clear();
        auto flex = Flex({100, 50, 80}, c.finished);
        // The flags must be set before the sections are replaced, because the logging twins copy
        // the sleeper layout as they find it.
        flex->SetPropFlags(c.props);
        LogSections(*flex);
        flex->Draw(Dc(Canvas, c.flags));
        std::vector<int32_t> expected;
        // A pass goes over the three sections before the next one starts: for the passes A and B
        // the log reads A A A B B B.
        for (int32_t pass : c.perSection)
            for (int i = 0; i < 3; ++i)
                expected.push_back(pass);
        EXPECT_EQ(Log, expected);
        EXPECT_EQ(int(flex->MarkedJoints.size()), c.pieceMarkers);
        EXPECT_EQ(Canvas.Font.Height, -12);
    }
}

TEST_F(FlexDraw, LabelsAreThreePixelsSmallerUnlessTheFontIsKept)
{
    // Font heights are negative, so three pixels smaller is -12 + 3 = -9. With 0x8000 the height
    // stays, and in both cases the canvas has its old font back afterwards.
    for (int32_t keep : {0, 0x8000}) {
        SCOPED_TRACE(keep);
        Fonts.clear();
        auto flex = Flex({100}, true);
        LogSections(*flex);
        flex->Draw(Dc(Canvas, 0x0C80 | keep));
        ASSERT_EQ(Fonts.size(), 1u);
        EXPECT_EQ(Fonts[0], keep ? -12 : -9);
        EXPECT_EQ(Canvas.Font.Height, -12);
    }
}

TEST_F(FlexDraw, FinishedPieceMarksWhereSectionsMeet)
{
    // Three sections meet in two places, hence two circles; an easement shows none, and a piece
    // with structure 1 draws them in grey.
    struct Case {
        uint16_t props;
        uint8_t structure;
        int circles;
        TColor circlePen;
    } cases[] = {{0, 0, 2, clBlack}, {TRailProp::Easement, 0, 0, clBlack}, {0, 1, 2, clGray}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.props * 10 + c.structure);
        Canvas.ClearCalls();
        auto flex = Flex({100, 50, 80}, true);
        flex->SetPropFlags(c.props);
        flex->SetBridgeTunnel(c.structure);
        flex->Draw(Dc(Canvas, 0x0C80));
        EXPECT_EQ(CountCalls(TCanvasPrimitive::Ellipse), c.circles);
        // The same number with and without the colour filter means that no circle has another pen.
        EXPECT_EQ(CountCalls(TCanvasPrimitive::Ellipse, c.circlePen), c.circles);
        EXPECT_EQ(Canvas.Pen.Color, clBlack);
    }
    // The circle sits on the start of section 1, Gauge / 6 around it.
    Canvas.ClearCalls();
    auto flex = Flex({100, 50}, true);
    flex->Draw(Dc(Canvas, 0x0C80));
    for (const TCanvasCall &c : Canvas.Calls()) {
        if (c.Primitive != TCanvasPrimitive::Ellipse)
            continue;
        // Section 1 starts at 100 + 100 = 200 mm, which is pixel 400. The diameter is a third of
        // the gauge, 5.5 mm or 11 pixels, and the tolerance covers rounding to whole pixels.
        EXPECT_NEAR((c.Rect.Left + c.Rect.Right) / 2.0, 200 * 2, 1.5);
        EXPECT_NEAR(c.Rect.Right - c.Rect.Left, 16.5 / 3 * 2, 1.5);
    }
}

TEST_F(FlexDraw, UnfinishedPieceShowsItsRestInGrey)
{
    auto flex = Flex({100}, false);
    flex->Draw(Dc(Canvas, 0x0C80));
    // Two rails of the section in black, two of the rest in grey; the pen comes back black.
    const auto summary = DrawTest::TDrawSummary::Of(Canvas.Calls(), 2, clLime);
    EXPECT_EQ(summary.RailLines, 4);
    int greyRails = 0;
    for (const TCanvasCall &c : Canvas.Calls())
        if (c.Primitive == TCanvasPrimitive::Line && c.Pen.Width == 2 && c.Pen.Color == clGray)
            ++greyRails;
    EXPECT_EQ(greyRails, 2);
    EXPECT_EQ(CountCalls(TCanvasPrimitive::Ellipse), 0);
    EXPECT_EQ(Canvas.Pen.Color, clBlack);
}

// Pictures for review: an unfinished piece with its grey rest, a finished one with its section circles,
// an easement and a ramp.
TEST_F(FlexDraw, PicturesOfFlexibleTrackAndARamp)
{
    QImage image(1200, 900, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The canvas lives in a block of its own, so that painting has ended before the image is
        // read and saved.
        TPainterCanvas canvas(&image);
        canvas.SetAntialiasing(true);
        DrawTest::TDrawFixture::PreparePainterCanvas(canvas);
        View.Zoom = 1.5;
        const TRailMetrics m = DrawTest::H0();

        // 120 mm and an arc of 125.7 mm leave about 354 of the 600 mm as the grey rest.
        TFlexRail open(QStringLiteral("F"), QStringLiteral("1"), m, J(40, 60, 0), 600, 360, false);
        open.AddStraightSection(120);
        open.AddCurvedSection(0, true, 360, 20);
        open.Draw(Dc(canvas, 0x0C90));

        TFlexRail done(QStringLiteral("F"), QStringLiteral("1"), m, J(40, 200, 0), 600, 360, false);
        done.AddStraightSection(120);
        done.AddCurvedSection(0, true, 360, 20);
        done.AddStraightSection(80);
        done.AddCurvedSection(1, true, 400, 15);
        done.SetFinished(true);
        done.RefreshSectionLabels();
        done.Draw(Dc(canvas, 0x0C90));

        TFlexRail easement(QString(), QString(), m, J(40, 400, 0), 600, 360, false);
        for (int i = 0; i < 12; ++i)
            easement.AddStraightSection(25);
        easement.SetFinished(true);
        easement.SetPropFlags(TRailProp::Easement);
        easement.Draw(Dc(canvas, 0x0C90));

        TRampRail ramp(QStringLiteral("R"), QStringLiteral("1"), m, J(40, 500, 0), false);
        for (double rise : {2, 4, 6, 8, 10, 8, 6, 4, 2})
            ramp.AddStraightRampSection(40, rise);
        ramp.AddCurvedRampSection(1, 360, 20, 3);
        ramp.SetFinished(true);
        ramp.RefreshSectionLabels();
        ramp.Draw(Dc(canvas, 0x0C90));
    }
    // Lower bounds rather than exact counts, as antialiasing and the label font change the number
    // of pixels. Blended edge pixels miss the exact grey, so the grey count comes from fully
    // covered ones.
    int inked = 0;
    int grey = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (p != qRgb(255, 255, 255))
                ++inked;
            if (p == qRgb(128, 128, 128))
                ++grey;
        }
    EXPECT_GT(inked, 5000);
    EXPECT_GT(grey, 100); // the unbent rest
    const QString path = KavroTest::OutputDir(QStringLiteral("track")) + QStringLiteral("/flex_rail_pieces.png");
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

} // namespace FlexRailDrawTest
