#pragma once
/** @file update_check.h The rules of the update check without any window: version comparison, the
 *  description file's digest and marks, the once-a-day rule of the automatic check, its date file, and
 *  the decision what a fetched description asks the program to show. */
#include <optional>

#include <QDateTime>
#include <QString>

/** The mark before the description's digest; whoever publishes the description uses the same. */
inline const QString UpdateDigestMark = QStringLiteral("<Description_MD5>");
/** The text that stands in for the digest while the digest is computed. */
inline const QString UpdateDigestPlaceholder = QStringLiteral("KAVROPLAN-DESCRIPTION-DIGEST");

/** The largest description file accepted, in bytes. */
inline constexpr int UpdateDescriptionMaxBytes = 64 * 1024;
/** The time-out of every fetch of the description, in milliseconds. */
inline constexpr int UpdateDescriptionTimeoutMs = 20000;

/** Compares two versions of numbers separated by ".": 1 when b is newer, −1 when a is newer, 0 when
 *  equal. A part that is empty or not an integer counts as 0, so "2.0" equals "2.0.0". */
int CompareVersions(const QString &a, const QString &b);

/** Returns the part of an address after its last "/", empty when there is none. */
QString UrlFileName(const QString &address);

/** Returns true when the description's digest matches its text: the digest after UpdateDigestMark (up to
 *  the next "<") must equal, case-sensitively, the upper-case MD5 of the text in which the first
 *  ">" + digest + "<" has become ">" + UpdateDigestPlaceholder + "<". False when the mark is missing. */
bool CheckUpdateFileDigest(const QString &text);

/** Returns the value after a mark up to the next "<" (to the end when there is none); nullopt when the
 *  mark is missing. */
std::optional<QString> DescriptionValue(const QString &text, const QString &mark);

/** A note shown with the offer and the address it links to. */
struct TPermissionNote {
    QString Text;
    QString Address;
};
/** Returns the permission note of the description: the "EN|" line of the "<Distribution_Permissions>"
 *  section, replaced by the line of the interface language's code when there is one. */
TPermissionNote FindPermissionNote(const QString &text, const QString &languageCode);

/** The offer's text split as its window shows it. */
struct TUpdateOffer {
    QString Question; ///< the first line
    QString Details;  ///< the remaining lines
};
/** Builds the offer from the translated "$iNewVersionFound" pattern: formatted with the version and "^CR^",
 *  the first " ^CR^ " becomes a line feed, the first "DRELM" "Kavroplan", and the first occurrence of
 *  the maker's address the shop's (when both are set). */
TUpdateOffer BuildUpdateOffer(const QString &pattern, const QString &version, const QString &makerAddress,
                              const QString &shopAddress);

// ---- the daily rule ----------------------------------------------------------------------------

/** Returns a date and time as a day count since 30 Dec 1899 with the time of day as its fraction. */
double DateTimeToDays(const QDateTime &moment);
/** Returns true when an automatic check is due: now lies after midnight ending the day of the last check
 *  (its whole day + 1). */
bool DailyCheckDue(double lastCheckDays, double nowDays);
/** Reads the first line of a date file as a day count, "." or "," as separator; 0 for a missing file or
 *  any other text. */
double ReadDateFile(const QString &fileName);
/** Writes the day count as the file's only line, "." as separator; false when it cannot be written. */
bool WriteDateFile(const QString &fileName, double days);

// ---- what a description means --------------------------------------------------------------------

/** What the program shows after reading a description. */
enum class TUpdateOutcome {
    Silent,      ///< nothing (automatic check: bad digest, checks off, up to date)
    BadChecksum, ///< "(Bad checksum)" warning
    NoVersion,   ///< "(Cannot find version info)" error
    UpToDate,    ///< the up-to-date information
    NewVersion,  ///< the offer
};

/** The decision about one description. */
struct TUpdateDecision {
    TUpdateOutcome Outcome = TUpdateOutcome::Silent;
    QString Version;         ///< the offered version
    TPermissionNote Note;    ///< shown with the offer
    QString DownloadAddress; ///< the installer's address; empty when the description names none
};

/** Decides what a description means for a check.
 *  @param manual the user asked (menu or link); an automatic check stays silent except for a missing
 *  version and an offer
 *  @param automaticOn the setting to check automatically */
TUpdateDecision DecideUpdate(const QString &text, const QString &ownVersion, bool manual, bool automaticOn,
                             const QString &languageCode);

/** Returns the text of a fetched description as the program reads it: UTF-8, every line followed by CR LF. */
QString DescriptionText(const QByteArray &bytes);

// ---- addresses ---------------------------------------------------------------------------------------

/** Returns the address of the update description from "kavroplan.conf" (empty: the check is not set up). */
QString UpdateDescriptionAddress();
/** Returns the file in the data folder that holds the time of the last automatic check. */
QString UpdateDateFileName();
