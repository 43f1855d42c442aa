/*
 * Checks the quoted-printable encoder's exact output on a table of cases, then its edges: a block
 * sized by the 10-byte rule, an error flag left alone, null in and null out, random round trips
 * with bounded line lengths, and agreement with a step-by-step reference encoder on long mixed
 * texts. Block sizes are checked with AllocatedAtLeast against CapacityByTheRule, the rule the
 * growth tests also use.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "codec/QPCodec.h"
#include "codec/QPTables.h"
#include "tests/support/CaseNames.h"
#include "tests/support/HeapResult.h"
#include "tests/support/QPGrowthRule.h"

using zovozu_test::AllocatedAtLeast;
using zovozu_test::CapacityByTheRule;
using zovozu_test::HeapResult;

namespace {

// Joins n copies of s; an n of zero or less gives an empty string.
std::string Times(int n, const std::string& s)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

struct QPEncodeCase {
    const char* name;
    std::string text;
    std::string encoded;
};

// Worked cases of the column rule: 73 e's reach column 72 before the last byte, so a soft break
// goes in before it; after "ab\n" the column is 1, so 71 e's fill the line; 24 escapes of three
// columns make 72; an escape started at column 71 runs to 74 before the break; a CR, unlike a LF,
// does not reset the column, so it gets a break before it.
const QPEncodeCase kQPEncodeCases[] = {
    {"empty", "", ""},
    {"plain", "Hello", "Hello"},
    {"equals", "a=b", "a=3Db"},
    {"tab", "x\ty", "x=09y"},
    {"control", "\x01", "=01"},
    {"del", "\x7F", "=7F"},
    {"high_byte", "\xE9", "=E9"},
    {"escaped_punctuation", "!\"#$=@[\\]^`{|}~", "=21=22=23=24=3D=40=5B=5C=5D=5E=60=7B=7C=7D=7E"},
    {"passing_punctuation", "%&'()*+,-./:;<>?_", "%&'()*+,-./:;<>?_"},
    {"full_line_no_break_at_end", Times(72, "e"), Times(72, "e")},
    {"one_over_a_line", Times(73, "e"), Times(72, "e") + "=\r\ne"},
    {"no_break_before_lf", Times(72, "e") + "\nx", Times(72, "e") + "\nx"},
    {"break_before_cr", Times(72, "e") + "\r\nx", Times(72, "e") + "=\r\n\r\nx"},
    {"lf_takes_a_column", "ab\n" + Times(80, "e"), "ab\n" + Times(71, "e") + "=\r\n" + Times(9, "e")},
    {"escapes_fill_lines", Times(40, "!"), Times(24, "=21") + "=\r\n" + Times(16, "=21")},
    {"escape_may_pass_column_72", Times(71, "e") + "!ffff", Times(71, "e") + "=21=\r\nffff"},
    {"space_before_line_end", "a \r\nb", "a \r\nb"},
};

ZOVOZU_PRINT_CASE_BY_NAME(QPEncodeCase)

class QPEncodeTest : public testing::TestWithParam<QPEncodeCase> {};

TEST_P(QPEncodeTest, Encodes)
{
    const QPEncodeCase& c = GetParam();
    CQPCodec codec;
    HeapResult encoded(codec.Encode(c.text.c_str()));
    ASSERT_TRUE(encoded);
    EXPECT_EQ(std::string(encoded.get()), c.encoded);
    EXPECT_EQ(codec.nError, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, QPEncodeTest, testing::ValuesIn(kQPEncodeCases), zovozu_test::CaseName<QPEncodeCase>);

TEST(QPEncode, TextWithoutEscapesIsNotResized)
{
    const std::string text = "plain text, no escapes";
    CQPCodec codec;
    HeapResult encoded(codec.Encode(text.c_str()));
    ASSERT_TRUE(encoded);
    // Plain text needs no growth, so the block holds at least the text's length plus 10.
    EXPECT_TRUE(AllocatedAtLeast(encoded.get(), text.size() + 10));
}

TEST(QPEncode, LeavesTheErrorFlagAsItWas)
{
    CQPCodec codec;
    // The malformed escape sets the flag to 1; encoding afterwards must not clear it.
    HeapResult bad(codec.Decode("=zz"));
    ASSERT_EQ(codec.nError, 1);
    HeapResult encoded(codec.Encode("a=b"));
    EXPECT_EQ(codec.nError, 1);
}

TEST(QPEncode, NullTextGivesNull)
{
    CQPCodec codec;
    EXPECT_EQ(codec.Encode(nullptr), nullptr);
}

TEST(QPEncode, RandomTextDecodesBackWithShortLines)
{
    std::mt19937 rng(7);
    // Lengths around 72 put the column rule at its edge.
    for (int length : {1, 71, 72, 73, 200, 5000, 30000}) {
        for (bool binary : {false, true}) {
            std::string text(length, 'x');
            for (char& c : text) {
                const unsigned r = rng();
                // Mostly letters and line ends, or every byte but zero.
                c = binary ? (char)(1 + r % 255) : "ab \r\n=\t\xE9xyz"[r % 11];
            }
            CQPCodec codec;
            HeapResult encoded(codec.Encode(text.c_str()));
            ASSERT_TRUE(encoded);
            const std::string out = encoded.get();
            size_t lineStart = 0;
            // The widest line is 71 literal columns, a three-column escape to column 74, then the
            // break's '=' at index 74 and its CR at 75, so any index past 75 since the last LF
            // fails.
            for (size_t i = 0; i < out.size(); ++i) {
                if (out[i] == '\n')
                    lineStart = i + 1;
                else
                    ASSERT_LE(i - lineStart, 75u) << "line too long at " << i;
            }
            EXPECT_TRUE(AllocatedAtLeast(encoded.get(), CapacityByTheRule(text)));
            // The same codec decodes the result back to the input, with its flag still 0.
            HeapResult decoded(codec.Decode(out.c_str()));
            ASSERT_TRUE(decoded);
            EXPECT_EQ(std::string(decoded.get()), text) << length << " binary " << binary;
            EXPECT_EQ(codec.nError, 0);
        }
    }
}

// The encoding's steps written out plainly, byte by byte.
std::string ReferenceEncode(const std::string& text)
{
    // Hex digits are uppercase, high nibble first.
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    int column = 0;
    for (unsigned char c : text) {
        // A LF resets the column before the check, so no break is ever put before one; it then
        // counts as one column itself.
        if (c == '\n')
            column = 0;
        if (column >= 72) {
            out += "=\r\n";
            column = 0;
        }
        if (kQPLiteralTable[c] == kInvalid) {
            out += {'=', kDigits[c >> 4], kDigits[c & 15]};
            column += 3;
        } else {
            out += (char)c;
            column += 1;
        }
    }
    return out;
}

// Long texts whose stretches switch between plain lines, escapes and any
// byte, so that chunks go both ways, into the block and through staging, and
// the block grows as the mix changes.
TEST(QPEncode, AgreesWithTheStepsOnLongMixedTexts)
{
    // Byte zero is left out of every stretch, since the text goes in through c_str and would end
    // there.
    static const std::string kPlain = "plain words, line \r\n", kEscaped = "\xE9=\t!\x01";
    std::mt19937 rng(13);
    for (int round = 0; round < 40; ++round) {
        std::string text;
        // Texts run from 1 to 120000 bytes and overshoot size by less than one stretch of at most
        // 6000 bytes.
        const size_t size = 1 + rng() % 120000;
        while (text.size() < size) {
            const size_t stretch = 1 + rng() % 6000;
            const unsigned kind = rng() % 3;
            for (size_t i = 0; i < stretch; ++i) {
                const unsigned r = rng();
                text += kind == 0   ? kPlain[r % kPlain.size()]
                        : kind == 1 ? kEscaped[r % kEscaped.size()]
                                    : (char)(1 + r % 255);
            }
        }
        CQPCodec codec;
        HeapResult encoded(codec.Encode(text.c_str()));
        ASSERT_TRUE(encoded);
        ASSERT_EQ(std::string(encoded.get()), ReferenceEncode(text)) << "round " << round;
        EXPECT_TRUE(AllocatedAtLeast(encoded.get(), CapacityByTheRule(text)));
    }
}

} // namespace
