#ifndef ZOVOZU_CODEC_QP_CODEC_H
#define ZOVOZU_CODEC_QP_CODEC_H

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
    // The growth rule, applied before every write: when 3 (before a single
    // byte) or 5 (before an escape or a soft line break) or fewer bytes are
    // free behind `length`, the capacity grows by 10.
    static int GrowCapacity(int length, int capacity, unsigned char singleByte);

    // Brings the output block from `allocated` to the `capacity` that the
    // rule has reached. Writes are staged a chunk at a time, so one resize
    // covers the steps of a chunk. Returns the block to write to, or null when
    // the heap is exhausted; the old block is then still the caller's.
    static char* GrowOutput(char* output, int allocated, int capacity);
};

// Longer texts could need more than a 32-bit capacity once escaped.
const int kQPMaxEncodeLength = 1 << 29;

#endif
