#pragma once
/** @file scroll_buttons.h The four scroll buttons at the edges of the plan view ("SB_MoveLeft" …) on their
 *  panels, their repeat timer "MoveTimer", and the scroll step the arrow keys share with them. */
#include <memory>

#include <QObject>

#include "editing/scroll_repeat.h"

class QTimer;
class QToolButton;
class QWidget;
class TForm_Main;

class TScrollButtons : public QObject {
    Q_OBJECT
public:
    /** Makes the buttons over the plan view and places them. */
    explicit TScrollButtons(TForm_Main &window);
    ~TScrollButtons() override;

    /** Places the buttons and shows or hides them as the scroll-buttons setting says. */
    void ArrangeMoveButtons();
    /** Scrolls the view one step (−1, 0 or 1 per axis); Shift and Ctrl in `shift` change the step. */
    void ScrollView(int32_t dirX, int32_t dirY, uint8_t shift);
    /** Returns the scroll state (directions held). */
    const TScrollRepeat &Repeat() const { return *RepeatRef; }
    /** Returns the repeat timer. */
    QTimer *MoveTimer() const { return Timer; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TForm_Main &Window;
    QTimer *Timer = nullptr;
    std::unique_ptr<TRepeatTimer> TimerAdapter;
    std::unique_ptr<TScrollRepeat> RepeatRef;
    QWidget *Panels[4] = {};
};

/** Creates the scroll buttons of the main window. */
void ConnectScrollButtons(TForm_Main &window);
/** Scrolls the main window's plan view one step through its scroll buttons' wiring (the arrow keys). */
void ScrollMainView(TForm_Main &window, int32_t dirX, int32_t dirY, uint8_t shift);
