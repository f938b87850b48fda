#include "Tuning.h"

#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <cstring>

namespace {

bool MadeByAmd()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned leaf = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(0, &leaf, &ebx, &ecx, &edx))
        return false;
    char vendor[13] = {};
    std::memcpy(vendor, &ebx, 4);
    std::memcpy(vendor + 4, &edx, 4);
    std::memcpy(vendor + 8, &ecx, 4);
    return std::strcmp(vendor, "AuthenticAMD") == 0;
#else
    return false;
#endif
}

// A cache's size in bytes as the C library reads it from the processor; 0 when unknown.
qsizetype CacheBytes(int name)
{
    const long bytes = sysconf(name);
    return bytes > 0 ? qsizetype(bytes) : 0;
}

} // namespace

RasterTuning RasterTuning::ForThisMachine()
{
    RasterTuning tuning;
    if (const qsizetype core = CacheBytes(_SC_LEVEL2_CACHE_SIZE); core >= (64 << 10)) {
        tuning.bandBytes = int(std::min<qsizetype>(core, 8 << 20));
        tuning.narrowLayoutBytes = core / 2;
    }
    if (const qsizetype last = CacheBytes(_SC_LEVEL3_CACHE_SIZE); last > 0)
        tuning.streamBytes = 2 * last;
    tuning.copyGuard = MadeByAmd();
#if !defined(__SSE2__)
    tuning.vectors = false;
#endif
    return tuning;
}
