#pragma once
/** @file figure_records_reader.h The figure records reader: the figure lines of plan text (boxes,
 *  lying cylinders, ramps, upright cylinders, polygons, roofs, text labels, groups of any depth and
 *  accessory figures) turned back into figures. The plan reader gathers the lines of one record and hands
 *  them over. */
#include <cstdint>
#include <memory>
#include <vector>

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "figures/figure.h"
#include "layout/piece_records.h"

/** Lines of one polygon record may name this many vertices at most. */
constexpr int32_t MaxFigureVertices = 100000;

/** The lines of one figure record as UTF-8 views (into the text being read, which outlives them). */
using TFigureRecordLines = std::vector<QByteArrayView>;

/** The settings of one read that the figure lines depend on. */
struct TFigureRecordOptions {
    TDecimalSeparator Separator = TDecimalSeparator::Dot; ///< the read's decimal separator
    int32_t DataVersion = 0;                              ///< the text's data version (accessory lines)
};

/** What reading one figure record gave. */
struct TFigureRecordResult {
    std::unique_ptr<TFigure> Figure; ///< the figure; none when the record was refused
    QString Message;                 ///< why it was refused, to show; empty for a record that is
                                     ///< damaged (the broken-file warning then applies)
};

/**
 * Reads one figure record: its class line first, then the lines that belong to it (a group's member
 * records, an accessory figure's accessory lines up to "&AccDefsEnd"), as the plan reader gathered
 * them. The three empty fields after the class token are skipped; the rest is cut field by field as
 * the figures write it, from the lines' bytes: numbers and vertices are read as the rest of the
 * reader reads them ("." and else "," in vertices; the read's separator elsewhere), and strings are
 * made only for the texts the figures keep.
 *
 * A record whose count or size does not fit (a group that lacks members, a polygon without vertices or
 * with more than MaxFigureVertices, an integer beyond 32 bits, an accessory figure with no placeable
 * accessory, groups nested deeper than MaxFigureGroupDepth, lines that belong to no record) is refused:
 * the result holds no figure, and the rest of the plan reads on.
 * @throws EConvertError for a number field that does not convert (the plan loader then tries ",")
 */
TFigureRecordResult ReadFigureRecord(const TFigureRecordLines &lines, const TFigureRecordOptions &options);
/** ReadFigureRecord of lines of text (read in their UTF-8 form). */
TFigureRecordResult ReadFigureRecord(const QStringList &lines, const TFigureRecordOptions &options);
