#pragma once
/** @file height_setters.h Every way the program sets joint heights and supports on a piece, as a table
 *  the track and switchwork tests run over their piece classes: after each, the piece must equal its own
 *  copy, as an undo snapshot takes it. */
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/geometry.h"
#include "foundation/junction_point.h"
#include "track/rail.h"

namespace HeightSettersTest {

/** One way of setting heights or supports, named as the program uses it. */
struct THeightSetter {
    const char *Name;
    std::function<void(TRail &)> Apply;
};

/** Gives every joint its own height and a support kind other than its neighbours'. */
inline THeights StaggeredHeights(const TRail &piece)
{
    THeights heights;
    for (int32_t k = 0; k < piece.JointCount(); ++k)
        heights.push_back(THeight{7.5 + 4.25 * k, uint8_t(spSolid + k % 4)});
    return heights;
}

/** The start point of an empty plan: no height, no support, facing the way the piece is laid. */
inline TJunctionPoint StartPointFor(const TRail &piece)
{
    TJunctionPoint start = piece.Joints.at(0);
    start.Owner = nullptr;
    start.Neighbour = nullptr;
    start.X += 40;
    start.Y -= 25;
    start.Z = 0;
    start.Support = spNone;
    start.Direction = NormalizeAngle(start.Direction + 180);
    return start;
}

/** Every setter of heights and supports a piece meets in the program. */
inline const std::vector<THeightSetter> &HeightSetters()
{
    static const std::vector<THeightSetter> setters = {
        // The height and support commands set one joint's record at a time.
        {"each joint's record, one after the other", [](TRail &p) {
             for (int32_t k = 0; k < p.JointCount(); ++k) {
                 TJunctionPoint j;
                 p.GetJoint(k, j);
                 j.Z = 5 + 3.5 * k;
                 j.Support = uint8_t(spSolid + (k + 1) % 4);
                 p.SetJoint(k, j);
             }
         }},
        {"a support on joint 0 only", [](TRail &p) {
             TJunctionPoint j;
             p.GetJoint(0, j);
             j.Support = spArch;
             p.SetJoint(0, j);
         }},
        {"a support on the last joint only", [](TRail &p) {
             TJunctionPoint j;
             p.GetJoint(p.JointCount() - 1, j);
             j.Support = spFloat;
             p.SetJoint(p.JointCount() - 1, j);
         }},
        {"every joint's height and support at once", [](TRail &p) { p.SetHeights(StaggeredHeights(p)); }},
        {"joint 0's height and support alone", [](TRail &p) { p.SetHeights({THeight{23, spPile}}); }},
        {"every joint raised", [](TRail &p) { p.SetAllHeights(12.5); }},
        {"raised, then lowered to the ground", [](TRail &p) {
             p.SetAllHeights(12.5);
             p.SetAllHeights(0);
         }},
        // A piece dropped onto the start point is placed there and then given its heights back.
        {"dropped onto the start point", [](TRail &p) {
             p.SetHeights(StaggeredHeights(p));
             const THeights heights = p.GetHeights();
             p.PlaceAt(StartPointFor(p));
             p.SetHeights(heights);
         }},
        {"placed elsewhere with its heights kept", [](TRail &p) {
             p.SetHeights(StaggeredHeights(p));
             p.KeepHeights = 1;
             p.PlaceAt(StartPointFor(p));
             p.KeepHeights = 0;
         }},
        {"laid from its other end with its heights kept", [](TRail &p) {
             p.SetHeights(StaggeredHeights(p));
             p.KeepHeights = 1;
             p.ChangeStartJoint(1);
             p.KeepHeights = 0;
         }},
        {"supported, then mirrored", [](TRail &p) {
             p.SetHeights(StaggeredHeights(p));
             p.Mirror(true, 55.5);
         }},
        {"supported, then turned", [](TRail &p) {
             p.SetHeights(StaggeredHeights(p));
             p.Rotate(-37.5f);
         }},
    };
    return setters;
}

/** Runs every setter on a fresh piece from `make` and expects the piece to equal its copy, both ways,
 *  and the copy's copy (the next snapshot after an undo). `dump` describes a piece for a failure. */
inline void ExpectEveryCopyEqualsItsPiece(const char *kind, const std::function<std::unique_ptr<TRail>()> &make,
                                          const std::function<std::string(const TRail &)> &dump)
{
    for (const THeightSetter &setter : HeightSetters()) {
        SCOPED_TRACE(testing::Message() << kind << ", " << setter.Name);
        const std::unique_ptr<TRail> piece = make();
        setter.Apply(*piece);
        const std::unique_ptr<TRail> copy = piece->CreateCopy();
        EXPECT_TRUE(piece->SameAs(*copy)) << dump(*piece) << "copy\n" << dump(*copy);
        EXPECT_TRUE(copy->SameAs(*piece));
        EXPECT_TRUE(copy->CreateCopy()->SameAs(*piece));
    }
}

} // namespace HeightSettersTest
