#pragma once
/** @file road_test_pieces.h Road metrics, marking records and recording-canvas filters shared by the
 *  road piece tests. */
#include <algorithm>
#include <vector>

#include <QString>

#include "platform/recording_canvas.h"
#include "tests/test_support.h"
#include "tests/track/joint_record.h"
#include "track/rail.h"
#include "track/rail_accessory.h"

namespace RoadTest {

/** A road 40 mm wide and 2 mm thick on H0 track metrics. */
inline TRailMetrics RoadMetrics()
{
    TRailMetrics m = KavroTest::H0TrackMetrics(40, 2, 30, 6, 0);
    m.IsPath = 1;
    return m;
}

using TrackTest::J;

/** Returns an enabled marking record: dash and gap, lateral offset and width, fill colour text. */
inline TRailAccessory Marking(double dash, double gap, double offset, double width,
                              const QString &colour = QStringLiteral("CLWHITE"), double key = 1.0)
{
    TRailAccessory r;
    InitRailAccessory(r);
    r.Name = QStringLiteral("Markings");
    r.Shape = asProfile2D;
    r.Enabled = 1;
    r.FillColourText = colour;
    r.Points = {TCoord{key, 0}, TCoord{dash, gap}, TCoord{offset, width}};
    return r;
}

/** Returns the recorded polygons filled with the colour. */
inline std::vector<TCanvasCall> PolygonsIn(const TRecordingCanvas &canvas, TColor color)
{
    std::vector<TCanvasCall> out;
    for (const TCanvasCall &c : canvas.CallsOf(TCanvasPrimitive::Polygon))
        if (c.Brush.Color() == color)
            out.push_back(c);
    return out;
}

/** Returns the recorded lines drawn with the pen colour. */
inline std::vector<TCanvasCall> LinesIn(const TRecordingCanvas &canvas, TColor color)
{
    std::vector<TCanvasCall> out;
    for (const TCanvasCall &c : canvas.CallsOf(TCanvasPrimitive::Line))
        if (c.Pen.Color == color)
            out.push_back(c);
    return out;
}

/** Returns the middle of the points' bounding box. */
inline TCoord Middle(const TPoints &points)
{
    int32_t minX = points.at(0).X, maxX = minX, minY = points.at(0).Y, maxY = minY;
    for (const TPoint &p : points) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    return TCoord{(minX + maxX) / 2.0, (minY + maxY) / 2.0};
}

} // namespace RoadTest
