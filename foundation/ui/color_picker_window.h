#pragma once
/** @file color_picker_window.h The colour picker pop-up ("Form_ColorDlg"): a grid of colour buttons, the
 *  Standard button (no colour) and a button that opens the full colour dialog. It tells the caller that
 *  waits for the colour (its tag) through ColorPicked. */
#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include "foundation/color_grid.h"

class QToolButton;

/** Who waits for the picked colour. */
namespace TColorPickerTag {
constexpr int Nobody = 0;
constexpr int TrackColor = 1;    ///< the main window's track colour
constexpr int SettingsPanel = 2; ///< the settings window's colour panel
} // namespace TColorPickerTag

class TForm_ColorDlg : public QWidget {
    Q_OBJECT
public:
    /** Builds the pop-up for a screen density (−1: the primary screen's). */
    explicit TForm_ColorDlg(QWidget *parent = nullptr, int ppi = -1);

    /** Presses the button of the colour (the Standard button for clNone) and releases the others; a
     *  colour that is not in the grid leaves every button up. */
    void MarkColor(TColor color);
    /** Returns the colour buttons, row by row. */
    const std::vector<QToolButton *> &ColorButtons() const { return Buttons; }

    int Tag = TColorPickerTag::Nobody; ///< who waits for the colour; 0 whenever the pop-up is closed
    bool Chosen = false;               ///< a colour was picked while the pop-up was open

    /** Runs the full colour dialog starting from a colour; returns the confirmed colour or nothing
     *  (tests replace it). */
    std::function<std::optional<TColor>(QWidget *parent, TColor start)> RunColorDialog;

signals:
    /** A colour was picked for the waiting caller (SelectedColor holds it; clNone for Standard). */
    void ColorPicked(int tag, TColor color);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void ColorButtonClick(QToolButton *button);
    void StandardColorClick();
    void MoreColorsClick();
    /** Returns the Standard button and the colour buttons: the group of which at most one is pressed. */
    std::vector<QToolButton *> GroupButtons() const;
    /** Releases every button of the group but `pressed` (none: all of them). */
    void ReleaseAllBut(QToolButton *pressed);

    std::vector<QToolButton *> Buttons;
    QToolButton *StandardButton = nullptr;
    QToolButton *MoreButton = nullptr;
};
