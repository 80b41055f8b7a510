/** @file rotation_dialog.cpp The rotation dialog. */
#include "mainwindow/ui/rotation_dialog.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "foundation/ui/dialog_buttons.h"
#include "foundation/numbers.h"
#include "foundation/translation.h"
#include "platform/font_substitution.h"

namespace RotationDialogImpl {

// The slider's thumb as designed, pixels across the groove at 96 pixels per inch.
constexpr int32_t DesignedThumbLength = 20;
constexpr int32_t JapaneseLanguage = 25;

// Gives the slider's thumb its length across the groove and draws the thumb itself, so that what shows
// is exactly that long: the application's style insets its own thumb within the thumb's rectangle and,
// with the ticks below, lets it reach above the slider's top, where it is cut off. Everything else is
// the application's style.
class TThumbStyle : public QProxyStyle {
public:
    explicit TThumbStyle(int32_t length) : Length(length) {}
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_SliderThickness || metric == PM_SliderControlThickness)
            return Length;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (type != CT_Slider || !slider || slider->orientation != Qt::Horizontal)
            return result;
        // Grow the slider until its thumb lies wholly inside it; growing by twice the overlap moves the
        // thumb down by the overlap, so a few rounds settle it.
        QStyleOptionSlider probe = *slider;
        for (int round = 0; round < 4; ++round) {
            probe.rect = QRect(QPoint(0, 0), result);
            const QRect thumb = subControlRect(CC_Slider, &probe, SC_SliderHandle, widget);
            const int overlap = std::max(-thumb.top(), thumb.bottom() - (result.height() - 1));
            if (overlap <= 0)
                break;
            result.rheight() += 2 * overlap;
        }
        return result;
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_Slider || !slider || !(slider->subControls & SC_SliderHandle)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QStyleOptionSlider rest = *slider;
        rest.subControls &= ~SC_SliderHandle;
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);
        // The thumb fills its rectangle to the edge: a one-pixel outline (the highlight colour while the
        // slider has the keys) around the light colour, which stands out from the window's own.
        const QRect thumb = subControlRect(CC_Slider, slider, SC_SliderHandle, widget);
        const bool keys = (slider->state & State_HasFocus) != 0;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(slider->palette.color(keys ? QPalette::Highlight : QPalette::Shadow));
        painter->setBrush(slider->palette.light());
        painter->drawRect(thumb.adjusted(0, 0, -1, -1));
        painter->restore();
    }

private:
    int32_t Length;
};

} // namespace RotationDialogImpl

// ---- TMxTrackBar --------------------------------------------------------------------------------

TMxTrackBar::TMxTrackBar(QWidget *parent) : QSlider(Qt::Horizontal, parent) {}

void TMxTrackBar::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    const int position = RotationWheelStep(value(), delta);
    if (position != value())
        setValue(position);
    event->accept();
}

// ---- TForm_Rotation -----------------------------------------------------------------------------

TForm_Rotation::TForm_Rotation(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_Rotation"));
    setWindowTitle(QStringLiteral("Rotate"));
    auto *column = new QVBoxLayout(this);

    auto *angleRow = new QHBoxLayout;
    E_Angle_dntr_ = new QLineEdit(QStringLiteral("0"), this);
    E_Angle_dntr_->setObjectName(QStringLiteral("E_Angle_dntr_"));
    E_Angle_dntr_->setMaximumWidth(80);
    auto *upDown = new QWidget(this);
    upDown->setObjectName(QStringLiteral("UpDown"));
    auto *arrows = new QVBoxLayout(upDown);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    UpDownUp = new QToolButton(upDown);
    UpDownUp->setArrowType(Qt::UpArrow);
    UpDownUp->setFixedSize(18, 11);
    UpDownDown = new QToolButton(upDown);
    UpDownDown->setArrowType(Qt::DownArrow);
    UpDownDown->setFixedSize(18, 11);
    arrows->addWidget(UpDownUp);
    arrows->addWidget(UpDownDown);
    angleRow->addStretch();
    angleRow->addWidget(E_Angle_dntr_);
    angleRow->addWidget(upDown);
    angleRow->addWidget(new QLabel(QStringLiteral("°"), this));
    angleRow->addStretch();
    column->addLayout(angleRow);

    auto *directions = new QHBoxLayout;
    L_CounterClockwise = new QLabel(QStringLiteral("counter-clockwise"), this);
    L_CounterClockwise->setObjectName(QStringLiteral("L_CounterClockwise"));
    L_Clockwise = new QLabel(QStringLiteral("clockwise"), this);
    L_Clockwise->setObjectName(QStringLiteral("L_Clockwise"));
    directions->addWidget(L_CounterClockwise);
    directions->addStretch();
    directions->addWidget(L_Clockwise);
    column->addLayout(directions);

    TrackBar = new TMxTrackBar(this);
    TrackBar->setObjectName(QStringLiteral("TrackBar"));
    TrackBar->setRange(-180, 180);
    TrackBar->setSingleStep(1);
    TrackBar->setPageStep(10);
    TrackBar->setTickPosition(QSlider::TicksBelow);
    TrackBar->setTickInterval(45);
    TrackBar->setMinimumWidth(380);
    {
        // The thumb grows with the screen's pixel density, as it was designed for 96 pixels per inch.
        const QScreen *screen = QGuiApplication::primaryScreen();
        auto *thumb = new RotationDialogImpl::TThumbStyle(RotationThumbLength(
            RotationDialogImpl::DesignedThumbLength, screen ? screen->logicalDotsPerInch() : 96.0));
        thumb->setParent(TrackBar);
        TrackBar->setStyle(thumb);
    }
    TrackBar->installEventFilter(this);
    column->addWidget(TrackBar);

    auto *fixed = new QHBoxLayout;
    const struct {
        const char *Name;
        int Angle;
    } labels[] = {{"L_m180_dntr_", -180}, {"L_m135_dntr_", -135}, {"L_m90_dntr_", -90},
                  {"L_m45_dntr_", -45},   {"L_0_dntr_", 0},       {"L_p45_dntr_", 45},
                  {"L_p90_dntr_", 90},    {"L_p135_dntr_", 135},  {"L_p180_dntr_", 180}};
    for (const auto &l : labels) {
        auto *label = new QLabel(QString::number(l.Angle) + QStringLiteral("°"), this);
        label->setObjectName(QString::fromLatin1(l.Name));
        label->setProperty("Tag", l.Angle);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        if (!AngleLabels.empty())
            fixed->addStretch();
        fixed->addWidget(label);
        AngleLabels.push_back(label);
    }
    column->addLayout(fixed);

    CB_ShowRotationCenter = new QCheckBox(QStringLiteral("Show the centre of rotation"), this);
    CB_ShowRotationCenter->setObjectName(QStringLiteral("CB_ShowRotationCenter"));
    CB_ShowRotationCenter->setChecked(true);
    column->addWidget(CB_ShowRotationCenter);

    AddOkCancelRow(this, column, B_OK, B_Cancel);

    connect(TrackBar, &QSlider::valueChanged, this, [this] { TrackBarChange(); });
    connect(E_Angle_dntr_, &QLineEdit::textEdited, this, &TForm_Rotation::AngleTyped);
    connect(E_Angle_dntr_, &QLineEdit::editingFinished, this, &TForm_Rotation::AngleEntered);
    connect(UpDownUp, &QToolButton::clicked, this, [this] { UpDownChangingEx(true); });
    connect(UpDownDown, &QToolButton::clicked, this, [this] { UpDownChangingEx(false); });
    connect(CB_ShowRotationCenter, &QCheckBox::toggled, this, [this] { ShowMark(); });
    connect(B_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TForm_Rotation::~TForm_Rotation()
{
    if (Rotation)
        Rotation->Cancel();
}

void TForm_Rotation::Begin(TSelectionRotation &rotation)
{
    if (Rotation)
        Rotation->Cancel();
    Rotation = &rotation;
    ApplyDirectionFonts();
    E_Angle_dntr_->setText(QStringLiteral("0"));
    {
        const QSignalBlocker quiet(TrackBar);
        TrackBar->setValue(0);
    }
    ShowMark();
    // The slider takes the keys (arrows and page keys turn by degrees); a typed number goes on into the
    // angle box (see eventFilter), and Enter is OK.
    TrackBar->setFocus();
}

void TForm_Rotation::ApplyDirectionFonts()
{
    // The Japanese interface keeps its own font, upright; every other language reads "Arial" in italics.
    for (QLabel *label : {L_CounterClockwise, L_Clockwise}) {
        QFont f = label->font();
        if (CurrentLanguage == RotationDialogImpl::JapaneseLanguage) {
            f.setFamily(InterfaceFontName);
            f.setItalic(false);
        } else {
            f.setFamily(SubstituteFontFamily(QStringLiteral("Arial")));
            f.setItalic(true);
        }
        label->setFont(f);
    }
}

void TForm_Rotation::Finish(bool keep)
{
    if (Rotation) {
        if (keep)
            Rotation->Keep();
        else
            Rotation->Cancel();
    }
    if (ShowCentre)
        ShowCentre(std::nullopt);
    if (Repaint)
        Repaint();
    Rotation = nullptr;
}

bool TForm_Rotation::CentreShown() const
{
    return CB_ShowRotationCenter->isChecked();
}

void TForm_Rotation::ShowMark()
{
    if (ShowCentre)
        ShowCentre(Rotation && CentreShown() ? std::optional<TCoord>(Rotation->Centre()) : std::nullopt);
    if (Repaint)
        Repaint();
}

void TForm_Rotation::TrackBarChange()
{
    E_Angle_dntr_->setText(QString::number(TrackBar->value()));
    if (Rotation && Rotation->HasAnything())
        ApplyRotation();
}

void TForm_Rotation::UpDownChangingEx(bool up)
{
    const double x = RotationUpDownStep(RotationTypedAngle(E_Angle_dntr_->text()).value_or(0), up);
    E_Angle_dntr_->setText(FloatToStrG(x));
    {
        const QSignalBlocker quiet(TrackBar);
        TrackBar->setValue(DRound(x));
    }
    if (Rotation && Rotation->HasAnything())
        ApplyRotation();
}

void TForm_Rotation::SetFixedAngle(int angle)
{
    if (TrackBar->value() == angle)
        TrackBarChange();
    else
        TrackBar->setValue(angle);
}

void TForm_Rotation::ApplyRotation()
{
    if (!Rotation)
        return;
    Rotation->Apply(RotationTypedAngle(E_Angle_dntr_->text()).value_or(0));
    if (Repaint)
        Repaint();
}

void TForm_Rotation::AngleTyped(const QString &text)
{
    // An angle beyond a half turn turns the same way round as typed (270 as -90); the slider shows that turn.
    const std::optional<double> angle = RotationTypedAngle(text);
    if (!angle)
        return;
    {
        const QSignalBlocker quiet(TrackBar);
        TrackBar->setValue(DRound(*angle));
    }
    if (Rotation && Rotation->HasAnything())
        ApplyRotation();
}

void TForm_Rotation::AngleEntered()
{
    // Once the typing is done the box shows the turn the slider shows: 270 becomes -90.
    const std::optional<double> angle = RotationTypedAngle(E_Angle_dntr_->text());
    if (angle && TryStrToFloat(E_Angle_dntr_->text().trimmed()) != angle)
        E_Angle_dntr_->setText(FloatToStrG(*angle));
}

bool TForm_Rotation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TrackBar && event->type() == QEvent::KeyPress) {
        // A key that starts a number, pressed on the slider, starts a new angle in the angle box: the box
        // takes the keys from there on, so an angle can be typed as soon as the dialog shows.
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.size() == 1 && (text[0].isDigit() || QStringLiteral("-+.,").contains(text[0])) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            E_Angle_dntr_->setFocus(Qt::OtherFocusReason);
            E_Angle_dntr_->clear();
            QApplication::sendEvent(E_Angle_dntr_, key);
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress) {
        if (auto *label = qobject_cast<QLabel *>(watched); label && label->property("Tag").isValid()) {
            SetFixedAngle(label->property("Tag").toInt());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
