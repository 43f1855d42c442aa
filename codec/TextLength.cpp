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
    const size_t line = 256;
    for (; (size_t)p % line; ++p) {
        if (!*p)
            return (size_t)(p - start);
    }
    const size_t ones = (size_t)-1 / 0xFF;
    const size_t highs = ones << 7;
    const int words = (int)(line / sizeof(size_t));
    for (;; p += line) {
        size_t zeros = 0;
        for (int i = 0; i < words; ++i) {
            size_t w;
            memcpy(&w, p + i * sizeof w, sizeof w);
            zeros |= (w - ones) & ~w;
        }
        if (zeros & highs)
            break;
    }
    while (*p)
        ++p;
    return (size_t)(p - start);
#endif
}
