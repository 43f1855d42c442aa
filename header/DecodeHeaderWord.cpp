#include "header/HeaderDecoder.h"

#include <stdlib.h>
#include <string.h>

#include "codec/Base64Codec.h"
#include "codec/QPCodec.h"
#include "header/StrStrNoCase.h"

namespace {

// Where the parts of a line and of its first encoded word lie, as offsets
// into the line.
struct WordPlace {
    size_t lineEnd;   // where the line ends once its final CR LF is dropped
    size_t start;     // the first character that is not a leading space
    size_t word;      // the word's "=?"; the prefix runs from start to here
    size_t endMarker; // the end marker's "?", or lineEnd when there is none
    size_t text;      // the encoded text, running to endMarker
    char encoding;    // 'Q' or 'B'; 0 when there is nothing to decode
};

// Offset of the first `marker` in the line from `from` on, ignoring case, or
// -1 when it does not lie wholly before `limit`.
long Find(const char* line, size_t from, size_t limit, const char* marker)
{
    const char* const at = StrStrNoCase(line + from, marker);
    if (!at)
        return -1;
    const size_t offset = (size_t)(at - line);
    return offset + strlen(marker) <= limit ? (long)offset : -1;
}

// The word's end marker, or -1. A Q text that begins with an escape
// ("?Q?=E9") holds a "?=" that is no end marker; only a "Q?=" right behind
// the character-set name means that, so a "Q?=" further on (in a later word,
// or ending a Q text in "Q") cannot hide the real end.
long EndMarker(const char* line, size_t word, size_t lineEnd)
{
    const char* const nameEnd = strchr(line + word + 2, '?');
    if (nameEnd && (size_t)(nameEnd - line) + 3 < lineEnd && (nameEnd[1] == 'Q' || nameEnd[1] == 'q') &&
        nameEnd[2] == '?' && nameEnd[3] == '=')
        return Find(line, (size_t)(nameEnd - line) + 4, lineEnd, "?=");
    return Find(line, word, lineEnd, "?=");
}

// Finds the line's first encoded word without writing anything; false when
// the line has no "=?".
bool Locate(const char* line, WordPlace* place)
{
    const size_t length = strlen(line);
    place->lineEnd = length >= 2 && line[length - 2] == '\r' ? length - 2 : length;
    place->start = 0;
    while (line[place->start] == ' ')
        ++place->start;
    const long word = Find(line, place->start, place->lineEnd, "=?");
    if (word < 0)
        return false;
    place->word = (size_t)word;

    // A "?=" right behind the opening shares its "?": no end marker then.
    const long end = EndMarker(line, place->word, place->lineEnd);
    place->endMarker = end > word + 1 ? (size_t)end : place->lineEnd;

    // Q first; then B, looked for in the Q text when there is one, so that a
    // Q text holding "?B?" is read from there on as base64. A marker with no
    // text behind it leaves nothing to decode.
    place->encoding = 0;
    size_t from = place->word;
    const long q = Find(line, from, place->endMarker, "?Q?");
    if (q > (long)from) {
        if (place->endMarker - (size_t)q < 4)
            return true;
        place->encoding = 'Q';
        place->text = from = (size_t)q + 3;
    }
    const long b = Find(line, from, place->endMarker, "?B?");
    if (b > (long)from) {
        place->encoding = 0;
        if (place->endMarker - (size_t)b < 4)
            return true;
        place->encoding = 'B';
        place->text = (size_t)b + 3;
    }
    return true;
}

// The cuts, in one place. A line whose next-to-last character is CR ends
// there, whatever happens next: a final CR LF goes, a lone final CR stays.
// A word's end marker becomes the terminator of its encoded text, which the
// codecs read to there; a word that is not decoded stays cut there, without
// its end marker and what followed it.
void Cut(char* line, const WordPlace* place, bool word)
{
    line[place->lineEnd] = 0;
    if (word && place->endMarker < place->lineEnd)
        line[place->endMarker] = 0;
}

char* Decoded(char* line, const WordPlace* place)
{
    char* const text = line + place->text;
    if (place->encoding == 'Q') {
        CQPCodec codec;
        return codec.Decode(text);
    }
    CBase64Codec codec;
    int count = (int)(place->endMarker - place->text);
    return codec.Decode(text, &count);
}

} // namespace

char* DecodeHeaderWord(char* line)
{
    if (!line)
        return 0;

    WordPlace place;
    const bool word = Locate(line, &place);
    Cut(line, &place, word);
    if (!word || !place.encoding)
        return line;

    char* const decoded = Decoded(line, &place);
    if (!decoded) {
        // The heap failed to give a decoding: the line keeps its word as it
        // was, end marker included, instead of losing the text behind it.
        if (place.endMarker < place.lineEnd)
            line[place.endMarker] = '?';
        return line;
    }

    // Decoding never lengthens text, so prefix, decoded text and suffix fit
    // where the line was; each moves only towards the block's start.
    const size_t before = place.word - place.start;
    const size_t middle = strlen(decoded);
    const size_t suffix = place.endMarker < place.lineEnd ? place.endMarker + 2 : place.lineEnd;
    const size_t after = place.lineEnd - suffix;
    memmove(line, line + place.start, before);
    memcpy(line + before, decoded, middle);
    memmove(line + before + middle, line + suffix, after);
    line[before + middle + after] = 0;
    free(decoded);

    char* const resized = (char*)realloc(line, before + middle + after + 1);
    return resized ? resized : line;
}
