/*
 * Mirrors and shifts icons by rewriting the points of a copy, and deals out the shapes of an icon
 * being built. Both transforms turn on how a kind stores its points: the first is a position,
 * while later ones may be positions, offsets, sizes, radii or angles, each needing its own
 * treatment. TIconMaker keeps one running index that Next advances and Done compares with the
 * declared count, so Done belongs after the last Next.
 */
#include "icons/icon_builder.h"

#include <cmath>

#include "platform/check.h"

namespace IconBuilderImpl {

// 1 - x in single precision is not always the value a person would write (1 - 0.6f is 0.39999998):
// mirrored coordinates are snapped to a millionth, finer than any icon is drawn.
float Flip(float x)
{
    return float(std::nearbyint((1.0 - double(x)) * 1e6) / 1e6);
}

// Reflects a direction about the vertical axis: -180 gives 360, wrapped to 0, and -225 gives 405,
// wrapped to 45. Results below zero stay negative, so 270 gives -90.
float MirrorAngle(float angle)
{
    const float mirrored = 180.0f - angle;
    return mirrored >= 360.0f ? mirrored - 360.0f : mirrored;
}

} // namespace IconBuilderImpl

TIconShapeSet MirrorIcon(const TIconShapeSet &icon)
{
    TIconShapeSet out = icon;
    for (TIconShape &s : out) {
        TPointsArray &p = s.Points;
        s.GradientFrom.X = IconBuilderImpl::Flip(s.GradientFrom.X);
        s.GradientTo.X = IconBuilderImpl::Flip(s.GradientTo.X);
        switch (s.Kind) {
        case IconPolyline:
        case IconPolygon:
            // Offsets only change sign: a relative line from 0.3 with offset 0.1 becomes 0.7 with
            // -0.1.
            for (size_t i = 0; i < p.size(); ++i)
                p[i].X = (i == 0 || s.Absolute) ? IconBuilderImpl::Flip(p[i].X) : -p[i].X;
            break;
        case IconRectangle:
            if (p.size() >= 2) {
                if (s.Absolute) {
                    // The corners trade places so the first stays leftmost: 0.2 and 0.5 become 0.5
                    // and 0.8.
                    const float left = IconBuilderImpl::Flip(p[1].X);
                    p[1].X = IconBuilderImpl::Flip(p[0].X);
                    p[0].X = left;
                } else {
                    p[0].X = IconBuilderImpl::Flip(p[0].X + p[1].X);
                }
            }
            break;
        case IconEllipse:
        case IconArcInBox:
            if (p.size() >= 2)
                p[0].X = IconBuilderImpl::Flip(p[0].X + p[1].X);
            if (s.Kind == IconArcInBox && p.size() >= 3) {
                p[2].X = IconBuilderImpl::MirrorAngle(p[2].X);
                p[2].Y = -p[2].Y;
            }
            break;
        case IconArcByCentre:
            if (!p.empty())
                p[0].X = IconBuilderImpl::Flip(p[0].X);
            if (p.size() >= 3) {
                p[2].X = IconBuilderImpl::MirrorAngle(p[2].X);
                // Mirroring reverses the turn, so start -180 with sweep 45 becomes 0 with -45.
                p[2].Y = -p[2].Y;
            }
            break;
        default:
            break;
        }
    }
    return out;
}

TIconShapeSet ShiftIcon(const TIconShapeSet &icon, float dx, float dy)
{
    TIconShapeSet out = icon;
    for (TIconShape &s : out) {
        TPointsArray &p = s.Points;
        s.GradientFrom = {s.GradientFrom.X + dx, s.GradientFrom.Y + dy};
        s.GradientTo = {s.GradientTo.X + dx, s.GradientTo.Y + dy};
        // Ellipses and arcs are left out even when Absolute is set, because their second point is
        // a size or radii.
        const bool allPoints =
            s.Absolute && (s.Kind == IconPolyline || s.Kind == IconPolygon || s.Kind == IconRectangle);
        for (size_t i = 0; i < p.size(); ++i) {
            if (i == 0 || allPoints)
                p[i] = {p[i].X + dx, p[i].Y + dy};
        }
    }
    return out;
}

TIconShapeEdit TIconMaker::Next()
{
    KAVRO_CHECK(NextIndex < int(Icon.size()), "icon has more shapes than declared");
    return Edit(Icon, NextIndex++);
}

TIconShapeSet TIconMaker::Done() const
{
    KAVRO_CHECK(NextIndex == int(Icon.size()), "icon has fewer shapes than declared");
    return Icon;
}
