// Hit tests of the plan document with every figure kind: the figure under a picture point, and the
// handle under it for the kinds that have handles.
#include <functional>

#include "figures/fig_acc.h"
#include "figures/fig_group.h"
#include "figures/fig_polygon.h"
#include "figures/fig_rect.h"
#include "figures/fig_vcylinder.h"
#include "railway_fixture.h"

namespace FigureHitsTest {

using namespace RailwayTest;

// A right triangle whose long side runs along x + y = 60: (10, 10) sums to 20 and is inside, (40,
// 40) sums to 80 and is outside although the bounding square holds it.
std::unique_ptr<TFigure> Triangle()
{
    auto p = std::make_unique<TFigPolygon>();
    p->SetPoints({{0, 0}, {60, 0}, {0, 60}});
    p->SetColor(clGreen);
    return p;
}

// Each later point is a step from the one before, so the outline runs (0, 0), (40, 0), (40, 20),
// (0, 20).
std::unique_ptr<TFigure> Shed()
{
    TRailAccessory r;
    r.Enabled = 1;
    r.Points = {{0, 0}, {40, 0}, {0, 20}, {-40, 0}};
    return std::make_unique<TFigAcc>(TRailAccessories{r}, 0, 0, false);
}

// The box spans x 0 to 20 and the post 45 to 55, so (35, 10) falls in the gap and must miss. Both
// members are locals that end on return, so the group must not depend on them afterwards.
std::unique_ptr<TFigure> Pair()
{
    const TFigRect box(10, 10, 0, clRed, 0, 20, 20, 5);
    const TFigVCylinder post(50, 10, clRed, 5);
    return std::make_unique<TFigGroup>(std::vector<const TFigure *>{&box, &post});
}

TEST_F(TRailwayTest, EveryFigureKindIsFoundUnderThePointer)
{
    // The points are chosen to catch a wrong shape: the lying cylinder, turned by 90 degrees,
    // covers x 20 to 40 and y 0 to 40, so (45, 20) would hit only if the turn were ignored.
    struct Case {
        const char *name;
        std::function<std::unique_ptr<TFigure>()> make;
        TPoint inside, outside; // plan mm, at zoom 1 and offset 100
        TPoint handle;          // plan mm of handle 0; (−1, −1) for kinds without handles
    } cases[] = {
        {"box", [] { return std::make_unique<TFigRect>(30, 20, 0, clRed, 0, 60, 40, 5); }, {50, 30}, {95, 20}, {0, 0}},
        {"lying cylinder", [] { return std::make_unique<TFigHCylinder>(30, 20, 0, clRed, 90, 40, 20, 20); }, {30, 35}, {45, 20}, {40, 0}},
        {"ramp", [] { return std::make_unique<TFigRamp>(30, 20, 0, clRed, 0, 60, 40, 5); }, {10, 5}, {-5, 5}, {0, 0}},
        {"upright cylinder", [] { return std::make_unique<TFigVCylinder>(30, 30, clRed, 20); }, {30, 45}, {13, 13}, {10, 10}},
        {"polygon", Triangle, {10, 10}, {40, 40}, {0, 0}},
        {"group", Pair, {50, 12}, {35, 10}, {-1, -1}},
        {"accessory figure", Shed, {30, 15}, {30, 25}, {-1, -1}},
    };
    View.OffsetX = 100;
    View.OffsetY = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan->Clear();
        Plan->AddFigure(c.make(), true);
        auto pixel = [&](TPoint p) { return View.PlanToScreen(p.X, p.Y); };
        const TPoint in = pixel(c.inside);
        const TPoint out = pixel(c.outside);
        EXPECT_EQ(Plan->FigureAt(View, in.X, in.Y), 0);
        EXPECT_EQ(Plan->FigureAt(View, out.X, out.Y), -1);
        if (c.handle.X < 0) {
            EXPECT_EQ(Plan->FigureHandleAt(View, 0, in.X, in.Y, 4), -1);
            continue;
        }
        const TPoint h = pixel(c.handle);
        // The reach of 4 counts per axis: (3, -4) is 5 away in a straight line and still hits,
        // while 5 along x misses.
        EXPECT_EQ(Plan->FigureHandleAt(View, 0, h.X + 3, h.Y - 4, 4), 0);
        EXPECT_EQ(Plan->FigureHandleAt(View, 0, h.X + 5, h.Y, 4), -1);
    }
}

} // namespace FigureHitsTest
