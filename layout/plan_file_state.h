#pragma once
/** @file plan_file_state.h Program-wide state the plan reader and writers share with the plan commands
 *  and the simulation: the save stamp, the trains list and the clipboard the copy command hands its
 *  text to. Whether train-running mode is on is passed to every read and write. */
#include <cstdint>

#include <QByteArray>
#include <QString>
#include <QStringList>

/** The save stamp written at the head of every plan body; replaced at every save and copy. */
extern QString PlanStamp;
/** The "# CS=" line and the train and car lines of the last plan read, whole, in file order; emptied by
 *  every read outside train-running mode and by the trains loader. */
extern QStringList TrainsList;

/** Returns a new save stamp: "#@" followed by digits made from the clock and a counter, different at
 *  every call. */
QString MakeSaveStamp();

/** The system clipboard as the copy command uses it; the main window installs the Qt one. */
class TPlanClipboard {
public:
    virtual ~TPlanClipboard() = default;
    /** Places plan text under the program's private format. @return false when it could not */
    virtual bool PutPlanText(const QByteArray &text) = 0;
};
/** Installs the clipboard (not owned; none: copies go nowhere); returns the previous one. */
TPlanClipboard *SetPlanClipboard(TPlanClipboard *clipboard);
/** Returns the installed clipboard, or none. */
TPlanClipboard *PlanClipboard();

/** Puts the state back to its start values (tests). */
void ResetPlanFileState();
