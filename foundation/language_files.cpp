/** @file language_files.cpp Language files, "init_lng.dat", the copy rule and the language switch. */
#include "foundation/language_files.h"
#include "platform/file_reading.h"

#include <iconv.h>

#include <array>
#include <cerrno>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include "foundation/startup_state.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "platform/paths.h"
#include "platform/file_writing.h"

// Finds, decodes, merges and saves the "key=text" language files, and switches the translation
// table from one language to another. An index becomes a code through the language list, the code
// picks the saved or the installed copy, and the decoded lines are matched by folded key to the
// lines of the base file. The resulting rows and the fallback texts go to the shared
// TranslationTables(). TableLanguage is the language held in that table and CurrentLanguage the
// one chosen, so TableLanguage has to be set before LoadLanguageTexts or SaveTranslation runs.
// InitLanguageChoice fills the language list, without which only index 0 has a code.
int32_t TableLanguage = 2;

namespace LanguageFilesImpl {

// The largest language file read: the largest shipped one is a few hundred KiB.
constexpr int64_t MaxLanguageFileBytes = 32 * 1024 * 1024;

// Any step may be unset; SwitchLanguage tests each one before calling it.
TLanguageSwitchSteps SwitchSteps;
// Empty means the "Langdata/" folder beside the program. Otherwise it ends in a slash, because
// file names are appended to it directly.
QString ProgramFolderOverride;

// The position is the language index, so the order must stay in step with the indexes of the
// language list; 2 is English here and in every comparison below.
const std::array<const char *, 29> EnglishNames = {
    "Other",   "Bulgarian", "English",    "German",  "French",    "Spanish",   "Italian",
    "Russian", "Romanian",  "Polish",     "Czech",   "Hungarian", "Serbian",   "Turkish",
    "Greek",   "Swedish",   "Danish",     "Norwegian", "Finnish", "Dutch",     "Portuguese",
    "Slovak",  "Brazilian Portuguese", "Croatian", "Chinese", "Japanese", "Korean", "Catalan",
    "Slovenian"};

// The 8-bit code page the systems of a language write their text files in.
const char *CodePageOf(const QString &code)
{
    static const QHash<QString, const char *> pages = {
        {QStringLiteral("BG"), "CP1251"}, {QStringLiteral("RU"), "CP1251"}, {QStringLiteral("RS"), "CP1251"},
        {QStringLiteral("default"), "CP1251"}, // the base file holds the built-in (Bulgarian) texts
        {QStringLiteral("CZ"), "CP1250"}, {QStringLiteral("PL"), "CP1250"}, {QStringLiteral("HU"), "CP1250"},
        {QStringLiteral("SK"), "CP1250"}, {QStringLiteral("HR"), "CP1250"}, {QStringLiteral("SI"), "CP1250"},
        {QStringLiteral("RO"), "CP1250"}, {QStringLiteral("GR"), "CP1253"}, {QStringLiteral("TR"), "CP1254"},
        {QStringLiteral("CN"), "GBK"},    {QStringLiteral("JP"), "CP932"},  {QStringLiteral("KR"), "CP949"}};
    // Codes match exactly, including case. One that is not listed, or the empty code of a file not
    // named "langdata.", is read as CP1252.
    return pages.value(code, "CP1252");
}

// Converts 8-bit text with iconv; a byte the code page has no character for becomes U+FFFD.
QString DecodeCodePage(const QByteArray &bytes, const char *codePage)
{
    iconv_t cd = iconv_open("UTF-8", codePage);
    // Without a converter the bytes are taken as Latin-1, which has a character for every byte, so
    // keys in plain ASCII still match.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(bytes);
    QByteArray out;
    out.reserve(bytes.size() * 3 + 16);
    // iconv asks for a non-const pointer but only moves it along the input; the bytes themselves
    // are not changed.
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    std::array<char, 4096> buffer{};
    while (inLeft > 0) {
        char *dst = buffer.data();
        size_t dstLeft = buffer.size();
        // iconv advances `in` and lowers `inLeft` itself. When the output buffer fills up it
        // reports E2BIG, and the next round goes on from where it stopped.
        const size_t r = iconv(cd, &in, &inLeft, &dst, &dstLeft);
        // Whatever was converted before an error is kept first, so the replacement mark lands at
        // the right place in the text.
        out.append(buffer.data(), static_cast<qsizetype>(buffer.size() - dstLeft));
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // An undefined or cut byte: mark it and go on with the next one.
            out.append("\xEF\xBF\xBD");
            // Stepping over a single byte makes sure the loop moves on. In a double-byte page the
            // byte after a bad one is then tried afresh as the start of a character.
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return QString::fromUtf8(out);
}

// The code that decides a file's code page: the part of its name after "langdata.".
QString CodeOfFileName(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const QString prefix = QStringLiteral("langdata.");
    // "langdata.default" gives "default". The prefix is matched in any case, but the code keeps
    // the case it has in the name.
    return name.startsWith(prefix, Qt::CaseInsensitive) ? name.mid(prefix.size()) : QString();
}

// The first line of each key wins; keys fold as the engine folds them.
QHash<QString, QString> FirstTextByKey(const QStringList &lines)
{
    QHash<QString, QString> index;
    index.reserve(lines.size());
    for (const QString &line : lines) {
        // Lines without "=" all fold to the empty key and share one entry. With "A=1" followed by
        // "a=2" the index holds only "a" with the text "1".
        const QString folded = LanguageLineKey(line).toCaseFolded();
        if (!index.contains(folded))
            index.insert(folded, LanguageLineText(line));
    }
    return index;
}

QString DataCopyOf(const QString &code)
{
    // This is the copy SaveTranslation writes; a user's own texts live here, apart from the
    // installed files.
    return GetDataFolder() + QStringLiteral("langdata.") + code;
}

QString InstalledCopyOf(const QString &code)
{
    return LanguageProgramFolder() + QStringLiteral("langdata.") + code;
}

QString InitFileName()
{
    return QStringLiteral("init_lng.dat");
}

// Adds the non-empty texts of a language file to `texts`, for the keys that have none there yet; the
// first line of a key counts, as everywhere. A file that is missing or unreadable adds nothing.
void AddFallbackTexts(QHash<QString, QString> &texts, const QString &fileName, const QString &code)
{
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    const std::optional<QStringList> lines = ReadLanguageFile(fileName, code);
    if (!lines)
        return;
    // The first line is chosen before empty texts are skipped: with "K=" followed by "K=x", K gets
    // nothing from this file.
    const QHash<QString, QString> first = FirstTextByKey(*lines);
    // Keys already present are left alone, so the order of the calls in FallbackTexts is the order
    // of preference.
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        if (!it.value().isEmpty() && !texts.contains(it.key()))
            texts.insert(it.key(), it.value());
}

// The texts by folded key that show where the file read for a language has no text of its own. A user's
// copy of a language (saved by the translator, perhaps half done) falls back to the installed copy of the
// same language first; any language but English then to the English file and the installed English file.
// Only what none of them has falls through to the base file's built-in language.
QHash<QString, QString> FallbackTexts(int32_t language, const QString &readFile)
{
    constexpr int32_t English = 2;
    QHash<QString, QString> texts;
    const QString code = LanguageCode(language);
    // When the installed copy is the file already read, its texts are in the rows and a second
    // reading would add nothing.
    if (!code.isEmpty() && InstalledCopyOf(code) != readFile)
        AddFallbackTexts(texts, InstalledCopyOf(code), code);
    if (language != English) {
        const QString englishCode = LanguageCode(English);
        const QString english = LanguageFileOf(English);
        AddFallbackTexts(texts, english, englishCode);
        // Reached with a different name when the saved English copy was chosen; the installed one
        // then fills the gaps that copy has.
        if (english != InstalledCopyOf(englishCode))
            AddFallbackTexts(texts, InstalledCopyOf(englishCode), englishCode);
    }
    return texts;
}

} // namespace LanguageFilesImpl

TLanguageSwitchSteps SetLanguageSwitchSteps(TLanguageSwitchSteps steps)
{
    // The swap hands the previous steps back to the caller, who can restore them with a second
    // call.
    std::swap(steps, LanguageFilesImpl::SwitchSteps);
    return steps;
}

QString LanguageProgramFolder()
{
    if (!LanguageFilesImpl::ProgramFolderOverride.isEmpty())
        return LanguageFilesImpl::ProgramFolderOverride;
    return GetProgramFolder() + QStringLiteral("Langdata/");
}

QString SetLanguageProgramFolder(const QString &folder)
{
    QString previous = LanguageFilesImpl::ProgramFolderOverride;
    // The slash is added here once, since every user of the folder appends a file name directly.
    // An empty folder removes the override.
    LanguageFilesImpl::ProgramFolderOverride =
        folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return previous;
}

// ---- reading and writing --------------------------------------------------------------------------

QString DecodeLanguageBytes(const QByteArray &bytes, const QString &code)
{
    QByteArray text = bytes;
    // Text ends at the first zero byte; whatever follows it is ignored.
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    // Files saved by this program are UTF-8; a file from an 8-bit system is almost never valid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // hasError tells something only after decoding, so the whole text is decoded first and the
    // result dropped if it was not valid UTF-8. Plain ASCII passes as well.
    QString decoded = utf8.decode(text);
    if (!utf8.hasError()) {
        // A byte order mark left in place would become part of the first line's key, which would
        // then match no other file.
        if (decoded.startsWith(QChar(0xFEFF)))
            decoded.remove(0, 1);
        return decoded;
    }
    return LanguageFilesImpl::DecodeCodePage(text, LanguageFilesImpl::CodePageOf(code));
}

QStringList SplitLanguageLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF counts as one line end, while a lone CR or LF also ends a line: "a\r\nb" gives two
        // lines, "a\n\nb" three with an empty one between.
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Only a last line without a line end is added here, so "a\n" gives one line, not a second
    // empty one. LoadLanguageTexts makes a row of each base line, so an extra line would be an
    // extra row.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

std::optional<QStringList> ReadLanguageFile(const QString &fileName, const QString &code)
{
    const TFileReadResult read = ReadRegularFile(fileName, LanguageFilesImpl::MaxLanguageFileBytes);
    if (!read.Ok())
        return std::nullopt;
    return SplitLanguageLines(DecodeLanguageBytes(read.Bytes, code));
}

bool WriteLanguageFile(const QString &fileName, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes.append(line.toUtf8());
        // Every line, the last included, gets a line end, and SplitLanguageLines then returns the
        // same list. This holds only while no line contains a break itself.
        bytes.append("\r\n", 2);
    }
    return WriteFileAtomically(fileName, bytes).Ok();
}

QString LanguageLineKey(const QString &line)
{
    // The first "=" divides the line, so a text may contain more of them: "K=a=b" has the key "K"
    // and the text "a=b".
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq);
}

QString LanguageLineText(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

// ---- names and codes ------------------------------------------------------------------------------

QString LanguageCode(int32_t index)
{
    // Index 0 is answered before the list is consulted, so it has a code even while the list is
    // still empty.
    if (index == 0)
        return QStringLiteral("custom");
    const TTranslationTables &tables = TranslationTables();
    const QStringList &list = tables.LanguageList();
    if (index < 0 || index > list.size())
        return QString();
    // Position in the list and language index may differ, so the entry is searched for by its
    // index.
    for (qsizetype i = 0; i < list.size(); ++i)
        if (tables.LanguageListIndex(static_cast<int>(i)) == index) {
            const QString &entry = list.at(i);
            // The code is what follows the last "@", at most five characters; "Name@XX" gives
            // "XX".
            return entry.mid(entry.lastIndexOf(QLatin1Char('@')) + 1, 5);
        }
    return QString();
}

QString LanguageName(int32_t index)
{
    const TTranslationTables &tables = TranslationTables();
    const QStringList &list = tables.LanguageList();
    // Index 0 has a code but no name here, so it gives "N/A" like an index out of range.
    if (index > 0 && index <= list.size())
        for (qsizetype i = 0; i < list.size(); ++i)
            if (tables.LanguageListIndex(static_cast<int>(i)) == index) {
                const QString &entry = list.at(i);
                return entry.left(entry.lastIndexOf(QLatin1Char('@')));
            }
    return QStringLiteral("N/A");
}

QString LanguageNameOfCode(const QString &code)
{
    for (const QString &entry : TranslationTables().LanguageList()) {
        const qsizetype at = entry.lastIndexOf(QLatin1Char('@'));
        if (entry.mid(at + 1) == code)
            return entry.left(at);
    }
    return QStringLiteral("N/A");
}

QString EnglishLanguageName(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(LanguageFilesImpl::EnglishNames.size()))
        return QString();
    return QString::fromLatin1(LanguageFilesImpl::EnglishNames[static_cast<size_t>(index)]);
}

// ---- which copy counts ----------------------------------------------------------------------------

bool UseDataFolderCopy(int32_t index)
{
    const QString code = LanguageCode(index);
    if (code.isEmpty())
        return false;
    const QFileInfo data(LanguageFilesImpl::DataCopyOf(code));
    const QFileInfo installed(LanguageFilesImpl::InstalledCopyOf(code));
    if (!data.exists())
        return false;
    // With no installed file to compare against, the saved copy is used whatever its age.
    if (!installed.exists())
        return true;
    // A newer installed file wins over an older saved one; equal times keep the saved one.
    return !(installed.lastModified() > data.lastModified());
}

QString LanguageFileOf(int32_t index)
{
    const QString code = LanguageCode(index);
    if (code.isEmpty())
        return QString();
    if (UseDataFolderCopy(index))
        return LanguageFilesImpl::DataCopyOf(code);
    const QString installed = LanguageFilesImpl::InstalledCopyOf(code);
    // An empty result stands for both an unknown index and a language without a file;
    // LoadLanguageTexts takes it as "no translation", not as a failure.
    return QFileInfo::exists(installed) ? installed : QString();
}

// ---- loading the translation table ----------------------------------------------------------------

bool LoadLanguageTexts(bool fillKeys)
{
    TTranslationTables &tables = TranslationTables();
    // The base file is read even when the keys are kept, because its lines set the number and
    // order of the rows.
    const std::optional<QStringList> base =
        ReadLanguageFile(LanguageProgramFolder() + QStringLiteral("langdata.default"), QStringLiteral("default"));
    if (!base) {
        // Message boxes keep their captions even when no language can be loaded.
        tables.LoadDialogTexts();
        return false;
    }
    // The work is done on a copy that reaches the table only through SetRows, so a return on an
    // unreadable translation leaves the table's rows as they were.
    std::vector<TTranslationRow> rows = tables.Rows();
    const QString file = LanguageFileOf(TableLanguage);
    // A language without a file still loads successfully: keys and base texts stay, translations
    // are emptied, and the fallback texts have to supply the wording. The keys are not filled on
    // this path even with fillKeys, so an earlier load must have set them.
    if (file.isEmpty()) {
        for (TTranslationRow &row : rows)
            row.Translation.clear();
        tables.SetFallbackTexts(LanguageFilesImpl::FallbackTexts(TableLanguage, QString()));
        tables.SetRows(std::move(rows));
        return true;
    }
    const std::optional<QStringList> translation = ReadLanguageFile(file, LanguageCode(TableLanguage));
    // Unlike a file that does not exist, one that exists but cannot be read is a failure.
    if (!translation)
        return false;

    const QHash<QString, QString> translated = LanguageFilesImpl::FirstTextByKey(*translation);
    const QHash<QString, QString> baseTexts =
        fillKeys ? LanguageFilesImpl::FirstTextByKey(*base) : QHash<QString, QString>();
    // One row for each base line in file order, repeated keys included. Surplus rows are cut off
    // and new ones start empty.
    rows.resize(static_cast<size_t>(base->size()));
    for (qsizetype i = 0; i < base->size(); ++i) {
        TTranslationRow &row = rows[static_cast<size_t>(i)];
        const QString key = LanguageLineKey(base->at(i));
        // Without fillKeys the rows keep their keys, yet translations are still placed by the key
        // of base line i; the rows must therefore come from the same base file.
        if (fillKeys) {
            row.Key = key;
            // Looked up by key rather than taken from the line, so that repeated keys all show the
            // text of the first one.
            row.BaseText = baseTexts.value(key.toCaseFolded());
        }
        // A key the file lacks gives an empty text, which TranslatedRowCount counts as not
        // translated.
        row.Translation = translated.value(key.toCaseFolded());
    }
    tables.SetFallbackTexts(LanguageFilesImpl::FallbackTexts(TableLanguage, file));
    tables.SetRows(std::move(rows));
    return true;
}

bool LoadBaseTexts(const QString &fileName)
{
    const QString name =
        fileName.isEmpty() ? LanguageProgramFolder() + QStringLiteral("langdata.default") : fileName;
    // The name alone decides the 8-bit code page, and that matters only if the file is not valid
    // UTF-8.
    const QString code = LanguageFilesImpl::CodeOfFileName(name);
    const std::optional<QStringList> lines = ReadLanguageFile(name, code);
    if (!lines)
        return false;
    TTranslationTables &tables = TranslationTables();
    // Starting from the existing rows keeps their translations by position; they are not matched
    // again to the new keys.
    std::vector<TTranslationRow> rows = tables.Rows();
    rows.resize(static_cast<size_t>(lines->size()));
    const QHash<QString, QString> baseTexts = LanguageFilesImpl::FirstTextByKey(*lines);
    for (qsizetype i = 0; i < lines->size(); ++i) {
        TTranslationRow &row = rows[static_cast<size_t>(i)];
        row.Key = LanguageLineKey(lines->at(i));
        row.BaseText = baseTexts.value(row.Key.toCaseFolded());
    }
    tables.SetRows(std::move(rows));
    return true;
}

// ---- switching ------------------------------------------------------------------------------------

bool SwitchLanguage(int32_t index)
{
    TTranslationTables &tables = TranslationTables();
    if (index < 0 || index > tables.LanguageList().size())
        return false;
    // Set before loading because LoadLanguageTexts reads it. It keeps the new index even when a
    // later step fails.
    TableLanguage = index;
    const TLanguageSwitchSteps &steps = LanguageFilesImpl::SwitchSteps;
    try {
        // Asked once, so the step before loading and the one after applying go by the same answer.
        const bool mainWindow = steps.MainWindowExists && steps.MainWindowExists();
        if (mainWindow) {
            if (steps.HintsToCaptions)
                steps.HintsToCaptions();
            StartupCheckpoint = 3150;
        }
        // Each checkpoint is set before the step it covers, so after a failure the value tells
        // where the switch ended: 3200 for loading, 3300 for applying the texts.
        StartupCheckpoint = 3200;
        if (!LoadLanguageTexts(true))
            return false;
        StartupCheckpoint = 3300;
        if (!tables.ApplyTexts())
            return false;
        StartupCheckpoint = 3400;
        if (mainWindow) {
            if (steps.RefreshDerivedTexts)
                steps.RefreshDerivedTexts();
            StartupCheckpoint = 3500;
        }
    } catch (const std::exception &) {
        // The switch ends where it failed; what was applied stays.
        return false;
    }
    return true;
}

bool ReadLanguageIndex()
{
    // The user's stored choice comes first; the file in the program folder serves only until one
    // has been saved.
    QString name = GetDataFolder() + LanguageFilesImpl::InitFileName();
    if (!QFileInfo::exists(name))
        name = GetProgramFolder() + LanguageFilesImpl::InitFileName();
    const TFileReadResult read = ReadRegularFileStart(name, 4);
    const QByteArray &bytes = read.Bytes;
    // Any other length leaves CurrentLanguage unchanged and lets the caller choose a default.
    if (bytes.size() != 4)
        return false;
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    // The lowest byte comes first whatever the machine's own order: 02 00 00 00 gives 2. The
    // unsigned bytes keep values from 0x80 up from spreading their sign into the higher bits.
    CurrentLanguage = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool WriteLanguageIndex()
{
    // Writes the same byte order ReadLanguageIndex expects; going through an unsigned value keeps
    // the shifts well defined for a negative index too.
    const auto value = static_cast<uint32_t>(CurrentLanguage);
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
    return WriteFileAtomically(GetDataFolder() + LanguageFilesImpl::InitFileName(), QByteArray(bytes, 4)).Ok();
}

void InitLanguageChoice()
{
    TTranslationTables &tables = TranslationTables();
    // The list comes first, since codes, names and the range check in SwitchLanguage all depend on
    // it.
    tables.FillLanguageList();
    InterfaceFontName = TTranslationTables::InterfaceFontFor(-1);
    if (!ReadLanguageIndex())
        CurrentLanguage = 2;
}

TStartupLanguageResult RunStartupLanguageSwitch()
{
    TStartupLanguageResult result;
    StartupCheckpoint = 3000;
    // English first, so that texts the chosen language lacks show in English, not the built-in language.
    if (CurrentLanguage != 2)
        SwitchLanguage(2);
    StartupCheckpoint = 3100;
    // Only this switch decides the result; a failure of the English one before it is not reported.
    // When English is the chosen language, this is the only load.
    result.Switched = SwitchLanguage(CurrentLanguage);
    if (!result.Switched)
        result.ErrorText = QStringLiteral("Error in interface translation routine.\nCannot load ") +
                           LanguageCode(CurrentLanguage) + QStringLiteral(" language resource file.\n\n") +
                           QStringLiteral("Kavroplan") +
                           QStringLiteral(" will try to run using default (EN) or build-in (BG) language.");
    return result;
}

void PackageModeLanguageSwitch()
{
    SwitchLanguage(2);
    if (CurrentLanguage != 2)
        SwitchLanguage(CurrentLanguage);
    // Comes last, when the table already holds the chosen language.
    TranslationTables().LoadDialogTexts();
}

void LoadStoredLanguageForMessages()
{
    InitLanguageChoice();
    // TableLanguage is only borrowed for the two loads and put back afterwards, while the rows
    // keep the texts loaded last. Calling LoadLanguageTexts directly skips ApplyTexts and the main
    // window's steps.
    const int32_t table = TableLanguage;
    // English first, which also fills the table's keys, so that a language without a file of its own
    // still speaks English rather than the built-in language.
    TableLanguage = 2;
    LoadLanguageTexts(true);
    // A stored index that the list does not know has an empty code, and the English texts then
    // remain.
    if (CurrentLanguage != 2 && !LanguageCode(CurrentLanguage).isEmpty()) {
        TableLanguage = CurrentLanguage;
        LoadLanguageTexts(true);
    }
    TableLanguage = table;
    TranslationTables().LoadDialogTexts();
}

QList<int32_t> LanguageMenuIndexes()
{
    auto hasFile = [](const QString &code) {
        // Either copy is enough to offer the language; which of them is read is settled later by
        // LanguageFileOf.
        return QFileInfo::exists(LanguageFilesImpl::DataCopyOf(code)) ||
               QFileInfo::exists(LanguageFilesImpl::InstalledCopyOf(code));
    };
    QList<int32_t> indexes;
    const TTranslationTables &tables = TranslationTables();
    const QStringList &list = tables.LanguageList();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString &entry = list.at(i);
        if (hasFile(entry.mid(entry.lastIndexOf(QLatin1Char('@')) + 1)))
            indexes.append(tables.LanguageListIndex(static_cast<int>(i)));
    }
    // "custom" has no entry in the list, so it is tested on its own and comes last in the menu.
    if (hasFile(QStringLiteral("custom")))
        indexes.append(0);
    return indexes;
}

QString LanguageMenuCaption(int32_t index)
{
    QString caption = QLatin1Char(' ') + LanguageName(index);
    // The English name is left out only while English is the chosen language. Otherwise index 3
    // reads as its own name followed by "(German)".
    if (CurrentLanguage != 2)
        caption += QStringLiteral(" (") + EnglishLanguageName(index) + QLatin1Char(')');
    return caption;
}

int TranslatedRowCount()
{
    int count = 0;
    for (const TTranslationRow &row : TranslationTables().Rows())
        count += row.Translation.isEmpty() ? 0 : 1;
    return count;
}

double TranslatedPercentage(int translatedRows)
{
    const size_t rows = TranslationTables().Rows().size();
    // An empty table gives 0 instead of a division by zero.
    return rows == 0 ? 0.0 : static_cast<double>(translatedRows) / static_cast<double>(rows) * 100.0;
}

QString PercentText(double percent)
{
    return FormatDelphi(QStringLiteral("%.1f%%"), {percent});
}

bool SaveTranslation()
{
    // Saves under the language held in the table, which may differ from CurrentLanguage.
    const QString code = LanguageCode(TableLanguage);
    if (code.isEmpty())
        return false;
    QStringList lines;
    // Rows without a translation are written as "Key=", so the file keeps a line for every row.
    // When it is read back, those empty texts do not block the fallback files.
    for (const TTranslationRow &row : TranslationTables().Rows())
        lines.append(row.Key + QLatin1Char('=') + row.Translation);
    return WriteLanguageFile(LanguageFilesImpl::DataCopyOf(code), lines);
}

void ResetLanguageChoice()
{
    // Puts back only the three variables of this unit; CurrentLanguage and the loaded rows keep
    // their values.
    TableLanguage = 2;
    LanguageFilesImpl::SwitchSteps = {};
    LanguageFilesImpl::ProgramFolderOverride.clear();
}
