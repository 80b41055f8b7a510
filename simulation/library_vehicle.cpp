/** @file library_vehicle.cpp Building a vehicle from a rolling-stock library item: the records converted
 *  to the track's scale, the parameter block, the two tests, body and bogies, couplers; the finished
 *  parts of each item and scale kept for every further vehicle of it. */
#include "simulation/library_vehicle.h"

#include <algorithm>
#include <array>

#include "foundation/numbers.h"
#include "foundation/settings_rec.h"

namespace LibraryVehicleImpl {

const QString ParameterName = QStringLiteral("<RCM>");
const QString FrameName = QStringLiteral("<FRM>");
const QString MarkerName = QStringLiteral("<MRK>");
const QString LabelName = QStringLiteral("<LBD>");
const QString PartName = QStringLiteral("<PRT>");

// The most items and scales whose parts are kept; the least recently used goes first.
constexpr size_t KeptItems = 64;

// Where a group goes: the body (0) or the front (1), rear (2) or centre (3) bogie, as the bogie slots
// of TRailcar::SetBogie count.
int32_t GroupDestination(const TRailAccessories &group)
{
    if (group.empty() || group[0].Name != PartName)
        return 0;
    const QString &kind = group[0].Kind;
    if (kind == QLatin1String("<FB>"))
        return 1;
    if (kind == QLatin1String("<RB>"))
        return 2;
    if (kind == QLatin1String("<CB>"))
        return 3;
    return 0;
}

// One record brought from the item's scale s0 to the track's scale s: lengths become v / s × s0; the
// detail distance and the motion lengths are further taken in hundredths.
void ConvertRecord(TRailAccessory &r, double s0, double s)
{
    auto convert = [s0, s](double v) { return v / s * s0; };
    for (size_t i = 0; i < r.Points.size(); ++i) {
        bool converted = i < 2; // the position and the first size of a circle, cone, sphere or profile
        if (r.Shape == asPolygon)
            converted = true;
        else if (r.Shape == asRevolution)
            converted = i != 2 && i != 3;
        if (converted) {
            r.Points[i].X = convert(r.Points[i].X);
            r.Points[i].Y = convert(r.Points[i].Y);
        }
    }
    r.Elevation = convert(r.Elevation);
    r.Height = convert(r.Height);
    r.VehicleValue = float(convert(double(r.VehicleValue)));
    r.DetailDistance = float(convert(double(r.DetailDistance)) * 0.01);
    static constexpr std::array<size_t, 1> Wheel{0};
    static constexpr std::array<size_t, 2> Circling{0, 1};
    static constexpr std::array<size_t, 4> Crank{0, 1, 2, 5};
    auto motion = [&r, &convert](const auto &indexes) {
        for (size_t i : indexes)
            if (i < r.Motion.size())
                r.Motion[i] = convert(r.Motion[i]) * 0.01;
    };
    switch (r.MotionKind) {
    case 0: motion(Wheel); break;
    case 1: motion(Circling); break;
    case 2:
    case 3: motion(Crank); break;
    default: break;
    }
    r.Scale = s;
}

// The parameter list of a "<RCM>" record: point i gives p(2i) and p(2i + 1); missing values are 0.
std::array<double, 8> ParameterList(const TRailAccessory &r)
{
    std::array<double, 8> p{};
    for (size_t i = 0; i < 4 && i < r.Points.size(); ++i) {
        p[2 * i] = r.Points[i].X;
        p[2 * i + 1] = r.Points[i].Y;
    }
    return p;
}

// The model gauge of a prototype gauge at a scale: one decimal, halves away from zero; at 1:450 a
// standard gauge that comes to 3.2 is taken as 3.1, the gauge of that scale's track.
double ModelGauge(double prototypeGauge, double scale)
{
    double g = double(RoundToDigits(1, prototypeGauge / scale));
    if (scale == 450 && QString::asprintf("%.1f", g) == QLatin1String("3.2"))
        g = 3.1;
    return g;
}

} // namespace LibraryVehicleImpl

bool VehicleDataComplete(const TRailcarParams &p)
{
    if (!(p.ModelLength > 0 && p.ReachRadius > 0 && p.FirstValue > 0 && p.PrototypeGauge > 0 && p.Scale > 0 &&
          p.ModelGauge > 0))
        return false;
    if (!(p.MaxSpeed >= 0) || p.WheelsetCount < 1 || p.FrameIndex < 0)
        return false;
    return !(p.MaxSpeed > 0) || (p.LbdGroup >= 0 && p.MrkGroup >= 0);
}

bool VehicleGaugeFits(const TRailcarParams &params, const TRailMetrics &track, const QString &scaleList)
{
    if (!(params.ModelGauge > 0))
        return false;
    const double x = track.Gauge / params.ModelGauge;
    if (x >= 0.955 && x <= 1.075)
        return true;
    const int32_t percent = DRound(float(x * 100));
    if (scaleList.contains(QLatin1String("OO>>HO")) && track.Scale == 76 && percent == 87)
        return true;
    return scaleList.contains(QLatin1String("G29>>I")) && track.Scale == 29 && percent == 91;
}

// What an item is built from: the item itself or the last vehicle item.
struct TLibraryVehicles::TItemRef {
    const TAccessories *Groups = nullptr;
    QString Name;
    QString PartNumber;
    double Length = 0;
    double PrototypeGauge = 0;
};

// The finished parts of one item at one scale with the coupler colours of the time: the item's groups
// (sharing its records, so that the entry is found again only for the same records), the parameter block
// and the result of the completeness test, and when complete a vehicle that is never placed, whose copies
// are the vehicles handed out.
struct TLibraryVehicles::TItemParts {
    TAccessories Source;
    QString Name;
    QString PartNumber;
    double Length = 0;
    double PrototypeGauge = 0;
    double Scale = 0;
    std::array<TColor, 4> CouplerColours{};

    TRailcarParams Params;
    bool ParametersRead = false; // an "<RCM>" record was read
    bool Complete = false;
    QString ScaleList;           // of the first record of the first group
    std::unique_ptr<TRailcar> Model;

    bool Serves(const TItemRef &item, double scale, const std::array<TColor, 4> &colours) const
    {
        if (Scale != scale || CouplerColours != colours || Length != item.Length ||
            PrototypeGauge != item.PrototypeGauge || Name != item.Name || PartNumber != item.PartNumber ||
            Source.size() != item.Groups->size())
            return false;
        for (size_t g = 0; g < Source.size(); ++g)
            if (!Source[g].SharesWith((*item.Groups)[g]) && !(Source[g].empty() && (*item.Groups)[g].empty()))
                return false;
        return true;
    }
};

namespace LibraryVehicleImpl {

std::array<TColor, 4> CouplerColours()
{
    return {Settings.FreeCouplers2DColor, Settings.FreeCouplers3DColor, Settings.CoupledCouplers2DColor,
            Settings.CoupledCouplers3DColor};
}

} // namespace LibraryVehicleImpl

TLibraryVehicles::TLibraryVehicles() = default;
TLibraryVehicles::~TLibraryVehicles() = default;

TVehicleBuild TLibraryVehicles::BuildVehicleFromItem(const TStraightRail &item, const TRailMetrics &track,
                                                     TItemUse use)
{
    TItemRef ref{&item.Accessories, item.Name, item.PartNumber, item.Length, item.Metrics.Gauge};
    if (use == TItemUse::VehicleButton) {
        // Taken before either test: an item that fails still is the one the repeat command builds.
        Last.Groups = item.Accessories;
        Last.Name = item.Name;
        Last.PartNumber = item.PartNumber;
        Last.Length = item.Length;
        Last.PrototypeGauge = item.Metrics.Gauge;
        ref.Groups = &Last.Groups;
    }
    return Build(ref, track, use == TItemUse::VehicleButton);
}

TVehicleBuild TLibraryVehicles::BuildVehicleFromLastItem(const TRailMetrics &track)
{
    if (!Last.HasItem())
        return {};
    const TItemRef ref{&Last.Groups, Last.Name, Last.PartNumber, Last.Length, Last.PrototypeGauge};
    return Build(ref, track, false);
}

TVehicleBuild TLibraryVehicles::Build(const TItemRef &item, const TRailMetrics &track, bool fromButton)
{
    const TItemParts &parts = PartsFor(item, track.Scale);
    if (fromButton && parts.ParametersRead) {
        Last.PrototypeGauge = parts.Params.PrototypeGauge;
        Last.ModelGauge = parts.Params.ModelGauge;
    }
    TVehicleBuild result;
    result.DataComplete = parts.Complete;
    if (!result.DataComplete)
        return result;
    result.GaugeFits = VehicleGaugeFits(parts.Params, track, parts.ScaleList);
    if (!result.GaugeFits)
        return result;
    // Every vehicle handed out is one of its own, not the model: two locomotives of one item are two
    // locomotives in the list, each with its button.
    result.Car = parts.Model->CreateCopy();
    result.Car->TakeNewIdentity();
    return result;
}

// Reading and converting the item, the tests that do not depend on the track's gauge, and the model
// vehicle are done once per item, scale and coupler colours.
const TLibraryVehicles::TItemParts &TLibraryVehicles::PartsFor(const TItemRef &item, double scale)
{
    using namespace LibraryVehicleImpl;
    const std::array<TColor, 4> colours = CouplerColours();
    for (size_t i = 0; i < Parts.size(); ++i) {
        if (Parts[i]->Serves(item, scale, colours)) {
            std::unique_ptr<TItemParts> found = std::move(Parts[i]);
            Parts.erase(Parts.begin() + std::ptrdiff_t(i));
            Parts.push_back(std::move(found));
            return *Parts.back();
        }
    }
    if (Parts.size() >= KeptItems)
        Parts.erase(Parts.begin());

    auto parts = std::make_unique<TItemParts>();
    parts->Source = *item.Groups;
    parts->Name = item.Name;
    parts->PartNumber = item.PartNumber;
    parts->Length = item.Length;
    parts->PrototypeGauge = item.PrototypeGauge;
    parts->Scale = scale;
    parts->CouplerColours = colours;

    TAccessories work = *item.Groups; // the working copy: its records are copied when first changed
    TRailcarParams &p = parts->Params;
    p.Scale = scale;
    const double s0 = !work.empty() && !work[0].empty() ? work[0][0].Scale : 1.0;
    if (!work.empty() && !work[0].empty())
        parts->ScaleList = work[0][0].ScaleList;

    // Where each group goes, and the body's index of each group handed to the body.
    std::vector<int32_t> destination(work.size(), 0), bodyIndex(work.size(), -1);
    int32_t bodyGroups = 0;
    for (size_t g = 0; g < work.size(); ++g) {
        destination[g] = GroupDestination(work[g]);
        if (destination[g] == 0 && !work[g].empty())
            bodyIndex[g] = bodyGroups++;
    }

    bool consistent = true; // markers where the vehicle's users look for them, a full parameter list
    if (s0 != scale) {
        int32_t frameGroup = -1, labelGroup = -1, markerGroup = -1;
        for (size_t g = 0; g < work.size(); ++g) {
            for (size_t i = 0; i < work[g].size(); ++i) {
                const TRailAccessory &r = std::as_const(work[g])[i];
                if (r.Name == ParameterName) {
                    const std::array<double, 8> v = ParameterList(r);
                    if (r.Points.size() < 3)
                        consistent = false;
                    p.ModelLength = item.Length / scale * s0;
                    p.ReachRadius = v[1];
                    p.FirstValue = v[0];
                    p.PrototypeGauge = item.PrototypeGauge;
                    p.ModelGauge = ModelGauge(p.PrototypeGauge, scale);
                    p.FrontGapParam = float(v[2] / scale);
                    p.RearGapParam = float(v[3] / scale);
                    p.MaxSpeed = float(v[4]);
                    p.ModelMaxSpeed = float(double(p.MaxSpeed) * 1000 / 3600 * 1000 / scale);
                    p.WheelsetCount = DRound(float(v[5]));
                    const bool heights = r.Points.size() > 3;
                    p.FrontCouplerHeight = heights ? float(v[6] / scale) : 0;
                    p.RearCouplerHeight = heights ? float(v[7] / scale) : 0;
                    parts->ParametersRead = true;
                    continue;
                }
                TRailAccessory &w = work[g][i];
                if (w.Name == FrameName) {
                    p.FrameIndex = int32_t(i);
                    frameGroup = int32_t(g);
                } else if (w.Name == MarkerName) {
                    markerGroup = int32_t(g);
                    w.OnTop = 0;
                } else if (w.Name == LabelName) {
                    labelGroup = int32_t(g);
                }
                ConvertRecord(w, s0, scale);
            }
        }
        // The frame is looked up in the body's first group; label and marker groups are counted among
        // the body's groups, which is where the vehicle's users look for them.
        if (frameGroup >= 0 && bodyIndex[size_t(frameGroup)] != 0)
            consistent = false;
        for (int32_t *group : {&labelGroup, &markerGroup}) {
            if (*group < 0)
                continue;
            if (bodyIndex[size_t(*group)] < 0)
                consistent = false;
            *group = bodyIndex[size_t(*group)];
        }
        p.LbdGroup = labelGroup;
        p.MrkGroup = markerGroup;
    }
    parts->Complete = consistent && VehicleDataComplete(p);

    if (parts->Complete) {
        auto car = std::make_unique<TRailcar>(item.Name, item.PartNumber, item.Length / scale * s0);
        car->Params = p;
        for (size_t g = 0; g < work.size(); ++g) {
            if (work[g].empty())
                continue;
            TStraightRail *piece = car->Body.get();
            if (const int32_t which = destination[g]) {
                TBogieRec &slot = which == 1 ? car->FrontBogie : which == 2 ? car->RearBogie : car->CentreBogie;
                if (!slot.Piece) {
                    TBogieRec rec;
                    rec.Piece = std::make_unique<TStraightRail>(QString(), QString(), car->Body->Metrics,
                                                                TJunctionPoint(), 5, false);
                    car->SetBogie(std::move(rec), which);
                }
                piece = slot.Piece.get();
            }
            piece->SetPropFlags(TRailProp::VehiclePart);
            piece->Accessories.push_back(work[g]);
        }
        car->CreateCoupler(false);
        car->CreateCoupler(true);
        car->ClearAccessoryTexts();
        // Every placement shows the free look first: the model has it already, so that its copies keep
        // sharing the couplers' records.
        SetCouplerLook(car->FrontCoupler.get(), true);
        SetCouplerLook(car->RearCoupler.get(), true);
        parts->Model = std::move(car);
    }
    Parts.push_back(std::move(parts));
    return *Parts.back();
}
