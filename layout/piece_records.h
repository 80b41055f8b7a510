#pragma once
/** @file piece_records.h Piece records in plan text: the metrics, start-point, height and gap lines a
 *  piece gets from the plan writer, the whole record of one piece, and the readers that apply each
 *  attribute line (and accessory line) to the piece the plan reader made last. */
#include <cstdint>

#include <QByteArrayView>
#include <QString>

#include "foundation/junction_point.h"
#include "track/rail.h"
#include "track/rail_file_lines.h"

struct TPlanWriteState;

/** Which decimal separator the numbers of one read carry. */
enum class TDecimalSeparator : uint8_t {
    Dot,  ///< "." only: library files, clipboard text, the first read of a plan file
    Comma ///< "," (a "." is still taken): the second read of a plan file that failed with "."
};

/** Returns the number a plan-text field holds. Surrounding blanks are allowed; an empty field, a text
 *  that is not a number and a value that is not finite do not convert.
 *  @throws EConvertError when the field does not convert */
double ReadPlanNumber(const QString &text, TDecimalSeparator separator);
/** Returns the integer a plan-text field holds (decimal, or "$" and hexadecimal digits).
 *  @throws EConvertError when the field does not convert */
int32_t ReadPlanInteger(const QString &text);
/** Returns a number read for a single-precision field.
 *  @throws EConvertError for a value beyond the single-precision range, which would become an infinity */
float PlanSingleValue(double value);
/** ReadPlanNumber of a UTF-8 field. */
double ReadPlanNumber(QByteArrayView text, TDecimalSeparator separator);
/** ReadPlanInteger of a UTF-8 field. */
int32_t ReadPlanInteger(QByteArrayView text);
/** Returns the points of a UTF-8 "[x;y][x;y]…" field (StrToCoords on bytes): each number trimmed and
 *  read with "." and else with ","; a malformed frame gives no points.
 *  @throws EConvertError for a number that does not convert */
TCoords ReadPlanPoints(QByteArrayView field);
/** Sets a text field from UTF-8 bytes, keeping (and sharing) the text it holds when that is equal, so
 *  that the pieces of a plan share one copy of their common texts. */
void AssignPlanText(QString &target, QByteArrayView bytes);

// ---- writers (each returns the line without indent and line end; empty = left out). The plan
// writers use the forms that append the line's UTF-8 bytes to the text being built (nothing for a
// line left out); the text forms return the same line. ----

/** Appends the SP line. */
void WriteStartPointLine(QByteArray &out, const TRail &piece);
/** Appends the RH line, or nothing when every height is 0. */
void WriteHeightsLine(QByteArray &out, const TRail &piece);
/** Appends the RG line, or nothing when every gap code is 0. */
void WriteGapCodesLine(QByteArray &out, const TRail &piece);
/** Appends the whole record of one piece (see the text form below); nothing for a piece without a
 *  definition line. */
void WritePieceRecord(QByteArray &out, const TRail &piece, bool wholePlan, bool trainRunningMode,
                      TPlanWriteState &state);

/** Returns the SP line: joint 0's X and Y, the placement direction (outward direction − 180°, reduced
 *  into [0, 360)), all rounded to 4 decimals, and joint 0's Structure byte. */
QString WriteStartPointLine(const TRail &piece);
/** Returns the RH line: every joint's height rounded to 2 decimals, then every joint's support kind;
 *  empty when every height is 0. */
QString WriteHeightsLine(const TRail &piece);
/** Returns the RG line: every joint's gap code as a signed byte; empty when every gap code is 0. */
QString WriteGapCodesLine(const TRail &piece);
/** Returns whether the piece is an extendable track or road piece, which writes its accessory lines
 *  even when it comes from a library. */
bool IsExtendablePiece(const TRail &piece);
/** Returns the whole record of one piece as the plan writers emit it: the definition line, the
 *  attribute lines indented by two blanks, each ended by CR LF, and an empty line.
 *  @param wholePlan false for a copied selection, which carries no layer lines, and its pieces' routes
 *         only in train-running mode
 *  @param trainRunningMode train-running mode is on: a copied selection carries its pieces' routes
 *  @param state the write's state, which collects the textures of the accessory lines */
QString WritePieceRecord(const TRail &piece, bool wholePlan, bool trainRunningMode, TPlanWriteState &state);

// ---- readers (each takes the rest of the line after the key and its "|"; the readers of UTF-8
// bytes are the ones the plan reader uses, the text forms read the text's UTF-8 form) ----

/** Returns the property flags named by the RP tags found anywhere in the text, in any letter case. */
uint16_t ParsePropFlags(const QString &text);
/** Returns the value of the first tag named by `key` (such as "[HINT="; the name matches in any letter
 *  case, the value keeps its case): the text after "=" up to "]", or, when it starts with a double
 *  quote or an apostrophe, up to the same quote followed by "]", without the opening quote; empty when
 *  the tag is missing or unterminated. Tags are found in one pass from the start of the text and the
 *  scan resumes after each tag's value, so a tag written inside another tag's value (a hint's text)
 *  is not one. */
QString ExtractTagValue(const QString &key, const QString &text);
/** Fills the tag-carried fields of an accessory record from the tag field of its line, scanned once
 *  as ExtractTagValue scans it: flag tags ("[MOV]") count only outside the values of other tags.
 *  @throws EConvertError for a tag number that does not convert, or a single-precision value beyond
 *  its range, or a motion tag missing a value
 *  @throws EKavroError ("Range check error") for a "[GRP=" value outside 0–65535 */
void ParseAccessoryTags(const QString &text, TRailAccessory &record, TDecimalSeparator separator);
/** ParseAccessoryTags of a UTF-8 field. */
void ParseAccessoryTags(QByteArrayView text, TRailAccessory &record, TDecimalSeparator separator);
/** Reads the fields of an RM line into a metrics record; a gauge written "44.45" is read as 45.
 *  @throws EConvertError for a number that does not convert */
void ReadMetricsFields(QString rest, TRailMetrics &metrics, TDecimalSeparator separator);
/** Reads an SP line into the reader's junction record: X, Y, the placement direction, Z 0 and the
 *  Structure byte (0 when missing or empty; clamped to 0–2).
 *  @throws EConvertError for a number that does not convert */
void ReadStartPointFields(QString rest, TJunctionPoint &record, TDecimalSeparator separator);
/** Applies an RH line: one height per joint, then, when fields remain, one support kind per joint
 *  (clamped to 0–4), else support 1 exactly for the joints above or below 0.
 *  @throws EConvertError when a joint's field is missing or does not convert */
void ApplyHeightsFields(QString rest, TRail &piece, TDecimalSeparator separator);
/** Applies an RG line: one gap code per joint, −128 to 127.
 *  @throws EConvertError for a missing or bad field; EKavroError ("Range check error") out of range */
void ApplyGapCodesFields(QString rest, TRail &piece);
/** Returns the colour of an RC line (hexadecimal digits). @throws EConvertError when it does not convert */
TColor ReadColorField(QString rest);
/** Applies an IR line: mirror counterpart name (trimmed), part number and library. */
void ApplyMirrorFields(QString rest, TRail &piece);

/** ReadMetricsFields of a UTF-8 line; texts equal to the record's own are kept (and shared). */
void ReadMetricsFields(QByteArrayView rest, TRailMetrics &metrics, TDecimalSeparator separator);
/** ReadStartPointFields of a UTF-8 line. */
void ReadStartPointFields(QByteArrayView rest, TJunctionPoint &record, TDecimalSeparator separator);
/** ApplyHeightsFields of a UTF-8 line. */
void ApplyHeightsFields(QByteArrayView rest, TRail &piece, TDecimalSeparator separator);
/** ApplyGapCodesFields of a UTF-8 line. */
void ApplyGapCodesFields(QByteArrayView rest, TRail &piece);
/** ReadColorField of a UTF-8 line. */
TColor ReadColorField(QByteArrayView rest);

/** Returns whether a line key is an accessory line ("TRailAccessory…" or "TSubAccessory…"). */
bool IsAccessoryKey(const QString &key);
/** IsAccessoryKey of a UTF-8 key. */
bool IsAccessoryKey(QByteArrayView key);
/** Reads one accessory line into the reader's work record: the selection and per-line fields are
 *  reset, the 32 fields are read (missing fields read as empty), the shape and cut flag come from the
 *  keyword, and a sub-accessory line of a file older than data version 930 gets Yaw 0.
 *  @throws EConvertError, EKavroError as ParseAccessoryTags and for a number field that does not convert */
void ReadAccessoryFields(const QString &key, QString rest, int32_t dataVersion, TRailAccessory &work,
                         TDecimalSeparator separator);
/** ReadAccessoryFields of a UTF-8 line; texts equal to the work record's own are kept (and shared). */
void ReadAccessoryFields(QByteArrayView key, QByteArrayView rest, int32_t dataVersion, TRailAccessory &work,
                         TDecimalSeparator separator);
/** Attaches a read accessory record to a piece: a "TRailAccessory" line starts a new group; a
 *  "TSubAccessory" line is appended to the last group with its name and kind cleared unless they are
 *  system texts, and is dropped when the piece has no group. */
void AttachAccessory(TRail &piece, const QString &key, const TRailAccessory &record);
/** AttachAccessory with a UTF-8 key. */
void AttachAccessory(TRail &piece, QByteArrayView key, const TRailAccessory &record);
