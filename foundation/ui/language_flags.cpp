/** @file language_flags.cpp The language flags: stripes, crosses and a few emblems, simplified to what
 *  reads at 18 × 15 pixels. */
#include "foundation/ui/language_flags.h"

#include <cmath>
#include <initializer_list>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include "foundation/translation.h"

namespace LanguageFlagsImpl {

constexpr int W = LanguageFlagWidth;
constexpr int H = LanguageFlagHeight;

// Equal stripes from the top (horizontal) or from the left (vertical); the last stripe takes the rest.
void Stripes(QPainter &p, bool horizontal, std::initializer_list<QColor> colours)
{
    // Both borders of a stripe come from the same whole-number formula, so neighbours meet without
    // a gap or an overlap. Three upright stripes over 18 pixels are 6 wide each; four level ones
    // over 15 start at 0, 3, 7 and 11. An empty list paints nothing and never reaches the
    // division.
    const int n = int(colours.size());
    const int extent = horizontal ? H : W;
    int i = 0;
    for (const QColor &c : colours) {
        const int from = extent * i / n;
        const int to = extent * (i + 1) / n;
        if (horizontal)
            p.fillRect(0, from, W, to - from, c);
        else
            p.fillRect(from, 0, to - from, H, c);
        ++i;
    }
}

// A Nordic cross: the upright stands left of the middle.
void NordicCross(QPainter &p, const QColor &colour, int thickness)
{
    // The shift by thickness keeps crosses of different widths on one centre: 3 gives columns 5 to
    // 7 and rows 6 to 8, 5 gives columns 4 to 8 and rows 5 to 9. A thin cross over a wide one
    // therefore shows an even one-pixel edge.
    const int x = 5 - (thickness - 3) / 2;
    const int y = (H - thickness) / 2;
    p.fillRect(x, 0, thickness, H, colour);
    p.fillRect(0, y, W, thickness, colour);
}

// Smoothing is on for the ellipse only, so that lines drawn later stay sharp. The pen and the
// brush stay changed, and whoever draws an outline next must set its own.
void Disc(QPainter &p, const QColor &colour, const QPointF &centre, double radius)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre, radius, radius);
    p.setRenderHint(QPainter::Antialiasing, false);
}

void Star(QPainter &p, const QColor &colour, const QPointF &centre, double radius)
{
    QPolygonF star;
    // Ten corners, 36 degrees apart, alternate between the full radius and 0.4 of it. The start at
    // -90 degrees points up because y grows downwards: radius 3 around (4, 4) puts the first tip
    // at (4, 1).
    for (int k = 0; k < 10; ++k) {
        const double r = k % 2 ? radius * 0.4 : radius;
        const double a = -M_PI / 2 + k * M_PI / 5;
        star << QPointF(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(star);
    p.setRenderHint(QPainter::Antialiasing, false);
}

void UnionFlag(QPainter &p)
{
    const QColor blue(0x01, 0x21, 0x69), red(0xC8, 0x10, 0x2E);
    p.fillRect(0, 0, W, H, blue);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The layers must keep this order: white diagonals, thin red ones on them, then the upright
    // cross, which hides the diagonals where they meet in the middle.
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(0, 0, W, H);
    p.drawLine(0, H, W, 0);
    p.setPen(QPen(red, 1));
    p.drawLine(0, 0, W, H);
    p.drawLine(0, H, W, 0);
    p.setRenderHint(QPainter::Antialiasing, false);
    // An arm of 5 cannot be centred in 18 columns: it takes columns 7 to 11, with seven free on
    // the left and six on the right. The red arm of 3 leaves one white pixel on either side.
    p.fillRect(W / 2 - 2, 0, 5, H, Qt::white);
    p.fillRect(0, H / 2 - 2, W, 5, Qt::white);
    p.fillRect(W / 2 - 1, 0, 3, H, red);
    p.fillRect(0, H / 2 - 1, W, 3, red);
}

// Picks the drawing by language code, with case-sensitive comparisons. Within a branch later
// shapes cover earlier ones, so their order matters. An unlisted code paints nothing and returns
// false, which makes LanguageFlagImage return a null image.
bool DrawFlag(QPainter &p, const QString &code)
{
    const QColor red(0xD0, 0x10, 0x20), white(Qt::white), blue(0x00, 0x38, 0xA8), green(0x00, 0x8C, 0x45),
        yellow(0xFF, 0xCE, 0x00), black(Qt::black);
    if (code == QLatin1String("BG")) {
        Stripes(p, true, {white, QColor(0x00, 0x96, 0x6E), red});
    } else if (code == QLatin1String("EN")) {
        UnionFlag(p);
    } else if (code == QLatin1String("DE")) {
        Stripes(p, true, {black, QColor(0xDD, 0x00, 0x00), yellow});
    } else if (code == QLatin1String("FR")) {
        Stripes(p, false, {QColor(0x00, 0x23, 0x95), white, QColor(0xED, 0x29, 0x39)});
    } else if (code == QLatin1String("ES")) {
        // The middle colour is listed twice to get a broad stripe: the four parts are 3, 4, 4 and
        // 4 rows high, so it fills rows 3 to 10.
        Stripes(p, true, {QColor(0xAA, 0x15, 0x1B), QColor(0xF1, 0xBF, 0x00), QColor(0xF1, 0xBF, 0x00),
                          QColor(0xAA, 0x15, 0x1B)});
    } else if (code == QLatin1String("IT")) {
        Stripes(p, false, {QColor(0x00, 0x92, 0x46), white, QColor(0xCE, 0x2B, 0x37)});
    } else if (code == QLatin1String("RU")) {
        Stripes(p, true, {white, QColor(0x00, 0x39, 0xA6), QColor(0xD5, 0x2B, 0x1E)});
    } else if (code == QLatin1String("RO")) {
        Stripes(p, false, {QColor(0x00, 0x2B, 0x7F), yellow, QColor(0xCE, 0x11, 0x26)});
    } else if (code == QLatin1String("PL")) {
        Stripes(p, true, {white, QColor(0xDC, 0x14, 0x3C)});
    } else if (code == QLatin1String("CZ")) {
        Stripes(p, true, {white, QColor(0xD7, 0x14, 0x1A)});
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x11, 0x45, 0x7E));
        // The triangle stands on the whole left edge, with its tip at the centre, (9, 7.5).
        p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(W / 2.0, H / 2.0), QPointF(0, H)}));
        p.setRenderHint(QPainter::Antialiasing, false);
    } else if (code == QLatin1String("HU")) {
        Stripes(p, true, {QColor(0xCD, 0x2A, 0x3E), white, QColor(0x43, 0x6F, 0x4D)});
    } else if (code == QLatin1String("RS")) {
        Stripes(p, true, {QColor(0xC6, 0x36, 0x3C), QColor(0x0C, 0x40, 0x76), white});
    } else if (code == QLatin1String("TR")) {
        p.fillRect(0, 0, W, H, QColor(0xE3, 0x0A, 0x17));
        Disc(p, white, QPointF(7, 7.5), 4);
        // A smaller disc in the ground colour, one pixel further right, cuts the white disc to a
        // crescent open to the right. At mid-height white is left from x = 3 to 4.8. The star
        // overlaps this disc and so has to come after it.
        Disc(p, QColor(0xE3, 0x0A, 0x17), QPointF(8, 7.5), 3.2);
        Star(p, white, QPointF(11.5, 7.5), 2);
    } else if (code == QLatin1String("GR")) {
        const QColor gr(0x0D, 0x5E, 0xAF);
        // Fifteen rows do not divide by nine, so the borders fall at 0, 1, 3, 5, 6, 8, 10, 11, 13
        // and 15 and the stripes are one or two rows high. Even numbers get the blue, which makes
        // both the first and the last stripe blue.
        for (int i = 0; i < 9; ++i)
            p.fillRect(0, H * i / 9, W, H * (i + 1) / 9 - H * i / 9, i % 2 ? white : gr);
        // The square ends at row 8, exactly where the fifth stripe ends, so it cuts no stripe in
        // two. The white arms, 2 wide from 3, sit in its middle.
        p.fillRect(0, 0, 8, 8, gr);
        p.fillRect(3, 0, 2, 8, white);
        p.fillRect(0, 3, 8, 2, white);
    } else if (code == QLatin1String("SE")) {
        p.fillRect(0, 0, W, H, QColor(0x00, 0x6A, 0xA7));
        NordicCross(p, QColor(0xFE, 0xCC, 0x00), 3);
    } else if (code == QLatin1String("DK")) {
        p.fillRect(0, 0, W, H, QColor(0xC8, 0x10, 0x2E));
        NordicCross(p, white, 3);
    } else if (code == QLatin1String("NO")) {
        p.fillRect(0, 0, W, H, QColor(0xBA, 0x0C, 0x2F));
        NordicCross(p, white, 5);
        // Drawn second, this leaves one pixel of the white cross visible on each side.
        NordicCross(p, QColor(0x00, 0x20, 0x5B), 3);
    } else if (code == QLatin1String("FL")) {
        p.fillRect(0, 0, W, H, white);
        NordicCross(p, QColor(0x00, 0x2F, 0x6C), 3);
    } else if (code == QLatin1String("NL")) {
        Stripes(p, true, {QColor(0xAE, 0x1C, 0x28), white, QColor(0x21, 0x46, 0x8B)});
    } else if (code == QLatin1String("PT")) {
        p.fillRect(0, 0, 7, H, QColor(0x04, 0x6A, 0x38));
        p.fillRect(7, 0, W - 7, H, QColor(0xDA, 0x29, 0x1C));
        // The disc is centred on the seam between the two fields, at x = 7.
        Disc(p, yellow, QPointF(7, 7.5), 3);
    } else if (code == QLatin1String("SK")) {
        Stripes(p, true, {white, QColor(0x0B, 0x4E, 0xA2), QColor(0xEE, 0x1C, 0x25)});
        // The shield covers columns 4 to 8 and rows 3 to 9, so it meets the red stripe that starts
        // at row 10. The upright of the cross is in its middle column, 6, and the arm in row 5.
        p.fillRect(4, 3, 5, 7, QColor(0xEE, 0x1C, 0x25));
        p.fillRect(6, 4, 1, 5, white);
        p.fillRect(5, 5, 3, 1, white);
    } else if (code == QLatin1String("BR")) {
        p.fillRect(0, 0, W, H, QColor(0x00, 0x9C, 0x3B));
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(yellow);
        // The corners stay 1.5 pixels inside the edges, so the diamond keeps clear of the frame
        // drawn later.
        p.drawPolygon(QPolygonF({QPointF(W / 2.0, 1.5), QPointF(W - 1.5, H / 2.0), QPointF(W / 2.0, H - 1.5),
                                 QPointF(1.5, H / 2.0)}));
        p.setRenderHint(QPainter::Antialiasing, false);
        Disc(p, QColor(0x00, 0x27, 0x76), QPointF(W / 2.0, H / 2.0), 3.2);
    } else if (code == QLatin1String("HR")) {
        Stripes(p, true, {QColor(0xFF, 0x00, 0x00), white, QColor(0x17, 0x17, 0x96)});
        // Nine squares of 2 pixels fill columns 7 to 12 and rows 5 to 10. Red falls where row plus
        // column is even, so the corners and the centre are red.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                p.fillRect(7 + 2 * column, 5 + 2 * row, 2, 2, (row + column) % 2 ? white : QColor(0xFF, 0x00, 0x00));
    } else if (code == QLatin1String("CN")) {
        p.fillRect(0, 0, W, H, QColor(0xDE, 0x29, 0x10));
        Star(p, QColor(0xFF, 0xDE, 0x00), QPointF(4, 4), 3);
    } else if (code == QLatin1String("JP")) {
        p.fillRect(0, 0, W, H, white);
        Disc(p, QColor(0xBC, 0x00, 0x2D), QPointF(W / 2.0, H / 2.0), 4);
    } else if (code == QLatin1String("KR")) {
        p.fillRect(0, 0, W, H, white);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        const QRectF circle(W / 2.0 - 4, H / 2.0 - 4, 8, 8);
        p.setBrush(QColor(0xCD, 0x2E, 0x3A));
        // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock, so
        // this call fills the upper half and the next one the lower half.
        p.drawPie(circle, 0, 180 * 16);
        p.setBrush(QColor(0x00, 0x47, 0xA0));
        p.drawPie(circle, 180 * 16, 180 * 16);
        p.setRenderHint(QPainter::Antialiasing, false);
        // The blocks start one pixel in from the edges (W - 4 = 14 covers columns 14 to 16), which
        // leaves the outermost pixels to the frame.
        for (const QPoint corner : {QPoint(1, 1), QPoint(W - 4, 1), QPoint(1, H - 4), QPoint(W - 4, H - 4)})
            p.fillRect(corner.x(), corner.y(), 3, 3, black);
    } else if (code == QLatin1String("CT")) {
        // Even numbers are yellow: five yellow stripes with four red ones between them.
        for (int i = 0; i < 9; ++i)
            p.fillRect(0, H * i / 9, W, H * (i + 1) / 9 - H * i / 9, i % 2 ? QColor(0xDA, 0x12, 0x1A) : yellow);
    } else if (code == QLatin1String("SI")) {
        Stripes(p, true, {white, QColor(0x00, 0x5D, 0xA4), QColor(0xED, 0x1C, 0x24)});
        // The shield on the upper hoist side, red edged with the blue of the flag.
        p.fillRect(3, 2, 5, 6, QColor(0xED, 0x1C, 0x24));
        // Each layer lies one pixel inside the one before: red in columns 3 to 7, blue in 4 to 6,
        // white in column 5.
        p.fillRect(4, 3, 3, 4, QColor(0x00, 0x5D, 0xA4));
        p.fillRect(5, 4, 1, 2, white);
    } else {
        return false;
    }
    return true;
}

} // namespace LanguageFlagsImpl

QImage LanguageFlagImage(int32_t index)
{
    if (index < 1 || index >= int32_t(LanguageCodes.size()))
        return {};
    QImage image(LanguageFlagWidth, LanguageFlagHeight, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled before anything is drawn or blended on
    // it.
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is returned. On the early return it is also
        // destroyed before the image, as Qt requires of a painter and its device.
        QPainter p(&image);
        if (!LanguageFlagsImpl::DrawFlag(p, LanguageCodeOf(index)))
            return {};
        // A thin grey frame keeps white flags apart from a white menu.
        p.setPen(QColor(0x80, 0x80, 0x80));
        // The flag shapes may leave a brush set, and drawRect would fill the whole flag with it.
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel beyond the given size, hence the - 1: it runs
        // along columns 0 and 17 and rows 0 and 14.
        p.drawRect(0, 0, LanguageFlagWidth - 1, LanguageFlagHeight - 1);
    }
    return image;
}

QIcon LanguageFlagIcon(int32_t index)
{
    const QImage image = LanguageFlagImage(index);
    // QPixmap needs a running GUI application, so this function does too.
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}
