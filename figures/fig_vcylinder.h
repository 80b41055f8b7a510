#pragma once
/** @file fig_vcylinder.h The upright cylinder figure TFigVCylinder (the circle tool): a circle in the plan
 *  raised from its elevation by its height; its handles are the corners of the circle's bounding
 *  square. */
#include <memory>

#include "figures/figure.h"

/**
 * An upright cylinder. Points holds the bounding square (X − R, Y − R), (X + R, Y − R), (X + R, Y + R),
 * (X − R, Y + R), rebuilt by UpdateOutline; SetCenter and SetRadius leave that to their caller.
 */
class TFigVCylinder : public TFigure {
public:
    /** Makes the cylinder: defaults, the centre (plan mm), the radius (mm), elevation and height 0,
     *  the colour, then the outline. */
    TFigVCylinder(double x, double y, TColor color, float radius);

    double X = 0;         ///< centre, plan mm
    double Y = 0;         ///< centre, plan mm
    float Radius = 0;     ///< mm
    float Elevation = 0;  ///< elevation of the bottom, mm
    float Height = 0;     ///< mm

    double GetElevation() const override;                                               // 6
    double GetHeight() const override;                                                  // 7
    void SetElevation(float elevation) override;                                        // 8
    void SetHeight(float height) override;                                              // 11
    /** Drags corner `index` of the square; the diagonally opposite corner stays and the circle fills
     *  the square between them. @throws EKavroError for an index outside 0–3 */
    void SetPoint(int32_t index, const TCoord &point) override;                         // 15
    TCoord GetCenter() const override;                                                  // 17
    std::unique_ptr<TFigure> CreateCopy() const override;                               // 21
    void Draw(const TDrawContext &dc) const override;                                   // 23
    void Build3D(const TBuild3DContext &context, TSceneObject *parent) const override;   // 25
    void Move(float dx, float dy) override;                                             // 26
    /** Does nothing: a circle looks the same turned. */
    void Rotate(float angle) override;                                                  // 27
    void RotateAround(const TCoord &centre, float angle) override;                      // 28
    bool CanMirror() const override { return true; }                                    // 29
    void Mirror(bool flipX, double axis) override;                                      // 30
    /** Gives the circle as one polygon of 63 points, 0.1 radians apart. */
    void GetScreenRegion(const TPlanView *toScreen, TRegions &regions) const override;  // 32
    /** Gives the circle grown by the margin, or the circle itself with GroundInside. */
    void GetTerrainRegion(TRegions &regions, float margin) const override;              // 33
    QString SaveToStream(int32_t indent, TPlanWriteState &state) const override;       // 37

    /** Rebuilds the bounding square in Points. */
    void UpdateOutline();
    /** Returns Radius, mm. */
    float GetRadius() const { return Radius; }
    /** Sets the centre only; the caller updates the outline. */
    void SetCenter(const TCoord &centre);
    /** Sets the radius to the value's magnitude only; the caller updates the outline. */
    void SetRadius(float radius);

    bool SameAs(const TFigure &other) const override;

protected:
    int32_t InstanceSize() const override { return int32_t(sizeof(TFigVCylinder)); }
};
