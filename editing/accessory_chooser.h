#pragma once
/** @file accessory_chooser.h The accessory chooser's model: the optional accessory groups of one piece as
 *  a check list, with option groups in which an exclusive item unchecks the others, and the command that
 *  switches the chosen groups on or off as one undo step. */
#include <cstdint>
#include <vector>

#include <QString>

class TRail;
class TPlanEdit;
class TRailway;

/** One item of the check list: an optional accessory group of the piece. */
struct TAccessoryChoice {
    QString Text;             ///< the group's name (and kind) in the current language; "?" when empty
    int32_t Group = 0;        ///< index of the group in the piece's accessory groups
    bool Checked = false;     ///< the group is switched on
    bool Exclusive = false;   ///< checking it unchecks the other items of its option group
    uint16_t OptionGroup = 0; ///< option group number

    bool operator==(const TAccessoryChoice &) const = default;
};

/** The check list the chooser shows for one piece, and what the user did with it. */
struct TAccessoryChooser {
    std::vector<TAccessoryChoice> Items; ///< in the order of the piece's groups
    bool RoadMarking = false;            ///< the piece is a road piece: the chooser is titled road marking
    bool Changed = false;                ///< a check box was clicked

    /** Returns the window title: the translated "$RoadMarking" or "$Accessories". */
    QString Caption() const;
    /** A check box was clicked and now shows `checked`: the chooser counts as changed; a checked exclusive
     *  item unchecks every other item of the same option group. Unchecking never checks another.
     *  Nothing for an index outside the list. */
    void ClickCheck(int32_t item, bool checked);
};

/** Returns the index of the piece whose accessories the command edits: the owner of the active free end
 *  when there is one (none when that end belongs to no piece), else the one selected piece; only when it
 *  has an optional group. −1 for none. */
int32_t FindPieceForAccessoryEdit(const TRailway &plan);

/** Returns whether an accessory group of the piece is offered for choice (its first record is not
 *  fixed). */
bool HasOptionalAccessories(const TRail &piece);

/** Returns the check list of the piece's optional groups. */
TAccessoryChooser BuildAccessoryChooser(const TRail &piece);

/**
 * Applies the chooser's states to the piece at `index`: every record of each listed group is switched on
 * or off as its item is checked; a flexible road lays out its markings again. The step goes onto the undo
 * history only when a check box was clicked.
 * @return false, with nothing changed, for an index outside the list
 */
bool ApplyAccessoryChoices(TRailway &plan, int32_t index, const TAccessoryChooser &chooser);
/** Applies the chooser's states to the piece at `index` (inside the list) as part of the caller's edit,
 *  which records the step. */
void ApplyAccessoryChoices(TPlanEdit &edit, int32_t index, const TAccessoryChooser &chooser);
