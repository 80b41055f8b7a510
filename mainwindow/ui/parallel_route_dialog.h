#pragma once
/** @file parallel_route_dialog.h The parallel route dialog "Form_ParallelRoute": the flexible track, the
 *  distance and the side, where marks and colour come from; choosing a side builds the route at once,
 *  OK keeps it, Cancel takes it away. */
#include <functional>
#include <memory>
#include <vector>

#include <QDialog>

#include "editing/parallel_route.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TForm_ParallelRoute : public QDialog {
    Q_OBJECT
public:
    explicit TForm_ParallelRoute(QWidget *parent = nullptr);
    ~TForm_ParallelRoute() override;

    /** Prepares a showing for the plan and the library's parts (neither owned): fills the track list,
     *  releases both sides and forgets any earlier build. */
    void Begin(TRailway &plan, const std::vector<std::unique_ptr<TRail>> &parts);
    /** Returns the number of pieces the dialog has built into the plan. */
    int32_t BuiltPieceCount() const { return Route ? Route->BuiltPieceCount() : 0; }
    /** Takes the built pieces out of the plan again. */
    void RemoveBuiltPieces();

    /** Asks the plan view to repaint. */
    std::function<void()> Repaint;
    /** Returns the main window's bridge/tunnel mode and track colour. */
    std::function<uint8_t()> BridgeTunnelMode;
    std::function<TColor()> TrackColor;

    QLabel *L_FlexTrack_dntr_ = nullptr;
    QComboBox *CB_FlexTrack_dntr_ = nullptr;
    QLabel *L_Distance_dntr_ = nullptr;
    QLineEdit *E_Dist_dntr_ = nullptr;
    QLabel *L_MU_dntr_ = nullptr;
    QLabel *L_Side_dntr_ = nullptr;
    QToolButton *SB_A_dntr_ = nullptr;
    QToolButton *SB_B_dntr_ = nullptr;
    QLabel *L_RouteMode_dntr_ = nullptr;
    QComboBox *CB_RouteMode_dntr_ = nullptr;
    QLabel *L_RouteColor_dntr_ = nullptr;
    QComboBox *CB_RouteColor_dntr_ = nullptr;
    QPushButton *B_OK_dntr_ = nullptr;
    QPushButton *B_Cancel_dntr_ = nullptr;

    /** A side button: builds the route; one side then stays down. */
    void SB_SideClick(QToolButton *button);
    /** A change of the marks or colour list: builds again when distance and side are ready. */
    void CB_RouteModeColorChange();
    /** OK: builds; closes only on success. */
    void B_OK_dntr_Click();
    /** Cancel: takes the route away and closes. */
    void B_Cancel_dntr_Click();
    /** Reads the distance; with messages it names what is wrong and gives the field the focus. */
    bool ReadDistance(bool showMessages, bool requireSide, double &distance);
    /** Builds the route from the controls; reports a failure and leaves nothing in the plan. */
    bool ApplyParallelRoute();

protected:
    void reject() override;

private:
    TRailway *Plan = nullptr;
    const std::vector<std::unique_ptr<TRail>> *Parts = nullptr;
    std::unique_ptr<TParallelRoute> Route;
    void ReleaseSides();
};
