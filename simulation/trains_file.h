#pragma once
/** @file trains_file.h The trains in the plan file: the lines each train is written as (one train line,
 *  then one car line per car), the lines of every present train for the plan writer, and the one reader
 *  that turns the kept train lines of a plan back into trains of the rolling stock. */
#include <cstdint>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "layout/plan_writer.h"

class TLibraryVehicles;
class TRail;
class TRailway;
class TRollingStock;
class TTrain;

/**
 * Gives the lines of one train as the plan file carries them, without line ends, indentation or the
 * empty line after them (the plan writer adds those): "TTrain||||" car count "|" direction "|" index of
 * car 0's piece "|" car 0's route "|" car 0's distance, then per car "TRailcar|" name "|" part number "|"
 * scale "|" reversed (1/0) "|" orientation "|" drive direction. Car 0's position is taken from a copy of
 * the train placed from car 0 with automatic throwing of turnouts off, so writing changes neither the
 * train nor any turnout. A crashed train is written as it stands.
 * @return false, with `lines` empty, when the train cannot be written: no cars, it cannot be placed from
 *         car 0, car 0's piece is not in the plan, or a name or part number holds "|" or a line break
 *         (it would shift the fields)
 */
bool TrainFileLines(const TTrain &train, const TRailway &plan, QStringList &lines);

/** What writing the present trains gave. */
struct TTrainsSection {
    QStringList Lines;      ///< every written train's lines in list order, for the plan writer's TrainLines
    QStringList NotWritten; ///< captions of the trains that could not be written, in list order
};

/** Gives the lines of every train of the collection in list order, and names those that cannot be
 *  written. When the locomotive list does not follow train and car order, a last line "# LO=" gives the
 *  place of each written locomotive, in the order of the lines, among the written ones (LoadTrains puts
 *  them back in that order). */
TTrainsSection TrainsSectionLines(const TRollingStock &stock, const TRailway &plan);

/** Shows one warning naming the trains a save left out; nothing when there are none. */
void ReportTrainsNotWritten(const QStringList &captions);

/** Saves the plan as a plan file in train-running mode with the lines of the present trains, then names
 *  the trains that could not be written in one warning (also when the file could not be written). */
TPlanSaveResult SavePlanAndTrains(TRailway &plan, const QString &fileName, const TRollingStock &stock);

/** Returns how a train is named in messages: its number in the list (from 1) and its first car's name. */
QString TrainCaption(const TTrain &train, int32_t index);

/** Returns how a train is named where its place in the list means nothing to the user: the names of its
 *  vehicles in coupling order, separated by ", ". */
QString TrainVehicleNames(const TTrain &train);

/** Returns the index of the first library vehicle with exactly this name and part number, −1 when none. */
int32_t FindLibraryVehicle(const std::vector<std::unique_ptr<TRail>> &vehicles, const QString &name,
                           const QString &partNumber);

/** Returns a library vehicle's own maximum count: its first record's copy limit, rounded (0 or less: none). */
int32_t VehicleLimit(const TRail &vehicle);

/** Returns false when the vehicle's own maximum count (its first record's copy limit, rounded, when above
 *  0) is reached by the cars of the same name and part number in `reading` (the train being read, may be
 *  none) and in every train of the collection. */
bool VehicleAllowed(const TRail &vehicle, const TTrain *reading, const TRollingStock &stock);

/** Where the trains reader takes its vehicles from and puts its trains. */
struct TTrainsReadContext {
    TRailway &Plan;                                     ///< the plan the trains stand on
    const std::vector<std::unique_ptr<TRail>> &Vehicles;///< the loaded rolling-stock library vehicles
    TLibraryVehicles &Builder;                          ///< builds each car as placing does
    TRollingStock &Stock;                               ///< receives the trains
};

/** What reading the trains gave. */
struct TTrainsRead {
    int32_t TrainsAdded = 0;
    QStringList Missing;    ///< vehicles not found or not buildable, each once, sorted without regard to case
    QStringList Overlapping;///< the vehicle names of the trains kept and selected although they overlap another
    bool Stopped = false;   ///< reading stopped: the check value did not fit, was missing or a number did not convert
    /** The trains of the lines that did not become trains, by their numbers among the train lines (from 0,
     *  ascending): their piece is not in the plan, they cannot be placed, none of their vehicles was
     *  built, or they came after reading stopped. */
    std::vector<int32_t> TrainsLeftOut;
};

/**
 * Reads train lines as the plan reader kept them (a check line "# CS=" and the "TTrain" and "TRailcar"
 * lines) into trains of the collection. A train line first needs the last check value to equal the
 * plan's (as text, or within 0.005 at three decimals); a value that does not fit, a train before any
 * check line or behind one without a value, or a number that does not convert stops reading with a
 * message that the trains were not loaded. A train whose piece is not in the plan, or that cannot be
 * placed, is reported and left out (its car lines are skipped); the trains not read are listed in
 * TrainsLeftOut, so that their lines can be kept. Each car is built from the library vehicle of the same
 * name and part number at the car line's scale on the train's track; a vehicle not found or whose data or
 * gauge do not fit is left out and listed once, sorted, in one notice at the end; a vehicle over its
 * maximum count is left out silently. A train that overlaps a train already standing or read (trains that
 * crashed into each other stand so) is kept with all its cars selected, so that the user can move it
 * apart, and named by its vehicles in one warning. Every train read starts with direction +1 and lead car 0; the cars of
 * every other train end unselected. Messages go to the rolling-stock message sink.
 */
TTrainsRead LoadTrains(const QStringList &lines, const TTrainsReadContext &context);
