#include "icons/icon_painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QBrush>
#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>

namespace IconPainterImpl {

QColor ArgbColor(uint32_t argb)
{
    return QColor::fromRgba(argb); // QRgb is ARGB with alpha in the top byte, as ours
}

Qt::PenJoinStyle JoinStyle(int32_t join)
{
    switch (join) {
    case IconJoinBevel: return Qt::BevelJoin;
    case IconJoinRound: return Qt::RoundJoin;
    case IconJoinMiterClipped: return Qt::SvgMiterJoin;
    default: return Qt::MiterJoin;
    }
}

// Dash patterns in pen widths: dash 3 on 1 off, dot 1 on 1 off, and their mixtures.
QList<qreal> DashPattern(int32_t style)
{
    switch (style) {
    case IconDash: return {3, 1};
    case IconDot: return {1, 1};
    case IconDashDot: return {3, 1, 1, 1};
    case IconDashDotDot: return {3, 1, 1, 1, 1, 1};
    default: return {};
    }
}

QPainterPath StrokeOutline(const TIconPen &pen, const QPainterPath &path)
{
    QPainterPathStroker stroker;
    stroker.setWidth(pen.Width);
    stroker.setCapStyle(Qt::FlatCap); // caps are added per end by CapShape
    stroker.setJoinStyle(JoinStyle(pen.LineJoin));
    stroker.setMiterLimit(10);
    const QList<qreal> dashes = DashPattern(pen.DashStyle);
    if (!dashes.isEmpty())
        stroker.setDashPattern(dashes);
    return stroker.createStroke(path);
}

// How far an arrow anchor shortens the line under it, so that no corner of a wide line shows beside
// the arrow's tip.
float ArrowInset(const TIconPen &pen, int32_t cap)
{
    return cap == IconCapArrowAnchor ? pen.Width : 0.0f;
}

// The cap at an end point; dir is the unit direction pointing out of the line at that end.
void AddCapShape(QPainterPath &caps, const TIconPen &pen, int32_t cap, QPointF end, QPointF dir)
{
    const QPointF normal(-dir.y(), dir.x());
    const qreal half = pen.Width / 2.0;
    switch (cap) {
    case IconCapSquare:
        caps.addPolygon(QPolygonF({end + normal * half, end + normal * half + dir * half,
                                   end - normal * half + dir * half, end - normal * half}));
        caps.closeSubpath();
        break;
    case IconCapRound:
        caps.addEllipse(end, half, half);
        break;
    case IconCapTriangle:
        caps.addPolygon(QPolygonF({end + normal * half, end + dir * half, end - normal * half}));
        caps.closeSubpath();
        break;
    case IconCapArrowAnchor: {
        // A filled arrowhead with its tip on the end point, two pen widths long, its sides at 30 degrees
        // to the line.
        const qreal length = 2.0 * pen.Width;
        const qreal halfBase = length * std::tan(std::numbers::pi / 6);
        const QPointF base = end - dir * length;
        caps.addPolygon(QPolygonF({end, base + normal * halfBase, base - normal * halfBase}));
        caps.closeSubpath();
        break;
    }
    default:
        break;
    }
}

// A true angle seen from the centre of an ellipse with radii rx, ry, as the ellipse's parameter angle
// (radians), kept in the same turn as the true angle.
double ParameterAngle(double trueAngle, double rx, double ry)
{
    double t = std::atan2(std::sin(trueAngle) / ry, std::cos(trueAngle) / rx);
    t += 2 * std::numbers::pi * std::nearbyint((trueAngle - t) / (2 * std::numbers::pi));
    return t;
}

} // namespace IconPainterImpl

TPainterIconGraphics::TPainterIconGraphics(QPainter &painter) : Painter(painter)
{
    Painter.save();
    const bool smooth = IconSmoothingMode == 2 || IconSmoothingMode == 4 || IconSmoothingMode == 5;
    Painter.setRenderHint(QPainter::Antialiasing, smooth);
    Painter.translate(0.5, 0.5);
    Painter.setPen(Qt::NoPen);
}

TPainterIconGraphics::~TPainterIconGraphics()
{
    Painter.restore();
}

void TPainterIconGraphics::StrokeClosed(const TIconPen &pen, const QPainterPath &path)
{
    Painter.fillPath(IconPainterImpl::StrokeOutline(pen, path), IconPainterImpl::ArgbColor(pen.Color));
}

void TPainterIconGraphics::StrokeOpen(const TIconPen &pen, const QPainterPath &body, const QPainterPath &caps)
{
    const QColor colour = IconPainterImpl::ArgbColor(pen.Color);
    QPainterPath outline = body.isEmpty() ? QPainterPath() : IconPainterImpl::StrokeOutline(pen, body);
    if (caps.isEmpty()) {
        Painter.fillPath(outline, colour);
    } else if (colour.alpha() == 255) {
        Painter.fillPath(outline, colour);
        Painter.fillPath(caps, colour);
    } else {
        // A translucent pen must not darken where a cap overlaps the line.
        outline.setFillRule(Qt::WindingFill);
        QPainterPath capsOutline = caps;
        capsOutline.setFillRule(Qt::WindingFill);
        Painter.fillPath(outline.united(capsOutline), colour);
    }
}

void TPainterIconGraphics::DrawLine(const TIconPen &pen, TIconPoint from, TIconPoint to)
{
    using namespace IconPainterImpl;
    const QPointF a(from.X, from.Y);
    const QPointF b(to.X, to.Y);
    const QPointF delta = b - a;
    const qreal length = std::hypot(delta.x(), delta.y());
    if (length <= 0 || pen.Width <= 0)
        return;
    const QPointF dir = delta / length;
    const qreal startInset = ArrowInset(pen, pen.StartCap);
    const qreal endInset = ArrowInset(pen, pen.EndCap);
    QPainterPath body;
    if (startInset + endInset < length) {
        body.moveTo(a + dir * startInset);
        body.lineTo(b - dir * endInset);
    }
    QPainterPath caps;
    AddCapShape(caps, pen, pen.StartCap, a, -dir);
    AddCapShape(caps, pen, pen.EndCap, b, dir);
    StrokeOpen(pen, body, caps);
}

void TPainterIconGraphics::DrawRectangle(const TIconPen &pen, const TIconBox &box)
{
    QPainterPath path;
    path.addRect(QRectF(box.X, box.Y, box.Width, box.Height));
    StrokeClosed(pen, path);
}

void TPainterIconGraphics::DrawPolygon(const TIconPen &pen, const TPointsArray &points)
{
    if (points.size() < 2)
        return;
    QPolygonF polygon;
    for (const TIconPoint &p : points)
        polygon << QPointF(p.X, p.Y);
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    StrokeClosed(pen, path);
}

void TPainterIconGraphics::DrawEllipse(const TIconPen &pen, const TIconBox &box)
{
    QPainterPath path;
    path.addEllipse(QRectF(box.X, box.Y, box.Width, box.Height));
    StrokeClosed(pen, path);
}

// The angles are true angles seen from the centre, clockwise on the screen; Qt's arcs run
// counter-clockwise by the ellipse's parameter angle, so both are converted.
void TPainterIconGraphics::DrawArc(const TIconPen &pen, const TIconBox &box, float startAngle, float sweepAngle)
{
    using namespace IconPainterImpl;
    if (box.Width <= 0 || box.Height <= 0 || pen.Width <= 0 || sweepAngle == 0)
        return;
    const double degree = std::numbers::pi / 180;
    const double sweep = std::clamp(double(sweepAngle), -360.0, 360.0);
    const double rx = box.Width / 2.0;
    const double ry = box.Height / 2.0;
    const QPointF centre(box.X + rx, box.Y + ry);
    double t0 = ParameterAngle(startAngle * degree, rx, ry);
    double t1 = ParameterAngle((startAngle + sweep) * degree, rx, ry);
    const double sign = sweep > 0 ? 1.0 : -1.0;
    auto pointAt = [&](double t) { return centre + QPointF(rx * std::cos(t), ry * std::sin(t)); };
    auto motionAt = [&](double t) {
        const QPointF d(-rx * std::sin(t) * sign, ry * std::cos(t) * sign);
        return d / std::hypot(d.x(), d.y());
    };
    auto speedAt = [&](double t) { return std::hypot(rx * std::sin(t), ry * std::cos(t)); };

    QPainterPath caps;
    AddCapShape(caps, pen, pen.StartCap, pointAt(t0), -motionAt(t0));
    AddCapShape(caps, pen, pen.EndCap, pointAt(t1), motionAt(t1));

    // Arrow anchors sit on the arc's true ends; the line under them is shortened along the arc.
    const double span = std::abs(t1 - t0);
    const double startCut = ArrowInset(pen, pen.StartCap) / speedAt(t0);
    const double endCut = ArrowInset(pen, pen.EndCap) / speedAt(t1);
    QPainterPath body;
    if (startCut + endCut < span) {
        t0 += sign * startCut;
        t1 -= sign * endCut;
        const QRectF rect(box.X, box.Y, box.Width, box.Height);
        body.arcMoveTo(rect, -t0 / degree);
        body.arcTo(rect, -t0 / degree, -(t1 - t0) / degree);
    }
    StrokeOpen(pen, body, caps);
}

bool TPainterIconGraphics::SetBrush(const TIconBrush &brush)
{
    if (!brush.Gradient) {
        Painter.setBrush(IconPainterImpl::ArgbColor(brush.Color));
        return true;
    }
    // A gradient without length has no direction; no brush can be made of it.
    if (brush.From == brush.To)
        return false;
    QLinearGradient gradient(QPointF(brush.From.X, brush.From.Y), QPointF(brush.To.X, brush.To.Y));
    gradient.setColorAt(0, IconPainterImpl::ArgbColor(brush.Color));
    gradient.setColorAt(1, IconPainterImpl::ArgbColor(brush.Color2));
    gradient.setSpread(QGradient::RepeatSpread);
    Painter.setBrush(gradient);
    return true;
}

void TPainterIconGraphics::FillRectangle(const TIconBrush &brush, const TIconBox &box)
{
    if (!SetBrush(brush))
        return;
    Painter.drawRect(QRectF(box.X, box.Y, box.Width, box.Height));
    Painter.setBrush(Qt::NoBrush);
}

void TPainterIconGraphics::FillPolygon(const TIconBrush &brush, const TPointsArray &points)
{
    if (points.size() < 3 || !SetBrush(brush))
        return;
    QPolygonF polygon;
    for (const TIconPoint &p : points)
        polygon << QPointF(p.X, p.Y);
    Painter.drawPolygon(polygon, Qt::OddEvenFill);
    Painter.setBrush(Qt::NoBrush);
}

void TPainterIconGraphics::FillEllipse(const TIconBrush &brush, const TIconBox &box)
{
    if (!SetBrush(brush))
        return;
    Painter.drawEllipse(QRectF(box.X, box.Y, box.Width, box.Height));
    Painter.setBrush(Qt::NoBrush);
}
