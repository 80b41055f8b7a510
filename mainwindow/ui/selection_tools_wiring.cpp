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
    // The main window owns a dialog made in the last step, so the next call finds it among the
    // window's children instead of making another. As a dialog is used again, the commands below
    // set its callbacks before each run.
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
    // Nothing has been touched at this point, so a running train mode or a selection that cannot
    // turn leaves plan and editor state as they were.
    if (editor.RunMode().On() || !CanRotateSelection(plan))
        return;
    auto *form = DialogOf<TForm_Rotation>(window, "Form_Rotation");
    form->Repaint = [&window] { Repaint(window); };
    form->ShowCentre = [&window](const std::optional<TCoord> &centre) {
        TPlanViewWidget *box = window.PaintBox();
        if (!box)
            return;
        TPlanPaintState state = box->PaintState();
        // The mark is cleared first, so a call without a centre removes the one drawn before.
        state.RotationCentre.reset();
        state.RotationRadius = 0;
        if (centre) {
            const TPlanView &view = window.View();
            // Plan coordinates become view coordinates: the offset is added before the zoom. X =
            // 100 with an offset of 20 and a zoom of 0.5 gives 60.
            state.RotationCentre = TCoord{(centre->X + view.OffsetX) * view.Zoom, (centre->Y + view.OffsetY) * view.Zoom};
            state.RotationRadius = 6;
        }
        box->SetPaintState(state);
    };
    // Turning replaces figures by copies, so the height target lets go of its owner before the
    // first copy is made.
    editor.State.HeightTarget.Owner = nullptr;
    // The dialog runs inside this call, which gets the answer when the callback returns. Finish is
    // called for OK and for cancel alike, and the last clicked figure is mapped only after it,
    // when the figures that remain are settled.
    const bool stepped = RotateSelectionByDialog(plan, [&](TSelectionRotation &rotation) {
        form->Begin(rotation);
        TRotationAnswer answer;
        answer.Ok = form->exec() == QDialog::Accepted;
        // OK at an angle of 0 gives Ok without Turned, which tells a confirmed dialog that moved
        // nothing from a real rotation.
        answer.Turned = rotation.AppliedAngle() != 0;
        form->Finish(answer.Ok);
        // The turned figures are copies: the last clicked figure follows its copy.
        editor.State.LastClickedFigure = rotation.CurrentOf(editor.State.LastClickedFigure);
        return answer;
    });
    // The commands need refreshing only after a kept step, but the plan is drawn again even after
    // a cancel, because the preview may still be on the screen.
    if (stepped)
        window.UpdateEditCommands();
    Repaint(window);
}

void Align1Click(TForm_Main &window)
{
    TRailway &plan = window.Railway();
    // At least one figure must be selected; track pieces alone do not open the dialog.
    if (plan.SelectedFigureCount() < 1)
        return;
    auto *form = DialogOf<TForm_Alignment>(window, "Form_Alignment");
    form->Repaint = [&window] { Repaint(window); };
    // The dialog moves the figures as the choice changes: one edit holds the preview, a cancel puts
    // the plan back.
    AlignFiguresByDialog(plan, [&] {
        form->Begin(plan, window.PlanEditor().State.LastClickedFigure);
        const bool ok = form->exec() == QDialog::Accepted;
        form->Finish(ok);
        return ok;
    });
}

void SelectionByList1Click(TForm_Main &window)
{
    TRailway &plan = window.Railway();
    if (IsPlanEmptyForList(plan)) {
        ShowMessageEx(Translate(QStringLiteral("$EmptyList")), TMsgDlgType::mtInformation, mbOKOnly);
        return;
    }
    auto *form = DialogOf<TForm_ListSelector>(window, "Form_ListSelector");
    // The selection takes effect through this callback while the dialog is still open, which is
    // why the result of exec below is not used.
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
    // Null stands for no current library. The refusal check sees it first, and only the answer
    // None leads on to the place where parts is dereferenced.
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
    // Mode and colour are handed over as functions, so the dialog gets the value valid at the
    // moment it asks, not the one at opening.
    form->BridgeTunnelMode = [&window] {
        return window.PlanEditor().State.BridgeTunnelMode;
    };
    form->TrackColor = [&window] { return window.TrackColor; };
    // The dialog lays the parallel pieces as a preview: one edit holds them, a cancel takes them out.
    BuildParallelRouteByDialog(plan, [&] {
        form->Begin(plan, *parts);
        TParallelRouteAnswer answer;
        answer.Accepted = form->exec() == QDialog::Accepted;
        // A cancel removes the preview pieces before the callback returns, thus still inside the
        // edit that holds them. The piece count is filled in only for an accepted dialog.
        if (answer.Accepted)
            answer.BuiltPieces = form->BuiltPieceCount();
        else
            form->RemoveBuiltPieces();
        return answer;
    });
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
    // This command needs no dialog and changes the plan at once; the view and the commands are
    // refreshed whether or not a group was found.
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
