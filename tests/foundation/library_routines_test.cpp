#include "foundation/library_routines.h"

#include <QLocale>
#include <gtest/gtest.h>

#include "foundation/numbers.h"
#include "foundation/settings_rec.h"

namespace LibraryRoutinesTest {

// Keeps the calls in order as (part index, position count) pairs, so a test can check the
// arguments as well as the absence of a call.
class TRecordingInserter : public TTurntableInserter {
public:
    void InsertTurntable(int partIndex, int positionCount) override { Inserted.push_back({partIndex, positionCount}); }
    std::vector<std::pair<int, int>> Inserted;
};

// Gives the same Answer to whatever is asked and keeps captions, prompts and error texts in
// separate lists, so a test can tell a silent refusal from a reported one.
class TScriptedPrompter : public TTurntablePrompter {
public:
    std::optional<QString> InputQuery(const QString &caption, const QString &prompt) override
    {
        Captions << caption;
        Prompts << prompt;
        return Answer;
    }
    void ShowError(const QString &message) override { Errors << message; }
    // Starts without a value, which stands for a cancelled question until a test assigns a text.
    std::optional<QString> Answer;
    QStringList Captions, Prompts, Errors;
};

} // namespace LibraryRoutinesTest

using LibraryRoutinesTest::TRecordingInserter;
using LibraryRoutinesTest::TScriptedPrompter;

TEST(LibraryRoutines, ScaleNameOfRatio)
{
    struct Case {
        // The ratio is a float, which shows in the unnamed cases: 20.35f is widened to double and
        // printed with 15 significant digits as 20.3500003814697, while 22.5 is exact and prints
        // short. The "F" cases run from 20.25 up to just below 20.35, so 20.2f and 20.35f fall
        // outside and get the "1/" form. A ratio of 0 is also just printed.
        float Ratio;
        const char *Name;
    } cases[] = {
        {87, "HO"}, {45, "O"}, {43.5f, "O"}, {48, "O"}, {160, "N"}, {19, "SM-32"}, {450, "T"}, {76, "OO"},
        {20.25f, "F"}, {20.3f, "F"}, {20.34f, "F"}, {20.349f, "F"},
        {20.35f, "1/20.3500003814697"}, {20.2f, "1/20.2000007629395"},
        {22.5f, "1/22.5"}, {87.1f, "1/87.0999984741211"}, {0, "1/0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ScaleNameOfRatio(c.Ratio), QString::fromLatin1(c.Name));
    }
}

TEST(LibraryRoutines, LibraryScaleTextAndHiddenListName)
{
    EXPECT_EQ(LibraryScaleText(QStringLiteral("N"), 160), QStringLiteral("N - 1:160"));
    // The ratio must come out as 20.3, without the extra digits that a widened float shows in the
    // names above.
    EXPECT_EQ(LibraryScaleText(QStringLiteral("F"), 20.3), QStringLiteral("F - 1:20.3"));

    // The folder is dropped for both kinds of slash, then a final lower-case ".lib" is replaced by
    // ".hid". Any other ending stays and ".hid" is appended, so "Alpha.LIB" becomes
    // "Alpha.LIB.hid" and "x.library" becomes "x.library.hid".
    struct Case {
        const char *File;
        const char *Hidden;
    } cases[] = {
        {"C:\\Lib\\Alpha.lib", "Alpha.hid"},
        {"/usr/share/kavroplan/Lib/Alpha.lib", "Alpha.hid"},
        {"Alpha.LIB", "Alpha.LIB.hid"},
        {"track", "track.hid"},
        {"a.b.lib", "a.b.hid"},
        {"x.library", "x.library.hid"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.File);
        EXPECT_EQ(HiddenListFileName(QString::fromLatin1(c.File)), QString::fromLatin1(c.Hidden));
    }
}

TEST(LibraryRoutines, ParseLibSleeperWidth)
{
    // A start value that none of the lines contain, so the check after the two refused lines
    // proves that they left it alone.
    double width = 7;
    EXPECT_FALSE(ParseLibSleeperWidth(QStringLiteral("LIBSCALE=87"), width));
    // The key must match as a whole up to the equals sign; a longer key with the same beginning is
    // another setting.
    EXPECT_FALSE(ParseLibSleeperWidth(QStringLiteral("LIBSLEEPERWIDTHX=3"), width));
    EXPECT_EQ(width, 7);
    EXPECT_TRUE(ParseLibSleeperWidth(QStringLiteral("LibSleeperWidth=2.5"), width));
    EXPECT_EQ(width, 2.5);
    // A decimal comma is read like a point, and the key matches in either letter case.
    EXPECT_TRUE(ParseLibSleeperWidth(QStringLiteral("LIBSLEEPERWIDTH=3,25"), width));
    EXPECT_EQ(width, 3.25);
    // A value that is not a number is the library file's error, not a silent zero.
    EXPECT_THROW(ParseLibSleeperWidth(QStringLiteral("LIBSLEEPERWIDTH=wide"), width), EConvertError);
    // The throw must come before the assignment, so the last good width survives.
    EXPECT_EQ(width, 3.25);
}

TEST(LibraryRoutines, ExpandPlaceholders)
{
    const QDateTime moment(QDate(2024, 3, 9), QTime(14, 5, 7));
    // Date and time texts differ between machines, so the expected text is built from the system
    // locale instead of being written out.
    const QLocale locale = QLocale::system();
    // The version is also spelled out in the "<#V>" expectation below; a new version number means
    // changing both.
    EXPECT_EQ(GetVersionText(), QStringLiteral("2.0.2"));
    EXPECT_EQ(ExpandPlaceholders(QStringLiteral("Page header"), moment, QString()), QStringLiteral("Page header"));
    // Tags match in either letter case, repeated tags are all replaced, and only the file name
    // without its folder is inserted.
    EXPECT_EQ(ExpandPlaceholders(QStringLiteral("<#fn> | <#FN>"), moment, QStringLiteral("/home/u/plans/yard.olph")),
              QStringLiteral("yard.olph | yard.olph"));
    // An empty plan path, as for a plan not yet saved, gives a substitute name instead of an empty
    // text.
    EXPECT_EQ(ExpandPlaceholders(QStringLiteral("<#FN>"), moment, QString()), QStringLiteral("untitled.olph"));
    EXPECT_EQ(ExpandPlaceholders(QStringLiteral("<#a> v<#V>"), moment, QString()), QStringLiteral("OLPH v2.0.2"));
    EXPECT_EQ(ExpandPlaceholders(QStringLiteral("<#DS> <#tl>"), moment, QString()),
              locale.toString(moment.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                  + locale.toString(moment.time(), QLocale::LongFormat));
}

TEST(LibraryRoutines, SelectedTrackLengthText)
{
    ResetSettings();
    Settings.UnitsMm = true;
    const QString head = QStringLiteral("Дължина на избрания участък:\n\n");
    // Nothing selected, or only pieces marked $0001.
    EXPECT_EQ(SelectedTrackLengthText({{false, 0, 100, 87}, {true, 1, 50, 87}}), QString());

    // The selected lengths add up to 1000 + 500 = 1500 mm, and 1500 × 87 = 130500 mm = 130.50 m in
    // reality. The unselected piece adds no length, and its ratio of 160 does not make the
    // selection count as mixed.
    EXPECT_EQ(SelectedTrackLengthText({{true, 0, 1000, 87}, {true, 0, 500, 87}, {false, 0, 77, 160}}),
              head + QStringLiteral("1500.00 mm (мащаб 1:87)\n130.50 m (реален мащаб)"));
    // A selected piece with ratio 0 gives the "no track selected" message, not the empty text of
    // the case above.
    EXPECT_EQ(SelectedTrackLengthText({{true, 0, 100, 0}}), QStringLiteral("Няма нито една избрана релса."));
    // With more than one ratio there is no single real length, so only the sum 100 + 200 + 300 =
    // 600 is given. The space before the number belongs to the expected text.
    EXPECT_EQ(SelectedTrackLengthText({{true, 0, 100, 87}, {true, 0, 200, 160}, {true, 0, 300, 87}}),
              head + QStringLiteral(" 600.00 mm (в повече от един мащаб)"));

    Settings.UnitsMm = false;
    // Lengths are given in mm: 254 / 25.4 = 10 in, and 10 × 160 / 36 = 44.44 yd.
    EXPECT_EQ(SelectedTrackLengthText({{true, 0, 254, 160}}),
              head + QStringLiteral("10.00 in (мащаб 1:160)\n44.44 yd (реален мащаб)"));
    EXPECT_EQ(SelectedTrackLengthText({{true, 0, 254, 87}, {true, 0, 254, 160}}),
              head + QStringLiteral(" 20.00 in (в повече от един мащаб)"));
    // Settings outlives this test, so the inch units must not reach the tests that run after it.
    ResetSettings();
}

TEST(LibraryRoutines, ImageToText)
{
    EXPECT_EQ(ImageToText(nullptr), QStringLiteral("# Error - Missing image/texture"));
    // The name has no extension; the ".jpg" expected below goes with data that starts with the
    // JPEG signature FF D8 FF. The 9 bytes make exactly 12 Base64 characters, so no padding
    // appears.
    const TPictureControl image{QStringLiteral("Brick"), QByteArray("\xff\xd8\xff\xe0 jpeg", 9)};
    EXPECT_EQ(ImageToText(&image), QStringLiteral("TImage|Brick.jpg\r\n/9j/4CBqcGVn\r\n</TImage>\r\n"));
}

TEST(TurntableMenu, CountsOrderedWithThePartsOwnCountAsDefault)
{
    // The first count, 24, is the part's own. It moves past 8 and 16 and stops before 36, which
    // gives the ascending order expected below.
    const std::vector<TTurntableMenuEntry> entries = TurntableMenuEntries({24, 8, 16, 36, 48}, 5);
    ASSERT_EQ(entries.size(), 5u);
    const int expected[] = {8, 16, 24, 36, 48};
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].PositionCount, expected[i]);
        EXPECT_EQ(entries[i].PartIndex, 5);
        // The default mark travels with the count 24 to its new place and does not stay on the
        // first entry.
        EXPECT_EQ(entries[i].Default, expected[i] == 24);
    }
    // The angle is 360 divided by the count: 360 / 8 = 45 and 360 / 48 = 7.5, printed without
    // trailing zeros.
    EXPECT_EQ(entries[0].Caption, QStringLiteral("8 позиции / 45°"));
    EXPECT_EQ(entries[4].Caption, QStringLiteral("48 позиции / 7.5°"));

    // The pass stops at the first pair in order: only the first count moves.
    const auto onePass = TurntableMenuEntries({12, 48, 24}, 0);
    ASSERT_EQ(onePass.size(), 3u);
    EXPECT_EQ(onePass[0].PositionCount, 12);
    EXPECT_EQ(onePass[1].PositionCount, 48);
    EXPECT_EQ(onePass[2].PositionCount, 24);

    EXPECT_TRUE(TurntableMenuEntries({}, 0).empty());
    // Broken library data: a count of 0 or less gives no item.
    const auto broken = TurntableMenuEntries({0, 12, -3}, 0);
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].PositionCount, 12);
    // The part's own count was the 0 that got dropped, and the default mark is not handed on to
    // the 12.
    EXPECT_FALSE(broken[0].Default);
}

TEST(TurntableMenu, CustomPositionCounts)
{
    // A position count is checked through its angle: 24 gives 360 / 24 = 15 degrees, while 7 gives
    // 51.43 and is refused. An angle is checked through its count: 7.5 gives 48, while 7 gives
    // 51.43 positions. The extremes are refused too: 240 positions at 1.5 degrees in either mode,
    // and a single position.
    struct Case {
        int Mode;
        // Text that is no number, or is zero or negative, is quoted back in the error. A fraction
        // is refused as a position count but accepted as an angle, with a point or a comma.
        const char *Answer;
        int Inserted;         ///< 0: refused
        const char *Message;  ///< the error shown, "" when none
    } cases[] = {
        {TurntableModePositions, "24", 24, ""},
        {TurntableModePositions, "180", 180, ""},
        {TurntableModePositions, "7", 0, "Невалиден брой позиции.\n\n(Ъгъл = 51.4285714285714)"},
        {TurntableModePositions, "181", 0, "Невалиден брой позиции.\n\n(Ъгъл = 1.98895027624309)"},
        {TurntableModePositions, "240", 0, "Твърде малък ъгъл.\n\n(Ъгъл = 1.5)"},
        {TurntableModePositions, "1", 0, "Невалиден брой позиции.\n\n(1)"},
        {TurntableModePositions, "0", 0, "Невалидна стойност: 0"},
        {TurntableModePositions, "-4", 0, "Невалидна стойност: -4"},
        {TurntableModePositions, "twelve", 0, "Невалидна стойност: twelve"},
        {TurntableModePositions, "12.5", 0, "Невалидна стойност: 12.5"},
        {TurntableModeAngle, "7.5", 48, ""},
        {TurntableModeAngle, "7,5", 48, ""},
        {TurntableModeAngle, "15", 24, ""},
        {TurntableModeAngle, "1.5", 0, "Твърде много позиции.\n\n(Позиции = 240.00)"},
        {TurntableModeAngle, "7", 0, "Некоректно зададен ъгъл.\n\n(Позиции = 51.43)"},
        {TurntableModeAngle, "360", 0, "Некоректно зададен ъгъл.\n\n(Позиции = 1.00)"},
        {TurntableModeAngle, "1e9", 0, "Некоректно зададен ъгъл.\n\n(Позиции = 0.00)"},
        {TurntableModeAngle, "-15", 0, "Невалидна стойност: -15"},
        {TurntableModeAngle, "abc", 0, "Невалидна стойност: abc"},
    };
    for (const Case &c : cases) {
        // The answer "7" occurs in both modes, so the trace names the mode as well.
        SCOPED_TRACE(std::string(c.Answer) + (c.Mode == TurntableModeAngle ? " (angle)" : " (positions)"));
        TScriptedPrompter prompter;
        prompter.Answer = QString::fromUtf8(c.Answer);
        TRecordingInserter inserter;
        const std::optional<int> result = AskTurntablePositions(c.Mode, 3, prompter, inserter);
        EXPECT_EQ(prompter.Captions, QStringList{QStringLiteral("Обръщател")});
        EXPECT_EQ(prompter.Prompts[0], c.Mode == TurntableModeAngle ? QStringLiteral("Ъгъл") : QStringLiteral("Позиции"));
        if (c.Inserted) {
            // An optional without a value is unequal to any number, so a refusal fails here
            // without being dereferenced.
            EXPECT_EQ(result, c.Inserted);
            // The part the menu was built for, not part 0.
            ASSERT_EQ(inserter.Inserted.size(), 1u);
            EXPECT_EQ(inserter.Inserted[0], std::make_pair(3, c.Inserted));
            EXPECT_TRUE(prompter.Errors.isEmpty());
        } else {
            EXPECT_FALSE(result.has_value());
            EXPECT_TRUE(inserter.Inserted.empty());
            EXPECT_EQ(prompter.Errors, QStringList{QString::fromUtf8(c.Message)});
        }
    }
}

TEST(TurntableMenu, CancelledOrEmptyAnswerDoesNothing)
{
    // The first answer is a cancelled question, the second a confirmed but empty one. Neither may
    // raise the error that a wrong text such as "abc" gets.
    for (const std::optional<QString> &answer : {std::optional<QString>(), std::optional<QString>(QString())}) {
        TScriptedPrompter prompter;
        prompter.Answer = answer;
        TRecordingInserter inserter;
        EXPECT_FALSE(AskTurntablePositions(TurntableModePositions, 1, prompter, inserter).has_value());
        EXPECT_TRUE(inserter.Inserted.empty());
        EXPECT_TRUE(prompter.Errors.isEmpty());
    }
}
