#pragma once
/** @file list_selector_dialog.h The selection-by-list dialog "Form_ListSelector": the plan's distinct
 *  parts as a check list; Select makes the pieces and accessory figures of the ticked parts the
 *  selection and leaves the dialog open. */
#include <functional>

#include <QDialog>

#include "editing/select_by_parts.h"

class QListWidget;
class QPushButton;

class TForm_ListSelector : public QDialog {
    Q_OBJECT
public:
    explicit TForm_ListSelector(QWidget *parent = nullptr);

    /** Fills the list from the plan (the showing of the dialog); no line is ticked. */
    void FillPartsList(TRailway &plan);
    /** The select button. */
    void B_SelectClick();

    /** Refreshes the window after the selection changed (status text, commands, repaint). */
    std::function<void()> SelectionChanged;

    QListWidget *CLB_Parts_dntr_ = nullptr;
    QPushButton *B_Select = nullptr;
    QPushButton *B_Close = nullptr;

private:
    TRailway *Plan = nullptr;
    TListSelectorRows ListSelectorParts; // the rows of the last showing
};
