/** @file simulation_power.cpp The simulation's power flag. */
#include "simulation/simulation_power.h"

bool SimulationPowerOn = false;

void ResetSimulationPower()
{
    SimulationPowerOn = false;
}
