#pragma once
/** @file insert_wiring.h The main window's side of the part insertion: the part buttons, the direction
 *  chooser pop-up, the turntable position menu, the repeat command and the two start-point commands. */
#include <functional>
#include <memory>
#include <optional>

#include <QObject>

#include "editing/editor_insert.h"
#include "foundation/ui/library_menus.h"

class QMenu;
class TEditor;
class TEditorHost;
class TForm_Accessories;
class TForm_ChoiceDir;
class TForm_Main;
class TForm_ParallelSP;
class QToolButton;

/** Connects the insertion commands to the window's buttons, actions and pop-ups. */
class TInsertWiring : public QObject, public TInsertHost {
    Q_OBJECT
public:
    /** Wires the window's controls to a new insertion over the editor (both must outlive this). */
    TInsertWiring(TForm_Main &window, TEditor &editor, TEditorHost &host);
    ~TInsertWiring() override;

    /** Returns the insertion the controls run. */
    TPartInsertion &Insertion() { return *InsertionRef; }
    /** Returns the direction chooser pop-up. */
    TForm_ChoiceDir *ChoiceDir() const { return ChoiceDirRef; }
    /** Returns the parallel start point dialog. */
    TForm_ParallelSP *ParallelSP() const { return ParallelSPRef; }
    /** Returns the turntable position menu. */
    QMenu *TurntableMenu() const { return TurntableMenuRef; }

    TColor TrackColor() const override;
    TPoint DrawingAreaSize() const override;
    void ShowDirectionChooser(int32_t tag) override;
    void ShowTurntableMenu(int32_t tag) override;
    bool AlwaysShowAccessories() const override;
    void ShowAccessoryChooser(const TAccessoryChooser &chooser) override;

    /** Runs the parallel start point command with its dialog (modal). */
    void ParallelStartPoint1_dntr_Click();

private:
    TForm_Main &Window;
    TEditor &Editor;
    std::unique_ptr<TPartInsertion> InsertionRef;
    TForm_ChoiceDir *ChoiceDirRef = nullptr;
    TForm_ParallelSP *ParallelSPRef = nullptr;
    QMenu *TurntableMenuRef = nullptr;
    TDialogTurntablePrompter Prompter;

    void Show(const TEditorResult &result);
    /** Runs an insertion and shows its result; when it added a piece, the view follows the free end. */
    void Lay(const std::function<TEditorResult()> &insert);
    void SetPreview(const std::optional<TJunctionPoint> &joint);
    QToolButton *PartButton(int32_t tag) const;
    QPoint BesidePartButton(int32_t tag) const;
    TForm_Accessories *AccessoriesWindow() const;
};
