#pragma once
/** @file rail_file_lines.h The plan-file lines a piece writes itself: colour, property, layer, mirror
 *  counterpart and active route lines, and the accessory lines; the text rules every field obeys; the
 *  state one plan write collects on the way. */
#include <cstdint>

#include <QString>
#include <QStringList>

class TRail;
struct TRailAccessory;

/** What one plan text collects while its lines are written: the textures its accessory lines name,
 *  whose pictures the text embeds after the figures. Every write has its own. */
struct TPlanWriteState {
    QStringList UsedTextureNames; ///< the part of each texture name before the first ">", each once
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

/** Returns the shape word of an accessory keyword: "" for shape 0, "Circle", "Cone", "Sphere",
 *  "Pro2D", "Pro3D", "SpinObj" for shapes 1–6. */
QString AccessoryShapeWord(uint8_t shape);
/** Returns the 26 fields of an accessory line after its keyword (starting with the separator); the
 *  record's texture goes into the write's state. */
QString FormatAccessoryFields(const TRailAccessory &record, TPlanWriteState &state);
/** Returns the accessory lines (CR LF ended) of one group, or of every group when group is −1: record 0
 *  as "TRailAccessory…" after `indent` blanks, further records as "TSubAccessory…" two blanks deeper.
 *  A record with Continue set keeps it through the "…Cut" keyword (polygons and circles). Texture
 *  names go into the write's state. @throws EKavroError for a group index outside the groups */
QString WriteAccessories(const TRail &piece, int32_t indent, int32_t group, TPlanWriteState &state);

/** Returns the attribute lines that follow a piece's start-point, height and gap lines in the plan
 *  file, each indented by two blanks and ended by CR LF: colour, layer (only when the whole plan is
 *  written), properties (never an empty line), accessories (own pieces and extendable pieces),
 *  mirror counterpart (own pieces) and, in train-running mode, the active route.
 *  @param extendable true for extendable track and road pieces, which write their accessories even
 *  when they come from a library */
QString WritePieceAttributeLines(const TRail &piece, bool wholePlan, bool trainRunningMode, bool extendable,
                                 TPlanWriteState &state);
