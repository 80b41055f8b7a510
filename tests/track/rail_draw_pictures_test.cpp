// Pictures of straight and curved pieces drawn on a QImage as the plan view draws them (roadbed pass,
// then main pass), compared with reviewed golden pictures within a tolerance. Every picture is also
// written to build/test-output/track/ for a person to look at. KAVRO_UPDATE_GOLDENS=1 writes the
// pictures drawn as the new goldens into tests/fixtures/track/golden/ (review them before committing).
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include "foundation/settings_rec.h"
#include "platform/painter_canvas.h"
#include "tests/golden_pictures.h"
#include "tests/test_support.h"
#include "tests/track/draw_test_support.h"
#include "track/curved_rail.h"
#include "track/rail_draw_common.h"
#include "track/straight_rail.h"

namespace RailDrawPicturesTest {

using TPieces = std::vector<std::unique_ptr<TRail>>;

// The settings' drawing flags with sleepers and roadbed switched on, and the painter's two passes.
constexpr int32_t SettingsFlags = 0x10 | 0x20 | 0x80 | 0x400 | 0x800;
constexpr int32_t RoadbedPass = (SettingsFlags | 0x3ED) & ~(0x10 | 0x400 | 0x800 | 0x40000);
constexpr int32_t MainPass = SettingsFlags & ~0x20;

// Goldens leave out what other drawings add on top (separators, accessories), so they hold this
// drawing alone.
constexpr int32_t GoldenExtra = TDrawFlag::NoJoints | TDrawFlag::NoAccessories;

TJunctionPoint At(double x, double y, double heading)
{
    return TrackTest::J(x, y, heading);
}

/** Draws the pieces as the plan painter does: white background, the roadbed pass of every piece,
 *  then the main pass, each with the black pen, white brush and label font set. */
QImage DrawPieces(const TPlanView &view, const TPieces &pieces, int width, int height, int32_t extraFlags)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    TPainterCanvas canvas(&image);
    for (int32_t flags : {RoadbedPass, MainPass})
        for (const auto &piece : pieces) {
            DrawTest::TDrawFixture::PreparePainterCanvas(canvas);
            canvas.Font.Height = -14;
            piece->Draw(TDrawContext{canvas, view, flags | extraFlags});
        }
    return image;
}

class RailDrawPictures : public DrawTest::TDrawFixture {
protected:
    void SetUp() override
    {
        DrawTest::TDrawFixture::SetUp();
        View.Zoom = 3;
    }

    /** Draws the scene for people (all flags) and compares the golden variant. */
    void Check(const QString &name, const TPieces &pieces, int width, int height)
    {
        const QImage full = DrawPieces(View, pieces, width, height, 0);
        ASSERT_TRUE(full.save(KavroTest::OutputDir(QStringLiteral("track")) + QLatin1Char('/') + name + QStringLiteral(".png")));
        KavroTest::ExpectLikeGolden(DrawPieces(View, pieces, width, height, GoldenExtra), QStringLiteral("track"), name);
    }

    static std::unique_ptr<TStraightRail> Straight(const QString &name, const TJunctionPoint &at, double length)
    {
        return std::make_unique<TStraightRail>(name, QStringLiteral("61110"), DrawTest::H0(), at, length, false);
    }
    static std::unique_ptr<TCurvedRail> Curve(const QString &name, const TJunctionPoint &at, double radius, double angle,
                                              uint8_t hand)
    {
        return std::make_unique<TCurvedRail>(name, QStringLiteral("61130"), DrawTest::H0(), at, radius, angle, hand, false);
    }
    static void Link(TRail &a, int32_t ja, TRail &b, int32_t jb)
    {
        a.Joints.at(size_t(ja)).Neighbour = &b;
        b.Joints.at(size_t(jb)).Neighbour = &a;
    }
};

TEST_F(RailDrawPictures, Straight)
{
    TPieces pieces;
    pieces.push_back(Straight(QStringLiteral("G1"), At(15, 30, 0), 230));
    Check(QStringLiteral("straight"), pieces, 760, 180);
}

TEST_F(RailDrawPictures, BufferStop)
{
    TPieces pieces;
    auto stop = std::make_unique<TStraightEndRail>(QStringLiteral("Prellbock"), QStringLiteral("61190"), DrawTest::H0(),
                                                   At(15, 30, 0), 80, false);
    // The buffer beam across the closed end, as the library's accessory group draws it.
    TRailAccessory beam;
    InitRailAccessory(beam);
    beam.Name = QStringLiteral("Buffer");
    beam.Enabled = 1;
    beam.Colour2D = clBlack;
    beam.FillColour = clRed;
    beam.Points = {{0, -74}, {-14, 0}, {28, 0}, {0, -6}, {-28, 0}};
    stop->Accessories = {{beam}};
    pieces.push_back(std::move(stop));
    Check(QStringLiteral("buffer_stop"), pieces, 330, 180);
}

TEST_F(RailDrawPictures, Curve)
{
    TPieces pieces;
    pieces.push_back(Curve(QStringLiteral("R2"), At(15, 30, 0), 358, 30, 0));
    Check(QStringLiteral("curve"), pieces, 640, 340);
}

// A bridge piece between two open pieces: the silver deck three gauges wide, no ballast on it.
TEST_F(RailDrawPictures, Bridge)
{
    TPieces pieces;
    auto left = Straight(QStringLiteral("G1"), At(10, 40, 0), 80);
    auto bridge = Straight(QStringLiteral("B"), At(90, 40, 0), 120);
    bridge->SetBridgeTunnel(2);
    auto right = Straight(QStringLiteral("G1"), At(210, 40, 0), 80);
    pieces.push_back(std::move(left));
    pieces.push_back(std::move(bridge));
    pieces.push_back(std::move(right));
    Check(QStringLiteral("bridge"), pieces, 900, 240);
}

// A tunnel curve between two open straights: grey inside, checkered ballast, portal marks at both mouths.
TEST_F(RailDrawPictures, Tunnel)
{
    TPieces pieces;
    auto in = Straight(QStringLiteral("G1"), At(10, 30, 0), 60);
    auto tunnel = Curve(QStringLiteral("R2"), At(70, 30, 0), 358, 30, 0);
    tunnel->SetBridgeTunnel(1);
    TJunctionPoint mouth = tunnel->Joints[1];
    mouth.Structure = 0;
    auto out = Straight(QStringLiteral("G1"), mouth, 60);
    Link(*in, 1, *tunnel, 0);
    Link(*tunnel, 1, *out, 0);
    pieces.push_back(std::move(in));
    pieces.push_back(std::move(tunnel));
    pieces.push_back(std::move(out));
    Check(QStringLiteral("tunnel"), pieces, 900, 400);
}

// A straight and a curve in a track colour: the band under the sleepers, sleeper outlines in a darker shade.
TEST_F(RailDrawPictures, ColouredPieces)
{
    TPieces pieces;
    auto straight = Straight(QStringLiteral("G1"), At(15, 50, 0), 150);
    straight->Color = RGBColor(0x40, 0x90, 0xE0);
    auto curve = Curve(QStringLiteral("R2"), At(165, 50, 0), 358, 15, 1);
    curve->Color = RGBColor(0xE0, 0x70, 0x30);
    pieces.push_back(std::move(straight));
    pieces.push_back(std::move(curve));
    Check(QStringLiteral("coloured"), pieces, 840, 220);
}

// A piece cut from a longer one: the scissors in front of its name.
TEST_F(RailDrawPictures, CutPiece)
{
    TPieces pieces;
    auto piece = Straight(QStringLiteral("G1"), At(15, 30, 0), 170);
    piece->PropFlags = TRailProp::Cut;
    pieces.push_back(std::move(piece));
    Check(QStringLiteral("cut_piece"), pieces, 580, 180);
}

// Grade labels of a straight rising 5 mm over 200 mm: 2.5 % and 25 per mille.
TEST_F(RailDrawPictures, GradeLabel)
{
    Settings.LabelContent = 2;
    TPieces pieces;
    auto straight = Straight(QStringLiteral("G1"), At(15, 30, 0), 200);
    straight->Joints[1].Z = 5;
    pieces.push_back(std::move(straight));
    Check(QStringLiteral("grade_label"), pieces, 680, 180);
    Settings.GradientsInPercent = false;
    Check(QStringLiteral("grade_label_per_mille"), pieces, 680, 180);
}

} // namespace RailDrawPicturesTest

namespace RailDrawPicturesTest {

// Connected lines go to the canvas as one polyline only where that covers the pixels of the lines drawn
// one by one; arcs of every size and step, sharp turns, runs back, closed rings and short lines are drawn
// both ways and must give the same picture.
TEST(ConnectedLines, DrawTheSamePixelsAsLinesOneByOne)
{
    struct Case {
        const char *Name;
        TPoints Points;
    };
    std::vector<Case> cases;
    const auto arc = [](double radius, double step, double start, double sweep) {
        TPoints points;
        for (double a = start; a < start + sweep; a += step)
            points.push_back({int32_t(std::lround(100 + radius * std::cos(a))), int32_t(std::lround(100 + radius * std::sin(a)))});
        return points;
    };
    for (const double radius : {2.0, 5.0, 17.0, 60.0, 95.0})
        for (const double step : {0.02, 0.08, 0.3, 0.5})
            for (const double start : {0.0, 0.7, 2.3, 4.0})
                cases.push_back({"arc", arc(radius, step, start, 2.5)});
    cases.push_back({"a whole ring", arc(40, 0.1, 0, 6.4)});
    cases.push_back({"sharp turns", {{10, 10}, {60, 12}, {62, 70}, {10, 72}, {12, 20}}});
    cases.push_back({"flat then upright", {{10, 10}, {40, 11}, {41, 40}}});
    cases.push_back({"downwards then leftwards", {{116, 105}, {114, 110}, {111, 113}}});
    cases.push_back({"running back", {{10, 50}, {80, 52}, {20, 54}}});
    cases.push_back({"short lines", {{10, 10}, {11, 10}, {11, 11}, {13, 12}, {13, 12}, {20, 14}}});
    cases.push_back({"level runs between steps", {{10, 40}, {12, 40}, {15, 40}, {17, 41}, {19, 41}, {22, 41}, {24, 41},
                                                  {26, 42}, {28, 42}, {30, 40}, {33, 40}, {35, 40}}});
    cases.push_back({"upright runs both ways", {{60, 10}, {60, 13}, {60, 15}, {61, 18}, {61, 21}, {61, 24}, {60, 27},
                                                {60, 29}, {62, 29}, {64, 29}, {64, 26}, {64, 23}, {64, 20}}});
    cases.push_back({"level runs leftwards", {{150, 90}, {147, 90}, {145, 90}, {142, 89}, {140, 89}, {137, 89}}});
    cases.push_back({"off the picture", {{-50, 30}, {100, 60}, {260, 80}, {300, 250}}});
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Name << " of " << c.Points.size() << " points from " << c.Points.front().X
                                        << "," << c.Points.front().Y);
        QImage pictures[2];
        for (int way = 0; way < 2; ++way) {
            pictures[way] = QImage(200, 200, QImage::Format_RGB32);
            pictures[way].fill(Qt::white);
            TPainterCanvas canvas(&pictures[way]);
            if (way == 0) {
                DrawConnectedLines(canvas, c.Points);
            } else {
                canvas.MoveTo(c.Points.front().X, c.Points.front().Y);
                for (const TPoint &p : c.Points)
                    canvas.LineTo(p.X, p.Y);
            }
            EXPECT_EQ(canvas.PenPos, c.Points.back());
        }
        EXPECT_EQ(pictures[0], pictures[1]);
    }
}

} // namespace RailDrawPicturesTest
