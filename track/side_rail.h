#pragma once
/** @file side_rail.h TSideRail: a piece that turns one way or the other (curves, and switchwork built
 *  on them). */
#include <cstdint>

#include "track/rail.h"

/** A piece with a hand: which way it turns. Adds no operations of its own. */
class TSideRail : public TRail {
public:
    /** Hand of the piece: 0 turns clockwise in the plan view (right of a traveller leaving joint 0),
     *  1 counter-clockwise; switchwork classes give the byte their own meaning. */
    uint8_t Hand = 0;

    /** Compares the hand besides what every piece compares. */
    bool SameAs(const TRail &other) const override
    {
        return TRail::SameAs(other) && Hand == static_cast<const TSideRail &>(other).Hand;
    }
};
