/*
 * Checks CBase64Codec::Encode: exact text and zero padding for a table of inputs, the buffer size
 * for each length, an untouched nError, refused lengths, and random round trips through Decode
 * with CR LF after each 76 characters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "codec/Base64Codec.h"
#include "tests/support/CaseNames.h"
#include "tests/support/HeapResult.h"

using zovozu_test::AllocatedAtLeast;
using zovozu_test::HeapResult;
using zovozu_test::UnterminatedCopy;
using zovozu_test::ZeroPadded;

namespace {

std::string Repeat(const std::string& s, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}

struct EncodeCase {
    const char* name;
    std::string data;
    std::string text;
};

const std::string kLine = Repeat("YWJj", 19) + "\r\n"; // 57 bytes of "abc"

// A line holds 57 bytes as 76 characters, and CR LF follows every full line, even the last: 57
// bytes end in a break, 56 do not, and 58 start a second line.
const EncodeCase kEncodeCases[] = {
    {"empty", "", ""},
    {"one_byte", "a", "YQ=="},
    {"two_bytes", "ab", "YWI="},
    {"one_group", "abc", "YWJj"},
    {"group_and_one", "abcd", "YWJjZA=="},
    {"group_and_two", "abcde", "YWJjZGU="},
    {"two_groups", "abcdef", "YWJjZGVm"},
    {"high_bytes", "\xFF\xFE\xFD", "//79"},
    {"zero_bytes", std::string(3, '\0'), "AAAA"},
    {"high_final_pair", "\x41\xC1", "QcE="},
    {"high_final_pair_2", "\x80\x81", "gIE="},
    {"56_bytes_one_line", Repeat("abc", 18) + "ab", Repeat("YWJj", 18) + "YWI="},
    {"57_bytes_end_in_break", Repeat("abc", 19), kLine},
    {"58_bytes", Repeat("abc", 19) + "a", kLine + "YQ=="},
    {"114_bytes", Repeat("abc", 38), kLine + kLine},
};

ZOVOZU_PRINT_CASE_BY_NAME(EncodeCase)

class Base64EncodeTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(Base64EncodeTest, EncodesIntoSizedZeroFilledBuffer)
{
    const EncodeCase& c = GetParam();
    const int length = (int)c.data.size();
    // Four thirds of the length, two per full 76 characters, plus 10. For example, 57 bytes give
    // 76 + 2 + 10 = 88, and 0 bytes give 10.
    const size_t size = 4 * length / 3 + 2 * (4 * length / 3 / 76) + 10;
    auto data = UnterminatedCopy(c.data);

    CBase64Codec codec;
    HeapResult text(codec.Encode(data.get(), length));
    ASSERT_TRUE(text);
    EXPECT_TRUE(AllocatedAtLeast(text.get(), size));
    // The whole buffer is compared, so every byte past the text must be zero.
    EXPECT_EQ(std::string(text.get(), size), ZeroPadded(c.text, size));
    EXPECT_EQ(codec.nError, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Base64EncodeTest, testing::ValuesIn(kEncodeCases), zovozu_test::CaseName<EncodeCase>);

TEST(Base64Encode, BufferSizesFollowTheLength)
{
    const struct {
        int length;
        size_t size;
    } cases[] = {{0, 10}, {3, 14}, {57, 88}, {171, 244}};
    for (const auto& c : cases) {
        std::string data(c.length, 'x');
        CBase64Codec codec;
        HeapResult text(codec.Encode(data.data(), c.length));
        ASSERT_TRUE(text);
        EXPECT_TRUE(AllocatedAtLeast(text.get(), c.size)) << c.length;
    }
}

// Encode neither sets nor clears nError.
TEST(Base64Encode, LeavesTheErrorFlagAsItWas)
{
    CBase64Codec codec;
    codec.nError = 1;
    HeapResult text(codec.Encode("abc", 3));
    EXPECT_EQ(codec.nError, 1);
}

// kBase64MaxEncodeLength itself is already out of range. A null pointer is refused only with a
// nonzero length; with length 0 it gives an empty string.
TEST(Base64Encode, RefusesLengthsOutsideItsRangeWithoutReading)
{
    CBase64Codec codec;
    char byte = 'a';
    EXPECT_EQ(codec.Encode(&byte, -1), nullptr);
    EXPECT_EQ(codec.Encode(&byte, kBase64MaxEncodeLength), nullptr);
    EXPECT_EQ(codec.Encode(nullptr, 1), nullptr);
    HeapResult empty(codec.Encode(nullptr, 0));
    ASSERT_TRUE(empty);
    EXPECT_STREQ(empty.get(), "");
}

TEST(Base64Encode, RandomDataDecodesBackWithLinesOf76)
{
    // A fixed seed gives the same data on every run.
    std::mt19937 rng(20261212);
    for (int length : {1, 2, 55, 56, 57, 58, 113, 114, 115, 1000, 4096, 65537}) {
        std::string data(length, '\0');
        for (char& b : data)
            b = (char)(rng() & 0xFF);

        CBase64Codec codec;
        HeapResult text(codec.Encode(data.data(), length));
        ASSERT_TRUE(text);
        const std::string encoded = text.get();
        // Four characters per started group of three, plus CR LF per full 57 bytes. For example,
        // 58 bytes give 4 * 20 + 2 = 82.
        EXPECT_EQ(encoded.size(), 4 * ((length + 2) / 3) + 2 * (length / 57));
        // Each line is 78 characters with its break, so CR LF must sit at offsets 76 and 77 of
        // every line that reaches them.
        for (size_t line = 0; line + 76 < encoded.size(); line += 78)
            EXPECT_EQ(encoded.substr(line + 76, 2), "\r\n") << "at " << line;

        int count = (int)encoded.size();
        HeapResult bytes(codec.Decode(encoded.data(), &count));
        ASSERT_TRUE(bytes);
        EXPECT_EQ(count, length);
        EXPECT_EQ(std::string(bytes.get(), count), data);
        EXPECT_EQ(codec.nError, 0);
    }
}

} // namespace
