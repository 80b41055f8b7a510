#pragma once
/** @file output_fixture.h A small plan for the output tests: track parts with names that need escaping
 *  on two layers, a cut piece, a track-as-object piece, flexible track, an accessory figure standing
 *  free and one inside a group, and a baseboard of 1000 × 700 mm around them. */
#include <memory>

#include "figures/fig_acc.h"
#include "figures/fig_group.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "tests/layout/railway_fixture.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"
#include "track/straight_rail.h"

namespace OutputTest {

using RailwayTest::At;

inline TRailMetrics FixtureMetrics()
{
    TRailMetrics m = RailwayTest::H0Metrics();
    m.SleeperHeight = 1.5;
    m.ScaleName = QStringLiteral("H0");
    m.Producer = QStringLiteral("Rail & Co");
    return m;
}

/** The names the fixture's parts carry. */
inline const QString OddName = QStringLiteral("Gerade <G1> \"lang\" & kurz");
inline const QString CurveName = QStringLiteral("Bogen R1");
inline const QString FlexName = QStringLiteral("Flex");
inline const QString ShedName = QStringLiteral("Shed \"A\" <small>");

inline std::unique_ptr<TRail> FixtureStraight(double x, double y, double direction, int32_t layer,
                                              uint16_t flags = 0)
{
    auto piece = std::make_unique<TStraightRail>(OddName, QStringLiteral("2200"), FixtureMetrics(),
                                                 At(x, y, direction), 200, false);
    piece->Layer = layer;
    piece->PropFlags = flags;
    return piece;
}

inline std::unique_ptr<TFigAcc> FixtureShed(double x, double y, const QString &name)
{
    TRailAccessory r;
    r.Enabled = 1;
    r.Name = name;
    r.Kind = QStringLiteral("B-12");
    r.Hint = QStringLiteral("a shed & its yard");
    r.Points = {{0, 0}, {60, 0}, {0, 30}, {-60, 0}};
    return std::make_unique<TFigAcc>(TRailAccessories{r}, x, y, false);
}

/**
 * Fills the plan: on layer 0 three straights of the odd name (one cut), a curve, two flexible pieces
 * and a shed; on layer 1 one more straight of the odd name and a track-as-object straight of another
 * part; a group holding a second shed. The pieces lie inside the baseboard.
 */
inline void FillOutputPlan(TRailway &plan)
{
    TLayers layers(5);
    plan.SetLayers(layers, 0);
    plan.AddRail(FixtureStraight(20, 20, 0, 0));
    plan.AddRail(FixtureStraight(220, 20, 0, 0, TRailProp::Cut));
    plan.AddRail(FixtureStraight(420, 20, 0, 0));
    plan.AddRail(std::make_unique<TCurvedRail>(CurveName, QStringLiteral("2221"), FixtureMetrics(), At(20, 120, 0),
                                               360, 30, 0, false));
    for (int i = 0; i < 2; ++i)
        plan.AddRail(std::make_unique<TFlexRail>(FlexName, QString(), FixtureMetrics(), At(40 + 260 * i, 340, 0), 250,
                                                 300, false));
    plan.AddRail(FixtureStraight(320, 200, 90, 1));
    auto object = std::make_unique<TStraightRail>(QStringLiteral("Platform"), QStringLiteral("1100"), FixtureMetrics(),
                                                  At(420, 250, 0), 150, false);
    object->Layer = 1;
    object->PropFlags = TRailProp::TaO;
    plan.AddRail(std::move(object));
    plan.AddFigure(FixtureShed(120, 220, ShedName), true);
    auto inner = FixtureShed(450, 120, ShedName);
    const TFigure *members[] = {inner.get()};
    plan.AddFigure(std::make_unique<TFigGroup>(std::vector<const TFigure *>(std::begin(members), std::end(members))), true);
    TPlanEdit edit(plan);
    edit.Baseboard().SetPoints({{-100, -100}, {900, -100}, {900, 600}, {-100, 600}});
    edit.Keep();
}

} // namespace OutputTest
