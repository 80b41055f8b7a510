// The joint height labels of a plan seen from far and near: every label is drawn, in plan order, the
// unselected pieces' first and the selected ones' over them, and the coarse rule of a raster picture
// changes none of them.
#include <cmath>

#include "layout/plan_draw_state.h"
#include "platform/recording_canvas.h"
#include "railway_fixture.h"

namespace RailwayHeightLabelsTest {

using namespace RailwayTest;

constexpr int32_t PictureWidth = 640;
constexpr int32_t PictureHeight = 400;

// A label as one drawing drew it: its box, whether its text is written in it (else it is too small for
// it), and whether it is a selected piece's.
struct TDrawnLabel {
    TRect Box;
    bool Written = false;
    bool Red = false;
};

bool SameBox(const TRect &a, const TRect &b)
{
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

std::vector<TDrawnLabel> DrawnLabels(const TRailway &plan, const TPlanView &view)
{
    TRecordingCanvas canvas(PictureWidth, PictureHeight);
    TPlanDrawState state;
    state.ShowTrackHeights = true;
    plan.DrawJointHeights(TDrawContext{canvas, view, 0}, state);
    std::vector<TDrawnLabel> labels;
    for (const TCanvasCall &call : canvas.Calls()) {
        if (call.Primitive == TCanvasPrimitive::RoundRect)
            labels.push_back({call.Rect, false, call.Pen.Color == clRed});
        else if (call.Primitive == TCanvasPrimitive::Text && !labels.empty())
            labels.back().Written = true;
    }
    return labels;
}

// Rows of short straights of two gauges (the larger written sooner as the zoom grows), close enough for
// a label's centre every pixel or two, at heights whose labels differ in width; one piece selected and
// one row on a hidden layer.
class THeightLabelsTest : public TRailwayTest {
protected:
    static constexpr int Rows = 40;
    static constexpr int PerRow = 80;
    static constexpr int32_t SelectedPiece = 2 * PerRow + 5;
    static constexpr int HiddenRow = 5;

    void SetUp() override
    {
        TRailwayTest::SetUp();
        Plan->ResetLayers(0);
        ASSERT_TRUE(Plan->SetLayerVisible(2, true));
        ASSERT_TRUE(Plan->SetLayerVisible(2, false));
        const double heights[] = {0, 12.5, -7.25, 123.4, 1000.05};
        for (int row = 0; row < Rows; ++row)
            for (int i = 0; i < PerRow; ++i) {
                const double gauge = row % 4 == 3 ? 45 : 16.5;
                const int32_t at = Plan->AddRail(Straight(i * 8.0, row * 11.0, 0, 7, gauge));
                Plan->GetRail(at)->SetAllHeights(heights[(row + i) % 5]);
                if (row == HiddenRow)
                    Plan->GetRail(at)->SetLayer(2);
            }
        Plan->ReconnectAll(false);
        Plan->SetRailSelected(SelectedPiece, true);
    }

    // The centres (pixels) of the unselected shown pieces' joints in drawing order.
    std::vector<std::pair<double, double>> LabelCentres(const TPlanView &view) const
    {
        std::vector<std::pair<double, double>> centres;
        for (int32_t i = 0; i < Plan->RailCount(); ++i) {
            const TRail &piece = Plan->ReadRail(i);
            if (piece.Selected || !Plan->IsLayerVisible(piece.Layer))
                continue;
            for (const TJunctionPoint &j : piece.Joints)
                centres.emplace_back(double(((long double)view.OffsetX + j.X) * view.Zoom),
                                     double(((long double)view.OffsetY + j.Y) * view.Zoom));
        }
        return centres;
    }
};

TEST_F(THeightLabelsTest, EveryLabelIsDrawnInPlanOrderWithOrWithoutTheCoarseRule)
{
    const struct Case {
        double Zoom;
        bool Marks;   // some labels are too small for their text
        bool Written; // and some carry it
    } cases[] = {
        {0.1, true, false},
        {0.2, true, true},
        {0.3, true, true},
        {1.0, false, true},
        {2.0, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.Zoom);
        TPlanView view;
        view.Zoom = c.Zoom;
        view.OffsetX = 20;
        view.OffsetY = 20;
        view.Options = TDrawOptions{};
        view.CoarseRule = false;
        const std::vector<TDrawnLabel> all = DrawnLabels(*Plan, view);
        view.CoarseRule = true;
        const std::vector<TDrawnLabel> coarse = DrawnLabels(*Plan, view);

        // The unselected pieces' labels in plan order, each centred on its joint; then the selected
        // piece's, red.
        const std::vector<std::pair<double, double>> centres = LabelCentres(view);
        ASSERT_EQ(all.size(), centres.size() + Plan->ReadRail(SelectedPiece).Joints.size());
        bool marks = false, written = false;
        for (size_t k = 0; k < all.size(); ++k) {
            SCOPED_TRACE(k);
            const TDrawnLabel &label = all[k];
            (label.Written ? written : marks) = true;
            EXPECT_EQ(label.Red, k >= centres.size());
            if (k >= centres.size())
                continue;
            const auto [sx, sy] = centres[k];
            EXPECT_LE(std::abs((label.Box.Left + label.Box.Right) / 2.0 - sx), 1.5);
            EXPECT_LE(std::abs((label.Box.Top + label.Box.Bottom) / 2.0 - sy), 1.5);
        }
        EXPECT_EQ(marks, c.Marks);
        EXPECT_EQ(written, c.Written);

        ASSERT_EQ(coarse.size(), all.size()) << "the coarse rule leaves out no label";
        for (size_t k = 0; k < all.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_TRUE(SameBox(coarse[k].Box, all[k].Box));
            EXPECT_EQ(coarse[k].Red, all[k].Red);
            EXPECT_EQ(coarse[k].Written, all[k].Written);
        }
    }
}

} // namespace RailwayHeightLabelsTest
