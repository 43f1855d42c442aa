#include <stdlib.h>
#include <string.h>

#include "codec/QPCodec.h"
#include "codec/QPTables.h"

char* CQPCodec::Decode(const char* text)
{
    if (!text)
        return 0;
    unsigned char* const result = (unsigned char*)calloc(strlen(text) + 1, 1);
    if (!result)
        return 0;

    const unsigned char* p = (const unsigned char*)text;
    unsigned char* out = result;
    for (;;) {
        unsigned char c;
        while ((c = *p) != '=' && c != 0) {
            *out++ = c;
            ++p;
        }
        if (c == 0)
            break;

        // p is at "=". The byte after it is read only if it is no terminator.
        const unsigned char d1 = p[1];
        if (d1 == 0 || p[2] == 0) {
            nError = 1;
            break;
        }
        const unsigned char d2 = p[2];
        const unsigned char high = kHexDigitTable[d1];
        const unsigned char low = kHexDigitTable[d2];
        if (high != kInvalid && low != kInvalid) {
            *out++ = (unsigned char)(high * 16 + low);
            p += 3;
        } else if (high == kInvalid && d1 == '\r' && d2 == '\n') {
            p += 3; // soft line break
        } else {
            // Only the "=" is dropped; the two bytes behind it are read again
            // as text. That includes "=", digit, CR, LF: a broken escape in
            // front of a line end keeps its digit and the line end.
            nError = 1;
            ++p;
        }
    }
    return (char*)result;
}
