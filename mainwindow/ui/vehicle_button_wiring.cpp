/** @file vehicle_button_wiring.cpp Vehicle buttons and the repeat command in the train-running mode. */
#include "mainwindow/ui/vehicle_button_wiring.h"

#include <QToolButton>

#include "editing/editor.h"
#include "foundation/run_mode.h"
#include "foundation/ui/window_texts.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "simulation/train_running.h"
#include "simulation/ui/scale_dialog.h"
#include "simulation/ui/train_driving.h"
#include "simulation/vehicle_placement.h"
#include "track/straight_rail.h"

namespace VehicleButtonWiringImpl {

// What placing a vehicle asks of the main window.
class TWindowPlacementHost : public IVehiclePlacementHost {
public:
    explicit TWindowPlacementHost(TForm_Main &window) : Window(window) {}

    int32_t AskScale(const QStringList &choices) override
    {
        // The dialog start-up made; a window of its own when there is none.
        if (auto *dialog = qobject_cast<TForm_EqualizeScales *>(
                FindLiveComponentByPath(QStringLiteral("Form_EqualizeScales"))))
            return dialog->AskScale(choices);
        TForm_EqualizeScales dialog(&Window);
        return dialog.AskScale(choices);
    }
    bool InversedPlacement() const override
    {
        const QToolButton *button = Window.OwnControls().StartPointButton;
        return button && button->isCheckable() && button->isChecked();
    }
    void ClearHeightTarget() override { Window.PlanEditor().State.HeightTarget.Owner = nullptr; }
    void RebuildLocoButtons() override
    {
        if (TTrainDriving *driving = Window.TrainRunning().Driving)
            driving->RebuildLocoButtons();
    }
    void SetStatusText(const QString &text, int32_t index) override { Window.SetStatusText(text, index); }
    void UpdateEditCommands() override { Window.UpdateEditCommands(); }
    void RepaintPlan() override
    {
        if (TPlanViewWidget *view = Window.PaintBox())
            view->PlanChanged();
    }

private:
    TForm_Main &Window;
};

// Places a vehicle while the mode is open and the power off. @param item none: the last vehicle item
void Place(TForm_Main &window, const TStraightRail *item)
{
    TTrainRunning *trains = window.PlanEditor().TrainRunning();
    if (!trains || !trains->Mode.On() || trains->Mode.PowerOn())
        return;
    TWindowPlacementHost host(window);
    PlaceVehicle(*trains, item, host);
}

// Returns the vehicle of the loaded library at the button's tag, none when the tag names no vehicle.
const TStraightRail *VehicleAt(int tag)
{
    const TLibraryModel &library = TrackLibraries();
    if (tag < 0 || tag >= int(library.LibraryParts.size()))
        return nullptr;
    return dynamic_cast<const TStraightRail *>(library.LibraryParts[size_t(tag)].get());
}

// Returns whether the item is the one the last vehicle item was taken from: same name, part number, and
// first record's name and second text.
bool SameVehicle(const TRail &item, const TLastVehicleItem &last)
{
    if (item.Name != last.Name || item.PartNumber != last.PartNumber)
        return false;
    const bool itemHasRecord = !item.Accessories.empty() && !item.Accessories[0].empty();
    const bool lastHasRecord = !last.Groups.empty() && !last.Groups[0].empty();
    if (itemHasRecord != lastHasRecord)
        return false;
    return !itemHasRecord || (item.Accessories[0][0].Name == last.Groups[0][0].Name &&
                              item.Accessories[0][0].Kind == last.Groups[0][0].Kind);
}

} // namespace VehicleButtonWiringImpl

void ConnectVehicleButtons(TForm_Main &window)
{
    using namespace VehicleButtonWiringImpl;
    if (TLibraryPanel *panel = window.LibraryPanel())
        QObject::connect(panel, &TLibraryPanel::VehicleButtonClicked, &window, [&window](int tag) {
            if (const TStraightRail *item = VehicleAt(tag))
                Place(window, item);
        });
}

void RepeatLastVehicle(TForm_Main &window)
{
    using namespace VehicleButtonWiringImpl;
    const TTrainRunning *trains = window.PlanEditor().TrainRunning();
    if (!trains || !trains->Vehicles.LastVehicleItem().HasItem())
        return;
    const TLastVehicleItem &last = trains->Vehicles.LastVehicleItem();
    if (TLibraryPanel *panel = window.LibraryPanel())
        for (QToolButton *button : panel->PaletteButtons()) {
            const TStraightRail *item = VehicleAt(button->property("Tag").toInt());
            if (item && SameVehicle(*item, last)) {
                if (!button->isEnabled())
                    return;
                break;
            }
        }
    Place(window, nullptr);
}
