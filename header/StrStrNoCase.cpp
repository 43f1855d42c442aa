#include "header/StrStrNoCase.h"

namespace {

// Only a to z: bytes from 0x80 are left alone, whatever the code page.
unsigned char Folded(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? (unsigned char)(c - 'a' + 'A') : c;
}

} // namespace

// Compares in place instead of upper-casing copies: with no heap request the
// search cannot fail, so a marker is never missed for want of memory (a
// missed end marker would cost the decoder the text behind the word).
const char* StrStrNoCase(const char* text, const char* pattern)
{
    if (!text || !pattern)
        return 0;
    const unsigned char* const p = (const unsigned char*)pattern;
    if (!*p)
        return text;
    const unsigned char first = Folded(*p);
    for (const unsigned char* t = (const unsigned char*)text; *t; ++t) {
        if (Folded(*t) != first)
            continue;
        size_t i = 1;
        while (p[i] && Folded(t[i]) == Folded(p[i]))
            ++i;
        if (!p[i])
            return (const char*)t;
    }
    return 0;
}
