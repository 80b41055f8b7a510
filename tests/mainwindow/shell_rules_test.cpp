/** @file shell_rules_test.cpp The rules of the program's shell without windows: version comparison, the
 *  update description's digest and marks, the daily and half-day date rules, the choice of the message
 *  shown at close, the Tools submenus, the About window's layout and the web addresses. */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "foundation/translation.h"
#include "mainwindow/about_layout.h"
#include "mainwindow/exit_messages.h"
#include "mainwindow/tools_menu.h"
#include "mainwindow/update_check.h"
#include "mainwindow/web_links.h"
#include "platform/config.h"
#include "platform/crypto.h"
#include "tests/test_support.h"
#include "track/flex_path.h"
#include "track/flex_rail.h"
#include "track/stretch_rail.h"
#include "track/straight_rail.h"

namespace ShellRulesTestImpl {

// A description as a publisher makes it: the digest computed over the text with the placeholder.
QString SignedDescription(const QString &version, const QString &extra = QString())
{
    // The digest cannot be part of the text it is taken over, so the text is first built with the
    // placeholder in the digest's place. A "<" follows the placeholder at once, so the digest that
    // replaces it stands between the mark and a "<".
    QString text = QStringLiteral("<Update>\r\n") + UpdateDigestMark +
                   UpdateDigestPlaceholder + QStringLiteral("<\r\n<Program_Version>") + version +
                   QStringLiteral("</Program_Version>\r\n") + extra + QStringLiteral("</Update>\r\n");
    // Taken before the replacement below; after it the text would already hold something other
    // than the placeholder, and the reader's check could not arrive at the same digest.
    const QString digest = Md5Text(text);
    return text.replace(UpdateDigestPlaceholder, digest);
}

// An exit-message line with its digest.
QString Signed(const QString &body)
{
    // The digest covers the body without the separator, and it becomes the line's last field. A
    // test that changes the body after this call gets a line whose digest no longer fits.
    return body + QLatin1Char('|') + Md5Text(body);
}

} // namespace ShellRulesTestImpl

using namespace ShellRulesTestImpl;

// The result is 1 when the second version is higher, -1 when the first is, and 0 when they are
// equal. Parts compare as numbers: "2.0.9" against "2.0.10" gives 1 because 9 is less than 10,
// although plain text order would put "2.0.10" first.
TEST(UpdateRules, CompareVersionsReadsNumberByNumber)
{
    struct Case {
        const char *A;
        const char *B;
        int Expected;
    };
    // A part that is absent, empty or not a number counts as 0. So "2.0" equals "2.0.0", "2.x.1"
    // and "2..1" both equal "2.0.1", and an empty version equals "0.0". The first differing part
    // decides: "2.0.2" against "10" gives 1 on 2 < 10, however many parts follow.
    const Case cases[] = {
        {"2.0", "2.0.0", 0},    {"2.0.2", "2.0.2", 0},   {"2.0.2", "2.0.2.1", 1}, {"2.0.9", "2.0.10", 1},
        {"2.0.10", "2.0", -1},  {"2.1", "2.0.99", -1},   {"2.x.1", "2.0.1", 0},   {"", "0.0", 0},
        {"2.0.2", "10", 1},     {"3", "2.9.9", -1},      {"2..1", "2.0.1", 0},
    };
    for (const Case &c : cases) {
        // Names the case in a failure, since an EXPECT lets the loop run on to the next one.
        SCOPED_TRACE(std::string(c.A) + " vs " + c.B);
        EXPECT_EQ(CompareVersions(QString::fromLatin1(c.A), QString::fromLatin1(c.B)), c.Expected);
    }
}

// The name is what follows the last slash. An address that ends in a slash names no file and gives
// an empty text.
TEST(UpdateRules, UrlFileNameIsTheLastPart)
{
    EXPECT_EQ(UrlFileName(QStringLiteral("https://host/dl/setup-2.1.exe")), QStringLiteral("setup-2.1.exe"));
    EXPECT_EQ(UrlFileName(QStringLiteral("https://host/dl/")), QString());
    // Without a slash there is no last part, so a bare file name gives an empty text and not
    // itself. Qt treats a null string and an empty one as equal, so the comparison accepts either.
    EXPECT_EQ(UrlFileName(QStringLiteral("setup.exe")), QString());
}

TEST(UpdateRules, DigestProvesTheTextWhole)
{
    const QString good = SignedDescription(QStringLiteral("2.1.0"));
    struct Case {
        const char *What;
        QString Text;
        bool Expected;
    };
    // Only the version changes; the digest inside the text stays the one computed for 2.1.0 and so
    // no longer fits.
    QString changed = good;
    changed.replace(QStringLiteral("2.1.0"), QStringLiteral("2.1.1"));
    QString lower = good;
    // The dereference relies on SignedDescription having written the mark; a text without it has
    // no value to give here.
    const QString digest = *DescriptionValue(good, UpdateDigestMark);
    // The comparison of digests is sensitive to case: the same digest in small letters is refused.
    lower.replace(digest, digest.toLower());
    QString noMark = good;
    // The digest itself is still in the text, but without its mark it cannot be found, and a text
    // whose digest is not found counts as not proven.
    noMark.replace(UpdateDigestMark, QStringLiteral("<Other>"));
    const Case cases[] = {
        {"as published", good, true},
        {"one character changed", changed, false},
        {"digest in lower case", lower, false},
        {"no digest mark", noMark, false},
        {"empty", QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(CheckUpdateFileDigest(c.Text), c.Expected);
    }
}

TEST(UpdateRules, DescriptionTextEndsEveryLineWithCrLf)
{
    // A lone LF gains its CR, an existing CRLF is not doubled, and a last line without an end gets
    // one. The digest is computed over line ends too, so one CR too many or too few would make a
    // good description fail.
    EXPECT_EQ(DescriptionText("a\nb\r\nc"), QStringLiteral("a\r\nb\r\nc\r\n"));
    EXPECT_EQ(DescriptionText("a\r\n"), QStringLiteral("a\r\n"));
    // A description published with LF line ends still proves whole once read.
    QString published = SignedDescription(QStringLiteral("2.1"));
    // The digest was taken over CRLF text, then each CRLF was cut to LF. The check passes only if
    // DescriptionText restores exactly the line ends that were there when the digest was made.
    EXPECT_TRUE(CheckUpdateFileDigest(DescriptionText(published.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8())));
}

TEST(UpdateRules, DecisionFollowsDigestSettingAndVersion)
{
    // One line for each language, as code, note and address parted by "|". The download address
    // stands in an element of its own and does not depend on the language.
    const QString permissions = QStringLiteral("<Distribution_Permissions>\r\nEN|Free update|https://shop/en\r\n"
                                               "DE|Kostenlos|https://shop/de\r\n</Distribution_Permissions>\r\n"
                                               "<Primary_Download_URL>https://host/dl/setup.exe</Primary_Download_URL>\r\n");
    // Against the program's 2.0.2 the fourth part decides: 1 against a missing part that counts as
    // 0, so this version is newer.
    const QString newer = SignedDescription(QStringLiteral("2.0.2.1"), permissions);
    const QString same = SignedDescription(QStringLiteral("2.0.2"));
    QString broken = newer;
    // Changed after signing, so the description keeps a digest that belongs to the earlier
    // wording.
    broken.replace(QStringLiteral("Free"), QStringLiteral("Frea"));
    // Built by hand because SignedDescription writes a version element into its text, and this
    // case needs a correct digest without one.
    QString noVersion = QStringLiteral("<Update>") + UpdateDigestMark + UpdateDigestPlaceholder +
                        QStringLiteral("<</Update>\r\n");
    // The argument is computed before replace changes the text, so the digest is again taken over
    // the text with the placeholder.
    noVersion.replace(UpdateDigestPlaceholder, Md5Text(noVersion));
    struct Case {
        const char *What;
        QString Text;
        bool Manual;
        bool AutomaticOn;
        TUpdateOutcome Expected;
    };
    // A manual check reports its outcome to the user, and it runs even when the automatic setting
    // is off. An automatic one stays silent about an equal version and a bad digest, but a
    // description without a version is reported either way.
    const Case cases[] = {
        {"manual, newer", newer, true, false, TUpdateOutcome::NewVersion},
        {"automatic, newer", newer, false, true, TUpdateOutcome::NewVersion},
        {"automatic with the setting off", newer, false, false, TUpdateOutcome::Silent},
        {"manual, same version", same, true, true, TUpdateOutcome::UpToDate},
        {"automatic, same version", same, false, true, TUpdateOutcome::Silent},
        {"manual, bad digest", broken, true, true, TUpdateOutcome::BadChecksum},
        {"automatic, bad digest", broken, false, true, TUpdateOutcome::Silent},
        {"manual, no version", noVersion, true, true, TUpdateOutcome::NoVersion},
        {"automatic, no version", noVersion, false, true, TUpdateOutcome::NoVersion},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(DecideUpdate(c.Text, QStringLiteral("2.0.2"), c.Manual, c.AutomaticOn, QStringLiteral("EN")).Outcome,
                  c.Expected);
    }
    // The language picks the line of the permissions block, so DE gets both the German note and
    // the German address.
    const TUpdateDecision offer = DecideUpdate(newer, QStringLiteral("2.0.2"), true, true, QStringLiteral("DE"));
    EXPECT_EQ(offer.Version, QStringLiteral("2.0.2.1"));
    EXPECT_EQ(offer.Note.Text, QStringLiteral("Kostenlos"));
    EXPECT_EQ(offer.Note.Address, QStringLiteral("https://shop/de"));
    EXPECT_EQ(offer.DownloadAddress, QStringLiteral("https://host/dl/setup.exe"));
    // FR has no line in the block; the English line stands in, with its note and its address taken
    // together.
    const TUpdateDecision english = DecideUpdate(newer, QStringLiteral("2.0.2"), true, true, QStringLiteral("FR"));
    EXPECT_EQ(english.Note.Text, QStringLiteral("Free update"));
    EXPECT_EQ(english.Note.Address, QStringLiteral("https://shop/en"));
}

// The first %s takes the version and the second one parts the question from the details, with the
// spaces around the cut removed. In the question the maker word becomes the program's name. In the
// details the word stays, while the address given third is replaced by the one given fourth.
TEST(UpdateRules, OfferSplitsQuestionAndDetails)
{
    const TUpdateOffer offer =
        BuildUpdateOffer(QStringLiteral("DRELM %s is out. %s See https://maker/ for DRELM news."), QStringLiteral("2.1"),
                         QStringLiteral("https://maker/"), QStringLiteral("https://shop/"));
    EXPECT_EQ(offer.Question, QStringLiteral("Kavroplan 2.1 is out."));
    EXPECT_EQ(offer.Details, QStringLiteral("See https://shop/ for DRELM news."));
}

// What counts is the change of day and not the hours passed. A check at 23:59 is due again 61
// seconds later, at 00:00:01, while one made at 00:05 is not due at 23:00 of the same day.
TEST(UpdateRules, DailyCheckIsDueFromMidnightAfterTheLastCheck)
{
    // The rule works on days as a number with the time as the fraction, the same form in which the
    // date file keeps them.
    const double lastEvening = DateTimeToDays(QDateTime(QDate(2026, 3, 9), QTime(23, 59)));
    struct Case {
        const char *What;
        double Last;
        QDateTime Now;
        bool Expected;
    };
    // A last check of 0 stands for none so far and is due at once. Midnight itself is not yet due,
    // because the comparison is strict: the present must lie after the start of the day.
    const Case cases[] = {
        {"first run", 0, QDateTime(QDate(2026, 3, 10), QTime(8, 0)), true},
        {"same evening", lastEvening, QDateTime(QDate(2026, 3, 9), QTime(23, 59, 30)), false},
        {"just after midnight", lastEvening, QDateTime(QDate(2026, 3, 10), QTime(0, 0, 1)), true},
        {"exactly midnight", lastEvening, QDateTime(QDate(2026, 3, 10), QTime(0, 0)), false},
        {"morning after an early check", DateTimeToDays(QDateTime(QDate(2026, 3, 10), QTime(0, 5))),
         QDateTime(QDate(2026, 3, 10), QTime(23, 0)), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(DailyCheckDue(c.Last, DateTimeToDays(c.Now)), c.Expected);
    }
}

TEST(UpdateRules, DateFileReadsEitherSeparatorAndWritesADot)
{
    // The folder and the files in it are removed when this object goes out of scope, so nothing
    // stays behind after the test.
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("date.dat"));
    struct Case {
        const char *Content;
        double Expected;
    };
    // Either decimal separator is read. Whatever is no usable number gives 0, which the daily rule
    // takes as no check so far. "nan" needs its own case: number parsers accept it, and since
    // comparisons with it are false, a date rule could not work with it.
    const Case cases[] = {
        {"46090.75\r\n", 46090.75}, {"46090,75\r\n", 46090.75}, {"garbage\r\n", 0}, {"", 0}, {"nan\r\n", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Content);
        KavroTest::WriteFileBytes(name, c.Content);
        EXPECT_DOUBLE_EQ(ReadDateFile(name), c.Expected);
    }
    // A missing file reads like an unreadable one, so a first run needs no file prepared for it.
    EXPECT_EQ(ReadDateFile(dir.filePath(QStringLiteral("missing.dat"))), 0);
    // Asserted because the next line reads the file; without a successful write it would compare
    // the bytes left by the last case of the loop.
    ASSERT_TRUE(WriteDateFile(name, 46090.5));
    // Compared byte by byte: a point as separator whatever the locale, and a CRLF at the end.
    EXPECT_EQ(KavroTest::ReadFileBytes(name), QByteArray("46090.5\r\n"));
}

TEST(ExitDialogRules, HalfDayRuleArmsOnlyAfterTwelveHours)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("bsflst.dat"));
    // The fraction .25 is six in the morning. Twelve hours are 0.5 days, so 11 / 24 (about 0.458)
    // stays below the limit and 13 / 24 (about 0.542) passes it.
    const double start = 46000.25;
    // First run: recorded, not armed.
    EXPECT_FALSE(CheckShowInterval(name, start));
    EXPECT_DOUBLE_EQ(ReadDateFile(name), start);
    // Eleven hours later: not armed, file unchanged.
    EXPECT_FALSE(CheckShowInterval(name, start + 11 / 24.0));
    // The old time must stay in the file. If a refusal recorded the new time, a user who closes
    // the program more often than every twelve hours would push the limit ahead each time and not
    // reach it.
    EXPECT_DOUBLE_EQ(ReadDateFile(name), start);
    // Thirteen hours later: armed, and the new time recorded.
    EXPECT_TRUE(CheckShowInterval(name, start + 13 / 24.0));
    // The time has been through decimal text, so it is compared with a tolerance; 1e-9 days is
    // less than a ten-thousandth of a second.
    EXPECT_NEAR(ReadDateFile(name), start + 13 / 24.0, 1e-9);
    // A file that cannot be written arms the dialog.
    EXPECT_TRUE(CheckShowInterval(dir.filePath(QStringLiteral("no/such/folder/bsflst.dat")), start));
}

// The fields of a line are lowest version, highest version, condition, exclusion, caption, picture
// and link, then two colours that may be left out, and last the digest. The first line that passes
// all the tests wins.
TEST(ExitDialogRules, SelectsTheFirstSuitableLine)
{
    const QString pic = QStringLiteral("https://img/a.jpg");
    const QString link = QStringLiteral("https://shop/a");
    const auto line = [&](const QString &fields) { return Signed(fields); };
    // Only module 7 is installed, so in the cases below 7 stands for a module that is there and 8
    // for one that is missing.
    const auto installed = [](int module) { return module == 7; };
    struct Case {
        const char *What;
        QStringList Lines;
        const char *ExpectedCaption; // nullptr: nothing shown
    };
    // Signed first and changed afterwards, so the line is well formed in its fields and fails on
    // its digest alone.
    QString badDigest = line(QStringLiteral("2000|2002|0||Bad|") + pic + QLatin1Char('|') + link);
    badDigest.replace(QStringLiteral("Bad"), QStringLiteral("Bat"));
    // The unsuitable lines carry correct digests except where the digest is the point, so each is
    // refused for the field its case names. The first three pin the program's version at 2002: it
    // lies within 2000 to 2002, below 2003 and above 2001, so the upper bound counts as inside. A
    // condition that is empty, 0 or negative other than -1 asks for no module.
    const Case cases[] = {
        {"in range", {line(QStringLiteral("2000|2002|0||Hello|") + pic + QLatin1Char('|') + link)}, "Hello"},
        {"later versions only", {line(QStringLiteral("2003|2010|0||Later|") + pic + QLatin1Char('|') + link)}, nullptr},
        {"earlier versions only", {line(QStringLiteral("1000|2001|0||Old|") + pic + QLatin1Char('|') + link)}, nullptr},
        {"condition -1 never shown", {line(QStringLiteral("2000|2002|-1||Never|") + pic + QLatin1Char('|') + link)}, nullptr},
        {"other negative condition is none", {line(QStringLiteral("2000|2002|-5||Neg|") + pic + QLatin1Char('|') + link)}, "Neg"},
        {"module installed", {line(QStringLiteral("2000|2002|7||Mod|") + pic + QLatin1Char('|') + link)}, "Mod"},
        {"module missing", {line(QStringLiteral("2000|2002|8||NoMod|") + pic + QLatin1Char('|') + link)}, nullptr},
        {"excluded by module", {line(QStringLiteral("2000|2002||7|Excl|") + pic + QLatin1Char('|') + link)}, nullptr},
        {"exclusion of a missing module", {line(QStringLiteral("2000|2002||8|Keep|") + pic + QLatin1Char('|') + link)}, "Keep"},
        {"field not an integer", {line(QStringLiteral("2000|2oo2|0||Bad|") + pic + QLatin1Char('|') + link)}, nullptr},
        {"condition not an integer", {line(QStringLiteral("2000|2002|x||Bad|") + pic + QLatin1Char('|') + link)}, nullptr},
        {"wrong digest", {badDigest}, nullptr},
        {"ftp picture", {line(QStringLiteral("2000|2002|0||Ftp|ftp://img/a.jpg|") + link)}, nullptr},
        {"javascript link", {line(QStringLiteral("2000|2002|0||Js|") + pic + QStringLiteral("|javascript:alert(1)"))}, nullptr},
        {"too few fields", {line(QStringLiteral("2000|2002"))}, nullptr},
        {"comments, blanks, then the first good line",
         {QStringLiteral("# 2000|2002|0||Commented|x|y|z"), QStringLiteral("   "),
          line(QStringLiteral("2000|2002|0||First|") + pic + QLatin1Char('|') + link),
          line(QStringLiteral("2000|2002|0||Second|") + pic + QLatin1Char('|') + link)},
         "First"},
        {"remembered line skipped", {line(QStringLiteral("2000|2002|0||Seen|") + pic + QLatin1Char('|') + link),
                                     line(QStringLiteral("2000|2002|0||Fresh|") + pic + QLatin1Char('|') + link)},
         "Fresh"},
    };
    // A message is remembered by the digest of its body, without the digest field. Changing
    // anything in a line therefore makes it a new message, shown even to a user who dismissed the
    // earlier one.
    const QString seen = QStringLiteral("MsgAtEnd_") + Md5Text(QStringLiteral("2000|2002|0||Seen|") + pic + QLatin1Char('|') + link);
    const auto remembered = [&](const QString &id) { return id == seen; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        const std::optional<TExitMessage> chosen = SelectExitMessage(c.Lines, ExitMessageProgramVersion, installed, remembered);
        if (!c.ExpectedCaption) {
            // The streamed text is evaluated only when the check fails, and then there is a
            // message, so the caption can be read.
            EXPECT_FALSE(chosen) << chosen->Caption.toStdString();
            continue;
        }
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->Caption, QString::fromLatin1(c.ExpectedCaption));
    }
    // Condition and exclusion are both empty here and do not stop the line. The two colours are
    // part of the body, so they are covered by the digest and by the Id.
    const QString full = QStringLiteral("2000|2002|||Cap @DE=Kap|") + pic + QLatin1Char('|') + link + QStringLiteral("|clYellow|$00FF00");
    // The last argument is empty here instead of a function that knows remembered messages, and
    // the line is still chosen.
    const std::optional<TExitMessage> chosen = SelectExitMessage({Signed(full)}, ExitMessageProgramVersion, installed, {});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Id, QStringLiteral("MsgAtEnd_") + Md5Text(full));
    EXPECT_EQ(chosen->PictureUrl, pic);
    EXPECT_EQ(chosen->LinkUrl, link);
    // The colours are handed on as written, one as a name and one as a number; turning them into
    // colours is left to the dialog.
    EXPECT_EQ(chosen->BackColor, QStringLiteral("clYellow"));
    EXPECT_EQ(chosen->LabelColor, QStringLiteral("$00FF00"));
}

TEST(ToolsMenuRules, PartsListItemFollowsTheContentsSetting)
{
    TPartsListMenuInput input;
    input.SectionTitle = QStringLiteral("Parts list");
    // An entry's position is the value of the contents setting. Position 0 leaves the choice to
    // the menu, so it is not offered there itself, and the other three become sub-items with their
    // positions 1 to 3 as Tag.
    input.ContentsEntries = {QStringLiteral("Ask"), QStringLiteral("All"), QStringLiteral("Visible layers"),
                             QStringLiteral("Active layer")};
    input.GroupCaption = QStringLiteral("Group by layers");
    input.GroupSetting = true;

    TPartsListMenu ask = BuildPartsListMenu(input);
    EXPECT_EQ(ask.Caption, QStringLiteral("Parts list"));
    // After caption and Tag come the flag of a separator and the two of a check mark. The group
    // item's mark is set because GroupSetting is true and nothing is remembered yet.
    const std::vector<TToolsMenuEntry> expected = {
        {QStringLiteral("All"), 1, false, false, false},
        {QStringLiteral("Visible layers"), 2, false, false, false},
        {QStringLiteral("Active layer"), 3, false, false, false},
        {QStringLiteral("-"), 0, true, false, false},
        {QStringLiteral("Group by layers"), 0, false, true, true},
    };
    EXPECT_EQ(ask.Entries, expected);
    // A remembered check mark wins over the setting.
    input.RememberedGroup = false;
    EXPECT_FALSE(BuildPartsListMenu(input).Entries.back().Checked);

    // With a fixed kind there is nothing to ask: the item names entry 2 in its caption and has no
    // sub-items, not even the grouping one.
    input.ContentsSetting = 2;
    const TPartsListMenu chosen = BuildPartsListMenu(input);
    EXPECT_EQ(chosen.Caption, QStringLiteral("Parts list  >  Visible layers"));
    EXPECT_TRUE(chosen.Entries.empty());

    // The contents setting is still 2, so this also shows that train mode comes before it.
    input.TrainMode = true;
    const TPartsListMenu train = BuildPartsListMenu(input);
    EXPECT_TRUE(train.Caption.isEmpty());
    EXPECT_TRUE(train.Entries.empty());
}

TEST(ToolsMenuRules, FlexConversionListsPlainFlexibleParts)
{
    // Producer and scale name are set here because they make up the first part of the menu
    // captions checked below.
    TRailMetrics metrics = KavroTest::H0TrackMetrics(2, 2, 30, 2, 5);
    metrics.Producer = QStringLiteral("Maker");
    metrics.ScaleName = QStringLiteral("H0");
    const TJunctionPoint at;
    TLibraryParts parts;
    parts.push_back(std::make_unique<TStraightRail>(QStringLiteral("Straight"), QStringLiteral("S1"), metrics, at, 230, false));
    parts.push_back(std::make_unique<TFlexRail>(QStringLiteral("Flex"), QStringLiteral("F1"), metrics, at, 900, 300, false));
    // The road and the stretch rail further down can change their length too, but neither is
    // offered; only the two flexible rails are.
    parts.push_back(std::make_unique<TFlexPath>(QStringLiteral("Road"), QStringLiteral("R1"), metrics, at, 900, 300, false));
    parts.push_back(std::make_unique<TStretchRail>(QStringLiteral("Stretch"), QStringLiteral("X1"), metrics, at, 100, 200, false));
    parts.push_back(std::make_unique<TFlexRail>(QStringLiteral("Flex long"), QStringLiteral("F2"), metrics, at, 1800, 300, false));

    // With the flag false the result is empty, although the library holds suitable parts.
    EXPECT_TRUE(BuildFlexConversionMenu(parts, false).empty());
    const std::vector<TToolsMenuEntry> entries = BuildFlexConversionMenu(parts, true);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Caption, QStringLiteral("Maker [H0] Flex (#F1)"));
    // The Tag is the part's index in the library and not its place in the menu: the second entry
    // carries 4 because three other parts lie before it.
    EXPECT_EQ(entries[0].Tag, 1);
    EXPECT_EQ(entries[1].Tag, 4);
}

TEST(AboutLayoutRules, LinesStackByTheHeightOfZero)
{
    TAboutMetrics m;
    // With a text height of 20 the tops step by 35 from one group to the next and by 20 or 22
    // within a group, so a changed step shows up in the numbers below.
    m.TextHeight = 20;
    m.PictureHeight = 200;
    m.ClientWidth = 500;
    m.Ppi = 96;
    m.WarningHeight = 40;
    m.LinkHeight = 16;
    m.ButtonHeight = 25;
    const TAboutLayout plain = ComputeAboutLayout(m);
    EXPECT_EQ(plain.VersionTop, 200);
    EXPECT_EQ(plain.CheckForUpdatesTop, 235);
    EXPECT_EQ(plain.LegalFirstTop, 270);
    EXPECT_EQ(plain.LegalSecondTop, 292);
    EXPECT_EQ(plain.PoweredTop, 327);
    EXPECT_EQ(plain.ViewerTop, 347);
    EXPECT_EQ(plain.LibrariesTop, 369);
    // -1 marks a line that is not shown and has no place in the stack.
    EXPECT_EQ(plain.CreditFirstTop, -1);
    // Without credits the warning stands 70 below the libraries line: 369 + 70 = 439. With two
    // credit lines it stands 70 below the second one: 426 + 70 = 496.
    EXPECT_EQ(plain.WarningTop, 439);
    // The client width of 500 less 12.
    EXPECT_EQ(plain.WarningWidth, 488);
    // The warning's own height decides here: 439 + 40 = 479.
    EXPECT_EQ(plain.WebTop, 479);
    EXPECT_EQ(plain.MakerTop, 501);
    EXPECT_EQ(plain.OkTop, 534);
    EXPECT_EQ(plain.SysInfoLeft, 5);
    // The button's top and height and a margin of 6: 534 + 25 + 6 = 565.
    EXPECT_EQ(plain.ClientHeight, 565);

    m.CreditLines = 2;
    const TAboutLayout credited = ComputeAboutLayout(m);
    EXPECT_EQ(credited.CreditFirstTop, 404);
    EXPECT_EQ(credited.CreditSecondTop, 426);
    EXPECT_EQ(credited.WarningTop, 496);

    // Back to no credits, so that the differences from the first layout come from train mode and
    // the resolution alone.
    m.CreditLines = 0;
    m.TrainMode = true;
    m.Ppi = 144;
    const TAboutLayout train = ComputeAboutLayout(m);
    EXPECT_EQ(train.CheckForUpdatesTop, -1);
    EXPECT_EQ(train.ModuleTitleTop, 235);
    // The module's title takes the update link's place at 235 but needs 40 below it instead of 35.
    // The lines after it move down by the same 5, so the libraries line goes from 369 to 374.
    EXPECT_EQ(train.LegalFirstTop, 275);
    EXPECT_EQ(train.LibrariesTop, 374);
    // The distance of 5 at 96 dots per inch scales to 5 * 144 / 96 = 7.5.
    EXPECT_EQ(train.SysInfoLeft, 8); // 7.5 to the even neighbour

    EXPECT_FALSE(LanguageHasTranslatorCredit(QStringLiteral("EN")));
    EXPECT_FALSE(LanguageHasTranslatorCredit(QStringLiteral("KR")));
    EXPECT_TRUE(LanguageHasTranslatorCredit(QStringLiteral("DE")));
}

TEST(WebLinkRules, HelpAndGalleryAddresses)
{
    const QString site = QStringLiteral("https://maker.example");
    struct Case {
        const char *What;
        bool Train;
        int Language;
        const char *Expected;
    };
    // The language number is the index in LanguageCodes, so it is looked up and not written as a
    // constant; a new language in the table would otherwise shift it.
    const int german = int(std::find_if(LanguageCodes.begin(), LanguageCodes.end(),
                                        [](const char *code) { return QLatin1String(code) == QLatin1String("DE"); }) -
                           LanguageCodes.begin());
    // English leaves the language out of the address and German adds it in small letters. Train
    // mode leaves it out even for German and names the module instead. The dots of the version
    // become hyphens.
    const Case cases[] = {
        {"English", false, 2, "https://maker.example/index.php?page=help&app=kavro&ver=2-0-2"},
        {"German", false, german, "https://maker.example/index.php?l=de&page=help&app=kavro&ver=2-0-2"},
        {"train mode", true, german, "https://maker.example/index.php?page=help&app=kavro&ext=pyxo&ver=2-0-2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(HelpPageAddress(site, c.Train, c.Language, QStringLiteral("2.0.2")), QString::fromLatin1(c.Expected));
    }
    // Without a site there is no address at all, and not a page name with nothing before it;
    // callers can test for empty to learn that the page is not set up.
    EXPECT_TRUE(HelpPageAddress(QString(), false, 2, QStringLiteral("2.0.2")).isEmpty());
    // The site ends in a slash here and the result still has just one before the path.
    EXPECT_EQ(GalleryPageAddress(site + QLatin1Char('/'), german),
              QStringLiteral("https://maker.example/layouts/track_plans.php?l=de&tracks=Kavro"));
    // The search ignores case, so the word in small letters is the first hit. The second one stays
    // as it is.
    EXPECT_EQ(ReplaceFirstMakerWord(QStringLiteral("The drelm site, DRELM"), QStringLiteral("Kavro")),
              QStringLiteral("The Kavro site, DRELM"));
}

TEST(WebLinkRules, OnlyWebAddressesFromTheConfigFile)
{
    const QString conf = ConfigFilePath();
    // The path is the one the program itself uses, so the content found there is kept and put back
    // at the end.
    const QByteArray before = QFile::exists(conf) ? KavroTest::ReadFileBytes(conf) : QByteArray();
    KavroTest::WriteFileBytes(conf, "ShopUrl=https://shop.example/\nProductUrl=file:///etc/passwd\n");
    EXPECT_EQ(ConfiguredAddress(ShopSiteKey), QStringLiteral("https://shop.example/"));
    // The key is present, but its address is a local file; it reads as if nothing were set.
    EXPECT_TRUE(ConfiguredAddress(ProductPageKey).isEmpty());
    // This key and the one behind the update description are not in the file at all, and they give
    // the same empty text.
    EXPECT_TRUE(ConfiguredAddress(MakerSiteKey).isEmpty());
    EXPECT_TRUE(UpdateDescriptionAddress().isEmpty());
    // The checks above are EXPECTs, which do not leave the test, so this restore is reached even
    // after a failure. Using ASSERT there would skip it.
    if (before.isEmpty())
        QFile::remove(conf);
    else
        KavroTest::WriteFileBytes(conf, before);
}
