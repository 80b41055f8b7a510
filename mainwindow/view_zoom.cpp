/** @file view_zoom.cpp Zooming and scrolling the screen's view. */
#include "mainwindow/view_zoom.h"

#include <algorithm>
#include <cmath>

#include "foundation/numbers.h"
#include "layout/railway.h"

namespace ViewZoomImpl {

/** The box zoom to fit and the scroll ranges work on, plan mm. */
struct TBox {
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
};

double FitMargin(const TRailway &plan)
{
    // One and a half times the widest rail width, rounded to whole millimetres; ZoomToFit and
    // PlanScrollExtent both use it, so the fitted box and the scroll ranges keep the same margin.
    return DRound(1.5L * plan.MaxRailWidth());
}

bool HasContent(const TRailway &plan)
{
    // The baseboard does not count as content here, because both callers measure it separately
    // from pieces and figures.
    return plan.RailCount() > 0 || plan.FigureCount() > 0;
}

} // namespace ViewZoomImpl

double MinZoomForLibraryScale(double scaleRatio)
{
    // The comparison is strict, so a ratio of exactly 20.5 still gets the standard minimum.
    return scaleRatio < LargeScaleRatioLimit ? MinZoomLargeScale : MinZoomStandard;
}

void ClampZoom(double &zoom, double minZoom)
{
    // The minimum is applied last, so it wins if a caller ever passes a minZoom above MaxZoom.
    if (zoom > MaxZoom)
        zoom = MaxZoom;
    if (zoom < minZoom)
        zoom = minZoom;
}

// The plan point under the pixel is taken in whole millimetres before and after; the offsets move by the
// difference, which is what keeps that point in place.
bool ZoomAboutPixel(TPlanView &view, int32_t x, int32_t y, double factor, double minZoom)
{
    // A factor of exactly 1 counts as zooming out, so it is refused at the minimum zoom and
    // otherwise leaves the view as it was.
    const bool zoomingIn = factor > 1;
    if ((zoomingIn && view.Zoom >= MaxZoom) || (!zoomingIn && view.Zoom <= minZoom))
        return false;
    // A point lies on screen at (offset + x) × zoom, so pixel / zoom - offset gives the plan
    // point. With zoom 1, offset 0 and factor 1.1, pixel 110 shows plan 110 before and 100 after;
    // the offset becomes -10, and (-10 + 110) × 1.1 is pixel 110 again.
    const int32_t beforeX = DRound(x / view.Zoom) - view.OffsetX;
    const int32_t beforeY = DRound(y / view.Zoom) - view.OffsetY;
    view.Zoom *= factor;
    // Only the limit in the direction of travel is applied. A zoom that lies below the current
    // minimum can therefore be raised step by step instead of jumping to that minimum.
    if (zoomingIn && view.Zoom > MaxZoom)
        view.Zoom = MaxZoom;
    if (!zoomingIn && view.Zoom < minZoom)
        view.Zoom = minZoom;
    const int32_t afterX = DRound(x / view.Zoom) - view.OffsetX;
    const int32_t afterY = DRound(y / view.Zoom) - view.OffsetY;
    view.OffsetX += afterX - beforeX;
    view.OffsetY += afterY - beforeY;
    return true;
}

void ZoomToFit(TPlanView &view, const TRailway &plan, const TZoomToFitInput &input)
{
    using namespace ViewZoomImpl;
    const bool hasContent = HasContent(plan);
    const bool hasBaseboard = plan.Baseboard().PointCount() > 0;
    if (!hasContent && !hasBaseboard) {
        // Solves (offset + start) × zoom = half the view for the offset. With a width of 800, zoom
        // 2 and a start X of 50, the offset is 200 - 50 = 150, which puts the point at pixel 400.
        if (plan.StartPointShown() && !input.BackgroundLoaded) {
            view.OffsetX = DRound(input.Width / 2.0L / view.Zoom - plan.StartPoint().X);
            view.OffsetY = DRound(input.Height / 2.0L / view.Zoom - plan.StartPoint().Y);
        }
        return;
    }
    const double margin = FitMargin(plan);
    TBox box;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    // Without content the extents stay zero; the baseboard, which must then exist, replaces the
    // box further down.
    if (hasContent)
        plan.GetExtents(minX, maxX, minY, maxY, true, false);
    box = {minX, maxX, minY, maxY};
    if (hasBaseboard) {
        float bMinX = 0, bMinY = 0, bMaxX = 0, bMaxY = 0;
        plan.Baseboard().GetBounds(bMinX, bMaxX, bMinY, bMaxY);
        TBox board{bMinX, bMaxX, bMinY, bMaxY};
        if (input.ShowArea) {
            // Room for the dimension labels: two text lines above and below, nine digits to either side,
            // in millimetres at the zoom that would show the bare baseboard.
            board.MinY -= DRound(2.0L * input.ZeroTextHeight / (input.Height / (board.MaxY - board.MinY)));
            board.MaxY += DRound(2.0L * input.ZeroTextHeight / (input.Height / (board.MaxY - board.MinY)));
            board.MinX -= DRound(input.NinesTextWidth / (input.Width / (board.MaxX - board.MinX)));
            board.MaxX += DRound(input.NinesTextWidth / (input.Width / (board.MaxX - board.MinX)));
        }
        // Extents that are all zero are taken as nothing measured. Merging them would stretch the
        // box to the plan's origin even when the baseboard lies far from it.
        if (hasContent && !(minX == 0 && maxX == 0 && minY == 0 && maxY == 0)) {
            box.MinX = std::min(box.MinX, board.MinX);
            box.MaxX = std::max(box.MaxX, board.MaxX);
            box.MinY = std::min(box.MinY, board.MinY);
            box.MaxY = std::max(box.MaxY, board.MaxY);
        } else {
            box = board;
        }
    }
    box.MinX -= margin;
    box.MaxX += margin;
    box.MinY -= margin;
    box.MaxY += margin;
    // Puts the box's top left corner at pixel (0, 0); the branches below then add half of the
    // spare room to an offset.
    view.OffsetX = DRound(-box.MinX);
    view.OffsetY = DRound(-box.MinY);

    const double w = box.MaxX - box.MinX;
    const double h = box.MaxY - box.MinY;
    const double aw = input.Width;
    const double ah = input.Height;
    double zoom = view.Zoom;
    if (!(w > 0) && !(h > 0)) {
        // A plan without size (one point): as close as the view goes, centred on it.
        zoom = MaxZoom;
        ClampZoom(zoom, input.MinZoom);
        view.OffsetX += DRound(aw / zoom / 2);
        view.OffsetY += DRound(ah / zoom / 2);
    } else if (!(h > 0) || (input.Height > 0 && w / h >= double(input.Width) / input.Height)) {
        zoom = aw / w;
        // Clamping has to come before the centring, which converts the view's pixels to
        // millimetres with the final zoom.
        ClampZoom(zoom, input.MinZoom);
        view.OffsetY += DRound((ah / zoom - h) / 2);
    } else {
        zoom = ah / h;
        ClampZoom(zoom, input.MinZoom);
        view.OffsetX += DRound((aw / zoom - w) / 2);
    }
    view.Zoom = zoom;
}

TPlanScrollExtent PlanScrollExtent(const TRailway &plan)
{
    using namespace ViewZoomImpl;
    TPlanScrollExtent extent;
    const auto widen = [&](double minX, double maxX, double minY, double maxY) {
        // The first box replaces the default zeros instead of being merged with them; otherwise a
        // plan running from 1000 to 3000 mm would get an extent that starts at 0.
        if (!extent.Any) {
            extent = TPlanScrollExtent{true, minX, maxX, minY, maxY};
            return;
        }
        extent.MinX = std::min(extent.MinX, minX);
        extent.MaxX = std::max(extent.MaxX, maxX);
        extent.MinY = std::min(extent.MinY, minY);
        extent.MaxY = std::max(extent.MaxY, maxY);
    };
    const double margin = FitMargin(plan);
    if (HasContent(plan)) {
        float minX = 0, maxX = 0, minY = 0, maxY = 0;
        plan.GetExtents(minX, maxX, minY, maxY, true, false);
        widen(minX - margin, maxX + margin, minY - margin, maxY + margin);
    }
    if (plan.Baseboard().PointCount() > 0) {
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        plan.Baseboard().GetBounds(minX, maxX, minY, maxY);
        widen(minX - margin, maxX + margin, minY - margin, maxY + margin);
    }
    return extent;
}

TScrollRange PlanScrollRange(const TRailway &plan, const TPlanView &view, bool horizontal, int32_t viewLength)
{
    return PlanScrollRange(PlanScrollExtent(plan), view, horizontal, viewLength);
}

TScrollRange PlanScrollRange(const TPlanScrollExtent &extent, const TPlanView &view, bool horizontal,
                             int32_t viewLength)
{
    const int32_t offset = horizontal ? view.OffsetX : view.OffsetY;
    // Pixel 0 shows the plan coordinate -offset, which is also the bar's value.
    const int32_t shownStart = -offset;
    // At least 1 mm, so the page step stays positive even for a view of zero length.
    const int32_t shownLength = std::max(1, DRound(viewLength / view.Zoom));
    int32_t low = shownStart;
    int32_t high = shownStart + shownLength;
    // Starting from the shown part and only widening it keeps Minimum <= Value <= Maximum, even
    // when the view has been moved away from the plan.
    if (extent.Any) {
        low = std::min(low, DRound(horizontal ? extent.MinX : extent.MinY));
        high = std::max(high, DRound(horizontal ? extent.MaxX : extent.MaxY));
    }
    TScrollRange range;
    range.Minimum = low;
    // The value is the start of the shown part, so the largest value is the one whose far end
    // meets high. An extent of -100 to 5000 with 1000 pixels at zoom 0.5 and offset 0 shows 2000
    // mm, giving a range of -100 to 3000 with value 0.
    range.Maximum = high - shownLength;
    range.PageStep = shownLength;
    range.Value = shownStart;
    return range;
}
