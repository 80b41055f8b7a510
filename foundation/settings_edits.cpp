/** @file settings_edits.cpp Typed settings numbers: reading, limits and the edits' texts. */
#include "foundation/settings_edits.h"

#include <algorithm>
#include <cmath>

#include "foundation/numbers.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"

namespace SettingsEditsImpl {

// Turns numbers typed in the settings window into values that can be stored, and stored values
// back into edit text. Typed text is first read into an optional number; the conversion functions
// then turn inches into millimetres, apply a default when there is no number and limit the rest.
// Stored lengths are always millimetres, and only the typed and displayed forms depend on the
// chosen unit. The functions keep no state and write no setting themselves.
constexpr double MmPerInch = 25.4;
constexpr float DefaultAngle = 2.0f;    ///< degrees, minimum angle and angle tolerance alike
constexpr float DefaultDistance = 2.0f; ///< mm

QString Rounded(int digits, double value)
{
    return FloatToStrG(double(RoundToDigits(digits, value)));
}

// The limiting happens in double before narrowing to float, so a huge typed number cannot overflow
// the conversion. NaN would pass through `std::clamp`, so callers must supply a finite value, as
// `ReadEditNumber` does.
float Clamp(double value, float low, float high)
{
    return float(std::clamp(value, double(low), double(high)));
}

} // namespace SettingsEditsImpl

TEditNumber ReadEditNumber(const QString &text)
{
    // There are three outcomes: blank text sets `Empty`, a finite number sets `Value`, and
    // unreadable text sets neither, which lets a caller tell a blank edit from a mistyped one.
    TEditNumber number;
    if (text.trimmed().isEmpty()) {
        number.Empty = true;
        return number;
    }
    const std::optional<double> value = TryStrToFloat(text);
    // Infinity and NaN are texts a number reader may take, but no setting can hold them.
    if (value && std::isfinite(*value))
        number.Value = value;
    return number;
}

TFlexRadiusValue FlexRadiusFromEdit(std::optional<double> typed, bool unitsMm, bool globalTicked)
{
    TFlexRadiusValue result;
    if (typed) {
        // The limits below are in millimetres, so the conversion must come first: 10 inches become
        // 254 mm.
        double radius = unitsMm ? *typed : *typed * SettingsEditsImpl::MmPerInch;
        result.GlobalValueTakesPrecedence = globalTicked;
        // With the global box ticked, a small radius is raised before the general minimum is
        // tested; unticked, a radius below that minimum becomes 0 instead.
        if (globalTicked && radius < MinGlobalFlexMinRadius)
            radius = MinGlobalFlexMinRadius;
        if (radius < MinFlexMinRadius)
            radius = 0.0;
        // The file keeps no larger radius: the window never stores one it could not read back.
        result.Radius = float(std::min(radius, double(MaxFlexMinRadius)));
    }
    // Zero stands for no radius of its own: the library's is used, and the global precedence is
    // cleared even if it was ticked. The exact comparison works because 0.0 is assigned above, not
    // calculated.
    if (result.Radius == 0.0f) {
        result.GlobalValueTakesPrecedence = false;
        result.ModeToLibrary = true;
    }
    return result;
}

float FlexMinAngleFromEdit(std::optional<double> typed)
{
    if (!typed)
        return SettingsEditsImpl::DefaultAngle;
    return SettingsEditsImpl::Clamp(*typed, MinFlexMinAngle, MaxFlexMinAngle);
}

float JoinDistanceFromEdit(std::optional<double> typed, bool unitsMm)
{
    if (!typed)
        return SettingsEditsImpl::DefaultDistance;
    // Converted before limiting: 0.1 inch gives 2.54 mm and is kept, while 1 inch gives 25.4 mm
    // and is cut to 10 mm.
    const double mm = unitsMm ? *typed : *typed * SettingsEditsImpl::MmPerInch;
    return SettingsEditsImpl::Clamp(mm, MinJoinDistanceTolerance, MaxJoinDistanceTolerance);
}

float JoinAngleFromEdit(std::optional<double> typed)
{
    if (!typed)
        return SettingsEditsImpl::DefaultAngle;
    // A typed 9 becomes 7.5 degrees and 0.2 becomes 1 degree.
    return SettingsEditsImpl::Clamp(*typed, MinJoinAngleTolerance, MaxJoinAngleTolerance);
}

QString FlexRadiusEditText(float radiusMm, bool unitsMm)
{
    // Inches get two more digits than millimetres because the unit is 25.4 times larger; a radius
    // of 254 mm is shown as 10 inches.
    return unitsMm ? SettingsEditsImpl::Rounded(0, radiusMm)
                   : SettingsEditsImpl::Rounded(2, radiusMm / SettingsEditsImpl::MmPerInch);
}

QString JoinDistanceEditText(float distanceMm, bool unitsMm)
{
    return unitsMm ? SettingsEditsImpl::Rounded(1, distanceMm)
                   : SettingsEditsImpl::Rounded(3, distanceMm / SettingsEditsImpl::MmPerInch);
}

QString AngleEditText(float degrees)
{
    return SettingsEditsImpl::Rounded(2, degrees);
}

std::optional<int32_t> RaisedGridStep(int32_t step, bool unitsMm)
{
    const int32_t least = unitsMm ? MinGridStepMm : MinGridStepIn;
    // A step equal to the minimum is accepted. An empty result tells the caller that the step can
    // stay as typed.
    if (step < least)
        return least;
    return std::nullopt;
}
