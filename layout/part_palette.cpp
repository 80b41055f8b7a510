/*
 * Turns the model's current library into a list of button descriptions, each with picture, bounds,
 * tag and hint. The builder takes picture height and background from the library, then follows one
 * of three paths: the accessory groups of the first part, the vehicles, or the track parts that
 * are not hidden. Every picture is filled with the background, drawn on, and for parts, groups and
 * vehicles given its corner pixel last. Hints start from a text chosen by the part's class and
 * gain name, number and marks in a fixed order. The global settings and unit factor are read at
 * call time, so a palette built earlier does not follow later changes to them.
 */
#include "layout/part_palette.h"

#include <algorithm>

#include "foundation/canvas_routines.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/library_favourites.h"
#include "layout/library_model.h"
#include "layout/used_part_marks.h"
#include "platform/painter_canvas.h"
#include "switchwork/cross_arrow_rail.h"
#include "switchwork/cross_rail.h"
#include "switchwork/curved_arrow_rail.h"
#include "switchwork/curved_arrow_rail2.h"
#include "switchwork/double_crossover_rail.h"
#include "switchwork/threeway_arrow_rail.h"
#include "switchwork/rail_container.h"
#include "switchwork/straight_arrow_rail.h"
#include "switchwork/turntable_rail.h"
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
    // Keeps a hint to one closing pair of parentheses: "L: 100 mm / 15° (left)" with "#12" becomes
    // "L: 100 mm / 15° (left, #12)". An empty hint gives a text with a leading blank, which
    // PartHintText trims at its end.
    if (hint.endsWith(QLatin1Char(')'))) {
        hint.chop(1);
        hint += QStringLiteral(", ") + text + QLatin1Char(')');
    } else {
        hint += QStringLiteral(" (") + text + QLatin1Char(')');
    }
}

// The hint of the part's class: each test in turn, a later match replacing an earlier one.
QString ClassHint(const TRail &part, bool path)
{
    // Binds the number format of the library once, so that every length in the hint below is
    // written the same way.
    const auto length = [path](double mm) { return PaletteLengthText(mm, path); };
    QString hint;
    if (const auto *straight = dynamic_cast<const TStraightRail *>(&part))
        hint = QStringLiteral("L: ") + length(straight->Length);
    if (const auto *curve = dynamic_cast<const TCurvedRail *>(&part))
        hint = QStringLiteral("R: ") + length(curve->Radius) + QStringLiteral(" / ") + PaletteAngleText(curve->Angle);
    const auto side = [](bool left) { return left ? QStringLiteral(" (left)") : QStringLiteral(" (right)"); };
    const auto arc = [&](const char *label, double radius, double angle) {
        return QString::fromLatin1(label) + length(radius) + QStringLiteral(" / ") + PaletteAngleText(angle);
    };
    // The length shown is the sum of straight and lead, not the straight field alone. Direction 1
    // reads as left, any other value as right.
    if (const auto *turnout = dynamic_cast<const TStraightArrowRail *>(&part))
        hint = QStringLiteral("L: ") + length(turnout->GetStraightLength() + turnout->GetLeadLength()) +
               QStringLiteral(" / ") + PaletteAngleText(turnout->GetCurveAngle()) + side(turnout->GetCurveDirection() == 1);
    if (const auto *curved = dynamic_cast<const TCurvedArrowRail *>(&part)) {
        // Curves bending the same way have an inner and an outer radius and one common side. With
        // opposite directions neither side fits the whole turnout, so the labels are neutral and
        // no side is added.
        if (curved->Dir1 == curved->Dir2)
            hint = arc("Rin: ", curved->GetRadius1(), curved->GetAngle1()) + QLatin1Char('\n') +
                   arc("Rout: ", curved->GetRadius2(), curved->GetAngle2()) + side(curved->Dir1 == 1);
        else
            hint = arc("R1: ", curved->GetRadius1(), curved->GetAngle1()) + QLatin1Char('\n') +
                   arc("R2: ", curved->GetRadius2(), curved->GetAngle2());
    }
    if (const auto *inner = dynamic_cast<const TCurvedArrowRail2 *>(&part))
        hint = arc("Rin: ", inner->GetTurnoutRadius(), inner->GetTurnoutAngle()) + QLatin1Char('\n') +
               arc("Rout: ", inner->GetRadius2(), inner->GetAngle2()) + QStringLiteral(" @ ") +
               length(inner->GetStraightLength()) + side(inner->GetCurveDirection() == 1);
    if (const auto *crossing = dynamic_cast<const TCrossRail *>(&part)) {
        // The two lengths are compared exactly; any difference at all shows both.
        if (crossing->GetFirstLength() != crossing->GetSecondLength())
            hint = QStringLiteral("Lm: ") + length(crossing->GetFirstLength()) + QStringLiteral(" / ") +
                   QStringLiteral("Lc: ") + length(crossing->GetSecondLength()) + QStringLiteral(" / ") +
                   PaletteAngleText(crossing->CrossAngle);
        else
            hint = QStringLiteral("L: ") + length(crossing->GetFirstLength()) + QStringLiteral(" / ") +
                   PaletteAngleText(crossing->CrossAngle);
    }
    // This appends where the other tests assign, so it has to stay after the test that writes the
    // crossing's lengths and angle.
    if (dynamic_cast<const TCrossArrowRail *>(&part))
        hint += QStringLiteral(" (switch)");
    if (const auto *threeway = dynamic_cast<const TThreewayArrowRail *>(&part))
        hint = QStringLiteral("L: ") +
               length(threeway->GetLeadLength1() + threeway->GetStraightLength1() + threeway->GetLeadLength2() +
                      threeway->GetStraightLength2()) +
               QStringLiteral(" / ") + PaletteAngleText(threeway->GetAngle2());
    if (const auto *crossover = dynamic_cast<const TDoubleCrossoverRail *>(&part))
        hint = QStringLiteral("L: ") + length(crossover->OverallLength) + QStringLiteral(" / ") + QStringLiteral("D: ") +
               length(crossover->TrackSpacing);
    if (const auto *flex = dynamic_cast<const TFlexRail *>(&part))
        hint = QStringLiteral("Lmax: ") + length(flex->PieceLength) + QStringLiteral(" / ") + QStringLiteral("Rmin: ") +
               length(flex->MinRadiusLimit);
    // The description replaces any geometry found so far, even when it is empty.
    if (const auto *compound = dynamic_cast<const TRailContainer *>(&part))
        hint = SelectLanguageText(compound->Description);
    if (const auto *table = dynamic_cast<const TTurntableRail *>(&part)) {
        hint = QStringLiteral("D: ") + length(table->PitDiameter);
        // A part that offers counts shows them in its menu instead.
        if (table->OfferedPositionCounts.empty())
            hint += QStringLiteral("/ ") + QString::number(table->PositionCount - int32_t(table->ClosedPositions.size())) +
                    QLatin1Char(' ') + Translate(QStringLiteral("$Positions"));
    }
    const auto *stretch = dynamic_cast<const TStretchRail *>(&part);
    const auto *stretchRoad = dynamic_cast<const TStretchPath *>(&part);
    // PieceLength serves as the upper end of the range for both classes. From here on at least one
    // of the two pointers is set, so choosing by the first one is enough.
    if (stretch || stretchRoad) {
        const double minLength = stretch ? stretch->MinLength : stretchRoad->MinLength;
        const double maxLength = stretch ? stretch->PieceLength : stretchRoad->PieceLength;
        hint = QStringLiteral("L: ") + length(minLength) + QStringLiteral(" - ") + length(maxLength);
        // A fixed accessory's name takes the place of "(variable)"; PartHintText adds that name
        // afterwards.
        if (FixedAccessoryName(part).isEmpty())
            hint += QStringLiteral(" (variable)");
    }
    return hint;
}

// Rounds to the nearest pixel; in the default rounding mode a half goes to the even number, so
// 12.5 gives 12 and 13.5 gives 14.
int32_t RoundPixels(double x)
{
    return CheckedInt(std::nearbyint(x));
}

} // namespace PartPaletteImpl

// Callers take an empty result as "no fixed accessory". Only the first record of group 0 is looked
// at; a fixed record further back does not count.
QString FixedAccessoryName(const TRail &part)
{
    if (part.AccessoryGroupCount() == 0)
        return QString();
    const TRailAccessories &group = part.GetAccessoryGroup(0);
    if (group.empty() || group.front().Fixed == 0)
        return QString();
    return group.front().Name;
}

// Works in place and leaves PreviewZoom as it was, so a second call on the same group would scale
// it again. Callers pass their own copy of a library's group. With a factor of 2 the point (10, 5)
// becomes (20, 10).
void ApplySizeFactor(TRailAccessories &group)
{
    if (group.empty() || group.front().PreviewZoom == 1.0f)
        return;
    const double factor = group.front().PreviewZoom;
    for (TRailAccessory &record : group) {
        // The limit of two keeps any further points of a shape that is no polygon unscaled; the
        // minimum guards records holding fewer than two points.
        const size_t count = record.Shape == asPolygon ? record.Points.size() : std::min<size_t>(2, record.Points.size());
        for (size_t i = 0; i < count; ++i) {
            record.Points[i].X *= factor;
            record.Points[i].Y *= factor;
        }
    }
}

QString DisplayUnitName()
{
    return UnitFactor == 1.0f ? QStringLiteral("mm") : QStringLiteral("in");
}

// UnitFactor is the number of millimetres in one display unit, and exactly 1 means millimetres.
// With a factor of 25.4, 254 mm is shown as 10.00 in.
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

// The steps depend on their order. A curve named "Curve" with number 2210, radius 360 and angle 30
// in a millimetre track library starts as "R: 360 mm / 30°", becomes "Curve - R: 360 mm / 30°"
// when ButtonAsName is off, and ends as "Curve - R: 360 mm / 30° (#2210)".
QString PartHintText(const TRail &part, bool pathLibrary)
{
    using namespace PartPaletteImpl;
    QString hint = ClassHint(part, pathLibrary);
    // Only the class text is dropped for a reference; accessory name, part name, number and
    // obsolete mark are still added below.
    if (!part.LibraryRef.isEmpty())
        hint.clear();
    const QString accessoryName = FixedAccessoryName(part);
    if (!accessoryName.isEmpty())
        AddInParentheses(hint, SelectLanguageText(accessoryName));
    // The name is added only to parts with a number; a part without one gets no name here,
    // whatever the setting.
    if (!Settings.ButtonAsName && !part.PartNumber.isEmpty())
        hint = hint.isEmpty() ? part.Name : part.Name + QStringLiteral(" - ") + hint;
    // A number already starting with "#" is taken as it is, so the sign is not doubled.
    if (!part.PartNumber.isEmpty())
        AddInParentheses(hint, part.PartNumber.startsWith(QLatin1Char('#')) ? part.PartNumber
                                                                            : QLatin1Char('#') + part.PartNumber);
    if (part.PropFlags & TRailProp::Obsolete)
        hint += QStringLiteral(" <") + Translate(QStringLiteral("$ObsoletePart")) + QLatin1Char('>');
    return hint.trimmed();
}

// The library type is tested before the path flag. A width of 120 gives 96 for accessories, 32 for
// vehicles, 88 for a path library and 40 for track.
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
    // Vehicles are tested before the highlight setting, so their background stays plain even while
    // highlighting is on.
    if (library.LibType == QChar(TLibraryType::Vehicles))
        return PalettePlainBackground;
    if (Settings.HighlightTPButtons)
        return Settings.HighlightTPColor;
    return library.LibType == QChar(TLibraryType::Accessories) ? PalettePlainBackground : PaletteButtonFace;
}

double PalettePreviewZoom(const TRail &part, int32_t width, bool pathLibrary)
{
    // A Scale of 160 at a width of 100 gives 160 × 100 / 32000 = 0.5, and 1.125 in a path library.
    const double zoom = part.Metrics.Scale * width / 32000.0;
    return pathLibrary ? zoom * 2.25 : zoom;
}

int32_t PalettePreviewDrawFlags(const TRail &part)
{
    return part.Metrics.TrackOffset != 0 ? PalettePreviewFlagsOffsetRail : PalettePreviewFlags;
}

// The key is stored before the listener is called, so a listener that reads UsedParts finds it
// there. The listener is told on every call, also when the key was already in the list.
void MarkPartButtonUsed(TLibraryModel &model, const QString &key)
{
    if (!model.UsedParts.contains(key))
        model.UsedParts.append(key);
    model.Listener().PartUsed(key);
}

void ClearUsedPartMarks(TLibraryModel &model)
{
    // Taken before the list is emptied, since afterwards nothing would tell whether there were
    // marks to remove.
    const bool marked = !model.UsedParts.isEmpty();
    model.UsedParts.clear();
    if (marked && Settings.HighlightTPButtons)
        model.Listener().UsedMarksCleared();
}

TColor UsedMarkColor(TColor background)
{
    // The lowest byte is red, so the change is one step of red: 0xF0F0F0 becomes 0xF0F0EF,
    // distinct as a pixel value but hardly visible.
    return background - 1;
}

namespace PartPaletteImpl {

// TColor keeps red in its lowest byte and blue in the third, the reverse of QRgb, so the bytes are
// taken apart and put together again. 0x0000FF is red.
QRgb PixelColor(TColor color)
{
    return qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QImage ClearedPicture(int32_t width, int32_t height, TColor background)
{
    // A QImage with a width or height of zero is a null image that cannot be drawn on, hence at
    // least one pixel each way.
    QImage picture(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    picture.fill(PixelColor(background));
    return picture;
}

// The bottom-left pixel is the button's transparent colour: the background, or one below it for a used
// part, so that the highlight shows.
void SetMarkPixel(QImage &picture, TColor background, bool used)
{
    // Call this after the drawing is finished, or the drawing could cover the pixel. Image rows
    // count downwards, so the last row is the bottom one.
    picture.setPixel(0, picture.height() - 1, PixelColor(used ? UsedMarkColor(background) : background));
}

TPaletteButton UnhideButton(const TLibraryModel &model, int32_t width, int32_t height, TColor background,
                            const TPaletteStyle &style)
{
    TPaletteButton button;
    button.Kind = TPaletteButton::TKind::Unhide;
    button.Tag = -1;
    // The count comes from HiddenItems, so the hidden list must be loaded before this button is
    // made.
    button.Hint = Translate(QStringLiteral("$UnhideAllButtons")) + QStringLiteral(" (") +
                  QString::number(model.HiddenItems.size()) + QLatin1Char(')');
    QImage picture = ClearedPicture(width, height, background);
    // The starting height of 1 fails the test below, so the picture keeps its full height unless
    // the caption reports a larger one.
    TPoint size{-1, 1};
    {
        // The block ends the canvas before the picture is cut and copied into the button.
        TPainterCanvas canvas(&picture);
        TCaptionResources resources;
        resources.InterfaceLanguage = CurrentLanguage;
        resources.InterfaceFontName = style.InterfaceFontName;
        resources.LayerIcon = style.LayerIcon;
        DrawCenteredCaption(canvas, width, height, button.Hint, size, resources);
    }
    // The picture is only ever shortened to the caption: a height of 40 with a caption of 28 keeps
    // the top 28 rows, and a caption taller than the picture changes nothing.
    if (size.Y > 1 && size.Y < picture.height())
        picture = picture.copy(0, 0, picture.width(), size.Y);
    button.Picture = picture;
    button.Bounds = TRect{0, 0, picture.width() + 3, picture.height() + 2};
    return button;
}

} // namespace PartPaletteImpl

std::vector<TPaletteButton> BuildPartPalette(TLibraryModel &model, int32_t panelWidth, const TPaletteStyle &style)
{
    using namespace PartPaletteImpl;
    std::vector<TPaletteButton> buttons;
    // Emptied before any return, so that keys of a library shown earlier do not remain when there
    // is no library or one that loads no hidden list.
    model.HiddenItems.clear();
    const TLibrary *library = model.Current();
    if (!library)
        return buttons;
    // Width and height are held at 1 or more for very narrow panels. A panel of 100 gives pictures
    // 96 wide, and 34 high for a track library.
    const int32_t width = std::max(1, panelWidth - 4);
    const int32_t height = std::max(1, PalettePictureHeight(*library, width));
    const TColor background = PaletteBackground(*library);
    const bool highlight = Settings.HighlightTPButtons;
    const bool path = library->IsPath != 0;

    if (library->LibType == QChar(TLibraryType::Accessories)) {
        if (model.LibraryParts.empty())
            return buttons;
        // The first part holds all groups of an accessory library; further parts are not looked
        // at.
        const TRail &holder = *model.LibraryParts.front();
        for (int32_t g = 0; g < holder.AccessoryGroupCount(); ++g) {
            // A copy, because ApplySizeFactor changes the points and the library's own group must
            // keep its size.
            TRailAccessories group = holder.GetAccessoryGroup(g);
            if (group.empty())
                continue;
            ApplySizeFactor(group);
            TPaletteButton button;
            button.Kind = TPaletteButton::TKind::Accessory;
            button.Tag = g;
            button.Picture = ClearedPicture(width, height, background);
            DrawAccessoryPreview(group, button.Picture, true, 0, -90, width / 130.0 + 0.5, style.Preview);
            button.UsedKey = group.front().Name;
            button.Used = highlight && ShowsUsedMark(model, button.UsedKey);
            SetMarkPixel(button.Picture, background, button.Used);
            // Rows are height + 2 apart and follow the group index, so a skipped empty group
            // leaves its row free. At height 96, group 2 runs from 196 to 294.
            button.Bounds = TRect{0, (height + 2) * g, width + 4, (height + 2) * g + height + 2};
            button.Hint = SelectLanguageText(group.front().Hint);
            buttons.push_back(std::move(button));
        }
        return buttons;
    }

    if (library->LibType == QChar(TLibraryType::Vehicles)) {
        for (size_t i = 0; i < model.LibraryParts.size(); ++i) {
            const TRail &part = *model.LibraryParts[i];
            // Picture, caption and hint all come from the first group, so a part without one, or
            // with an empty one, gets no button.
            if (part.AccessoryGroupCount() == 0 || part.GetAccessoryGroup(0).empty())
                continue;
            TRailAccessories group = part.GetAccessoryGroup(0);
            ApplySizeFactor(group);
            TPaletteButton button;
            button.Kind = TPaletteButton::TKind::Vehicle;
            button.Tag = int32_t(i);
            button.Picture = ClearedPicture(width, height, background);
            DrawAccessoryPreview(group, button.Picture, false, part.GetLength() / 2, 180, width / 180.0 + 0.5,
                                 style.Preview);
            // Vehicles carry no used key and are never marked; the corner is still set to the
            // background in case the drawing covered it.
            SetMarkPixel(button.Picture, background, false);
            // The button is taller than its picture: a picture of 32 gives a button of 56.
            const int32_t buttonHeight = RoundPixels(height * 1.75);
            button.Bounds = TRect{0, buttonHeight * int32_t(i), width + 4, buttonHeight * int32_t(i + 1)};
            button.Caption = SelectLanguageText(group.front().Name);
            button.Hint = group.front().Hint;
            buttons.push_back(std::move(button));
        }
        return buttons;
    }

    int32_t top = 0;
    // The type is tested first, so the hidden list is loaded only for a library without a type
    // letter. When loading reports false no unhide button is made and the parts start at the top.
    if (library->LibType.isNull() && LoadHiddenItems(model)) {
        buttons.push_back(UnhideButton(model, width, height, background, style));
        top = buttons.back().Bounds.Bottom + 2;
    }
    // Counts buttons made, not parts, so hidden parts leave no gap. With part 1 of 0 to 2 hidden,
    // part 2 takes the second row but keeps Tag 2, its index in LibraryParts.
    int32_t made = 0;
    for (size_t i = 0; i < model.LibraryParts.size(); ++i) {
        TRail &part = *model.LibraryParts[i];
        if (model.HiddenItems.contains(TLibraryModel::HiddenKey(part)))
            continue;
        TPaletteButton button;
        button.Kind = TPaletteButton::TKind::Part;
        button.Tag = int32_t(i);
        button.Picture = ClearedPicture(width, height, background);
        {
            // The canvas lives only in this block, so drawing has ended before SetMarkPixel writes
            // to the same picture.
            TPainterCanvas canvas(&button.Picture);
            const TColor ink = (part.PropFlags & TRailProp::Obsolete) ? clMaroon : clBlack;
            canvas.Pen.Color = ink;
            canvas.Font.Color = ink;
            // The caller's style is constant and shared by all buttons, so the library's sleeper
            // width goes into a copy.
            TPreviewStyle preview = style.Preview;
            preview.LibrarySleeperWidth = model.LibrarySleeperWidth;
            DrawPreview(part, canvas, width, height, PalettePreviewDrawFlags(part), true,
                        PalettePreviewZoom(part, width, path), preview);
        }
        button.UsedKey = TLibraryModel::UsedKey(part);
        // With highlighting off no part counts as used here, though its key is still given to the
        // button.
        button.Used = highlight && ShowsUsedMark(model, button.UsedKey);
        SetMarkPixel(button.Picture, background, button.Used);
        const int32_t y = (height + 2) * made + top;
        button.Bounds = TRect{0, y, width + 4, y + height + 2};
        button.HidePopup = !path;
        button.Hint = PartHintText(part, path);
        buttons.push_back(std::move(button));
        ++made;
    }
    return buttons;
}
