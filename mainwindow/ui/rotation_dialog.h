#pragma once
/** @file rotation_dialog.h The rotation dialog "Form_Rotation": a slider of whole degrees, quarter-degree
 *  steps, fixed angles and the centre mark; every change turns the selection live through a
 *  TSelectionRotation, which the caller begins before showing and keeps or cancels afterwards. */
#include <functional>
#include <memory>
#include <vector>

#include <QDialog>
#include <QSlider>

#include "editing/rotation.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

/** A slider that answers the mouse wheel itself: one step per notch, away from the user downwards. */
class TMxTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TMxTrackBar(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};

class TForm_Rotation : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Rotation(QWidget *parent = nullptr);
    ~TForm_Rotation() override;

    /** Takes the rotation of the plan's selection the rotation command began (the command owns it) and
     *  resets the controls (the showing of the dialog). */
    void Begin(TSelectionRotation &rotation);
    /** Ends the rotation: OK keeps the turned selection, anything else turns it back; the dialog lets
     *  go of it. */
    void Finish(bool keep);
    /** Returns whether the centre mark is to be shown. */
    bool CentreShown() const;

    /** Asks the plan view to repaint. */
    std::function<void()> Repaint;
    /** Shows the centre mark at a plan point, or hides it (none). */
    std::function<void(const std::optional<TCoord> &centre)> ShowCentre;

    TMxTrackBar *TrackBar = nullptr;
    QLineEdit *E_Angle_dntr_ = nullptr;
    QToolButton *UpDownUp = nullptr;   ///< the up arrow of the up-down "UpDown"
    QToolButton *UpDownDown = nullptr; ///< its down arrow
    std::vector<QLabel *> AngleLabels; ///< L_m180_dntr_ … L_p180_dntr_, the angle in property "Tag"
    QLabel *L_CounterClockwise = nullptr;
    QLabel *L_Clockwise = nullptr;
    QCheckBox *CB_ShowRotationCenter = nullptr;
    QPushButton *B_OK = nullptr;
    QPushButton *B_Cancel = nullptr;

    /** The slider moved: the angle text follows and the selection turns. */
    void TrackBarChange();
    /** One click of the up-down: a quarter degree down (up arrow) or up (down arrow). */
    void UpDownChangingEx(bool up);
    /** A fixed-angle label was clicked. */
    void SetFixedAngle(int angle);
    /** Applies the angle in the angle field. */
    void ApplyRotation();
    /** An angle was typed: any number turns the selection by as much (270 as −90) and moves the slider
     *  there; a text that is no number yet waits for more typing. */
    void AngleTyped(const QString &text);
    /** The typing ended: an angle beyond a half turn is shown as the turn it gave (270 as −90). */
    void AngleEntered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TSelectionRotation *Rotation = nullptr; ///< the rotation between Begin and Finish
    void ShowMark();
    void ApplyDirectionFonts();
};
