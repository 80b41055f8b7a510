#pragma once
/** @file ramp_rail.h TRampRail, the ramp: flexible track whose height profile is given section by
 *  section as the rise of each section. */
#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "track/flex_rail.h"

/**
 * A ramp. Each section carries its rise (mm, from its start to its end as seen from joint 0); the heights
 * of the section joints and of joint 1 follow from joint 0's height and the rises. `RampRises` always has
 * one element per section: sections added through the flexible adders get rise 0.
 */
class TRampRail : public TFlexRail {
public:
    /** Makes an unfinished ramp without sections (piece length 999999, minimum radius 1). */
    TRampRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
              const TJunctionPoint &startJoint, bool connect);

    std::vector<double> RampRises; ///< one rise per section, in section order, mm

    /** Appends a straight section of `length` mm rising `rise` mm. */
    void AddStraightRampSection(double length, double rise);
    /** Appends a curved section (no radius clamp) rising `rise` mm. @param direction hand 0 or 1 */
    void AddCurvedRampSection(uint8_t direction, double radius, double angle, double rise);

    std::unique_ptr<TRail> CreateCopy() const override;                               // 13
    /** Places as flexible track does; the section heights then follow the rises from joint 0 again. */
    void PlaceAt(const TJunctionPoint &joint) override;                               // 19
    /** Turns the ramp as flexible track does, then walks its rises from the new joint 0. */
    void ChangeStartJoint(int32_t index) override;                                    // 20
    /** Rotates as flexible track, then redistributes the heights. */
    void RotateAround(const TCoord &centre, float angle) override;                    // 31
    /** Writes "TRampRail|name|part|length|radius|count|SR=l;rise|CR=r;a;hand;rise…". */
    void WriteDefinition(QByteArray &out) const override;                             // 34
    /** Returns the height inside the section holding the distance; −1 off the piece. */
    double HeightAt(double distance) const override;                                  // 38
    /** Sets the section joint heights from joint 0 and the rises (walked backwards when the ramp is
     *  placed from joint 1), and joint 1 to the result. Finished or not. */
    void DistributeHeights() override;                                                // 43
    /** A straight section of rise 0. */
    void AddStraightSection(double length) override;                                  // 44
    /** A curved section of rise 0. */
    void AddCurvedSection(uint8_t direction, bool clamp, double radius, double angle) override; // 45
    void RemoveLastSection() override;
    /** A ramp writes its lengths in full: only a straight section of length 0 (or no finite length)
     *  is lost. */
    bool WrittenSectionLost(int32_t index) const override;
    /** Compares the rises besides what flexible track compares. */
    bool SameAs(const TRail &other) const override;

protected:
    /** Accepts "SR=length;rise" and "CR=radius;angle;hand;rise", and "S="/"C=" with rise 0. */
    bool ReadSectionField(const QString &field) override;
    /** The definition line writes lengths, radii and angles in full. */
    bool SectionValuesInFull() const override;
    QString DefinitionClassName() const override;

private:
    // Rise of section i as climbed from joint 0 in the current placement (mm).
    double EffectiveRise(int32_t section) const;
};
