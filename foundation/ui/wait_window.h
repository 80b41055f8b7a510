#pragma once
/** @file wait_window.h The wait window ("Form_Wait"): a small borderless box with a message, an optional
 *  second line and an optional progress bar, shown over the main window during long operations; Esc in it
 *  asks the running operation to stop. */
#include <functional>

#include <QWidget>

class QKeyEvent;
class QLabel;
class QProgressBar;

class TForm_Wait : public QWidget {
    Q_OBJECT
public:
    /** Builds the window; themed progress bars are 10 pixels high with desktop composition, 12 without. */
    explicit TForm_Wait(QWidget *parent = nullptr, bool themes = true, bool composition = false);

    /** Sets the bar's position; 0 advances it by one step, wrapping to the start past the maximum. */
    void SetProgress(int value);
    /** Centres the window on the given main-window bounds (screen pixels). */
    void CenterOnMainWindow(const QRect &mainWindow);

    bool Cancelled = false; ///< Esc was pressed while the window was shown

    QLabel *Panel = nullptr;        ///< fills the window; its text is the message
    QLabel *L_Text = nullptr;       ///< the optional second line (hidden)
    QProgressBar *ProgBar = nullptr; ///< the optional progress bar (hidden)

    /** Receives key presses while the main window shows an on-screen note in this window (none: kept). */
    std::function<bool(QKeyEvent *event)> KeyDownForward;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool Composition = false;
};
