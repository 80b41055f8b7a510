/*
 * Shows the About dialog, painting its picture and text lines by hand while links and buttons are
 * child widgets. The constructor creates the widgets; LayOut measures the fonts, obtains the
 * positions from ComputeAboutLayout, refills Lines and fixes the window size, and paintEvent draws
 * the result. LayOut can run repeatedly, so it must replace earlier state, not add to it. The Tag
 * property carries the reason for closing from the system information button to ShowAboutWindow,
 * which acts on it after the dialog has ended.
 */
#include "mainwindow/ui/about_window.h"

#include <algorithm>

#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "foundation/library_routines.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "foundation/ui/window_texts.h"
#include "layout/library_model.h"
#include "mainwindow/ui/splash_window.h"
#include "mainwindow/web_links.h"
#include "platform/font_substitution.h"

const QString TForm_About::LegalFirstLine =
    QStringLiteral("Kavroplan, the model railway layout planner. Copyright \u00A9 2026 the Kavroplan developers.");
const QString TForm_About::LegalSecondLine = QStringLiteral("All rights reserved.");

namespace AboutWindowImpl {

// Only gives a label the look of a link; OnClick adds the behaviour. Plain text format keeps an
// address from being interpreted as rich text.
QLabel *LinkLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setCursor(Qt::PointingHandCursor);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

// Runs a click handler on a label.
class TClickFilter : public QObject {
public:
    TClickFilter(QObject *parent, std::function<void()> run) : QObject(parent), Run(std::move(run)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Reacts to the release of any mouse button. Returning true ends the event here, so the
        // label itself does not see it.
        if (event->type() == QEvent::MouseButtonRelease) {
            Run();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Must hold a callable, since it is run without a test.
    std::function<void()> Run;
};

void OnClick(QLabel *label, std::function<void()> run)
{
    // The label is the filter's parent and deletes it, so the handler lives exactly as long as the
    // label it serves.
    label->installEventFilter(new TClickFilter(label, std::move(run)));
}

QString WithoutAmpersand(QString text)
{
    // Menu captions mark their shortcut key with an ampersand, which a plain label would show
    // literally: "&Check" becomes "Check".
    return text.remove(QLatin1Char('&'));
}

} // namespace AboutWindowImpl

TForm_About::TForm_About(QWidget *parent) : QDialog(parent)
{
    using namespace AboutWindowImpl;
    setObjectName(QStringLiteral("Form_About"));
    setWindowTitle(QStringLiteral("About Kavroplan"));
    setProperty("Tag", 0);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    // The height follows from the width of 400 in proportion. LayOut needs it to place everything
    // below the picture.
    Picture = DrawSplashPicture().scaledToWidth(400, Qt::SmoothTransformation);
    Img_Kavro = new QLabel(this);
    Img_Kavro->setObjectName(QStringLiteral("Img_Kavro"));
    Img_Kavro->setPixmap(QPixmap::fromImage(Picture));
    // Both picture labels stay hidden because paintEvent draws the image itself.
    Img_Kavro->hide();
    Img = new QLabel(this);
    Img->setObjectName(QStringLiteral("Img"));
    Img->setPixmap(QPixmap::fromImage(Picture));
    Img->hide();
    // A provisional size, 500 by 400 for the picture width of 400; LayOut replaces it with a fixed
    // one.
    resize(DRound(Picture.width() * 1.25L), 400);

    L_CheckForUpdates_dntr_ = LinkLabel(this, "L_CheckForUpdates_dntr_", QStringLiteral("Check for updates"));
    OnClick(L_CheckForUpdates_dntr_, [this] {
        // Tested at the click and not here, so the callback may be set after construction, or not
        // at all.
        if (ClickMainMenuItem)
            ClickMainMenuItem(QStringLiteral("CheckForUpdates1"));
    });
    L_CR_Warning_dntr_ = new QLabel(this);
    L_CR_Warning_dntr_->setObjectName(QStringLiteral("L_CR_Warning_dntr_"));
    L_CR_Warning_dntr_->setTextFormat(Qt::PlainText);
    L_CR_Warning_dntr_->setAlignment(Qt::AlignHCenter);
    L_CR_Warning_dntr_->setText(QStringLiteral(
        "Warning: this program is protected by copyright law. Copying or distributing it, or any part of it, "
        "without permission is not allowed."));
    // The texts of this link and the next stay empty until LayOut fills in the configured
    // addresses.
    L_WWW_dntr_ = LinkLabel(this, "L_WWW_dntr_", QString());
    OnClick(L_WWW_dntr_, [this] {
        if (ClickMainMenuItem)
            ClickMainMenuItem(QStringLiteral("WebSite1"));
    });
    L_DRELM_dntr_ = LinkLabel(this, "L_DRELM_dntr_", QString());
    OnClick(L_DRELM_dntr_, [this] { L_DRELM_dntr_Click(); });

    B_OK = new QPushButton(QStringLiteral("OK"), this);
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_OK->setDefault(true);
    connect(B_OK, &QPushButton::clicked, this, &QDialog::accept);
    B_SysInfo_dntr_ = new QPushButton(QStringLiteral("System info..."), this);
    B_SysInfo_dntr_->setObjectName(QStringLiteral("B_SysInfo_dntr_"));
    connect(B_SysInfo_dntr_, &QPushButton::clicked, this, [this] {
        // Tells ShowAboutWindow that the dialog was closed for the system information. The OK
        // button leaves the value at 0.
        setProperty("Tag", 1);
        accept();
    });
}

void TForm_About::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Repeats the layout on showing, when the screen and the window frame may differ from what the
    // call before exec found.
    LayOut();
}

void TForm_About::LayOut()
{
    using namespace AboutWindowImpl;
    // Falls back to 96 when no usable resolution is reported. At 96 the window font is 12 pixels
    // high and the warning 8.
    const int ppi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    QFont windowFont = font();
    windowFont.setPixelSize(std::max(1, DRound(ppi * 0.125L)));
    setFont(windowFont);
    QFont warningFont = windowFont;
    warningFont.setPixelSize(std::max(1, DRound(ppi / 12.0L)));
    L_CR_Warning_dntr_->setFont(warningFont);
    L_CR_Warning_dntr_->setWordWrap(true);
    QPalette warningPalette = L_CR_Warning_dntr_->palette();
    warningPalette.setColor(QPalette::WindowText, QColor(0x30, 0x30, 0x30));
    L_CR_Warning_dntr_->setPalette(warningPalette);

    // The canvas font: "Arial", one point above the window's, bold.
    QFont bold(SubstituteFontFamily(QStringLiteral("Arial")));
    // The window font was set in pixels, so its own point size is undefined; QFontInfo supplies
    // the resolved size. 12 pixels at 96 per inch are 9 points, making this font 10.
    bold.setPointSizeF(QFontInfo(windowFont).pointSizeF() + 1);
    bold.setBold(true);
    QFont normal = bold;
    normal.setBold(false);
    const QFontMetrics boldMetrics(bold);
    const QFontMetrics normalMetrics(normal);

    // The first legal line sets the window's width, with eight digits' width as margin, unless the
    // screen is narrower.
    int clientWidth = normalMetrics.horizontalAdvance(LegalFirstLine) + 8 * normalMetrics.horizontalAdvance(QLatin1Char('0'));
    const QScreen *shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    if (shownOn && clientWidth > shownOn->availableGeometry().width())
        clientWidth = shownOn->availableGeometry().width();

    const bool trainMode = TrackLibraries().RunMode().On();
    TAboutMetrics m;
    m.TextHeight = boldMetrics.height();
    m.PictureHeight = Picture.height();
    m.ClientWidth = clientWidth;
    m.Ppi = ppi;
    m.TrainMode = trainMode;
    m.CreditLines = 0; // the shipped translations are the program's own: no translator to name
    // Measured 12 pixels narrower than the window to leave 6 on either side. The height of 10000
    // is only a bound large enough for the wrapped text.
    m.WarningHeight = QFontMetrics(warningFont)
                          .boundingRect(QRect(0, 0, clientWidth - 12, 10000), Qt::TextWordWrap | Qt::AlignHCenter,
                                        L_CR_Warning_dntr_->text())
                          .height();
    m.LinkHeight = QFontMetrics(windowFont).height();
    m.ButtonHeight = B_OK->sizeHint().height();
    // All metrics must be filled in before this call; every position used below comes from its
    // result.
    Positions = ComputeAboutLayout(m);

    // Without clearing, each further layout would add the same lines again.
    Lines.clear();
    Lines.push_back({QStringLiteral("Ver. ") + GetVersionText(), bold, Positions.VersionTop});
    if (trainMode) {
        QFont title = bold;
        title.setPointSizeF(QFontInfo(windowFont).pointSizeF() + 3);
        Lines.push_back({QStringLiteral("Kavroplan train simulation"), title, Positions.ModuleTitleTop});
    }
    Lines.push_back({LegalFirstLine, normal, Positions.LegalFirstTop});
    Lines.push_back({LegalSecondLine, normal, Positions.LegalSecondTop});
    Lines.push_back({QStringLiteral("Kavroplan is powered by Drelm."), normal, Positions.PoweredTop});
    Lines.push_back({QStringLiteral("The 3D Viewer is powered by OpenGL and GLU."), normal, Positions.ViewerTop});
    Lines.push_back({QStringLiteral("Built with Qt, Botan, libjpeg-turbo, OpenAL Soft and libsndfile."), normal,
                     Positions.LibrariesTop});

    L_CheckForUpdates_dntr_->setVisible(!trainMode);
    if (!trainMode) {
        QString caption = QStringLiteral("Check for updates");
        // Takes the menu item's current caption, so the link follows the menu's wording.
        if (UpdateCheckItem)
            caption = WithoutAmpersand(UpdateCheckItem->text());
        L_CheckForUpdates_dntr_->setText(caption);
        // The link takes the window's font, underlined as every link of the window is.
        QFont linkFont = windowFont;
        linkFont.setUnderline(true);
        L_CheckForUpdates_dntr_->setFont(linkFont);
        L_CheckForUpdates_dntr_->setGeometry(0, Positions.CheckForUpdatesTop, clientWidth,
                                             QFontMetrics(linkFont).height());
    }
    L_CR_Warning_dntr_->setGeometry(6, Positions.WarningTop, Positions.WarningWidth, m.WarningHeight);
    const QString shop = ConfiguredAddress(ShopSiteKey);
    const QString maker = ConfiguredAddress(MakerSiteKey);
    // Without a configured address a plain name is shown, so the link does not vanish.
    L_WWW_dntr_->setText(shop.isEmpty() ? QStringLiteral("Kavroplan web shop") : shop);
    L_WWW_dntr_->setGeometry(0, Positions.WebTop, clientWidth, m.LinkHeight);
    L_DRELM_dntr_->setText(maker.isEmpty() ? QStringLiteral("Drelm") : maker);
    L_DRELM_dntr_->setGeometry(0, Positions.MakerTop, clientWidth, m.LinkHeight);
    // The button is at least 75 pixels wide but grows with a longer caption or larger font.
    const QSize ok = B_OK->sizeHint().expandedTo(QSize(75, 0));
    B_OK->setGeometry(DRound((clientWidth - ok.width()) / 2.0L), Positions.OkTop, ok.width(), ok.height());
    B_SysInfo_dntr_->setGeometry(Positions.SysInfoLeft, Positions.OkTop, B_SysInfo_dntr_->sizeHint().width(),
                                 ok.height());
    setFixedSize(clientWidth, Positions.ClientHeight);
    // Centred on the screen, frame and all (a move places the frame's corner); a window taller than the
    // screen keeps its caption on it.
    if (shownOn) {
        const QRect area = shownOn->availableGeometry();
        const QSize outer = frameGeometry().size();
        // Uses the outer size with the frame. If the window is 60 pixels taller than the area, the
        // offset would be -30; the limit 0 keeps the title bar reachable.
        move(area.left() + DRound((area.width() - outer.width()) / 2.0L),
             area.top() + std::max(0, int(DRound((area.height() - outer.height()) / 2.0L))));
    }
    // The painted lines may have changed even if the size has not, so a repaint is requested
    // explicitly.
    update();
}

void TForm_About::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    // Centres the picture at the top edge. When the window is narrower than the picture, the
    // negative offset cuts both sides evenly.
    painter.drawImage(DRound((width() - Picture.width()) / 2.0L), 0, Picture);
    painter.setPen(Qt::black);
    for (const TLine &line : Lines) {
        painter.setFont(line.Font);
        const QFontMetrics metrics(line.Font);
        painter.drawText(QRect(0, line.Top, width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop, line.Text);
    }
}

void TForm_About::L_DRELM_dntr_Click()
{
    const QString maker = ConfiguredAddress(MakerSiteKey);
    // An unset address is reported as such and never reaches ShellOpen, whose failure has a
    // different message.
    if (maker.isEmpty()) {
        ShowMessageEx(AddressNotSetUpText(), TMsgDlgType::mtInformation, mbOKOnly);
        return;
    }
    if (ShellOpen(maker) < 32)
        ShowMessageEx(Translate(QStringLiteral("$eCannotShowSite")), TMsgDlgType::mtError, mbOKOnly);
}

void ShowAboutWindow(TForm_About &about)
{
    about.LayOut();
    // The same window object can be shown again, so a 1 left from an earlier run must be cleared
    // before exec. The value is read only after exec returns, which opens the system information
    // once the About window has closed.
    about.setProperty("Tag", 0);
    about.exec();
    if (about.property("Tag").toInt() > 0)
        ShowSystemInformation();
}
