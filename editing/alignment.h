#pragma once
/** @file alignment.h Lining up the selected figures with a reference: the figure the user clicked last,
 *  or the baseboard's box. Each choice starts again from the positions the figures had when the
 *  alignment began; cancelling puts them back there. Also dissolving every selected group at once. */
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/types.h"

class TFigure;
class TRailway;

/** How the figures line up in plan X. */
enum class TAlignX : uint8_t { None, Left, Centre, Right };
/** How the figures line up in plan Y (top = smallest Y). */
enum class TAlignY : uint8_t { None, Top, Centre, Bottom };
/** How the figures line up in height. */
enum class TAlignHeight : uint8_t { None, Top, Middle, Base };

/** One choice of the alignment dialog: a button of each group (or none) and the reference. */
struct TAlignChoice {
    TAlignX X = TAlignX::None;
    TAlignY Y = TAlignY::None;
    TAlignHeight Height = TAlignHeight::None;
    bool ToBaseboard = false; ///< the baseboard's box is the reference, else the reference figure
};

/**
 * One alignment under way over the plan's selected figures. A figure's height counts as sums count it
 * (an accessory figure's base stands for its top). Nothing pushes an undo step; the caller records one
 * when the user keeps the result.
 */
class TFigureAlignment {
public:
    /** Takes the starting positions of the selected figures. @param referenceFigure the editor's last
     *  clicked figure (none: the last selected figure becomes it at the first apply); a figure no longer
     *  in the plan counts as none */
    TFigureAlignment(TRailway &plan, const TFigure *&referenceFigure);

    /** Returns whether the reference figure may be chosen: more than one figure is selected. */
    bool ReferenceFigureEnabled() const;
    /** Returns whether the baseboard may be chosen: its outline has a point. */
    bool BaseboardEnabled() const;
    /** Returns whether the dialog starts on the baseboard: the reference figure cannot be chosen. */
    bool StartsOnBaseboard() const { return !ReferenceFigureEnabled(); }

    /** Moves every selected figure (not the reference figure itself when aligning to it) from its
     *  starting position as the choice asks; with no reference figure to align to, nothing happens. */
    void Apply(const TAlignChoice &choice);
    /** Puts every selected figure back at its starting position and elevation. */
    void RestorePositions();

private:
    TRailway &Plan;
    const TFigure *&Reference;
    std::vector<int32_t> FigureIndexes; // the selected figures in list order
    std::vector<TCoord3D> StartPositions; // their boxes' minimum X and Y and their elevations
};

/** Dissolves every selected group level by level (members stay selected) and records one undo step when
 *  anything was ungrouped. @return whether anything was */
bool UngroupAllSelected(TRailway &plan);

/** The alignment command: opens one edit that holds what the dialog moves while it is open (`dialog`
 *  runs it and returns whether it closed with OK). OK is one undo step "Align"; otherwise the plan is put
 *  back as it was. @return whether an undo step was made */
bool AlignFiguresByDialog(TRailway &plan, const std::function<bool()> &dialog);
