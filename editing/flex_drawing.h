#pragma once
/** @file flex_drawing.h Drawing flexible track with the mouse: the drawing state (a plain value the
 *  editor and the toolbox's flexible-track panel share), the per-move update that bends a live section
 *  toward the pointer, and the automatic connection that bends sections onto a free end. */
#include <cstdint>
#include <memory>
#include <optional>

#include <QString>

#include "foundation/junction_point.h"
#include "foundation/plan_view.h"
#include "platform/types.h"

class TFlexRail;
class TRail;
class TRailway;

/** A point the chain of continuation pieces must reach before the real target; Z < 0: none. */
struct TFlexTarget {
    double X = 0, Y = 0;
    double Z = -1;         ///< height, mm; negative: no intermediate target
    double Direction = 0;  ///< outward direction at the point, degrees
};

/**
 * The flex-drawing state. The mode flags themselves (FlexDrawing, FlexReshaping) are editor flags.
 * FlexPieceIndex, FlexShape, FlexAimed, FlexJointsOverlap and FlexIntermediateTarget are reset by every
 * update; the others by the finish.
 */
struct TFlexDrawState {
    std::shared_ptr<TRail> FlexSavedCopy; ///< the re-shaped piece as it was, put back by Esc; none else
    int32_t FlexPieceIndex = -1;          ///< index of the piece drawn, −1 before the first update
    TPoint FlexSectionStart;              ///< start of the live section, pixels of the view
    double FlexLiveDistance = 0;          ///< pointer distance from FlexSectionStart, pixels; 0: no live section
    int32_t FlexSectionsAdded = 0;        ///< sections added by the last update beyond the live one
    QString FlexShape;                    ///< live section: "S" straight, "C" curve, "A" connected; empty before
    bool FlexAutoConnected = false;       ///< the last update connected the end to a free end
    bool FlexAimed = false;               ///< this connection already turned the piece toward the target
    bool FlexJointsOverlap = false;       ///< the end meets a free end: the next left release finishes
    TFlexTarget FlexIntermediateTarget;   ///< middle point of a two-arc connection still to reach
    double FlexLastLength = 0;            ///< length when the toolbox's remaining length was last written, mm
    TJunctionPoint FlexTarget;            ///< the free end of the last connection (valid while auto-connected)
    int32_t FlexExtraPieces = 0;          ///< pieces the toolbox chained behind the first one in this drawing
};

/** Returns whether the piece is extendable track or road (stretched straight only). */
bool IsExtendableFlex(const TRail &piece);

/**
 * The flex-drawing algorithms over one plan, one view and one state. The piece drawn is always the last
 * piece of the plan. Nothing here pushes an undo step: the finish records the whole drawing as one.
 */
class TFlexDrawing {
public:
    /** Works on the plan, the view, the state and the snap candidates (none owned). */
    TFlexDrawing(TRailway &plan, const TPlanView &view, TFlexDrawState &state, TJunctionPoints &snapPairs);

    /** Runs the per-move update at a pixel of the view: rebuilds the live section (or the connection)
     *  and the join test. @param shift Shift held (forces a curve) @return the message panel's text;
     *  none when the last piece is not flexible */
    std::optional<QString> Update(bool shift, int32_t x, int32_t y);
    /** Appends the live section toward the pointer: straight or a curve by the angle `a` (degrees,
     *  between the direction of travel and the pointer). */
    void ChooseFlexShape(TFlexRail &piece, double a, bool shift);
    /** Returns the joint the next section starts from, turned to the direction of travel. */
    static TJunctionPoint FlexNextSectionStart(const TFlexRail &piece);
    /**
     * Bends sections from the piece's end onto the target joint (outward direction). @param window
     * angle of the forward tests, degrees (180) @param countFlag 1: extra sections are counted in
     * FlexSectionsAdded @param radiusFlag 0 or less keeps the global minimum radius in force
     * @return false, adding nothing, when no connection fits
     */
    bool AutoConnectFlexTrack(TFlexRail *piece, const TJunctionPoint &target, double window, int32_t countFlag,
                              int32_t radiusFlag);
    /** Returns whether an arc of radius r mm is allowed on the piece by the minimum-radius settings. */
    static bool FlexArcRadiusAllowed(const TFlexRail &piece, double r, int32_t radiusFlag);
    /** Removes the continuation pieces an automatic connection appended after FlexPieceIndex. */
    void RemoveContinuationPieces();

private:
    TRailway &Plan;
    const TPlanView &View;
    TFlexDrawState &State;
    TJunctionPoints &SnapPairs;

    QString StatusText(const TFlexRail &piece, double a) const;
    void JoinTest(TFlexRail &piece, QString &message);
};
