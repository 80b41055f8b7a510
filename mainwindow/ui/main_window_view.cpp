/** @file main_window_view.cpp The main window's view commands: the background picture, the track-heights
 *  and dimensions displays and the plan view's hint. */
#include "mainwindow/ui/main_window.h"

#include <QAction>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>

#include "editing/editor.h"
#include "foundation/numbers.h"
#include "foundation/translation.h"
#include "layout/railway.h"
#include "mainwindow/background_picture.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/plan_editor_host.h"
#include "mainwindow/ui/plan_view_widget.h"

namespace MainWindowViewImpl {

const char *const BackgroundDialogFilter =
    "All supported formats (*.bmp *.jpg *.jpeg);;Bitmap files (*.bmp);;JPEG files (*.jpg *.jpeg)";

QString BackgroundDialogTitle()
{
    return Translate(QStringLiteral("$BkImgOpenDlg"));
}

} // namespace MainWindowViewImpl

// The background picture's read-out is named by its file dialog's title.
QString TPlanEditorHost::BackgroundTitle() const
{
    return MainWindowViewImpl::BackgroundDialogTitle();
}

void TForm_Main::ConnectViewCommands()
{
    QAction *background = ItemRefs.Background;
    background->setCheckable(true);
    if (QToolButton *button = Controls.Background) {
        button->setCheckable(true);
        connect(background, &QAction::toggled, button, &QToolButton::setChecked);
    }
    connect(background, &QAction::toggled, this, [this](bool down) {
        if (!BackgroundBusy)
            SB_BackgndImage_dntr_Click(down);
    });
    connect(ItemRefs.ShowTrackHeights, &QAction::toggled, this,
            [this](bool down) { SB_ShowTrackHeightsClick(down); });
    connect(ItemRefs.ShowArea, &QAction::toggled, this, [this](bool shown) { ShowArea1Click(shown); });
    SyncBackgroundButton();
}

void TForm_Main::UpdatePaintState(const std::function<void(TPlanPaintState &)> &change)
{
    if (!PaintBoxRef)
        return;
    TPlanPaintState state = PaintBoxRef->PaintState();
    change(state);
    PaintBoxRef->SetPaintState(state);
}

// The menu item carries the dialog's title, with "..." while no picture is loaded, and its check mark
// follows the button.
void TForm_Main::SyncBackgroundButton()
{
    const bool loaded = PaintBoxRef && !PaintBoxRef->BackgroundPicture().isNull();
    QAction *item = ItemRefs.Background;
    const bool busy = BackgroundBusy;
    BackgroundBusy = true;
    item->setChecked(loaded);
    BackgroundBusy = busy;
    const QString title = MainWindowViewImpl::BackgroundDialogTitle();
    item->setText(loaded ? title : title + QStringLiteral("..."));
}

void TForm_Main::SB_BackgndImage_dntr_Click(bool down)
{
    BackgroundBusy = true;
    QImage picture = PaintBoxRef->BackgroundPicture();
    if (down) {
        const QString title = MainWindowViewImpl::BackgroundDialogTitle();
        const QString name = BackgroundFileNameProvider
                                 ? BackgroundFileNameProvider()
                                 : QFileDialog::getOpenFileName(this, title, QString(),
                                                                QString::fromUtf8(MainWindowViewImpl::BackgroundDialogFilter));
        if (!name.isEmpty()) {
            if (const std::optional<QString> status = ChooseBackgroundPicture(*Plan, name, picture, title)) {
                LoadedBackgroundName = Plan->Background().FileName;
                PaintBoxRef->SetBackgroundPicture(picture);
                UpdatePaintState([](TPlanPaintState &state) { state.BackgroundVisible = true; });
                SetStatusText(*status, -1);
            }
        }
    } else if (!picture.isNull()) {
        if (RemoveBackgroundPicture(*Plan, picture, PaintBoxRef->PaintState().BackgroundVisible)) {
            LoadedBackgroundName.clear();
            PaintBoxRef->SetBackgroundPicture(QImage());
            SetStatusText(QString(), -1);
        }
    }
    BackgroundBusy = false;
    SyncBackgroundButton();
    UpdateEditCommands();
    PaintBoxRef->PlanChanged();
}

// A plan read, an undo or a redo step changed the plan's picture: the picture on screen follows. A
// picture of the same file keeps its image (only its size on the plan changed).
void TForm_Main::BackgroundChanged(bool searchPlanFolder)
{
    if (BackgroundBusy || !PaintBoxRef)
        return;
    const QString wanted = Plan->Background().FileName;
    if (wanted.isEmpty()) {
        LoadedBackgroundName.clear();
        PaintBoxRef->SetBackgroundPicture(QImage());
    } else if (wanted != LoadedBackgroundName || PaintBoxRef->BackgroundPicture().isNull()) {
        QString planFile;
        if (TCommandWiring *wiring = WiredParts.Commands)
            planFile = wiring->PlanCommands().FileName;
        BackgroundBusy = true;
        const QImage picture = LoadPlanBackground(*Plan, searchPlanFolder, planFile);
        BackgroundBusy = false;
        LoadedBackgroundName = picture.isNull() ? QString() : Plan->Background().FileName;
        PaintBoxRef->SetBackgroundPicture(picture);
        if (!picture.isNull())
            UpdatePaintState([](TPlanPaintState &state) { state.BackgroundVisible = true; });
    } else {
        PaintBoxRef->PlanChanged();
    }
    SyncBackgroundButton();
}

// The editor owns the display switch: its presses pick joints only while it is on.
void TForm_Main::SB_ShowTrackHeightsClick(bool down)
{
    Editor->State.ShowTrackHeights = down;
    if (!down)
        Editor->State.HeightTarget.Owner = nullptr;
    if (PaintBoxRef)
        PaintBoxRef->PlanChanged();
    if (!down)
        SetStatusText(QString(), -1);
    UpdateEditCommands();
}

void TForm_Main::ShowArea1Click(bool shown)
{
    UpdatePaintState([shown](TPlanPaintState &state) { state.ShowArea = shown; });
}

// Only the measuring tape gives the plan view a hint: it is lifted above the mouse, and moved to the
// other side of it when the mouse lies left of or above where the tape starts, so it never covers the
// tape's end.
bool TForm_Main::PlacePaintBoxHint(const QPoint &mouse, QPoint &hintPos) const
{
    if (!Editor || !Editor->State.MeasuringTapeMode || !PaintBoxRef || PaintBoxRef->toolTip().isEmpty())
        return false;
    const QFontMetrics metrics(font());
    const int h0 = metrics.height();
    hintPos = mouse;
    hintPos.ry() -= DRound(1.5L * h0);
    if (mouse.x() < LastMouseDown.x())
        hintPos.rx() -= metrics.horizontalAdvance(QStringLiteral("  ") + PaintBoxRef->toolTip() + QStringLiteral("  "));
    if (mouse.y() < LastMouseDown.y())
        hintPos.ry() -= DRound(3.5L * h0);
    return true;
}

// The tape's length follows the mouse at once while the tape is drawn, also with the button held (when
// the system shows no hints by itself); once the tape is put away its hint is gone.
void TForm_Main::ShowPaintBoxHint()
{
    if (!PaintBoxRef)
        return;
    QPoint at;
    if (PlacePaintBoxHint(PlanMouse, at)) {
        QToolTip::showText(PaintBoxRef->mapToGlobal(at), PaintBoxRef->toolTip(), PaintBoxRef, QRect(), 30000);
        return;
    }
    if (!Editor || !Editor->State.MeasuringTapeMode)
        PaintBoxRef->setToolTip(QString());
    if (QToolTip::isVisible())
        QToolTip::hideText();
}

