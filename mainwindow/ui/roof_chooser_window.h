#pragma once
/** @file roof_chooser_window.h TForm_Roof: the small borderless window of six picture buttons, one per
 *  roof type, that the figure tool bar opens under its roof button. A click builds the roof of that type
 *  over the one selected plain box and closes the window; Esc or losing the focus closes it too. */
#include <array>
#include <functional>

#include <QWidget>

#include "figures/roof_chooser.h"

class QToolButton;
class TRailway;

/** The roof chooser ("Form_Roof"): the panel `Panel_Top` with the flat buttons `SB_R1` to `SB_R6`,
 *  59 × 45 pixels side by side; the window is the panel's size. */
class TForm_Roof : public QWidget {
    Q_OBJECT
public:
    /** @param plan the plan document the roof goes into (not owned; outlives the window) */
    explicit TForm_Roof(TRailway &plan, QWidget *parent = nullptr);
    ~TForm_Roof() override;

    /** Asks the main window to repaint the drawing area. */
    std::function<void()> PlanViewChanged;
    /** Writes a status bar panel (−1: the message panel), as the main window's SetStatusText. */
    std::function<void(const QString &text, int index)> SetStatusText;
    /** Reads a status bar panel, as the main window's StatusText. */
    std::function<QString(int index)> StatusText;
    /** Returns the scale ratio of the current track library; none or 0 when there is none. */
    std::function<double()> LibraryScale;

    /** Shows the window with its top-left corner at the global point, unless it is already visible. */
    void ShowAt(const QPoint &topLeft);
    /** Builds the roof of the type over the selected plain box, repaints and closes the window; with no
     *  such box it does nothing (the window stays). */
    void ChooseRoof(TRoofType type);
    /** Returns the overhang and roof height of this showing (recomputed at each showing). */
    const TRoofDefaults &Defaults() const { return RoofDefaults; }
    /** Returns a type's button. */
    QToolButton *Button(TRoofType type) const { return Buttons.at(size_t(type)); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    TRailway &Plan;
    std::array<QToolButton *, RoofTypeCount> Buttons{};
    TRoofDefaults RoofDefaults;
    bool WasActive = false; ///< the window has had the focus since it was shown
};
