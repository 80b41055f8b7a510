#pragma once
/** @file rail_file_lines.h The plan-file lines a piece writes itself: colour, property, layer, mirror
 *  counterpart and active route lines, and the accessory lines; the text rules every field obeys; the
 *  state one plan write collects on the way. */
#include <cstdint>

#include <QByteArray>
#include <QString>
#include <QStringList>

class TRail;
struct TRailAccessory;

/** What one plan text collects while its lines are written: the textures its accessory lines name,
 *  whose pictures the text embeds after the figures. Every write has its own. */
struct TPlanWriteState {
    QStringList UsedTextureNames; ///< the part of each texture name before the first ">", each once
    bool VehicleTags = false;     ///< library files: the motion tags and the "[RSC=" scale list are written
                                  ///< too, which vehicle parts need and plan files do not carry
    /** Adds the part of a texture name before the first ">", unless it is listed already. */
    void AddTexture(const QString &textureName);
};

/** Returns whether a name, part number, kind, hint or texture name can stand in a plan-file line:
 *  no "|", "]", '"', line break or other control character. */
bool IsCleanPlanText(const QString &text);
/** Returns the text with what would break a plan-file line replaced: "|" by "/", "]" by ")", '"' by
 *  "'", line breaks and other control characters by a blank. Readers and dialogs clean what they take
 *  in; the writers clean again, so a line is never broken. */
QString CleanPlanText(const QString &text);

// ---- plan text as UTF-8 bytes: the writers append their lines to the bytes of the text being built ----

/** Appends the UTF-8 form of the text; ASCII text (nearly every plan text) is narrowed in place. */
void AppendPlanText(QByteArray &out, const QString &text);
/** Appends CleanPlanText of the text, without a cleaned copy when it is clean. */
void AppendCleanPlanText(QByteArray &out, const QString &text);
/** Appends the decimal text of an integer, as QString::number writes it. */
void AppendPlanInteger(QByteArray &out, int64_t value);
/** Returns the text without the blanks that the reader trims from the fields it trims: control
 *  characters, DEL and the Unicode spaces. */
QString TrimmedAsRead(const QString &text);
/** Returns x as a written file can carry it, so that its text reads back: 0 for a value that is not
 *  finite, and ±1.79769313486231E308 for a value beyond it (fifteen digits write the largest double as
 *  1.79769313486232E308, which is beyond the double range and does not convert). */
double WritableNumber(double x);
/** Returns x as a plan-file line carries it back: the text AppendPlanNumber writes of it, converted
 *  again. A value a piece keeps so reopens to itself. */
double PlanNumberAsRead(double x);
/** Returns x rounded to `digits` decimals (RoundToDigits) as a plan-file line carries it back. */
double PlanNumberAsRead(int digits, double x);
/** Appends a number of a plan-file line: FloatToStrG of WritableNumber(x) (0 for a value that is not
 *  finite: no reader converts "NAN" or "INF", so the file stays readable). */
void AppendPlanNumber(QByteArray &out, double x);

/** Appends the fields of a plan line, each after a "|": numbers as FloatToStrG writes them (a value
 *  that is not finite too), integers in decimal, texts cleaned (CleanPlanText). */
class TPlanFields {
public:
    explicit TPlanFields(QByteArray &out) : Out(out) {}
    TPlanFields &Number(double x);
    TPlanFields &Integer(int64_t value);
    TPlanFields &Text(const QString &text);
    /** A text field the reader trims (names, descriptions): cleaned and written trimmed. */
    TPlanFields &TrimmedText(const QString &text);

private:
    QByteArray &Out;
};

/** Appends a library piece's definition line "{<LibraryRef><suffix>}" and CR LF, and returns true;
 *  false, with nothing written, for a piece of its own (LibraryRef empty). */
bool WriteLibraryReference(QByteArray &out, const TRail &piece, const char *suffix = "");

/** Appends the RM line (see the text form below). */
void WriteMetricsLine(QByteArray &out, const TRail &piece);
/** Returns the RM line: gauge, scale and the six sizes rounded to 3 decimals, producer, scale name,
 *  the centre-rail field and the path flag. */
QString WriteMetricsLine(const TRail &piece);
/** Returns "RC|" + Color as at least six upper-case hexadecimal digits. */
QString WriteColorLine(const TRail &piece);
/** Returns "RP|" + the tags of the stored property bits; empty when none of them is set (bit $0200 is
 *  never stored). */
QString WritePropFlagsLine(const TRail &piece);
/** Returns "L#|" + Layer. */
QString WriteLayerLine(const TRail &piece);
/** Returns "IR|" + MirrorName + "|" + MirrorPartNumber, then "|" + MirrorLibrary when set. */
QString WriteMirrorLine(const TRail &piece);
/** Returns "AR|" + ActiveRoute. */
QString WriteActiveRouteLine(const TRail &piece);

/** Appends the "RC|", "RP|" (when any tag is set), "L#|", "IR|" and "AR|" lines' text as the text
 *  forms below return it, without indent or line end. */
void WriteColorLine(QByteArray &out, const TRail &piece);
void WritePropFlagsLine(QByteArray &out, const TRail &piece);
void WriteLayerLine(QByteArray &out, const TRail &piece);
void WriteMirrorLine(QByteArray &out, const TRail &piece);
void WriteActiveRouteLine(QByteArray &out, const TRail &piece);

/** Returns the shape word of an accessory keyword: "" for shape 0, "Circle", "Cone", "Sphere",
 *  "Pro2D", "Pro3D", "SpinObj" for shapes 1–6. */
QString AccessoryShapeWord(uint8_t shape);
/** Returns the 26 fields of an accessory line after its keyword (starting with the separator); the
 *  record's texture goes into the write's state. */
QString FormatAccessoryFields(const TRailAccessory &record, TPlanWriteState &state);
/** Appends the fields FormatAccessoryFields returns. */
void FormatAccessoryFields(QByteArray &out, const TRailAccessory &record, TPlanWriteState &state);
/** Returns the accessory lines (CR LF ended) of one group, or of every group when group is −1: record 0
 *  as "TRailAccessory…" after `indent` blanks, further records as "TSubAccessory…" two blanks deeper.
 *  A record with Continue set keeps it through the "…Cut" keyword (polygons and circles). Texture
 *  names go into the write's state. @throws EKavroError for a group index outside the groups */
QString WriteAccessories(const TRail &piece, int32_t indent, int32_t group, TPlanWriteState &state);
/** Appends the lines WriteAccessories returns. */
void WriteAccessories(QByteArray &out, const TRail &piece, int32_t indent, int32_t group, TPlanWriteState &state);

/** Returns the attribute lines that follow a piece's start-point, height and gap lines in the plan
 *  file, each indented by two blanks and ended by CR LF: colour, layer (only when the whole plan is
 *  written), properties (never an empty line), accessories (own pieces and extendable pieces),
 *  mirror counterpart (own pieces) and the active route when it is not the first (a copied selection
 *  carries it only in train-running mode).
 *  @param extendable true for extendable track and road pieces, which write their accessories even
 *  when they come from a library */
QString WritePieceAttributeLines(const TRail &piece, bool wholePlan, bool trainRunningMode, bool extendable,
                                 TPlanWriteState &state);
/** Appends the lines WritePieceAttributeLines returns. */
void WritePieceAttributeLines(QByteArray &out, const TRail &piece, bool wholePlan, bool trainRunningMode,
                              bool extendable, TPlanWriteState &state);
