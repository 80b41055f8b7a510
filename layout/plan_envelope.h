#pragma once
/** @file plan_envelope.h The envelope of plan files, library files and clipboard text: header, version
 *  and marker lines around the enciphered Base64 body; the text encoding of plan files; the checks the
 *  save runs on a written file. */
#include <cstdint>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

/** First line of every plan file and clipboard text. */
inline const QString PlanFileHeader = QStringLiteral("# DRELM Project File");
/** Line that closes a plan body. */
inline const QString PlanEndLine = QStringLiteral("# DRELM EOF");
/** Marker line between the envelope head and the enciphered body. */
inline const QString PlanBodyMarker = QStringLiteral("#~OLPH~BODY~#");
/** Key of "kavroplan.conf" holding the vector text of plan bodies (at least 16 characters). */
inline constexpr const char *PlanBodyIvConfigKey = "PlanBodyVectorText";
/** Digits of the envelope version line of a plan file and of a clipboard text (same length). */
inline const QString FileEnvelopeDigits = QStringLiteral("2025");
inline const QString ClipboardEnvelopeDigits = QStringLiteral("2010");

/** Returns the vector text the plan writers and DecipherPlanBody pass to the cipher: the
 *  "PlanBodyVectorText" setting, else the built-in text. */
QString PlanBodyIvText();
/** Returns the envelope version line: "V=" + digits + " MRV=" + the program version. */
QString EnvelopeVersionLine(const QString &digits);
/** Returns the whole envelope around a payload (UTF-8 text): header, empty line, version line, empty line, marker
 *  line, then the enciphered payload as one Base64 line without line end; empty when the payload did
 *  not encipher (so that nothing is ever written in place of a plan). Lines end with CR LF. The
 *  payload is enciphered where it lies (pass it moved to spare a copy of a large text) and encoded
 *  straight into the returned bytes. */
QByteArray EnvelopePlanPayload(QByteArray payload, const QString &envelopeDigits);
/**
 * Replaces an enciphered plan or library text in the line list by its plain lines: the header and an
 * empty line (when a header was kept), the version line shortened to "V=" + version and an empty line
 * (when kept), then the payload lines. A body whose Base64 stops early is deciphered as far as it goes,
 * without its last, incomplete line.
 * @param checkHeader the first line must begin with "# DRELM" and is kept as the header
 * @return false when the lines are no enciphered text (the header and leading empty lines may have
 *  been removed already)
 */
bool DecipherPlanBody(QStringList &lines, bool checkHeader);

/**
 * DecipherPlanBody on UTF-8 plan text whose lines begin at `start`: on success the text becomes the
 * header and version lines (as DecipherPlanBody keeps them) followed by the plain payload as UTF-8,
 * and `start` 0. The body is Base64-decoded in one pass from the text's bytes into the buffer that
 * becomes the new text and deciphered there.
 * @return false when the text is no enciphered text; `start` then lies past the lines already taken
 */
bool DecipherPlanText(QByteArray &text, qsizetype &start, bool checkHeader);
/** Returns whether a line of the UTF-8 text, trimmed, is the marker line. */
bool HasPlanBodyMarker(QByteArrayView text);

/** Returns the text of plan-file bytes: UTF-8, with every byte that is not part of a valid UTF-8
 *  sequence taken as Windows-1252. */
QString DecodePlanText(const QByteArray &bytes);
/** Splits a text into lines at LF, dropping the CR before it. */
QStringList SplitPlanLines(const QString &text);

/** Returns whether the file opens for reading and its size equals `expectedSize`.
 *  @throws EKavroError when the file cannot be opened */
bool FileSizeIs(const QString &fileName, int64_t expectedSize);
/** Returns -1 when the file does not exist or cannot be opened, 1 when any of its bytes is 0, else 0. */
int32_t FileHasZeroByte(const QString &fileName);
