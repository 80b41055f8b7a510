#pragma once
/** @file paths_standin.h LOCAL STAND-IN for platform/paths.h, same functions in a namespace of their own.
 *  Delete once platform/paths.h is on main and drop the "PathsStandIn::" prefixes at the call sites. */
#include <QString>

namespace PathsStandIn {

/** Returns the data folder with a trailing "/" ($KAVRO_DATA_DIR, else $XDG_DATA_HOME/Kavrolph2, else
 *  ~/.local/share/Kavrolph2), created when missing; empty when it cannot be made. */
QString DataFolder();
/** Returns the executable's folder with a trailing "/". */
QString ProgramFolder();
/** Returns the private temporary folder ("Kavrolph2-XXXXXX", mode 0700) with a trailing "/", made on
 *  first use; empty when it cannot be made. */
QString PrivateTempFolder();
/** Deletes exactly the private temporary folder; true when there was none or it is gone. */
bool DeletePrivateTempFolder();

} // namespace PathsStandIn
