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
    using namespace KeptTrainsImpl;
    TKeptTrainsForTrack result;
    const TKeptTrainLines &kept = plan.KeptTrainLines();
    result.Lines = kept;
    const std::vector<uint64_t> &ties = kept.Ties();
    if (ties.empty() || std::find(ties.begin(), ties.end(), uint64_t(0)) != ties.end())
        return result;

    // Where each tied piece stands now: the first piece that carries its serial.
    std::unordered_map<uint64_t, int32_t> placeOf;
    placeOf.reserve(ties.size());
    for (const uint64_t tie : ties)
        placeOf.emplace(tie, -1);
    for (int32_t i = 0; i < plan.RailCount(); ++i)
        if (auto it = placeOf.find(plan.ReadRail(i).Serial); it != placeOf.end() && it->second < 0)
            it->second = i;

    const QStringList lines = kept.Lines();
    QStringList out{CheckKey + CheckNumber(TrackCheckValue(plan))};
    std::vector<uint64_t> outTies;
    QString orderLine;
    size_t train = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        if (trimmed.startsWith(OrderKey)) {
            orderLine = lines[i];
            continue;
        }
        if (Keyword(trimmed) != QLatin1String("TTrain") || train >= ties.size())
            continue; // check lines give way to the one above; a car line belongs to the train before it
        QStringList fields = trimmed.split(QLatin1Char('|'));
        const int32_t cars = fields.size() > 4 ? std::max(fields[4].toInt(), 0) : 0;
        // The train's car lines: those right after it, at most as many as it names.
        qsizetype end = i + 1;
        while (end < lines.size() && end - i - 1 < cars &&
               Keyword(lines[end].trimmed()) == QLatin1String("TRailcar"))
            ++end;
        const uint64_t tie = ties[train++];
        const int32_t place = placeOf.at(tie);
        if (place < 0 && !keepMissing) {
            QStringList names;
            for (qsizetype c = i + 1; c < end; ++c)
                names.append(lines[c].trimmed().section(QLatin1Char('|'), 1, 1));
            result.LeftOut.append(names.join(QStringLiteral(", ")));
        } else if (fields.size() > 6) {
            fields[6] = QString::number(place);
            out.append(fields.join(QLatin1Char('|')));
            for (qsizetype c = i + 1; c < end; ++c)
                out.append(lines[c]);
            outTies.push_back(tie);
        }
        i = end - 1;
    }
    if (!orderLine.isEmpty() && result.LeftOut.isEmpty())
        out.append(orderLine);

    TKeptTrainLines followed;
    for (const QString &line : out)
        followed.Append(line.toUtf8());
    followed.SetTies(std::move(outTies));
    result.Lines = std::move(followed);
    result.Followed = true;
    return result;
}
