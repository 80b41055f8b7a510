#include "foundation/plan_view.h"

#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "foundation/numbers.h"
#include "foundation/settings_rec.h"

namespace PlanViewImpl {

// DRound of a single-precision value. A picture maps thousands of points per paint, and the long
// double library rounding behind DRound costs more than the rest of the mapping: a value that fits
// is converted by the processor's own conversion, which rounds halves to even in the default
// rounding mode exactly as DRound does. Anything else (NaN, out of range) takes DRound's checked path.
inline int32_t RoundSingle(float value)
{
#if defined(__SSE__)
    if (std::fabs(value) < 2147483520.0f)
        return _mm_cvtss_si32(_mm_set_ss(value));
#endif
    return DRound(value);
}

} // namespace PlanViewImpl

// The product is taken to single precision before it is rounded (halves to even); every routine that
// maps plan points to pixels goes through here so that lines meet on the same pixels.
int32_t TPlanView::PlanToScreenX(double x) const
{
    const float product = float(((long double)OffsetX + x) * Zoom);
    return PlanViewImpl::RoundSingle(product);
}

int32_t TPlanView::PlanToScreenY(double y) const
{
    const float product = float(((long double)OffsetY + y) * Zoom);
    return PlanViewImpl::RoundSingle(product);
}

TDrawOptions TDrawOptions::FromSettings()
{
    TDrawOptions o;
    o.LabelContent = Settings.LabelContent;
    o.GradientsInPercent = Settings.GradientsInPercent;
    o.LabelsOverlappingAllowed = Settings.LabelsOverlappingAllowed;
    o.VehicleLabels2D = Settings.VehicleLabels2D;
    o.RouteColor = Settings.TurnoutRoutes2DColor;
    o.UnitsMm = Settings.UnitsMm;
    o.FontPercent = Settings.FontPercent;
    o.Font = Settings.DrawFont;
    o.HideTrackColorsAtPower = Settings.HideTrackColorsAtPower;
    return o;
}
