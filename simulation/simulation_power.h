#pragma once
/** @file simulation_power.h Whether the simulation's power is on: the run loop switches it with the
 *  power button; placing vehicles reads it to decide whether a vehicle that cannot stand is worth a
 *  message. */

/** True while the power button of the train control frame is down. */
extern bool SimulationPowerOn;

/** Switches the power flag off again (tests). */
void ResetSimulationPower();
