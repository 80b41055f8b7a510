#pragma once
/** @file plain_piece_draw.h The one plan-view drawing of the plain track pieces (straight and curve):
 *  the passes and their order are shared, the piece's course gives the lines along it. */
#include "platform/types.h"
#include "track/rail_draw_common.h"

class TRail;

/** How a line along a plain piece places its ends beside the joints. */
enum class TCourseLineKind {
    Rail,    ///< a rail: the ends on the drawing grid
    Outline, ///< the outline at the sleeper ends
    Offset,  ///< a line beside the axis by a track offset (second track, offset centre rail)
};

/** The course of a plain piece from joint 0 to joint 1 as its drawing needs it. Made for one drawing,
 *  with its context. */
class TPieceCourse {
public:
    explicit TPieceCourse(const TDrawContext &dc) : Dc(dc) {}
    virtual ~TPieceCourse() = default;
    TPieceCourse(const TPieceCourse &) = delete;
    TPieceCourse &operator=(const TPieceCourse &) = delete;

    /** Returns the band of the half width (mm) along the piece as a screen polygon. */
    virtual TPoints Band(double halfWidth) const = 0;
    /** Draws the axis from joint 0 to joint 1. */
    virtual void AxisLine() const = 0;
    /** Draws the centre line of a piece drawn without rails. */
    virtual void CentreLineWithoutRails() const = 0;
    /** Draws the line `offset` + `extra` mm beside the axis (the side PointBeside(joint 0, offset) gives);
     *  the two parts are added in this order. */
    virtual void Line(double offset, TCourseLineKind kind, double extra = 0) const = 0;
    /** Draws the sleepers. */
    virtual void Sleepers(TColor outlineColor, TColor fillColor) const = 0;
    /** Draws the piece label. */
    virtual void Label() const = 0;
    /** Draws the tick at joint 0 that shows where the piece starts. */
    virtual void StartTick() const = 0;

    /** Sign of the track offsets: a piece that mirrors them when laid from joint 1 gives −1 then. */
    double OffsetSign = 1;
    /** The accessories are drawn with NoAccessories too when the piece has "[TaO]". */
    bool AccessoriesWithTaO = false;
    /** NoOuterOutline leaves out the outline on the positive side. */
    bool OuterOutlineOptional = false;
    /** The route mark follows the drawn track (the centre rail's line), else the axis. */
    bool RouteMarkOnTrack = false;

protected:
    const TDrawContext &Dc;
};

/**
 * Draws a plain piece: bed, colour fill, accessories, sleepers, rails (or the centre line without
 * them), centre rail, outline and second track band, tunnel portals, separators, the records drawn on
 * top, route mark, label and start tick, each under its drawing flag; a piece in a tunnel takes the grey
 * pen in place of the ordinary black one.
 */
void DrawPlainPiece(const TDrawContext &dc, const TRail &piece, const TPieceCourse &course);
