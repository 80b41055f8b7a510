/** @file shell_windows_test.cpp The shell's windows: the splash picture and its click, the About window's
 *  layout and links, the exit dialog's delayed close and do-not-show-again, the message at close fetched
 *  end to end from a loopback server, the Help menu's pages and the Tools submenus. Pictures of the splash,
 *  the About window and an exit message go to build/test-output/mainwindow/. */
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include "foundation/language_files.h"
#include "foundation/library_routines.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "foundation/startup_state.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "foundation/ui/window_texts.h"
#include "layout/library_collections.h"
#include "layout/library_model.h"
#include "mainwindow/exit_messages.h"
#include "mainwindow/ui/about_window.h"
#include "mainwindow/ui/exit_dialog.h"
#include "mainwindow/ui/kavro_application.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/program_startup.h"
#include "platform/check.h"
#include "mainwindow/ui/shell_wiring.h"
#include "mainwindow/ui/splash_window.h"
#include "platform/config.h"
#include "platform/crypto.h"
#include "tests/scripted_message_box.h"
#include "tests/test_support.h"

namespace ShellWindowsTestImpl {

QString PicturePath(const char *name)
{
    return KavroTest::OutputDir(QStringLiteral("mainwindow")) + QLatin1Char('/') + QString::fromLatin1(name);
}

// The buffer writes straight into bytes, which must therefore outlive it. A picture that could not
// be encoded would leave the array empty.
QByteArray JpegBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

QImage MessagePicture()
{
    // The tests count on this size: the exit dialog takes its width of 320 and the picture part of
    // its height, 160, from it.
    QImage image(320, 160, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the whole area is filled before the text is drawn.
    image.fill(QColor(0x20, 0x60, 0x30));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    // A size in pixels keeps the text within the picture whatever the screen's resolution.
    font.setPixelSize(28);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("New H0 track plans"));
    return image;
}

// Serves fixed bodies by path on 127.0.0.1.
class TFileServer : public QObject {
public:
    TFileServer()
    {
        // Port 0 lets the system pick a free one, so tests that run side by side do not collide.
        // Url reads the chosen port back.
        Server.listen(QHostAddress::LocalHost, 0);
        // The server answers from the test's own thread. It gets its turn only while an event loop
        // runs, which the code that fetches must provide.
        connect(&Server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket *socket = Server.nextPendingConnection()) {
                // The socket is the context of the connection, so the handler ends with it.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    // The path is the second word of the request line: "GET /list HTTP/1.1" gives
                    // "/list". The headers are not looked at.
                    const QByteArray path = request.split(' ').value(1);
                    // Recorded before the lookup, so that requests for unknown paths show up as
                    // well. The order is that of arrival.
                    Requested.push_back(path);
                    const bool known = Bodies.contains(path);
                    const QByteArray body = Bodies.value(path, "missing");
                    // The length is that of the body actually sent, including the short text that
                    // goes with a 404.
                    socket->write((known ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                                  QByteArray("\r\nContent-Length: ") + QByteArray::number(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body);
                    // Qt sends what is still waiting to be written before it closes the
                    // connection, so the answer is not cut off.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // The path must begin with a slash, since it follows the port directly. The same text is the
    // key in Bodies.
    QString Url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(Server.serverPort()).arg(QLatin1String(path));
    }
    QHash<QByteArray, QByteArray> Bodies;
    QList<QByteArray> Requested;

private:
    // Declared last and so destroyed first, while the two containers that its handlers use still
    // exist.
    QTcpServer Server;
};

// Takes the place of the desktop, so a click in a test starts no browser. Returning true tells the
// caller that the page was opened.
class TRecordingShell : public TShellService {
public:
    bool OpenUrl(const QUrl &url) override
    {
        Opened.push_back(url);
        return true;
    }
    std::vector<QUrl> Opened;
};

/** A new user's program, with its own data folder and the shipped English texts. */
class ShellWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept before the variable is overwritten, so that TearDown can put it back for tests
        // outside this fixture.
        SavedDataDir = qgetenv("KAVROPLAN_DATA_DIR");
        DataDir = Scratch.filePath(QStringLiteral("Kavrolph2"));
        QDir().mkpath(DataDir);
        // The variable names the data folder, so it is set before the globals are reset and the
        // program is started; those then find the empty scratch folder and not the user's files.
        qputenv("KAVROPLAN_DATA_DIR", DataDir.toUtf8());
        ResetGlobals();
        // The texts come from the source tree's language files. The folder must be known before
        // the language is switched.
        SetLanguageProgramFolder(QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Langdata/"));
        SwitchLanguage(2);
        StartupCheckpoint = 50;
        // The call returns the service that was installed until now; TearDown needs it to undo the
        // change.
        Before = SetShellService(&Shell);
    }
    void TearDown() override
    {
        // The windows go first, while the services and globals they were built with are still in
        // place.
        Program.reset();
        SetShellService(Before);
        ResetGlobals();
        qputenv("KAVROPLAN_DATA_DIR", SavedDataDir);
    }
    // These globals outlive a single test in the same process. They are reset both before and
    // after each one, so a test neither inherits another's state nor passes on its own.
    static void ResetGlobals()
    {
        ResetStartupState();
        ResetSettings();
        ResetPlanPreferences();
        ResetMessageBoxState();
        ResetTranslation();
        ResetLanguageChoice();
        InstallLibrarySources(nullptr);
        ResetTrackLibraries();
        // One of the tests enters train mode and relies on this call to leave it again.
        ProgramRunMode().Leave();
        FreeLibraryFileCache();
    }
    // Replaces the whole file, so keys written by an earlier call are gone and do not mix with the
    // new ones.
    void WriteConfig(const QByteArray &lines) { KavroTest::WriteFileBytes(ConfigFilePath(), lines); }
    // The new windows are built before the assignment destroys the old ones. A test that starts
    // the program a second time therefore resets Program first, so that two sets do not exist at
    // once.
    void Start() { Program = CreateProgramWindows(ParseCommandLine({}), false, DefaultStartupWindows()); }
    // Needs a started program. The result is null when no window has the name or when it is of
    // another type; the window stays owned by Program.
    template <class T> T *Window(const char *name) const
    {
        for (const std::unique_ptr<QWidget> &window : Program->Windows)
            if (window->objectName() == QLatin1String(name))
                return qobject_cast<T *>(window.get());
        return nullptr;
    }
    // The wiring is a child of the main window and a new one comes with each start, so the pointer
    // must be fetched again after Program is rebuilt.
    TShellWiring *Shell_() const { return Program->MainWindow->findChild<TShellWiring *>(QStringLiteral("ShellWiring")); }

    QTemporaryDir Scratch;
    QByteArray SavedDataDir;
    QString DataDir;
    TRecordingShell Shell;
    TShellService *Before = nullptr;
    // Collects the message boxes, so the tests can check what the user would have been told.
    KavroTest::TScriptedMessageBox Boxes;
    std::unique_ptr<TProgramWindows> Program;
};

} // namespace ShellWindowsTestImpl

using namespace ShellWindowsTestImpl;

TEST(SplashWindow, VersionIsDrawnCentredNearTheBottomWithAHalo)
{
    QImage plain = DrawSplashPicture();
    // QImage copies share their pixels until one is written to, so drawing on this one leaves the
    // plain picture as it was for the comparison.
    QImage picture = plain;
    DrawSplashVersion(picture, QStringLiteral("2.0.2"));
    // Asserted because the loops below read both pictures at the same coordinates.
    ASSERT_EQ(picture.size(), plain.size());
    picture.save(PicturePath("splash.png"));
    // The text band: between 2.5 and 1.5 text heights above the bottom; the version changed only there.
    const int textHeight = QFontMetrics([] {
                               QFont font;
                               font.setPixelSize(21);
                               return font;
                           }()).height();
    int changedAbove = 0;
    int black = 0;
    // The bounds start outside the picture on the opposite sides, so the first dark pixel sets
    // both.
    int left = picture.width();
    int right = -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // Pixels that are the same in both pictures are skipped, so dark places of the picture
            // itself do not count as text.
            if (picture.pixel(x, y) == plain.pixel(x, y))
                continue;
            // Three text heights instead of two and a half leave room for the halo around the
            // letters.
            if (y < picture.height() - 3 * textHeight)
                ++changedAbove;
            // The limit separates the black letters from the lighter halo, which is changed as
            // well but would widen the bounds.
            if (qGray(picture.pixel(x, y)) < 40) {
                ++black;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    EXPECT_EQ(changedAbove, 0);
    // Shows that something was drawn at all. Without any dark pixel the bounds would keep their
    // start values, and their middle, near half the width, could pass the centring check.
    EXPECT_GT(black, 50);
    // Centred: the text's middle within a few pixels of the picture's.
    EXPECT_NEAR((left + right) / 2.0, picture.width() / 2.0, 4);
}

TEST_F(ShellWindowsTest, SplashShowsWhileTheMainWindowIsBuiltAndAClickResetsItsPlacement)
{
    Start();
    // SplashForm becomes null when the window is gone, so it also tells whether the splash still
    // exists.
    ASSERT_TRUE(SplashForm);
    EXPECT_TRUE(SplashForm->isVisible());
    EXPECT_TRUE(SplashForm->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(SplashForm->size(), SplashForm->Picture().size());
    SplashForm->grab().save(PicturePath("splash_window.png"));

    TForm_Main &main = *Program->MainWindow;
    // With the libraries there, no box of the start takes the splash away before the click.
    main.LibraryFolder = QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
    // The splash's timer is held: on a busy machine the show takes longer than the timer, which would take
    // the splash away before the click.
    main.OwnTimers().HideSplash->blockSignals(true);
    // The window must be maximized before the click, or the check after it would hold without the
    // click doing anything.
    main.showMaximized();
    QCoreApplication::processEvents();
    // If the splash has gone too early, the text of the last message box is the likeliest hint to
    // the reason.
    ASSERT_TRUE(SplashForm) << Boxes.LastMessage().toStdString();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent returns only after the event has been handled, so the result can be checked on the
    // next line.
    QCoreApplication::sendEvent(SplashForm.data(), &press);
    EXPECT_FALSE(main.windowState() & Qt::WindowMaximized);

    // The hide timer releases it once; later calls change nothing.
    main.HideSplashTimerTimer();
    // The method was called by hand because the timer's signals are blocked in this test.
    EXPECT_FALSE(SplashForm);
    // The timer's Tag of 1 marks the work as done; the second call finds it set and leaves it at
    // 1.
    EXPECT_EQ(main.Timer(QStringLiteral("HideSplashTimer"))->property("Tag").toInt(), 1);
    main.HideSplashTimerTimer();
    EXPECT_EQ(main.Timer(QStringLiteral("HideSplashTimer"))->property("Tag").toInt(), 1);
}

TEST_F(ShellWindowsTest, AboutWindowLaysOutAndRunsItsLinks)
{
    Start();
    auto *about = Window<TForm_About>("Form_About");
    ASSERT_TRUE(about);
    QStringList clicked;
    // Takes the place of the link to the main menu, so that a click is only recorded by the name
    // of the menu item it would run.
    about->ClickMainMenuItem = [&](const QString &name) { clicked << name; };
    about->show();
    about->LayOut();
    QCoreApplication::processEvents();
    about->grab().save(PicturePath("about.png"));

    const TAboutLayout &layout = about->Layout();
    EXPECT_EQ(about->B_OK->y(), layout.OkTop);
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, so 1 is added to get
    // the edge. The 6 is the margin below the button.
    EXPECT_EQ(about->height(), about->B_OK->geometry().bottom() + 1 + 6);
    EXPECT_EQ(about->B_SysInfo_dntr_->x(), layout.SysInfoLeft);
    EXPECT_EQ(about->B_SysInfo_dntr_->y(), layout.OkTop);
    EXPECT_EQ(about->L_CR_Warning_dntr_->width(), about->width() - 12);
    // The web link follows the warning without a gap. The warning's real height enters here,
    // because its text wraps to the window's width.
    EXPECT_EQ(about->L_WWW_dntr_->y(), about->L_CR_Warning_dntr_->geometry().bottom() + 1);
    // Centred on the screen, as wide as the legal notice and eight zeros.
    EXPECT_LT(std::abs(about->x() + about->width() / 2 - about->screen()->availableGeometry().center().x()), 2);
    EXPECT_TRUE(about->L_CheckForUpdates_dntr_->isVisible());
    EXPECT_EQ(about->L_CheckForUpdates_dntr_->text(), QStringLiteral("Check for updates"));

    // A release alone is enough, since the links act when the button is let go and not when it is
    // pressed.
    const auto click = [](QWidget *widget) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &release);
    };
    click(about->L_CheckForUpdates_dntr_);
    click(about->L_WWW_dntr_);
    // These two links run items of the main menu, so their behaviour is defined there only once.
    // The maker's link below opens its page itself.
    EXPECT_EQ(clicked, (QStringList{QStringLiteral("CheckForUpdates1"), QStringLiteral("WebSite1")}));
    // The maker's page is not set up: the user is told, nothing opens.
    click(about->L_DRELM_dntr_);
    // The scratch data folder holds no configuration file, so no address is set for the page.
    EXPECT_TRUE(Shell.Opened.empty());
    ASSERT_FALSE(Boxes.Shown.empty());
    EXPECT_TRUE(Boxes.LastMessage().contains(QStringLiteral("not set up")));

    about->B_SysInfo_dntr_->click();
    // The button closes the window and leaves 1 in its Tag, which is how the code that showed the
    // window can tell this way of closing from others.
    EXPECT_EQ(about->property("Tag").toInt(), 1);
    EXPECT_FALSE(about->isVisible());

    // In train mode the update link makes way for the module's title.
    ProgramRunMode().Enter();
    // Entering the mode alone changes nothing in the window; the layout has to be computed again
    // to take it in.
    about->LayOut();
    // The window is closed by now, so isVisible would be false for any of its parts. isVisibleTo
    // asks whether the link would show together with the window.
    EXPECT_FALSE(about->L_CheckForUpdates_dntr_->isVisibleTo(about));
    EXPECT_EQ(about->Layout().CheckForUpdatesTop, -1);
}

// Opened from the Help menu, the update link shows the main window's update-check caption in the language
// shown, without its accelerator mark.
TEST_F(ShellWindowsTest, AboutWindowFromTheMenuNamesTheUpdateCheckAsTheMainWindowDoes)
{
    Start();
    TForm_Main &main = *Program->MainWindow;
    auto *about = Window<TForm_About>("Form_About");
    ASSERT_TRUE(about && main.OwnItems().CheckForUpdates);
    // Set to a text that differs from the window's own, with the accelerator mark inside a word,
    // so the result can only have come from the menu item.
    main.OwnItems().CheckForUpdates->setText(QStringLiteral("Nach &Updates suchen"));
    QString shown;
    // Queued before the menu item is triggered. The window is shown modally and trigger returns
    // only once it is closed, so the check has to run inside that event loop, and the click on OK
    // ends it.
    QTimer::singleShot(0, about, [&] {
        shown = about->L_CheckForUpdates_dntr_->text();
        about->B_OK->click();
    });
    main.Action(QStringLiteral("About1"))->trigger();
    EXPECT_EQ(shown, QStringLiteral("Nach Updates suchen"));
}

// Help > About: the window stands in the middle of the screen, and its links are drawn as links, blue and
// underlined in the window's own weight.
TEST_F(ShellWindowsTest, AboutWindowFromTheMenuIsCentredWithUnderlinedLinks)
{
    Start();
    TForm_Main &main = *Program->MainWindow;
    auto *about = Window<TForm_About>("Form_About");
    ASSERT_TRUE(about);
    QRect shownAt;
    QRect area;
    std::vector<std::pair<std::string, QImage>> links;
    std::vector<std::pair<std::string, QFont>> fonts;
    // Runs inside the window's modal loop. Geometry, pictures and fonts are copied out while the
    // window is on the screen and are examined after it has closed.
    QTimer::singleShot(0, about, [&] {
        shownAt = about->geometry();
        area = about->screen()->availableGeometry();
        for (QLabel *link : {about->L_CheckForUpdates_dntr_, about->L_WWW_dntr_, about->L_DRELM_dntr_}) {
            links.emplace_back(link->objectName().toStdString(), link->grab().toImage());
            fonts.emplace_back(link->objectName().toStdString(), link->font());
        }
        about->B_OK->click();
    });
    main.Action(QStringLiteral("About1"))->trigger();
    // An empty rectangle would mean that the queued function did not run while the window was
    // shown.
    ASSERT_FALSE(shownAt.isEmpty());
    // A window taller than the usable screen could not be centred in it, so the checks below would
    // say nothing.
    ASSERT_LE(shownAt.height(), area.height());
    // Centres compared exactly: the window's left and top are rounded, so they differ by at most one pixel.
    EXPECT_LE(std::abs(2 * shownAt.x() + shownAt.width() - (2 * area.x() + area.width())), 2) << shownAt.x();
    // Twice the centre is compared to stay with whole numbers. A width of 501 in an area of 1920
    // would need a left edge of 709.5; at 709 the sums are 1919 and 1920, one apart.
    EXPECT_LE(std::abs(2 * shownAt.y() + shownAt.height() - (2 * area.y() + area.height())), 2) << shownAt.y();
    for (const auto &[name, font] : fonts) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(font.underline());
        EXPECT_FALSE(font.bold());
    }
    // The underline: one row of blue pixels under the text, as wide as most of the drawn text.
    for (const auto &[name, picture] : links) {
        SCOPED_TRACE(name);
        // Brings the grabbed picture into a plain colour format, so the reading of pixels does not
        // depend on the screen's.
        const QImage image = picture.convertToFormat(QImage::Format_RGB32);
        int textLeft = image.width(), textRight = -1, widestRow = 0;
        for (int y = 0; y < image.height(); ++y) {
            int row = 0;
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Leaves a margin around pure blue for the exact shade, while smoothed edges,
                // whose red and green are higher, are not counted.
                if (c.blue() > 150 && c.red() < 100 && c.green() < 100) {
                    ++row;
                    textLeft = std::min(textLeft, x);
                    textRight = std::max(textRight, x);
                }
            }
            // Letters cover a row only in parts, but an underline fills it nearly from end to end.
            // The fullest row is therefore the one to judge.
            widestRow = std::max(widestRow, row);
        }
        ASSERT_GT(textRight, textLeft) << "the link is drawn in blue";
        // With blue from end to end over 101 pixels the limit is 101 * 8 / 10 = 80 in whole
        // numbers, so more than 80 pixels of one row must be blue.
        EXPECT_GT(widestRow, (textRight - textLeft + 1) * 8 / 10) << "a blue line runs under the text";
    }
}

TEST_F(ShellWindowsTest, ExitDialogClosesOnlyAfterItsTimerAndRemembersTheMessage)
{
    struct Case {
        const char *What;
        QString Caption;
        bool Tick;
    };
    // The caption decides the form of the dialog: with one it has a title bar, without one it has
    // no frame and needs a close button of its own.
    const Case cases[] = {
        {"with a caption, box ticked", QStringLiteral("Goodbye @DE=Tschüss"), true},
        {"borderless, box left alone", QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // Both cases use the same message Id, so what the first one remembers must be cleared or
        // the second would find it.
        ResetMessageBoxState();
        TForm_Bye bye(46000.0);
        TExitMessage message;
        message.Id = QStringLiteral("MsgAtEnd_0123456789ABCDEF0123456789ABCDEF");
        message.Caption = c.Caption;
        message.LinkUrl = QStringLiteral("https://shop.example/plans");
        message.BackColor = QStringLiteral("clYellow");
        message.LabelColor = QStringLiteral("clRed");
        bye.ShowExitMessage(message, MessagePicture());
        // Shortens the wait. It is set after ShowExitMessage and before the dialog is shown, so
        // the dialog is still not closable until the event loop has run.
        bye.CloseButtTimer->setInterval(0);
        EXPECT_EQ(bye.width(), 320);
        // Below the picture there is room for one and a half times the check box: a box 20 high
        // gives 160 + 30 = 190.
        EXPECT_EQ(bye.height(), 160 + DRound(1.5L * bye.CB_DoNotShowAgain_dntr_->height()));
        // Only the part of the caption for the language shown appears, which is English here. An
        // empty caption falls back to the program's name.
        EXPECT_EQ(bye.windowTitle(), c.Caption.isEmpty() ? QStringLiteral("Kavroplan") : QStringLiteral("Goodbye"));
        EXPECT_EQ(bool(bye.windowFlags() & Qt::FramelessWindowHint), c.Caption.isEmpty());
        ASSERT_TRUE(bye.DoNotShowAgainLabel);
        EXPECT_EQ(bye.DoNotShowAgainLabel->text(), QStringLiteral("Do not show this message again"));

        bye.show();
        EXPECT_FALSE(bye.CloseAllowed());
        // The close is asked for before any event was processed, so the timer cannot have fired
        // yet and the dialog must refuse.
        EXPECT_FALSE(bye.close()) << "closes before its timer fired";
        EXPECT_FALSE(bye.SB_Close->isVisible());
        QElapsedTimer clock;
        clock.start();
        // Runs the event loop until the timer has fired. The limit of 60 seconds only ends the
        // wait when that does not happen; it does not slow down a normal run.
        while (!bye.CloseAllowed() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(bye.CloseAllowed());
        // The dialog's own button appears together with the permission to close, and only where
        // there is no title bar to close it with.
        EXPECT_EQ(bye.SB_Close->isVisible(), c.Caption.isEmpty());
        if (c.Caption.isEmpty())
            bye.grab().save(PicturePath("exit_message.png"));

        // A click on the picture opens the message's page.
        auto *picture = bye.findChild<QLabel *>(QStringLiteral("Img_Message"));
        ASSERT_TRUE(picture);
        // The recording shell belongs to the fixture and still holds the page opened by the
        // previous case.
        Shell.Opened.clear();
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(picture, &release);
        ASSERT_EQ(Shell.Opened.size(), 1u);
        EXPECT_EQ(Shell.Opened.front(), QUrl(message.LinkUrl));

        if (c.Tick)
            QCoreApplication::sendEvent(bye.DoNotShowAgainLabel, &release); // the label toggles the box
        EXPECT_EQ(bye.CB_DoNotShowAgain_dntr_->isChecked(), c.Tick);
        EXPECT_TRUE(bye.close());
        // The message is remembered only when the box was ticked at the close; closing alone does
        // not do it.
        EXPECT_EQ(HasReminder(message.Id), c.Tick);
    }
}

TEST_F(ShellWindowsTest, MessageAtCloseIsFetchedChosenAndShownEndToEnd)
{
    // Covers the path from the configured address through the list, the choice of a line and the
    // picture to the modal dialog at the close of the main window.
    TFileServer server;
    const QString link = QStringLiteral("https://shop.example/h0");
    // The two lines differ in caption and picture and so have different digests and Ids. The
    // server has no body for the first one's picture, which should not be asked for.
    const QString seen = QStringLiteral("2000|2002|0||Seen|") + server.Url("/seen.jpg") + QLatin1Char('|') + link;
    const QString fresh = QStringLiteral("2000|2002|0|||") + server.Url("/fresh.jpg") + QLatin1Char('|') + link;
    // The list mixes a comment with two signed lines that both fit the version, so only the
    // remembered Id decides between them.
    server.Bodies["/list"] = ("# messages\r\n" + seen + QLatin1Char('|') + Md5Text(seen) + "\r\n" + fresh +
                              QLatin1Char('|') + Md5Text(fresh) + "\r\n")
                                 .toUtf8();
    server.Bodies["/fresh.jpg"] = JpegBytes(MessagePicture());
    WriteConfig("ExitMessagesUrl=" + server.Url("/list").toUtf8() + "\n");
    Start();
    TShellWiring *shell = Shell_();
    ASSERT_TRUE(shell);
    // The test server speaks plain HTTP on the loopback address, which this switch admits for the
    // fetches of this wiring.
    shell->ExitFetchPolicy.AllowLoopbackHttp = true;
    auto *bye = Window<TForm_Bye>("Form_Bye");
    ASSERT_TRUE(bye);
    // A new user's first run records the time and does not arm the dialog.
    EXPECT_FALSE(bye->Armed());
    // The file's presence shows that the first run went through the half-day rule, which records
    // the time and answers no.
    EXPECT_TRUE(QFile::exists(ExitDialogDateFileName()));

    // Marks the first line as dismissed by the user, by the same Id that the choice computes from
    // its body.
    AddReminder(QStringLiteral("MsgAtEnd_") + Md5Text(seen), QDate(2026, 1, 1));
    shell->ShowExitMessage(*bye);
    EXPECT_FALSE(shell->ExitMessages.isEmpty());
    // Exactly two requests in this order: the list comes first, because only the chosen line tells
    // which picture to get, and the skipped line's picture is not loaded.
    EXPECT_EQ(server.Requested, (QList<QByteArray>{"/list", "/fresh.jpg"}));
    EXPECT_EQ(bye->MessageId, QStringLiteral("MsgAtEnd_") + Md5Text(fresh));
    auto *picture = bye->findChild<QLabel *>(QStringLiteral("Img_Message"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(320, 160));
    // The dialog's built-in picture gives way once the message's picture has been loaded.
    EXPECT_FALSE(bye->Img_OLPH->isVisibleTo(bye));

    // The close of the main window fetches again and shows the dialog modally, closable after its timer.
    bool shown = false;
    // Armed by hand, since the half-day rule has just refused and would do so for the next twelve
    // hours.
    bye->SetArmed(true);
    // The original step is kept and called from the replacement, so the real fetch still runs and
    // the test only adds its timers.
    const auto step = Program->MainWindow->ExitMessageStep;
    Program->MainWindow->ExitMessageStep = [&](QWidget *dialog) {
        const bool show = step(dialog);
        // Scheduled after the fetches, whose own event loops would run them too early.
        QTimer::singleShot(0, bye, [&] {
            shown = bye->isVisible();
            bye->CloseButtTimer->setInterval(0);
        });
        // Leaves time for the dialog's own timer, now at 0, to allow the close.
        QTimer::singleShot(50, bye, [&] { bye->close(); });
        // The timer has the dialog as its context and ends with it. Program.reset below destroys
        // the dialog, so a leftover call cannot reach the second run.
        QTimer::singleShot(3000, bye, [&] { bye->done(0); }); // never hang when the close is refused
        return show;
    };
    // The dialog runs inside this call, which returns only after the timers above have closed it.
    Program->MainWindow->close();
    EXPECT_TRUE(shown);

    // After an exception was reported in the run, the close fetches as before but shows no dialog.
    Program.reset();
    Start();
    ASSERT_TRUE(Shell_());
    // The restart has built a new wiring with the default policy, and the earlier pointers to the
    // wiring and the dialog are no longer valid.
    Shell_()->ExitFetchPolicy.AllowLoopbackHttp = true;
    bye = Window<TForm_Bye>("Form_Bye");
    ASSERT_TRUE(bye);
    bye->SetArmed(true);
    // RunReported catches the exception, shows it to the user and returns false. The run is marked
    // by this, which is what the close looks at.
    EXPECT_FALSE(RunReported([] { throw EKavroError(QStringLiteral("Broken piece")); }));
    // The count covers the whole test, so it also shows that the first run put up no message box.
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_TRUE(Boxes.Shown[0].Message.startsWith(QStringLiteral("Broken piece.")));
    bool fetched = false;
    shown = false;
    const auto fetch = Program->MainWindow->ExitMessageStep;
    Program->MainWindow->ExitMessageStep = [&](QWidget *dialog) {
        fetched = fetch(dialog);
        // Runs in the dialog's modal loop if one is started, and otherwise in processEvents below.
        // In both cases it sees whether the dialog is visible.
        QTimer::singleShot(0, bye, [&] { shown = bye->isVisible(); });
        QTimer::singleShot(3000, bye, [&] { bye->done(0); }); // never hang when it is shown after all
        return fetched;
    };
    Program->MainWindow->close();
    // Without a modal loop the queued check is still waiting here; until it has run, shown would
    // be false for no reason.
    QCoreApplication::processEvents();
    EXPECT_TRUE(fetched) << "a message was there to show";
    EXPECT_FALSE(shown);
    EXPECT_EQ(StartupCheckpoint, 99995);
}

TEST_F(ShellWindowsTest, NoMessageAtCloseWithoutAnAddressOrASuitableLine)
{
    TFileServer server;
    // The line is unsuitable twice over: its versions begin above the program's 2002 and its
    // digest does not fit.
    server.Bodies["/list"] = "2003|2010|0|||https://img/a.jpg|https://shop/a|0\r\n";
    server.Bodies["/bad.jpg"] = "not a picture";
    struct Case {
        const char *What;
        QByteArray Config;
        bool Expected;
    };
    // The line itself is correct and correctly signed, so it is chosen; only the picture it points
    // to cannot be decoded.
    const QString badPicture = QStringLiteral("2000|2002|0|||") + server.Url("/bad.jpg") + QStringLiteral("|https://shop/a");
    server.Bodies["/badpicture"] = (badPicture + QLatin1Char('|') + Md5Text(badPicture)).toUtf8();
    // Expected tells whether a message is kept to be shown. A picture that fails does not withdraw
    // the message, while a missing list or address leaves none.
    const Case cases[] = {
        {"no address", "", false},
        {"no suitable line", "ExitMessagesUrl=" + server.Url("/list").toUtf8(), false},
        {"list missing on the server", "ExitMessagesUrl=" + server.Url("/none").toUtf8(), false},
        {"picture that is no picture: the firm's stays", "ExitMessagesUrl=" + server.Url("/badpicture").toUtf8(), true},
    };
    Start();
    TShellWiring *shell = Shell_();
    ASSERT_TRUE(shell);
    shell->ExitFetchPolicy.AllowLoopbackHttp = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // The program is already running, so each case also shows that the address is read from
        // the file when the message is fetched and not once at the start.
        WriteConfig(c.Config + "\n");
        TForm_Bye bye(46000.0);
        shell->ShowExitMessage(bye);
        EXPECT_EQ(!shell->ExitMessages.isEmpty(), c.Expected);
        if (c.Expected) {
            // The built-in picture stays visible, so the dialog is not left without one.
            EXPECT_TRUE(bye.Img_OLPH->isVisibleTo(&bye));
        }
    }
    // A picture 5000 pixels wide is refused although it is only 10 high, and the result is a null
    // image. Its content does not matter here, only its size.
    EXPECT_TRUE(TShellWiring::DecodeMessagePicture(JpegBytes(QImage(5000, 10, QImage::Format_RGB32))).isNull());
    EXPECT_FALSE(TShellWiring::DecodeMessagePicture(JpegBytes(MessagePicture())).isNull());
}

TEST_F(ShellWindowsTest, HelpPagesOpenOnlyWhenSetUp)
{
    Start();
    TForm_Main &main = *Program->MainWindow;
    for (const char *item : {"Documentation1", "WebSite1", "LTP_Site1"}) {
        SCOPED_TRACE(item);
        // Cleared for each item, so that a message from the previous one cannot satisfy the check.
        Boxes.Shown.clear();
        ASSERT_TRUE(main.Action(QString::fromLatin1(item)));
        main.Action(QString::fromLatin1(item))->trigger();
        EXPECT_TRUE(Shell.Opened.empty());
        EXPECT_TRUE(Boxes.LastMessage().contains(QStringLiteral("not set up")));
    }
    // Written while the program is running: the items look up their addresses when they are
    // clicked, so no restart is needed.
    WriteConfig("MakerSiteUrl=https://maker.example/\nShopUrl=https://shop.example/\n");
    for (const char *item : {"Documentation1", "WebSite1", "LTP_Site1"})
        main.Action(QString::fromLatin1(item))->trigger();
    // Asserted because the next lines read the three entries by index, in the order of the clicks.
    ASSERT_EQ(Shell.Opened.size(), 3u);
    EXPECT_EQ(Shell.Opened[0], QUrl(QStringLiteral("https://maker.example/index.php?page=help&app=kavro&ver=2-0-2")));
    EXPECT_EQ(Shell.Opened[1], QUrl(QStringLiteral("https://shop.example/")));
    // The gallery's address names the language even for English, unlike the help page's above,
    // which leaves it out. A slash at the end of the configured site is not doubled.
    EXPECT_EQ(Shell.Opened[2], QUrl(QStringLiteral("https://maker.example/layouts/track_plans.php?l=en&tracks=Kavro")));
}

TEST_F(ShellWindowsTest, ToolsMenuRebuildsThePartsListItem)
{
    Start();
    TForm_Main &main = *Program->MainWindow;
    auto *tools = main.findChild<QMenu *>(QStringLiteral("Tools1Menu"));
    ASSERT_TRUE(tools);
    QAction *partsList = main.Action(QStringLiteral("PartsList1_dntr_"));
    ASSERT_TRUE(partsList);
    // Stands for opening the menu. The parts list item is rebuilt at this signal, so a changed
    // setting shows up only after the next one.
    emit tools->aboutToShow();
    ASSERT_TRUE(partsList->menu());
    QList<QAction *> items = partsList->menu()->actions();
    // Three kinds of contents, a separator and the grouping item, in the order in which
    // BuildPartsListMenu returns them.
    ASSERT_EQ(items.size(), 5);
    EXPECT_TRUE(items[3]->isSeparator());
    EXPECT_TRUE(items[4]->isCheckable());
    // The toggle's check mark survives the next rebuild.
    items[4]->trigger();
    // Read before the next rebuild, because items holds pointers to the sub-items of this one.
    const bool toggled = items[4]->isChecked();
    // The click changes only the remembered mark and not the setting itself, so the two now
    // differ.
    EXPECT_NE(toggled, Settings.PartsListGroupByLayers);
    emit tools->aboutToShow();
    EXPECT_EQ(partsList->menu()->actions().last()->isChecked(), toggled);
    // A sub-item runs the parts list with its kind in the item's Tag.
    int ranWith = -1;
    QObject::connect(partsList, &QAction::triggered, [&] { ranWith = partsList->property("Tag").toInt(); });
    // The sub-item passes its own kind on in the Tag of the parent item and then triggers it. The
    // second entry stands for kind 2, since kind 0 is not among the sub-items.
    partsList->menu()->actions()[1]->trigger();
    EXPECT_EQ(ranWith, 2);

    // A fixed kind takes the submenu away; the item then runs directly and names the kind in its
    // text.
    Settings.PartsListContents = 3;
    emit tools->aboutToShow();
    EXPECT_FALSE(partsList->menu());
    // The chosen kind is named as the settings window's contents box names it.
    auto *contents = qobject_cast<QComboBox *>(FindComponentByPath(QStringLiteral("Form_Settings.CB_PartsListContents")));
    // Falls back to the English text when the settings window's box is not found.
    const QString kind = contents ? contents->itemText(3) : QStringLiteral("Active layer");
    EXPECT_TRUE(partsList->text().endsWith(QStringLiteral("  >  ") + kind)) << partsList->text().toStdString();

    // Without a selection the conversion item has no sub-items: it is an item of its own.
    QAction *convert = main.Action(QStringLiteral("ConvertSectionalToFlexTracks"));
    ASSERT_TRUE(convert);
    EXPECT_FALSE(convert->menu());
}

namespace ShellWindowsTestImpl {

// The leaves of a menu, depth first.
void CollectLeaves(QMenu &menu, std::vector<QAction *> &leaves)
{
    // An item with a submenu is replaced by what lies in it, so only items that can be clicked are
    // collected, in the order in which the user sees them.
    for (QAction *item : menu.actions()) {
        if (item->menu())
            CollectLeaves(*item->menu(), leaves);
        else if (!item->isSeparator())
            leaves.push_back(item);
    }
}

} // namespace ShellWindowsTestImpl

TEST_F(ShellWindowsTest, ProductsMenuSitsBetweenToolsAndHelpAndOpensItsPages)
{
    struct Case {
        const char *name;
        QByteArray config;
        const char *firstPage; // expected address of the first leaf; null: nothing opens
        const char *message;   // part of the message shown; null: none
    };
    // A slash at the end of the address makes no difference. An address that is missing and one
    // that is not a web address end alike: the user is told and nothing opens.
    const Case cases[] = {
        {"set up", "ProductUrl=https://shop.example/kavro\n", "https://shop.example/kavro/plan-book-h0", nullptr},
        {"trailing slash", "ProductUrl=https://shop.example/kavro/\n", "https://shop.example/kavro/plan-book-h0", nullptr},
        {"not set", "", nullptr, "not set up"},
        {"local file", "ProductUrl=file:///etc/passwd\n", nullptr, "not set up"},
        {"other scheme", "ProductUrl=ftp://shop.example/kavro\n", nullptr, "not set up"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the start, so that the menu finds the address when it is built.
        WriteConfig(c.config);
        Start();
        TForm_Main &main = *Program->MainWindow;
        const QList<QAction *> bar = main.menuBar()->actions();
        const qsizetype tools = bar.indexOf(main.Action(QStringLiteral("Tools1")));
        // indexOf gives -1 when the menu is missing; checked here because the position is used as
        // an index next.
        ASSERT_GE(tools, 0);
        ASSERT_LT(tools + 1, bar.size());
        QAction *layouts = bar[tools + 1];
        EXPECT_EQ(layouts->text(), QStringLiteral("Layouts"));
        EXPECT_LT(bar.indexOf(layouts), bar.indexOf(main.Action(QStringLiteral("Help1"))));
        ASSERT_TRUE(layouts->menu());
        std::vector<QAction *> leaves;
        CollectLeaves(*layouts->menu(), leaves);
        // With a single item the check for repeated pages could not fail.
        ASSERT_GE(leaves.size(), 2u);
        QStringList addresses;
        for (QAction *leaf : leaves)
            addresses << leaf->statusTip();
        if (c.firstPage) {
            EXPECT_EQ(addresses.front(), QString::fromLatin1(c.firstPage));
            // A set drops duplicates, so it is as large as the list only when the addresses all
            // differ.
            EXPECT_EQ(QSet<QString>(addresses.begin(), addresses.end()).size(), addresses.size()) << "pages repeat";
        }
        // The shell and the boxes belong to the fixture and last through all the cases, so what
        // the previous one left is removed.
        Shell.Opened.clear();
        Boxes.Shown.clear();
        leaves.front()->trigger();
        if (c.firstPage) {
            ASSERT_EQ(Shell.Opened.size(), 1u);
            EXPECT_EQ(Shell.Opened[0], QUrl(QString::fromLatin1(c.firstPage)));
        } else {
            EXPECT_TRUE(Shell.Opened.empty());
        }
        if (c.message)
            EXPECT_TRUE(Boxes.LastMessage().contains(QString::fromLatin1(c.message))) << Boxes.LastMessage().toStdString();
        else
            EXPECT_TRUE(Boxes.Shown.empty());
        // Destroys the windows before the next case starts the program again.
        Program.reset();
    }
}

TEST_F(ShellWindowsTest, ProductsMenuItemOpensOnlyWebPagesAndReportsARefusal)
{
    // A refusing shell: the desktop could not open the page.
    class TRefusingShell : public TShellService {
    public:
        // Records the request and returns false, so the test can tell a page that was asked for
        // and refused from one that was not asked for.
        bool OpenUrl(const QUrl &url) override
        {
            Asked.push_back(url);
            return false;
        }
        std::vector<QUrl> Asked;
    } refusing;
    Start();
    TShellWiring *shell = Shell_();
    ASSERT_TRUE(shell);
    // The click handler takes the address from the item's status tip, so a bare action without a
    // menu is enough to drive it.
    QAction item;
    // A local file, a script, a path without a scheme and a web scheme without a host. They are
    // stopped before the shell is asked, since its list stays empty.
    for (const char *hint : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "https://"}) {
        SCOPED_TRACE(hint);
        Boxes.Shown.clear();
        item.setStatusTip(QString::fromLatin1(hint));
        shell->ProductsMenuItemClick(&item);
        EXPECT_TRUE(Shell.Opened.empty());
        ASSERT_EQ(Boxes.Shown.size(), 1u);
        EXPECT_EQ(Boxes.Shown[0].Type, TMsgDlgType::mtError);
        EXPECT_EQ(Boxes.LastMessage(), QStringLiteral("Unable to show the requested web page."));
    }
    SetShellService(&refusing);
    Boxes.Shown.clear();
    item.setStatusTip(QStringLiteral("https://shop.example/kavro/plan-book-n"));
    shell->ProductsMenuItemClick(&item);
    // Put back at once, because refusing is a local object and must not stay installed after the
    // test has ended.
    SetShellService(&Shell);
    // The address was good and the shell was asked once, so the message below comes from its
    // refusal. The user sees the same text in both cases.
    EXPECT_EQ(refusing.Asked.size(), 1u);
    EXPECT_EQ(Boxes.LastMessage(), QStringLiteral("Unable to show the requested web page."));
}
