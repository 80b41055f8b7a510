#pragma once
/** @file fig_rect.h The box figure TFigRect and its two kinds that share its geometry: the lying
 *  cylinder TFigHCylinder and the ramp TFigRamp. A box is a centre, a length along its angle, a width
 *  across it and a height above its elevation; its four corners are its handles. */
#include <memory>

#include "figures/figure.h"

/**
 * A box standing on its elevation Z. Points always holds Corner0 to Corner3; every operation that
 * changes the centre, Length, Width or Angle ends with UpdateCorners.
 */
class TFigRect : public TFigure {
public:
    /** Makes a box: defaults, then the given values, then the corners.
     *  @param x,y centre, plan mm; @param z elevation of the bottom, mm; @param angle degrees of the
     *  length axis; @param length,width,height mm */
    TFigRect(double x, double y, double z, TColor color, double angle, double length, double width, double height);

    double X = 0;       ///< centre, plan mm
    double Y = 0;       ///< centre, plan mm
    double Z = 0;       ///< elevation of the bottom, mm
    double Length = 0;  ///< extent along Angle, mm
    double Width = 0;   ///< extent across Angle, mm
    double Height = 0;  ///< height above Z, mm
    double Angle = 0;   ///< direction of the length axis, degrees; never reduced (turning adds to it)
    TCoord End1;        ///< centre of the back end: Length / 2 towards Angle − 180°
    TCoord End2;        ///< centre of the front end: Length / 2 towards Angle
    TCoord Corner0;     ///< End1 moved Width / 2 towards Angle − 90°
    TCoord Corner1;     ///< End1 moved Width / 2 towards Angle + 90°
    TCoord Corner2;     ///< End2 moved Width / 2 towards Angle + 90°
    TCoord Corner3;     ///< End2 moved Width / 2 towards Angle − 90°

    double GetElevation() const override;                                               // 6
    double GetHeight() const override;                                                  // 7
    void SetElevation(float elevation) override;                                        // 8
    void SetHeight(float height) override;                                              // 11
    /** Drags corner `index` to the point; the opposite corner stays (a box narrower or shorter than
     *  0.25 mm is refused). @throws EKavroError for an index outside 0–3 */
    void SetPoint(int32_t index, const TCoord &point) override;                         // 15
    /** Returns 2 × (Length + Width), mm. */
    float GetPerimeter() const override;                                                // 16
    TCoord GetCenter() const override;                                                  // 17
    std::unique_ptr<TFigure> CreateCopy() const override;                               // 21
    void Draw(const TDrawContext &dc) const override;                                   // 23
    void Build3D(const TBuild3DContext &context, TSceneObject *parent) const override;   // 25
    void Move(float dx, float dy) override;                                             // 26
    void Rotate(float angle) override;                                                  // 27
    void RotateAround(const TCoord &centre, float angle) override;                      // 28
    bool CanMirror() const override { return true; }                                    // 29
    void Mirror(bool flipX, double axis) override;                                      // 30
    void GetScreenRegion(const TPlanView *toScreen, TRegions &regions) const override;  // 32
    void GetTerrainRegion(TRegions &regions, float margin) const override;              // 33
    QString SaveToStream(int32_t indent, TPlanWriteState &state) const override;       // 37

    // ---- added by the box ----
    /** Returns Width, mm. */
    virtual float GetWidth() const;
    /** Returns Length, mm. */
    virtual float GetLength() const;
    /** Sets Width and updates the corners. */
    virtual void SetWidth(float width);
    /** Sets Length and updates the corners. */
    virtual void SetLength(float length);

    /** Recomputes End1, End2, the corners and Points from the centre, Length, Width and Angle. */
    void UpdateCorners();
    /** Sets Angle (degrees) and updates the corners. */
    void SetAngle(double angle);
    /** Sets the centre and updates the corners. */
    void SetCenter(const TCoord &centre);

    bool SameAs(const TFigure &other) const override;

protected:
    /** Returns the first field of the figure's line. */
    virtual QString LineToken() const;
    /** Makes a figure of the same kind with these values (CreateCopy's first step). */
    virtual std::unique_ptr<TFigRect> NewOfKind() const;
    /** Draws the polygon through the corners with the brush rule of the figures. */
    void DrawBox(const TDrawContext &dc) const;
    int32_t InstanceSize() const override { return int32_t(sizeof(TFigRect)); }
};

/** A cylinder lying on its elevation with its axis from End1 to End2; Width is its diameter and Height
 *  always equals Width. */
class TFigHCylinder : public TFigRect {
public:
    /** Makes the cylinder as TFigRect does, then Height := Width (the height given is not used). */
    TFigHCylinder(double x, double y, double z, TColor color, double angle, double length, double width,
                  double height);

    /** Sets Width and Height to the value (the diameter). */
    void SetHeight(float height) override;                                              // 11
    /** Drags a corner as the box does, then Height := Width. */
    void SetPoint(int32_t index, const TCoord &point) override;                         // 15
    void Draw(const TDrawContext &dc) const override;                                   // 23
    void Build3D(const TBuild3DContext &context, TSceneObject *parent) const override;   // 25
    /** Sets Width and Height (the diameter) and updates the corners. */
    void SetWidth(float width) override;

protected:
    QString LineToken() const override;
    std::unique_ptr<TFigRect> NewOfKind() const override;
    int32_t InstanceSize() const override { return int32_t(sizeof(TFigHCylinder)); }
};

/** A wedge on the box's rectangle: full Height along the edge Corner0–Corner3, falling evenly across
 *  the width to nothing at the edge Corner1–Corner2. A negative Height hangs below the elevation. */
class TFigRamp : public TFigRect {
public:
    /** Makes the ramp with the box's values. */
    TFigRamp(double x, double y, double z, TColor color, double angle, double length, double width, double height);

    void Draw(const TDrawContext &dc) const override;                                   // 23
    void Build3D(const TBuild3DContext &context, TSceneObject *parent) const override;   // 25

protected:
    QString LineToken() const override;
    std::unique_ptr<TFigRect> NewOfKind() const override;
    int32_t InstanceSize() const override { return int32_t(sizeof(TFigRamp)); }
};
