/** @file plan_editor_host.cpp The main window's side of the plan editor. */
#include "mainwindow/ui/plan_editor_host.h"

#include <QAction>
#include <QMenuBar>
#include <QStatusBar>

#include "figures/fig_acc.h"
#include "foundation/message_box.h"
#include "foundation/ui/window_texts.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/figure_toolbar_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/scroll_buttons.h"
#include "simulation/train_running.h"
#include "simulation/ui/train_control_frame.h"
#include "simulation/ui/train_driving.h"

// While a modal mode runs the menu bar shows only the mode's cancel text; clicking it cancels as Esc.
void TPlanEditorHost::EnableMainMenu(bool enable, const QString &cancelText)
{
    QMenuBar *bar = Window.menuBar();
    QAction *cancel = Cancel;
    // Only the items hidden here are shown again: a menu hidden for its own reason (the language menu with
    // one language) stays hidden.
    static const char *const HiddenHere = "kavroHiddenByEditor";
    for (QAction *item : bar->actions()) {
        if (item == cancel)
            continue;
        item->setEnabled(enable);
        if (!enable && !cancelText.isEmpty() && item->isVisible()) {
            item->setVisible(false);
            item->setProperty(HiddenHere, true);
        } else if (enable && item->property(HiddenHere).toBool()) {
            item->setVisible(true);
            item->setProperty(HiddenHere, QVariant());
        }
    }
    if (!cancel) {
        cancel = bar->addAction(QString());
        cancel->setObjectName(QStringLiteral("MsgMenuItem_dntr_"));
        Cancel = cancel;
        QObject::connect(cancel, &QAction::triggered, &Window, [this] {
            Window.PlanEditor().Escape();
            EnableMainMenu(true, QString());
            Window.PaintBox()->PlanChanged();
        });
    }
    cancel->setText(cancelText);
    cancel->setVisible(!enable && !cancelText.isEmpty());
}

void TPlanEditorHost::EnablePanels(bool enable)
{
    Window.EnableToolPanels(enable);
    // The part buttons go with the tool bar: a click there would lay a piece in the middle of the mode.
    if (TLibraryPanel *library = Window.LibraryPanel())
        if (QWidget *buttons = library->PaletteArea())
            buttons->setEnabled(enable);
}

void TPlanEditorHost::EnableTopPanels(bool enable)
{
    Window.EnableToolPanels(enable);
}

void TPlanEditorHost::ShowFreePointInStatus()
{
    Window.ShowFreePointInStatus();
    Window.UpdateEditCommands();
}

void TPlanEditorHost::UpdateEditCommands()
{
    Window.RefreshEditCommands();
}

bool TPlanEditorHost::BackgroundPictureSize(int32_t &width, int32_t &height) const
{
    const QImage &picture = Window.PaintBox()->BackgroundPicture();
    if (picture.isNull())
        return false;
    width = picture.width();
    height = picture.height();
    return true;
}

bool TPlanEditorHost::IsOnBackgroundGrip(int32_t x, int32_t y) const
{
    return Window.PaintBox()->IsOnBackgroundGrip(x, y);
}

void TPlanEditorHost::SelectTrackSection()
{
    if (QAction *item = Window.OwnItems().SelectTrackSection)
        item->trigger();
}

// The box is shown over the plan view; the commands whose keys it needs rest while it is open.
void TPlanEditorHost::TextBoxShown(bool shown)
{
    if (TCommandWiring *wiring = Window.Wired().Commands)
        wiring->SuspendShortcuts(shown);
    // A part laid from the palette would go under the open box.
    if (TLibraryPanel *library = Window.LibraryPanel())
        if (QWidget *palette = library->PaletteArea())
            palette->setEnabled(!shown);
    Window.PaintBox()->SyncTextBox();
    Window.UpdateEditCommands();
}

void TPlanEditorHost::ScrollView(int32_t dx, int32_t dy, uint8_t shift)
{
    ScrollMainView(Window, dx, dy, shift);
}

// A new figure goes through the properties dialog (the editor asks only while its switch is on).
bool TPlanEditorHost::ShowFigureProperties(int32_t figure)
{
    if (!Window.FigurePropertiesDialog)
        return false;
    return Window.FigurePropertiesDialog(figure);
}

void TPlanEditorHost::ShowFigureInfo(int32_t figure)
{
    // An accessory figure is described by its object, as the information panel describes it.
    const TRailway &plan = Window.Railway();
    if (figure >= 0 && figure < plan.FigureCount() && dynamic_cast<const TFigAcc *>(&plan.ReadFigure(figure))) {
        Window.UpdateInfoPanel();
        return;
    }
    Window.SetStatusText(FigureInfoText(Window, figure), -1);
}

void TPlanEditorHost::ShowWheelsetInfo()
{
    Window.ShowWheelsetInfo();
}

// The baseboard read-outs start with the settings window's caption of the baseboard colour, so that they
// follow the language; a settings window not built yet is not built for it.
QString TPlanEditorHost::BaseboardCaption() const
{
    const std::optional<QString> caption =
        ShownComponentText(QStringLiteral("Form_Settings.GB_Baseboard"), QStringLiteral("Caption"));
    return caption ? *caption : QStringLiteral("Baseboard:");
}

void TPlanEditorHost::ShowResult(const TEditorResult &result)
{
    if (result.Box)
        ShowMessageEx(result.Box->Text, result.Box->Type, mbOKOnly);
    if (result.Message) {
        Window.SetStatusText(*result.Message, -1);
    }
    // The position panel shows a dragged point only while it exists; index 1 is the message panel else.
    if (result.PointText && Window.StatusPanelCount() == 4)
        Window.SetStatusText(*result.PointText, 1);
}

// ---- driving with the power on ----------------------------------------------------------------------------

void TPlanEditorHost::SetDrivingDirection()
{
    if (TTrainDriving *driving = Window.TrainRunning().Driving)
        driving->ReverseDrivingDirection();
}

// Never asked: the window hands its editor the rolling stock, and such an editor turns the cars itself.
void TPlanEditorHost::TurnCarsRound() {}

void TPlanEditorHost::TakeLocoForControl(int32_t loco)
{
    if (TTrainDriving *driving = Window.TrainRunning().Driving)
        driving->TakeLocoForControl(loco);
}

void TPlanEditorHost::SelectCurrentLocoButton()
{
    if (TTrainDriving *driving = Window.TrainRunning().Driving)
        driving->SelectCurrentLocoButton();
}

void TPlanEditorHost::StepThrottle(int32_t step)
{
    TTrainDriving *driving = Window.TrainRunning().Driving;
    TF_TrainCtrl *frame = driving ? driving->CurrentFrame() : nullptr;
    if (frame)
        frame->SetThrottle(frame->GetThrottle() + step);
    if (driving)
        driving->ChangeTrainSpeed();
}

// The speed read-out shows its last values again, in the unit the settings now ask for.
void TPlanEditorHost::ShowSpeed()
{
    TTrainDriving *driving = Window.TrainRunning().Driving;
    if (TF_TrainCtrl *frame = driving ? driving->CurrentFrame() : nullptr)
        frame->ShowSpeed(frame->Speed, frame->MaxSpeed, frame->Scale);
}
