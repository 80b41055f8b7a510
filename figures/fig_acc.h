#pragma once
/** @file fig_acc.h The accessory figure TFigAcc: a library accessory (a house, a tree, a road vehicle)
 *  standing free on the plan. Its objects are the accessory group of a hidden holder piece that never
 *  enters the plan's piece list; placing, drawing, outlines and 3D building are the holder's. */
#include <memory>

#include "figures/figure.h"
#include "track/rail_accessory.h"
#include "track/straight_rail.h"

/**
 * An accessory figure. The holder is a straight piece of length 0 at the plan origin, placed leaving
 * at −90°, so that its accessories' side and back offsets are plan X and Y; its accessory group 0
 * holds the objects and its joint heights are the figure's elevation. Points stays empty.
 */
class TFigAcc : public TFigure {
public:
    /** Makes the figure: a new holder gets a group of copies of the records, placed so that the first
     *  record's first point lies at plan (x, y); the first record's side flag is then cleared.
     *  @param assumePositiveSide the placement's crossing rule: false for a drop on the plan, readers
     *  and copies; true for a placement at the view centre
     *  @pre records is not empty */
    TFigAcc(const TRailAccessories &records, double x, double y, bool assumePositiveSide);

    std::unique_ptr<TStraightRail> Holder; ///< the hidden holder piece; owned
    float ExtraHeight = 0;                 ///< extra 3D base height from fitting to the terrain, mm;
                                           ///< neither written nor copied

    /** Returns the first accessory's name. */
    QString GetName() const override;                                                   // 0
    /** Returns the first accessory's kind text. */
    QString GetDescription() const override;                                            // 2
    /** Returns the height of the holder's joint 0, mm (single precision). */
    double GetElevation() const override;                                               // 6
    /** Returns 999: an accessory figure always counts as a tall figure. */
    double GetHeight() const override;                                                  // 7
    /** Sets every joint height of the holder. */
    void SetElevation(float elevation) override;                                        // 8
    /** Does nothing. */
    void SetHeight(float height) override;                                              // 11
    /** Returns (0, 0) for any index. */
    TCoord GetPoint(int32_t index) const override;                                      // 14
    /** Does nothing. */
    void SetPoint(int32_t index, const TCoord &point) override;                         // 15
    /** Returns the middle of GetBounds. */
    TCoord GetCenter() const override;                                                  // 17
    std::unique_ptr<TFigure> CreateCopy() const override;                               // 21
    /** Draws the holder's accessory objects only. */
    void Draw(const TDrawContext &dc) const override;                                   // 23
    /** Does nothing. */
    void DrawHandles(const TDrawContext &dc, int32_t size) const override;              // 24
    /** Builds the holder's accessory objects at the elevation plus the first accessory's additional
     *  height plus ExtraHeight. */
    void Build3D(const TBuild3DContext &context, TSceneObject *parent) const override;   // 25
    void Move(float dx, float dy) override;                                             // 26
    /** Turns the objects about GetCenter. */
    void Rotate(float angle) override;                                                  // 27
    /** Moves the placement point round the centre and adds the angle to the first accessory's turn. */
    void RotateAround(const TCoord &centre, float angle) override;                      // 28
    bool CanMirror() const override { return true; }                                    // 29
    /** Moves the objects to their mirror position and turns them so that the turn angle T becomes
     *  360 − T (flipX) or 180 − T; the objects are turned, not reflected. */
    void Mirror(bool flipX, double axis) override;                                      // 30
    /** Gives the box around the outlines of the holder's accessory group 0, plan mm. */
    void GetBounds(double &minX, double &minY, double &maxX, double &maxY) const override; // 31
    /** Gives the outlines of the holder's accessory group 0 as integer polygons. */
    void GetScreenRegion(const TPlanView *toScreen, TRegions &regions) const override;  // 32
    /** Gives nothing: accessory figures never shape the terrain. */
    void GetTerrainRegion(TRegions &regions, float margin) const override;              // 33
    /** Returns 0. */
    int32_t PointCount() const override;                                                // 35
    /** Returns the figure's own size plus the holder's. */
    int32_t MemorySize() const override;                                                // 36
    /** Writes the "TFigAcc" line (accessory count, elevation, grounded flag), the holder's accessory
     *  lines two blanks deeper and "&AccDefsEnd"; for a figure that stands for a library part only the
     *  reference between braces and "&AccDefsEnd", without indent. */
    QString SaveToStream(int32_t indent, TPlanWriteState &state) const override;       // 37

    TFigureClass FigureClass() const override { return TFigureClass::Accessory; }
    bool SameAs(const TFigure &other) const override;

    /** Returns the records of the holder's accessory group 0. */
    const TRailAccessories &Records() const;
    /** Returns the plan point the first record's first point lies on: where the group is placed. */
    TCoord PlacementPoint() const;

protected:
    int32_t InstanceSize() const override { return int32_t(sizeof(TFigAcc)); }

private:
    void PlaceAt(double x, double y);
};

/** Returns the plan point where the first point of a piece's accessory group lies: the record's side
 *  and back offsets from the piece's start joint, along its placement direction turned by the record's
 *  direction offset (the joint itself when the record has no point).
 *  @throws EKavroError for a group index outside the groups */
TCoord AccessoryPlacementPoint(const TRail &piece, int32_t group);
