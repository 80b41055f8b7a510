#include "icons/direction_icons.h"

#include <cmath>
#include <numbers>

#include "platform/check.h"
#include "icons/icon_builder.h"

// Every diagram is drawn in the unit square: the piece starts on the line Y = 0.75 and its far ends lie
// near Y = 0.025. A track is two one-pixel rails 0.12 apart, each end is marked by a line about 0.25
// long across the track, and shape 0 is the red start marker, a notched arrowhead pointing up under
// the start.
namespace DirectionIconsImpl {

constexpr float RailGap = 0.12f;
constexpr float EndLineLength = 0.25f;

TIconPoint ArcPoint(TIconPoint centre, float radius, float angleDegrees)
{
    const double a = angleDegrees * std::numbers::pi / 180;
    return {float(centre.X + radius * std::cos(a)), float(centre.Y + radius * std::sin(a))};
}

TIconPoint Unit(TIconPoint v)
{
    const double length = std::hypot(v.X, v.Y);
    return {float(v.X / length), float(v.Y / length)};
}

// Builds one diagram shape by shape; the shape count given up front is checked when it is done.
class TTrackDiagram {
public:
    TTrackDiagram(int count, float markerX, bool blackMarker = false)
    {
        NewIconShapeSet(count, Icon);
        Edit(Icon, 0)
            .Shape(IconPolygon, {{markerX, 0.8f}, {0.1f, 0.18f}, {-0.1f, -0.035f}, {-0.1f, 0.035f}})
            .Pen(blackMarker ? OpaqueARGB(0, 0, 0) : OpaqueARGB(128, 0, 0))
            .Fill(OpaqueARGB(255, 32, 32))
            .Relative();
    }

    // One curved track: two arcs of one centre and angles, the inner one RailGap smaller.
    void Curve(TIconPoint centre, float outerRadius, float start, float sweep)
    {
        Arc(centre, outerRadius, start, sweep);
        Arc(centre, outerRadius - RailGap, start, sweep);
    }

    void Arc(TIconPoint centre, float radius, float start, float sweep)
    {
        Next().Shape(IconArcByCentre, {centre, {radius, radius}, {start, sweep}}).NoFill().Relative();
    }

    // One straight rail; it sets the one-pixel width again.
    void Rail(TIconPoint from, TIconPoint offset)
    {
        Next().Shape(IconPolyline, {from, offset}).PixelWidth(1).NoFill().Relative();
    }

    // The straight track up the middle of the square, from the start to the top.
    void MiddleTrack()
    {
        Rail({0.56f, 0.75f}, {0, -0.725f});
        Rail({0.44f, 0.75f}, {0, -0.725f});
    }

    // An end line given by its first point and offset.
    void Line(TIconPoint from, TIconPoint offset)
    {
        Next().Shape(IconPolyline, {from, offset}).NoFill().Relative();
    }

    // An end line centred on a track end, running along `across` (perpendicular to the track there).
    void EndLine(TIconPoint centre, TIconPoint across, float length = EndLineLength)
    {
        const TIconPoint u = Unit(across);
        const float half = length / 2;
        Line({centre.X - u.X * half, centre.Y - u.Y * half}, {u.X * length, u.Y * length});
    }

    // The end line across a curved track's end at angle: it lies along the radius there. Where an end
    // lies close to another track the line is drawn shorter, so that the two do not touch.
    void CurveEndLine(TIconPoint centre, float outerRadius, float angle, float length = EndLineLength)
    {
        const TIconPoint mid = ArcPoint(centre, outerRadius - RailGap / 2, angle);
        EndLine(mid, {mid.X - centre.X, mid.Y - centre.Y}, length);
    }

    TIconShapeSet Done()
    {
        KAVRO_CHECK(NextIndex == int(Icon.size()), "direction icon shape count");
        return Icon;
    }

    TIconShapeSet Icon;

private:
    TIconShapeEdit Next()
    {
        KAVRO_CHECK(NextIndex < int(Icon.size()), "direction icon has more shapes than declared");
        return Edit(Icon, NextIndex++);
    }

    int NextIndex = 1;
};

// The mirror image of a diagram, with its arcs written with positive sweeps.
TIconShapeSet Mirrored(const TIconShapeSet &icon)
{
    TIconShapeSet out = MirrorIcon(icon);
    for (TIconShape &s : out) {
        if (s.Kind != IconArcByCentre || s.Points.size() < 3)
            continue;
        TIconPoint &angles = s.Points[2];
        if (angles.Y < 0) {
            angles.X += angles.Y;
            angles.Y = -angles.Y;
        }
        while (angles.X <= -360)
            angles.X += 360;
        while (angles.X >= 360)
            angles.X -= 360;
    }
    return out;
}

TIconShapeSet ToRight()
{
    TIconShapeSet icon;
    NewIconShapeSet(6, icon);
    Edit(icon, 0)
        .Shape(IconPolygon, {{0.3f, 0.8f}, {0.1f, 0.18f}, {-0.1f, -0.035f}, {-0.1f, 0.035f}})
        .Pen(MakeARGB(255, 128, 0, 0))
        .Fill(MakeARGB(255, 255, 32, 32))
        .Relative();
    Edit(icon, 1).Shape(IconArcByCentre, {{1.2f, 0.75f}, {0.96f, 0.96f}, {-180, 45}}).NoFill().Relative();
    Edit(icon, 2).Shape(IconArcByCentre, {{1.2f, 0.75f}, {0.84f, 0.84f}, {-180, 45}}).NoFill().Relative();
    Edit(icon, 3).Shape(IconPolyline, {{0.175f, 0.75f}, {0.25f, 0}}).NoFill().Relative();
    Edit(icon, 4).Shape(IconPolyline, {{0.475f, 0.025f}, {0.175f, 0.175f}}).NoFill().Relative();
    Edit(icon, 5)
        .Shape(IconPolyline, {{0.55f, 0.5f}, {0.35f, 0}})
        .Width(0.125f)
        .Caps(-1, IconCapArrowAnchor)
        .NoFill()
        .Relative();
    return icon;
}

TIconShapeSet LeftArrowBoth()
{
    TIconShapeSet icon;
    NewIconShapeSet(8, icon);
    Edit(icon, 0)
        .Shape(IconPolygon, {{0.5f, 0.8f}, {0.1f, 0.18f}, {-0.1f, -0.035f}, {-0.1f, 0.035f}})
        .Pen(MakeARGB(255, 128, 0, 0))
        .Fill(MakeARGB(255, 255, 32, 32))
        .Relative();
    Edit(icon, 1).Shape(IconArcByCentre, {{-0.4f, 0.75f}, {0.96f, 0.96f}, {-45, 45}}).NoFill().Relative();
    Edit(icon, 2).Shape(IconArcByCentre, {{-0.4f, 0.75f}, {0.84f, 0.84f}, {-45, 45}}).NoFill().Relative();
    Edit(icon, 3).Shape(IconPolyline, {{0.625f, 0.75f}, {-0.25f, 0}}).NoFill().Relative();
    Edit(icon, 4).Shape(IconPolyline, {{0.325f, 0.025f}, {-0.175f, 0.175f}}).NoFill().Relative();
    Edit(icon, 5).Shape(IconPolyline, {{0.56f, 0.75f}, {0, -0.725f}}).PixelWidth(1).NoFill().Relative();
    Edit(icon, 6).Shape(IconPolyline, {{0.44f, 0.75f}, {0, -0.725f}}).PixelWidth(1).NoFill().Relative();
    Edit(icon, 7).Shape(IconPolyline, {{0.625f, 0.025f}, {-0.25f, 0}}).NoFill().Relative();
    return icon;
}

// The start line of a track centred on x.
void StartLine(TTrackDiagram &d, float x)
{
    d.Line({x - 0.125f, 0.75f}, {0.25f, 0});
}

// A turnout seen from its diverging end: the curve bends right from the start, and the straight route
// runs from the curve's far end (the points) back down to the lower left.
TIconShapeSet LeftArrowCurve()
{
    TTrackDiagram d(8, 0.5f);
    d.Curve({1.4f, 0.75f}, 0.96f, -180, 45);
    StartLine(d, 0.5f);
    d.Line({0.675f, 0.025f}, {0.175f, 0.175f});
    d.Rail({0.72f, 0.075f}, {-0.525f, 0.525f});
    d.Rail({0.805f, 0.16f}, {-0.525f, 0.525f});
    d.EndLine({0.2375f, 0.6425f}, {1, 1});
    return d.Done();
}

// A turnout seen from its straight end: the curve leaves the straight's top end and bends back down.
TIconShapeSet LeftArrowRight()
{
    TTrackDiagram d(8, 0.5f);
    d.Curve({1.4f, 0.025f}, 0.96f, -225, 45);
    StartLine(d, 0.5f);
    d.MiddleTrack();
    d.Line({0.375f, 0.025f}, {0.25f, 0});
    d.Line({0.675f, 0.75f}, {0.175f, -0.175f});
    return d.Done();
}

TIconShapeSet CrossToLeft()
{
    TTrackDiagram d(9, 0.5f);
    d.MiddleTrack();
    StartLine(d, 0.5f);
    d.Line({0.375f, 0.025f}, {0.25f, 0});
    d.Rail({0.28f, 0.075f}, {0.525f, 0.525f});
    d.Rail({0.195f, 0.16f}, {0.525f, 0.525f});
    d.EndLine({0.2375f, 0.1175f}, {1, -1});
    d.EndLine({0.7625f, 0.6425f}, {1, -1});
    return d.Done();
}

TIconShapeSet DiffArrowCrvBoth()
{
    TTrackDiagram d(8, 0.5f);
    d.Curve({-0.4f, 0.75f}, 0.96f, -45, 45);
    d.Curve({1.4f, 0.75f}, 0.96f, -180, 45);
    StartLine(d, 0.5f);
    d.Line({0.325f, 0.025f}, {-0.175f, 0.175f});
    d.Line({0.675f, 0.025f}, {0.175f, 0.175f});
    return d.Done();
}

// A curve bending left whose far end carries the points of a curved turnout: a second curve of the same
// radii runs from there back to the right and ends pointing right at X 0.875.
void DiffRightTracks(TTrackDiagram &d)
{
    d.Curve({-0.4f, 0.75f}, 0.96f, -45, 45);
    d.Curve({0.875f, -0.525f}, 0.96f, -270, 45);
    StartLine(d, 0.5f);
    d.Line({0.325f, 0.025f}, {-0.175f, 0.175f});
    d.Line({0.875f, 0.25f}, {0, 0.25f});
}

TIconShapeSet DiffArrowCrvRight()
{
    TTrackDiagram d(8, 0.5f);
    DiffRightTracks(d);
    return d.Done();
}

TIconShapeSet ThreewayBoth()
{
    TTrackDiagram d(11, 0.5f);
    d.Curve({-0.4f, 0.75f}, 0.96f, -45, 45);
    d.Curve({1.4f, 0.75f}, 0.96f, -180, 45);
    StartLine(d, 0.5f);
    d.MiddleTrack();
    d.Line({0.375f, 0.025f}, {0.25f, 0});
    d.Line({0.325f, 0.025f}, {-0.175f, 0.175f});
    d.Line({0.675f, 0.025f}, {0.175f, 0.175f});
    return d.Done();
}

TIconShapeSet ThreewayStraight()
{
    TTrackDiagram d(11, 0.5f);
    d.Curve({-0.4f, 0.025f}, 0.96f, 0, 45);
    d.Curve({1.4f, 0.025f}, 0.96f, -225, 45);
    StartLine(d, 0.5f);
    d.MiddleTrack();
    d.Line({0.375f, 0.025f}, {0.25f, 0});
    d.Line({0.675f, 0.75f}, {0.175f, -0.175f});
    d.Line({0.325f, 0.75f}, {-0.175f, -0.175f});
    return d.Done();
}

TIconShapeSet ThreewayRight()
{
    TTrackDiagram d(11, 0.5f);
    DiffRightTracks(d);
    d.Rail({0.28f, 0.075f}, {0.525f, 0.525f});
    d.Rail({0.195f, 0.16f}, {0.525f, 0.525f});
    d.EndLine({0.7625f, 0.6425f}, {1, -1});
    return d.Done();
}

// Two parallel tracks joined by two crossing connections, each a 45-degree curve off one track, a short
// diagonal straight and a 45-degree curve onto the other track.
TIconShapeSet ParallelToLeft()
{
    TTrackDiagram d(21, 0.3f);
    d.Rail({0.24f, 0.75f}, {0, -0.725f});
    d.Rail({0.36f, 0.75f}, {0, -0.725f});
    d.Rail({0.64f, 0.75f}, {0, -0.725f});
    d.Rail({0.76f, 0.75f}, {0, -0.725f});
    StartLine(d, 0.3f);
    d.Line({0.175f, 0.025f}, {0.25f, 0});
    StartLine(d, 0.7f);
    d.Line({0.575f, 0.025f}, {0.25f, 0});
    // Left track's foot to the right track's top.
    const TIconPoint lowA{0.7f, 0.75f}, highA{0.3f, 0.025f};
    for (const float r : {0.46f, 0.34f}) {
        const TIconPoint from = ArcPoint(lowA, r, -135);
        const TIconPoint to = ArcPoint(highA, 0.8f - r, 45);
        d.Rail(from, {to.X - from.X, to.Y - from.Y});
    }
    // Right track's foot to the left track's top.
    const TIconPoint lowB{0.3f, 0.75f}, highB{0.7f, 0.025f};
    for (const float r : {0.46f, 0.34f}) {
        const TIconPoint from = ArcPoint(lowB, r, -45);
        const TIconPoint to = ArcPoint(highB, 0.8f - r, 135);
        d.Rail(from, {to.X - from.X, to.Y - from.Y});
    }
    d.Curve(lowA, 0.46f, -180, 45);
    d.Curve(highA, 0.46f, 0, 45);
    d.Curve(lowB, 0.46f, -45, 45);
    d.Curve(highB, 0.46f, 135, 45);
    return d.Done();
}

// A 45-degree curve of radius 0.7 running on in a short straight, beside a gentle 22.5-degree curve of
// radius 1.75, both bending right from the start.
TIconShapeSet RightArrowCrvBoth()
{
    TTrackDiagram d(10, 0.4f);
    const TIconPoint sharp{1.1f, 0.75f}, gentle{2.15f, 0.75f};
    d.Curve(sharp, 0.76f, -180, 45);
    d.Curve(gentle, 1.81f, -180, 22.5f);
    StartLine(d, 0.4f);
    constexpr float straight = 0.16f;
    for (const float r : {0.76f, 0.64f})
        d.Rail(ArcPoint(sharp, r, -135), {straight, -straight});
    const TIconPoint end = ArcPoint(sharp, 0.7f, -135);
    d.EndLine({end.X + straight, end.Y - straight}, {1, 1});
    d.CurveEndLine(gentle, 1.81f, -157.5f, 0.2f);
    return d.Done();
}

// A curved turnout entered at its outer end: the gentle curve bends left up to the points at the top,
// and the sharper curve runs from there back down, ending in a short straight at the lower left.
TIconShapeSet RightArrowCrvOut()
{
    TTrackDiagram d(10, 0.6f);
    const TIconPoint gentle{-1.15f, 0.75f}, sharp{-0.18f, 0.345f};
    d.Curve(gentle, 1.81f, -22.5f, 22.5f);
    d.Curve(sharp, 0.76f, -22.5f, 45);
    StartLine(d, 0.6f);
    d.CurveEndLine(gentle, 1.81f, -22.5f);
    const TIconPoint along = ArcPoint({0, 0}, 0.06f, 112.5f);
    for (const float r : {0.76f, 0.64f})
        d.Rail(ArcPoint(sharp, r, 22.5f), along);
    const TIconPoint end = ArcPoint(sharp, 0.7f, 22.5f);
    d.EndLine({end.X + along.X, end.Y + along.Y}, ArcPoint({0, 0}, 1, 22.5f));
    return d.Done();
}

// A curved turnout entered at its inner end: a short straight and a 45-degree curve bending right up to
// the points at the top right, where the gentle curve from the lower left meets it.
TIconShapeSet LeftArrowCrvIn()
{
    TTrackDiagram d(10, 0.5f, true);
    const TIconPoint sharp{1.2f, 0.625f}, gentle{1.94f, 1.365f};
    d.Curve(sharp, 0.76f, -180, 45);
    d.Curve(gentle, 1.81f, -157.5f, 22.5f);
    d.Rail({0.56f, 0.75f}, {0, -0.125f});
    d.Rail({0.44f, 0.75f}, {0, -0.125f});
    StartLine(d, 0.5f);
    d.CurveEndLine(sharp, 0.76f, -135);
    d.CurveEndLine(gentle, 1.81f, -157.5f, 0.2f);
    return d.Done();
}

} // namespace DirectionIconsImpl

void BuildDirectionIcons()
{
    using namespace DirectionIconsImpl;
    DirectionIcons.Clear();
    const TIconShapeSet toRight = ToRight();
    const TIconShapeSet leftArrowBoth = LeftArrowBoth();
    const TIconShapeSet leftArrowCurve = LeftArrowCurve();
    const TIconShapeSet leftArrowRight = LeftArrowRight();
    const TIconShapeSet crossToLeft = CrossToLeft();
    const TIconShapeSet diffArrowCrvRight = DiffArrowCrvRight();
    const TIconShapeSet threewayRight = ThreewayRight();
    const TIconShapeSet parallelToLeft = ParallelToLeft();
    const TIconShapeSet rightArrowCrvBoth = RightArrowCrvBoth();
    const TIconShapeSet rightArrowCrvOut = RightArrowCrvOut();
    const TIconShapeSet leftArrowCrvIn = LeftArrowCrvIn();

    DirectionIcons.Append(QStringLiteral("ToRight"), toRight);
    DirectionIcons.Append(QStringLiteral("ToLeft"), Mirrored(toRight));
    DirectionIcons.Append(QStringLiteral("LeftArrowBoth"), leftArrowBoth);
    DirectionIcons.Append(QStringLiteral("RightArrowBoth"), Mirrored(leftArrowBoth));
    DirectionIcons.Append(QStringLiteral("LeftArrowCurve"), leftArrowCurve);
    DirectionIcons.Append(QStringLiteral("RightArrowCurve"), Mirrored(leftArrowCurve));
    DirectionIcons.Append(QStringLiteral("LeftArrowRight"), leftArrowRight);
    DirectionIcons.Append(QStringLiteral("RightArrowRight"), Mirrored(leftArrowRight));
    DirectionIcons.Append(QStringLiteral("CrossToLeft"), crossToLeft);
    DirectionIcons.Append(QStringLiteral("CrossToRight"), Mirrored(crossToLeft));
    DirectionIcons.Append(QStringLiteral("DiffArrowCrvBoth"), DiffArrowCrvBoth());
    DirectionIcons.Append(QStringLiteral("DiffArrowCrvRight"), diffArrowCrvRight);
    DirectionIcons.Append(QStringLiteral("DiffArrowCrvLeft"), Mirrored(diffArrowCrvRight));
    DirectionIcons.Append(QStringLiteral("3wArrowBoth"), ThreewayBoth());
    DirectionIcons.Append(QStringLiteral("3wArrowStraight"), ThreewayStraight());
    DirectionIcons.Append(QStringLiteral("3wArrowRight"), threewayRight);
    DirectionIcons.Append(QStringLiteral("3wArrowLeft"), Mirrored(threewayRight));
    DirectionIcons.Append(QStringLiteral("ParallelToLeft"), parallelToLeft);
    DirectionIcons.Append(QStringLiteral("ParallelToRight"), Mirrored(parallelToLeft));
    DirectionIcons.Append(QStringLiteral("RightArrowCrvBoth"), rightArrowCrvBoth);
    DirectionIcons.Append(QStringLiteral("LeftArrowCrvBoth"), Mirrored(rightArrowCrvBoth));
    DirectionIcons.Append(QStringLiteral("RightArrowCrvOut"), rightArrowCrvOut);
    DirectionIcons.Append(QStringLiteral("LeftArrowCrvOut"), Mirrored(rightArrowCrvOut));
    DirectionIcons.Append(QStringLiteral("LeftArrowCrvIn"), leftArrowCrvIn);
    DirectionIcons.Append(QStringLiteral("RightArrowCrvIn"), Mirrored(leftArrowCrvIn));
}
