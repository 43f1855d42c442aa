#include "header/HeaderDecoder.h"

#include <stdlib.h>
#include <string.h>

#include "codec/Base64Codec.h"
#include "codec/QPCodec.h"
#include "header/StrStrNoCase.h"

namespace {

// Offset of the first occurrence of `marker` in `text`, ignoring case, or -1.
long Position(const char* text, const char* marker)
{
    const char* const at = StrStrNoCase(text, marker);
    return at ? (long)(at - text) : -1;
}

// Where the word's end marker is, counted from its "=?", or -1. A Q text that
// begins with an escape ("?Q?=E9") holds a "?=" that is no end marker; only a
// "Q?=" right behind the character-set name means that, so a "Q?=" further on
// (in a later word, or ending a Q text in "Q") cannot hide the real end.
long EndPosition(const char* word)
{
    const char* const nameEnd = strchr(word + 2, '?');
    if (nameEnd && (nameEnd[1] == 'Q' || nameEnd[1] == 'q') && nameEnd[2] == '?' && nameEnd[3] == '=') {
        const long q = (long)(nameEnd + 1 - word);
        const long e = Position(word + q + 3, "?=");
        return e >= 0 ? e + q + 3 : -1;
    }
    return Position(word, "?=");
}

// The heap failed to give a decoding: the line keeps its word as it was, end
// marker included, instead of losing the text behind it.
char* Undecoded(char* line, char* endMarker)
{
    if (endMarker)
        *endMarker = '?';
    return line;
}

} // namespace

char* DecodeHeaderWord(char* line)
{
    if (!line)
        return 0;

    size_t length = strlen(line);
    if (length >= 2 && line[length - 2] == '\r')
        line[length - 2] = 0;

    char* cursor = line;
    while (*cursor == ' ')
        ++cursor;

    // The prefix and the suffix stay where they are until the line is
    // rebuilt in its own block: a copy of either could be as long as the line.
    const char* const prefix = cursor;
    const long prefixLength = Position(cursor, "=?");
    if (prefixLength > 0)
        cursor += prefixLength;
    if (Position(cursor, "=?") != 0)
        return line;

    const char* suffix = 0;
    char* endMarker = 0;
    const long end = EndPosition(cursor);
    if (end > 1) {
        endMarker = cursor + end;
        cursor[end] = 0;
        if (cursor[end + 2] != 0)
            suffix = cursor + end + 2;
    }

    char* decoded = 0;
    const long q = Position(cursor, "?Q?");
    if (q > 0) {
        if (strlen(cursor + q) < 4)
            return line;
        cursor += q + 3;
        CQPCodec codec;
        decoded = codec.Decode(cursor);
        if (!decoded)
            return Undecoded(line, endMarker);
    }
    const long b = Position(cursor, "?B?");
    if (b > 0) {
        if (strlen(cursor + b) < 4) {
            free(decoded);
            return line;
        }
        cursor += b + 3;
        CBase64Codec codec;
        int count = (int)strlen(cursor);
        char* const bytes = codec.Decode(cursor, &count);
        free(decoded);
        decoded = bytes;
        if (!decoded)
            return Undecoded(line, endMarker);
    }
    if (!decoded)
        return line;

    // Decoding never lengthens text, so prefix, decoded text and suffix fit
    // where the line was; each moves only towards the block's start.
    const size_t before = prefixLength > 0 ? (size_t)prefixLength : 0;
    const size_t middle = strlen(decoded);
    const size_t after = suffix ? strlen(suffix) : 0;
    memmove(line, prefix, before);
    memcpy(line + before, decoded, middle);
    memmove(line + before + middle, suffix ? suffix : "", after);
    line[before + middle + after] = 0;
    free(decoded);

    char* const resized = (char*)realloc(line, before + middle + after + 1);
    return resized ? resized : line;
}
