#pragma once
/** @file alignment_dialog.h The alignment dialog "Form_Alignment": three groups of alignment buttons
 *  (plan X, plan Y, height), each allowing one choice or none, the reference (last clicked figure or
 *  baseboard) and a reset; every click aligns live through a TFigureAlignment. */
#include <array>
#include <functional>
#include <memory>

#include <QDialog>

#include "editing/alignment.h"

class QGroupBox;
class QPushButton;
class QRadioButton;
class QToolButton;

class TForm_Alignment : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Alignment(QWidget *parent = nullptr);
    ~TForm_Alignment() override;

    /** Begins an alignment of the plan's selected figures (the showing of the dialog).
     *  @param referenceFigure the editor's last clicked figure, which the alignment may set */
    void Begin(TRailway &plan, const TFigure *&referenceFigure);
    /** Ends the alignment: anything but OK puts the figures back at their starting positions. */
    void Finish(bool keep);

    /** Asks the plan view to repaint. */
    std::function<void()> Repaint;

    QToolButton *SB_Left = nullptr;
    QToolButton *SB_VCenter = nullptr;
    QToolButton *SB_Right = nullptr;
    QToolButton *SB_Top = nullptr;
    QToolButton *SB_HCenter = nullptr;
    QToolButton *SB_Bottom = nullptr;
    QToolButton *SB_3D_Top_dntr_ = nullptr;
    QToolButton *SB_3D_Center_dntr_ = nullptr;
    QToolButton *SB_3D_Bottom_dntr_ = nullptr;
    QPushButton *SB_ResetAlign = nullptr;
    QGroupBox *GB_AlignTo = nullptr;
    QRadioButton *RB_LastSelObject = nullptr;
    QRadioButton *RB_Baseboard = nullptr;
    QPushButton *B_OK = nullptr;
    QPushButton *B_Cancel = nullptr;

    /** Returns the choice the buttons show. */
    TAlignChoice Choice() const;
    /** A click of an alignment button: the others of its group are released, then the figures align. */
    void SB_AlignClick(QToolButton *button);
    /** The reset button: all buttons up, the figures at their starting positions. */
    void SB_ResetAlignClick();
    /** A click of a reference button: the height tops and middles are offered only for a figure. */
    void RB_AlignToClick();

private:
    std::unique_ptr<TFigureAlignment> Alignment;
    std::array<QToolButton *, 9> AlignButtons{}; ///< the nine above, row by row
    void ReleaseAlignButtons();
};
