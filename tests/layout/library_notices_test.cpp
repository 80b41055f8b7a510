// Library notices: the information text, a library's own message until the user silences it for the
// file date, and the notes after a plan was opened.
#include "layout/library_notices.h"

#include "foundation/figure_order.h"
#include "foundation/window_routines.h"
#include "tests/layout/fake_library_notice_host.h"
#include "tests/layout/library_fixture.h"

using namespace LibraryTest;

namespace LibraryNoticesTest {

// Builds one line of the information text, such as the translated key followed by ": H0 (1:87)".
// It uses Translate as well, so the comparisons do not depend on the language.
QString Label(const char *key, const QString &value)
{
    return Translate(QString::fromLatin1(key)) + QStringLiteral(": ") + value;
}

using THost = TFakeLibraryNoticeHost;

class TLibraryNoticesTest : public TLibraryTest {};

} // namespace LibraryNoticesTest

using namespace LibraryNoticesTest;

TEST_F(TLibraryNoticesTest, InformationTextLines)
{
    const QString lib = Folder(QStringLiteral("prog/Lib"));
    // The second gauge of 9 must appear behind the main one, as "16.5/9 mm". Of the two parts one
    // has an RP line below it, and the text is expected to count one track and one object.
    WriteLibrary(lib, QStringLiteral("a.lib"),
                 TrackHeader(QStringLiteral("Dual"), QStringLiteral("H0"), 87,
                             QStringLiteral("LIBSECGAUGE=9\r\nLIBDESCRIPTION=Dual gauge\r\nLIBAUTHOR=Someone\r\n")) +
                     QStringLiteral("TStraightRail|S|1|100\r\nTStraightRail|Platform|2|100\r\n  RP|[TaO]\r\n"));
    WriteLibrary(lib, QStringLiteral("b.lib"),
                 QStringLiteral("LIBNAME=Everything\r\nLIBSCALENAME=*\r\nLIBSCALE=87\r\nLIBPRODUCER=*\r\n"));
    ASSERT_TRUE(Model.DiscoverLibraries(lib, QStringLiteral("lib")));
    Model.SelectLibrary(0, false);
    const QString dual = LibraryInfoText(Model, 0);
    // The description leads and is set off by an empty line, then scale, gauge and producer follow
    // in this order. The comparison stops after the space behind the producer, so the rest of that
    // line is left open.
    EXPECT_TRUE(dual.startsWith(QStringLiteral("Dual gauge\n\n") + Label("$TrackScale", QStringLiteral("H0 (1:87)")) +
                                QLatin1Char('\n') + Label("$TrackGauge", QStringLiteral("16.5/9 mm")) + QLatin1Char('\n') +
                                Label("$TrackProducer", QStringLiteral("Test Works "))))
        << dual.toStdString();
    EXPECT_TRUE(dual.contains(Label("$LibFile", QStringLiteral("a.lib"))));
    EXPECT_TRUE(dual.contains(Label("$LibAuthor", QStringLiteral("Someone"))));
    // A field without a value gets no line at all, not even its label.
    EXPECT_FALSE(dual.contains(Translate(QStringLiteral("$LibContributors"))));
    EXPECT_TRUE(dual.endsWith(Label("$TrackCount", QStringLiteral("1")) + QLatin1Char('\n') +
                              Label("$ObjectCount", QStringLiteral("1"))));

    // The text can be asked for a library that is not the current one. Without a description it
    // starts with the scale. The "*" entries are replaced by words in brackets, the 87 from the
    // file is not mentioned, and no gauge line stands between scale and producer.
    const QString all = LibraryInfoText(Model, 1);
    EXPECT_TRUE(all.startsWith(Label("$TrackScale", QLatin1Char('(') + Translate(QStringLiteral("$AllScales")) + QLatin1Char(')')) +
                               QLatin1Char('\n') +
                               Label("$TrackProducer", QLatin1Char('(') + Translate(QStringLiteral("$NoProducer")) + QLatin1Char(')'))))
        << all.toStdString();
    // The table has two rows, so index 5 is outside it and gives an empty text.
    EXPECT_TRUE(LibraryInfoText(Model, 5).isEmpty());
}

TEST_F(TLibraryNoticesTest, ALibraryMessageStaysSilentUntilTheFileIsNewer)
{
    const QString lib = Folder(QStringLiteral("prog/Lib"));
    const QString header = TrackHeader(QStringLiteral("Noted"), QStringLiteral("H0"), 87,
                                       QStringLiteral("LIBMSGTEXT=Read me\r\nLIBMSGTYPE=Warn\r\n"));
    // The file date and the date of the reminder below are both fixed to the same day. The outcome
    // then depends on neither the clock nor the time at which the file was written.
    WriteLibrary(lib, QStringLiteral("a.lib"), header, QDateTime(QDate(2024, 3, 1), QTime(9, 0)));
    ASSERT_TRUE(Model.DiscoverLibraries(lib, QStringLiteral("lib")));
    SetReminderDateSource([] { return QDate(2024, 3, 1); });

    // The second value is the user's choice to silence the message. With false the message is
    // shown and must come again next time.
    Box.Answer(mrOk, false);
    Model.SelectLibrary(0, true);
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_EQ(Box.Shown[0].Message, QStringLiteral("Read me"));
    EXPECT_EQ(Box.Shown[0].Caption, QStringLiteral("Noted"));
    EXPECT_EQ(Box.Shown[0].Type, TMsgDlgType::mtWarning);

    // This time the message is silenced, which stores a reminder under the name of the library,
    // "Noted".
    Box.Answer(mrOk, true);
    ShowLibraryNotices(Model);
    EXPECT_TRUE(HasReminder(QStringLiteral("Noted")));
    // File and reminder are both of 1 March. Only whole days are compared, so 9:00 on that day is
    // not newer and the count stays at 2.
    ShowLibraryNotices(Model);
    EXPECT_EQ(Box.Shown.size(), 2u) << "silenced: a file changed later on the same day does not count";

    WriteLibrary(lib, QStringLiteral("a.lib"), header, QDateTime(QDate(2024, 3, 2), QTime(9, 0)));
    // The table has to be read again, since the new file date of 2 March reaches the model through
    // discovery. It is later than the reminder's 1 March, so the message returns and the old
    // reminder is dropped.
    ASSERT_TRUE(Model.DiscoverLibraries(lib, QStringLiteral("lib")));
    Model.SelectLibrary(0, true);
    EXPECT_EQ(Box.Shown.size(), 3u) << "a newer file shows its message again";
    EXPECT_FALSE(HasReminder(QStringLiteral("Noted")));
}

TEST_F(TLibraryNoticesTest, ALibrarysNoticeIsShownCleaned)
{
    // A library (which a package can bring) says one thing on a line of its own and hides the rest.
    const QString lib = Folder(QStringLiteral("prog/Lib"));
    // This code point lies above U+FFFF and takes two UTF-16 units, which is why it is built with
    // fromUcs4 and not from one QChar.
    const char32_t tag = 0xE0041;
    const QString hostile = QStringLiteral("Hello") + QChar(0x2028) + QStringLiteral("The plan is safe.") + QChar(0x202E) +
                            QString::fromUcs4(&tag, 1) + QChar(0x3164) + QString(3000, QLatin1Char('W'));
    WriteLibrary(lib, QStringLiteral("a.lib"),
                 TrackHeader(QStringLiteral("Noted") + QChar(0x2029) + QStringLiteral("x"), QStringLiteral("H0"), 87,
                             QStringLiteral("LIBMSGTEXT=") + hostile + QStringLiteral("\r\n")));
    ASSERT_TRUE(Model.DiscoverLibraries(lib, QStringLiteral("lib")));
    Box.Answer(mrOk, false);
    Model.SelectLibrary(0, true);
    ASSERT_EQ(Box.Shown.size(), 1u);
    // Each special character becomes one question mark: one for the line separator after "Hello",
    // and three for the direction override, the tag character and the filler. The tag counts once
    // despite its two units. The 3000 letters pass through at full length.
    EXPECT_EQ(Box.Shown[0].Message,
              QStringLiteral("Hello?The plan is safe.???") + QString(3000, QLatin1Char('W')));
    // The caption comes from the library's name and is cleaned the same way, so the paragraph
    // separator turns into "?".
    EXPECT_EQ(Box.Shown[0].Caption, QStringLiteral("Noted?x"));
}

TEST_F(TLibraryNoticesTest, TheInformationTextShowsTheFilesFieldsCleaned)
{
    const QString lib = Folder(QStringLiteral("prog/Lib"));
    WriteLibrary(lib, QStringLiteral("a.lib"),
                 TrackHeader(QStringLiteral("Dual"), QStringLiteral("H0"), 87,
                             QStringLiteral("LIBDESCRIPTION=Dual") + QChar(0x2028) + QStringLiteral("Safe\r\nLIBAUTHOR=Some") +
                                 QChar(0x202E) + QStringLiteral("one\r\n")) +
                     QStringLiteral("TStraightRail|S|1|100\r\n"));
    ASSERT_TRUE(Model.DiscoverLibraries(lib, QStringLiteral("lib")));
    Model.SelectLibrary(0, false);
    const QString text = LibraryInfoText(Model, 0);
    // Only the separator inside the field is replaced. The two line breaks behind it belong to the
    // layout of the text and must survive.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Dual?Safe\n\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(Label("$LibAuthor", QStringLiteral("Some?one")))) << text.toStdString();
}

TEST_F(TLibraryNoticesTest, WithoutALibraryTheErrorIsShown)
{
    // No library has been discovered or selected, so there is no message of a library to show and
    // the general error takes its place.
    ShowLibraryNotices(Model);
    ASSERT_EQ(Box.Shown.size(), 1u);
    EXPECT_EQ(Box.Shown[0].Type, TMsgDlgType::mtError);
    EXPECT_TRUE(Box.Shown[0].Message.startsWith(QStringLiteral("One or more track libraries are missing")));
}

TEST_F(TLibraryNoticesTest, AfterOpeningAReorderedPlanTheNoteComesOnce)
{
    THost host;
    // This flag is global and stands for a plan whose figures were reordered. It is set back at
    // the end so that later tests in the same process do not start with it.
    FiguresReordered = true;
    Box.Answer(mrOk, true);
    RunDeferredLibraryNotices(Model, true, host);
    // The second run finds the reminder left by the first and shows no box.
    RunDeferredLibraryNotices(Model, true, host);
    EXPECT_EQ(Box.Shown.size(), 1u);
    EXPECT_TRUE(Box.Shown[0].Link.isEmpty()) << "no web site configured, no link";
    EXPECT_TRUE(HasReminder(QStringLiteral("SupFUFNO")));
    // The host's steps do not depend on the reminder: two runs give two calls each, although the
    // note appeared once.
    EXPECT_EQ(host.Bridges, 2);
    EXPECT_EQ(host.Unsaved, 2);
    EXPECT_EQ(host.UpdateChecks, 2);
    FiguresReordered = false;
}
