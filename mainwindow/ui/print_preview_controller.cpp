/** @file print_preview_controller.cpp Print preview and print-pages mode of the main window. The sheet's
 *  printable area, header and footer and the page grid are overlay state the plan view paints; the zoom and
 *  scroll commands keep working on the screen's view as everywhere else. */
#include "mainwindow/ui/print_preview_controller.h"

#include <iterator>

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPromise>
#include <QThreadPool>
#include <QToolBar>
#include <QToolButton>

#include "editing/editor.h"
#include "foundation/message_box.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "foundation/ui/derived_texts.h"
#include "foundation/ui/window_texts.h"
#include "foundation/window_routines.h"
#include "icons/icon_images.h"
#include "layout/railway.h"
#include "mainwindow/button_icons.h"
#include "mainwindow/header_footer.h"
#include "mainwindow/print_pages.h"
#include "mainwindow/ui/output_commands.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/print_window.h"
#include "mainwindow/ui/qt_print_device.h"
#include "mainwindow/web_links.h"

namespace PrintPreviewControllerImpl {

/** The reminder entry of the 1:1 printout notice. */
const QString PrintoutNoticeKey = QStringLiteral("1:1_ManPrn");

// The address the 1:1 notice links to, as its language text gives it: a web address of its own, or a page
// below the maker's site when that is set up. Empty when neither gives a web address: no link then.
QString PrintoutNoticeAddress()
{
    const QString page = Translate(QStringLiteral("$LibMsg_1:1_ManPrn_URL")).trimmed();
    // The placeholder for a missing translation counts as no page, so it is not joined to the site
    // address below.
    if (page.isEmpty() || page == MissingTranslationText)
        return QString();
    // A page that is a web address by itself is taken as it stands, before the configured site is
    // even read.
    if (IsWebPageAddress(page))
        return page;
    QString site = ConfiguredAddress(MakerSiteKey);
    if (site.isEmpty())
        return QString();
    if (!site.endsWith(QLatin1Char('/')))
        site += QLatin1Char('/');
    const QString address = site + page;
    // The joined text is tested again because the site part comes from the configuration. An empty
    // result makes the notice show without a link.
    return IsWebPageAddress(address) ? address : QString();
}

// A reminder older than the program file by more than a day is dropped, so that a new version shows
// the notice again. Returns whether an entry remains.
bool PrintoutNoticeSuppressed()
{
    // The equals sign belongs to the prefix, so an entry whose key merely begins with the same
    // characters does not match.
    const QString prefix = PrintoutNoticeKey + QLatin1Char('=');
    // Taken by reference: the removal below changes the shared reminder list itself, not a copy.
    QStringList &list = ReminderList();
    const QDate programDate = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
    // Dates are compared as day numbers counted from 30 December 1899, so 1 January 1900 is day 2.
    // If the program file has no valid date, daysTo gives 0, and then only an entry with a
    // negative date is dropped.
    const double programDay = double(QDate(1899, 12, 30).daysTo(programDate));
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!list.at(i).startsWith(prefix))
            continue;
        const double stored = ParseCompactDate(list.at(i).mid(prefix.size()));
        // With a program file of day 45000, an entry of day 44999 still suppresses the notice and
        // one of day 44998 is removed. A negative parse result is dropped in the same way.
        if (stored < 0 || stored < programDay - 1) {
            list.removeAt(i);
            // The loop ends with the first matching entry, so the index is not used again after
            // the removal has shifted the list.
            return false;
        }
        return true;
    }
    return false;
}

// The zoom commands keep their keys in print-pages mode.
bool KeepsKeyInPagesMode(const QString &name)
{
    return name == QLatin1String("ZoomIn1") || name == QLatin1String("ZoomOut1") ||
           name == QLatin1String("ZoomToFit1_dntr_") || name == QLatin1String("ZoomDefault1");
}


// A plain coloured widget beside the sheet (its frame, its shadow), hidden until preview is on.
QWidget *AddSheetFrame(QWidget *parent, const QString &name, const QColor &color)
{
    auto *frame = new QWidget(parent);
    frame->setObjectName(name);
    // A plain child widget does not paint its own background unless this is set; without it the
    // palette colour below would not show.
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, color);
    frame->setPalette(palette);
    frame->hide();
    return frame;
}

} // namespace PrintPreviewControllerImpl

TPrintPreviewController::TPrintPreviewController(std::unique_ptr<TPrintPreviewView> view) : View(std::move(view)) {}

TPrintPreviewController::~TPrintPreviewController() = default;

// ---- wiring ------------------------------------------------------------------------------------------

QPrinter *TPrintPreviewController::CurrentPrinter() const
{
    TOutputCommands *commands = View->OutputCommands();
    // This is the print dialog's own printer, so an orientation set through the pointer is the one
    // the dialog prints with. It is null without output commands, and callers must test for that.
    return commands ? &commands->PrintDialog()->Printer() : nullptr;
}

const TPrintOverlay &TPrintPreviewController::PrintOverlay() const
{
    // Static because a reference to it is returned and has to outlive the call.
    static const TPrintOverlay none;
    const TPlanViewWidget *widget = View->PlanWidget();
    return widget ? widget->PaintState().Print : none;
}

bool TPrintPreviewController::PrintPreviewOn() const
{
    // The menu item's check mark is the preview's only on/off state. Code that changes the mark
    // has to call ApplyPrintPreview afterwards, or the layout no longer agrees with it. Before
    // Connect there is no item and the answer is false.
    return PreviewItem && PreviewItem->isChecked();
}

bool TPrintPreviewController::PrintPagesModeOn() const
{
    // The mode's state is whether its bar was hidden explicitly. isHidden, unlike a test for
    // visibility, keeps the mode on while the window itself is minimised or not shown.
    return PagesBar && !PagesBar->isHidden();
}

bool TPrintPreviewController::PlanIsEmpty()
{
    const TRailway &plan = View->Plan();
    // A background picture alone does not count: a plan with nothing else on it is still empty
    // here.
    return plan.RailCount() == 0 && plan.FigureCount() == 0 && plan.Baseboard().PointCount() == 0;
}

void TPrintPreviewController::BuildPrintPagesBar()
{
    using namespace PrintPreviewControllerImpl;
    // The buttons: name, icon name when it differs, hint.
    struct TPageButton {
        const char *Name;
        const char *Icon;
        const char *Hint;
    };
    // The order is fixed by the indexes used further down: 0 and 1 are the orientations, 2 to 4
    // the page selections, 5 to 7 the zooms, 8 prints and 9 closes. Inserting an entry anywhere
    // but at the end means renumbering those.
    static const TPageButton PageButtons[] = {
        {"SB_Portrait", "", "Portrait"},
        {"SB_Landscape", "", "Landscape"},
        {"SB_IncludeAllPages", "", "Select all pages"},
        {"SB_ExcludeAllPages", "", "Deselect all pages"},
        {"SB_IncludeNonEmptyPages", "", "Select the pages that hold something"},
        {"SB_ZoomIn2_dntr_", "SB_ZoomIn", "Zoom in"},
        {"SB_ZoomOut2_dntr_", "SB_ZoomOut", "Zoom out"},
        {"SB_ZoomToFit2_dntr_", "SB_ZoomToFit_dntr_", "Fit to screen"},
        {"SB_Print2_dntr_", "SB_Print_dntr_", "Print"},
        {"SB_ClosePreview_dntr_", "SB_Close", "Close"},
    };
    PagesBar = View->Window().addToolBar(QStringLiteral("Pages"));
    PagesBar->setObjectName(QStringLiteral("P_PrintPreview"));
    PagesBar->setMovable(false);
    auto *panel = new QWidget(PagesBar);
    panel->setObjectName(QStringLiteral("PSB_PrintPages"));
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(0);
    QToolButton *buttons[std::size(PageButtons)] = {};
    for (size_t i = 0; i < std::size(PageButtons); ++i) {
        const TPageButton &def = PageButtons[i];
        QToolButton *button = TForm_Main::AddToolButton(panel, QString::fromLatin1(def.Name), QString::fromUtf8(def.Hint));
        if (*def.Icon)
            button->setIcon(ToolbarButtonIcon(QString::fromLatin1(def.Icon), button->iconSize().width()));
        // A button left without a picture shows the first letter of its hint instead, for example
        // "Z" for "Zoom in".
        if (button->icon().isNull())
            button->setText(QString::fromUtf8(def.Hint).left(1));
        buttons[i] = button;
    }
    PagesBar->addWidget(panel);
    PortraitButton = buttons[0];
    LandscapeButton = buttons[1];
    PagesPrintButton = buttons[8];
    CloseButton = buttons[9];
    for (QToolButton *button : {PortraitButton, LandscapeButton}) {
        button->setCheckable(true);
        // Qt unchecks the other button of the pair before it sends clicked, so SB_OrientationClick
        // needs to look at the portrait button only. Setting the check mark from code sends no
        // clicked, so entering the mode does not lay the pages out a second time.
        button->setAutoExclusive(true);
        connect(button, &QToolButton::clicked, this, [this] { SB_OrientationClick(); });
    }
    // Tag 0 selects every page, 1 deselects every page and 2 lays the pages out anew; they belong
    // to buttons 2, 3 and 4 of the table.
    for (const int tag : {0, 1, 2}) {
        QToolButton *button = buttons[2 + tag];
        button->setProperty("Tag", tag);
        connect(button, &QToolButton::clicked, this, [this, tag] { SB_SelectPagesForPrintClick(tag); });
    }
    // The zoom buttons trigger the menu's own actions and do nothing while those are disabled. The
    // actions are read here, so Items has to be filled before the bar is built.
    const std::pair<QToolButton *, QAction *> zooms[] = {
        {buttons[5], Items.ZoomIn}, {buttons[6], Items.ZoomOut}, {buttons[7], Items.ZoomToFit}};
    for (const auto &[button, action] : zooms)
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
    connect(PagesPrintButton, &QToolButton::clicked, this, [this] { PrintFullSize(); });
    connect(CloseButton, &QToolButton::clicked, this, [this] { TogglePrintPagesMode(); });
    // Hidden from the start, because a shown bar would mean that print-pages mode is on.
    PagesBar->hide();
}

void TPrintPreviewController::Connect()
{
    Controls = View->Controls();
    Items = View->Items();
    PreviewItem = Items.Preview;
    BuildPrintPagesBar();
    // The menu item flips its own check mark; the button goes through the item and fits the page.
    connect(PreviewItem, &QAction::triggered, this, [this] { ApplyPrintPreview(PreviewItem); });
    if (QToolButton *button = Controls.PreviewButton) {
        // Drops whatever was connected to the button's click before; otherwise one click would run
        // that as well and could flip the preview twice.
        disconnect(button, &QToolButton::clicked, nullptr, nullptr);
        connect(button, &QToolButton::clicked, this, [this] { SB_PrintPreviewClick(); });
    }
    connect(Items.PrintoutZoom, &QAction::triggered, this,
            [this] { Zoom1to1forPrintout1Click(); });
    // A language switch rewrites the print button's hint in the new language.
    SetDerivedTextHooks([this, hooks = SetDerivedTextHooks({})]() mutable {
        // Only this one hook is replaced; the others, handed back by the inner call, are set again
        // unchanged. The hook holds a pointer to this controller, which therefore has to live as
        // long as the hook can be called.
        hooks.UpdatePrintButtonHint = [this] { UpdatePrintButtonHint(); };
        return hooks;
    }());
}

// ---- print preview -------------------------------------------------------------------------------------

void TPrintPreviewController::ShowPrintPreview1Click(const QObject *sender)
{
    // setChecked does not send triggered, so the connection made in Connect does not run and the
    // change is applied explicitly, once. When the user picks the item, Qt has already flipped the
    // mark and ApplyPrintPreview is called directly.
    PreviewItem->setChecked(!PreviewItem->isChecked());
    ApplyPrintPreview(sender);
}

void TPrintPreviewController::ApplyPrintPreview(const QObject *sender)
{
    // Done before the sheet is placed, because UpdatePrintOverlay copies the header and footer
    // lines into what the sheet paints.
    if (TOutputCommands *commands = View->OutputCommands(); commands && !HeaderFooterLoaded)
        commands->PrintDialog()->LoadHeaderFooterSettings();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool on = PrintPreviewOn();
    const QString fit = Translate(on ? QStringLiteral("$FitToPage") : QStringLiteral("$FitToScreen"));
    Items.ZoomToFit->setText(fit);
    if (Controls.FitButton)
        Controls.FitButton->setToolTip(fit);
    // Has to be set before PlaceSheet, which reads it through ChoosePageOrientation. With the main
    // window as sender the printer's present orientation is kept; with any other sender the plan's
    // shape decides.
    ChooseOrientationAtLayout = sender != &View->Window();
    if (!on)
        View->PrintoutZoom() = 0;
    PlaceSheet(on);
    QApplication::restoreOverrideCursor();
}

void TPrintPreviewController::SB_PrintPreviewClick()
{
    // The button counts as a sender other than the window, so turning the preview on this way
    // picks the orientation from the plan's shape.
    ShowPrintPreview1Click(Controls.PreviewButton);
    if (PrintPreviewOn() && !View->PlanEditor().State.ZoomLocked)
        View->ZoomToFitWhileSettling();
}

void TPrintPreviewController::MakeSheetSurroundings()
{
    using namespace PrintPreviewControllerImpl;
    PreviewArea = new QWidget(Controls.ScrollBox);
    PreviewArea->setObjectName(QStringLiteral("PreviewArea"));
    PreviewArea->setAutoFillBackground(true);
    QPalette palette = PreviewArea->palette();
    palette.setColor(QPalette::Window, QColor(0xAB, 0xAB, 0xAB));
    PreviewArea->setPalette(palette);
    // The filter reports the area's resizing, upon which eventFilter fits the sheet to the new
    // size.
    PreviewArea->installEventFilter(this);
    PreviewArea->hide();
    PlotShadow = AddSheetFrame(Controls.ScrollBox, QStringLiteral("PlotShadow"), QColor(0x60, 0x60, 0x60));
    PlotBorder = AddSheetFrame(Controls.ScrollBox, QStringLiteral("PlotBorder"), QColor(Qt::black));
}

// The plan view leaves the scroll box's layout while it is the sheet: a grey area takes its cell and the
// sheet, its frame and its shadow are placed on it by the sheet layout. They are made the first time.
void TPrintPreviewController::PlaceSheet(bool on)
{
    // The sheet can only be exchanged in a grid layout. Without a scroll box or with another kind
    // of layout nothing is moved, and the sheet's metrics are not read either.
    auto *layout = Controls.ScrollBox ? qobject_cast<QGridLayout *>(Controls.ScrollBox->layout()) : nullptr;
    TPlanViewWidget *sheet = View->PlanWidget();
    if (!layout)
        return;
    if (!PreviewArea)
        MakeSheetSurroundings();
    if (on) {
        // The test lets the call be repeated while the preview is already on. Taking the widget
        // out of the layout leaves it a child of the scroll box, and from then on its place is
        // whatever setGeometry gives it.
        if (layout->indexOf(sheet) >= 0) {
            layout->removeWidget(sheet);
            layout->addWidget(PreviewArea, 0, 0);
        }
        PreviewArea->show();
        PlotShadow->show();
        PlotBorder->show();
        // Forces the layout to run now: the next call computes the sheet from the grey area's
        // size, which would otherwise still be the old one.
        layout->activate();
        // The order matters: this call gives the plan widget its sheet size, and
        // ReadPrinterMetrics then derives the metrics from that width and height.
        ChoosePageOrientation();
        ReadPrinterMetrics();
    } else {
        if (layout->indexOf(PreviewArea) >= 0) {
            layout->removeWidget(PreviewArea);
            layout->addWidget(sheet, 0, 0);
        }
        PreviewArea->hide();
        PlotShadow->hide();
        PlotBorder->hide();
        // Undoes the margins with which ChoosePageOrientation made the rulers start at the sheet's
        // edges.
        for (QWidget *panel : {Controls.TopRuler, Controls.LeftRuler})
            if (panel)
                panel->layout()->setContentsMargins(0, 0, 0, 0);
        UpdatePrintOverlay([](TPrintOverlay &overlay) { overlay.Preview = false; });
        layout->activate();
        View->ViewChanged();
    }
}

void TPrintPreviewController::ChoosePageOrientation()
{
    QPrinter *printer = CurrentPrinter();
    if (!PrintPreviewOn() || !printer || !PreviewArea)
        return;
    if (ChooseOrientationAtLayout) {
        // 1 stands for landscape and 0 for portrait.
        PrintOrientation = PlanIsLandscape(View->Plan()) ? 1 : 0;
        const QPageLayout::Orientation wanted = PrintOrientation ? QPageLayout::Landscape : QPageLayout::Portrait;
        if (printer->pageLayout().orientation() != wanted)
            printer->setPageOrientation(wanted);
    } else {
        // No choice is pending, so the printer's own setting is followed. This keeps an
        // orientation the user has set when the sheet is only being resized.
        PrintOrientation = printer->pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
    }
    // The choice by the plan's shape is made once for each time the preview is applied. Left set,
    // every resize of the area would override the printer's orientation again.
    ChooseOrientationAtLayout = false;
    // Read only after the orientation is settled, since the sheet's proportions are taken from it.
    const TPrinterCaps caps = TQtPrintDevice::CapsOf(*printer);
    // The rulers lie outside the scroll box here, so the whole area is available.
    const TRect r = PreviewSheetRect(caps, PreviewArea->width() - 24, PreviewArea->height() - 24, 0, 0);
    // The rectangle is relative to the grey area, while the sheet is placed in the scroll box,
    // hence the added offset. With the area at 0,0, a rectangle from 12,40 to 412,600 gives a
    // sheet of 400 by 560 pixels. A very small area still gives at least one pixel each way.
    const QRect sheet(PreviewArea->x() + r.Left, PreviewArea->y() + r.Top, std::max(1, r.Right - r.Left),
                      std::max(1, r.Bottom - r.Top));
    TPlanViewWidget *widget = View->PlanWidget();
    // The remembered printout zoom was computed for the sheet's former width and no longer holds
    // once the size differs.
    if (sheet.size() != widget->size())
        View->PrintoutZoom() = 0;
    widget->setGeometry(sheet);
    PlotShadow->setGeometry(sheet.translated(6, 6));
    PlotShadow->raise();
    // One pixel larger on each side, so a sheet of 400 by 560 gets a frame of 402 by 562 of which
    // only the edge shows. Each raise puts its widget above the ones before it: shadow, then
    // frame, then the sheet on top. In another order the frame would cover the plan.
    PlotBorder->setGeometry(sheet.adjusted(-1, -1, 1, 1));
    PlotBorder->raise();
    widget->raise();
    // The rulers start where the sheet starts.
    if (Controls.TopRuler)
        Controls.TopRuler->layout()->setContentsMargins(sheet.left(), 0, 0, 0);
    if (Controls.LeftRuler)
        Controls.LeftRuler->layout()->setContentsMargins(0, sheet.top(), 0, 0);
}

void TPrintPreviewController::ReadPrinterMetrics()
{
    QPrinter *printer = CurrentPrinter();
    if (!PrintPreviewOn() || !printer)
        return;
    const TPrinterCaps caps = TQtPrintDevice::CapsOf(*printer);
    const int width = View->PlanWidget()->width();
    const int height = View->PlanWidget()->height();
    // This is where the overlay is marked as a preview, so UpdatePrintOverlay fills in the header
    // and footer data in the same step.
    UpdatePrintOverlay([&](TPrintOverlay &overlay) {
        overlay.Preview = true;
        overlay.Metrics = MakePrinterMetrics(caps, width, height);
        overlay.PixelsPerInch = caps.PixelsPerInchX;
    });
    View->ViewChanged();
}

void TPrintPreviewController::RefreshPrintOverlay()
{
    const QString planFile = View->PlanFileName();
    // Sets these fields even with the preview off, when UpdatePrintOverlay by itself leaves them
    // as they were.
    UpdatePrintOverlay([&](TPrintOverlay &overlay) {
        overlay.HeaderFooter = HeaderFooter;
        overlay.PlanFileName = planFile;
        overlay.Moment = QDateTime::currentDateTime();
    });
}

void TPrintPreviewController::UpdatePrintOverlay(const std::function<void(TPrintOverlay &)> &change)
{
    TPlanViewWidget *widget = View->PlanWidget();
    if (!widget)
        return;
    // The widget hands out its state read-only, so a copy is changed and given back. Giving it
    // back discards the kept picture and repaints, even if the change altered nothing; several
    // fields are therefore best set in one call.
    TPlanPaintState state = widget->PaintState();
    change(state.Print);
    // Tested after the change has run, so a call that switches the preview on already gets fresh
    // lines and one that switches it off gets none.
    if (state.Print.Preview) {
        // The sheet shows the lines as they are now, with the plan's own name in the standard header.
        state.Print.HeaderFooter = HeaderFooter;
        state.Print.PlanFileName = View->PlanFileName();
        state.Print.ShopAddress = ConfiguredAddress(ShopSiteKey);
        state.Print.Moment = QDateTime::currentDateTime();
    }
    widget->SetPaintState(state);
}

bool TPrintPreviewController::PreviewSheet(TPlanView &view, int32_t &sheetWidth) const
{
    const TPlanViewWidget *widget = View->PlanWidget();
    // On false both output arguments are left untouched.
    if (!PrintPreviewOn() || !widget)
        return false;
    view = View->ScreenView();
    sheetWidth = widget->width();
    return true;
}

void TPrintPreviewController::Zoom1to1forPrintout1Click()
{
    using namespace PrintPreviewControllerImpl;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool wasOn = PrintPreviewOn();
    // Turning the preview on places the sheet at once, so the widget's width read below is already
    // the sheet's.
    if (!wasOn)
        ShowPrintPreview1Click(PreviewItem);
    TPlanViewWidget *widget = View->PlanWidget();
    if (QPrinter *printer = CurrentPrinter(); printer && widget->width() > 0) {
        // A reference to the screen's own view: writing the zoom changes what is shown, and
        // ViewChanged below makes that visible. The same value is remembered until the sheet
        // changes its size or the preview ends.
        TPlanView &view = View->ScreenView();
        view.Zoom = ::PrintoutZoom(TQtPrintDevice::CapsOf(*printer), widget->width());
        View->PrintoutZoom() = view.Zoom;
    }
    View->ViewChanged();
    View->ShowCursorPosition();
    QApplication::restoreOverrideCursor();
    // The notice is about a plan to be printed, so with an empty plan only the zoom is changed.
    if (PlanIsEmpty())
        return;
    if (PrintoutNoticeSuppressed())
        return;
    // The link's address comes from a language file: only a web address is ever opened.
    const QString address = PrintoutNoticeAddress();
    bool checked = false;
    const int answer = MessageDlgWithCheckBox(
        Translate(QStringLiteral("$LibMsg_1:1_ManPrn_Title")), Translate(QStringLiteral("$LibMsg_1:1_ManPrn_Text")),
        address.isEmpty() ? QString() : Translate(QStringLiteral("$LibMsg_1:1_ManPrn_Link")), address,
        Translate(QStringLiteral("$DoNotShowAgain")), TMsgDlgType::mtInformation, mbOKOnly, checked, -1,
        TTextOrigin::Outside);
    // The reminder is stored only if the box was ticked and answered with OK; with any other
    // answer the notice comes again next time.
    if (answer == mrOk && checked)
        AddReminder(PrintoutNoticeKey, ReminderToday());
}

void TPrintPreviewController::PageOrientationChanged(bool currentPage)
{
    if (!PrintPreviewOn())
        return;
    // Once the sheet has been laid out no choice by the plan's shape is pending, so this takes
    // over the orientation just set on the printer.
    ChoosePageOrientation();
    ReadPrinterMetrics();
    // When this concerns the current page and the plan holds something, the user is warned and the
    // zoom stays. In the other cases the plan is fitted to the new sheet, unless the zoom is
    // locked.
    if (currentPage && !PlanIsEmpty())
        ShowMessageEx(Translate(QStringLiteral("$PageOrientationChanged1")) + QLatin1Char('\n') +
                          Translate(QStringLiteral("$PageOrientationChanged2")),
                      TMsgDlgType::mtWarning, mbOKOnly);
    else if (!View->PlanEditor().State.ZoomLocked)
        View->ZoomToFit();
}

// ---- print-pages mode ----------------------------------------------------------------------------------

void TPrintPreviewController::TogglePrintPagesMode()
{
    using namespace PrintPreviewControllerImpl;
    QMainWindow &window = View->Window();
    TEditor &editor = View->PlanEditor();
    TEditorState &state = editor.State;
    if (!PrintPagesModeOn()) {
        // The two modes exclude each other: the preview goes first, which puts the plan view back
        // into the layout before the page grid is fitted to its size.
        if (PrintPreviewOn())
            ShowPrintPreview1Click(&window);
        View->HideLayersWindow(true);
        for (QWidget *tool : QApplication::topLevelWidgets())
            if (tool->objectName() == QLatin1String("Form_Toolbox") && tool->isVisible()) {
                tool->hide();
                // The mark records that this mode hid the toolbox, so that leaving shows it again.
                // A toolbox already hidden gets no mark and stays hidden.
                tool->setProperty("kavroHiddenForPages", true);
            }
        View->Plan().SetStartPointShown(0);
        View->EnableLibrary(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        View->EnableMainMenu(false, Items.FileMenu->text());
        if (QAction *message = View->MessageItem()) {
            auto *menu = new QMenu(&window);
            menu->setObjectName(QStringLiteral("MsgMenu_dntr_"));
            connect(menu->addAction(Items.Print->text()), &QAction::triggered, this,
                    [this] { PrintFullSize(); });
            menu->addSeparator();
            connect(menu->addAction(View->ViewerCloseCaption()), &QAction::triggered, this,
                    [this] { TogglePrintPagesMode(); });
            message->setMenu(menu);
        }
        // The caption is written for a menu; its mnemonic mark would show as a plain character in
        // a hint.
        CloseButton->setToolTip(View->ViewerCloseCaption().remove(QLatin1Char('&')));
        PagesPrintButton->setToolTip(Controls.PrintButton->toolTip());
        // The keys of the commands go with the menu; zooming stays.
        for (QAction *action : View->Actions())
            if (!action->shortcut().isEmpty() && !KeepsKeyInPagesMode(action->objectName())) {
                // Each shortcut is kept on its action as a property until the mode is left. The
                // skipped actions carry no property and are not touched by the restoring loop
                // either.
                action->setProperty("kavroPagesShortcut", QVariant::fromValue(action->shortcut()));
                action->setShortcut(QKeySequence());
            }
        editor.BeginPrintPages();
        LayoutPrintPages();
        Controls.MainToolBar->hide();
        // From here on PrintPagesModeOn answers true; the calls above still run with the mode
        // counted as off.
        PagesBar->show();
        const QPrinter *printer = CurrentPrinter();
        // Without a printer the portrait button is the one checked.
        const bool landscape = printer && printer->pageLayout().orientation() == QPageLayout::Landscape;
        (landscape ? LandscapeButton : PortraitButton)->setChecked(true);
        View->Plan().SetCurrentFreePointIndex(-1);
        state.HeightTarget = TJunctionPoint{};
        ShowSelectedPagesCount();
        QApplication::restoreOverrideCursor();
        // Closing the window leaves the mode instead: this filter runs before the close question.
        window.installEventFilter(this);
    } else {
        window.removeEventFilter(this);
        QAction *message = View->MessageItem();
        if (message && message->menu()) {
            QMenu *menu = message->menu();
            // The menu is detached first and deleted later, because this code may be running from
            // that menu's own close item, whose signal is still being delivered.
            message->setMenu(nullptr);
            menu->deleteLater();
        }
        View->EnableMainMenu(true, QString());
        for (QAction *action : View->Actions()) {
            const QVariant keys = action->property("kavroPagesShortcut");
            if (keys.isValid()) {
                action->setShortcut(keys.value<QKeySequence>());
                // Setting an invalid value removes the property, so the next time the mode is left
                // only shortcuts stored on that occasion are restored.
                action->setProperty("kavroPagesShortcut", QVariant());
            }
        }
        PagesBar->hide();
        Controls.MainToolBar->show();
        View->HideLayersWindow(false);
        for (QWidget *tool : QApplication::topLevelWidgets())
            if (tool->property("kavroHiddenForPages").toBool()) {
                tool->setProperty("kavroHiddenForPages", QVariant());
                tool->show();
            }
        View->EnableLibrary(true);
        editor.EndPrintPages();
        UpdatePrintOverlay([](TPrintOverlay &overlay) {
            overlay.Pages = false;
            overlay.Grid.Valid = false;
        });
        View->SetStatusText(QString(), -1);
        // The first panel named the sheet under the mouse: it shows the mouse's place on the plan again, as
        // a move there shows it outside the mode.
        View->ShowCursorPosition();
    }
    View->PlanWidget()->PlanChanged();
}

void TPrintPreviewController::LayoutPrintPages()
{
    QPrinter *printer = CurrentPrinter();
    if (!printer)
        return;
    // The former grid no longer fits the printer's page or the plan, so it is marked invalid while
    // the new one is worked out.
    UpdatePrintOverlay([](TPrintOverlay &overlay) { overlay.Grid.Valid = false; });
    View->ZoomToFit();
    const TPlanViewWidget *widget = View->PlanWidget();
    TPlanView &view = View->ScreenView();
    TPrintPlanOptions options;
    options.Draw = widget->PaintState().Draw;
    // The track-heights display belongs to the editor, and DrawState is what reads it from there;
    // the stored paint state alone does not follow it.
    options.Draw.ShowTrackHeights = widget->DrawState().ShowTrackHeights;
    options.Draw.Layer = TPlanDrawLayer::Whole;
    options.Brushes = widget->NoiseBitmaps().Brushes();
    options.LibrarySleeperWidth = View->Plan().LibrarySleeperWidth();
    // The leading colons are needed: inside this method the bare name would find the method itself
    // instead of the free function.
    const TPageGrid grid = ::LayoutPrintPages(View->Plan(), TQtPrintDevice::CapsOf(*printer), options);
    // Done after ZoomToFit, which fits the plan; this replaces its zoom by one at which the whole
    // page grid fits the widget.
    view.Zoom = FitPageGridZoom(grid, view, widget->width(), widget->height());
    // The new grid replaces the old one together with its selection, so pages the user had
    // switched by hand are forgotten at every layout.
    UpdatePrintOverlay([&](TPrintOverlay &overlay) {
        overlay.Pages = true;
        overlay.Grid = grid;
    });
    View->ViewChanged();
}

int TPrintPreviewController::SelectedPageCount() const
{
    return PageGrid().SelectedCount();
}

void TPrintPreviewController::ShowSelectedPagesCount()
{
    View->SetStatusText(SelectedPagesText(PageGrid()), -1);
}

void TPrintPreviewController::SB_OrientationClick()
{
    QPrinter *printer = CurrentPrinter();
    if (!printer)
        return;
    // The orientation is set first because the layout reads the page size from the printer.
    printer->setPageOrientation(PortraitButton->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape);
    LayoutPrintPages();
    View->PlanWidget()->PlanChanged();
    ShowSelectedPagesCount();
    UpdatePrintButtonHint();
}

void TPrintPreviewController::SB_SelectPagesForPrintClick(int tag)
{
    // Laying out anew brings back the selection a fresh grid starts with. The other two tags keep
    // the grid and change only which pages are selected.
    if (tag == 2) {
        LayoutPrintPages();
    } else {
        UpdatePrintOverlay([tag](TPrintOverlay &overlay) { overlay.Grid.SelectAll(tag == 0); });
    }
    View->PlanWidget()->PlanChanged();
    ShowSelectedPagesCount();
}

void TPrintPreviewController::PrintFullSize()
{
    TOutputCommands *commands = View->OutputCommands();
    if (!commands)
        return;
    // While the sheets print, pending events run between them: the mode's own commands wait, and
    // Escape or closing the window asks the printout to stop instead of leaving the mode under it.
    QAction *message = View->MessageItem();
    PagesBar->setEnabled(false);
    if (message)
        message->setEnabled(false);
    // PlanViewEvent and eventFilter read this flag while PrintPages runs, and turn Escape or
    // closing the window into a request to stop. It is cleared only when PrintPages has returned.
    PrintingPages = true;
    commands->PrintPages(PageGrid());
    PrintingPages = false;
    if (message)
        message->setEnabled(true);
    PagesBar->setEnabled(true);
}

// Clicks on the sheets and Escape while print-pages mode is on.
bool TPrintPreviewController::PlanViewEvent(QObject *watched, QEvent *event)
{
    TPlanViewWidget *widget = View->PlanWidget();
    // Returning false lets an event go on to the plan view and its editor; returning true keeps it
    // from them.
    if (!widget || watched != widget || !PrintPagesModeOn())
        return false;
    if (PrintingPages) {
        const bool escape = event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
        if (escape)
            if (TOutputCommands *commands = View->OutputCommands())
                commands->AskToStop();
        // While printing, mouse presses are swallowed whatever the button, so that the page
        // selection cannot change under the printout. Other events, such as mouse moves, pass.
        return escape || event->type() == QEvent::MouseButtonPress;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QPointF at = mouse->position();
        const TPagePos page = PageAtPoint(PageGrid(), View->ScreenView(), at.x(), at.y());
        // A negative column means that the click hit no page. It toggles nothing but is still
        // swallowed below, so the editor does not take it for an edit.
        if (page.Column >= 0) {
            UpdatePrintOverlay([page](TPrintOverlay &overlay) { overlay.Grid.Toggle(page.Column, page.Row); });
            widget->PlanChanged();
        }
        ShowSelectedPagesCount();
        return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        TogglePrintPagesMode();
        return true;
    }
    return false;
}

// Closing the window while print-pages mode is on leaves the mode; the sheet's size follows the preview area.
bool TPrintPreviewController::eventFilter(QObject *watched, QEvent *event)
{
    // The first time the mouse enters one of these buttons starts reading the printers, so that
    // the list may be there by the time of the click. False is returned, so the button handles the
    // event as usual.
    if ((event->type() == QEvent::Enter || event->type() == QEvent::ToolTip) && !PrintersAsked &&
        (watched == Controls.PrintButton || watched == Controls.PreviewButton || watched == Controls.PrintoutZoomButton)) {
        StartLoadPrnThread();
        return false;
    }
    if (watched == &View->Window()) {
        if (event->type() == QEvent::Close && PrintPagesModeOn()) {
            // Both steps are needed: ignoring the event tells Qt that the window stays open, and
            // returning true keeps the event from the window's own close handling.
            event->ignore();
            if (!PrintingPages)
                TogglePrintPagesMode();
            else if (TOutputCommands *commands = View->OutputCommands())
                commands->AskToStop();
            return true;
        }
        return false;
    }
    if (watched == PreviewArea && event->type() == QEvent::Resize && PrintPreviewOn()) {
        // The new geometry goes to the sheet and not to the grey area, so this does not set off
        // another resize of the area.
        ChoosePageOrientation();
        ReadPrinterMetrics();
    }
    return false;
}

// ---- the printer list and the print button ----------------------------------------------------------

void TPrintPreviewController::LoadPrintersOnFirstUse()
{
    if (PrintersAsked)
        return;
    for (QToolButton *button : {Controls.PrintButton, Controls.PreviewButton, Controls.PrintoutZoomButton})
        if (button)
            button->installEventFilter(this);
    for (QAction *item : {Items.Print, Items.Preview, Items.PrintoutZoom}) {
        if (!item)
            continue;
        // Opening any menu that holds one of the items starts the reading too. These connections
        // remain afterwards, but StartLoadPrnThread returns at once when the printers have been
        // asked for.
        for (QObject *owner : item->associatedObjects())
            if (auto *menu = qobject_cast<QMenu *>(owner))
                connect(menu, &QMenu::aboutToShow, this, [this] { StartLoadPrnThread(); });
    }
}

void TPrintPreviewController::UpdatePrintButtonHint()
{
    TOutputCommands *commands = View->OutputCommands();
    QToolButton *button = Controls.PrintButton;
    if (!commands || !button)
        return;
    const TForm_Print *dialog = commands->PrintDialog();
    const QString entry = dialog->CB_Printers_dntr_->count() > 0 ? dialog->CB_Printers_dntr_->currentText()
                                                                 : Translate(QStringLiteral("$NoPrinter"));
    // With the dialog titled "Print" and a printer named "Office" the hint reads "Print (Office)".
    button->setToolTip(dialog->windowTitle() + QStringLiteral(" (") + entry + QLatin1Char(')'));
}

void TPrintPreviewController::LoadPrinters(const QStringList &systemPrinters)
{
    TOutputCommands *commands = View->OutputCommands();
    if (!commands)
        return;
    TForm_Print *dialog = commands->PrintDialog();
    dialog->FillPrinterList(systemPrinters);
    // Has to come before the menu text below is set, which copies the hint just made.
    UpdatePrintButtonHint();
    // The rest is for a system without a printer: the commands are disabled, and the menu item
    // shows the hint with the no-printer text as the reason.
    if (dialog->CB_Printers_dntr_->count() > 0)
        return;
    if (Controls.PrintButton)
        Items.Print->setText(Controls.PrintButton->toolTip());
    for (QAction *item : {Items.Print, Items.Preview, Items.PrintoutZoom})
        item->setEnabled(false);
    for (QWidget *button : {Controls.PrintButton, Controls.PreviewButton, Controls.PrintoutZoomButton})
        if (button)
            button->setEnabled(false);
}

// The printer list is read on a worker of the application's thread pool (the system's printer service
// may take its time) and handed to the window on the main thread; a window gone by then gets nothing.
void TPrintPreviewController::StartLoadPrnThread()
{
    TOutputCommands *commands = View->OutputCommands();
    if (!commands || PrintersAsked)
        return;
    // Set before the work starts, so a second hover or menu opening meanwhile does not start
    // another reading. Without output commands it stays unset and a later event tries again.
    PrintersAsked = true;
    // The worker loads the printer support first; the dialog makes its printer (on the main thread, when
    // first needed) only after the worker is done with it.
    TForm_Print *dialog = commands->PrintDialog();
    // Shared between this method and the worker: a promise cannot be copied, and it has to outlive
    // this call until the worker has finished.
    auto promise = std::make_shared<QPromise<QStringList>>();
    if (dialog)
        dialog->MakePrinterAfter(promise->future());
    // As a child of the window the watcher is deleted with it, and the connection also ends with
    // this controller, so a late result reaches neither.
    auto *watcher = new QFutureWatcher<QStringList>(&View->Window());
    watcher->setObjectName(QStringLiteral("LoadPrnThread"));
    // Connected before the future is set, so that the end of the work cannot be missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        // A future that ended without a result is left alone: asking it for one would not be
        // valid.
        if (watcher->future().resultCount() > 0)
            LoadPrinters(watcher->future().result());
        watcher->deleteLater();
    });
    watcher->setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise] {
        promise->start();
        promise->addResult(QPrinterInfo::availablePrinterNames());
        promise->finish();
    });
}
