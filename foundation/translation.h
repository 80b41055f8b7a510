#pragma once
/** @file translation.h The interface translation engine: the translation table loaded from the language
 *  files, the built-in message table, key lookup, multi-language texts and the dialog texts. */
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "foundation/numbers.h"

/** The interface language index: 0 the custom language, 1 to 28 by `LanguageCodes`; 2 (English) when
 *  nothing was stored. */
extern int32_t CurrentLanguage;

/** The language codes by language index 0 to 28 ("custom", "BG", "EN", ...); they name the language
 *  files and tag the segments of multi-language texts. */
extern const std::array<const char *, 29> LanguageCodes;

/** Returns the code of a language index, empty outside 0 to 28. */
QString LanguageCodeOf(int32_t index);

/** Captions of the standard message box by dialog type: warning, error, information, confirmation, custom. */
extern std::array<QString, 5> MessageCaptions;
/** Button captions of the standard message box by button kind: Yes, No, OK, Cancel, Abort, Retry,
 *  Ignore, All, NoToAll, YesToAll, Help. */
extern std::array<QString, 11> MessageButtonTexts;
/** The name of the interface font. */
extern QString InterfaceFontName;

/** The text every lookup gives for a key without text. */
inline const QString MissingTranslationText = QStringLiteral("Err_Missing_Translation");

/** One row of the translation table. */
struct TTranslationRow {
    QString Key;         ///< message key ("$...") or window-text key ("Form_Main.Open1.Caption")
    QString BaseText;    ///< the text of the base language file
    QString Translation; ///< the text in the current language; empty when there is none
};

/** One window-text line split into its parts; `Valid` is false for a line that does not split. */
struct TTextLineParts {
    bool Valid = false;
    QString Path;     ///< owner path of the component ("Form_Main.B_OK"); empty for a bare key
    QString Property; ///< property name after the key's last "."
    QString Value;    ///< everything after the first "="
};

/** Applies window-text lines to the live windows; returns false when applying failed. */
using TTextLinesApplier = std::function<bool(const QStringList &lines)>;
/** Gives every window the interface font. */
using TInterfaceFontApplier = std::function<void(const QString &fontName)>;

/** The tables of the translation engine: the translation table (one row per key of the base file, in
 *  its order) and the built-in message table (lines "key=text"), each with a case-insensitive index
 *  in which the first row of a key wins. */
class TTranslationTables {
public:
    /** Replaces the translation table (row 0 of the grid, the headings, is not part of `rows`). */
    void SetRows(std::vector<TTranslationRow> rows);
    /** Returns the rows of the translation table, in base-file order. */
    const std::vector<TTranslationRow> &Rows() const { return TableRows; }
    /** Replaces the fallback texts by case-folded key, which show where a row has no translation: the
     *  installed copy of the same language, then English, so that a partial language file shows those
     *  rather than the base file's built-in language. */
    void SetFallbackTexts(QHash<QString, QString> textsByFoldedKey);
    /** Sets the translation of one row (the only column ever edited); out-of-range rows are ignored. */
    void SetTranslation(int row, const QString &text);

    /** Replaces the built-in message table by lines "key=text". */
    void SetMessageLines(const QStringList &lines);
    /** Returns the lines of the built-in message table. */
    const QStringList &MessageLines() const { return Messages; }

    /** Returns the current-language text of a key of either kind: the translation, else the fallback text,
     *  else the base text, else the built-in message; never empty ("Err_Missing_Translation" for a key that
     *  no table knows or whose texts are all empty). */
    QString Translate(const QString &key) const;
    /** Returns true when a row with exactly this key (case counting) has a non-empty translation. */
    bool HasTranslation(const QString &key) const;

    /** Fills `MessageCaptions` and `MessageButtonTexts` from their keys. */
    void LoadDialogTexts() const;
    /** Returns one line per table row: key, "=", the translation, else the fallback text (empty when there
     *  is neither: the window keeps what it shows). */
    QStringList ApplyTextsLines() const;
    /** Returns the text the line of one key carries in `ApplyTextsLines` (the first row of the key, compared
     *  without regard to case): what a window built now would take; empty for a key without a row or
     *  text. */
    QString LineText(const QString &key) const;
    /** Passes `ApplyTextsLines` to the installed window-text applier; returns its result (true when
     *  none is installed, as nothing can fail then). */
    bool ApplyTexts() const;
    /** Replaces the built-in message table by the message rows of the translation table
     *  (translation when not empty, else the fallback text, else the base text), in row order. */
    void MessagesFromTable();

    /** Rebuilds `LanguageList`: for indexes 1 to 28 the translated name, "@" and the code, sorted. */
    void FillLanguageList();
    /** Returns the language list: entries "name@code" sorted by the whole text, with their indexes. */
    const QStringList &LanguageList() const { return Languages; }
    /** Returns the language index stored with entry i of the language list, -1 when out of range. */
    int LanguageListIndex(int i) const;

    /** Returns the interface font of a language: for Japanese (25) the first installed of "Meiryo UI",
     *  "Meiryo", "Segoe UI", "MS UI Gothic", else "Tahoma"; for any other the data-module font. */
    static QString InterfaceFontFor(int32_t languageIndex);
    /** Sets `InterfaceFontName` (the given name, or the current language's font when empty) and gives
     *  it to every window through the installed font applier. */
    void SetInterfaceFont(const QString &name) const;

private:
    void Reindex();

    QString RowText(const TTranslationRow &row, const QString &foldedKey) const;
    QString ShownText(const TTranslationRow &row, const QString &foldedKey) const;

    std::vector<TTranslationRow> TableRows;
    QHash<QString, QString> FallbackTexts; // folded key -> text of the same language's installed file or English
    QStringList Messages;
    QHash<QString, QString> TableIndex;   // folded key -> value of its first row
    QHash<QString, QString> MessageIndex; // folded key -> text of its first line
    QSet<QString> Translated;             // exact keys of rows with a translation
    mutable QHash<QString, QString> LineIndex; // folded key -> text of its first line; made on first use
    mutable bool LineIndexMade = false;
    QStringList Languages;
    std::vector<int> LanguageIndexes;     // parallel to Languages
};

/** The one set of translation tables of the program. */
TTranslationTables &TranslationTables();

/** Returns the current-language text of a key (see TTranslationTables::Translate); never empty. */
QString Translate(const QString &key);
/** Returns true when the translation table has a translation for exactly this key. */
bool HasTranslation(const QString &key);

/** Returns the built-in message table as compiled into the program: lines "key=text" in table order,
 *  with an empty text for the keys whose built-in text lives elsewhere. */
const QStringList &BuiltInMessageLines();

/** Returns the built-in text of a message key as compiled into the program (empty when it has none),
 *  whatever language is current. */
QString BuiltInMessageText(const QString &key);

/** Returns the translated pattern of a message key formatted with the arguments; a translation whose
 *  placeholders do not match the arguments falls back to the built-in text. */
QString TranslateFormat(const QString &key, const TFormatArgs &args);

/** Returns the current language's segment of a multi-language text ("default @DE=German @FR=French"),
 *  the default part when the text has no segment for it, and the trimmed text when it has no "@". */
QString SelectLanguageText(const QString &text);
/** Joins two multi-language texts segment by segment: default + separator + suffix, and each segment
 *  of the text put in front of the suffix's segment of the same language. */
QString AppendToLanguageTexts(const QString &text, const QString &separator, const QString &suffix);

/** Splits a window-text line "path.property=value". A line beginning with "$" or without "=" does not
 *  split; a key without "." gives no path and no property. */
TTextLineParts SplitTextLine(const QString &line);

/** Installs the routine that pushes window-text lines into the windows; returns the previous one. */
TTextLinesApplier SetTextLinesApplier(TTextLinesApplier applier);
/** Installs the routine that gives the windows the interface font; returns the previous one. */
TInterfaceFontApplier SetInterfaceFontApplier(TInterfaceFontApplier applier);

/** Puts the engine back to its start state (tests): empty translation table, the compiled built-in
 *  messages, `CurrentLanguage` 2, the dialog texts and the language list rebuilt from them. */
void ResetTranslation();
