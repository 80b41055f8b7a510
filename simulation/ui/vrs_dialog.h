#pragma once
/** @file vrs_dialog.h The library files dialog of the rolling stock: lists the rolling-stock library files of
 *  the library table and deletes one on request; the change takes effect when the program starts again. */
#include <QDialog>

class QListWidget;
class QPushButton;

/** The dialog "Form_VRS", shown modally from the settings window in the train-running mode. It reads the
 *  program's library table, which then holds the rolling-stock libraries, and never changes it. */
class TForm_VRS : public QDialog {
    Q_OBJECT
public:
    explicit TForm_VRS(QWidget *parent = nullptr);

    QListWidget *LB_VRS = nullptr;
    QPushButton *B_Remove_dntr_ = nullptr;
    QPushButton *B_Close_dntr_ = nullptr;

    /** Lists every library of the table whose file exists, captioned as its menu entry when grouped by
     *  library; selects the first and enables removing only when there is one. */
    void FormShow();
    /** Asks whether to delete the selected library's file and deletes it on Yes; the entry goes when the
     *  file is gone, and the user is told that the change needs a new start, or that it failed. */
    void B_Remove_dntr_Click();

protected:
    void showEvent(QShowEvent *event) override;
};
