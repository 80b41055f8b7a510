/** @file main_window_print.cpp The main window's print preview (the plan view as the printer's sheet, the
 *  fit to the page, the 1:1 printout zoom), its print-pages mode (the grid of sheets over the plan, chosen
 *  by clicking), the printer list read at start-up off the main thread and the print button's hint. The
 *  sheet's printable area, header and footer and the page grid are overlay state the plan view paints;
 *  the zoom and scroll commands keep working on the screen's view as everywhere else. */
#include "mainwindow/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPromise>
#include <QThreadPool>
#include <QToolBar>
#include <QToolButton>
#include <utility>

#include "editing/editor.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "foundation/ui/derived_texts.h"
#include "foundation/ui/window_texts.h"
#include "foundation/window_routines.h"
#include "icons/icon_images.h"
#include "layout/railway.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/print_preview.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/output_commands.h"
#include "mainwindow/ui/plan_editor_host.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/print_window.h"
#include "mainwindow/ui/qt_print_device.h"
#include "mainwindow/view_zoom.h"

namespace MainWindowPrintImpl {

/** The reminder entry of the 1:1 printout notice. */
const QString PrintoutNoticeKey = QStringLiteral("1:1_ManPrn");

/** The print-pages tool bar's buttons: name, icon name when it differs, hint. */
struct TPageButton {
    const char *Name;
    const char *Icon;
    const char *Hint;
};
const TPageButton PageButtons[] = {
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

// A reminder older than the program file by more than a day is dropped, so that a new version shows
// the notice again. Returns whether an entry remains.
bool PrintoutNoticeSuppressed()
{
    const QString prefix = PrintoutNoticeKey + QLatin1Char('=');
    QStringList &list = ReminderList();
    const QDate programDate = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
    const double programDay = double(QDate(1899, 12, 30).daysTo(programDate));
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!list.at(i).startsWith(prefix))
            continue;
        const double stored = ParseCompactDate(list.at(i).mid(prefix.size()));
        if (stored < 0 || stored < programDay - 1) {
            list.removeAt(i);
            return false;
        }
        return true;
    }
    return false;
}

// The close caption of the message menu and the close button: the 3D viewer's.
QString CloseCaption()
{
    if (const auto *item = qobject_cast<QAction *>(FindComponentByPath(QStringLiteral("Form_3DViewer.Close1"))))
        return item->text();
    return QStringLiteral("&Close");
}

// The zoom commands keep their keys in print-pages mode.
bool KeepsKeyInPagesMode(const QString &name)
{
    return name == QLatin1String("ZoomIn1") || name == QLatin1String("ZoomOut1") ||
           name == QLatin1String("ZoomToFit1_dntr_") || name == QLatin1String("ZoomDefault1");
}

} // namespace MainWindowPrintImpl

// ---- wiring ------------------------------------------------------------------------------------------

TOutputCommands *TForm_Main::OutputCommands() const
{
    return findChild<TOutputCommands *>(QStringLiteral("OutputCommands"));
}

QPrinter *TForm_Main::CurrentPrinter() const
{
    TOutputCommands *commands = OutputCommands();
    return commands ? &commands->PrintDialog()->Printer() : nullptr;
}

const TPrintOverlay &TForm_Main::PrintOverlay() const
{
    static const TPrintOverlay none;
    return PaintBoxRef ? PaintBoxRef->PaintState().Print : none;
}

bool TForm_Main::PrintPreviewOn() const
{
    const QAction *item = Actions.value(QStringLiteral("ShowPrintPreview1"));
    return item && item->isChecked();
}

bool TForm_Main::PrintPagesModeOn() const
{
    const QWidget *bar = findChild<QWidget *>(QStringLiteral("P_PrintPreview"));
    return bar && !bar->isHidden();
}

void TForm_Main::BuildPrintPagesBar()
{
    using namespace MainWindowPrintImpl;
    QToolBar *bar = addToolBar(QStringLiteral("Pages"));
    bar->setObjectName(QStringLiteral("P_PrintPreview"));
    bar->setMovable(false);
    auto *panel = new QWidget(bar);
    panel->setObjectName(QStringLiteral("PSB_PrintPages"));
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(0);
    for (const TPageButton &def : PageButtons) {
        QToolButton *button = AddButton(panel, QString::fromLatin1(def.Name), QString(), QString::fromUtf8(def.Hint));
        if (*def.Icon)
            button->setIcon(ToolbarButtonIcon(QString::fromLatin1(def.Icon), button->iconSize().width()));
        if (button->icon().isNull())
            button->setText(QString::fromUtf8(def.Hint).left(1));
    }
    bar->addWidget(panel);
    const auto button = [this](const char *name) { return findChild<QToolButton *>(QString::fromLatin1(name)); };
    for (const char *name : {"SB_Portrait", "SB_Landscape"}) {
        button(name)->setCheckable(true);
        button(name)->setAutoExclusive(true);
        connect(button(name), &QToolButton::clicked, this, [this] { SB_OrientationClick(); });
    }
    const std::pair<const char *, int> selections[] = {
        {"SB_IncludeAllPages", 0}, {"SB_ExcludeAllPages", 1}, {"SB_IncludeNonEmptyPages", 2}};
    for (const auto &selection : selections) {
        const char *name = selection.first;
        const int tag = selection.second;
        button(name)->setProperty("Tag", tag);
        connect(button(name), &QToolButton::clicked, this, [this, tag] { SB_SelectPagesForPrintClick(tag); });
    }
    const std::pair<const char *, const char *> zooms[] = {
        {"SB_ZoomIn2_dntr_", "ZoomIn1"}, {"SB_ZoomOut2_dntr_", "ZoomOut1"}, {"SB_ZoomToFit2_dntr_", "ZoomToFit1_dntr_"}};
    for (const auto &[name, action] : zooms)
        connect(button(name), &QToolButton::clicked, Actions.value(QString::fromLatin1(action)), &QAction::trigger);
    connect(button("SB_Print2_dntr_"), &QToolButton::clicked, this, [this] { PrintFullSize(); });
    connect(button("SB_ClosePreview_dntr_"), &QToolButton::clicked, this, [this] { TogglePrintPagesMode(); });
    bar->hide();
}

void TForm_Main::ConnectPrintCommands()
{
    BuildPrintPagesBar();
    QAction *preview = Actions.value(QStringLiteral("ShowPrintPreview1"));
    // The menu item flips its own check mark; the button goes through the item and fits the page.
    connect(preview, &QAction::triggered, this, [this, preview] { ApplyPrintPreview(preview); });
    if (auto *button = findChild<QToolButton *>(QStringLiteral("SB_PrintPreview"))) {
        disconnect(button, &QToolButton::clicked, nullptr, nullptr);
        connect(button, &QToolButton::clicked, this, [this] { SB_PrintPreviewClick(); });
    }
    connect(Actions.value(QStringLiteral("Zoom1to1forPrintout1")), &QAction::triggered, this,
            [this] { Zoom1to1forPrintout1Click(); });
    // A language switch rewrites the print button's hint in the new language.
    SetDerivedTextHooks([this, hooks = SetDerivedTextHooks({})]() mutable {
        hooks.UpdatePrintButtonHint = [this] { UpdatePrintButtonHint(); };
        return hooks;
    }());
}

// ---- print preview -------------------------------------------------------------------------------------

void TForm_Main::ShowPrintPreview1Click(const QObject *sender)
{
    QAction *item = Actions.value(QStringLiteral("ShowPrintPreview1"));
    item->setChecked(!item->isChecked());
    ApplyPrintPreview(sender);
}

void TForm_Main::ApplyPrintPreview(const QObject *sender)
{
    if (TOutputCommands *commands = OutputCommands(); commands && !HeaderFooterLoaded)
        commands->PrintDialog()->LoadHeaderFooterSettings();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool on = PrintPreviewOn();
    const QString fit = Translate(on ? QStringLiteral("$FitToPage") : QStringLiteral("$FitToScreen"));
    Actions.value(QStringLiteral("ZoomToFit1_dntr_"))->setText(fit);
    if (auto *button = findChild<QToolButton *>(QStringLiteral("SB_ZoomToFit_dntr_")))
        button->setToolTip(fit);
    ChooseOrientationAtLayout = sender != this;
    if (!on)
        PrintoutZoom = 0;
    PlaceSheet(on);
    QApplication::restoreOverrideCursor();
}

void TForm_Main::SB_PrintPreviewClick()
{
    ShowPrintPreview1Click(findChild<QToolButton *>(QStringLiteral("SB_PrintPreview")));
    if (PrintPreviewOn() && !Editor->State.ZoomLocked)
        ZoomToFit1_dntr_Click();
}

// The plan view leaves the scroll box's layout while it is the sheet: a grey area takes its cell and the
// sheet, its frame and its shadow are placed on it by the sheet layout.
void TForm_Main::PlaceSheet(bool on)
{
    auto *scrollBox = findChild<QWidget *>(QStringLiteral("ScrollBox"));
    auto *layout = scrollBox ? qobject_cast<QGridLayout *>(scrollBox->layout()) : nullptr;
    if (!layout)
        return;
    auto *area = scrollBox->findChild<QWidget *>(QStringLiteral("PreviewArea"));
    if (!area) {
        area = new QWidget(scrollBox);
        area->setObjectName(QStringLiteral("PreviewArea"));
        area->setAutoFillBackground(true);
        QPalette palette = area->palette();
        palette.setColor(QPalette::Window, QColor(0xAB, 0xAB, 0xAB));
        area->setPalette(palette);
        area->installEventFilter(this);
        area->hide();
        for (const auto &[name, color] : {std::pair{"PlotShadow", QColor(0x60, 0x60, 0x60)}, std::pair{"PlotBorder", QColor(Qt::black)}}) {
            auto *frame = new QWidget(scrollBox);
            frame->setObjectName(QString::fromLatin1(name));
            frame->setAutoFillBackground(true);
            QPalette p = frame->palette();
            p.setColor(QPalette::Window, color);
            frame->setPalette(p);
            frame->hide();
        }
    }
    auto *border = scrollBox->findChild<QWidget *>(QStringLiteral("PlotBorder"));
    auto *shadow = scrollBox->findChild<QWidget *>(QStringLiteral("PlotShadow"));
    if (on) {
        if (layout->indexOf(PaintBoxRef) >= 0) {
            layout->removeWidget(PaintBoxRef);
            layout->addWidget(area, 0, 0);
        }
        area->show();
        shadow->show();
        border->show();
        layout->activate();
        ChoosePageOrientation();
        ReadPrinterMetrics();
    } else {
        if (layout->indexOf(area) >= 0) {
            layout->removeWidget(area);
            layout->addWidget(PaintBoxRef, 0, 0);
        }
        area->hide();
        shadow->hide();
        border->hide();
        for (const char *name : {"P_Ruler_Top", "P_Ruler_Left"})
            if (QWidget *panel = findChild<QWidget *>(QString::fromLatin1(name)))
                panel->layout()->setContentsMargins(0, 0, 0, 0);
        UpdatePrintOverlay([](TPrintOverlay &overlay) { overlay.Preview = false; });
        layout->activate();
        ViewChanged();
    }
}

void TForm_Main::ChoosePageOrientation()
{
    QPrinter *printer = CurrentPrinter();
    auto *area = findChild<QWidget *>(QStringLiteral("PreviewArea"));
    if (!PrintPreviewOn() || !printer || !area)
        return;
    if (ChooseOrientationAtLayout) {
        PrintOrientation = PlanIsLandscape(*Plan) ? 1 : 0;
        const QPageLayout::Orientation wanted = PrintOrientation ? QPageLayout::Landscape : QPageLayout::Portrait;
        if (printer->pageLayout().orientation() != wanted)
            printer->setPageOrientation(wanted);
    } else {
        PrintOrientation = printer->pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
    }
    ChooseOrientationAtLayout = false;
    const TPrinterCaps caps = TQtPrintDevice::CapsOf(*printer);
    // The rulers lie outside the scroll box here, so the whole area is available.
    const TRect r = PreviewSheetRect(caps, area->width() - 24, area->height() - 24, 0, 0);
    const QRect sheet(area->x() + r.Left, area->y() + r.Top, std::max(1, r.Right - r.Left), std::max(1, r.Bottom - r.Top));
    if (sheet.size() != PaintBoxRef->size())
        PrintoutZoom = 0;
    PaintBoxRef->setGeometry(sheet);
    if (auto *shadow = findChild<QWidget *>(QStringLiteral("PlotShadow"))) {
        shadow->setGeometry(sheet.translated(6, 6));
        shadow->raise();
    }
    if (auto *border = findChild<QWidget *>(QStringLiteral("PlotBorder"))) {
        border->setGeometry(sheet.adjusted(-1, -1, 1, 1));
        border->raise();
    }
    PaintBoxRef->raise();
    // The rulers start where the sheet starts.
    if (QWidget *top = findChild<QWidget *>(QStringLiteral("P_Ruler_Top")))
        top->layout()->setContentsMargins(sheet.left(), 0, 0, 0);
    if (QWidget *left = findChild<QWidget *>(QStringLiteral("P_Ruler_Left")))
        left->layout()->setContentsMargins(0, sheet.top(), 0, 0);
}

void TForm_Main::ReadPrinterMetrics()
{
    QPrinter *printer = CurrentPrinter();
    if (!PrintPreviewOn() || !printer)
        return;
    const TPrinterCaps caps = TQtPrintDevice::CapsOf(*printer);
    const int width = PaintBoxRef->width();
    const int height = PaintBoxRef->height();
    UpdatePrintOverlay([&](TPrintOverlay &overlay) {
        overlay.Preview = true;
        overlay.Metrics = MakePrinterMetrics(caps, width, height);
        overlay.PixelsPerInch = caps.PixelsPerInchX;
    });
    ViewChanged();
}

void TForm_Main::RefreshPrintOverlay()
{
    QString planFile;
    if (auto *wiring = findChild<TCommandWiring *>(QStringLiteral("CommandWiring")))
        planFile = wiring->PlanCommands().FileName;
    UpdatePrintOverlay([&](TPrintOverlay &overlay) {
        overlay.HeaderFooter = HeaderFooter;
        overlay.PlanFileName = planFile;
        overlay.Moment = QDateTime::currentDateTime();
    });
}

void TForm_Main::UpdatePrintOverlay(const std::function<void(TPrintOverlay &)> &change)
{
    UpdatePaintState([&](TPlanPaintState &state) {
        change(state.Print);
        if (state.Print.Preview) {
            // The sheet shows the lines as they are now.
            state.Print.HeaderFooter = HeaderFooter;
            state.Print.Moment = QDateTime::currentDateTime();
        }
    });
}

bool TForm_Main::PreviewSheet(TPlanView &view, int32_t &sheetWidth) const
{
    if (!PrintPreviewOn() || !PaintBoxRef)
        return false;
    view = ScreenView;
    sheetWidth = PaintBoxRef->width();
    return true;
}

void TForm_Main::Zoom1to1forPrintout1Click()
{
    using namespace MainWindowPrintImpl;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool wasOn = PrintPreviewOn();
    if (!wasOn)
        ShowPrintPreview1Click(Actions.value(QStringLiteral("ShowPrintPreview1")));
    if (QPrinter *printer = CurrentPrinter(); printer && PaintBoxRef->width() > 0) {
        ScreenView.Zoom = ::PrintoutZoom(TQtPrintDevice::CapsOf(*printer), PaintBoxRef->width());
        PrintoutZoom = ScreenView.Zoom;
    }
    ViewChanged();
    ShowCursorPosition();
    QApplication::restoreOverrideCursor();
    if (Plan->RailCount() == 0 && Plan->FigureCount() == 0 && std::as_const(*Plan).Baseboard().PointCount() == 0)
        return;
    if (PrintoutNoticeSuppressed())
        return;
    // The notice carries no web link: the program's addresses come from its configuration only.
    bool checked = false;
    const int answer = MessageDlgWithCheckBox(
        Translate(QStringLiteral("$LibMsg_1:1_ManPrn_Title")), Translate(QStringLiteral("$LibMsg_1:1_ManPrn_Text")),
        QString(), QString(), Translate(QStringLiteral("$DoNotShowAgain")), TMsgDlgType::mtInformation, mbOKOnly,
        checked, -1);
    if (answer == mrOk && checked)
        AddReminder(PrintoutNoticeKey, ReminderToday());
}

void TForm_Main::PageOrientationChanged(bool currentPage)
{
    if (!PrintPreviewOn())
        return;
    ChoosePageOrientation();
    ReadPrinterMetrics();
    const bool empty = Plan->RailCount() == 0 && Plan->FigureCount() == 0 && std::as_const(*Plan).Baseboard().PointCount() == 0;
    if (currentPage && !empty)
        ShowMessageEx(Translate(QStringLiteral("$PageOrientationChanged1")) + QLatin1Char('\n') +
                          Translate(QStringLiteral("$PageOrientationChanged2")),
                      TMsgDlgType::mtWarning, mbOKOnly);
    else if (!Editor->State.ZoomLocked)
        ZoomToFit1_dntr_Click();
}

// ---- print-pages mode ----------------------------------------------------------------------------------

void TForm_Main::TogglePrintPagesMode()
{
    QWidget *pagesBar = findChild<QWidget *>(QStringLiteral("P_PrintPreview"));
    QWidget *mainBar = findChild<QWidget *>(QStringLiteral("Panel_Top"));
    QAction *message = nullptr;
    auto *wiring = findChild<TCommandWiring *>(QStringLiteral("CommandWiring"));
    if (!PrintPagesModeOn()) {
        if (PrintPreviewOn())
            ShowPrintPreview1Click(this);
        if (wiring)
            wiring->LayersWindow().HideForModal();
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("Form_Toolbox") && window->isVisible()) {
                window->hide();
                window->setProperty("kavroHiddenForPages", true);
            }
        Plan->SetStartPointShown(0);
        if (LibraryPanelRef)
            LibraryPanelRef->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        EditorHost->EnableMainMenu(false, Actions.value(QStringLiteral("File1"))->text());
        message = findChild<QAction *>(QStringLiteral("MsgMenuItem_dntr_"));
        if (message) {
            auto *menu = new QMenu(this);
            menu->setObjectName(QStringLiteral("MsgMenu_dntr_"));
            connect(menu->addAction(Actions.value(QStringLiteral("Print1_dntr_"))->text()), &QAction::triggered, this,
                    [this] { PrintFullSize(); });
            menu->addSeparator();
            connect(menu->addAction(MainWindowPrintImpl::CloseCaption()), &QAction::triggered, this,
                    [this] { TogglePrintPagesMode(); });
            message->setMenu(menu);
        }
        if (auto *close = findChild<QToolButton *>(QStringLiteral("SB_ClosePreview_dntr_")))
            close->setToolTip(MainWindowPrintImpl::CloseCaption().remove(QLatin1Char('&')));
        if (auto *print = findChild<QToolButton *>(QStringLiteral("SB_Print2_dntr_")))
            print->setToolTip(findChild<QToolButton *>(QStringLiteral("SB_Print_dntr_"))->toolTip());
        // The keys of the commands go with the menu; zooming stays.
        for (QAction *action : std::as_const(Actions))
            if (!action->shortcut().isEmpty() && !MainWindowPrintImpl::KeepsKeyInPagesMode(action->objectName())) {
                action->setProperty("kavroPagesShortcut", QVariant::fromValue(action->shortcut()));
                action->setShortcut(QKeySequence());
            }
        Editor->State.PrintPagesMode = true;
        LayoutPrintPages();
        mainBar->hide();
        pagesBar->show();
        const QPrinter *printer = CurrentPrinter();
        const bool landscape = printer && printer->pageLayout().orientation() == QPageLayout::Landscape;
        findChild<QToolButton *>(landscape ? QStringLiteral("SB_Landscape") : QStringLiteral("SB_Portrait"))->setChecked(true);
        Plan->SetCurrentFreePointIndex(-1);
        Editor->State.HeightTarget = TJunctionPoint{};
        ShowSelectedPagesCount();
        QApplication::restoreOverrideCursor();
        // Closing the window leaves the mode instead: this filter runs before the close question.
        installEventFilter(this);
    } else {
        removeEventFilter(this);
        message = findChild<QAction *>(QStringLiteral("MsgMenuItem_dntr_"));
        if (message && message->menu()) {
            QMenu *menu = message->menu();
            message->setMenu(nullptr);
            menu->deleteLater();
        }
        EditorHost->EnableMainMenu(true, QString());
        for (QAction *action : std::as_const(Actions)) {
            const QVariant keys = action->property("kavroPagesShortcut");
            if (keys.isValid()) {
                action->setShortcut(keys.value<QKeySequence>());
                action->setProperty("kavroPagesShortcut", QVariant());
            }
        }
        pagesBar->hide();
        mainBar->show();
        if (wiring)
            wiring->LayersWindow().RestoreAfterModal();
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->property("kavroHiddenForPages").toBool()) {
                window->setProperty("kavroHiddenForPages", QVariant());
                window->show();
            }
        if (LibraryPanelRef)
            LibraryPanelRef->setEnabled(true);
        Editor->State.PrintPagesMode = false;
        UpdatePrintOverlay([](TPrintOverlay &overlay) {
            overlay.Pages = false;
            overlay.Grid.Valid = false;
        });
        SetStatusText(QString(), -1);
    }
    PaintBoxRef->PlanChanged();
}

void TForm_Main::LayoutPrintPages()
{
    QPrinter *printer = CurrentPrinter();
    if (!printer)
        return;
    UpdatePrintOverlay([](TPrintOverlay &overlay) { overlay.Grid.Valid = false; });
    ZoomToFit1_dntr_Click();
    TPrintPlanOptions options;
    options.Draw = PaintBoxRef->PaintState().Draw;
    options.Draw.ShowTrackHeights = PaintBoxRef->DrawState().ShowTrackHeights;
    options.Draw.Layer = TPlanDrawLayer::Whole;
    options.Brushes = PaintBoxRef->NoiseBitmaps().Brushes();
    options.LibrarySleeperWidth = ScreenView.LibrarySleeperWidth;
    const TPageGrid grid = ::LayoutPrintPages(*Plan, TQtPrintDevice::CapsOf(*printer), options);
    ScreenView.Zoom = FitPageGridZoom(grid, ScreenView, PaintBoxRef->width(), PaintBoxRef->height());
    UpdatePrintOverlay([&](TPrintOverlay &overlay) {
        overlay.Pages = true;
        overlay.Grid = grid;
    });
    ViewChanged();
}

int TForm_Main::SelectedPageCount() const
{
    return PageGrid().SelectedCount();
}

void TForm_Main::ShowSelectedPagesCount()
{
    SetStatusText(SelectedPagesText(PageGrid()), -1);
}

void TForm_Main::SB_OrientationClick()
{
    QPrinter *printer = CurrentPrinter();
    if (!printer)
        return;
    const auto *portrait = findChild<QToolButton *>(QStringLiteral("SB_Portrait"));
    printer->setPageOrientation(portrait && portrait->isChecked() ? QPageLayout::Portrait : QPageLayout::Landscape);
    LayoutPrintPages();
    PaintBoxRef->PlanChanged();
    ShowSelectedPagesCount();
    UpdatePrintButtonHint();
}

void TForm_Main::SB_SelectPagesForPrintClick(int tag)
{
    if (tag == 2) {
        LayoutPrintPages();
    } else {
        UpdatePrintOverlay([tag](TPrintOverlay &overlay) { overlay.Grid.SelectAll(tag == 0); });
    }
    PaintBoxRef->PlanChanged();
    ShowSelectedPagesCount();
}

void TForm_Main::PrintFullSize()
{
    TOutputCommands *commands = OutputCommands();
    if (!commands)
        return;
    QWidget *pagesBar = findChild<QWidget *>(QStringLiteral("P_PrintPreview"));
    pagesBar->setEnabled(false);
    commands->PrintPages(PageGrid());
    pagesBar->setEnabled(true);
}

// Clicks on the sheets, Escape and closing the window while print-pages mode is on; the sheet's size
// follows the preview area.
bool TForm_Main::PrintPagesEvent(QObject *watched, QEvent *event)
{
    if (watched == PaintBoxRef || watched == this) {
        if (!PrintPagesModeOn())
            return false;
        if (watched == this && event->type() == QEvent::Close) {
            event->ignore();
            TogglePrintPagesMode();
            return true;
        }
        if (watched == PaintBoxRef && event->type() == QEvent::MouseButtonPress) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton)
                return false;
            const QPointF at = mouse->position();
            const TPagePos page = PageAtPoint(PageGrid(), ScreenView, at.x(), at.y());
            if (page.Column >= 0) {
                UpdatePrintOverlay([page](TPrintOverlay &overlay) { overlay.Grid.Toggle(page.Column, page.Row); });
                PaintBoxRef->PlanChanged();
            }
            ShowSelectedPagesCount();
            return true;
        }
        if (watched == PaintBoxRef && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            TogglePrintPagesMode();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::Resize && watched->objectName() == QLatin1String("PreviewArea") && PrintPreviewOn()) {
        ChoosePageOrientation();
        ReadPrinterMetrics();
    }
    return false;
}

// ---- the printer list and the print button ----------------------------------------------------------

void TForm_Main::UpdatePrintButtonHint()
{
    TOutputCommands *commands = OutputCommands();
    auto *button = findChild<QToolButton *>(QStringLiteral("SB_Print_dntr_"));
    if (!commands || !button)
        return;
    const TForm_Print *dialog = commands->PrintDialog();
    const QString entry = dialog->CB_Printers_dntr_->count() > 0 ? dialog->CB_Printers_dntr_->currentText()
                                                                 : Translate(QStringLiteral("$NoPrinter"));
    button->setToolTip(dialog->windowTitle() + QStringLiteral(" (") + entry + QLatin1Char(')'));
}

void TForm_Main::LoadPrinters(const QStringList &systemPrinters)
{
    TOutputCommands *commands = OutputCommands();
    if (!commands)
        return;
    TForm_Print *dialog = commands->PrintDialog();
    dialog->FillPrinterList(systemPrinters);
    UpdatePrintButtonHint();
    if (dialog->CB_Printers_dntr_->count() > 0)
        return;
    QAction *print = Actions.value(QStringLiteral("Print1_dntr_"));
    if (const auto *button = findChild<QToolButton *>(QStringLiteral("SB_Print_dntr_")))
        print->setText(button->toolTip());
    for (const char *name : {"Print1_dntr_", "ShowPrintPreview1", "Zoom1to1forPrintout1"})
        Actions.value(QString::fromLatin1(name))->setEnabled(false);
    for (const char *name : {"SB_Print_dntr_", "SB_PrintPreview", "SB_Zoom1to1forPrintout_dntr_"})
        if (QWidget *button = findChild<QWidget *>(QString::fromLatin1(name)))
            button->setEnabled(false);
}

// The printer list is read on a worker of the application's thread pool (the system's printer service
// may take its time) and handed to the window on the main thread; a window gone by then gets nothing.
void TForm_Main::StartLoadPrnThread()
{
    TOutputCommands *commands = OutputCommands();
    if (!commands)
        return;
    // The dialog's printer is made here, on the main thread, before the worker asks the printer service.
    commands->PrintDialog();
    auto promise = std::make_shared<QPromise<QStringList>>();
    auto *watcher = new QFutureWatcher<QStringList>(this);
    watcher->setObjectName(QStringLiteral("LoadPrnThread"));
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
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
