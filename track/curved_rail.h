#pragma once
/** @file curved_rail.h TCurvedRail, the sectional curved track piece: a circular arc of a given radius
 *  and angle that leaves its start joint in the placement direction and turns either way. */
#include <cstdint>
#include <memory>

#include <QString>

#include "track/side_rail.h"

/**
 * The curved track piece. Hand 0 turns clockwise in the plan view (the direction angle grows along the
 * piece, the centre lies at placement direction + 90°), hand 1 counter-clockwise. Joint 0 is the start
 * point (outward direction = placement direction + 180), joint 1 the end of the arc. One route.
 */
class TCurvedRail : public TSideRail {
public:
    /** Makes a curved piece and places it from `startJoint`, whose Direction is the direction in which
     *  the piece leaves the point. With `connect`, joint 0 is linked to the start joint's Owner.
     *  @param radius mm of the track centre line @param angle swept angle, degrees (stored reduced
     *  into [0, 360)) @param hand 0 or 1 */
    TCurvedRail(const QString &name, const QString &partNumber, const TRailMetrics &metrics,
                const TJunctionPoint &startJoint, double radius, double angle, uint8_t hand, bool connect);

    double CenterX = 0;       ///< centre of the arc, plan mm; recomputed by every placement
    double CenterY = 0;       ///< plan mm
    double Radius = 0;        ///< radius of the track centre line, mm
    double Angle = 0;         ///< swept angle, degrees, in [0, 360)
    int8_t TurnSign = 1;      ///< +1 for hand 0, −1 for hand 1 (derived, never stored in a file)
    double PhaseOffset = 0;   ///< −π/2 for hand 0, +π/2 for hand 1, radians (derived)

    /** Sets TurnSign and PhaseOffset for the hand; does not store the hand. */
    void UpdateTurnSign(uint8_t hand);
    /** Turns the hand over (Hand xor 1) without re-placing the piece. */
    void FlipDirection();
    /** Returns the track direction (degrees) at the point of the arc nearest to (x, y). */
    double TangentAngleAt(double x, double y) const;
    /** Draws the sleepers as filled quadrilaterals across the arc with the outline and fill colours;
     *  pen and brush colours are restored. */
    void DrawSleepers(const TDrawContext &dc, TColor outlineColor, TColor fillColor) const;

    std::unique_ptr<TRail> CreateCopy() const override;                               // 13
    void Draw(const TDrawContext &dc) const override;                                 // 14
    TSceneObject *Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports, int32_t ownerTag) override; // 15
    void PlaceAt(const TJunctionPoint &joint) override;                               // 19
    void ChangeStartJoint(int32_t index) override;                                    // 20
    void ResetStartJoint() override;                                                  // 21
    void MoveBy(float dx, float dy) override;                                         // 22
    bool CanMirror() const override;                                                  // 23
    void Mirror(bool vertical, double axis) override;                                 // 24
    void PlaceAccessoryGroup(int32_t group, bool assumePositiveSide, double x, double y) override; // 26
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
    /** Compares radius, angle and the arc's centre and turn besides what every piece compares. */
    bool SameAs(const TRail &other) const override;

protected:
    /** Returns the class name that begins the definition line. */
    virtual QString DefinitionClassName() const;
};
