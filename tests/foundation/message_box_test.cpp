/** @file message_box_test.cpp Dispatch of message boxes, the "do not show again" reminders and the link rule. */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "foundation/message_box.h"
#include "foundation/translation.h"
#include "tests/scripted_message_box.h"

// Each test gets its own data folder, so reminder files never leak between tests.
class MessageBoxTest : public ::testing::Test {
protected:
    // Points the program at the temporary folder through the environment, then clears translation
    // and message box state, so a test does not depend on what ran before it.
    void SetUp() override
    {
        ASSERT_TRUE(DataDir.isValid());
        // qgetenv gives a null array for an unset variable and an empty one for a variable set to
        // nothing; TearDown relies on that difference.
        SavedDataDir = qgetenv("KAVROPLAN_DATA_DIR");
        qputenv("KAVROPLAN_DATA_DIR", DataDir.path().toUtf8());
        ResetTranslation();
        ResetMessageBoxState();
        // A fixed date makes the stamp in the reminder file predictable: 20240131.
        SetReminderDateSource([] { return QDate(2024, 1, 31); });
    }
    void TearDown() override
    {
        ResetMessageBoxState();
        if (SavedDataDir.isNull())
            qunsetenv("KAVROPLAN_DATA_DIR");
        else
            qputenv("KAVROPLAN_DATA_DIR", SavedDataDir);
    }

    // A file that cannot be opened reads as empty, so a missing file and an empty one look the
    // same to the caller.
    QByteArray ReadReminderFile() const
    {
        QFile file(DataDir.filePath(QStringLiteral("dnd_msgs.dat")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir DataDir;
    QByteArray SavedDataDir;
    KavroTest::TScriptedMessageBox Box;
};

TEST_F(MessageBoxTest, ShowMessageExHandsTheRequestToTheHandler)
{
    Box.Answer(mrNo);
    const int result = ShowMessageEx(QStringLiteral("Save?"), TMsgDlgType::mtConfirmation, mbYesNoCancel, 0, 0,
                                     QStringLiteral("Kavroplan"), 3);
    EXPECT_EQ(result, mrNo);
    ASSERT_EQ(Box.Shown.size(), 1u);
    const TMessageRequest &shown = Box.Shown[0];
    EXPECT_EQ(shown.Message, QStringLiteral("Save?"));
    EXPECT_EQ(shown.Type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(shown.Buttons, mbYesNoCancel);
    EXPECT_EQ(shown.Caption, QStringLiteral("Kavroplan"));
    EXPECT_EQ(shown.IconIndex, 3);
    // Only the "show once" boxes carry a check box; a plain box must leave its text empty.
    EXPECT_TRUE(shown.CheckBoxText.isEmpty());
    // The script is used up: the default answer follows.
    EXPECT_EQ(ShowMessageEx(QStringLiteral("Done"), TMsgDlgType::mtInformation, mbOKOnly), mrOk);
}

TEST_F(MessageBoxTest, MessageDlgBeepBeepsTheTypeThenShows)
{
    Box.Answer(mrRetry);
    EXPECT_EQ(MessageDlgBeep(QStringLiteral("Disk?"), TMsgDlgType::mtWarning, mbAbortRetryIgnore, -1), mrRetry);
    ASSERT_EQ(Box.Beeps.size(), 1u);
    // The beep gets the same type as the box, so the sound fits the message.
    EXPECT_EQ(Box.Beeps[0], TMsgDlgType::mtWarning);
    EXPECT_EQ(Box.LastMessage(), QStringLiteral("Disk?"));
}

TEST_F(MessageBoxTest, WithoutHandlerABoxCountsAsClosed)
{
    // The previous handler is kept and put back, because the fixture's box still expects to be the
    // one in place.
    IMessageBoxHandler *previous = SetMessageBoxHandler(nullptr);
    // The result is mrCancel even though the box offers only an OK button, so callers must expect
    // it from any box.
    EXPECT_EQ(ShowMessageEx(QStringLiteral("unseen"), TMsgDlgType::mtError, mbOKOnly), mrCancel);
    SetMessageBoxHandler(previous);
}

TEST_F(MessageBoxTest, ShowMessageOnceRemembersTickedChoice)
{
    const QString key = QStringLiteral("MsgAtEnd_abc");
    // Ticked but cancelled, and OK without the tick: nothing is remembered.
    Box.Answer(mrCancel, true);
    // Answers are used up in the order they are queued: the first call below gets the cancel, the
    // second the OK.
    Box.Answer(mrOk, false);
    EXPECT_EQ(ShowMessageOnce(key, QStringLiteral("Note"), TMsgDlgType::mtInformation), mrCancel);
    EXPECT_EQ(ShowMessageOnce(key, QStringLiteral("Note"), TMsgDlgType::mtInformation), mrOk);
    EXPECT_FALSE(HasReminder(key));
    ASSERT_EQ(Box.Shown.size(), 2u);
    EXPECT_EQ(Box.Shown[0].CheckBoxText, QStringLiteral("Не показвай повече това съобщение"));
    EXPECT_EQ(Box.Shown[0].Buttons, mbOKOnly);

    Box.Answer(mrOk, true);
    EXPECT_EQ(ShowMessageOnce(key, QStringLiteral("Note"), TMsgDlgType::mtInformation), mrOk);
    EXPECT_TRUE(HasReminder(key));
    // Nothing here calls SaveReminderList: accepting with the tick writes the file at once, one
    // "key=yyyymmdd" line ended by CR LF.
    EXPECT_EQ(ReadReminderFile(), QByteArray("MsgAtEnd_abc=20240131\r\n"));

    // From then on the message is not shown.
    EXPECT_EQ(ShowMessageOnce(key, QStringLiteral("Note"), TMsgDlgType::mtInformation), mrOk);
    // The count stays at three, so the mrOk above came from the remembered choice and not from the
    // box's default answer.
    EXPECT_EQ(Box.Shown.size(), 3u);
}

TEST_F(MessageBoxTest, ReminderFileReadsBack)
{
    {
        QFile file(DataDir.filePath(QStringLiteral("dnd_msgs.dat")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Mixes both line endings, a blank line and a last line without an ending. The blank line
        // must vanish, and keys may hold colons and spaces.
        file.write("SupFUFNO=1\r\n\r\n1:1_ManPrn=20230405\nLib Name=20220101");
    }
    LoadReminderList();
    EXPECT_EQ(ReminderList(), QStringList({QStringLiteral("SupFUFNO=1"), QStringLiteral("1:1_ManPrn=20230405"),
                                           QStringLiteral("Lib Name=20220101")}));
    EXPECT_TRUE(HasReminder(QStringLiteral("Lib Name")));
    // Keys are compared with their letter case, and the next check shows that a whole "key=date"
    // line does not pass for a key.
    EXPECT_FALSE(HasReminder(QStringLiteral("lib name")));
    EXPECT_FALSE(HasReminder(QStringLiteral("SupFUFNO=1")));

    // The key holds Cyrillic letters, so the round trip also covers the file's text encoding. The
    // three lines read before plus this one make the four expected.
    AddReminder(QStringLiteral("Новo"), QDate(2025, 12, 1));
    ASSERT_TRUE(SaveReminderList());
    LoadReminderList();
    EXPECT_EQ(ReminderList().size(), 4);
    EXPECT_EQ(ReminderList().back(), QStringLiteral("Новo=20251201"));
}

TEST_F(MessageBoxTest, TheReminderListIsWrittenThroughItsLink)
{
    // A user who keeps the list elsewhere links it into the data folder; saving keeps the link.
    const QString kept = DataDir.filePath(QStringLiteral("kept_reminders.dat"));
    const QString name = DataDir.filePath(QStringLiteral("dnd_msgs.dat"));
    // Creating a link fails when the name is already taken.
    QFile::remove(name);
    // The link target is relative, so it is resolved from the data folder. It does not exist yet,
    // so saving has to create it through the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("kept_reminders.dat"), name));
    AddReminder(QStringLiteral("Linked"), QDate(2026, 1, 2));
    ASSERT_TRUE(SaveReminderList());
    // Saving by renaming a new file over the old name would turn the link into a plain file and
    // leave the kept list behind.
    EXPECT_TRUE(QFileInfo(name).isSymLink());
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Linked=20260102\r\n"));
}

TEST_F(MessageBoxTest, MissingReminderFileGivesAnEmptyList)
{
    // Puts a line into the list in memory first, so the test proves that loading clears old
    // entries even when there is no file to read.
    ReminderList().append(QStringLiteral("stale=1"));
    LoadReminderList();
    EXPECT_TRUE(ReminderList().isEmpty());
}

// Needs no fixture: ResolveMessageLink returns the action and its target, and the test compares
// these without carrying them out.
TEST(MessageLinks, MenuLinksOnlyFromTheProgramAndWebLinksFromAnywhere)
{
    using A = TMessageLinkAction;
    struct Case {
        const char *link;
        TTextOrigin origin;
        A::Kind action;
        const char *target;
    } cases[] = {
        {"^MC^CheckForUpdates1", TTextOrigin::Program, A::ClickMenuItem, "CheckForUpdates1"},
        {"^MC^CheckForUpdates1", TTextOrigin::Outside, A::None, ""},
        {"^MC^", TTextOrigin::Program, A::None, ""},
        {"https://example.org/help?x=1", TTextOrigin::Outside, A::OpenUrl, "https://example.org/help?x=1"},
        {"HTTP://example.org", TTextOrigin::Outside, A::OpenUrl, "HTTP://example.org"},
        {"file:///etc/passwd", TTextOrigin::Outside, A::None, ""},
        {"javascript:alert(1)", TTextOrigin::Outside, A::None, ""},
        {"/usr/bin/xterm", TTextOrigin::Outside, A::None, ""},
        {"https://", TTextOrigin::Outside, A::None, ""},
        {"", TTextOrigin::Program, A::None, ""},
        {"file:///tmp/list.html", TTextOrigin::Program, A::OpenUrl, "file:///tmp/list.html"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        const A action = ResolveMessageLink(QString::fromUtf8(c.link), c.origin);
        EXPECT_EQ(action.Action, c.action);
        EXPECT_EQ(action.Target, QString::fromUtf8(c.target));
    }
}
