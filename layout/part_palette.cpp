#include "layout/part_palette.h"

#include <algorithm>

#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/library_favourites.h"
#include "layout/library_model.h"
#include "track/curved_rail.h"
#include "track/flex_path.h"
#include "track/flex_rail.h"
#include "track/ramp_rail.h"
#include "track/straight_rail.h"
#include "track/stretch_rail.h"

namespace PartPaletteImpl {

// Adds a text in parentheses: " (text)", or into the parentheses the hint already ends with.
void AddInParentheses(QString &hint, const QString &text)
{
    if (hint.endsWith(QLatin1Char(')'))) {
        hint.chop(1);
        hint += QStringLiteral(", ") + text + QLatin1Char(')');
    } else {
        hint += QStringLiteral(" (") + text + QLatin1Char(')');
    }
}

// The name of group 0's first accessory when that one is fixed and named; empty otherwise.
QString FixedAccessoryName(const TRail &part)
{
    if (part.AccessoryGroupCount() == 0)
        return QString();
    const TRailAccessories &group = part.GetAccessoryGroup(0);
    if (group.empty() || group.front().Fixed == 0)
        return QString();
    return group.front().Name;
}

// The hint of the part's class: each test in turn, a later match replacing an earlier one.
QString ClassHint(const TRail &part, bool path)
{
    const auto length = [path](double mm) { return PaletteLengthText(mm, path); };
    QString hint;
    if (const auto *straight = dynamic_cast<const TStraightRail *>(&part))
        hint = QStringLiteral("L: ") + length(straight->Length);
    if (const auto *curve = dynamic_cast<const TCurvedRail *>(&part))
        hint = QStringLiteral("R: ") + length(curve->Radius) + QStringLiteral(" / ") + PaletteAngleText(curve->Angle);
    if (const auto *flex = dynamic_cast<const TFlexRail *>(&part))
        hint = QStringLiteral("Lmax: ") + length(flex->PieceLength) + QStringLiteral(" / ") + QStringLiteral("Rmin: ") +
               length(flex->MinRadiusLimit);
    const auto *stretch = dynamic_cast<const TStretchRail *>(&part);
    const auto *stretchRoad = dynamic_cast<const TStretchPath *>(&part);
    if (stretch || stretchRoad) {
        const double minLength = stretch ? stretch->MinLength : stretchRoad->MinLength;
        const double maxLength = stretch ? stretch->PieceLength : stretchRoad->PieceLength;
        hint = QStringLiteral("L: ") + length(minLength) + QStringLiteral(" - ") + length(maxLength);
        if (FixedAccessoryName(part).isEmpty())
            hint += QStringLiteral(" (variable)");
    }
    return hint;
}

int32_t RoundPixels(double x)
{
    return CheckedInt(std::nearbyint(x));
}

} // namespace PartPaletteImpl

QString DisplayUnitName()
{
    return UnitFactor == 1.0f ? QStringLiteral("mm") : QStringLiteral("in");
}

QString PaletteLengthText(double mm, bool pathLibrary)
{
    const double value = mm / double(UnitFactor);
    const bool millimetres = UnitFactor == 1.0f;
    const QString number = millimetres && !pathLibrary ? FormatDelphi(QStringLiteral("%g"), {value})
                                                       : FormatDelphi(QStringLiteral("%.2f"), {value});
    return number + QLatin1Char(' ') + DisplayUnitName();
}

QString PaletteAngleText(double degrees)
{
    return FloatToStrG(degrees) + QChar(0x00B0);
}

QString PartHintText(const TRail &part, bool pathLibrary)
{
    using namespace PartPaletteImpl;
    QString hint = ClassHint(part, pathLibrary);
    if (!part.LibraryRef.isEmpty())
        hint.clear();
    const QString accessoryName = FixedAccessoryName(part);
    if (!accessoryName.isEmpty())
        AddInParentheses(hint, SelectLanguageText(accessoryName));
    if (!Settings.ButtonAsName && !part.PartNumber.isEmpty())
        hint = hint.isEmpty() ? part.Name : part.Name + QStringLiteral(" - ") + hint;
    if (!part.PartNumber.isEmpty())
        AddInParentheses(hint, part.PartNumber.startsWith(QLatin1Char('#')) ? part.PartNumber
                                                                            : QLatin1Char('#') + part.PartNumber);
    if (part.PropFlags & TRailProp::Obsolete)
        hint += QStringLiteral(" <") + Translate(QStringLiteral("$ObsoletePart")) + QLatin1Char('>');
    return hint.trimmed();
}

int32_t PalettePictureHeight(const TLibrary &library, int32_t width)
{
    using namespace PartPaletteImpl;
    if (library.LibType == QChar(TLibraryType::Accessories))
        return RoundPixels(width / 1.25);
    if (library.LibType == QChar(TLibraryType::Vehicles))
        return RoundPixels(width / 6.0 + 12);
    if (library.IsPath)
        return RoundPixels(width / 1.5 + 8);
    return RoundPixels(width / 4.0 + 10);
}

TColor PaletteBackground(const TLibrary &library)
{
    if (library.LibType == QChar(TLibraryType::Vehicles))
        return PalettePlainBackground;
    if (Settings.HighlightTPButtons)
        return Settings.HighlightTPColor;
    return library.LibType == QChar(TLibraryType::Accessories) ? PalettePlainBackground : PaletteButtonFace;
}

double PalettePreviewZoom(const TRail &part, int32_t width, bool pathLibrary)
{
    const double zoom = part.Metrics.Scale * width / 32000.0;
    return pathLibrary ? zoom * 2.25 : zoom;
}

int32_t PalettePreviewDrawFlags(const TRail &part)
{
    return part.Metrics.TrackOffset != 0 ? PalettePreviewFlagsOffsetRail : PalettePreviewFlags;
}

void MarkPartButtonUsed(TLibraryModel &model, const QString &key)
{
    if (!model.UsedParts.contains(key))
        model.UsedParts.append(key);
    model.Listener().PartUsed(key);
}

void ClearUsedPartMarks(TLibraryModel &model)
{
    const bool marked = !model.UsedParts.isEmpty();
    model.UsedParts.clear();
    if (marked && Settings.HighlightTPButtons)
        model.Listener().PaletteChanged();
}

TColor UsedMarkColor(TColor background)
{
    return background - 1;
}
