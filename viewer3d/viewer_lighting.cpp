/** @file viewer_lighting.cpp Light placement by preset and the lighting slider's attenuation. */
#include "viewer3d/viewer_lighting.h"

#include <algorithm>
#include <cmath>

namespace ViewerLightingImpl {

// A coordinate that is set lies on the side the preset names (sign) and at least 25 units from the
// centre line, so that a narrow plan still gets light from that side.
double AwayFromCentre(double halfExtent, int sign)
{
    return sign * std::max(std::abs(halfExtent), 25.0);
}

} // namespace ViewerLightingImpl

QVector3D LightSourcePosition(double extentW, double extentD, int preset)
{
    using ViewerLightingImpl::AwayFromCentre;
    const double y = std::max(std::max(extentW, extentD) / 1.5 * 0.01, 50.0);
    const double halfW = extentW / 2 * 0.01, halfD = extentD / 2 * 0.01;
    // Column and row of the preset: −1 left or top (far side), 0 centre, +1 right or bottom.
    int column = 0, row = 0;
    if (preset >= 0 && preset <= 8) {
        column = preset % 3 - 1;
        row = preset / 3 - 1;
    }
    const double x = column == 0 ? 0 : AwayFromCentre(halfW, column);
    const double z = row == 0 ? 0 : AwayFromCentre(halfD, row);
    return QVector3D(float(x), float(y), float(z));
}

float LightAttenuationAt(int position)
{
    const int p = std::clamp(position, -1000, 1000);
    if (p > 0)
        return float(1 - p / 1500.0);
    return float(1 + std::abs(p) / 111.0);
}
