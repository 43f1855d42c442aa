#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "codec/QPCodec.h"
#include "tests/support/CaseNames.h"
#include "tests/support/HeapResult.h"

using zovozu_test::AllocatedAtLeast;
using zovozu_test::HeapResult;
using zovozu_test::ZeroPadded;

namespace {

struct QPDecodeCase {
    const char* name;
    std::string text;
    std::string buffer; // the buffer's start; every byte after it is zero
    int error;
};

const QPDecodeCase kQPDecodeCases[] = {
    {"empty", "", "", 0},
    {"escape", "a=3Db", "a=b", 0},
    {"two_escapes", "=41=42", "AB", 0},
    {"high_escape", "=E9", "\xE9", 0},
    {"soft_break", "a=\r\nb", "ab", 0},
    {"soft_break_at_end", "a=\r\n", "a", 0},
    {"one_digit_then_end", "a=3", "a", 1},
    {"equals_at_end", "a=", "a", 1},
    {"equals_cr_at_end", "a=\r", "a", 1},
    {"not_digits", "a=zzb", "azzb", 1},
    {"lower_case_digits", "a=3db", "a3db", 1},
    {"lone_cr", "a=\rxb", "a\rxb", 1},
    {"equals_starts_escape", "==41", "A", 1},
    {"escaped_zero_byte", "=00x", std::string("\0x", 2), 0},
    {"text_passes", "_ \t\r\nx \r\n", "_ \t\r\nx \r\n", 0},
    {"high_bytes_pass", "\x80\xFF", "\x80\xFF", 0},
    {"high_byte_as_digit",
     "=\xE9"
     "A",
     "\xE9"
     "A",
     1},
    {"high_byte_as_second_digit", "=A\xE9", "A\xE9", 1},
    // A digit cut short by a line end keeps the digit and the line end.
    {"digit_then_line_end", "a=4\r\nb", "a4\r\nb", 1},
};

ZOVOZU_PRINT_CASE_BY_NAME(QPDecodeCase)

class QPDecodeTest : public testing::TestWithParam<QPDecodeCase> {};

TEST_P(QPDecodeTest, DecodesIntoZeroFilledBuffer)
{
    const QPDecodeCase& c = GetParam();
    CQPCodec codec;
    HeapResult bytes(codec.Decode(c.text.c_str()));
    ASSERT_TRUE(bytes);
    const size_t size = c.text.size() + 1;
    EXPECT_TRUE(AllocatedAtLeast(bytes.get(), size));
    EXPECT_EQ(std::string(bytes.get(), size), ZeroPadded(c.buffer, size));
    EXPECT_EQ(codec.nError, c.error);
}

INSTANTIATE_TEST_SUITE_P(Cases, QPDecodeTest, testing::ValuesIn(kQPDecodeCases), zovozu_test::CaseName<QPDecodeCase>);

// The decoding steps one at a time, as plainly as they can be written: the
// decoder must give the same bytes and the same verdict on any text, however
// it goes about it.
std::string ReferenceDecode(const std::string& text, int* error)
{
    auto hex = [](char c) { return (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1; };
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '=') {
            out += text[i++];
        } else if (i + 2 >= text.size()) {
            *error = 1; // an escape cut short by the end ends the text
            break;
        } else if (hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += (char)(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 3;
        } else if (text[i + 1] == '\r' && text[i + 2] == '\n') {
            i += 3;
        } else {
            *error = 1;
            ++i;
        }
    }
    return out;
}

// Long texts made of escapes, plain bytes, soft line breaks and malformed
// escapes in every proportion, so that both ways of decoding (run by run in
// text, step by step where escapes are dense) and the change between them
// meet every case, up to the text's very end.
TEST(QPDecode, AgreesWithTheStepsOnMixedTexts)
{
    static const char* const kPieces[] = {"=41",  "=E9", "=00", "=3D", "=\r\n", "a",  "b",   "Z",      " ", "\r\n",
                                          "\xE9", "=zz", "=3d", "=\r", "==41",  "=4", "=\n", "=4\r\n", "=", "=0=41"};
    std::mt19937 rng(11);
    for (int round = 0; round < 400; ++round) {
        // Mostly escapes, mostly plain bytes, or anything: per stretch.
        std::string text;
        const size_t size = rng() % 3000;
        while (text.size() < size) {
            const unsigned kind = (unsigned)(text.size() / 300 + round) % 3;
            const unsigned pick = rng() % 100;
            const unsigned piece = kind == 0   ? (pick < 90 ? rng() % 4 : rng() % 20)
                                   : kind == 1 ? (pick < 90 ? 5 + rng() % 5 : rng() % 20)
                                               : rng() % 20;
            text += kPieces[piece];
        }
        int error = 0;
        const std::string expected = ReferenceDecode(text, &error);
        CQPCodec codec;
        HeapResult bytes(codec.Decode(text.c_str()));
        ASSERT_TRUE(bytes);
        ASSERT_EQ(std::string(bytes.get(), text.size() + 1), ZeroPadded(expected, text.size() + 1)) << text;
        ASSERT_EQ(codec.nError, error) << text;
    }
}

TEST(QPDecode, ErrorFlagIsSticky)
{
    CQPCodec codec;
    HeapResult first(codec.Decode("a=zz"));
    ASSERT_EQ(codec.nError, 1);
    HeapResult clean(codec.Decode("a=41"));
    EXPECT_STREQ(clean.get(), "aA");
    EXPECT_EQ(codec.nError, 1);
}

TEST(QPDecode, NullTextGivesNull)
{
    CQPCodec codec;
    EXPECT_EQ(codec.Decode(nullptr), nullptr);
    EXPECT_EQ(codec.nError, 0);
}

} // namespace
