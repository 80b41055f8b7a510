/*
 * Draws the program's picture in code, writes the version over it and shows the result in a
 * frameless window. ShowSplashWindow keeps to one window at a time: it releases an earlier one,
 * builds the next, which draws and sizes itself, then centres and shows it. SplashForm shares that
 * window with ReleaseSplashWindow, which has to delete it because it has no parent. A click on the
 * picture passes the main window, if it still exists, to ResetMainWindowPlacement.
 */
#include "mainwindow/ui/splash_window.h"

#include <utility>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QThread>

#include "foundation/library_routines.h"
#include "foundation/numbers.h"
#include "foundation/ui/window_placement.h"
#include "platform/font_substitution.h"

QPointer<TForm_Splash> SplashForm;

QImage DrawSplashPicture()
{
    const int width = SplashPictureWidth;
    const int height = SplashPictureHeight;
    // A new image's pixels are undefined, so the gradient has to fill the whole rectangle before
    // anything else is drawn.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(0x2E, 0x5E, 0x8E));
    // The two close stops make the horizon: at height 300 the sky ends at y = 186 and the grass
    // begins at y = 189.
    sky.setColorAt(0.62, QColor(0xB8, 0xD4, 0xE8));
    sky.setColorAt(0.63, QColor(0x7C, 0xA0, 0x5A));
    sky.setColorAt(1, QColor(0x4F, 0x74, 0x3A));
    painter.fillRect(image.rect(), sky);

    // A sweeping curve of track: sleepers first, then the two rails.
    QPainterPath centre;
    centre.moveTo(-20, 270);
    centre.cubicTo(140, 250, 260, 170, 500, 175);
    QPen sleepers(QColor(0x6B, 0x4A, 0x2B), 22, Qt::CustomDashLine, Qt::FlatCap);
    // Dash lengths count in pen widths: at width 22 a sleeper is 5.5 pixels long and the gap 9.9.
    // The flat cap keeps the dashes from growing into the gaps.
    sleepers.setDashPattern({0.25, 0.45});
    painter.setPen(sleepers);
    painter.drawPath(centre);
    painter.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 2.5));
    painter.drawPath(centre.translated(0, -6));
    painter.drawPath(centre.translated(0, 6));

    QFont title(SubstituteFontFamily(QStringLiteral("Arial")));
    title.setPixelSize(56);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(0x10, 0x20, 0x30));
    // The dark copy, 3 pixels right and down, goes first so that the white title covers it and
    // leaves a shadow.
    painter.drawText(QRect(3, 43, width, 80), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Kavroplan"));
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 40, width, 80), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Kavroplan"));
    QFont subtitle(SubstituteFontFamily(QStringLiteral("Arial")));
    subtitle.setPixelSize(18);
    painter.setFont(subtitle);
    painter.drawText(QRect(0, 112, width, 30), Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("model railway layout planner"));
    return image;
}

void DrawSplashVersion(QImage &picture, const QString &version)
{
    QPainter painter(&picture);
    QFont font(SubstituteFontFamily(QStringLiteral("Arial")));
    font.setBold(true);
    // A 300 pixel high picture gives 21 pixel text; the lower limit of 1 is there because a pixel
    // size must be positive.
    font.setPixelSize(std::max(1, DRound(picture.height() / 14.0L)));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(version);
    const int textHeight = metrics.height();
    const int x = DRound((picture.width() - textWidth) * 0.5L);
    // With a text height of 24 on a 300 pixel picture, the text's top is at 300 - 60 = 240.
    const int y = DRound(picture.height() - 2.5L * textHeight);
    // The text's top is at y, as a canvas writes text; the halo first, then the text in black.
    const int baseline = y + metrics.ascent();
    painter.setPen(QColor(0xF0, 0xF0, 0xF0));
    for (const QPoint offset : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
        painter.drawText(x + offset.x(), baseline + offset.y(), version);
    painter.setPen(Qt::black);
    painter.drawText(x, baseline, version);
}

TForm_Splash::TForm_Splash(QWidget *mainWindow)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), MainWindow(mainWindow)
{
    setObjectName(QStringLiteral("Form_Splash"));
    // ReleaseSplashWindow closes the window and then deletes it itself, so closing must not delete
    // it as well.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setCursor(Qt::BusyCursor);
    setPalette(QPalette(Qt::gray));
    setAutoFillBackground(true);
    QImage image = DrawSplashPicture();
    DrawSplashVersion(image, GetVersionText());
    const QSize size = image.size();
    ImageLabel = new QLabel(this);
    ImageLabel->setObjectName(QStringLiteral("Image"));
    // The picture moves into the label's pixmap: the splash lives until after the first idle moment, and
    // a second copy beside it would be held as long.
    ImageLabel->setPixmap(QPixmap::fromImage(std::move(image)));
    ImageLabel->setGeometry(0, 0, size.width(), size.height());
    // Clicks pass through the label to the window, whose mousePressEvent handles them.
    ImageLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(size);
}

QImage TForm_Splash::Picture() const
{
    return ImageLabel->pixmap().toImage();
}

void TForm_Splash::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    SlpashImageClick();
}

void TForm_Splash::SlpashImageClick()
{
    if (MainWindow)
        ResetMainWindowPlacement(*MainWindow);
}

void ShowSplashWindow(QWidget &mainWindow)
{
    try {
        ReleaseSplashWindow();
        auto *splash = new TForm_Splash(&mainWindow);
        // Recorded before the window is placed and shown, so that if a later step throws,
        // ReleaseSplashWindow can still find it.
        SplashForm = splash;
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            splash->move(area.left() + DRound((area.width() - splash->width()) / 2.0L),
                         area.top() + DRound((area.height() - splash->height()) / 2.0L));
        }
        QThread::msleep(25);
        splash->show();
    } catch (...) {
        // Start-up goes on without a splash.
    }
}

bool ReleaseSplashWindow()
{
    if (!SplashForm)
        return false;
    // Read before close(), which hides the window.
    const bool shown = SplashForm->isVisible();
    SplashForm->close();
    delete SplashForm.data();
    SplashForm = nullptr;
    return shown;
}
