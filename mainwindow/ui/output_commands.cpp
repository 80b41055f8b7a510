/** @file output_commands.cpp The export, parts-list and print commands of the main window. */
#include "mainwindow/ui/output_commands.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QPrinter>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolButton>

#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "foundation/ui/wait_window.h"
#include "foundation/ui/window_texts.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "mainwindow/parts_list.h"
#include "mainwindow/picture_export.h"
#include "mainwindow/print_preview.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/print_window.h"
#include "mainwindow/ui/qt_print_device.h"
#include "mainwindow/ui/rolling_stock_list_wiring.h"
#include "mainwindow/ui/settings_texts.h"
#include "mainwindow/web_links.h"
#include "platform/paths.h"

namespace OutputCommandsImpl {

// The detail goes in as it is given, untranslated, in parentheses under the translated message: a
// failed folder gives the message, an empty line, then "(unable to create the folder ...)".
QString ErrorText(const QString &key, const QString &detail)
{
    return Translate(key) + QStringLiteral("\n\n(") + detail + QLatin1Char(')');
}

// The list's caption: the hint of the settings window's parts-list page, or that page's caption.
QString PartsListCaption()
{
    const QString page = QStringLiteral("Form_Settings.TS_PartsList");
    const QString hint = SettingsWindowText(page, QStringLiteral("Hint"), QString());
    return hint.isEmpty() ? SettingsWindowText(page, QStringLiteral("Caption"), QStringLiteral("Parts list")) : hint;
}

} // namespace OutputCommandsImpl

// The window becomes the QObject parent and so deletes this object with itself. The host's
// callbacks are moved in; each may be empty, which is why they are tested before a call.
TOutputCommands::TOutputCommands(QMainWindow &window, TRailway &plan, TOutputHost host)
    : QObject(&window), Window(window), Plan(plan), Host(std::move(host))
{
}

// Prefers the dialog registered under its component path and otherwise creates one, once, as a
// child of the window. Each call sets the callbacks and the plan facts again, since the plan, its
// file name or the preview may have changed since the last one.
TForm_Print *TOutputCommands::PrintDialog()
{
    auto *dialog = qobject_cast<TForm_Print *>(FindComponentByPath(QStringLiteral("Form_Print")));
    if (!dialog) {
        if (!OwnPrintDialog)
            OwnPrintDialog = new TForm_Print(&Window);
        // The dialog made here is kept, so the choices made in it survive from one print to the
        // next.
        dialog = OwnPrintDialog;
    }
    dialog->HeaderFooterChanged = Host.Repaint;
    // The handler is stored in the very dialog whose pointer it captures. It reads the radio
    // button when it is called, not when it is set.
    dialog->OrientationChanged = [this, dialog] {
        if (Host.OrientationChanged)
            Host.OrientationChanged(dialog->RB_PrintCurrentPage->isChecked());
    };
    // Only whether there are any free ends matters to the dialog; the points themselves are
    // dropped.
    TJunctionPoints ends;
    Plan.GetFreeEnds(TFreeEndFilter::All, ends);
    const TPrintPlanOptions options = Host.DrawOptions ? Host.DrawOptions() : TPrintPlanOptions{};
    // A background counts as present only when the host supplies a pointer and the picture behind
    // it is not null. Without a host function for the options, the defaults apply.
    dialog->SetPlanFacts(!ends.empty(), Settings.ShowGrid, options.Background && !options.Background->isNull(),
                         Host.PlanFileName ? Host.PlanFileName() : QString(), PreviewOn());
    return dialog;
}

// Gives null when no such window is registered or the component found has another type, so callers
// test the result.
TForm_Wait *TOutputCommands::WaitWindow()
{
    return qobject_cast<TForm_Wait *>(FindComponentByPath(QStringLiteral("Form_Wait")));
}

// Builds the function through which a long job reports its percentage and learns whether to go on:
// true continues, false stops. Nothing is shown yet; the window opens at the first report, so a
// job that never reports never shows it. Without a wait window the job gets a function that always
// continues.
TOutputProgress TOutputCommands::WaitProgress(const QString &text)
{
    TForm_Wait *wait = WaitWindow();
    if (!wait)
        return [](int32_t) { return true; };
    // The returned function can outlive the window. The guarded pointer turns null when the window
    // is deleted, and a later report then simply lets the job go on.
    QPointer<TForm_Wait> guard(wait);
    return [guard, text, shown = false](int32_t percent) mutable {
        if (!guard)
            return true;
        // The flag lives inside the returned function, so the setup is done once per job and later
        // reports only move the bar.
        if (!shown) {
            guard->Panel->setText(text);
            guard->ProgBar->setMaximum(100);
            guard->ProgBar->setVisible(true);
            guard->show();
            shown = true;
        }
        guard->ProgBar->setValue(percent);
        guard->raise();
        // The job runs in this same thread, so without handling events here the window would not
        // repaint and a request to stop could not arrive before the job's end. Other events are
        // handled too, so code reached from them can run in the middle of a job.
        QApplication::processEvents();
        return !guard->Cancelled;
    };
}

// Only raises a flag. The job itself stops later, when its next report through the WaitProgress
// function returns false. With the window hidden nothing is marked.
void TOutputCommands::AskToStop()
{
    if (TForm_Wait *wait = WaitWindow(); wait && wait->isVisible())
        wait->Cancelled = true;
}

// May be called when the window was never shown. The bar is hidden along with it; the first report
// of the next job shows it again.
void TOutputCommands::CloseWait()
{
    if (TForm_Wait *wait = WaitWindow()) {
        wait->ProgBar->setVisible(false);
        wait->hide();
    }
}

// Asks for a file name, settles the picture format, draws the plan under the wait cursor and
// reports a failure or a stop. An empty name or a refused format ends the command before anything
// is drawn.
void TOutputCommands::Export()
{
    const QString planFile = Host.PlanFileName ? Host.PlanFileName() : QString();
    QString proposed = ProposedExportName(planFile);
    // For a saved plan the proposal lies in the plan's own folder; for an unsaved one it stays a
    // bare file name.
    if (!planFile.isEmpty())
        proposed = QFileInfo(planFile).absolutePath() + QLatin1Char('/') + proposed;
    // The path and the one-based number of the type chosen: 1 for bmp, 2 for jpg, 3 for svg. The
    // path stays empty when the user cancels.
    std::pair<QString, int> chosen;
    // A provider, when set, replaces the dialog and must give the same pair.
    if (ExportFileNameProvider) {
        chosen = ExportFileNameProvider(proposed);
    } else {
        // The type chosen gives a name typed without an extension its extension before the dialog asks
        // whether to replace an existing file, so that the file it asks about is the one written.
        const QStringList filters = {tr("Bitmap files (*.bmp)"), tr("JPEG files (*.jpg)"), tr("SVG drawings (*.svg)")};
        // Must keep the order of the filters above, because a filter's index picks its suffix.
        const QStringList suffixes = {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("svg")};
        QFileDialog dialog(&Window);
        dialog.setObjectName(QStringLiteral("ExpDlg"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.front());
        dialog.setDefaultSuffix(suffixes.front());
        // A filter that is not in the list has index -1, for which value() falls back to the first
        // suffix, bmp.
        connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters, suffixes](const QString &filter) {
            dialog.setDefaultSuffix(suffixes.value(filters.indexOf(filter), suffixes.front()));
        });
        dialog.selectFile(proposed);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            chosen.first = dialog.selectedFiles().constFirst();
            // The SVG filter has index 2 and gives 3. A filter that is not found has index -1, is
            // raised to 0 and gives 1, the bitmap type.
            chosen.second = std::max(int(filters.indexOf(dialog.selectedNameFilter())), 0) + 1;
        }
    }
    if (chosen.first.isEmpty())
        return;
    // The typed extension names the picture; the type list only completes a name typed without one.
    const TExportChoice choice = ChooseExportFormat(chosen.first, TPictureFormat(std::clamp(chosen.second, 1, 3)));
    if (!choice.Refusal.isEmpty()) {
        ShowMessageEx(choice.Refusal, TMsgDlgType::mtError, mbOKOnly);
        return;
    }
    const TPrintPlanOptions options = Host.DrawOptions ? Host.DrawOptions() : TPrintPlanOptions{};
    TExportRequest request;
    request.FileName = choice.FileName;
    request.Format = choice.Format;
    request.Margin = Plan.MaxRailWidth();
    request.Draw = options.Draw;
    request.Trains = options.Trains;
    request.Brushes = options.Brushes;
    request.LibrarySleeperWidth = options.LibrarySleeperWidth;
    // The wait window shows the bare file name, without its folder.
    request.Progress = WaitProgress(QFileInfo(request.FileName).fileName());
    // A smaller picture follows one that ran out of memory: a progress shown goes back to half way.
    request.Retrying = [this] {
        // Looked up anew at each retry. A window or bar that is not showing is left alone, so a
        // retry does not open it; with the maximum of 100 the bar goes to 50.
        TForm_Wait *wait = WaitWindow();
        if (wait && wait->isVisible() && wait->ProgBar->isVisible())
            wait->ProgBar->setValue(wait->ProgBar->maximum() / 2);
    };
    // Qt stacks override cursors, so this one needs exactly one restore, which the destructor
    // below performs.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Declared outside the block, so that it outlives the clean-up and can be read by the messages
    // after it.
    TExportResult result;
    {
        // Whatever the export meets, the cursor, the wait window and the plan view are put back.
        const struct TEnd {
            TOutputCommands &Commands;
            // Runs at the end of the inner block, also when an exception leaves it. The block
            // closes before the messages below, so no message box opens under the wait cursor or
            // behind the wait window.
            ~TEnd()
            {
                QApplication::restoreOverrideCursor();
                Commands.CloseWait();
                if (Commands.Host.Repaint)
                    Commands.Host.Repaint();
            }
        } end{*this};
        result = ExportPlanPicture(Plan, request);
    }
    // Tested before Ok, so that a stop by the user is reported as such and not as an error.
    if (result.Cancelled)
        ShowMessageEx(Translate(QStringLiteral("$OperationAborted")), TMsgDlgType::mtInformation, mbOKOnly);
    else if (!result.Ok)
        ShowMessageEx(result.Message, TMsgDlgType::mtError, mbOKOnly);
}

// Collects the parts into tables, builds a page from them, writes it to the data folder and opens
// it in the browser. Each step that fails shows its message and ends the command.
void TOutputCommands::PartsList()
{
    // The item's sub-items run it with their kind in its Tag; the item with sub-items itself lists nothing.
    auto *main = qobject_cast<TForm_Main *>(&Window);
    // With another kind of window there is no item: the tag is then 0, there are no sub-items, and
    // the settings alone decide.
    QAction *item = main ? main->OwnItems().PartsList : nullptr;
    const int tag = item ? item->property("Tag").toInt() : 0;
    const QMenu *subMenu = item ? item->menu() : nullptr;
    const bool hasSubItems = subMenu && !subMenu->actions().isEmpty();
    if (hasSubItems && tag == 0)
        return;
    // In the train-running mode the command lists the rolling stock instead of the track.
    if (TrackLibraries().RunMode().On()) {
        if (main)
            ShowRollingStockList(*main);
        // Ends the command in this mode even when there is no main window to show the list, so the
        // track is never listed here.
        return;
    }
    // A tag above 0 wins over the settings: tag 3 with setting 1 gives mode 3. Tag 0 with setting
    // 2 gives mode 2, and tag 0 with setting 0 is clamped up to 1.
    TPartsListOptions options;
    // Without the Tools menu's choice of contents, the "ask" mode lists the whole plan.
    options.Mode = TPartsListMode(std::clamp(tag > 0 ? tag : Settings.PartsListContents, 1, 3));
    // Asks for the keyboard's state at this moment, not the state at the last event handled.
    // Holding Shift lists the library's parts instead of the plan's.
    options.LibraryMode = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    // The menu's own grouping choice holds while the settings leave the contents to the menu.
    const bool grouping = Settings.PartsListContents != 0 || !hasSubItems
                              ? Settings.PartsListGroupByLayers
                              : subMenu->actions().constLast()->isChecked();
    // Grouping is dropped for the library, and for a single layer, where there is nothing to
    // group. The last sub-item is read only when hasSubItems holds, so the menu has at least one
    // entry then.
    options.GroupByLayers = !options.LibraryMode && options.Mode != TPartsListMode::ActiveLayer && grouping;
    options.Pictures = Settings.PartsListImage;
    // An empty plan is no obstacle in library mode, because the parts listed then do not come from
    // the plan.
    if (Plan.RailCount() == 0 && Plan.FigureCount() == 0 && !options.LibraryMode) {
        ShowMessageEx(Translate(QStringLiteral("$EmptyList")), TMsgDlgType::mtInformation, mbOKOnly);
        return;
    }
    // Borrowed pointers: the loaded libraries keep owning the parts, so these must not change
    // before the tables are collected.
    std::vector<const TRail *> libraryParts;
    QString libraryName;
    if (options.LibraryMode) {
        for (const auto &part : TrackLibraries().LibraryParts)
            libraryParts.push_back(part.get());
        if (const TLibrary *library = TrackLibraries().Current())
            libraryName = QFileInfo(library->Path).completeBaseName();
    }
    // No return lies between this and the matching restore further down; one added there would
    // leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::vector<TPartsTable> tables = CollectPartsTables(Plan, options, libraryParts);
    TPartsPageTexts texts;
    const QString planFile = Host.PlanFileName ? Host.PlanFileName() : QString();
    // Every caption is the settings window's, in the language the user reads there.
    texts.Caption = OutputCommandsImpl::PartsListCaption();
    // The middle part and its dash are left out for an unsaved plan, so the title does not end up
    // with two dashes in a row.
    texts.Title = QStringLiteral("Kavroplan - ") +
                  (options.LibraryMode ? libraryName + QStringLiteral(" - ")
                                       : planFile.isEmpty() ? QString() : QFileInfo(planFile).fileName() + QStringLiteral(" - ")) +
                  texts.Caption;
    texts.Heading = options.LibraryMode ? QStringLiteral("Kavroplan: ") + libraryName
                                        : planFile.isEmpty() ? QStringLiteral("Kavroplan") : QFileInfo(planFile).fileName();
    texts.ContentsLabel = SettingsWindowText(QStringLiteral("Form_Settings.GB_PartsListContents"),
                                             QStringLiteral("Caption"), QStringLiteral("Contents"));
    // Some texts may already end with a colon; a second one is not added.
    if (!texts.ContentsLabel.endsWith(QLatin1Char(':')))
        texts.ContentsLabel += QLatin1Char(':');
    // The mode runs from 1 to 3, so entry 0 of the list is not used here.
    texts.ContentsMode = PartsListContentsEntries().value(int(options.Mode));
    // Added in layer order, so that a caption's index is its layer's number.
    for (int32_t layer = 0; layer < Plan.LayerCount(); ++layer)
        texts.LayerCaptions << Plan.LayerCaption(layer);
    // The column headings reuse the captions of the check boxes that switch these columns in the
    // settings window; the English word goes along as the default.
    const auto column = [](const char *name, const char *english) {
        return SettingsWindowText(QStringLiteral("Form_Settings.") + QLatin1String(name), QStringLiteral("Caption"),
                                  QString::fromLatin1(english));
    };
    texts.ImageCaption = column("CB_PartsListImage", "Picture");
    texts.NumberCaption = column("CB_PartsListNumber", "Number");
    texts.NameCaption = column("CB_PartsListName", "Name");
    texts.ScaleCaption = column("CB_PartsListScale", "Scale");
    texts.ProducerCaption = column("CB_PartsListProducer", "Producer");
    texts.ShopAddress = ConfiguredAddress(ShopSiteKey);
    texts.MakerAddress = ConfiguredAddress(MakerSiteKey);
    texts.ImageColumn = Settings.PartsListImage;
    texts.NumberColumn = Settings.PartsListNumber;
    texts.NameColumn = Settings.PartsListName;
    texts.ScaleColumn = Settings.PartsListScale;
    texts.ProducerColumn = Settings.PartsListProducer;
    texts.LibraryMode = options.LibraryMode;
    const TPartsPage page = BuildPartsPage(tables, texts);
    // Restored before the folder is created and the page written, since both can end in a message
    // box.
    QApplication::restoreOverrideCursor();

    // The page stays after the program ends, so that the user can open it later; the next list replaces it.
    const QString data = GetDataFolder();
    const QString folder = QDir(data).filePath(QStringLiteral("PL"));
    // mkpath also succeeds when the folder is already there, so only a real failure gets here.
    if (!QDir().mkpath(folder)) {
        ShowMessageEx(OutputCommandsImpl::ErrorText(QStringLiteral("$eCannotShowPartsList"),
                                                    QStringLiteral("unable to create the folder ") +
                                                        QDir::toNativeSeparators(folder)),
                      TMsgDlgType::mtError, mbOKOnly);
        return;
    }
    // The wait window is used only for lists with more than 50 pictures: 50 are written without
    // it, 51 with it. Otherwise an empty function is passed, which WritePartsPage has to accept.
    const TOutputResult written =
        WritePartsPage(page, folder, page.Pictures.size() > 50 ? WaitProgress(texts.Caption) : TOutputProgress{});
    CloseWait();
    // The user stopped the writing, so the command ends without a message and without opening the
    // page.
    if (written.Cancelled)
        return;
    if (!written.Ok) {
        ShowMessageEx(OutputCommandsImpl::ErrorText(QStringLiteral("$eCannotShowPartsList"), written.Message),
                      TMsgDlgType::mtError, mbOKOnly);
        return;
    }
    const QString pageFile = QDir(folder).filePath(QStringLiteral("list.html"));
    // A result below 32 counts as a failure to start the browser. The page is already on disk by
    // then, so the message also says where to find it.
    if (OpenFileInBrowser(pageFile) < 32)
        ShowMessageEx(OutputCommandsImpl::ErrorText(QStringLiteral("$eCannotShowPartsList"),
                                                    QStringLiteral("unable to launch the default browser")) +
                          QStringLiteral("\n\nThe parts list is saved as:\n") + QDir::toNativeSeparators(pageFile),
                      TMsgDlgType::mtError, mbOKOnly);
}

// The host's answer alone counts; the view and the width it fills in are thrown away. Without the
// host function the preview counts as off.
bool TOutputCommands::PreviewOn() const
{
    TPlanView view;
    int32_t width = 0;
    return Host.PreviewSheet && Host.PreviewSheet(view, width);
}

// Runs the dialog and acts on one of three results: the full-size preview, a print, or a cancel.
void TOutputCommands::Print()
{
    TForm_Print *dialog = PrintDialog();
    QPrinter &printer = dialog->Printer();
    // Outside the preview the paper follows the plan's shape. With the preview on, the orientation
    // already set is kept, because the sheet shown is laid out for it.
    if (!PreviewOn())
        printer.setPageOrientation(PlanIsLandscape(Plan) ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Read after the automatic choice above and before the dialog opens, so that only a change
    // made in the dialog is noticed afterwards.
    const QPageLayout::Orientation orientation = printer.pageLayout().orientation();
    const int result = dialog->exec();
    // The host switches to the page view and nothing is printed now. PrintPages prints once it is
    // given a grid of pages.
    if (result == TForm_Print::FullsizePreviewResult) {
        if (Host.EnterPrintPages)
            Host.EnterPrintPages();
        return;
    }
    if (result == QDialog::Accepted)
        RunPrint(*dialog);
    // Checked after a cancel as well, because a changed printer or orientation stays in the
    // printer object even when nothing was printed.
    if ((dialog->PrinterChanged || printer.pageLayout().orientation() != orientation) && Host.PrintSettingsChanged)
        Host.PrintSettingsChanged();
}

// Prints without opening the dialog. Its fields still supply the choices, so they are brought up
// to date by direct calls before RunPrint reads them.
void TOutputCommands::PrintAtOnce()
{
    TForm_Print *dialog = PrintDialog();
    if (!PreviewOn())
        dialog->Printer().setPageOrientation(PlanIsLandscape(Plan) ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Loaded only when that has not happened yet, so header and footer texts already in memory are
    // not replaced.
    if (!HeaderFooterLoaded)
        dialog->LoadHeaderFooterSettings();
    dialog->FillPrinterList();
    dialog->InitRangeOptions();
    dialog->UpdateExtraOptions();
    // The list was filled just above, so an empty one means there is no printer to send anything
    // to.
    if (dialog->CB_Printers_dntr_->count() == 0) {
        ShowMessageEx(Translate(QStringLiteral("$m_Error")) + QStringLiteral(" - ") + Translate(QStringLiteral("$NoPrinter")),
                      TMsgDlgType::mtError, mbOKOnly);
        return;
    }
    RunPrint(*dialog);
}

// True means printing may go on: either the target is no PDF, or a file name was chosen and set.
// False means the user cancelled, and callers must then stop without printing.
bool TOutputCommands::ChoosePdfFile(TForm_Print &dialog)
{
    if (!dialog.PrintsToPdf())
        return true;
    const QString planFile = Host.PlanFileName ? Host.PlanFileName() : QString();
    // Only the last extension is replaced: a plan named "yard.v2.xyz" proposes "yard.v2.pdf".
    const QString proposed =
        planFile.isEmpty() ? QStringLiteral("untitled.pdf") : QFileInfo(planFile).completeBaseName() + QStringLiteral(".pdf");
    const QString name = PdfFileNameProvider
                             ? PdfFileNameProvider(proposed)
                             : QFileDialog::getSaveFileName(&Window, QString(), proposed, tr("PDF files (*.pdf)"));
    if (name.isEmpty())
        return false;
    // Has to happen before painting on the printer begins, so callers choose the file before they
    // create the print device.
    dialog.Printer().setOutputFileName(name);
    return true;
}

// Starts from the host's drawing options and lays the dialog's choices over them, working on a
// copy, so the screen's own options stay as they are.
TPrintPlanOptions TOutputCommands::PrintOptions(TForm_Print &dialog) const
{
    TPrintPlanOptions options = Host.DrawOptions ? Host.DrawOptions() : TPrintPlanOptions{};
    options.FreeEnds = dialog.CB_PrintFreePoints->isChecked();
    options.Grid = dialog.CB_PrintGrid->isChecked();
    // The check box can only take the background away. When it is checked, whatever the host
    // supplied is kept, which may be no picture at all.
    if (!dialog.CB_PrintBckGndImg->isChecked())
        options.Background = nullptr;
    options.PlanFileName = Host.PlanFileName ? Host.PlanFileName() : QString();
    // Taken once per print job, so every page that uses it carries the same time.
    options.Moment = QDateTime::currentDateTime();
    options.HeaderFooter = HeaderFooter;
    options.ShopAddress = ConfiguredAddress(ShopSiteKey);
    return options;
}

// Puts the wait window away and repaints the plan before any message, since a message box blocks
// until it is closed. A successful print ends silently.
void TOutputCommands::ShowPrintResult(const TOutputResult &result)
{
    CloseWait();
    if (Host.Repaint)
        Host.Repaint();
    if (result.Cancelled)
        ShowMessageEx(Translate(QStringLiteral("$OperationAborted")), TMsgDlgType::mtInformation, mbOKOnly);
    else if (!result.Ok)
        ShowMessageEx(result.Message, TMsgDlgType::mtError, mbOKOnly);
}

// The common end of both full-size paths: RunPrint brings a freshly laid out grid, PrintPages one
// given by its caller. Both have settled the PDF file by now.
void TOutputCommands::PrintGrid(const TPageGrid &grid, TForm_Print &dialog, TPrintDevice &device,
                                const TPrintPlanOptions &options)
{
    const int32_t count = grid.SelectedCount();
    if (count == 0) {
        ShowMessageEx(Translate(QStringLiteral("$NoSelectedPagesForPrint")), TMsgDlgType::mtInformation, mbOKOnly);
        return;
    }
    // A provider, when set, answers in place of the message box and is given the number of pages.
    const bool go = ConfirmFullSize
                        ? ConfirmFullSize(count)
                        : ShowMessageEx(TranslateFormat(QStringLiteral("$FullsizePrintoutSpread"), {int64_t(count)}) +
                                            QStringLiteral("\n\n") + Translate(QStringLiteral("$FullsizePrintoutStart")),
                                        TMsgDlgType::mtConfirmation, mbOKCancel, 0, 0, dialog.windowTitle()) == mrOk;
    if (!go)
        return;
    TOutputProgress wait = WaitProgress(QString());
    TForm_Wait *waitWindow = WaitWindow();
    const TOutputResult result = PrintFullSize(Plan, grid, device, options, [&](int32_t k, int32_t n) {
        if (waitWindow)
            waitWindow->Panel->setText(TranslateFormat(QStringLiteral("$FullsizePrintoutInfo"), {int64_t(k), int64_t(n)}));
        // Counts the pages finished before page k: of 4 pages, the first reports 0, the third 50
        // and the last 75. The product is formed in 64 bits so that it cannot overflow. A false
        // result asks the printing to stop.
        return wait(int32_t(int64_t(k - 1) * 100 / n));
    });
    ShowPrintResult(result);
}

void TOutputCommands::PrintPages(const TPageGrid &grid)
{
    TForm_Print *dialog = PrintDialog();
    if (!HeaderFooterLoaded)
        dialog->LoadHeaderFooterSettings();
    // PrintGrid makes the same test, but doing it here as well spares the user from choosing a PDF
    // file for a print without pages.
    if (grid.SelectedCount() == 0) {
        ShowMessageEx(Translate(QStringLiteral("$NoSelectedPagesForPrint")), TMsgDlgType::mtInformation, mbOKOnly);
        return;
    }
    if (!ChoosePdfFile(*dialog))
        return;
    TQtPrintDevice device(dialog->Printer());
    PrintGrid(grid, *dialog, device, PrintOptions(*dialog));
}

// Shared by Print and PrintAtOnce. Full size spreads the plan over a grid of pages; otherwise
// PrintPlan prints either the sheet shown in the preview or the plan as a whole.
void TOutputCommands::RunPrint(TForm_Print &dialog)
{
    if (!ChoosePdfFile(dialog))
        return;
    const TPrintPlanOptions options = PrintOptions(dialog);
    TQtPrintDevice device(dialog.Printer());
    if (dialog.CB_Fullsize->isChecked()) {
        // Covers only the laying out of the pages. It is taken back before PrintGrid, which asks
        // the user a question.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const TPageGrid grid = LayoutPrintPages(Plan, device.Caps(), options);
        QApplication::restoreOverrideCursor();
        PrintGrid(grid, dialog, device, options);
        return;
    }
    TOutputProgress wait = WaitProgress(Translate(QStringLiteral("$Printing")));
    // Opens the wait window at once. PrintPlan is not given the progress function, so this is the
    // only report made on this path.
    wait(0);
    TPlanView preview;
    int32_t sheetWidth = 0;
    // The order of the tests matters: the host fills the view and the width only in the last one,
    // and they are used only when it succeeds. With the preview off, the choice of the current
    // page falls back to printing the whole plan.
    const bool currentPage = dialog.RB_PrintCurrentPage->isChecked() && Host.PreviewSheet &&
                             Host.PreviewSheet(preview, sheetWidth);
    ShowPrintResult(currentPage ? PrintPlan(Plan, device, options, &preview, sheetWidth) : PrintPlan(Plan, device, options));
}

// Creates the commands object and ties it to the window's menu items and print button. The window
// owns the object through the parent set in the constructor, so the caller must not delete the
// pointer returned.
TOutputCommands *WireOutputCommands(TForm_Main &window, TRailway &plan, TOutputHost host)
{
    auto *commands = new TOutputCommands(window, plan, std::move(host));
    // The name lets other code find the object among the window's children.
    commands->setObjectName(QStringLiteral("OutputCommands"));
    const TForm_Main::TItems &items = window.OwnItems();
    const std::pair<QAction *, void (TOutputCommands::*)()> bindings[] = {
        {items.Export, &TOutputCommands::Export},
        {items.PartsList, &TOutputCommands::PartsList},
        {items.Print, &TOutputCommands::Print},
    };
    // An item the window does not have is null and is skipped.
    for (const auto &[action, run] : bindings)
        if (action)
            QObject::connect(action, &QAction::triggered, commands, run);
    // The tool button prints at once with the dialog's current choices.
    if (QToolButton *button = window.OwnControls().Print) {
        // The button may already be tied to the menu item. Without cutting that tie, one click
        // would open the print dialog and also print at once.
        if (QAction *action = window.OwnItems().Print)
            QObject::disconnect(button, &QToolButton::clicked, action, nullptr);
        QObject::connect(button, &QToolButton::clicked, commands, &TOutputCommands::PrintAtOnce);
    }
    return commands;
}
