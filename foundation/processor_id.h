#pragma once
/** @file processor_id.h Processor identification through the CPUID instruction of x86 processors,
 *  for the brand string of the system information report; "/proc/cpuinfo" where CPUID gives none. */
#include <cstdint>

#include <QString>

/** The four registers one CPUID leaf returns. */
struct TCPUIDResult {
    uint32_t EAX = 0;
    uint32_t EBX = 0;
    uint32_t ECX = 0;
    uint32_t EDX = 0;
};

/** Runs CPUID for one leaf (ECX not set). */
using TCPUIDFunction = TCPUIDResult (*)(uint32_t leaf);

/** Makes `function` answer every CPUID request in place of the processor (tests act as another
 *  processor this way); nullptr goes back to the processor. @return the function it replaces */
TCPUIDFunction SetCPUIDFunction(TCPUIDFunction function);

/** Returns true when the processor has the CPUID instruction (or a replacement function is set). */
bool IsCPUIDAvailable();
/** Runs CPUID with EAX = leaf and returns the four registers; zeros without CPUID. */
TCPUIDResult ExecuteCPUID(uint32_t leaf);
/** Returns EAX of leaf 0, the highest basic leaf; -1 without CPUID. */
int32_t GetMaxBasicLeaf();
/** Returns EAX of leaf $80000000, the highest extended leaf; 0 without CPUID. */
uint32_t GetMaxExtendedLeaf();
/** Runs a supported leaf `count` times and keeps the last result in `result` (count 0 leaves it).
 *  @return false without CPUID or when the processor does not have the leaf */
bool GetCPUIDLeaf(uint32_t leaf, int count, TCPUIDResult &result);
/** Returns the 16 characters of EAX, EBX, ECX, EDX, each register lowest byte first; empty when the
 *  leaf is not supported. */
QString CPUIDLeafText(uint32_t leaf);
/** Returns the processor's brand string untrimmed: leaves $80000002..$80000004 (48 characters with
 *  the processor's padding, shorter when some are missing); when CPUID gives no brand, the
 *  "model name" of /proc/cpuinfo. */
QString GetProcessorBrandString();

/** Returns the value of the first "model name" line of a /proc/cpuinfo text, trimmed; empty when
 *  there is none. */
QString CpuInfoModelName(const QString &cpuInfoText);
