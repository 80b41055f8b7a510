#pragma once
/** @file layers_window.h TForm_Layers: the small tool window that shows the plan's layers, which are
 *  shown, which one is active and which hold something, and lets the user add, delete, reorder, rename
 *  and show or hide them. The layer list belongs to the plan document; the window shows it and changes
 *  it only through the document's layer operations, each with one undo step. */
#include <functional>

#include <QImage>
#include <QWidget>

#include "foundation/run_mode.h"
#include "mainwindow/observer_chain.h"

class QToolButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TRailway;

/** The layers window ("Form_Layers"). Its list `LV_Layers` holds one row per layer in layer order:
 *  the caption, the check box (the layer is wanted visible), the selected row (the active layer) and a
 *  mark for layers that hold a piece or a figure. */
class TForm_Layers : public QWidget {
    Q_OBJECT
public:
    /** @param plan the plan document whose layers the window shows (not owned; outlives the window)
     *  @param mode the train-running mode (not owned; outlives the window): in that mode no change pushes
     *  an undo step and captions cannot be edited */
    explicit TForm_Layers(TRailway &plan, const TRunMode &mode = ProgramRunMode(), QWidget *parent = nullptr);
    ~TForm_Layers() override;
    /** Asks the main window to repaint the plan view and recompute its commands. */
    std::function<void()> PlanViewChanged;

    /** Shows the plan's layer list again (the list, captions, checks or the active layer changed). */
    void ShowPlanLayers();
    /** Refreshes the marks of the layers that hold a piece or a top-level figure. */
    void MarkUsedLayers();
    /** Returns the active layer. */
    int ActiveLayer() const;
    /** Returns the list (tests and the translation engine find it by its name too). */
    QTreeWidget *List() const { return ListView; }

    /** Adds a layer with the first free automatic caption and makes it active. */
    void AddLayer();
    /** Asks, then deletes the active layer with what lies on it; refused silently for the only layer. */
    void DeleteActiveLayer();
    /** Exchanges the active layer with the one before (step −1) or after (step 1) it. */
    void MoveActiveLayer(int step);
    /** Selects everything on the active layer (double click). */
    void SelectActiveLayer();
    /** Shows only the active layer when every used layer is checked, else checks every used layer
     *  (column header click). */
    void ToggleUsedLayers();

    /** Hides the window for a modal edit mode, remembering whether it was active. */
    void HideForModal();
    /** Brings the window back after a modal edit mode when HideForModal hid it. */
    void RestoreAfterModal();

signals:
    /** A caption edit starts (true) or ends (false): the main window suspends or restores the
     *  shortcuts of its edit commands while the user types. */
    void CaptionEditing(bool editing);
    /** The window was closed by the user. */
    void Closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void OnItemChanged(QTreeWidgetItem *item, int column);
    void OnCurrentItemChanged(QTreeWidgetItem *current);
    void LayOutButtons();
    bool InTrainMode() const { return Mode.On(); }
    void ApplyEditTriggers();
    void Changed();

    TRailway &Plan;
    const TRunMode &Mode;
    int32_t ModeListener = 0;
    QTreeWidget *ListView = nullptr;
    QWidget *BottomPanel = nullptr;
    QToolButton *AddButton = nullptr;
    QToolButton *DeleteButton = nullptr;
    QToolButton *UpButton = nullptr;
    QToolButton *DownButton = nullptr;
    QTimer *ResizeTimer = nullptr;
    bool Updating = false;   ///< the list is being rebuilt: its change handlers do nothing
    bool FirstShown = false; ///< the window was sized and placed at its first showing
    bool WasActive = false;  ///< HideForModal found the window active
    bool HiddenForModal = false;
};

/** Returns the layers icon, 16 × 16 pixels: a small stack of sheets. It marks the layers that hold
 *  something and stands before the caption of the palette's button that shows hidden parts. */
QImage LayerIconImage();

/** Passes the plan document's layer notices to the layers window, and every notice on. */
class TLayersWindowListener : public TForwardingObserver {
public:
    explicit TLayersWindowListener(TForm_Layers &window) : Window(window) {}
    void LayersChanged() override;
    void MarkUsedLayers() override;
    void UndoStepRestored() override;

private:
    TForm_Layers &Window;
};
