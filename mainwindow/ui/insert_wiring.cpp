/** @file insert_wiring.cpp The part insertion's controls on the main window. */
#include "mainwindow/ui/insert_wiring.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "editing/editor.h"
#include "foundation/numbers.h"
#include "foundation/ui/window_texts.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/accessories_window.h"
#include "mainwindow/ui/direction_chooser_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_editor_host.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/start_point_dialog.h"
#include "mainwindow/ui/vehicle_button_wiring.h"
#include "switchwork/turntable_rail.h"

TInsertWiring::TInsertWiring(TForm_Main &window, TEditor &editor, TEditorHost &host)
    : Window(window), Editor(editor)
{
    InsertionRef = std::make_unique<TPartInsertion>(editor, window.View(), host, *this, TrackLibraries());
    ChoiceDirRef = new TForm_ChoiceDir(&window);
    ChoiceDirRef->ButtonClicked = [this](const QString &name) {
        Lay([this, name] { return InsertionRef->ChooserButtonClick(name); });
    };
    ChoiceDirRef->Dismissed = [this] { Show(InsertionRef->ChooserDeactivate()); };
    ParallelSPRef = new TForm_ParallelSP(&window);
    ParallelSPRef->Preview = [this](const TParallelStartPoint &choice) {
        const std::optional<double> distance = TryStrToFloat(choice.DistanceText);
        const TJunctionPoint base = InsertionRef->ParallelBase();
        if (!distance || !base.Owner)
            return;
        SetPreview(TPartInsertion::ParallelPoint(base, *distance, choice));
    };
    TurntableMenuRef = new QMenu(&window);
    TurntableMenuRef->setObjectName(QStringLiteral("TurntableMenu"));

    if (TLibraryPanel *panel = window.LibraryPanel()) {
        connect(panel, &TLibraryPanel::PartButtonClicked, this, [this](int tag) {
            Lay([this, tag] { return InsertionRef->InsertPartAtStartPoint(TInsertSender::PartButton, tag); });
        });
        connect(panel, &TLibraryPanel::PaletteWheelTurned, this, [this] {
            if (ChoiceDirRef->isVisible())
                ChoiceDirRef->hide();
        });
    }
    if (QAction *repeat = window.OwnItems().RepeatLastRail)
        connect(repeat, &QAction::triggered, this, [this] {
            // In the train-running mode the command repeats the last vehicle.
            if (Editor.RunMode().On()) {
                RepeatLastVehicle(Window);
                return;
            }
            Lay([this] { return InsertionRef->RepeatLastRail(); });
        });
    if (QAction *start = window.OwnItems().NewStartPoint)
        connect(start, &QAction::triggered, this, [this] {
            // The measuring tape goes off through its own button.
            if (QAction *tape = Window.OwnItems().Roulette; tape && tape->isChecked())
                tape->setChecked(false);
            Show(InsertionRef->NewStartPoint());
            Window.PaintBox()->setCursor(Editor.State.AreaCursor == TEditorCursor::Cross ? Qt::CrossCursor
                                                                                         : Qt::ArrowCursor);
        });
    if (QAction *parallel = window.OwnItems().ParallelStartPoint)
        connect(parallel, &QAction::triggered, this, [this] { ParallelStartPoint1_dntr_Click(); });
}

TInsertWiring::~TInsertWiring()
{
    // The pop-ups belong to the window and may outlive this.
    ChoiceDirRef->ButtonClicked = nullptr;
    ChoiceDirRef->Dismissed = nullptr;
    ParallelSPRef->Preview = nullptr;
}

TColor TInsertWiring::TrackColor() const
{
    return Window.TrackColor;
}

TPoint TInsertWiring::DrawingAreaSize() const
{
    const TPlanViewWidget *box = Window.PaintBox();
    return box ? TPoint{box->width(), box->height()} : TPoint{};
}

QToolButton *TInsertWiring::PartButton(int32_t tag) const
{
    if (TLibraryPanel *panel = Window.LibraryPanel())
        for (QToolButton *button : panel->PaletteButtons())
            if (button->property("Tag").toInt() == tag)
                return button;
    return nullptr;
}

// The pop-ups open to the right of the library panel, at the height of the clicked part button.
QPoint TInsertWiring::BesidePartButton(int32_t tag) const
{
    TLibraryPanel *panel = Window.LibraryPanel();
    QToolButton *button = PartButton(tag);
    if (!panel || !button)
        return Window.mapToGlobal(QPoint(0, 0));
    const int x = panel->mapToGlobal(QPoint(panel->width(), 0)).x();
    const int y = button->mapToGlobal(QPoint(0, 0)).y();
    return QPoint(x, y);
}

void TInsertWiring::ShowDirectionChooser(int32_t tag)
{
    if (QToolButton *button = PartButton(tag))
        ChoiceDirRef->ApplyVectorIcons(button->height());
    ChoiceDirRef->ShowPanel(InsertionRef->Chooser.Panel, BesidePartButton(tag));
}

void TInsertWiring::ShowTurntableMenu(int32_t tag)
{
    const TLibraryModel &library = TrackLibraries();
    if (tag < 0 || tag >= int32_t(library.LibraryParts.size()))
        return;
    const auto *table = dynamic_cast<const TTurntableRail *>(library.LibraryParts[size_t(tag)].get());
    if (!table)
        return;
    TurntableMenuRef->clear();
    BuildTurntableMenu(*TurntableMenuRef, table->OfferedPositionCounts, tag, *InsertionRef, Prompter);
    if (TurntableMenuRef->isEmpty())
        return;
    // The items insert through the insertion; what it returned is shown once the menu has closed.
    InsertionRef->LastResult = TEditorResult{};
    Lay([this, tag] {
        TurntableMenuRef->exec(BesidePartButton(tag));
        return InsertionRef->LastResult;
    });
}

// The accessory chooser is made at start-up beside the main window; without it nothing is offered.
TForm_Accessories *TInsertWiring::AccessoriesWindow() const
{
    return qobject_cast<TForm_Accessories *>(FindComponentByPath(QStringLiteral("Form_Accessories")));
}

bool TInsertWiring::AlwaysShowAccessories() const
{
    const QAction *always = Window.OwnItems().ShowAccessories;
    return always && always->isChecked() && AccessoriesWindow();
}

// The chooser blocks the program's other windows but not the event loop: the insertion has finished, and
// the answer arrives when the window closes.
void TInsertWiring::ShowAccessoryChooser(const TAccessoryChooser &chooser)
{
    TForm_Accessories *dialog = AccessoriesWindow();
    if (!dialog || dialog->isVisible())
        return;
    dialog->ShowChooser(chooser);
    dialog->setWindowModality(Qt::ApplicationModal);
    connect(
        dialog, &QDialog::finished, this,
        [this, dialog](int code) {
            Show(InsertionRef->AccessoriesChosen(code == QDialog::Accepted, dialog->Chooser()));
        },
        Qt::SingleShotConnection);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void TInsertWiring::ParallelStartPoint1_dntr_Click()
{
    if (!InsertionRef->ParallelBase().Owner)
        return;
    const bool accepted = ParallelSPRef->exec() == QDialog::Accepted;
    // The dialog took the keyboard; the plan's keys work again at once, also where no window manager
    // hands the focus back to the main window.
    if (Window.isVisible())
        Window.activateWindow();
    SetPreview(std::nullopt);
    Show(InsertionRef->ParallelStartPoint(accepted, ParallelSPRef->Choice()));
}

void TInsertWiring::SetPreview(const std::optional<TJunctionPoint> &joint)
{
    TPlanViewWidget *box = Window.PaintBox();
    if (!box)
        return;
    TPlanPaintState state = box->PaintState();
    state.PreviewJoint = joint;
    box->SetPaintState(state);
    box->repaint();
}

void TInsertWiring::Show(const TEditorResult &result)
{
    Window.EditorHostRef().ShowResult(result);
    if (TPlanViewWidget *box = Window.PaintBox())
        box->PlanChanged();
    Window.UpdateEditCommands();
}

// Laying track past the edge of the view goes on where the user can see it: once a piece was added, the
// view follows the active free end. A flexible piece being drawn stays where the pointer draws it: its
// section starts at a pixel of the view as it is.
void TInsertWiring::Lay(const std::function<TEditorResult()> &insert)
{
    const int32_t before = Window.Railway().RailCount();
    Show(insert());
    if (Window.Railway().RailCount() > before && !Editor.State.FlexDrawing)
        Window.KeepFreeEndInView();
}
