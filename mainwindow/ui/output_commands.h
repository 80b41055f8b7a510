#pragma once
/** @file output_commands.h The main window's output commands: picture export (Export1), the parts list
 *  (PartsList1_dntr_) and printing (Print1_dntr_ through the print dialog, SB_Print_dntr_ at once),
 *  connected to the main window's items and print button. Long outputs show the wait window and stop on Esc. */
#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>

#include "mainwindow/output_files.h"
#include "mainwindow/print_pages.h"

class QMainWindow;
class TForm_Main;
class TForm_Print;
class TForm_Wait;
class TRailway;

/** What the output commands need of the main window besides its plan. */
struct TOutputHost {
    std::function<QString()> PlanFileName;          ///< full name; empty: untitled
    std::function<TPrintPlanOptions()> DrawOptions; ///< the screen's draw state, brushes and background
    std::function<void()> Repaint;                  ///< repaints the plan view
    /** Returns the print preview's view and sheet width while print preview is on; false when it is off. */
    std::function<bool(TPlanView &view, int32_t &sheetWidth)> PreviewSheet;
    std::function<void()> EnterPrintPages;          ///< the dialog's full-size preview: print-pages mode
    std::function<void()> PrintSettingsChanged;     ///< another printer or orientation was chosen
    /** The printer's settings turned the page while the dialog is open; currentPage: the range is the
     *  page as the preview shows it. */
    std::function<void(bool currentPage)> OrientationChanged;
};

/** The output commands of one main window; its Qt child. */
class TOutputCommands : public QObject {
    Q_OBJECT
public:
    TOutputCommands(QMainWindow &window, TRailway &plan, TOutputHost host);

    /** Replace the file dialogs (tests script the names; empty: cancelled). The export provider gets the
     *  proposed name and returns the name with the chosen filter index (1 bmp, 2 jpg, 3 svg). */
    std::function<std::pair<QString, int>(const QString &proposed)> ExportFileNameProvider;
    std::function<QString(const QString &proposed)> PdfFileNameProvider;
    /** Replaces the question before a full-size printout (tests answer it). */
    std::function<bool(int32_t sheets)> ConfirmFullSize;

    void Export();
    void PartsList();
    void Print();
    void PrintAtOnce();
    /** Prints the chosen sheets of a page grid at full size with the dialog's current choices, after the
     *  question; nothing chosen is reported. */
    void PrintPages(const TPageGrid &grid);
    /** Asks a running printout to stop at its next sheet, as Escape in the wait window does. */
    void AskToStop();
    /** Returns the print dialog, told what the plan offers now. */
    TForm_Print *PrintDialog();

private:
    TPrintPlanOptions PrintOptions(TForm_Print &dialog) const;
    void PrintGrid(const TPageGrid &grid, TForm_Print &dialog, TPrintDevice &device, const TPrintPlanOptions &options);
    bool ChoosePdfFile(TForm_Print &dialog);
    void ShowPrintResult(const TOutputResult &result);
    bool PreviewOn() const;
    TForm_Wait *WaitWindow();
    TOutputProgress WaitProgress(const QString &text);
    void CloseWait();
    void RunPrint(TForm_Print &dialog);

    QMainWindow &Window;
    TRailway &Plan;
    TOutputHost Host;
    QPointer<TForm_Print> OwnPrintDialog; ///< made when the program made none at start-up
};

/** Connects Export1, PartsList1_dntr_, Print1_dntr_ and SB_Print_dntr_ of the window. @return the
 *  commands, owned by the window */
TOutputCommands *WireOutputCommands(TForm_Main &window, TRailway &plan, TOutputHost host);
