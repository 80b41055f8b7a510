// One plan drawn through several views in one process: each view is a value handed to the drawing, so
// the screen, a print page and a preview can draw in any order, interleaved, without disturbing each
// other. What a drawing caches on the pieces (accessory pivots) or beside them (rotated fonts) must not
// carry one view's picture into another's.
#include <memory>
#include <vector>

#include <QImage>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "foundation/settings_rec.h"
#include "platform/recording_canvas.h"
#include "tests/track/draw_test_support.h"
#include "tests/track/road_test_pieces.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"
#include "track/straight_path.h"
#include "track/straight_rail.h"

namespace PlanViewsTest {

using TPieces = std::vector<std::unique_ptr<TRail>>;

// The painter's two passes over the plan: the roadbed first, then everything else.
constexpr int32_t RoadbedPass = (0x10 | 0x20 | 0x80 | 0x400 | 0x800 | 0x3ED) & ~(0x10 | 0x400 | 0x800);
constexpr int32_t MainPass = 0x10 | 0x80 | 0x400 | 0x800;

class PlanViews : public DrawTest::TDrawFixture {
protected:
    void SetUp() override
    {
        DrawTest::TDrawFixture::SetUp();
        Settings.ShowLabels = true;
        Settings.LabelsOverlappingAllowed = true;
        Screen.OffsetX = 20;
        Screen.OffsetY = 40;
        Screen.Zoom = 2;
        Screen.Brushes.Noise = &Noise;
        Screen.Brushes.CheckerNoise = &CheckerNoise;
        // A print page: another zoom and offset, its own brushes, and a visible part that leaves the
        // curve's label out.
        Page.OffsetX = -100;
        Page.OffsetY = 15;
        Page.Zoom = 0.75;
        Page.VisiblePlan = TRect{-50, -50, 250, 450};
        Page.Brushes.Noise = &PageNoise;
        Page.Brushes.CheckerNoise = &PageNoise;
        MakePlan();
    }

    // A straight with a turned ballast accessory group and a sleeper pattern, a curve, a finished
    // flexible piece and a road with markings: every kind of cache and view reading the drawings have.
    void MakePlan()
    {
        auto straight = std::make_unique<TStraightRail>(QStringLiteral("G1"), QStringLiteral("1"), DrawTest::H0(),
                                                        TrackTest::J(0, 0, 0), 230, false);
        TRailAccessory ballast;
        InitRailAccessory(ballast);
        ballast.Enabled = 1;
        ballast.Yaw = 30;
        ballast.Colour2D = clDefault;
        ballast.FillColour = -1;
        ballast.FillColourText = QStringLiteral("clBallast");
        ballast.Points = {{20, -40}, {10, 0}, {0, 10}, {-10, 0}};
        straight->AddAccessoryGroup(ballast, false);
        TRailAccessory signal = ballast;
        signal.FillColour = clRed;
        signal.OnTop = 1;
        signal.Yaw = 0;
        signal.Rotation = 45;
        straight->AddAccessoryGroup(signal, false);
        Plan.push_back(std::move(straight));

        Plan.push_back(std::make_unique<TCurvedRail>(QStringLiteral("R2"), QStringLiteral("2"), DrawTest::H0(),
                                                     TrackTest::J(230, 0, 0), 358, 30, 0, false));

        auto flex = std::make_unique<TFlexRail>(QStringLiteral("F"), QStringLiteral("3"), DrawTest::H0(),
                                                TrackTest::J(0, 200, 0), 600, 300, false);
        flex->AddStraightSection(150);
        flex->AddCurvedSection(1, false, 400, 20);
        flex->SetFinished(true);
        Plan.push_back(std::move(flex));

        auto road = std::make_unique<TStraightPath>(QStringLiteral("S"), QStringLiteral("4"), RoadTest::RoadMetrics(),
                                                    TrackTest::J(0, 400, 0), 200, false);
        road->AddAccessoryGroup(RoadTest::Marking(8, 8, 0, 1.5), false);
        Plan.push_back(std::move(road));
    }

    // The recorded calls as text, each with the ballast brush it used named, so that a picture drawn
    // with the other view's brushes differs.
    QStringList Picture(const TRecordingCanvas &canvas) const
    {
        QStringList lines;
        for (const TCanvasCall &c : canvas.Calls()) {
            const QImage *bitmap = c.Brush.Bitmap();
            const QString brush = !bitmap               ? QString()
                                  : bitmap == &PageNoise ? QStringLiteral(" [page brush]")
                                  : bitmap == &Noise     ? QStringLiteral(" [screen brush]")
                                                         : QStringLiteral(" [other brush]");
            lines << c.ToString() + brush;
        }
        return lines;
    }

    // Both passes over one piece, as the painter does them, on a canvas prepared like the painter's.
    static void DrawPiece(const TRail &piece, TCanvas &canvas, const TPlanView &view, int32_t pass)
    {
        DrawTest::TDrawFixture::PreparePainterCanvas(canvas);
        piece.Draw(TDrawContext{canvas, view, pass});
    }

    QStringList DrawAlone(const TPlanView &view)
    {
        TRecordingCanvas canvas(2000, 2000);
        for (int32_t pass : {RoadbedPass, MainPass})
            for (const auto &piece : Plan)
                DrawPiece(*piece, canvas, view, pass);
        return Picture(canvas);
    }

    TPlanView Screen;
    TPlanView Page;
    QImage PageNoise = DrawTest::FixedNoiseBitmap(100, 50, false);
    TPieces Plan;
};

TEST_F(PlanViews, InterleavedViewsEachGiveTheirOwnPicture)
{
    const QStringList screenAlone = DrawAlone(Screen);
    const QStringList pageAlone = DrawAlone(Page);
    ASSERT_FALSE(screenAlone.isEmpty());
    EXPECT_NE(screenAlone, pageAlone);
    EXPECT_TRUE(screenAlone.join('\n').contains(QStringLiteral("[screen brush]")));
    EXPECT_FALSE(screenAlone.join('\n').contains(QStringLiteral("[page brush]")));
    EXPECT_TRUE(pageAlone.join('\n').contains(QStringLiteral("[page brush]")));
    EXPECT_FALSE(pageAlone.join('\n').contains(QStringLiteral("[screen brush]")));
    // The page's visible part leaves the curve's label out; the screen lets every label through.
    EXPECT_GT(screenAlone.filter(QStringLiteral("R2")).size(), pageAlone.filter(QStringLiteral("R2")).size());

    struct Case {
        const char *Name;
        bool ByPiece; // switch views after every piece, else after every pass
    };
    for (const Case &c : {Case{"switching after every piece", true}, Case{"switching after every pass", false}}) {
        SCOPED_TRACE(c.Name);
        AngleFontCache.Clear();
        TRecordingCanvas screen(2000, 2000);
        TRecordingCanvas page(2000, 2000);
        for (int32_t pass : {RoadbedPass, MainPass}) {
            if (c.ByPiece) {
                for (const auto &piece : Plan) {
                    DrawPiece(*piece, screen, Screen, pass);
                    DrawPiece(*piece, page, Page, pass);
                }
            } else {
                for (const auto &piece : Plan)
                    DrawPiece(*piece, page, Page, pass);
                for (const auto &piece : Plan)
                    DrawPiece(*piece, screen, Screen, pass);
            }
        }
        EXPECT_EQ(Picture(screen), screenAlone);
        EXPECT_EQ(Picture(page), pageAlone);
    }
}

} // namespace PlanViewsTest
