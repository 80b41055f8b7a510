/** @file main_window_status.cpp The main window's status bar: the mouse position, the position panel, the
 *  message panel with the information on the selected piece, and the zoom. */
#include "mainwindow/ui/main_window.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <utility>

#include "figures/fig_acc.h"
#include "foundation/numbers.h"
#include "foundation/settings_rec.h"
#include "icons/icon_images.h"
#include "icons/icon_shapes.h"
#include "foundation/library_routines.h"
#include "layout/library_model.h"
#include "layout/railway.h"
#include "mainwindow/status_texts.h"
#include "mainwindow/ui/plan_editor_host.h"
#include "mainwindow/ui/plan_view_widget.h"
#include "mainwindow/ui/rolling_stock_list_wiring.h"
#include "mainwindow/ui/ruler_widgets.h"

namespace MainWindowStatusImpl {

/** Where a panel draws its icon and its text, in pixels from the panel's top left. */
struct TStatusIconPlace {
    QString Icon;      ///< the vector icon's name; empty: no icon
    int Index = -1;    ///< the icon's place among the small status icons of low-density screens
    QPoint At;         ///< the vector icon's top left
    int Size = 0;      ///< the vector icon's size
    int TextLeft = 2;  ///< where the text starts
    bool Unknown = false; ///< the position panel with nothing to show: "???"
};

/** A panel of the status bar: an icon, then its text. */
class TStatusPanel : public QLabel {
public:
    using QLabel::QLabel;

    /** Takes the icon and the text's place; the icon is drawn anew only when it changed. Screens of low
     *  pixel density get the small 13-pixel icons at their own places. */
    void SetIcon(const TStatusIconPlace &place, bool lowDensity)
    {
        const QPoint at = lowDensity && place.Index >= 0 ? SmallIconPlace(place) : place.At;
        const int size = lowDensity ? 13 : place.Size;
        // The panels are told at every text change (the pointer's position at each mouse move): only a
        // change of the icon or its place repaints.
        bool changed = at != IconAt || place.Unknown != Unknown;
        if (place.Icon != IconName || size != IconSize) {
            IconName = place.Icon;
            IconSize = size;
            const int index = ToolbarIcons.Names.indexOf(place.Icon);
            Icon = index >= 0 && size > 0 ? ToolbarIconImage(index, size) : QImage();
            changed = true;
        }
        IconAt = at;
        Unknown = place.Unknown;
        // The indent is counted from inside the frame.
        const int left = std::max(0, place.TextLeft - frameWidth());
        if (indent() != left)
            setIndent(left);
        if (changed)
            update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (Unknown) {
            QFrame::paintEvent(event);
            QPainter painter(this);
            painter.drawText(QRect(12, 0, width() - 12, height()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("???"));
            return;
        }
        QLabel::paintEvent(event);
        if (!Icon.isNull()) {
            QPainter painter(this);
            painter.drawImage(IconAt, Icon);
        }
    }

private:
    // The small icons' places: the mouse and the free end at (1, 1), the height at the vector icon's
    // place, the point at (0, 4), the zoom at the vector icon's place.
    static QPoint SmallIconPlace(const TStatusIconPlace &place)
    {
        switch (place.Index) {
        case 0:
        case 1: return QPoint(1, 1);
        default: return place.At;
        }
    }

    QString IconName;
    int IconSize = 0;
    QImage Icon;
    QPoint IconAt;
    bool Unknown = false;
};

} // namespace MainWindowStatusImpl

int TForm_Main::StatusPanelCount()
{
    TStatusPanelFacts facts;
    facts.CurrentFreeEnd = Plan && Plan->CurrentFreePoint() >= 0;
    facts.HeightTarget = PaintBoxRef && PaintBoxRef->DrawState().HeightTarget.Owner;
    facts.BaseboardCorner = Plan && std::as_const(*Plan).Baseboard().SelectedPoint >= 0;
    if (const int32_t figure = Plan ? Plan->SingleSelectedFigureIndex() : -1; figure >= 0)
        facts.FigurePoint = Plan->ReadFigure(figure).ActivePoint >= 0;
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
        auto *panel = new MainWindowStatusImpl::TStatusPanel(statusBar());
        panel->setProperty("Panel", name);
        // Names, descriptions and hints of library parts are shown as they are written, never as markup.
        panel->setTextFormat(Qt::PlainText);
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
    // The zoom's text brings the icons.
    ShowZoomInStatus(false);
}

// The icons and the texts' places follow the status bar's height; the position panel's icon says what
// the position is, the zoom panel's whether the zoom is locked.
void TForm_Main::ShowStatusIcons()
{
    using MainWindowStatusImpl::TStatusIconPlace;
    using MainWindowStatusImpl::TStatusPanel;
    if (StatusPanels.isEmpty())
        return;
    const int ch = statusBar()->contentsRect().height();
    const bool lowDensity = logicalDpiX() < 106;
    const auto place = [lowDensity](QLabel *panel, const TStatusIconPlace &where) {
        if (auto *own = dynamic_cast<TStatusPanel *>(panel))
            own->SetIcon(where, lowDensity);
    };
    place(StatusPanels.front(), {QStringLiteral("*MousePtr"), 0, QPoint(2, 3), ch - 6, ch - 10});
    if (StatusPanels.size() == 4) {
        TStatusIconPlace where;
        // The figures are looked through only when neither a free end nor a height is shown.
        const auto figurePoint = [this] {
            const int32_t figure = Plan ? Plan->SingleSelectedFigureIndex() : -1;
            return figure >= 0 && Plan->ReadFigure(figure).ActivePoint >= 0;
        };
        if (Plan && Plan->CurrentFreePoint() >= 0)
            where = {QStringLiteral("NewStartPoint_dntr_"), 1, QPoint(-2, 0), ch - 6, ch - 8};
        else if (PaintBoxRef && PaintBoxRef->DrawState().HeightTarget.Owner)
            where = {QStringLiteral("*Height"), 2, QPoint(-2, 2), ch + 2, ch - 8};
        else if ((Plan && std::as_const(*Plan).Baseboard().SelectedPoint >= 0) || figurePoint())
            where = {QStringLiteral("*Point"), 3, QPoint(0, 4), ch - 6, ch - 10};
        else
            where.Unknown = true;
        place(StatusPanels.at(1), where);
    }
    place(StatusPanels.at(StatusPanels.size() - 2), {QString(), -1, QPoint(), 0, 2});
    const bool locked = ItemRefs.ZoomLock && ItemRefs.ZoomLock->isChecked();
    place(StatusPanels.back(), locked ? TStatusIconPlace{QStringLiteral("*Lock"), 5, QPoint(-2, 0), ch - 8, ch - 6}
                                      : TStatusIconPlace{QStringLiteral("*Magnifier"), 4, QPoint(0, 3), ch - 6, ch - 6});
}

void TForm_Main::SetOpenMark(bool opening)
{
    if (TimerRefs.Open)
        TimerRefs.Open->setProperty("Tag", opening ? 1 : 0);
    // The hourglass shows while the plan is read.
    if (opening != OpenWaitCursor) {
        OpenWaitCursor = opening;
        if (opening)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    if (TPlanViewWidget *view = PaintBox()) {
        TPlanPaintState state = view->PaintState();
        if (state.OpenInProgress == opening)
            return;
        state.OpenInProgress = opening;
        view->SetPaintState(state);
        if (!opening)
            view->update();
    }
}

bool TForm_Main::OpenInProgress() const
{
    const QTimer *open = TimerRefs.Open;
    return open && open->property("Tag").toInt() != 0;
}

void TForm_Main::SetStatusText(const QString &text, int index)
{
    // Nothing is written while a plan is being opened.
    if (OpenInProgress())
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
                                          QString::fromLatin1(MakerContactAddress) + QLatin1Char(')'));
    }
    ShowStatusIcons();
    RepaintStatusBar();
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
        // The shown start point is the first entry and has no piece; an index left over from a plan that
        // has no free end any more names no end.
        const bool startPoint = Plan->StartPointShown() && Plan->CurrentFreePoint() == 0;
        SetStatusText(end.Owner || startPoint ? FreePointText(end, CurrentStatusUnits()) : QString(), 1);
    } else if (Plan->RailCount() == 0 && Plan->FigureCount() == 0) {
        SetStatusText(QString(), -1);
    }
}

void TForm_Main::ShowZoomInStatus(bool update)
{
    if (StatusPanels.isEmpty())
        return;
    StatusPanels.back()->setText(ZoomStatusText(ScreenView.Zoom, PrintoutZoom > 0 && ScreenView.Zoom == PrintoutZoom));
    ShowStatusIcons();
    if (update)
        RepaintStatusBar();
}

// The status bar shows its text at once, also in the middle of a long task. Painting it paints what else
// of the window waits to be painted, the plan view too: while a new plan's view is being set up the bar
// waits for the window's next paint, so that the plan is drawn once, at the view it opens with.
void TForm_Main::RepaintStatusBar()
{
    if (StatusRepaintHeld)
        statusBar()->update();
    else
        statusBar()->repaint();
}

bool TForm_Main::HoldStatusRepaint(bool hold)
{
    return std::exchange(StatusRepaintHeld, hold);
}

void TForm_Main::ShowSelectionInStatus()
{
    if (!Plan || !PaintBoxRef)
        return;
    const TJunctionPoint target = PaintBoxRef->DrawState().HeightTarget;
    const bool corner = std::as_const(*Plan).Baseboard().SelectedPoint >= 0;
    const int32_t selected = Plan->SelectedRailCount();
    const int32_t figure = Plan->SingleSelectedFigureIndex();
    if (!target.Owner && !corner && selected == 0 && figure < 0)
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
    if (figure >= 0) {
        // A figure other than an accessory first shows the point being edited; the description follows
        // (an accessory figure's is the information panel's).
        const TFigure &shown = Plan->ReadFigure(figure);
        if (!dynamic_cast<const TFigAcc *>(&shown) && shown.ActivePoint >= 0 && shown.ActivePoint < shown.PointCount()) {
            const TCoord p = shown.GetPoint(shown.ActivePoint);
            SetStatusText(FormatDelphi(fc + QStringLiteral("; ") + fc, {p.X / units.UnitFactor, p.Y / units.UnitFactor}), 1);
        }
        EditorHostRef().ShowFigureInfo(figure);
    }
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
    TInfoPanelFacts facts;
    facts.Units = CurrentStatusUnits();
    if (const TRulerCorner *corner = ViewBars.Corner)
        facts.UnitCaption = corner->text();
    facts.LayersShown = ItemRefs.Layers && ItemRefs.Layers->isChecked();
    if (index < 0) {
        // An accessory figure selected alone, and independently a single selected vehicle.
        const int32_t figure = Plan && Plan->SelectedRailCount() == 0 ? Plan->SingleSelectedFigureIndex() : -1;
        if (const auto *accessory = figure >= 0 ? dynamic_cast<const TFigAcc *>(&Plan->ReadFigure(figure)) : nullptr) {
            if (facts.LayersShown)
                facts.LayerCaption = Plan->LayerCaption(accessory->Layer);
            SetStatusText(AccessoryFigureInfoText(*accessory, facts), -1);
        }
        ShowSingleVehicleInfo(*this);
        return;
    }
    const TRail &piece = Plan->ReadRail(index);
    if (facts.LayersShown)
        facts.LayerCaption = Plan->LayerCaption(piece.Layer);
    SetStatusText(InfoPanelText(piece, facts), -1);
}
