#pragma once
/** @file icon_drawing.h Drawing a vector icon: the pen and brush a drawing works with, the surface
 *  interface the shapes are handed to, and DrawIconShapeSet. */
#include <cstdint>

#include "icons/icon_shapes.h"

class QPainter;

/** Status of a drawing: 0 when the icon was drawn. */
enum : int { IconStatusOk = 0, IconStatusNoSurface = 1 };

/** The one pen of a drawing; what a shape sets on it stays for the shapes after it. */
struct TIconPen {
    uint32_t Color = 0xFF000000u; ///< ARGB
    float Width = 1.0f;           ///< pixels
    int32_t StartCap = IconCapFlat;
    int32_t EndCap = IconCapFlat;
    int32_t LineJoin = IconJoinMiter;
    int32_t DashStyle = IconDashSolid;
    bool operator==(const TIconPen &) const = default;
};

/** A fill brush: solid, or a linear gradient that repeats beyond its end points. */
struct TIconBrush {
    bool Gradient = false;
    uint32_t Color = 0xFFFFFFFFu;  ///< solid colour, or the colour at From
    uint32_t Color2 = 0xFFFFFFFFu; ///< colour at To
    TIconPoint From;               ///< pixels
    TIconPoint To;                 ///< pixels
    bool operator==(const TIconBrush &) const = default;
};

/** A box in pixels: left, top, width, height. */
struct TIconBox {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
    bool operator==(const TIconBox &) const = default;
};

/** The surface a drawing hands its pixel-space shapes to, one call per shape part. Angles are degrees,
 *  0 along +X, positive sweeps clockwise on the screen; an arc's angles are true angles seen from the
 *  box's centre, also on an elongated ellipse. */
class TIconGraphics {
public:
    virtual ~TIconGraphics() = default;
    /** Strokes one line with both caps of the pen. */
    virtual void DrawLine(const TIconPen &pen, TIconPoint from, TIconPoint to) = 0;
    /** Strokes a rectangle's border. */
    virtual void DrawRectangle(const TIconPen &pen, const TIconBox &box) = 0;
    /** Strokes a closed polygon. */
    virtual void DrawPolygon(const TIconPen &pen, const TPointsArray &points) = 0;
    /** Strokes the ellipse in a box. */
    virtual void DrawEllipse(const TIconPen &pen, const TIconBox &box) = 0;
    /** Strokes the arc of the ellipse in a box with the pen's caps. */
    virtual void DrawArc(const TIconPen &pen, const TIconBox &box, float startAngle, float sweepAngle) = 0;
    /** Fills a rectangle. */
    virtual void FillRectangle(const TIconBrush &brush, const TIconBox &box) = 0;
    /** Fills a polygon by the even-odd rule. */
    virtual void FillPolygon(const TIconBrush &brush, const TPointsArray &points) = 0;
    /** Fills the ellipse in a box. */
    virtual void FillEllipse(const TIconBrush &brush, const TIconBox &box) = 0;
};

/** Draws an icon onto a surface: every point is multiplied by scale and shifted by (dx, dy) pixels, sizes
 *  only scaled. The icon is not modified. A drawing starts from a black pen 1 pixel wide with flat caps.
 *  @pre every shape has the points its kind reads (rectangle and ellipse 2, arcs 3, polygon 1); a shape
 *  short of points raises EInternalError, leaving what was drawn before it. */
void DrawIconShapeSetOn(TIconGraphics &graphics, const TIconShapeSet &icon, int32_t dx, float scale, int32_t dy);

/** Draws an icon antialiased with a painter, as DrawIconShapeSetOn does.
 *  @return IconStatusOk, or IconStatusNoSurface (nothing drawn) when the painter is not active. */
int DrawIconShapeSet(QPainter &canvas, const TIconShapeSet &icon, int32_t dx, float scale, int32_t dy);
