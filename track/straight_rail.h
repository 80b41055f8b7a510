#pragma once
/** @file straight_rail.h TStraightRail, the straight track piece, and TStraightEndRail, the buffer stop:
 *  two joints a fixed length apart on one line; the buffer stop's far end is closed. */
#include <memory>
#include <vector>

#include <QString>

#include "track/rail.h"

/**
 * The straight track piece. Joint 0 is the start point (its direction points away from the piece);
 * joint 1 lies Length mm ahead along the placement direction. Also the building block of flexible
 * pieces, turnouts, vehicles and free-standing accessory figures.
 */
class TStraightRail : public TRail {
public:
    /** Makes a straight piece and places it from `startJoint`, whose Direction is the direction in
     *  which the piece leaves the point. With `connect`, joint 0 is linked to the start joint's Owner.
     *  @param length mm, from joint 0 to joint 1 */
    TStraightRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                  const TJunctionPoint &startJoint, double length, bool connect);

    double Length = 0;                ///< mm, from joint 0 to joint 1; fixed after construction
    std::vector<float> SleeperLayout; ///< empty, or (sleeper count, offset of the first from joint 0, spacing)

    std::unique_ptr<TRail> CreateCopy() const override;                               // 13
    void Draw(const TDrawContext &dc) const override;                                 // 14
    TSceneObject *Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports, int32_t ownerTag) override; // 15
    void PlaceAt(const TJunctionPoint &joint) override;                               // 19
    void ChangeStartJoint(int32_t index) override;                                    // 20
    void ResetStartJoint() override;                                                  // 21
    bool CanMirror() const override;                                                  // 23
    void Mirror(bool vertical, double axis) override;                                 // 24
    void GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points, double halfWidth) const override; // 27
    void RotateAround(const TCoord &centre, float angle) override;                    // 31
    double GetLength() const override;                                                // 32
    double RouteLength(int32_t route) const override;                                 // 33
    void WriteDefinition(QByteArray &out) const override;                             // 34
    void GetShapeAt(TPoints &points, double distance, double length, double width) const override; // 37
    double HeightAt(double distance) const override;                                  // 38
    void GetDataAt(int32_t route, TJunctionPoint &record, double distance) const override; // 39
    int32_t GetRouteAt(int32_t joint) const override;                                 // 40
    bool IsPlainTrack() const override;
    /** Compares the length and the sleeper layout besides what every piece compares. */
    bool SameAs(const TRail &other) const override;

    /** Returns the signed distance along the piece from joint 0 to the foot of the perpendicular from
     *  (x, y): positive toward joint 1, negative behind joint 0. mm. */
    double DistanceTo(double x, double y) const;
    /** Draws the sleepers as filled rectangles with the outline and fill colours; pen and brush
     *  colours are restored. */
    void DrawSleepers(const TDrawContext &dc, TColor outlineColor, TColor fillColor) const;

protected:
    /** Returns the class name that begins the definition line. */
    virtual QString DefinitionClassName() const;
};

/** The buffer stop: a straight piece whose joint 1 is closed (its Neighbour is the piece itself). */
class TStraightEndRail : public TStraightRail {
public:
    /** Makes a straight piece as TStraightRail does, then closes joint 1. */
    TStraightEndRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                     const TJunctionPoint &startJoint, double length, bool connect);

    std::unique_ptr<TRail> CreateCopy() const override;                               // 13

protected:
    QString DefinitionClassName() const override;
};
