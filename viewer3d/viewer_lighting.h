#pragma once
/** @file viewer_lighting.h Where the 3D viewer's light stands for a plan and a light preset, and how
 *  the lighting slider dims or brightens it. */
#include <QVector3D>

/** Returns the light's position in scene units for a plan extentW × extentD (mm) and a preset 0..8
 *  (0 top left, 1 top centre, 2 top right, 3 left, 4 centre, 5 right, 6 bottom left, 7 bottom centre,
 *  8 bottom right; top is the far side, −Z). The light stands max(W, D)/1.5 above the plan, at least
 *  50 units; a set X or Z keeps its sign with a magnitude of at least 25. Another preset puts it
 *  above the centre. */
QVector3D LightSourcePosition(double extentW, double extentD, int preset);

/** Returns the light's constant attenuation for a slider position −1000..1000: 1 − p/1500 above 0
 *  (brighter, down to 1/3), 1 + |p|/111 at 0 and below (darker, up to about 10). */
float LightAttenuationAt(int position);
