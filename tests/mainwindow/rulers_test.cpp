// The rulers: which major ticks carry labels as the ticks come closer, in millimetres and inches, the
// minor ticks, the ticks covering the whole view, and the drawing of both rulers.
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include <QImage>

#include "foundation/numbers.h"
#include "mainwindow/rulers.h"
#include "platform/recording_canvas.h"

namespace RulersTest {

/** The number a label stands for, in display units ("2k" is 2000). */
int64_t LabelValue(const QString &label)
{
    // "2k" loses its last character and becomes 2 * 1000. A text that is no number gives 0, which
    // passes the multiple check in the test below but breaks the check on the distance between
    // labels.
    if (label.endsWith(QLatin1Char('k')))
        return label.chopped(1).toLongLong() * 1000;
    return label.toLongLong();
}

// Checks the rule and not a list of texts: labels must be multiples of the expected spacing,
// evenly spread, and begin at the first multiple in view.
TEST(TRulers, LabelsThinOutAsTheTicksComeCloser)
{
    const TRulerUnits mm{100, true, 1.0f};
    const TRulerUnits inch{6, false, 25.4f};
    struct Case {
        const char *Name;
        TRulerUnits Units;
        double Zoom;
        int32_t Offset;
        int64_t LabelledEvery; ///< display units
        bool Thousands;        ///< written as "2k"
    };
    // The pixel distance in each name is step * unit factor * zoom: 100 * 1 * 0.2 = 20 px, or 6 *
    // 25.4 * 0.1 = 15.24 px. In the inch cases the labelled spacing doubles as the zoom falls,
    // which keeps labels at least 30 px apart.
    const Case cases[] = {
        {"mm, 100 px apart: every tick", mm, 1, 0, 100, false},
        {"mm, negative coordinates", mm, 1, 1230, 100, false},
        {"mm, 20 px apart: multiples of 500", mm, 0.2, 0, 500, false},
        {"mm, 5 px apart: multiples of 1000", mm, 0.05, 3000, 1000, false},
        {"mm, 2 px apart: multiples of 2000 in thousands", mm, 0.02, 20000, 2000, true},
        {"mm, under half a pixel apart: multiples of 2000 written out", mm, 0.004, 0, 2000, false},
        {"mm, fine grid, 2.3 px apart: every 120 mm written out", {6, true, 1.0f}, 0.39, 0, 120, false},
        {"in, 30 px apart: every tick", inch, 0.2, 0, 6, false},
        {"in, 15 px apart: every second", inch, 0.1, 500, 12, false},
        {"in, 7.6 px apart: every fourth", inch, 0.05, 0, 24, false},
        {"in, 4.6 px apart: every eighth", inch, 0.03, -1000, 48, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const TRulerMarks marks = RulerMarks(c.Offset, c.Zoom, 1500, c.Units);
        ASSERT_GT(marks.Major.size(), 4u);
        // Labelled ticks are the multiples of the labelled spacing: one every (spacing / step) ticks, each
        // label the one before it plus the spacing.
        const int64_t ticksApart = c.LabelledEvery / c.Units.GridStep;
        // Stays empty until the first label is found, since index 0 is itself a valid position.
        // For labels every 500 mm on a 100 mm step, ticksApart is 500 / 100 = 5.
        std::optional<size_t> previous;
        int labelled = 0;
        for (size_t i = 0; i < marks.Major.size(); ++i) {
            const QString &label = marks.Major[i].Label;
            if (label.isEmpty())
                continue;
            SCOPED_TRACE(label.toStdString());
            ++labelled;
            EXPECT_EQ(label.endsWith(QLatin1Char('k')), c.Thousands);
            // This also holds left of the origin, where the remainder of a negative multiple is 0
            // too.
            EXPECT_EQ(LabelValue(label) % c.LabelledEvery, 0);
            if (previous) {
                EXPECT_EQ(int64_t(i - *previous), ticksApart);
                EXPECT_EQ(LabelValue(label) - LabelValue(marks.Major[*previous].Label), c.LabelledEvery);
            } else {
                // With five ticks per label the first one must be at index 0 to 4; a later one
                // would mean that a multiple had been passed over.
                EXPECT_LT(int64_t(i), ticksApart) << "the first multiple in view is labelled";
            }
            previous = i;
        }
        // At least two labels are needed, otherwise the comparison with the previous one would
        // never have run.
        EXPECT_GT(labelled, 1);
    }
    // Left of the origin the labels carry a minus sign.
    const TRulerMarks negative = RulerMarks(1230, 1, 1500, mm);
    // Index 0 is the tick just before the view, -1300, so index 1 is one 100 mm step further.
    EXPECT_EQ(negative.Major.at(1).Label, QStringLiteral("-1200"));
}

TEST(TRulers, TicksCoverTheViewAndMinorTicksFollowTheSpacing)
{
    struct Case {
        const char *Name;
        TRulerUnits Units;
        double Zoom;
        int MinorPerStep;
    };
    // MinorPerStep counts the ticks strictly between two major ones, so it is one less than the
    // parts: tenths need 9, fifths 4, and the six inches of a step 5.
    const Case cases[] = {
        {"mm, major ticks over 50 px apart: tenths", {100, true, 1.0f}, 1, 9},
        {"mm, 30 px apart: fifths", {100, true, 1.0f}, 0.3, 4},
        {"mm, 10 px apart: none", {100, true, 1.0f}, 0.1, 0},
        {"in, six-inch steps, an inch over 0.85 px: inches", {6, false, 25.4f}, 0.2, 5},
        {"in, an inch under 0.85 px: none", {6, false, 25.4f}, 0.1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The offset is not a multiple of any major spacing used here, so the view begins between
        // two ticks and the one before its edge is really needed.
        const int32_t offset = -317;
        const TRulerMarks marks = RulerMarks(offset, c.Zoom, 1000, c.Units);
        const double px = c.Units.GridStep * double(c.Units.UnitFactor) * c.Zoom;
        ASSERT_FALSE(marks.Major.empty());
        EXPECT_LE(marks.Major.front().Screen, 0) << "a tick before the view's start";
        // The last tick may fall short of the end by up to one spacing, plus a pixel for rounding:
        // at 100 px apart it must lie at 899 or beyond.
        EXPECT_GE(marks.Major.back().Screen, 1000 - px - 1) << "ticks up to the view's end";
        // The last major tick has its full set of minor ones too, so the view's end is not left
        // bare behind it.
        EXPECT_EQ(marks.Minor.size(), marks.Major.size() * size_t(c.MinorPerStep));
        for (size_t i = 0; i + 1 < marks.Major.size() && c.MinorPerStep > 0; ++i) {
            const int32_t a = marks.Major[i].Screen, b = marks.Major[i + 1].Screen;
            for (int j = 0; j < c.MinorPerStep; ++j) {
                // The minor ticks form one flat list, grouped by the major tick they follow: with
                // 9 per step, those after major tick 2 start at index 18.
                const int32_t s = marks.Minor[i * size_t(c.MinorPerStep) + size_t(j)];
                EXPECT_GT(s, a);
                EXPECT_LT(s, b);
                // Even division between the neighbours: from 0 to 100 with 9 minor ticks the first
                // belongs at 10 and the last at 90. One pixel is allowed because positions are
                // whole pixels.
                EXPECT_NEAR(s, a + (b - a) * (j + 1.0) / (c.MinorPerStep + 1), 1.0);
            }
        }
    }
    EXPECT_TRUE(RulerMarks(0, 1, 1000, TRulerUnits{0, true, 1.0f}).Major.empty()) << "a zero step draws nothing";
}

TEST(TRulers, TopLabelsSitCentredAndLeftLabelsReadUpwards)
{
    const TRulerUnits mm{100, true, 1.0f};
    // With offset 0 and zoom 1 a tick's value is also its pixel, so the label "200" belongs to
    // pixel 200.
    const TRulerMarks marks = RulerMarks(0, 1, 400, mm);
    QImage marker(9, 9, QImage::Format_ARGB32);
    marker.fill(Qt::black);
    for (const bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "left" : "top");
        TRecordingCanvas canvas(vertical ? 24 : 400, vertical ? 400 : 24);
        DrawRuler(canvas, marks, vertical, 24, 400, 150, marker);
        const auto texts = canvas.CallsOf(TCanvasPrimitive::Text);
        ASSERT_FALSE(texts.empty());
        for (const TCanvasCall &text : texts) {
            if (text.Text != QStringLiteral("200"))
                continue;
            const int32_t w = canvas.TextWidth(QStringLiteral("200"));
            if (vertical) {
                EXPECT_EQ(text.Font.Orientation, 900);
                // The text runs upwards while Y grows downwards, so it starts half its width below
                // the tick: a width of 20 starts at 210 and ends at 190. The top ruler starts at
                // 190 instead and runs right.
                EXPECT_EQ(text.Points.at(0), (TPoint{-2, 200 + DRound(w / 2.0)}));
            } else {
                EXPECT_EQ(text.Font.Orientation, 0);
                EXPECT_EQ(text.Points.at(0), (TPoint{200 - DRound(w / 2.0), -2}));
            }
        }
        const auto images = canvas.CallsOf(TCanvasPrimitive::Image);
        ASSERT_EQ(images.size(), 1u);
        // The marker is 9 px wide and centred on position 150, so it starts 4 px before it, at
        // 146; across the 24 px depth it starts at 8.
        EXPECT_EQ(images[0].Points.at(0), vertical ? (TPoint{8, 146}) : (TPoint{146, 8}));
        const auto lines = canvas.CallsOf(TCanvasPrimitive::Line);
        ASSERT_FALSE(lines.empty());
        // The major tick at 100 mm reaches from the plan-view edge to half the depth; the edge line is last.
        const TPoints majorTick = vertical ? TPoints{{24, 100}, {12, 100}} : TPoints{{100, 24}, {100, 12}};
        // The tick is searched for among all the lines because its place in the drawing order does
        // not matter, but its end points must come in this order, from the plan-view edge inwards.
        EXPECT_NE(std::find_if(lines.begin(), lines.end(), [&](const TCanvasCall &l) { return l.Points == majorTick; }),
                  lines.end());
        const TPoints edge = vertical ? TPoints{{23, 0}, {23, 400}} : TPoints{{0, 23}, {400, 23}};
        // The edge runs along pixel 23, the last one inside the depth of 24. Being drawn last, it
        // lies over the ticks that reach it.
        EXPECT_EQ(lines.back().Points, edge);
    }
}

} // namespace RulersTest
