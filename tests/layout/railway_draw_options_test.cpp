// Each picture draws with its own drawing options: two views of one plan differ as their options do,
// and neither reads nor changes the program's settings.
#include "foundation/settings_rec.h"
#include "layout/plan_draw_state.h"
#include "platform/recording_canvas.h"
#include "track/rail_draw_common.h"
#include "railway_fixture.h"

namespace RailwayDrawOptionsTest {

using RailwayTest::TRailwayTest;

std::vector<QString> DrawnTexts(const TRailway &plan, const TPlanView &view, TColor &routeColor)
{
    TRecordingCanvas canvas(800, 400);
    plan.Draw(canvas, view, false, false, TPlanDrawState{});
    std::vector<QString> texts;
    for (const TCanvasCall &call : canvas.CallsOf(TCanvasPrimitive::Text))
        if (std::find(texts.begin(), texts.end(), call.Text) == texts.end())
            texts.push_back(call.Text); // the halo draws the label several times
    routeColor = clNone;
    for (const TCanvasCall &call : canvas.Calls())
        if (call.Pen.Color == clFuchsia || call.Pen.Color == clAqua)
            routeColor = call.Pen.Color;
    return texts;
}

TEST_F(TRailwayTest, TwoViewsOfOnePlanDrawWithTheirOwnOptions)
{
    Plan->AddRail(RailwayTest::Straight(20, 50, 0, 300));
    Plan->SetDrawFlags(TDrawFlag::RouteMark);
    // The settings ask for grades and a lime route mark; neither view may draw them.
    const TSettingsRec kept = Settings;
    Settings.LabelContent = 2;
    Settings.TurnoutRoutes2DColor = clLime;
    const TSettingsRec before = Settings;

    TPlanView names;
    names.Zoom = 2;
    names.Options = TDrawOptions{};
    names.Options->LabelContent = 0;
    names.Options->RouteColor = clFuchsia;
    TPlanView numbers = names;
    numbers.Options->LabelContent = 1;
    numbers.Options->RouteColor = clAqua;

    TColor namesRoute = clNone, numbersRoute = clNone;
    const std::vector<QString> nameTexts = DrawnTexts(*Plan, names, namesRoute);
    const std::vector<QString> numberTexts = DrawnTexts(*Plan, numbers, numbersRoute);
    EXPECT_TRUE(Settings == before) << "drawing leaves the settings alone";
    Settings = kept;

    EXPECT_EQ(nameTexts, std::vector<QString>{QStringLiteral("G1")});
    EXPECT_EQ(numberTexts, std::vector<QString>{QStringLiteral("1")});
    EXPECT_EQ(namesRoute, clFuchsia);
    EXPECT_EQ(numbersRoute, clAqua);
}

} // namespace RailwayDrawOptionsTest
