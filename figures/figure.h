#pragma once
/** @file figure.h TFigure: the base of every scenery figure (boxes, cylinders, ramps, polygons, groups,
 *  accessory figures, roofs, text labels) with the behaviour all kinds share: selection, layer, colour,
 *  transparency, ground flags, handles, bounds and copying. The plan document, the plan view, the
 *  editor, the 3D builder and the plan file reach a figure only through the operations declared here. */
#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "foundation/figure_interface.h"
#include "foundation/plan_view.h"
#include "platform/types.h"

class TCanvas;
class TSceneObject;
struct TBuild3DContext;
struct TPlanWriteState;

/** Drawing-flag bits the figures read from the draw context. */
namespace TFigureDrawFlag {
/** The figure is being drawn with the polygon tool: an uncoloured polygon leaves its closing edge
 *  out. The painter sets it for the polygon in progress only. */
constexpr int32_t InProgress = 0x100000;
} // namespace TFigureDrawFlag

/** The flags the accessory figure hands its holder piece: no rails, bed, joints, label, outline or
 *  start tick, so that only the accessory objects are drawn. */
constexpr int32_t AccessoryHolderDrawFlags = 207;

/**
 * Base of every scenery figure. The plan document owns its top-level figures, a group its members, an
 * undo snapshot its copies. The virtual operations follow the order of the class's virtual table; the
 * five reserved slots are kept in their places and are never called. Queries and drawing are const;
 * a 3D build changes nothing either.
 */
class TFigure : public TFigureInterface {
public:
    /** Makes a figure with the defaults of ResetDefaults on layer 0. */
    TFigure();
    TFigure(const TFigure &) = delete;
    TFigure &operator=(const TFigure &) = delete;
    ~TFigure() override = default;

    // ---- fields, in the system's order (Selected comes from TFigureInterface) ----
    TCoords Points;                 ///< outline and handle points, plan mm; empty for groups and accessories
    TColor Color = clNone;          ///< clNone: no colour (outline in 2D, white wire frame in 3D); −1 on a
                                    ///< group whose members differ
    int8_t Transparency = 0;        ///< 3D transparency, percent 0–100; −1 on a group whose members differ
    int32_t Layer = 0;              ///< layer index, 0 = first layer
    int32_t ActivePoint = -1;       ///< handle being edited; −1 none
    bool ShowPoints = false;        ///< the handles are drawn
    bool GroupMark = false;         ///< set on the copies grouping and ungrouping make, to find them again
    bool Grounded = false;          ///< the terrain is attached to the figure's bottom
    bool GroundInside = false;      ///< the terrain region is the outline itself, not the outline grown
    bool GroundShapeTerrain = false;///< landscape-shaping flag; carried through files and copies only

    // ---- the ordered virtual operations ----
    /** Returns the name of an accessory figure's first accessory. @pre the figure is an accessory figure */
    virtual QString GetName() const;                                                   // 0
    /** Returns the kind text of an accessory figure's first accessory. @pre an accessory figure */
    virtual QString GetDescription() const;                                            // 2
    /** Returns the height of the figure's bottom above the baseboard, mm (single precision). */
    double GetElevation() const override = 0;                                          // 6
    /** Returns the figure's height, mm (single precision); an accessory figure answers 999. */
    double GetHeight() const override = 0;                                             // 7
    /** Sets the elevation of the figure's bottom, mm. */
    virtual void SetElevation(float elevation) = 0;                                    // 8
    /** Sets Color. */
    virtual void SetColor(TColor color);                                               // 9
    /** Sets Transparency: values above 100 become 100, negative values 0. */
    virtual void SetTransparency(int32_t transparency);                                // 10
    /** Sets the figure's height, mm. */
    virtual void SetHeight(float height) = 0;                                          // 11
    /** Selects or deselects; deselecting also ends point editing and hides the handles. */
    void SetSelected(bool value) override;                                             // 12
    /** Shows or hides the handles. */
    virtual void SetShowPoints(bool value);                                            // 13
    /** Returns handle point `index`, plan mm. @throws EKavroError for an index outside Points */
    virtual TCoord GetPoint(int32_t index) const;                                      // 14
    /** Moves handle point `index`; each kind keeps its shape consistent.
     *  @throws EKavroError for an index outside Points */
    virtual void SetPoint(int32_t index, const TCoord &point);                         // 15
    /** Returns the outline length, mm. @pre a box kind or a roof */
    virtual float GetPerimeter() const;                                                // 16
    /** Returns the figure's centre, plan mm. */
    virtual TCoord GetCenter() const = 0;                                              // 17
    /** Sets GroundInside. */
    virtual void SetGroundInside(bool value);                                          // 18
    /** Sets Grounded. */
    virtual void SetGrounded(bool value);                                              // 19
    /** Sets Layer (a group's members too). */
    virtual void SetLayer(int32_t layer);                                              // 20
    /** Returns a deep copy of the same kind; the caller owns it. (It hides TFigureInterface's
     *  CreateCopy, which hands out the same copy.) */
    virtual std::unique_ptr<TFigure> CreateCopy() const = 0;                           // 21
    /** Puts the base fields to their defaults: no points, clNone, transparency 0, not selected, no
     *  active point, handles off, no marks or ground flags. Layer is kept. */
    virtual void ResetDefaults();                                                      // 22
    /** Draws the figure through the context's view with the canvas's pen. A clear brush set by the
     *  caller (selected figures) is left clear, so the figure is drawn unfilled. */
    virtual void Draw(const TDrawContext &dc) const = 0;                               // 23
    /** Draws a square on every point of Points: white, the active one in the pen colour inside a
     *  white frame. @param size half size in pixels at 96 pixels per inch */
    virtual void DrawHandles(const TDrawContext &dc, int32_t size) const;              // 24
    /** Builds the figure's 3D objects as children of the parent. */
    virtual void Build3D(const TBuild3DContext &context, TSceneObject *parent) const = 0; // 25
    /** Moves the figure by (dx, dy) mm. */
    virtual void Move(float dx, float dy) = 0;                                         // 26
    /** Turns the figure about its own centre by `angle` degrees. */
    virtual void Rotate(float angle) = 0;                                              // 27
    /** Turns the figure about a centre by `angle` degrees. */
    virtual void RotateAround(const TCoord &centre, float angle) = 0;                  // 28
    /** Returns whether the figure can be mirrored. */
    virtual bool CanMirror() const = 0;                                                // 29
    /** Mirrors about the vertical line X = axis (flipX) or the horizontal line Y = axis. */
    virtual void Mirror(bool flipX, double axis) = 0;                                  // 30
    /** Gives the bounding box in plan mm; the base takes the extremes of Points (all 0 for none). */
    virtual void GetBounds(double &minX, double &minY, double &maxX, double &maxY) const; // 31
    /** Gives the outline as integer polygons: in the pixels of the view `toScreen` points to, or with
     *  none in plan mm taken to the nearest whole number. */
    virtual void GetScreenRegion(const TPlanView *toScreen, TRegions &regions) const = 0; // 32
    /** Gives the integer plan-mm polygons the terrain height grid takes for a grounded figure.
     *  @param margin mm the outline grows by (unless GroundInside) */
    virtual void GetTerrainRegion(TRegions &regions, float margin) const = 0;          // 33
    /** Returns the number of handle points. */
    virtual int32_t PointCount() const;                                                // 35
    /** Returns the approximate memory of the figure and what it owns, bytes. */
    virtual int32_t MemorySize() const;                                                // 36
    /** Returns the figure's record lines in plan text: at least one line, each beginning with `indent`
     *  blanks and ended by CR LF (a group's members follow its line two blanks deeper). The textures its
     *  accessory lines name go into the write's state. The plan writers write the layer line after it. */
    virtual QString SaveToStream(int32_t indent, TPlanWriteState &state) const = 0;   // 37

    /** Returns whether the figure's bounding box and the rectangle (plan mm, edges included) share a
     *  point; touching counts. */
    bool IntersectsRect(const TRect &rect) const;

    // ---- groups ----
    /** Returns whether the figure is a group of figures. */
    virtual bool IsGroup() const { return false; }
    /** Returns the number of direct children of a group; 0 for other figures. */
    virtual int32_t ChildCount() const { return 0; }
    /** Returns child `index` of a group. @pre IsGroup() and 0 ≤ index < ChildCount */
    virtual const TFigure &GetChild(int32_t index) const;
    /** Returns the number of non-group figures in the figure's tree (1 for a plain figure). */
    virtual int32_t LeafCount() const { return 1; }

    /** Returns Other; text labels, accessory figures and roofs answer their own class. */
    TFigureClass FigureClass() const override { return TFigureClass::Other; }

    /** Returns whether `other` is a figure of the same kind that an undo snapshot cannot tell from this
     *  one: equal in everything a copy keeps (each kind compares its own fields and calls SameFigure).
     *  Point editing (ShowPoints, ActivePoint) and GroupMark are not compared: copies do not keep them. */
    virtual bool SameAs(const TFigure &other) const = 0;

protected:
    /** Returns whether `other` is of the same class and has the same layer, selection, colour,
     *  transparency and ground flags. */
    bool SameFigure(const TFigure &other) const;

    // Reserved slots of the virtual table: declared, implemented by no kind, never called.
    virtual void Reserved1() const;                                                    // 1
    virtual void Reserved3() const;                                                    // 3
    virtual void Reserved4() const;                                                    // 4
    virtual void Reserved5() const;                                                    // 5
    virtual void Reserved34() const;                                                   // 34

    /** The common part of every CreateCopy: selection (handles off, no active point), colour,
     *  transparency, layer and the three ground flags go to the target. */
    void CopyCommonInto(TFigure &target) const;
    /** Returns the size of the instance, bytes (MemorySize counts it). */
    virtual int32_t InstanceSize() const { return int32_t(sizeof(TFigure)); }
    /** Hands TFigureInterface::CreateCopy the copy CreateCopy makes. */
    std::unique_ptr<TFigureInterface> NewCopy() const final { return CreateCopy(); }
};

using TFigures = std::vector<std::unique_ptr<TFigure>>;

/** Returns the whole plan mm nearest to a coordinate (halves to even), as outlines are given. */
int32_t FigureWholeMm(double value);

/** Applies the figures' brush rule before a shape is drawn: without a colour the brush is set clear;
 *  otherwise it takes the colour, unless the caller has set it clear (selected figures are drawn
 *  unfilled). The caller keeps and restores the brush. */
void ApplyFigureBrush(TCanvas &canvas, TColor color);
/** The brush colour and style as they were when made; restored by Restore (or when it goes). */
class TKeptBrush {
public:
    explicit TKeptBrush(TCanvas &canvas);
    ~TKeptBrush() { Restore(); }
    TKeptBrush(const TKeptBrush &) = delete;
    TKeptBrush &operator=(const TKeptBrush &) = delete;
    /** Puts the brush colour and style back. */
    void Restore();

private:
    TCanvas &Canvas;
    TColor Color;
    uint8_t Style;
};
