#pragma once
/** @file icon_builder.h Small helpers for writing icon tables: set a shape's kind and points, then the
 *  fields that differ from the defaults of NewIconShapeSet, in one chain. */
#include <initializer_list>

#include "icons/icon_shapes.h"

/** Returns an opaque ARGB colour. */
constexpr uint32_t OpaqueARGB(uint8_t r, uint8_t g, uint8_t b)
{
    return MakeARGB(255, r, g, b);
}

/** Returns the offsets form of absolute points: the first point, then each point less the one before. */
inline TPointsArray ToOffsets(const TPointsArray &points)
{
    TPointsArray out = points;
    for (size_t i = points.size(); i-- > 1;)
        out[i] = {points[i].X - points[i - 1].X, points[i].Y - points[i - 1].Y};
    return out;
}

/** Edits one shape of an icon; every setter returns the editor for the next one. */
class TIconShapeEdit {
public:
    explicit TIconShapeEdit(TIconShape &shape) : S(shape) {}

    /** Sets the shape's kind and points. */
    TIconShapeEdit &Shape(uint8_t kind, std::initializer_list<TIconPoint> points)
    {
        S.Kind = kind;
        S.Points.assign(points.begin(), points.end());
        return *this;
    }
    /** Sets a polyline through absolute positions, stored as a first point and offsets. */
    TIconShapeEdit &Lines(std::initializer_list<TIconPoint> positions)
    {
        return Stored(IconPolyline, TPointsArray(positions), false);
    }
    /** Sets a polyline whose points are stored as positions. */
    TIconShapeEdit &AbsoluteLines(std::initializer_list<TIconPoint> positions)
    {
        return Stored(IconPolyline, TPointsArray(positions), true);
    }
    /** Sets a polygon through absolute positions, stored as a first point and offsets. */
    TIconShapeEdit &Poly(const TPointsArray &positions) { return Stored(IconPolygon, positions, false); }
    /** Sets a rectangle by its top-left corner and size. */
    TIconShapeEdit &Rect(float x, float y, float w, float h)
    {
        Shape(IconRectangle, {{x, y}, {w, h}});
        S.Absolute = false;
        return *this;
    }
    /** Sets an ellipse by its box. */
    TIconShapeEdit &Ellipse(float x, float y, float w, float h) { return Shape(IconEllipse, {{x, y}, {w, h}}); }
    /** Sets the arc of the ellipse in a box, from start sweeping sweep degrees (clockwise positive). */
    TIconShapeEdit &ArcIn(float x, float y, float w, float h, float start, float sweep)
    {
        Shape(IconArcInBox, {{x, y}, {w, h}, {start, sweep}});
        S.Filled = false;
        return *this;
    }
    /** Sets the pen colour. */
    TIconShapeEdit &Pen(uint32_t argb) { S.PenColor = argb; return *this; }
    /** Sets a pen width in icon units, scaled with the icon. */
    TIconShapeEdit &Width(float units) { S.PenWidth = units; S.ScalePenWidth = true; return *this; }
    /** Sets a pen width in pixels, the same at every size. */
    TIconShapeEdit &PixelWidth(float pixels) { S.PenWidth = pixels; S.ScalePenWidth = false; return *this; }
    /** Sets the start and end caps (-1 keeps the pen's). */
    TIconShapeEdit &Caps(int32_t start, int32_t end) { S.StartCap = start; S.EndCap = end; return *this; }
    /** Sets the dash style. */
    TIconShapeEdit &Dash(int32_t style) { S.DashStyle = style; return *this; }
    /** Sets a solid fill colour. */
    TIconShapeEdit &Fill(uint32_t argb) { S.FillColor = argb; S.Filled = true; return *this; }
    /** Sets a linear gradient fill from `from` (colour a) to `to` (colour b). */
    TIconShapeEdit &Gradient(uint32_t a, uint32_t b, TIconPoint from, TIconPoint to)
    {
        S.FillColor = a;
        S.FillColor2 = b;
        S.GradientFrom = from;
        S.GradientTo = to;
        S.GradientFill = true;
        S.Filled = true;
        return *this;
    }
    /** Clears the fill. */
    TIconShapeEdit &NoFill() { S.Filled = false; return *this; }
    /** Clears the outline. */
    TIconShapeEdit &NoOutline() { S.Outline = false; return *this; }
    /** Points after the first are offsets; a rectangle's second point is its size. */
    TIconShapeEdit &Relative() { S.Absolute = false; return *this; }

private:
    TIconShapeEdit &Stored(uint8_t kind, const TPointsArray &positions, bool absolute)
    {
        S.Kind = kind;
        S.Points = absolute ? positions : ToOffsets(positions);
        S.Absolute = absolute;
        if (kind == IconPolyline)
            S.Filled = false;
        return *this;
    }

    TIconShape &S;
};

/** Builds an icon of a declared number of shapes, one after the other; Done checks the count. */
class TIconMaker {
public:
    explicit TIconMaker(int count) { NewIconShapeSet(count, Icon); }
    /** Returns an editor for the next shape. */
    TIconShapeEdit Next();
    /** Returns the icon; every declared shape must have been made. */
    TIconShapeSet Done() const;

    TIconShapeSet Icon;

private:
    int NextIndex = 0;
};

/** Returns an editor for shape index of icon. */
inline TIconShapeEdit Edit(TIconShapeSet &icon, int index)
{
    return TIconShapeEdit(icon.at(size_t(index)));
}

/** Returns the icon mirrored left to right in the unit square. Lines and arcs keep their direction, so
 *  caps stay at the same ends; offsets, sizes and gradients are mirrored to match. */
TIconShapeSet MirrorIcon(const TIconShapeSet &icon);

/** Returns the icon shifted by (dx, dy) icon units. */
TIconShapeSet ShiftIcon(const TIconShapeSet &icon, float dx, float dy);
