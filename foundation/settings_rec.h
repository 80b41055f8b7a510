#pragma once
/** @file settings_rec.h The program settings record (settings.dat) and its one instance. */

/** Program-wide settings read throughout the program. */
struct TSettingsRec {
    bool UnitsMm = true; ///< lengths shown in millimetres (else inches)
};

/** The one settings record. */
extern TSettingsRec Settings;

/** Puts every setting back to its default (tests). */
void ResetSettings();
