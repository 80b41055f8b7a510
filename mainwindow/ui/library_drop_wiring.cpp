/** @file library_drop_wiring.cpp A palette item dragged onto the plan view. */
#include "mainwindow/ui/library_drop_wiring.h"

#include <QMouseEvent>

#include "editing/editor.h"
#include "editing/editor_insert.h"
#include "foundation/message_box.h"
#include "layout/library_items.h"
#include "layout/library_model.h"
#include "layout/track_libraries.h"
#include "layout/ui/library_panel.h"
#include "mainwindow/ui/insert_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/plan_editor_host.h"
#include "mainwindow/ui/plan_view_widget.h"

TLibraryDropWiring::TLibraryDropWiring(TForm_Main &window) : QObject(&window), Window(window)
{
    setObjectName(QStringLiteral("LibraryDropWiring"));
    if (TLibraryPanel *panel = window.LibraryPanel()) {
        connect(panel, &TLibraryPanel::LibraryDragStarted, this, [this] { DragStarted(); });
        connect(panel, &TLibraryPanel::AccessoryButtonClicked, this, [this](int tag) { AccessoryButtonClicked(tag); });
    }
    if (TPlanViewWidget *box = window.PaintBox())
        box->installEventFilter(this);
}

void TLibraryDropWiring::DragStarted()
{
    TPlanViewWidget *box = Window.PaintBox();
    if (!box || !box->isVisible())
        return;
    // The explicit grab outranks the pressed button's implicit one until the release.
    box->grabMouse();
    Grabbing = true;
}

// The group goes to the middle of the plan view as it is shown, or onto the one selected accessory
// figure; a refusal is told and leaves the plan as it was.
void TLibraryDropWiring::AccessoryButtonClicked(int tag)
{
    TPlanViewWidget *box = Window.PaintBox();
    // Trains on the plan take no scenery.
    if (!box || Window.PlanEditor().RunMode().On())
        return;
    const TPlanView &view = Window.View();
    const TCoord centre{box->width() / 2.0 / view.Zoom - view.OffsetX, box->height() / 2.0 / view.Zoom - view.OffsetY};
    const TLibraryItemResult result = AccessoryButtonClick(Window.Railway(), TrackLibraries(), tag, centre);
    if (result.Box) {
        ShowMessageEx(result.Box->Text, result.Box->Type, mbOKOnly);
        return;
    }
    if (!result.Done)
        return;
    Window.UpdateInfoPanel();
    Window.UpdateEditCommands();
    box->PlanChanged();
}

void TLibraryDropWiring::EndGrab()
{
    if (!Grabbing)
        return;
    Grabbing = false;
    if (TPlanViewWidget *box = Window.PaintBox())
        box->releaseMouse();
}

bool TLibraryDropWiring::eventFilter(QObject *watched, QEvent *event)
{
    TPlanViewWidget *box = Window.PaintBox();
    TLibraryPanel *panel = Window.LibraryPanel();
    if (watched != box || !box || !panel)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::MouseMove && panel->LibraryDragItem >= 0) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        // Over the palette still: nothing for the plan yet.
        if (!box->rect().contains(at))
            return Grabbing;
        const int32_t tag = panel->LibraryDragItem;
        panel->LibraryDragItem = -1;
        if (TInsertWiring *insert = Window.InsertWiring()) {
            Window.EditorHostRef().ShowResult(insert->Insertion().DropLibraryItem(tag, at.x(), at.y()));
            box->PlanChanged();
            Window.UpdateEditCommands();
        }
        // The editor's own move handling follows: the item starts floating from here.
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease && Grabbing &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        EndGrab();
        // Released before the pointer reached the plan: the drag ends without an item.
        if (panel->LibraryDragItem >= 0) {
            panel->LibraryDragItem = -1;
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
