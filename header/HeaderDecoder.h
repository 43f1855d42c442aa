#ifndef ZOVOZU_HEADER_HEADER_DECODER_H
#define ZOVOZU_HEADER_HEADER_DECODER_H

// Decodes the first MIME encoded-word ("=?charset?Q?text?=" or "?B?") of one
// header line, in place: the line becomes the text before the word, the
// decoded bytes (up to the first zero byte among them) and the text after it.
// Leading spaces and a final CR LF are dropped. The character set is not
// looked at, and Q text is read as quoted-printable ("_" stays "_").
//
// `line` is a zero-terminated block from the C heap that the caller owns. The
// call may resize it, and returns the pointer under which the line lives
// afterwards: `line` itself when no word was decoded. Null only for a null
// line. When the heap is exhausted the line comes back valid, decoded or not.
char* DecodeHeaderWord(char* line);

#endif
