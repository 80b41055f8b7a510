#pragma once
/** @file stretch_rail.h TStretchRail, extendable track: a straight piece sold in a range of lengths,
 *  modelled as a flexible piece that is only ever given one straight section. */
#include <cstdint>
#include <memory>

#include <QString>

#include "track/flex_rail.h"

/**
 * Extendable track. `PieceLength` holds the longest length, `MinLength` the shortest; `MinRadiusLimit`
 * is −1. Once placed it has one straight section, which bears the piece's name and part number when
 * finished, so that parts list and labels show the catalogue part.
 */
class TStretchRail : public TFlexRail {
public:
    /** Makes an unfinished piece without sections whose rest is `maxLength` mm long and labelled with
     *  the piece's name and part number. @param minLength @param maxLength mm */
    TStretchRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                 const TJunctionPoint &startJoint, double minLength, double maxLength, bool connect);

    double MinLength = 0; ///< shortest length of the piece, mm

    std::unique_ptr<TRail> CreateCopy() const override;                               // 13
    /** Writes "TStretchRail|name|part|min|max|length"; a piece without a section writes length 0. */
    void WriteDefinition(QByteArray &out) const override;                             // 34
    void SetStraightRemainder(const TJunctionPoint &joint, TJunctionPoint &endJoint, double length) override; // 42
    /** Lengthens the one section by `length` mm (the first section is at least MinLength long). */
    void AddStraightSection(double length) override;                                  // 44
    /** Does nothing: extendable track never bends. */
    void AddCurvedSection(uint8_t direction, bool clamp, double radius, double angle) override; // 45
    /** Gives the section (finished) or the untouched rest (unfinished) the piece's name and number. */
    void RefreshSectionLabels() override;                                             // 46
    /** Compares the shortest length besides what flexible track compares. */
    bool SameAs(const TRail &other) const override;

    /** Reads the length field of a definition line (missing or empty: 0); above 0 it becomes the one
     *  section and the piece is finished. @return whether a section was added
     *  @throws EConvertError for a number that does not convert */
    bool ReadLength(const QString &field);

protected:
    /** Extendable track has no section fields; every field is skipped. */
    bool ReadSectionField(const QString &field) override;
    /** The definition line writes lengths, radii and angles in full. */
    bool SectionValuesInFull() const override;
    QString DefinitionClassName() const override;
};
