// Pictures of roads with their markings, written for a look by eye; each also checks a few pixels.
#include <cmath>
#include <memory>
#include <vector>

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include "foundation/geometry.h"
#include "platform/painter_canvas.h"
#include "tests/test_support.h"
#include "tests/track/road_test_pieces.h"
#include "tests/track/test_rail.h"
#include "track/curved_path.h"
#include "track/flex_path.h"
#include "track/road_markings.h"
#include "track/straight_path.h"

namespace RoadPicturesTest {

using TrackTest::J;
using RoadTest::Marking;

// Edge lines 2 mm inside the road's edges and a dashed centre line.
void AddMarkings(TRail &road)
{
    // The first call opens a group and the next two append to it, so the three markings share one
    // head. At 17 mm with a width of 1.5 the edge lines cover 16.25 to 17.75 mm from the centre
    // line, which leaves gaps of plain band for the pixel checks.
    road.AddAccessoryGroup(Marking(0, 0, 17, 1.5), false);
    road.AppendAccessory(Marking(0, 0, -17, 1.5), false);
    road.AppendAccessory(Marking(8, 8, 0, 1.5), false);
}

class TRoadPictures : public TrackTest::TRailFixture {
protected:
    // Draws the pieces at zoom 2 on a white picture, saves it and returns it.
    QImage Picture(const QString &name, const std::vector<TRail *> &pieces)
    {
        // Has to agree with the factor 2 in At2. The 600 by 400 pixels then show 300 by 200 mm of
        // the plan, and whatever lies beyond is cut off.
        View.Zoom = 2;
        QImage image(600, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner scope destroys the canvas before the image is saved and returned, so
            // nothing is painting on it by then.
            TPainterCanvas canvas(&image);
            canvas.SetAntialiasing(true);
            for (TRail *p : pieces)
                p->Draw(Dc(canvas, 0));
        }
        const QString path = KavroTest::OutputDir(QStringLiteral("track")) + QLatin1Char('/') + name;
        // A failed save is reported without stopping, so the caller can still check pixels of the
        // returned image.
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        return image;
    }

    // The colour of the plan point (mm) at zoom 2.
    static QColor At2(const QImage &image, double x, double y) { return image.pixelColor(int(x * 2), int(y * 2)); }
};

// QColor takes red, green, blue, while a TColor holds blue in its highest byte. The tunnel band
// 0xC0B0B0, for example, is QColor(0xB0, 0xB0, 0xC0).
const QColor Road{0x50, 0x50, 0x60};
const QColor White{0xFF, 0xFF, 0xFF};

TEST_F(TRoadPictures, StraightCurvedAndFlexibleRoadsWithMarkings)
{
    TStraightPath straight(QStringLiteral("S"), QString(), RoadTest::RoadMetrics(), J(20, 40, 0), 200, false);
    AddMarkings(straight);
    TCurvedPath curve(QStringLiteral("C"), QString(), RoadTest::RoadMetrics(), straight.Joints[1], 150, 60, 0, false);
    // This is where the straight piece ends, 20 + 200 = 220 mm, so the curve continues it without
    // a gap.
    curve.PlaceAt(J(220, 40, 0));
    AddMarkings(curve);
    QImage image = Picture(QStringLiteral("road_straight_curved.png"), {&straight, &curve});
    // 10 mm from the centre line is clear of the centre dashes and the edge line, so plain band
    // must show. Antialiasing blends colours at borders, which is why the samples lie well inside
    // an area.
    EXPECT_EQ(At2(image, 100, 40 + 10), Road);
    EXPECT_EQ(At2(image, 100, 40 + 17), White);

    TStraightPath alone(QStringLiteral("S"), QString(), RoadTest::RoadMetrics(), J(20, 100, 0), 250, false);
    AddMarkings(alone);
    image = Picture(QStringLiteral("road_straight.png"), {&alone});
    EXPECT_EQ(At2(image, 100, 100 - 17), White);

    TCurvedPath arc(QStringLiteral("C"), QString(), RoadTest::RoadMetrics(), J(40, 180, 300), 150, 120, 0, false);
    AddMarkings(arc);
    image = Picture(QStringLiteral("road_curved.png"), {&arc});
    // Halfway round, 10 mm inside the centre line: band, between centre and edge markings.
    const TCoord mid = PolarPoint(arc.CenterX, arc.CenterY, 140, (300 - 90 + 60) * M_PI / 180);
    // The centre sees the start at 300 - 90 = 210 degrees, and half the sweep leads to 270, the
    // topmost point of the arc on the screen. Radius 140 lies between the dashes at 150 and the
    // inner line at 133.
    EXPECT_EQ(At2(image, mid.X, mid.Y), Road);

    TFlexPath flex(QStringLiteral("F"), QString(), RoadTest::RoadMetrics(), J(20, 150, 0), 600, 80, false);
    AddMarkings(flex);
    flex.AddStraightSection(60);
    // Turning 60 left, 120 right and 60 left brings the road back to its first heading. The
    // sections take about 519 of the 600 mm, and the radius of 100 respects the minimum of 80.
    flex.AddCurvedSection(1, false, 100, 60);
    flex.AddCurvedSection(0, false, 100, 120);
    flex.AddCurvedSection(1, false, 100, 60);
    flex.AddStraightSection(40);
    flex.SetFinished(true);
    image = Picture(QStringLiteral("road_flex.png"), {&flex});
    EXPECT_EQ(At2(image, 50, 150 - 17), White);
    EXPECT_EQ(At2(image, 50, 150 + 17), White);
}

TEST_F(TRoadPictures, BridgeAndTunnel)
{
    TStraightPath before(QStringLiteral("S"), QString(), RoadTest::RoadMetrics(), J(20, 100, 0), 80, false);
    TStraightPath bridge(QStringLiteral("S"), QString(), RoadTest::RoadMetrics(), J(100, 100, 0), 120, false);
    TCurvedPath curve(QStringLiteral("C"), QString(), RoadTest::RoadMetrics(), J(220, 100, 0), 150, 45, 1, false);
    // The vector type is spelled out because a bare list mixing straight and curved pointers has
    // no common type to deduce.
    for (TRail *p : std::vector<TRail *>{&before, &bridge, &curve})
        AddMarkings(*p);
    bridge.SetBridgeTunnel(2);
    curve.SetBridgeTunnel(2);
    QImage image = Picture(QStringLiteral("road_bridge.png"), {&before, &bridge, &curve});
    // 23 mm lies between the road's edge at 20 and the deck's edge at 25.5.
    EXPECT_EQ(At2(image, 150, 100 + 23), QColor(0xC0, 0xC0, 0xC0)); // the deck beside the road

    TStraightPath outside(QStringLiteral("S"), QString(), RoadTest::RoadMetrics(), J(20, 100, 0), 100, false);
    TStraightPath tunnel(QStringLiteral("S"), QString(), RoadTest::RoadMetrics(), J(120, 100, 0), 150, false);
    TStraightPath after(QStringLiteral("S"), QString(), RoadTest::RoadMetrics(), J(270, 100, 0), 100, false);
    for (TRail *p : std::vector<TRail *>{&outside, &tunnel, &after})
        AddMarkings(*p);
    // The pieces are joined before the tunnel is set, so the middle one has neighbours in the open
    // at both ends.
    ASSERT_TRUE(tunnel.ConnectJoint(0, &outside));
    ASSERT_TRUE(tunnel.ConnectJoint(1, &after));
    tunnel.SetBridgeTunnel(1);
    image = Picture(QStringLiteral("road_tunnel.png"), {&outside, &tunnel, &after});
    EXPECT_EQ(At2(image, 200, 100 + 10), QColor(0xB0, 0xB0, 0xC0)); // the lighter band
    EXPECT_EQ(At2(image, 60, 100 + 10), Road);
}

} // namespace RoadPicturesTest
