#pragma once
/** @file flex_path.h TFlexPath, the flexible road, and TStretchPath, the extendable road: flexible
 *  pieces whose sections are straight and curved road pieces. The road's markings and accessories
 *  belong to the road and each section draws and builds a copy of them along its own shape. */
#include <cstdint>
#include <memory>

#include <QString>

#include "track/flex_rail.h"

/**
 * The flexible road. Sections are TStraightPath and TCurvedPath pieces, the unbent rest a silver
 * TStraightPath. A marking's lateral offset is stored for the road's orientation; the copies in curved
 * sections of hand 0 carry it negated (their offsets are radial).
 */
class TFlexPath : public TFlexRail {
public:
    /** Makes an unfinished flexible road without sections, as TFlexRail does, with a road rest. */
    TFlexPath(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
              const TJunctionPoint &startJoint, double pieceLength, double minRadius, bool connect);

    /** Sets the selection of the road and of every section. */
    void SetSelected(bool value) override;                                            // 5
    /** Returns a flexible road with the same sections and finish; the sections get fresh copies of
     *  the road's accessories. */
    std::unique_ptr<TRail> CreateCopy() const override;                               // 13
    /** Draws the sections (with their edges while the road is selected), then the road's own joint
     *  markers and tunnel marks when finished, or the rest while unfinished. */
    void Draw(const TDrawContext &dc) const override;                                 // 14
    /** Builds a finished road's sections, then supports at both ends (with the supports flag) and
     *  tunnel portals into the parent; returns none. */
    TSceneObject *Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports, int32_t ownerTag) override; // 15
    /** Turns a finished road end for end; its markings' offsets are negated so that they keep their
     *  side of the road. */
    void ChangeStartJoint(int32_t index) override;                                    // 20
    /** Replaces the rest by a silver road of `length` mm from `joint` (not in a tunnel or on a bridge). */
    void SetStraightRemainder(const TJunctionPoint &joint, TJunctionPoint &endJoint, double length) override; // 42
    /** Appends a straight road section, shortened to the length left; 0 adds nothing. @param length mm */
    void AddStraightSection(double length) override;                                  // 44
    /** Appends a curved road section; the radius is never below MinRadiusLimit (the clamp flag and the
     *  program's radius settings are not consulted); the angle shrinks to the length left. */
    void AddCurvedSection(uint8_t direction, bool clamp, double radius, double angle) override; // 45

    /** Gives every section fresh copies of the road's accessory groups (after a copy, after reading
     *  the road's accessory lines, after its accessories were edited). */
    void RefreshSegments();

protected:
    QString DefinitionClassName() const override;
    /** Turns a curved road section over before mirroring it. */
    void MirrorSection(TRail &section, bool vertical, double axis) override;
    /** Gives one section copies of the road's accessory groups, offsets set for the section. */
    void CopyAccessoriesInto(TRail &section) const;
};

/** The extendable road: a flexible road of exactly one straight section, MinLength to PieceLength mm. */
class TStretchPath : public TFlexPath {
public:
    /** Makes an unfinished extendable road; MinRadiusLimit is −1. @param minLength @param maxLength mm */
    TStretchPath(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                 const TJunctionPoint &startJoint, double minLength, double maxLength, bool connect);

    double MinLength = 0; ///< shortest length of the road, mm

    std::unique_ptr<TRail> CreateCopy() const override;                               // 13
    /** Writes "TStretchPath|name|part|min|max|length", also for a piece from a library; a road
     *  without a section (only while the editor draws it) writes length 0. */
    void WriteDefinition(QByteArray &out) const override;                             // 34
    /** Lengthens the one section by `length` mm; the first section is at least MinLength long, no
     *  section longer than PieceLength. */
    void AddStraightSection(double length) override;                                  // 44
    /** Does nothing: an extendable road never bends. */
    void AddCurvedSection(uint8_t direction, bool clamp, double radius, double angle) override; // 45
    /** Compares the shortest length besides what flexible track compares. */
    bool SameAs(const TRail &other) const override;

protected:
    /** The definition line writes the length in full. */
    bool SectionValuesInFull() const override;
    QString DefinitionClassName() const override;
};
