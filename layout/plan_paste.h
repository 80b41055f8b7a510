#pragma once
/** @file plan_paste.h Pasting plan text from the clipboard into the plan document. */
#include <optional>
#include <vector>

#include <QString>

#include "foundation/message_box.h"

class TPlanEdit;
class TRailway;

/** How a paste ended. */
struct TPasteResult {
    bool Ok = false;     ///< the clipboard's objects were added, selected, with one undo step
    QString Error;       ///< why not
    std::vector<TCommandMessage> ReadMessages; ///< what the reader had to say, for the window to show first
    std::optional<TCommandMessage> Box; ///< the error for the window to show after them; none when the
                                        ///< reader's messages already say it
    bool HeightsRead = false; ///< the pasted pieces brought heights: the track-heights display is to be on
};

/**
 * Pastes the plan text of the clipboard: the whole text is read first, and only when all of it read
 * are its pieces and figures added to the plan, selected (the earlier selection is cleared and the
 * start point hidden), relinked with their heights kept, all in an edit of its own committed as one
 * undo step. A refused or failed paste leaves the plan exactly as it was and returns why: "Wrong clipboard
 * format." without plan text on the clipboard, "No valid data in the clipboard." when its data cannot be
 * read, or the reader's error (which is among the reader's messages when it ended the read).
 * @param plainPaste figures go to the active layer too; clear: figures keep the layers of their lines
 */
TPasteResult PasteFromClipboard(TRailway &plan, bool plainPaste, bool trainRunningMode);
/** The same in the caller's edit: a paste that went in is left for the caller to commit, a refused or
 *  failed one changes nothing. */
TPasteResult PasteFromClipboard(TPlanEdit &edit, bool plainPaste, bool trainRunningMode);
