/** @file main_window_print.cpp The main window's side of print preview and print-pages mode: what the
 *  controller asks of the window, and the window's creation, first showing and event filter handing over
 *  to the controller. */
#include "mainwindow/ui/main_window.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "editing/editor.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/layers_window.h"
#include "mainwindow/ui/output_commands.h"
#include "mainwindow/ui/plan_editor_host.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "viewer3d/ui/viewer_window.h"

namespace MainWindowPrintImpl {

/** What print preview asks of the main window, done on the window. */
class TMainWindowPrintView final : public TPrintPreviewView {
public:
    explicit TMainWindowPrintView(TForm_Main &window) : Form(window) {}

    QMainWindow &Window() override { return Form; }
    TPrintPreviewControls Controls() override
    {
        const TForm_Main::TControls &own = Form.OwnControls();
        TPrintPreviewControls c;
        c.ScrollBox = own.ScrollBox;
        c.TopRuler = Form.TopRulerPanel();
        c.LeftRuler = Form.LeftRulerPanel();
        c.MainToolBar = own.TopRow;
        c.PreviewButton = own.PrintPreview;
        c.FitButton = own.ZoomToFit;
        c.PrintButton = own.Print;
        c.PrintoutZoomButton = own.PrintoutZoom;
        return c;
    }
    TRailway &Plan() override { return Form.Railway(); }
    TPlanView &ScreenView() override { return Form.ScrollableView(); }
    TEditor &PlanEditor() override { return Form.PlanEditor(); }
    double &PrintoutZoom() override { return Form.PrintoutZoom; }
    TPlanViewWidget *PlanWidget() override { return Form.PaintBox(); }
    TPrintPreviewItems Items() const override
    {
        const TForm_Main::TItems &own = Form.OwnItems();
        TPrintPreviewItems items;
        items.Preview = own.ShowPrintPreview;
        items.PrintoutZoom = own.PrintoutZoom;
        items.Print = own.Print;
        items.ZoomIn = own.ZoomIn;
        items.ZoomOut = own.ZoomOut;
        items.ZoomToFit = own.ZoomToFit;
        if (QMenu *file = Form.OwnControls().FileMenu)
            items.FileMenu = file->menuAction();
        return items;
    }
    QList<QAction *> Actions() const override { return Form.ActionList(); }
    void ViewChanged() override { Form.ViewChanged(); }
    void ZoomToFit() override { Form.ZoomToFit1_dntr_Click(); }
    void ZoomToFitWhileSettling() override { Form.ZoomToFitWhileSettling(); }
    void ShowCursorPosition() override { Form.ShowCursorPosition(); }
    void SetStatusText(const QString &text, int index) override { Form.SetStatusText(text, index); }
    void EnableMainMenu(bool enable, const QString &cancelText) override
    {
        Form.EditorHostRef().EnableMainMenu(enable, cancelText);
    }
    // The editor's host makes the item with the first modal mode.
    QAction *MessageItem() const override { return Form.EditorHostRef().CancelItem(); }
    void EnableLibrary(bool enable) override
    {
        if (TLibraryPanel *library = Form.LibraryPanel())
            library->setEnabled(enable);
    }
    void HideLayersWindow(bool hide) override
    {
        if (TCommandWiring *wiring = CommandWiring())
            hide ? wiring->LayersWindow().HideForModal() : wiring->LayersWindow().RestoreAfterModal();
    }
    QString PlanFileName() const override
    {
        TCommandWiring *wiring = CommandWiring();
        return wiring ? wiring->PlanCommands().FileName : QString();
    }
    // The program's start-up wires the commands once the window is made.
    TOutputCommands *OutputCommands() const override { return Form.Wired().Output; }
    QString ViewerCloseCaption() const override { return TForm_3DViewer::CloseCaption(Form.Wired().Viewer); }

private:
    TCommandWiring *CommandWiring() const { return Form.Wired().Commands; }

    TForm_Main &Form;
};

} // namespace MainWindowPrintImpl

std::unique_ptr<TPrintPreviewController> MakeMainWindowPrintPreview(TForm_Main &window)
{
    using MainWindowPrintImpl::TMainWindowPrintView;
    return std::make_unique<TPrintPreviewController>(std::make_unique<TMainWindowPrintView>(window));
}

void TForm_Main::ConnectPrintCommands()
{
    PrintPreviewRef->Connect();
}

void TForm_Main::StartLoadPrnThread()
{
    // Read when first needed: the printer support loads the system's printing and TLS libraries.
    PrintPreviewRef->LoadPrintersOnFirstUse();
}

bool TForm_Main::PrintPagesEvent(QObject *watched, QEvent *event)
{
    return PrintPreviewRef->PlanViewEvent(watched, event);
}
