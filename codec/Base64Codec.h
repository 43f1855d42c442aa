#ifndef ZOVOZU_CODEC_BASE64_CODEC_H
#define ZOVOZU_CODEC_BASE64_CODEC_H

// Base64 as MIME lays it out: the standard alphabet, "=" padding, CR LF after
// every 76 characters. Results are zero-terminated blocks from calloc that the
// caller releases with free().
class CBase64Codec {
public:
    CBase64Codec();
    ~CBase64Codec();

    // Encodes exactly `length` bytes of `data` (zero bytes allowed).
    // Null for a length outside 0 .. kBase64MaxEncodeLength - 1, for null data
    // with a positive length, or when the heap is exhausted.
    char* Encode(const char* data, int length);

    // Decodes the first *length characters of `text`. Line breaks are passed
    // over; other characters outside the alphabet are passed over too but set
    // nError. An "=" ends the data. On return *length holds the number of
    // decoded bytes; the block is *length + 1 bytes on entry, zero-filled, so
    // it also reads as a zero-terminated string. Null (and a count of 0) for a
    // negative count, null text with a positive count, or heap exhaustion.
    char* Decode(const char* text, int* length);

    // 0 until a decoding meets a foreign character other than CR or LF; then
    // 1 for the rest of the object's life.
    int nError;
};

// Lengths from here on would overflow the 32-bit size arithmetic.
const int kBase64MaxEncodeLength = 1 << 29;

#endif
