/*
 * Encodes bytes as MIME Base64. One calloc is sized up front. Each 57-byte run becomes a
 * 76-character line ending in CR LF, leftover whole groups follow, and a one- or two-byte tail is
 * padded with "=". The terminating zero comes from calloc.
 */
#include <stdlib.h>
#include <string.h>

#include "codec/Base64Codec.h"
#include "codec/Base64Tables.h"

namespace {

const int kGroupsPerLine = 19; // 76 characters
const int kBytesPerLine = 3 * kGroupsPerLine;

inline unsigned char* EncodeGroup(const unsigned char* in, unsigned char* out)
{
    // The three bytes form 24 bits. Each 12-bit half indexes kBase64Pairs, which yields its two
    // characters at once.
    const unsigned long v = ((unsigned long)in[0] << 16) | ((unsigned long)in[1] << 8) | in[2];
    memcpy(out, kBase64Pairs + 2 * (v >> 12), 2);
    memcpy(out + 2, kBase64Pairs + 2 * (v & 0xFFF), 2);
    return out + 4;
}

} // namespace

char* CBase64Codec::Encode(const char* data, int length)
{
    if (length < 0 || length >= kBase64MaxEncodeLength || (!data && length > 0))
        return 0;

    // Sized before any work: the text plus 6 to 9 spare zero bytes, one of
    // which terminates it.
    const int q = 4 * length / 3;
    // Example: 100 bytes give q = 133 and a block of 145 bytes. The output is 78 for the first
    // line, 56 for the 14 groups after it and 4 for the padded tail, 138 in all.
    unsigned char* const result = (unsigned char*)calloc(q + 2 * (q / 76) + 10, 1);
    if (!result)
        return 0;

    const unsigned char* in = (const unsigned char*)data;
    unsigned char* out = result;
    int remaining = length;

    // Every run of 57 bytes fills one line, the input's last run included.
    while (remaining >= kBytesPerLine) {
        for (int g = 0; g < kGroupsPerLine; ++g) {
            out = EncodeGroup(in, out);
            in += 3;
        }
        *out++ = '\r';
        *out++ = '\n';
        remaining -= kBytesPerLine;
    }
    while (remaining >= 3) {
        out = EncodeGroup(in, out);
        in += 3;
        remaining -= 3;
    }

    // Missing bytes count as zero bits, so the last character used carries only real bits.
    if (remaining == 1) {
        const unsigned long v = (unsigned long)in[0] << 16;
        out[0] = (unsigned char)kBase64Alphabet[(v >> 18) & 63];
        out[1] = (unsigned char)kBase64Alphabet[(v >> 12) & 63];
        out[2] = '=';
        out[3] = '=';
    } else if (remaining == 2) {
        const unsigned long v = ((unsigned long)in[0] << 16) | ((unsigned long)in[1] << 8);
        out[0] = (unsigned char)kBase64Alphabet[(v >> 18) & 63];
        out[1] = (unsigned char)kBase64Alphabet[(v >> 12) & 63];
        out[2] = (unsigned char)kBase64Alphabet[(v >> 6) & 63];
        out[3] = '=';
    }
    return (char*)result;
}
