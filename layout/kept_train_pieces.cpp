#include "layout/kept_train_pieces.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>

#include <QStringList>

#include "foundation/numbers.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"
#include "track/rail.h"
#include "track/rail_file_lines.h"

namespace KeptTrainPiecesImpl {

// Fields of a train line: keyword, three empty ones, car count, direction, piece, route, distance.
constexpr qsizetype PieceField = 6;
constexpr qsizetype RouteField = 7;
constexpr qsizetype DistanceField = 8;
// The reversed flag of a car line.
constexpr qsizetype ReversedField = 4;

QString Keyword(const QString &line)
{
    return line.trimmed().section(QLatin1Char('|'), 0, 0);
}

// Whether a piece's first route runs from its joint 0 as the train-running mode lays it: the mode places
// every plain piece from its start joint, which then becomes joint 0.
bool RunsFromJoint0(const TRail &piece)
{
    return piece.StartJoint != 1;
}

// Where a train at `distance` on the old piece stands on the piece that holds it now: the new distance
// and whether the piece's route runs the other way there. None: no stretch holds it.
struct TNewPlace {
    const TRail *Piece = nullptr;
    double Distance = 0;
    bool Turned = false;
};

std::optional<TNewPlace> PlaceOn(const TRail &before, double distance, const std::vector<TPieceStretch> &stretches)
{
    const double length = before.RouteLength(0);
    if (!std::isfinite(distance) || !std::isfinite(length))
        return std::nullopt;
    // s: the place along the old piece from its joint 0, as the pieces lie in the plan.
    const bool oldForward = RunsFromJoint0(before);
    const double s = std::clamp(oldForward ? distance : length - distance, 0.0, std::max(length, 0.0));
    for (const TPieceStretch &stretch : stretches) {
        if (!stretch.Piece || s < stretch.From || s > stretch.To)
            continue;
        const double newLength = stretch.Piece->RouteLength(0);
        const double t = std::clamp(stretch.Turned ? stretch.To - s : s - stretch.From, 0.0, std::max(newLength, 0.0));
        const bool newForward = RunsFromJoint0(*stretch.Piece);
        TNewPlace place;
        place.Piece = stretch.Piece;
        place.Distance = newForward ? t : newLength - t;
        // The new route runs with the old one where both count up the same way along the track.
        place.Turned = oldForward != (newForward != stretch.Turned);
        return place;
    }
    return std::nullopt;
}

void SetKeptLines(TPlanEdit &edit, const QStringList &lines, std::vector<uint64_t> ties)
{
    TKeptTrainLines kept;
    for (const QString &line : lines)
        kept.Append(line.toUtf8());
    kept.SetTies(std::move(ties));
    edit.Plan().SetKeptTrainLines(std::move(kept));
    edit.Touch(TPlanPart::Trains);
}

} // namespace KeptTrainPiecesImpl

void KeptTrainsFollowStretches(TPlanEdit &edit, const TRail &before, const std::vector<TPieceStretch> &stretches)
{
    using namespace KeptTrainPiecesImpl;
    const TRailway &plan = edit.Plan();
    const TKeptTrainLines &kept = plan.KeptTrainLines();
    std::vector<uint64_t> ties = kept.Ties();
    if (ties.empty() || before.JointCount() != 2 ||
        std::find(ties.begin(), ties.end(), before.Serial) == ties.end())
        return;

    QStringList lines = kept.Lines();
    size_t train = 0;
    bool changed = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (Keyword(lines[i]) != QLatin1String("TTrain"))
            continue;
        const size_t index = train++;
        if (index >= ties.size() || ties[index] != before.Serial)
            continue;
        QStringList fields = lines[i].trimmed().split(QLatin1Char('|'));
        if (fields.size() <= DistanceField || fields[RouteField].toInt() != 0)
            continue;
        const std::optional<double> distance = TryStrToFloat(fields[DistanceField]);
        const std::optional<TNewPlace> place = distance ? PlaceOn(before, *distance, stretches) : std::nullopt;
        if (!place)
            continue;
        fields[PieceField] = QString::number(plan.IndexOfRail(place->Piece));
        fields[DistanceField] = FloatToStrG(WritableNumber(place->Distance));
        lines[i] = fields.join(QLatin1Char('|'));
        ties[index] = place->Piece->Serial;
        changed = true;
        if (!place->Turned)
            continue;
        // The route runs the other way on the new piece: the cars face the other way on it.
        const int32_t cars = std::max(fields[4].toInt(), 0);
        for (qsizetype c = i + 1; c < lines.size() && c - i <= cars && Keyword(lines[c]) == QLatin1String("TRailcar"); ++c) {
            const QString indent = lines[c].left(lines[c].indexOf(QLatin1String("TRailcar")));
            QStringList car = lines[c].trimmed().split(QLatin1Char('|'));
            if (car.size() > ReversedField)
                car[ReversedField] = car[ReversedField] == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1");
            lines[c] = indent + car.join(QLatin1Char('|'));
        }
    }
    if (changed)
        SetKeptLines(edit, lines, std::move(ties));
}

std::vector<uint64_t> SelectedPieceSerials(const TRailway &plan)
{
    std::vector<uint64_t> serials;
    for (int32_t i = 0; i < plan.RailCount(); ++i)
        if (const TRail &piece = plan.ReadRail(i); piece.Selected)
            serials.push_back(piece.Serial);
    return serials;
}

void PastedPiecesTakeTheirOriginsPlace(TPlanEdit &edit, int32_t firstPasted, const std::vector<uint64_t> &serials)
{
    TRailway &plan = edit.Plan();
    if (firstPasted < 0 || plan.RailCount() - firstPasted != int32_t(serials.size()))
        return;
    std::unordered_set<uint64_t> present;
    present.reserve(size_t(firstPasted));
    for (int32_t i = 0; i < firstPasted; ++i)
        present.insert(plan.ReadRail(i).Serial);
    for (size_t k = 0; k < serials.size(); ++k) {
        const int32_t index = firstPasted + int32_t(k);
        if (serials[k] != 0 && present.insert(serials[k]).second)
            edit.Rail(index)->Serial = serials[k];
    }
}
