#pragma once
/** @file direction_chooser_window.h The direction chooser "Form_ChoiceDir": a borderless pop-up of icon
 *  buttons beside a part button, one panel visible at a time. It shows the chooser's state; a button
 *  hands its name on, losing the focus or Esc closes it without a choice. */
#include <functional>

#include <QHash>
#include <QWidget>

#include "editing/direction_chooser.h"

class QToolButton;

class TForm_ChoiceDir : public QWidget {
    Q_OBJECT
public:
    explicit TForm_ChoiceDir(QWidget *parent = nullptr);

    /** A button was clicked: its name. */
    std::function<void(const QString &buttonName)> ButtonClicked;
    /** The chooser closed without a button (focus lost, Esc). */
    std::function<void()> Dismissed;

    /** Shows the panel alone, sized to it, with its top-left corner at a screen point. */
    void ShowPanel(TChooserPanel panel, const QPoint &topLeft);
    /** Gives the buttons the size of the part buttons (clamped to 25..75 pixels) and their glyphs. */
    void ApplyVectorIcons(int size);
    /** Returns the button of a component name, or none. */
    QToolButton *Button(const QString &name) const { return Buttons.value(name); }
    /** Returns the panel of a component name, or none. */
    QWidget *Panel(TChooserPanel panel) const { return Panels.value(int(panel)); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    /** The pop-up receives every wheel turn while it shows; one outside it closes it, as a click outside
     *  does, and goes to the control under the pointer (the part palette then scrolls). */
    void wheelEvent(QWheelEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QHash<QString, QToolButton *> Buttons;
    QHash<int, QWidget *> Panels;
    bool Chosen = false; ///< the latest hide follows a button
};
