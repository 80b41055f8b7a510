#pragma once
/** @file painter_canvas.h TPainterCanvas: TCanvas drawn with a QPainter on any paint device (a
 *  QImage for export and tests, a widget in its paint event, an SVG generator). */
#include <memory>

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QTransform>

#include "platform/canvas.h"

class QPainter;
class QPaintDevice;

/** A canvas that draws through QPainter; antialiasing is off unless switched on. */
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
};
