/*
 * Keeps each executed canvas call in a list instead of drawing it, so a test can examine the
 * sequence afterwards. Pixel calls also fill a map keyed by coordinates, from which pixel reads
 * are answered.
 */
#include "platform/recording_canvas.h"

#include <QStringList>

TRecordingCanvas::TRecordingCanvas(int32_t width, int32_t height)
    : Width(width), Height(height)
{
}

std::vector<TCanvasCall> TRecordingCanvas::CallsOf(TCanvasPrimitive primitive) const
{
    std::vector<TCanvasCall> result;
    for (const TCanvasCall &call : Recorded)
        if (call.Primitive == primitive)
            result.push_back(call);
    return result;
}

void TRecordingCanvas::ClearCalls()
{
    Recorded.clear();
    WrittenPixels.clear();
}

QString TRecordingCanvas::Dump() const
{
    QStringList lines;
    for (const TCanvasCall &call : Recorded)
        lines << call.ToString();
    return lines.join(QLatin1Char('\n'));
}

void TRecordingCanvas::Execute(const TCanvasCall &call)
{
    // Only Pixel calls reach the map, so a line or fill over a point does not change what
    // ReadPixel returns there; a repeated write keeps the last colour.
    if (call.Primitive == TCanvasPrimitive::Pixel)
        WrittenPixels[{call.Points[0].X, call.Points[0].Y}] = call.Pen.Color;
    Recorded.push_back(call);
}

TColor TRecordingCanvas::ReadPixel(int32_t x, int32_t y) const
{
    // With Width 1000, x = 999 is still read and x = 1000 gives -1.
    if (x < 0 || y < 0 || x >= Width || y >= Height)
        return -1;
    const auto found = WrittenPixels.find({x, y});
    return found != WrittenPixels.end() ? found->second : ColorToRGB(Background);
}

TRect TRecordingCanvas::DeviceRect() const
{
    return {0, 0, Width, Height};
}

void TRecordingCanvas::ApplyClip(const std::optional<TRect> &)
{
    // Clipping only narrows ClipRect here; every call is still recorded.
}
