// File › Open through the program's own main window with paths that are no readable plan: a pipe, a
// folder, a file gone since the dialog, an unreadable file, an empty one, one that is no plan and a
// plan of a newer version. Each is answered at once with a message that says why and names the file;
// the window never waits on the path, and the plan that was open stays as it was, unsaved changes and
// all.
#include <atomic>
#include <chrono>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "commands_fixture.h"
#include "foundation/translation.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/program_startup.h"
#include "tests/test_support.h"

namespace OpenCommandTest {

using namespace CommandsTest;

const QString OvalPlan = QStringLiteral(KAVRO_SOURCE_DIR "/tests/fixtures/mainwindow/oval_16.olph");

class TOpenCommandTest : public TProgramWindowsTest {
protected:
    void SetUp() override
    {
        TProgramWindowsTest::SetUp();
        OpenNamesFromHost();
        ShowMain();
        Box.Shown.clear();
    }
    /** Chooses File › Open with the dialog answering `name`. */
    void Open(const QString &name)
    {
        Host.OpenNames.push_back(name);
        Main->Action(QStringLiteral("Open1"))->trigger();
    }
    TCommandWiring &Wiring() const { return *Main->findChild<TCommandWiring *>(QStringLiteral("CommandWiring")); }
    /** Returns the whole plan's text with a fixed save stamp, so that two states of a plan compare. */
    static QString PlanText(const TRailway &plan)
    {
        TPlanWriteInput input = GatherPlanWriteInput(plan, true, TMarkerMode::AtTrackLayer, false);
        input.Stamp = QStringLiteral("#@fixed");
        return QString::fromUtf8(BuildPlanPayload(input));
    }
    /** The message the open gave for the file: the reason after the name. */
    static QString Refusal(const QString &name, const char *reason)
    {
        return QStringLiteral("Cannot open file \"%1\". %2").arg(name, QString::fromUtf8(reason));
    }
};

// Stands in for a program that writes to the pipe a while after the window opened it, so that a window
// that waits on the pipe comes back instead of hanging for good; it tells whether it found a reader waiting.
class TLateWriter {
public:
    explicit TLateWriter(const QString &pipe)
        : Thread([this, path = QFile::encodeName(pipe)] {
              const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
              while (!Stop && std::chrono::steady_clock::now() < until)
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              // Opens only while a reader waits (ENXIO otherwise), and closes at once: the reader sees
              // the end of the pipe.
              for (int i = 0; i < 250 && !Stop; ++i) {
                  const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      ::close(fd);
                      FoundAReader = true;
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~TLateWriter() { Finish(); }
    /** Stops trying and returns whether a reader waited on the pipe. */
    bool Finish()
    {
        Stop = true;
        if (Thread.joinable())
            Thread.join();
        return FoundAReader;
    }

private:
    std::atomic<bool> Stop{false};
    std::atomic<bool> FoundAReader{false};
    std::thread Thread;
};

TEST_F(TOpenCommandTest, PathsThatAreNoPlanAreRefusedAtOnceAndTheOpenPlanStays)
{
    const QString pipe = PathOf(QStringLiteral("x.olph"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = PathOf(QStringLiteral("yard.olph"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString empty = PathOf(QStringLiteral("empty.olph"));
    KavroTest::WriteFileBytes(empty, QByteArray());
    const QString picture = PathOf(QStringLiteral("oval.olph"));
    KavroTest::WriteFileBytes(picture, QByteArray("BM\x36\x00\x00\x00 not a plan at all\r\n", 24));
    const QString newer = PathOf(QStringLiteral("newer.olph"));
    KavroTest::WriteFileBytes(newer, QByteArray("# DRELM Project File\r\n\r\nV=9.9.9\r\nTLES=1\r\n"));
    struct Case {
        const char *Name;
        QString Path;
        QString Message;
    };
    // Root reads every file, so the unreadable file has a test of its own; a file that is gone between
    // the dialog and the reading fails the same way, with the system's reason, for every user.
    const Case cases[] = {
        {"a pipe", pipe, Refusal(pipe, "It is a pipe, not a file.")},
        {"a folder", folder, Refusal(folder, "It is a folder, not a file.")},
        {"a file gone since the dialog", PathOf(QStringLiteral("gone.olph")),
         Refusal(PathOf(QStringLiteral("gone.olph")), "No such file or directory.")},
        {"an empty file", empty, Translate(QStringLiteral("$eEmptyFile")) + QStringLiteral("\n\n") + empty},
        {"a file that is no plan", picture, QStringLiteral("Wrong file header.\n\n") + picture},
        {"a plan of a newer version", newer,
         Translate(QStringLiteral("$eNewerFileVersion")) + QStringLiteral("\n\n") + newer + QStringLiteral("\n\n(9.9.9)")},
    };
    // The oval with its pieces deleted and the deletion undone, not saved: the plan, its unsaved mark and
    // its history must survive the refused open.
    const QString oval = PathOf(QStringLiteral("oval_16.olph"));
    KavroTest::WriteFileBytes(oval, KavroTest::ReadFileBytes(OvalPlan));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Open(oval);
        ASSERT_EQ(Main->Railway().RailCount(), 16);
        Main->Action(QStringLiteral("SelectAll1"))->trigger();
        Main->Action(QStringLiteral("EditDelete"))->trigger();
        Main->Action(QStringLiteral("EditUndo"))->trigger();
        const QString title = Main->windowTitle();
        const QString before = PlanText(Main->Railway());
        Box.Shown.clear();
        Box.Answer(mrNo); // do not save the changes
        TLateWriter writer(pipe);
        Open(c.Path);
        EXPECT_FALSE(writer.Finish()) << "the window waited on the path";
        ASSERT_EQ(Box.Shown.size(), 2u) << Box.LastMessage().toStdString();
        EXPECT_EQ(Box.LastMessage(), c.Message);
        EXPECT_EQ(Box.Shown.back().Type, TMsgDlgType::mtError);
        EXPECT_EQ(PlanText(Main->Railway()), before) << "the open plan changed";
        EXPECT_FALSE(Main->OpenInProgress()) << "a refused open left the window waiting";
        EXPECT_EQ(Main->windowTitle(), title);
        EXPECT_TRUE(title.startsWith(QStringLiteral("oval_16.olph"))) << title.toStdString();
        EXPECT_FALSE(Wiring().PlanCommands().Saved) << "the plan's changes count as saved";
        EXPECT_EQ(Wiring().PlanCommands().FileName, oval);
        // Redo still brings back the user's own step.
        EXPECT_TRUE(Main->Action(QStringLiteral("EditRedo"))->isEnabled());
        Box.Answer(mrNo);
    }
}

// The newer version a plan or its data may need is this program's: the shipped texts name it.
TEST_F(TOpenCommandTest, TheNewerVersionMessagesNameThisProgram)
{
    const QString english = QString::fromUtf8(
        KavroTest::ReadFileBytes(QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Langdata/langdata.EN")));
    for (const char *key : {"$eNewerFileVersion=", "$eNewerDataVersion="}) {
        SCOPED_TRACE(key);
        const qsizetype at = english.indexOf(QLatin1String(key));
        ASSERT_GE(at, 0);
        const QString text = english.mid(at, english.indexOf(QLatin1Char('\n'), at) - at);
        EXPECT_TRUE(text.contains(QStringLiteral("newer version of Kavroplan"))) << text.toStdString();
    }
}

TEST_F(TOpenCommandTest, AnUnreadableFileSaysItCannotBeRead)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "run as root, who reads every file: the permission check needs an ordinary user "
                        "(the refusal's path is also tested with a file gone since the dialog)";
    const QString name = PathOf(QStringLiteral("locked.olph"));
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# DRELM Project File\r\n");
    }
    ASSERT_TRUE(QFile::setPermissions(name, QFileDevice::Permissions()));
    Open(name);
    EXPECT_EQ(Box.LastMessage(), Refusal(name, "Permission denied."));
}

// The read says what it found in a damaged plan: each box comes once, in the order the reader came upon
// it, with its own kind, and the plan keeps what did read.
TEST_F(TOpenCommandTest, WhatTheReaderFoundIsShownInItsOrder)
{
    const QString name = PathOf(QStringLiteral("damaged.olph"));
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# DRELM Project File\r\n\r\nV=2.0.2\r\n\r\n"
                   "RCdata|0|0|0|2|1|2|TStraightRail|||100\r\n\r\n"
                   "TFlexRail||0|0|0|1\r\n\r\n"
                   "TStraightRail|G1|1|100\r\n  RM|16.5|87|0.8|2.1|28|1.5|2.5|0|P|H0|0|0\r\n\r\n"
                   "TLES=1\r\n\r\n# DRELM EOF\r\n");
    }
    Box.Shown.clear();
    Open(name);
    ASSERT_EQ(Box.Shown.size(), 2u) << Box.LastMessage().toStdString();
    EXPECT_EQ(Box.Shown[0].Message, QStringLiteral("A part line without its compound piece was left out."));
    EXPECT_EQ(Box.Shown[0].Type, TMsgDlgType::mtError);
    EXPECT_TRUE(Box.Shown[1].Message.startsWith(Translate(QStringLiteral("$wBrokenFile"))));
    EXPECT_TRUE(Box.Shown[1].Message.contains(QStringLiteral("TFlexRail||0|0|0|1")));
    EXPECT_EQ(Box.Shown[1].Type, TMsgDlgType::mtWarning);
    EXPECT_EQ(Main->Railway().RailCount(), 1);
}

// A plan whose lines the reader cannot take says so through File › Open with the reader's own words:
// a number that converts with neither decimal separator refuses the file, while a route line for a
// piece that has no routes is named in an error box and the read goes on, and an embedded picture that
// is no JPEG is named in an error box that ends the read.
TEST_F(TOpenCommandTest, DamagedPlanLinesAreNamedInTheirOwnWords)
{
    const QByteArray head = "# DRELM Project File\r\n\r\nV=2.0.2\r\n\r\n";
    const QByteArray piece = "TStraightRail|G1|1|137.29\r\n  RM|16.5|87|0.8|2.1|28|1.5|2.5|0|P|H0|0|0\r\n"
                             "  SP|41.37|-18.06|23.4|0\r\n";
    const QByteArray after = "\r\nTStraightRail|G1|1|63.81\r\n  RM|16.5|87|0.8|2.1|28|1.5|2.5|0|P|H0|0|0\r\n"
                             "  SP|178.66|-18.06|23.4|0\r\n";
    const QByteArray tail = "\r\nTLES=1\r\n\r\n# DRELM EOF\r\n";
    struct Case {
        const char *Name;
        QByteArray Body;
        QString Message;
        TMsgDlgType Type;
        int32_t Pieces; // the pieces the window's plan holds afterwards: a read that goes on reads both
    };
    const Case cases[] = {
        {"a height that is no number", piece + "  RH|1x7|0\r\n", QStringLiteral("Wrong file format."),
         TMsgDlgType::mtError, 0},
        {"a route for a plain piece", piece + "  RCroute|1;2\r\n" + after, QStringLiteral("Cannot add RC route."),
         TMsgDlgType::mtError, 2},
        {"a route limit for a plain piece", piece + "  RCroute_limit|3\r\n" + after,
         QStringLiteral("Cannot set RC route limit."), TMsgDlgType::mtError, 2},
        {"a picture that is no JPEG", piece + "TImage|wall.png\r\nAAAA\r\n</TImage>\r\n" + after,
         QStringLiteral("Bad file or unknown graphic format.\n\n(wall.png)"), TMsgDlgType::mtError, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString name = PathOf(QStringLiteral("damaged.olph"));
        KavroTest::WriteFileBytes(name, head + c.Body + tail);
        Box.Shown.clear();
        Open(name);
        ASSERT_EQ(Box.Shown.size(), 1u) << Box.LastMessage().toStdString();
        EXPECT_EQ(Box.Shown.front().Message, c.Message);
        EXPECT_EQ(Box.Shown.front().Type, c.Type);
        EXPECT_EQ(Main->Railway().RailCount(), c.Pieces);
        if (c.Pieces > 0) {
            EXPECT_DOUBLE_EQ(Main->Railway().ReadRail(0).GetLength(), 137.29);
            EXPECT_DOUBLE_EQ(Main->Railway().ReadRail(0).Joints[0].X, 41.37);
        }
    }
}

// A plan that holds track heights turns the heights display on when it opens; a plan without any
// leaves it as it was. The heights come back at their joints, with the support kind the line gives or,
// without one, solid exactly where a height is not 0.
TEST_F(TOpenCommandTest, APlanWithTrackHeightsShowsThem)
{
    const QByteArray head = "# DRELM Project File\r\n\r\nV=2.0.2\r\n\r\n";
    const QByteArray piece = "TStraightRail|G1|1|87.43\r\n  RM|16.5|87|0.8|2.1|28|1.5|2.5|0|P|H0|0|0\r\n"
                             "  SP|-21.7|14.09|61.3|0\r\n";
    const QByteArray tail = "\r\nTLES=1\r\n\r\n# DRELM EOF\r\n";
    struct Case {
        const char *Name;
        QByteArray Heights;
        bool Shown;
        double Z[2];
        uint8_t Support[2];
    };
    const Case cases[] = {
        {"no heights", "", false, {0, 0}, {spNone, spNone}},
        {"heights without supports", "  RH|0|13.37\r\n", true, {0, 13.37}, {spNone, spSolid}},
        {"heights with supports", "  RH|7.21|-2.5|3|0\r\n", true, {7.21, -2.5}, {3, spNone}},
    };
    QAction *display = Main->Action(QStringLiteral("ShowTrackHeights1"));
    ASSERT_NE(display, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        if (display->isChecked())
            display->trigger();
        ASSERT_FALSE(display->isChecked());
        const QString name = PathOf(QStringLiteral("heights.olph"));
        KavroTest::WriteFileBytes(name, head + piece + c.Heights + tail);
        Box.Shown.clear();
        Open(name);
        EXPECT_TRUE(Box.Shown.empty()) << Box.LastMessage().toStdString();
        EXPECT_EQ(display->isChecked(), c.Shown);
        EXPECT_EQ(Main->PaintBox()->DrawState().ShowTrackHeights, c.Shown);
        ASSERT_EQ(Main->Railway().RailCount(), 1);
        for (int j = 0; j < 2; ++j) {
            EXPECT_DOUBLE_EQ(Main->Railway().ReadRail(0).Joints[size_t(j)].Z, c.Z[j]) << j;
            EXPECT_EQ(Main->Railway().ReadRail(0).Joints[size_t(j)].Support, c.Support[j]) << j;
        }
    }
}

// While File › Open reads a plan the window holds its plan view and status bar: the reader's message
// comes up over a view that paints nothing and a status bar that takes no text, with the hourglass
// shown. Once the plan is in, both show again, the hourglass goes and the view paints.
TEST_F(TOpenCommandTest, WhileAPlanOpensTheViewAndTheStatusBarWait)
{
    const QString name = PathOf(QStringLiteral("damaged.olph"));
    KavroTest::WriteFileBytes(name, QByteArray("# DRELM Project File\r\n\r\nV=2.0.2\r\n\r\n"
                                                "TFlexRail||0|0|0|1\r\n\r\n"
                                                "TStraightRail|G1|1|100\r\n  RM|16.5|87|0.8|2.1|28|1.5|2.5|0|P|H0|0|0\r\n\r\n"
                                                "TLES=1\r\n\r\n# DRELM EOF\r\n"));
    TPlanViewWidget &view = *Main->PaintBox();
    ASSERT_FALSE(Main->OpenInProgress());
    Main->SetStatusText(QStringLiteral("before"), -1);
    int shown = 0;
    int paintsAfter = 0;
    const QMetaObject::Connection counting = QObject::connect(
        &view, &TPlanViewWidget::Painted, &view, [&] { paintsAfter += Main->OpenInProgress() ? 0 : 1; });
    Box.OnShow = [&](const TMessageRequest &) {
        ++shown;
        EXPECT_TRUE(Main->OpenInProgress());
        EXPECT_TRUE(view.PaintState().OpenInProgress);
        const QCursor *cursor = QApplication::overrideCursor();
        EXPECT_TRUE(cursor && cursor->shape() == Qt::WaitCursor) << "no hourglass while the plan is read";
        Main->SetStatusText(QStringLiteral("while opening"), -1);
        EXPECT_EQ(Main->StatusText(-1), QStringLiteral("before"));
    };
    Open(name);
    Box.OnShow = nullptr;
    EXPECT_EQ(shown, 1) << Box.LastMessage().toStdString();
    EXPECT_FALSE(Main->OpenInProgress());
    EXPECT_FALSE(view.PaintState().OpenInProgress);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass stayed";
    EXPECT_EQ(Main->Railway().RailCount(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&paintsAfter] { return paintsAfter > 0; }, 60000)) << "the view was not painted again";
    QObject::disconnect(counting);
}

// File › Open draws the opened plan once, at the view it opens with (fitted to the window): the view's
// reset and its fitting are not drawn on their way, which for a large plan is time the user waits.
TEST_F(TOpenCommandTest, TheOpenedPlanIsDrawnOnceAtTheFittedView)
{
    const QString name = PathOf(QStringLiteral("oval_16.olph"));
    KavroTest::WriteFileBytes(name, KavroTest::ReadFileBytes(OvalPlan));
    TPlanViewWidget &view = *Main->PaintBox();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    std::vector<double> zooms;
    const QMetaObject::Connection counting = QObject::connect(&view, &TPlanViewWidget::Painted, &view, [&] {
        if (!Main->OpenInProgress())
            zooms.push_back(Main->View().Zoom);
    });
    Open(name);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QObject::disconnect(counting);
    ASSERT_EQ(Main->Railway().RailCount(), 16);
    EXPECT_NE(Main->View().Zoom, 1.0) << "the oval was not fitted";
    ASSERT_EQ(zooms.size(), 1u) << "the plan view was drawn more than once for the opened plan";
    EXPECT_EQ(zooms.front(), Main->View().Zoom) << "drawn at a view on the way";
}

// A plan whose background picture cannot be found opens without it and says so; the plan is then not
// the file's any more, so a new plan asks first whether to save it.
TEST_F(TOpenCommandTest, APlanThatLostItsBackgroundPictureAsksToBeSaved)
{
    const QString name = PathOf(QStringLiteral("pictured.olph"));
    const QString picture = PathOf(QStringLiteral("gone.bmp"));
    KavroTest::WriteFileBytes(name, (QStringLiteral("# DRELM Project File\r\n\r\nV=2.0.2\r\n\r\nBI|500|400|") + picture +
                                     QStringLiteral("\r\n\r\nTStraightRail|G1|1|100\r\n"
                                                    "  RM|16.5|87|0.8|2.1|28|1.5|2.5|0|P|H0|0|0\r\n\r\n"
                                                    "TLES=1\r\n\r\n# DRELM EOF\r\n"))
                                        .toUtf8());
    Box.Shown.clear();
    Open(name);
    EXPECT_EQ(Main->Railway().RailCount(), 1);
    EXPECT_TRUE(Main->Railway().Background().FileName.isEmpty());
    ASSERT_FALSE(Box.Shown.empty()) << "the missing picture was not reported";
    EXPECT_TRUE(Box.LastMessage().contains(QStringLiteral("gone.bmp"))) << Box.LastMessage().toStdString();
    EXPECT_FALSE(Wiring().PlanCommands().Saved);

    Box.Shown.clear();
    Box.Answer(mrCancel);
    Main->Action(QStringLiteral("New1"))->trigger();
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_EQ(Box.LastMessage(), Translate(QStringLiteral("$wSaveChanges")));
    EXPECT_EQ(Main->Railway().RailCount(), 1) << "the cancelled question went on";

    // The same plan with its picture in place opens as saved.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(picture));
    Box.Answer(mrNo);
    Open(name);
    EXPECT_EQ(Main->Railway().Background().FileName, picture);
    EXPECT_TRUE(Wiring().PlanCommands().Saved);
}

} // namespace OpenCommandTest
