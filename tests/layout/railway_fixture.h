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
#include "track/curved_rail.h"
#include "track/straight_rail.h"

namespace RailwayTest {

/** Records what the document tells the windows; keeps the editor's height target as the editor does. */
class TRecordingObserver : public TRailwayObserver {
public:
    TJunctionPoint Target;
    int PlanChangedCount = 0;
    int LayersChangedCount = 0;
    int BackgroundChangedCount = 0;
    bool LastSearchPlanFolder = false;
    int UndoStepCount = 0;

    void ClearHeightTarget() override { Target.Owner = nullptr; }
    void PlanChanged() override { ++PlanChangedCount; }
    void LayersChanged() override { ++LayersChangedCount; }
    void BackgroundChanged(bool searchPlanFolder) override
    {
        ++BackgroundChangedCount;
        LastSearchPlanFolder = searchPlanFolder;
    }
    void UndoStepRestored() override { ++UndoStepCount; }
};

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
    TFigureClass FigureClass() const override { return Class; }
    TCoord GetPoint(int32_t index) const override { return Corners.at(size_t(index)); }
    bool SameAs(const TFigure &other) const override
    {
        if (!SameFigure(other))
            return false;
        const auto &o = static_cast<const TBoxFigure &>(other);
        return Corners == o.Corners && Class == o.Class && Elevation == o.Elevation && Height == o.Height &&
               Tag == o.Tag;
    }
    std::unique_ptr<TFigure> CreateCopy() const override
    {
        auto copy = std::make_unique<TBoxFigure>(0, 0, 0, 0);
        copy->Corners = Corners;
        copy->Layer = Layer;
        copy->Selected = Selected;
        copy->Grounded = Grounded;
        copy->GroundInside = GroundInside;
        copy->GroupMark = GroupMark;
        copy->Class = Class;
        copy->Elevation = Elevation;
        copy->Height = Height;
        copy->Tag = Tag;
        return copy;
    }
    void RotateAround(const TCoord &, double) override {}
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
    int32_t PointCount() const override { return int32_t(Corners.size()); }
    QString SaveToStream(int32_t indent, TPlanWriteState &) const override
    {
        return QString(indent, QLatin1Char(' ')) + QStringLiteral("TFigRect||||%1;%2;0|%3;%4;0|0|0|0|0|0|0\r\n")
                                                        .arg(Corners[0].X)
                                                        .arg(Corners[0].Y)
                                                        .arg(Corners[2].X - Corners[0].X)
                                                        .arg(Corners[2].Y - Corners[0].Y);
    }
};

/** A group holding copies of its members. */
class TGroupFigure : public TFigure {
public:
    std::vector<std::unique_ptr<TFigure>> Children;
    double GetElevation() const override { return 0; }
    double GetHeight() const override { return 0; }
    TCoord GetPoint(int32_t) const override { return {}; }
    std::unique_ptr<TFigure> CreateCopy() const override
    {
        auto copy = std::make_unique<TGroupFigure>();
        for (const auto &c : Children)
            copy->Children.push_back(c->CreateCopy());
        copy->Layer = Layer;
        copy->Selected = Selected;
        return copy;
    }
    bool SameAs(const TFigure &other) const override
    {
        if (!SameFigure(other))
            return false;
        const auto &o = static_cast<const TGroupFigure &>(other);
        if (Children.size() != o.Children.size())
            return false;
        for (size_t i = 0; i < Children.size(); ++i)
            if (!Children[i]->SameAs(*o.Children[i]))
                return false;
        return true;
    }
    void RotateAround(const TCoord &, double) override {}
    void GetBounds(double &minX, double &minY, double &maxX, double &maxY) const override
    {
        Children.front()->GetBounds(minX, minY, maxX, maxY);
    }
    void GetScreenRegion(const TPlanView *toScreen, TRegions &regions) const override
    {
        regions.clear();
        for (const auto &c : Children) {
            TRegions r;
            c->GetScreenRegion(toScreen, r);
            regions.insert(regions.end(), r.begin(), r.end());
        }
    }
    int32_t PointCount() const override { return 0; }
    QString SaveToStream(int32_t indent, TPlanWriteState &state) const override
    {
        QString text = QString(indent, QLatin1Char(' ')) +
                       QStringLiteral("TFigGroup||||%1|0|0|0\r\n").arg(Children.size());
        for (const auto &c : Children)
            text += c->SaveToStream(indent + 2, state);
        return text;
    }
    bool IsGroup() const override { return true; }
    int32_t ChildCount() const override { return int32_t(Children.size()); }
    const TFigure &GetChild(int32_t index) const override { return *Children.at(size_t(index)); }
    int32_t LeafCount() const override
    {
        int32_t n = 0;
        for (const auto &c : Children)
            n += c->LeafCount();
        return n;
    }
};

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
        MakeFigureGroup = [](const std::vector<const TFigure *> &members) -> std::unique_ptr<TFigure> {
            auto group = std::make_unique<TGroupFigure>();
            for (const TFigure *m : members)
                group->Children.push_back(m->CreateCopy());
            return group;
        };
    }
    void TearDown() override
    {
        Plan.reset();
        MakeFigureGroup = nullptr;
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
            Plan->AddRail(Straight(i * length, 0, 0, length), false);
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
