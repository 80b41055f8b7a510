/** @file processor_id.cpp CPUID leaves, the brand string, and the /proc/cpuinfo fallback. */
#include "foundation/processor_id.h"

#include <QFile>
#include <QStringList>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
// Reads processor identification through CPUID and falls back to the system's text description
// when the brand leaves hold nothing visible. Every request passes through `ExecuteCPUID`, where a
// replacement function, if set, answers instead of the processor; this pointer is the only shared
// state. Leaf reads are checked against the highest supported leaf first, then their registers are
// unpacked into characters and joined into the brand string.
#define KAVRO_HAS_CPUID 1
#else
#define KAVRO_HAS_CPUID 0
#endif

namespace ProcessorIdImpl {

// Null means the processor itself is asked.
TCPUIDFunction Replacement = nullptr;

// Leaves from this value up form the extended range, which reports its own highest leaf.
constexpr uint32_t ExtendedBase = 0x80000000u;

// Bytes of "/proc/cpuinfo" read: the first processor's block lies well inside.
constexpr qint64 CpuInfoReadLimit = 64 * 1024;

void AppendRegisterChars(QString &text, uint32_t value)
{
    // Takes the lowest byte first: 0x41424344 appends "DCBA". Zero bytes are appended too, as null
    // characters.
    for (int i = 0; i < 4; ++i)
        text.append(QChar(char16_t((value >> (8 * i)) & 0xFF)));
}

} // namespace ProcessorIdImpl

TCPUIDFunction SetCPUIDFunction(TCPUIDFunction function)
{
    const TCPUIDFunction previous = ProcessorIdImpl::Replacement;
    ProcessorIdImpl::Replacement = function;
    return previous;
}

bool IsCPUIDAvailable()
{
    if (ProcessorIdImpl::Replacement)
        return true;
#if defined(__x86_64__)
    return true;
#elif KAVRO_HAS_CPUID
    // On 32-bit processors the helper toggles the ID flag of the flags register and gives 0 when
    // the bit does not change.
    return __get_cpuid_max(0, nullptr) != 0;
#else
    return false;
#endif
}

TCPUIDResult ExecuteCPUID(uint32_t leaf)
{
    if (ProcessorIdImpl::Replacement)
        return ProcessorIdImpl::Replacement(leaf);
    TCPUIDResult result;
#if KAVRO_HAS_CPUID
    // On a 32-bit processor without the instruction, executing it would raise an invalid-opcode
    // fault; the result then stays all zeros.
    if (IsCPUIDAvailable())
        __cpuid(leaf, result.EAX, result.EBX, result.ECX, result.EDX);
#else
    (void)leaf;
#endif
    return result;
}

int32_t GetMaxBasicLeaf()
{
    if (!IsCPUIDAvailable())
        return -1;
    return int32_t(ExecuteCPUID(0).EAX);
}

uint32_t GetMaxExtendedLeaf()
{
    if (!IsCPUIDAvailable())
        return 0;
    return ExecuteCPUID(ProcessorIdImpl::ExtendedBase).EAX;
}

bool GetCPUIDLeaf(uint32_t leaf, int count, TCPUIDResult &result)
{
    if (!IsCPUIDAvailable())
        return false;
    // A leaf beyond the highest the processor reports would return the data of another leaf.
    if (leaf < ProcessorIdImpl::ExtendedBase) {
        const int32_t maxBasic = GetMaxBasicLeaf();
        // The sign is tested before the cast, because -1 would become 0xFFFFFFFF and let every
        // basic leaf pass.
        if (maxBasic < 0 || leaf > uint32_t(maxBasic))
            return false;
    } else if (leaf > GetMaxExtendedLeaf()) {
        // If the highest extended leaf is 0x80000001, for example, a request for 0x80000004 is
        // refused here.
        return false;
    }
    for (int i = 0; i < count; ++i)
        result = ExecuteCPUID(leaf);
    return true;
}

QString CPUIDLeafText(uint32_t leaf)
{
    TCPUIDResult r;
    if (!GetCPUIDLeaf(leaf, 1, r))
        return QString();
    QString text;
    for (uint32_t value : {r.EAX, r.EBX, r.ECX, r.EDX})
        ProcessorIdImpl::AppendRegisterChars(text, value);
    return text;
}

QString GetProcessorBrandString()
{
    // An unsupported leaf contributes an empty text, so the result can be shorter than 48
    // characters.
    const QString brand = CPUIDLeafText(0x80000002u) + CPUIDLeafText(0x80000003u) + CPUIDLeafText(0x80000004u);
    QString visible = brand;
    // Null characters are not whitespace to `trimmed()`, so they are removed from a copy to tell
    // whether anything visible remains. The brand itself is returned with its padding.
    visible.remove(QChar(u'\0'));
    if (!visible.trimmed().isEmpty())
        return brand;

    QFile cpuInfo(QStringLiteral("/proc/cpuinfo"));
    if (!cpuInfo.open(QIODevice::ReadOnly))
        return brand;
    return CpuInfoModelName(QString::fromUtf8(cpuInfo.read(ProcessorIdImpl::CpuInfoReadLimit)));
}

QString CpuInfoModelName(const QString &cpuInfoText)
{
    for (const QString &line : cpuInfoText.split(QLatin1Char('\n'))) {
        // Only the first colon separates name from value, so "model name : A: B" yields "A: B".
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        if (line.left(colon).trimmed() == QLatin1String("model name"))
            return line.mid(colon + 1).trimmed();
    }
    return QString();
}
