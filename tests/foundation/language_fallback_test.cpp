/** @file language_fallback_test.cpp What a key shows when the language file read for it has no text: the
 *  installed copy of the same language, then English, and the base file's built-in language only when
 *  none of them has one; the windows get the same texts, and the translator's column keeps the file's. */
#include <gtest/gtest.h>

#include "tests/foundation/language_files_fixture.h"
#include "tests/test_support.h"

using KavroTest::TLanguageFilesTest;
using KavroTest::U;

namespace LanguageFallbackTest {

// Base texts in the built-in language for five keys, window texts and messages.
const char *const BaseFile = "Form_Test.Caption=Прозорец\r\n"
                             "$One=Едно\r\n"
                             "$Two=Две\r\n"
                             "$Three=Три\r\n"
                             "$Four=Четири\r\n";

// Installed English has everything but "$Four"; installed German has the window and "$One", "$Two".
const char *const InstalledEnglish = "Form_Test.Caption=Window\r\n$One=One\r\n$Two=Two\r\n$Three=Three\r\n";
const char *const InstalledGerman = "Form_Test.Caption=Fenster\r\n$One=Eins\r\n$Two=Zwei\r\n";

class TLanguageFallbackTest : public TLanguageFilesTest {
protected:
    void SetUp() override
    {
        TLanguageFilesTest::SetUp();
        WriteInstalled(QStringLiteral("langdata.default"), U(BaseFile));
        WriteInstalled(QStringLiteral("langdata.EN"), U(InstalledEnglish));
        WriteInstalled(QStringLiteral("langdata.DE"), U(InstalledGerman));
    }
};

} // namespace LanguageFallbackTest

using namespace LanguageFallbackTest;

// A user's copy that is newer than the installed one is read, and every key it leaves out or empty shows
// the installed copy of the same language, then English; the built-in language only where none has it.
TEST_F(TLanguageFallbackTest, AUsersPartialCopyFallsBackToTheInstalledCopyThenEnglish)
{
    struct Case {
        const char *what;
        int32_t language;
        const char *dataEnglish; ///< the user's English copy, newer than the installed one (none: empty)
        const char *dataGerman;  ///< the user's German copy, newer than the installed one (none: empty)
        const char *window, *one, *two, *three, *four;
    };
    const Case cases[] = {
        {"English, half of it saved by the user", 2, "$One=Uno\r\n$Two=\r\n", "",
         "Window", "Uno", "Two", "Three", "Четири"},
        {"English, no copy of the user", 2, "", "", "Window", "One", "Two", "Three", "Четири"},
        {"German, the user's copy with one text", 3, "", "$Two=Zwo\r\n",
         "Fenster", "Eins", "Zwo", "Three", "Четири"},
        {"German and English, both partial copies of the user", 3, "$Three=Drei-EN\r\n", "$One=Ein\r\n",
         "Fenster", "Ein", "Zwei", "Drei-EN", "Четири"},
        {"German, only the installed copy", 3, "", "", "Fenster", "Eins", "Zwei", "Three", "Четири"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClearDataFolder();
        ResetTranslation();
        if (*c.dataEnglish)
            WriteData(QStringLiteral("langdata.EN"), U(c.dataEnglish), 60);
        if (*c.dataGerman)
            WriteData(QStringLiteral("langdata.DE"), U(c.dataGerman), 60);
        QStringList applied;
        SetTextLinesApplier([&applied](const QStringList &lines) {
            applied = lines;
            return true;
        });
        ASSERT_TRUE(SwitchLanguage(c.language));
        EXPECT_EQ(Translate(QStringLiteral("Form_Test.Caption")), U(c.window));
        EXPECT_EQ(Translate(QStringLiteral("$One")), U(c.one));
        EXPECT_EQ(Translate(QStringLiteral("$Two")), U(c.two));
        EXPECT_EQ(Translate(QStringLiteral("$Three")), U(c.three));
        EXPECT_EQ(Translate(QStringLiteral("$Four")), U(c.four)) << "no file has it: the base text";
        // The windows get the same texts; a key no language file has leaves the control as it is.
        EXPECT_TRUE(applied.contains(QStringLiteral("Form_Test.Caption=") + U(c.window)))
            << applied.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(applied.contains(QStringLiteral("$Four="))) << applied.join(QLatin1Char('|')).toStdString();
        TranslationTables().MessagesFromTable();
        EXPECT_EQ(Translate(QStringLiteral("$Two")), U(c.two)) << "the message table keeps the fallback";
    }
}

// The translator's column shows and saves the file's own texts only: the fallbacks are not counted as
// translated and are not written into the user's copy.
TEST_F(TLanguageFallbackTest, TheTranslatorsColumnKeepsTheFilesOwnTexts)
{
    WriteData(QStringLiteral("langdata.EN"), U("$One=Uno\r\n"), 60);
    ASSERT_TRUE(SwitchLanguage(2));
    EXPECT_EQ(Translate(QStringLiteral("$Two")), QStringLiteral("Two"));
    EXPECT_EQ(TranslatedRowCount(), 1);
    EXPECT_FALSE(HasTranslation(QStringLiteral("$Two")));
    ASSERT_TRUE(SaveTranslation());
    const std::optional<QStringList> saved = ReadLanguageFile(GetDataFolder() + QStringLiteral("langdata.EN"),
                                                              QStringLiteral("EN"));
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(saved->contains(QStringLiteral("$One=Uno")));
    EXPECT_TRUE(saved->contains(QStringLiteral("$Two="))) << saved->join(QLatin1Char('|')).toStdString();
}
