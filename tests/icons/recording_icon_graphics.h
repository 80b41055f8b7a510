/*
 * Stores drawing calls instead of painting them, so that a test can compare the exact values a
 * drawing passed. Every override funnels into Add, which appends one record to Calls; Of then
 * picks out one kind. Calls grows in drawing order and is not emptied here, so a reused recorder
 * still holds the earlier drawing.
 */
#pragma once
// A surface that records what a drawing hands it, for exact checks of pens, brushes and geometry.
#include <string>
#include <vector>

#include "icons/icon_drawing.h"

// One record type serves all kinds: parts that a kind does not use keep their default values, so a
// "line" has an empty Box and its two ends in Points.
struct TRecordedIconCall {
    std::string What; ///< "line", "rect", "polygon", "ellipse", "arc", "fillrect", "fillpolygon", "fillellipse"
    TIconPen Pen;
    TIconBrush Brush;
    TIconBox Box;
    TPointsArray Points;
    // Start and Sweep hold an arc's angles just as passed, without conversion; other kinds leave
    // them 0.
    float Start = 0;
    float Sweep = 0;
};

class TRecordingIconGraphics : public TIconGraphics {
public:
    std::vector<TRecordedIconCall> Calls;

    void DrawLine(const TIconPen &pen, TIconPoint from, TIconPoint to) override
    {
        Add("line", pen, {}, {}, {from, to});
    }
    void DrawRectangle(const TIconPen &pen, const TIconBox &box) override { Add("rect", pen, {}, box); }
    void DrawPolygon(const TIconPen &pen, const TPointsArray &points) override { Add("polygon", pen, {}, {}, points); }
    void DrawEllipse(const TIconPen &pen, const TIconBox &box) override { Add("ellipse", pen, {}, box); }
    void DrawArc(const TIconPen &pen, const TIconBox &box, float start, float sweep) override
    {
        Add("arc", pen, {}, box, {}, start, sweep);
    }
    void FillRectangle(const TIconBrush &brush, const TIconBox &box) override { Add("fillrect", {}, brush, box); }
    void FillPolygon(const TIconBrush &brush, const TPointsArray &points) override
    {
        Add("fillpolygon", {}, brush, {}, points);
    }
    void FillEllipse(const TIconBrush &brush, const TIconBox &box) override { Add("fillellipse", {}, brush, box); }

    void Add(const char *what, const TIconPen &pen, const TIconBrush &brush, const TIconBox &box,
             const TPointsArray &points = {}, float start = 0, float sweep = 0)
    {
        TRecordedIconCall call;
        call.What = what;
        call.Pen = pen;
        call.Brush = brush;
        call.Box = box;
        call.Points = points;
        call.Start = start;
        call.Sweep = sweep;
        Calls.push_back(call);
    }

    /** Returns the calls of one kind, in order. */
    std::vector<TRecordedIconCall> Of(const std::string &what) const
    {
        // The result holds copies, so it stays valid when Calls grows later.
        std::vector<TRecordedIconCall> out;
        for (const TRecordedIconCall &c : Calls)
            if (c.What == what)
                out.push_back(c);
        return out;
    }
};
