#include <stdlib.h>
#include <string.h>

#include "codec/QPCodec.h"
#include "codec/QPTables.h"

namespace {

const int kGrowthStep = 10;
const int kMaxColumns = 72;
const char kUpperHexDigits[] = "0123456789ABCDEF";

// Input bytes encoded into the staging area between two resizes. Each byte
// takes at most a soft line break and an escape, and the last write may run
// two bytes past its length.
const int kChunkInput = 256;
const int kStagingSize = kChunkInput * 6 + 2;

} // namespace

inline int CQPCodec::GrowCapacity(int length, int capacity, unsigned char singleByte)
{
    const int margin = singleByte ? 3 : 5;
    return length >= capacity - margin ? capacity + kGrowthStep : capacity;
}

char* CQPCodec::GrowOutput(char* output, int allocated, int capacity)
{
    if (capacity == allocated)
        return output;
    return (char*)realloc(output, (size_t)capacity);
}

char* CQPCodec::Encode(const char* text)
{
    if (!text)
        return 0;
    const size_t textLength = strlen(text);
    if (textLength > (size_t)kQPMaxEncodeLength)
        return 0;

    int capacity = (int)textLength + kGrowthStep;
    char* output = (char*)calloc((size_t)capacity, 1);
    if (!output)
        return 0;
    int allocated = capacity;
    int length = 0;    // written, staged included
    int committed = 0; // copied into output
    int column = 0;
    char staging[kStagingSize];

    const unsigned char* p = (const unsigned char*)text;
    const unsigned char* const end = p + textLength;
    while (p < end) {
        const unsigned char* const chunkEnd = end - p > kChunkInput ? p + kChunkInput : end;
        char* s = staging;
        for (; p < chunkEnd; ++p) {
            const unsigned c = *p;
            // An LF starts a line of its own, so no soft break goes in front
            // of it, and it takes the new line's first column.
            if (c == '\n')
                column = 0;
            if (column >= kMaxColumns) {
                capacity = GrowCapacity(length, capacity, 0);
                s[0] = '=';
                s[1] = '\r';
                s[2] = '\n';
                s += 3;
                length += 3;
                column = 0;
            }
            // Branch-free: in binary data escapes and plain bytes alternate
            // at random. The digits are written behind a plain byte too and
            // then overwritten.
            const unsigned escape = kQPLiteralTable[c] == kInvalid;
            capacity = GrowCapacity(length, capacity, (unsigned char)(escape ^ 1));
            s[0] = (char)(c ^ ((c ^ '=') & (0u - escape)));
            s[1] = kUpperHexDigits[c >> 4];
            s[2] = kUpperHexDigits[c & 15];
            const int written = 1 + 2 * (int)escape;
            s += written;
            length += written;
            column += written;
        }
        char* const grown = GrowOutput(output, allocated, capacity);
        if (!grown) {
            free(output);
            return 0;
        }
        output = grown;
        allocated = capacity;
        memcpy(output + committed, staging, (size_t)(length - committed));
        committed = length;
    }
    output[length] = 0;
    return output;
}
