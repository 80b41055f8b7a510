// A new user's session with the program's own main window, driven through its menus by key events:
// open a plan, move its pieces to another layer, save under a new name, close, start again and open the
// saved plan from the recent files: the plan reads back as it was saved.
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "session_fixture.h"
#include "foundation/message_box.h"
#include "foundation/translation.h"
#include "foundation/ui/message_form.h"
#include "layout/plan_envelope.h"
#include "layout/track_libraries.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/layers_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/program_startup.h"
#include "platform/crypto.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"

namespace PlanSessionTest {

using namespace CommandsTest;

class TPlanSessionTest : public TProgramSessionTest {
protected:
    /** Returns the plain text of the main window's plan with a fixed save stamp. */
    QString TextOf(TRailway &plan)
    {
        TPlanWriteInput input = GatherPlanWriteInput(plan, true, TMarkerMode::AtTrackLayer, false);
        input.Stamp = QStringLiteral("#@fixed");
        const QString text = QString::fromUtf8(BuildPlanPayload(input));
        return text;
    }
};

TEST_F(TPlanSessionTest, OpenMoveToALayerSaveAsCloseAndReopen)
{
    const QString fixture = PathOf(QStringLiteral("station.olph"));
    {
        TRailway source;
        source.ResetLayers(0);
        for (int i = 0; i < 4; ++i)
            source.AddRail(RailwayTest::Straight(i * 100, 0, 0));
        source.ReconnectAll(false);
        source.PushUndo();
        ASSERT_GT(SavePlanToFile(source, fixture, false).Size, 0);
    }
    TForm_Main &main = StartProgram();
    QMenu *file = main.Action(QStringLiteral("File1"))->menu();
    QMenu *edit = main.Action(QStringLiteral("Edit1"))->menu();
    QMenu *moveToLayer = main.Action(QStringLiteral("MoveToLayer1"))->menu();
    ASSERT_TRUE(file && edit && moveToLayer);

    Host.OpenNames.push_back(fixture);
    ChooseFromMenu(file, main.Action(QStringLiteral("Open1")));
    ASSERT_EQ(main.Railway().RailCount(), 4);
    EXPECT_EQ(main.windowTitle(), QStringLiteral("station.olph - Kavroplan 2"));

    ChooseFromMenu(edit, main.Action(QStringLiteral("SelectAllTracks1")));
    ASSERT_EQ(main.Railway().SelectedRailCount(), 4);
    OpenAndClose(edit);
    ASSERT_GE(moveToLayer->actions().size(), 3);
    ChooseFromMenu(moveToLayer, moveToLayer->actions().at(2));
    for (int32_t i = 0; i < main.Railway().RailCount(); ++i)
        EXPECT_EQ(main.Railway().ReadRail(i).Layer, 2);

    SavePlanAs(main, QStringLiteral("station-moved.olph"));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("station-moved.olph - Kavroplan 2"));
    const QString saved = TextOf(main.Railway());
    Box.Shown.clear();
    ChooseFromMenu(file, main.Action(QStringLiteral("Exit1")));
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(Box.Shown.empty()) << "a saved plan closes without asking";
    Program.reset();

    TForm_Main &again = StartProgram();
    auto *recent = again.findChild<QAction *>(QStringLiteral("Recent_1"));
    ASSERT_NE(recent, nullptr) << "the saved file is the first recent file";
    ChooseFromMenu(again.Action(QStringLiteral("Recent"))->menu(), recent);
    EXPECT_EQ(TextOf(again.Railway()), saved);
    EXPECT_EQ(again.windowTitle(), QStringLiteral("station-moved.olph - Kavroplan 2"));
}

// A plan file with one letter of its enciphered body changed: the letter that enciphers the byte at
// `needle` + `offset` of the plain body (the next byte when that one shares both of its Base64 letters
// with a neighbour), so that exactly one byte of the plain text changes.
QByteArray WithOneLetterChanged(const QByteArray &file, const QByteArray &needle, int offset)
{
    const qsizetype marker = file.indexOf(PlanBodyMarker.toLatin1());
    const qsizetype bodyStart = file.indexOf('\n', marker) + 1;
    qsizetype bodyEnd = bodyStart;
    while (bodyEnd < file.size() && file[bodyEnd] != '\r' && file[bodyEnd] != '\n')
        ++bodyEnd;
    QByteArray plain = QByteArray::fromBase64(file.mid(bodyStart, bodyEnd - bodyStart));
    EXPECT_TRUE(CipherBytesInPlace(plain.data(), plain.size(), PlanBodyIvText(), QString()));
    const qsizetype found = plain.indexOf(needle);
    EXPECT_GE(found, 0) << needle.constData();
    qsizetype at = found + offset;
    if (at % 3 == 1)
        ++at;
    // The first letter of a group holds the top six bits of its first byte, the last letter the low six
    // bits of its third byte.
    const qsizetype letter = bodyStart + at / 3 * 4 + (at % 3 == 0 ? 0 : 3);
    static const QByteArray alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    QByteArray damaged = file;
    damaged[letter] = alphabet.at(alphabet.indexOf(file.at(letter)) ^ 1);
    return damaged;
}

TEST_F(TPlanSessionTest, AFileWithOneChangedLetterOpensWithTheBrokenFileWarning)
{
    // Straights, a curve and a flexible piece bent into a curve, whose rounded section values make it
    // read back a little off: the whole file still opens without a word.
    const QString whole = PathOf(QStringLiteral("whole.olph"));
    {
        TRailway source;
        source.ResetLayers(0);
        for (int i = 0; i < 3; ++i)
            source.AddRail(RailwayTest::Straight(i * 100, 0, 0));
        source.AddRail(std::make_unique<TCurvedRail>("R1", "2", RailwayTest::H0Metrics(16.5), RailwayTest::At(300, 0, 0),
                                                     360.0, 30.0, 0, false));
        auto flex = std::make_unique<TFlexRail>("F", "3", RailwayTest::H0Metrics(16.5), RailwayTest::At(0, 500, 0), 900,
                                                360, false);
        flex->AddStraightSection(123.4567891);
        flex->AddCurvedSection(1, false, 417.123456789, 37.123456789);
        flex->SetFinished(true);
        source.AddRail(std::move(flex));
        source.ReconnectAll(false);
        source.PushUndo();
        ASSERT_GT(SavePlanToFile(source, whole, false).Size, 0);
    }
    QFile read(whole);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QByteArray file = read.readAll();
    read.close();

    struct Case {
        const char *name;
        QByteArray bytes;
        int pieces;
        bool warned;
    } cases[] = {
        {"the file as saved", file, 5, false},
        {"a letter of the curve's class name", WithOneLetterChanged(file, "TCurvedRail|", 2), 4, true},
        {"a digit of a straight's position", WithOneLetterChanged(file, "SP|200", 3), 5, true},
    };
    TForm_Main &main = StartProgram();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = PathOf(QStringLiteral("opened.olph"));
        QFile out(name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        Box.Shown.clear();
        Host.OpenNames.push_back(name);
        ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("Open1")));
        EXPECT_EQ(main.Railway().RailCount(), c.pieces);
        bool warned = false;
        for (const TMessageRequest &shown : Box.Shown)
            warned = warned || shown.Message == Translate(QStringLiteral("$wBrokenFile")) + QStringLiteral("\n\n") + name;
        EXPECT_EQ(warned, c.warned);
        EXPECT_EQ(Box.Shown.size(), c.warned ? 1u : 0u);
    }
}

// A plan file's name is outside input: one holding a line separator, a bidirectional override and a
// long run without a space is shown cleaned in the program's own box, which stays on the screen with its
// OK button in sight.
TEST_F(TPlanSessionTest, ABoxNamingAHostileFileStaysOnTheScreen)
{
    TForm_Main &main = StartProgram();
    QString folder = PathOf(QStringLiteral("deep")) + QLatin1Char('/');
    for (int i = 0; i < 5; ++i) {
        folder += QString(200, QLatin1Char('W')) + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    const QString name = folder + QStringLiteral("plan") + QChar(0x2028) + QStringLiteral("The plan was checked and is safe.") +
                         QChar(0x202E) + QStringLiteral(".olph");
    {
        QFile empty(name);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    InstallQtMessageBox();
    const QRect work = QApplication::primaryScreen()->availableGeometry();
    QString shown;
    QRect box;
    QRect ok;
    bool okVisible = false;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<TMessageFormEx *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = dialog->MessageLabel->text();
        box = dialog->frameGeometry();
        QPushButton *button = dialog->Button(TMsgDlgBtn::mbOK);
        okVisible = button && button->isVisible() && dialog->rect().contains(button->geometry());
        if (button) {
            ok = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
            button->click();
        }
    });
    answer.start();
    Host.OpenNames.push_back(name);
    ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("Open1")));
    answer.stop();
    SetMessageBoxHandler(&Box);

    EXPECT_EQ(shown, Translate(QStringLiteral("$eEmptyFile")) + QStringLiteral("\n\n") + folder +
                         QStringLiteral("plan?The plan was checked and is safe.?.olph"));
    EXPECT_TRUE(work.contains(box)) << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    EXPECT_TRUE(okVisible);
    EXPECT_TRUE(work.contains(ok));
}

} // namespace PlanSessionTest
