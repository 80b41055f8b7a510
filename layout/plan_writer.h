#pragma once
/** @file plan_writer.h The plan writers: the plan text of a whole plan or of the selection, the plan
 *  file saved atomically, the clipboard copy, and the track check value that ties saved trains to the
 *  track they were saved on. */
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "figures/figure.h"
#include "foundation/message_box.h"
#include "foundation/plan_preferences.h"
#include "layout/plan_layers.h"
#include "platform/file_writing.h"
#include "platform/types.h"
#include "track/rail.h"

class TRailway;

/** Where the "# -TL-" line goes among the figures of a plan text. */
enum class TMarkerMode : int32_t {
    AtTrackLayer = 0, ///< before the first figure above the track layer (as in the file)
    BeforeAll = 1,    ///< before the first figure
    AfterAll = 2      ///< after the last figure
};

/** One figure of a plan text and whether it lies above the track layer. */
struct TWriteFigure {
    const TFigure *Figure = nullptr;
    bool AboveTracks = false;
};

/** Everything one plan text carries, gathered from the plan document. */
struct TPlanWriteInput {
    bool WholePlan = true;                ///< false: a copied selection (no background, layers, preferences)
    bool TrainRunningMode = false;        ///< a copied selection carries its pieces' active routes
    TBackgroundRec Background;            ///< written when whole and a file name is set
    TPoints Baseboard;                    ///< written when it has points
    TLayers Layers;                       ///< written when whole (none: one visible layer)
    int32_t ActiveLayer = 0;
    std::vector<const TRail *> Pieces;    ///< in plan order
    bool PlaceFromStart = false;          ///< each piece is written as a copy re-placed from its joint 0
                                          ///< (made as it is written); otherwise as it is placed
    std::vector<TWriteFigure> Figures;    ///< in drawing order
    TMarkerMode MarkerMode = TMarkerMode::AtTrackLayer;
    QStringList TrainLines;               ///< train and car lines (and the check lines of trains kept behind
                                          ///< their own), written after the plan's check line when whole
    QStringList TrainsLeftOut;            ///< kept trains whose piece is no longer in the plan, by their vehicles
    TDefPrefsRec Preferences;             ///< the plan's preferences, written when whole
    QString Stamp;                        ///< the save stamp at the head (empty: one made of the clock)
};

/** Returns the term piece `index` (0-based, in plan order) adds to the check value (0 without joints). */
double TrackCheckTerm(const TRail &piece, size_t index);
/** Returns the check value of the pieces in plan order (0 without pieces): the sum of their terms. */
double TrackCheckValue(const std::vector<const TRail *> &pieces);
/** Returns the check value of the plan's pieces. */
double TrackCheckValue(const TRailway &plan);
/** Returns the payload of a plan text in UTF-8: the stamp line, the version line, an empty line and the
 *  body blocks in their order, lines ended by CR LF. Every figure writes its own lines; the pictures of
 *  the textures the piece and figure lines name are embedded after them.
 *  @throws EInternalError when a figure writes no line, before anything is written anywhere */
QByteArray BuildPlanPayload(const TPlanWriteInput &input);

/** Re-places a piece from its joint 0 (with its heights), so that its SP line reproduces it; compound
 *  pieces and turntables stay as they are. */
void PlaceFromStartJoint(TRail &piece);
/** Gathers the plan text input of the plan (the selection only when whole is false). Every written piece
 *  is written as a copy re-placed from its joint 0, each made when it is written (a large plan is never
 *  copied whole); the plan itself is only read, so that saving marks nothing for the undo history. */
TPlanWriteInput GatherPlanWriteInput(const TRailway &plan, bool whole, TMarkerMode markerMode,
                                     bool trainRunningMode);

/** How a save ended. */
struct TPlanSaveResult {
    int64_t Size = -1; ///< bytes written; −1 when the file was not written
    QString Error;     ///< why not
    /** The size of the text the writer made, which the saving command expects on disk; −1 unknown (the
     *  command then makes the plan's text to know it). */
    int64_t Expected = -1;
};
/** Saves the gathered input as a plan file, as SavePlanToFile does: the text is made once, and its size
 *  is the result's Expected. `links` says what a symbolic link at the name does (a recovery file's name
 *  replaces it); with `permissionsOf` the file takes that file's permissions and group (a recovery file
 *  takes its plan's). */
TPlanSaveResult SavePlanInput(const TPlanWriteInput &input, const QString &fileName,
                              TLinkAtName links = TLinkAtName::Followed, const QString &permissionsOf = QString());
/**
 * Saves the plan as a plan file. The text is made and enciphered once, written to a temporary file in
 * the target's folder, flushed and synced, checked (its size equals the text's, no zero byte), and
 * then renamed over the target. Any failure leaves an existing file untouched. A read-only target is
 * not replaced.
 */
TPlanSaveResult SavePlanToFile(TRailway &plan, const QString &fileName, bool trainRunningMode);
/** Saves the plan in train-running mode as SavePlanToFile does, writing `trainLines` (the present trains'
 *  lines, without indentation or empty lines) in place of the train lines the plan kept from reading. */
TPlanSaveResult SavePlanWithTrains(TRailway &plan, const QString &fileName, const QStringList &trainLines);
/** Makes the clipboard text of the whole plan (whole) or of the selection and returns its size in
 *  bytes. A copy (whole false) first gives the plan a new save stamp, becomes the plan's PlanText and is placed
 *  on the installed clipboard. @param failure receives the error "Copy to clipboard failed." for the
 *  window when the clipboard refuses the text (none: not reported) */
int64_t SerializePlanToText(TRailway &plan, bool whole, TMarkerMode markerMode, bool trainRunningMode,
                            std::optional<TCommandMessage> *failure = nullptr);
