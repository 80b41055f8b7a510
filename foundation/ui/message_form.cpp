/** @file message_form.cpp The standard message box on Qt, laid out in dialog units of the message font. */
#include "foundation/ui/message_form.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTextLayout>
#include <QUrl>

#include "foundation/numbers.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"

namespace MessageFormImpl {

std::function<QPixmap(int)> IconProvider;

// a · b / c rounded to the nearest integer, halves away from zero (the dialog-unit conversion).
int MulDivRound(int a, int b, int c)
{
    const long long product = static_cast<long long>(a) * b;
    const long long magnitude = (std::llabs(product) * 2 + c) / (2LL * c);
    return static_cast<int>(product < 0 ? -magnitude : magnitude);
}

bool InSet(TMsgDlgButtons buttons, TMsgDlgBtn kind)
{
    return (buttons & ButtonBit(kind)) != 0;
}

QStyle::StandardPixmap SystemIconOf(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning: return QStyle::SP_MessageBoxWarning;
    case TMsgDlgType::mtError: return QStyle::SP_MessageBoxCritical;
    case TMsgDlgType::mtInformation: return QStyle::SP_MessageBoxInformation;
    case TMsgDlgType::mtConfirmation: return QStyle::SP_MessageBoxQuestion;
    case TMsgDlgType::mtCustom: break;
    }
    return QStyle::SP_CustomBase;
}

// Room kept in the work area above a box for its title bar, and under its text for the extras (a label
// and a check box), each in character heights.
constexpr int TitleRoomLines = 2;
constexpr int ExtrasRoomLines = 4;

// The text as QTextLayout takes it: its line breaks as line separators.
QString LayoutTextOf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return text;
}

// Lays the text out in lines of the width, one under the other; returns the widest line and the height.
// Every line takes at least one character, so the loop ends with the text.
QSizeF LayOutLines(QTextLayout &layout, qreal width, Qt::Alignment alignment, Qt::LayoutDirection direction)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    qreal height = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return QSizeF(widest, height);
}

// The message label: it shows its plain text wrapped as MessageTextSize measured it, so a word longer
// than a line breaks instead of running out of the box.
class TMessageText : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QTextLayout layout(LayoutTextOf(text()), font());
        const QRect area = contentsRect();
        LayOutLines(layout, area.width(), QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft),
                    layoutDirection());
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        layout.draw(&painter, area.topLeft());
    }
};

QRect WorkAreaOf(const QScreen *screen)
{
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Moves the box back inside the work area where it grew past it.
void KeepInWorkArea(QWidget &form, int titleRoom)
{
    const QRect work = WorkAreaOf(QGuiApplication::primaryScreen());
    int left = std::min(form.x(), work.right() + 1 - form.width());
    int top = std::min(form.y(), work.bottom() + 1 - form.height());
    left = std::max(left, work.left());
    top = std::max(top, work.top() + std::min(titleRoom, std::max(0, work.height() - form.height())));
    form.move(left, top);
}

// The dialog texts are loaded with the first language; a box shown before that still needs them.
void EnsureDialogTexts()
{
    if (MessageButtonTexts[static_cast<int>(TMsgDlgBtn::mbOK)].isEmpty())
        TranslationTables().LoadDialogTexts();
}

// Once a box closes, the window manager chooses which window gets the keyboard: openbox passes over tool
// windows and gives it to the main window, where the keys meant for the box the user was typing in would
// edit the plan. The window the user was in takes it back; the box its caller focuses then has the keys,
// and without one the box that had them before. (A tool window counts as active while its main window is:
// only the application's active window tells which one has the keyboard.)
void ReturnKeyboardTo(QWidget *window)
{
    if (!window || !window->isVisible() || QApplication::activeWindow() == window)
        return;
    window->activateWindow();
}

class TQtMessageBoxHandler : public IMessageBoxHandler {
public:
    int Show(TMessageRequest &request) override
    {
        // A box that follows another at once comes before the window manager has given the keyboard back:
        // the keyboard goes back to the window the first box came from.
        QPointer<QWidget> userWindow = QApplication::activeWindow();
        if (!userWindow)
            userWindow = LastUserWindow;
        std::unique_ptr<TMessageFormEx> form =
            CreateMessageFormEx(request.Message, request.Type, request.Buttons, request.IconIndex);
        if (!request.Caption.isEmpty())
            form->setWindowTitle(request.Caption);
        if (request.DefaultButton)
            for (const auto &[kind, button] : form->Buttons) {
                const bool isDefault = kind == *request.DefaultButton;
                button->setDefault(isDefault);
                if (isDefault)
                    button->setFocus();
            }
        AddMessageExtras(*form, request);
        // A box that waits for the user shows the arrow, also while a long task shows the hourglass.
        const bool waiting = QApplication::overrideCursor() != nullptr;
        if (waiting)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
        const int result = form->exec();
        if (waiting)
            QApplication::restoreOverrideCursor();
        if (const QCheckBox *box = form->CheckBox)
            request.Checked = box->isChecked();
        form.reset();
        LastUserWindow = userWindow;
        ReturnKeyboardTo(userWindow);
        return result;
    }
    void Beep(TMsgDlgType) override { QApplication::beep(); }

private:
    QPointer<QWidget> LastUserWindow; ///< the window the last box came from
};

} // namespace MessageFormImpl

QSize MessageTextSize(const QFont &font, const QString &message, int width)
{
    if (message.isEmpty())
        return QFontMetrics(font).boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, message).size();
    QTextLayout layout(MessageFormImpl::LayoutTextOf(message), font);
    const QSizeF size = MessageFormImpl::LayOutLines(layout, width, Qt::AlignLeft, Qt::LeftToRight);
    return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

QSize GetAveCharSize(const QFontMetrics &metrics)
{
    QString letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters += QLatin1Char(c);
    for (char c = 'a'; c <= 'z'; ++c)
        letters += QLatin1Char(c);
    return QSize(metrics.horizontalAdvance(letters) / 52, metrics.height());
}

TMessageLayout ComputeMessageLayout(const TMessageLayoutInput &in)
{
    using MessageFormImpl::MulDivRound;
    TMessageLayout l;
    const int cx = in.CharWidth;
    const int cy = in.CharHeight;
    l.HMargin = MulDivRound(8, cx, 4);
    l.VMargin = MulDivRound(8, cy, 8);
    l.HSpacing = MulDivRound(16, cx, 4);
    l.VSpacing = MulDivRound(12, cy, 8);
    l.ButtonWidth = MulDivRound(60, cx, 4);
    l.ButtonHeight = MulDivRound(14, cy, 8);
    l.ButtonSpacing = MulDivRound(4, cx, 4);

    int count = 0;
    for (int k = 0; k < MsgDlgBtnCount; ++k)
        if (MessageFormImpl::InSet(in.Buttons, static_cast<TMsgDlgBtn>(k))) {
            l.ButtonWidth = std::max(l.ButtonWidth, in.CaptionWidths[static_cast<size_t>(k)] + 8);
            ++count;
        }

    const QRect work = in.WorkArea.isEmpty() ? QRect(QPoint(0, 0), in.ScreenSize) : in.WorkArea;
    l.TextSize = in.TextSize;
    int tw = in.TextSize.width();
    int th = in.TextSize.height();
    // A text taller than the work area holds beside the title bar, the buttons and the extras scrolls.
    const int room = work.height() - (MessageFormImpl::TitleRoomLines + MessageFormImpl::ExtrasRoomLines) * cy -
                     (l.ButtonHeight + l.VSpacing + 2 * l.VMargin);
    if (th > room) {
        l.Scrolls = true;
        th = std::max(room, std::max(cy, 32));
        tw += in.ScrollBarWidth;
    }
    l.HasIcon = in.Type != TMsgDlgType::mtCustom;
    l.IconTextWidth = l.HasIcon ? tw + l.HSpacing + 32 : tw;
    l.IconTextHeight = l.HasIcon ? std::max(th, 32) : th;
    l.ButtonGroupWidth = count > 0 ? count * l.ButtonWidth + (count - 1) * l.ButtonSpacing : 0;
    l.ClientWidth = std::max(l.IconTextWidth, l.ButtonGroupWidth) + 2 * l.HMargin;
    l.ClientHeight = l.IconTextHeight + l.ButtonHeight + l.VSpacing + 2 * l.VMargin;
    l.Left = std::max(work.left() + work.width() / 2 - l.ClientWidth / 2, work.left());
    l.Top = std::max(work.top() + work.height() / 2 - l.ClientHeight / 2, work.top());

    if (l.HasIcon) {
        // The icon scales with the screen, although the text beside it is placed for 32 pixels.
        const int side = DRound(in.ScreenPpi * 32.0L / 96.0L);
        l.IconRect = QRect(l.HMargin, l.VMargin, side, side);
    }
    int textLeft = l.IconTextWidth - tw + l.HMargin;
    if (in.RightToLeft)
        textLeft = l.ClientWidth - textLeft - tw;
    l.MessageRect = QRect(textLeft, l.VMargin, tw, th);

    auto firstInSet = [&](std::initializer_list<TMsgDlgBtn> kinds) -> std::optional<TMsgDlgBtn> {
        // The choice falls on the first candidate of the list; that one may be missing from the set.
        const TMsgDlgBtn chosen = [&] {
            for (TMsgDlgBtn k : kinds)
                if (MessageFormImpl::InSet(in.Buttons, k))
                    return k;
            return *(kinds.end() - 1);
        }();
        if (!MessageFormImpl::InSet(in.Buttons, chosen))
            return std::nullopt;
        return chosen;
    };
    l.DefaultButton = firstInSet({TMsgDlgBtn::mbOK, TMsgDlgBtn::mbYes, TMsgDlgBtn::mbRetry});
    l.CancelButton = firstInSet({TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK});

    int x = (l.ClientWidth - l.ButtonGroupWidth) / 2;
    const int y = l.IconTextHeight + l.VMargin + l.VSpacing;
    for (int k = 0; k < MsgDlgBtnCount; ++k) {
        const auto kind = static_cast<TMsgDlgBtn>(k);
        if (!MessageFormImpl::InSet(in.Buttons, kind))
            continue;
        l.ButtonPlaces.push_back({kind, QRect(x, y, l.ButtonWidth, l.ButtonHeight)});
        x += l.ButtonWidth + l.ButtonSpacing;
    }
    return l;
}

// ---- TMessageFormEx -------------------------------------------------------------------------------

TMessageFormEx::TMessageFormEx(QWidget *parent)
    : QDialog(parent)
{
    setFont(QApplication::font("QMessageBox"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setLayoutDirection(QGuiApplication::layoutDirection());
}

QPushButton *TMessageFormEx::Button(TMsgDlgBtn kind) const
{
    for (const auto &[own, button] : Buttons)
        if (own == kind)
            return button;
    return nullptr;
}

void TMessageFormEx::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Esc presses the cancel button; a set without one ignores Esc.
        if (Layout.CancelButton)
            if (QPushButton *button = Button(*Layout.CancelButton))
                button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMessageFormEx::reject()
{
    // Closing by the close box answers Cancel whatever the buttons are.
    done(mrCancel);
}

std::unique_ptr<TMessageFormEx> CreateMessageFormEx(const QString &message, TMsgDlgType type,
                                                    TMsgDlgButtons buttons, int iconIndex)
{
    MessageFormImpl::EnsureDialogTexts();
    auto form = std::make_unique<TMessageFormEx>();
    const QFontMetrics metrics(form->font());
    const QSize ave = GetAveCharSize(metrics);

    TMessageLayoutInput in;
    in.CharWidth = ave.width();
    in.CharHeight = ave.height();
    for (int k = 0; k < MsgDlgBtnCount; ++k)
        in.CaptionWidths[static_cast<size_t>(k)] =
            metrics.horizontalAdvance(MessageButtonTexts[static_cast<size_t>(k)]);
    const QScreen *screen = QGuiApplication::primaryScreen();
    in.ScreenSize = screen ? screen->geometry().size() : QSize(1024, 768);
    in.ScreenPpi = screen ? DRound(screen->logicalDotsPerInch()) : 96;
    in.WorkArea = MessageFormImpl::WorkAreaOf(screen);
    in.ScrollBarWidth = form->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, form.get());
    in.TextSize = MessageTextSize(form->font(), message, in.ScreenSize.width() / 2);
    in.Type = type;
    in.Buttons = buttons;
    in.RightToLeft = QGuiApplication::isRightToLeft();
    form->Layout = ComputeMessageLayout(in);
    const TMessageLayout &l = form->Layout;

    form->setFixedSize(l.ClientWidth, l.ClientHeight);
    form->move(l.Left, l.Top);
    form->setWindowTitle(MessageCaptions[static_cast<size_t>(type)]);

    if (l.HasIcon) {
        auto *image = new QLabel(form.get());
        image->setObjectName(QStringLiteral("Image"));
        image->setGeometry(l.IconRect);
        QPixmap pixmap;
        if (iconIndex >= 0 && MessageFormImpl::IconProvider)
            pixmap = MessageFormImpl::IconProvider(iconIndex);
        if (pixmap.isNull())
            pixmap = form->style()
                         ->standardIcon(MessageFormImpl::SystemIconOf(type), nullptr, form.get())
                         .pixmap(l.IconRect.size());
        image->setPixmap(pixmap);
        image->setScaledContents(true);
    }

    auto *label = new MessageFormImpl::TMessageText(form.get());
    form->MessageLabel = label;
    label->setObjectName(QStringLiteral("Message"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(message);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (l.Scrolls) {
        auto *area = new QScrollArea(form.get());
        area->setObjectName(QStringLiteral("MessageScroll"));
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area->setBackgroundRole(QPalette::Window);
        area->setGeometry(l.MessageRect);
        label->setFixedSize(l.TextSize);
        area->setWidget(label);
    } else {
        label->setGeometry(l.MessageRect);
    }

    for (const TMessageButtonPlace &place : l.ButtonPlaces) {
        auto *button = new QPushButton(MessageButtonTexts[static_cast<size_t>(place.Kind)], form.get());
        button->setObjectName(ButtonNameOf(place.Kind));
        form->Buttons.emplace_back(place.Kind, button);
        button->setGeometry(place.Rect);
        const bool isDefault = l.DefaultButton && *l.DefaultButton == place.Kind;
        button->setDefault(isDefault);
        button->setAutoDefault(false);
        if (isDefault)
            button->setFocus();
        const int result = ModalResultOf(place.Kind);
        // Help has no result and no action of its own: it does not close the box.
        if (result != mrNone) {
            TMessageFormEx *dialog = form.get();
            QObject::connect(button, &QPushButton::clicked, dialog, [dialog, result] { dialog->done(result); });
        }
    }
    return form;
}

void AddMessageExtras(TMessageFormEx &form, const TMessageRequest &request)
{
    const bool hasLabel = !request.ExtraText.isEmpty() || !request.Link.isEmpty();
    const bool hasBox = !request.CheckBoxText.isEmpty();
    if (!hasLabel && !hasBox)
        return;
    // The message's place in the box: the label's, or the area it scrolls in.
    const QWidget *message = form.MessageLabel;
    if (message && form.Layout.Scrolls)
        message = form.findChild<QScrollArea *>(QStringLiteral("MessageScroll"));
    const int x = message ? message->geometry().left() : form.Layout.HMargin;
    int y = (message ? message->geometry().bottom() + 1 : form.Layout.VMargin) + 1;
    const int m = std::abs(QFontInfo(form.font()).pixelSize());
    y += m;
    int clientWidth = form.width();
    int grow = 0;

    // The box widens for the extras only as far as the work area lets it; a longer extra is cut.
    const int widest = std::max(clientWidth, MessageFormImpl::WorkAreaOf(QGuiApplication::primaryScreen()).width());
    auto widenFor = [&](int width) {
        if (x + width > clientWidth)
            clientWidth = std::min<int>(DRound(x / 2.0L) + x + width, widest);
    };

    if (hasLabel) {
        QString text = request.ExtraText.isEmpty() ? request.Link : request.ExtraText;
        auto *label = new QLabel(&form);
        label->setObjectName(QStringLiteral("ExtraText"));
        label->setTextFormat(Qt::PlainText);
        QFont font = form.font();
        if (text.startsWith(QStringLiteral("<+b>"))) {
            text.remove(0, 4);
            font.setBold(true);
        }
        if (!request.Link.isEmpty()) {
            font.setUnderline(true);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, Qt::blue);
            label->setPalette(palette);
            label->setCursor(Qt::PointingHandCursor);
            if (!request.ExtraText.isEmpty() && request.ExtraText != request.Link &&
                !request.Link.contains(QLatin1Char('^')))
                label->setToolTip(request.Link);
            const QString link = request.Link;
            const TTextOrigin origin = request.LinkOrigin;
            // A click on the label follows the link; QLabel has no click signal, so a filter catches it.
            struct TLinkClickFilter : QObject {
                QString Link;
                TTextOrigin Origin;
                bool eventFilter(QObject *, QEvent *event) override
                {
                    if (event->type() == QEvent::MouseButtonRelease) {
                        MessageLinkClick(Link, Origin);
                        return true;
                    }
                    return false;
                }
            };
            auto *filter = new TLinkClickFilter;
            filter->setParent(label);
            filter->Link = link;
            filter->Origin = origin;
            label->installEventFilter(filter);
        }
        label->setFont(font);
        label->setText(text);
        label->adjustSize();
        label->move(x, y);
        widenFor(label->width());
        label->resize(std::min(label->width(), widest - x), label->height());
        grow += 2 * m;
        y += DRound(2.5L * m);
    }

    if (hasBox) {
        const QFontMetrics metrics(form.font());
        if (request.CheckBoxText.startsWith(QStringLiteral("<-cb>"))) {
            auto *label = new QLabel(&form);
            label->setObjectName(QStringLiteral("CheckBoxLabel"));
            label->setTextFormat(Qt::PlainText);
            label->setText(request.CheckBoxText.mid(5));
            label->adjustSize();
            label->move(x, y);
            widenFor(label->width());
            label->resize(std::min(label->width(), widest - x), label->height());
        } else {
            auto *box = new QCheckBox(request.CheckBoxText, &form);
            form.CheckBox = box;
            box->setObjectName(QStringLiteral("CheckBox"));
            box->setChecked(request.Checked);
            const int width = metrics.horizontalAdvance(QStringLiteral("00000") + request.CheckBoxText);
            widenFor(width);
            box->setGeometry(x, y, std::min(width, widest - x), DRound(1.5L * metrics.height()));
        }
        grow += 2 * m;
    }

    // The buttons stay at the bottom edge and centred.
    const int shiftX = (clientWidth - form.width()) / 2;
    for (const auto &[kind, button] : form.Buttons)
        button->move(button->x() + shiftX, button->y() + grow);
    form.setFixedSize(clientWidth, form.height() + grow);
    MessageFormImpl::KeepInWorkArea(form, MessageFormImpl::TitleRoomLines * form.Layout.VMargin);
}

void MessageLinkClick(const QString &link, TTextOrigin origin)
{
    const TMessageLinkAction action = ResolveMessageLink(link, origin);
    switch (action.Action) {
    case TMessageLinkAction::None:
        return;
    case TMessageLinkAction::ClickMenuItem:
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName().compare(QStringLiteral("Form_Main"), Qt::CaseInsensitive) == 0)
                if (auto *item = window->findChild<QAction *>(action.Target)) {
                    item->trigger();
                    return;
                }
        return;
    case TMessageLinkAction::OpenUrl:
        if (ShellOpen(action.Target) <= 32)
            ShowMessageEx(Translate(QStringLiteral("$eCannotShowSite")), TMsgDlgType::mtError, mbOKOnly);
        return;
    }
}

void SetMessageIconProvider(std::function<QPixmap(int)> provider)
{
    MessageFormImpl::IconProvider = std::move(provider);
}

void InstallQtMessageBox()
{
    static MessageFormImpl::TQtMessageBoxHandler handler;
    SetMessageBoxHandler(&handler);
}
