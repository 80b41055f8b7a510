#pragma once
/** @file fig_group.h The group figure TFigGroup: several figures selected, moved, turned, mirrored,
 *  coloured, raised and deleted as one, drawn and built through its members, and written as one block
 *  with its members indented under it. Groups nest. */
#include <memory>
#include <vector>

#include "figures/figure.h"

/**
 * A group owns its members (copies of the figures it was made from) and frees them with itself. It has
 * no points of its own. Color and Transparency are the members' common values, or −1 where they differ.
 */
class TFigGroup : public TFigure {
public:
    /** Makes a group of copies of the figures, in order, each with GroupMark set; the figures stay with
     *  the caller. Color and Transparency are the first member's, or −1 when another member's differs;
     *  without figures the defaults stay. */
    explicit TFigGroup(const std::vector<const TFigure *> &figures);
    /** Makes a group that takes the figures themselves as its members (a reader hands over what it
     *  read), with the same marks and common values as the copying constructor. @pre no entry is empty */
    static std::unique_ptr<TFigGroup> FromMembers(TFigures members);

    TFigures Members; ///< the members in member order; owned

    /** Returns the number of members. */
    int32_t Count() const { return int32_t(Members.size()); }

    /** Returns the lowest member elevation, mm (0 without members). */
    double GetElevation() const override;                                               // 6
    /** Returns the highest member top minus the lowest member elevation, mm (0 without members). */
    double GetHeight() const override;                                                  // 7
    /** Raises or lowers every member by the same amount so that the lowest stands at the elevation. */
    void SetElevation(float elevation) override;                                        // 8
    /** Colours every member, then the group. */
    void SetColor(TColor color) override;                                               // 9
    /** Sets the group's transparency (clamped as for any figure), then every member's to it. */
    void SetTransparency(int32_t transparency) override;                                // 10
    /** Does nothing: a group has no height of its own. */
    void SetHeight(float height) override;                                              // 11
    /** Selects or deselects every member, then the group. */
    void SetSelected(bool value) override;                                              // 12
    /** Keeps the handles off: a group never shows them. */
    void SetShowPoints(bool value) override;                                            // 13
    /** Returns (0, 0) for any index. */
    TCoord GetPoint(int32_t index) const override;                                      // 14
    /** Does nothing. */
    void SetPoint(int32_t index, const TCoord &point) override;                         // 15
    /** Returns the middle of GetBounds. */
    TCoord GetCenter() const override;                                                  // 17
    /** Puts every member on the layer, then the group. */
    void SetLayer(int32_t layer) override;                                              // 20
    std::unique_ptr<TFigure> CreateCopy() const override;                               // 21
    /** Draws the members in order, text labels after all others so that they lie on top. */
    void Draw(const TDrawContext &dc) const override;                                   // 23
    /** Does nothing. */
    void DrawHandles(const TDrawContext &dc, int32_t size) const override;              // 24
    void Build3D(const TBuild3DContext &context, TSceneObject *parent) const override;   // 25
    void Move(float dx, float dy) override;                                             // 26
    /** Turns every member about the group's centre. */
    void Rotate(float angle) override;                                                  // 27
    /** Moves the members so that the group's centre goes round the point, then turns them about the
     *  new centre. */
    void RotateAround(const TCoord &centre, float angle) override;                      // 28
    /** Returns whether every member can be mirrored (true without members). */
    bool CanMirror() const override;                                                    // 29
    /** Mirrors every member, when all of them can be. */
    void Mirror(bool flipX, double axis) override;                                      // 30
    /** Gives the union of the members' boxes (all 0 without members). */
    void GetBounds(double &minX, double &minY, double &maxX, double &maxY) const override; // 31
    /** Gives the members' polygons one after the other. */
    void GetScreenRegion(const TPlanView *toScreen, TRegions &regions) const override;  // 32
    /** Gives the terrain regions of the members standing at the group's elevation, roofs left out;
     *  each member grows its region by its own GroundInside. */
    void GetTerrainRegion(TRegions &regions, float margin) const override;              // 33
    /** Returns 0. */
    int32_t PointCount() const override;                                                // 35
    /** Returns the group's own size plus its members'. */
    int32_t MemorySize() const override;                                                // 36
    /** Writes the group line (member count and the three ground flags), then every member two blanks
     *  deeper. */
    QString SaveToStream(int32_t indent, TPlanWriteState &state) const override;       // 37

    bool IsGroup() const override { return true; }
    int32_t ChildCount() const override { return Count(); }
    /** Returns member `index`. @throws EKavroError "Range check error" for an index outside the members */
    const TFigure &GetChild(int32_t index) const override;
    int32_t LeafCount() const override;
    bool SameAs(const TFigure &other) const override;

protected:
    int32_t InstanceSize() const override { return int32_t(sizeof(TFigGroup)); }

private:
    TFigGroup() = default;
    void TakeCommonValues();
};
