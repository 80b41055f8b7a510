/** @file main_window_zoom.cpp The main window's zoom commands, the mouse wheel over the plan view and the
 *  scroll bars. They change only the screen's view value. */
#include "mainwindow/ui/main_window.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include "editing/editor.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "layout/track_libraries.h"
#include "mainwindow/view_zoom.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "mainwindow/ui/command_table.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/ruler_widgets.h"
#include "mainwindow/ui/settings_wiring.h"

void TForm_Main::ConnectZoomCommands()
{
    connect(ItemRefs.ZoomLock, &QAction::toggled, this, [this](bool locked) { ZoomLock1Click(locked); });
    connect(PaintBoxRef, &TPlanViewWidget::WheelTurned, this, &TForm_Main::PlanViewWheel);
    connect(PaintBoxRef, &TPlanViewWidget::Resized, this, [this] { PlanViewResized(); });
    // The sheet coming or going is a size the user asked for: the fit that waited for the window's size
    // is over (the preview's own button fits the sheet anew).
    if (QAction *preview = ItemRefs.ShowPrintPreview)
        connect(preview, &QAction::toggled, this, [this] { SettlingFitView.reset(); });
    for (const bool horizontal : {true, false}) {
        if (QScrollBar *bar = horizontal ? ViewBars.HorzBar : ViewBars.VertBar)
            connect(bar, &QScrollBar::valueChanged, this, [this, horizontal](int value) { ScrollBarMoved(horizontal, value); });
    }
}

bool TForm_Main::EditorBusy() const
{
    return IsBusy();
}

void TForm_Main::ResetView()
{
    ScreenView.Zoom = 1.0;
    ScreenView.OffsetX = 0;
    ScreenView.OffsetY = 0;
    // Called when another plan replaces the shown one.
    KeptScrollExtent.reset();
    ViewChanged();
}

double TForm_Main::MinZoom() const
{
    const TLibrary *library = TrackLibraries().Current();
    return library ? MinZoomForLibraryScale(library->Scale) : MinZoomStandard;
}

void TForm_Main::ZoomIn1Click()
{
    if (EditorBusy())
        return;
    if (ZoomAboutPixel(ScreenView, DRound(PaintBoxRef->width() / 2.0L), DRound(PaintBoxRef->height() / 2.0L),
                       ZoomStepFactor, MinZoom()))
        ViewChanged();
}

void TForm_Main::ZoomOut1Click()
{
    if (EditorBusy())
        return;
    if (ZoomAboutPixel(ScreenView, DRound(PaintBoxRef->width() / 2.0L), DRound(PaintBoxRef->height() / 2.0L),
                       1 / ZoomStepFactor, MinZoom()))
        ViewChanged();
}

void TForm_Main::ZoomDefault1Click()
{
    if (EditorBusy())
        return;
    ScreenView.Zoom = 1.0;
    ViewChanged();
}

void TForm_Main::ZoomToFit1_dntr_Click()
{
    TZoomToFitInput input;
    input.Width = PaintBoxRef->width();
    input.Height = PaintBoxRef->height();
    input.MinZoom = MinZoom();
    input.ShowArea = ItemRefs.ShowArea->isChecked();
    const QFontMetrics metrics(PaintBoxRef->font());
    input.ZeroTextHeight = metrics.height();
    input.NinesTextWidth = metrics.horizontalAdvance(QStringLiteral("000000000"));
    input.BackgroundLoaded = !PaintBoxRef->BackgroundPicture().isNull();
    // In print preview the plan is fitted to the sheet's printable area.
    if (PrintPreviewRef->PrintPreviewOn())
        ZoomToFitPage(ScreenView, *Plan, input, PrintPreviewRef->PrintOverlay().Metrics);
    else
        ZoomToFit(ScreenView, *Plan, input);
    ViewChanged();
}

void TForm_Main::ZoomToFitWhileSettling()
{
    ItemRefs.ZoomToFit->trigger();
    SettlingFitView = ScreenView;
}

void TForm_Main::PlanViewResized()
{
    UpdateScrollBars();
    if (!SettlingFitView)
        return;
    // The sheet of the print preview learns its printer's metrics after its new size: the fit waits.
    QTimer::singleShot(0, this, [this] {
        if (!SettlingFitView)
            return;
        const TPlanView &fitted = *SettlingFitView;
        if (fitted.Zoom != ScreenView.Zoom || fitted.OffsetX != ScreenView.OffsetX ||
            fitted.OffsetY != ScreenView.OffsetY) {
            SettlingFitView.reset();
            return;
        }
        ZoomToFitWhileSettling();
    });
}

void TForm_Main::KeepFreeEndInView()
{
    TJunctionPoint end;
    Plan->GetCurrentFreePoint(end);
    const int32_t width = PaintBoxRef->width(), height = PaintBoxRef->height();
    if (!end.Owner || width <= 0 || height <= 0 || !(ScreenView.Zoom > 0))
        return;
    const TPoint at = ScreenView.PlanToScreen(end.X, end.Y);
    const int32_t marginX = width / 10, marginY = height / 10;
    if (at.X >= marginX && at.X <= width - marginX && at.Y >= marginY && at.Y <= height - marginY)
        return;
    ScreenView.OffsetX = DRound(width / 2.0 / ScreenView.Zoom - end.X);
    ScreenView.OffsetY = DRound(height / 2.0 / ScreenView.Zoom - end.Y);
    ViewChanged();
}

// The editor owns the lock; the action shows it.
void TForm_Main::ZoomLock1Click(bool locked)
{
    Editor->State.ZoomLocked = locked;
    for (QToolButton *button : {Controls.ZoomIn.data(), Controls.ZoomOut.data(), Controls.ZoomToFit.data(),
                                Controls.PrintoutZoom.data()})
        if (button)
            button->setEnabled(!locked);
    for (const TCommand &command : CommandTable()) {
        if (command.FollowsZoomLock)
            CommandAction(command)->setShortcut(locked ? QKeySequence() : QKeySequence(command.Keys));
    }
    ShowZoomInStatus(true);
}

// The editor takes the wheel first (a picked joint's height, the throttle); what it leaves zooms about the
// mouse. Nothing while the program is busy or the in-place text box is open.
void TForm_Main::PlanViewWheel(const QPoint &pixel, int delta, Qt::KeyboardModifiers modifiers)
{
    if (Editor->State.ScreenCursor == TEditorCursor::HourGlass || Editor->State.TextEditing)
        return;
    // The text tool bar's font boxes: an open list keeps the wheel; a box with the focus gives it back to
    // the plan, and only that happens, so that the next keys and wheel steps work on the plan again.
    const QWidget *focus = QApplication::focusWidget();
    for (const char *name : {"CB_FontName", "CB_FontSize"}) {
        const auto *box = findChild<QComboBox *>(QLatin1String(name));
        if (!box)
            continue;
        if (box->view() && box->view()->isVisible())
            return;
        if (focus && (focus == box || box->isAncestorOf(focus))) {
            if (PaintBoxRef)
                PaintBoxRef->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    const TEditorResult taken = Editor->MouseWheel(delta, ShiftOf(modifiers));
    if (taken.Handled) {
        if (PaintBoxRef)
            PaintBoxRef->ApplyEditorResult(taken);
        return;
    }
    if (Editor->State.ZoomLocked)
        return;
    const double factor = delta > 0 ? WheelZoomFactor : 1 / WheelZoomFactor;
    if (ZoomAboutPixel(ScreenView, pixel.x(), pixel.y(), factor, MinZoom()))
        ViewChanged();
}

void TForm_Main::ViewChanged()
{
    for (QWidget *ruler : {ViewBars.RulerTop.data(), ViewBars.RulerLeft.data()})
        if (ruler)
            ruler->update();
    UpdateScrollBars();
    ShowZoomInStatus(true);
    if (PaintBoxRef)
        PaintBoxRef->PlanChanged();
}

void TForm_Main::UpdateScrollBars()
{
    if (!PaintBoxRef || !Plan)
        return;
    ScrollBarsUpdating = true;
    if (!KeptScrollExtent)
        KeptScrollExtent = PlanScrollExtent(*Plan);
    for (const bool horizontal : {true, false}) {
        QScrollBar *bar = horizontal ? ViewBars.HorzBar : ViewBars.VertBar;
        if (!bar)
            continue;
        const TScrollRange range = PlanScrollRange(*KeptScrollExtent, ScreenView, horizontal,
                                                   horizontal ? PaintBoxRef->width() : PaintBoxRef->height());
        bar->setRange(range.Minimum, range.Maximum);
        bar->setPageStep(range.PageStep);
        bar->setSingleStep(std::max(1, range.PageStep / 10));
        bar->setValue(range.Value);
    }
    ScrollBarsUpdating = false;
}

// The scroll bar's value is the plan coordinate at the view's edge.
void TForm_Main::ScrollBarMoved(bool horizontal, int value)
{
    if (ScrollBarsUpdating)
        return;
    (horizontal ? ScreenView.OffsetX : ScreenView.OffsetY) = -value;
    for (QWidget *ruler : {ViewBars.RulerTop.data(), ViewBars.RulerLeft.data()})
        if (ruler)
            ruler->update();
    PaintBoxRef->PlanChanged();
}

// ---- rulers ------------------------------------------------------------------------------------------

// The corner opens the settings window on its units section.
void TForm_Main::P_Ruler_CornerClick()
{
    Settings1Click(*this, true);
}

void TForm_Main::ApplyRulerSettings()
{
    // Showing or hiding the rulers resizes the print-preview sheet, so a 1:1 printout zoom no longer holds:
    // a lock that kept it is released and the zoom is no longer marked 1:1.
    const QWidget *topPanel = ViewBars.RulerTopPanel;
    const QAction *preview = ItemRefs.ShowPrintPreview;
    if (topPanel && topPanel->isHidden() == Settings.ShowRulers && preview && preview->isChecked() &&
        PrintoutZoom > 0 && ScreenView.Zoom == PrintoutZoom) {
        if (QAction *lock = ItemRefs.ZoomLock; lock && lock->isChecked())
            lock->trigger();
        PrintoutZoom = 0;
    }
    // Each ruler lies on its panel ("P_Ruler_Top", "P_Ruler_Left"), shown or hidden with the corner.
    for (QWidget *ruler : {ViewBars.RulerTop.data(), ViewBars.RulerLeft.data()})
        if (ruler)
            ruler->parentWidget()->setVisible(Settings.ShowRulers);
    if (TRulerCorner *corner = ViewBars.Corner) {
        corner->setVisible(Settings.ShowRulers);
        corner->ShowUnit();
    }
    for (QWidget *ruler : {ViewBars.RulerTop.data(), ViewBars.RulerLeft.data()})
        if (ruler)
            ruler->update();
}
