// The overlays over the plan: the extents frame with its labels, the joint height labels with the edited
// joint's grades, and picking a height label.
#include <gtest/gtest.h>

#include "foundation/settings_rec.h"
#include "layout/plan_draw_state.h"
#include "mainwindow/plan_paint.h"
#include "platform/recording_canvas.h"
#include "tests/layout/railway_fixture.h"

namespace PlanOverlaysTest {

using RailwayTest::At;
using RailwayTest::H0Metrics;

// Checks what is drawn over the plan by painting onto a recording canvas and reading back its
// calls by primitive: rectangles for the extents frame, rounded boxes and texts for the height and
// grade labels. The settings are global, so they are reset before and after each test. Several
// checks pick a label by its index, so they depend on the order in which labels are drawn as well
// as on their number.
class TPlanOverlaysTest : public RailwayTest::TRailwayTest {
protected:
    void SetUp() override
    {
        TRailwayTest::SetUp();
        ResetSettings();
        UseMillimetres(true);
    }
    void TearDown() override
    {
        ResetSettings();
        TRailwayTest::TearDown();
    }
    static void UseMillimetres(bool mm)
    {
        Settings.UnitsMm = mm;
        ApplyUnitFactor();
    }
    TRail *AddStraight(double x, double z, bool road = false)
    {
        TRailMetrics m = H0Metrics();
        m.IsPath = road ? 1 : 0;
        auto piece = std::make_unique<TStraightRail>("G", "1", m, At(x, 300, 0), 100, false);
        piece->SetAllHeights(z);
        // Ownership passed to the plan with the move, so the pointer handed back is looked up by
        // the new index and is good only as long as the plan keeps the piece.
        return Plan->GetRail(Plan->AddRail(std::move(piece)));
    }
};

std::vector<QString> Texts(const TRecordingCanvas &canvas)
{
    std::vector<QString> texts;
    for (const TCanvasCall &call : canvas.CallsOf(TCanvasPrimitive::Text))
        texts.push_back(call.Text);
    return texts;
}

TEST_F(TPlanOverlaysTest, ExtentsFrameGrowsByTheTrackWidthAndNamesSizeAndArea)
{
    Plan->AddRail(RailwayTest::Straight(0, 0, 0, 100));
    TPlanView view;
    view.OffsetX = 50;
    view.OffsetY = 50;
    struct Case {
        bool Millimetres;
        std::vector<QString> Texts;
    };
    // In millimetres the width is 100 + 2 × 30 = 160, the height 30 + 2 × 30 = 90 and the area
    // 0.16 × 0.09 = 0.0144, shown as 0.01. In inches 6.3 and 3.5 round to 6 and 4, and the area is
    // about 0.017 square yards. The fourth text is the exponent, written separately.
    const Case cases[] = {
        {true, {"160 mm", "90 mm", "0.01 m", "2"}},
        {false, {"6 in", "4 in", "0.02 yd", "2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Millimetres);
        UseMillimetres(c.Millimetres);
        TRecordingCanvas canvas(400, 300);
        ShowPlanExtents(*Plan, canvas, view);
        const auto frames = canvas.CallsOf(TCanvasPrimitive::Rectangle);
        ASSERT_EQ(frames.size(), 1u);
        // The piece spans 0..100 × −15..15 mm; the frame adds the 30 mm track width on each side.
        EXPECT_EQ(frames[0].Rect, (TRect{20, 5, 181, 96}));
        EXPECT_EQ(frames[0].Pen.Color, clBlue);
        EXPECT_EQ(frames[0].Brush.Style(), bsClear);
        EXPECT_EQ(Texts(canvas), c.Texts);
        const auto texts = canvas.CallsOf(TCanvasPrimitive::Text);
        EXPECT_LT(std::abs(texts[3].Font.Height), std::abs(texts[2].Font.Height)) << "the raised 2 is smaller";
        EXPECT_EQ(texts[2].Points[0].Y, texts[0].Points[0].Y) << "the area stands level with the width";
    }

    // A plan without pieces has no extents to frame, so not even an empty rectangle or a zero size
    // may be recorded.
    auto empty = std::make_unique<TRailway>();
    TRecordingCanvas canvas(400, 300);
    ShowPlanExtents(*empty, canvas, view);
    EXPECT_TRUE(canvas.Calls().empty());
}

TEST_F(TPlanOverlaysTest, HeightLabelsShowEachVisibleJointInDisplayUnits)
{
    AddStraight(1000, 12.5);
    AddStraight(2000, 25.4)->SetSelected(true);
    AddStraight(3000, 50)->SetLayer(1);
    // Each straight has two joints at one height, so the two visible pieces give four labels and
    // the one on layer 1 none; 12.5 / 25.4 = 0.492 reads as 0.49 and 25.4 mm as 1 inch.
    HideLayers({1});
    struct Case {
        bool Millimetres;
        double Zoom;
        std::vector<QString> Texts;
        size_t Boxes;
    };
    const Case cases[] = {
        {true, 1.0, {"12.5", "12.5", "25.4", "25.4"}, 4},
        {false, 1.0, {"0.49", "0.49", "1", "1"}, 4},
        // Characters under five pixels: boxes only, every one of them.
        {true, 0.2, {}, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Millimetres << " " << c.Zoom);
        UseMillimetres(c.Millimetres);
        TPlanView view;
        view.Zoom = c.Zoom;
        TRecordingCanvas canvas(4000, 1000);
        Plan->DrawJointHeights(TDrawContext{canvas, view, 0}, TPlanDrawState{});
        EXPECT_EQ(Texts(canvas), c.Texts);
        const auto boxes = canvas.CallsOf(TCanvasPrimitive::RoundRect);
        ASSERT_EQ(boxes.size(), c.Boxes) << "no label on the hidden layer";
        EXPECT_EQ(boxes.front().Pen.Color, clSilver);
        EXPECT_EQ(boxes.back().Pen.Color, clRed) << "selected pieces' labels come last, in red";
        EXPECT_EQ(boxes[boxes.size() - 2].Pen.Color, clRed);
    }
}

TEST_F(TPlanOverlaysTest, GradeLabelsOfTheEditedJointAreColouredByTheirSteepness)
{
    struct Case {
        bool Road;
        float OwnerGrade;
        float FarGrade;
        std::vector<TColor> Colours; // owner side first
    };
    // The sign of a grade does not affect its colour: on track −25 is still green, 30 and −40 are
    // yellow and 41 is maroon, while a road is green at 100, yellow at 120 and maroon at 160.
    const Case cases[] = {
        {false, 10, 30, {clGreen, clYellow}},
        {false, -25, 41, {clGreen, clMaroon}},
        {true, 120, 160, {clYellow, clMaroon}},
        {true, 100, 0.4f, {clGreen}},          // a grade that rounds to 0 is not shown
        {false, 1e9f, -40, {clYellow}},        // nor one of a vertical step
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Road << " " << c.OwnerGrade << " " << c.FarGrade);
        // Each case needs a plan holding just its own piece, because the boxes are counted and
        // indexed; the new plan is given the fixture's observer again.
        Plan = std::make_unique<TRailway>();
        Plan->SetObserver(&Watch);
        TRail *piece = AddStraight(1000, 10, c.Road);
        TPlanDrawState state;
        state.HeightTarget = piece->Joints[1];
        state.OwnerGrade = c.OwnerGrade;
        state.FarGrade = c.FarGrade;
        // Typed text is appended to the height of 10, so the label reads 104.
        state.TypedHeight = QStringLiteral("4");
        TRecordingCanvas canvas(3000, 1000);
        Plan->DrawJointHeights(TDrawContext{canvas, TPlanView{}, 0}, state);
        const auto boxes = canvas.CallsOf(TCanvasPrimitive::RoundRect);
        ASSERT_EQ(boxes.size(), 3u + c.Colours.size());
        EXPECT_EQ(boxes[2].Brush.Color(), clRed) << "the edited joint";
        std::vector<TColor> colours;
        // Boxes 0 to 2 are height labels, the third being the edited joint's, so the grades start
        // at index 3 and a suppressed one just shortens the list.
        for (size_t k = 3; k < boxes.size(); ++k)
            colours.push_back(boxes[k].Brush.Color());
        EXPECT_EQ(colours, c.Colours);
        const std::vector<QString> texts = Texts(canvas);
        EXPECT_EQ(texts.at(2), QStringLiteral("104")) << "the height with what the user typed";
    }
}

TEST_F(TPlanOverlaysTest, GradesReadInPercentOrPerMille)
{
    TRail *piece = AddStraight(1000, 10);
    TPlanDrawState state;
    state.HeightTarget = piece->Joints[1];
    // Grades are held in per mille, so 12 reads as 1.2 per cent; the far grade is the last text
    // written.
    state.FarGrade = 12;
    for (const bool percent : {true, false}) {
        SCOPED_TRACE(percent);
        Settings.GradientsInPercent = percent;
        TRecordingCanvas canvas(3000, 1000);
        Plan->DrawJointHeights(TDrawContext{canvas, TPlanView{}, 0}, state);
        EXPECT_EQ(Texts(canvas).back(), percent ? QStringLiteral(" 1.2% ") : QStringLiteral(" 12") + PerMilleSign + " ");
    }
}

TEST_F(TPlanOverlaysTest, OnlyASelectedPiecesLabelCanBePicked)
{
    TRail *piece = AddStraight(1000, 10);
    TRecordingCanvas canvas(3000, 1000);
    TJunctionPoint picked;
    Plan->JointHeightLabelAt(canvas, TPlanView{}, 1100, 300, picked);
    EXPECT_EQ(picked.Owner, nullptr) << "nothing selected";
    Plan->SetRailSelected(0, true);
    struct Case {
        int X, Y;
        int Joint; // −1 none
    };
    // At zoom 1 the joints lie at x = 1000 and 1100, y = 300. A point 3 and 2 pixels off still
    // hits; halfway along the piece or 40 pixels below does not. The misses come after the hits
    // with the same variable, so they also show that a miss clears the previous result.
    for (const Case &c : {Case{1100, 300, 1}, Case{1003, 302, 0}, Case{1050, 300, -1}, Case{1100, 340, -1}}) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        Plan->JointHeightLabelAt(canvas, TPlanView{}, c.X, c.Y, picked);
        if (c.Joint < 0) {
            EXPECT_EQ(picked.Owner, nullptr);
        } else {
            EXPECT_EQ(picked.Owner, piece);
            EXPECT_EQ(picked.X, piece->Joints[size_t(c.Joint)].X);
        }
    }
}

} // namespace PlanOverlaysTest
