#ifndef ZOVOZU_CODEC_QP_TABLES_H
#define ZOVOZU_CODEC_QP_TABLES_H

#include "codec/InvalidMarker.h"

// Value of an upper-case hexadecimal digit, kInvalid for every other byte.
extern const unsigned char kHexDigitTable[256];

// kQPLiteral for a byte that the encoder passes unchanged, kInvalid for one it
// escapes.
extern const unsigned char kQPLiteralTable[256];
const unsigned char kQPLiteral = 0x41;

// How the encoder writes each byte: "=" and its two upper-case hexadecimal
// digits for an escaped byte, the byte alone for one that passes; the fourth
// entry is how many of the first three are written (3 or 1).
extern const unsigned char kQPEncodedBytes[256][4];

#endif
