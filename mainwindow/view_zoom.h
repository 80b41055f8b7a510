#pragma once
/** @file view_zoom.h Zooming and scrolling the screen's view: the zoom limits and steps, zoom about a
 *  pixel (the view's centre for the zoom commands, the mouse for the wheel), zoom to fit the plan and
 *  its baseboard, and the scroll bars' ranges, which follow the plan's extent. Everything here changes
 *  only the view value it is given. */
#include <cstdint>

#include "foundation/plan_view.h"

class TRailway;

/** The largest zoom, pixels per mm. */
constexpr double MaxZoom = 20.0;
/** The smallest zoom while the current library is of an ordinary scale, pixels per mm. */
constexpr double MinZoomStandard = 0.02;
/** The smallest zoom while the current library is of a large scale (ratio below LargeScaleRatioLimit),
 *  whose plans are large in millimetres. */
constexpr double MinZoomLargeScale = 0.0075;
/** Libraries whose scale ratio (the n of 1:n) lies below this are large scales. */
constexpr double LargeScaleRatioLimit = 20.5;
/** The factor of one zoom-in or zoom-out command. */
constexpr double ZoomStepFactor = 1.1;
/** The factor of one mouse-wheel step. */
constexpr double WheelZoomFactor = 1.21;

/** Returns the smallest zoom while a library of the given scale ratio is the current one. */
double MinZoomForLibraryScale(double scaleRatio);

/** Lowers a zoom above MaxZoom to MaxZoom, then raises one below minZoom to minZoom. */
void ClampZoom(double &zoom, double minZoom);

/**
 * Multiplies the view's zoom by factor, held within the limits, and moves the offsets so that the plan
 * point under the picture pixel (x, y) stays under it (within the offsets' whole millimetres).
 * @return false, with nothing changed, when the zoom already stands at the limit it moves towards
 */
bool ZoomAboutPixel(TPlanView &view, int32_t x, int32_t y, double factor, double minZoom);

/** What zoom to fit needs of the window besides the plan. */
struct TZoomToFitInput {
    int32_t Width = 0;            ///< the plan view's width, pixels
    int32_t Height = 0;           ///< the plan view's height, pixels
    double MinZoom = MinZoomStandard;
    bool ShowArea = false;        ///< the dimensions display is on: room for the baseboard's labels
    int32_t ZeroTextHeight = 0;   ///< height of "0" in the plan view's font, pixels
    int32_t NinesTextWidth = 0;   ///< width of "000000000" in the plan view's font, pixels
    bool BackgroundLoaded = false;///< a background picture is loaded
};

/**
 * Fits the plan's pieces, figures and baseboard (with a margin of one and a half track widths) into the
 * view and centres them along the axis with room to spare. An empty plan without a baseboard keeps the
 * zoom; the view is then centred on the shown start point unless a background picture is loaded.
 */
void ZoomToFit(TPlanView &view, const TRailway &plan, const TZoomToFitInput &input);

/** One scroll bar's range in whole plan mm: the bar's value is the plan coordinate at the view's left
 *  (or top) edge, so the offset is its negative. */
struct TScrollRange {
    int32_t Minimum = 0;
    int32_t Maximum = 0;
    int32_t PageStep = 1; ///< the plan length the view shows, mm
    int32_t Value = 0;
    bool operator==(const TScrollRange &) const = default;
};

/** The plan's extent the scroll ranges reach to: pieces, figures and baseboard with the fit margin, plan
 *  mm. Measuring it walks every piece, so the window keeps it from one view change to the next and
 *  measures it again only after the plan changed. */
struct TPlanScrollExtent {
    bool Any = false; ///< the plan has pieces, figures or a baseboard
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
    bool operator==(const TPlanScrollExtent &) const = default;
};

/** Returns the plan's extent as the scroll ranges read it. */
TPlanScrollExtent PlanScrollExtent(const TRailway &plan);

/**
 * Returns the scroll range along one axis: from the plan's extent (pieces, figures and baseboard with
 * the fit margin) to the part of the plan shown, whichever reaches further, so the bar can always
 * bring the whole plan into view and never jumps away from what is shown.
 * @param horizontal X with the view's width, else Y with its height
 * @param viewLength the plan view's width or height, pixels
 */
TScrollRange PlanScrollRange(const TPlanScrollExtent &extent, const TPlanView &view, bool horizontal,
                             int32_t viewLength);
/** The same, measuring the plan's extent first. */
TScrollRange PlanScrollRange(const TRailway &plan, const TPlanView &view, bool horizontal, int32_t viewLength);
