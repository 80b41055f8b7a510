/** @file run_physics.cpp The train step: the speed of a train in this frame from its throttle, grades and
 *  curves, the driven train's speed display, and its move. */
#include "simulation/train_run.h"

#include <cmath>
#include <numbers>

#include "foundation/settings_rec.h"
#include "platform/sound.h"
#include "simulation/railcar.h"
#include "simulation/rolling_stock.h"

// The amounts are worked out in extended precision and stored in the train's single-precision speed
// after every term, as the speeds have always been computed; the constants keep their stored precision
// (the fractions 0.075, 0.05 and 0.7 in extended, the others exact in single).
namespace RunPhysicsImpl {

/** Gravity in model mm per second squared. */
constexpr long double Gravity = 9800;
/** Degrees to radians, to the last digit of extended precision. */
constexpr long double DegToRad = std::numbers::pi_v<long double> / 180;

long double SinDeg(long double degrees) { return std::sin(degrees * DegToRad); }

/** Returns −1, 0 or +1. */
int32_t SignOf(float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

bool IsLoco(const TRailcar &car) { return car.Params.MaxSpeed > 0; }

/** Gravity on a train with `locos` locomotives: every vehicle's pull along its slope, then the
 *  locomotives' holding term, which keeps a standing train standing until the pull exceeds it. */
void LocoTrainGravity(TTrain &train, int32_t locos, float frameRate)
{
    const long double perFrame = Gravity / frameRate;
    for (const std::unique_ptr<TRailcar> &car : train.Cars) {
        const long double wheelsets = car->Params.WheelsetCount;
        const long double k = IsLoco(*car) ? (wheelsets * 0.125f + 0.075L) / locos : wheelsets * 0.05L;
        train.Speed = float(train.Speed + SinDeg(car->GetSlopeAngle()) * perFrame * k * train.Direction *
                                              car->Orientation);
    }
    long double hold = 0;  // T
    long double slopes = 0; // S
    for (const std::unique_ptr<TRailcar> &car : train.Cars) {
        if (!IsLoco(*car))
            continue;
        slopes += car->GetSlopeAngle();
        hold += (long double)car->Params.MaxSpeed / 2 * (car->Params.WheelsetCount * 0.25f + 0.25f) *
                train.Direction * car->Orientation;
    }
    const bool held = std::fabs((long double)train.Speed) < std::fabs(hold);
    if (train.TargetSpeed == 0) {
        if (held)
            train.Speed = 0;
        else
            train.Speed = float(train.Speed + SinDeg(slopes) * hold);
    } else if (held && SignOf(train.TargetSpeed) != SignOf(train.Speed)) {
        train.Speed = 0;
    } else {
        train.Speed = float(train.Speed + SinDeg(slopes) * hold / locos);
    }
}

/** Cars without a locomotive and without brakes roll down grades, slowed by damping and rolling
 *  resistance, and stop below a crawl; rolling back turns the train's direction, so the speed stays
 *  positive. The next frame starts from the rolling speed. */
void FreeRolling(TTrain &train, float frameRate)
{
    const int32_t cars = train.CarCount();
    const long double perFrame = Gravity / frameRate;
    long double pull = 0;
    for (const std::unique_ptr<TRailcar> &car : train.Cars)
        pull += SinDeg(car->GetSlopeAngle()) * perFrame * 1.0f * train.Direction * car->Orientation;
    train.Speed = float(train.Speed + pull / cars);
    train.Speed = float(train.Speed / (0.7L / frameRate + 1));
    if (train.Speed != 0) {
        const long double resistance = (50.0f / (long double)frameRate * 120.0f) / train.GetCar(0)->Params.Scale;
        train.Speed = float(train.Speed > 0 ? train.Speed - resistance : train.Speed + resistance);
    }
    if (train.Speed != 0 && std::fabs(train.Speed) < cars / 5.0f + 1.0f)
        train.Speed = 0;
    if (train.Speed < 0) {
        train.Speed = -train.Speed;
        train.SetDirection(-train.Direction);
    }
    train.TargetSpeed = train.Speed;
}

/** Cars in curves slow a locomotive train: each car (no top speed at all) by the turn of its bogies
 *  against its body, more for few wheelsets; the speed never falls below 0. */
void CurveFriction(TTrain &train, int32_t locos)
{
    for (const std::unique_ptr<TRailcar> &car : train.Cars) {
        if (car->Params.MaxSpeed != 0)
            continue;
        const int32_t wheelsets = car->Params.WheelsetCount;
        const int32_t c = wheelsets < 4 ? 15 : 55;
        train.Speed = float(train.Speed - (std::fabs((long double)car->FrontBogieAngle) + std::fabs((long double)car->RearBogieAngle)) /
                                              (locos * c) * wheelsets);
    }
    if (train.Speed < 0)
        train.Speed = 0;
}

} // namespace RunPhysicsImpl

bool TTrainRun::TrainStep(int32_t n, TTrainId driven, TFrameValues &values)
{
    using namespace RunPhysicsImpl;
    TTrain &train = *Stock.GetTrain(n);
    TRailcar &lead = *train.GetCar(train.LeadCar);
    values.LeadRail = lead.Rail;
    values.LeadRoute = lead.Route;
    values.LeadDistance = lead.Distance;
    values.LeadReversed = lead.Reversed;
    values.LeadingCentre = train.GetCar(train.Direction == 1 ? 0 : train.CarCount() - 1)->GetCentre();
    // A crashed train cannot be driven on in the direction of its crash.
    if (train.Crashed && train.CrashDirection == train.Direction)
        HaltTrain(train, -1);
    values.CrashedThisFrame = false;
    values.PreviousSpeed = train.Speed;
    train.Speed = train.TargetSpeed;

    const int32_t locos = train.LocoCount();
    if (Settings.Gravity && !train.Crashed) {
        if (locos > 0)
            LocoTrainGravity(train, locos, FrameRate);
        else if (Settings.NoCarBrakes)
            FreeRolling(train, FrameRate);
        else
            train.Speed = 0;
    }
    if (Settings.FrictionInCurve && train.Speed > 0 && locos >= 1 && !train.Crashed)
        CurveFriction(train, locos);

    if (train.Id == driven && train.Speed != values.PreviousSpeed) {
        Hooks.ShowSpeed(train.Speed, train.AverageMaxSpeed(true), train.GetCar(0)->Params.Scale);
        if (train.TargetSpeed == 0 && Sound.Active())
            MuteEngines(train);
    }

    values.Distance = double((long double)train.Speed / FrameRate * train.Direction * lead.Orientation);
    if (train.Move(values.Distance)) {
        if (View3D)
            Hooks.TrainMoved(train);
        return true;
    }
    // It could not go on: back to where it stood, and stopped, or crashed when a track end derails or it
    // cannot even stand there again.
    lead.PlaceOnRail(values.LeadRail, values.LeadRoute, values.LeadDistance, values.LeadReversed);
    const bool placed = train.Compute();
    HaltTrain(train, Settings.DerailAtTrackEnd || !placed ? 3 : -1);
    return false;
}
