/** @file main.cpp Entry of the benchmark program; the benchmarks live in the other files of this folder. */
#include <benchmark/benchmark.h>

#include "foundation/system_routines.h"

// The benchmarks run with the allocator set up as the program sets it up.
int main(int argc, char **argv)
{
    KeepFreedMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
