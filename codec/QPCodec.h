#ifndef ZOVOZU_CODEC_QP_CODEC_H
#define ZOVOZU_CODEC_QP_CODEC_H

#include <stddef.h>

// Quoted-printable: "=" and two upper-case hexadecimal digits stand for a
// byte, "=" CR LF is a soft line break. Results are zero-terminated blocks
// from the C heap that the caller releases with free().
class CQPCodec {
public:
    CQPCodec();
    ~CQPCodec();

    // Decodes the zero-terminated `text` into a zero-filled block of
    // strlen(text) + 1 bytes. A malformed escape sets nError; decoding goes on
    // behind it, except that an escape cut short by the end of the text ends
    // it. Null for null text or heap exhaustion.
    char* Decode(const char* text);

    // Encodes the zero-terminated `text`, escaping every byte outside the safe
    // set and breaking lines softly after 72 columns. Only the bytes up to the
    // terminator are defined. Null for null text, a text longer than
    // kQPMaxEncodeLength, or heap exhaustion.
    char* Encode(const char* text);

    // 0 until a decoding meets a malformed escape; then 1 for good.
    int nError;

private:
    // Makes the output block, of `*allocated` bytes of which `used` hold
    // output, hold at least the `capacity` that the growth rule has reached
    // (10 bytes more whenever 3 before a single byte, or 5 before a group of
    // three, or fewer are free), growing it towards the `expected` size of
    // the whole output, early while little of it is used; updates
    // `*allocated`. A null `output` is no block yet, `*allocated` then the
    // rule's first size. Returns the block to write to, or null when the heap
    // is exhausted, the old block then released.
    static char* GrowOutput(char* output, int* allocated, int capacity, size_t expected, int used);
};

// Longer texts could need more than a 32-bit capacity once escaped.
const int kQPMaxEncodeLength = 1 << 29;

#endif
