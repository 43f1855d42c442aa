#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codec/QPCodec.h"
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

// Names the case in test output instead of dumping its bytes.
void PrintTo(const QPDecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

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

INSTANTIATE_TEST_SUITE_P(Cases, QPDecodeTest, testing::ValuesIn(kQPDecodeCases),
                         [](const testing::TestParamInfo<QPDecodeCase>& info) { return info.param.name; });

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
