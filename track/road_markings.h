#pragma once
/** @file road_markings.h What the road pieces share in 2D: the road colour, the marking records and
 *  their parameters, the band of an arc, and the dashed and solid markings along a straight or an
 *  arc. The straight and curved roads and the compound road pieces draw their markings through it. */
#include <cstdint>
#include <functional>

#include <QString>

#include "platform/types.h"
#include "foundation/junction_point.h"

class TCanvas;
struct TDrawContext;
struct TPlanView;
class TRail;
class TStraightRail;
class TCurvedRail;
struct TRailAccessory;

/** Colour of a road without a colour of its own, and of markings whose colour resolves to clNone. */
constexpr TColor DefaultRoadColor = 0x605050;

/** Most dashes one marking draws or builds; a dash and gap of a damaged record that would ask for
 *  millions is held to it. */
constexpr int32_t MaxRoadDashes = 100000;

/** The parameters of one road marking, mm. Distances run from the piece's start joint; a positive
 *  offset lies to the right of the travel away from it (on an arc: away from the centre). */
struct TRoadMarking {
    double Dash = 0;   ///< D: dash length (point 1 X)
    double Gap = 0;    ///< P: gap length (point 1 Y)
    double Offset = 0; ///< O: lateral offset of the marking's centre line (point 2 X)
    double Width = 0;  ///< M: marking width (point 2 Y)

    /** Returns whether dash and gap are both non-zero; otherwise the marking is solid. */
    bool Dashed() const { return Dash != 0 && Gap != 0; }
};

/** Returns whether the record is a road marking: shape 4 with X of point 0 exactly 1.0 and the three
 *  points the parameters need (a record short of them is not a marking). */
bool IsRoadMarking(const TRailAccessory &record);
/** Returns the marking parameters of the record. @pre IsRoadMarking(record) */
TRoadMarking ReadRoadMarking(const TRailAccessory &record);

/** Returns the road colour of a piece: its Color, or DefaultRoadColor when it has none. */
TColor RoadColor(const TRail &piece);

/** Returns the colour a marking's colour text names, as ParseColorName does; a number text that does
 *  not convert gives clNone, so one damaged record cannot stop a drawing or a scene build. */
TColor MarkingColor(const QString &text);

/** Returns the dash count of a marking `length` mm long: length / (dash + gap) rounded, halves to
 *  even; 0 or less means none; at most MaxRoadDashes. */
int32_t RoadDashCount(double length, double period);

/** Sets pen and brush for each marking of the piece and calls `draw` with its record: the groups
 *  whose first record is Enabled and Show2D, their marking records in order. A piece that is not
 *  drawn selected (DrawnSelected under the context's flags) takes each marking's own colour; a
 *  selected one `selectionColor` (the pen when its drawing began) unless the marking's colour is
 *  clDefault. clDefault then becomes the piece's Color, clNone DefaultRoadColor. */
void ForEachRoadMarking2D(const TDrawContext &dc, const TRail &piece, TColor selectionColor,
                          const std::function<void(const TRailAccessory &)> &draw);

/** Calls `build` with each marking record the 3D scene shows: the groups whose first record is
 *  Enabled, their marking records in order. */
void ForEachRoadMarking3D(const TRail &piece, const std::function<void(const TRailAccessory &)> &build);

/** Gives the screen points of a strip along the arc of a curved piece between the radial offsets
 *  `first` and `second` (mm from the centre line, positive away from the centre): one point per
 *  0.02 radians from joint 0 until joint 1 is passed, then each list closes beside joint 1 itself,
 *  so that the strip ends exactly there. */
void ArcStripPoints(const TPlanView &view, const TCurvedRail &piece, double first, double second, TPoints &firstList, TPoints &secondList);

/** Returns the closed polygon of two strip lists: the first, then the second backwards. */
TPoints StripPolygon(const TPoints &firstList, const TPoints &secondList);

/** Draws the dashes of a dashed marking along a straight piece: the first centred half a period
 *  from the start joint, the last half a period from the far joint, the others spread evenly. */
void DrawDashedMarking(const TDrawContext &dc, const TStraightRail &piece, const TRoadMarking &marking);
/** Draws one continuous marking over the whole length of a straight piece. */
void DrawSolidMarking(const TDrawContext &dc, const TStraightRail &piece, const TRoadMarking &marking);
/** Draws the dashes of a dashed marking along the arc of a curved piece (on the circle of radius
 *  R + O): the first begins a quarter of a period after joint 0; a dash longer than 1.01 radians is
 *  sampled over its first 101 steps and closed by a chord to its end. */
void DrawDashedMarking(const TDrawContext &dc, const TCurvedRail &piece, const TRoadMarking &marking);
/** Draws one continuous marking along the whole arc of a curved piece. */
void DrawSolidMarking(const TDrawContext &dc, const TCurvedRail &piece, const TRoadMarking &marking);

/** Draws the road's tunnel-portal marks: at joint 0 and then joint 1, where the joint is in a tunnel
 *  and its neighbour's joint linked back to the piece is not, the road mark at that neighbour's joint
 *  ($404040, red when the piece is selected; size SleeperHeight). @param roadWidth mm */
void DrawRoadTunnelMarks(const TDrawContext &dc, const TRail &piece, double roadWidth);

// ---- 3D ---------------------------------------------------------------------------------------

/** Returns the 3D thickness of a marking, mm: its Height, or when that is 0 a film of 120 / Scale ×
 *  0.15 (a road without a usable scale counts as 1:120). */
double RoadMarkingThickness(const TRailAccessory &record, double scale);
/** Returns the 3D colour of a marking: the road colour when `pathKeyword` is set and Colour3D is
 *  "CLPATH" (any case), else its fill colour; a colour that resolves to clNone is DefaultRoadColor. */
TColor RoadMarkingColor3D(const TRailAccessory &record, TColor roadColor, bool pathKeyword);
