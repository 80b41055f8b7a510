#pragma once
/** @file plan_reader.h The one reader of plan text: plan files into the plan document, track library
 *  files into prototype pieces, clipboard text into added, selected objects of the open plan. */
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
#include "layout/plan_file_state.h"
#include "layout/plan_index.h"
#include "platform/types.h"
#include "layout/piece_records.h"
#include "layout/plan_layers.h"
#include "track/rail.h"

class TRailway;

/** What a read makes of the text. */
enum class TPlanReadMode : uint8_t {
    Plan = 0,    ///< a plan file into the plan document
    Library = 1, ///< a track library file into prototype pieces
    Paste = 2    ///< clipboard text into added, selected objects
};

/** The settings of one read. */
struct TPlanReadOptions {
    TPlanReadMode Mode = TPlanReadMode::Plan;
    TDecimalSeparator Separator = TDecimalSeparator::Dot;
    bool TrainRunningMode = false;     ///< train-running mode is on: the trains list is kept, and a
                                       ///< piece without an "AR" line takes its first route (otherwise
                                       ///< the route its definition line sets)
    bool KeepLayers = false;           ///< paste: figures keep the layers of their L# lines
    int32_t ActiveLayer = 0;           ///< paste: the layer pasted objects go to
    TLayers StartLayers;               ///< the layer list layer lines extend (empty: one layer)
    TRailMetrics LibraryMetrics;       ///< library: the current library's metrics
    bool LibraryMaskedCenterRail = false; ///< library: its centre rail is masked ("[BCR]" on every piece)
    QString FileName;                  ///< named in messages; empty for clipboard text
};

/** One figure a read made, with its place relative to the track layer. */
struct TReadFigure {
    std::unique_ptr<TFigure> Figure;
    bool AboveTracks = false; ///< the "# -TL-" line came before it
};

/** What a read produced. Objects made before an early end or an error stay here. */
struct TPlanReadTarget {
    std::vector<std::unique_ptr<TRail>> Pieces;   ///< in text order
    TReadFreeJoints FreeJoints;                   ///< plan mode: the free joints of each piece, taken as
                                                  ///< each was done with; fewer counts than Pieces when
                                                  ///< a piece changed after it was taken
    std::vector<TReadFigure> Figures;             ///< in text order
    std::optional<TBackgroundRec> Background;     ///< a "BI" line was read
    std::optional<TPoints> Baseboard;             ///< a "BB" line was read (whole plan mm)
    TLayers Layers;                               ///< the layer list after the layer lines
    int32_t ActiveLayer = 0;                      ///< the layer a state 2 named
    bool LayersRead = false;                      ///< a layer line was read
    bool HeightsRead = false;                     ///< an RH line was read: track heights are to be shown
    TDefPrefsRec Preferences;                     ///< starts as the caller sets it; "PREF|" lines change it
    TKeptTrainLines TrainLines;                   ///< the "# CS=" line and the train and car lines, in
                                                  ///< text order after what the caller put in
    std::optional<double> LibrarySleeperWidth;    ///< a "LIBSLEEPERWIDTH" line's width, mm
    std::optional<QString> Stamp;                 ///< the first save-stamp line ("#@…") of the text
};

/** How a read ended. */
struct TPlanReadResult {
    bool Ok = true;               ///< false: an error left the read (Error holds its message)
    bool ConversionError = false; ///< the error was a number that did not convert
    bool EndedEarly = false;      ///< a message ended the read (empty file, header, newer version, …)
    bool Refused = false;         ///< the text was refused as a whole (empty, no plan header, unreadable,
                                  ///< newer version, wrong format): nothing of it was taken
    QString Error;                ///< the error's message
    int32_t DataVersion = 0;      ///< version of the text (a·1000 + b·100 + c), 0 when none was read
    bool HeightsRead = false;     ///< an RH line was read: the view is to show track heights
    bool OlderFormat = false;     ///< a plan without "TLES=1": its figures are re-ordered on loading
    double CheckValue = 0;        ///< plan mode, read to the end: the check value of the pieces read
    /** The message boxes the read asks its caller to show, in order (errors that ended it, warnings
     *  about what it left out); the reader shows none itself. */
    std::vector<TCommandMessage> Messages;
};

/** Reads plan text lines. Messages that end a read are returned in the result's Messages (error boxes),
 *  as are errors. In library and paste mode a number that does not convert also brings its message. A figure record
 *  that needs more lines than its text (or library part) has left is dropped and ends the read as a
 *  broken file: what came before stays, and in plan mode the broken-file warning is added. A piece line
 *  that would not read back as it was read (a flexible or ramp line whose count its sections do not
 *  fill) is left out with its attribute lines; the warning at the end of a plan or paste read names the
 *  first few such lines. */
TPlanReadResult ReadPlanLines(QStringList lines, const TPlanReadOptions &options, TPlanReadTarget &target);
/** Reads plan text given as the bytes of a file or clipboard text (UTF-8, with the Windows-1252
 *  fallback decided for the whole text), as ReadPlanLines reads its lines. An enciphered text is
 *  deciphered in one buffer, and the lines are read from it without a line list being made. */
TPlanReadResult ReadPlanBytes(QByteArray bytes, const TPlanReadOptions &options, TPlanReadTarget &target);
/** Reads a plan or library file (a library only with the extension ".lib", or ".rsl" for rolling stock);
 *  a file that cannot be read, or larger than 256 MiB, reads as empty. */
TPlanReadResult ReadPlanFile(const QString &fileName, const TPlanReadOptions &options, TPlanReadTarget &target);
/** Returns the lines of plan-file bytes (UTF-8, else Windows-1252 byte by byte). */
QStringList PlanTextLines(const QByteArray &bytes);

/**
 * Reads a plan file and, unless the file is refused as a whole, replaces the plan with it: the plan and
 * its history are cleared, its layers set to one and its background picture removed, and what was read
 * is taken. The file is read with "." first, and, when a number does not convert, once more with ",";
 * after a second failure "Wrong file format." is added to the messages. A file that is empty, has no
 * plan header, cannot be read, comes from a newer version or has the wrong format is refused (the
 * result's Refused): the plan is left as it was. Other errors are added with their message; the plan
 * keeps what was read. The messages of both reads come in order in the result's Messages, for the
 * caller to show. Then the plan is relinked without pair warnings and its first snapshot replaced. Only
 * a regular file within the size cap is read: a folder, a pipe or a device is refused before it is
 * opened, and a file that cannot be read is reported as 'Cannot open file "name". ' with the reason.
 * @param trainRunningMode train-running mode is on: the trains list is kept, and a piece without a route
 *        line takes its first route (the pieces' route lines are read in and out of the mode)
 * @return the result of the last read
 */
TPlanReadResult LoadPlanFromFile(TRailway &plan, const QString &fileName, bool trainRunningMode);
/** Opens the bytes of a plan file as LoadPlanFromFile opens the file's; `fileName` names it in
 *  messages. */
TPlanReadResult LoadPlanFromBytes(TRailway &plan, QByteArray bytes, const QString &fileName,
                                  bool trainRunningMode);
/** Reads the plan's PlanText in paste mode; only when the whole text read are its pieces and figures
 *  added, as the new selection (the start point is hidden), on the active layer (figures keep their
 *  own layers with keepLayers); nothing is offset. A read that fails or ends early changes nothing. */
TPlanReadResult PastePlanText(TRailway &plan, bool keepLayers, bool trainRunningMode);

/** A plan or library file larger than this is not read (bytes). Opening holds the file's bytes, the
 *  decoded body and at most a re-encoded copy of it besides the plan it makes, about three times the
 *  file: this cap keeps that within the memory of the machines the program runs on, while the largest
 *  plans people draw (tens of thousands of pieces) take a few megabytes. */
constexpr int64_t MaxPlanFileBytes = int64_t(256) << 20;
/** Lines nested by library references and includes may go this deep. */
constexpr int32_t MaxReferenceDepth = 16;
/** Figure groups may nest this deep. */
constexpr int32_t MaxFigureGroupDepth = 16;
