/** @file ruler_widgets.cpp The rulers framing the plan view. */
#include "mainwindow/ui/ruler_widgets.h"

#include <QMouseEvent>
#include <QPainter>

#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "foundation/ui/window_texts.h"
#include "mainwindow/rulers.h"
#include "platform/painter_canvas.h"

// Paints the two rulers along the plan view and the corner label that names their unit. A ruler
// keeps only a reference to the view and two callbacks, and reads offset, zoom, length and mouse
// position afresh in each paint, so after a scroll or a mouse move a repaint is enough. The corner
// reads the unit from the settings only when ShowUnit runs, so a change of unit needs that call;
// its own click just emits a signal and changes no setting.
TRulerBox::TRulerBox(bool vertical, const TPlanView &view, std::function<int()> viewLength, std::function<int()> mouse,
                     QWidget *parent)
    : QWidget(parent), Vertical(vertical), View(view), ViewLength(std::move(viewLength)), Mouse(std::move(mouse))
{
    setObjectName(vertical ? QStringLiteral("PB_RulerLeft") : QStringLiteral("PB_RulerTop"));
    setAutoFillBackground(false);
    Marker = RulerMarkerPicture(vertical);
    if (vertical)
        setFixedWidth(Depth());
    else
        setFixedHeight(Depth());
}

int TRulerBox::Depth() const
{
    // Room for a label at the font's height and the ticks below it.
    return QFontMetrics(font()).height() + 10;
}

void TRulerBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    TPainterCanvas canvas(painter);
    canvas.Font.Name = QStringLiteral("Arial");
    const QColor text = palette().color(QPalette::WindowText);
    // TColor takes red in the lowest byte, unlike QRgb: red 255, green 128, blue 0 gives 255 + 128
    // * 256 = 33023.
    canvas.Font.Color = TColor(text.red() | (text.green() << 8) | (text.blue() << 16));
    canvas.Font.SetSize(std::max(1, font().pointSize() - 1));
    const int32_t offset = Vertical ? View.OffsetY : View.OffsetX;
    const TRulerMarks marks = RulerMarks(offset, View.Zoom, ViewLength(), CurrentRulerUnits());
    // The sizes go in as depth across the ticks, then length along the ruler, hence the swap of
    // width and height for the left one.
    DrawRuler(canvas, marks, Vertical, Vertical ? width() : height(), Vertical ? height() : width(), Mouse(), Marker);
}

QImage RulerMarkerPicture(bool vertical)
{
    QImage picture(9, 9, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so those outside the triangle must be cleared first.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::red);
    const QPoint down[] = {{0, 0}, {8, 0}, {4, 8}};
    const QPoint right[] = {{0, 0}, {8, 4}, {0, 8}};
    painter.drawPolygon(vertical ? right : down, 3);
    return picture;
}

TRulerCorner::TRulerCorner(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("P_Ruler_Corner"));
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    QPalette white = palette();
    // The Window colour shows only because autoFillBackground is on.
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setCursor(Qt::PointingHandCursor);
    ShowUnit();
}

// The hint names the unit as its radio button does, up to the first blank ("Millimetres (mm)" gives
// "Millimetres"), and says a click changes it.
void TRulerCorner::ShowUnit()
{
    setText(Settings.UnitsMm ? QStringLiteral("mm") : QStringLiteral("in"));
    QString name = Settings.UnitsMm ? QStringLiteral("Millimetres") : QStringLiteral("Inches");
    const std::optional<QString> choice = ShownComponentText(
        Settings.UnitsMm ? QStringLiteral("Form_Settings.RB_mm") : QStringLiteral("Form_Settings.RB_in"),
        QStringLiteral("Caption"));
    // An absent or empty caption leaves the English name standing; the ampersand marking the
    // shortcut letter would otherwise show in the hint.
    if (choice && !choice->isEmpty())
        name = QString(*choice).remove(QLatin1Char('&'));
    const int blank = name.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        name.truncate(blank);
    setToolTip(name + QLatin1Char(' ') + Translate(QStringLiteral("$ClickToChange")));
}

void TRulerCorner::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit Clicked();
    QLabel::mousePressEvent(event);
}
