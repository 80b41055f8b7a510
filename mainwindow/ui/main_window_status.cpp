/** @file main_window_status.cpp The main window's status bar: the mouse position, the position panel, the
 *  message panel with the information on the selected piece, and the zoom. */
#include "mainwindow/ui/main_window.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <utility>

#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "mainwindow/status_texts.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/rolling_stock_list_wiring.h"
#include "mainwindow/ui/ruler_widgets.h"

namespace MainWindowStatusImpl {

/** Where a wrong panel index is to be reported. */
const char *const MakerContact = "kavroplan@users.noreply.example.org";

} // namespace MainWindowStatusImpl

int TForm_Main::StatusPanelCount()
{
    TStatusPanelFacts facts;
    facts.CurrentFreeEnd = Plan && Plan->CurrentFreePoint() >= 0;
    facts.HeightTarget = PaintBoxRef && PaintBoxRef->DrawState().HeightTarget.Owner;
    facts.BaseboardCorner = Plan && std::as_const(*Plan).Baseboard().SelectedPoint >= 0;
    return ::StatusPanelCount(facts);
}

// Panel widths: the mouse and position panels fit their widest numbers; the message panel takes the
// room the zoom panel leaves.
void TForm_Main::RebuildStatusPanels()
{
    const QString kept = StatusPanels.size() == 4 ? StatusPanels.at(1)->text() : QString();
    for (QLabel *panel : std::as_const(StatusPanels)) {
        statusBar()->removeWidget(panel);
        panel->deleteLater();
    }
    StatusPanels.clear();
    const QFontMetrics metrics(statusBar()->font());
    const int count = StatusPanelCount();
    const auto add = [&](const QString &name, int width, int stretch) {
        // The panels carry no object name: their texts are the program's, never a language file's.
        auto *panel = new QLabel(statusBar());
        panel->setProperty("Panel", name);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (width > 0)
            panel->setFixedWidth(width);
        panel->setMinimumWidth(1);
        statusBar()->addPermanentWidget(panel, stretch);
        StatusPanels.append(panel);
        return panel;
    };
    add(QStringLiteral("StatusMousePanel"), metrics.horizontalAdvance(QStringLiteral(" 0000000   0000000")) + 16, 0);
    if (count == 4)
        add(QStringLiteral("StatusPositionPanel"), metrics.horizontalAdvance(QStringLiteral("00000000  00000000  000000")) + 16, 0)
            ->setText(kept);
    add(QStringLiteral("StatusMessagePanel"), 0, 1);
    add(QStringLiteral("StatusZoomPanel"), metrics.horizontalAdvance(QStringLiteral("   00.00x 00:00")), 0);
    if (PaintBoxRef && PaintBoxRef->rect().contains(PlanMouse))
        StatusPanels.front()->setText(CursorPositionText(ScreenView, PlanMouse.x(), PlanMouse.y(), CurrentStatusUnits()));
    ShowZoomInStatus(false);
}

void TForm_Main::SetStatusText(const QString &text, int index)
{
    // Nothing is written while a plan is being opened.
    if (const QTimer *open = TimerRefs.Open; open && open->property("Tag").toInt() != 0)
        return;
    if (StatusPanels.size() != StatusPanelCount())
        RebuildStatusPanels();
    const int message = int(StatusPanels.size()) - 2;
    if (index < 0) {
        StatusPanels.at(message)->setText(text);
    } else if (index < StatusPanels.size()) {
        StatusPanels.at(index)->setText(text);
    } else {
        StatusPanels.at(message)->setText(QStringLiteral("(Status bar IDX error - please report this to author at ") +
                                          QString::fromLatin1(MainWindowStatusImpl::MakerContact) + QLatin1Char(')'));
    }
    statusBar()->repaint();
}

QString TForm_Main::StatusText(int index) const
{
    if (StatusPanels.isEmpty())
        return {};
    const int at = index < 0 ? int(StatusPanels.size()) - 2 : index;
    return at < StatusPanels.size() ? StatusPanels.at(at)->text() : QString();
}

void TForm_Main::ShowCursorPosition()
{
    // In print-pages mode the first panel names the sheet under the mouse.
    if (PrintPreviewRef->PrintPagesModeOn()) {
        SetStatusText(PageUnderMouseText(PageAtPoint(PrintPreviewRef->PageGrid(), ScreenView, PlanMouse.x(), PlanMouse.y())), 0);
        return;
    }
    SetStatusText(CursorPositionText(ScreenView, PlanMouse.x(), PlanMouse.y(), CurrentStatusUnits()), 0);
}

void TForm_Main::ShowFreePointInStatus()
{
    if (!Plan)
        return;
    if (Plan->CurrentFreePoint() != -1) {
        TJunctionPoint end;
        Plan->GetCurrentFreePoint(end);
        // An index left over from a plan that has no free end any more names no end.
        SetStatusText(end.Owner ? FreePointText(end, CurrentStatusUnits()) : QString(), 1);
    } else if (Plan->RailCount() == 0 && Plan->FigureCount() == 0) {
        SetStatusText(QString(), -1);
    }
}

void TForm_Main::ShowZoomInStatus(bool update)
{
    if (StatusPanels.isEmpty())
        return;
    StatusPanels.back()->setText(ZoomStatusText(ScreenView.Zoom, PrintoutZoom > 0 && ScreenView.Zoom == PrintoutZoom));
    if (update)
        statusBar()->repaint();
}

void TForm_Main::ShowSelectionInStatus()
{
    if (!Plan || !PaintBoxRef)
        return;
    const TJunctionPoint target = PaintBoxRef->DrawState().HeightTarget;
    const bool corner = std::as_const(*Plan).Baseboard().SelectedPoint >= 0;
    const int32_t selected = Plan->SelectedRailCount();
    if (!target.Owner && !corner && selected == 0)
        return;
    const TStatusUnits units = CurrentStatusUnits();
    const QString fc = PositionFormat(units);
    if (target.Owner) {
        SetStatusText(FormatDelphi(fc + QStringLiteral("; ") + fc + QStringLiteral("; %.1f°"),
                                   {target.X / units.UnitFactor, target.Y / units.UnitFactor, target.Direction}),
                      1);
    } else if (corner) {
        const TPoints points = std::as_const(*Plan).Baseboard().GetPoints();
        if (std::as_const(*Plan).Baseboard().SelectedPoint < int32_t(points.size())) {
            const TPoint p = points.at(size_t(std::as_const(*Plan).Baseboard().SelectedPoint));
            SetStatusText(FormatDelphi(fc + QStringLiteral("; ") + fc, {p.X / units.UnitFactor, p.Y / units.UnitFactor}), 1);
        }
    }
    if (selected >= 1)
        ShowWheelsetInfo();
}

void TForm_Main::ShowWheelsetInfo()
{
    if (!Plan)
        return;
    // In the train-running mode selected vehicles are described in place of pieces.
    if (ShowSelectedVehiclesInfo(*this))
        return;
    const int32_t selected = Plan->SelectedRailCount();
    if (selected == 1)
        UpdateInfoPanel();
    else
        SetStatusText(selected > 1 ? SelectionSummaryText(*Plan) : QString(), -1);
}

void TForm_Main::UpdateInfoPanel()
{
    const int32_t index = Plan ? Plan->SingleSelectedRailIndex() : -1;
    if (index < 0) {
        ShowSingleVehicleInfo(*this);
        return;
    }
    const TRail &piece = Plan->ReadRail(index);
    TInfoPanelFacts facts;
    facts.Units = CurrentStatusUnits();
    if (const TRulerCorner *corner = ViewBars.Corner)
        facts.UnitCaption = corner->text();
    facts.LayersShown = ItemRefs.Layers->isChecked();
    if (facts.LayersShown)
        facts.LayerCaption = Plan->LayerCaption(piece.Layer);
    SetStatusText(InfoPanelText(piece, facts), -1);
}
