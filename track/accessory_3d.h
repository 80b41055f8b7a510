#pragma once
/** @file accessory_3d.h The 3D objects of a piece's accessory groups: one dummy cube per group
 *  placed from the piece's start joint, holding one object per record (prism, disc or ring, cone or
 *  cylinder, sphere, solid of revolution). */
#include "platform/types.h"

class TRail;
class TSceneObject;
struct TBuild3DContext;

/** Builds every enabled accessory group of the piece under the parent. Colours and textures follow
 *  accessory_materials.h; a "<GLOB>"/"<SHINE>" record sets the shine of the objects built after it in
 *  the same call. On a vehicle-part piece each group cube is also appended to Accessories3D.
 *  @param baseHeight height of the group cubes, scene units (the piece body's height)
 *  @param groupOfCube when given, receives for each cube appended to Accessories3D the index of the
 *         group it was built from (groups that build no cube are skipped, so the two can differ)
 *  @param gradePart the piece a group following the grade is measured along: a compound piece passes
 *         its first part; none: the piece itself */
void BuildAccessories3D(const TBuild3DContext &context, TRail &piece, TSceneObject *parent, float baseHeight,
                        TIntArray *groupOfCube = nullptr, const TRail *gradePart = nullptr);

/** Closes an outline (point 0 followed by steps) with one more step when the steps do not sum to
 *  zero, and reverses the order of the steps when the outline runs the other way round.
 *  @return whether the steps were reversed */
bool OrientAccessoryContour(TCoords &points);

/** Forgets the piece's 3D group cubes (the scene owns and frees them). */
void ClearAccessories3D(TRail &piece);

/** Removes every accessory group of the piece with its records. */
void ClearAccessories(TRail &piece);
