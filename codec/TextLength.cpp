#include <string.h>

#include "codec/TextLength.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOVOZU_CHECKED_READS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZOVOZU_CHECKED_READS 1
#endif

size_t TextLength(const char* text)
{
#ifdef ZOVOZU_CHECKED_READS
    // The aligned words below may reach past the terminator, which the
    // address sanitizer rightly reports; its own strlen checks the text.
    return strlen(text);
#else
    const unsigned char* const start = (const unsigned char*)text;
    const unsigned char* p = start;
    // A few cache lines at a time, aligned: the block that holds the terminator
    // lies in one page with it, so reading all of it never faults.
    const size_t block = 256;
    for (; (size_t)p % block; ++p) {
        if (!*p)
            return (size_t)(p - start);
    }
    const size_t ones = (size_t)-1 / 0xFF;
    const size_t highs = ones << 7;
    const int words = (int)(block / sizeof(size_t));
    for (;; p += block) {
        // Two words a step: on 32-bit x86 one word a step is too many
        // instructions per byte to keep enough cache lines coming.
        size_t zeros = 0;
#if defined(__GNUC__) && defined(__SSE2__)
        // Kept a loop, which the compiler vectorises: unrolled whole into
        // words (GCC at -O3) it took 2.4 ms over 16 MB against 2.0, in four
        // times the code. Without vectors the unrolled words are the faster.
#pragma GCC unroll 1
#endif
        for (int i = 0; i < words; i += 2) {
            size_t a, b;
            memcpy(&a, p + i * sizeof a, sizeof a);
            memcpy(&b, p + (i + 1) * sizeof a, sizeof a);
            zeros |= ((a - ones) & ~a) | ((b - ones) & ~b);
        }
        if (zeros & highs)
            break;
    }
    while (*p)
        ++p;
    return (size_t)(p - start);
#endif
}
