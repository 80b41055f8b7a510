#pragma once
/** @file plan_context_menu.h The plan view's context menu ("ContextMenu" of the main window), built anew for
 *  every right click from the editor's context-menu value, and the commands it and the Edit menu share:
 *  flipping the selection and cutting a piece in two. */
#include <QList>
#include <QObject>
#include <QPointer>

#include "editing/context_menu.h"

class QMenu;
class TForm_Main;

class TPlanContextMenu : public QObject {
    Q_OBJECT
public:
    /** Wires the plan view's right click and the flip items of the window. */
    explicit TPlanContextMenu(TForm_Main &window);

    /** Opens the menu at the mouse pointer as a right click does (nothing while the text box is open). */
    void PaintBoxContextPopup();
    /** Builds the menu's items for the pixel of the plan view without showing it. */
    void BuildContextMenu(int x, int y);
    /** Returns the menu. */
    QMenu *Menu() const { return ContextMenu; }
    /** Flips the selection: tag 1 left to right, else top to bottom; shows the refusal list when refused. */
    void Flip_GeneralClick(int tag);
    /** Cuts the single selected piece in two where the menu was opened. */
    void MakeCutoutClick();

private:
    void Fill(QMenu &menu, const std::vector<TContextMenuEntry> &entries);
    void Run(const TContextMenuEntry &entry);
    void Finish();

    TForm_Main &Window;
    QMenu *ContextMenu = nullptr;
    TContextMenu Built;                 ///< the value of the last opening
    QList<QPointer<QMenu>> SubMenus;    ///< sub-menus of the last opening, freed at the next
};

/** Creates the context menu's wiring on the main window. */
void ConnectPlanContextMenu(TForm_Main &window);
