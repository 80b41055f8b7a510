#pragma once
/** @file vehicle_placement.h Putting a vehicle of a rolling-stock library on the plan: on the selected
 *  track piece as a new train, or coupled at the current free coupler end; it is kept with an undo step
 *  of the rolling stock or taken away again with a message naming the reason. */
#include <cstdint>

#include <QString>

#include "simulation/connected_scales.h"

class TStraightRail;
class TTrainRunning;

/** What placing a vehicle needs of the windows. The scale question is the scale-equalising dialog. */
class IVehiclePlacementHost : public IScaleQuestion {
public:
    /** Returns whether vehicles are placed inversed (the start-point button held down in the mode). */
    virtual bool InversedPlacement() const = 0;
    /** Clears the plan editor's height target (the targeted joint). */
    virtual void ClearHeightTarget() = 0;
    /** Builds the locomotive buttons again (a locomotive joined the rolling stock). */
    virtual void RebuildLocoButtons() = 0;
    /** Writes a status panel: index < 0 the message panel. */
    virtual void SetStatusText(const QString &text, int32_t index) = 0;
    /** Brings the edit commands' enabled states up to date. */
    virtual void UpdateEditCommands() = 0;
    /** Repaints the plan view. */
    virtual void RepaintPlan() = 0;
};

/** The reasons a vehicle is refused after it was put on the track, as the refusal names them. */
inline const QString RefusalIncompatibleTrack = QStringLiteral("(incompatible track)");
inline const QString RefusalOutsideTrack = QStringLiteral("(outside track)");
inline const QString RefusalIncompatibleCouplers = QStringLiteral("(incompatible couplers)");
inline const QString RefusalCollision = QStringLiteral("(collision)");
inline const QString RefusalAccessoryOverlap = QStringLiteral("(track accessory overlap)");

/** Returns the refusal message of a reason: the "cannot place" text, two line feeds and the reason. */
QString VehicleRefusalText(const QString &reason);

/** Returns the address of the help page the gauge message links to: the maker's site (kavroplan.conf)
 *  with the interface language's code; empty when no maker site is set. */
QString GaugeHelpAddress();

/**
 * Places a vehicle built from the library item (none: the last vehicle item) on the plan of the rolling
 * stock: a single selected piece of the plan starts a new train there (the piece is deselected), else the
 * vehicle is coupled at the current free coupler end, before the train's first vehicle at an even end and
 * after its last at an odd one. With mixed-scale handling on, the scales of joined track are equalised
 * first (once per run of the mode). Messages go to the rolling-stock message sink (the gauge message,
 * which carries a help link, to the message box). Every placement that succeeds stores one undo step of
 * the rolling stock; a refused one stores none.
 * @return whether the vehicle was placed
 */
bool PlaceVehicle(TTrainRunning &trains, const TStraightRail *item, IVehiclePlacementHost &host);
