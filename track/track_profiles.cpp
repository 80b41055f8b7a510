/** @file track_profiles.cpp The track profile collection. */
#include "track/track_profiles.h"

#include <algorithm>

#include "track/rail.h"

namespace TrackProfilesImpl {

struct TProfile {
    double Gauge = 0;
    double Scale = 0;
    double ProfileGauge = -1; // −1: none assigned (the widest gauge of its scale)
};

// Keeps one entry per exact pair of gauge and scale, in the order the pairs first appear, however
// many pieces share it.
void AddProfile(std::vector<TProfile> &list, const TRail &piece)
{
    const double g = piece.Metrics.Gauge, s = piece.Metrics.Scale;
    for (const TProfile &p : list)
        if (p.Gauge == g && p.Scale == s)
            return;
    list.push_back(TProfile{g, s, -1});
}

void SetFromList(const std::vector<TProfile> &list, TRail &piece)
{
    for (const TProfile &p : list) {
        if (p.Gauge == piece.Metrics.Gauge && p.Scale == piece.Metrics.Scale) {
            // A negative ProfileGauge means no wider gauge was found in this scale, so the piece
            // gets its own gauge.
            piece.SetProfileGauge(p.ProfileGauge >= 0 ? p.ProfileGauge : piece.Metrics.Gauge);
            return;
        }
    }
}

} // namespace TrackProfilesImpl

// Works in two passes because the widest gauge may belong to the last piece. With gauges 9 and
// 16.5 in one scale, the 9 entry gets 16.5, while the 16.5 entry stays at −1 and resolves to its
// own gauge.
void PrepareTrackProfiles(const std::vector<TRail *> &pieces, const TCompoundPartsFn &partsOf)
{
    using namespace TrackProfilesImpl;
    auto parts = [&partsOf](TRail &piece, std::vector<TRail *> &out) {
        out.clear();
        // An empty partsOf is tested first, since calling an empty std::function throws.
        return partsOf && partsOf(piece, out);
    };
    std::vector<TProfile> list;
    std::vector<TRail *> scratch;
    for (TRail *piece : pieces) {
        if (!piece)
            continue;
        const bool compound = parts(*piece, scratch);
        if (!piece->Metrics.IsPath) {
            if (compound) {
                for (TRail *part : scratch)
                    if (part)
                        AddProfile(list, *part);
            } else {
                AddProfile(list, *piece);
            }
        } else if (compound) {
            // Track parts of a compound path are set here and stay out of the list, so they never
            // widen other track. The second pass skips path pieces, and the return on an empty
            // list comes later.
            for (TRail *part : scratch)
                if (part && !part->Metrics.IsPath)
                    part->SetProfileGauge(part->Metrics.Gauge);
        }
    }
    if (list.empty())
        return;

    // The widest gauge of each scale, scales in order of first appearance.
    std::vector<double> scales, widest;
    for (const TProfile &p : list) {
        if (std::find(scales.begin(), scales.end(), p.Scale) == scales.end()) {
            scales.push_back(p.Scale);
            widest.push_back(0);
        }
    }
    for (std::size_t i = 0; i < scales.size(); ++i)
        for (const TProfile &p : list)
            if (p.Scale == scales[i] && p.Gauge > widest[i])
                widest[i] = p.Gauge;
    // The strict comparison leaves the widest entry of a scale at −1.
    for (TProfile &p : list)
        for (std::size_t i = 0; i < scales.size(); ++i)
            if (p.Scale == scales[i] && p.Gauge < widest[i])
                p.ProfileGauge = widest[i];

    for (TRail *piece : pieces) {
        if (!piece || piece->Metrics.IsPath)
            continue;
        // The parts are fetched again because scratch holds only those of the last piece asked
        // about.
        if (parts(*piece, scratch)) {
            for (TRail *part : scratch)
                if (part)
                    SetFromList(list, *part);
        } else {
            SetFromList(list, *piece);
        }
    }
}
