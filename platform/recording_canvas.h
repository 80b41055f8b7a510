#pragma once
/** @file recording_canvas.h TRecordingCanvas: a canvas that keeps every resolved call instead of
 *  drawing, for tests of drawing code. */
#include <map>
#include <utility>
#include <vector>

#include "platform/canvas.h"

/** A canvas that records its calls; pixels written with SetPixel read back, others read Background. */
class TRecordingCanvas : public TCanvas {
public:
    /** Creates an empty recording of a surface of width × height pixels. */
    explicit TRecordingCanvas(int32_t width = 1000, int32_t height = 1000);

    /** Returns the calls in the order they were made. */
    const std::vector<TCanvasCall> &Calls() const { return Recorded; }
    /** Returns the calls of one primitive, in order. */
    std::vector<TCanvasCall> CallsOf(TCanvasPrimitive primitive) const;
    /** Forgets the recorded calls and written pixels (the pen, brush and font stay). */
    void ClearCalls();
    /** Returns every call as one line of text, for failure messages. */
    QString Dump() const;

    TColor Background = clWhite; ///< what unwritten pixels read

protected:
    void Execute(const TCanvasCall &call) override;
    TColor ReadPixel(int32_t x, int32_t y) const override;
    TRect DeviceRect() const override;
    void ApplyClip(const std::optional<TRect> &rect) override;

private:
    std::vector<TCanvasCall> Recorded;
    std::map<std::pair<int32_t, int32_t>, TColor> WrittenPixels;
    int32_t Width;
    int32_t Height;
};
