#pragma once
/** @file library_notices.h The texts and notices that belong to libraries: the information text of the
 *  library balloon, the notices shown when a library is chosen (its own message and a producer notice,
 *  each until the user asks not to see it again for that file date), the error when no usable library
 *  exists, and the notices that follow opening a plan. */
#include <cstdint>

#include <QString>

class TLibraryModel;

/** Key of "kavroplan.conf" holding the address of the maker's web site that notices link to (a page
 *  path and query are added); empty by default, which shows no link. */
inline constexpr const char *MakerWebSiteConfigKey = "MakerWebSite";

/** Appends a text to another, with a line feed between when both are not empty. */
QString AppendLine(const QString &text, const QString &line);

/** Returns the information text of a library of the model: description; scale, gauge and producer
 *  lines; file, author, contributors and last change; the count of objects, vehicles or track and
 *  objects of the current library's parts. Empty for an index outside the table. */
QString LibraryInfoText(const TLibraryModel &model, int32_t index);

/** Shows the notices of the current library: the error when there is none; the producer notice and
 *  the library's own message, each unless the user asked not to see it again since the file date. */
void ShowLibraryNotices(const TLibraryModel &model);

/** What the deferred notices need of the main window. */
class TLibraryNoticeHost {
public:
    virtual ~TLibraryNoticeHost() = default;
    /** Makes sure bridges are drawn above everything (the menu item checked, the plan repainted). */
    virtual void EnsureBridgesOnTop() = 0;
    /** Marks the open plan as changed. */
    virtual void MarkPlanUnsaved() = 0;
    /** Starts the update check. */
    virtual void StartUpdateCheck() = 0;
};

/** The notices run after start-up (afterPlanOpen false: those of the current library) or after a plan
 *  was opened (the note about a plan whose figures were reordered for the newer drawing order); then
 *  the update check starts. */
void RunDeferredLibraryNotices(const TLibraryModel &model, bool afterPlanOpen, TLibraryNoticeHost &host);

/** Returns the maker's page with the path and query given, or empty when no web site is configured. */
QString MakerWebAddress(const QString &pathAndQuery);
