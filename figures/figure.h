#pragma once
/** @file figure.h TFigure: the scenery figure as the plan document sees it: selection, layer, group
 *  marks, bounds, outline regions, points, turning, copying and its lines in plan text. The figure
 *  kinds implement it. */
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "foundation/figure_interface.h"
#include "foundation/plan_view.h"
#include "platform/types.h"

struct TPlanWriteState;

/**
 * Base of every scenery figure. The plan document owns its figures; an undo snapshot holds copies.
 * Only the operations the plan document and its writers call are declared here, in the order of the
 * class's virtual table; the figure kinds add drawing and 3D building. The selection flag, elevation, height
 * and class come from TFigureInterface, through which the figure-order routines see the figure.
 */
class TFigure : public TFigureInterface {
public:
    TFigure() = default;
    TFigure(const TFigure &) = delete;
    TFigure &operator=(const TFigure &) = delete;
    virtual ~TFigure() = default;

    int32_t Layer = 0;          ///< layer index
    int32_t ActivePoint = -1;   ///< point edited in the single selected figure; −1 none
    bool ShowPoints = false;    ///< point handles drawn
    uint8_t GroupMark = 0;      ///< scratch mark of grouping and ungrouping
    bool Grounded = false;      ///< the terrain is attached to the figure's bottom
    bool GroundInside = false;  ///< the terrain is shaped from the inner side of the outline

    /** Returns the height of the figure's base above the baseboard, mm. */
    double GetElevation() const override = 0;
    /** Returns the figure's own height, mm; an accessory figure answers 999. */
    double GetHeight() const override = 0;
    /** Selects or deselects; deselecting also ends point editing and hides the handles. */
    void SetSelected(bool value) override;
    /** Shows or hides the point handles. */
    virtual void SetShowPoints(bool value);
    /** Returns outline point `index` in plan mm. @pre 0 ≤ index < PointCount */
    virtual TCoord GetPoint(int32_t index) const = 0;
    /** Stores GroundInside. */
    virtual void SetGroundInside(bool value);
    /** Stores Grounded. */
    virtual void SetGrounded(bool value);
    /** Stores Layer. */
    virtual void SetLayer(int32_t layer);
    /** Returns a deep copy of the same kind; the caller owns it. (It hides TFigureInterface's
     *  CreateCopy, which hands out the same copy.) */
    virtual std::unique_ptr<TFigure> CreateCopy() const = 0;
    /** Turns the figure about a centre by `angle` degrees. */
    virtual void RotateAround(const TCoord &centre, double angle) = 0;
    /** Gives the bounding box in plan mm. */
    virtual void GetBounds(double &minX, double &minY, double &maxX, double &maxY) const = 0;
    /** Gives the outline polygons in the pixels of the view `toScreen` points to, or with none in whole
     *  plan mm. */
    virtual void GetScreenRegion(const TPlanView *toScreen, TRegions &regions) const = 0;
    /** Returns the number of outline points. */
    virtual int32_t PointCount() const = 0;
    /** Returns the figure's record lines in plan text: at least one line, each beginning with `indent`
     *  blanks and ended by CR LF (a group's members follow its line two blanks deeper). The textures its
     *  accessory lines name go into the write's state. The plan writers write the layer line after it. */
    virtual QString SaveToStream(int32_t indent, TPlanWriteState &state) const = 0;

    // ---- groups ----
    /** Returns whether the figure is a group of figures. */
    virtual bool IsGroup() const { return false; }
    /** Returns the number of direct children of a group; 0 for other figures. */
    virtual int32_t ChildCount() const { return 0; }
    /** Returns child `index` of a group. @pre IsGroup() and 0 ≤ index < ChildCount */
    virtual const TFigure &GetChild(int32_t index) const;
    /** Returns the number of non-group figures in the figure's tree (1 for a plain figure). */
    virtual int32_t LeafCount() const { return 1; }

    /** Returns Other; text labels and accessory figures answer their own class. */
    TFigureClass FigureClass() const override { return TFigureClass::Other; }

    /** Returns whether `other` is a figure of the same kind that an undo snapshot cannot tell from this
     *  one: equal in everything a copy keeps (each kind compares its own fields and calls SameFigure).
     *  Point editing (ShowPoints, ActivePoint) and GroupMark are not compared: copies do not keep them. */
    virtual bool SameAs(const TFigure &other) const = 0;

protected:
    /** Returns whether `other` is of the same class and has the same layer, selection and ground flags. */
    bool SameFigure(const TFigure &other) const;
    /** Hands TFigureInterface::CreateCopy the copy CreateCopy makes. */
    std::unique_ptr<TFigureInterface> NewCopy() const final { return CreateCopy(); }
};

using TFigures = std::vector<std::unique_ptr<TFigure>>;

/** Makes a group holding copies of the figures (the caller keeps the originals). Set by the figure
 *  kinds at start-up (tests set their own); while unset, grouping does nothing. */
using TFigureGroupMaker = std::function<std::unique_ptr<TFigure>(const std::vector<const TFigure *> &)>;
extern TFigureGroupMaker MakeFigureGroup;
