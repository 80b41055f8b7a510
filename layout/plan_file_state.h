#pragma once
/** @file plan_file_state.h What the plan reader and writers share with the plan commands: the kept
 *  train lines a plan carries (held by the plan), the save stamp maker and the clipboard the copy
 *  command hands its text to. Whether train-running mode is on is passed to every read and write. */
#include <cstdint>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

/**
 * Lines of plan text kept in the order they were read, held as their UTF-8 bytes one after another, so
 * that keeping them costs about what they take in the text. Of a run of check-value lines ("# CS="
 * followed by the value) only the last is kept: the trains loader takes each check value only for the
 * trains after it, so the others can never be used, and the writers make their own check value.
 */
class TKeptTrainLines {
public:
    /** Keeps a line (UTF-8, without line end); a check-value line right after another takes its place. */
    void Append(QByteArrayView line);
    /** Returns the kept lines in order. */
    QStringList Lines() const;
    /** Returns the number of kept lines. */
    qsizetype size() const { return Count; }
    bool isEmpty() const { return Count == 0; }
    void clear();
    bool operator==(const TKeptTrainLines &) const = default;
    /** Returns, for each "TTrain" line in order, the serial of the piece its train stood on when the lines
     *  fitted the plan's track (0: not tied; the line is used as it is). Empty: no train is tied. */
    const std::vector<uint64_t> &Ties() const { return TiedPieces; }
    /** Ties the trains to their pieces (see Ties). */
    void SetTies(std::vector<uint64_t> ties) { TiedPieces = std::move(ties); }

private:
    std::vector<uint64_t> TiedPieces;
    QByteArray Text;        ///< the lines, each ended by a line feed (a kept line holds none)
    qsizetype Count = 0;
    qsizetype LastStart = 0; ///< where the last line begins in Text
    bool LastIsCheck = false;
};

/** Returns a new save stamp: "#@" followed by digits made from the clock and a counter, different at
 *  every call. */
QString MakeSaveStamp();

/** How taking plan text from the clipboard ended. */
enum class TClipboardRead : uint8_t {
    Ok = 0,          ///< the text was taken
    NoPlanFormat = 1, ///< the clipboard holds nothing in the program's private format
    NoValidData = 2   ///< the format is there but its data could not be read
};

/** The system clipboard as the copy and paste commands use it; the main window installs the Qt one. */
class TPlanClipboard {
public:
    virtual ~TPlanClipboard() = default;
    /** Places plan text under the program's private format. @return false when it could not */
    virtual bool PutPlanText(const QByteArray &text) = 0;
    /** Returns whether the clipboard holds data in the program's private format (Paste is possible). */
    virtual bool HasPlanText() const = 0;
    /** Takes the plan text of the private format into `text` (left empty unless Ok). */
    virtual TClipboardRead GetPlanText(QByteArray &text) const = 0;
};
/** Installs the clipboard (not owned; none: copies go nowhere); returns the previous one. */
TPlanClipboard *SetPlanClipboard(TPlanClipboard *clipboard);
/** Returns the installed clipboard, or none. */
TPlanClipboard *PlanClipboard();

/** Puts the state back to its start values (tests). */
void ResetPlanFileState();
