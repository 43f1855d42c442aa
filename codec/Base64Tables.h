#ifndef ZOVOZU_CODEC_BASE64_TABLES_H
#define ZOVOZU_CODEC_BASE64_TABLES_H

#include "codec/InvalidMarker.h"

// Index 0..63 to its character; terminated so that it prints.
extern const char kBase64Alphabet[65];

// Index 0..4095 to the two characters of its high and low six bits, at
// 2 * index; terminated so that it prints.
extern const char kBase64Pairs[8193];

// Byte value to its index in kBase64Alphabet, kInvalid for every other byte.
extern const unsigned char kBase64DecodeTable[256];

#endif
