#pragma once
/** @file stock_fixture.h What the rolling-stock tests stand on: H0 track built piece by piece and linked,
 *  a junction and a turntable that speak the route protocol, vehicles built in code (body, optional
 *  bogies, couplers) and the fixture that resets every global the vehicles read. */
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/geometry.h"
#include "foundation/message_box.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "foundation/run_mode.h"
#include "simulation/railcar.h"
#include "simulation/route_walk.h"
#include "simulation/stock_messages.h"
#include "simulation/train.h"
#include "tests/scripted_message_box.h"
#include "tests/test_support.h"
#include "tests/track/joint_record.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"
#include "track/rail_services.h"
#include "switchwork/straight_arrow_rail.h"
#include "track/straight_rail.h"

namespace StockTest {

using TrackTest::J;

constexpr double DegToRad = std::numbers::pi / 180;

/** H0 track: gauge 16.5 at scale 87, sleepers 30 mm wide, rails 2.5 mm high. */
inline TRailMetrics H0()
{
    return KavroTest::H0TrackMetrics(1, 2.5f, 30, 2, 5);
}

/**
 * A junction of three joints on the route protocol: joint 0 the common end, route 0 a straight to
 * joint 1, route 1 a straight to joint 2 turned `Kink` degrees. Entered at joint 0 it gives its active
 * route, at a branch the route of that branch; routes run from joint 0.
 */
class TTestJunction : public TRail {
public:
    TTestJunction(const TJunctionPoint &start, double length, double kink) : Length(length), Kink(kink)
    {
        Metrics = H0();
        PlainPiece = 1;
        PlaceAt(start);
    }
    std::unique_ptr<TRail> CreateCopy() const override
    {
        TJunctionPoint start = Joints[0];
        start.Direction = NormalizeAngle(start.Direction + 180);
        auto copy = std::make_unique<TTestJunction>(start, Length, Kink);
        copy->WrapsRoutes = WrapsRoutes;
        CopyInto(copy.get());
        return copy;
    }
    TSceneObject *Build3D(const TBuild3DContext &, TSceneObject *, uint8_t, int32_t) override { return nullptr; }
    void PlaceAt(const TJunctionPoint &s) override
    {
        const TLinks links = GetLinks();
        Joints.assign(3, s);
        for (TJunctionPoint &j : Joints) {
            j.Owner = this;
            j.Neighbour = nullptr;
        }
        Joints[0].Direction = NormalizeAngle(s.Direction + 180);
        for (int32_t r = 0; r < 2; ++r) {
            const double a = s.Direction + (r == 0 ? 0 : Kink);
            Joints[size_t(r + 1)].X = s.X + Length * std::cos(a * DegToRad);
            Joints[size_t(r + 1)].Y = s.Y + Length * std::sin(a * DegToRad);
            Joints[size_t(r + 1)].Direction = NormalizeAngle(a);
        }
        SetLinks(links);
    }
    void ChangeStartJoint(int32_t) override {}
    void ResetStartJoint() override {}
    void GetOutline(const TPlanView *, int32_t, TPoints &points, double) const override { points.clear(); }
    double GetLength() const override { return Length; }
    double RouteLength(int32_t) const override { return Length; }
    void GetShapeAt(TPoints &points, double, double, double) const override { points.clear(); }
    double HeightAt(double) const override { return Joints[0].Z; }
    void GetDataAt(int32_t route, TJunctionPoint &record, double distance) const override
    {
        const int32_t r = route < 0 ? ActiveRoute : route;
        const TJunctionPoint &end = Joints.at(size_t(r == 1 ? 2 : 1));
        record.Owner = const_cast<TRail *>(static_cast<const TRail *>(this));
        record.Neighbour = nullptr;
        record.Direction = end.Direction;
        if (distance < 0 || distance > Length) {
            const bool before = distance < 0;
            record.Z = -1;
            record.X = before ? -distance : distance - Length;
            record.Y = before ? 0 : (r == 1 ? 2 : 1);
            record.Neighbour = Joints[size_t(record.Y)].Neighbour;
            return;
        }
        record.X = Joints[0].X + distance * std::cos(end.Direction * DegToRad);
        record.Y = Joints[0].Y + distance * std::sin(end.Direction * DegToRad);
        record.Z = Joints[0].Z;
    }
    int32_t GetRouteAt(int32_t joint) const override { return joint == 0 ? ActiveRoute : (joint == 2 ? 1 : 0); }
    int32_t GetDirAtJP(int32_t joint) const override { return joint == 0 ? 0 : 1; }
    // Two routes: one past the last wraps to the first, or is refused when the routes do not wrap.
    void SetRoute(int32_t route) override
    {
        if (route >= 0 && route <= 1)
            ActiveRoute = route;
        else if (WrapsRoutes)
            ActiveRoute = 0;
    }

    double Length;
    double Kink;
    bool WrapsRoutes = true;
};

/**
 * A turntable of four joints around its centre: joints 0 and 1 on the X axis, 2 and 3 on the Y axis.
 * Its bridge lines up with joints 0–1 at position 0 and with 2–3 at position 1; the route is the
 * bridge, run from the first joint of the pair. Joints the bridge does not meet cannot be entered.
 */
class TTestTurntable : public TRail {
public:
    TTestTurntable(double cx, double cy, double diameter) : CX(cx), CY(cy), Diameter(diameter)
    {
        Metrics = H0();
        PlainPiece = 1;
        TJunctionPoint s = J(cx, cy, 0);
        PlaceAt(s);
    }
    std::unique_ptr<TRail> CreateCopy() const override
    {
        auto copy = std::make_unique<TTestTurntable>(CX, CY, Diameter);
        CopyInto(copy.get());
        return copy;
    }
    TSceneObject *Build3D(const TBuild3DContext &, TSceneObject *, uint8_t, int32_t) override { return nullptr; }
    void PlaceAt(const TJunctionPoint &) override
    {
        const TLinks links = GetLinks();
        const double r = Diameter / 2;
        Joints = {J(CX - r, CY, 180), J(CX + r, CY, 0), J(CX, CY - r, 270), J(CX, CY + r, 90)};
        for (TJunctionPoint &j : Joints)
            j.Owner = this;
        SetLinks(links);
    }
    void ChangeStartJoint(int32_t) override {}
    void ResetStartJoint() override {}
    void GetOutline(const TPlanView *, int32_t, TPoints &points, double) const override { points.clear(); }
    double GetLength() const override { return Diameter; }
    double RouteLength(int32_t) const override { return Diameter; }
    void GetShapeAt(TPoints &points, double, double, double) const override { points.clear(); }
    double HeightAt(double) const override { return 0; }
    void GetDataAt(int32_t, TJunctionPoint &record, double distance) const override
    {
        const int32_t first = ActiveRoute == 1 ? 2 : 0;
        const TJunctionPoint &a = Joints[size_t(first)];
        const TJunctionPoint &b = Joints[size_t(first + 1)];
        record.Owner = const_cast<TRail *>(static_cast<const TRail *>(this));
        record.Neighbour = nullptr;
        record.Direction = b.Direction;
        if (distance < 0 || distance > Diameter) {
            record.Z = -1;
            record.X = distance < 0 ? -distance : distance - Diameter;
            record.Y = distance < 0 ? first : first + 1;
            record.Neighbour = Joints[size_t(record.Y)].Neighbour;
            return;
        }
        record.X = a.X + distance * std::cos(b.Direction * DegToRad);
        record.Y = a.Y + distance * std::sin(b.Direction * DegToRad);
        record.Z = 0;
    }
    int32_t GetRouteAt(int32_t) const override { return ActiveRoute; }
    int32_t GetDirAtJP(int32_t joint) const override
    {
        const int32_t first = ActiveRoute == 1 ? 2 : 0;
        return joint == first ? 0 : (joint == first + 1 ? 1 : -1);
    }
    void SetRoute(int32_t route) override { ActiveRoute = route >= 0 && route <= 1 ? route : 0; }

    double CX, CY, Diameter;
};

/** Pieces of a test plan, owned here, with builders that append and link them. */
class TTrack {
public:
    /** Adds a piece as it is and returns it. */
    template <class T>
    T *Add(std::unique_ptr<T> piece)
    {
        T *raw = piece.get();
        Pieces.push_back(std::move(piece));
        return raw;
    }
    /** Adds a straight from the start record (its Direction the way the piece leaves). */
    TStraightRail *Straight(const TJunctionPoint &start, double length)
    {
        return Add(std::make_unique<TStraightRail>(QStringLiteral("S"), QString(), H0(), start, length, false));
    }
    /** Appends a straight at joint `joint` of `after`, linked to it. */
    TStraightRail *StraightAfter(TRail *after, double length, int32_t joint = 1)
    {
        return Add(std::make_unique<TStraightRail>(QStringLiteral("S"), QString(), H0(), Leaving(after, joint), length,
                                                   true));
    }
    /** Appends a buffer stop at joint `joint` of `after`, linked to it. */
    TStraightEndRail *BufferStopAfter(TRail *after, double length, int32_t joint = 1)
    {
        return Add(std::make_unique<TStraightEndRail>(QStringLiteral("B"), QString(), H0(), Leaving(after, joint), length,
                                                      true));
    }
    /** Appends a curve at joint `joint` of `after`, linked to it. */
    TCurvedRail *CurveAfter(TRail *after, double radius, double angle, uint8_t hand, int32_t joint = 1)
    {
        return Add(std::make_unique<TCurvedRail>(QStringLiteral("C"), QString(), H0(), Leaving(after, joint), radius,
                                                 angle, hand, true));
    }
    /** Returns a start record leaving `piece` at its joint (outward direction, same place and height). */
    static TJunctionPoint Leaving(TRail *piece, int32_t joint)
    {
        TJunctionPoint j = piece->Joints.at(size_t(joint));
        j.Owner = piece;
        j.Neighbour = nullptr;
        return j;
    }
    /** Links two pieces at matching free joints. */
    static void Link(TRail *a, int32_t joint, TRail *b) { ASSERT_TRUE(a->ConnectJoint(joint, b)); }
    /** Clears the occupied marks, as the run loop does before every frame. */
    void ClearMarks()
    {
        for (const std::unique_ptr<TRail> &p : Pieces)
            p->Marked = 0;
    }

    std::vector<std::unique_ptr<TRail>> Pieces;
};

/** A straight, a two-way turnout leaving it set straight on, and a straight on each of its far ends. */
struct TTurnoutTrack {
    TStraightRail *Approach = nullptr;
    TStraightArrowRail *Turnout = nullptr;
    TStraightRail *Through = nullptr;
    TStraightRail *Branch = nullptr;

    explicit TTurnoutTrack(TTrack &track)
    {
        Approach = track.Straight(J(0, 0, 0), 200);
        Turnout = track.Add(std::make_unique<TStraightArrowRail>(QStringLiteral("W"), QString(), H0(),
                                                                 TTrack::Leaving(Approach, 1), 2, 200, 600, 15, 0, 0, 0,
                                                                 true));
        Through = track.StraightAfter(Turnout, 200, Turnout->StraightEndJoint());
        Branch = track.StraightAfter(Turnout, 200, Turnout->DivergingEndJoint());
        Turnout->SetRoute(0);
    }
};

/** What a test vehicle looks like. */
struct TCarSpec {
    double Length = 100;        ///< body, model mm
    float MaxSpeed = 0;         ///< km/h; above 0 a locomotive
    double Width = 30;          ///< of the body and frame outlines
    bool Frame = true;          ///< a "<FRM>" record in group 0
    bool Bogies = false;        ///< front and rear bogies 20 mm long
    bool CentreBogie = false;   ///< a centre bogie 20 mm long
    QString Name = QStringLiteral("Car");
};

/** Returns a record of a vehicle outline: a rectangle `width` wide, `length` long from the part's start. */
inline TRailAccessory OutlineRecord(const QString &name, double width, double length)
{
    TRailAccessory r;
    InitRailAccessory(r);
    r.Name = name;
    r.Enabled = 1;
    r.Colour2D = clBlack;
    r.FillColour = 0x4080C0;
    r.Colour3D = QStringLiteral("$4080C0");
    r.Height = 20;
    r.Points = {TCoord{-width / 2, 0}, TCoord{0, -length}, TCoord{width, 0}, TCoord{0, length}};
    return r;
}

/** Builds a vehicle at scale 87 as the library would: parameters, body groups, bogies, couplers. */
inline std::unique_ptr<TRailcar> MakeCar(const TCarSpec &spec = {})
{
    auto car = std::make_unique<TRailcar>(spec.Name, QStringLiteral("4711"), spec.Length);
    TRailcarParams &p = car->Params;
    p.Scale = 87;
    p.ModelLength = spec.Length;
    p.ModelGauge = 16.5;
    p.PrototypeGauge = 1435;
    p.FrontGapParam = 1.5f;
    p.RearGapParam = 1.5f;
    p.MaxSpeed = spec.MaxSpeed;
    p.ModelMaxSpeed = spec.MaxSpeed * 1000.0f / 3600.0f * 1000.0f / 87.0f;
    p.WheelsetCount = 4;
    p.FrameIndex = spec.Frame ? 1 : -1;
    car->Body->AddAccessoryGroup(OutlineRecord(spec.Name, spec.Width, spec.Length), false);
    if (spec.Frame)
        car->Body->AppendAccessory(OutlineRecord(QStringLiteral("<FRM>"), spec.Width, spec.Length), false);
    auto bogie = [&](const QString &name) {
        TBogieRec rec;
        rec.Piece = std::make_unique<TStraightRail>(QString(), QString(), car->Body->Metrics, TJunctionPoint(), 20, false);
        rec.Piece->SetPropFlags(TRailProp::VehiclePart);
        rec.Piece->AddAccessoryGroup(OutlineRecord(name, 20, 20), false);
        return rec;
    };
    if (spec.Bogies) {
        car->SetBogie(bogie(QStringLiteral("<FB>")), 1);
        car->SetBogie(bogie(QStringLiteral("<RB>")), 2);
    }
    if (spec.CentreBogie)
        car->SetBogie(bogie(QStringLiteral("<CB>")), 3);
    car->CreateCoupler(false);
    car->CreateCoupler(true);
    car->ClearAccessoryTexts();
    return car;
}

/** Returns the point of the track under the vehicle's front point. */
inline TJunctionPoint FrontPoint(const TRailcar &car)
{
    TJunctionPoint r;
    car.Rail->GetDataAt(car.Route, r, car.Distance);
    return r;
}

/** Returns the coupler of car `c` turned towards the neighbour before it (`towardsPrevious`) or after it. */
inline TStraightRail *CouplerTowards(const TRailcar &c, bool towardsPrevious)
{
    const bool front = (c.Orientation == 1) == towardsPrevious;
    return front ? c.FrontCoupler.get() : c.RearCoupler.get();
}

/** Returns whether a coupler shows its free look (group 0 shown, group 1 hidden). */
inline bool ShowsFreeLook(const TRail &coupler)
{
    return coupler.GetAccessoryGroup(0)[0].Show2D == 1 && coupler.GetAccessoryGroup(1)[0].Show2D == 0;
}

/** Resets every global the vehicles read and records the message boxes. */
class TStockTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll()
    {
        ResetSettings();
        ResetPlanPreferences();
        ResetRailServices();
        ResetMessageBoxState();
        ResetTranslation();
        ResetStockMessages();
        ResetRouteWalk();
        ProgramRunMode().Leave();
    }

    KavroTest::TScriptedMessageBox Boxes;
    TTrack Track;
};

} // namespace StockTest
