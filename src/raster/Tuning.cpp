#include "raster/Tuning.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

bool MadeByAmd()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned leaf = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(0, &leaf, &ebx, &ecx, &edx))
        return false;
    // CPUID leaf 0 spells the vendor in EBX, EDX, ECX order; the thirteenth byte stays zero to end
    // the string.
    char vendor[13] = {};
    std::memcpy(vendor, &ebx, 4);
    std::memcpy(vendor + 4, &edx, 4);
    std::memcpy(vendor + 8, &ecx, 4);
    return std::strcmp(vendor, "AuthenticAMD") == 0;
#else
    return false;
#endif
}

// The size in bytes of the first processor's data or unified cache of `level`, as the kernel
// reports it; 0 when it does not.
qsizetype CacheBytes(int level)
{
    // More than the kernel lists for any processor: data and instruction caches of two
    // levels, a third and a fourth.
    constexpr int cacheIndexes = 8;
    for (int index = 0; index < cacheIndexes; ++index) {
        const std::string dir = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/";
        std::ifstream levelFile(dir + "level"), typeFile(dir + "type"), sizeFile(dir + "size");
        int l = 0;
        std::string type, size;
        if (!(levelFile >> l) || !(typeFile >> type) || !(sizeFile >> size))
            return 0;
        if (l != level || type == "Instruction")
            continue;
        // "1024K", "32M"
        char* unit = nullptr;
        const long long n = std::strtoll(size.c_str(), &unit, 10);
        const int shift = *unit == 'K' ? 10 : *unit == 'M' ? 20 : 0;
        return n > 0 ? qsizetype(n) << shift : 0;
    }
    return 0;
}

} // namespace

RasterTuning RasterTuning::ForThisMachine()
{
    // No processor's second-level cache is smaller: a lesser reading is taken to be wrong,
    // and the default band kept.
    constexpr qsizetype smallestCoreCache = 64 << 10;
    // The largest band that ./bench's row of bands measures: beyond it no gain is known.
    constexpr qsizetype largestBand = 8 << 20;
    RasterTuning tuning;
    if (const qsizetype core = CacheBytes(2); core >= smallestCoreCache)
        tuning.bandBytes = int(std::min(core, largestBand));
    if (const qsizetype last = CacheBytes(3); last > 0)
        tuning.streamBytes = 2 * last;
    tuning.copyGuard = MadeByAmd();
#if !defined(__SSE2__)
    tuning.vectors = false;
#endif
    return tuning;
}
