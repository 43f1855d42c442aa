#include <stdlib.h>
#include <string.h>

#include "codec/QPCodec.h"
#include "codec/QPTables.h"

namespace {

const int kGrowthStep = 10;
const int kMaxColumns = 72;
const char kUpperHexDigits[] = "0123456789ABCDEF";

} // namespace

inline char* CQPCodec::GrowOutput(char* output, int length, int& capacity, unsigned char singleByte)
{
    const int margin = singleByte ? 3 : 5;
    if (length < capacity - margin)
        return output;
    char* const grown = (char*)realloc(output, (size_t)capacity + kGrowthStep);
    if (grown)
        capacity += kGrowthStep;
    return grown;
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
    int length = 0;
    int column = 0;

    for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
        const unsigned char c = *p;
        // An LF starts a line of its own, so no soft break goes in front of
        // it, and it takes the new line's first column.
        if (c == '\n')
            column = 0;
        if (column >= kMaxColumns) {
            char* const grown = GrowOutput(output, length, capacity, 0);
            if (!grown)
                goto exhausted;
            output = grown;
            output[length] = '=';
            output[length + 1] = '\r';
            output[length + 2] = '\n';
            length += 3;
            column = 0;
        }
        if (kQPLiteralTable[c] == kInvalid) {
            char* const grown = GrowOutput(output, length, capacity, 0);
            if (!grown)
                goto exhausted;
            output = grown;
            output[length] = '=';
            output[length + 1] = kUpperHexDigits[c >> 4];
            output[length + 2] = kUpperHexDigits[c & 15];
            length += 3;
            column += 3;
        } else {
            char* const grown = GrowOutput(output, length, capacity, 1);
            if (!grown)
                goto exhausted;
            output = grown;
            output[length] = (char)c;
            length += 1;
            column += 1;
        }
    }
    output[length] = 0;
    return output;

exhausted:
    free(output);
    return 0;
}
