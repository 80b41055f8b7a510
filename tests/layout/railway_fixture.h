#pragma once
/** @file railway_fixture.h A plan document with a recording observer, real straight and curved pieces,
 *  and simple test figures (boxes and groups) for the plan document's tests. */
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "figures/figure.h"
#include "foundation/geometry.h"
#include "foundation/plan_preferences.h"
#include "layout/railway.h"
#include "tests/layout/fake_railway_observer.h"
#include "track/curved_rail.h"
#include "track/straight_rail.h"

namespace RailwayTest {

/** Records what the document tells the windows; keeps the editor's height target as the editor does. */
using TRecordingObserver = TFakeRailwayObserver;

/** A box figure given by its corners (plan mm); counts its live instances. Its class, elevation and
 *  height can be set to stand for a label, an accessory figure or a tall figure. */
class TBoxFigure : public TFigure {
public:
    static inline int Alive = 0;
    TCoords Corners;
    TFigureClass Class = TFigureClass::Other;
    double Elevation = 0; ///< mm
    double Height = 0;    ///< mm
    char Tag = '?';       ///< names the figure in tests; kept by copies
    TBoxFigure(double x1, double y1, double x2, double y2)
        : Corners{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}} { ++Alive; }
    ~TBoxFigure() override { --Alive; }

    double GetElevation() const override { return Elevation; }
    double GetHeight() const override { return Height; }
    void SetElevation(float elevation) override { Elevation = elevation; }
    void SetHeight(float height) override { Height = height; }
    TFigureClass FigureClass() const override { return Class; }
    TCoord GetPoint(int32_t index) const override { return Corners.at(size_t(index)); }
    TCoord GetCenter() const override { return {(Corners[0].X + Corners[2].X) / 2, (Corners[0].Y + Corners[2].Y) / 2}; }
    std::unique_ptr<TFigure> CreateCopy() const override
    {
        auto copy = std::make_unique<TBoxFigure>(0, 0, 0, 0);
        copy->Corners = Corners;
        CopyCommonInto(*copy);
        copy->GroupMark = GroupMark;
        copy->Class = Class;
        copy->Elevation = Elevation;
        copy->Height = Height;
        copy->Tag = Tag;
        return copy;
    }
    void Draw(const TDrawContext &) const override {}
    void Build3D(const TBuild3DContext &, TSceneObject *) const override {}
    void Move(float dx, float dy) override
    {
        for (TCoord &c : Corners) {
            c.X += dx;
            c.Y += dy;
        }
    }
    void Rotate(float) override {}
    void RotateAround(const TCoord &, float) override {}
    bool CanMirror() const override { return true; }
    void Mirror(bool, double) override {}
    void GetBounds(double &minX, double &minY, double &maxX, double &maxY) const override
    {
        minX = Corners[0].X;
        minY = Corners[0].Y;
        maxX = Corners[2].X;
        maxY = Corners[2].Y;
    }
    void GetScreenRegion(const TPlanView *toScreen, TRegions &regions) const override
    {
        TPoints polygon;
        for (const TCoord &c : Corners)
            polygon.push_back(toScreen ? toScreen->PlanToScreen(c) : TPoint{int32_t(c.X), int32_t(c.Y)});
        regions = {polygon};
    }
    void GetTerrainRegion(TRegions &regions, float) const override { regions.clear(); }
    int32_t PointCount() const override { return int32_t(Corners.size()); }
    QString SaveToStream(int32_t indent, TPlanWriteState &) const override
    {
        return QString(indent, QLatin1Char(' ')) + QStringLiteral("TFigRect||||%1;%2;0|%3;%4;0|0|0|0|0|0|0\r\n")
                                                        .arg(Corners[0].X)
                                                        .arg(Corners[0].Y)
                                                        .arg(Corners[2].X - Corners[0].X)
                                                        .arg(Corners[2].Y - Corners[0].Y);
    }
    bool SameAs(const TFigure &other) const override
    {
        if (!SameFigure(other))
            return false;
        const auto &o = static_cast<const TBoxFigure &>(other);
        return Corners == o.Corners && Class == o.Class && Elevation == o.Elevation && Height == o.Height &&
               Tag == o.Tag;
    }
};

/** Returns the box figure a group member is (the plan's groups copy their members). */
inline const TBoxFigure &BoxOf(const TFigure &figure)
{
    return dynamic_cast<const TBoxFigure &>(figure);
}

inline TRailMetrics H0Metrics(double gauge = 16.5)
{
    TRailMetrics m;
    m.Gauge = gauge;
    m.Scale = 87;
    m.SleeperWidth = 30;
    m.SleeperDepth = 2.5;
    m.RailWidth = 1;
    return m;
}

/** A placement record at (x, y) leaving in `direction` degrees. */
inline TJunctionPoint At(double x, double y, double direction)
{
    TJunctionPoint j;
    j.X = x;
    j.Y = y;
    j.Direction = direction;
    return j;
}

inline std::unique_ptr<TRail> Straight(double x, double y, double direction, double length = 100,
                                       double gauge = 16.5)
{
    return std::make_unique<TStraightRail>("G1", "1", H0Metrics(gauge), At(x, y, direction), length, false);
}

/** Fixture: a fresh document with the recording observer, default tolerances and view. */
class TRailwayTest : public ::testing::Test {
protected:
    TRecordingObserver Watch;
    std::unique_ptr<TRailway> Plan;
    TPlanView View; ///< the view the hit tests are asked through: offset 0, zoom 1

    void SetUp() override
    {
        ResetPlanPreferences();
        ResetRailwayGlobals();
        Plan = std::make_unique<TRailway>();
        Plan->SetObserver(&Watch);
    }
    void TearDown() override
    {
        Plan.reset();
    }

    /** Gives the plan the default five layers (more when a hidden one lies beyond) with the named
     *  layers hidden; the active layer stays. */
    void HideLayers(std::initializer_list<int32_t> hidden)
    {
        int32_t count = DefaultLayerCount;
        for (int32_t layer : hidden)
            count = std::max(count, layer + 1);
        TLayers layers(static_cast<size_t>(count));
        for (int32_t layer : hidden)
            layers[size_t(layer)] = TLayerRec{QString(), false, false, TLayerState::Hidden};
        Plan->SetLayers(layers, Plan->ActiveLayer());
    }
    /** Adds straight pieces end to end along +X from the origin and links them. */
    void AddChain(int count, double length = 100)
    {
        for (int i = 0; i < count; ++i)
            Plan->AddRail(Straight(i * length, 0, 0, length));
        Plan->ReconnectAll(false);
    }
    /** Returns the index of the piece joint k of piece i is linked to; −1 free, −2 closed. */
    int32_t LinkOf(int32_t i, int32_t k) const
    {
        const TRail &p = Plan->ReadRail(i);
        const TRail *n = p.Joints.at(size_t(k)).Neighbour;
        if (!n)
            return -1;
        return n == &p ? -2 : Plan->IndexOfRail(n);
    }
};

} // namespace RailwayTest
