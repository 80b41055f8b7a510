#pragma once
/** @file exit_dialog.h The exit dialog "Form_Bye": armed at most every half day, it shows the message picture
 *  fetched at close, lets itself be closed only after a second, and remembers "do not show again". */
#include <QDialog>
#include <QImage>
#include <QList>

#include "mainwindow/exit_messages.h"

class QCheckBox;
class QLabel;
class QTimer;
class QToolButton;

class TForm_Bye : public QDialog {
    Q_OBJECT
public:
    /** Builds the dialog and decides the arming with the half-day rule (FormCreate).
     *  @param nowDays the time now, in days */
    explicit TForm_Bye(double nowDays, QWidget *parent = nullptr);

    /** Returns true when the dialog is armed for this run (its Tag). */
    bool Armed() const { return property("Tag").toInt() == 1; }
    /** Withdraws or gives the arming. */
    void SetArmed(bool armed) { setProperty("Tag", armed ? 1 : 0); }

    /** Puts the chosen message on the dialog: its picture (none: the firm's picture stays), caption or
     *  borderless window, delayed close, the do-not-show-again box and the colours. */
    void ShowExitMessage(const TExitMessage &message, const QImage &picture);

    /** Returns true once the dialog may be closed (the close timer has fired). */
    bool CloseAllowed() const { return CloseEnabled; }

    QLabel *Img_OLPH = nullptr;                   ///< the firm's picture
    QToolButton *SB_Close = nullptr;              ///< the close button of a borderless dialog
    QCheckBox *CB_DoNotShowAgain_dntr_ = nullptr;
    QLabel *DoNotShowAgainLabel = nullptr;        ///< the coloured caption of the box, when the message asks
    QList<QLabel *> Pictures;                     ///< every picture of the dialog, the hidden designed ones too
    QTimer *CloseButtTimer = nullptr;
    QString MessageId;                            ///< "MsgAtEnd_" + digest of the message shown

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void CloseButtTimerTimer();
    void EnableCloseCommand(bool enabled);
    void FormClose();
    bool CloseEnabled = true;
    bool Closed = false;
};
