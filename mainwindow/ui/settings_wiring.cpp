/** @file settings_wiring.cpp The settings and plan-preference commands of the main window, run on the
 *  settings window, and the steps that follow an accepted window. */
#include "mainwindow/ui/settings_wiring.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "foundation/startup_state.h"
#include "foundation/translation.h"
#include "foundation/ui/settings_window.h"
#include "foundation/ui/window_placement.h"
#include "foundation/ui/window_texts.h"
#include "editing/editor.h"
#include "layout/library_favourites.h"
#include "layout/library_model.h"
#include "layout/layer_commands.h"
#include "layout/railway.h"
#include "mainwindow/plan_paint.h"
#include "mainwindow/settings_commands.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/main_window_heights.h"
#include "mainwindow/ui/parallel_route_dialog.h"
#include "mainwindow/ui/run_controller.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/rolling_stock_commands.h"
#include "mainwindow/ui/scroll_buttons.h"
#include "mainwindow/ui/start_point_dialog.h"
#include "simulation/ui/vrs_dialog.h"
#include "viewer3d/ui/viewer_window.h"

namespace SettingsWiringImpl {

// Empty unless SetSettingsModalRunner has put a function here; while it is empty, the window runs
// through its own exec.
TSettingsModalRunner Runner;

int RunModal(TForm_Settings &form)
{
    return Runner ? Runner(form) : form.exec();
}

// The client height that shows the tallest of the offered pages whole above the buttons, so that each page
// the user picks from the list shows whole too.
int PagesClientHeight(TForm_Settings &form, const QStringList &pages)
{
    // Pages the window does not have are skipped. Height hints of 300 and 420 with a button panel
    // of 40 give 420 + 40 + 12 = 472.
    int tallest = 0;
    for (const QString &page : pages)
        if (const QWidget *section = form.Section(page))
            tallest = std::max(tallest, section->sizeHint().height());
    return tallest + form.P_Bottom->height() + 12;
}

TCommandWiring *WiringOf(TForm_Main &window)
{
    // May be null, so the callers test it before use.
    return window.Wired().Commands;
}

// The plan view keeps its settled picture: what the settings change is drawn only when it is dropped.
void Repaint(TForm_Main &window)
{
    if (TPlanViewWidget *paintBox = window.PaintBox())
        paintBox->PlanChanged();
}

void RepaintRulers(TForm_Main &window)
{
    for (QWidget *ruler : window.RulerWidgets(false))
        ruler->update();
}

// A distance typed before holds the old unit: the distance boxes of the parallel start point and of the
// parallel route start empty.
void ClearParallelDistance(TForm_Main &window)
{
    // Only dialogs that already exist as children of the window are cleared; one made later has no
    // old distance to lose.
    if (auto *startPoint = window.findChild<TForm_ParallelSP *>())
        startPoint->E_Dist_dntr_->clear();
    if (auto *route = window.findChild<TForm_ParallelRoute *>())
        route->E_Dist_dntr_->clear();
}

} // namespace SettingsWiringImpl

void FollowLengthUnitChange(TForm_Main &window)
{
    // Settings1Click calls this after an accepted change of unit, when Settings already holds the
    // new one. Everything that shows a length is then made again: distance boxes, control point
    // panel, flex labels, rulers and status panels, with the plan view repainted last.
    SettingsWiringImpl::ClearParallelDistance(window);
    ConvertCtrlPointsPanel(window);
    RefreshFlexLabels(window.Railway());
    window.ApplyRulerSettings();
    window.RebuildStatusPanels();
    window.ShowFreePointInStatus();
    window.ShowSelectionInStatus();
    TLibraryModel &libraries = TrackLibraries();
    // With the trains running, the control frames take the new settings; otherwise the current
    // library is loaded again. Settings1Click relies on this and skips its own reload when the
    // unit has changed.
    if (libraries.RunMode().On())
        window.RunControl().ApplyFrameSettings();
    else
        libraries.ReloadCurrentLibrary();
    SettingsWiringImpl::Repaint(window);
}

TSettingsModalRunner SetSettingsModalRunner(TSettingsModalRunner runner)
{
    // After the swap the parameter holds the former runner, which goes back to the caller so that
    // it can be restored later. Passing an empty function returns to exec.
    std::swap(runner, SettingsWiringImpl::Runner);
    return runner;
}

void ConnectSettingsWindow(TForm_Main &window, TForm_Settings &form)
{
    // The hooks stay with the settings window and may be called after the main window is gone. The
    // guarded pointer is null by then, and the hooks that use the main window's plan or menu items
    // test it first.
    QPointer<TForm_Main> main(&window);
    TSettingsWindowHooks hooks;
    // Steps that can be redone count as history too, so a plan whose steps have all been undone
    // still answers true.
    hooks.PlanHasUndoHistory = [main] { return main && (main->Railway().UndoTop() > 0 || main->Railway().RedoCount() > 0); };
    hooks.ClearUndoHistory = [main] {
        if (!main)
            return;
        RestartUndoHistory(main->Railway());
    };
    hooks.SetUndoDepth = [main](int32_t depth) {
        if (main)
            main->Railway().SetUndoDepth(depth);
    };
    hooks.ScaleTexts = [] { return SettingsScaleTexts(TrackLibraries().Libraries); };
    hooks.LibraryFound = [] { return !TrackLibraries().Libraries.empty(); };
    hooks.RollingStockMode = [] { return TrackLibraries().RunMode().On(); };
    hooks.FontNames = [] { return QFontDatabase::families(); };
    hooks.CheckForUpdates = [main] {
        // The menu's own action is triggered, so the button and the menu item run the same
        // command; without a window or an item nothing happens.
        if (QAction *item = main ? main->OwnItems().CheckForUpdates.data() : nullptr)
            item->trigger();
    };
    hooks.ManageRollingStockLibraries = [main] {
        // The dialog start-up made; one of its own when there is none.
        if (auto *dialog = qobject_cast<TForm_VRS *>(FindLiveComponentByPath(QStringLiteral("Form_VRS")))) {
            dialog->exec();
            return;
        }
        TForm_VRS dialog(main);
        dialog.exec();
    };
    // The hooks go in before the controls are filled, so they are in place if filling them needs
    // scales, fonts or the undo state.
    form.SetHooks(std::move(hooks));
    form.SettingsToControls();
}

void ReadSettingsAtStart(TForm_Main *window)
{
    // This has to come first: the undo depth, draw flags, rulers and controls below are all taken
    // from the values it reads. Without a window only the settings and an already built settings
    // window are brought up to date.
    InitSettings(QString());
    StartupCheckpoint = 405;
    StartupCheckpoint = 410;
    if (window) {
        window->Railway().SetUndoDepth(Settings.UndoSteps);
        window->Railway().SetDrawFlags(GetDrawFlags(Settings));
        // The rulers and their corner's unit follow the settings read just now.
        window->ApplyRulerSettings();
    }
    // A settings window built earlier still shows the former values, so its controls are loaded
    // again.
    if (TForm_Settings *form = BuiltSettingsWindow())
        form->SettingsToControls();
    StartupCheckpoint = 415;
}

int ShowSettingsModal(TForm_Settings &form)
{
    // Shown and hidden once first, the window opens on the main window's screen.
    PrepareFormOnce(form);
    return SettingsWiringImpl::RunModal(form);
}

bool Settings1Click(TForm_Main &window, bool fromRulerCorner)
{
    using namespace SettingsWiringImpl;
    TForm_Settings *form = SettingsWindow();
    if (!form)
        return false;
    TLibraryModel &libraries = TrackLibraries();
    // Read once before the window opens and used to the end, so the pages offered and the
    // follow-up steps go by the same mode.
    const bool rollingStock = libraries.RunMode().On();
    if (!rollingStock)
        form->FillSectionList();
    else
        form->ShowSections({QStringLiteral("TS_2DView"), QStringLiteral("TS_3DView"), QStringLiteral("TS_Dimensions"),
                            QStringLiteral("TS_RTS_dntr_")});
    // The ruler corner has priority: it leads to the dimensions page in either mode, and that page
    // is among those offered in both branches above.
    if (fromRulerCorner) {
        form->ShowSection(QStringLiteral("TS_Dimensions"));
    } else if (rollingStock) {
        form->ShowSection(QStringLiteral("TS_RTS_dntr_"));
        form->B_ManageVRSLibs->setEnabled(!libraries.Libraries.empty());
    } else {
        form->ShowSection(QStringLiteral("TS_2DView"));
    }
    // The copy must be taken before the window runs, because accepting it changes Settings in
    // place and the follow-up is worked out from the difference between the two.
    const TSettingsBefore before = RememberSettings(Settings);
    // A cancel leaves here, before any follow-up step, and the caller gets false.
    if (ShowSettingsModal(*form) != QDialog::Accepted)
        return false;

    TRailway &plan = window.Railway();
    const TSettingsMarks marks{form->UnitsChanged, form->FlexDimsChanged, form->LibSortChanged,
                               form->ScaleTicksChanged()};
    const TSettingsFollowUp followUp = SettingsFollowUp(before, Settings, marks);
    // A change of unit refreshes the flexible pieces' labels in its own follow-up below.
    TSettingsFollowUp planFollowUp = followUp;
    planFollowUp.RefreshFlexRails = followUp.RefreshFlexRails && !followUp.UnitChanged;
    ApplySettingsToPlan(plan, GetDrawFlags(form->DrawSettings()), planFollowUp);
    // The label font may have changed: rotated fonts are made again.
    plan.Observer().ClearAngleFontCache();

    window.ApplyRulerSettings();
    // The scroll buttons read their visibility from Settings only when they are arranged, so a
    // changed choice shows after this call.
    if (TScrollButtons *buttons = window.Wired().ScrollButtons)
        buttons->ArrangeMoveButtons();
    TCommandWiring *wiring = WiringOf(window);
    // The interval is set before the timer is switched on or off below, so a timer started there
    // runs with the new interval from its first round.
    if (followUp.SetAutoSaveInterval)
        if (QTimer *timer = window.OwnTimers().AutoSave)
            timer->setInterval(followUp.AutoSaveIntervalMs);
    if (wiring)
        wiring->SetAutoSaveTimer(followUp.AutoSaveRunning);
    Repaint(window);
    if (followUp.RepaintRulers)
        RepaintRulers(window);
    // The change of unit already reloads the library outside the run, so the else branch keeps the
    // part buttons from being built twice.
    if (followUp.UnitChanged)
        FollowLengthUnitChange(window);
    else if (!rollingStock && followUp.RebuildPartButtons)
        libraries.ReloadCurrentLibrary();
    // Only a list that has become too long needs fitting: 12 favourites with 10 slots are handled
    // here, 8 favourites are left alone.
    if (int32_t(libraries.FavoriteLibs.size()) > Settings.FavSlots)
        ApplyFavouriteSlots(libraries);
    // The check follows the search because the current library is kept as an index, which has to
    // fit the list just found. While the trains run, the libraries stay as they are.
    if (followUp.RediscoverLibraries && !rollingStock) {
        libraries.DiscoverLibraries(window.LibraryFolder, QStringLiteral("lib"));
        libraries.CheckCurrentLibrary();
    }
    if (followUp.VehicleGroupingChanged && rollingStock)
        RollingStockGroupingChanged(window);
    if (rollingStock)
        window.RunControl().ApplyFrameSettings();
    window.UpdateEditCommands();
    // The menu's grouping toggle keeps the user's last choice between settings; accepted settings set it.
    if (Settings.PartsListContents == 0)
        if (QAction *group = window.findChild<QAction *>(QStringLiteral("PartsListGroupByLayers1")))
            group->setChecked(Settings.PartsListGroupByLayers);
    return true;
}

bool Preferences1Click(TForm_Main &window, QObject *sender, const QString &onlySection)
{
    using namespace SettingsWiringImpl;
    TForm_Settings *form = SettingsWindow();
    if (!form)
        return false;
    // Each preference page takes its title from the settings page of the same subject. The titles
    // are copied again at every opening, so a text changed in the meantime is followed.
    const std::pair<const char *, const char *> pairs[] = {
        {"PR_2DView_dntr_", "TS_2DView"}, {"PR_3DView_dntr_", "TS_3DView"}, {"PR_Edit_dntr_", "TS_Edit"}};
    for (const auto &[preference, setting] : pairs) {
        QWidget *from = form->Section(QString::fromLatin1(setting));
        const QString title = from->toolTip().isEmpty() ? from->windowTitle() : from->toolTip();
        form->Section(QString::fromLatin1(preference))->setToolTip(title);
    }
    // Without a given section all three pages are offered, otherwise just that one. The list is
    // never empty, so taking its front below is valid.
    const QStringList offered =
        onlySection.isEmpty()
            ? QStringList{QStringLiteral("PR_2DView_dntr_"), QStringLiteral("PR_3DView_dntr_"), QStringLiteral("PR_Edit_dntr_")}
            : QStringList{onlySection};
    form->ShowSections(offered);
    form->ShowSection(offered.front());

    // The window edits a copy of the plan's preferences; OK hands it back to the plan.
    const TDefPrefsRec before = window.Railway().Preferences();
    // The untouched copy in before is still needed after OK, to find out what the user changed.
    form->Preferences = before;
    TCommandWiring *wiring = WiringOf(window);
    // A window without command wiring counts as unchanged.
    const bool unchanged = !wiring || wiring->PlanCommands().Saved;
    form->CB_MakePreferencesDefault->show();
    // Preferences that already are the defaults for new plans show the box ticked and greyed out.
    // Its enabled state is read again after OK, by ApplyAcceptedPreferences and by the bridge and
    // tunnel menu, so it must be set before the window runs.
    const bool newPlanDefaults = PreferencesAreNewPlanDefaults(window.Railway(), unchanged);
    form->CB_MakePreferencesDefault->setEnabled(!newPlanDefaults);
    form->CB_MakePreferencesDefault->setChecked(newPlanDefaults);

    form->PreferencesCaller = sender ? sender : &window;
    // The same window also serves the settings command, so its caption and height are remembered
    // and put back after OK and cancel alike, ahead of the early return.
    const QString caption = form->windowTitle();
    const int height = form->height();
    PrepareSettingsWindow(*form, Translate(QStringLiteral("$ProjectPreferences")), PagesClientHeight(*form, offered));
    const bool accepted = ShowSettingsModal(*form) == QDialog::Accepted;
    PrepareSettingsWindow(*form, caption, height);
    if (!accepted)
        return false;

    // The plan gets the new preferences first; the next call then compares the plan with the old
    // copy and reports what has to follow.
    window.Railway().SetPreferences(form->Preferences);
    const TPreferencesOutcome outcome =
        ApplyAcceptedPreferences(window.Railway(), before, form->CB_MakePreferencesDefault->isEnabled());
    // A viewer not yet made opens with its terrain visible.
    if (outcome.ShowTerrain)
        if (const TForm_3DViewer *viewer = window.Wired().Viewer)
            if (QAction *terrain = viewer->OwnControls().VisibleTerrain)
                terrain->setChecked(true);
    // The plan counts as changed only when the outcome says so; an OK without an effective change
    // does not mark it.
    if (outcome.PlanChanged && wiring)
        wiring->PlanCommands().PlanChanged();
    window.UpdateBridgeTunnelMenu(form->CB_MakePreferencesDefault->isEnabled());
    Repaint(window);
    return true;
}

void BridgesTunnelsOrderClick(TForm_Main &window)
{
    // Checkable items have toggled their own mark already.
    const QAction *bridges = window.OwnItems().BridgesOnTop;
    const QAction *tunnels = window.OwnItems().TunnelsAtBottom;
    // An item that does not exist counts as unticked. The order is stored before the plan is
    // reported as changed and before the menu and the view are refreshed, so both show the new
    // state.
    SetBridgeTunnelOrder(window.Railway(), bridges && bridges->isChecked(), tunnels && tunnels->isChecked());
    if (TCommandWiring *wiring = SettingsWiringImpl::WiringOf(window))
        wiring->PlanCommands().PlanChanged();
    window.UpdateBridgeTunnelMenu(true);
    SettingsWiringImpl::Repaint(window);
}
