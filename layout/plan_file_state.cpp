#include "layout/plan_file_state.h"

#include <atomic>
#include <chrono>


namespace PlanFileStateImpl {

// A check-value line whose value holds no field separator: one that does could be read as a car line
// by a train whose car lines run into it, so it is kept like any other line.
bool IsPlainCheckLine(QByteArrayView line)
{
    return line.startsWith("# CS=") && !line.contains('|');
}

} // namespace PlanFileStateImpl

void TKeptTrainLines::Append(QByteArrayView line)
{
    const bool check = PlanFileStateImpl::IsPlainCheckLine(line);
    if (check && LastIsCheck && Count > 0) {
        Text.truncate(LastStart);
        --Count;
    }
    LastStart = Text.size();
    // A line never holds a line feed: the reader splits the text at them.
    Text.append(line.data(), line.size());
    Text.append('\n');
    ++Count;
    LastIsCheck = check;
}

QStringList TKeptTrainLines::Lines() const
{
    QStringList lines;
    lines.reserve(Count);
    for (qsizetype from = 0; from < Text.size();) {
        const qsizetype end = Text.indexOf('\n', from);
        lines.append(QString::fromUtf8(Text.constData() + from, end - from));
        from = end + 1;
    }
    return lines;
}

void TKeptTrainLines::clear()
{
    Text = QByteArray();
    TiedPieces.clear();
    Count = 0;
    LastStart = 0;
    LastIsCheck = false;
}

namespace PlanFileStateImpl {
TPlanClipboard *Clipboard = nullptr;
std::atomic<uint32_t> StampCounter{0};
} // namespace PlanFileStateImpl

// No reader interprets the stamp; it only has to differ between saves and copies.
QString MakeSaveStamp()
{
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    const int64_t ms = duration_cast<milliseconds>(now).count();
    const uint32_t count = ++PlanFileStateImpl::StampCounter;
    return QStringLiteral("#@%1%2%3")
        .arg(ms % 1000, 3, 10, QLatin1Char('0'))
        .arg(ms / 1000, 0, 16)
        .arg(count, 4, 16, QLatin1Char('0'));
}

TPlanClipboard *SetPlanClipboard(TPlanClipboard *clipboard)
{
    TPlanClipboard *previous = PlanFileStateImpl::Clipboard;
    PlanFileStateImpl::Clipboard = clipboard;
    return previous;
}

TPlanClipboard *PlanClipboard()
{
    return PlanFileStateImpl::Clipboard;
}

void ResetPlanFileState()
{
    PlanFileStateImpl::Clipboard = nullptr;
}
