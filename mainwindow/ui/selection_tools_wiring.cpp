/** @file selection_tools_wiring.cpp The rotation, alignment, list selection and parallel route commands. */
#include "mainwindow/ui/selection_tools_wiring.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include "editing/editor.h"
#include "foundation/message_box.h"
#include "foundation/translation.h"
#include "foundation/ui/window_texts.h"
#include "layout/library_model.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "mainwindow/ui/alignment_dialog.h"
#include "mainwindow/ui/list_selector_dialog.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/parallel_route_dialog.h"
#include "mainwindow/ui/plan_editor_host.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/rotation_dialog.h"

namespace SelectionToolsWiringImpl {

// The dialog made at start-up under its name, else one owned by the main window.
template <class TDialog>
TDialog *DialogOf(TForm_Main &window, const char *name)
{
    if (auto *form = qobject_cast<TDialog *>(FindComponentByPath(QString::fromLatin1(name))))
        return form;
    if (auto *form = window.findChild<TDialog *>())
        return form;
    return new TDialog(&window);
}

void Repaint(TForm_Main &window)
{
    if (window.PaintBox())
        window.PaintBox()->PlanChanged();
}

void Rotate1Click(TForm_Main &window)
{
    TEditor &editor = window.PlanEditor();
    TRailway &plan = window.Railway();
    if (editor.RunMode().On() || !CanRotateSelection(plan))
        return;
    auto *form = DialogOf<TForm_Rotation>(window, "Form_Rotation");
    form->Repaint = [&window] { Repaint(window); };
    form->ShowCentre = [&window](const std::optional<TCoord> &centre) {
        TPlanViewWidget *box = window.PaintBox();
        if (!box)
            return;
        TPlanPaintState state = box->PaintState();
        state.RotationCentre.reset();
        state.RotationRadius = 0;
        if (centre) {
            const TPlanView &view = window.View();
            state.RotationCentre = TCoord{(centre->X + view.OffsetX) * view.Zoom, (centre->Y + view.OffsetY) * view.Zoom};
            state.RotationRadius = 6;
        }
        box->SetPaintState(state);
    };
    editor.State.HeightTarget.Owner = nullptr;
    TPlanEdit edit(plan);
    form->Begin(edit);
    const bool ok = form->exec() == QDialog::Accepted;
    const bool turned = form->E_Angle_dntr_->text() != QLatin1String("0");
    std::unique_ptr<TSelectionRotation> rotation = form->Finish(ok);
    // The turned figures are copies: the last clicked figure follows its copy.
    if (rotation)
        editor.State.LastClickedFigure = rotation->CurrentOf(editor.State.LastClickedFigure);
    if (ok && turned) {
        edit.Commit(QStringLiteral("Rotate"));
        window.UpdateEditCommands();
    } else {
        // Cancel has put the very objects back; an OK at angle 0 keeps the copies without a step.
        edit.Keep();
    }
    Repaint(window);
}

void Align1Click(TForm_Main &window)
{
    TRailway &plan = window.Railway();
    if (plan.SelectedFigureCount() < 1)
        return;
    auto *form = DialogOf<TForm_Alignment>(window, "Form_Alignment");
    form->Repaint = [&window] { Repaint(window); };
    // The dialog moves the figures as the choice changes: one edit holds the preview, a cancel puts
    // the plan back.
    TPlanEdit edit(plan);
    form->Begin(plan, window.PlanEditor().State.LastClickedFigure);
    const bool ok = form->exec() == QDialog::Accepted;
    form->Finish(ok);
    edit.Touch(TPlanPart::Figures);
    if (ok)
        edit.Commit(QStringLiteral("Align"));
}

void SelectionByList1Click(TForm_Main &window)
{
    TRailway &plan = window.Railway();
    if (IsPlanEmptyForList(plan)) {
        ShowMessageEx(Translate(QStringLiteral("$EmptyList")), TMsgDlgType::mtInformation, mbOKOnly);
        return;
    }
    auto *form = DialogOf<TForm_ListSelector>(window, "Form_ListSelector");
    form->SelectionChanged = [&window] {
        window.EditorHostRef().ShowWheelsetInfo();
        window.UpdateEditCommands();
        Repaint(window);
    };
    form->FillPartsList(plan);
    form->exec();
}

void ParallelRouteClick(TForm_Main &window)
{
    TRailway &plan = window.Railway();
    TLibraryModel &libraries = TrackLibraries();
    const auto *parts = libraries.CurrentLibrary >= 0 ? &libraries.LibraryParts : nullptr;
    switch (ParallelRouteRefusal(plan, parts)) {
    case TParallelRouteRefusal::NoFlexes:
        ShowMessageEx(Translate(QStringLiteral("$NoFlexesInSelectedLibrary")), TMsgDlgType::mtInformation, mbOKOnly);
        return;
    case TParallelRouteRefusal::NoSelection:
        ShowMessageEx(Translate(QStringLiteral("$NoSelectedTracksToCompute")), TMsgDlgType::mtInformation, mbOKOnly);
        return;
    case TParallelRouteRefusal::CannotCreate:
        ShowMessageEx(Translate(QStringLiteral("$ParallelRoute_CannotCreate_1")) + QStringLiteral("\n\n") +
                          Translate(QStringLiteral("$ParallelRoute_CannotCreate_2")),
                      TMsgDlgType::mtInformation, mbOKOnly);
        return;
    case TParallelRouteRefusal::None:
        break;
    }
    auto *form = DialogOf<TForm_ParallelRoute>(window, "Form_ParallelRoute");
    form->Repaint = [&window] { Repaint(window); };
    form->BridgeTunnelMode = [&window] {
        return window.PlanEditor().State.BridgeTunnelMode;
    };
    form->TrackColor = [&window] { return window.TrackColor; };
    // The dialog lays the parallel pieces as a preview: one edit holds them, a cancel takes them out.
    TPlanEdit edit(plan);
    form->Begin(plan, *parts);
    edit.Touch(TPlanPart::Pieces);
    if (form->exec() == QDialog::Accepted) {
        if (form->BuiltPieceCount() > 0)
            edit.Commit(QStringLiteral("Parallel route"));
        else
            edit.Keep();
    } else {
        form->RemoveBuiltPieces();
        edit.Abandon();
    }
    Repaint(window);
}

} // namespace SelectionToolsWiringImpl

void RunRotate(TForm_Main &window)
{
    SelectionToolsWiringImpl::Rotate1Click(window);
}

void RunAlign(TForm_Main &window)
{
    SelectionToolsWiringImpl::Align1Click(window);
}

void RunUngroupAll(TForm_Main &window)
{
    using namespace SelectionToolsWiringImpl;
    UngroupAllSelected(window.Railway());
    Repaint(window);
    window.UpdateEditCommands();
}

void RunSelectionByList(TForm_Main &window)
{
    SelectionToolsWiringImpl::SelectionByList1Click(window);
}

void RunParallelRoute(TForm_Main &window)
{
    SelectionToolsWiringImpl::ParallelRouteClick(window);
}
