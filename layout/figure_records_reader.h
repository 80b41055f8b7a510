#pragma once
/** @file figure_records_reader.h The figure records reader: the figure lines of plan text (boxes,
 *  lying cylinders, ramps, upright cylinders, polygons, roofs, groups of any depth and accessory figures)
 *  turned back into figures. The plan reader gathers the lines of one record and hands them over. */
#include <cstdint>
#include <memory>

#include <QString>
#include <QStringList>

#include "figures/figure.h"
#include "layout/piece_records.h"

/** Lines of one polygon record may name this many vertices at most. */
constexpr int32_t MaxFigureVertices = 100000;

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
 * the figures write it. A record of a kind no class reads yet (text labels, and groups holding one)
 * is kept line for line (TKeptFigureRecord), so that nothing in a file is lost.
 *
 * A record whose count or size does not fit (a group that lacks members, a polygon without vertices or
 * with more than MaxFigureVertices, an integer beyond 32 bits, an accessory figure with no placeable
 * accessory, groups nested deeper than MaxFigureGroupDepth, lines that belong to no record) is refused:
 * the result holds no figure, and the rest of the plan reads on.
 * @throws EConvertError for a number field that does not convert (the plan loader then tries ",")
 */
TFigureRecordResult ReadFigureRecord(const QStringList &lines, const TFigureRecordOptions &options);
