#pragma once
/** @file toolbox_window.h TForm_Toolbox: the small tool window over the main window for numeric entry — a
 *  new start point by coordinates, the baseboard as a rectangle or point by point, flexible track by typed
 *  sections, moving the selection by offsets and shifting its height. A drop-down list chooses the tool;
 *  only the chosen tool's panel is shown and the window shrinks to it. The tools are the model commands of
 *  editing/toolbox_tools.h and editing/flex_modelling.h; the window reads their boxes and shows what they
 *  return. */
#include <functional>
#include <vector>

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TForm_Main;
struct TFlexPanelOutcome;
struct TToolboxOutcome;

/** The toolbox ("Form_Toolbox"). Tool numbers are the selector's entries: 0 start point, 1 rectangular
 *  baseboard, 2 baseboard by coordinates, 3 baseboard by offsets, 4 flexible-track modelling, 5 move,
 *  6 height shift; the panel whose "Tag" property equals the number belongs to the tool. */
class TForm_Toolbox : public QWidget {
    Q_OBJECT
public:
    /** Makes the hidden toolbox over the main window, whose editor, plan and view its tools use. */
    explicit TForm_Toolbox(TForm_Main &main);
    ~TForm_Toolbox() override;

    /** Takes the edit commands' keys away while the toolbox is active (true) and gives them back (false);
     *  none: the keys stay. */
    std::function<void(bool suspend)> EditKeysSuspended;

    /** Fills the selector with the tools' translated names, keeping the choice. */
    void FillToolNames();
    /** Chooses a tool as the selector's change does (refused while the baseboard is entered here). */
    void ChooseTool(int index);
    /** Prepares the shown tool's panel again, as choosing it does (after a language switch). */
    void ReselectTool();
    /** Returns the tool shown last, −1 before the first choice. */
    int CurrentTool() const { return LastTool; }
    /** Returns a tool's panel. */
    QWidget *Panel(int tool) const;

    /** Hides the toolbox for a modal edit mode, remembering whether it was the active window. */
    void HideForModal();
    /** Shows the toolbox again after a modal edit mode when HideForModal hid it. */
    void RestoreAfterModal();
    /** The editor's flexible-track drawing started, went on or ended: the selector is disabled while
     *  drawing (the flexible-track panel shown) and the read-out shows the length left. */
    void ShowFlexState(bool drawing, const QString &remaining);
    /** The baseboard outline entered here was given up in the main window: the last-point labels empty,
     *  and the edit commands, whose keys the entry left suspended, get them back unless the toolbox is
     *  the active window. */
    void BaseboardEntryEnded();

    // ---- the buttons' handlers ----
    void B_PlaceNewStartPointClick();
    void B_BaseboardDone3_dntr_Click();
    void B_AddBBPointClick();
    void B_AddBBPoint2Click();
    void B_DeleteBBPointClick();
    void B_BaseboardDoneClick();
    void B_BaseboardCancelClick();
    void B_MoveClick();
    void B_ShiftHeightClick(int sign);
    void B_AddFlexStraightClick();
    void B_AddFlexCurveClick();
    void B_DelFlexPartClick();
    void B_FlexSetClick();
    void B_FlexDeleteClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildWindow();
    QWidget *AddPanel(const char *name, int tag);
    QLineEdit *AddEntry(QWidget *panel, const char *label, const char *labelText, const char *name, int row);
    QPushButton *AddButton(QWidget *panel, const char *name, const QString &text);
    void PrepareTool(int tool);
    void ShowLastPoint();
    void Apply(const TToolboxOutcome &out, const std::vector<QLineEdit *> &boxes);
    void Apply(const TFlexPanelOutcome &out);
    void AfterPlanChange(bool repaint, bool clearStatus, bool focusMain);
    void Activated(bool active);

    TForm_Main &Main;
    QComboBox *Selector = nullptr;
    std::vector<QWidget *> Panels;
    // tool 0
    QLineEdit *E_X = nullptr, *E_Y = nullptr, *E_A = nullptr;
    // tool 1
    QLineEdit *E_BB_A = nullptr, *E_BB_B = nullptr;
    QPushButton *B_BaseboardDone3 = nullptr, *B_BaseboardCancel3 = nullptr;
    // tools 2 and 3
    QLabel *L_LP1 = nullptr, *L_LP2 = nullptr, *L_LastPoint = nullptr, *L_LastPoint2 = nullptr;
    QLineEdit *E_X2 = nullptr, *E_Y2 = nullptr, *E_X3 = nullptr, *E_Y3 = nullptr;
    QPushButton *B_DeleteBBPoint = nullptr, *B_DeleteBBPoint2 = nullptr;
    QPushButton *B_BaseboardDone = nullptr, *B_BaseboardCancel = nullptr;
    QPushButton *B_BaseboardDone2 = nullptr, *B_BaseboardCancel2 = nullptr;
    // tool 4
    QLabel *L_Remaining = nullptr, *L_RL = nullptr;
    QLineEdit *E_FL = nullptr, *E_FR = nullptr, *E_FA = nullptr;
    QCheckBox *CB_AutoAddMoreTracks = nullptr;
    // tool 5
    QLineEdit *E_dX = nullptr, *E_dY = nullptr;
    // tool 6
    QLineEdit *E_H = nullptr;
    QCheckBox *CB_SkipObjectsAtHeight0 = nullptr;

    int LastTool = -1;       ///< the tool shown last, −1 before the first choice
    bool FirstShow = true;   ///< the window has not been placed yet
    bool WasActive = false;  ///< HideForModal found the toolbox active
    bool HiddenForModal = false;
    bool KeysSuspended = false;
};

/** Makes the main window's toolbox, connects `Toolbox1_dntr_` and `SB_Toolbox_dntr_` to its toggle and
 *  the edit commands' keys to its activation. @return the toolbox (a tool window the main window owns) */
TForm_Toolbox *WireToolbox(TForm_Main &main);

/** The handler of `Toolbox1_dntr_` and `SB_Toolbox_dntr_`: hides a visible toolbox, else shows it without
 *  taking the focus; the menu item's check and the button follow the visibility. */
void Toolbox1_dntr_Click(TForm_Main &main);
