#pragma once
/** @file rail_3d.h What the 3D builders of the plain pieces share: the scene hint texts, the sleeper
 *  counter of a scene build, colour vectors, the roadbed profiles and their material, the sleeper
 *  colour and boxes, and the helix step of a curve's solids. */
#include <cstdint>
#include <vector>

#include <QString>
#include <QVector4D>

#include "platform/types.h"
#include "track/rail.h"

class TSceneObject;
struct TBuild3DContext;
class TSceneRevolutionSolid;
class TSceneCube;
class TCurvedRail;
struct TSceneObjectMaterial;

// ---- scene hint texts (the viewer and the simulation find objects by them) ----
inline QString HintRoute3D() { return QStringLiteral("R3D"); }       ///< hidden route marks
inline QString HintTunnel3D() { return QStringLiteral("Tnl3D"); }    ///< tunnel tubes and portals
inline QString HintSeparator3D() { return QStringLiteral("Sep3D"); } ///< joint separators
inline QString HintSleeper3D() { return QStringLiteral("Tie3D"); }   ///< sleepers

/** Sleeper boxes made during one scene build; the scene build resets it, the builders add to it.
 *  A debug counter: nothing reads it. */
extern int32_t SleeperCount3D;

/** Most sleepers one piece builds; a sleeper count taken from a damaged record is held to it. */
constexpr int32_t MaxSleepers3D = 20000;

/** Colours of the piece builders (red, green, blue, alpha). */
namespace TRail3DColours {
inline const QVector4D Copper{0.72f, 0.45f, 0.2f, 1};
inline const QVector4D Silver{0.9f, 0.91f, 0.98f, 1};
inline const QVector4D White{1, 1, 1, 1};
inline const QVector4D Red{1, 0, 0, 1};
inline const QVector4D Black{0, 0, 0, 1};
inline const QVector4D Grey20{0.2f, 0.2f, 0.2f, 1};
inline const QVector4D Grey30{0.3f, 0.3f, 0.3f, 1};
inline const QVector4D Grey50{0.5f, 0.5f, 0.5f, 1};
inline const QVector4D Grey70{0.7f, 0.7f, 0.7f, 1};
inline const QVector4D BridgeSleeper{0.45f, 0.45f, 0.45f, 1};
inline const QVector4D WoodSleeper{0.52f, 0.37f, 0.26f, 1};
} // namespace TRail3DColours

/** Returns the colour a text names, as ParseColorName does; a number text that does not convert
 *  (a damaged record) gives clNone instead of an error, so one bad record cannot stop a scene build. */
TColor ParseColorName3D(const QString &text);

/** Returns whether both end joints (0 and 1) of the piece have the structure (1 tunnel, 2 bridge). */
bool BothJointsAre(const TRail &piece, uint8_t structure);

/** Returns the roadbed profiles of a piece in build order: the records of its last "<RB3D>" group
 *  (fixed or enabled) except those of kind "<RB2D>", then — for a bridge at both ends, or when the
 *  piece has no such group — nullptr, which stands for the built-in ballast or bridge-deck profile. */
std::vector<const TRailAccessory *> RoadbedProfiles(const TRail &piece);

/** Gives a roadbed solid its colours: bridges grey 70 or the record's colour; tunnels grey 30;
 *  otherwise the record's colour and texture material ("$name" from GLMatLib, "%name" scaled from
 *  GLWorkMat), or without a record the scaled "Gravel_Light_Grey" of GLWorkMat. */
void ApplyRoadbedMaterial(const TBuild3DContext &context, TSceneObjectMaterial &material, const TRail &piece,
                          const TRailAccessory *record);

/** Returns the sleeper colour of the piece: the fill colour of the first record of its last
 *  "<CSLP>" group (resolved from its text and kept in the record when still −1), else −1. */
TColor SleeperColour3D(TRail &piece);

/** Gives a sleeper box its diffuse colour: `colour` unless −1, else grey for a bridge at both ends
 *  and wood brown otherwise. */
QVector4D SleeperDiffuse(const TRail &piece, TColor colour);

/** Returns whether the metrics' sleepers have a height and a depth, so that there are boxes to build. */
bool HasSleeperBoxes3D(const TRailMetrics &metrics);
/** Returns how many sleepers a piece builds of the `wanted` count, held to 0..MaxSleepers3D (a count
 *  from a damaged record or an absurd size), and adds them to SleeperCount3D. */
int32_t ClaimSleepers3D(int32_t wanted);
/** Adds one sleeper box of the metrics' sleeper size under the holder: open at the bottom, in the
 *  colour, shown as the 3D settings say. The caller places it. */
TSceneCube *AddSleeper3D(TSceneObject *holder, const TRailMetrics &metrics, const QVector4D &diffuse);

/** Gives one child solid of a curved piece the piece's height change (a helix from joint 0's height
 *  to joint 1's over the sweep). */
void ApplyHelix(const TCurvedRail &piece, TSceneRevolutionSolid &solid);

/** Resets SleeperCount3D (tests and the start of a scene build). */
void ResetRail3D();
