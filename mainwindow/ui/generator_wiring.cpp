/** @file generator_wiring.cpp The easement and helix commands of the main window. */
#include "mainwindow/ui/generator_wiring.h"

#include <memory>

#include <QAction>

#include "editing/editor.h"
#include "editing/editor_insert.h"
#include "foundation/message_box.h"
#include "foundation/translation.h"
#include "layout/library_model.h"
#include "layout/library_queries.h"
#include "layout/railway.h"
#include "mainwindow/ui/easement_dialog.h"
#include "mainwindow/ui/helix_dialog.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_editor_host.h"
#include "mainwindow/ui/plan_view_widget.h"

namespace GeneratorWiringImpl {

// Owns the two dialogs for as long as the window lives.
class TGeneratorDialogs : public QObject {
public:
    // Handing the parent to QObject makes this holder one of the window's children, which is how
    // DialogsOf finds it and why it is deleted together with the window.
    explicit TGeneratorDialogs(QObject *parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("GeneratorDialogs"));
    }
    // Both dialogs are made without a parent, so the unique_ptr is what deletes them.
    std::unique_ptr<TForm_Easement> Easement = std::make_unique<TForm_Easement>();
    std::unique_ptr<TForm_Helix> Helix = std::make_unique<TForm_Helix>();
};

// Looks through the direct children only and takes the first holder met, so one ConnectGenerators
// call per window is enough. Before that call the result is null, and the callers pass this on.
TGeneratorDialogs *DialogsOf(const TForm_Main &window)
{
    for (QObject *child : window.children())
        if (auto *dialogs = dynamic_cast<TGeneratorDialogs *>(child))
            return dialogs;
    return nullptr;
}

// Makes sure the plan has a current free joint, choosing one when it can. @return false after the message
bool HaveFreeJoint(TForm_Main &window)
{
    TEditor &editor = window.PlanEditor();
    TRailway &plan = editor.Plan();
    TJunctionPoint joint;
    plan.GetCurrentFreePoint(joint);
    bool found = true;
    // PickFreeEnd runs when the current joint has no owner and no start point is shown, or when
    // the free point index is negative. In the other cases the joint is kept and the plan is left
    // as it is.
    if ((!joint.Owner && !plan.StartPointShown()) || plan.CurrentFreePoint() < 0)
        found = plan.PickFreeEnd(editor.State.HeightTarget);
    if (!found)
        ShowMessageEx(NoStartPointText(plan), TMsgDlgType::mtInformation, mbOKOnly);
    return found;
}

// The paint box may be null; the edit commands are updated in either case.
void Refresh(TForm_Main &window)
{
    if (TPlanViewWidget *box = window.PaintBox())
        box->PlanChanged();
    window.UpdateEditCommands();
}

} // namespace GeneratorWiringImpl

void ConnectGenerators(TForm_Main &window)
{
    // No pointer is stored here: the window's child list owns the holder, and DialogsOf finds it
    // there again.
    auto *dialogs = new GeneratorWiringImpl::TGeneratorDialogs(&window);
    dialogs->Easement->setWindowModality(Qt::ApplicationModal);
    dialogs->Helix->setWindowModality(Qt::ApplicationModal);
}

TForm_Easement *EasementDialog(const TForm_Main &window)
{
    GeneratorWiringImpl::TGeneratorDialogs *dialogs = GeneratorWiringImpl::DialogsOf(window);
    return dialogs ? dialogs->Easement.get() : nullptr;
}

TForm_Helix *HelixDialog(const TForm_Main &window)
{
    GeneratorWiringImpl::TGeneratorDialogs *dialogs = GeneratorWiringImpl::DialogsOf(window);
    return dialogs ? dialogs->Helix.get() : nullptr;
}

void Easement_dntr_Click(TForm_Main &window)
{
    const TLibraryModel &library = TrackLibraries();
    // The library is tested before the joint, because HaveFreeJoint may change which free end is
    // current; a refused library thus leaves the plan untouched.
    if (!library.Current() || !HasPlainFlexRails(library.LibraryParts)) {
        ShowMessageEx(Translate(QStringLiteral("$NoFlexesInSelectedLibrary")), TMsgDlgType::mtInformation, mbOKOnly);
        return;
    }
    if (!GeneratorWiringImpl::HaveFreeJoint(window))
        return;
    TForm_Easement *dialog = EasementDialog(window);
    if (!dialog)
        return;
    // These are borrowed pointers, set again before each exec since the current library can change
    // between two openings.
    dialog->Plan = &window.PlanEditor().Plan();
    dialog->Parts = &library.LibraryParts;
    dialog->TrackColor = window.TrackColor;
    if (dialog->exec() == QDialog::Accepted)
        GeneratorWiringImpl::Refresh(window);
}

void Helix_dntr_Click(TForm_Main &window)
{
    const TLibraryModel &library = TrackLibraries();
    if (!library.Current() || !HasCurvedOrFlexRails(library.LibraryParts)) {
        ShowMessageEx(Translate(QStringLiteral("$NoProperTracksInLibrary")), TMsgDlgType::mtInformation, mbOKOnly);
        return;
    }
    if (!GeneratorWiringImpl::HaveFreeJoint(window))
        return;
    TForm_Helix *dialog = HelixDialog(window);
    if (!dialog)
        return;
    TEditor &editor = window.PlanEditor();
    // Everything has to be set before exec: showing the dialog runs FormShow, which reads the
    // plan, the parts and the library index.
    dialog->Plan = &editor.Plan();
    dialog->State = &editor.State;
    dialog->Host = &window.EditorHostRef();
    dialog->Parts = &library.LibraryParts;
    dialog->LibraryIndex = library.CurrentLibrary;
    // The first part decides for the whole library; the empty test has to come before front().
    dialog->PathLibrary = !library.LibraryParts.empty() && library.LibraryParts.front()->Metrics.IsPath;
    dialog->TrackColor = window.TrackColor;
    // Cleared so that a cancelled dialog doesn't leave the Built flag of an earlier run to be read
    // below.
    dialog->LastOutcome = THelixOutcome{};
    dialog->exec();
    // What counts is the recorded outcome, not the result of exec.
    if (!dialog->LastOutcome.Built)
        return;
    // The heights display comes on, so that the climb shows.
    QAction *heights = window.OwnItems().ShowTrackHeights;
    // The display is only ever switched on here; one that is already on stays on.
    if (dialog->LastOutcome.ShowHeights && heights && heights->isCheckable())
        heights->setChecked(true);
    GeneratorWiringImpl::Refresh(window);
}
