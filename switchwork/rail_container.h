#pragma once
/** @file rail_container.h TRailContainer, the compound piece: a track or road piece made of other
 *  pieces (its parts) laid at polar offsets from a reference joint, whose part joints are mapped to the
 *  piece's own joints, with the routes trains follow over it and its text form. */
#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "platform/types.h"
#include "switchwork/junction_rail.h"
#include "track/flex_rail.h"

/** One value per joint of a part: k > 0 makes it outer joint number k (1, 2, …); −k an inner joint
 *  whose height follows outer joint number k; 0 an inner joint between parts. */
using TJPList = std::vector<int32_t>;

/** Where a part lies relative to the reference joint, and how its joints map. */
struct TRailPart {
    double OffsetDirection = 0; ///< degrees, from the reference's direction into the piece
    double OffsetDistance = 0;  ///< mm from the reference joint
    double PartRotation = 0;    ///< degrees, added to the part's placement direction
    TJPList JPList;             ///< one value per joint of the part

    bool operator==(const TRailPart &) const = default;
};

/**
 * The compound piece. Its joints are the part joints with a positive map value, in part order and,
 * within a part, in joint order; part 0's joint 0 is joint 0 and the reference joint. Without routes
 * (or with the single route [−1]) route r runs through part r from joint 2r to joint 2r + 1; explicit
 * routes name their start and end joints and the part they run through. A route is walked along a
 * flexible piece laid from the route's start joint with the shape of its part; that piece is made once
 * and kept until the route or the piece changes.
 */
class TRailContainer : public TJunctionRail<TRail> {
public:
    /** Makes the piece from its first part (owned from now on), laid on the placement record (its
     *  Direction points into the piece). A map whose first value is not 1 is warned about and taken
     *  with 1. With `connect`, joint 0 is linked to the record's Owner.
     *  @param previewYFactor, previewAngle library preview hints (0: none) */
    TRailContainer(const QString &name, const QString &partNumber, const QString &description,
                   const TRailMetrics &metrics, const TJunctionPoint &placement, std::unique_ptr<TRail> firstPart,
                   const TJPList &map, float previewYFactor, float previewAngle, bool connect);
    ~TRailContainer() override;

    TRails Parts;                          ///< the parts, in order; part 0 is the reference part (owned)
    std::vector<TRailPart> PartPlacements; ///< one per part
    std::vector<TIntArray> Routes;         ///< explicit routes; empty when the library gives none
    int32_t RouteLimit = -1;               ///< highest route SetRoute accepts; −1 no limit
    TJunctionPoint ReferenceJoint;         ///< part 0's joint 0 as placed
    double AnchorDirection = 0;            ///< direction of the last placement record, degrees
    int32_t AnchorPart = 0;                ///< the part holding the anchor joint
    int32_t AnchorJoint = 0;               ///< the joint the piece is placed from
    double AvgPartLength = 0;              ///< length of the whole piece in gradients, mm
    QString Description;                   ///< free text from the library
    float PreviewYFactor = 0;              ///< library preview: factor of the start height (0 none)
    float PreviewAngle = 0;                ///< library preview: start direction, degrees (0 none)

    /** Lays the part from joint 0 at its offsets and appends it (owned from now on) with a copy of its
     *  map; its joints with positive values become joints of the piece. @param offsetDirection,
     *  rotation degrees @param offsetDistance mm */
    void AddPart(std::unique_ptr<TRail> part, const TJPList &map, double offsetDirection, double offsetDistance,
                 double rotation);
    /** Appends a route; a route list makes the piece usable by trains, and a first value other than −1
     *  sets the active route to 0. */
    void AddRoute(const TIntArray &values);
    /** Sets NotForTrains: 0 with routes, else 1 exactly when the joints are not two per part. */
    void UpdateNoRouteFlag();
    /** Makes section `section` of the flexible part carry the piece's name and part number (−1: none
     *  does); other parts and sections out of range are left alone. */
    void SetFlexSectionLabel(int32_t part, int32_t section);
    /** Returns part i. @pre 0 <= i < PartCount() */
    TRail &GetPart(int32_t i) const;
    /** Returns the number of parts. */
    int32_t PartCount() const { return int32_t(Parts.size()); }
    /** Returns the part holding joint `joint`, none for an index that names no joint. */
    TRail *PartAtJoint(int32_t joint) const;
    /** Returns true when some map value is above 1: the piece has joints of its own heights. */
    bool HasSeveralJoints() const;
    /** Returns whether the piece uses the default route model (no routes, or the first is [−1]). */
    bool DefaultRoutes() const;
    /** Exchanges the heights of joints 0 and 1, 2 and 3, … in the list. */
    static void SwapHeightPairs(THeights &heights);
    /** Returns the 3D route number of part i: what the routes say the part carries, −1 for none. */
    int32_t PartRouteTag(int32_t i) const;

    void SetMetrics(const TRailMetrics &metrics) override;                            // 2
    /** Stores the record; its height reaches every part joint and joint mapped to the same value. */
    void SetJoint(int32_t index, const TJunctionPoint &joint) override;               // 3
    void SetHeights(const THeights &heights) override;                                // 4
    void SetSelected(bool value) override;                                            // 5
    void SetRoute(int32_t route) override;                                            // 11
    std::unique_ptr<TRail> CreateCopy() const override;                               // 13
    void Draw(const TDrawContext &dc) const override;                                 // 14
    /** Builds every part of a gauge above 0; in train-running mode each with its route number. */
    TSceneObject *Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports,
                          int32_t ownerTag) override;                                 // 15
    /** Places the piece so that its anchor joint lies on the record. */
    void PlaceAt(const TJunctionPoint &joint) override;                               // 19
    /** Makes joint `index` the anchor of the next placements; the piece does not move. */
    void ChangeStartJoint(int32_t index) override;                                    // 20
    void ResetStartJoint() override;                                                  // 21
    void MoveBy(float dx, float dy) override;                                         // 22
    bool CanMirror() const override;                                                  // 23
    /** A "^n" mirror library turns the piece onto its own mirror image; otherwise the parts and their
     *  offsets are mirrored. A part index out of range leaves the piece as it was, with a message. */
    void Mirror(bool vertical, double axis) override;                                 // 24
    /** With a negative part index one point (part count, 0); else the outline of that part. */
    void GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points, double halfWidth) const override; // 27
    TCoord GetCenter() const override;                                                // 29
    void Rotate(float angle) override;                                                // 30
    void RotateAround(const TCoord &centre, float angle) override;                    // 31
    double RouteLength(int32_t route) const override;                                 // 33
    void WriteDefinition(QByteArray &out) const override;                             // 34
    void GetShapeAt(TPoints &points, double distance, double length, double width) const override; // 37
    double HeightAt(double distance) const override;                                  // 38
    void GetDataAt(int32_t route, TJunctionPoint &record, double distance) const override; // 39
    int32_t GetRouteAt(int32_t joint) const override;                                 // 40
    int32_t GetDirAtJP(int32_t joint) const override;                                 // 41
    bool IsPlainTrack() const override;
    /** The metrics of the part holding the free joint that matches the record; the piece's own when
     *  none matches. */
    const TRailMetrics &JointMetrics(const TJunctionPoint &joint) const override;

    bool SameAs(const TRail &other) const override;
    std::vector<TRail *> SubRails() const override;
    /** The part passes; the road markings and the markers at the parts' joints are drawn by Draw. */
    TJunctionDrawPlan DrawPlan(int32_t drawFlags) const override;
    std::vector<TPart3D> Parts3D() const override;

protected:
    const char *JunctionClassName() const override { return "TRailContainer"; }

private:
    /** A route's start and end joints and the part it runs through. */
    struct TRouteEnds {
        int32_t Start = 0;
        int32_t End = 1;
        int32_t Part = 0;
    };
    /** The flexible piece a route is walked on, and what it was laid from. */
    struct TRouteWalk {
        std::unique_ptr<TFlexRail> Walk; ///< none when the part's shape cannot be laid
        bool Made = false;
        TJunctionPoint From;             ///< the part joint it was laid from
        TJunctionPoint To;               ///< the part joint it ends at
        bool Backwards = false;          ///< laid from the part's last joint
        const TRail *Part = nullptr;
    };

    /** Lays every part from the reference record (outward direction) and refreshes the joints. */
    void LayParts(const TJunctionPoint &reference, uint8_t structure, uint8_t support);
    /** Lays one part from the reference at its offsets. */
    void LayPart(int32_t i, const TJunctionPoint &reference, uint8_t structure, uint8_t support);
    /** Appends the joints of part i that have positive map values. */
    void AppendOuterJoints(int32_t i);
    /** Gives each raised joint without a support a solid one, and takes it from each joint at 0. */
    void SupportsFollowHeights();
    /** Finds part and part joint of joint `joint`; false when it names none. */
    bool FindPartJoint(int32_t joint, int32_t &part, int32_t &partJoint) const;
    /** Returns the map value of joint `joint`, 0 when it names none. */
    int32_t MapValueOf(int32_t joint) const;
    /** Gives the ends and part of route r; false for a route the piece does not have. */
    bool RouteEnds(int32_t route, TRouteEnds &ends) const;
    /** Returns the walk of a route, laid anew when the piece or the route changed since. */
    const TRouteWalk &RouteWalk(int32_t route, const TRouteEnds &ends) const;
    /** Names the label section of every flexible part whose part number names one. */
    void RefreshFlexLabels();
    /** Returns whether part i belongs to the active route of explicit routes. */
    bool PartOnActiveRoute(int32_t i) const;
    /** Draws the markings of the road parts. */
    void DrawRoadMarkings(const TDrawContext &dc) const;
    /** Draws the markers at the joints of the parts. */
    void DrawPartJointMarkers(const TDrawContext &dc) const;

    mutable std::vector<TRouteWalk> Walks; ///< per route; rebuilt when stale
};

/** Gives the parts of a compound piece and returns true; false for any other piece (the parts hook
 *  of the 3D track profiles). */
bool RailContainerParts(TRail &piece, std::vector<TRail *> &parts);
