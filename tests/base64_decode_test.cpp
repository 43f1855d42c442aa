/*
 * Checks CBase64Codec::Decode on a table of texts: every byte of its buffer, the count written
 * back through its in-out length, and nError. Then checks that the flag stays set, that bad
 * arguments are refused, and that one full encoded line comes back whole.
 */
#include <gtest/gtest.h>

#include <string>

#include "codec/Base64Codec.h"
#include "tests/support/CaseNames.h"
#include "tests/support/HeapResult.h"

using zovozu_test::AllocatedAtLeast;
using zovozu_test::HeapResult;
using zovozu_test::UnterminatedCopy;
using zovozu_test::ZeroPadded;

namespace {

// One decode expectation. Error is 1 once a character outside the alphabet, line breaks and
// padding is met, and decoding still goes on past it.
struct DecodeCase {
    const char* name;
    std::string text;
    int considered;     // -1: the whole text
    std::string buffer; // the buffer's start; every byte after it is zero
    // Counts whole bytes only, so leftover bits written into the buffer after them are not
    // counted.
    int count;
    int error;
};

// Leftover bits still land in the buffer. "Y" is 24, bits 011000, giving 0x60 with a count of 0.
// In "YWJ=" the low bits 01 of "J" give 0x40 after "ab".
const DecodeCase kDecodeCases[] = {
    {"group", "YWJj", -1, "abc", 3, 0},
    {"padded_two", "YWI=", -1, "ab", 2, 0},
    {"padded_one", "YQ==", -1, "a", 1, 0},
    {"two_groups", "YWJjZGVm", -1, "abcdef", 6, 0},
    {"group_padded_one", "YWJjZA==", -1, "abcd", 4, 0},
    {"group_padded_two", "YWJjZGU=", -1, "abcde", 5, 0},
    {"high_bytes", "//79", -1, "\xFF\xFE\xFD", 3, 0},
    {"line_break_inside", "YW\r\nJj", -1, "abc", 3, 0},
    {"line_break_at_end", "YWJj\r\n", -1, "abc", 3, 0},
    {"foreign_character", "YW*Jj", -1, "abc", 3, 1},
    {"high_byte_is_foreign", "YW\xC3Jj", -1, "abc", 3, 1},
    {"nul_is_foreign", std::string("YW\0Jj", 5), -1, "abc", 3, 1},
    {"pad_first", "=YWJj", -1, "", 0, 0},
    {"pad_ends_data", "YWJj=YWJj", -1, "abc", 3, 0},
    {"nothing_considered", "YWJj", 0, "", 0, 0},
    {"stops_after_considered", "YWJjZGVm", 4, "abc", 3, 0},
    {"lone_character", "Y", -1, "\x60", 0, 0},
    {"trailing_lone_character", "YWJjZ", -1, "abc\x64", 3, 0},
    {"leftover_bits_kept", "YWJ=", -1, "ab\x40", 2, 0},
    {"zero_byte_in_data", "AGFi", -1, std::string("\0ab", 3), 3, 0},
    // An "=" reached while passing over other characters ends the data too:
    // padding behind a line break is padding.
    {"pad_after_line_break", "YQ\r\n==", -1, "a\x00", 1, 0},
    {"pad_after_foreign", "YW*=Jj", -1, "a\x60", 1, 1},
    {"only_line_breaks", "\r\n\r\n", -1, "", 0, 0},
};

ZOVOZU_PRINT_CASE_BY_NAME(DecodeCase)

class Base64DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(Base64DecodeTest, DecodesIntoZeroFilledBuffer)
{
    const DecodeCase& c = GetParam();
    const int considered = c.considered < 0 ? (int)c.text.size() : c.considered;
    auto text = UnterminatedCopy(c.text);

    CBase64Codec codec;
    int length = considered;
    HeapResult bytes(codec.Decode(text.get(), &length));
    ASSERT_TRUE(bytes);
    // The buffer is one byte longer than the characters considered, and all of it is compared:
    // "YWJj" gives 5 bytes, "abc" and two zeros.
    const size_t size = considered + 1;
    EXPECT_TRUE(AllocatedAtLeast(bytes.get(), size));
    EXPECT_EQ(std::string(bytes.get(), size), ZeroPadded(c.buffer, size));
    EXPECT_EQ(length, c.count);
    EXPECT_EQ(codec.nError, c.error);
}

INSTANTIATE_TEST_SUITE_P(Cases, Base64DecodeTest, testing::ValuesIn(kDecodeCases), zovozu_test::CaseName<DecodeCase>);

// Neither a clean Decode nor an Encode clears nError once it is 1.
TEST(Base64Decode, ErrorFlagIsSticky)
{
    CBase64Codec codec;
    int length = 5;
    HeapResult first(codec.Decode("YW*Jj", &length));
    ASSERT_EQ(codec.nError, 1);

    length = 4;
    HeapResult clean(codec.Decode("YWJj", &length));
    EXPECT_STREQ(clean.get(), "abc");
    EXPECT_EQ(codec.nError, 1);
    HeapResult encoded(codec.Encode("abc", 3));
    EXPECT_EQ(codec.nError, 1);
}

// A negative length, a null text or a null length each give null and, where the length exists, a
// count of 0, without setting nError.
TEST(Base64Decode, RefusesBadArgumentsWithACountOfZero)
{
    CBase64Codec codec;
    int length = -1;
    EXPECT_EQ(codec.Decode("YWJj", &length), nullptr);
    EXPECT_EQ(length, 0);
    length = 4;
    EXPECT_EQ(codec.Decode(nullptr, &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(codec.Decode("YWJj", nullptr), nullptr);
    EXPECT_EQ(codec.nError, 0);
}

// 57 bytes fill one 76-character line, which Encode ends with CR LF. Decoding the whole text,
// break included, must give the 57 bytes back.
TEST(Base64Decode, FiftySevenEncodedBytesComeBack)
{
    std::string data;
    for (int i = 0; i < 57; ++i)
        data += (char)(i * 37);
    CBase64Codec codec;
    HeapResult text(codec.Encode(data.data(), 57));
    int length = (int)std::string(text.get()).size();
    ASSERT_EQ(std::string(text.get()).substr(length - 2), "\r\n");
    HeapResult bytes(codec.Decode(text.get(), &length));
    EXPECT_EQ(length, 57);
    EXPECT_EQ(std::string(bytes.get(), 57), data);
    EXPECT_EQ(codec.nError, 0);
}

} // namespace
