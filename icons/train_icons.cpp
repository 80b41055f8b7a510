#include "icons/train_icons.h"

#include <cmath>
#include <numbers>

#include "icons/icon_builder.h"

// Every picture is drawn in the unit square. The button glyphs show a locomotive facing right: a cab at
// the left, a long hood with a chimney, a frame line and three wheels. The display symbols are outlines
// on the display's black, thin enough to read at 18 × 14 pixels.
namespace TrainIconsImpl {

constexpr uint32_t Black = OpaqueARGB(0, 0, 0);
constexpr uint32_t IdleBody = OpaqueARGB(176, 176, 176);
constexpr uint32_t IdleLine = OpaqueARGB(96, 96, 96);
constexpr uint32_t Body = OpaqueARGB(40, 90, 200);
constexpr uint32_t BodyLine = OpaqueARGB(10, 30, 90);
constexpr uint32_t Wheel = OpaqueARGB(48, 48, 48);
constexpr uint32_t LampRed = OpaqueARGB(230, 30, 30);
constexpr uint32_t LampGreen = OpaqueARGB(20, 200, 40);
constexpr uint32_t Burst = OpaqueARGB(255, 200, 0);
constexpr uint32_t Dim = OpaqueARGB(80, 80, 80);
constexpr uint32_t Lit = OpaqueARGB(0, 255, 255);

// The locomotive in six shapes, shifted by dx: cab, hood, chimney, cab window and two wheels (three would
// run together at 16 pixels).
void Locomotive(TIconMaker &m, uint32_t body, uint32_t line, float dx)
{
    m.Next().Rect(0.06f + dx, 0.2f, 0.3f, 0.44f).Pen(line).PixelWidth(1).Fill(body);
    m.Next().Rect(0.36f + dx, 0.36f, 0.54f, 0.28f).Pen(line).Fill(body);
    m.Next().Rect(0.7f + dx, 0.22f, 0.1f, 0.14f).Pen(line).Fill(line);
    m.Next().Rect(0.12f + dx, 0.28f, 0.16f, 0.14f).Pen(line).Fill(OpaqueARGB(220, 235, 255));
    m.Next().Ellipse(0.14f + dx, 0.62f, 0.24f, 0.24f).Pen(Wheel).Fill(Wheel);
    m.Next().Ellipse(0.58f + dx, 0.62f, 0.24f, 0.24f).Pen(Wheel).Fill(Wheel);
}

TIconShapeSet Idle()
{
    TIconMaker m(6);
    Locomotive(m, IdleBody, IdleLine, 0);
    return m.Done();
}

TIconShapeSet Standing()
{
    TIconMaker m(7);
    Locomotive(m, Body, BodyLine, 0);
    m.Next().Ellipse(0.72f, 0.0f, 0.26f, 0.26f).Pen(OpaqueARGB(120, 0, 0)).Fill(LampRed);
    return m.Done();
}

TIconShapeSet Running()
{
    TIconMaker m(10);
    Locomotive(m, Body, BodyLine, 0.08f);
    m.Next().Ellipse(0.72f, 0.0f, 0.26f, 0.26f).Pen(OpaqueARGB(0, 90, 0)).Fill(LampGreen);
    for (const float y : {0.3f, 0.45f, 0.6f})
        m.Next().Lines({{0.0f, y}, {0.1f, y}}).Pen(BodyLine).Width(0.06f);
    return m.Done();
}

// A point of the upright locomotive turned by 30 degrees about (0.45, 0.6), its front end down.
TIconPoint Tipped(TIconPoint p)
{
    const double a = 30 * std::numbers::pi / 180;
    const double x = p.X - 0.45, y = p.Y - 0.6;
    return {float(0.45 + x * std::cos(a) - y * std::sin(a)), float(0.6 + x * std::sin(a) + y * std::cos(a))};
}

// The locomotive tipped off the rails, in red, beside a jagged burst.
TIconShapeSet Crashed()
{
    const uint32_t body = OpaqueARGB(210, 40, 40);
    const uint32_t line = OpaqueARGB(90, 10, 10);
    TIconMaker m(5);
    m.Next()
        .Poly({Tipped({0.06f, 0.2f}), Tipped({0.36f, 0.2f}), Tipped({0.36f, 0.64f}), Tipped({0.06f, 0.64f})})
        .Pen(line)
        .PixelWidth(1)
        .Fill(body);
    m.Next()
        .Poly({Tipped({0.36f, 0.36f}), Tipped({0.9f, 0.36f}), Tipped({0.9f, 0.64f}), Tipped({0.36f, 0.64f})})
        .Pen(line)
        .Fill(body);
    for (const TIconPoint centre : {Tipped({0.26f, 0.74f}), Tipped({0.7f, 0.74f})})
        m.Next().Ellipse(centre.X - 0.12f, centre.Y - 0.12f, 0.24f, 0.24f).Pen(Wheel).Fill(Wheel);
    m.Next()
        .Poly({{0.82f, 0.0f}, {0.87f, 0.16f}, {0.99f, 0.08f}, {0.93f, 0.26f}, {0.99f, 0.4f}, {0.85f, 0.36f},
               {0.79f, 0.5f}, {0.74f, 0.34f}, {0.6f, 0.36f}, {0.7f, 0.22f}, {0.62f, 0.06f}, {0.77f, 0.12f}})
        .Pen(LampRed)
        .PixelWidth(1)
        .Fill(Burst);
    return m.Done();
}

} // namespace TrainIconsImpl

TIconShapeSet LocoButtonIcon(TLocoGlyph glyph)
{
    using namespace TrainIconsImpl;
    switch (glyph) {
    case LocoGlyphStanding:
        return Standing();
    case LocoGlyphRunning:
        return Running();
    case LocoGlyphCrashed:
        return Crashed();
    case LocoGlyphIdle:
        break;
    }
    return Idle();
}

TIconShapeSet LocoSymbolIcon(bool lit)
{
    using namespace TrainIconsImpl;
    const uint32_t c = lit ? Lit : Dim;
    // A locomotive's side in a box 18 × 14 pixels (0.78 high): cab, hood and two wheels.
    TIconMaker m(5);
    m.Next().Rect(0.06f, 0.08f, 0.3f, 0.44f).Pen(c).PixelWidth(1).Fill(c);
    m.Next().Rect(0.36f, 0.24f, 0.58f, 0.28f).Pen(c).Fill(c);
    m.Next().Rect(0.74f, 0.1f, 0.1f, 0.14f).Pen(c).Fill(c);
    m.Next().Ellipse(0.14f, 0.52f, 0.22f, 0.22f).Pen(c).Fill(Black);
    m.Next().Ellipse(0.62f, 0.52f, 0.22f, 0.22f).Pen(c).Fill(Black);
    return m.Done();
}

TIconShapeSet CarSymbolIcon(bool lit)
{
    using namespace TrainIconsImpl;
    const uint32_t c = lit ? Lit : Dim;
    // A covered wagon: body with a roof line, and a wheel under each end.
    TIconMaker m(4);
    m.Next().Rect(0.06f, 0.14f, 0.88f, 0.38f).Pen(c).PixelWidth(1).Fill(c);
    m.Next().Lines({{0.1f, 0.08f}, {0.9f, 0.08f}}).Pen(c).PixelWidth(1);
    m.Next().Ellipse(0.14f, 0.52f, 0.22f, 0.22f).Pen(c).Fill(Black);
    m.Next().Ellipse(0.64f, 0.52f, 0.22f, 0.22f).Pen(c).Fill(Black);
    return m.Done();
}
