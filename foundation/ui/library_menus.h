#pragma once
/** @file library_menus.h The turntable position menu and the object-libraries entry of a library menu. */
#include "foundation/library_routines.h"

class QMenu;

/** Fills the menu with the position counts a turntable part offers (the part's own count bold and the
 *  default item) and a custom sub-menu for a typed count or angle step. A count item inserts part
 *  partIndex with its count; a custom item asks through the prompter and inserts the same part.
 *  Items carry "Tag" (the part index or the custom mode) and "HelpContext" (the count) properties.
 *  The inserter and prompter must outlive the menu. */
void BuildTurntableMenu(QMenu &menu, const TIntArray &offeredCounts, int partIndex,
                        TTurntableInserter &inserter, TTurntablePrompter &prompter);

/** Asks through an input dialog and shows errors in the standard message box. */
class TDialogTurntablePrompter : public TTurntablePrompter {
public:
    std::optional<QString> InputQuery(const QString &caption, const QString &prompt) override;
    void ShowError(const QString &message) override;
};

/** Renames the first item whose text begins with "* (" ("*" → Translate("$ObjectLibs")) and moves it
 *  below a new separator at the end of the menu; a menu without one is left unchanged. */
void MoveObjectLibsItemLast(QMenu &menu);
