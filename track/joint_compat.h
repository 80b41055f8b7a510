#pragma once
/** @file joint_compat.h Whether two joints may be connected, and the one-time warnings about
 *  combinations of real track products that do not fit together. */
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/types.h"
#include "foundation/junction_point.h"

class TRail;

/** Returns whether two joints may be linked: an ownerless joint fits any owned one (two ownerless
 *  joints do not); otherwise equal gauges when either gauge is not 0, else equal sleeper widths. */
bool JointsCompatible(const TJunctionPoint &a, const TJunctionPoint &b);

/** The metrics rule of JointsCompatible for two owned joints, on their metrics' gauges and sleeper widths. */
bool GaugesCompatible(double gaugeA, float sleeperWidthA, double gaugeB, float sleeperWidthB);

/** One incompatible-pair warning: its key, translated text, product line and web link. */
struct TPairWarning {
    QString Key;  ///< entry of the pair-check and reminder lists
    QString Text; ///< the translated warning
    QString Line; ///< the products concerned
    QString Link; ///< picture or page on the maker's web site
};

/** Returns the warnings that the pair of linked pieces calls for, in test order (same part that
 *  cannot follow itself, Märklin curved turnouts, the two Kato turnout sets). */
std::vector<TPairWarning> IncompatiblePairWarnings(const TRail &a, const TRail &b);

/** Returns whether a pair the piece is in may call for a warning: its producer is one whose products
 *  the warnings concern. A pair of two pieces that may not calls for none. */
bool PairWarningsMayConcern(const TRail &piece);

/** Warns about a linked pair of pieces: each key at most once while the plan's pair-check list lives
 *  (the key is added to it), and not at all when the reminder list ("dnd_msgs.dat") has it. Safe to call
 *  for every link of a relink: a box shows only for a key not seen before. Ticking "do not show again"
 *  adds the key to the reminder list. */
void CheckIncompatiblePair(QStringList &pairCheckList, const TRail &a, const TRail &b);

/** Returns the address of the folder on the maker's web site that the warning links point into
 *  (ends with "pics/"); configurable as "PairWarningSite" in kavroplan.conf. */
QString PairWarningFolder();

struct TDrawContext;

/** Draws the portal mark where a track enters a tunnel: eleven segments of a ring of radius R (mm)
 *  and band width w round the joint, from Direction − 110° to + 110°, alternating between `color`
 *  and `secondColor`, first and last in `color`. Pen and brush colours and pen width are restored. */
void DrawTunnelPortal(const TDrawContext &dc, const TJunctionPoint &joint, TColor color, int32_t bandWidth,
                      TColor secondColor, double radius);
/** Gives the neighbour's joint where a tunnel joint of the piece meets a joint outside the tunnel:
 *  false when the joint is not in a tunnel, has no neighbour, the neighbour does not link back, or the
 *  neighbour's joint lies in the tunnel too. The 2D portal marks of tracks and roads stand there. */
bool TunnelPortalJoint(const TRail &piece, const TJunctionPoint &joint, TJunctionPoint &other);
/** Draws the track portal mark at the neighbour's joint that TunnelPortalJoint gives, if any: red for a
 *  selected piece, else black, alternating with silver; band Gauge / 4, radius 1.5 × Gauge. */
void DrawNeighbourTunnelPortal(const TDrawContext &dc, const TRail &piece, const TJunctionPoint &joint);
/** Draws the road version: a bar across the road (width `roadWidth` mm) `size` / 3 beyond the joint
 *  with two wings; pen width size / 10 × zoom. Pen colour and width are restored. */
void DrawPathTunnelPortal(const TDrawContext &dc, const TJunctionPoint &joint, TColor color, double roadWidth,
                          double size);
