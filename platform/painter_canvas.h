#pragma once
/** @file painter_canvas.h TPainterCanvas: TCanvas drawn with a QPainter on any paint device (a
 *  QImage for export and tests, a widget in its paint event, an SVG generator). */
#include <memory>
#include <vector>

#include <QBrush>
#include <QColor>
#include <QLineF>
#include <QPoint>
#include <QPen>
#include <QTransform>

#include "platform/canvas.h"

class QPainter;
class QPaintDevice;

/** A canvas that draws through QPainter; antialiasing is off unless switched on.
 *
 *  On a picture (a raster device the canvas began its own painter on) the canvas keeps runs of
 *  one-pixel solid lines and single pixels of one colour and hands each run to the painter in one call,
 *  which draws the same pixels as single calls would. The run is drawn before any other drawing, a
 *  pixel read, a clip change, a change of antialiasing and when the canvas ends, so that whoever
 *  looks at the picture through the canvas, or after it, sees every line in its place. On such a picture
 *  the painter is always clipped, to the whole picture when nothing smaller is asked for: the raster
 *  painter draws thin solid lines much faster under a clip rectangle, and one the size of the picture
 *  changes no pixel. */
class TPainterCanvas : public TCanvas {
public:
    /** Begins its own painter on the device (the device must outlive the canvas). */
    explicit TPainterCanvas(QPaintDevice *device);
    /** Draws with a painter the caller has begun (a paint event); the caller ends it. */
    explicit TPainterCanvas(QPainter &painter);
    ~TPainterCanvas() override;

    /** Switches antialiasing of figures on or off (text follows its font's quality). */
    void SetAntialiasing(bool on);
    bool Antialiasing() const { return AntiAlias; }

protected:
    void Execute(const TCanvasCall &call) override;
    TColor ReadPixel(int32_t x, int32_t y) const override;
    TRect DeviceRect() const override;
    void ApplyClip(const std::optional<TRect> &rect) override;

private:
    void DrawFigure(const TCanvasCall &call);
    void DrawText(const TCanvasCall &call);
    void DrawTextBox(const TCanvasCall &call);

    /** Returns whether the call can join the run of lines: a line of a one-pixel solid pen copied
     *  onto the picture without antialiasing, or a pixel. `color` receives the colour as drawn. */
    bool JoinsLineRun(const TCanvasCall &call, QColor &color) const;
    /** Adds the line or pixel to the run, drawing the run first when its colour differs. */
    void AddToLineRun(const TCanvasCall &call, const QColor &color);
    /** Draws the run of lines kept so far, if any. */
    void DrawLineRun();

    /** Clips the own painter on a picture to the whole picture. */
    void ClipToPicture();
    /** Sets the painter's transform unless it already has it (setting one is not cheap). */
    void UseTransform(const QTransform &transform);

    struct TPenCache {
        bool Valid = false;
        TPen Pen;
        QColor Color;
        QPen QtPen;
    };
    struct TBrushCache {
        bool Valid = false;
        TBrush Brush;
        QColor Color;
        QBrush QtBrush;
    };

    std::unique_ptr<QPainter> OwnPainter;
    QPainter *Painter = nullptr;
    QPaintDevice *Device = nullptr;
    QTransform BaseTransform; ///< the painter's transform when the canvas took it over
    bool AntiAlias = false;
    TPenCache PenCache;     ///< the Qt pen of the last figure drawn
    TBrushCache BrushCache; ///< the Qt brush of the last figure drawn
    bool RunsLines = false;        ///< lines are kept in runs (own painter on a raster device)
    std::vector<QLineF> LineRun;   ///< the lines not yet drawn, all of the colour RunColor
    std::vector<QPoint> PixelRun;  ///< the pixels not yet set, all of the colour RunColor
    uint8_t RunDirections = 0;     ///< the ways the lines of the run go (bits)
    QColor RunColor;
    QPen RunPen;                   ///< the one-pixel pen of RunColor
};
