/** @file run_turnouts.cpp Throwing turnouts during the run, their route arrows in 3D, and stopping and
 *  crashing trains. */
#include "simulation/train_run.h"

#include "foundation/geometry.h"
#include "layout/railway.h"
#include "platform/scene3d/scene_object.h"
#include "platform/scene3d/scene_tree.h"
#include "platform/sound.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"
#include "track/rail_3d.h"
#include "viewer3d/scene_build.h"

namespace RunTurnoutsImpl {

const QString TurnoutSound = QStringLiteral("turnout-1.wav");

/** Plain track and turntables have no route a click steps. */
bool HasClickRoutes(const TRail &piece) { return !IsPlainRouteTrack(piece) && !WalkTurntable(piece); }

/** Shows every route arrow below the object (at any depth) that belongs to the route or to every route;
 *  hides the others. */
void ShowRouteArrows(TSceneObject &object, int32_t route)
{
    for (const auto &child : object.Children()) {
        if (child->Hint == HintRoute3D())
            child->Visible = child->Tag == route || child->Tag < 0;
        else if (child->ChildCount() > 0)
            ShowRouteArrows(*child, route);
    }
}

} // namespace RunTurnoutsImpl

// A throw the run makes (a click) is reported to its plan and heard through the run itself, with the
// power on or off alike.
void TTrainRun::ThrowTurnout(TRail &piece, int32_t route, bool withSound)
{
    ::ThrowTurnout(piece, route, withSound, TRouteWalkReport{&Plan, this});
}

// A piece whose routes do not wrap by themselves is set back to its first route here.
void TTrainRun::ToggleTurnoutAt(TRail &piece)
{
    const int32_t route = piece.ActiveRoute;
    if (!RunTurnoutsImpl::HasClickRoutes(piece) || route < 0)
        return;
    ThrowTurnout(piece, route + 1, true);
    if (piece.ActiveRoute == route && route > 0) {
        Plan.MarkRailChanged(&piece);
        piece.SetRoute(0);
    }
}

// Only one locomotive button is down, so the first of the train's that is down is the driven one. The
// first button of a train that crashes records the crash and mutes its engine; the others only show it.
void TTrainRun::HaltTrain(TTrain &train, int32_t state)
{
    train.TargetSpeed = 0;
    const auto recordCrash = [&] {
        if (state != 3 || train.Crashed || train.CrashDirection != 0)
            return false;
        train.Crashed = true;
        train.CrashDirection = train.Direction;
        return true;
    };
    if (train.LocoCount() == 0) {
        if (recordCrash() && Sound.Active())
            PlayCrashSound();
        return;
    }
    const int32_t driven = Hooks.DrivenLocoIndex();
    if (driven >= 0 && driven < Stock.LocoCount() && Stock.GetLoco(driven)->Train == &train)
        Hooks.ClickStop();
    for (int32_t i = 0; i < Stock.LocoCount(); ++i) {
        if (Stock.GetLoco(i)->Train != &train)
            continue;
        if (state <= -1) {
            Hooks.SetLocoButtonImage(i, 1, false);
            continue;
        }
        Hooks.SetLocoButtonImage(i, state, state == 3);
        if (recordCrash() && Sound.Active()) {
            Sound.SetSourceVolume(i, 0);
            PlayCrashSound();
        }
    }
}

void TTrainRun::PlayCrashSound()
{
    Sound.AddSource(QStringLiteral("crash-%1.wav").arg(CrashSoundIndex + 1), nullptr, 1, false);
    CycleIndex(CrashSoundIndex, 1);
}

void TTrainRun::UpdateTurnoutArrows3D(const TRail &piece, TSceneObject &root)
{
    if (!RunTurnoutsImpl::HasClickRoutes(piece) || piece.ActiveRoute < 0)
        return;
    for (const auto &model : root.Children())
        if (PieceOfTag(model->TagObject) == &piece)
            RunTurnoutsImpl::ShowRouteArrows(*model, piece.ActiveRoute);
}

void TTrainRun::HideTurnoutArrows3D(TSceneObject &root)
{
    for (const auto &model : root.Children())
        if (PieceOfTag(model->TagObject))
            SetVisibleByHint(*model, HintRoute3D(), false);
}

void TTrainRun::TurnoutThrown(TRail &piece, bool withSound)
{
    if (withSound && Sound.Active())
        Sound.AddSource(RunTurnoutsImpl::TurnoutSound, nullptr, 1, false);
    if (View3D && PowerIsOn)
        Hooks.RouteChanged(piece);
}
