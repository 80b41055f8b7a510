/** @file plan_picture.cpp The plan view's cached picture. */
#include "mainwindow/plan_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QPainter>

#include "figures/figure.h"
#include "layout/piece_draw_box.h"
#include "layout/railway.h"
#include "mainwindow/plan_paint.h"
#include "platform/painter_canvas.h"
#include "track/rail.h"

namespace PlanPictureImpl {

bool SameView(const TPlanView &a, const TPlanView &b)
{
    return a.OffsetX == b.OffsetX && a.OffsetY == b.OffsetY && a.Zoom == b.Zoom && a.DetailRule == b.DetailRule &&
           a.CoarseRule == b.CoarseRule &&
           a.Brushes.Noise == b.Brushes.Noise && a.Brushes.CheckerNoise == b.Brushes.CheckerNoise &&
           a.LibrarySleeperWidth == b.LibrarySleeperWidth && a.Options == b.Options;
}

// More changed pieces than this in one paint draw the whole settled picture again.
constexpr size_t MostRouteRedraws = 16;

// The screen rectangle a piece can draw into, a few pixels wider for pens; empty when it has none.
TRect PieceArea(const TRail &piece, const TPlanView &view)
{
    double left = 0, top = 0, right = 0, bottom = 0;
    if (!PieceDrawBox(piece, left, top, right, bottom))
        return TRect{0, 0, 0, 0};
    const auto pixel = [](double v) { return int32_t(std::clamp(v, -1.0e6, 1.0e6)); };
    return TRect{pixel((left + view.OffsetX) * view.Zoom - 4), pixel((top + view.OffsetY) * view.Zoom - 4),
                 pixel((right + view.OffsetX) * view.Zoom + 5), pixel((bottom + view.OffsetY) * view.Zoom + 5)};
}

// The screen rectangle a figure draws into (its bounds and a few pixels for pens and rounding); empty
// when it has no finite bounds.
TRect FigureArea(const TFigure &figure, const TPlanView &view)
{
    double left = 0, top = 0, right = 0, bottom = 0;
    figure.GetBounds(left, top, right, bottom);
    if (!std::isfinite(left + top + right + bottom))
        return TRect{0, 0, 0, 0};
    const auto pixel = [](double v) { return int32_t(std::clamp(v, -1.0e6, 1.0e6)); };
    return TRect{pixel((left + view.OffsetX) * view.Zoom - 6), pixel((top + view.OffsetY) * view.Zoom - 6),
                 pixel((right + view.OffsetX) * view.Zoom + 7), pixel((bottom + view.OffsetY) * view.Zoom + 7)};
}

// The rectangle round both; an empty one adds nothing.
TRect Joined(const TRect &a, const TRect &b)
{
    if (a.Right <= a.Left || a.Bottom <= a.Top)
        return b;
    if (b.Right <= b.Left || b.Bottom <= b.Top)
        return a;
    return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                 std::max(a.Bottom, b.Bottom)};
}

// A plan without pieces and figures whose background picture is not shown has nothing a kept picture
// would save drawing: its settled part is a white area with the grid and the baseboard's outline, drawn
// faster than a picture of the view's size is copied, and such a picture would be held for nothing (an
// empty plan is what every start shows).
bool NothingToKeep(const TRailway &plan, const TPlanPaintState &state)
{
    const bool pictureShown = state.Background && !state.Background->isNull() && state.BackgroundVisible;
    return plan.RailCount() == 0 && plan.FigureCount() == 0 && !pictureShown;
}

// Paints one layer of the plan view onto a painter's device of the given size.
void PaintLayer(QPainter &painter, QSize size, const TPlanView &view, const TRailway &plan,
                const TPlanPaintState &state, TPlanDrawLayer layer)
{
    TPlanPaintState part = state;
    part.Draw.Layer = layer;
    painter.save();
    {
        TPainterCanvas canvas(painter);
        PaintPlanView(canvas, view, plan, part, size.width(), size.height());
    }
    painter.restore();
}

} // namespace PlanPictureImpl

void TCachedPlanPicture::KeepRoutes(const TRailway &plan, const TPlanView &view)
{
    Pieces.resize(size_t(plan.RailCount()));
    Routes.resize(size_t(plan.RailCount()));
    Selected.resize(size_t(plan.RailCount()));
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const TRail &piece = plan.ReadRail(i);
        Pieces[size_t(i)] = &piece;
        Routes[size_t(i)] = piece.ActiveRoute;
        Selected[size_t(i)] = piece.Selected;
    }
    Figures.resize(size_t(plan.FigureCount()));
    FigureSelected.resize(size_t(plan.FigureCount()));
    FigureAreas.resize(size_t(plan.FigureCount()));
    for (int32_t i = 0; i < plan.FigureCount(); ++i) {
        const TFigure &figure = plan.ReadFigure(i);
        Figures[size_t(i)] = &figure;
        FigureSelected[size_t(i)] = figure.Selected;
        FigureAreas[size_t(i)] = figure.Selected ? PlanPictureImpl::FigureArea(figure, view) : TRect{};
    }
}

// Draws the settled layer again inside the area of every piece whose route or selection changed (a
// selected piece is drawn over the settled picture, not in it) and inside the areas a selected figure
// left and took (it is drawn in the settled picture), so that the picture is the one a whole drawing
// would give. Between invalidations only the selection moves: an unselected figure stays as drawn.
// @return false when the pieces or figures are not the ones drawn (the plan changed without an
// invalidation) or too many changed: the caller draws everything
bool TCachedPlanPicture::RedrawChangedRoutes(const TPlanView &view, const TRailway &plan,
                                             const TPlanPaintState &state)
{
    if (size_t(plan.RailCount()) != Pieces.size() || size_t(plan.FigureCount()) != Figures.size())
        return false;
    std::vector<TRect> areas;
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const TRail &piece = plan.ReadRail(i);
        if (&piece != Pieces[size_t(i)])
            return false;
        if (piece.ActiveRoute == Routes[size_t(i)] && piece.Selected == bool(Selected[size_t(i)]))
            continue;
        if (areas.size() == PlanPictureImpl::MostRouteRedraws)
            return false;
        areas.push_back(PlanPictureImpl::PieceArea(piece, view));
        Routes[size_t(i)] = piece.ActiveRoute;
        Selected[size_t(i)] = piece.Selected;
    }
    for (int32_t i = 0; i < plan.FigureCount(); ++i) {
        const TFigure &figure = plan.ReadFigure(i);
        if (&figure != Figures[size_t(i)])
            return false;
        const bool wasSelected = FigureSelected[size_t(i)];
        if (!figure.Selected && !wasSelected)
            continue;
        const TRect now = PlanPictureImpl::FigureArea(figure, view);
        if (figure.Selected && wasSelected && now == FigureAreas[size_t(i)])
            continue;
        if (areas.size() == PlanPictureImpl::MostRouteRedraws)
            return false;
        // Drawn again where it was and where it is.
        areas.push_back(PlanPictureImpl::Joined(wasSelected ? FigureAreas[size_t(i)] : now, now));
        FigureSelected[size_t(i)] = figure.Selected;
        FigureAreas[size_t(i)] = figure.Selected ? now : TRect{};
    }
    TPlanPaintState part = state;
    part.Draw.Layer = TPlanDrawLayer::Settled;
    for (const TRect &area : areas) {
        if (area.Right <= 0 || area.Bottom <= 0 || area.Left >= Settled.width() || area.Top >= Settled.height())
            continue;
        TPainterCanvas canvas(&Settled);
        canvas.SetClipRect(area);
        PaintPlanView(canvas, view, plan, part, Settled.width(), Settled.height());
    }
    return true;
}

bool TCachedPlanPicture::Settle(QSize size, const TPlanView &view, const TRailway &plan,
                                const TPlanPaintState &state)
{
    const bool fresh = !Valid || Settled.size() != size || !PlanPictureImpl::SameView(Key, view) ||
                       KeyFlags != plan.DrawFlags() || KeyTrainMode != state.Draw.TrainMode ||
                       KeyPowerOn != state.Draw.PowerOn || !RedrawChangedRoutes(view, plan, state);
    if (fresh) {
        if (Settled.size() != size)
            Settled = QImage(size, QImage::Format_RGB32);
        TPlanPaintState part = state;
        part.Draw.Layer = TPlanDrawLayer::Settled;
        TPainterCanvas canvas(&Settled);
        PaintPlanView(canvas, view, plan, part, Settled.width(), Settled.height());
        Key = view;
        KeyFlags = plan.DrawFlags();
        KeyTrainMode = state.Draw.TrainMode;
        KeyPowerOn = state.Draw.PowerOn;
        Valid = true;
        KeepRoutes(plan, view);
    }
    return fresh;
}

bool TCachedPlanPicture::PaintOnto(QPainter &painter, QSize size, const TPlanView &view, const TRailway &plan,
                                   const TPlanPaintState &state)
{
    if (PlanPictureImpl::NothingToKeep(plan, state)) {
        // Drawn whole onto the device; a picture kept before (of pieces since deleted) goes.
        Settled = QImage();
        Valid = false;
        PlanPictureImpl::PaintLayer(painter, size, view, plan, state, TPlanDrawLayer::Whole);
        return true;
    }
    const bool fresh = Settle(size, view, plan, state);
    painter.drawImage(0, 0, Settled);
    PlanPictureImpl::PaintLayer(painter, size, view, plan, state, TPlanDrawLayer::Moving);
    return fresh;
}

bool TCachedPlanPicture::Paint(QImage &target, const TPlanView &view, const TRailway &plan,
                               const TPlanPaintState &state)
{
    const bool fresh = Settle(target.size(), view, plan, state);
    TPlanPaintState part = state;
    // Copied into the caller's image when it fits, so that a repaint allocates nothing.
    if (target.size() == Settled.size() && target.format() == Settled.format() && target.bytesPerLine() == Settled.bytesPerLine())
        std::memcpy(target.bits(), Settled.constBits(), size_t(Settled.sizeInBytes()));
    else
        target = Settled.copy();
    part.Draw.Layer = TPlanDrawLayer::Moving;
    TPainterCanvas canvas(&target);
    PaintPlanView(canvas, view, plan, part, target.width(), target.height());
    return fresh;
}
