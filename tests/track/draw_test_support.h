#pragma once
/** @file draw_test_support.h Shared pieces of the 2D drawing tests: the fixture that resets what a
 *  drawing reads, H0 metrics, a spy that logs the accessory and separator calls between the canvas
 *  calls, fixed noise brushes, and a summary of a recorded drawing by kind of stroke. */
#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include "foundation/canvas_routines.h"
#include "foundation/library_routines.h"
#include "platform/recording_canvas.h"
#include "tests/track/test_rail.h"
#include "track/rail_services.h"

namespace DrawTest {

/** H0 track: gauge 16.5, sleepers 28 × 2.6 mm, rail head 1 mm. */
inline TRailMetrics H0()
{
    TRailMetrics m;
    m.Gauge = 16.5;
    m.Scale = 87;
    m.RailWidth = 1;
    m.RailHeight = 2;
    m.SleeperWidth = 28;
    m.SleeperHeight = 2;
    m.SleeperDepth = 2.6f;
    return m;
}

/** A 32 × 32 brush of random greys from a fixed seed: `base` + a value below `spread`; with
 *  `checker` only every other pixel is grey and the rest white. */
inline QImage FixedNoiseBitmap(int base, int spread, bool checker)
{
    QImage image(32, 32, QImage::Format_RGB32);
    uint32_t state = 12345;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            state = state * 1103515245u + 12345u;
            const int grey = base + int((state >> 16) % uint32_t(spread));
            image.setPixel(x, y, checker && (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(grey, grey, grey));
        }
    return image;
}

/** Resets every global the drawings read, installs fixed noise brushes and sets the painter's
 *  pen, brush and label font on the canvas. */
class TDrawFixture : public TrackTest::TRailFixture {
protected:
    void SetUp() override
    {
        TrackTest::TRailFixture::SetUp();
        View = TPlanView();
        AngleFontCache.Clear();
        View.LibrarySleeperWidth = 28;
        View.Brushes.Noise = &Noise;
        View.Brushes.CheckerNoise = &CheckerNoise;
        PreparePainterCanvas(Canvas);
    }
    void TearDown() override
    {
        View = TPlanView();
        AngleFontCache.Clear();
        TrackTest::TRailFixture::TearDown();
    }

public:
    /** Sets what the plan painter sets before a piece draws: black pen 1 wide, white brush, the label font. */
    static void PreparePainterCanvas(TCanvas &canvas)
    {
        canvas.Pen = TPen();
        canvas.Brush = TBrush();
        canvas.Font = TFont();
        canvas.Font.Name = QStringLiteral("Arial");
        canvas.Font.Height = -12;
    }

protected:
    QImage Noise = FixedNoiseBitmap(170, 80, false);
    QImage CheckerNoise = FixedNoiseBitmap(190, 60, true);
    TRecordingCanvas Canvas{2000, 2000};
};

/** One logged call of the spy: what was called and how many canvas calls came before it. */
struct TSpyEvent {
    QString What; ///< "ballast", "accessories", "on top", "joint"
    size_t At;    ///< number of canvas calls recorded before it
    bool operator==(const TSpyEvent &) const = default;
};

/** A piece class whose accessory and separator drawing only logs, so that the order of the passes
 *  can be checked against the canvas calls. */
template <class TBase>
class TSpy : public TBase {
public:
    template <class... TArgs>
    explicit TSpy(TRecordingCanvas &canvas, TArgs &&...args) : TBase(std::forward<TArgs>(args)...), Recorder(canvas)
    {
    }
    void DrawJointMarker(const TDrawContext &, const TJunctionPoint &joint, float width) const override
    {
        Events.push_back({QStringLiteral("joint"), Recorder.Calls().size()});
        MarkedJoints.push_back(joint);
        MarkerWidths.push_back(width);
    }
    void DrawAccessories(const TDrawContext &, bool ballastPass) const override
    {
        Events.push_back({ballastPass ? QStringLiteral("ballast") : QStringLiteral("accessories"), Recorder.Calls().size()});
    }
    void DrawAccessoriesOnTop(const TDrawContext &) const override
    {
        Events.push_back({QStringLiteral("on top"), Recorder.Calls().size()});
    }
    /** Returns the names of the logged calls in order. */
    QStringList EventNames() const
    {
        QStringList names;
        for (const TSpyEvent &e : Events)
            names << e.What;
        return names;
    }

    TRecordingCanvas &Recorder;
    // The log of a spy that draws through const operations.
    mutable std::vector<TSpyEvent> Events;
    mutable TJunctionPoints MarkedJoints;
    mutable std::vector<float> MarkerWidths;
};

/** How many strokes of each kind a drawing made, told apart by their pens and brushes. */
struct TStrokeCounts {
    int RoadbedBands = 0;  ///< polygons with a bitmap brush and no outline
    int Decks = 0;         ///< silver polygons without outline
    int Fills = 0;         ///< other polygons without outline (colour fills)
    int Sleepers = 0;      ///< silver polygons outlined in another colour than the portals' black or red
    int OtherPolygons = 0; ///< anything else (portal segments)
    int RailLines = 0;     ///< lines with the rail pen width and not the route colour
    int ThinLines = 0;     ///< lines with the painter's pen width (outlines, start tick)
    int RouteLines = 0;    ///< lines in the route colour
    int Texts = 0;
    bool operator==(const TStrokeCounts &) const = default;
};

inline void PrintTo(const TStrokeCounts &c, std::ostream *out)
{
    *out << "{roadbed " << c.RoadbedBands << ", decks " << c.Decks << ", fills " << c.Fills << ", sleepers "
         << c.Sleepers << ", other polygons " << c.OtherPolygons << ", rails " << c.RailLines << ", thin "
         << c.ThinLines << ", route " << c.RouteLines << ", texts " << c.Texts << "}";
}

/** Returns the calls with every polyline replaced by the lines it draws, point to point with its pen,
 *  so that a test counts what is drawn rather than how the drawing asked for it. */
inline std::vector<TCanvasCall> AsLines(const std::vector<TCanvasCall> &calls)
{
    std::vector<TCanvasCall> result;
    for (const TCanvasCall &c : calls) {
        if (c.Primitive != TCanvasPrimitive::Polyline) {
            result.push_back(c);
            continue;
        }
        for (size_t k = 1; k < c.Points.size(); ++k) {
            TCanvasCall line = c;
            line.Primitive = TCanvasPrimitive::Line;
            line.Points = {c.Points[k - 1], c.Points[k]};
            result.push_back(line);
        }
    }
    return result;
}

/** A recorded drawing sorted by kind of stroke, with the texts it wrote; polylines count as their lines. */
struct TDrawSummary : TStrokeCounts {
    QStringList TextsDrawn;

    /** Sorts the calls; `railWidth` is the rail pen width in pixels, `routeColor` the route colour. */
    static TDrawSummary Of(const std::vector<TCanvasCall> &calls, int32_t railWidth, TColor routeColor)
    {
        TDrawSummary s;
        for (const TCanvasCall &c : AsLines(calls)) {
            switch (c.Primitive) {
            case TCanvasPrimitive::Polygon:
                if (c.Pen.Style == psClear && c.Brush.Bitmap())
                    ++s.RoadbedBands;
                else if (c.Pen.Style == psClear && c.Brush.Color() == clSilver)
                    ++s.Decks;
                else if (c.Pen.Style == psClear)
                    ++s.Fills;
                else if (c.Brush.Color() == clSilver && c.Pen.Color != clBlack && c.Pen.Color != clRed)
                    ++s.Sleepers;
                else
                    ++s.OtherPolygons;
                break;
            case TCanvasPrimitive::Line:
                if (c.Pen.Color == routeColor)
                    ++s.RouteLines;
                else if (c.Pen.Width == railWidth)
                    ++s.RailLines;
                else if (c.Pen.Width == 1)
                    ++s.ThinLines;
                break;
            case TCanvasPrimitive::Text:
                ++s.Texts;
                s.TextsDrawn << c.Text;
                break;
            default:
                break;
            }
        }
        return s;
    }
};

} // namespace DrawTest
