/** @file language_files_test.cpp Reading and writing language files, "init_lng.dat", the copy rule,
 *  loading the translation table and the language switch without windows. */
#include <gtest/gtest.h>

#include "foundation/startup_state.h"
#include "tests/foundation/language_files_fixture.h"
#include "tests/test_support.h"

using KavroTest::TLanguageFilesTest;

namespace LanguageFilesTestImpl {

// Base file of the tests: window texts, message keys and a line without "=".
const char *const BaseFile = "Form_Test.Caption=Прозорец\r\n"
                             "Form_Test.B_OK.Caption=Добре\r\n"
                             "$Hello=Здравей\r\n"
                             "$Formula=a=b\r\n"
                             "$Only=Само\r\n";

QStringList Translations()
{
    QStringList out;
    for (const TTranslationRow &row : TranslationTables().Rows())
        out.append(row.Translation);
    return out;
}

} // namespace LanguageFilesTestImpl

using KavroTest::U;

TEST(LanguageFileText, SplitsLinesAtEveryBreakAndStopsAtNul)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"CR LF", QByteArray("a=1\r\nb=2\r\n"), {"a=1", "b=2"}},
        {"LF only", QByteArray("a=1\nb=2"), {"a=1", "b=2"}},
        {"CR only", QByteArray("a=1\rb=2\r"), {"a=1", "b=2"}},
        {"empty lines kept", QByteArray("a=1\r\n\r\nb=2"), {"a=1", "", "b=2"}},
        {"NUL ends the text", QByteArray("a=1\r\nb=2\0c=3\r\n", 14), {"a=1", "b=2"}},
        {"byte-order mark dropped", QByteArray("\xEF\xBB\xBF" "a=1"), {"a=1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitLanguageLines(DecodeLanguageBytes(c.bytes, QStringLiteral("EN"))), c.lines);
    }
}

TEST(LanguageFileText, EightBitFilesAreDecodedForTheirLanguage)
{
    struct Case {
        const char *code;
        QByteArray bytes;
        const char *text;
    } cases[] = {
        {"BG", QByteArray("$b_Yes=\xC4\xE0"), "$b_Yes=Да"},             // Windows Cyrillic
        {"default", QByteArray("$b_No=\xCD\xE5"), "$b_No=Не"},          // the base file is in the built-in language
        {"CZ", QByteArray("$b_Yes=Ano, \x9A" "es\x9D"), "$b_Yes=Ano, šesť"}, // Central European
        {"DE", QByteArray("$b_No=Gr\xFC\xDF"), "$b_No=Grüß"},           // Western
        {"GR", QByteArray("$b_Yes=\xCD\xE1\xE9"), "$b_Yes=Ναι"},
        {"DE", QByteArray("$b_No=Grüß"), "$b_No=Grüß"},                   // valid UTF-8 stays UTF-8
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(DecodeLanguageBytes(c.bytes, QString::fromLatin1(c.code)), U(c.text));
    }
}

TEST(LanguageFileText, KeyIsEverythingBeforeTheFirstEquals)
{
    EXPECT_EQ(LanguageLineKey(QStringLiteral("$Formula=a=b")), QStringLiteral("$Formula"));
    EXPECT_EQ(LanguageLineText(QStringLiteral("$Formula=a=b")), QStringLiteral("a=b"));
    EXPECT_EQ(LanguageLineKey(QStringLiteral("no equals")), QString());
    EXPECT_EQ(LanguageLineText(QStringLiteral("no equals")), QString());
}

TEST_F(TLanguageFilesTest, WrittenLinesReadBackWithCrLf)
{
    const QString name = GetDataFolder() + QStringLiteral("langdata.DE");
    const QStringList lines = {U("$Hello=Hallo"), U("$Empty="), U("Form_Test.Caption=Fenster = Ansicht"), U("Ж=ж")};
    ASSERT_TRUE(WriteLanguageFile(name, lines));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), U("$Hello=Hallo\r\n$Empty=\r\nForm_Test.Caption=Fenster = Ansicht\r\nЖ=ж\r\n").toUtf8());
    EXPECT_EQ(ReadLanguageFile(name, QStringLiteral("DE")), lines);
    EXPECT_FALSE(ReadLanguageFile(GetDataFolder() + QStringLiteral("langdata.none"), QStringLiteral("DE")));
    EXPECT_FALSE(WriteLanguageFile(GetDataFolder() + QStringLiteral("no/such/folder/langdata.DE"), lines));
}

TEST_F(TLanguageFilesTest, LanguageNamesAndCodesFollowTheLanguageList)
{
    struct Case {
        int index;
        const char *code;
        const char *name;
        const char *english;
    } cases[] = {
        {0, "custom", "N/A", "Other"},
        {1, "BG", "Български", "Bulgarian"},
        {3, "DE", "Немски", "German"},
        {22, "BR", "Бразилски португалски", "Brazilian Portuguese"},
        {28, "SI", "Словенски", "Slovenian"},
        {29, "", "N/A", ""},
        {-1, "", "N/A", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(LanguageCode(c.index), QString::fromLatin1(c.code));
        EXPECT_EQ(LanguageName(c.index), U(c.name));
        EXPECT_EQ(EnglishLanguageName(c.index), QString::fromLatin1(c.english));
    }
    EXPECT_EQ(LanguageNameOfCode(QStringLiteral("EN")), U("Английски"));
    EXPECT_EQ(LanguageNameOfCode(QStringLiteral("en")), QStringLiteral("N/A")); // the code compares exactly
}

TEST_F(TLanguageFilesTest, CopyRuleComparesModificationTimes)
{
    struct Case {
        const char *name;
        bool data, installed;
        int dataTime, installedTime;
        const char *expected; // "data", "installed" or "" for neither
    } cases[] = {
        {"installed copy newer", true, true, 0, 60, "installed"},
        {"equal times", true, true, 0, 0, "data"},
        {"data copy newer", true, true, 60, 0, "data"},
        {"only the data copy", true, false, 0, 0, "data"},
        {"only the installed copy", false, true, 0, 0, "installed"},
        {"neither", false, false, 0, 0, ""},
    };
    WriteInstalled(QStringLiteral("langdata.default"), U(LanguageFilesTestImpl::BaseFile));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClearDataFolder();
        QFile::remove(Installed.path() + QStringLiteral("/langdata.DE"));
        if (c.data)
            WriteData(QStringLiteral("langdata.DE"), QStringLiteral("$Hello=from data"), c.dataTime);
        if (c.installed)
            WriteInstalled(QStringLiteral("langdata.DE"), QStringLiteral("$Hello=from installed"), c.installedTime);
        EXPECT_EQ(UseDataFolderCopy(3), QLatin1String(c.expected) == QLatin1String("data"));
        TableLanguage = 3;
        ASSERT_TRUE(LoadLanguageTexts(true));
        const QString expected = *c.expected ? QStringLiteral("from ") + QLatin1String(c.expected) : QString();
        EXPECT_EQ(TranslationTables().Rows().at(2).Translation, expected);
    }
}

TEST_F(TLanguageFilesTest, LoadingFillsTheTableInBaseOrderFirstKeyWinning)
{
    WriteInstalled(QStringLiteral("langdata.default"), U(LanguageFilesTestImpl::BaseFile));
    WriteInstalled(QStringLiteral("langdata.DE"), U("$only=Nur\r\n"                 // other letter case
                                                  "$Hello=Hallo\r\n"
                                                  "$Hello=Second\r\n"              // the first line counts
                                                  "$Formula=x=y\r\n"
                                                  "Form_Test.B_OK.Caption=\r\n"    // no translation yet
                                                  "Form_Test.Unknown.Caption=ignored\r\n"));
    TableLanguage = 3;
    ASSERT_TRUE(LoadLanguageTexts(true));
    const std::vector<TTranslationRow> &rows = TranslationTables().Rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].Key, QStringLiteral("Form_Test.Caption"));
    EXPECT_EQ(rows[0].BaseText, U("Прозорец"));
    EXPECT_EQ(rows[3].BaseText, QStringLiteral("a=b"));
    EXPECT_EQ(LanguageFilesTestImpl::Translations(),
              QStringList({"", "", "Hallo", "x=y", "Nur"}));
    EXPECT_EQ(Translate(QStringLiteral("$Only")), QStringLiteral("Nur"));
    EXPECT_EQ(Translate(QStringLiteral("Form_Test.B_OK.Caption")), U("Добре")); // falls back to the base

    // A language without any file empties the translation column and keeps keys and base texts.
    TableLanguage = 4;
    ASSERT_TRUE(LoadLanguageTexts(true));
    EXPECT_EQ(LanguageFilesTestImpl::Translations(), QStringList({"", "", "", "", ""}));
    EXPECT_EQ(TranslationTables().Rows().at(2).BaseText, U("Здравей"));
}

TEST_F(TLanguageFilesTest, BaseTextsFromAnotherFileKeepTheTranslations)
{
    WriteInstalled(QStringLiteral("langdata.default"), U(LanguageFilesTestImpl::BaseFile));
    WriteInstalled(QStringLiteral("langdata.DE"), U("$Hello=Hallo\r\n"));
    WriteInstalled(QStringLiteral("langdata.EN"), U("Form_Test.Caption=Window\r\n$Hello=Hello\r\n"));
    TableLanguage = 3;
    ASSERT_TRUE(LoadLanguageTexts(true));
    ASSERT_TRUE(LoadBaseTexts(Installed.path() + QStringLiteral("/langdata.EN")));
    const std::vector<TTranslationRow> &rows = TranslationTables().Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].Key, QStringLiteral("$Hello"));
    EXPECT_EQ(rows[1].BaseText, QStringLiteral("Hello"));
    EXPECT_EQ(rows[1].Translation, QString()); // row 1 of the earlier table had none
    EXPECT_FALSE(LoadBaseTexts(Installed.path() + QStringLiteral("/langdata.XX")));
}

TEST_F(TLanguageFilesTest, LanguageIndexFileGivesTheStartLanguage)
{
    WriteInstalled(QStringLiteral("langdata.default"), U(LanguageFilesTestImpl::BaseFile));
    WriteInstalled(QStringLiteral("langdata.DE"), U("$Hello=Hallo\r\n"));
    WriteInstalled(QStringLiteral("langdata.EN"), U("$Hello=Hello\r\n"));
    struct Case {
        const char *name;
        QByteArray bytes; // empty: no file
        int language;
        const char *hello;
    } cases[] = {
        {"index 3", QByteArray("\x03\x00\x00\x00", 4), 3, "Hallo"},
        {"longer file: the first record", QByteArray("\x03\x00\x00\x00\x07", 5), 3, "Hallo"},
        {"short file", QByteArray("\x03\x00\x00", 3), 2, "Hello"},
        {"no file", QByteArray(), 2, "Hello"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClearDataFolder();
        ResetTranslation();
        CurrentLanguage = 9; // whatever an earlier run left
        if (!c.bytes.isEmpty())
            WriteBytes(GetDataFolder() + QStringLiteral("init_lng.dat"), c.bytes);
        InitLanguageChoice();
        EXPECT_EQ(CurrentLanguage, c.language);
        EXPECT_TRUE(RunStartupLanguageSwitch().Switched);
        EXPECT_EQ(Translate(QStringLiteral("$Hello")), U(c.hello));
    }

    CurrentLanguage = -5;
    ASSERT_TRUE(WriteLanguageIndex());
    EXPECT_EQ(KavroTest::ReadFileBytes(GetDataFolder() + QStringLiteral("init_lng.dat")), QByteArray("\xFB\xFF\xFF\xFF", 4));
    CurrentLanguage = 2;
    EXPECT_TRUE(ReadLanguageIndex());
    EXPECT_EQ(CurrentLanguage, -5);
}

TEST_F(TLanguageFilesTest, SwitchFailsForBadIndexesAndAMissingBaseFile)
{
    int refreshed = 0;
    SetLanguageSwitchSteps({[] { return true; }, nullptr, [&] { ++refreshed; }});
    EXPECT_FALSE(SwitchLanguage(-1));
    EXPECT_FALSE(SwitchLanguage(29));

    // No base file: the dialog texts are reloaded, the switch fails before anything is applied.
    MessageCaptions[1] = QStringLiteral("stale");
    StartupCheckpoint = 0;
    EXPECT_FALSE(SwitchLanguage(3));
    EXPECT_EQ(MessageCaptions[1], U("Грешка"));
    EXPECT_EQ(StartupCheckpoint, 3200);
    EXPECT_EQ(refreshed, 0);
    EXPECT_EQ(TableLanguage, 3);

    const TStartupLanguageResult start = [] {
        CurrentLanguage = 3;
        return RunStartupLanguageSwitch();
    }();
    EXPECT_FALSE(start.Switched);
    EXPECT_EQ(start.ErrorText, QStringLiteral("Error in interface translation routine.\nCannot load DE language "
                                              "resource file.\n\nKavroplan will try to run using default (EN) or "
                                              "build-in (BG) language."));

    WriteInstalled(QStringLiteral("langdata.default"), U(LanguageFilesTestImpl::BaseFile));
    EXPECT_TRUE(SwitchLanguage(3));
    EXPECT_EQ(StartupCheckpoint, 3500);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(CurrentLanguage, 3); // the switch leaves the chosen language to its callers
}

TEST_F(TLanguageFilesTest, PackageModeLoadsTheMessageBoxTextsOfTheChosenLanguage)
{
    WriteInstalled(QStringLiteral("langdata.default"), U("$b_Yes=Да\r\n$b_No=Не\r\n"));
    WriteInstalled(QStringLiteral("langdata.EN"), U("$b_Yes=Yes\r\n$b_No=No\r\n"));
    WriteInstalled(QStringLiteral("langdata.DE"), U("$b_Yes=Ja\r\n"));
    CurrentLanguage = 3;
    PackageModeLanguageSwitch();
    EXPECT_EQ(MessageButtonTexts[0], QStringLiteral("Ja"));
    // Where the language has no text the English file's shows, not the base file's built-in language.
    EXPECT_EQ(MessageButtonTexts[1], QStringLiteral("No"));
    EXPECT_EQ(TableLanguage, 3);
}

TEST_F(TLanguageFilesTest, SavedTranslationReadsBackEqual)
{
    WriteInstalled(QStringLiteral("langdata.default"), U(LanguageFilesTestImpl::BaseFile));
    WriteInstalled(QStringLiteral("langdata.DE"), U("$Hello=Hallo\r\n"));
    TableLanguage = 3;
    ASSERT_TRUE(LoadLanguageTexts(true));
    TranslationTables().SetTranslation(0, QStringLiteral("Fenster"));
    TranslationTables().SetTranslation(3, QStringLiteral("p=q"));
    const std::vector<TTranslationRow> before = TranslationTables().Rows();
    ASSERT_TRUE(SaveTranslation());
    EXPECT_EQ(ReadLanguageFile(GetDataFolder() + QStringLiteral("langdata.DE"), QStringLiteral("DE")),
              QStringList({"Form_Test.Caption=Fenster", "Form_Test.B_OK.Caption=", "$Hello=Hallo", "$Formula=p=q",
                           "$Only="}));
    ResetTranslation();
    TableLanguage = 3;
    ASSERT_TRUE(LoadLanguageTexts(true));
    const std::vector<TTranslationRow> &after = TranslationTables().Rows();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].Key, before[i].Key);
        EXPECT_EQ(after[i].BaseText, before[i].BaseText);
        EXPECT_EQ(after[i].Translation, before[i].Translation);
    }
    EXPECT_EQ(TranslatedRowCount(), 3);
    EXPECT_EQ(PercentText(TranslatedPercentage(3)), QStringLiteral("60.0%"));
}

TEST_F(TLanguageFilesTest, MenuOffersLanguagesWithAFileCustomLast)
{
    WriteInstalled(QStringLiteral("langdata.EN"), QString());
    WriteData(QStringLiteral("langdata.DE"), QString());
    WriteData(QStringLiteral("langdata.custom"), QString());
    WriteInstalled(QStringLiteral("langdata.default"), QString()); // no language of its own
    // Sorted by the built-in names: "Английски" before "Немски".
    EXPECT_EQ(LanguageMenuIndexes(), QList<int32_t>({2, 3, 0}));
    CurrentLanguage = 2;
    EXPECT_EQ(LanguageMenuCaption(3), U(" Немски"));
    CurrentLanguage = 3;
    EXPECT_EQ(LanguageMenuCaption(3), U(" Немски (German)"));
    EXPECT_EQ(LanguageMenuCaption(0), QStringLiteral(" N/A (Other)"));
}
