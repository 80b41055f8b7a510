#pragma once
/** @file test_language.h A language of a test's own ("DE" unless told) beside the shipped base file, switched to
 *  the way the program switches, and put back when the test ends. */
#include <initializer_list>
#include <utility>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QMenu>
#include <QString>
#include <gtest/gtest.h>

#include "foundation/language_files.h"
#include "foundation/translation.h"
#include "foundation/ui/derived_texts.h"
#include "foundation/ui/language_menu.h"
#include "foundation/ui/window_texts.h"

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

/** The program's carriers of a language's texts and font to its windows, installed as start-up installs
 *  them; the destructor gives back what was there before, for the tests that follow. */
struct TInstalledTextAppliers {
    TInstalledTextAppliers() { InstallWindowTextAppliers(); }
    ~TInstalledTextAppliers()
    {
        SetTextLinesApplier(Lines);
        SetInterfaceFontApplier(Font);
    }
    TTextLinesApplier Lines = SetTextLinesApplier(nullptr);
    TInterfaceFontApplier Font = SetInterfaceFontApplier(nullptr);
};

/** Clicks the language's item in the main window's Language menu, as the user does, and lets the
 *  switch's events run. */
inline void ChooseLanguage(QMenu *languageMenu, int32_t index)
{
    ASSERT_NE(languageMenu, nullptr);
    LanguageMenuClick(*languageMenu, index);
    QApplication::processEvents();
}

} // namespace MainWindowTestLanguage
