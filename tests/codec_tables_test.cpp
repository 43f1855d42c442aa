/*
 * Checks the codec lookup tables against what they derive from: the Base64 decode table as the
 * inverse of its alphabet, upper-case hex digits, the quoted-printable literal set, and the
 * four-byte encoding of each byte.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "codec/Base64Tables.h"
#include "codec/QPTables.h"

namespace {

TEST(CodecTables, Base64DecodeTableIsTheAlphabetsInverse)
{
    ASSERT_EQ(std::strlen(kBase64Alphabet), 64u);
    int valid = 0;
    for (int byte = 0; byte < 256; ++byte) {
        // Byte 0 is kept out of strchr, which would match the alphabet's terminator and give
        // position 64.
        const char* at = byte ? std::strchr(kBase64Alphabet, byte) : nullptr;
        const unsigned char expected = at ? (unsigned char)(at - kBase64Alphabet) : kInvalid;
        EXPECT_EQ(kBase64DecodeTable[byte], expected) << byte;
        valid += at != nullptr;
    }
    EXPECT_EQ(valid, 64);
}

TEST(CodecTables, HexDigitsAreUpperCaseOnly)
{
    const char* digits = "0123456789ABCDEF";
    for (int byte = 0; byte < 256; ++byte) {
        const char* at = byte ? std::strchr(digits, byte) : nullptr;
        // Lower-case a to f map to kInvalid, so only upper-case escapes have digit values.
        EXPECT_EQ(kHexDigitTable[byte], at ? (unsigned char)(at - digits) : kInvalid) << byte;
    }
}

TEST(CodecTables, QuotedPrintableEncodingsFollowTheLiteralTable)
{
    const char digits[] = "0123456789ABCDEF";
    for (int byte = 0; byte < 256; ++byte) {
        // Each entry is either "=" and two upper-case hex digits with 3 in its last byte, or the
        // byte itself with 1. For example, 0x3D gives "=3D" and 3.
        const unsigned char* entry = kQPEncodedBytes[byte];
        if (kQPLiteralTable[byte] == kInvalid) {
            const unsigned char escape[4] = {'=', (unsigned char)digits[byte >> 4], (unsigned char)digits[byte & 15],
                                             3};
            EXPECT_EQ(0, memcmp(entry, escape, 4)) << byte;
        } else {
            EXPECT_EQ(entry[0], byte);
            EXPECT_EQ(entry[3], 1) << byte;
        }
    }
}

TEST(CodecTables, QuotedPrintableLiteralsAreTheSafeSet)
{
    int passing = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const unsigned char entry = kQPLiteralTable[byte];
        ASSERT_TRUE(entry == kQPLiteral || entry == kInvalid) << byte;
        passing += entry == kQPLiteral;
    }
    // 82 literals: the 94 printables less the 15 escaped, plus space, CR and LF; tab is escaped.
    EXPECT_EQ(passing, 82);
    const char* escapedPrintables = "!\"#$=@[\\]^`{|}~";
    int escaped = 0;
    for (int byte = 0x21; byte <= 0x7E; ++byte) {
        const bool listed = std::strchr(escapedPrintables, byte) != nullptr;
        EXPECT_EQ(kQPLiteralTable[byte] == kInvalid, listed) << byte;
        escaped += kQPLiteralTable[byte] == kInvalid;
    }
    EXPECT_EQ(escaped, 15);
    EXPECT_EQ(kQPLiteralTable['\t'], kInvalid);
    EXPECT_EQ(kQPLiteralTable['\r'], kQPLiteral);
    EXPECT_EQ(kQPLiteralTable['\n'], kQPLiteral);
    EXPECT_EQ(kQPLiteralTable[' '], kQPLiteral);
}

} // namespace
