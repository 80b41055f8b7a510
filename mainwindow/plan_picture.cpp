/** @file plan_picture.cpp The plan view's cached picture. */
#include "mainwindow/plan_picture.h"

#include <cstring>

#include "mainwindow/plan_paint.h"
#include "platform/painter_canvas.h"

namespace PlanPictureImpl {

bool SameView(const TPlanView &a, const TPlanView &b)
{
    return a.OffsetX == b.OffsetX && a.OffsetY == b.OffsetY && a.Zoom == b.Zoom && a.DetailRule == b.DetailRule &&
           a.Brushes.Noise == b.Brushes.Noise && a.Brushes.CheckerNoise == b.Brushes.CheckerNoise &&
           a.LibrarySleeperWidth == b.LibrarySleeperWidth && a.Options == b.Options;
}

} // namespace PlanPictureImpl

bool TCachedPlanPicture::Paint(QImage &target, const TPlanView &view, const TRailway &plan,
                               const TPlanPaintState &state)
{
    const bool fresh = !Valid || Settled.size() != target.size() || !PlanPictureImpl::SameView(Key, view);
    TPlanPaintState part = state;
    if (fresh) {
        if (Settled.size() != target.size())
            Settled = QImage(target.size(), QImage::Format_RGB32);
        part.Draw.Layer = TPlanDrawLayer::Settled;
        TPainterCanvas canvas(&Settled);
        PaintPlanView(canvas, view, plan, part, Settled.width(), Settled.height());
        Key = view;
        Valid = true;
    }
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
