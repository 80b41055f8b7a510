#pragma once
/** @file fig_polygon.h The polygon figure TFigPolygon: a prism standing on a closed outline of any
 *  number of vertices (a building footprint, a platform, a wall run), whose vertices are its handles. */
#include <memory>

#include "figures/figure.h"

/**
 * A prism on the outline of Points, closed implicitly (the last vertex joins the first, none is
 * repeated). A finished polygon has at least three vertices, does not cross itself and has a positive
 * signed area (NormalizeOrientation); while the polygon tool draws it the list may be shorter. Made
 * with the default constructor and filled with AddPoint or SetPoints.
 */
class TFigPolygon : public TFigure {
public:
    TFigPolygon() = default;

    float Elevation = 0; ///< elevation of the bottom, mm
    float Height = 0;    ///< mm

    double GetElevation() const override;                                               // 6
    double GetHeight() const override;                                                  // 7
    void SetElevation(float elevation) override;                                        // 8
    void SetHeight(float height) override;                                              // 11
    /** Returns the middle of the vertices' bounding box. */
    TCoord GetCenter() const override;                                                  // 17
    std::unique_ptr<TFigure> CreateCopy() const override;                               // 21
    /** Draws the filled polygon; without a colour (clNone or negative) the outline, closed unless the
     *  context carries TFigureDrawFlag::InProgress. */
    void Draw(const TDrawContext &dc) const override;                                   // 23
    /** Builds the prism from Elevation to Elevation + Height over the outline taken in the positive
     *  orientation; the stored vertex order is not changed. */
    void Build3D(const TBuild3DContext &context, TSceneObject *parent) const override;   // 25
    void Move(float dx, float dy) override;                                             // 26
    /** Turns the vertices about GetCenter. */
    void Rotate(float angle) override;                                                  // 27
    void RotateAround(const TCoord &centre, float angle) override;                      // 28
    bool CanMirror() const override { return true; }                                    // 29
    /** Mirrors every vertex; the orientation is left reversed until the next normalising. */
    void Mirror(bool flipX, double axis) override;                                      // 30
    void GetScreenRegion(const TPlanView *toScreen, TRegions &regions) const override;  // 32
    /** Gives the outline, and unless GroundInside one band per edge: the edge lengthened by the margin
     *  at both ends and widened by it on both sides. */
    void GetTerrainRegion(TRegions &regions, float margin) const override;              // 33
    QString SaveToStream(int32_t indent, TPlanWriteState &state) const override;       // 37

    // ---- vertices ----
    /** Appends a vertex. */
    void AddPoint(const TCoord &point);
    /** Replaces the vertices by a copy of the list. */
    void SetPoints(const TCoords &points);
    /** Returns a copy of the vertices. */
    TCoords GetPoints() const { return Points; }
    /** Inserts a vertex after vertex `index` (−1: at the front); nothing for an index below −1 or past
     *  the last vertex. */
    void InsertPoint(int32_t index, const TCoord &point);
    /** Drops the last vertex when there is one. */
    void DeleteLastPoint();
    /** Deletes vertex `index` (with removeDuplicates, first the repeated neighbours); never goes below
     *  three vertices, and normalises the orientation when three remain. Nothing for an index outside
     *  the vertices. The active point stays on the vertex it was on (−1 when that one goes). */
    void DeletePoint(int32_t index, bool removeDuplicates);
    /** Deletes vertices equal to the one before them (the first when it equals the last) until none
     *  is left or three vertices remain. */
    void RemoveDuplicatePoints();
    /** Gives a polygon of more than two vertices a positive signed area by reversing the vertices (the
     *  active point follows its vertex). @return whether the order was reversed */
    bool NormalizeOrientation();
    /** Returns whether two edges that are not neighbours cross or touch; with `inProgress` (the polygon
     *  tool is drawing it) the closing edge is left out. Fewer than four vertices never cross. */
    bool IsSelfIntersecting(bool inProgress) const;
    /** Returns the first edge whose band of `tolerance` pixels holds the picture point, −1 when none.
     *  Edge i runs from vertex i to the next; the last edge closes the outline. */
    int32_t EdgeAtScreen(const TPlanView &view, int32_t x, int32_t y, int32_t tolerance) const;
    /** Draws the edge from the second-last to the last vertex with the canvas's pen; nothing with fewer
     *  than two vertices. */
    void DrawLastEdge(const TDrawContext &dc) const;

    bool SameAs(const TFigure &other) const override;

protected:
    int32_t InstanceSize() const override { return int32_t(sizeof(TFigPolygon)); }
};

/** Returns the four corners of the band around the edge from `start` to `end`: the edge lengthened by
 *  `margin` at both ends and widened by it on both sides, plan mm. */
TCoords FigureEdgeBand(const TCoord &start, const TCoord &end, double margin);
