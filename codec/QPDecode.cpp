#include <stdlib.h>
#include <string.h>

#include "codec/QPCodec.h"
#include "codec/QPTables.h"
#include "codec/TextLength.h"

namespace {

// Text is decoded a block at a time, each block in the way that suits the
// one before it: with more escapes than this in 256 bytes (binary data, where
// escapes and plain bytes alternate at random), byte by byte without a branch
// on which it is; with fewer (text), run by run.
const int kBlock = 256;
const int kBinaryEscapes = kBlock * 3 / 16;

// Where one call's decoding stands.
struct Decoder {
    const unsigned char* p;
    unsigned char* out;
    int error;
    int escapes; // in the current block

    // p is at "=", with two more bytes before the terminator: the escape's
    // byte, a soft line break, or a malformed escape of which only the "="
    // is dropped and the two bytes behind it are read again as text. That
    // includes "=", digit, CR, LF: a broken escape in front of a line end
    // keeps its digit and the line end.
    void Escape()
    {
        const unsigned char high = kHexDigitTable[p[1]];
        const unsigned char low = kHexDigitTable[p[2]];
        ++escapes;
        if (high != kInvalid && low != kInvalid) {
            *out++ = (unsigned char)(high * 16 + low);
            p += 3;
        } else if (p[1] == '\r' && p[2] == '\n') {
            p += 3;
        } else {
            error = 1;
            ++p;
        }
    }

    // Text: the bytes up to the next "=" are copied as they are.
    void Runs(const unsigned char* end)
    {
        while (p < end) {
            unsigned char c;
            while (p < end && (c = *p) != '=') {
                *out++ = c;
                ++p;
            }
            if (p < end)
                Escape();
        }
    }

    // Binary data: the byte written is the escape's value or the plain
    // byte, and the step is 3 or 1, both chosen without a branch. Soft line
    // breaks and malformed escapes, rare, take the branch to Escape.
    void Steps(const unsigned char* end)
    {
        while (p < end) {
            const unsigned c = p[0];
            const unsigned high = kHexDigitTable[p[1]];
            const unsigned low = kHexDigitTable[p[2]];
            const unsigned escape = c == '=';
            if (escape & ((high | low) >> 7)) {
                Escape();
                continue;
            }
            *out++ = (unsigned char)(escape ? high * 16 + low : c);
            p += 1 + 2 * escape;
            escapes += (int)escape;
        }
    }
};

} // namespace

char* CQPCodec::Decode(const char* text)
{
    if (!text)
        return 0;
    const size_t length = TextLength(text);
    unsigned char* const result = (unsigned char*)calloc(length + 1, 1);
    if (!result)
        return 0;

    Decoder d;
    d.p = (const unsigned char*)text;
    d.out = result;
    d.error = 0;
    // Before `whole`, every escape has its two bytes before the terminator.
    const unsigned char* const end = d.p + length;
    const unsigned char* const whole = length >= 2 ? end - 2 : d.p;
    bool binary = false;
    while (d.p < whole) {
        const unsigned char* const blockEnd = whole - d.p > kBlock ? d.p + kBlock : whole;
        d.escapes = 0;
        if (binary)
            d.Steps(blockEnd);
        else
            d.Runs(blockEnd);
        binary = d.escapes > kBinaryEscapes;
    }
    // The last bytes: an escape cut short by the terminator ends the text.
    while (d.p < end) {
        if (*d.p == '=') {
            d.error = 1;
            break;
        }
        *d.out++ = *d.p++;
    }
    if (d.error)
        nError = 1;
    return (char*)result;
}
