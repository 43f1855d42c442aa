#include <stdlib.h>

#include "codec/Base64Codec.h"
#include "codec/Base64Tables.h"

namespace {

inline unsigned char* PutGroup(unsigned long group, unsigned char* out)
{
    out[0] = (unsigned char)(group >> 16);
    out[1] = (unsigned char)(group >> 8);
    out[2] = (unsigned char)group;
    return out + 3;
}

} // namespace

char* CBase64Codec::Decode(const char* text, int* length)
{
    if (!length)
        return 0;
    const int total = *length;
    if (total < 0 || (!text && total > 0)) {
        *length = 0;
        return 0;
    }
    const size_t size = (size_t)total + 1;
    unsigned char* const result = (unsigned char*)calloc(size, 1);
    if (!result) {
        *length = 0;
        return 0;
    }

    const unsigned char* const table = kBase64DecodeTable;
    const unsigned char* p = (const unsigned char*)text;
    const unsigned char* const end = p + total;
    unsigned char* out = result;
    unsigned long group = 0;
    int inGroup = 0;

    while (p != end && *p != '=') {
        // Whole groups of four alphabet characters; valid entries are below
        // 64, so one mask finds any kInvalid among them.
        while (inGroup == 0 && end - p >= 4) {
            const unsigned v0 = table[p[0]], v1 = table[p[1]];
            const unsigned v2 = table[p[2]], v3 = table[p[3]];
            if ((v0 | v1 | v2 | v3) & 0x80)
                break;
            out = PutGroup(((unsigned long)v0 << 18) | (v1 << 12) | (v2 << 6) | v3, out);
            p += 4;
            if (p == end || *p == '=')
                goto finished;
        }

        const unsigned char c = *p++;
        const unsigned char v = table[c];
        if (v == kInvalid) {
            if (c != '\r' && c != '\n')
                nError = 1;
            // Only reached behind a skipped character: the end test below has
            // already stopped at an "=" behind a decoded one. Padding after a
            // line break is still padding, so this "=" ends the data too.
            continue;
        }
        group = (group << 6) | v;
        if (++inGroup == 4) {
            out = PutGroup(group, out);
            group = 0;
            inGroup = 0;
        }
    }

finished:
    int count = (int)(out - result);
    if (inGroup > 0) {
        group <<= 6 * (4 - inGroup);
        // One lone character in a text of one character leaves room for two
        // bytes only; the third would be zero anyway.
        unsigned char bytes[3];
        PutGroup(group, bytes);
        const size_t room = size - (size_t)count;
        for (size_t i = 0; i < 3 && i < room; ++i)
            out[i] = bytes[i];
        count += 6 * inGroup / 8;
    }
    *length = count;
    return (char*)result;
}
