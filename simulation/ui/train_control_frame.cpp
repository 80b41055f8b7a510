/*
 * Builds and runs an on-screen train controller: power button, run clock, direction buttons, a
 * display of speed and power as bars or as a dial, a throttle knob and a scrolling list of
 * locomotive buttons. The constructor creates the controls before it lays them out, since the
 * layout works through their pointers. The knob's position KnobTop, in design pixels, is the
 * throttle itself: dragging and the wheel change it, ShowPower displays the percentage and
 * ThrottleMoved is emitted. ShowSpeed stores the speed values, which later layouts and the dial's
 * paint callback read again.
 */
#include "simulation/ui/train_control_frame.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include <QButtonGroup>
#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QWheelEvent>

#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/ui/system_windows.h"
#include "icons/icon_images.h"
#include "icons/train_icons.h"
#include "platform/canvas.h"
#include "platform/font_substitution.h"
#include "platform/painter_canvas.h"

namespace TrainControlFrameImpl {

// Design sizes, pixels at 96 per inch.
constexpr int32_t FrameWidth = 129;
constexpr int32_t TopHeight = 21;
constexpr int32_t DesignPwrTmrHeight = 60;
constexpr int32_t ControlHeight = 329;
// The slot's place and length also fix the knob's travel, see SlotBottom and PercentStep; changing
// them moves the throttle's end points, while the marks in P_ControlResize are separate numbers.
constexpr int32_t SlotTop = 12;
constexpr int32_t SlotHeight = 102;
constexpr int32_t SpeedReadoutTop = 12;

// SetFonts compares with this name to tell the frame's own mix of fonts from one font chosen for
// the whole frame.
const QString FrameFontName = QStringLiteral("MS Sans Serif");
constexpr int32_t FrameFontHeight = 11;

const QColor Lime(0, 255, 0);
const QColor Yellow(255, 255, 0);
const QColor Aqua(0, 255, 255);
const QColor Grey(128, 128, 128);
const QColor KnobOn(0xD8, 0xD8, 0xD8);

// One step of the dial's arcs, radians.
constexpr float ArcStep = 0.05f;

void SetColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    // The change is made on a copy of the widget's palette, so colours set earlier for other roles
    // are kept.
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

void SetBackground(QWidget *widget, const QColor &colour)
{
    // A plain child widget does not paint its Window colour by itself; without the automatic fill
    // the colour would have no effect.
    widget->setAutoFillBackground(true);
    SetColour(widget, QPalette::Window, colour);
}

// A font the program asks for by name, at a design pixel height already scaled.
QFont NamedFont(const QString &name, int32_t pixelHeight, bool bold)
{
    QFont font(SubstituteFontFamily(name));
    // Qt refuses a pixel size of zero or less, so the size is held at 1 or more.
    font.setPixelSize(std::max(1, pixelHeight));
    font.setBold(bold);
    return font;
}

void SetFamily(QWidget *widget, const QString &name)
{
    // Starting from the widget's present font keeps its size and weight; only the family changes.
    QFont font = widget->font();
    font.setFamily(SubstituteFontFamily(name));
    widget->setFont(font);
}

// The dial's paint box: it draws through the canvas from the frame's values and fills nothing else, so
// the display's black and the readouts under it show through.
class TDialBox : public QWidget {
public:
    // The box keeps a function and no values: it is called at each paint, so a plain update() is
    // enough to show new values.
    TDialBox(QWidget *parent, std::function<TDialValues()> values) : QWidget(parent), Values(std::move(values))
    {
        setObjectName(QStringLiteral("PaintBox"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        TPainterCanvas canvas(painter);
        PaintTrainControlDial(canvas, width(), height(), Values());
    }

private:
    std::function<TDialValues()> Values;
};

// The point of the dial at angle a (radians, the quarter turn added here) and radius r.
TPoint DialPoint(float a, float r, int32_t cx, int32_t cy)
{
    // Screen y grows downwards, so with the quarter turn angle 0 points straight down and growing
    // angles run clockwise: π/2 is left, π is up.
    const float angle = a + float(std::numbers::pi / 2);
    return {DRound(r * std::cos(static_cast<long double>(angle)) + cx),
            DRound(r * std::sin(static_cast<long double>(angle)) + cy)};
}

// An arc at radius r from a0 to a1 in steps of ArcStep, closed by a line to the point of a1.
void DialArc(TCanvas &canvas, float a0, float a1, float r, int32_t cx, int32_t cy)
{
    bool first = true;
    // The steps seldom end exactly on a1, so the loop stops before it and the line after the loop
    // closes the rest.
    for (float a = a0; a < a1; a += ArcStep) {
        const TPoint p = DialPoint(a, r, cx, cy);
        if (first)
            canvas.MoveTo(p.X, p.Y);
        else
            canvas.LineTo(p.X, p.Y);
        first = false;
    }
    const TPoint end = DialPoint(a1, r, cx, cy);
    // When a1 is not above a0 the loop draws nothing; the pen is then moved to the end point, so
    // that the last line does not start from wherever the pen was left.
    if (first)
        canvas.MoveTo(end.X, end.Y);
    canvas.LineTo(end.X, end.Y);
}

void DialTick(TCanvas &canvas, float a, float r, int32_t cx, int32_t cy)
{
    const TPoint outer = DialPoint(a, r, cx, cy);
    // The tick runs 5 pixels inwards from the arc.
    const TPoint inner = DialPoint(a, r - 5, cx, cy);
    canvas.MoveTo(outer.X, outer.Y);
    canvas.LineTo(inner.X, inner.Y);
}

QToolButton *SpeedButton(const QString &name, const QString &caption, QWidget *parent, int32_t fontHeight)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    // A click on the button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(NamedFont(QStringLiteral("Arial"), fontHeight, false));
    return button;
}

QLabel *Label(const QString &name, const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    // Plain text keeps a caption that happens to contain markup characters from being read as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QFrame *Bar(const QString &name, const QColor &colour, QWidget *parent)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(name);
    bar->setFrameShape(QFrame::NoFrame);
    // A new child widget does not start at size zero, and P_ControlResize keeps the width of the
    // value bars, so without this they would show a value before there is one.
    bar->resize(0, 0);
    SetBackground(bar, colour);
    return bar;
}

QFrame *MarkLine(const QString &name, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A locomotive button whose name does not fit on one line beside the glyph shows it on two, broken at the
// space that keeps the longer line shortest, where the button is high enough; a line still too long is cut
// (the tooltip holds the whole name). The button's text stays the whole name.
class TLocoButton final : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // The room for the text is what the frame and the glyph leave: with a frame of 2 and a
        // glyph 16 wide, a button 129 wide has 129 − 4 − 20 = 105 pixels.
        const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
        // The label's room beside the glyph, as the style lays a text beside an icon out.
        const int room = width() - 2 * frame - (option.icon.isNull() ? 0 : option.iconSize.width() + 4);
        option.text = LocoButtonLines(option.text, option.fontMetrics, room, height() - 2 * frame);
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
    }
};

} // namespace TrainControlFrameImpl

QString LocoButtonLines(const QString &name, const QFontMetrics &metrics, int room, int height)
{
    // The name is returned unchanged when it fits on one line, and also when two lines would not
    // fit into the height.
    if (metrics.horizontalAdvance(name) <= room || 2 * metrics.lineSpacing() > height)
        return name;
    qsizetype best = -1;
    int bestWidth = 0;
    // Each space is tried as the break. With letters of equal width "Big Red Engine" gives 10 for
    // the first space (Red Engine) and 7 for the second (Big Red), so it breaks before Engine.
    for (qsizetype at = name.indexOf(QLatin1Char(' ')); at > 0; at = name.indexOf(QLatin1Char(' '), at + 1)) {
        const int longer = std::max(metrics.horizontalAdvance(name.left(at)), metrics.horizontalAdvance(name.mid(at + 1)));
        // The strict comparison keeps the first of two equally good breaks.
        if (best < 0 || longer < bestWidth) {
            best = at;
            bestWidth = longer;
        }
    }
    // A name without a usable space cannot be broken and stays on one line.
    if (best < 0)
        return name;
    // The space at the break is dropped, and each line is shortened on its own; a line that fits
    // comes back as it is.
    return metrics.elidedText(name.left(best), Qt::ElideRight, room) + QLatin1Char('\n') +
           metrics.elidedText(name.mid(best + 1), Qt::ElideRight, room);
}

void PaintTrainControlDial(TCanvas &canvas, int32_t width, int32_t height, const TDialValues &values)
{
    using namespace TrainControlFrameImpl;
    const TColor c = values.PowerOn ? clLime : clGray;
    canvas.Pen.Color = c;
    canvas.Pen.Width = 1;
    const int32_t cx = DRound(width / 2.0L) - 1;
    const int32_t cy = DRound(height / 2.0L);
    // The radius follows from the height alone, so the box has to be at least about as wide as it
    // is high for the arc to fit.
    const float r = float(cy - 2);
    // The scale runs clockwise from 60 degrees (lower left) over the top to 300 degrees (lower
    // right). One percent, the step below, is therefore 2.4 degrees.
    const float a0 = float(std::numbers::pi / 3);
    const float a1 = float(5 * std::numbers::pi / 3);
    const float step = (a1 - a0) / 100;

    DialArc(canvas, a0, a1, r, cx, cy);
    // There is a tick at every tenth percent. Adding up floats may end just before or just after
    // a1, so the last tick is drawn separately.
    for (float a = a0; a < a1; a += 10 * step)
        DialTick(canvas, a, r, cx, cy);
    DialTick(canvas, a1, r, cx, cy);

    canvas.Pen.Color = clYellow;
    canvas.Pen.Width = 3;
    // At 50 percent the yellow arc runs from 60 to 180 degrees, that is to the top of the dial. At
    // zero it is left out, since DialArc would still draw its closing line.
    if (values.Power > 0)
        DialArc(canvas, a0, a0 + float(values.Power) * step, r, cx, cy);

    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 3;
    float needle = a0;
    // A maximum of zero would divide by zero, so the needle then rests at the start. A speed of 30
    // with a maximum of 120 is 25 percent, which puts it at 60 + 60 = 120 degrees.
    if (values.MaxSpeed > 0 && values.Speed > 0)
        needle += values.Speed * (100 / values.MaxSpeed) * step;
    const float pi = float(std::numbers::pi);
    // The needle is a narrow kite: the tip 7 pixels inside the arc and so clear of the 5-pixel
    // ticks, two corners 3 pixels beside the centre and a tail 6 pixels behind it.
    const TPoint tip = DialPoint(needle, r - 7, cx, cy);
    const TPoint side1 = DialPoint(needle + pi / 2, 3, cx, cy);
    const TPoint tail = DialPoint(needle + pi, 6, cx, cy);
    const TPoint side2 = DialPoint(needle + 3 * pi / 2, 3, cx, cy);
    // The thick black line goes under the needle and leaves a dark edge that sets it off from the
    // arc; drawn after the polygon it would cover the needle's own outline.
    canvas.Polyline({side1, tip, side2});
    canvas.Pen.Color = c;
    canvas.Pen.Width = 1;
    canvas.Brush.SetColor(c);
    canvas.Polygon({tip, side1, tail, side2});

    // The hub is a black cross of five pixels, and with the power on four silver pixels fill its
    // corners.
    for (const TPoint d : {TPoint{0, 0}, TPoint{1, 0}, TPoint{-1, 0}, TPoint{0, 1}, TPoint{0, -1}})
        canvas.SetPixel(cx + d.X, cy + d.Y, clBlack);
    if (values.PowerOn)
        for (const TPoint d : {TPoint{1, 1}, TPoint{-1, 1}, TPoint{1, -1}, TPoint{-1, -1}})
            canvas.SetPixel(cx + d.X, cy + d.Y, clSilver);
    // The brush is not left in the dial's colour for what is drawn on the same canvas afterwards.
    canvas.Brush.SetColor(clBlack);
}

TFramePicture::TFramePicture(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
}

void TFramePicture::SetPicture(const QPixmap &picture)
{
    Picture = picture;
    update();
}

void TFramePicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The picture is drawn unscaled from the top left corner, so it has to be rendered at the
    // widget's size beforehand.
    painter.drawPixmap(0, 0, Picture);
}

TF_TrainCtrl::TF_TrainCtrl(const QString &name, bool withCrashedGlyph, QWidget *parent, int pixelsPerInch)
    : QWidget(parent), Ppi(pixelsPerInch > 0 ? pixelsPerInch : GetScreenDpi())
{
    using namespace TrainControlFrameImpl;
    setObjectName(name);
    setProperty("kavroOwner", true); // the frame owns its controls' names for the translation
    setFont(NamedFont(FrameFontName, Scaled(FrameFontHeight), false));
    // The panel height is kept in screen pixels, but KnobTop in design pixels; PlaceKnob does the
    // scaling. The knob starts at its lowest place, throttle 0.
    PwrTmrHeight = Scaled(DesignPwrTmrHeight);
    KnobTop = SlotBottom();

    const int glyph = Scaled(16);
    // The glyphs are stored in enum order, and the crashed one is rendered only when asked for.
    const int last = withCrashedGlyph ? LocoGlyphCrashed : LocoGlyphRunning;
    for (int i = LocoGlyphIdle; i <= last; ++i)
        ImgList1.push_back(QPixmap::fromImage(
            RenderIconImage(LocoButtonIcon(TLocoGlyph(i)), glyph, glyph, float(glyph))));

    BuildControls();
    setMinimumWidth(Scaled(FrameWidth));
    // At 96 pixels per inch the height is 21 + 60 + 329 + 120 = 530, the last 120 being for the
    // locomotive list. A widget not yet shown gets its resize event later, so LayOut is called
    // directly as well.
    resize(Scaled(FrameWidth), Scaled(TopHeight + DesignPwrTmrHeight + ControlHeight + 120));
    LayOut();
}

void TF_TrainCtrl::BuildControls()
{
    using namespace TrainControlFrameImpl;
    const int32_t buttonFont = Scaled(11);
    const int32_t smallFont = Scaled(9);
    const QFont readoutFont = NamedFont(FrameFontName, Scaled(FrameFontHeight), true);

    // Controls created later lie above their siblings. The value bars therefore follow their grey
    // bases and the lit symbols follow the unlit ones, and this order has to be kept.
    P_Top = Label(QStringLiteral("P_Top"), QStringLiteral("Train controller"), this);
    P_Top->setAlignment(Qt::AlignCenter);
    P_Top->setFont(NamedFont(FrameFontName, Scaled(FrameFontHeight), true));
    Bevel7 = MarkLine(QStringLiteral("Bevel7"), P_Top);

    P_PwrTmr = new QWidget(this);
    P_PwrTmr->setObjectName(QStringLiteral("P_PwrTmr"));
    SB_Power = SpeedButton(QStringLiteral("SB_Power"), QStringLiteral("Power"), P_PwrTmr, buttonFont);
    SB_Power->setCheckable(true);
    // The handler is looked up at the click, so it can be set at any time. It replaces
    // SB_PowerClick entirely: with a handler set, nothing here calls ShowPowerState.
    connect(SB_Power, &QToolButton::clicked, this, [this] {
        if (PowerClickHandler)
            PowerClickHandler();
        else
            SB_PowerClick();
    });
    P_Timer_dntr_ = Label(QStringLiteral("P_Timer_dntr_"), QStringLiteral("0:00:00"), P_PwrTmr);
    P_Timer_dntr_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    P_Timer_dntr_->setAlignment(Qt::AlignCenter);
    P_Timer_dntr_->setFont(NamedFont(QStringLiteral("Arial"), Scaled(16), true));
    SetBackground(P_Timer_dntr_, Qt::black);
    SetColour(P_Timer_dntr_, QPalette::WindowText, Qt::white);
    P_Timer_dntr_->installEventFilter(this);

    P_Control = new QWidget(this);
    P_Control->setObjectName(QStringLiteral("P_Control"));
    SB_Fwd = SpeedButton(QStringLiteral("SB_Fwd"), QStringLiteral("Forward"), P_Control, buttonFont);
    SB_Fwd->setProperty("Tag", 1);
    SB_Bck = SpeedButton(QStringLiteral("SB_Bck"), QStringLiteral("Back"), P_Control, buttonFont);
    SB_Bck->setProperty("Tag", -1);
    for (QToolButton *button : {SB_Fwd, SB_Bck}) {
        button->setCheckable(true);
        button->setEnabled(false);
    }
    DirectionGroup = new QButtonGroup(this);
    // Not exclusive at first, so that both direction buttons can be up; ShowPowerState makes the
    // group exclusive while the power is on.
    DirectionGroup->setExclusive(false);
    DirectionGroup->addButton(SB_Fwd);
    DirectionGroup->addButton(SB_Bck);

    P_Display = new QFrame(P_Control);
    P_Display->setObjectName(QStringLiteral("P_Display"));
    P_Display->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    SetBackground(P_Display, Qt::black);
    P_Display->installEventFilter(this);
    L_Speed = Label(QStringLiteral("L_Speed"), QStringLiteral("Speed"), P_Display);
    L_Speed_dntr_ = Label(QStringLiteral("L_Speed_dntr_"), QStringLiteral("Speed"), P_Display);
    Sh_SpeedBase = Bar(QStringLiteral("Sh_SpeedBase"), Grey, P_Display);
    Sh_Speed = Bar(QStringLiteral("Sh_Speed"), Lime, P_Display);
    L_Power = Label(QStringLiteral("L_Power"), QStringLiteral("Traction"), P_Display);
    L_Power_dntr_ = Label(QStringLiteral("L_Power_dntr_"), QStringLiteral("Power"), P_Display);
    Sh_PowerBase = Bar(QStringLiteral("Sh_PowerBase"), Grey, P_Display);
    Sh_Power = Bar(QStringLiteral("Sh_Power"), Yellow, P_Display);
    L_Trainset = Label(QStringLiteral("L_Trainset"), QStringLiteral("Train"), P_Display);
    Img_Locos_Off = new TFramePicture(QStringLiteral("Img_Locos_Off"), P_Display);
    Img_Locos_On = new TFramePicture(QStringLiteral("Img_Locos_On"), P_Display);
    L_Locos_dntr_ = Label(QStringLiteral("L_Locos_dntr_"), QStringLiteral("00"), P_Display);
    Img_Cars_Off = new TFramePicture(QStringLiteral("Img_Cars_Off"), P_Display);
    Img_Cars_On = new TFramePicture(QStringLiteral("Img_Cars_On"), P_Display);
    L_Cars_dntr_ = Label(QStringLiteral("L_Cars_dntr_"), QStringLiteral("00"), P_Display);
    for (QLabel *caption : {L_Speed, L_Power, L_Trainset}) {
        caption->setFont(NamedFont(QStringLiteral("Small Fonts"), smallFont, false));
        SetColour(caption, QPalette::WindowText, Grey);
    }
    for (QLabel *readout : {L_Speed_dntr_, L_Power_dntr_})
        readout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    SetColour(L_Speed_dntr_, QPalette::WindowText, Lime);
    SetColour(L_Power_dntr_, QPalette::WindowText, Yellow);
    for (QLabel *readout : {L_Speed_dntr_, L_Power_dntr_, L_Locos_dntr_, L_Cars_dntr_})
        readout->setFont(readoutFont);
    for (QLabel *count : {L_Locos_dntr_, L_Cars_dntr_})
        SetColour(count, QPalette::WindowText, Aqua);

    const int32_t symbolWidth = Scaled(18), symbolHeight = Scaled(14);
    auto symbol = [&](const TIconShapeSet &icon) {
        return QPixmap::fromImage(RenderIconImage(icon, symbolWidth, symbolHeight, float(symbolWidth)));
    };
    Img_Locos_Off->SetPicture(symbol(LocoSymbolIcon(false)));
    Img_Locos_On->SetPicture(symbol(LocoSymbolIcon(true)));
    Img_Cars_Off->SetPicture(symbol(CarSymbolIcon(false)));
    Img_Cars_On->SetPicture(symbol(CarSymbolIcon(true)));
    Img_Locos_On->hide(); // lit only while the power is on
    Img_Cars_On->hide();

    // The callback reads the frame's fields at paint time, so methods that change them only have
    // to call PaintBox->update().
    PaintBox = new TDialBox(P_Display, [this] {
        return TDialValues{Speed, MaxSpeed, Power, PowerDown()};
    });
    PaintBox->hide();

    P_SliderCtrl = new QWidget(P_Control);
    P_SliderCtrl->setObjectName(QStringLiteral("P_SliderCtrl"));
    P_Slot = new QFrame(P_SliderCtrl);
    P_Slot->setObjectName(QStringLiteral("P_Slot"));
    P_Slot->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    SetBackground(P_Slot, Grey);
    QFrame **marks[] = {&Bevel1, &Bevel2, &Bevel3, &Bevel4, &Bevel5, &Bevel6};
    for (int i = 0; i < 6; ++i)
        *marks[i] = MarkLine(QStringLiteral("Bevel%1").arg(i + 1), P_SliderCtrl);
    P_Slider = new QFrame(P_SliderCtrl);
    P_Slider->setObjectName(QStringLiteral("P_Slider"));
    P_Slider->setFrameStyle(QFrame::Panel | QFrame::Raised);
    P_Slider->setLineWidth(2);
    SetBackground(P_Slider, palette().color(QPalette::Button));
    auto *grip = new QFrame(P_Slider);
    grip->setFrameShape(QFrame::HLine);
    grip->setFrameShadow(QFrame::Sunken);
    // The grip line lets the mouse through; otherwise presses on it would go to the line and not
    // to the knob whose events the filter handles.
    grip->setAttribute(Qt::WA_TransparentForMouseEvents);
    grip->setGeometry(Scaled(4), Scaled(7), Scaled(37), 3);
    P_Slider->installEventFilter(this);

    SB_Stop = SpeedButton(QStringLiteral("SB_Stop"), QStringLiteral("Stop"), P_Control, buttonFont);
    SB_Stop->setEnabled(false);

    LocoScroller = new QScrollArea(this);
    LocoScroller->setObjectName(QStringLiteral("LocoScroller"));
    LocoScroller->setFrameShape(QFrame::NoFrame);
    LocoScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LocoScroller->verticalScrollBar()->setSingleStep(20);
    // Created without a parent because setWidget hands it over to the scroll area, which then owns
    // it.
    Panel_Loco_Buttons = new QWidget;
    Panel_Loco_Buttons->setObjectName(QStringLiteral("Panel_Loco_Buttons"));
    LocoScroller->setWidget(Panel_Loco_Buttons);
}

int32_t TF_TrainCtrl::Scaled(int32_t design) const
{
    // Computed in long double and rounded once: at 120 pixels per inch a design size of 60 gives
    // 75.
    return DRound(design * static_cast<long double>(Ppi) / 96.0L);
}

int32_t TF_TrainCtrl::ToDesign(int32_t pixels) const
{
    // The reverse of Scaled, up to rounding: 75 pixels at 120 per inch give 60 again.
    return DRound(pixels * 96.0L / Ppi);
}

int32_t TF_TrainCtrl::SlotBottom() const
{
    // This is the knob's top at throttle 0: 12 + 102 − 10 = 104 design pixels. The knob is 17
    // high, so its middle then lies at 112.5, beside the lowest mark.
    return TrainControlFrameImpl::SlotTop + TrainControlFrameImpl::SlotHeight - 10;
}

float TF_TrainCtrl::PercentStep() const
{
    // (102 − 2) / 100 = 1, so one percent of throttle is one design pixel of knob travel.
    return float(TrainControlFrameImpl::SlotHeight - 2) / 100;
}

void TF_TrainCtrl::LayOut()
{
    using namespace TrainControlFrameImpl;
    const int32_t w = width();
    const int32_t inner = w - Scaled(8);
    int32_t y = 0;
    P_Top->setGeometry(0, y, w, Scaled(TopHeight));
    Bevel7->setGeometry(0, Scaled(TopHeight) - 2, w, 2);
    y += P_Top->height();
    P_PwrTmr->setGeometry(0, y, w, PwrTmrHeight);
    SB_Power->setGeometry(Scaled(4), Scaled(4), inner, Scaled(25));
    P_Timer_dntr_->setGeometry(Scaled(4), Scaled(32), inner, Scaled(25));
    y += PwrTmrHeight;
    P_Control->setGeometry(0, y, w, Scaled(ControlHeight));
    y += P_Control->height();
    // The locomotive list takes the height left under the fixed panels; in a frame too low for
    // them it gets 0 and no negative height.
    LocoScroller->setGeometry(0, y, w, std::max(0, height() - y));
    P_ControlResize();
}

void TF_TrainCtrl::P_ControlResize()
{
    using namespace TrainControlFrameImpl;
    const int32_t w = P_Control->width();
    const int32_t inner = w - Scaled(8);
    SB_Fwd->setGeometry(Scaled(4), 0, inner, Scaled(25));
    SB_Bck->setGeometry(Scaled(4), Scaled(24), inner, Scaled(25));
    P_Display->setGeometry(Scaled(4), Scaled(52), inner, Scaled(93));
    SB_Stop->setGeometry(Scaled(4), Scaled(272), inner, Scaled(52));

    // The display's insides at their design places; the readouts are centred over the display's width.
    L_Speed->setGeometry(Scaled(2), Scaled(1), Scaled(60), Scaled(11));
    // In bar mode the readout returns to the place saved by SetDialMode. DisplayTag is 0 as long
    // as that was never called, and the design place is used instead.
    const int32_t speedTop = DialMode ? DRound(P_Display->height() / 3.75L)
                                      : (DisplayTag ? DisplayTag : Scaled(SpeedReadoutTop));
    L_Speed_dntr_->setGeometry(0, speedTop, inner, Scaled(16));
    Sh_SpeedBase->setGeometry(Scaled(3), Scaled(28), Scaled(116), Scaled(4));
    // The value bars keep their width here; it is reckoned anew further down, after the grey bases
    // have their new size.
    Sh_Speed->setGeometry(Scaled(3), Scaled(28), Sh_Speed->width(), Scaled(4));
    L_Power->setGeometry(Scaled(2), Scaled(32), Scaled(60), Scaled(11));
    L_Power_dntr_->setGeometry(0, Scaled(43), inner, Scaled(16));
    Sh_PowerBase->setGeometry(Scaled(3), Scaled(59), Scaled(116), Scaled(4));
    Sh_Power->setGeometry(Scaled(3), Scaled(59), Sh_Power->width(), Scaled(4));
    L_Trainset->setGeometry(Scaled(2), Scaled(63), Scaled(60), Scaled(11));
    Img_Locos_Off->setGeometry(Scaled(3), Scaled(76), Scaled(18), Scaled(14));
    Img_Locos_On->setGeometry(Scaled(3), Scaled(76), Scaled(18), Scaled(14));
    L_Locos_dntr_->setGeometry(Scaled(25), Scaled(77), Scaled(20), Scaled(13));
    // The dial covers the inside of the display without its sunken frame.
    PaintBox->setGeometry(P_Display->contentsRect());

    P_SliderCtrl->setGeometry(DRound((w - Scaled(65)) / 2.0L), Scaled(146), Scaled(65), Scaled(125));
    P_Slot->setGeometry(Scaled(30), Scaled(SlotTop), Scaled(5), Scaled(SlotHeight));
    // These are the heights for 100, 50 and 0 percent. The knob's top is then 4, 54 or 104, which
    // puts its middle at 12.5, 62.5 or 112.5.
    const int32_t marks[] = {12, 62, 112};
    QFrame *left[] = {Bevel1, Bevel2, Bevel3};
    QFrame *right[] = {Bevel4, Bevel5, Bevel6};
    for (int i = 0; i < 3; ++i) {
        left[i]->setGeometry(Scaled(14), Scaled(marks[i]) - 1, Scaled(12), 2);
        right[i]->setGeometry(Scaled(39), Scaled(marks[i]) - 1, Scaled(12), 2);
    }
    PlaceKnob();

    // The stored values give the bars their lengths after a resize: speed 60 of 120 on a base 116
    // wide gives 58.
    if (MaxSpeed > 0)
        SetBarWidth(Sh_Speed, DRound(Sh_SpeedBase->width() / static_cast<long double>(MaxSpeed) * Speed));
    if (Power > 0)
        SetBarWidth(Sh_Power, DRound(Power * static_cast<long double>(Sh_PowerBase->width()) / 100));

    const int32_t carsLeft = DRound(w / 2.0L - Img_Cars_On->width() / 4.0L);
    Img_Cars_On->setGeometry(carsLeft, Scaled(76), Scaled(18), Scaled(14));
    Img_Cars_Off->setGeometry(carsLeft, Scaled(76), Scaled(18), Scaled(14));
    L_Cars_dntr_->setGeometry(carsLeft + Img_Cars_On->width() + Scaled(4), Scaled(77), Scaled(20), Scaled(13));

    // This comes last because it needs the new width of the panel and the new height of the
    // scroller.
    FitLocoButtons();
}

void TF_TrainCtrl::PlaceKnob()
{
    // The place is always scaled from the design value KnobTop and never read back, so repeated
    // layouts do not shift the throttle.
    P_Slider->setGeometry(Scaled(10), Scaled(KnobTop), Scaled(45), Scaled(17));
}

void TF_TrainCtrl::SetBarWidth(QFrame *bar, int32_t width)
{
    bar->resize(std::max(0, width), bar->height());
}

int32_t TF_TrainCtrl::GetThrottle() const
{
    // There is no separate throttle field; the percentage comes from the knob. A KnobTop of 54
    // gives (104 − 54) / 1 = 50.
    return DRound((SlotBottom() - KnobTop) / static_cast<long double>(PercentStep()));
}

void TF_TrainCtrl::SetThrottle(int32_t value)
{
    // Values outside the range are cut to its ends, so callers may add a step without checking. A
    // value of 25 puts KnobTop at 104 − 25 = 79.
    value = std::clamp(value, 0, 100);
    KnobTop = SlotBottom() - DRound(value * static_cast<long double>(PercentStep()));
    PlaceKnob();
    ShowPower(value);
    // The flag records the change, but ThrottleMoved is not emitted here; the wheel handler does
    // that itself after the call.
    ThrottleChanged = true;
}

void TF_TrainCtrl::ShowPower(int32_t value)
{
    L_Power_dntr_->setText(QString::number(value) + QStringLiteral(" %"));
    // Only the display changes here, not the knob: 50 percent of a base 116 wide gives a bar of
    // 58.
    SetBarWidth(Sh_Power, DRound(value * static_cast<long double>(Sh_PowerBase->width()) / 100));
    Power = value;
    PaintBox->update();
}

void TF_TrainCtrl::ShowSpeed(float speed, float maxSpeed, float scale)
{
    QString pattern;
    long double value = 0;
    if (Settings.ShowSpeedInRealScale) {
        // Speed in mm/s times the scale is the full-size speed; the factors turn it into km/h. A
        // model speed of 100 at scale 87 is 8.7 m/s or 31.32 km/h, shown as "31 km/h", or as "19
        // mph" in the other unit.
        const long double kmh = static_cast<long double>(speed) * scale / 1000 * 3600 / 1000;
        pattern = Settings.UnitsMm ? QStringLiteral("%.0f km/h") : QStringLiteral("%.0f mph");
        value = Settings.UnitsMm ? kmh : kmh * 0.621371L;
    } else {
        pattern = Settings.UnitsMm ? QStringLiteral("%.1f mm/s") : QStringLiteral("%.2f in/s");
        // The unit's name comes from Settings.UnitsMm but the number from UnitFactor, so the two
        // have to agree.
        value = static_cast<long double>(speed) / UnitFactor;
    }
    L_Speed_dntr_->setText(FormatDelphi(pattern, {double(value)}));
    int32_t bar = 0;
    // Without a maximum, or while standing, the bar stays empty; the test also prevents a division
    // by zero.
    if (maxSpeed > 0 && speed > 0)
        bar = DRound(static_cast<long double>(speed) * Sh_SpeedBase->width() / maxSpeed);
    SetBarWidth(Sh_Speed, bar);
    // Kept for the dial and for LayOut, which work out needle and bar again without a new call.
    Speed = speed;
    MaxSpeed = maxSpeed;
    Scale = scale;
    PaintBox->update();
}

void TF_TrainCtrl::ShowPowerState(bool powerOn)
{
    using namespace TrainControlFrameImpl;
    // Both directions of the switch start from zero, so the needle and the power arc fall back as
    // well. MaxSpeed is kept.
    Speed = 0;
    Power = 0;
    SetBarWidth(Sh_Speed, 0);
    SetBarWidth(Sh_Power, 0);
    // Released first: an exclusive group would keep one of them down.
    DirectionGroup->setExclusive(false);
    SB_Fwd->setChecked(false);
    SB_Bck->setChecked(false);
    // With the power on, pressing one direction releases the other; after the release above
    // neither is chosen until the user picks one.
    DirectionGroup->setExclusive(powerOn);
    Img_Locos_On->setVisible(powerOn);
    Img_Cars_On->setVisible(powerOn);
    if (powerOn) {
        SetColour(L_Speed, QPalette::WindowText, Lime);
        SetColour(L_Power, QPalette::WindowText, Yellow);
        SetColour(L_Trainset, QPalette::WindowText, Aqua);
        SetBackground(P_Slider, KnobOn);
        SetBackground(P_Slot, Qt::black);
        SetColour(P_Timer_dntr_, QPalette::WindowText, Qt::white);
        if (Settings.AutoResetTimer)
            ShowRunTime(0);
    } else {
        for (QLabel *readout : {L_Speed_dntr_, L_Power_dntr_, L_Locos_dntr_, L_Cars_dntr_})
            readout->clear();
        for (QLabel *caption : {L_Speed, L_Power, L_Trainset})
            SetColour(caption, QPalette::WindowText, Grey);
        SetBackground(P_Slider, palette().color(QPalette::Button));
        // The throttle returns to 0 with the power. Otherwise GetThrottle would still give the old
        // value at the next switching on, as it reads the knob's position.
        KnobTop = SlotBottom();
        PlaceKnob();
        SetBackground(P_Slot, Grey);
        SetColour(P_Timer_dntr_, QPalette::WindowText, Grey);
    }
    for (QToolButton *button : {SB_Fwd, SB_Bck, SB_Stop})
        button->setEnabled(powerOn);
    // The dial takes its colour from the state of SB_Power and not from powerOn, so a caller has
    // to keep the button in step with the argument.
    PaintBox->update();
}

void TF_TrainCtrl::SetDialMode(bool dial)
{
    // DisplayTag is 0 until the first call and then holds the readout's top in screen pixels, to
    // which bar mode returns.
    if (DisplayTag == 0) {
        // The first call: the display is buffered from now on (Qt widgets always are) and keeps the
        // readout's place under the bars.
        DisplayTag = L_Speed_dntr_->y();
        SetBarWidth(Sh_Speed, 0);
        SetBarWidth(Sh_Power, 0);
        PaintBox->raise();
    }
    DialMode = dial;
    // The bars and captions make room for the dial. The speed readout is not in this list because
    // it is shown in both modes and only moves.
    for (QWidget *part : std::initializer_list<QWidget *>{L_Power_dntr_, L_Speed, L_Power, L_Trainset, Sh_Speed,
                                                          Sh_Power, Sh_SpeedBase, Sh_PowerBase})
        part->setVisible(!dial);
    PaintBox->setVisible(dial);
    L_Speed_dntr_->move(0, dial ? DRound(P_Display->height() / 3.75L) : DisplayTag);
}

void TF_TrainCtrl::ShowRunTime(int64_t tenths)
{
    // An hour has 36000 tenths of a second and a minute 600. For 37234 that gives 1 hour, rest
    // 1234, then 2 minutes, rest 34, shown as "1:02:03.4".
    const int64_t hours = tenths / 36000;
    const int64_t rest = tenths - hours * 36000;
    const int64_t minutes = rest / 600;
    const int64_t seconds = (rest - minutes * 600) / 10;
    const int64_t tenth = (rest - minutes * 600) % 10;
    P_Timer_dntr_->setText(FormatDelphi(QStringLiteral("%d:%.2d:%.2d.%d"), {hours, minutes, seconds, tenth}));
}

void TF_TrainCtrl::SetTimerCompact(bool showClock)
{
    if (!showClock) {
        // The full height is saved only once, with 0 meaning that nothing is saved, so hiding the
        // clock twice does not shrink the panel twice.
        if (SavedPanelHeight == 0)
            SavedPanelHeight = PwrTmrHeight;
        // At 96 pixels per inch this is 60 − 25 − 4 + 1 = 32, exactly where the clock begins, so
        // the panel's edge cuts it off without hiding it.
        PwrTmrHeight = SavedPanelHeight - P_Timer_dntr_->height() - SB_Power->y() + 1;
    } else if (SavedPanelHeight != 0) {
        PwrTmrHeight = SavedPanelHeight;
        SavedPanelHeight = 0;
    }
    LayOut();
}

QToolButton *TF_TrainCtrl::AddLocoButton()
{
    // The panel owns the button, and the list keeps it for fitting and clearing. Text, height,
    // position and showing are left to the caller, as is fitting the list afterwards.
    auto *button = new TrainControlFrameImpl::TLocoButton(Panel_Loco_Buttons);
    LocoButtonList.push_back(button);
    return button;
}

void TF_TrainCtrl::ClearLocoButtons()
{
    // The buttons are destroyed at once, so pointers from AddLocoButton become invalid, and the
    // call must not come from a signal of one of these buttons.
    for (QToolButton *button : LocoButtonList)
        delete button;
    LocoButtonList.clear();
}

void TF_TrainCtrl::FitLocoButtons()
{
    const std::vector<QToolButton *> &buttons = LocoButtonList;
    int32_t bottom = 0;
    for (const QWidget *button : buttons)
        bottom = std::max(bottom, button->geometry().bottom() + 1);
    // The scroller's bar takes room beside the buttons when the list is longer than the scroller.
    int32_t w = P_Control->width();
    // A bar 17 wide leaves the buttons 112 of 129 pixels. The height of the list does not depend
    // on the width, so one pass is enough.
    if (bottom > LocoScroller->height())
        w -= LocoScroller->verticalScrollBar()->sizeHint().width();
    for (QWidget *button : buttons)
        button->resize(w, button->height());
    Panel_Loco_Buttons->resize(w, bottom);
    // The list returns to its top at each fitting, and so after each resize too.
    LocoScroller->verticalScrollBar()->setValue(0);
}

void TF_TrainCtrl::SetFonts(const QString &fontName)
{
    using namespace TrainControlFrameImpl;
    const std::initializer_list<QWidget *> buttons = {SB_Power, SB_Fwd, SB_Bck};
    const std::initializer_list<QWidget *> captions = {L_Speed, L_Power, L_Trainset};
    // Any font other than the frame's own is given to the title, these buttons and the captions
    // alike; the frame's own name restores the separate family of each group.
    if (fontName.compare(FrameFontName, Qt::CaseInsensitive) != 0) {
        SetFamily(P_Top, fontName);
        for (QWidget *w : buttons)
            SetFamily(w, fontName);
        for (QWidget *w : captions)
            SetFamily(w, fontName);
        return;
    }
    SetFamily(P_Top, FrameFontName);
    for (QWidget *w : buttons)
        SetFamily(w, QStringLiteral("Arial"));
    QString small = QStringLiteral("Small Fonts");
    // Small Fonts is a bitmap font with few sizes and does not scale well, so at other resolutions
    // than 96 an outline font takes its place.
    if (Ppi != 96)
        small = QFontDatabase::hasFamily(QStringLiteral("Segoe UI Semibold")) ? QStringLiteral("Segoe UI Semibold")
                                                                             : QStringLiteral("Arial");
    for (QWidget *w : captions)
        SetFamily(w, small);
}

void TF_TrainCtrl::SB_PowerClick()
{
    // The button has already changed its state when the click is reported, so isChecked() is the
    // new power state.
    ShowPowerState(SB_Power->isChecked());
}

void TF_TrainCtrl::SetPowerClickHandler(std::function<void()> handler)
{
    // An empty function brings back the frame's own handling of the click.
    PowerClickHandler = std::move(handler);
}

bool TF_TrainCtrl::PowerDown() const
{
    // The button's pressed state is the frame's only record of the power, so dragging, the wheel
    // and the dial all ask here.
    return SB_Power->isChecked();
}

QPixmap TF_TrainCtrl::Glyph(int index) const
{
    // An index out of range gives an empty picture, for example that of the crashed glyph in a
    // frame built without it.
    if (index < 0 || index >= GlyphCount())
        return {};
    return ImgList1[size_t(index)];
}

void TF_TrainCtrl::P_DisplayClick()
{
    DialMode = !DialMode;
    SetDialMode(DialMode);
}

void TF_TrainCtrl::FrameMouseDown(int32_t yPixels)
{
    // Without power no drag begins, and FrameMouseMove then ignores the moves that follow.
    if (!PowerDown())
        return;
    Dragging = true;
    DragOffsetY = ToDesign(yPixels);
    // Where the knob was gripped is remembered, so that this point stays under the pointer and the
    // knob does not jump at the first move.
    DragOffsetPixels = yPixels;
    P_Slider->setFrameShadow(QFrame::Sunken);
}

void TF_TrainCtrl::FrameMouseMove(int32_t yPixels)
{
    if (!Dragging)
        return;
    const int32_t top = TrainControlFrameImpl::SlotTop - 8;
    const int32_t bottom = SlotBottom();
    // The knob's new top, reckoned in screen pixels from the slider panel (which does not move) and then
    // turned into design pixels once, so that rounding does not add up over many small moves.
    const int32_t t = ToDesign(P_Slider->y() + yPixels - DragOffsetPixels);
    // KnobTop is held between 4 (100 percent) and 104 (0 percent). At 96 pixels per inch a knob at
    // 104, gripped at 5 and moved to −25, goes to 104 − 25 − 5 = 74, which is 30 percent.
    KnobTop = std::clamp(t, top, bottom);
    PlaceKnob();
    ShowPower(GetThrottle());
    ThrottleChanged = true;
    // Emitted last, so that a receiver asking for the throttle already gets the new value.
    emit ThrottleMoved();
}

void TF_TrainCtrl::FrameMouseUp()
{
    // Also reached without a drag, from a release on the frame itself; it then changes nothing
    // that can be seen.
    Dragging = false;
    P_Slider->setFrameShadow(QFrame::Raised);
}

bool TF_TrainCtrl::FrameMouseWheel(const QPoint &globalPos, int delta)
{
    const QPoint local = mapFromGlobal(globalPos);
    // The result tells whether the pointer was over the frame, not whether the throttle moved;
    // outside, the event is left to others.
    if (!rect().contains(local))
        return false;
    // childAt gives no widget over bare frame area, hence the test for null below.
    QWidget *under = childAt(local);
    const bool overLocoButtons =
        under && (under == Panel_Loco_Buttons || Panel_Loco_Buttons->isAncestorOf(under));
    // Over the locomotive list the wheel belongs to scrolling, so the throttle stays even when the
    // list passes the event on. The event still counts as handled.
    if (overLocoButtons || !PowerDown() || !Settings.MouseWheelAsThrottle)
        return true;
    // One wheel event is a step of 5 percent whatever the size of its delta; SetThrottle cuts 98 +
    // 5 to 100.
    SetThrottle(GetThrottle() + (delta > 0 ? 5 : -5));
    emit ThrottleMoved();
    return true;
}

void TF_TrainCtrl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayOut();
}

void TF_TrainCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    FrameMouseUp();
    QWidget::mouseReleaseEvent(event);
}

void TF_TrainCtrl::wheelEvent(QWheelEvent *event)
{
    // A sideways turn is used when the event has no vertical part.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (FrameMouseWheel(event->globalPosition().toPoint(), delta))
        event->accept();
    else
        event->ignore();
}

bool TF_TrainCtrl::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == P_Slider) {
        // The knob's events of other kinds pass here too, so the pointer may be used only after a
        // test for a mouse event type.
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            FrameMouseDown(int32_t(mouse->position().y()));
            return true;
        }
        if (type == QEvent::MouseMove) {
            // While the button is held Qt sends the moves to the knob even when the pointer has
            // left it, so the position can be negative or beyond its height.
            FrameMouseMove(int32_t(mouse->position().y()));
            return true;
        }
        if (type == QEvent::MouseButtonRelease) {
            FrameMouseUp();
            return true;
        }
    } else if (watched == P_Display && type == QEvent::MouseButtonPress) {
        // Presses on the display's readouts, bars and pictures reach it too: none of them takes a press.
        P_DisplayClick();
        // Returning true ends the event here, so the press is not passed on to the display's
        // parents.
        return true;
    } else if (watched == P_Timer_dntr_ && type == QEvent::MouseButtonDblClick) {
        emit RunClockDoubleClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
