// Pictures of the junctions drawn on a QImage as the plan view draws them (roadbed pass, then main pass
// with the active routes shown): each class in both hands, one copy per route with that route set.
// Every picture is written to build/test-output/switchwork/ for a person to look at, and a variant
// without separators and accessories is compared with its reviewed golden picture in
// tests/fixtures/switchwork/golden/ (KAVRO_UPDATE_GOLDENS=1 writes new goldens).
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <QImage>
#include <QString>

#include "foundation/settings_rec.h"
#include "platform/painter_canvas.h"
#include "switchwork/cross_arrow_rail.h"
#include "switchwork/cross_rail.h"
#include "switchwork/curved_arrow_rail.h"
#include "switchwork/curved_arrow_rail2.h"
#include "switchwork/double_crossover_rail.h"
#include "switchwork/rail_container.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/threeway_arrow_rail.h"
#include "switchwork/turntable_rail.h"
#include "tests/golden_pictures.h"
#include "tests/switchwork/junction_test_support.h"
#include "tests/switchwork/rail_container_support.h"
#include "tests/test_support.h"
#include "tests/track/draw_test_support.h"
#include "track/rail_draw_common.h"

namespace JunctionPicturesTest {

using namespace JunctionTest;

// The settings' drawing flags with sleepers and roadbed, and the painter's two passes; the main pass
// shows the active routes as the simulation has it.
constexpr int32_t SettingsFlags = 0x10 | 0x20 | 0x80 | 0x400 | 0x800;
// Works out to 0x3ED: the settings' 0xCB0 joined with 0x3ED gives 0xFFD, and clearing 0x10, 0x400
// and 0x800 takes 0xC10 away. The bit 0x20 for the roadbed stays set.
constexpr int32_t RoadbedPass = (SettingsFlags | 0x3ED) & ~(0x10 | 0x400 | 0x800 | 0x40000);
// The roadbed bit is taken out because the first pass has drawn it already; drawn again here, one
// piece's roadbed could cover the track of another.
constexpr int32_t MainPass = (SettingsFlags & ~0x20) | TDrawFlag::ShowRoutes;
// Added to both passes, and just for the picture that is compared. The picture for viewing is
// drawn without these flags and so keeps separators and accessories.
constexpr int32_t GoldenExtra = TDrawFlag::NoJoints | TDrawFlag::NoAccessories;

using TPieces = std::vector<std::unique_ptr<TRail>>;
/** Makes one copy of the piece with its start record at (x, y). */
using TMaker = std::function<std::unique_ptr<TRail>(double x, double y)>;

// The tests hand Check a maker and a list of routes. Check lays the copies, and DrawPieces draws
// the same copies twice, once in full for viewing and once reduced for the comparison. Sizes are
// in pixels and positions in millimetres, two pixels to the millimetre.
class JunctionPictures : public DrawTest::TDrawFixture {
protected:
    void SetUp() override
    {
        // The base goes first, so that the zoom set afterwards stands whatever the base does with
        // the view.
        DrawTest::TDrawFixture::SetUp();
        View.Zoom = 2;
    }

    QImage DrawPieces(const TPieces &pieces, int width, int height, int32_t extraFlags) const
    {
        QImage image(width, height, QImage::Format_RGB32);
        // A new QImage has undefined contents, so without the fill the background would differ
        // from run to run and the comparison with it.
        image.fill(Qt::white);
        TPainterCanvas canvas(&image);
        // All pieces go through the roadbed pass before the first is drawn in the main pass. With
        // the loops exchanged, the roadbed of a later copy could lie over the rails of an earlier
        // one.
        for (int32_t flags : {RoadbedPass, MainPass})
            for (const auto &piece : pieces) {
                DrawTest::TDrawFixture::PreparePainterCanvas(canvas);
                // Set after the preparation, which could otherwise replace the height, and again
                // for each piece and pass.
                canvas.Font.Height = -14;
                piece->Draw(TDrawContext{canvas, View, flags | extraFlags});
            }
        return image;
    }

    /** Lays one copy per route in a grid of `columns` columns, `stepX` and `stepY` mm apart from (x, y),
     *  each set to its route, and checks the picture. */
    void Check(const QString &name, const TMaker &make, const std::vector<int32_t> &routes, int columns, double stepX,
               double stepY, int width, int height, double x, double y)
    {
        TPieces pieces;
        for (size_t i = 0; i < routes.size(); ++i) {
            // Fills the grid row by row. With three columns, index 4 falls in column 1 of row 1,
            // at (x + stepX, y + stepY). The number of columns must not be zero.
            const double column = double(int(i) % columns);
            const double row = double(int(i) / columns);
            pieces.push_back(make(x + stepX * column, y + stepY * row));
            // The route is set after the piece is made and before either picture is drawn, so both
            // show the same state.
            pieces.back()->SetRoute(routes[i]);
        }
        const QImage full = DrawPieces(pieces, width, height, 0);
        // Saved before the comparison, so the picture is there to look at when the golden doesn't
        // match. If saving fails, the assertion leaves Check without comparing, and the calling
        // test goes on with its next case.
        ASSERT_TRUE(full.save(KavroTest::OutputDir(QStringLiteral("switchwork")) + QLatin1Char('/') + name +
                              QStringLiteral(".png")));
        KavroTest::ExpectLikeGolden(DrawPieces(pieces, width, height, GoldenExtra), QStringLiteral("switchwork"), name);
    }
};

TEST_F(JunctionPictures, SimpleTurnouts)
{
    // The start height depends on the hand, since the two forms branch to opposite sides. The
    // picture is 110 mm high; the right-hand form starts at 30 and the left-hand one at 90.
    for (const auto &[hand, name, y] : {std::tuple{0, "simple_turnout_right", 30.0}, std::tuple{1, "simple_turnout_left", 90.0}}) {
        SCOPED_TRACE(name);
        const uint8_t h = uint8_t(hand);
        Check(QLatin1String(name),
              [h](double x, double y0) {
                  return std::make_unique<TStraightArrowRail>(QStringLiteral("W15"), QStringLiteral("61120"),
                                                              DrawTest::H0(), J(x, y0, 0), 2, 200, 600, 15, 30, 40, h,
                                                              false);
              },
              {0, 1}, 2, 280, 0, 1160, 220, 20, y);
    }
}

TEST_F(JunctionPictures, CurvedTurnouts)
{
    struct Case {
        const char *Name;
        uint8_t Dir1, Dir2;
        double Y;
    };
    // Equal directions make a curved turnout and opposite ones a symmetric turnout. The symmetric
    // forms start at 65, the middle of a picture 130 mm high, because their branches spread to
    // both sides.
    for (const Case &c : {Case{"curved_turnout_right", 0, 0, 20}, Case{"curved_turnout_left", 1, 1, 110},
                          Case{"symmetric_turnout_right", 1, 0, 65}, Case{"symmetric_turnout_left", 0, 1, 65}}) {
        SCOPED_TRACE(c.Name);
        Check(QLatin1String(c.Name),
              [c](double x, double y) {
                  // The symmetric form uses radius 600 and 18 degrees for both curves; the others
                  // use 500 with 30 degrees and 900 with 20 degrees.
                  const bool symmetric = c.Dir1 != c.Dir2;
                  return std::make_unique<TCurvedArrowRail>(QStringLiteral("BW"), QStringLiteral("6171"), DrawTest::H0(),
                                                            J(x, y, 0), 2, 25, symmetric ? 600 : 500,
                                                            symmetric ? 600 : 900, symmetric ? 18 : 30, symmetric ? 18 : 20,
                                                            35, 15, c.Dir1, c.Dir2, false);
              },
              {0, 1}, 2, 380, 0, 1560, 260, 20, c.Y);
    }
}

TEST_F(JunctionPictures, CurvedTurnoutsWithInnerTurnout)
{
    // As with the simple turnouts, each form starts near the edge that it curves away from: 20 or
    // 120 in a picture 140 mm high.
    for (const auto &[dir, name, y] : {std::tuple{0, "inner_turnout_curve_right", 20.0}, std::tuple{1, "inner_turnout_curve_left", 120.0}}) {
        SCOPED_TRACE(name);
        const uint8_t d = uint8_t(dir);
        Check(QLatin1String(name),
              [d](double x, double y0) {
                  return std::make_unique<TCurvedArrowRail2>(QStringLiteral("BWI"), QStringLiteral("6175"), DrawTest::H0(),
                                                             J(x, y0, 0), 2, 600, 900, 15, 12, 120, 30, d, false);
              },
              {0, 1}, 2, 380, 0, 1560, 280, 20, y);
    }
}

// Three copies stand side by side, 320 mm apart, one for each route. One branch goes to each side,
// so both forms can start at 75, the middle of the height of 150 mm.
TEST_F(JunctionPictures, ThreewayTurnouts)
{
    for (const auto &[dir, name] : {std::pair{0, "threeway_turnout_right_first"}, std::pair{1, "threeway_turnout_left_first"}}) {
        SCOPED_TRACE(name);
        const uint8_t d = uint8_t(dir);
        Check(QLatin1String(name),
              [d](double x, double y) {
                  return std::make_unique<TThreewayArrowRail>(QStringLiteral("DWW"), QStringLiteral("6157"),
                                                              DrawTest::H0(), J(x, y, 0), 0, 20, 100, 500, 18, 25, 10,
                                                              140, 500, 18, 25, d, false);
              },
              {0, 1, 2}, 3, 320, 0, 1960, 300, 20, 75);
    }
}

// One copy is enough, as the crossing's drawing plan marks neither straight even when routes are
// shown. With a single copy the grid steps don't matter and are 0.
TEST_F(JunctionPictures, Crossings)
{
    for (const auto &[il, name] : {std::pair{0, "crossing_right"}, std::pair{1, "crossing_left"}}) {
        SCOPED_TRACE(name);
        const uint8_t hand = uint8_t(il);
        Check(QLatin1String(name),
              [hand](double x, double y) {
                  return std::make_unique<TCrossRail>(QStringLiteral("K30"), QStringLiteral("6160"), DrawTest::H0(),
                                                      J(x, y, 0), 200, 140, 30, hand, false);
              },
              {-1}, 1, 0, 0, 480, 220, 20, 55);
    }
}

TEST_F(JunctionPictures, SlipCrossings)
{
    struct Case {
        const char *Name;
        uint8_t IL;
        bool Slip1, Slip2;
        std::vector<int32_t> Routes;
    };
    // Routes 0 and 1 are the straights, 2 needs the first slip and 3 the second, so the single
    // slips leave out the route they don't have. With two columns, three routes fill the first row
    // and half of the second.
    const Case cases[] = {
        {"double_slip_right", 0, true, true, {0, 1, 2, 3}},
        {"double_slip_left", 1, true, true, {0, 1, 2, 3}},
        {"single_slip_right", 0, true, false, {0, 1, 2}},
        {"single_slip_left", 1, false, true, {0, 1, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The maker may hold the case by reference because Check calls it before returning and
        // doesn't keep it.
        Check(QLatin1String(c.Name),
              [&c](double x, double y) {
                  return std::make_unique<TCrossArrowRail>(QStringLiteral("DKW"), QStringLiteral("6164"), DrawTest::H0(),
                                                           J(x, y, 0), 220, 220, 30, c.IL, c.Slip1, c.Slip2, false);
              },
              c.Routes, 2, 260, 140, 1080, 560, 20, 70);
    }
}

TEST_F(JunctionPictures, DoubleCrossovers)
{
    for (const auto &[hand, name, y] : {std::tuple{0, "double_crossover_right", 20.0}, std::tuple{1, "double_crossover_left", 100.0}}) {
        SCOPED_TRACE(name);
        const uint8_t h = uint8_t(hand);
        Check(QLatin1String(name),
              [h](double x, double y0) {
                  // Spacing and length that let the crossover routes meet the far track exactly.
                  const double a = 15 * M_PI / 180;
                  // Each half of a crossover moves sideways by 600 * (1 - cos 15°) on the curve
                  // and 40 * sin 15° on the straight behind it, 20.44 + 10.35 mm. Two halves give
                  // a spacing of about 61.59 mm.
                  const double spacing = 2 * (600 * (1 - std::cos(a)) + 40 * std::sin(a));
                  // The same halves measured lengthwise: 30 + 155.29 + 38.64 mm, doubled to about
                  // 447.86 mm. Changing the radius, angle or straights in the constructor call
                  // means changing both formulas, or the routes no longer meet.
                  const double length = 2 * (30 + 600 * std::sin(a) + 40 * std::cos(a));
                  return std::make_unique<TDoubleCrossoverRail>(QStringLiteral("DKV"), QStringLiteral("6180"),
                                                                DrawTest::H0(), J(x, y0, 0), length, spacing, 600, 15,
                                                                30, 40, h, false);
              },
              {0, 1}, 2, 500, 0, 2060, 300, 20, y);
    }
}

// The pieces come from the helpers of the container tests, so a change to those helpers changes
// these pictures and their goldens.
TEST_F(JunctionPictures, CompoundPieces)
{
    // A turnout of a straight and a curve with explicit routes, and three parts with the default ones.
    for (const auto &[hand, name, y] : {std::tuple{0, "compound_turnout_right", 20.0}, std::tuple{1, "compound_turnout_left", 90.0}}) {
        SCOPED_TRACE(name);
        const uint8_t h = uint8_t(hand);
        Check(QLatin1String(name),
              [h](double x, double y0) -> std::unique_ptr<TRail> {
                  return RailContainerTest::Turnout(DrawTest::H0(), J(x, y0, 0), h);
              },
              {0, 1}, 2, 260, 0, 1080, 240, 20, y);
    }
    // A single copy without a selected route; the route list holds just -1, and the grid steps are
    // not needed.
    Check(QStringLiteral("compound_three_tracks"),
          [](double x, double y) -> std::unique_ptr<TRail> { return RailContainerTest::ThreeTracks(DrawTest::H0(), J(x, y, 0)); },
          {-1}, 1, 0, 0, 560, 260, 20, 20);
}

// One copy per bridge position: with the joints on the rim (stubs at the open positions, one closed)
// and at the bridge ends.
TEST_F(JunctionPictures, Turntables)
{
    struct Case {
        const char *Name;
        // True puts the joints on the rim, false at the ends of the bridge.
        bool Rim;
        int32_t Positions;
        TIntArray Closed;
        int Columns;
    };
    // Six positions in three columns and eight in four both make two rows, which is why the height
    // of 800 pixels fits both cases.
    const Case cases[] = {{"turntable_rim", true, 6, {2}, 3}, {"turntable_bridge_ends", false, 8, {}, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<int32_t> routes;
        // One copy for each bridge position, numbered from 0. The closed position 2 is included,
        // so the bridge is also shown standing there.
        for (int32_t p = 0; p < c.Positions; ++p)
            routes.push_back(p);
        // The sizes 150 and 180 differ by 30 mm, half of it at each end. A start joint on the
        // bridge therefore lies 15 mm further in than one on the rim, and the shift keeps the
        // turntables of both pictures at the same place in the grid.
        const double offset = c.Rim ? 0 : 15;
        Check(QLatin1String(c.Name),
              [&c, offset](double x, double y) {
                  return std::make_unique<TTurntableRail>(QStringLiteral("DS"), QStringLiteral("7286"), DrawTest::H0(),
                                                          J(x + offset, y, 0), 150, 180, 6, c.Positions, c.Closed,
                                                          c.Rim, false);
              },
              routes, c.Columns, 200, 200, 40 + 400 * c.Columns, 800, 20, 100);
    }
}

} // namespace JunctionPicturesTest
