// The toolbar icons of files, printing, free joints, editing, zoom, background, layers and heights, and
// the parts they share. Coordinates are in the unit square of the glyph, Y downwards; polylines and
// polygons are stored as a first point and offsets, rectangles as corner and size.
#include <cmath>
#include <numbers>

#include "icons/toolbar_parts.h"

namespace ToolbarParts {

void Page(TIconMaker &m, float x, float y, float w, float h, float fold)
{
    m.Next().Poly({{x, y}, {x + w - fold, y}, {x + w, y + fold}, {x + w, y + h}, {x, y + h}}).Fill(PageFill);
    m.Next().Lines({{x + w - fold, y}, {x + w - fold, y + fold}, {x + w, y + fold}}).Pen(FoldGrey);
}

TPointsArray Octagon(float cx, float cy, float r)
{
    TPointsArray points;
    for (int i = 0; i < 8; ++i) {
        const double a = (22.5 + 45.0 * i) * std::numbers::pi / 180;
        points.push_back({float(cx + r * std::cos(a)), float(cy + r * std::sin(a))});
    }
    return points;
}

void LetterH(TIconMaker &m, float cx, float cy, float halfWidth, float halfHeight)
{
    m.Next().Lines({{cx - halfWidth, cy - halfHeight}, {cx - halfWidth, cy + halfHeight}}).Pen(White).Width(0.075f)
        .Caps(IconCapFlat, IconCapFlat);
    m.Next().Lines({{cx + halfWidth, cy - halfHeight}, {cx + halfWidth, cy + halfHeight}}).Pen(White);
    m.Next().Lines({{cx - halfWidth, cy}, {cx + halfWidth, cy}}).Pen(White).Width(0.05f);
}

void Magnifier(TIconMaker &m, float x, float y, float d, float highlightWidth)
{
    m.Next()
        .Ellipse(x, y, d, d)
        .Width(0.02f)
        .Gradient(OpaqueARGB(240, 240, 240), MakeARGB(128, 64, 64, 200), {x + 0.1f * d, y + 0.1f * d},
                  {x + d, y + d});
    m.Next()
        .ArcIn(x + 0.12f * d, y + 0.12f * d, 0.7f * d, 0.7f * d, -175, 70)
        .Pen(OpaqueARGB(250, 250, 255))
        .Width(highlightWidth)
        .Caps(IconCapRound, IconCapRound);
    m.Next()
        .Lines({{x + 0.86f * d, y + 0.86f * d}, {x + 1.36f * d, y + 1.36f * d}})
        .Width(0.1f)
        .Caps(IconCapFlat, IconCapRound);
}

void CurvedArrow(TIconMaker &m)
{
    m.Next().ArcIn(0.34f, 0.06f, 0.5f, 0.5f, -165, 100).Pen(Black).Width(0.05f).Caps(IconCapFlat, IconCapFlat);
    m.Next().ArcIn(0.34f, 0.06f, 0.5f, 0.5f, -65, 30).Pen(Black).Width(0.1f).Caps(-1, IconCapArrowAnchor);
}

TIconShapeSet New()
{
    TIconShapeSet icon;
    NewIconShapeSet(2, icon);
    Edit(icon, 0)
        .Shape(IconPolygon, {{0.2f, 0.1f}, {0.4f, 0}, {0.2f, 0.2f}, {0, 0.6f}, {-0.6f, 0}})
        .Fill(MakeARGB(255, 240, 240, 255))
        .Relative();
    Edit(icon, 1)
        .Shape(IconPolyline, {{0.6f, 0.1f}, {0, 0.2f}, {0.2f, 0}})
        .Pen(MakeARGB(255, 127, 127, 127))
        .NoFill()
        .Relative();
    return icon;
}

// An open folder: the back with its tab, the slanted front flap, and the curved arrow over it.
TIconShapeSet Open()
{
    TIconMaker m(4);
    m.Next()
        .Poly({{0.05f, 0.9f}, {0.05f, 0.3f}, {0.1f, 0.24f}, {0.3f, 0.24f}, {0.35f, 0.3f}, {0.72f, 0.3f},
               {0.72f, 0.9f}})
        .Fill(Yellow);
    m.Next().Poly({{0.05f, 0.9f}, {0.2f, 0.5f}, {0.96f, 0.5f}, {0.82f, 0.9f}}).Fill(Yellow);
    CurvedArrow(m);
    return m.Done();
}

// A diskette: body with bevelled corners, label, shutter and its slot; no outlines.
TIconShapeSet Save()
{
    TIconMaker m(4);
    m.Next()
        .Poly({{0.15f, 0.08f}, {0.85f, 0.08f}, {0.92f, 0.15f}, {0.92f, 0.85f}, {0.85f, 0.92f}, {0.15f, 0.92f},
               {0.08f, 0.85f}, {0.08f, 0.15f}})
        .Fill(OpaqueARGB(48, 48, 48))
        .NoOutline();
    m.Next().Poly({{0.22f, 0.08f}, {0.78f, 0.08f}, {0.78f, 0.5f}, {0.22f, 0.5f}}).Fill(White).NoOutline();
    m.Next()
        .Poly({{0.28f, 0.6f}, {0.72f, 0.6f}, {0.72f, 0.92f}, {0.28f, 0.92f}})
        .Fill(OpaqueARGB(220, 220, 235))
        .NoOutline();
    m.Next()
        .Poly({{0.55f, 0.66f}, {0.65f, 0.66f}, {0.65f, 0.86f}, {0.55f, 0.86f}})
        .Fill(OpaqueARGB(48, 48, 48))
        .NoOutline();
    return m.Done();
}

// A printer: the upper sheet, the paper feed, the body, the printed sheet with two text lines, a lamp.
TIconShapeSet Print()
{
    const uint32_t grey = OpaqueARGB(190, 190, 190);
    TIconMaker m(7);
    m.Next().Poly({{0.25f, 0.05f}, {0.75f, 0.05f}, {0.75f, 0.35f}, {0.25f, 0.35f}}).Fill(White);
    m.Next().Poly({{0.2f, 0.3f}, {0.8f, 0.3f}, {0.86f, 0.4f}, {0.14f, 0.4f}}).Fill(grey);
    m.Next()
        .Poly({{0.1f, 0.4f}, {0.9f, 0.4f}, {0.95f, 0.45f}, {0.95f, 0.75f}, {0.9f, 0.8f}, {0.1f, 0.8f},
               {0.05f, 0.75f}, {0.05f, 0.45f}})
        .Fill(grey);
    m.Next().Poly({{0.2f, 0.62f}, {0.8f, 0.62f}, {0.8f, 0.95f}, {0.2f, 0.95f}}).Fill(White);
    m.Next().Lines({{0.3f, 0.73f}, {0.7f, 0.73f}}).Width(0.02f);
    m.Next().Lines({{0.3f, 0.84f}, {0.6f, 0.84f}});
    m.Next().Ellipse(0.78f, 0.47f, 0.08f, 0.08f).Pen(OpaqueARGB(255, 0, 0)).PixelWidth(1).Fill(OpaqueARGB(255, 0, 0));
    return m.Done();
}

TIconShapeSet PrintPreview()
{
    TIconMaker m(5);
    Page(m, 0.08f, 0.04f, 0.55f, 0.72f, 0.16f);
    Magnifier(m, 0.38f, 0.38f, 0.4f, 0.03f);
    return m.Done();
}

TIconShapeSet NewStartPoint()
{
    TIconMaker m(1);
    m.Next().Poly({{0.1f, 0.15f}, {0.9f, 0.5f}, {0.1f, 0.85f}, {0.3f, 0.5f}}).Fill(OpaqueARGB(255, 0, 0));
    return m.Done();
}

TIconShapeSet NextFreeJP()
{
    TIconMaker m(2);
    m.Next().Poly({{0.05f, 0.2f}, {0.58f, 0.5f}, {0.05f, 0.8f}, {0.2f, 0.5f}}).Fill(OpaqueARGB(140, 140, 140));
    m.Next().Poly({{0.4f, 0.2f}, {0.95f, 0.5f}, {0.4f, 0.8f}, {0.55f, 0.5f}}).Fill(OpaqueARGB(255, 0, 0));
    return m.Done();
}

// A circular arrow running clockwise, its head at the right pointing down.
TIconShapeSet Repeat()
{
    TIconMaker m(2);
    m.Next().ArcIn(0.1f, 0.18f, 0.62f, 0.62f, 75, 255).Pen(Navy).Width(0.1f).Caps(IconCapRound, -1);
    m.Next().ArcIn(0.1f, 0.18f, 0.62f, 0.62f, -30, 40).Pen(Navy).Width(0.17f).Caps(IconCapFlat, IconCapArrowAnchor);
    return m.Done();
}

TIconShapeSet Undo()
{
    TIconShapeSet icon;
    NewIconShapeSet(2, icon);
    Edit(icon, 0)
        .Shape(IconArcInBox, {{0, 0.35f}, {1, 1.2f}, {-50, -80}})
        .Pen(MakeARGB(255, 0, 0, 128))
        .Width(0.1f)
        .Caps(IconCapRound, -1)
        .NoFill();
    Edit(icon, 1)
        .Shape(IconArcInBox, {{0.01f, 0.39f}, {1, 1.2f}, {-130, -20}})
        .Pen(MakeARGB(255, 0, 0, 128))
        .Width(0.18f)
        .Caps(IconCapFlat, IconCapArrowAnchor)
        .NoFill();
    return icon;
}

TIconShapeSet Copy()
{
    TIconMaker m(4);
    Page(m, 0.05f, 0.04f, 0.52f, 0.64f, 0.16f);
    Page(m, 0.42f, 0.32f, 0.52f, 0.64f, 0.16f);
    return m.Done();
}

// A clipboard with bevelled corners, its clip at the top edge, and a page over its lower right part.
TIconShapeSet Paste()
{
    TIconMaker m(4);
    m.Next()
        .Poly({{0.15f, 0.12f}, {0.72f, 0.12f}, {0.77f, 0.17f}, {0.77f, 0.9f}, {0.72f, 0.95f}, {0.15f, 0.95f},
               {0.1f, 0.9f}, {0.1f, 0.17f}})
        .Fill(Yellow);
    m.Next().Poly({{0.3f, 0.04f}, {0.57f, 0.04f}, {0.62f, 0.2f}, {0.25f, 0.2f}}).Fill(OpaqueARGB(128, 128, 128));
    Page(m, 0.44f, 0.36f, 0.5f, 0.6f, 0.15f);
    return m.Done();
}

TIconShapeSet Delete()
{
    const uint32_t red = OpaqueARGB(220, 0, 0);
    TIconMaker m(2);
    m.Next().AbsoluteLines({{0.2f, 0.2f}, {0.8f, 0.8f}}).Pen(red).Width(0.17f).Caps(IconCapRound, IconCapRound);
    m.Next().AbsoluteLines({{0.8f, 0.2f}, {0.2f, 0.8f}}).Pen(red);
    return m.Done();
}

// Open scissors: two blades crossing at the pivot, pointed at the top, with finger rings at the bottom.
TIconShapeSet Cut()
{
    const uint32_t blade = OpaqueARGB(160, 160, 180);
    const uint32_t ring = OpaqueARGB(80, 80, 235);
    TIconMaker m(5);
    m.Next().AbsoluteLines({{0.3f, 0.04f}, {0.68f, 0.7f}}).Pen(blade).Width(0.12f).Caps(IconCapTriangle, IconCapRound);
    m.Next().AbsoluteLines({{0.7f, 0.04f}, {0.32f, 0.7f}}).Pen(blade);
    m.Next().Ellipse(0.07f, 0.64f, 0.3f, 0.3f).Pen(ring).Width(0.075f).Fill(White);
    m.Next().Ellipse(0.63f, 0.64f, 0.3f, 0.3f).Pen(ring).Fill(White);
    m.Next().Ellipse(0.455f, 0.35f, 0.09f, 0.09f).Fill(OpaqueARGB(48, 48, 48)).NoOutline();
    return m.Done();
}

TIconShapeSet ZoomIn()
{
    TIconShapeSet icon;
    NewIconShapeSet(5, icon);
    Edit(icon, 0)
        .Shape(IconEllipse, {{0.15f, 0.15f}, {0.5f, 0.5f}})
        .Width(0.02f)
        .Gradient(MakeARGB(255, 240, 240, 240), MakeARGB(128, 64, 64, 200), {0.2f, 0.2f}, {0.65f, 0.65f});
    Edit(icon, 1)
        .Shape(IconArcInBox, {{0.21f, 0.21f}, {0.35f, 0.35f}, {-175, 70}})
        .Pen(MakeARGB(255, 250, 250, 255))
        .Width(0.05f)
        .Caps(IconCapRound, IconCapRound)
        .NoFill();
    Edit(icon, 2).Shape(IconPolyline, {{0.58f, 0.58f}, {0.25f, 0.25f}}).Width(0.1f).Caps(IconCapFlat, IconCapRound).Relative();
    Edit(icon, 3)
        .Shape(IconPolyline, {{0.3f, 0.4f}, {0.2f, 0}})
        .Pen(MakeARGB(255, 64, 64, 200))
        .Width(0.08f)
        .Caps(IconCapRound, IconCapRound)
        .Relative();
    Edit(icon, 4).Shape(IconPolyline, {{0.4f, 0.3f}, {0, 0.2f}}).Pen(MakeARGB(255, 64, 64, 200)).Width(0.08f).Relative();
    return icon;
}

TIconShapeSet ZoomOut()
{
    TIconShapeSet icon = ZoomIn();
    icon.pop_back();
    return icon;
}

// A light rectangle with a dark right triangle outside each corner, its right angle on the corner.
TIconShapeSet ZoomToFit()
{
    TIconMaker m(5);
    m.Next().Rect(0.25f, 0.25f, 0.5f, 0.5f).Fill(PageFill);
    const float corners[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
    for (const auto &c : corners) {
        const float sx = c[0] < 0.5f ? -0.2f : 0.2f;
        const float sy = c[1] < 0.5f ? -0.2f : 0.2f;
        m.Next()
            .Poly({{c[0], c[1]}, {c[0] + sx, c[1]}, {c[0], c[1] + sy}})
            .Pen(OpaqueARGB(160, 160, 160))
            .Fill(OpaqueARGB(64, 64, 64));
    }
    return m.Done();
}

// "1:1" on a light rectangle: each digit a flag and a vertical stroke, the colon two dots.
TIconShapeSet Zoom1to1()
{
    TIconMaker m(5);
    m.Next().Rect(0.05f, 0.2f, 0.9f, 0.6f).Fill(PageFill);
    m.Next().Lines({{0.2f, 0.4f}, {0.3f, 0.3f}, {0.3f, 0.7f}}).Width(0.05f).Caps(IconCapFlat, IconCapRound);
    m.Next().Lines({{0.62f, 0.4f}, {0.72f, 0.3f}, {0.72f, 0.7f}});
    m.Next().Ellipse(0.465f, 0.37f, 0.07f, 0.07f).Fill(Black);
    m.Next().Ellipse(0.465f, 0.56f, 0.07f, 0.07f).Fill(Black);
    return m.Done();
}

// A picture with sky and mountains, and the curved arrow of "Open" over it.
TIconShapeSet BackgndImage()
{
    TIconMaker m(4);
    m.Next()
        .Rect(0.05f, 0.15f, 0.9f, 0.75f)
        .Pen(OpaqueARGB(180, 180, 200))
        .Width(0.04f)
        .Gradient(OpaqueARGB(150, 170, 255), MakeARGB(64, 250, 250, 255), {0.5f, 0.15f}, {0.5f, 0.9f});
    m.Next()
        .Poly({{0.07f, 0.88f}, {0.32f, 0.48f}, {0.47f, 0.66f}, {0.67f, 0.38f}, {0.93f, 0.88f}})
        .Gradient(OpaqueARGB(60, 100, 225), OpaqueARGB(140, 180, 255), {0.5f, 0.38f}, {0.5f, 0.88f})
        .NoOutline();
    CurvedArrow(m);
    return m.Done();
}

// Three slabs stacked in oblique view, each a top, a side and a front.
TIconShapeSet Layers()
{
    struct TSlab {
        float Y;
        uint32_t Light, Dark;
    };
    const TSlab slabs[3] = {{0.8f, OpaqueARGB(150, 170, 255), OpaqueARGB(100, 120, 205)},
                            {0.58f, OpaqueARGB(150, 255, 170), OpaqueARGB(100, 205, 120)},
                            {0.36f, OpaqueARGB(255, 150, 170), OpaqueARGB(205, 100, 120)}};
    TIconMaker m(9);
    const float x = 0.05f;
    for (const TSlab &s : slabs) {
        m.Next().Poly({{x, s.Y}, {x + 0.6f, s.Y}, {x + 0.9f, s.Y - 0.2f}, {x + 0.3f, s.Y - 0.2f}}).Fill(s.Light).NoOutline();
        m.Next()
            .Poly({{x + 0.6f, s.Y}, {x + 0.9f, s.Y - 0.2f}, {x + 0.9f, s.Y - 0.1f}, {x + 0.6f, s.Y + 0.1f}})
            .Fill(s.Dark)
            .NoOutline();
        m.Next().Rect(x, s.Y, 0.6f, 0.1f).Fill(s.Dark).NoOutline();
    }
    return m.Done();
}

// A red dimension mark and over it the red octagon with a white "H".
TIconShapeSet ShowTrackHeights()
{
    TIconMaker m(7);
    m.Next().Lines({{0.05f, 0.06f}, {0.4f, 0.06f}}).Pen(HeightRed).Width(0.04f);
    m.Next().Lines({{0.05f, 0.94f}, {0.4f, 0.94f}}).Pen(HeightRed);
    m.Next().Lines({{0.225f, 0.06f}, {0.225f, 0.94f}}).Pen(HeightRed).PixelWidth(1);
    m.Next().Poly(Octagon(0.62f, 0.5f, 0.36f)).Fill(HeightRed).NoOutline();
    LetterH(m, 0.62f, 0.5f, 0.12f, 0.17f);
    return m.Done();
}

TIconShapeSet HeightUp()
{
    TIconMaker m(5);
    m.Next().Poly(Octagon(0.5f, 0.64f, 0.34f)).Fill(HeightRed).NoOutline();
    m.Next().Poly({{0.5f, 0.02f}, {0.76f, 0.3f}, {0.24f, 0.3f}}).Fill(OpaqueARGB(32, 90, 240)).NoOutline();
    LetterH(m, 0.5f, 0.64f, 0.11f, 0.16f);
    return m.Done();
}

TIconShapeSet HeightDown()
{
    TIconMaker m(5);
    m.Next().Poly(Octagon(0.5f, 0.36f, 0.34f)).Fill(HeightRed).NoOutline();
    m.Next().Poly({{0.5f, 0.98f}, {0.24f, 0.7f}, {0.76f, 0.7f}}).Fill(OpaqueARGB(32, 90, 240)).NoOutline();
    LetterH(m, 0.5f, 0.36f, 0.11f, 0.16f);
    return m.Done();
}

// A white octagon with a red "I": the round ends of its stroke are trimmed flat by two white strokes.
TIconShapeSet NumericHeights()
{
    TIconMaker m(6);
    m.Next().Poly(Octagon(0.5f, 0.5f, 0.44f)).Pen(HeightRed).Width(0.05f).Fill(White);
    m.Next().Lines({{0.5f, 0.22f}, {0.5f, 0.78f}}).Pen(HeightRed).Width(0.1f).Caps(IconCapRound, IconCapRound);
    m.Next().Lines({{0.36f, 0.25f}, {0.64f, 0.25f}}).Pen(HeightRed).Width(0.08f).Caps(IconCapFlat, IconCapFlat);
    m.Next().Lines({{0.36f, 0.75f}, {0.64f, 0.75f}}).Pen(HeightRed);
    m.Next().Lines({{0.42f, 0.19f}, {0.58f, 0.19f}}).Pen(White).Width(0.04f);
    m.Next().Lines({{0.42f, 0.81f}, {0.58f, 0.81f}}).Pen(White);
    return m.Done();
}

} // namespace ToolbarParts
