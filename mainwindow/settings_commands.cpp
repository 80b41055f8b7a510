/** @file settings_commands.cpp The decisions of the settings and plan-preference commands. */
#include "mainwindow/settings_commands.h"

#include "foundation/library_routines.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"

TSettingsBefore RememberSettings(const TSettingsRec &settings)
{
    TSettingsBefore before;
    before.AutoSaveTime = settings.AutoSaveTime;
    before.VehicleGrouping = settings.VehicleGrouping;
    before.GridStep = settings.GridStep;
    before.ButtonAsName = settings.ButtonAsName;
    before.HighlightTPButtons = settings.HighlightTPButtons;
    before.HighlightTPColor = settings.HighlightTPColor;
    return before;
}

TSettingsFollowUp SettingsFollowUp(const TSettingsBefore &before, const TSettingsRec &now, const TSettingsMarks &marks)
{
    TSettingsFollowUp f;
    f.RefreshFlexRails = marks.UnitsChanged || marks.FlexDimsChanged;
    f.SetAutoSaveInterval = now.AutoSaveTime != before.AutoSaveTime;
    f.AutoSaveIntervalMs = now.AutoSaveTime * 60000;
    f.AutoSaveRunning = now.AutoSave;
    f.RepaintRulers = now.GridStep != before.GridStep || marks.UnitsChanged;
    f.UnitChanged = marks.UnitsChanged;
    f.RebuildPartButtons = !marks.UnitsChanged && (now.ButtonAsName != before.ButtonAsName ||
                                                   now.HighlightTPButtons != before.HighlightTPButtons ||
                                                   now.HighlightTPColor != before.HighlightTPColor);
    f.RediscoverLibraries = marks.LibSortChanged || marks.ScalesChanged;
    f.VehicleGroupingChanged = now.VehicleGrouping != before.VehicleGrouping;
    return f;
}

void RefreshFlexLabels(TRailway &plan)
{
    // The labels are drawn, not stored: no undo step of their own.
    TPlanEdit edit(plan);
    edit.Plan().RefreshFlexRails();
    edit.Touch(TPlanPart::Pieces);
    edit.Keep();
}

void ApplySettingsToPlan(TRailway &plan, int32_t drawFlags, const TSettingsFollowUp &followUp)
{
    // What the drawing settings change is not an undo step of its own.
    TPlanEdit edit(plan);
    edit.Plan().SetDrawFlags(drawFlags);
    if (followUp.RefreshFlexRails) {
        edit.Plan().RefreshFlexRails();
        edit.Touch(TPlanPart::Pieces);
    }
    edit.Keep();
}

bool PreferencesAreNewPlanDefaults(const TRailway &plan, bool planUnchanged)
{
    return planUnchanged && plan.RailCount() == 0 && plan.FigureCount() == 0 && plan.Baseboard().PointCount() == 0;
}

TPreferencesOutcome ApplyAcceptedPreferences(TRailway &plan, const TDefPrefsRec &before, bool makeDefaultEnabled)
{
    TPreferencesOutcome outcome;
    const TDefPrefsRec now = plan.Preferences();
    outcome.ShowTerrain =
        now.Terrain3D && (!before.Terrain3D || now.RenderingQuality != before.RenderingQuality);
    TPlanEdit edit(plan);
    edit.Touch(TPlanPart::Preferences);
    if (now.JoinDistanceTolerance != before.JoinDistanceTolerance ||
        now.JoinAngleTolerance != before.JoinAngleTolerance) {
        // Links made under the old tolerances may not hold under the new ones, and the reverse.
        edit.Plan().UnlinkRails(false);
        edit.Plan().ReconnectAll(false);
        outcome.Relinked = true;
    }
    // The version field is not a preference: only the values count.
    TDefPrefsRec a = now, b = before;
    a.Version = b.Version = 0;
    outcome.PlanChanged = makeDefaultEnabled && !(a == b);
    // The preferences are undone with the plan: a change is an undo step of its own. A new empty plan's
    // defaults are no change of the plan, so they replace its first snapshot.
    if (outcome.PlanChanged)
        edit.Commit(QStringLiteral("Preferences"));
    else if (!(a == b))
        edit.Commit(QStringLiteral("Preferences"), true);
    else
        edit.Keep();
    return outcome;
}

bool SetBridgeTunnelOrder(TRailway &plan, bool bridgesAlwaysOnTop, bool tunnelsAlwaysAtBottom)
{
    TDefPrefsRec prefs = plan.Preferences();
    const bool changed =
        prefs.BridgesAlwaysOnTop != bridgesAlwaysOnTop || prefs.TunnelsAlwaysAtBottom != tunnelsAlwaysAtBottom;
    if (!changed)
        return false;
    prefs.BridgesAlwaysOnTop = bridgesAlwaysOnTop;
    prefs.TunnelsAlwaysAtBottom = tunnelsAlwaysAtBottom;
    TPlanEdit edit(plan);
    edit.Plan().SetPreferences(prefs);
    edit.Touch(TPlanPart::Preferences);
    edit.Commit(QStringLiteral("Bridge and tunnel order"));
    return true;
}

QStringList SettingsScaleTexts(const TLibraries &libraries)
{
    QStringList texts;
    for (const TLibrary &library : libraries) {
        if (library.ScaleName == QLatin1String("*") || library.ScaleName == QLatin1String("?") ||
            library.LibType == QChar(TLibraryType::Broken))
            continue;
        texts.append(LibraryScaleText(library.ScaleName, library.Scale));
    }
    return texts;
}
