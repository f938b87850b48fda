#include "Pixels_p.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixels {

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
#else
void StreamFill(quint32* dest, int count, quint32 value)
{
    std::wmemset(reinterpret_cast<wchar_t*>(dest), wchar_t(value), size_t(count));
}

void StreamCopy(quint32* dest, const quint32* source, int count)
{
    std::memcpy(dest, source, size_t(count) * sizeof(quint32));
}
#endif

// A pixel at a time, or four, in moves the C library cannot turn into `rep movsb`.
void GuardedCopy(quint32* dest, const quint32* source, int count, bool vectors)
{
    int i = 0;
#if defined(__SSE2__)
    if (vectors)
        for (; i + 4 <= count; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i)));
#else
    (void)vectors;
#endif
    for (; i < count; ++i)
        dest[i] = source[i];
}

void FenceStreams()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

} // namespace pixels
