#pragma once
/** @file language_files.h Language files and the language choice: reading and writing "langdata.*" and
 *  "init_lng.dat", which copy of a language file counts, loading the translation table from the files,
 *  switching the interface language, and the names and codes of the languages. */
#include <cstdint>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

/** The index of the language whose file the translation table shows (the translator's table language). */
extern int32_t TableLanguage;

/** The steps of a language switch that need the main window; kavro_ui installs them. */
struct TLanguageSwitchSteps {
    std::function<bool()> MainWindowExists;    ///< true when the main window is there
    std::function<void()> HintsToCaptions;     ///< gives the settings sections their captions back
    std::function<void()> RefreshDerivedTexts; ///< sets the texts derived from other texts
};
/** Installs the main-window steps of the switch; returns the previous ones. */
TLanguageSwitchSteps SetLanguageSwitchSteps(TLanguageSwitchSteps steps);

/** Returns the folder the installed language files are read from: the program folder's "Langdata/". */
QString LanguageProgramFolder();
/** Replaces the installed-language folder (tests; empty: the program folder's "Langdata/"); returns
 *  the previous replacement. */
QString SetLanguageProgramFolder(const QString &folder);

/** Decodes the bytes of a language file: UTF-8 when they are valid UTF-8, else the 8-bit code page of
 *  the language of `code` (Cyrillic for BG, RU, RS; Central European for CZ, PL, ...). A NUL byte ends
 *  the text. */
QString DecodeLanguageBytes(const QByteArray &bytes, const QString &code);
/** Splits a language text into lines at CR, LF or CR LF; a final line break gives no empty last line. */
QStringList SplitLanguageLines(const QString &text);
/** Reads a language file as lines, decoded for the language of `code`; nullopt when it cannot be read. */
std::optional<QStringList> ReadLanguageFile(const QString &fileName, const QString &code);
/** Writes lines as UTF-8 with CR LF after each; false when the file cannot be written completely. */
bool WriteLanguageFile(const QString &fileName, const QStringList &lines);

/** Returns the key of a language line: everything before its first "=" (empty without "="). */
QString LanguageLineKey(const QString &line);
/** Returns the text of a language line: everything after its first "=" (empty without "="). */
QString LanguageLineText(const QString &line);

/** Returns the code of a language index through the language list: "custom" for 0, the code of the
 *  entry carrying the index for 1 to the list size, empty otherwise. */
QString LanguageCode(int32_t index);
/** Returns the translated name of the language list entry carrying the index; "N/A" when none does. */
QString LanguageName(int32_t index);
/** Returns the translated name of the entry whose code equals `code` exactly; "N/A" when none does. */
QString LanguageNameOfCode(const QString &code);
/** Returns the English name of a language index ("Other", "Bulgarian", ...); empty outside 0 to 28. */
QString EnglishLanguageName(int32_t index);

/** Returns true when the data folder's copy of a language file is the one to read: it exists, and the
 *  installed copy is missing or not newer. */
bool UseDataFolderCopy(int32_t index);
/** Returns the file that holds the translation of a language: the data folder's or the installed copy
 *  by UseDataFolderCopy; empty when there is neither. */
QString LanguageFileOf(int32_t index);

/** Loads the translation table from "langdata.default" and the file of `TableLanguage`; with `fillKeys`
 *  the key and base columns are rebuilt from the base file too. A missing translation file empties the
 *  translation column only.
 *  @return false when the base file cannot be read (the dialog texts are reloaded first) */
bool LoadLanguageTexts(bool fillKeys);
/** Loads keys and base texts from a file (empty: "langdata.default"); the translation column keeps its
 *  texts row by row. @return false when the file cannot be read */
bool LoadBaseTexts(const QString &fileName);

/** Makes a language the one every window shows; does not change `CurrentLanguage`.
 *  @return false for an index outside 0 to 28 and when loading or applying the texts failed (what was
 *  applied before the failure stays) */
bool SwitchLanguage(int32_t index);

/** Reads "init_lng.dat" (data folder, else program folder) into `CurrentLanguage`; false when it cannot
 *  be read or holds fewer than 4 bytes (`CurrentLanguage` then stays as it was). */
bool ReadLanguageIndex();
/** Writes `CurrentLanguage` to the data folder's "init_lng.dat"; false on error. */
bool WriteLanguageIndex();

/** Prepares the language side of the translator: the language list, the interface font name and the
 *  stored language index (English when none can be read). */
void InitLanguageChoice();

/** The outcome of the start-up language step. */
struct TStartupLanguageResult {
    bool Switched = false; ///< the chosen language was made current
    QString ErrorText;     ///< the message to show when it was not
};
/** Runs the start-up switches: English first when another language is chosen, then the chosen one. */
TStartupLanguageResult RunStartupLanguageSwitch();

/** Loads the language for the extension-package mode, where the translator is the only window: English
 *  first, then the chosen language, then the message box texts. */
void PackageModeLanguageSwitch();

/** Loads the stored interface language's message texts and the message box texts before any window
 *  exists (for a question asked that early); no window text is applied. The start-up switch later loads
 *  the language again for the windows. */
void LoadStoredLanguageForMessages();

/** Returns the language indexes the language menu offers, in language-list order, index 0 last: those
 *  with a file in the data folder or among the installed files. */
QList<int32_t> LanguageMenuIndexes();
/** Returns the caption of a language menu item: " " + name, and " (" + English name + ")" when the
 *  interface is not English. */
QString LanguageMenuCaption(int32_t index);
/** The suffix that lets the language menu be found in any language. */
inline const QString LanguageMenuSuffix = QStringLiteral(" (Language)");

/** Returns the number of table rows with a non-empty translation. */
int TranslatedRowCount();
/** Returns the translated share of the table in percent (0 for an empty table). */
double TranslatedPercentage(int translatedRows);
/** Returns a percentage with one decimal and "%" ("42.5%"). */
QString PercentText(double percent);

/** Writes the translation column (one line "key=translation" per row, empty ones too) to the data
 *  folder's file of `TableLanguage`; false when it cannot be written. */
bool SaveTranslation();

/** Puts the language choice back to its start state (tests): table language 2, no switch steps, the
 *  installed folder of the program. */
void ResetLanguageChoice();
