// Tests of the junctions' 2D drawing: the passes over the sub-rails with their flags, in order, as the
// drawing plan gives them, and what a recorded drawing shows of labels, separators and route marks.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/settings_rec.h"
#include "switchwork/cross_arrow_rail.h"
#include "switchwork/cross_rail.h"
#include "switchwork/curved_arrow_rail.h"
#include "switchwork/curved_arrow_rail2.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/threeway_arrow_rail.h"
#include "tests/switchwork/junction_test_support.h"
#include "tests/track/draw_test_support.h"
#include "track/curved_rail.h"
#include "track/rail_draw_common.h"
#include "track/straight_rail.h"

namespace JunctionDrawTest {

using namespace JunctionTest;

// A step written as text: what is drawn and with which flags, "Curve 0x2084F".
using TSteps = std::vector<std::string>;

// The cast gives %X the unsigned argument it expects, and a value with the top bit set prints as
// its bit pattern. Sixteen characters are enough for the longest result: "0x", eight digits and
// the closing zero.
std::string Hex(int32_t flags)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", unsigned(flags));
    return text;
}

// Turns a plan into texts that compare as a whole, so a failed expectation prints readable steps
// in their order. The map is keyed by the addresses of the sub-rails, so it has to be built from
// the same piece that made the plan.
TSteps Describe(const TJunctionDrawPlan &plan, const std::map<const TRail *, std::string> &names)
{
    // Indexed by the step's kind, so the order of these texts has to follow the enumerators of
    // TJunctionDrawStep; a kind inserted there shifts the names here.
    static const char *const kinds[] = {"part", "accessories", "ballast", "joints", "on top"};
    TSteps steps;
    for (const TJunctionDrawStep &s : plan) {
        // A Part step takes the name of its sub-rail. The lookup with at() throws for a sub-rail
        // the map doesn't hold, so a plan that draws an unlisted part fails the test. The other
        // kinds are named by the table and their Piece isn't read.
        const std::string what = s.Kind == TJunctionDrawStep::Part ? names.at(s.Piece) : kinds[s.Kind];
        steps.push_back(what + " " + Hex(s.Flags));
    }
    return steps;
}

// The flags of the plan view with sleepers, roadbed and colour fills (0xCB0).
constexpr int32_t Plain = 0x10 | 0x20 | 0x80 | 0x400 | 0x800;

class JunctionDrawPlan : public TJunctionFixture {};

// Builds the expected list from the optional surrounding steps and the sixteen part steps of the
// lambda below, then compares it with the plan for four combinations of flags and route.
TEST_F(JunctionDrawPlan, SimpleTurnoutDrawsLayerByLayerAndMarksTheActiveRoute)
{
    auto t = std::make_unique<TStraightArrowRail>(QStringLiteral("W"), QStringLiteral("1"), H0(), J(0, 0, 0), 2, 200,
                                                  600, 15, 30, 40, 0, false);
    const std::map<const TRail *, std::string> names{{t->MainStraight.get(), "Main"},
                                                     {t->Curve.get(), "Curve"},
                                                     {t->LeadStraight.get(), "Lead"},
                                                     {t->DivergingExt.get(), "Ext"}};
    // Four passes over the four sub-rails. Each pass runs through all parts before the next
    // begins, so a later layer of one part lies over the earlier layers of its neighbours. For f =
    // 0xCB0 the passes carry 0x4AD, 0xCAF, 0x4BF and finally 0x4AE, with 0x4A6 for Main.
    auto passes = [](int32_t f, int32_t markDiverging, int32_t markMain) {
        TSteps s;
        for (const char *p : {"Curve", "Lead", "Ext", "Main"})
            s.push_back(std::string(p) + " " + Hex((f | 0xD) & ~0x810));
        for (const char *p : {"Curve", "Lead", "Ext", "Main"})
            s.push_back(std::string(p) + " " + Hex((f | 0xF) & ~0x10));
        for (const char *p : {"Curve", "Lead", "Ext", "Main"})
            s.push_back(std::string(p) + " " + Hex((f | 0xF) & ~0x800));
        // The lead belongs to both routes, so it is marked whenever routes are shown (0x20000),
        // whichever route is set. The marks of the other parts depend on the route and come from
        // the caller.
        const int32_t lead = (f & 0x20000) ? 0x10000 : 0;
        s.push_back("Curve " + Hex(((f | 0xE) & ~0x810) | markDiverging));
        s.push_back("Lead " + Hex(((f | 0xE) & ~0x810) | lead));
        s.push_back("Ext " + Hex(((f | 0xE) & ~0x810) | markDiverging));
        // Main goes last and gets 0x6 where the others get 0xE. With the flags used here it is the
        // one part step that leaves 0x8 clear.
        s.push_back("Main " + Hex(((f | 0x6) & ~0x810) | markMain));
        return s;
    };
    struct Case {
        const char *Name;
        int32_t Flags;
        int32_t Route;
        // The bit 0x10000 or zero, merged into the last pass: MarkDiverging goes to Curve and Ext,
        // MarkMain to Main.
        int32_t MarkDiverging, MarkMain;
        bool Accessories, Joints;
    };
    // Route 0 marks Main and route 1 marks Curve and Ext, but just with 0x20000 set; the first and
    // last cases expect no marks. In the last case 0x4 and 0x100 drop the surrounding steps and
    // still pass through to the parts: 0xDB4 gives 0x5AD in the first pass.
    const Case cases[] = {
        {"plain", Plain, 0, 0, 0, true, true},
        {"routes shown, straight set", Plain | 0x20000, 0, 0, 0x10000, true, true},
        {"routes shown, diverging set", Plain | 0x20000, 1, 0x10000, 0, true, true},
        {"no separators, no accessories", Plain | 0x4 | 0x100, 1, 0, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // One turnout serves all cases and keeps its route between them, so the route has to be
        // set before each plan is made.
        t->SetRoute(c.Route);
        TSteps expected;
        if (c.Accessories)
            expected.push_back("accessories " + Hex(c.Flags));
        const TSteps p = passes(c.Flags, c.MarkDiverging, c.MarkMain);
        expected.insert(expected.end(), p.begin(), p.end());
        if (c.Joints)
            expected.push_back("joints " + Hex(c.Flags));
        if (c.Accessories)
            expected.push_back("on top " + Hex(c.Flags));
        // Comparing the whole list checks order, flags and number of steps at once; an additional
        // or missing step fails as well.
        EXPECT_EQ(Describe(t->DrawPlan(c.Flags), names), expected);
    }
}

// Here the lead isn't split into layers: one step draws it right after the accessories, and the
// two curves with their extensions then go through the layers on top of it.
TEST_F(JunctionDrawPlan, CurvedTurnoutDrawsTheLeadWholeFirst)
{
    auto t = std::make_unique<TCurvedArrowRail>(QStringLiteral("BW"), QStringLiteral("1"), H0(), J(0, 0, 0), 2, 25, 500,
                                                900, 30, 20, 35, 15, 0, 0, false);
    const std::map<const TRail *, std::string> names{{t->LeadStraight.get(), "Lead"}, {t->Curve1.get(), "Curve1"},
                                                     {t->Curve2.get(), "Curve2"},     {t->Ext1.get(), "Ext1"},
                                                     {t->Ext2.get(), "Ext2"}};
    for (int32_t route : {0, 1}) {
        SCOPED_TRACE(route);
        t->SetRoute(route);
        // Routes are shown in both rounds, so f is 0x20CB0 and just the marks m1 and m0 change
        // places between them.
        const int32_t f = Plain | 0x20000;
        const int32_t m1 = route == 1 ? 0x10000 : 0;
        const int32_t m0 = route == 0 ? 0x10000 : 0;
        // The lead keeps 0x10 and 0x800, which the layer passes clear in turn, because this single
        // step has to draw all of it. It is marked for either route: 0x20CB0 with 0xC and 0x10000
        // gives 0x30CBC.
        TSteps expected{"accessories " + Hex(f), "Lead " + Hex(f | 0xC | 0x10000)};
        // The three passes are 0x204AD, 0x20CAF and 0x204BF. All four parts take one pass before
        // the next starts.
        for (int32_t pass : {(f | 0xD) & ~0x810, (f | 0xF) & ~0x10, (f | 0xF) & ~0x800})
            for (const char *p : {"Curve1", "Curve2", "Ext1", "Ext2"})
                expected.push_back(std::string(p) + " " + Hex(pass));
        // The last pass goes branch by branch: Curve1 and Ext1 carry the mark of route 1, Curve2
        // and Ext2 that of route 0. Curve2 gets 0x6 in place of 0xE, so with route 0 it is drawn
        // with 0x304A6.
        expected.push_back("Curve1 " + Hex(((f | 0xE) & ~0x810) | m1));
        expected.push_back("Ext1 " + Hex(((f | 0xE) & ~0x810) | m1));
        expected.push_back("Curve2 " + Hex(((f | 0x6) & ~0x810) | m0));
        expected.push_back("Ext2 " + Hex(((f | 0xE) & ~0x810) | m0));
        expected.push_back("joints " + Hex(f));
        expected.push_back("on top " + Hex(f));
        EXPECT_EQ(Describe(t->DrawPlan(f), names), expected);
    }
    // Without routes shown the lead carries no mark.
    EXPECT_EQ(Describe(t->DrawPlan(Plain), names)[1], "Lead " + Hex(Plain | 0xC));
}

// The crossing's own steps for the flags.
TSteps CrossingSteps(int32_t f)
{
    // Shared by the plain crossing and the slip crossing, which runs these steps several times
    // with different flags. There is no joints step, and 0x20000 adds no mark. For 0xCB0 the list
    // has eleven steps: ballast, accessories, six layer steps, the two last part steps and "on
    // top".
    TSteps s;
    if (f & 0x20)
        s.push_back("ballast " + Hex(f));
    if (!(f & 0x100))
        s.push_back("accessories " + Hex(f));
    // Unlike the turnout's passes, 0x9 and 0xB don't add 0x4, so each straight keeps the caller's
    // choice about separators. Within a pass Second comes before First, which leaves First
    // uppermost where they cross.
    for (int32_t pass : {(f | 0x9) & ~0x810, (f | 0xB) & ~0x10, (f | 0xB) & ~0x800})
        for (const char *p : {"Second", "First"})
            s.push_back(std::string(p) + " " + Hex(pass));
    s.push_back("Second " + Hex((f | 0xA) & ~0x810));
    s.push_back("First " + Hex((f | 0x2) & ~0x810));
    if (!(f & 0x100))
        s.push_back("on top " + Hex(f));
    return s;
}

TEST_F(JunctionDrawPlan, CrossingDrawsTheSecondStraightUnderTheFirst)
{
    TCrossRail x(QStringLiteral("K"), QStringLiteral("1"), H0(), J(0, 0, 0), 200, 100, 30, 0, false);
    const std::map<const TRail *, std::string> names{{x.FirstStraight.get(), "First"},
                                                     {x.SecondStraight.get(), "Second"}};
    // The third value is 0xD94: without 0x20 the ballast step goes, with 0x100 the accessories and
    // "on top" go, and the eight part steps remain.
    for (int32_t f : {Plain, Plain | 0x20000, (Plain & ~0x20) | 0x100 | 0x4}) {
        SCOPED_TRACE(Hex(f));
        EXPECT_EQ(Describe(x.DrawPlan(f), names), CrossingSteps(f));
    }
}

// The slip crossing's plan is the crossing's own list repeated with changed flags, with the steps
// of the slip curves in between. The expectation reuses CrossingSteps, so a change to the
// crossing's order has to be made there and then applies to both tests.
TEST_F(JunctionDrawPlan, SlipCrossingDrawsTheCrossingAroundItsSlipCurves)
{
    struct Case {
        const char *Name;
        double L2;
        bool Slip2;
        int32_t Flags;
        int32_t Route;
    };
    // Together the cases take both ways of drawing the rails (routes shown or not), both values of
    // the cleared bits, and plans with and without the fill steps. With routes shown, routes 2 and
    // 1 are set, so once a slip curve and once a straight is marked.
    const Case cases[] = {
        {"double slip, equal, routes shown", 200, true, Plain | 0x20000, 2},
        {"double slip, equal, no routes", 200, true, Plain, 0},
        {"single slip, routes shown", 160, false, Plain | 0x20000, 1},
        {"double slip, uneven, no fill", 160, true, Plain & ~0x800, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TCrossArrowRail x(QStringLiteral("DKW"), QStringLiteral("1"), H0(), J(0, 0, 0), 200, c.L2, 15, 0, true, c.Slip2,
                          false);
        x.SetRoute(c.Route);
        std::map<const TRail *, std::string> names{{x.FirstStraight.get(), "First"},
                                                   {x.SecondStraight.get(), "Second"},
                                                   {x.SlipCurve1.get(), "Slip1"}};
        // A single slip made here has no second curve. Its name stays out of the map, so a plan
        // that drew one would make the lookup throw.
        if (x.SlipCurve2)
            names[x.SlipCurve2.get()] = "Slip2";
        const int32_t f = c.Flags;
        // True when both slips exist and the straights are equally long. It decides below whether
        // 0x10 is cleared for the rails.
        const bool equalDouble = c.Slip2 && c.L2 == 200;
        std::vector<const char *> slips{"Slip1"};
        if (c.Slip2)
            slips.push_back("Slip2");
        // The straights' bed comes first, on its own.
        TSteps expected{"Second " + Hex((f | 0x1CD) & ~0x810), "First " + Hex((f | 0x1CD) & ~0x810)};
        // These flags are fixed and don't depend on f. In 0xCF both 0x20 and 0x100 are clear, so
        // the list has accessories and "on top" but no ballast, and its eight part steps all carry
        // 0xCF unchanged.
        const TSteps accessories = CrossingSteps(0xCF);
        expected.insert(expected.end(), accessories.begin(), accessories.end());
        // Just with colour fills. From 0x20CB0 the flags become 0x20DAF: 0x20 is still set, so the
        // ballast step appears, and 0x100 suppresses a second round of accessories.
        if (f & 0x800) {
            const TSteps fill = CrossingSteps((f | 0x18F) & ~0x10);
            expected.insert(expected.end(), fill.begin(), fill.end());
        }
        // The slip curves are layered like other parts but between the crossing's fill and its
        // rails. For 0xCB0 the passes carry 0x6AC, 0xEAE and 0x6BE.
        for (int32_t pass : {(f | 0x20C) & ~0x810, (f | 0x20E) & ~0x10, (f | 0x20E) & ~0x800})
            for (const char *s : slips)
                expected.push_back(std::string(s) + " " + Hex(pass));
        const int32_t cleared = equalDouble ? 0x810 : 0x800;
        // With routes shown the straights are listed one by one, because just the active one is
        // marked: Second for route 1, First for route 0. The single slip on route 1 thus draws
        // Second with 0x304BA and First with 0x204BA.
        if (f & 0x20000) {
            expected.push_back("Second " + Hex(((f | 0xA) & ~cleared) | (c.Route == 1 ? 0x10000 : 0)));
            expected.push_back("First " + Hex(((f | 0xA) & ~cleared) | (c.Route == 0 ? 0x10000 : 0)));
        } else {
            // Without routes the crossing draws its rails as a whole; 0x100 keeps the accessories
            // out. For the equal double slip this is CrossingSteps(0x5AA), for the uneven one
            // without fill CrossingSteps(0x5BA), where 0x10 survives.
            const TSteps rails = CrossingSteps((f | 0x10A) & ~cleared);
            expected.insert(expected.end(), rails.begin(), rails.end());
        }
        const bool marks = f & 0x20000;
        // Routes 2 and 3 run over the slip curves, so their marks appear here and the straights
        // stay unmarked.
        expected.push_back("Slip1 " + Hex(((f | 0x20E) & ~0x810) | (marks && c.Route == 2 ? 0x10000 : 0)));
        if (c.Slip2)
            expected.push_back("Slip2 " + Hex(((f | 0x20E) & ~0x810) | (marks && c.Route == 3 ? 0x10000 : 0)));
        // Comes after the slip curves so that they can't cover it. From 0x20CB0 the flags are
        // 0x207E7; the last step, First, is the one part step in this round that leaves 0x8 clear.
        const TSteps label = CrossingSteps((f | 0x3C7) & ~0x810);
        expected.insert(expected.end(), label.begin(), label.end());
        expected.push_back("on top " + Hex(f));
        EXPECT_EQ(Describe(x.DrawPlan(f), names), expected);
    }
}

// ---- what a drawing shows -------------------------------------------------------------------

class JunctionDrawing : public DrawTest::TDrawFixture {
protected:
    DrawTest::TDrawSummary DrawAndSummarise(const TRail &piece, int32_t flags)
    {
        // The canvas keeps adding calls, so without clearing it the counts would include the
        // previous drawing. View and Settings have to be set before this is called, because the
        // pen width and the route colour handed to the summary come from them.
        Canvas.ClearCalls();
        piece.Draw(TDrawContext{Canvas, View, flags});
        return DrawTest::TDrawSummary::Of(Canvas.Calls(), RailPenWidth(View, piece.Metrics),
                                          Settings.TurnoutRoutes2DColor);
    }
};

TEST_F(JunctionDrawing, OnlyTheLabelCarrierWritesTheLabelAndOnlyTheActiveRouteIsMarked)
{
    View.Zoom = 2;
    View.OffsetX = 200;
    View.OffsetY = 400;
    Settings.LabelContent = 0;
    Canvas.Font.Height = -6; // small enough to be drawn without its halo: one text per label
    const int32_t flags = Plain | 0x20000;
    struct Case {
        const char *Name;
        std::unique_ptr<TRail> Piece;
        int32_t Route;
        int MarkedStraightLines; // route lines of straight parts (curves add arc segments)
        bool MarkedCurves;
    };
    std::vector<Case> cases;
    // The two lengths that are 30 and 40 in the plan test are 0 here, so the straight route is
    // expected to give a single marked line.
    auto turnout = [] {
        return std::make_unique<TStraightArrowRail>(QStringLiteral("W15"), QStringLiteral("1"), DrawTest::H0(),
                                                    J(0, 0, 0), 2, 200, 600, 15, 0, 0, 0, false);
    };
    cases.push_back({"turnout, straight route", turnout(), 0, 1, false});
    cases.push_back({"turnout, diverging route", turnout(), 1, 0, true});
    auto slip = [] {
        return std::make_unique<TCrossArrowRail>(QStringLiteral("DKW"), QStringLiteral("1"), DrawTest::H0(),
                                                 J(0, 0, 0), 200, 200, 15, 0, true, true, false);
    };
    cases.push_back({"double slip, route 1", slip(), 1, 1, false});
    cases.push_back({"double slip, route 3", slip(), 3, 0, true});
    auto inner = [] {
        return std::make_unique<TCurvedArrowRail2>(QStringLiteral("BWI"), QStringLiteral("1"), DrawTest::H0(),
                                                   J(0, 0, 0), 2, 600, 900, 15, 12, 120, 0, 0, false);
    };
    cases.push_back({"curved turnout with inner turnout, route 0", inner(), 0, 1, true});
    cases.push_back({"curved turnout with inner turnout, route 1", inner(), 1, 0, true});
    auto threeway = [] {
        return std::make_unique<TThreewayArrowRail>(QStringLiteral("DWW"), QStringLiteral("1"), DrawTest::H0(),
                                                    J(0, 0, 0), 0, 0, 120, 600, 15, 0, 0, 150, 500, 12, 0, 0, false);
    };
    // The straight way through both turnouts is expected as two lines, one for each.
    cases.push_back({"three-way turnout, straight through both", threeway(), 0, 2, false});
    cases.push_back({"three-way turnout, route 1", threeway(), 1, 0, true});
    cases.push_back({"three-way turnout, route 2", threeway(), 2, 1, true});
    for (Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The route stays set for all three drawings of the piece, so the one without marks shows
        // that the flag decides, not the route.
        c.Piece->SetRoute(c.Route);
        const DrawTest::TDrawSummary s = DrawAndSummarise(*c.Piece, flags);
        EXPECT_EQ(s.TextsDrawn.count(c.Piece->Name), 1) << s.TextsDrawn.join(QLatin1Char(',')).toStdString();
        // The number of lines is exact for straights alone. A marked curve is drawn as several
        // segments, so there it is enough that more than one appears.
        if (c.MarkedCurves)
            EXPECT_GT(s.RouteLines, 1);
        else
            EXPECT_EQ(s.RouteLines, c.MarkedStraightLines);
        // Without routes shown nothing is marked.
        EXPECT_EQ(DrawAndSummarise(*c.Piece, Plain).RouteLines, 0);
        // A grade label, which a part without a name would write too, is written once.
        Settings.LabelContent = 2;
        EXPECT_EQ(DrawAndSummarise(*c.Piece, flags).TextsDrawn.size(), 1);
        // Puts the setting back for the next piece, whose first drawing is searched for the name
        // and not the grade.
        Settings.LabelContent = 0;
    }
}

TEST_F(JunctionDrawing, TurnoutSeparatorsStandAtItsThreeJointsAcrossTheSleeperWidth)
{
    DrawTest::TSpy<TStraightArrowRail> spy(Canvas, QStringLiteral("W"), QStringLiteral("1"), DrawTest::H0(), J(0, 0, 0),
                                           uint8_t(2), 200.0, 600.0, 15.0, 30.0, 0.0, uint8_t(1), false);
    spy.Draw(TDrawContext{Canvas, View, Plain});
    // The order counts here: accessories before the separators, "on top" after them, as in the
    // plan.
    EXPECT_EQ(spy.EventNames(), QStringList({QStringLiteral("accessories"), QStringLiteral("joint"),
                                             QStringLiteral("joint"), QStringLiteral("joint"), QStringLiteral("on top")}));
    // Stops the test on a wrong count, before the loop indexes the lists. The markers are then
    // compared with Joints in order, marker 0 with joint 0 and so on.
    ASSERT_EQ(spy.MarkedJoints.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(At(spy.MarkedJoints[size_t(i)]).X, spy.Joints[size_t(i)].X);
        EXPECT_EQ(spy.MarkerWidths[size_t(i)], 0) << "0 is the sleeper width";
    }
    // The crossing leaves the separators to its straights, which draw them at their own ends.
    DrawTest::TSpy<TCrossRail> crossing(Canvas, QStringLiteral("K"), QStringLiteral("1"), DrawTest::H0(), J(0, 0, 0),
                                        200.0, 100.0, 30.0, uint8_t(0), false);
    // Plain contains 0x20, so a ballast event comes first; no joint event may appear.
    crossing.Draw(TDrawContext{Canvas, View, Plain});
    EXPECT_EQ(crossing.EventNames(), QStringList({QStringLiteral("ballast"), QStringLiteral("accessories"),
                                                  QStringLiteral("on top")}));
}

} // namespace JunctionDrawTest
