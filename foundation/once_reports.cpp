#include "foundation/once_reports.h"

#include <map>

namespace OnceReportsImpl {

// Reports by text. A text is held once however often it comes; the texts are few (class name,
// operation and index), so the map stays small.
std::map<QString, int64_t> &Counts()
{
    static std::map<QString, int64_t> counts;
    return counts;
}

bool IsPowerOfTwo(int64_t n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

} // namespace OnceReportsImpl

void ReportOnce(const QString &text, TMsgDlgType type)
{
    const int64_t n = ++OnceReportsImpl::Counts()[text];
    if (n == 1) {
        MessageDlgBeep(text, type, mbOKOnly, -1);
        return;
    }
    if (OnceReportsImpl::IsPowerOfTwo(n))
        qWarning("%s (reported %lld times)", qPrintable(text), static_cast<long long>(n));
}

int64_t ReportCount(const QString &text)
{
    const auto &counts = OnceReportsImpl::Counts();
    const auto it = counts.find(text);
    return it == counts.end() ? 0 : it->second;
}

void ResetOnceReports()
{
    OnceReportsImpl::Counts().clear();
}
