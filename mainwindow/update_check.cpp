/*
 * Turns the bytes of a fetched description into a decision about what to show, without opening a
 * window. DescriptionText first brings the bytes into the one text form the digest is computed
 * over. DecideUpdate then checks that digest, compares the versions and, for a newer one, collects
 * the note and the download address through DescriptionValue. BuildUpdateOffer words the question
 * for such a decision. The date functions stand apart: they keep the last check as a day count in
 * a small text file, and DailyCheckDue compares it with the present.
 */
#include "mainwindow/update_check.h"

#include <cmath>

#include <QDate>
#include <QFile>

#include "foundation/numbers.h"
#include "platform/file_reading.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "platform/config.h"
#include "platform/crypto.h"
#include "platform/file_writing.h"

namespace UpdateCheckImpl {

// Cuts the text up to the next "." off the front; returns the part, false when nothing was left.
bool CutVersionPart(QString &rest, QString &part)
{
    // False means the version has run out, which is not the same as an empty part: "1..2" still
    // yields true with an empty middle part. CompareVersions relies on the difference to know when
    // to stop.
    if (rest.isEmpty()) {
        part.clear();
        return false;
    }
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        part = rest;
        rest.clear();
    } else {
        part = rest.left(dot);
        rest.remove(0, dot + 1);
    }
    return true;
}

int64_t VersionNumber(const QString &part)
{
    const std::optional<int32_t> value = TryStrToInt(part);
    return value ? *value : 0;
}

// The rest of the line after a key ("EN|") inside a section, split at its first "|".
std::optional<TPermissionNote> NoteLine(const QString &section, const QString &key)
{
    const qsizetype at = section.indexOf(key);
    if (at < 0)
        return std::nullopt;
    qsizetype end = section.indexOf(QLatin1Char('\n'), at);
    if (end < 0)
        end = section.size();
    // Description lines end in CR LF, so the trim also removes the CR left before the line feed.
    // "EN|Free to copy|page" leaves "Free to copy|page", which gives the text "Free to copy" and
    // the address "page".
    const QString line = section.mid(at + key.size(), end - at - key.size()).trimmed();
    const qsizetype bar = line.indexOf(QLatin1Char('|'));
    TPermissionNote note;
    note.Text = bar < 0 ? line : line.left(bar);
    note.Address = bar < 0 ? QString() : line.mid(bar + 1).trimmed();
    return note;
}

} // namespace UpdateCheckImpl

int CompareVersions(const QString &a, const QString &b)
{
    using namespace UpdateCheckImpl;
    QString restA = a;
    QString restB = b;
    for (;;) {
        QString partA;
        QString partB;
        const bool hadA = CutVersionPart(restA, partA);
        const bool hadB = CutVersionPart(restB, partB);
        // An exhausted version keeps yielding empty parts, hence 0, so the lengths may differ.
        // Parts compare as numbers, not as text: "1.10" is newer than "1.9".
        const int64_t numberA = VersionNumber(partA);
        const int64_t numberB = VersionNumber(partB);
        if (numberB > numberA)
            return 1;
        if (numberA > numberB)
            return -1;
        if (!hadA && !hadB)
            return 0;
    }
}

QString UrlFileName(const QString &address)
{
    const qsizetype slash = address.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : address.mid(slash + 1);
}

std::optional<QString> DescriptionValue(const QString &text, const QString &mark)
{
    const qsizetype at = text.indexOf(mark);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = at + mark.size();
    // The search starts behind the mark because the mark itself begins with "<".
    // "<Program_Version>2.5</Program_Version>" gives "2.5".
    const qsizetype end = text.indexOf(QLatin1Char('<'), start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

bool CheckUpdateFileDigest(const QString &text)
{
    const std::optional<QString> digest = DescriptionValue(text, UpdateDigestMark);
    if (!digest)
        return false;
    // A digest cannot cover itself, so the hash is taken over a copy that holds the placeholder
    // instead.
    QString changed = text;
    const QString found = QLatin1Char('>') + *digest + QLatin1Char('<');
    const qsizetype at = changed.indexOf(found);
    if (at >= 0)
        changed.replace(at, found.size(), QLatin1Char('>') + UpdateDigestPlaceholder + QLatin1Char('<'));
    return Md5Text(changed) == *digest;
}

TPermissionNote FindPermissionNote(const QString &text, const QString &languageCode)
{
    using UpdateCheckImpl::NoteLine;
    const QString section = DescriptionValue(text, QStringLiteral("<Distribution_Permissions>")).value_or(QString());
    // English is the fallback for a language without its own line; with neither line present the
    // note stays empty.
    TPermissionNote note = NoteLine(section, QStringLiteral("EN|")).value_or(TPermissionNote());
    if (!languageCode.isEmpty())
        if (std::optional<TPermissionNote> own = NoteLine(section, languageCode + QLatin1Char('|')))
            note = *own;
    return note;
}

TUpdateOffer BuildUpdateOffer(const QString &pattern, const QString &version, const QString &makerAddress,
                              const QString &shopAddress)
{
    QString text = FormatDelphi(pattern, {version, QStringLiteral("^CR^")},
                                BuiltInMessageText(QStringLiteral("$iNewVersionFound")));
    const auto replaceFirst = [&text](const QString &what, const QString &by) {
        const qsizetype at = text.indexOf(what);
        if (at >= 0)
            text.replace(at, what.size(), by);
    };
    // This must run before the split below, which takes the first line feed as the end of the
    // question.
    replaceFirst(QStringLiteral(" ^CR^ "), QStringLiteral("\n"));
    replaceFirst(QStringLiteral("DRELM"), QStringLiteral("Kavroplan"));
    // An empty maker address would be found at position 0, and the shop's address would land in
    // front of the whole text.
    if (!makerAddress.isEmpty() && !shopAddress.isEmpty())
        replaceFirst(makerAddress, shopAddress);
    TUpdateOffer offer;
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    offer.Question = lineEnd < 0 ? text : text.left(lineEnd);
    offer.Details = lineEnd < 0 ? QString() : text.mid(lineEnd + 1);
    return offer;
}

// ---- the daily rule ----------------------------------------------------------------------------

double DateTimeToDays(const QDateTime &moment)
{
    // Day 0 is 30 Dec 1899, so noon on 1 Jan 1900 gives 2.5.
    const double days = double(QDate(1899, 12, 30).daysTo(moment.date()));
    return days + moment.time().msecsSinceStartOfDay() / 86400000.0;
}

bool DailyCheckDue(double lastCheckDays, double nowDays)
{
    // A last check at 45000.8 makes the next one due after 45001, so 45000.99 is too early and
    // 45001.01 is due. The 0 that ReadDateFile returns for an unreadable date makes a check due at
    // once.
    return nowDays > std::trunc(lastCheckDays) + 1;
}

double ReadDateFile(const QString &fileName)
{
    // One short line is all the file holds; anything longer is not a date.
    const TFileReadResult read = ReadRegularFileStart(fileName, 63);
    if (!read.Ok())
        return 0;
    const QByteArray line = read.Bytes.split('\n').constFirst();
    const std::optional<double> value = TryStrToFloat(QString::fromLatin1(line).trimmed());
    // The trim removes the CR that WriteDateFile puts before the line feed. Infinity and NaN are
    // refused because the comparison in DailyCheckDue would never come true with them.
    return value && std::isfinite(*value) ? *value : 0;
}

bool WriteDateFile(const QString &fileName, double days)
{
    return WriteFileAtomically(fileName, FloatToStrG(days).toLatin1() + "\r\n").Ok();
}

// ---- what a description means --------------------------------------------------------------------

TUpdateDecision DecideUpdate(const QString &text, const QString &ownVersion, bool manual, bool automaticOn,
                             const QString &languageCode)
{
    TUpdateDecision decision;
    // The digest comes first, so no value is taken from a text that does not match it.
    if (!CheckUpdateFileDigest(text)) {
        decision.Outcome = manual ? TUpdateOutcome::BadChecksum : TUpdateOutcome::Silent;
        return decision;
    }
    // The outcome is still the default Silent here. A manual check passes whatever the setting
    // says.
    if (!manual && !automaticOn)
        return decision;
    const std::optional<QString> version = DescriptionValue(text, QStringLiteral("<Program_Version>"));
    if (!version) {
        decision.Outcome = TUpdateOutcome::NoVersion;
        return decision;
    }
    decision.Version = version->trimmed();
    // With the program's own version first, only a result of 1 means that the description names a
    // newer one.
    if (CompareVersions(ownVersion, decision.Version) <= 0) {
        decision.Outcome = manual ? TUpdateOutcome::UpToDate : TUpdateOutcome::Silent;
        return decision;
    }
    decision.Outcome = TUpdateOutcome::NewVersion;
    decision.Note = FindPermissionNote(text, languageCode);
    decision.DownloadAddress =
        DescriptionValue(text, QStringLiteral("<Primary_Download_URL>")).value_or(QString()).trimmed();
    return decision;
}

QString DescriptionText(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    // Dropping every CR and adding CR LF per line below makes files with LF or CR LF endings yield
    // the same text, and so the same MD5.
    text.remove(QLatin1Char('\r'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line feed leaves an empty last element, which would otherwise add a blank line and
    // change the digest. "a\nb" and "a\nb\n" both become two lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString joined;
    for (const QString &line : lines)
        joined += line + QStringLiteral("\r\n");
    return joined;
}

// ---- addresses ---------------------------------------------------------------------------------------

QString UpdateDescriptionAddress()
{
    return ConfigText(QStringLiteral("UpdateDescriptionUrl"), QString());
}

QString UpdateDateFileName()
{
    return GetDataFolder() + QStringLiteral("updchk.dat");
}
