/** @file train_run.cpp The run's power steps and the driven train. */
#include "simulation/train_run.h"

#include "foundation/settings_rec.h"
#include "layout/railway.h"
#include "platform/sound.h"
#include "simulation/contact_grid.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"

namespace TrainRunImpl {

/** The engine sound every locomotive plays, louder with speed. */
const QString EngineSound = QStringLiteral("el-motor-loud.wav");

} // namespace TrainRunImpl

TTrainRun::TTrainRun(TRailway &plan, TRollingStock &stock, const TSettingsRec &settings, TSoundManager &sound,
                     TRunHooks &hooks)
    : Plan(plan), Stock(stock), Settings(settings), Sound(sound), Hooks(hooks)
{
}

// A run that goes while the power is on leaves no listener behind that names it.
TTrainRun::~TTrainRun()
{
    if (PowerIsOn && Stock.Walk.Listener == this)
        Stock.Walk = OuterWalk;
}

// The sound is made active before its sources are added, so that every back end takes them; source i
// is the engine of locomotive i.
bool TTrainRun::PowerOn(bool activateSound)
{
    Stock.LastPlacedVehicle = nullptr;
    for (int32_t i = 0; i < Stock.TrainCount(); ++i) {
        TTrain &train = *Stock.GetTrain(i);
        if (train.LocoCount() == 0) {
            train.Crashed = false;
            train.CrashDirection = 0;
            train.CrashedInto = 0;
        }
    }
    const bool activated = !activateSound || Sound.Activate();
    Sound.ClearSources();
    for (int32_t i = 0; i < Stock.LocoCount(); ++i) {
        const TRailcar &loco = *Stock.GetLoco(i);
        const TSceneObject *origin =
            View3D && !loco.Body->Accessories3D.empty() ? loco.Body->Accessories3D.front() : nullptr;
        Sound.AddSource(TrainRunImpl::EngineSound, origin, 0, true);
    }
    Sound.SetListener(View3D ? SoundListener : nullptr);
    Sound.SetMasterVolume(RunVolume());
    if (!PowerIsOn) {
        OuterWalk = Stock.Walk;
        Stock.Walk = TRouteWalkReport{&Plan, this};
        PowerIsOn = true;
    }
    return activated;
}

float TTrainRun::RunVolume() const
{
    return float(Settings.SoundVolume / (View3D ? 100.0L : 200.0L));
}

void TTrainRun::MuteSound(bool muted)
{
    if (Sound.Active())
        Sound.SetMasterVolume(muted ? 0 : RunVolume());
}

void TTrainRun::PowerOff()
{
    Sound.Deactivate();
    for (int32_t i = 0; i < Stock.TrainCount(); ++i) {
        TTrain &train = *Stock.GetTrain(i);
        train.TargetSpeed = 0;
        train.Speed = 0;
    }
    Stock.StoreRunEnd();
    if (PowerIsOn) {
        if (Stock.Walk.Listener == this)
            Stock.Walk = OuterWalk;
        OuterWalk = TRouteWalkReport{};
        PowerIsOn = false;
    }
}

TTrain *TTrainRun::GetDrivenTrain() const
{
    const int32_t loco = Hooks.DrivenLocoIndex();
    if (loco < 0 || loco >= Stock.LocoCount())
        return nullptr;
    return Stock.GetLoco(loco)->Train;
}

void TTrainRun::MuteEngines(const TTrain &train)
{
    for (int32_t i = 0; i < Stock.LocoCount(); ++i)
        if (Stock.GetLoco(i)->Train == &train)
            Sound.SetSourceVolume(i, 0);
}
