#pragma once
/** @file part_palette.h The part palette of the current library as the window shows it: one button per
 *  part (or accessory group, or vehicle) with its picture, caption and hint, the unhide button of a
 *  track library with hidden parts, and the marks of the parts already used. The window makes its
 *  buttons from this description. */
#include <cstdint>
#include <vector>

#include <QImage>
#include <QString>

#include "layout/library_previews.h"
#include "platform/types.h"
#include "track/rail_accessory.h"
#include "track/rail_draw_common.h"

class TLibraryModel;
class TRail;
struct TLibrary;

/** The screen facts the palette's pictures follow. */
struct TPaletteStyle {
    TPreviewStyle Preview;            ///< lettering of the pictures
    QString InterfaceFontName;        ///< the main window's font (the Japanese interface letters with it)
    const QImage *LayerIcon = nullptr;///< the layers icon of the unhide button; not owned, none: no icon
};

/** Background of pictures on plain buttons where highlighting is off (the button face). */
inline constexpr TColor PaletteButtonFace = 0xF0F0F0;
/** Background of accessory and vehicle pictures where highlighting is off. */
inline constexpr TColor PalettePlainBackground = 0xFEFEFE;
/** The drawing flags of a part picture: no labels, no outlines, no start tick (200). */
inline constexpr int32_t PalettePreviewFlags = TDrawFlag::NoLabel | TDrawFlag::NoOutline | TDrawFlag::NoStartTick;
/** The same for a part whose centre rail lies off the axis, with the centre rail (1224). */
inline constexpr int32_t PalettePreviewFlagsOffsetRail = PalettePreviewFlags | TDrawFlag::CenterRail;

/** Returns the text of a length in the display unit: mm / UnitFactor as "%g" in millimetres for track
 *  libraries, else "%.2f", then a blank and the unit name ("mm" or "in"). */
QString PaletteLengthText(double mm, bool pathLibrary);
/** Returns an angle in the general number format followed by "°". */
QString PaletteAngleText(double degrees);
/** Returns the unit name of the display unit, as the ruler corner shows it: "mm" or "in". */
QString DisplayUnitName();

/** Returns the hint of a track-library part: its geometry by class, an empty text for a reference to
 *  another library's part, then the name of a fixed named first accessory, the name in front when
 *  buttons show part numbers, "#" and the part number, and the obsolete mark; trimmed. */
QString PartHintText(const TRail &part, bool pathLibrary);

/** Returns the picture height of the palette of a library for a picture width (pixels). */
int32_t PalettePictureHeight(const TLibrary &library, int32_t width);
/** Returns the picture background of the palette of a library (highlight colour when highlighting). */
TColor PaletteBackground(const TLibrary &library);
/** Returns the picture zoom of a track part: its scale × width / 32000, × 2.25 in a path library. */
double PalettePreviewZoom(const TRail &part, int32_t width, bool pathLibrary);
/** Returns the drawing flags of a track part's picture. */
int32_t PalettePreviewDrawFlags(const TRail &part);
/** Returns the name of group 0's first accessory when that one is fixed to the part; empty otherwise. */
QString FixedAccessoryName(const TRail &part);
/** Sizes an accessory group by its first record's preview size factor: the points of every outline record,
 *  the first two points of every other shape. */
void ApplySizeFactor(TRailAccessories &group);

/** Marks a part used: its key is added to UsedParts (once) and the palette is told. */
void MarkPartButtonUsed(TLibraryModel &model, const QString &key);
/** Forgets every used mark (a new plan or a plan loaded); the palette's buttons stay, only their marks go. */
void ClearUsedPartMarks(TLibraryModel &model);
/** Returns the colour a used picture's bottom-left pixel gets: the background minus 1. */
TColor UsedMarkColor(TColor background);

/** One button of the palette. */
struct TPaletteButton {
    enum class TKind : uint8_t { Unhide, Part, Accessory, Vehicle };
    TKind Kind = TKind::Part;
    int32_t Tag = -1;        ///< the part index (accessory libraries: the group index); −1 the unhide button
    TRect Bounds;            ///< position and size in the palette panel, pixels
    QImage Picture;          ///< the glyph; its bottom-left pixel is the transparent colour
    QString Caption;         ///< vehicles only
    QString Hint;
    QString UsedKey;         ///< the key MarkPartButtonUsed takes for this button
    bool Used = false;       ///< the part is marked used
    bool HidePopup = false;  ///< the button offers "hide" (track libraries that are not path libraries)
};

/** Builds the palette of the current library for a panel `panelWidth` pixels wide (the picture width is
 *  panelWidth − 4): the unhide button (track libraries with a hidden-parts file), then one button per
 *  accessory group, vehicle or visible part. Reloads HiddenItems. None without a current library. */
std::vector<TPaletteButton> BuildPartPalette(TLibraryModel &model, int32_t panelWidth,
                                             const TPaletteStyle &style = {});
