/** @file flex_rail_draw.cpp 2D drawing of flexible track: the sections draw themselves; the piece
 *  adds joint markers, the marks between sections, tunnel portals, the unbent rest and the continuous
 *  look of an easement. */
#include "track/flex_rail.h"

#include <cstdlib>

#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "platform/canvas.h"
#include "track/rail_draw_common.h"
#include "track/straight_rail.h"
#include "track/joint_compat.h"

namespace FlexRailDrawImpl {

// Keep the canvas font size for the section labels (otherwise they are drawn 3 pixels smaller).
constexpr int32_t KeepFontSize = 0x8000;
// An easement's sleepers only: rails, markers, labels, outline, start tick and accessories off, no bed.
constexpr int32_t EasementSleepers = 0x5DF;
// An easement's rails: no sleepers, outline, start tick, accessories or bed; rails and labels as asked.
constexpr int32_t EasementRails = 0x5CF;

} // namespace FlexRailDrawImpl

void TFlexRail::Draw(const TDrawContext &dc) const
{
    TCanvas &canvas = dc.Canvas;
    const TPlanView &view = dc.View;
    const int32_t drawFlags = dc.Flags;
    using namespace FlexRailDrawImpl;
    const bool easement = PropFlags & TRailProp::Easement;
    const bool keepFont = drawFlags & KeepFontSize;
    const int32_t fontHeight = canvas.Font.Height;
    if (!keepFont)
        canvas.Font.Height = 3 - std::abs(fontHeight);
    int32_t sectionFlags = drawFlags;
    if (Finished)
        sectionFlags |= easement ? (TDrawFlag::NoJoints | TDrawFlag::NoLabel) : TDrawFlag::NoJoints;
    for (const std::unique_ptr<TRail> &section : Sections)
        section->Draw(dc.WithFlags(sectionFlags));
    if (!keepFont)
        canvas.Font.Height = fontHeight;

    // An easement is drawn once more as one continuous track: all sleepers first, then all rails over
    // them; only the section named "~E~" shows a label.
    if (Finished && easement) {
        if (drawFlags & TDrawFlag::Sleepers)
            for (const std::unique_ptr<TRail> &section : Sections)
                section->Draw(dc.WithFlags(EasementSleepers));
        int32_t rails = EasementRails;
        if (!(drawFlags & TDrawFlag::NoRails))
            rails &= ~TDrawFlag::NoRails;
        if (!(drawFlags & TDrawFlag::NoLabel))
            rails &= ~TDrawFlag::NoLabel;
        for (const std::unique_ptr<TRail> &section : Sections)
            section->Draw(dc.WithFlags(rails));
    }

    if (Finished && !(drawFlags & TDrawFlag::NoJoints)) {
        DrawJointMarker(dc, Joints.at(0), 0);
        DrawJointMarker(dc, Joints.at(1), 0);
        const TColor penColor = canvas.Pen.Color;
        if (Joints[0].Structure == 1 && Joints[1].Structure == 1 && canvas.Pen.Color == clBlack)
            canvas.Pen.Color = clGray;
        if (!easement) {
            // A small circle where one section meets the next.
            const double r = Metrics.Gauge / 6;
            for (size_t i = 1; i < Sections.size(); ++i) {
                const TJunctionPoint &j = Sections[i]->Joints.at(0);
                const TPoint a = view.PlanToScreen(j.X - r, j.Y - r);
                const TPoint b = view.PlanToScreen(j.X + r, j.Y + r);
                canvas.Ellipse(a.X, a.Y, b.X, b.Y);
            }
        }
        canvas.Pen.Color = penColor;
    }

    if (Finished) {
        DrawNeighbourTunnelPortal(dc, *this, Joints.at(0));
        DrawNeighbourTunnelPortal(dc, *this, Joints.at(1));
        return;
    }
    if (Remainder) {
        const TColor penColor = canvas.Pen.Color;
        canvas.Pen.Color = RemainderColor;
        Remainder->Draw(dc);
        canvas.Pen.Color = penColor;
    }
}
