#pragma once
/** @file icon_painter.h The icon surface on a QPainter: antialiased strokes with the pen's own start and
 *  end caps (flat, square, round, triangle, arrow anchor), even-odd fills and repeating gradients. */
#include "icons/icon_drawing.h"

class QPainter;
class QPainterPath;

/** Draws icon shapes with a painter; the painter's state is restored when the surface is destroyed.
 *  Pixel centres lie on whole coordinates, so a one-pixel line at a whole coordinate covers one row. */
class TPainterIconGraphics : public TIconGraphics {
public:
    /** Prepares the painter (smoothing by IconSmoothingMode, pixel-centre offset). */
    explicit TPainterIconGraphics(QPainter &painter);
    ~TPainterIconGraphics() override;
    TPainterIconGraphics(const TPainterIconGraphics &) = delete;
    TPainterIconGraphics &operator=(const TPainterIconGraphics &) = delete;

    void DrawLine(const TIconPen &pen, TIconPoint from, TIconPoint to) override;
    void DrawRectangle(const TIconPen &pen, const TIconBox &box) override;
    void DrawPolygon(const TIconPen &pen, const TPointsArray &points) override;
    void DrawEllipse(const TIconPen &pen, const TIconBox &box) override;
    void DrawArc(const TIconPen &pen, const TIconBox &box, float startAngle, float sweepAngle) override;
    void FillRectangle(const TIconBrush &brush, const TIconBox &box) override;
    void FillPolygon(const TIconBrush &brush, const TPointsArray &points) override;
    void FillEllipse(const TIconBrush &brush, const TIconBox &box) override;

private:
    void StrokeClosed(const TIconPen &pen, const QPainterPath &path);
    void StrokeOpen(const TIconPen &pen, const QPainterPath &body, const QPainterPath &caps);
    bool SetBrush(const TIconBrush &brush);

    QPainter &Painter;
};
