#pragma once
/** @file library_drop_wiring.h A part palette button dragged onto the plan view: the plan view takes the
 *  mouse from the button once the drag has started, drops the item where the pointer reaches the plan and
 *  lets the editor float it until the release. A click on an accessory button places its group in the
 *  middle of the view or stacks it on the selected accessory figure. */
#include <QObject>

class TForm_Main;

/**
 * Watches the plan view for a palette drag. While the left button is held the pressed palette button would
 * receive every move and the release; once it reports a drag, the plan view grabs the mouse, so the moves
 * and the release reach the plan instead. The first move inside the plan view drops the item there; a
 * release before the pointer reached the plan drops nothing.
 */
class TLibraryDropWiring : public QObject {
    Q_OBJECT
public:
    /** Watches the window's library panel and plan view (the window owns this). */
    explicit TLibraryDropWiring(TForm_Main &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TForm_Main &Window;
    bool Grabbing = false;

    void DragStarted();
    void EndGrab();
    void AccessoryButtonClicked(int tag);
};
