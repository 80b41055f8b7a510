#include "figures/fig_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>

#include "figures/figure_lines.h"
#include "track/rail_draw_common.h"
#include "track/rail_file_lines.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "platform/canvas.h"
#include "platform/font_substitution.h"

namespace FigTextImpl {

// Measures as the screen does: the canvas measures text through the font alone, so a surface that
// draws nothing serves the labels that have no measuring canvas of their own.
class TMeasuringCanvas : public TCanvas {
protected:
    void Execute(const TCanvasCall &) override {}
    TColor ReadPixel(int32_t, int32_t) const override { return -1; }
    TRect DeviceRect() const override { return TRect{0, 0, 1, 1}; }
    void ApplyClip(const std::optional<TRect> &) override {}
};

TCanvas &ModuleMeasuringCanvas()
{
    static TMeasuringCanvas canvas;
    return canvas;
}

double Radians(double degrees)
{
    return double((long double)degrees * DegToRadFactor);
}

TCoord Towards(const TCoord &from, double distance, double degrees)
{
    return PolarPoint(from.X, from.Y, distance, Radians(NormalizeAngle(degrees)));
}

// The label's font on the canvas: its family, a character height of `height` pixels, upright and
// plain, in the label's colour.
void SetLabelFont(TCanvas &canvas, const QString &fontName, int32_t height, TColor color)
{
    canvas.Font.Name = LabelFontName(fontName);
    canvas.Font.Height = height;
    canvas.Font.Color = color;
    canvas.Font.Style = 0;
    canvas.Font.Orientation = 0;
}

} // namespace FigTextImpl

TFigText2D::TFigText2D(TCanvas *canvas, double x, double y, const QString &text, const QString &fontName,
                       int32_t fontSize)
    : Text(text), FontName(fontName), FontSize(fontSize), MeasureCanvas(canvas), X(x), Y(y)
{
    Color = 0;
}

TLabelBox TFigText2D::MeasureBoxOn(TCanvas &canvas) const
{
    const TFont kept = canvas.Font;
    FigTextImpl::SetLabelFont(canvas, FontName, -FontSize, Color);
    const TLabelBox box{double(canvas.TextWidth(Text)), double(canvas.TextHeight(QStringLiteral("0")))};
    canvas.Font = kept;
    return box;
}

TLabelBox TFigText2D::MeasureBox() const
{
    return MeasureBoxOn(MeasureCanvas ? *MeasureCanvas : FigTextImpl::ModuleMeasuringCanvas());
}

// LM and RM are the middles of the left and right edges; the corners lie half the height across the
// line from them, "top" towards Angle − 90° (up on the screen at angle 0).
TCoords TFigText2D::BoxCorners(const TLabelBox &box) const
{
    using FigTextImpl::Towards;
    const TCoord centre{X, Y};
    const TCoord lm = Towards(centre, box.W / 2, Angle + 180);
    const TCoord rm = Towards(centre, box.W / 2, Angle);
    return {Towards(lm, box.H / 2, Angle - 90), Towards(rm, box.H / 2, Angle - 90), Towards(rm, box.H / 2, Angle + 90),
            Towards(lm, box.H / 2, Angle + 90)};
}

TCoord TFigText2D::TextTopLeft(bool unturned) const
{
    const TLabelBox box = MeasureBox();
    if (unturned)
        return TCoord{X - box.W / 2, Y - box.H / 2};
    return BoxCorners(box)[0];
}

double TFigText2D::GetElevation() const
{
    return float(Z);
}

void TFigText2D::SetElevation(float elevation)
{
    Z = elevation;
}

// The copy carries the angle as it is: turning a copy made at 0 through the single-precision Rotate
// would move an angle such as 33.3 by a few millionths of a degree with every copy (and every undo
// snapshot is a copy).
std::unique_ptr<TFigure> TFigText2D::CreateCopy() const
{
    auto copy = std::make_unique<TFigText2D>(MeasureCanvas, X, Y, Text, FontName, FontSize);
    copy->Angle = Angle;
    copy->Z = Z;
    CopyCommonInto(*copy);
    return copy;
}

// The text is measured at zoom 1 on the drawing canvas, its box placed through the view, and the zoomed
// text spread over the box's width so that the drawn text fills exactly the box the label's geometry
// (bounds, hit test, selection outline) gives.
void TFigText2D::Draw(const TDrawContext &dc) const
{
    TCanvas &canvas = dc.Canvas;
    const TPlanView &view = dc.View;
    const TBrushStyle keptStyle = canvas.Brush.Style();
    const TFont keptFont = canvas.Font;

    FigTextImpl::SetLabelFont(canvas, FontName, -FontSize, Color);
    const TLabelBox box{double(canvas.TextWidth(Text)), double(canvas.TextHeight(QStringLiteral("0")))};
    canvas.Font.Height = DTrunc(-(long double)FontSize * view.Zoom);
    canvas.Brush.SetStyle(bsClear);

    const int32_t left = DRound(((long double)X + view.OffsetX - box.W / 2) * view.Zoom);
    const int32_t right = left + DRound((long double)box.W * view.Zoom);
    if (canvas.TextWidth(Text) > right - left)
        canvas.Font.Height += 1;

    const TCoords corners = BoxCorners(box);
    const TPoint tl = view.PlanToScreen(corners[0]);
    if (std::abs(int64_t(canvas.Font.Height)) <= 2) {
        // Too small to read: a line through the middle of the box stands for the text.
        const TCoord lm = FigTextImpl::Towards(TCoord{X, Y}, box.W / 2, Angle + 180);
        const TCoord rm = FigTextImpl::Towards(TCoord{X, Y}, box.W / 2, Angle);
        const TPen keptPen = canvas.Pen;
        const TPoint a = view.PlanToScreen(lm);
        const TPoint b = view.PlanToScreen(rm);
        canvas.Pen = TPen{0xC0C0C0, 1, psSolid, keptPen.Mode};
        canvas.MoveTo(a.X, a.Y);
        canvas.LineTo(b.X, b.Y);
        canvas.Pen = TPen{0x808080, 1, psDashDot, keptPen.Mode};
        canvas.MoveTo(a.X, a.Y);
        canvas.LineTo(b.X, b.Y);
        canvas.Pen = keptPen;
    } else {
        // Escapement in tenths of a degree, counter-clockwise on the screen.
        canvas.Font.Orientation = -DRound(RoundToDigits(1, Angle) * 10);
        // The characters are placed one by one, so the spare pixels are counted against the sum of
        // their own widths (a whole string may measure a pixel or two apart from it).
        std::vector<int32_t> widths;
        widths.reserve(size_t(Text.size()));
        int64_t natural = 0;
        for (const QChar ch : Text) {
            widths.push_back(canvas.TextWidth(QString(ch)));
            natural += widths.back();
        }
        const int64_t spare = int64_t(right - left) - natural;
        if ((spare >= -1 && spare <= 1) || Text.isEmpty()) {
            canvas.TextOut(tl.X, tl.Y, Text);
        } else {
            // The spare pixels go to the characters in turn: each takes the whole part of its running
            // share, the rest of the share carries on to the next (in whole numbers, so that the
            // advances add up to the box's width exactly).
            const int64_t count = int64_t(widths.size());
            std::vector<int32_t> advances(widths.size());
            for (int64_t i = 0; i < count; ++i)
                advances[size_t(i)] = widths[size_t(i)] + int32_t((i + 1) * spare / count - i * spare / count);
            canvas.TextOutSpaced(tl.X, tl.Y, Text, advances);
        }
    }

    if (DrawnSelected(Selected, dc.Flags)) {
        TPoints outline;
        for (const TCoord &corner : corners)
            outline.push_back(view.PlanToScreen(corner));
        outline.push_back(outline.front());
        canvas.Polyline(outline);
    }
    canvas.Brush.SetStyle(keptStyle);
    canvas.Font = keptFont;
}

void TFigText2D::Move(float dx, float dy)
{
    X += dx;
    Y += dy;
}

void TFigText2D::Rotate(float angle)
{
    if (angle == 0)
        return;
    Angle = NormalizeAngle(Angle + angle);
}

void TFigText2D::RotateAround(const TCoord &centre, float angle)
{
    if (angle == 0)
        return;
    const TCoord m{X, Y};
    const double d = DirectionAngle(centre, m);
    if (d > -360 && d < 360) {
        const TCoord moved = PolarPoint(centre.X, centre.Y, CoordDistance(centre, m), FigTextImpl::Radians(d + angle));
        X = moved.X;
        Y = moved.Y;
    }
    Angle = NormalizeAngle(angle + Angle);
}

void TFigText2D::Mirror(bool flipX, double axis)
{
    if (flipX)
        X = 2 * axis - X;
    else
        Y = 2 * axis - Y;
    Angle = 360 - Angle;
}

void TFigText2D::GetBounds(double &minX, double &minY, double &maxX, double &maxY) const
{
    const TLabelBox box = MeasureBox();
    if (Angle == 0 || Angle == 180) {
        minX = X - box.W / 2;
        minY = Y - box.H / 2;
        maxX = X + box.W / 2;
        maxY = Y + box.H / 2;
        return;
    }
    const TCoords corners = BoxCorners(box);
    minX = maxX = corners[0].X;
    minY = maxY = corners[0].Y;
    for (const TCoord &c : corners) {
        minX = std::min(minX, c.X);
        maxX = std::max(maxX, c.X);
        minY = std::min(minY, c.Y);
        maxY = std::max(maxY, c.Y);
    }
}

void TFigText2D::GetScreenRegion(const TPlanView *toScreen, TRegions &regions) const
{
    regions.clear();
    TPoints polygon;
    for (const TCoord &c : BoxCorners(MeasureBox()))
        polygon.push_back(toScreen ? toScreen->PlanToScreen(c) : TPoint{FigureWholeMm(c.X), FigureWholeMm(c.Y)});
    regions.push_back(std::move(polygon));
}

int32_t TFigText2D::MemorySize() const
{
    return TFigure::MemorySize() + int32_t(Text.size()) + int32_t(FontName.size());
}

// The text line carries the rest of its line whatever it holds ("|", ";", quotes); only a line break
// would end it early, so one never reaches the file. A font name is one field: its "|" is replaced.
QString TFigText2D::SaveToStream(int32_t indent, TPlanWriteState &) const
{
    const QChar bar = QLatin1Char('|');
    const QChar semi = QLatin1Char(';');
    QString fontName = LabelLineText(FontName);
    fontName.replace(bar, QLatin1Char('/'));
    return FigureIndent(indent) + QStringLiteral("TFigText2D||||") + FigureReal(X) + semi + FigureReal(Y) + semi +
           FigureReal(Z) + bar + FigureReal(Angle) + bar + fontName + bar + QString::number(FontSize) + bar +
           QString::number(Color) + FigureLineEnd + FigureIndent(indent + 2) + QStringLiteral("0=") +
           TrimmedAsRead(LabelLineText(Text)) + FigureLineEnd;
}

bool TFigText2D::SameAs(const TFigure &other) const
{
    if (!SameFigure(other))
        return false;
    const auto &o = static_cast<const TFigText2D &>(other);
    return Text == o.Text && FontName == o.FontName && FontSize == o.FontSize && Angle == o.Angle && X == o.X &&
           Y == o.Y && Z == o.Z;
}

QString LabelLineText(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            line += QLatin1Char(' ');
        } else if (ch == QLatin1Char('\n') || ch == QChar(0x2028) || ch == QChar(0x2029)) {
            line += QLatin1Char(' ');
        } else {
            line += ch;
        }
    }
    return line;
}

QString LabelFontName(const QString &fontName)
{
    // Asked at every measure and draw: the answer is kept per name.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return fontName.trimmed().isEmpty() ? QStringLiteral("Arial") : fontName;
    static QHash<QString, bool> installed;
    auto found = installed.constFind(fontName);
    if (found == installed.constEnd()) {
        const bool has = !fontName.trimmed().isEmpty() &&
                         (QFontDatabase::hasFamily(fontName) || QFontDatabase::hasFamily(SubstituteFontFamily(fontName)));
        found = installed.insert(fontName, has);
    }
    return *found ? fontName : QStringLiteral("Arial");
}
