#pragma once
/** @file flex_rail.h TFlexRail, flexible track: a piece of a nominal length bent section after section
 *  into straight and curved sections, with the unbent rest shown while it is being drawn. Also the base
 *  of flexible road, extendable track and the ramp. */
#include <cstdint>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/scene3d/scene_object.h"
#include "track/rail.h"

class TStraightRail;

/** Owned sections of a flexible piece, in order from joint 0. */
using TRails = std::vector<std::unique_ptr<TRail>>;

/**
 * Flexible track. Joint 0 is the start point; joint 1 is the end of the last section once finished, the
 * end of the unbent rest (`Remainder`) while unfinished. The sections are straight and curved pieces
 * owned by the flexible piece and rebuilt from joint 0 by every placement: they keep only their shape.
 * The objects its sections build in 3D carry the flexible piece as their TagObject, so that 3D picking
 * reports the whole piece.
 */
class TFlexRail : public TRail, public TSceneTagObject {
public:
    /** Makes an unfinished piece without sections whose rest runs `pieceLength` mm from the start joint
     *  (its Direction is the direction in which the piece leaves the point). With `connect`, joint 0 is
     *  linked to the start joint's Owner.
     *  @param pieceLength nominal length, mm @param minRadius smallest radius of curved sections, mm */
    TFlexRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
              const TJunctionPoint &startJoint, double pieceLength, double minRadius, bool connect);
    ~TFlexRail() override;

    TRails Sections;                          ///< the bent sections in order from joint 0 (owned)
    std::unique_ptr<TStraightRail> Remainder; ///< the unbent rest while unfinished; none once finished
    TColor RemainderColor = 0x808080;         ///< pen colour of the rest
    double PieceLength = 0;                   ///< nominal length of the piece, mm
    double MinRadiusLimit = 0;                ///< smallest radius of curved sections (from the library), mm
    bool Finished = false;                    ///< the piece has been completed
    /** The sections keep their lengths, radii and angles exactly as given. Only the walks along a
     *  junction's routes set it: they are never written, and must end exactly on the junction's joints.
     *  A piece of the plan keeps what its definition line carries (KeptLength, KeptAngle), so that it
     *  reopens to itself. */
    bool ExactSections = false;

    void SetMetrics(const TRailMetrics &metrics) override;                            // 2
    /** Stores the joint; the sections then follow the joints (SectionsFollowJoints). */
    void SetJoint(int32_t index, const TJunctionPoint &joint) override;               // 3
    /** Sets the joints' heights and supports; the sections then follow the joints. */
    void SetHeights(const THeights &heights) override;                                // 4
    void SetColor(TColor color) override;                                             // 6
    void SetPropFlags(uint16_t flags) override;                                       // 7
    void SetProfileGauge(double value) override;                                      // 8
    int32_t GetMemorySize() const override;                                           // 12
    std::unique_ptr<TRail> CreateCopy() const override;                               // 13
    void Draw(const TDrawContext &dc) const override;                                 // 14
    /** Builds the sections under the parent, then supports and tunnel portals; returns none. */
    TSceneObject *Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports, int32_t ownerTag) override; // 15
    void PlaceAt(const TJunctionPoint &joint) override;                               // 19
    /** Turns a finished piece end for end (index 1 only); otherwise does nothing. */
    void ChangeStartJoint(int32_t index) override;                                    // 20
    void ResetStartJoint() override;                                                  // 21
    /** Moves the sections and the joints; the rest is rebuilt by the next placement. */
    void MoveBy(float dx, float dy) override;                                         // 22
    bool CanMirror() const override;                                                  // 23
    void Mirror(bool vertical, double axis) override;                                 // 24
    void GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points, double halfWidth) const override; // 27
    void SetBridgeTunnel(uint8_t kind) override;                                      // 28
    void RotateAround(const TCoord &centre, float angle) override;                    // 31
    double GetLength() const override;                                                // 32
    double RouteLength(int32_t route) const override;                                 // 33
    void WriteDefinition(QByteArray &out) const override;                             // 34
    void SetAllHeights(double z) override;                                            // 36
    void GetShapeAt(TPoints &points, double distance, double length, double width) const override; // 37
    double HeightAt(double distance) const override;                                  // 38
    void GetDataAt(int32_t route, TJunctionPoint &record, double distance) const override; // 39
    int32_t GetRouteAt(int32_t joint) const override;                                 // 40
    /** Replaces the unbent rest by a straight of `length` mm from `joint`; `endJoint` receives its end
     *  with the flexible piece as Owner. */
    void SetStraightRemainder(const TJunctionPoint &joint, TJunctionPoint &endJoint, double length) override; // 42
    /** Spreads the height difference of the two joints linearly over the section joints (finished only). */
    void DistributeHeights() override;                                                // 43
    /** Appends a straight section, shortened to the length left; 0 adds nothing. @param length mm */
    void AddStraightSection(double length) override;                                  // 44
    /** Appends a curved section; with `clamp` the radius is raised to the minimum radius in force; the
     *  angle shrinks so that the arc never passes the length left. @param direction hand 0 or 1
     *  @param radius mm @param angle degrees */
    void AddCurvedSection(uint8_t direction, bool clamp, double radius, double angle) override; // 45
    /** Renames the sections of a finished piece (not an easement) after their dimensions, or clears
     *  their names when dimensions are not shown. */
    void RefreshSectionLabels() override;                                             // 46
    bool IsPlainTrack() const override;
    /** Compares the sections (kind, length, placed joints), the length of the rest, the piece's lengths
     *  and state besides what every piece compares. */
    bool SameAs(const TRail &other) const override;

    /** Brings the sections to what a placement from joint 0 gives them: joint 0's support on every
     *  section joint, the heights spread from joint 0 to joint 1 (a piece being drawn: level at joint
     *  0's height). Every setter of heights or supports ends with it. */
    void SectionsFollowJoints();
    /** Returns the number of sections. */
    int32_t SectionCount() const { return int32_t(Sections.size()); }
    /** Returns the section at the index. @throws EKavroError for an index outside the sections */
    TRail *GetSection(int32_t index) const;
    /** Gives the end of the last section (or its start with `fromStartOfLast`); without sections joint 0
     *  turned to the placement direction. The record's Owner is the flexible piece. */
    void GetEndJoint(bool fromStartOfLast, TJunctionPoint &joint) const;
    /** Frees the last section and renews the rest; without sections nothing happens. */
    virtual void RemoveLastSection();
    /** Finishes (drops the rest) or unfinishes (brings the rest back) the piece. Unfinishing a piece
     *  without sections does nothing. */
    void SetFinished(bool value);
    /** Returns the smallest radius among the curved sections, −1 when there is none. mm */
    double MinRadius() const;
    /** Returns the radius of an arc that turns by `angle` degrees over a chord of `distance` mm. */
    static double RadiusForAngle(double distance, double angle);
    /** Spaces the sleepers of an easement evenly over all its straight sections. */
    void LayOutSleepers();
    /** Builds the sections as Build3D does, keeping each section's object (none for an unfinished piece)
     *  with the flexible piece as the piece 3D picking reports. */
    void Build3DSections(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports, std::vector<TSceneObject *> &objects, int32_t ownerTag);

    /** Returns a section's length or radius as the definition line carries it back when it is read,
     *  mm (a value that is not finite becomes 0). */
    double KeptLength(double length) const;
    /** Returns a section's angle as the definition line carries it back, degrees. */
    double KeptAngle(double angle) const;
    /** Adds the sections of a definition line: `count` fields from `first` on, each "key=values". The
     *  class accepts its own keys only ("S=" length, "C=" radius;angle;hand for flexible track) and skips
     *  any other field. Fields past the end of the list are not read. The piece is not finished here.
     *  @return the number of sections added
     *  @throws EConvertError for a number that does not convert */
    int32_t ReadSections(const QStringList &fields, int32_t first, int32_t count);
    /** Adds the section of one field of a definition line, as ReadSections does for each of its fields.
     *  @return the number of sections added
     *  @throws EConvertError for a number that does not convert */
    int32_t ReadSection(const QString &field);
    /** Returns whether the section at the index would be lost on its way through a plan text: a
     *  straight section whose length is written as 0 (it rounds to 0, or is no finite number), which
     *  no reader lays again. The definition line leaves such sections out. */
    virtual bool WrittenSectionLost(int32_t index) const;

protected:
    /** Reads one section field of a definition line; returns false for a key the class does not own.
     *  @throws EConvertError for a number that does not convert */
    virtual bool ReadSectionField(const QString &field);
    /** Returns the class name that begins the definition line. */
    virtual QString DefinitionClassName() const;
    /** Returns whether the definition line writes section values in full (15 significant digits)
     *  instead of rounded to 3 decimals (lengths, radii) and 4 (angles). */
    virtual bool SectionValuesInFull() const;
    /** Returns the length a new straight section gets: as kept, cut to the length left (KeptCut), so
     *  that reading the section back lays the same length. @param length mm */
    double NewStraightLength(double length) const;
    /** Gives the radius (as kept) and the angle of a new curve: the angle as kept, shortened so that
     *  the arc does not pass the length left (KeptCut). @param radius mm @param angle degrees */
    void NewCurveShape(double &radius, double &angle) const;
    /** Returns a length (`digits` 3) or angle (4) cut to what is left, as kept, never above the cut
     *  beyond rounding noise. */
    double KeptCut(double value, int digits) const;
    /** Returns the length still to lay, mm; never below 0 (a section kept longer than the rest by
     *  rounding noise leaves nothing). */
    double LengthLeft() const;
    /** Mirrors one section about the line (flexible road turns its curves over first). */
    virtual void MirrorSection(TRail &section, bool vertical, double axis);
    /** Returns the metrics a section receives: track offsets negated when the piece is placed from
     *  joint 1, and once more for a curve of hand 1. */
    TRailMetrics SectionMetrics(bool curveOfHand1) const;
    /** After the sections changed: an unfinished piece renews its rest from the end of the last section
     *  (or joint 0) and takes the rest's end as joint 1; a finished one takes the end of the last section. */
    void RenewEnd();
    /** The label of a straight section of `length` mm in the display unit, "(100)". */
    static QString StraightLabel(double length);
    /** The label of a curve: "(R360/30)" by radius and angle, or "(188/30)" by arc length and angle. */
    static QString CurveLabel(double radius, double angle);
    /** Adds the sections of `source` again, in order, through this piece's adders (copies). */
    void AddSectionsOf(const TFlexRail &source);
    /** Returns whether two sections have the same kind, length and placed joints. */
    static bool SameSection(const TRail &a, const TRail &b);
};
