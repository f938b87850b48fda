#include "Pixels_p.h"

#include <cwchar>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixels {
namespace {

// wmemset is the C library's 32-bit fill, vectorised for the processor it runs on; wchar_t
// is 32 bits here. Below a few pixels its call costs more than the stores.
static_assert(sizeof(wchar_t) == sizeof(quint32));
void CachedFill(quint32* dest, int count, quint32 value)
{
    if (count <= 8)
        return FillShort(dest, count, value);
    std::wmemset(reinterpret_cast<wchar_t*>(dest), wchar_t(value), size_t(count));
}

#if defined(__SSE2__)
// The run up to a 16-byte boundary as usual, then four pixels a store past the caches.
void StreamFill(quint32* dest, int count, quint32 value)
{
    for (; reinterpret_cast<quintptr>(dest) % 16 && count > 0; --count)
        *dest++ = value;
    const __m128i v = _mm_set1_epi32(int(value));
    for (; count >= 4; count -= 4, dest += 4) {
        assert(reinterpret_cast<quintptr>(dest) % 16 == 0);
        _mm_stream_si128(reinterpret_cast<__m128i*>(dest), v);
    }
    FillShort(dest, count, value);
}

void StreamCopy(quint32* dest, const quint32* source, int count)
{
    for (; reinterpret_cast<quintptr>(dest) % 16 && count > 0; --count)
        *dest++ = *source++;
    for (; count >= 4; count -= 4, dest += 4, source += 4) {
        assert(reinterpret_cast<quintptr>(dest) % 16 == 0);
        _mm_stream_si128(reinterpret_cast<__m128i*>(dest), _mm_loadu_si128(reinterpret_cast<const __m128i*>(source)));
    }
    std::memcpy(dest, source, size_t(count) * sizeof(quint32));
}

void VectorCopy(quint32* dest, const quint32* source, int count)
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i)));
    for (; i < count; ++i)
        dest[i] = source[i];
}
#endif

// A pixel at a time, which no C library routine turns into `rep movsb`.
void PlainCopy(quint32* dest, const quint32* source, int count)
{
    for (int i = 0; i < count; ++i)
        dest[i] = source[i];
}

// Whether the destination lies within a cache line past the source modulo 4 KiB, where
// `rep movsb` crawls.
bool Near(const quint32* dest, const quint32* source)
{
    const quintptr apart = (quintptr(dest) - quintptr(source)) % 4096;
    return apart != 0 && apart < 64;
}

} // namespace

void Stores::Fill(quint32* dest, int count, quint32 value) const
{
#if defined(__SSE2__)
    if (stream && vectors && count >= 16)
        return StreamFill(dest, count, value);
#endif
    CachedFill(dest, count, value);
}

void Stores::Copy(quint32* dest, const quint32* source, int count) const
{
#if defined(__SSE2__)
    if (vectors && stream && count >= 16)
        return StreamCopy(dest, source, count);
    if (copyGuard && Near(dest, source))
        return vectors ? VectorCopy(dest, source, count) : PlainCopy(dest, source, count);
#else
    if (copyGuard && Near(dest, source))
        return PlainCopy(dest, source, count);
#endif
    std::memcpy(dest, source, size_t(count) * sizeof(quint32));
}

void Streamed()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

} // namespace pixels
