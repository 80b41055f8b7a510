#pragma once
/** @file library_vehicle.h Building a vehicle (TRailcar) from a rolling-stock library item for the track
 *  it is to run on: the item's records converted to the track's scale, the parameter block read from
 *  its "<RCM>" record, the completeness and gauge tests, the groups handed out to body and bogies, the
 *  couplers. Cars built from one item at one scale share every record that does not change while they
 *  run; the program state of the last item taken from a vehicle button lives here as well. */
#include <memory>
#include <vector>

#include <QString>

#include "simulation/railcar.h"
#include "track/rail.h"
#include "track/straight_rail.h"

/** The last item taken from a vehicle button, kept for the repeat command: its accessory groups as the
 *  library has them (not converted), its name, part number and length, and the gauges last computed from
 *  it. Empty (Length 0) until a button is used; never cleared. */
struct TLastVehicleItem {
    TAccessories Groups;       ///< the item's groups, unconverted (they share the library's records)
    QString Name;              ///< the item's name
    QString PartNumber;        ///< the item's part number
    double Length = 0;         ///< the item's length at its own scale, mm; 0 = no item yet
    double PrototypeGauge = 0; ///< the item's gauge, in the library's units
    double ModelGauge = 0;     ///< the model gauge last computed from it

    /** Returns whether an item is held (its length above 0). */
    bool HasItem() const { return Length > 0; }
};

/** What building a vehicle gives: the two tests and, when both pass, the vehicle (owned by the caller
 *  until it is added to a train). */
struct TVehicleBuild {
    std::unique_ptr<TRailcar> Car; ///< the vehicle; none when a test failed
    bool DataComplete = false;     ///< the completeness test passed
    bool GaugeFits = false;        ///< the gauge test passed (not run when the data are incomplete)
};

/** Returns whether a parameter block is complete: lengths, gauges and scale positive, a speed of at least
 *  0, at least one wheelset, a frame record, and on a locomotive (speed above 0) label and marker groups. */
bool VehicleDataComplete(const TRailcarParams &params);

/** Returns whether a vehicle of the parameter block runs on track of the metrics: track gauge / model gauge
 *  within 0.955 to 1.075, or the conversions the first record's scale list allows ("OO>>HO" at scale 76
 *  for 87 %, "G29>>I" at scale 29 for 91 %). */
bool VehicleGaugeFits(const TRailcarParams &params, const TRailMetrics &track, const QString &scaleList);

/**
 * Builds vehicles from library items and keeps the program state this needs: the last item taken from a
 * vehicle button, and the finished parts of the items built so far, which every further vehicle of the
 * same item, scale and coupler colours shares (copy on write: a car that changes a record, such as its
 * turning wheels, gets its own copy of that group only). One instance serves the program; the mode or
 * the rolling-stock collection owns it.
 */
class TLibraryVehicles {
public:
    TLibraryVehicles();
    ~TLibraryVehicles();
    TLibraryVehicles(const TLibraryVehicles &) = delete;
    TLibraryVehicles &operator=(const TLibraryVehicles &) = delete;

    /** How the item was taken: from a vehicle button (it becomes the last vehicle item) or by the trains
     *  reader of a plan file (the last vehicle item is left alone). */
    enum class TItemUse { VehicleButton, PlanFile };

    /** Builds a vehicle from a library item for track of the metrics (their Scale and Gauge). The item is
     *  never changed. */
    TVehicleBuild BuildVehicleFromItem(const TStraightRail &item, const TRailMetrics &track, TItemUse use);
    /** Builds the last vehicle item again for track of the metrics; no vehicle when none is held. */
    TVehicleBuild BuildVehicleFromLastItem(const TRailMetrics &track);

    /** Returns the last item taken from a vehicle button. */
    const TLastVehicleItem &LastVehicleItem() const { return Last; }

private:
    struct TItemParts;
    struct TItemRef;
    TVehicleBuild Build(const TItemRef &item, const TRailMetrics &track, bool fromButton);
    const TItemParts &PartsFor(const TItemRef &item, double scale);

    TLastVehicleItem Last;
    std::vector<std::unique_ptr<TItemParts>> Parts; // most recently used last
};
