#pragma once
/** @file icon_shapes.h Vector icons: the shape record, the icon, its defaults, the ARGB colour routines
 *  and the icon lists that the tool bars, the status bar and the direction chooser draw from. */
#include <cstdint>
#include <vector>

#include <QStringList>

#include "platform/types.h"

/** A point of an icon: two single-precision floats, X then Y, in icon units (the unit square). */
struct TIconPoint {
    float X = 0;
    float Y = 0;
    bool operator==(const TIconPoint &) const = default;
};
using TPointsArray = std::vector<TIconPoint>;

/** Shape kinds of `TIconShape::Kind`; other values draw nothing. */
enum : uint8_t {
    IconPolyline = 0,    ///< vertices, a line from each point to the next
    IconRectangle = 1,   ///< P0 top-left, P1 size (or with Absolute the opposite corner)
    IconPolygon = 2,     ///< vertices of a closed figure
    IconEllipse = 3,     ///< P0 top-left of the box, P1 its size, whatever Absolute says
    IconArcInBox = 4,    ///< P0 top-left and P1 size of the full ellipse's box; P2 = (start, sweep) degrees
    IconArcByCentre = 5, ///< P0 centre, P1 radii; P2 = (start, sweep) degrees
};

/** Line caps of `StartCap`/`EndCap` (a negative value leaves the pen's cap unchanged). */
enum : int32_t {
    IconCapFlat = 0,
    IconCapSquare = 1,
    IconCapRound = 2,
    IconCapTriangle = 3,
    IconCapArrowAnchor = 20, ///< a filled arrowhead whose tip is the line's end point
};

/** Line joins of `LineJoin` (a negative value leaves the pen's join unchanged). */
enum : int32_t { IconJoinMiter = 0, IconJoinBevel = 1, IconJoinRound = 2, IconJoinMiterClipped = 3 };

/** Dash styles of `DashStyle`; patterns are in pen widths. */
enum : int32_t { IconDashSolid = 0, IconDash = 1, IconDot = 2, IconDashDot = 3, IconDashDotDot = 4 };

/** One shape of a vector icon: its kind, pen, fill and points. */
struct TIconShape {
    uint8_t Kind = 0;          ///< IconPolyline ... IconArcByCentre
    uint32_t PenColor = 0;     ///< ARGB, alpha in the top byte
    float PenWidth = 0;        ///< pixels, or icon units with ScalePenWidth; 0 or less keeps the pen's width
    int32_t StartCap = 0;      ///< cap at a line's start; negative keeps the pen's
    int32_t EndCap = 0;        ///< cap at a line's end; negative keeps the pen's
    int32_t LineJoin = 0;      ///< negative keeps the pen's join
    int32_t DashStyle = 0;     ///< applied on every outlined shape
    uint32_t FillColor = 0;    ///< ARGB of a solid fill, or of a gradient's start
    uint32_t FillColor2 = 0;   ///< ARGB of a gradient's end
    TIconPoint GradientFrom;   ///< icon units
    TIconPoint GradientTo;     ///< icon units
    bool Outline = false;      ///< the shape applies its pen fields and is stroked
    bool ScalePenWidth = false;///< PenWidth is multiplied by the drawing's scale
    bool Filled = false;       ///< rectangles, polygons and ellipses are filled before they are stroked
    bool GradientFill = false; ///< the fill is a linear gradient from GradientFrom to GradientTo
    bool Absolute = false;     ///< clear: polyline/polygon points after the first are offsets, a rectangle's P1 its size
    TPointsArray Points;       ///< read by kind
    bool operator==(const TIconShape &) const = default;
};

/** One icon: its shapes, drawn first to last. */
using TIconShapeSet = std::vector<TIconShape>;

/** A named icon list: the name at index i belongs to the icon at index i. */
struct TIconList {
    QStringList Names;
    std::vector<TIconShapeSet> Icons;

    /** Returns the number of entries. */
    int Count() const { return int(Icons.size()); }
    /** Appends one entry. */
    void Append(const QString &name, TIconShapeSet icon);
    /** Empties both arrays. */
    void Clear();
};

/** Icons of the tool bars, print preview, 3D viewer and status bar; the status bar reads indexes 5 and 31–35. */
extern TIconList ToolbarIcons;
/** The disabled looks of the two-image buttons, each right after its twin's position in ToolbarIcons. */
extern TIconList ToolbarIcons2;
/** The icons of the direction chooser. */
extern TIconList DirectionIcons;

extern uint32_t BtnFaceARGB;   ///< button-face colour as ARGB, set by the windows before they build or draw
extern uint32_t BtnShadowARGB; ///< button-shadow colour, opaque; set by BuildToolbarIcons
extern uint32_t GreyARGB;      ///< ARGB (255, 180, 180, 180); set by BuildToolbarIcons
extern int32_t IconSmoothingMode; ///< smoothing of every drawing: 2 (high quality, antialiased)

/** Returns A × 2^24 + R × 2^16 + G × 2^8 + B. */
constexpr uint32_t MakeARGB(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

/** Returns the colour RGB (already in ARGB channel order) with the alpha byte replaced by a. */
constexpr uint32_t MakeARGBFromRGB(uint8_t a, uint32_t rgb)
{
    return (uint32_t(a) << 24) | (rgb & 0x00FFFFFFu);
}

/** Returns the current value of a window-system colour: a negative value names a system colour by its
 *  low byte (15 button face, 16 button shadow, ...), any other value is returned unchanged. */
TColor ResolveSystemColor(TColor color);

/** System colours as window-system colour integers: the high byte marks a system colour, the low byte
 *  its index. */
constexpr TColor SysColorBtnFace = TColor(0xFF00000Fu);
constexpr TColor SysColorBtnShadow = TColor(0xFF000010u);

/** Returns a window-system colour (red in the low byte, system colours resolved first) as ARGB with alpha a. */
uint32_t ColorToARGB(TColor color, uint8_t a);

/** Sets the icon to count shapes (present shapes stay, new ones start empty) and gives every shape the
 *  defaults: black pen 1.0 wide on the first shape and 0 on the others, caps and join -1, solid, white
 *  fills, outlined, filled, absolute points. Points are not touched. */
void NewIconShapeSet(int count, TIconShapeSet &icon);

/** Empties the three icon lists, as at the end of the program; tests use it to start clean. */
void ClearIconLists();

/** Prepares the icon drawing backend once per process and returns its token.
 *  @return a non-zero token; raises EKavroError "Failed to start GDI+" when drawing is impossible. */
uintptr_t StartGdiPlus();

/** Releases the drawing backend started with token; the main window's last step. */
void ShutdownGdiPlus(uintptr_t token);

/** Set by the first window that started the backend (main window or direction chooser); while it is
 *  clear no icon list is built and buttons keep their plain glyphs. */
extern bool GdiPlusRunning;
/** The token of that start, kept for ShutdownGdiPlus. */
extern uintptr_t GdiPlusToken;
