#pragma once
/** @file figure_properties_window.h TForm_Properties: the modal dialog of the figures' common properties
 *  (vertical position, height, colour, 3D transparency, terrain flags). It shows a copy of the values
 *  (figure_properties.h) and hands the edited copy back on OK; the caller applies it. */
#include <functional>
#include <optional>

#include <QDialog>

#include "editing/figure_properties.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QPushButton;

/** The figure properties dialog ("Form_Properties"). */
class TForm_Properties : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Properties(QWidget *parent = nullptr);

    /** The dialog edits a figure just made (every value is written) rather than the selection. */
    bool NewFigureMode = false;
    /** Asks for a colour starting from the current one; none when the user cancels. Replaced by tests;
     *  the default opens the colour dialog (full-open, sharing the main window's custom colours). */
    std::function<std::optional<TColor>(TColor current)> ChooseColor;
    /** Follows the "always show" box (the main window's ShowProperties1). */
    std::function<void(bool)> AlwaysShowChanged;

    /** Loads the values into the controls (the showing's step). */
    void ShowValues(const TFigurePropertyValues &values);
    /** Returns the values as edited; valid after the dialog closed with OK. */
    const TFigurePropertyValues &Values() const { return Edited; }
    /** Sets the "always show" box without telling AlwaysShowChanged. */
    void SetAlwaysShow(bool checked);

    // ---- the dialog's operations ----
    void ColorShapeMouseDown();
    void SB_TransparentClick();
    void CB_GroundedClick();
    void UpdateColorShape();
    void ShowTransparencyText();
    void UpdateGroundBoxes();
    /** Reads the boxes; a missing or invalid number keeps the dialog open with its message. */
    void B_OKClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TFigurePropertyValues Edited;
    bool ChangingTransparency = false;
    QTabWidget *PageControl1 = nullptr;
    QLineEdit *E_BaseHeight_dntr_ = nullptr;
    QLineEdit *E_Height_dntr_ = nullptr;
    QLabel *L_Unit1_dntr_ = nullptr;
    QLabel *L_Unit2_dntr_ = nullptr;
    QFrame *P_Color_dntr_ = nullptr;
    QLabel *P_ColorCaption = nullptr;
    QFrame *ColorShape = nullptr;
    QToolButton *SB_Transparent = nullptr;
    QLineEdit *E_3DTransparency_dntr_ = nullptr;
    QSpinBox *UD_3DTransparency = nullptr;
    QLabel *L_Color = nullptr;
    QCheckBox *CB_Grounded = nullptr;
    QCheckBox *CB_GndInside = nullptr;
    QCheckBox *CB_GndCalcTerrain = nullptr;
    QCheckBox *CB_AlwaysShow = nullptr;
    QPushButton *B_OK = nullptr;
    QPushButton *B_Cancel = nullptr;

    void E_3DTransparency_dntr_Change();
    void UD_3DTransparencyClick(int value);
    void SetTransparency(int32_t value);
};
