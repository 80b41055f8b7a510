/** @file rolling_stock_commands.cpp The main window's controls in the train-running mode: the edit commands
 *  and vehicle buttons following the rolling stock and the power, and the libraries menu of the rolling
 *  stock in its five groupings. */
#include "mainwindow/ui/rolling_stock_commands.h"

#include <algorithm>

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QToolButton>

#include "foundation/run_mode.h"
#include "foundation/settings_rec.h"
#include "layout/library_model.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/train_mode.h"
#include "simulation/train_running.h"
#include "simulation/ui/train_driving.h"
#include "track/rail.h"

namespace RollingStockCommandsImpl {

const char *const MenuTagProperty = "Tag";
const char *const StateName = "RollingStockMenuState";

// What the window keeps of the libraries menu of the rolling stock, and the listening that keeps the
// vehicle buttons and edit commands in step with the rolling stock, the power and the library panel. A
// child of the window; it reaches the window's parts through the window each time, since they go first
// when the window closes (the library panel is forgotten first, so its absence means "closing").
class TStockMenuState : public QObject, public TRollingStockObserver {
public:
    explicit TStockMenuState(TForm_Main &window);
    ~TStockMenuState() override;

    TRollingStockGroups Groups; ///< the entries of the menu as built last, and what each shows
    int32_t CurrentTag = 0;     ///< the tag of the entry chosen last
    bool Built = false;         ///< Groups belong to the vehicles loaded now

    void VehicleButtonsChanged() override;
    /** Nothing: the collection tells the plan's listener itself (the plan changed, its trains edited),
     *  which clears the saved mark, repaints the views and refreshes the commands. */
    void StockChanged() override {}
    /** Nothing: the collection forgets the vehicle placed last itself, and the turn command's state
     *  follows with the vehicle buttons' notice and the plan's that come with every stored step. */
    void UndoStepStored() override {}
    /** Nothing: the trains are restored only by the editor's undo and redo of the vehicles, which empty
     *  its coupling and snap pairs and highlight the first pair themselves. */
    void StockStepRestored() override {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TForm_Main &Window;
    const TRunMode &Mode;
    int32_t ModeHandle = 0;
    void ModeChanged();
    void PaletteBuilt();
};

TStockMenuState *StateOf(TForm_Main &window)
{
    if (auto *state = dynamic_cast<TStockMenuState *>(window.Wired().StockMenus.data()))
        return state;
    auto *state = new TStockMenuState(window);
    window.Wired().StockMenus = state;
    return state;
}

// An item not made yet (the mode's own before it was first entered) is left alone.
void SetControlEnabled(QAction *action, bool enabled)
{
    if (action)
        action->setEnabled(enabled);
}

// A library part can be placed as a vehicle only when its first group carries the parameter record, a
// record "<RCM>" with at least three points.
bool PlaceableVehicle(const TRail &part)
{
    if (part.AccessoryGroupCount() == 0)
        return false;
    const TRailAccessories group = part.GetAccessoryGroup(0);
    return std::any_of(group.begin(), group.end(), [](const TRailAccessory &record) {
        return record.Name == QLatin1String("<RCM>") && record.Points.size() >= 3;
    });
}

// Shows the palette buttons of these vehicles, one under the other in part-list order, and hides the rest.
void ShowVehicles(TLibraryPanel &panel, const std::vector<int32_t> &shown)
{
    int row = 0;
    int height = 0;
    for (QToolButton *button : panel.PaletteButtons()) {
        const int32_t tag = button->property(MenuTagProperty).toInt();
        const bool visible = std::binary_search(shown.begin(), shown.end(), tag);
        button->setVisible(visible);
        height = button->height();
    }
    for (const int32_t vehicle : shown)
        for (QToolButton *button : panel.PaletteButtons())
            if (button->property(MenuTagProperty).toInt() == vehicle) {
                button->move(button->x(), height * row++);
                break;
            }
    // The scroller reaches to the last button shown.
    if (QWidget *area = panel.PaletteArea())
        area->setFixedHeight(height * row);
}

// Chooses an entry of the menu as a click on it would; grouping "all together" has none and shows every
// vehicle.
void ChooseEntry(TForm_Main &window, int32_t index)
{
    TLibraryPanel *panel = window.LibraryPanel();
    TStockMenuState *state = StateOf(window);
    if (!panel || !state->Built)
        return;
    if (state->Groups.Grouping() == vgAll) {
        SelectRollingStockLibrary(window, nullptr);
        return;
    }
    const QList<QAction *> items = panel->LibrariesMenu()->actions();
    if (index >= 0 && index < items.size())
        items.at(index)->trigger();
}

TStockMenuState::TStockMenuState(TForm_Main &window)
    : QObject(&window), Window(window), Mode(window.TrainRunning().Mode)
{
    setObjectName(QString::fromLatin1(StateName));
    Window.TrainRunning().Stock.SetObserver(this);
    ModeHandle = Mode.Listen([this] { ModeChanged(); });
    if (TLibraryPanel *panel = Window.LibraryPanel()) {
        panel->installEventFilter(this);
        // The panel tells the sleeper width each time it has built its palette anew.
        connect(panel, &TLibraryPanel::LibrarySleeperWidthShown, this, [this] { PaletteBuilt(); });
    }
}

TStockMenuState::~TStockMenuState()
{
    Mode.Forget(ModeHandle);
}

// Every stored step with the power off, every undo and redo: the vehicle buttons follow the free end and
// the locomotive buttons the locomotives (one placed, deleted, undone or redone).
void TStockMenuState::VehicleButtonsChanged()
{
    UpdateVehicleButtons(Window);
    if (TTrainDriving *driving = Window.TrainRunning().Driving)
        driving->FollowLocoList();
}

// Entering, leaving and the power switch: the commands and buttons follow; outside the mode the
// libraries' drop-down button is back for the track libraries.
void TStockMenuState::ModeChanged()
{
    TLibraryPanel *panel = Window.LibraryPanel();
    if (!panel)
        return;
    if (!Mode.On()) {
        Built = false;
        panel->LibrariesButton()->show();
    }
    UpdateVehicleButtons(Window);
    Window.UpdateEditCommands();
}

// New buttons are all shown and enabled: the chosen entry and the power decide again.
void TStockMenuState::PaletteBuilt()
{
    TLibraryPanel *panel = Window.LibraryPanel();
    if (!panel || !Mode.On())
        return;
    if (Built && TrackLibraries().Extension == RollingStockExtension)
        ShowVehicles(*panel, Groups.VehiclesShown(CurrentTag));
    UpdateVehicleButtons(Window);
}

bool TStockMenuState::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == Window.LibraryPanel() && Mode.On() && Built) {
        BuildRollingStockLibMenu(Window);
        ChooseEntry(Window, CurrentTag);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace RollingStockCommandsImpl

void UpdateRollingStockActions(TForm_Main &window)
{
    using RollingStockCommandsImpl::SetControlEnabled;
    const TTrainRunning &trains = window.TrainRunning();
    const TRollingStock &stock = trains.Stock;
    const bool off = !trains.Mode.PowerOn();
    const bool selected = stock.SelectedCarCount() > 0;
    TJunctionPoints ends;
    stock.GetFreePoints(ends);

    const TForm_Main::TItems &items = window.OwnItems();
    SetControlEnabled(items.Undo, stock.UndoCount() > 0 && off);
    SetControlEnabled(items.Redo, stock.RedoCount() > 0 && off);
    SetControlEnabled(items.RepeatLastRail, trains.Vehicles.LastVehicleItem().HasItem() && off);
    for (QAction *item : {items.Cut.data(), items.Copy.data(), items.EditPaste.data()})
        SetControlEnabled(item, false);
    SetControlEnabled(items.Delete, selected && off);
    SetControlEnabled(window.TrainMode().ChangeDirectionAction(), selected || stock.LastPlacedVehicle);
    SetControlEnabled(window.TrainMode().TurnAction(), selected);
    SetControlEnabled(items.SelectTrackSection, stock.CurrentPoint >= 0 || selected);
    SetControlEnabled(items.SelectAll, stock.TrainCount() > 0);
    SetControlEnabled(items.InvertSelection, selected);
    // In the mode the start-point button is the inverse-placement toggle.
    if (QToolButton *startPoint = window.OwnControls().NewStartPoint)
        startPoint->setEnabled(off);
    SetControlEnabled(items.NextFreeEnd, ends.size() >= 2 && off);
    SetControlEnabled(items.PrevFreeEnd, ends.size() >= 2 && off);
}

void UpdateVehicleButtons(TForm_Main &window)
{
    TLibraryPanel *panel = window.LibraryPanel();
    const TRunMode &mode = window.TrainRunning().Mode;
    // Outside the mode, and while entering or leaving it before or after the rolling stock is loaded, the
    // palette holds track parts, which are no vehicles.
    const TLibraryModel &model = TrackLibraries();
    if (!panel || !mode.On() || model.Extension != RollingStockExtension)
        return;
    const bool off = !mode.PowerOn();
    if (!panel->FavouriteButtons().empty())
        panel->FavouriteButtons().front()->setEnabled(off);
    for (QToolButton *control : panel->AreaButtons())
        control->setEnabled(off);
    if (!off)
        return;
    for (QToolButton *button : panel->PaletteButtons()) {
        const int32_t tag = button->property(RollingStockCommandsImpl::MenuTagProperty).toInt();
        const bool known = tag >= 0 && tag < int32_t(model.LibraryParts.size());
        if (!known || !RollingStockCommandsImpl::PlaceableVehicle(*model.LibraryParts[size_t(tag)]))
            button->setEnabled(false);
    }
}

void LoadRollingStockLibrariesIntoWindow(TForm_Main &window, const QString &userFolder, const QString &shippedFolder)
{
    using namespace RollingStockCommandsImpl;
    TLibraryPanel *panel = window.LibraryPanel();
    if (!panel)
        return;
    TStockMenuState *state = StateOf(window);
    state->Built = false;
    state->CurrentTag = 0;
    // The track libraries' menu goes whether or not rolling stock is found.
    panel->LibrariesMenu()->clear();
    TLibraryModel &model = TrackLibraries();
    LoadRollingStockLibraries(model, userFolder, shippedFolder);
    if (model.Libraries.empty())
        return;
    BuildRollingStockLibMenu(window);
    ChooseEntry(window, 0);
}

void BuildRollingStockLibMenu(TForm_Main &window)
{
    using namespace RollingStockCommandsImpl;
    TLibraryPanel *panel = window.LibraryPanel();
    if (!panel)
        return;
    TStockMenuState *state = StateOf(window);
    TLibraryModel &model = TrackLibraries();
    QMenu *menu = panel->LibrariesMenu();
    panel->LibrariesButton()->show();
    menu->clear();
    state->Groups.Build(Settings.VehicleGrouping, model.Libraries, model.LibraryParts);
    state->Built = true;
    for (const TStockMenuEntry &entry : state->Groups.Entries()) {
        // A caption from a library file shows its "&" as it is, not as a shortcut mark.
        auto *item = new QAction(QString(entry.Caption).replace(QLatin1Char('&'), QStringLiteral("&&")), menu);
        item->setProperty(MenuTagProperty, entry.Tag);
        item->setCheckable(true);
        QObject::connect(item, &QAction::triggered, &window, [&window, item] { SelectRollingStockLibrary(window, item); });
        menu->addAction(item);
    }
    if (state->Groups.Grouping() == vgAll && !model.Libraries.empty()) {
        model.Listener().LibraryNameChanged(state->Groups.NameLabel(0));
        panel->LibrariesButton()->hide();
    }
}

void SelectRollingStockLibrary(TForm_Main &window, QAction *item)
{
    using namespace RollingStockCommandsImpl;
    TLibraryPanel *panel = window.LibraryPanel();
    if (!panel)
        return;
    TStockMenuState *state = StateOf(window);
    TLibraryModel &model = TrackLibraries();
    const int32_t grouping = state->Groups.Grouping();
    int32_t index = -1;
    if (item) {
        index = item->property(MenuTagProperty).toInt();
        state->CurrentTag = index;
        // The model's current library stays a library of the table, which the palette is built for.
        if (grouping == vgLibraries && model.LibraryAt(index))
            model.CurrentLibrary = index;
    }
    QMenu *menu = panel->LibrariesMenu();
    for (QAction *entry : menu->actions()) {
        entry->setChecked(false);
        QFont font = entry->font();
        font.setBold(false);
        entry->setFont(font);
    }
    menu->setDefaultAction(nullptr);
    model.Listener().ShowLibraryTooltip(-1);
    ShowVehicles(*panel, state->Groups.VehiclesShown(index));
    if (grouping == vgAll || !item)
        return;
    item->setChecked(true);
    QFont bold = item->font();
    bold.setBold(true);
    item->setFont(bold);
    menu->setDefaultAction(item);
    model.Listener().LibraryNameChanged(state->Groups.NameLabel(index));
    if (grouping == vgLibraries)
        model.Listener().ShowLibraryTooltip(index);
}

void RollingStockGroupingChanged(TForm_Main &window)
{
    if (!window.TrainRunning().Mode.On())
        return;
    BuildRollingStockLibMenu(window);
    RollingStockCommandsImpl::ChooseEntry(window, 0);
}

void ConnectRollingStockCommands(TForm_Main &window)
{
    RollingStockCommandsImpl::StateOf(window);
}
