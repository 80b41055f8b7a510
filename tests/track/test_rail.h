#pragma once
/** @file test_rail.h A minimal concrete piece for the tests of the base class: a straight run of a
 *  given length from joint 0 to joint 1, and the fixture that resets the globals a piece reads. */
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "foundation/geometry.h"
#include "foundation/message_box.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "tests/track/joint_record.h"
#include "track/rail.h"
#include "track/rail_services.h"
#include "tests/track/build_context_test.h"

namespace TrackTest {

/** A two-ended straight piece: enough geometry to exercise the base operations. */
class TTestRail : public TRail {
public:
    explicit TTestRail(double length = 100, double x = 0, double y = 0, double direction = 0) : Length(length)
    {
        Metrics.Gauge = 16.5;
        Metrics.SleeperWidth = 30;
        PlainPiece = 1;
        Joints.resize(2);
        TJunctionPoint start;
        start.X = x;
        start.Y = y;
        start.Direction = direction;
        PlaceAt(start);
    }

    std::unique_ptr<TRail> CreateCopy() const override
    {
        auto copy = std::make_unique<TTestRail>(Length);
        TJunctionPoint start = Joints[0];
        start.Direction = NormalizeAngle(start.Direction + 180);
        copy->PlaceAt(start);
        CopyInto(copy.get());
        return copy;
    }
    TSceneObject *Build3D(const TBuild3DContext &, TSceneObject *, uint8_t, int32_t) override { return nullptr; }

    // Joint 0 at the start point facing back; joint 1 `Length` further along the direction.
    void PlaceAt(const TJunctionPoint &joint) override
    {
        const TLinks links = GetLinks();
        const THeights heights = GetHeights();
        const double d = joint.Direction * M_PI / 180;
        Joints[0] = joint;
        Joints[0].Owner = this;
        Joints[0].Direction = NormalizeAngle(joint.Direction + 180);
        Joints[1] = joint;
        Joints[1].Owner = this;
        Joints[1].X = joint.X + Length * std::cos(d);
        Joints[1].Y = joint.Y + Length * std::sin(d);
        Joints[1].Direction = NormalizeAngle(joint.Direction);
        SetLinks(links);
        if (KeepHeights)
            SetHeights(heights);
    }
    void ChangeStartJoint(int32_t index) override
    {
        if (index != 1)
            return;
        TJunctionPoint from = Joints[1];
        from.Direction = NormalizeAngle(from.Direction + 180);
        SwapJointLinks(0, 1);
        PlaceAt(from);
        StartJoint = 1 - StartJoint;
    }
    void ResetStartJoint() override
    {
        if (StartJoint != 0)
            ChangeStartJoint(1);
    }
    void GetOutline(const TPlanView *, int32_t, TPoints &points, double) const override { points.clear(); }
    double GetLength() const override { return Length; }
    double RouteLength(int32_t) const override { return Length; }
    void GetShapeAt(TPoints &points, double, double, double) const override { points.clear(); }
    double HeightAt(double) const override { return 0; }
    void GetDataAt(int32_t, TJunctionPoint &record, double) const override { record = Joints[0]; }
    int32_t GetRouteAt(int32_t) const override { return 0; }

    double Length;
};

/** Resets every global a piece reads or writes, and holds the view the tests draw through. */
class TRailFixture : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll()
    {
        ResetPlanPreferences();
        ResetSettings();
        ResetRailServices();
        ResetMessageBoxState();
        ResetTranslation();
    }
    /** Returns a context drawing on the canvas through View with the flags. */
    TDrawContext Dc(TCanvas &canvas, int32_t flags = 0) const { return TDrawContext{canvas, View, flags}; }

    TPlanView View; ///< offset 0, zoom 1, every label let through, no brushes
};

} // namespace TrackTest
