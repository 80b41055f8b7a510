#pragma once
/** @file plan_picture.h The plan view's cached picture: the settled part of the plan (everything drawn
 *  before the selected pieces) is kept as an image, so that a mouse move or a dragged selection
 *  repaints only the moving part over it. */
#include <cstdint>
#include <vector>

#include <QImage>
#include <QSize>

class QPainter;

#include "foundation/plan_view.h"

class TFigure;
class TRail;
class TRailway;
struct TPlanPaintState;

/** The settled picture of one view and size, drawn again when the view, the size, the plan, its drawing
 *  flags or the train-running mode and its power changed.
 *  A piece whose route changed since (a turnout thrown, a turntable turned while the trains run) or whose
 *  selection changed is drawn again over it in its own area only. A selected figure lies in the settled
 *  picture in its place among the others (and again on top of the plan): when it moves with the dragged
 *  selection, the areas it left and took are drawn again. */
class TCachedPlanPicture {
public:
    /** Forgets the settled picture: the plan changed beyond the dragged selection. */
    void Invalidate() { Valid = false; }
    /** Returns whether the settled picture is kept for the view and size of the last paint. */
    bool IsValid() const { return Valid; }
    /** Paints the plan into `target` (RGB32; its size is the canvas size): the settled picture, drawn
     *  first when stale, then the moving part over it. @return whether the settled part was drawn anew */
    bool Paint(QImage &target, const TPlanView &view, const TRailway &plan, const TPlanPaintState &state);
    /** Paints the same with `painter` (a widget's, in its paint event) on a device of `size`, without a
     *  picture of its own between: the settled picture is copied onto the device and the moving part drawn
     *  over it there. The painter's state is as it was afterwards. A plan with nothing worth keeping (no
     *  pieces, no figures, no background picture shown) is drawn whole onto the device and no picture is
     *  kept. @return as Paint (always true when nothing is kept) */
    bool PaintOnto(QPainter &painter, QSize size, const TPlanView &view, const TRailway &plan,
                   const TPlanPaintState &state);

private:
    QImage Settled;
    TPlanView Key;
    int32_t KeyFlags = 0;       // the plan's drawing flags the settled picture was drawn with
    bool KeyTrainMode = false;  // and whether the train-running mode was open
    bool KeyPowerOn = false;    // and its power on (track colours may hide then)
    bool Valid = false;
    std::vector<const TRail *> Pieces; // the pieces as the settled picture drew them, in plan order
    std::vector<int32_t> Routes;       // and their routes then
    std::vector<uint8_t> Selected;     // and whether they were selected (left out of the picture) then
    std::vector<const TFigure *> Figures; // the figures as the settled picture drew them, in plan order
    std::vector<uint8_t> FigureSelected;  // and whether they were selected then
    std::vector<TRect> FigureAreas;       // and the screen area of each selected one then (pixels)

    /** Draws the settled picture anew at `size` when it is stale. @return whether it was drawn anew */
    bool Settle(QSize size, const TPlanView &view, const TRailway &plan, const TPlanPaintState &state);
    void KeepRoutes(const TRailway &plan, const TPlanView &view);
    bool RedrawChangedRoutes(const TPlanView &view, const TRailway &plan, const TPlanPaintState &state);
};
