#pragma once
/** @file settings_commands.h What the settings, plan-preference and bridge/tunnel order commands decide:
 *  the values remembered before the settings window opens, what has to follow an accepted window, and
 *  the plan-side effects of accepted preferences. The main window runs the steps that need windows. */
#include <cstdint>

#include <QStringList>

#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "layout/track_libraries.h"
#include "platform/types.h"

class TRailway;

/** The settings the settings command compares after OK. */
struct TSettingsBefore {
    int32_t AutoSaveTime = 0;
    int32_t VehicleGrouping = 0;
    int32_t GridStep = 0;
    bool ButtonAsName = false;
    bool HighlightTPButtons = false;
    TColor HighlightTPColor = 0;
};

/** Returns the values the settings command remembers before it shows the window. */
TSettingsBefore RememberSettings(const TSettingsRec &settings);

/** What the settings window marked during its showing. */
struct TSettingsMarks {
    bool UnitsChanged = false;    ///< the length unit was switched
    bool FlexDimsChanged = false; ///< a flex-dimension option was touched
    bool LibSortChanged = false;  ///< the library order was touched
    bool ScalesChanged = false;   ///< the scale ticks were changed
};

/** The steps that follow an accepted settings window, in the order the main window runs them. */
struct TSettingsFollowUp {
    bool RefreshFlexRails = false;    ///< flexible pieces rebuild their section labels
    bool SetAutoSaveInterval = false; ///< the autosave interval changed
    int32_t AutoSaveIntervalMs = 0;   ///< the autosave timer's interval
    bool AutoSaveRunning = false;     ///< the autosave timer runs
    bool RepaintRulers = false;       ///< the grid step or the unit changed
    bool UnitChanged = false;         ///< the unit-dependent texts and part buttons are redone
    bool RebuildPartButtons = false;  ///< the part buttons' captions or marks changed (unit unchanged)
    bool RediscoverLibraries = false; ///< the library order or the hidden scales changed
    bool VehicleGroupingChanged = false; ///< the rolling-stock panel is grouped anew
};

/** Returns the follow-up steps of an accepted settings window. */
TSettingsFollowUp SettingsFollowUp(const TSettingsBefore &before, const TSettingsRec &now, const TSettingsMarks &marks);

/** Lets every flexible piece make its section labels again (after a change of the unit or of the
 *  flexible dimensions), as one edit without an undo step. */
void RefreshFlexLabels(TRailway &plan);
/** Gives the plan the accepted settings: the drawing flags and, when asked, the flex sections' labels. */
void ApplySettingsToPlan(TRailway &plan, int32_t drawFlags, const TSettingsFollowUp &followUp);

/** Returns true when the plan preferences of this plan become the defaults without asking: the plan is
 *  unchanged since it was made or saved and holds no piece, no figure and no baseboard point. */
bool PreferencesAreNewPlanDefaults(const TRailway &plan, bool planUnchanged);

/** What follows accepted plan preferences. */
struct TPreferencesOutcome {
    bool ShowTerrain = false;  ///< the 3D viewer's terrain-visible command is checked
    bool Relinked = false;     ///< the joints were linked again with the new tolerances
    bool PlanChanged = false;  ///< the plan counts as changed (it will ask to be saved)
};

/**
 * Follows accepted plan preferences, already set in the plan (`before`: the plan's preferences before):
 * a changed tolerance unlinks every piece and links the matching joints again. The preferences change
 * the plan only when they differ from `before` and the make-default box was enabled (a new empty plan's
 * preferences are defaults, not a change of the plan); a change pushes an undo step, a new empty plan's
 * defaults replace its last snapshot.
 */
TPreferencesOutcome ApplyAcceptedPreferences(TRailway &plan, const TDefPrefsRec &before, bool makeDefaultEnabled);

/** Sets the plan's drawing order of bridges and tunnels from the two menu check marks; a change is
 *  an undo step. @return true when either changed */
bool SetBridgeTunnelOrder(TRailway &plan, bool bridgesAlwaysOnTop, bool tunnelsAlwaysAtBottom);

/** Returns the scale texts the settings window lists, one per library in library order, leaving out
 *  libraries of all scales ("*"), of an unread scale ("?") and with an unreadable header. */
QStringList SettingsScaleTexts(const TLibraries &libraries);
