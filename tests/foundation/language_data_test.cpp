/** @file language_data_test.cpp The shipped language files: "langdata.EN" gives an English text to every
 *  message key the code uses and to every window text the program exports, in the base file's order. */
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include "foundation/language_files.h"
#include "foundation/translation.h"
#include "foundation/ui/language_windows.h"
#include "foundation/ui/trans_wizard.h"
#include "foundation/ui/translator_window.h"
#include "foundation/ui/window_texts.h"
#include "tests/foundation/language_files_fixture.h"

namespace LanguageDataTestImpl {

QString ShippedFolder()
{
    return QStringLiteral(KAVRO_SOURCE_DIR) + QStringLiteral("/data/Langdata/");
}

// Key -> text of a shipped file, and its keys in file order.
struct TShippedFile {
    QStringList Keys;
    QHash<QString, QString> Texts;
    bool Read = false;
};

TShippedFile ReadShipped(const QString &name, const QString &code)
{
    TShippedFile file;
    const std::optional<QStringList> lines = ReadLanguageFile(ShippedFolder() + name, code);
    if (!lines)
        return file;
    file.Read = true;
    for (const QString &line : *lines) {
        file.Keys.append(LanguageLineKey(line));
        if (!file.Texts.contains(LanguageLineKey(line)))
            file.Texts.insert(LanguageLineKey(line), LanguageLineText(line));
    }
    return file;
}

// Every message-key literal of the program's sources: a string literal that is a key and nothing else.
// Comment lines are skipped ("$hex" and "$name" there are no keys), and so are prefixes a key is built
// from ("$Lang_" + code).
QSet<QString> KeysUsedInCode()
{
    static const QRegularExpression literal(QStringLiteral("\"(\\$[A-Za-z0-9_\\x{0435}]+)\""));
    QSet<QString> keys;
    const QString root = QStringLiteral(KAVRO_SOURCE_DIR) + QLatin1Char('/');
    for (const char *folder : {"platform", "foundation", "icons", "track", "switchwork", "figures", "layout",
                               "viewer3d", "simulation", "editing", "mainwindow", "app"}) {
        QDirIterator it(root + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
                const QString code = line.trimmed();
                if (code.startsWith(QLatin1String("//")) || code.startsWith(QLatin1Char('*')) ||
                    code.startsWith(QLatin1String("/*")))
                    continue;
                for (auto m = literal.globalMatch(code.section(QStringLiteral("//"), 0, 0)); m.hasNext();) {
                    const QString key = m.next().captured(1);
                    if (!key.endsWith(QLatin1Char('_')))
                        keys.insert(key);
                }
            }
        }
    }
    return keys;
}

// The format placeholders of a text in order ("%s", "%d", "%.1f"), "%%" left out.
QStringList Placeholders(const QString &text)
{
    static const QRegularExpression placeholder(QStringLiteral("%(?:%|-?[0-9]*(?:\\.[0-9]+)?[dsfgxeumn])"));
    QStringList found;
    for (auto m = placeholder.globalMatch(text); m.hasNext();) {
        const QString p = m.next().captured(0);
        if (p != QLatin1String("%%"))
            found.append(p.right(1));
    }
    return found;
}

} // namespace LanguageDataTestImpl

using namespace LanguageDataTestImpl;
using KavroTest::U;

TEST(ShippedLanguageFiles, EnglishHasATextForEveryBaseKeyInTheSameOrder)
{
    const TShippedFile base = ReadShipped(QStringLiteral("langdata.default"), QStringLiteral("default"));
    const TShippedFile english = ReadShipped(QStringLiteral("langdata.EN"), QStringLiteral("EN"));
    ASSERT_TRUE(base.Read);
    ASSERT_TRUE(english.Read);
    // The wizard lays the English texts over the base file's rows by position.
    EXPECT_EQ(english.Keys, base.Keys);
    EXPECT_EQ(QSet<QString>(base.Keys.begin(), base.Keys.end()).size(), base.Keys.size()) << "a key is listed twice";
    for (const QString &key : english.Keys) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(english.Texts.value(key).isEmpty());
        EXPECT_NE(english.Texts.value(key), MissingTranslationText);
        // A translated pattern must take the same arguments as the program passes.
        const QString builtIn = BuiltInMessageText(key);
        if (!builtIn.isEmpty()) {
            EXPECT_EQ(Placeholders(english.Texts.value(key)), Placeholders(builtIn));
        }
    }
}

TEST(ShippedLanguageFiles, EveryMessageKeyTheCodeUsesHasItsEnglishText)
{
    const TShippedFile base = ReadShipped(QStringLiteral("langdata.default"), QStringLiteral("default"));
    const TShippedFile english = ReadShipped(QStringLiteral("langdata.EN"), QStringLiteral("EN"));
    QSet<QString> keys = KeysUsedInCode();
    ASSERT_GT(keys.size(), 100); // the scan found the sources
    for (const QString &line : BuiltInMessageLines())
        keys.insert(LanguageLineKey(line));
    for (const QString &key : std::as_const(keys)) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_TRUE(base.Texts.contains(key)) << "missing from langdata.default";
        EXPECT_FALSE(english.Texts.value(key).isEmpty()) << "no English text in langdata.EN";
    }
}

TEST(ShippedLanguageFiles, EveryExportedWindowTextIsInTheBaseFileAndHasEnglish)
{
    const TShippedFile base = ReadShipped(QStringLiteral("langdata.default"), QStringLiteral("default"));
    const TShippedFile english = ReadShipped(QStringLiteral("langdata.EN"), QStringLiteral("EN"));
    ResetTranslation();
    const TLanguageWindows windows;
    for (const QString &line : BuildUITextList()) {
        const QString key = LanguageLineKey(line);
        SCOPED_TRACE(line.toStdString());
        // The base file is the export itself: run kavro_langexport after changing a window's texts.
        EXPECT_EQ(base.Texts.value(key, QStringLiteral("<missing>")), LanguageLineText(line));
        EXPECT_FALSE(english.Texts.value(key).isEmpty());
    }
}

class ShippedLanguageStart : public KavroTest::TLanguageFilesTest {};

TEST_F(ShippedLanguageStart, FirstStartWithoutAStoredLanguageShowsEnglish)
{
    SetLanguageProgramFolder(ShippedFolder());
    const TLanguageWindows windows;
    InstallWindowTextAppliers();
    InitLanguageChoice();
    ASSERT_EQ(CurrentLanguage, 2);
    ASSERT_TRUE(RunStartupLanguageSwitch().Switched);
    EXPECT_EQ(windows.Translator->windowTitle(), QStringLiteral("Translation editor"));
    EXPECT_EQ(windows.Wizard->RB_Base->text(), QStringLiteral("English (recommended)"));
    EXPECT_EQ(Translate(QStringLiteral("$b_Cancel")), QStringLiteral("Cancel"));
    EXPECT_EQ(Translate(QStringLiteral("$Lang_DE")), QStringLiteral("German"));
}

TEST_F(ShippedLanguageStart, TranslatorEditorPicturesInEnglishAndTheBuiltInLanguage)
{
    SetLanguageProgramFolder(ShippedFolder());
    struct Case {
        const char *file;
        bool english;
    } cases[] = {{"translator_editor_builtin.png", false}, {"translator_editor_en.png", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        ResetTranslation();
        const TLanguageWindows windows;
        InstallWindowTextAppliers();
        // The built-in language shows what the windows hold; the table shows the base file.
        TableLanguage = 1;
        ASSERT_TRUE(LoadBaseTexts(QString()));
        if (c.english) {
            CurrentLanguage = 2;
            ASSERT_TRUE(RunStartupLanguageSwitch().Switched);
        }
        TForm_Translator &editor = *windows.Translator;
        editor.show();
        editor.resize(1000, 520);
        QApplication::processEvents();
        const QString title = editor.windowTitle();
        EXPECT_EQ(title, c.english ? QStringLiteral("Translation editor") : U("Редактор за превеждане"));
        for (QWidget *child : editor.findChildren<QWidget *>()) {
            const QString hint = child->toolTip();
            EXPECT_FALSE(hint.contains(MissingTranslationText) || hint.startsWith(QLatin1Char('$')))
                << child->objectName().toStdString();
        }
        const QString file = KavroTest::OutputDir(QStringLiteral("foundation")) + QLatin1Char('/') + QLatin1String(c.file);
        EXPECT_TRUE(editor.grab().save(file)) << file.toStdString();
        editor.hide();
    }
}
