/** Tests of the track profile collection run before a 3D build. */
#include "track/track_profiles.h"

#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "tests/track/sample_scene_3d.h"

namespace TrackProfiles3DTest {

using namespace Scene3DTest;

std::unique_ptr<TStraightRail> Piece(double gauge, double scale, bool path = false)
{
    TRailMetrics m = H0();
    m.Gauge = gauge;
    m.Scale = scale;
    m.IsPath = path ? 1 : 0;
    auto p = std::make_unique<TStraightRail>(QStringLiteral("S"), QStringLiteral("1"), m, J(0, 0, 0), 100.0, false);
    p->ProfileGauge = -5; // to see which pieces are left alone
    return p;
}

TEST(PrepareTrackProfiles, WidestGaugeOfEachScale)
{
    // Pieces of one scale share the widest gauge among them: 12 beside 16.5 is raised to 16.5,
    // while 9 is alone in scale 160 and keeps its own. Scales must match closely, since 87.0001
    // and 87 are not grouped.
    const struct {
        const char *Name;
        std::vector<std::pair<double, double>> Pieces; // gauge, scale
        std::vector<double> Expected;
    } cases[] = {
        {"one gauge", {{16.5, 87}, {16.5, 87}}, {16.5, 16.5}},
        {"narrow beside standard", {{12, 87}, {16.5, 87}, {9, 160}}, {16.5, 16.5, 9}},
        {"scales differ in the last digit", {{12, 87.0001}, {16.5, 87}}, {12, 16.5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Owns the pieces while the raw pointers are in use. Both lists keep the order of the row,
        // so index i also finds the expected gauge.
        std::vector<std::unique_ptr<TStraightRail>> owned;
        std::vector<TRail *> pieces;
        for (const auto &[g, s] : c.Pieces) {
            owned.push_back(Piece(g, s));
            pieces.push_back(owned.back().get());
        }
        PrepareTrackProfiles(pieces);
        for (std::size_t i = 0; i < owned.size(); ++i)
            EXPECT_EQ(owned[i]->ProfileGauge, c.Expected[i]) << i;
    }
}

TEST(PrepareTrackProfiles, PathPiecesAndCompoundParts)
{
    // Everything here has scale 87, so a wrong grouping would show: the path gauge of 50 must not
    // become the widest, and the track part of 12 must not be raised to 16.5.
    auto road = Piece(50, 87, true);
    auto compoundRoad = Piece(50, 87, true);
    auto trackPart = Piece(12, 87);
    auto roadPart = Piece(50, 87, true);
    auto compoundTrack = Piece(0, 87);
    auto wide = Piece(16.5, 87);
    auto narrow = Piece(9, 87);
    const std::map<TRail *, std::vector<TRail *>> compounds = {
        {compoundRoad.get(), {trackPart.get(), roadPart.get()}},
        {compoundTrack.get(), {wide.get(), narrow.get()}},
    };
    // Returns false for a piece that is not a compound and leaves the list alone; for a compound
    // it fills in the parts and returns true.
    const TCompoundPartsFn partsOf = [&compounds](TRail &piece, std::vector<TRail *> &parts) {
        const auto it = compounds.find(&piece);
        if (it == compounds.end())
            return false;
        parts = it->second;
        return true;
    };
    PrepareTrackProfiles({road.get(), compoundRoad.get(), compoundTrack.get()}, partsOf);
    EXPECT_EQ(road->ProfileGauge, -5);      // plain path pieces keep theirs
    EXPECT_EQ(trackPart->ProfileGauge, 12); // track part of a path piece: its own gauge
    EXPECT_EQ(roadPart->ProfileGauge, -5);
    EXPECT_EQ(wide->ProfileGauge, 16.5);
    EXPECT_EQ(narrow->ProfileGauge, 16.5);
    EXPECT_EQ(compoundTrack->ProfileGauge, -5); // the parts carry the profiles, not the container
}

} // namespace TrackProfiles3DTest
