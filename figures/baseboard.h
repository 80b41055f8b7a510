#pragma once
/** @file baseboard.h TBaseboard: the baseboard outline of a plan, a closed polygon of whole plan
 *  millimetres, with its selection state, its editing geometry, its drawing and its plan-file line. */
#include <cstdint>

#include <QByteArrayView>
#include <QString>

#include "platform/types.h"

struct TDrawContext;
struct TPlanView;

/**
 * The baseboard outline; one per plan document, created with it and never replaced. The corners run in
 * outline order and the outline closes implicitly (no corner repeats the first at the end). A finished
 * outline has at least three corners, does not cross itself and is normalized: on the screen (Y down)
 * it runs clockwise with its inside to the right of every edge. The class keeps none of this itself:
 * the editing commands do.
 */
class TBaseboard {
public:
    uint8_t Selected = 0;        ///< the outline is selected (drawn red, handles possible)
    int32_t SelectedPoint = -1;  ///< selected corner; −1 none
    uint8_t ShowPoints = 0;      ///< corner handles drawn while selected; only Clear resets it

    /** Removes every corner; not selected, no selected corner, handles off. */
    void Clear();
    /** Appends a corner; nothing is checked. */
    void AddPoint(const TPoint &point);
    /** Replaces the corners by a copy of the list, then removes repeated neighbours. */
    void SetPoints(const TPoints &points);
    /** Returns a copy of the corners. */
    TPoints GetPoints() const { return Points; }
    /** Gives a copy of the corners (the terrain builder's entry). */
    void CopyPointsTo(TPoints &points) const { points = Points; }
    /** Returns corner `index`. @throws EKavroError for an index outside the outline */
    TPoint GetPoint(int32_t index) const;
    /** Returns the number of corners. */
    int32_t PointCount() const { return int32_t(Points.size()); }
    /** Drops the last corner when there is one. */
    void DeleteLastPoint();
    /** Deletes a corner unless only three are left; an index outside the outline does nothing. With
     *  removeDuplicates repeated neighbours go first. Three corners left are normalized. */
    void DeletePoint(int32_t index, bool removeDuplicates);
    /** Inserts a corner after `index` (−1: before corner 0; the last index: at the end); any other index
     *  does nothing. */
    void InsertPoint(int32_t index, const TPoint &point);
    /** Sets the selected corner; an index outside the outline gives −1. */
    void SelectPoint(int32_t index);
    /** Moves every corner by whole plan mm. */
    void Offset(int32_t dx, int32_t dy);
    /** Mirrors every corner about X = round(axis) (aboutX) or Y = round(axis); the order stays. */
    void Mirror(bool aboutX, double axis);
    /** Turns every corner about the centre by `angle` degrees (clockwise on the screen), each rounded. */
    void RotateAround(const TCoord &centre, float angle);
    /** Gives the bounding box of the corners, plan mm; all four 0 for an empty outline. */
    void GetBounds(float &minX, float &maxX, float &minY, float &maxY) const;
    /** Returns whether two edges cross (fewer than four corners: never). While the outline is still
     *  being drawn (`drawing`), the closing edge is not tested. */
    bool IsSelfIntersecting(bool drawing = false) const;
    /** Turns the outline round when needed so that its inside lies right of every edge on the screen;
     *  the selected corner stays the same corner. */
    void NormalizeOrientation();
    /** Removes a corner equal to its successor (the last's successor is corner 0) until none is left or
     *  only three corners remain; an outline of three corners is left as it is. */
    void RemoveDuplicatePoints();
    /** Returns the first corner whose picture position lies within `tolerance` pixels in X and Y of the
     *  picture point; −1 none. */
    int32_t PointAtScreen(const TPlanView &view, int32_t x, int32_t y, int32_t tolerance) const;
    /** Returns the first edge (edge i runs from corner i to its successor) whose band `tolerance` pixels
     *  wide each side, extended as much at both ends, holds the picture point; −1 none. */
    int32_t EdgeAtScreen(const TPlanView &view, int32_t x, int32_t y, int32_t tolerance) const;
    /** Draws the outline: mode 0 closed, 1 open, 2 the last edge only; red when selected, else `colour`
     *  (clNone: the canvas pen's); a selected closed outline with ShowPoints gets its handles. The
     *  canvas pen is given back. */
    void Draw(const TDrawContext &dc, int32_t mode, TColor colour, int32_t width) const;
    /** Draws a filled square at every corner (the selected one framed and in the pen colour), sized by
     *  the view's pixels per inch. */
    void DrawHandles(const TDrawContext &dc, int32_t size) const;
    /** Writes the length of every edge beside its middle, outside a normalized outline; forPaper widens
     *  the gaps by the printer's scale. */
    void DrawDimensions(const TDrawContext &dc, bool forPaper) const;
    /** Returns the plan-file line without its line end: "BB|" and "[x;y]" per corner. */
    QString ToText() const;

private:
    TPoints Points;
};

/** Parses the corner list of a "BB|" line: "[x;y]" items with whole numbers, nothing between them. Any
 *  malformed item makes the whole list empty (an empty outline, not an error). */
TPoints BaseboardPointsFromText(const QString &field);
/** BaseboardPointsFromText of the field's UTF-8 bytes, as the plan reader has it. */
TPoints BaseboardPointsFromText(QByteArrayView field);

/** Returns the plan-file line of an outline's corners without its line end: "BB|" and "[x;y]" per
 *  corner, nothing between the items. */
QString BaseboardText(const TPoints &points);
