// Tests of the junctions' outline polygons, by which the plan view selects and hit-tests them: every
// route of every class, laid from any end, runs inside the outline, and points well beside the
// tracks lie outside.
#include <functional>
#include <memory>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/plan_view.h"
#include "switchwork/cross_arrow_rail.h"
#include "switchwork/cross_rail.h"
#include "switchwork/curved_arrow_rail.h"
#include "switchwork/curved_arrow_rail2.h"
#include "switchwork/double_crossover_rail.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/threeway_arrow_rail.h"
#include "tests/switchwork/junction_test_support.h"

namespace JunctionOutlineTest {

using namespace JunctionTest;

class JunctionOutline : public TJunctionFixture {};

using TMaker = std::function<std::unique_ptr<TRail>(uint8_t anchor)>;

// Each piece is built three times, once per anchor or start joint, and its outline is taken in
// plan and in screen coordinates. Points along each route must lie inside the plan polygon, and
// points 40 mm to the side of its middle must lie outside, unless another track passes there.
TEST_F(JunctionOutline, EveryRouteRunsInsideTheOutline)
{
    // The tilted start keeps the pieces off the axes, so the polygon test works on slanted edges.
    const TJunctionPoint at = J(500, 400, 35);
    struct Case {
        const char *Name;
        TMaker Make;
        // Routes 0 up to this number are tried. Slip crossings give 4 even with one slip, and the
        // loop skips the route that HasRoute denies.
        int32_t Routes;
        bool Slips = false; // the outline fills the obtuse angles, where the slip curves lie
    };
    const Case cases[] = {
        {"simple turnout, right",
         [&](uint8_t a) { return std::make_unique<TStraightArrowRail>(QString(), QString(), H0(), at, a, 200, 600, 15, 30, 40, 0, false); },
         2},
        {"simple turnout, left",
         [&](uint8_t a) { return std::make_unique<TStraightArrowRail>(QString(), QString(), H0(), at, a, 200, 400, 20, 0, 0, 1, false); },
         2},
        {"curved turnout",
         [&](uint8_t a) { return std::make_unique<TCurvedArrowRail>(QString(), QString(), H0(), at, a, 25, 500, 900, 30, 20, 35, 15, 0, 0, false); },
         2},
        {"curved turnout, left",
         [&](uint8_t a) { return std::make_unique<TCurvedArrowRail>(QString(), QString(), H0(), at, a, 0, 900, 500, 20, 30, 0, 0, 1, 1, false); },
         2},
        {"symmetric turnout",
         [&](uint8_t a) { return std::make_unique<TCurvedArrowRail>(QString(), QString(), H0(), at, a, 10, 600, 600, 15, 15, 5, 5, 1, 0, false); },
         2},
        {"curved turnout with inner turnout, right",
         [&](uint8_t a) { return std::make_unique<TCurvedArrowRail2>(QString(), QString(), H0(), at, a, 600, 900, 15, 10, 120, 0, 0, false); },
         2},
        {"curved turnout with inner turnout, left, second curve sharper",
         [&](uint8_t a) { return std::make_unique<TCurvedArrowRail2>(QString(), QString(), H0(), at, a, 900, 500, 12, 20, 80, 30, 1, false); },
         2},
        {"three-way turnout, first right",
         [&](uint8_t a) { return std::make_unique<TThreewayArrowRail>(QString(), QString(), H0(), at, a, 0, 120, 600, 15, 0, 0, 150, 500, 12, 0, 0, false); },
         3},
        {"three-way turnout, first left, from the straight end",
         [&](uint8_t a) {
             // Anchor 0 is replaced by 3, so this case covers the ends 3, 1 and 2, while the case
             // before it covers 0, 1 and 2.
             return std::make_unique<TThreewayArrowRail>(QString(), QString(), H0(), at, uint8_t(a == 0 ? 3 : a), 20, 100, 500, 18, 25, 10, 140, 700, 14, 35, 1, false);
         },
         3},
        {"crossing",
         [&](uint8_t a) {
             auto x = std::make_unique<TCrossRail>(QString(), QString(), H0(), at, 200, 100, 30, 0, false);
             // The constructor takes no anchor, so the piece is laid from its default end first
             // and then moved to the requested start joint.
             x->ChangeStartJoint(a);
             return x;
         },
         2},
        {"crossing, mirrored form",
         [&](uint8_t a) {
             auto x = std::make_unique<TCrossRail>(QString(), QString(), H0(), at, 120, 180, 22.5, 1, false);
             x->ChangeStartJoint(a);
             return x;
         },
         2},
        {"single slip, uneven",
         [&](uint8_t a) {
             auto x = std::make_unique<TCrossArrowRail>(QString(), QString(), H0(), at, 300, 150, 30, 0, true, false, false);
             x->ChangeStartJoint(a);
             return x;
         },
         4, true},
        {"double slip",
         [&](uint8_t a) {
             auto x = std::make_unique<TCrossArrowRail>(QString(), QString(), H0(), at, 240, 200, 15, 1, true, true, false);
             x->ChangeStartJoint(a);
             return x;
         },
         4, true},
        {"double crossover",
         [&](uint8_t a) {
             auto x = std::make_unique<TDoubleCrossoverRail>(QString(), QString(), H0(), at, 460, 62, 600, 15, 30, 40, 0, false);
             x->ChangeStartJoint(a);
             return x;
         },
         4},
        {"double crossover, left, from the far end of track 2",
         [&](uint8_t a) {
             auto x = std::make_unique<TDoubleCrossoverRail>(QString(), QString(), H0(), at, 460, 62, 600, 15, 30, 40, 1, false);
             // As with the second three-way turnout, 3 takes the place of 0, so the remaining end
             // is reached too.
             x->ChangeStartJoint(a == 0 ? 3 : a);
             return x;
         },
         4},
    };
    // Zoom and both offsets differ from neutral values, so a scale or shift left out shows up. A
    // plan point (500, 400) belongs at (1000, 1125) on the screen.
    TPlanView view;
    view.Zoom = 2.5;
    view.OffsetX = -100;
    view.OffsetY = 50;
    for (const Case &c : cases) {
        for (uint8_t anchor : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << c.Name << ", anchor or start joint " << int(anchor));
            const std::unique_ptr<TRail> piece = c.Make(anchor);
            TPoints plan, screen;
            // Without a view the points come in plan millimetres, with one in screen pixels. Both
            // calls use the same half width of 14, so the polygons should match corner by corner.
            piece->GetOutline(nullptr, -1, plan, 14);
            piece->GetOutline(&view, -1, screen, 14);
            ASSERT_GE(plan.size(), 4u);
            // Has to hold before the loop, which uses one index for both lists.
            ASSERT_EQ(plan.size(), screen.size());
            for (size_t i = 0; i < plan.size(); ++i) {
                // The tolerance of one zoom step is 1 mm in the plan, here 2.5 pixels. A plan
                // corner rounded by half a millimetre is already 1.25 pixels off after scaling,
                // and the screen point is rounded as well.
                EXPECT_NEAR(screen[i].X, (plan[i].X + view.OffsetX) * view.Zoom, view.Zoom) << i;
                EXPECT_NEAR(screen[i].Y, (plan[i].Y + view.OffsetY) * view.Zoom, view.Zoom) << i;
            }
            // Null for pieces of other classes; for them all listed routes are tried.
            const auto *slip = dynamic_cast<const TCrossArrowRail *>(piece.get());
            for (int32_t route = 0; route < c.Routes; ++route) {
                if (slip && !slip->HasRoute(route))
                    continue;
                const double length = piece->RouteLength(route);
                // The samples keep away from the ends, where a point lies on the edge of the
                // polygon and rounding to whole millimetres could push it out. On a route of 200
                // mm they stand at 10, 50, 100, 150 and 190 mm.
                for (double share : {0.05, 0.25, 0.5, 0.75, 0.95}) {
                    TJunctionPoint r;
                    piece->GetDataAt(route, r, share * length);
                    EXPECT_TRUE(PointInPolygon(plan, TPoint{int32_t(std::lround(r.X)), int32_t(std::lround(r.Y))}))
                        << "route " << route << " at " << share;
                    // 40 mm beside the track is outside (the half width is 14 mm).
                    for (double side : {-40.0, 40.0}) {
                        const TCoord p = TRail::PointBeside(r, side);
                        // A point beside one track may lie on another branch and then be rightly
                        // inside. It is dropped if a sampled point of some route is closer than 30
                        // mm, which is the half width of 14 plus 16 mm to spare.
                        bool nearAnother = false;
                        // The route's own track is included, which does no harm as the point is 40
                        // mm from it. The check for a missing slip route stands in the inner
                        // loop's condition, so that GetDataAt isn't called for such a route.
                        for (int32_t other = 0; other < c.Routes; ++other)
                            for (double s2 = 0; s2 <= 1.0 && !(slip && !slip->HasRoute(other)); s2 += 0.02) {
                                TJunctionPoint q;
                                piece->GetDataAt(other, q, s2 * piece->RouteLength(other));
                                if (Distance(At(q), p) < 30)
                                    nearAnother = true;
                            }
                        // Just the middle is tested, since near the ends the tracks of a junction
                        // run close together. Comparing with 0.5 is exact, because the value comes
                        // straight from the list. Slip crossings are left out for their filled
                        // angles.
                        if (!nearAnother && share == 0.5 && !c.Slips) {
                            EXPECT_FALSE(PointInPolygon(plan, TPoint{int32_t(std::lround(p.X)), int32_t(std::lround(p.Y))}))
                                << "route " << route << ", " << side << " mm beside its middle";
                        }
                    }
                }
            }
        }
    }
}

} // namespace JunctionOutlineTest
