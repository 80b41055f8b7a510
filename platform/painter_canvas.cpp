#include "platform/painter_canvas.h"

#include <cstdlib>

#include <QBrush>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

namespace PainterCanvasImpl {

QColor ToQColor(TColor color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TColor FromQRgb(QRgb rgb)
{
    return RGBColor(uint8_t(qRed(rgb)), uint8_t(qGreen(rgb)), uint8_t(qBlue(rgb)));
}

bool IsDashedStyle(TPenStyle style)
{
    return style == psDash || style == psDot || style == psDashDot || style == psDashDotDot;
}

// The mixing modes as raster operations (S = pen or brush, D = the pixels below). pmBlack and
// pmWhite are drawn as black or white copies; pmNop never reaches here.
QPainter::CompositionMode CompositionFor(TPenMode mode)
{
    switch (mode) {
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmNotCopy: return QPainter::RasterOp_NotSource;
    case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// The window system's dash patterns of one-pixel pens, in pixels: dash, gap, ...
QList<qreal> DashPattern(TPenStyle style)
{
    switch (style) {
    case psDash: return {18, 6};
    case psDot: return {3, 3};
    case psDashDot: return {9, 6, 3, 6};
    case psDashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

// One-pixel pens are cosmetic with flat caps, which leaves out a line's last pixel; wider pens
// have round caps and joins, as the window system's wide pens.
QPen MakeQPen(const TPen &pen, const QColor &color, bool dashed)
{
    if (pen.Style == psClear)
        return QPen(Qt::NoPen);
    QPen result(color);
    if (pen.Width <= 1) {
        result.setWidth(1);
        result.setCosmetic(true);
        result.setCapStyle(Qt::FlatCap);
        result.setJoinStyle(Qt::MiterJoin);
        if (dashed)
            result.setDashPattern(DashPattern(pen.Style));
    } else {
        result.setWidth(pen.Width);
        result.setCapStyle(Qt::RoundCap);
        result.setJoinStyle(Qt::RoundJoin);
    }
    return result;
}

QBrush MakeQBrush(const TBrush &brush, const QColor &color)
{
    if (brush.Bitmap() && !brush.Bitmap()->isNull())
        return QBrush(*brush.Bitmap()); // tiled from the device origin
    switch (brush.Style()) {
    case bsSolid: return QBrush(color);
    case bsClear: return QBrush(Qt::NoBrush);
    case bsHorizontal: return QBrush(color, Qt::HorPattern);
    case bsVertical: return QBrush(color, Qt::VerPattern);
    case bsFDiagonal: return QBrush(color, Qt::FDiagPattern);
    case bsBDiagonal: return QBrush(color, Qt::BDiagPattern);
    case bsCross: return QBrush(color, Qt::CrossPattern);
    case bsDiagCross: return QBrush(color, Qt::DiagCrossPattern);
    }
    return QBrush(Qt::NoBrush);
}

QPolygonF ToPolygon(const TPoints &points, double shift = 0)
{
    QPolygonF polygon;
    polygon.reserve(qsizetype(points.size()));
    for (const TPoint &p : points)
        polygon << QPointF(p.X + shift, p.Y + shift);
    return polygon;
}

Qt::Alignment TextBoxAlignment(uint32_t flags)
{
    Qt::Alignment result = (flags & dtCenter) ? Qt::AlignHCenter : (flags & dtRight) ? Qt::AlignRight : Qt::AlignLeft;
    // Vertical placement exists only for single lines.
    if ((flags & dtSingleLine) && (flags & dtVCenter))
        result |= Qt::AlignVCenter;
    else if ((flags & dtSingleLine) && (flags & dtBottom))
        result |= Qt::AlignBottom;
    else
        result |= Qt::AlignTop;
    return result;
}

// The way the painter walks a line of whole pixels: along its longer axis (the horizontal one when both
// are as long), downwards or upwards, rightwards or leftwards; one bit each.
constexpr uint8_t Downwards = 1, Upwards = 2, Rightwards = 4, Leftwards = 8;

uint8_t LineDirection(const TPoint &from, const TPoint &to)
{
    if (std::abs(int64_t(to.X) - from.X) < std::abs(int64_t(to.Y) - from.Y))
        return from.Y > to.Y ? Upwards : Downwards;
    return from.X > to.X ? Leftwards : Rightwards;
}

uint8_t ReverseDirection(uint8_t direction)
{
    switch (direction) {
    case Downwards: return Upwards;
    case Upwards: return Downwards;
    case Rightwards: return Leftwards;
    case Leftwards: return Rightwards;
    default: return 0;
    }
}

} // namespace PainterCanvasImpl

TPainterCanvas::TPainterCanvas(QPaintDevice *device)
    : OwnPainter(std::make_unique<QPainter>(device)), Painter(OwnPainter.get()), Device(device)
{
    BaseTransform = Painter->transform();
    Painter->setRenderHint(QPainter::Antialiasing, false);
    // A painter the caller holds may draw between our calls, and vector devices write every call
    // as it comes: lines are kept in runs only on our own painter on a picture.
    RunsLines = Painter->isActive() && BaseTransform.isIdentity() && Painter->paintEngine()
                && Painter->paintEngine()->type() == QPaintEngine::Raster;
    if (RunsLines)
        ClipToPicture();
}

TPainterCanvas::TPainterCanvas(QPainter &painter)
    : Painter(&painter), Device(painter.device())
{
    BaseTransform = Painter->transform();
    Painter->setRenderHint(QPainter::Antialiasing, false);
}

TPainterCanvas::~TPainterCanvas()
{
    DrawLineRun();
    if (OwnPainter && OwnPainter->isActive())
        OwnPainter->end();
}

void TPainterCanvas::SetAntialiasing(bool on)
{
    DrawLineRun();
    AntiAlias = on;
    Painter->setRenderHint(QPainter::Antialiasing, on);
}

void TPainterCanvas::Execute(const TCanvasCall &call)
{
    using namespace PainterCanvasImpl;
    if (!Painter->isActive())
        return;
    QColor runColor;
    if (JoinsLineRun(call, runColor)) {
        AddToLineRun(call, runColor);
        return;
    }
    DrawLineRun();
    switch (call.Primitive) {
    case TCanvasPrimitive::Text:
        DrawText(call);
        return;
    case TCanvasPrimitive::TextBox:
        DrawTextBox(call);
        return;
    case TCanvasPrimitive::Pixel:
        UseTransform(BaseTransform);
        Painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        Painter->fillRect(QRect(call.Points[0].X, call.Points[0].Y, 1, 1), ToQColor(call.Pen.Color));
        return;
    case TCanvasPrimitive::Image:
        UseTransform(BaseTransform);
        Painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        Painter->drawImage(QPoint(call.Points[0].X, call.Points[0].Y), call.Image);
        return;
    case TCanvasPrimitive::StretchImage: {
        const TRect &r = call.Rect;
        UseTransform(BaseTransform);
        Painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        Painter->drawImage(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), call.Image);
        return;
    }
    case TCanvasPrimitive::FillRect:
    case TCanvasPrimitive::FrameRect: {
        // Rectangle fills use the brush alone and ignore the pen's mixing mode.
        const TRect &r = call.Rect;
        if (r.Right <= r.Left || r.Bottom <= r.Top)
            return;
        const QBrush brush = MakeQBrush(call.Brush, ToQColor(call.Brush.Color()));
        if (brush.style() == Qt::NoBrush)
            return;
        UseTransform(BaseTransform);
        Painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        const int w = r.Right - r.Left;
        const int h = r.Bottom - r.Top;
        if (call.Primitive == TCanvasPrimitive::FillRect) {
            Painter->fillRect(QRect(r.Left, r.Top, w, h), brush);
        } else {
            Painter->fillRect(QRect(r.Left, r.Top, w, 1), brush);
            Painter->fillRect(QRect(r.Left, r.Bottom - 1, w, 1), brush);
            Painter->fillRect(QRect(r.Left, r.Top, 1, h), brush);
            Painter->fillRect(QRect(r.Right - 1, r.Top, 1, h), brush);
        }
        return;
    }
    default:
        DrawFigure(call);
    }
}

void TPainterCanvas::DrawFigure(const TCanvasCall &call)
{
    using namespace PainterCanvasImpl;
    TPenMode mode = call.Pen.Mode;
    if (mode == pmNop)
        return;
    QColor penColor = ToQColor(call.Pen.Color);
    QColor brushColor = ToQColor(call.Brush.Color());
    if (mode == pmBlack || mode == pmWhite) {
        penColor = brushColor = mode == pmBlack ? QColor(Qt::black) : QColor(Qt::white);
        mode = pmCopy;
    }
    Painter->setCompositionMode(CompositionFor(mode));

    const bool dashed = IsDashedStyle(call.Pen.Style);
    // Drawing code sets the same pen and brush for many calls in a row: the Qt objects are kept and
    // reused while they stay the same, so the painter sees an unchanged pen or brush and skips them.
    if (!PenCache.Valid || !(PenCache.Pen == call.Pen) || PenCache.Color != penColor) {
        PenCache = {true, call.Pen, penColor, MakeQPen(call.Pen, penColor, dashed)};
    }
    if (!BrushCache.Valid || !(BrushCache.Brush == call.Brush) || BrushCache.Color != brushColor) {
        BrushCache = {true, call.Brush, brushColor, MakeQBrush(call.Brush, brushColor)};
    }
    const QPen &pen = PenCache.QtPen;
    const QBrush &brush = BrushCache.QtBrush;
    // An opaque background (solid brush) fills the gaps of a dashed pen with the brush colour.
    const bool fillGaps = dashed && call.Brush.Style() == bsSolid && mode == pmCopy;
    // Wide and antialiased strokes are centred on the pixel centres; fills keep the
    // top-left rule that leaves out the right and bottom edges. Lines and polygons are moved by the
    // half pixel themselves (their points are whole pixels, so the sum is exact), the curved
    // figures through the painter's transform.
    const double shift = call.Pen.Width > 1 || AntiAlias ? 0.5 : 0.0;
    QTransform strokeTransform = BaseTransform;
    if (shift != 0)
        strokeTransform.translate(shift, shift);
    const bool pointFigure = call.Primitive == TCanvasPrimitive::Line || call.Primitive == TCanvasPrimitive::Polyline ||
                             call.Primitive == TCanvasPrimitive::Polygon;
    UseTransform(BaseTransform);

    const auto fill = [&](const auto &draw) {
        if (brush.style() == Qt::NoBrush)
            return;
        UseTransform(BaseTransform);
        Painter->setPen(Qt::NoPen);
        Painter->setBrush(brush);
        draw();
    };
    const auto stroke = [&](const auto &draw) {
        if (pen.style() == Qt::NoPen)
            return;
        UseTransform(pointFigure ? BaseTransform : strokeTransform);
        Painter->setBrush(Qt::NoBrush);
        if (fillGaps) {
            QPen gapPen = MakeQPen(call.Pen, brushColor, false);
            Painter->setPen(gapPen);
            draw();
        }
        Painter->setPen(pen);
        draw();
    };

    const TRect &r = call.Rect;
    QRectF box(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1);
    QRectF outline = box;
    if (call.Pen.Style == psInsideFrame) {
        const double inset = (call.Pen.Width - 1) / 2.0;
        outline.adjust(inset, inset, -inset, -inset);
    }
    const bool emptyBox = r.Right <= r.Left || r.Bottom <= r.Top;

    switch (call.Primitive) {
    case TCanvasPrimitive::Line: {
        const QPointF from(call.Points[0].X + shift, call.Points[0].Y + shift);
        const QPointF to(call.Points[1].X + shift, call.Points[1].Y + shift);
        if (from == to)
            return; // a line of no length draws nothing
        stroke([&] { Painter->drawLine(from, to); });
        break;
    }
    case TCanvasPrimitive::Polyline: {
        const QPolygonF polygon = ToPolygon(call.Points, shift);
        stroke([&] { Painter->drawPolyline(polygon); });
        break;
    }
    case TCanvasPrimitive::Polygon: {
        const QPolygonF polygon = ToPolygon(call.Points);
        fill([&] { Painter->drawPolygon(polygon, Qt::OddEvenFill); });
        if (shift != 0) {
            const QPolygonF outline = polygon.translated(shift, shift);
            stroke([&] { Painter->drawPolygon(outline, Qt::OddEvenFill); });
        } else {
            stroke([&] { Painter->drawPolygon(polygon, Qt::OddEvenFill); });
        }
        break;
    }
    case TCanvasPrimitive::Rectangle:
        if (emptyBox)
            return;
        fill([&] { Painter->drawRect(box); });
        stroke([&] { Painter->drawRect(outline); });
        break;
    case TCanvasPrimitive::RoundRect:
        if (emptyBox)
            return;
        fill([&] { Painter->drawRoundedRect(box, call.Corner.cx / 2.0, call.Corner.cy / 2.0); });
        stroke([&] { Painter->drawRoundedRect(outline, call.Corner.cx / 2.0, call.Corner.cy / 2.0); });
        break;
    case TCanvasPrimitive::Ellipse:
        if (emptyBox)
            return;
        fill([&] { Painter->drawEllipse(box); });
        stroke([&] { Painter->drawEllipse(outline); });
        break;
    case TCanvasPrimitive::Arc:
    case TCanvasPrimitive::Pie:
    case TCanvasPrimitive::Chord: {
        if (emptyBox)
            return;
        const auto figurePath = [&](const QRectF &rect) {
            QPainterPath path;
            if (call.Primitive == TCanvasPrimitive::Pie)
                path.moveTo(rect.center());
            else
                path.arcMoveTo(rect, call.StartAngle);
            path.arcTo(rect, call.StartAngle, call.SweepAngle);
            if (call.Primitive != TCanvasPrimitive::Arc)
                path.closeSubpath();
            return path;
        };
        if (call.Primitive != TCanvasPrimitive::Arc) {
            const QPainterPath area = figurePath(box);
            fill([&] { Painter->drawPath(area); });
        }
        const QPainterPath line = figurePath(outline);
        stroke([&] { Painter->drawPath(line); });
        break;
    }
    default:
        break;
    }
    UseTransform(BaseTransform);
}

bool TPainterCanvas::JoinsLineRun(const TCanvasCall &call, QColor &color) const
{
    using namespace PainterCanvasImpl;
    if (!RunsLines || AntiAlias)
        return false;
    if (call.Primitive == TCanvasPrimitive::Pixel) {
        color = ToQColor(call.Pen.Color);
        return true;
    }
    // A polyline is not its segments drawn one by one: the painter draws the pixels where segments
    // meet once and leaves out the last pixel of the whole line only.
    if (call.Primitive != TCanvasPrimitive::Line)
        return false;
    // Only pens that copy one opaque colour: a mixing mode or a dash pattern would see the order and
    // the overlaps of the lines, and wide pens are stroked as outlines.
    if (call.Pen.Width != 1 || call.Pen.Style == psClear || IsDashedStyle(call.Pen.Style))
        return false;
    switch (call.Pen.Mode) {
    case pmCopy: color = ToQColor(call.Pen.Color); return true;
    case pmBlack: color = Qt::black; return true;
    case pmWhite: color = Qt::white; return true;
    default: return false;
    }
}

void TPainterCanvas::AddToLineRun(const TCanvasCall &call, const QColor &color)
{
    using namespace PainterCanvasImpl;
    const bool pixel = call.Primitive == TCanvasPrimitive::Pixel;
    const TPoint &from = call.Points[0];
    const TPoint &to = call.Points[pixel ? 0 : 1];
    if (!pixel && from.X == to.X && from.Y == to.Y)
        return; // a line of no length draws nothing
    // The painter draws the lines of one call one after the other and lets a line that runs back along
    // the one before start half a pixel early: a run never holds a line and its reverse.
    const uint8_t direction = pixel ? 0 : LineDirection(from, to);
    const bool empty = LineRun.empty() && PixelRun.empty();
    if (!empty && (color != RunColor || (RunDirections & ReverseDirection(direction))))
        DrawLineRun();
    if (color != RunColor) {
        RunColor = color;
        RunPen = MakeQPen(TPen{}, color, false);
    }
    RunDirections |= direction;
    if (pixel)
        PixelRun.emplace_back(from.X, from.Y);
    else
        LineRun.emplace_back(QPointF(from.X, from.Y), QPointF(to.X, to.Y));
}

void TPainterCanvas::DrawLineRun()
{
    if (LineRun.empty() && PixelRun.empty())
        return;
    UseTransform(BaseTransform);
    Painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    Painter->setPen(RunPen);
    // One colour copied: the order of the lines and pixels of a run does not show.
    if (!LineRun.empty())
        Painter->drawLines(LineRun.data(), int(LineRun.size()));
    if (!PixelRun.empty())
        Painter->drawPoints(PixelRun.data(), int(PixelRun.size()));
    LineRun.clear();
    PixelRun.clear();
    RunDirections = 0;
}

void TPainterCanvas::UseTransform(const QTransform &transform)
{
    if (Painter->worldTransform() != transform)
        Painter->setTransform(transform);
}

void TPainterCanvas::DrawText(const TCanvasCall &call)
{
    using namespace PainterCanvasImpl;
    const QFont font = CanvasQFont(call.Font);
    const QFontMetrics metrics(font);
    Painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The text turns about the top-left corner of its cell, counter-clockwise on the screen.
    QTransform transform = BaseTransform;
    transform.translate(call.Points[0].X, call.Points[0].Y);
    transform.rotate(-call.Font.Orientation / 10.0);
    Painter->setTransform(transform);

    int width = 0;
    if (call.Advances.empty()) {
        width = metrics.horizontalAdvance(call.Text);
    } else {
        for (int32_t advance : call.Advances)
            width += advance;
    }
    if (call.OpaqueText)
        Painter->fillRect(QRect(0, 0, width, metrics.ascent() + metrics.descent()), ToQColor(call.Brush.Color()));
    Painter->setFont(font);
    Painter->setPen(ToQColor(call.Font.Color));
    if (call.Advances.empty()) {
        Painter->drawText(QPointF(0, metrics.ascent()), call.Text);
    } else {
        int x = 0;
        for (qsizetype i = 0; i < call.Text.size(); ++i) {
            Painter->drawText(QPointF(x, metrics.ascent()), QString(call.Text[i]));
            x += i < qsizetype(call.Advances.size()) ? call.Advances[size_t(i)] : metrics.horizontalAdvance(call.Text[i]);
        }
    }
    Painter->setTransform(BaseTransform);
}

void TPainterCanvas::DrawTextBox(const TCanvasCall &call)
{
    using namespace PainterCanvasImpl;
    const QFont font = CanvasQFont(call.Font);
    const QFontMetrics metrics(font);
    const TRect &r = call.Rect;
    const QRect rect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    int flags = int(TextBoxAlignment(call.TextFlags));
    QString text = call.Text;
    if (call.TextFlags & dtSingleLine || !(call.TextFlags & dtWordBreak))
        flags |= Qt::TextSingleLine;
    else
        flags |= Qt::TextWordWrap;
    if ((call.TextFlags & dtEndEllipsis) && (flags & Qt::TextSingleLine))
        text = metrics.elidedText(text, Qt::ElideRight, rect.width());

    Painter->save();
    Painter->setTransform(BaseTransform);
    Painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!(call.TextFlags & dtNoClip))
        Painter->setClipRect(rect, Qt::IntersectClip);
    if (call.OpaqueText)
        Painter->fillRect(metrics.boundingRect(rect, flags, text), ToQColor(call.Brush.Color()));
    Painter->setFont(font);
    Painter->setPen(ToQColor(call.Font.Color));
    Painter->drawText(rect, flags, text);
    Painter->restore();
}

TColor TPainterCanvas::ReadPixel(int32_t x, int32_t y) const
{
    // The lines kept so far belong to the picture that is read.
    const_cast<TPainterCanvas *>(this)->DrawLineRun();
    if (!Device || Device->devType() != QInternal::Image)
        return -1;
    const auto *image = static_cast<const QImage *>(Device);
    if (!image->valid(x, y))
        return -1;
    return PainterCanvasImpl::FromQRgb(image->pixel(x, y));
}

TRect TPainterCanvas::DeviceRect() const
{
    if (!Device)
        return {};
    return {0, 0, Device->width(), Device->height()};
}

void TPainterCanvas::ClipToPicture()
{
    // A clip rectangle that lets the whole picture through changes no pixel, but with one the raster
    // painter writes the pixels of thin solid lines straight into the picture rather than through its
    // general span filler, which is several times faster on long lines.
    Painter->setTransform(BaseTransform);
    Painter->setClipRect(QRect(0, 0, Device->width(), Device->height()));
}

void TPainterCanvas::ApplyClip(const std::optional<TRect> &rect)
{
    DrawLineRun();
    if (!rect) {
        if (RunsLines)
            ClipToPicture();
        else
            Painter->setClipping(false);
        return;
    }
    Painter->setTransform(BaseTransform);
    Painter->setClipRect(QRect(rect->Left, rect->Top, rect->Right - rect->Left, rect->Bottom - rect->Top));
}
