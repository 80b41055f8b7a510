#pragma once
/** @file print_preview_controller.h Print preview (the plan view as the printer's sheet, the fit to the page,
 *  the 1:1 printout zoom) and print-pages mode (the grid of sheets over the plan, chosen by clicking) of the
 *  main window, the printer list read off the main thread when first needed and the print button's hint. The
 *  controller owns the page tool bar and the sheet's surroundings it makes; what it needs of the window it
 *  asks through TPrintPreviewView. */
#include <functional>
#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

#include "foundation/plan_view.h"
#include "mainwindow/print_preview.h"

class QAction;
class QEvent;
class QGridLayout;
class QMainWindow;
class QPrinter;
class QToolBar;
class QToolButton;
class QWidget;
class TOutputCommands;
class TPlanViewWidget;
class TRailway;
class TEditor;

/** The window's controls print preview works on, resolved once when the controller connects. */
struct TPrintPreviewControls {
    QWidget *ScrollBox = nullptr;          ///< "ScrollBox": the plan view's cell in its grid layout
    QWidget *TopRuler = nullptr;           ///< "P_Ruler_Top": starts where the sheet starts
    QWidget *LeftRuler = nullptr;          ///< "P_Ruler_Left"
    QWidget *MainToolBar = nullptr;        ///< "Panel_Top": gives way to the page tool bar
    QToolButton *PreviewButton = nullptr;  ///< "SB_PrintPreview"
    QToolButton *FitButton = nullptr;      ///< "SB_ZoomToFit_dntr_": its hint names the page or the screen
    QToolButton *PrintButton = nullptr;    ///< "SB_Print_dntr_": its hint names the printer
    QToolButton *PrintoutZoomButton = nullptr; ///< "SB_Zoom1to1forPrintout_dntr_"
};

/** The window's menu items print preview works on, resolved once when the controller connects. */
struct TPrintPreviewItems {
    QAction *Preview = nullptr;      ///< "ShowPrintPreview1": its check mark is the preview's state
    QAction *PrintoutZoom = nullptr; ///< "Zoom1to1forPrintout1"
    QAction *Print = nullptr;        ///< "Print1_dntr_"
    QAction *ZoomIn = nullptr;       ///< "ZoomIn1"
    QAction *ZoomOut = nullptr;      ///< "ZoomOut1"
    QAction *ZoomToFit = nullptr;    ///< "ZoomToFit1_dntr_": its caption names the page or the screen
    QAction *FileMenu = nullptr;     ///< "File1": its caption is the message while the menus rest
};

/** What print preview and print-pages mode need of the main window. */
class TPrintPreviewView {
public:
    virtual ~TPrintPreviewView() = default;
    /** The window: it holds the page tool bar, parents the message menu and is closed by the user. */
    virtual QMainWindow &Window() = 0;
    /** The window's controls, asked once. */
    virtual TPrintPreviewControls Controls() = 0;
    /** The plan document shown. */
    virtual TRailway &Plan() = 0;
    /** The screen's view value; call ViewChanged after changing it. */
    virtual TPlanView &ScreenView() = 0;
    /** The plan editor (its zoom lock, its print-pages tool, the edited joint). */
    virtual TEditor &PlanEditor() = 0;
    /** The zoom that shows the printout at 1:1, which the zoom panel marks; 0 while none. */
    virtual double &PrintoutZoom() = 0;
    /** The plan view widget, none before it is made. */
    virtual TPlanViewWidget *PlanWidget() = 0;
    /** The window's menu items, asked once. */
    virtual TPrintPreviewItems Items() const = 0;
    /** Every action of the window's component names (the keys print-pages mode takes away). */
    virtual QList<QAction *> Actions() const = 0;
    /** The view's zoom or offsets changed: rulers, scroll bars, status and the plan view follow. */
    virtual void ViewChanged() = 0;
    /** Fits the plan into the plan view (into the sheet's printable area while preview is on). */
    virtual void ZoomToFit() = 0;
    /** Writes the mouse's position into the first status panel. */
    virtual void ShowCursorPosition() = 0;
    /** Writes a status panel: index < 0 the message panel. */
    virtual void SetStatusText(const QString &text, int index) = 0;
    /** Enables or disables the main menu; disabled with a text, the menu bar shows only that text. */
    virtual void EnableMainMenu(bool enable, const QString &cancelText) = 0;
    /** The menu bar's message item a modal mode shows, none before the first modal mode. */
    virtual QAction *MessageItem() const = 0;
    /** Enables or disables the library panel. */
    virtual void EnableLibrary(bool enable) = 0;
    /** Hides the layers window for a modal mode, or brings it back. */
    virtual void HideLayersWindow(bool hide) = 0;
    /** Fits the plan to the sheet and keeps it fitted while the sheet takes its size. */
    virtual void ZoomToFitWhileSettling() = 0;
    /** The plan's file name the sheet's header and footer show. */
    virtual QString PlanFileName() const = 0;
    /** The print, export and parts-list commands, none before they are wired. */
    virtual TOutputCommands *OutputCommands() const = 0;
    /** The 3D viewer's close caption in the language shown, which the page mode's close commands repeat. */
    virtual QString ViewerCloseCaption() const = 0;
};

/** Print preview and print-pages mode of the main window. */
class TPrintPreviewController : public QObject {
    Q_OBJECT
public:
    explicit TPrintPreviewController(std::unique_ptr<TPrintPreviewView> view);
    ~TPrintPreviewController() override;

    /** Makes the page tool bar and connects the preview commands; once, after the window's controls exist. */
    void Connect();
    /** Starts reading the printer list on a worker, once; the dialog gets it on the main thread. */
    void StartLoadPrnThread();
    /** Reads the printer list (StartLoadPrnThread) the first time the user may see it: the pointer over
     *  a print button (whose hint names the printer) or a menu holding a print command opening. Until
     *  then the system's printing libraries stay unloaded: most runs never print. The print commands
     *  read the list themselves. */
    void LoadPrintersOnFirstUse();
    /** Clicks on the sheets and Escape in the plan view while print-pages mode is on.
     *  @return true when the event was used */
    bool PlanViewEvent(QObject *watched, QEvent *event);

    /** Returns whether print preview is on (the plan view is the printer's sheet). */
    bool PrintPreviewOn() const;
    /** Returns whether print-pages mode is on (the page tool bar is shown). */
    bool PrintPagesModeOn() const;
    /** Toggles print preview; the window itself as sender keeps the printer's orientation (the print
     *  job's temporary preview), any other sender chooses it from the plan. */
    void ShowPrintPreview1Click(const QObject *sender);
    /** Toggles print preview through the menu item; when now on and the zoom is not locked, fits the plan
     *  to the page. */
    void SB_PrintPreviewClick();
    /** Lays out the preview sheet in the plan area (the plan area's resize handler while preview is on). */
    void ChoosePageOrientation();
    /** Refreshes the printer's metrics for the sheet's size. */
    void ReadPrinterMetrics();
    /** Sets the zoom at which the preview sheet shows the paper at real size (turning preview on first). */
    void Zoom1to1forPrintout1Click();
    /** Enters or leaves print-pages mode. */
    void TogglePrintPagesMode();
    /** Lays the page grid over the plan fitted to the view and chooses the sheets that hold something. */
    void LayoutPrintPages();
    /** Returns the number of chosen sheets. */
    int SelectedPageCount() const;
    /** Writes the count of chosen sheets into the message panel. */
    void ShowSelectedPagesCount();
    /** The orientation buttons: the printer takes the pressed one and the grid is laid out again. */
    void SB_OrientationClick();
    /** The selection buttons by tag: 0 every sheet, 1 none, 2 the sheets that hold something. */
    void SB_SelectPagesForPrintClick(int tag);
    /** Prints the chosen sheets at full size. */
    void PrintFullSize();
    /** The print dialog's printer settings turned the page: the preview sheet is laid out again; a plan
     *  printed as the preview shows it gets a warning, else the plan is fitted to the page unless the
     *  zoom is locked. */
    void PageOrientationChanged(bool currentPage);
    /** Writes the print button's hint: the print dialog's caption and the chosen printer in brackets. */
    void UpdatePrintButtonHint();
    /** Hands the printers the start-up thread read to the print dialog; without printers the print
     *  commands are disabled. */
    void LoadPrinters(const QStringList &systemPrinters);
    /** Re-reads the header and footer, the plan's name and the time the preview sheet shows. */
    void RefreshPrintOverlay();
    /** Gives the preview's view and sheet width while print preview is on (the print job's current page).
     *  @return false when print preview is off */
    bool PreviewSheet(TPlanView &view, int32_t &sheetWidth) const;
    /** Returns the page grid of print-pages mode. */
    const TPageGrid &PageGrid() const { return PrintOverlay().Grid; }
    /** Returns the print overlay the plan view paints. */
    const TPrintOverlay &PrintOverlay() const;
    /** The orientation last applied to the sheet: 0 portrait, 1 landscape. */
    uint8_t PrintOrientation = 0;

protected:
    /** The preview area's resizes, the window's close while print-pages mode is on, and the pointer
     *  reaching a print button before the printer list was read. */
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildPrintPagesBar();
    void MakeSheetSurroundings();
    void ApplyPrintPreview(const QObject *sender);
    void UpdatePrintOverlay(const std::function<void(TPrintOverlay &)> &change);
    void PlaceSheet(bool on);
    bool PlanIsEmpty();
    QPrinter *CurrentPrinter() const;

    std::unique_ptr<TPrintPreviewView> View;
    TPrintPreviewControls Controls;
    TPrintPreviewItems Items;
    QAction *PreviewItem = nullptr; ///< "ShowPrintPreview1": its check mark is the preview's state
    // Made here: the page tool bar and its buttons, the grey area the sheet lies on, its frame and shadow.
    QToolBar *PagesBar = nullptr;         ///< "P_PrintPreview"
    QToolButton *PortraitButton = nullptr;  ///< "SB_Portrait"
    QToolButton *LandscapeButton = nullptr; ///< "SB_Landscape"
    QToolButton *PagesPrintButton = nullptr; ///< "SB_Print2_dntr_"
    QToolButton *CloseButton = nullptr;   ///< "SB_ClosePreview_dntr_"
    QWidget *PreviewArea = nullptr;       ///< "PreviewArea"
    QWidget *PlotBorder = nullptr;        ///< "PlotBorder"
    QWidget *PlotShadow = nullptr;        ///< "PlotShadow"
    bool ChooseOrientationAtLayout = false; ///< the next sheet layout takes the orientation from the plan
    bool PrintingPages = false;             ///< the chosen sheets are being printed
    bool PrintersAsked = false;             ///< the printer list was asked for (StartLoadPrnThread ran)
};

class TForm_Main;
/** Makes the main window's print preview controller, working on that window. */
std::unique_ptr<TPrintPreviewController> MakeMainWindowPrintPreview(TForm_Main &window);
