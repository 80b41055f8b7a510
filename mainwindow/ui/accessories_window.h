#pragma once
/** @file accessories_window.h TForm_Accessories: the accessory chooser, a check list of the optional
 *  accessory groups of one piece. It edits a copy of the chooser's model (accessory_chooser.h); the
 *  caller applies it on OK. */
#include <functional>

#include <QDialog>

#include "editing/accessory_chooser.h"

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

/** The accessory chooser ("Form_Accessories"). */
class TForm_Accessories : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Accessories(QWidget *parent = nullptr);

    /** Follows the "always show" box (the main window's ShowAccessories1). */
    std::function<void(bool)> AlwaysShowChanged;

    /** Fills the check list from the chooser and takes its caption (the showing's step). */
    void ShowChooser(const TAccessoryChooser &chooser);
    /** Returns the chooser as the user left it. */
    const TAccessoryChooser &Chooser() const { return Edited; }
    /** Sets the "always show" box without telling AlwaysShowChanged. */
    void SetAlwaysShow(bool checked);
    /** Returns the check list ("CLB_AccList"). */
    QListWidget *List() const { return CLB_AccList; }

private:
    TAccessoryChooser Edited;
    bool Filling = false;
    QListWidget *CLB_AccList = nullptr;
    QPushButton *B_OK = nullptr;
    QPushButton *B_Cancel = nullptr;
    QCheckBox *CB_AlwaysShow1 = nullptr;

    void CLB_AccListClickCheck(QListWidgetItem *item);
    void ShowChecks();
};
