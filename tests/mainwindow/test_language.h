#pragma once
/** @file test_language.h A language of a test's own ("DE" unless told) beside the shipped base file, switched to
 *  the way the program switches, and put back when the test ends. */
#include <initializer_list>
#include <utility>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include "foundation/language_files.h"
#include "foundation/translation.h"
#include "foundation/ui/derived_texts.h"

namespace MainWindowTestLanguage {

/** Writes "langdata.DE" (or the given code's file) with the given texts beside a copy of the shipped base file in the folder,
 *  points the program at that folder with its main-window switch steps and finds the language in
 *  the list. The destructor gives back the program's folder, steps and built-in texts. */
class TTestLanguage {
public:
    TTestLanguage(const QString &folder, std::initializer_list<std::pair<const char *, const char *>> texts,
                  const QString &code = QStringLiteral("DE"))
    {
        QDir().mkpath(folder);
        QFile::copy(QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Langdata/langdata.default"),
                    folder + QStringLiteral("langdata.default"));
        QByteArray german;
        for (const auto &[key, text] : texts)
            german += QByteArray(key) + '=' + QByteArray(text) + "\r\n";
        QFile file(folder + QStringLiteral("langdata.") + code);
        Written = file.open(QIODevice::WriteOnly) && file.write(german) == german.size();
        file.close();
        SavedFolder = SetLanguageProgramFolder(folder);
        SavedSteps = SetLanguageSwitchSteps({});
        InstallLanguageSwitchSteps();
        TranslationTables().FillLanguageList();
        for (int32_t i = 0; i < 29; ++i)
            if (LanguageCode(i) == code)
                Index = i;
    }

    ~TTestLanguage() { Restore(); }

    /** Puts the program's language set-up back (again at destruction does nothing). */
    void Restore()
    {
        if (Restored)
            return;
        Restored = true;
        SetLanguageSwitchSteps(SavedSteps);
        SetLanguageProgramFolder(SavedFolder);
        ResetTranslation();
    }

    bool Written = false; ///< the language file was written whole
    int32_t Index = -1;   ///< the language's place in the list, -1 when the list does not have it

private:
    QString SavedFolder;
    TLanguageSwitchSteps SavedSteps;
    bool Restored = false;
};

} // namespace MainWindowTestLanguage
