#pragma once
/** @file fig_roof.h The roof figure TRoof: a roof standing on the top of a box, given by its footprint
 *  (the eaves, overhang included), a ridge of some length and width, and the heights of the eaves and
 *  the ridge. Gable, half-hip, hip, pyramid and mansard roofs are all combinations of those numbers:
 *  the faces are derived from them, no roof type is stored. */
#include <memory>

#include "figures/figure.h"

/** The colour of a roof's underside in 3D, silver. */
constexpr TColor RoofUndersideColor = 0xC0C0C0;

/**
 * A roof. Points always holds Corner0 to Corner3, but a roof offers no handles: PointCount answers 0,
 * GetPoint and SetPoint do nothing. Every operation that changes the centre, the ridge centre, the
 * sizes, the angle or the heights ends with UpdateGeometry, so the derived points and flags always match.
 *
 * The roof's own frame has its origin at Center, its x axis along Angle (back end at x = −Length / 2,
 * front end at +Length / 2) and its y axis towards Angle + 90°. RidgeCenter is kept as if the roof were
 * not turned: (DX, DY) = RidgeCenter − Center is the ridge's offset along and across the roof.
 */
class TRoof : public TFigure {
public:
    /** Makes a roof: defaults, the values (RidgeTop = wallTop + roofHeight, the underside silver), then
     *  UpdateGeometry. @param angle degrees of the length axis */
    TRoof(const TCoord &centre, const TCoord &ridgeCentre, float length, float width, float wallTop, float ridgeLength,
          float ridgeWidth, float roofHeight, float overhang, double angle, TColor color, TColor gableColor);

    TCoord Center;                        ///< centre of the footprint, plan mm
    float Length = 0;                     ///< footprint along Angle (the eaves, overhang included), mm
    float Width = 0;                      ///< footprint across Angle, mm
    TCoord RidgePosition;                 ///< the ridge centre in plan coordinates (derived)
    TCoord RidgeCenter;                   ///< the ridge centre before turning; Center for a centred ridge
    float RidgeLength = 0;                ///< ridge length along Angle: Length for gable ends, 0 for a pyramid
    float RidgeWidth = 0;                 ///< width of a flat ridge strip; 0 for a ridge line
    double Angle = 0;                     ///< direction of the length axis, degrees; never reduced
    float WallTop = 0;                    ///< elevation of the eaves, mm
    float RidgeTop = 0;                   ///< elevation of the ridge, mm
    float Overhang = 0;                   ///< how far the eaves stand out beyond the walls, mm (3D only)
    TColor GableColor = clWhite;          ///< gable walls and wall strips in 3D
    TColor UndersideColor = RoofUndersideColor; ///< the underside in 3D
    TCoord End1, End2;                    ///< centres of the back and front end lines
    /// the footprint corners: End1 −90°, End1 +90°, End2 +90°, End2 −90°
    TCoord Corner0, Corner1, Corner2, Corner3;
    TCoord RidgeEnd1, RidgeEnd2;          ///< the ridge's back and front ends
    TCoord RidgeCorner0, RidgeCorner1, RidgeCorner2, RidgeCorner3; ///< the ridge strip's corners, as the footprint's
    bool HalfHipBack = false;             ///< the back end is a short hip over a vertical gable
    bool HalfHipFront = false;            ///< likewise the front end
    TCoord HipFoot0, HipFoot1;            ///< where the back half hip meets the back end line (−90°, +90°)
    TCoord HipFoot2, HipFoot3;            ///< where the front half hip meets the front end line (+90°, −90°)

    /** Returns WallTop. */
    double GetElevation() const override;                                               // 6
    /** Returns RidgeTop − WallTop. */
    double GetHeight() const override;                                                  // 7
    /** Moves the eaves to the elevation and keeps the roof's height. */
    void SetElevation(float elevation) override;                                        // 8
    /** Sets the ridge's height above the eaves. */
    void SetHeight(float height) override;                                              // 11
    /** Keeps the handles off: a roof has none. */
    void SetShowPoints(bool value) override;                                            // 13
    /** Returns (0, 0): a roof has no handles. */
    TCoord GetPoint(int32_t index) const override;                                      // 14
    /** Does nothing: a roof has no handles. */
    void SetPoint(int32_t index, const TCoord &point) override;                         // 15
    /** Returns (Length + Width) × 2. */
    float GetPerimeter() const override;                                                // 16
    /** Returns Center. */
    TCoord GetCenter() const override;                                                  // 17
    std::unique_ptr<TFigure> CreateCopy() const override;                               // 21
    /** Draws the footprint, the hip and end lines, the filled ends of a ridge reaching past the end lines,
     *  and the ridge; without a colour the footprint and ridge are outlines. */
    void Draw(const TDrawContext &dc) const override;                                   // 23
    /** Does nothing: a roof has no handles. */
    void DrawHandles(const TDrawContext &dc, int32_t size) const override;              // 24
    /** Builds a group turned by −Angle at the centre holding the roof faces, the underside and the
     *  gable walls and wall strips as scene polygons. */
    void Build3D(const TBuild3DContext &context, TSceneObject *parent) const override;   // 25
    /** Moves the centre and the ridge centre. */
    void Move(float dx, float dy) override;                                             // 26
    /** Adds the angle (nothing for 0). */
    void Rotate(float angle) override;                                                  // 27
    /** Moves the centre round the point, then turns the roof by the angle. */
    void RotateAround(const TCoord &centre, float angle) override;                      // 28
    bool CanMirror() const override { return true; }                                    // 29
    void Mirror(bool flipX, double axis) override;                                      // 30
    /** Gives the footprint's four corners. */
    void GetScreenRegion(const TPlanView *toScreen, TRegions &regions) const override;  // 32
    /** Gives nothing: the terrain never takes its shape from a roof. */
    void GetTerrainRegion(TRegions &regions, float margin) const override;              // 33
    /** Returns 0: a roof offers no handles. */
    int32_t PointCount() const override;                                                // 35
    /** Returns the instance size plus 16 for each of the four corners. */
    int32_t MemorySize() const override;                                                // 36
    /** Writes the "TFigRoof" line (no ground flags and no transparency). */
    QString SaveToStream(int32_t indent, TPlanWriteState &state) const override;       // 37

    TFigureClass FigureClass() const override { return TFigureClass::Roof; }
    bool SameAs(const TFigure &other) const override;

    /** Sets Angle (degrees) and updates the geometry. */
    void SetAngle(double angle);
    /** Derives RidgePosition, the ends, corners, ridge corners, half-hip flags and hip feet from the
     *  parameters. */
    void UpdateGeometry();

protected:
    int32_t InstanceSize() const override { return int32_t(sizeof(TRoof)); }
};
