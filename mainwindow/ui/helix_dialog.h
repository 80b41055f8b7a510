#pragma once
/** @file helix_dialog.h The helix dialog "Form_Helix": the track, turns, height difference, radius and
 *  direction, live read-outs of gradient, height per turn and exit height, a plan diagram of entry and
 *  exit; Create builds the helix. */
#include <memory>
#include <vector>

#include <QDialog>

#include "editing/helix.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QSpinBox;
class TEditorHost;
class TRail;
class TRailway;
struct TEditorState;

class TForm_Helix : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Helix(QWidget *parent = nullptr);

    TRailway *Plan = nullptr;                                   ///< the plan built into (not owned)
    TEditorState *State = nullptr;                              ///< the editor's state (height target)
    TEditorHost *Host = nullptr;                                ///< the editor's host (height setting)
    const std::vector<std::unique_ptr<TRail>> *Parts = nullptr; ///< the current library's parts
    int32_t LibraryIndex = -1;                                  ///< the current library's index
    bool PathLibrary = false;                                   ///< the current library is a road library
    TColor TrackColor = clNone;                                 ///< colour new pieces take
    THelixParams Params;                                        ///< kept between openings
    THelixOutcome LastOutcome;                                  ///< what the last Create came to

    QLabel *L_HelixTrack = nullptr;
    QComboBox *CB_HelixTrack_dntr_ = nullptr;
    QLabel *L_Turns = nullptr;
    QLineEdit *E_Turns_dntr_ = nullptr;
    QSpinBox *UD_Turns = nullptr;
    QLabel *L_Ampersand_dntr_ = nullptr;
    QComboBox *CB_TurnFrac_dntr_ = nullptr;
    QLabel *L_Height_dntr_ = nullptr;
    QLineEdit *E_Height_dntr_ = nullptr;
    QLabel *L_Unit_dntr_ = nullptr;
    QLabel *L_Radius_dntr_ = nullptr;
    QLineEdit *E_Radius_dntr_ = nullptr;
    QLabel *L_Unit2_dntr_ = nullptr;
    QLabel *L_Direction_dntr_ = nullptr;
    QComboBox *CB_Direction_dntr_ = nullptr;
    QLabel *L_TrackSupports_dntr_ = nullptr;
    QComboBox *CB_TrackSupports_dntr_ = nullptr;
    QLabel *L_AfterCreation = nullptr;
    QComboBox *CB_AfterHelixCreationSelection = nullptr;
    QLabel *L_EntryHeight = nullptr;
    QLabel *L_EntryH_dntr_ = nullptr;
    QLabel *L_Gradient_dntr_ = nullptr;
    QLabel *L_G_dntr_ = nullptr;
    QLabel *L_HeightPerTurn = nullptr;
    QLabel *L_HpT_dntr_ = nullptr;
    QLabel *L_ExitHeight = nullptr;
    QLabel *L_ExitH_dntr_ = nullptr;
    QWidget *Preview = nullptr;
    QPushButton *B_Create_dntr_ = nullptr;
    QPushButton *B_Cancel_dntr_ = nullptr;

    /** Refills the track list when the library or the unit changed and shows the entry height. */
    void FormShow();
    /** The chosen track changed: the radius box follows it. */
    void CB_HelixTrack_dntr_Change();
    /** A parameter changed: read-outs and preview follow. */
    void HelixParamChange();
    /** Reads the parameters and builds; closes with OK when built. */
    void B_Create_dntr_Click();
    /** Paints the plan diagram of entry and exit. */
    void PreviewPaint(QPainter &painter);

    /** Ends the dialog by every way out (Create, Cancel, Esc, the window's close button): the gradient and
     *  height read-outs go back to the dialog's font. */
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    /** Takes the captions that other windows and the main menu carry for the same things, so that they
     *  follow the interface language from there. */
    void TakeBorrowedCaptions();
    THelixEntry Entry() const;
    const TRail *ChosenPart() const;
    double EntryHeight() const;
    void ShowReadout(QLabel *label, const THelixReadout &readout);
    bool FirstShowing = true;
    bool ShownUnitsMm = true;
    bool PreviewWhite = false;
};
