#pragma once
/** @file scale_dialog.h The scale-equalising dialog: two joined track sections have different scales and
 *  the user picks the scale they are to share, or cancels. */
#include <QDialog>
#include <QIcon>
#include <QStringList>

#include "simulation/connected_scales.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

/** The modal question of the scale check ("Form_EqualizeScales"). It only presents the choices; finding
 *  the sections and applying the answer belong to the caller. */
class TForm_EqualizeScales : public QDialog, public IScaleQuestion {
    Q_OBJECT
public:
    /** @param pixelsPerInch the resolution the dialog is laid out for; 0 takes the screen's */
    explicit TForm_EqualizeScales(QWidget *parent = nullptr, int pixelsPerInch = 0);

    /** Fills the choice list, selects the first entry and shows the dialog modally.
     *  @return the index of the chosen entry; −1 when the dialog was closed with anything but OK */
    int32_t AskScale(const QStringList &choices) override;

    /** Loads the icon into the picture and sizes it for the resolution: left and top 16, width and height
     *  round(pixels per inch × 32 / 96) + 2. */
    void SetIcon(const QIcon &icon);

    QLabel *Image = nullptr;
    QPlainTextEdit *M_Text_dntr_ = nullptr;
    QLabel *L_NewScale = nullptr;
    QComboBox *CB_NewScale_dntr_ = nullptr;
    QPushButton *B_OK_dntr_ = nullptr;
    QPushButton *B_Cancel_dntr_ = nullptr;

protected:
    /** Lays the controls out around the icon's size. */
    void showEvent(QShowEvent *event) override;

private:
    int PixelsPerInch;
    int Scaled(int designPixels) const;
    void LayOut();
};
