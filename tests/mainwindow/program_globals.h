#pragma once
/** @file program_globals.h Puts back the globals a program start sets, for tests that start the program
 *  more than once in one process. */

#include <QString>

#include "foundation/language_files.h"
#include "foundation/message_box.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "foundation/startup_state.h"
#include "foundation/translation.h"
#include "layout/library_collections.h"
#include "layout/library_model.h"

namespace KavroTest {

/** Settings, preferences, message-box memory, texts and track libraries as before any start; the language
 *  files are the built program folder's, as the program finds them beside itself. */
inline void ResetStartedProgramGlobals()
{
    ResetStartupState();
    ResetSettings();
    ResetPlanPreferences();
    ResetMessageBoxState();
    ResetTranslation();
    ResetLanguageChoice();
    SetLanguageProgramFolder(QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Langdata/"));
    InstallLibrarySources(nullptr);
    ResetTrackLibraries();
    FreeLibraryFileCache();
}

/** Puts back the globals after a test that started the program: as ResetStartedProgramGlobals, but the
 *  language files are again where the test program looks for them itself, so that a later test does not
 *  start with the shipped languages. */
inline void ForgetStartedProgramGlobals()
{
    ResetStartedProgramGlobals();
    ResetLanguageChoice();
}

} // namespace KavroTest
