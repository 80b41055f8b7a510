#pragma once
/** @file easement_dialog.h The easement dialog "Form_Easement": the flexible track, the transition type,
 *  the radius and angle, the turning direction; Create checks the values and lays the easement. */
#include <memory>
#include <vector>

#include <QDialog>

#include "platform/types.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TRail;
class TRailway;

class TForm_Easement : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Easement(QWidget *parent = nullptr);

    TRailway *Plan = nullptr;                                 ///< the plan built into (not owned)
    const std::vector<std::unique_ptr<TRail>> *Parts = nullptr; ///< the current library's parts (not owned)
    TColor TrackColor = clNone;                               ///< colour new pieces take

    QLabel *L_FlexTrack = nullptr;
    QComboBox *CB_FlexTrack_dntr_ = nullptr;
    QLabel *L_TransitionType = nullptr;
    QComboBox *CB_TransitionType = nullptr;
    QLabel *L_R1 = nullptr;
    QLineEdit *E_R1_dntr_ = nullptr;
    QLabel *L_MU_dntr_ = nullptr;
    QLabel *L_Angle = nullptr;
    QLineEdit *E_Angle_dntr_ = nullptr;
    QLabel *L_Degrees_dntr_ = nullptr;
    QRadioButton *RB_ToLeft = nullptr;
    QRadioButton *RB_ToRight = nullptr;
    QPushButton *B_Create = nullptr;
    QPushButton *B_Cancel_dntr_ = nullptr;

    /** Fills the track list from the parts and chooses the transition type from the current free joint. */
    void FormShow();
    /** Checks the entry (a message and the focus on the first fault) and builds; closes with OK. */
    void B_CreateClick();

protected:
    void showEvent(QShowEvent *event) override;
};
