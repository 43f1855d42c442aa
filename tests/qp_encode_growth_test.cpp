// How the quoted-printable encoder's output block grows on large inputs,
// counted through the allocation hook: a bounded number of resizes whatever
// the size, and the block's final size the one the 10-byte rule reaches.

#include "codec/QPCodec.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/QPGrowthRule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

using zovozu_test::AllocationCounter;
using zovozu_test::CapacityByTheRule;

namespace {

// Every growth asks for at least an eighth more than the block holds, from
// the input's length plus 10 to at most 3.2 times it (an escape for every
// byte and a soft line break every 24 of them): 11 growths at most, and the
// cut to the rule's size.
const long kMostResizes = 12;

std::string RandomBytes(size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string bytes(size, 'x');
    for (char& b : bytes)
        b = (char)(1 + rng() % 255);
    return bytes;
}

// Lines of about 200 characters (soft breaks), with an escape now and then.
std::string LongLines(size_t size)
{
    const std::string line =
        "Status: all quiet on the western front, caf\xe9 open = yes; " + std::string(120, 'z') + " end of line\r\n";
    std::string text;
    while (text.size() < size)
        text += line;
    text.resize(size);
    return text;
}

struct GrowthCase {
    const char* name;
    std::string (*make)(size_t);
};

const GrowthCase kGrowthCases[] = {
    {"random bytes", [](size_t size) { return RandomBytes(size, 1); }},
    {"text with long lines", LongLines},
    // The first half predicts an output far smaller than the whole makes.
    {"text, then random bytes", [](size_t size) { return LongLines(size / 2) + RandomBytes(size - size / 2, 2); }},
};

TEST(QuotedPrintableEncodeGrowth, FewResizesAndTheRulesFinalSize)
{
    for (const GrowthCase& c : kGrowthCases) {
        for (size_t size : {size_t(64) << 10, size_t(1) << 20, size_t(16) << 20}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(size) + " bytes");
            const std::string text = c.make(size);
            AllocationCounter::Start(0);
            CQPCodec codec;
            char* encoded = codec.Encode(text.c_str());
            ASSERT_NE(encoded, nullptr);
            EXPECT_LE(AllocationCounter::Resizes(), kMostResizes);
            EXPECT_EQ(AllocationCounter::LastSize(), (size_t)CapacityByTheRule(text));
            std::printf("%s, %zu bytes: %ld resizes\n", c.name, size, AllocationCounter::Resizes());
            std::free(encoded);
        }
    }
}

// Short texts of every mix, so that the rule's last steps fall at every
// point: the block ends where the rule, counted write by write, ends.
TEST(QuotedPrintableEncodeGrowth, FinalSizeIsTheRulesForShortTexts)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 3000; ++round) {
        std::string text(rng() % 400, 'x');
        const unsigned escapes = rng() % 101; // per cent of bytes escaped
        for (char& c : text) {
            const unsigned r = rng() % 100;
            c = r < escapes ? "=\t\xE9!"[rng() % 4] : (r % 37 == 0 ? '\n' : 'a');
        }
        AllocationCounter::Start(0);
        CQPCodec codec;
        char* encoded = codec.Encode(text.c_str());
        ASSERT_NE(encoded, nullptr);
        ASSERT_EQ(AllocationCounter::LastSize(), (size_t)CapacityByTheRule(text)) << text;
        std::free(encoded);
    }
}

TEST(QuotedPrintableEncodeGrowth, TextWithoutEscapesOrLongLinesIsNeverResized)
{
    std::string lines;
    while (lines.size() < (1u << 20))
        lines += "a short line of plain text\r\n";
    AllocationCounter::Start(0);
    CQPCodec codec;
    char* encoded = codec.Encode(lines.c_str());
    ASSERT_NE(encoded, nullptr);
    EXPECT_EQ(AllocationCounter::Resizes(), 0);
    EXPECT_EQ(AllocationCounter::LastSize(), lines.size() + 10);
    std::free(encoded);
}

} // namespace
