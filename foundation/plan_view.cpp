#include "foundation/plan_view.h"

#include "foundation/numbers.h"

// The product is taken to single precision before it is rounded (halves to even); every routine that
// maps plan points to pixels goes through here so that lines meet on the same pixels.
int32_t TPlanView::PlanToScreenX(double x) const
{
    const float product = float(((long double)OffsetX + x) * Zoom);
    return DRound(product);
}

int32_t TPlanView::PlanToScreenY(double y) const
{
    const float product = float(((long double)OffsetY + y) * Zoom);
    return DRound(product);
}
