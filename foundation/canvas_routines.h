#pragma once
/** @file canvas_routines.h Shared drawing routines on a TCanvas: joint arrows and end marks in plan
 *  coordinates, outlines and circles in pixels, rotated text with its font cache, fitting a font to
 *  a width and the captions of the library part buttons. */
#include <map>
#include <memory>

#include <QImage>
#include <QString>

#include "foundation/plan_view.h"
#include "platform/types.h"
#include "platform/canvas.h"
#include "foundation/junction_point.h"

// ---- plan coordinates (mapped through the context's view) -------------------------------------

/** Draws a filled dart at the joint pointing along its Direction; `length` in plan mm. clNone
 *  draws only the outline (clear brush). The brush style and then its colour are restored. */
void DrawJointArrow(const TDrawContext &dc, const TJunctionPoint &joint, TColor color, double length);
/** Draws the same dart with the joint's X, Y and `length` taken as canvas pixels; the brush colour
 *  is set to `color` and left so. */
void DrawJointArrowUnscaled(TCanvas &canvas, const TJunctionPoint &joint, TColor color, double length);
/** Draws an X across the track end: `size` in plan mm, `penWidth` in plan mm (at least 2 pixels);
 *  pen colour and width are restored. */
void DrawTrackEndMarks(const TDrawContext &dc, const TJunctionPoint &joint, TColor color, double size,
                       double penWidth);
/** Places the relative steps (plan mm) from the joint along its Direction, maps them to the screen
 *  and draws one polygon with the current pen and brush. */
void DrawTransformedPolygon(const TDrawContext &dc, const TJunctionPoint &joint, const TCoords &steps);

// ---- pixels -----------------------------------------------------------------------------------

/** Draws the lines (x1,y1) → (x2,y1) → (x2,y2) → (x1,y2) → (x1,y1) with the current pen. */
void DrawRectOutline(TCanvas &canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
/** Draws a black dotted line from x1 to x2 through the middle height of the two y; pen colour and
 *  style are restored. With the pen in pmXor the line keeps the pen's colour: a black one would leave
 *  every pixel as it was, where a rubber shape's line must show and be erased by drawing it again. */
void DrawDottedMidline(TCanvas &canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
/** Draws a circle of radius r about (cx, cy) as lines between points `step` radians apart.
 *  @pre step > 0 */
void DrawCircleOutline(TCanvas &canvas, int32_t cx, int32_t cy, double r, double step);
/** Draws the unfilled circle of a drag from (x1, y1) to (x2, y2); the brush style is restored. */
void DrawDragCircle(TCanvas &canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

/** Builds the outline of a circle, ring or ring sector at a joint in the view's pixels (EllipseArcPoints)
 *  and, when a canvas is given, draws it: a sector as one polygon with the current pen and brush; a full circle or
 *  ring filled without a seam (pen in the brush colour), then outlined by its outer and inner rings. */
void DrawEllipseArc(TCanvas *canvas, const TPlanView &view, const TJunctionPoint &joint, const TCoords &coords,
                    int arcFlag, TPoints &points);

/** Returns a text of blanks at least as wide as one symbol-font bullet in the canvas font, used to
 *  indent list lines that start with such a bullet. */
QString WingdingsIndent(TCanvas &canvas);

// ---- text and fonts ---------------------------------------------------------------------------

/** A cache of rotated fonts keyed by angle and height only: the first font asked for with given
 *  numbers decides the face for every later request with them, until Clear. */
class TAngleFontCache {
public:
    /** Returns the cached font for the angle (degrees) and height (pixels), made from `font` when
     *  missing. The pointer stays valid until Clear. */
    const TFont *GetFont(const TFont &font, int32_t angle, int32_t height);
    /** Forgets every cached font. */
    void Clear();
    /** Returns the number of cached fonts. */
    int32_t Count() const { return int32_t(Fonts.size()); }

private:
    std::map<QString, std::unique_ptr<TFont>> Fonts; ///< key "angle_height"
    QString LastKey;                                 ///< key of the last request; empty after Clear
    const TFont *LastFont = nullptr;                 ///< font of LastKey
};

/** The program's one cache of rotated label fonts; emptied when the plan is cleared and when the
 *  settings change. */
extern TAngleFontCache AngleFontCache;

/** Writes the text turned by `angle` degrees (counter-clockwise) with a font made for this call
 *  from the canvas font; goes through the canvas's TextOut (its brush and pen-position rules). */
void TextOutAngle(TCanvas &canvas, int32_t x, int32_t y, int32_t angle, const QString &text);
/** Writes the text turned by `angle` degrees with the canvas font's height through AngleFontCache. */
void DrawRotatedText(TCanvas &canvas, int32_t x, int32_t y, int32_t angle, const QString &text);
/** Writes the text with the cache's font for (canvas font, angle, height), in the canvas font's
 *  colour and with the brush's background rule; the canvas font and pen position stay. */
void TextOutCachedFont(TCanvas &canvas, int32_t x, int32_t y, int32_t angle, int32_t height, const QString &text,
                       TAngleFontCache &cache);

/** Lowers the canvas font one point at a time while the text is wider than `width` pixels and the
 *  size is at least 9 (so it stops at 8 at the least). */
void FitFontToWidth(TCanvas &canvas, int32_t width, const QString &text);

/** What the caption of a library part button takes from the main window. */
struct TCaptionResources {
    int32_t InterfaceLanguage = 0;  ///< the interface language index
    QString InterfaceFontName;      ///< the main window's font name (used for Japanese, index 25)
    const QImage *LayerIcon = nullptr; ///< image 0 of the layers image list, drawn before the caption; not owned
};

/** Measures or draws the caption of a library part button on the canvas of a bitmap of
 *  width × height pixels. size (1, 1): measures word-wrapped, sets size to the measured right and
 *  bottom, draws nothing; (−1, 1): one line with an ellipsis, size.Y := the text height; anything
 *  else: word-wrapped, size unchanged. After drawing, the layer icon goes to the left. */
void DrawCenteredCaption(TCanvas &canvas, int32_t width, int32_t height, const QString &caption, TPoint &size,
                         const TCaptionResources &resources);
