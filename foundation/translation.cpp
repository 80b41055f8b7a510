/** @file translation.cpp Key lookup, multi-language texts and the dialog texts of the translation engine. */
#include "foundation/translation.h"

#include <algorithm>
#include <numeric>

#include <QFontDatabase>

#include "foundation/startup_state.h"
#include "foundation/text_routines.h"

int32_t CurrentLanguage = 2;

const std::array<const char *, 29> LanguageCodes = {
    "custom", "BG", "EN", "DE", "FR", "ES", "IT", "RU", "RO", "PL", "CZ", "HU", "RS", "TR", "GR",
    "SE",     "DK", "NO", "FL", "NL", "PT", "SK", "BR", "HR", "CN", "JP", "KR", "CT", "SI"};

std::array<QString, 5> MessageCaptions;
std::array<QString, 11> MessageButtonTexts;
QString InterfaceFontName;

namespace TranslationImpl {

TTextLinesApplier TextLinesApplier;
TInterfaceFontApplier FontApplier;

// Keys compare without regard to letter case; folding keeps Cyrillic keys ("$еCannotSaveSettings") right.
QString FoldKey(const QString &key)
{
    return key.toCaseFolded();
}

// Trims blanks and control characters (everything up to U+0020) at both ends.
QString TrimControls(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size() - 1;
    while (first <= last && text.at(first).unicode() <= 0x20)
        ++first;
    while (last >= first && text.at(last).unicode() <= 0x20)
        --last;
    return text.mid(first, last - first + 1);
}

// The interface font of the hidden data-module form, which every language but Japanese uses.
const QString DataModuleFontName = QStringLiteral("Tahoma");

} // namespace TranslationImpl

QString LanguageCodeOf(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(LanguageCodes.size()))
        return QString();
    return QString::fromLatin1(LanguageCodes[static_cast<size_t>(index)]);
}

// ---- TTranslationTables ---------------------------------------------------------------------------

void TTranslationTables::SetRows(std::vector<TTranslationRow> rows)
{
    TableRows = std::move(rows);
    Reindex();
}

void TTranslationTables::SetFallbackTexts(QHash<QString, QString> textsByFoldedKey)
{
    FallbackTexts = std::move(textsByFoldedKey);
    Reindex();
}

// The text a row gives: its translation, else the fallback text (the installed copy of the language, then
// English), so that a partial language file shows those where it has no text rather than the base file's
// built-in language, else the base text.
QString TTranslationTables::RowText(const TTranslationRow &row, const QString &foldedKey) const
{
    const QString shown = ShownText(row, foldedKey);
    return shown.isEmpty() ? row.BaseText : shown;
}

QString TTranslationTables::ShownText(const TTranslationRow &row, const QString &foldedKey) const
{
    return row.Translation.isEmpty() ? FallbackTexts.value(foldedKey) : row.Translation;
}

void TTranslationTables::SetTranslation(int row, const QString &text)
{
    if (row < 0 || static_cast<size_t>(row) >= TableRows.size())
        return;
    TableRows[static_cast<size_t>(row)].Translation = text;
    Reindex();
}

void TTranslationTables::SetMessageLines(const QStringList &lines)
{
    Messages = lines;
    MessageIndex.clear();
    MessageIndex.reserve(lines.size());
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? line : line.left(eq);
        const QString folded = TranslationImpl::FoldKey(key);
        // The first line of a key wins.
        if (!MessageIndex.contains(folded))
            MessageIndex.insert(folded, eq < 0 ? QString() : line.mid(eq + 1));
    }
}

void TTranslationTables::Reindex()
{
    LineIndex.clear();
    LineIndexMade = false;
    TableIndex.clear();
    Translated.clear();
    TableIndex.reserve(static_cast<qsizetype>(TableRows.size()));
    for (const TTranslationRow &row : TableRows) {
        const QString folded = TranslationImpl::FoldKey(row.Key);
        // The first row of a key decides, even when it is empty and a later row has a text.
        if (!TableIndex.contains(folded))
            TableIndex.insert(folded, RowText(row, folded));
        if (!row.Translation.isEmpty())
            Translated.insert(row.Key);
    }
}

QString TTranslationTables::Translate(const QString &key) const
{
    const QString folded = TranslationImpl::FoldKey(key);
    auto it = TableIndex.constFind(folded);
    if (it != TableIndex.constEnd() && !it->isEmpty())
        return *it;
    // A row with both texts empty counts as missing: the built-in table is asked next.
    it = MessageIndex.constFind(folded);
    if (it != MessageIndex.constEnd() && !it->isEmpty())
        return *it;
    return MissingTranslationText;
}

bool TTranslationTables::HasTranslation(const QString &key) const
{
    return Translated.contains(key);
}

void TTranslationTables::LoadDialogTexts() const
{
    static const char *const buttonKeys[11] = {"$b_Yes",   "$b_No",  "$b_OK",    "$b_Cancel",
                                               "$b_Abort", "$b_Retry", "$b_Ignore", "$b_All",
                                               "$b_NoToAll", "$b_YesToAll", "$b_Help"};
    static const char *const captionKeys[4] = {"$m_Warning", "$m_Error", "$m_Info", "$m_Confirm"};
    for (size_t i = 0; i < MessageButtonTexts.size(); ++i)
        MessageButtonTexts[i] = Translate(QString::fromLatin1(buttonKeys[i]));
    for (size_t i = 0; i < 4; ++i)
        MessageCaptions[i] = Translate(QString::fromLatin1(captionKeys[i]));
    // The custom type carries the product word, in every language.
    MessageCaptions[4] = QStringLiteral("Drelm");
}

QStringList TTranslationTables::ApplyTextsLines() const
{
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(TableRows.size()));
    // A row the language file leaves empty carries its fallback text, so that a control shows the
    // installed or English text rather than what an earlier language left in it.
    for (const TTranslationRow &row : TableRows)
        lines.append(row.Key + QLatin1Char('=') + ShownText(row, TranslationImpl::FoldKey(row.Key)));
    return lines;
}

QString TTranslationTables::LineText(const QString &key) const
{
    // Asked only for the few texts of windows not built yet: the index is made when first needed
    // rather than at every language switch.
    if (!LineIndexMade) {
        LineIndex.reserve(static_cast<qsizetype>(TableRows.size()));
        for (const TTranslationRow &row : TableRows) {
            const QString folded = TranslationImpl::FoldKey(row.Key);
            if (!LineIndex.contains(folded))
                LineIndex.insert(folded, ShownText(row, folded));
        }
        LineIndexMade = true;
    }
    return LineIndex.value(TranslationImpl::FoldKey(key));
}

bool TTranslationTables::ApplyTexts() const
{
    if (!TranslationImpl::TextLinesApplier)
        return true;
    // A failure while the windows take their texts is reported with this code.
    StartupCheckpoint = CheckpointApplyingTexts;
    return TranslationImpl::TextLinesApplier(ApplyTextsLines());
}

void TTranslationTables::MessagesFromTable()
{
    QStringList lines;
    for (const TTranslationRow &row : TableRows)
        if (row.Key.startsWith(QLatin1Char('$')))
            lines.append(row.Key + QLatin1Char('=') + RowText(row, TranslationImpl::FoldKey(row.Key)));
    SetMessageLines(lines);
}

void TTranslationTables::FillLanguageList()
{
    QStringList entries;
    std::vector<int> indexes;
    for (int index = 1; index < static_cast<int>(LanguageCodes.size()); ++index) {
        const QString code = LanguageCodeOf(index);
        entries.append(Translate(QStringLiteral("$Lang_") + code) + QLatin1Char('@') + code);
        indexes.push_back(index);
    }
    // Sorted by the whole entry text without regard to case, so the order follows the interface language.
    std::vector<int> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return entries.at(a).compare(entries.at(b), Qt::CaseInsensitive) < 0;
    });
    Languages.clear();
    LanguageIndexes.clear();
    for (int i : order) {
        Languages.append(entries.at(i));
        LanguageIndexes.push_back(indexes[static_cast<size_t>(i)]);
    }
}

int TTranslationTables::LanguageListIndex(int i) const
{
    if (i < 0 || static_cast<size_t>(i) >= LanguageIndexes.size())
        return -1;
    return LanguageIndexes[static_cast<size_t>(i)];
}

QString TTranslationTables::InterfaceFontFor(int32_t languageIndex)
{
    if (languageIndex != 25)
        return TranslationImpl::DataModuleFontName;
    const QStringList families = QFontDatabase::families();
    for (const char *name : {"Meiryo UI", "Meiryo", "Segoe UI", "MS UI Gothic"}) {
        const QString family = QString::fromLatin1(name);
        if (families.contains(family, Qt::CaseInsensitive))
            return family;
    }
    return QStringLiteral("Tahoma");
}

void TTranslationTables::SetInterfaceFont(const QString &name) const
{
    InterfaceFontName = name.isEmpty() ? InterfaceFontFor(CurrentLanguage) : name;
    if (TranslationImpl::FontApplier)
        TranslationImpl::FontApplier(InterfaceFontName);
}

// ---- free routines --------------------------------------------------------------------------------

TTranslationTables &TranslationTables()
{
    static TTranslationTables tables = [] {
        TTranslationTables t;
        t.SetMessageLines(BuiltInMessageLines());
        return t;
    }();
    return tables;
}

QString Translate(const QString &key)
{
    return TranslationTables().Translate(key);
}

bool HasTranslation(const QString &key)
{
    return TranslationTables().HasTranslation(key);
}

QString BuiltInMessageText(const QString &key)
{
    static const QHash<QString, QString> index = [] {
        QHash<QString, QString> built;
        for (const QString &line : BuiltInMessageLines()) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            const QString folded = TranslationImpl::FoldKey(line.left(eq));
            if (!built.contains(folded))
                built.insert(folded, line.mid(eq + 1));
        }
        return built;
    }();
    return index.value(TranslationImpl::FoldKey(key));
}

QString TranslateFormat(const QString &key, const TFormatArgs &args)
{
    return FormatDelphi(Translate(key), args, BuiltInMessageText(key));
}

QString SelectLanguageText(const QString &text)
{
    QString result = TranslationImpl::TrimControls(text);
    if (!result.contains(QLatin1Char('@')))
        return result;
    const QString tag = QLatin1Char('@') + LanguageCodeOf(CurrentLanguage) + QLatin1Char('=');
    // The tag is searched with letter case counting: "@de=" is not the German segment.
    const qsizetype p = result.indexOf(tag, 0, Qt::CaseSensitive);
    if (p >= 0)
        result.remove(0, p + tag.size());
    result = TranslationImpl::TrimControls(result);
    const qsizetype at = result.indexOf(QLatin1Char('@'));
    if (at >= 0)
        result.truncate(at);
    return TranslationImpl::TrimControls(result);
}

QString AppendToLanguageTexts(const QString &text, const QString &separator, const QString &suffix)
{
    if (!text.contains(QLatin1Char('@')))
        return text + separator + suffix;
    QString rest = text;
    const QString defaultPart = TranslationImpl::TrimControls(ExtractToken(rest, QLatin1Char('@')));
    QString result = defaultPart + separator + suffix;
    // The suffix's default text, for languages the suffix has no segment of.
    const qsizetype suffixAt = suffix.indexOf(QLatin1Char('@'));
    const QString suffixDefault =
        TranslationImpl::TrimControls(suffixAt < 0 ? suffix : suffix.left(suffixAt));
    while (!rest.isEmpty()) {
        const QString code = ExtractToken(rest, QLatin1Char('='));
        const QString segment = TranslationImpl::TrimControls(ExtractToken(rest, QLatin1Char('@')));
        const QString tag = QLatin1Char('@') + code + QLatin1Char('=');
        const qsizetype p = result.indexOf(tag, 0, Qt::CaseSensitive);
        if (p >= 0)
            result.insert(p + tag.size(), segment + separator);
        else
            // A language the suffix lacks still names both things: its own segment and the suffix's default.
            result += QStringLiteral(" @") + code + QLatin1Char('=') + segment + separator + suffixDefault;
    }
    return result;
}

TTextLineParts SplitTextLine(const QString &line)
{
    TTextLineParts parts;
    if (line.startsWith(QLatin1Char('$')))
        return parts;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return parts;
    parts.Valid = true;
    parts.Value = line.mid(eq + 1);
    const QString key = line.left(eq);
    const qsizetype dot = key.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        parts.Path = key.left(dot);
        parts.Property = key.mid(dot + 1);
    }
    return parts;
}

TTextLinesApplier SetTextLinesApplier(TTextLinesApplier applier)
{
    std::swap(applier, TranslationImpl::TextLinesApplier);
    return applier;
}

TInterfaceFontApplier SetInterfaceFontApplier(TInterfaceFontApplier applier)
{
    std::swap(applier, TranslationImpl::FontApplier);
    return applier;
}

void ResetTranslation()
{
    TTranslationTables &tables = TranslationTables();
    tables.SetFallbackTexts({});
    tables.SetRows({});
    tables.SetMessageLines(BuiltInMessageLines());
    CurrentLanguage = 2;
    tables.LoadDialogTexts();
    tables.FillLanguageList();
    InterfaceFontName.clear();
}
