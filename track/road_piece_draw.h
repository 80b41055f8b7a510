#pragma once
/** @file road_piece_draw.h The one plan-view drawing of the plain road pieces (straight and curve):
 *  the passes and their order are shared, the piece's course gives the band, edges and markings. */
#include "platform/types.h"
#include "track/rail_draw_common.h"
#include "track/road_markings.h"

class TRail;

/** The course of a plain road piece from joint 0 to joint 1 as its drawing needs it. Made for one
 *  drawing, with its context. */
class TRoadCourse {
public:
    explicit TRoadCourse(const TDrawContext &dc) : Dc(dc) {}
    virtual ~TRoadCourse() = default;
    TRoadCourse(const TRoadCourse &) = delete;
    TRoadCourse &operator=(const TRoadCourse &) = delete;

    /** Returns the band of the half width (mm) along the piece as a screen polygon. */
    virtual TPoints Band(double halfWidth) const = 0;
    /** Draws the two road edges; `bandDrawn` tells whether the road band was drawn last. */
    virtual void Edges(bool bandDrawn) const = 0;
    /** Draws the dashes of one dashed marking with the current pen and brush. */
    virtual void DashedMarking(const TRoadMarking &marking) const = 0;
    /** Draws one continuous marking with the current pen and brush. */
    virtual void SolidMarking(const TRoadMarking &marking) const = 0;

protected:
    const TDrawContext &Dc;
};

/**
 * Draws a plain road piece: bridge deck, accessories, band (darker in a tunnel), joint lines in band
 * colour for compound roads, markings, edges, the records drawn on top, tunnel marks and joint markers,
 * each under its drawing flag. Pen and brush colours are given back afterwards.
 */
void DrawRoadPiece(const TDrawContext &dc, const TRail &piece, const TRoadCourse &course);
