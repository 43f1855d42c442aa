#include <stdlib.h>
#include <string.h>

#include "codec/QPCodec.h"
#include "codec/QPTables.h"
#include "codec/TextLength.h"

namespace {

const int kGrowthStep = 10;
const int kMaxBlock = 0x7FFFFFFF;
const int kMaxColumns = 72;

// Input bytes encoded between two looks at the block's size, and the most
// room their encoding takes: each byte at most a soft line break and an
// escape, and the last write, of four bytes, may run one byte past them.
const int kChunkInput = 256;
const int kStagingSize = kChunkInput * 6 + 1;

// A chunk with at most this many escapes is text, and the next chunk is
// encoded run by run; above it, byte by byte without branches.
const int kTextEscapes = kChunkInput / 16;

// The capacity that the growth rule reaches by the time `length` bytes are
// written: before each write it adds 10 whenever 3 (before a single byte)
// or 5 (before a group of three) or fewer bytes are free, so every write
// leaves 3 or more free. The bytes free, from the start's 10 beyond the
// text, fall by what is written; once a write would leave fewer than 3, each
// step puts them back between 3 and 12. Which of those ten they are is fixed
// by the length alone, whatever the order of the writes.
inline int CapacityByTheRule(int textLength, int length)
{
    const int start = textLength + kGrowthStep;
    const int free = start - length;
    if (free >= 3)
        return start;
    return length + 3 + ((free - 3) % kGrowthStep + kGrowthStep) % kGrowthStep;
}

// realloc that leaves `*block` as it was when the heap says no.
inline bool Resize(char** block, int size)
{
    char* const resized = (char*)realloc(*block, (size_t)size);
    if (!resized)
        return false;
    *block = resized;
    return true;
}

// Where one call's encoding stands: the staging area's write position, the
// length written and the column.
struct Encoder {
    char* s;
    int length;
    int column;
    int escapes; // in the current chunk

    void SoftBreak()
    {
        s[0] = '=';
        s[1] = '\r';
        s[2] = '\n';
        s += 3;
        length += 3;
        column = 0;
    }

    // One byte, without a branch on whether it is escaped: in binary data
    // escapes and passing bytes alternate at random. Its encoding is copied
    // whole, four bytes, of which the ones beyond its length are overwritten
    // by what follows.
    void Byte(unsigned c)
    {
        // An LF starts a line of its own, so no soft break goes in front of
        // it, and it takes the new line's first column.
        if (c == '\n')
            column = 0;
        if (column >= kMaxColumns)
            SoftBreak();
        const int written = kQPEncodedBytes[c][3];
        memcpy(s, kQPEncodedBytes[c], 4);
        s += written;
        length += written;
        column += written;
        escapes += written >> 1;
    }

    // Text: a run of bytes that pass (LF aside) is copied as it is, up to the
    // end of the line; every other byte goes one by one.
    const unsigned char* Runs(const unsigned char* p, const unsigned char* end)
    {
        while (p < end) {
            if (kQPLiteralTable[*p] == kInvalid || *p == '\n') {
                Byte(*p++);
                continue;
            }
            if (column >= kMaxColumns)
                SoftBreak();
            int room = kMaxColumns - column;
            if (room > end - p)
                room = (int)(end - p);
            int n = 0;
            while (n < room && kQPLiteralTable[p[n]] != kInvalid && p[n] != '\n') {
                s[n] = (char)p[n];
                ++n;
            }
            s += n;
            p += n;
            length += n;
            column += n;
        }
        return p;
    }
};

} // namespace

char* CQPCodec::GrowOutput(char* output, int* allocated, int capacity, size_t expected, int used)
{
    const size_t have = (size_t)*allocated;
    // While little of the block is used (nothing before it is made), a text
    // that predicts an output an eighth beyond it moves at once to a new
    // block: the few bytes written are copied, where a resize later would
    // copy and touch the whole block.
    const bool larger = (size_t)used < have / 8 && expected > have + have / 8;
    if (output && capacity <= *allocated && !larger)
        return output;
    // As much as the text so far says the whole will need, and at least an
    // eighth more, so that a few resizes serve any input where the rule's
    // steps alone would move an ever larger block every few hundred bytes.
    // Encode cuts the block back to the rule's size at the end. Where the
    // heap cannot give that much, the rule's size is enough.
    size_t wanted = expected + expected / 16;
    if (wanted < have + have / 8)
        wanted = have + have / 8;
    if (wanted > (size_t)kMaxBlock)
        wanted = (size_t)kMaxBlock;
    int size = (int)wanted;
    if (size < capacity)
        size = capacity;
    if (larger) {
        char* const moved = (char*)calloc((size_t)size, 1);
        if (moved) {
            if (output) {
                memcpy(moved, output, (size_t)used);
                free(output);
            }
            *allocated = size;
            return moved;
        }
    }
    if (!output && !(output = (char*)calloc(have, 1)))
        return 0;
    if (capacity <= *allocated)
        return output;
    if (!Resize(&output, size)) {
        size = capacity;
        if (!Resize(&output, size)) {
            free(output);
            return 0;
        }
    }
    *allocated = size;
    return output;
}

char* CQPCodec::Encode(const char* text)
{
    if (!text)
        return 0;
    const size_t textLength = TextLength(text);
    if (textLength > (size_t)kQPMaxEncodeLength)
        return 0;

    Encoder e;
    e.length = 0;
    e.column = 0;
    e.escapes = 0;
    // The rule's first block is made once the first chunk has shown whether
    // the output will far outgrow it: then a larger block is made instead.
    int allocated = (int)textLength + kGrowthStep;
    char* output = 0;
    int committed = 0; // bytes in output
    char staging[kStagingSize];

    const unsigned char* const start = (const unsigned char*)text;
    const unsigned char* const end = start + textLength;
    const unsigned char* p = start;
    bool textLike = true;
    while (p < end) {
        const unsigned char* const chunkEnd = end - p > kChunkInput ? p + kChunkInput : end;
        // Straight into the block where it has room for the chunk's longest
        // encoding, as it mostly has once it is sized for the whole text.
        const bool inPlace = output && allocated - committed >= kStagingSize;
        e.s = inPlace ? output + committed : staging;
        e.escapes = 0;
        if (textLike) {
            p = e.Runs(p, chunkEnd);
        } else {
            for (; p < chunkEnd; ++p)
                e.Byte(*p);
        }
        textLike = e.escapes <= kTextEscapes;

        // The output so far, scaled to the whole text (in steps of 16 input
        // bytes: no product overflows 32 bits).
        const size_t perSixteen = (size_t)e.length / ((size_t)(p - start) / 16 + 1) + 1;
        const size_t expected = (size_t)e.length + ((size_t)(end - p) / 16 + 1) * perSixteen;
        const int capacity = CapacityByTheRule((int)textLength, e.length);
        output = GrowOutput(output, &allocated, capacity, expected, inPlace ? e.length : committed);
        if (!output)
            return 0;
        if (!inPlace)
            memcpy(output + committed, staging, (size_t)(e.length - committed));
        committed = e.length;
    }
    if (!output && !(output = (char*)calloc((size_t)allocated, 1)))
        return 0; // an empty text
    output[e.length] = 0;
    // A failed cut leaves the larger block, which is still whole.
    const int capacity = CapacityByTheRule((int)textLength, e.length);
    if (allocated != capacity)
        Resize(&output, capacity);
    return output;
}
