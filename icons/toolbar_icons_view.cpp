// The toolbar icons of bridges, tunnels, the track colour, 3D, the toolbox and the tape measure, the
// status bar's icons, the 3D viewer's buttons and the print pages tool bar. Coordinates as in the
// other toolbar icon file.
#include "icons/toolbar_parts.h"

namespace ToolbarParts {

// A truss bridge: two piers under the deck, a zigzag truss and the top chord above it.
TIconShapeSet Bridge()
{
    const uint32_t truss = OpaqueARGB(32, 64, 80);
    TIconMaker m(5);
    m.Next().Rect(0.18f, 0.62f, 0.12f, 0.34f).Pen(OpaqueARGB(128, 128, 128)).Fill(OpaqueARGB(64, 64, 64));
    m.Next().Rect(0.7f, 0.62f, 0.12f, 0.34f).Pen(OpaqueARGB(128, 128, 128)).Fill(OpaqueARGB(64, 64, 64));
    m.Next().Lines({{0.02f, 0.6f}, {0.98f, 0.6f}}).Pen(OpaqueARGB(80, 128, 160)).Width(0.065f);
    m.Next()
        .Lines({{0.1f, 0.57f}, {0.2f, 0.3f}, {0.3f, 0.57f}, {0.4f, 0.3f}, {0.5f, 0.57f}, {0.6f, 0.3f}, {0.7f, 0.57f},
                {0.8f, 0.3f}, {0.9f, 0.57f}})
        .Pen(truss)
        .Width(0.035f);
    m.Next().Lines({{0.2f, 0.3f}, {0.8f, 0.3f}}).Pen(truss).Width(0.03f).Caps(IconCapTriangle, IconCapTriangle);
    return m.Done();
}

// A tunnel portal: the grey face with its thick arch outline, the dark opening between two side walls,
// a black inner arch with white stone joints, and the track bed cut out in the button face.
TIconShapeSet Tunnel()
{
    const uint32_t grey = OpaqueARGB(160, 160, 160);
    const uint32_t dark = OpaqueARGB(64, 64, 64);
    TIconMaker m(17);
    m.Next().Ellipse(0.07f, 0.07f, 0.86f, 0.86f).Pen(grey).Width(0.11f).Fill(grey);
    m.Next().Rect(0.015f, 0.5f, 0.97f, 0.49f).Fill(grey).NoOutline();
    m.Next().Ellipse(0.22f, 0.22f, 0.56f, 0.56f).Fill(OpaqueARGB(40, 40, 40)).NoOutline();
    m.Next().Rect(0.22f, 0.5f, 0.28f, 0.48f).Pen(OpaqueARGB(128, 128, 128)).PixelWidth(1).Fill(dark);
    m.Next().Rect(0.5f, 0.5f, 0.28f, 0.48f).Pen(OpaqueARGB(128, 128, 128)).Fill(dark);
    m.Next().ArcIn(0.22f, 0.22f, 0.56f, 0.56f, 180, 180).Pen(Black).Width(0.08f).Caps(IconCapFlat, IconCapFlat);
    for (const float centre : {198.0f, 234.0f, 270.0f, 306.0f, 342.0f})
        m.Next().ArcIn(0.22f, 0.22f, 0.56f, 0.56f, centre - 5, 10).Pen(White).Width(0.04f);
    m.Next()
        .Shape(IconPolygon, {{0.42f, 0.98f}, {0.48f, 0.6f}, {0.52f, 0.6f}, {0.58f, 0.98f}})
        .Pen(BtnFaceARGB)
        .PixelWidth(1)
        .Fill(BtnFaceARGB);
    for (const float x : {0.27f, 0.63f})
        for (const float y : {0.66f, 0.82f})
            m.Next().Lines({{x, y}, {x + 0.1f, y}}).Pen(White).Width(0.03f);
    m.Next().Lines({{0.38f, 0.975f}, {0.62f, 0.975f}}).Pen(BtnFaceARGB).Width(0.04f);
    return m.Done();
}

// The outline of a flat bar between two upright strokes; the window shows the track colour under it.
TIconShapeSet TrackColor()
{
    TIconMaker m(3);
    m.Next().Rect(0.15f, 0.2f, 0.7f, 0.15f).NoFill();
    m.Next().Lines({{0.1f, 0.12f}, {0.1f, 0.43f}});
    m.Next().Lines({{0.9f, 0.12f}, {0.9f, 0.43f}});
    return m.Done();
}

// "3" of two arcs, "D" of an arc and three strokes, shifted by (dx, dy); six shapes.
void Characters3D(TIconMaker &m, uint32_t colour, float dx, float dy)
{
    m.Next().ArcIn(0.12f + dx, 0.1f + dy, 0.28f, 0.28f, -160, 250).Pen(colour).Width(0.08f).Caps(IconCapFlat, IconCapFlat);
    m.Next().ArcIn(0.12f + dx, 0.38f + dy, 0.28f, 0.28f, -90, 250).Pen(colour);
    m.Next().ArcIn(0.42f + dx, 0.1f + dy, 0.4f, 0.56f, -90, 180).Pen(colour);
    m.Next().Lines({{0.55f + dx, 0.1f + dy}, {0.55f + dx, 0.66f + dy}}).Pen(colour).Width(0.075f);
    m.Next().Lines({{0.55f + dx, 0.1f + dy}, {0.62f + dx, 0.1f + dy}}).Pen(colour);
    m.Next().Lines({{0.55f + dx, 0.66f + dy}, {0.62f + dx, 0.66f + dy}}).Pen(colour);
}

TIconShapeSet Icon3D()
{
    const uint32_t front = OpaqueARGB(32, 120, 32);
    TIconMaker m(15);
    m.Next().Poly({{0.05f, 0.82f}, {0.75f, 0.82f}, {0.92f, 0.68f}, {0.22f, 0.68f}}).Fill(OpaqueARGB(64, 240, 64)).NoOutline();
    m.Next().Rect(0.05f, 0.82f, 0.7f, 0.12f).Fill(front).NoOutline();
    m.Next().Poly({{0.75f, 0.82f}, {0.92f, 0.68f}, {0.92f, 0.8f}, {0.75f, 0.94f}}).Fill(front).NoOutline();
    Characters3D(m, OpaqueARGB(128, 128, 128), 0, 0);
    Characters3D(m, Black, -0.05f, 0.05f);
    return m.Done();
}

// A box in oblique view: left face, top, lid band and front, the light top edge, the edge line under
// the lid, a clasp and two latches.
TIconShapeSet Toolbox()
{
    const uint32_t yellow = OpaqueARGB(255, 200, 80);
    const uint32_t grey = OpaqueARGB(140, 140, 140);
    TIconMaker m(9);
    m.Next()
        .Poly({{0.05f, 0.25f}, {0.25f, 0.42f}, {0.25f, 0.92f}, {0.05f, 0.75f}})
        .Pen(OpaqueARGB(60, 60, 60))
        .Fill(OpaqueARGB(230, 160, 40));
    m.Next().Poly({{0.05f, 0.25f}, {0.75f, 0.25f}, {0.95f, 0.42f}, {0.25f, 0.42f}}).Pen(OpaqueARGB(60, 60, 60)).Fill(yellow);
    m.Next().Poly({{0.25f, 0.42f}, {0.95f, 0.42f}, {0.95f, 0.56f}, {0.25f, 0.56f}}).Pen(OpaqueARGB(60, 60, 60)).Fill(yellow);
    m.Next().Poly({{0.25f, 0.56f}, {0.95f, 0.56f}, {0.95f, 0.92f}, {0.25f, 0.92f}}).Pen(OpaqueARGB(60, 60, 60)).Fill(yellow);
    m.Next()
        .Lines({{0.28f, 0.43f}, {0.92f, 0.43f}})
        .Pen(OpaqueARGB(255, 235, 125))
        .Width(0.035f)
        .Caps(IconCapTriangle, IconCapTriangle);
    m.Next().Lines({{0.26f, 0.56f}, {0.94f, 0.56f}}).Pen(OpaqueARGB(200, 120, 20)).PixelWidth(1);
    m.Next().Poly({{0.54f, 0.47f}, {0.66f, 0.47f}, {0.66f, 0.63f}, {0.54f, 0.63f}}).Pen(OpaqueARGB(60, 60, 60)).Fill(grey);
    m.Next().Poly({{0.32f, 0.66f}, {0.4f, 0.66f}, {0.4f, 0.76f}, {0.32f, 0.76f}}).Pen(OpaqueARGB(60, 60, 60)).Fill(grey);
    m.Next().Poly({{0.8f, 0.66f}, {0.88f, 0.66f}, {0.88f, 0.76f}, {0.8f, 0.76f}}).Pen(OpaqueARGB(60, 60, 60)).Fill(grey);
    return m.Done();
}

// A tape measure: the case (a square corner under a round shell, the yellow face, the hub), the tape
// running out to the lower left with its tab, the lock slider, the button and two marks on the tape.
TIconShapeSet Roulette()
{
    const uint32_t edge = OpaqueARGB(60, 60, 60);
    const uint32_t orange = OpaqueARGB(225, 150, 60);
    const uint32_t tapeGrey = OpaqueARGB(80, 80, 80);
    TIconMaker m(10);
    m.Next().Poly({{0.3f, 0.38f}, {0.62f, 0.38f}, {0.62f, 0.7f}, {0.3f, 0.7f}}).Pen(edge).Fill(orange);
    m.Next().Ellipse(0.3f, 0.05f, 0.65f, 0.65f).Pen(edge).Fill(orange);
    m.Next().Ellipse(0.4f, 0.15f, 0.45f, 0.45f).Pen(edge).Fill(OpaqueARGB(255, 200, 80));
    m.Next().Ellipse(0.555f, 0.305f, 0.14f, 0.14f).Pen(edge).Fill(OpaqueARGB(128, 128, 128));
    m.Next().Poly({{0.34f, 0.6f}, {0.05f, 0.79f}, {0.1f, 0.87f}, {0.37f, 0.68f}}).Pen(tapeGrey).Fill(White);
    m.Next().Poly({{0.02f, 0.77f}, {0.07f, 0.74f}, {0.14f, 0.88f}, {0.09f, 0.92f}}).Pen(tapeGrey).Fill(OpaqueARGB(128, 128, 128));
    m.Next().Poly({{0.8f, 0.56f}, {0.87f, 0.5f}, {0.91f, 0.56f}, {0.84f, 0.62f}}).Pen(edge).Fill(tapeGrey);
    m.Next().Lines({{0.72f, 0.08f}, {0.86f, 0.15f}}).Pen(OpaqueARGB(32, 32, 32)).Width(0.07f).Caps(IconCapRound, IconCapRound);
    m.Next().Lines({{0.19f, 0.72f}, {0.22f, 0.77f}}).Pen(tapeGrey).PixelWidth(1);
    m.Next().Lines({{0.26f, 0.67f}, {0.29f, 0.72f}}).Pen(tapeGrey);
    return m.Done();
}

TIconShapeSet MousePtr()
{
    TIconMaker m(1);
    m.Next()
        .Poly({{0.02f, 0.02f}, {0.02f, 0.78f}, {0.2f, 0.6f}, {0.33f, 0.88f}, {0.44f, 0.83f}, {0.31f, 0.56f},
               {0.55f, 0.56f}})
        .Width(0.035f)
        .Fill(White);
    return m.Done();
}

TIconShapeSet StatusMagnifier()
{
    TIconMaker m(3);
    Magnifier(m, 0.05f, 0.05f, 0.4f, 0.03f);
    return m.Done();
}

// A padlock: body, a half-circle shackle and its two legs (two-point polygons).
TIconShapeSet Lock()
{
    const uint32_t shackle = OpaqueARGB(80, 80, 80);
    TIconMaker m(4);
    m.Next().Rect(0.15f, 0.45f, 0.7f, 0.5f).Fill(Yellow);
    m.Next().ArcIn(0.28f, 0.1f, 0.44f, 0.44f, 180, 180).Pen(shackle).Width(0.075f);
    m.Next().Poly({{0.28f, 0.32f}, {0.28f, 0.45f}}).Pen(shackle).NoFill();
    m.Next().Poly({{0.72f, 0.32f}, {0.72f, 0.45f}}).Pen(shackle).NoFill();
    return m.Done();
}

TIconShapeSet StatusHeight()
{
    TIconMaker m(4);
    m.Next().Poly(Octagon(0.25f, 0.25f, 0.22f)).Fill(HeightRed).NoOutline();
    LetterH(m, 0.25f, 0.25f, 0.075f, 0.1f);
    return m.Done();
}

TIconShapeSet StatusPoint()
{
    TIconMaker m(1);
    m.Next().Rect(0.1f, 0.1f, 0.3f, 0.3f).Fill(HeightRed);
    return m.Done();
}

// A diagonal cross of 12 corners filling the square.
TIconShapeSet Close()
{
    TIconMaker m(1);
    m.Next()
        .Poly({{0.05f, 0.2f}, {0.2f, 0.05f}, {0.5f, 0.35f}, {0.8f, 0.05f}, {0.95f, 0.2f}, {0.65f, 0.5f},
               {0.95f, 0.8f}, {0.8f, 0.95f}, {0.5f, 0.65f}, {0.2f, 0.95f}, {0.05f, 0.8f}, {0.35f, 0.5f}})
        .Pen(OpaqueARGB(64, 64, 160))
        .Gradient(MakeARGB(64, 220, 240, 255), OpaqueARGB(100, 150, 220), {0.5f, 0.05f}, {0.5f, 0.95f});
    return m.Done();
}

TIconShapeSet Axes()
{
    TIconMaker m(3);
    m.Next().Lines({{0.5f, 0.05f}, {0.5f, 0.95f}}).Pen(OpaqueARGB(0, 128, 0)).Dash(IconDash);
    m.Next().Lines({{0.05f, 0.72f}, {0.95f, 0.28f}}).Pen(OpaqueARGB(128, 0, 0)).Dash(IconDash);
    m.Next().Lines({{0.12f, 0.15f}, {0.88f, 0.85f}}).Pen(Navy).Dash(IconDash);
    return m.Done();
}

// A photo camera: body with a raised viewfinder, flash window, lens ring and a highlight on the lens.
TIconShapeSet Snapshot()
{
    TIconMaker m(4);
    m.Next()
        .Poly({{0.05f, 0.3f}, {0.3f, 0.3f}, {0.38f, 0.17f}, {0.62f, 0.17f}, {0.7f, 0.3f}, {0.95f, 0.3f},
               {0.95f, 0.85f}, {0.05f, 0.85f}})
        .Pen(OpaqueARGB(128, 128, 128))
        .Fill(OpaqueARGB(32, 32, 32));
    m.Next().Rect(0.12f, 0.37f, 0.14f, 0.08f).Pen(OpaqueARGB(128, 128, 128)).Fill(OpaqueARGB(64, 64, 64));
    m.Next().Ellipse(0.31f, 0.38f, 0.38f, 0.38f).Pen(OpaqueARGB(240, 240, 240)).Width(0.05f).NoFill();
    m.Next()
        .ArcIn(0.39f, 0.46f, 0.22f, 0.22f, -165, 70)
        .Pen(OpaqueARGB(180, 180, 180))
        .Width(0.04f)
        .Caps(IconCapRound, IconCapRound);
    return m.Done();
}

namespace TerrainImpl {
constexpr uint32_t Ground = OpaqueARGB(40, 160, 40);
constexpr uint32_t Grass = OpaqueARGB(80, 255, 80);
const TPointsArray Hills = {{0.05f, 0.75f}, {0.15f, 0.45f}, {0.3f, 0.28f}, {0.45f, 0.5f},
                            {0.62f, 0.18f}, {0.8f, 0.42f},  {0.95f, 0.58f}, {0.95f, 0.75f}};
const TPointsArray Mound = {{0.05f, 0.75f}, {0.2f, 0.62f}, {0.5f, 0.57f}, {0.8f, 0.62f}, {0.95f, 0.75f}};
} // namespace TerrainImpl

TIconShapeSet ShowTerrain()
{
    TIconMaker m(2);
    m.Next().Rect(0.05f, 0.75f, 0.9f, 0.15f).Fill(TerrainImpl::Ground);
    m.Next().Poly(TerrainImpl::Hills).Fill(TerrainImpl::Grass);
    return m.Done();
}

TIconShapeSet ShowWireframe()
{
    TIconMaker m(3);
    m.Next().Rect(0.05f, 0.75f, 0.9f, 0.15f).Fill(TerrainImpl::Ground);
    m.Next().Poly(TerrainImpl::Mound).Fill(TerrainImpl::Grass);
    m.Next().Poly(TerrainImpl::Hills).NoFill();
    return m.Done();
}

TIconShapeSet HideTerrain()
{
    TIconMaker m(2);
    m.Next().Rect(0.05f, 0.75f, 0.9f, 0.15f).Fill(TerrainImpl::Ground);
    m.Next().Poly(TerrainImpl::Mound).Fill(TerrainImpl::Grass);
    return m.Done();
}

// A square outline crossed by centre lines, with a translucent button-face square at the centre.
TIconShapeSet Center()
{
    const uint32_t lines = OpaqueARGB(96, 96, 96);
    TIconMaker m(4);
    m.Next().Rect(0.1f, 0.1f, 0.8f, 0.8f).Width(0.035f).NoFill();
    m.Next().Lines({{0.5f, 0.1f}, {0.5f, 0.9f}}).Pen(lines).PixelWidth(1);
    m.Next().Lines({{0.1f, 0.5f}, {0.9f, 0.5f}}).Pen(lines);
    m.Next().Rect(0.38f, 0.38f, 0.24f, 0.24f).Pen(lines).Fill(MakeARGBFromRGB(160, BtnFaceARGB));
    return m.Done();
}

// A film camera: body with bevelled corners and the lens cone to the right.
TIconShapeSet CameraMode()
{
    TIconMaker m(2);
    m.Next()
        .Poly({{0.1f, 0.3f}, {0.55f, 0.3f}, {0.6f, 0.35f}, {0.6f, 0.75f}, {0.55f, 0.8f}, {0.1f, 0.8f},
               {0.05f, 0.75f}, {0.05f, 0.35f}})
        .Fill(Black);
    m.Next().Poly({{0.6f, 0.47f}, {0.95f, 0.3f}, {0.95f, 0.8f}, {0.6f, 0.63f}}).Fill(Black);
    return m.Done();
}

namespace PrintPagesImpl {
// A white page with a folded corner over its dark grey shadow: shadow polygon, page polygon, fold line.
TIconShapeSet ShadowedPage(float x, float y, float w, float h, float fold)
{
    const uint32_t shadow = OpaqueARGB(96, 96, 96);
    const float s = 0.05f;
    TIconMaker m(3);
    m.Next()
        .Poly({{x + s, y + s}, {x + w - fold + s, y + s}, {x + w + s, y + fold + s}, {x + w + s, y + h + s},
               {x + s, y + h + s}})
        .Pen(shadow)
        .Fill(shadow);
    m.Next().Poly({{x, y}, {x + w - fold, y}, {x + w, y + fold}, {x + w, y + h}, {x, y + h}}).Pen(Black).Fill(White);
    m.Next().Lines({{x + w - fold, y}, {x + w - fold, y + fold}, {x + w, y + fold}}).Pen(Black);
    return m.Done();
}
} // namespace PrintPagesImpl

TIconShapeSet Portrait()
{
    return PrintPagesImpl::ShadowedPage(0.18f, 0.04f, 0.58f, 0.84f, 0.18f);
}

TIconShapeSet Landscape()
{
    return PrintPagesImpl::ShadowedPage(0.04f, 0.18f, 0.84f, 0.58f, 0.18f);
}

TIconShapeSet PagesIcon(const bool included[4])
{
    TIconMaker m(11);
    m.Next().Poly({{0.05f, 0.05f}, {0.95f, 0.05f}, {0.95f, 0.95f}, {0.05f, 0.95f}}).Fill(White);
    m.Next().Lines({{0.5f, 0.05f}, {0.5f, 0.95f}});
    m.Next().Lines({{0.05f, 0.5f}, {0.95f, 0.5f}});
    const float centres[4][2] = {{0.275f, 0.275f}, {0.725f, 0.275f}, {0.275f, 0.725f}, {0.725f, 0.725f}};
    for (int i = 0; i < 4; ++i) {
        const float cx = centres[i][0];
        const float cy = centres[i][1];
        const uint32_t disc = included[i] ? OpaqueARGB(0, 180, 0) : OpaqueARGB(128, 128, 128);
        m.Next().Ellipse(cx - 0.16f, cy - 0.16f, 0.32f, 0.32f).Fill(disc).NoOutline();
        if (included[i])
            m.Next()
                .Lines({{cx - 0.085f, cy}, {cx - 0.025f, cy + 0.065f}, {cx + 0.085f, cy - 0.07f}})
                .Pen(White)
                .Width(0.05f)
                .Caps(IconCapRound, IconCapRound);
        else
            m.Next().Lines({{cx - 0.08f, cy}, {cx + 0.08f, cy}}).Pen(White).Width(0.065f);
    }
    return m.Done();
}

} // namespace ToolbarParts
