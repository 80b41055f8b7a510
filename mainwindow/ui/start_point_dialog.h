#pragma once
/** @file start_point_dialog.h The parallel start point dialog "Form_ParallelSP": a distance, the side and
 *  the way the start point faces, a preview button and a close button that places the point. */
#include <functional>

#include <QDialog>

#include "editing/editor_insert.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;

class TForm_ParallelSP : public QDialog {
    Q_OBJECT
public:
    explicit TForm_ParallelSP(QWidget *parent = nullptr);

    /** Returns what is typed and chosen. */
    TParallelStartPoint Choice() const;
    /** Shows where the point would go (the preview button); the dialog stays open. */
    std::function<void(const TParallelStartPoint &choice)> Preview;

    QLabel *Label2 = nullptr;
    QLabel *L_MU_dntr_ = nullptr;
    QLineEdit *E_Dist_dntr_ = nullptr;
    QGroupBox *RG_Side = nullptr;
    QRadioButton *SideLeft = nullptr;
    QRadioButton *SideRight = nullptr;
    QPushButton *B_Place_dntr_ = nullptr;
    QPushButton *B_Close_dntr_ = nullptr;
    QGroupBox *RG_Dir = nullptr;
    QRadioButton *DirSame = nullptr;
    QRadioButton *DirInverse = nullptr;

    /** The preview button: refuses an empty or unreadable distance with a message, else previews. */
    void B_Place_dntr_Click();
    /** The close button: accepted with a distance typed, else cancelled. */
    void B_Close_dntr_Click();
    /** Esc and the window's close button end the dialog as its close button does: a typed distance places
     *  the point. */
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
};
