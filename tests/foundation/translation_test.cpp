/** @file translation_test.cpp Key lookup, multi-language texts and the dialog texts of the translation engine. */
#include <gtest/gtest.h>

#include "foundation/startup_state.h"
#include "foundation/translation.h"

// Gives each test a fresh translation engine. Rows, built-in messages, appliers, CurrentLanguage
// and the startup checkpoint live outside the fixture, so whatever one test sets would otherwise
// reach the next. Tests that touch any of these belong on this fixture and not on a plain TEST.
class TranslationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTranslation();
        ResetStartupState();
    }
    // The appliers set by tests are lambdas that capture local variables by reference, and those
    // variables are gone once the test body has returned. They are therefore removed before
    // ResetTranslation runs, and no later test can call them.
    void TearDown() override
    {
        ResetStartupState();
        SetTextLinesApplier(nullptr);
        SetInterfaceFontApplier(nullptr);
        ResetTranslation();
    }
};

namespace TranslationTestImpl {

// The arguments follow the column order of the table: key, base text, translation. They are read
// as UTF-8 because keys and texts may hold Cyrillic letters.
TTranslationRow Row(const char *key, const char *base, const char *translation)
{
    return {QString::fromUtf8(key), QString::fromUtf8(base), QString::fromUtf8(translation)};
}

} // namespace TranslationTestImpl

using TranslationTestImpl::Row;

// The lookup takes the first row whose key matches without regard to case, then its translation,
// or its base text if that is empty. Only when both are empty, or no row matches, does the
// built-in text count, and after that the missing-text marker. Later rows with the same key are
// never consulted: $EmptyFirst stops at its empty first row, has no built-in text and ends as
// missing.
TEST_F(TranslationTest, TranslateTakesFirstRowThenBuiltInThenMissing)
{
    TranslationTables().SetRows({
        Row("$Own", "Base own", "Translated own"),
        Row("$BaseOnly", "Base only", ""),
        Row("$m_Error", "", ""),                 // both texts empty: the built-in text is used
        Row("$Dup", "First base", ""),
        Row("$Dup", "Second base", "Second translation"),
        Row("$EmptyFirst", "", ""),
        Row("$EmptyFirst", "Later base", "Later translation"),
        Row("Form_Main.Open1.Caption", "Отвори", "Open"),
        Row("$m_Warning", "Warning base", "Warning"),
    });
    struct Case {
        const char *key;
        const char *expected;
    } cases[] = {
        {"$Own", "Translated own"},
        {"$own", "Translated own"},            // letter case does not count
        {"$BaseOnly", "Base only"},
        {"$m_Error", "Грешка"},
        {"$M_ERROR", "Грешка"},
        {"$Dup", "First base"},                // the first row decides, though only the second is translated
        {"$EmptyFirst", "Err_Missing_Translation"},
        {"form_main.open1.caption", "Open"},
        {"$m_Warning", "Warning"},             // the table wins over the built-in text
        {"$m_Info", "Информация"},             // only built in
        {"$FlexRail", "Err_Missing_Translation"}, // built-in key without a built-in text
        {"$NoSuchKey", "Err_Missing_Translation"},
        {"", "Err_Missing_Translation"},
        {"$ЕCannotSaveSettings", "Err_Missing_Translation"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Translate(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected));
    }
}

TEST_F(TranslationTest, CyrillicKeysCompareWithoutCase)
{
    // "$еCannotSaveSettings" begins with a Cyrillic letter; its upper-case form must find the same row.
    TranslationTables().SetRows({Row("$еCannotSaveSettings", "", "Cannot save")});
    // A comparison that folds only ASCII letters would keep the two Cyrillic letters apart and
    // return the missing-text marker.
    EXPECT_EQ(Translate(QStringLiteral("$ЕCANNOTSAVESETTINGS")), QStringLiteral("Cannot save"));
}

// The rules differ from those of Translate on purpose of the check: letter case counts, and rows
// without a translation are passed over. For $Key the second row makes the answer true, although
// Translate would stop at the first row and return "Base".
TEST_F(TranslationTest, HasTranslationIsExactAndSkipsEmptyRows)
{
    TranslationTables().SetRows({
        Row("$Key", "Base", ""),
        Row("$Key", "Base", "Translated"),
        Row("$Other", "Base", ""),
    });
    EXPECT_TRUE(HasTranslation(QStringLiteral("$Key")));
    EXPECT_FALSE(HasTranslation(QStringLiteral("$key")));
    EXPECT_FALSE(HasTranslation(QStringLiteral("$Other")));
    EXPECT_FALSE(HasTranslation(QStringLiteral("$m_Error"))); // built-in texts are no translation
}

TEST_F(TranslationTest, EditingATranslationIsSeenByTheLookup)
{
    TranslationTables().SetRows({Row("$Key", "Base", "")});
    TranslationTables().SetTranslation(0, QStringLiteral("Edited"));
    // The table has one row, so index 5 is out of range; the call must neither fail nor add a row.
    TranslationTables().SetTranslation(5, QStringLiteral("ignored"));
    EXPECT_EQ(Translate(QStringLiteral("$Key")), QStringLiteral("Edited"));
    EXPECT_TRUE(HasTranslation(QStringLiteral("$Key")));
}

// Only rows whose key begins with $ become messages, in table order, so the form caption is left
// out. Each value is the translation, or the base text when that is empty; with both empty the
// line still appears with nothing after the equals sign.
TEST_F(TranslationTest, MessagesFromTableReplacesTheBuiltInTable)
{
    TranslationTables().SetRows({
        Row("Form_Main.Caption", "Main", "Main window"),
        Row("$m_Warning", "Предупреждение", "Warning"),
        Row("$m_Info", "Информация", ""),
        Row("$Lang_EN", "", ""),
    });
    TranslationTables().MessagesFromTable();
    EXPECT_EQ(TranslationTables().MessageLines(),
              QStringList({QStringLiteral("$m_Warning=Warning"), QStringLiteral("$m_Info=Информация"),
                           QStringLiteral("$Lang_EN=")}));
    // Keys that are no rows of the table are gone from the built-in table afterwards.
    TranslationTables().SetRows({});
    EXPECT_EQ(Translate(QStringLiteral("$m_Warning")), QStringLiteral("Warning"));
    EXPECT_EQ(Translate(QStringLiteral("$m_Error")), MissingTranslationText);
}

// The button texts and captions are copies filled by LoadDialogTexts. New rows do not reach them
// until it is called again, so it must follow every change of language or table.
TEST_F(TranslationTest, DialogTextsFollowTheLanguage)
{
    TranslationTables().LoadDialogTexts();
    EXPECT_EQ(MessageButtonTexts[0], QStringLiteral("Да"));
    EXPECT_EQ(MessageButtonTexts[2], QStringLiteral("OK"));
    EXPECT_EQ(MessageButtonTexts[10], QStringLiteral("Помощ"));
    EXPECT_EQ(MessageCaptions[1], QStringLiteral("Грешка"));
    EXPECT_EQ(MessageCaptions[4], QStringLiteral("Drelm"));

    TranslationTables().SetRows({Row("$b_Cancel", "Отказ", "Cancel"), Row("$m_Confirm", "", "Confirm")});
    TranslationTables().LoadDialogTexts();
    EXPECT_EQ(MessageButtonTexts[3], QStringLiteral("Cancel"));
    EXPECT_EQ(MessageCaptions[3], QStringLiteral("Confirm"));
    // This caption does not follow the table and stays the same after the second load.
    EXPECT_EQ(MessageCaptions[4], QStringLiteral("Drelm"));
}

// A text starts with its default part, followed by segments marked @TAG=. The segment of
// CurrentLanguage wins, otherwise the default part is used, trimmed in either case. Another
// language's segment is never borrowed: "@DE=Nur deutsch" has no default part, so language 2 gets
// an empty text.
TEST_F(TranslationTest, SelectLanguageTextPicksTheCurrentSegment)
{
    const QString text = QStringLiteral("  Weiche rechts @DE=Rechtsweiche @FR=Aiguillage droit \t");
    struct Case {
        int32_t language;
        QString text;
        const char *expected;
    } cases[] = {
        {3, text, "Rechtsweiche"},            // German
        {4, text, "Aiguillage droit"},        // French
        {7, text, "Weiche rechts"},           // Russian: no segment, the default part
        {2, QStringLiteral("  no segments here \r\n"), "no segments here"},
        {3, QStringLiteral("Default @de=klein"), "Default"}, // the tag's letter case counts
        {0, QStringLiteral("Default @custom=Own"), "Own"},
        {3, QStringLiteral("@DE=Nur deutsch"), "Nur deutsch"},
        {2, QStringLiteral("@DE=Nur deutsch"), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + std::to_string(c.language));
        // The language is a global and not an argument, so it has to be set before each call.
        CurrentLanguage = c.language;
        EXPECT_EQ(SelectLanguageText(c.text), QString::fromUtf8(c.expected));
    }
}

TEST_F(TranslationTest, AppendToLanguageTextsJoinsSegmentBySegment)
{
    // The separator and suffix go into each part separately, not onto the end of the whole string,
    // where they would extend only the last segment. In the third row German joins Ad with Bd,
    // while French finds no French suffix and takes the default B, giving "Af + B".
    struct Case {
        const char *text;
        const char *suffix;
        const char *expected;
    } cases[] = {
        {"A @DE=Ad", "B @DE=Bd", "A + B @DE=Ad + Bd"},
        {"A", "B @DE=Bd", "A + B @DE=Bd"},
        // A language the suffix lacks names both things, the suffix by its default text.
        {"A @DE=Ad @FR=Af", "B @DE=Bd", "A + B @DE=Ad + Bd @FR=Af + B"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AppendToLanguageTexts(QString::fromUtf8(c.text), QStringLiteral(" + "), QString::fromUtf8(c.suffix)),
                  QString::fromUtf8(c.expected));
    }
    // The joined text still selects per language.
    CurrentLanguage = 4;
    EXPECT_EQ(SelectLanguageText(QStringLiteral("A + B @DE=Ad + Bd @FR=Af + B")), QStringLiteral("Af + B"));
}

// The line is cut at its first equals sign, so "a=b" survives as a value, and the part before it
// at its last dot, which makes "3" the property of Form_X.CB_Mode.Items. Message lines beginning
// with $ and lines without an equals sign are not valid. A line without a dot is valid but has an
// empty path and property, so callers cannot rely on Valid alone.
TEST_F(TranslationTest, SplitTextLineParts)
{
    struct Case {
        const char *line;
        bool valid;
        const char *path;
        const char *property;
        const char *value;
    } cases[] = {
        {"Form_Main.Open1.Caption=&Open", true, "Form_Main.Open1", "Caption", "&Open"},
        {"Form_Main.Caption=a=b", true, "Form_Main", "Caption", "a=b"},
        {"Form_X.CB_Mode.Items.3=Third", true, "Form_X.CB_Mode.Items", "3", "Third"},
        {"Form_X.B_OK.Caption=", true, "Form_X.B_OK", "Caption", ""},
        {"NoDot=value", true, "", "", "value"},
        {"$m_Error=Error", false, "", "", ""},
        {"Form_X.B_OK.Caption", false, "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const TTextLineParts parts = SplitTextLine(QString::fromUtf8(c.line));
        EXPECT_EQ(parts.Valid, c.valid);
        EXPECT_EQ(parts.Path, QString::fromUtf8(c.path));
        EXPECT_EQ(parts.Property, QString::fromUtf8(c.property));
        EXPECT_EQ(parts.Value, QString::fromUtf8(c.value));
    }
}

TEST_F(TranslationTest, ApplyTextsPassesEveryRowToTheApplier)
{
    TranslationTables().SetRows({Row("Form_A.B_OK.Caption", "ОК", "OK"), Row("Form_A.Caption", "Прозорец", "")});
    QStringList received;
    // The checkpoint is recorded inside the applier, because a look after ApplyTexts returns could
    // not tell whether the code was set before the windows were touched.
    int32_t checkpointWhileApplying = 0;
    StartupCheckpoint = 3100;
    SetTextLinesApplier([&](const QStringList &lines) {
        received = lines;
        checkpointWhileApplying = StartupCheckpoint;
        // Returning false shows that the applier's result is passed on to the caller of
        // ApplyTexts.
        return false;
    });
    EXPECT_FALSE(TranslationTables().ApplyTexts());
    // Only the translation column is sent. The untranslated row arrives with an empty value and
    // not with its base text, unlike in Translate, so the applier has to expect empty values.
    EXPECT_EQ(received, QStringList({QStringLiteral("Form_A.B_OK.Caption=OK"), QStringLiteral("Form_A.Caption=")}));
    // A failure inside the windows is reported with the code of this step.
    EXPECT_EQ(checkpointWhileApplying, CheckpointApplyingTexts);
}

// Entries have the form name@tag and are sorted by the name shown, so a position in the list is
// not a language number. LanguageListIndex turns a position into that number, and the mapping
// changes whenever the list is filled again.
TEST_F(TranslationTest, LanguageListIsSortedByTranslatedNames)
{
    TranslationTables().FillLanguageList();
    const QStringList &builtIn = TranslationTables().LanguageList();
    ASSERT_EQ(builtIn.size(), 28);
    EXPECT_EQ(builtIn.front(), QStringLiteral("Английски@EN"));
    // The first entry is English, whose language number is 2.
    EXPECT_EQ(TranslationTables().LanguageListIndex(0), 2);

    TranslationTables().SetRows({Row("$Lang_SI", "", "Slovenian"), Row("$Lang_BG", "", "Bulgarian")});
    TranslationTables().FillLanguageList();
    const QStringList &translated = TranslationTables().LanguageList();
    // Names without a row keep their built-in text, and here they sort after the two Latin ones.
    // The first two positions therefore lead to languages 1 and 28.
    EXPECT_EQ(translated.at(0), QStringLiteral("Bulgarian@BG"));
    EXPECT_EQ(translated.at(1), QStringLiteral("Slovenian@SI"));
    EXPECT_EQ(TranslationTables().LanguageListIndex(0), 1);
    EXPECT_EQ(TranslationTables().LanguageListIndex(1), 28);
    // Positions run from 0 to 27 for the 28 languages; one past the end gives -1.
    EXPECT_EQ(TranslationTables().LanguageListIndex(28), -1);
}

TEST_F(TranslationTest, InterfaceFontOfTheCurrentLanguage)
{
    QString applied;
    SetInterfaceFontApplier([&](const QString &name) { applied = name; });
    CurrentLanguage = 3;
    // An empty name asks for the font that belongs to CurrentLanguage, while a given name is used
    // as it is. Both reach the applier.
    TranslationTables().SetInterfaceFont(QString());
    EXPECT_EQ(InterfaceFontName, QStringLiteral("Tahoma"));
    EXPECT_EQ(applied, QStringLiteral("Tahoma"));
    TranslationTables().SetInterfaceFont(QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(applied, QStringLiteral("DejaVu Sans"));
    const QString japanese = TTranslationTables::InterfaceFontFor(25);
    // Any of these names is accepted, so the test does not depend on which of them is chosen on a
    // given machine.
    EXPECT_TRUE(QStringList({"Meiryo UI", "Meiryo", "Segoe UI", "MS UI Gothic", "Tahoma"}).contains(japanese));
}

// A pattern from the table is used only if its placeholders fit the arguments. "x1" cannot fill
// %d, so the built-in pattern replaces the translation and the user still sees the value.
TEST_F(TranslationTest, TranslatedPatternsFallBackToTheBuiltInText)
{
    EXPECT_EQ(TranslateFormat(QStringLiteral("$eInvalidValue"), {QStringLiteral("x1")}),
              QStringLiteral("Невалидна стойност: x1"));
    TranslationTables().SetRows({Row("$eInvalidValue", "", "Invalid value: %s")});
    EXPECT_EQ(TranslateFormat(QStringLiteral("$eInvalidValue"), {QStringLiteral("x1")}),
              QStringLiteral("Invalid value: x1"));
    // A translation whose placeholder does not take the argument is not used.
    TranslationTables().SetRows({Row("$eInvalidValue", "", "Invalid value: %d")});
    EXPECT_EQ(TranslateFormat(QStringLiteral("$eInvalidValue"), {QStringLiteral("x1")}),
              QStringLiteral("Невалидна стойност: x1"));
}

// Guards the source list itself, without the fixture, since it reads the lines directly and sets
// nothing.
TEST(BuiltInMessages, EveryLineHasAKeyAndKeysAreUnique)
{
    QSet<QString> seen;
    for (const QString &line : BuiltInMessageLines()) {
        SCOPED_TRACE(line.toStdString());
        ASSERT_TRUE(line.startsWith(QLatin1Char('$')));
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A missing equals sign gives -1 and a bare "$=" gives 1, so both fail here. The assertion
        // ends the test, because the key taken below needs a valid position.
        ASSERT_GT(eq, 1);
        // Keys are folded because Translate ignores letter case: two keys that differ only in case
        // would be the same key to the lookup.
        EXPECT_FALSE(seen.contains(line.left(eq).toCaseFolded()));
        seen.insert(line.left(eq).toCaseFolded());
    }
}
