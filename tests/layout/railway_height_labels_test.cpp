// The joint height labels of a plan seen from far: an unselected piece's label is left out exactly where
// the box it keeps would meet one kept by a label drawn before it, whatever decides that early; the
// selected pieces' labels are all drawn.
#include <algorithm>
#include <cmath>

#include "foundation/numbers.h"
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

bool Touch(const TRect &a, const TRect &b)
{
    return a.Left <= b.Right && b.Left <= a.Right && a.Top <= b.Bottom && b.Top <= a.Bottom;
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

TEST_F(THeightLabelsTest, ThinnedLabelsAreThoseThatKeepTheirRoomInPlanOrder)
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
        const std::vector<TDrawnLabel> thinned = DrawnLabels(*Plan, view);

        const std::vector<std::pair<double, double>> centres = LabelCentres(view);
        std::vector<TDrawnLabel> grey, red;
        for (const TDrawnLabel &label : all)
            (label.Red ? red : grey).push_back(label);
        ASSERT_EQ(grey.size(), centres.size()) << "without the rule every label is drawn";
        EXPECT_EQ(red.size(), Plan->ReadRail(SelectedPiece).Joints.size());

        // The room a label keeps: its box and a pixel round it for the pen; a label too small for its
        // text keeps 20 pixels to each side of its centre and 10 above and below at least.
        bool marks = false, written = false;
        std::vector<TRect> kept;
        std::vector<TDrawnLabel> expected;
        for (size_t k = 0; k < grey.size(); ++k) {
            const TDrawnLabel &label = grey[k];
            const auto [sx, sy] = centres[k];
            TRect room = label.Box;
            if (!label.Written) {
                marks = true;
                room = TRect{std::min(room.Left, DRound(sx - 20)), std::min(room.Top, DRound(sy - 10)),
                             std::max(room.Right, DRound(sx + 20)), std::max(room.Bottom, DRound(sy + 10))};
            } else {
                written = true;
            }
            room = TRect{room.Left - 1, room.Top - 1, room.Right + 1, room.Bottom + 1};
            if (std::none_of(kept.begin(), kept.end(), [&](const TRect &other) { return Touch(room, other); })) {
                kept.push_back(room);
                expected.push_back(label);
            }
        }
        EXPECT_EQ(marks, c.Marks);
        EXPECT_EQ(written, c.Written);
        expected.insert(expected.end(), red.begin(), red.end());
        EXPECT_LT(expected.size(), all.size()) << "the labels crowd at this zoom";

        ASSERT_EQ(thinned.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_TRUE(SameBox(thinned[k].Box, expected[k].Box));
            EXPECT_EQ(thinned[k].Red, expected[k].Red);
        }
    }
}

} // namespace RailwayHeightLabelsTest
