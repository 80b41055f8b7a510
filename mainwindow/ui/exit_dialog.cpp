/*
 * Shows a parting window with a clickable picture, which holds itself open for about a second when
 * it carries a message. The constructor prepares the controls and settles whether the window is
 * armed; ShowExitMessage then fills in a message and must run before the window is shown, because
 * showEvent starts the timer only if a message set its Tag to 1. Until the timer fires,
 * CloseEnabled is false and both closeEvent and reject refuse. Once closing is allowed, both go
 * through FormClose, which stores the "do not show again" choice under the message's id.
 */
#include "mainwindow/ui/exit_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/system_routines.h"
#include "foundation/text_routines.h"
#include "foundation/translation.h"
#include "mainwindow/ui/splash_window.h"
#include "mainwindow/web_links.h"

namespace ExitDialogImpl {

// The width the firm's picture is shown at.
constexpr int FirmPictureWidth = 360;

// A picture that opens an address when clicked.
class TLinkPicture : public QLabel {
public:
    // The callback may be empty, in which case a click does nothing. The exit window also uses
    // this class for a text label that toggles its check box.
    TLinkPicture(QWidget *parent, std::function<void()> click) : QLabel(parent), Click(std::move(click)) {}

protected:
    // Acts on the release of any mouse button.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (Click)
            Click();
    }

private:
    std::function<void()> Click;
};

// A colour named in a message; none for a bad or missing name.
std::optional<QColor> MessageColor(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    try {
        const TColor color = ParseColorName(name);
        // These two values stand for "no colour of its own", so the caller keeps the colour it
        // has.
        if (color == clNone || color == clDefault)
            return std::nullopt;
        // The red part is in the lowest byte: 0xFF8040 gives red 64, green 128 and blue 255.
        return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    } catch (...) {
        // Whatever the parser throws becomes "no colour", so a bad name in a message can't keep
        // the window from showing.
        return std::nullopt;
    }
}

void OpenProductPage()
{
    const QString address = ConfiguredAddress(ProductPageKey);
    if (address.isEmpty())
        return;
    // Results up to 32 mean failure, as with ShellExecute on Windows.
    if (ShellOpen(address) <= 32)
        ShowMessageEx(Translate(QStringLiteral("$eCannotShowSite")), TMsgDlgType::mtError, mbOKOnly);
}

} // namespace ExitDialogImpl

TForm_Bye::TForm_Bye(double nowDays, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    using namespace ExitDialogImpl;
    setObjectName(QStringLiteral("Form_Bye"));
    setWindowTitle(QStringLiteral("Kavroplan"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // Settled once, at construction, with the time the caller passes in.
    SetArmed(CheckShowInterval(ExitDialogDateFileName(), nowDays));

    // These labels get no picture here and stay hidden. They join Pictures, which ShowExitMessage
    // hides as a whole.
    for (const char *name : {"Img_DRELM", "Img_FB", "Img_YT", "Img_IG"}) {
        auto *hidden = new QLabel(this);
        hidden->setObjectName(QString::fromLatin1(name));
        hidden->hide();
        Pictures.append(hidden);
    }
    // The firm's picture at 360 pixels wide; it is drawn when the dialog is first shown (most runs never
    // show it, and it would be held from the start on).
    const QSize firm(ExitDialogImpl::FirmPictureWidth,
                     qRound(double(SplashPictureHeight) * ExitDialogImpl::FirmPictureWidth / SplashPictureWidth));
    Img_OLPH = new TLinkPicture(this, [] { OpenProductPage(); });
    Img_OLPH->setObjectName(QStringLiteral("Img_OLPH"));
    Pictures.append(Img_OLPH);
    Img_OLPH->setCursor(Qt::PointingHandCursor);
    Img_OLPH->setGeometry(8, 8, firm.width(), firm.height());
    // Leaves a margin of 8 pixels on every side, so the window is 376 wide.
    resize(firm.width() + 16, Img_OLPH->y() + Img_OLPH->height() + 8);

    SB_Close = new QToolButton(this);
    SB_Close->setObjectName(QStringLiteral("SB_Close"));
    SB_Close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    SB_Close->resize(22, 22);
    // Needed only when the window has no frame; the timer then places and shows it.
    SB_Close->hide();
    connect(SB_Close, &QToolButton::clicked, this, [this] { close(); });

    CB_DoNotShowAgain_dntr_ = new QCheckBox(this);
    CB_DoNotShowAgain_dntr_->setObjectName(QStringLiteral("CB_DoNotShowAgain_dntr_"));
    CB_DoNotShowAgain_dntr_->hide();

    CloseButtTimer = new QTimer(this);
    CloseButtTimer->setObjectName(QStringLiteral("CloseButtTimer"));
    CloseButtTimer->setInterval(1000);
    // Tag 0 means no message: showEvent then leaves the timer alone.
    CloseButtTimer->setProperty("Tag", 0);
    connect(CloseButtTimer, &QTimer::timeout, this, [this] { CloseButtTimerTimer(); });
}

void TForm_Bye::ShowExitMessage(const TExitMessage &message, const QImage &picture)
{
    using namespace ExitDialogImpl;
    // Kept for FormClose, which runs when the message itself may be gone.
    MessageId = message.Id;
    if (!picture.isNull()) {
        // Every picture goes, the designed ones too; the message's picture takes the whole client area.
        for (QLabel *label : std::as_const(Pictures))
            label->hide();
        // Copied into the callback, since a click comes long after the message reference has
        // ended.
        const QString link = message.LinkUrl;
        auto *shown = new TLinkPicture(this, [link] {
            // The address passed the message rule (http or https) before the dialog was filled.
            const TMessageLinkAction action = ResolveMessageLink(link, TTextOrigin::Outside);
            if (action.Action == TMessageLinkAction::OpenUrl)
                ShellOpen(action.Target);
        });
        shown->setObjectName(QStringLiteral("Img_Message"));
        Pictures.append(shown);
        shown->setPixmap(QPixmap::fromImage(picture));
        shown->setCursor(Qt::PointingHandCursor);
        shown->setToolTip(link);
        shown->setGeometry(0, 0, picture.width(), picture.height());
        shown->show();
        resize(picture.size());
    }
    // A caption gives a framed window with a title bar; without one the window is frameless and
    // depends on SB_Close. Either way closing is barred until the timer fires.
    if (!message.Caption.isEmpty()) {
        setWindowTitle(SelectLanguageText(message.Caption));
        EnableCloseCommand(false);
    } else {
        // Changing the flags hides a window that is already visible, another reason to fill in the
        // message before showing.
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        CloseEnabled = false;
    }
    CloseButtTimer->setProperty("Tag", 1);

    const int boxHeight = CB_DoNotShowAgain_dntr_->sizeHint().height();
    // Adds a strip for the check box below the picture. With a box 20 high and a picture 300 high,
    // the window grows by 30 to 330 and the box starts at 330 - 25 - 1 = 304.
    resize(width(), height() + DRound(1.5L * boxHeight));
    CB_DoNotShowAgain_dntr_->setGeometry(6, DRound(height() - 1.25L * boxHeight - 1), width() - 12, boxHeight);
    CB_DoNotShowAgain_dntr_->setText(Translate(QStringLiteral("$DoNotShowAgain")));
    CB_DoNotShowAgain_dntr_->show();
    if (const std::optional<QColor> back = MessageColor(message.BackColor)) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, *back);
        setPalette(palette);
    }
    if (const std::optional<QColor> labelColor = MessageColor(message.LabelColor)) {
        // The caption becomes a label of its own colour; a click on it toggles the box.
        const QFontMetrics metrics(font());
        DoNotShowAgainLabel = new TLinkPicture(this, [this] { CB_DoNotShowAgain_dntr_->toggle(); });
        DoNotShowAgainLabel->setObjectName(QStringLiteral("L_DoNotShowAgain"));
        // The label must take over the text before the box's own is cleared; the sizes below rely
        // on the box being without text.
        DoNotShowAgainLabel->setText(CB_DoNotShowAgain_dntr_->text());
        CB_DoNotShowAgain_dntr_->setText(QString());
        const int boxWidth = metrics.horizontalAdvance(QStringLiteral("00 "));
        CB_DoNotShowAgain_dntr_->resize(boxWidth + CB_DoNotShowAgain_dntr_->sizeHint().width(), boxHeight);
        QPalette palette = DoNotShowAgainLabel->palette();
        palette.setColor(QPalette::WindowText, *labelColor);
        DoNotShowAgainLabel->setPalette(palette);
        DoNotShowAgainLabel->adjustSize();
        // Overlaps the box by one pixel and centres the label on its height: a label 14 high
        // beside a box 20 high sits 3 lower.
        DoNotShowAgainLabel->move(CB_DoNotShowAgain_dntr_->x() + CB_DoNotShowAgain_dntr_->width() - 1,
                                  CB_DoNotShowAgain_dntr_->y() + (boxHeight - DoNotShowAgainLabel->height()) / 2);
        DoNotShowAgainLabel->show();
    }
}

void TForm_Bye::showEvent(QShowEvent *event)
{
    // Drawn once; later showings find the picture in place.
    if (Img_OLPH->pixmap().isNull())
        Img_OLPH->setPixmap(QPixmap::fromImage(
            DrawSplashPicture().scaledToWidth(ExitDialogImpl::FirmPictureWidth, Qt::SmoothTransformation)));
    QDialog::showEvent(event);
    QString caption = windowTitle();
    const qsizetype at = caption.indexOf(QStringLiteral("DRELM"));
    // Replaces the first match only; 5 is the length of the word searched for.
    if (at >= 0)
        setWindowTitle(caption.replace(at, 5, QStringLiteral("Olph")));
    if (const QScreen *shown = QGuiApplication::primaryScreen()) {
        const QRect area = shown->availableGeometry();
        // Centres the window in the part of the screen that task bars leave free. In an area of
        // 1920 by 1040 at the origin, a window of 376 by 300 goes to 772, 370.
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
    if (CloseButtTimer->property("Tag").toInt() == 1)
        CloseButtTimer->start();
}

void TForm_Bye::CloseButtTimerTimer()
{
    // The timer keeps running; only its first firing changes what is shown.
    if (!(windowFlags() & Qt::FramelessWindowHint)) {
        EnableCloseCommand(true);
    } else {
        CloseEnabled = true;
        // Placed only now, when the message has settled the window's width, and raised because the
        // message's picture covers the whole corner.
        SB_Close->move(width() - SB_Close->width() - 4, 4);
        SB_Close->show();
        SB_Close->raise();
    }
}

void TForm_Bye::EnableCloseCommand(bool enabled)
{
    // The window system draws the close box; until it may be used, closing is refused here.
    CloseEnabled = enabled;
}

void TForm_Bye::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open, whoever asked for the close.
    if (!CloseEnabled) {
        event->ignore();
        return;
    }
    FormClose();
    QDialog::closeEvent(event);
}

// Esc arrives here without a close event, so the same bar is needed again.
void TForm_Bye::reject()
{
    if (!CloseEnabled)
        return;
    FormClose();
    QDialog::reject();
}

void TForm_Bye::FormClose()
{
    // QDialog's own close handling calls reject(), so one close can get here twice; the flag lets
    // the reminder be stored once.
    if (Closed)
        return;
    Closed = true;
    CloseButtTimer->stop();
    // Without an id there is no message to remember, so a ticked box alone stores nothing.
    if (CB_DoNotShowAgain_dntr_->isChecked() && !MessageId.isEmpty())
        AddReminder(MessageId, ReminderToday());
}
