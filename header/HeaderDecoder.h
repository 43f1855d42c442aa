#ifndef ZOVOZU_HEADER_HEADER_DECODER_H
#define ZOVOZU_HEADER_HEADER_DECODER_H

// Decodes the first MIME encoded-word ("=?charset?Q?text?=" or "?B?") of one
// header line, in place: the line becomes the text before the word, the
// decoded bytes (up to the first zero byte among them) and the text after it.
// Leading spaces are dropped, and so is a line's last character when the one
// before it is a CR, with that CR (a final CR LF, or CR and anything else). The character set is not
// looked at, and Q text is read as quoted-printable ("_" stays "_").
//
// `line` is a zero-terminated block from the C heap that the caller owns. The
// call may resize it, and returns the pointer under which the line lives
// afterwards: `line` itself when no word was decoded. Null only for a null
// line. What becomes of a line that is not decoded:
// - no "=?" (or only "=?="): as it was, but for those last two characters;
// - a word with neither "?Q?" nor "?B?" (unknown encoding), or with no text
//   behind its marker ("=?cs?Q??= tail"): cut before the word's end marker,
//   which goes with everything behind it ("=?cs?Q?");
// - the heap exhausted: the word as it was, end marker and all.
// A word cut short, without an end marker, is decoded to the end of the line.
// A Q text that holds "?B?" is read from there on as base64.
char* DecodeHeaderWord(char* line);

#endif
