/*
 * Lookup tables for quoted-printable text, each indexed by a byte's unsigned value, so a codec
 * reads one entry per byte instead of testing ranges. One table turns an upper-case hexadecimal
 * digit into its value, one says whether a byte may pass unchanged, and one holds the bytes the
 * encoder writes for each input byte. The literal table and the encoded table must agree byte for
 * byte: each byte marked kQPLiteral has a one-byte entry and each other byte a three-byte escape,
 * so a change to one set means the same change to the other.
 */
#include "codec/QPTables.h"

// Tables laid out by hand, a row per line.
// clang-format off

#define X kInvalid
// Only '0' to '9' (0x30 to 0x39) and 'A' to 'F' (0x41 to 0x46) hold values, 0 to 15. Lower-case
// 'a' to 'f' stay kInvalid, which matches an encoder that writes only upper case. For example
// "=3D" gives 3 and 13, and 3 * 16 + 13 = 61, the byte '='.
const unsigned char kHexDigitTable[256] = {
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, X, X, X, X, X, X,
    X, 10, 11, 12, 13, 14, 15, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
};

// LF, CR, space, "%" to "<", ">", "?", "A" to "Z", "_" and "a" to "z" pass.
#define P kQPLiteral
// '=' (0x3D) is never a literal, so in encoded text every '=' begins an escape. Tab, '!' to '$',
// '@', '[' to '^', '`', '{' to DEL, every other control byte and every byte from 0x80 up are
// escaped.
const unsigned char kQPLiteralTable[256] = {
    X, X, X, X, X, X, X, X, X, X, P, X, X, P, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    P, X, X, X, X, P, P, P, P, P, P, P, P, P, P, P,
    P, P, P, P, P, P, P, P, P, P, P, P, P, X, P, P,
    X, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P,
    P, P, P, P, P, P, P, P, P, P, P, X, X, X, X, P,
    X, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P,
    P, P, P, P, P, P, P, P, P, P, P, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
};
#undef P
#undef X

// Each byte as the encoder writes it: "=" and two upper-case digits for an
// escaped byte, the byte itself for one that passes, then how many of the
// first three bytes count. Four bytes, so that a byte's encoding is copied
// with one move.
#define E(high, low) {'=', high, low, 3}
// A passing byte stands first, followed by two zero bytes of padding and a count of 1. So P(0x41)
// is {'A', 0, 0, 1}, and all 256 rows keep the same four-byte shape.
#define P(byte) {byte, 0, 0, 1}
// The row is value / 16 and the column is value % 16: 0x3D lies in row 3, column 13, and gives
// {'=', '3', 'D', 3}. A writer that copies all four bytes needs room for four at each position,
// even where only one of them counts.
const unsigned char kQPEncodedBytes[256][4] = {
    E('0', '0'), E('0', '1'), E('0', '2'), E('0', '3'), E('0', '4'), E('0', '5'), E('0', '6'), E('0', '7'), E('0', '8'), E('0', '9'), P(0x0A), E('0', 'B'), E('0', 'C'), P(0x0D), E('0', 'E'), E('0', 'F'),
    E('1', '0'), E('1', '1'), E('1', '2'), E('1', '3'), E('1', '4'), E('1', '5'), E('1', '6'), E('1', '7'), E('1', '8'), E('1', '9'), E('1', 'A'), E('1', 'B'), E('1', 'C'), E('1', 'D'), E('1', 'E'), E('1', 'F'),
    P(0x20), E('2', '1'), E('2', '2'), E('2', '3'), E('2', '4'), P(0x25), P(0x26), P(0x27), P(0x28), P(0x29), P(0x2A), P(0x2B), P(0x2C), P(0x2D), P(0x2E), P(0x2F),
    P(0x30), P(0x31), P(0x32), P(0x33), P(0x34), P(0x35), P(0x36), P(0x37), P(0x38), P(0x39), P(0x3A), P(0x3B), P(0x3C), E('3', 'D'), P(0x3E), P(0x3F),
    E('4', '0'), P(0x41), P(0x42), P(0x43), P(0x44), P(0x45), P(0x46), P(0x47), P(0x48), P(0x49), P(0x4A), P(0x4B), P(0x4C), P(0x4D), P(0x4E), P(0x4F),
    P(0x50), P(0x51), P(0x52), P(0x53), P(0x54), P(0x55), P(0x56), P(0x57), P(0x58), P(0x59), P(0x5A), E('5', 'B'), E('5', 'C'), E('5', 'D'), E('5', 'E'), P(0x5F),
    E('6', '0'), P(0x61), P(0x62), P(0x63), P(0x64), P(0x65), P(0x66), P(0x67), P(0x68), P(0x69), P(0x6A), P(0x6B), P(0x6C), P(0x6D), P(0x6E), P(0x6F),
    P(0x70), P(0x71), P(0x72), P(0x73), P(0x74), P(0x75), P(0x76), P(0x77), P(0x78), P(0x79), P(0x7A), E('7', 'B'), E('7', 'C'), E('7', 'D'), E('7', 'E'), E('7', 'F'),
    E('8', '0'), E('8', '1'), E('8', '2'), E('8', '3'), E('8', '4'), E('8', '5'), E('8', '6'), E('8', '7'), E('8', '8'), E('8', '9'), E('8', 'A'), E('8', 'B'), E('8', 'C'), E('8', 'D'), E('8', 'E'), E('8', 'F'),
    E('9', '0'), E('9', '1'), E('9', '2'), E('9', '3'), E('9', '4'), E('9', '5'), E('9', '6'), E('9', '7'), E('9', '8'), E('9', '9'), E('9', 'A'), E('9', 'B'), E('9', 'C'), E('9', 'D'), E('9', 'E'), E('9', 'F'),
    E('A', '0'), E('A', '1'), E('A', '2'), E('A', '3'), E('A', '4'), E('A', '5'), E('A', '6'), E('A', '7'), E('A', '8'), E('A', '9'), E('A', 'A'), E('A', 'B'), E('A', 'C'), E('A', 'D'), E('A', 'E'), E('A', 'F'),
    E('B', '0'), E('B', '1'), E('B', '2'), E('B', '3'), E('B', '4'), E('B', '5'), E('B', '6'), E('B', '7'), E('B', '8'), E('B', '9'), E('B', 'A'), E('B', 'B'), E('B', 'C'), E('B', 'D'), E('B', 'E'), E('B', 'F'),
    E('C', '0'), E('C', '1'), E('C', '2'), E('C', '3'), E('C', '4'), E('C', '5'), E('C', '6'), E('C', '7'), E('C', '8'), E('C', '9'), E('C', 'A'), E('C', 'B'), E('C', 'C'), E('C', 'D'), E('C', 'E'), E('C', 'F'),
    E('D', '0'), E('D', '1'), E('D', '2'), E('D', '3'), E('D', '4'), E('D', '5'), E('D', '6'), E('D', '7'), E('D', '8'), E('D', '9'), E('D', 'A'), E('D', 'B'), E('D', 'C'), E('D', 'D'), E('D', 'E'), E('D', 'F'),
    E('E', '0'), E('E', '1'), E('E', '2'), E('E', '3'), E('E', '4'), E('E', '5'), E('E', '6'), E('E', '7'), E('E', '8'), E('E', '9'), E('E', 'A'), E('E', 'B'), E('E', 'C'), E('E', 'D'), E('E', 'E'), E('E', 'F'),
    E('F', '0'), E('F', '1'), E('F', '2'), E('F', '3'), E('F', '4'), E('F', '5'), E('F', '6'), E('F', '7'), E('F', '8'), E('F', '9'), E('F', 'A'), E('F', 'B'), E('F', 'C'), E('F', 'D'), E('F', 'E'), E('F', 'F'),
};
#undef P
#undef E
// clang-format on
