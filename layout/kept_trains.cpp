#include "layout/kept_trains.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "foundation/numbers.h"
#include "layout/plan_writer.h"
#include "layout/railway.h"
#include "track/rail_file_lines.h"

namespace KeptTrainsImpl {

const QLatin1String CheckKey("# CS=");
const QLatin1String OrderKey("# LO=");

QString CheckNumber(double x)
{
    return FloatToStrG(WritableNumber(x));
}

QString Keyword(const QString &trimmed)
{
    return trimmed.section(QLatin1Char('|'), 0, 0);
}

// One train of kept lines: its train line, its car lines, and the check line it stands behind.
struct TKeptTrain {
    qsizetype First = 0;          ///< the train line
    qsizetype End = 0;            ///< one past its last car line
    std::optional<QString> Check; ///< the last check line before it; none when none came before it
};

// Returns the trains of kept lines in order: each train line with the car lines right after it, at most as
// many as it names.
std::vector<TKeptTrain> TrainsOf(const QStringList &lines)
{
    std::vector<TKeptTrain> trains;
    std::optional<QString> check;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        if (trimmed.startsWith(CheckKey)) {
            check = trimmed;
            continue;
        }
        if (Keyword(trimmed) != QLatin1String("TTrain"))
            continue;
        const QStringList fields = trimmed.split(QLatin1Char('|'));
        const int32_t cars = fields.size() > 4 ? std::max(fields[4].toInt(), 0) : 0;
        qsizetype end = i + 1;
        while (end < lines.size() && end - i - 1 < cars && Keyword(lines[end].trimmed()) == QLatin1String("TRailcar"))
            ++end;
        trains.push_back(TKeptTrain{i, end, check});
        i = end - 1;
    }
    return trains;
}

// Appends the trains `chosen` (their numbers in `trains`, ascending) to `out`, each behind the check line it
// had; a train that had none is put behind a check line without a value, which fits no track.
void AppendTrainsBehindTheirChecks(TKeptTrainLines &out, std::vector<uint64_t> &outTies, const QStringList &lines,
                                   const std::vector<TKeptTrain> &trains, const std::vector<uint64_t> &ties,
                                   const std::vector<size_t> &chosen)
{
    std::optional<QString> written;
    for (const size_t n : chosen) {
        if (n >= trains.size())
            continue;
        const TKeptTrain &train = trains[n];
        const QString check = train.Check.value_or(QString(CheckKey));
        if (check != written) {
            out.Append(check.toUtf8());
            written = check;
        }
        for (qsizetype i = train.First; i < train.End; ++i)
            out.Append(lines[i].toUtf8());
        outTies.push_back(n < ties.size() ? ties[n] : 0);
    }
}

// Ties of kept lines: none when no train is tied.
std::vector<uint64_t> TiesIfAny(std::vector<uint64_t> ties)
{
    return std::any_of(ties.begin(), ties.end(), [](uint64_t tie) { return tie != 0; }) ? std::move(ties)
                                                                                         : std::vector<uint64_t>();
}

} // namespace KeptTrainsImpl

std::optional<bool> TrainCheckFits(const QString &text, double current)
{
    if (text == KeptTrainsImpl::CheckNumber(current))
        return true;
    const std::optional<double> saved = TryStrToFloat(text);
    if (!saved || !std::isfinite(*saved))
        return std::nullopt;
    return std::fabs(double(RoundToDigits(3, *saved) - RoundToDigits(3, current))) <= 0.005;
}

void TieKeptTrains(TKeptTrainLines &lines, const TRailway &plan)
{
    using namespace KeptTrainsImpl;
    std::vector<uint64_t> ties;
    bool anyTied = false;
    bool fits = false;
    // The last check line's text, compared with the track only when a train follows it: every plan carries
    // a check line, few carry trains, and the track's value walks every piece.
    std::optional<QString> check;
    std::optional<double> current; // the track's check value, reckoned at most once
    for (const QString &line : lines.Lines()) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(CheckKey)) {
            check = trimmed.mid(CheckKey.size());
            fits = false;
            continue;
        }
        if (Keyword(trimmed) != QLatin1String("TTrain"))
            continue;
        if (check) {
            if (!current)
                current = TrackCheckValue(plan);
            fits = TrainCheckFits(*check, *current) == true;
            check.reset();
        }
        uint64_t tie = 0;
        const QStringList fields = trimmed.split(QLatin1Char('|'));
        bool ok = false;
        const int32_t index = fields.size() > 6 ? fields[6].toInt(&ok) : -1;
        if (fits && ok && index >= 0 && index < plan.RailCount())
            tie = plan.ReadRail(index).Serial;
        anyTied = anyTied || tie != 0;
        ties.push_back(tie);
    }
    lines.SetTies(anyTied ? std::move(ties) : std::vector<uint64_t>());
}

TKeptTrainsForTrack KeptTrainsForTrack(const TRailway &plan, bool keepMissing)
{
    return KeptTrainsForTrack(plan.KeptTrainLines(), plan, keepMissing);
}

TKeptTrainsForTrack KeptTrainsForTrack(const TKeptTrainLines &kept, const TRailway &plan, bool keepMissing)
{
    using namespace KeptTrainsImpl;
    TKeptTrainsForTrack result;
    result.Lines = kept;
    const std::vector<uint64_t> &ties = kept.Ties();
    const QStringList lines = kept.Lines();
    const std::vector<TKeptTrain> trains = TrainsOf(lines);
    if (ties.empty()) {
        // Lines that never fitted the track are used as they are. Trains before any check line get one
        // without a value, so that they fit no track after a save either.
        if (!trains.empty() && !trains.front().Check) {
            TKeptTrainLines marked;
            marked.Append(QByteArray(CheckKey.data(), CheckKey.size()));
            for (const QString &line : lines)
                marked.Append(line.toUtf8());
            result.Lines = std::move(marked);
        }
        return result;
    }

    // Where each tied piece stands now: the first piece that carries its serial.
    std::unordered_map<uint64_t, int32_t> placeOf;
    placeOf.reserve(ties.size());
    for (const uint64_t tie : ties)
        if (tie != 0)
            placeOf.emplace(tie, -1);
    for (int32_t i = 0; i < plan.RailCount(); ++i)
        if (auto it = placeOf.find(plan.ReadRail(i).Serial); it != placeOf.end() && it->second < 0)
            it->second = i;

    // The tied trains behind the track's check value now, with the numbers of their pieces now; then the
    // trains that are not tied, as they are, behind the check lines they had.
    QStringList out{CheckKey + CheckNumber(TrackCheckValue(plan))};
    std::vector<uint64_t> outTies;
    std::vector<size_t> untied;
    for (size_t n = 0; n < trains.size(); ++n) {
        const TKeptTrain &train = trains[n];
        const uint64_t tie = n < ties.size() ? ties[n] : 0;
        if (tie == 0) {
            untied.push_back(n);
            continue;
        }
        QStringList fields = lines[train.First].trimmed().split(QLatin1Char('|'));
        const int32_t place = placeOf.at(tie);
        if (place < 0 && !keepMissing) {
            QStringList names;
            for (qsizetype c = train.First + 1; c < train.End; ++c)
                names.append(lines[c].trimmed().section(QLatin1Char('|'), 1, 1));
            result.LeftOut.append(names.join(QStringLiteral(", ")));
        } else if (fields.size() > 6) {
            fields[6] = QString::number(place);
            out.append(fields.join(QLatin1Char('|')));
            for (qsizetype c = train.First + 1; c < train.End; ++c)
                out.append(lines[c]);
            outTies.push_back(tie);
        }
    }
    // The locomotives' order counts every train's locomotives: it goes when a train is left out or stands
    // apart.
    QString orderLine;
    for (const QString &line : lines)
        if (line.trimmed().startsWith(OrderKey))
            orderLine = line;
    if (!orderLine.isEmpty() && result.LeftOut.isEmpty() && untied.empty())
        out.append(orderLine);

    if (outTies.empty()) { // no tied train is left: the others as they are
        TKeptTrainLines rest;
        AppendTrainsBehindTheirChecks(rest, outTies, lines, trains, ties, untied);
        rest.SetTies({});
        result.Lines = std::move(rest);
        return result;
    }
    TKeptTrainLines followed;
    for (const QString &line : out)
        followed.Append(line.toUtf8());
    AppendTrainsBehindTheirChecks(followed, outTies, lines, trains, ties, untied);
    followed.SetTies(TiesIfAny(std::move(outTies)));
    result.Lines = std::move(followed);
    result.Followed = true;
    return result;
}

QStringList TrainLinesForFile(const TKeptTrainsForTrack &now)
{
    QStringList lines = now.Lines.Lines();
    // Without trains the check and order lines say nothing: a plan without trains keeps its check line.
    if (KeptTrainsImpl::TrainsOf(lines).empty())
        return {};
    // The file's own check value, written before the trains, is the track's now.
    if (now.Followed)
        lines.removeFirst();
    // A check line that no train stands behind (the check value an earlier file was read with, before the
    // check lines of trains kept as they came) says nothing: written again, every save would add one.
    QStringList out;
    out.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().startsWith(KeptTrainsImpl::CheckKey)) {
            qsizetype next = i + 1;
            while (next < lines.size() && !lines[next].trimmed().startsWith(KeptTrainsImpl::CheckKey) &&
                   KeptTrainsImpl::Keyword(lines[next].trimmed()) != QLatin1String("TTrain"))
                ++next;
            if (next >= lines.size() || lines[next].trimmed().startsWith(KeptTrainsImpl::CheckKey))
                continue;
        }
        out.append(lines[i]);
    }
    return out;
}

TKeptTrainLines KeptTrainsOnly(const TKeptTrainLines &kept, const std::vector<int32_t> &chosen)
{
    using namespace KeptTrainsImpl;
    const QStringList lines = kept.Lines();
    std::vector<size_t> numbers;
    for (const int32_t n : chosen)
        if (n >= 0)
            numbers.push_back(size_t(n));
    TKeptTrainLines only;
    std::vector<uint64_t> ties;
    AppendTrainsBehindTheirChecks(only, ties, lines, TrainsOf(lines), kept.Ties(), numbers);
    only.SetTies(TiesIfAny(std::move(ties)));
    return only;
}

void AppendKeptTrains(TKeptTrainLines &lines, const TKeptTrainLines &more)
{
    using namespace KeptTrainsImpl;
    const QStringList moreLines = more.Lines();
    const std::vector<TKeptTrain> moreTrains = TrainsOf(moreLines);
    if (moreTrains.empty())
        return;
    std::vector<uint64_t> ties = lines.Ties();
    ties.resize(TrainsOf(lines.Lines()).size(), 0);
    std::vector<size_t> all(moreTrains.size());
    for (size_t n = 0; n < all.size(); ++n)
        all[n] = n;
    AppendTrainsBehindTheirChecks(lines, ties, moreLines, moreTrains, more.Ties(), all);
    lines.SetTies(TiesIfAny(std::move(ties)));
}
