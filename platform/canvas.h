#pragma once
/** @file canvas.h TCanvas: the GDI-like drawing surface every drawing routine is written against
 *  (pen, brush, font, pen position, integer pixels, the window system's end-point and arc rules),
 *  and the resolved call record its backends receive. */
#include <cstdint>
#include <optional>
#include <vector>

#include <QFont>
#include <QImage>
#include <QString>

#include "platform/types.h"

/** Pen styles; the dashed ones apply only to pens one pixel wide (wider pens draw solid). */
enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

/** Pen mixing modes: how pen and brush colours combine with the pixels below. */
enum TPenMode : uint8_t {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};

/** Brush styles; the hatched ones draw their lines only and leave the gaps untouched. */
enum TBrushStyle : uint8_t { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

/** Font style bits. */
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

/** Font rendering quality as asked for; the draft and non-antialiased kinds turn smoothing off. */
enum TFontQuality : uint8_t { fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType, fqClearTypeNatural };

/** Font pitch as asked for. */
enum TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };

/** Flags of TCanvas::DrawText, with the window system's values. */
enum TDrawTextFlag : uint32_t {
    dtLeft = 0x0, dtCenter = 0x1, dtRight = 0x2, dtVCenter = 0x4, dtBottom = 0x8, dtWordBreak = 0x10,
    dtSingleLine = 0x20, dtNoClip = 0x100, dtCalcRect = 0x400, dtNoPrefix = 0x800, dtEndEllipsis = 0x8000
};

/** A width and height in pixels. */
struct TSize {
    int32_t cx = 0;
    int32_t cy = 0;
    bool operator==(const TSize &) const = default;
};

/** The pen of a canvas. */
struct TPen {
    TColor Color = clBlack;     ///< colour integer; system colours (negative) are resolved when drawing
    int32_t Width = 1;          ///< pixels; 0 draws one pixel wide
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
    bool operator==(const TPen &) const = default;
};

/** The brush of a canvas. Setting a colour makes a clear brush solid, as the window library does,
 *  so drawing code that sets a colour gets a filled figure. */
class TBrush {
public:
    TBrush() = default;
    /** Creates a brush with exactly these values (no clear-to-solid rule). */
    TBrush(TColor color, TBrushStyle style, const QImage *bitmap)
        : ColorValue(color), StyleValue(style), BitmapValue(bitmap) {}

    TColor Color() const { return ColorValue; }
    /** Sets the colour; a clear brush becomes solid. */
    void SetColor(TColor color)
    {
        ColorValue = color;
        if (StyleValue == bsClear)
            StyleValue = bsSolid;
    }
    TBrushStyle Style() const { return StyleValue; }
    void SetStyle(TBrushStyle style) { StyleValue = style; }
    /** Returns the pattern bitmap (not owned); when set it fills instead of the style. */
    const QImage *Bitmap() const { return BitmapValue; }
    /** Sets or removes (nullptr) the pattern bitmap; the image must outlive its use. */
    void SetBitmap(const QImage *bitmap) { BitmapValue = bitmap; }
    bool operator==(const TBrush &) const = default;

private:
    TColor ColorValue = clWhite;
    TBrushStyle StyleValue = bsSolid;
    const QImage *BitmapValue = nullptr;
};

/** The font of a canvas; heights are device pixels, so a printer canvas sets its own PixelsPerInch. */
struct TFont {
    QString Name = QStringLiteral("MS Sans Serif"); ///< the name the program asks for (substituted when drawing)
    int32_t Height = -11;       ///< pixels: negative = character height, positive = cell height, 0 = default
    TColor Color = clBlack;
    TFontStyles Style = 0;      ///< TFontStyle bits
    int32_t Orientation = 0;    ///< escapement in tenths of a degree, counter-clockwise on the screen
    TFontQuality Quality = fqDefault;
    TFontPitch Pitch = fpDefault;
    int32_t PixelsPerInch = 96; ///< converts Size to Height

    /** Returns the size in points: −Height × 72 / PixelsPerInch, halves away from zero. */
    int32_t Size() const;
    /** Sets Height to −points × PixelsPerInch / 72, halves away from zero. */
    void SetSize(int32_t points);
    bool operator==(const TFont &) const = default;
};

/** What a resolved call draws. */
enum class TCanvasPrimitive : uint8_t {
    Line,         ///< Points[0] → Points[1]; the end pixel is not drawn
    Polyline,     ///< open line through Points; the last pixel is not drawn
    Polygon,      ///< closed outline through Points, filled with the brush
    Rectangle,    ///< Rect (right and bottom outside), filled
    RoundRect,    ///< Rect with corner ellipse Corner (width, height), filled
    Ellipse,      ///< ellipse inside Rect, filled
    Arc,          ///< arc of the ellipse inside Rect from StartAngle over SweepAngle
    Pie,          ///< the arc closed by two radii, filled
    Chord,        ///< the arc closed by its chord, filled
    FillRect,     ///< Rect filled with the brush, no pen
    FrameRect,    ///< one-pixel frame just inside Rect in the brush colour, no pen
    Text,         ///< Text with its cell's top-left corner at Points[0], turned by Font.Orientation
    TextBox,      ///< Text laid out in Rect by TextFlags
    Pixel,        ///< one pixel at Points[0] in Pen.Color
    Image,        ///< Image with its top-left corner at Points[0]
    StretchImage  ///< Image scaled into Rect
};

/** One drawing call after the canvas rules were applied: the pen width is at least 1, dashes only
 *  on one-pixel pens, colours are plain RGB, rectangles are normalised, arc radials are angles, the
 *  font carries its installed family. Backends draw it; the recording canvas keeps it. */
struct TCanvasCall {
    TCanvasPrimitive Primitive = TCanvasPrimitive::Line;
    TPoints Points;             ///< pixels, as the primitive says
    TRect Rect;                 ///< normalised; right and bottom lie just outside the figure
    TSize Corner;               ///< RoundRect corner ellipse
    double StartAngle = 0;      ///< degrees, counter-clockwise on the screen from 3 o'clock (ellipse parameter)
    double SweepAngle = 0;      ///< degrees, counter-clockwise, in (0, 360]
    TPen Pen;
    TBrush Brush;
    TFont Font;
    QString Family;             ///< installed family of Font.Name
    QString Text;               ///< as drawn (symbol fonts already translated)
    std::vector<int32_t> Advances; ///< per-character advances of spaced text; empty = natural
    uint32_t TextFlags = 0;     ///< TDrawTextFlag bits of a TextBox
    bool OpaqueText = false;    ///< text cell filled with Brush.Color (brush style solid)
    QImage Image;

    /** Returns one line describing the call, for test failure messages. */
    QString ToString() const;
};

/** Returns the RGB value of a colour integer: system colours (negative) take the window system's
 *  standard colours, anything else its three low bytes. */
TColor ColorToRGB(TColor color);

/** Returns the QFont that draws `font` in its installed family at its pixel height. */
QFont CanvasQFont(const TFont &font);

/**
 * The drawing surface. The window system's rules live here once; a backend receives each call
 * resolved (Execute) and answers pixel reads, text measures and its own size.
 */
class TCanvas {
public:
    TCanvas() = default;
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;
    virtual ~TCanvas() = default;

    TPen Pen;
    TBrush Brush;
    TFont Font;
    TPoint PenPos; ///< current position of MoveTo/LineTo, pixels

    /** Moves the pen position. */
    void MoveTo(int32_t x, int32_t y);
    /** Draws from the pen position to (x, y), without the pixel at (x, y), and moves the pen there. */
    void LineTo(int32_t x, int32_t y);
    /** Draws connected lines through the points (the last pixel not drawn); the pen position stays. */
    void Polyline(const TPoints &points);
    /** Draws and fills the closed polygon through the points. */
    void Polygon(const TPoints &points);
    /** Draws and fills the rectangle from (x1, y1) to (x2 − 1, y2 − 1). */
    void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void Rectangle(const TRect &rect);
    /** Draws and fills a rectangle with corners rounded by an ellipse of w × h pixels. */
    void RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w, int32_t h);
    /** Draws and fills the ellipse inside the rectangle (right and bottom outside). */
    void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void Ellipse(const TRect &rect);
    /** Draws the arc of the ellipse inside (x1, y1, x2, y2) counter-clockwise on the screen from the
     *  radial through (x3, y3) to the radial through (x4, y4); equal radials give the whole ellipse. */
    void Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4);
    /** The Arc closed by two radii to the centre, filled. */
    void Pie(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4);
    /** The Arc closed by the chord between its ends, filled. */
    void Chord(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4);
    /** Fills the rectangle (right and bottom outside) with the brush; a clear brush fills nothing. */
    void FillRect(const TRect &rect);
    /** Draws a one-pixel frame just inside the rectangle with the brush colour. */
    void FrameRect(const TRect &rect);

    /** Writes the text with its cell's top-left corner at (x, y), turned by Font.Orientation about
     *  that corner; a solid brush fills the cell behind it. Moves the pen to (x + TextWidth, y). */
    void TextOut(int32_t x, int32_t y, const QString &text);
    /** Writes the text like TextOut but places character i at the sum of advances[0..i−1]. */
    void TextOutSpaced(int32_t x, int32_t y, const QString &text, const std::vector<int32_t> &advances);
    /** Writes the text with another font description (the canvas font's colour); the pen stays. */
    void TextOutWithFont(int32_t x, int32_t y, const QString &text, const TFont &font);
    /** Lays the text out in `rect` by TDrawTextFlag bits and draws it, or with dtCalcRect only
     *  measures it and sets rect's right and bottom. @return the height of the text in pixels. */
    int32_t DrawText(TRect &rect, const QString &text, uint32_t flags);
    /** Returns the text's advance width in the canvas font, pixels. */
    int32_t TextWidth(const QString &text);
    /** Returns the text's cell height (ascent + descent) in the canvas font, pixels. */
    int32_t TextHeight(const QString &text);
    /** Returns width and height together. */
    TSize TextExtent(const QString &text);

    /** Returns the colour of one pixel, or −1 where the surface cannot be read. */
    TColor Pixel(int32_t x, int32_t y);
    /** Sets one pixel (the pen mode does not apply). */
    void SetPixel(int32_t x, int32_t y, TColor color);
    /** Draws the picture with its top-left corner at (x, y). */
    void Draw(int32_t x, int32_t y, const QImage &image);
    /** Draws the picture scaled into the rectangle. */
    void StretchDraw(const TRect &rect, const QImage &image);

    /** Returns the drawable rectangle: the clip rectangle when one is set, else the whole surface. */
    TRect ClipRect() const;
    /** Limits drawing to the rectangle (right and bottom outside). */
    void SetClipRect(const TRect &rect);
    /** Removes the clip rectangle. */
    void ResetClipRect();

    /** Returns the pen as the backends draw it: width at least 1, dashes only at width 1. */
    static TPen ResolvePen(const TPen &pen, bool shapeOutline);
    /** Returns Arc's start angle and sweep (degrees, counter-clockwise on the screen, ellipse
     *  parameter) for the radials through (x3, y3) and (x4, y4) of the normalised rectangle. */
    static std::pair<double, double> ArcAngles(const TRect &rect, int32_t x3, int32_t y3, int32_t x4, int32_t y4);
    /** Returns the rectangle with left ≤ right and top ≤ bottom. */
    static TRect NormalizedRect(const TRect &rect);

protected:
    /** Draws one resolved call. */
    virtual void Execute(const TCanvasCall &call) = 0;
    /** Returns one pixel, or −1 where the surface cannot be read. */
    virtual TColor ReadPixel(int32_t x, int32_t y) const = 0;
    /** Returns the surface size as a rectangle from (0, 0). */
    virtual TRect DeviceRect() const = 0;
    /** Applies a clip rectangle (none = no clipping). */
    virtual void ApplyClip(const std::optional<TRect> &rect) = 0;
    /** Returns the advance width and cell height of the text in the font (family already substituted). */
    virtual TSize MeasureText(const TFont &font, const QString &text) const;
    /** Returns the size of the text laid out in `width` pixels by TDrawTextFlag bits. */
    virtual TSize MeasureTextBox(const TFont &font, int32_t width, const QString &text, uint32_t flags) const;

private:
    TCanvasCall MakeCall(TCanvasPrimitive primitive, bool shapeOutline) const;
    void ShapeCall(TCanvasPrimitive primitive, const TRect &rect);
    void ArcCall(TCanvasPrimitive primitive, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4);
    void TextCall(int32_t x, int32_t y, const QString &text, const TFont &font, const std::vector<int32_t> &advances);

    std::optional<TRect> Clip;
};
