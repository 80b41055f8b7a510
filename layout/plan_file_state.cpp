#include "layout/plan_file_state.h"

#include <atomic>
#include <chrono>

QString PlanStamp;
QStringList TrainsList;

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
    PlanStamp.clear();
    TrainsList.clear();
    PlanFileStateImpl::Clipboard = nullptr;
}
