/*
 * Checks DecodeHeaderWord and StrStrNoCase. DecodeHeaderWord takes one header line in a malloc'd
 * block and returns it with its first encoded word decoded. Each table row is copied to the heap
 * by HeapLine, decoded, and held in HeapResult. The test then compares the text. It also checks
 * either that the same block came back or that the returned block has room for the decoded line
 * and its terminator. Separate tests cover a null line, the size of the returned block and a line
 * of several megabytes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "header/HeaderDecoder.h"
#include "header/StrStrNoCase.h"
#include "tests/support/CaseNames.h"
#include "tests/support/HeapResult.h"

using zovozu_test::AllocatedAtLeast;
using zovozu_test::HeapResult;

namespace {

// The copy goes into a malloc'd block because the decoder can hand back that very block, as in the
// sameBlock rows.
char* HeapLine(const std::string& line)
{
    char* block = static_cast<char*>(std::malloc(line.size() + 1));
    // Copying size() + 1 bytes brings the terminating zero along.
    std::memcpy(block, line.c_str(), line.size() + 1);
    return block;
}

// decoded is the whole expected line, prefix and suffix included, and not just the decoded word.
struct HeaderCase {
    const char* name;
    std::string line;
    std::string decoded;
    bool sameBlock; // nothing decoded: the line comes back where it was
};

// The rows show the rules the decoder keeps. Only the first word is decoded. A final CR LF goes,
// but a lone CR stays. Leading spaces go, but a tab stays. The charset is ignored and an
// underscore stays an underscore. A word with no end marker decodes to the end of the line.
const HeaderCase kHeaderCases[] = {
    {"q_word_with_prefix_and_suffix", "Subject: =?iso-8859-1?Q?Caf=E9?= ok", "Subject: Caf\xE9 ok", false},
    {"final_cr_lf_dropped", "Subject: =?iso-8859-1?Q?Caf=E9?= ok\r\n", "Subject: Caf\xE9 ok", false},
    {"b_word", "Re: =?utf-8?B?YWJj?= (x)", "Re: abc (x)", false},
    {"b_word_alone", "=?utf-8?B?YWJj?=", "abc", false},
    {"lower_case_b", "=?utf-8?b?YWJj?=", "abc", false},
    {"charset_not_looked_at", "=?koi8-r?B?YWJj?= x", "abc x", false},
    {"lower_case_q", "=?utf-8?q?a=41b?=", "aAb", false},
    {"q_text_begins_with_escape", "=?iso-8859-1?Q?=E9t=E9?=", "\xE9t\xE9", false},
    {"underscore_stays", "=?iso-8859-1?Q?a_b?=", "a_b", false},
    {"leading_spaces_dropped", "   =?utf-8?B?YWJj?=", "abc", false},
    {"leading_spaces_before_prefix", "  Subject: =?iso-8859-1?Q?Caf=E9?= ok", "Subject: Caf\xE9 ok", false},
    {"tab_is_prefix", "\t=?utf-8?B?YWJj?=", "\tabc", false},
    {"lone_cr_kept", "=?utf-8?B?YWJj?=\r", "abc\r", false},
    {"only_first_word", "=?utf-8?B?YWJj?= and =?utf-8?B?ZGVm?=", "abc and =?utf-8?B?ZGVm?=", false},
    {"q_then_later_b_word", "=?iso-8859-1?Q?=E9?= =?utf-8?B?YWJj?=", "\xE9 =?utf-8?B?YWJj?=", false},
    {"no_end_marker", "=?iso?Q?abc", "abc", false},
    {"no_end_marker_escape_first", "=?iso-8859-1?Q?=E9 ok", "\xE9 ok", false},
    {"zero_byte_in_b_data", "=?utf-8?B?AGFi?=", "", false},
    // A "Q?=" further on no longer hides the first word's end marker.
    {"later_q_word_keeps_first", "=?utf-8?B?YWJj?= =?iso-8859-1?Q?=E9?=", "abc =?iso-8859-1?Q?=E9?=", false},
    {"q_text_ending_in_q", "=?iso-8859-1?Q?abcQ?=", "abcQ", false},
    {"no_word", "hello world", "hello world", true},
    {"no_word_cr_lf", "hello\r\n", "hello", true},
    {"bare_cr_lf", "\r\n", "", true}, // the blank line that ends a header block
    {"empty_q_text", "=?cs?Q?\?= tail", "=?cs?Q?", true},
    {"unknown_encoding", "=?iso-8859-1?X?abc?=", "=?iso-8859-1?X?abc", true},
    {"opening_only", "=?=", "=?=", true},
    {"empty", "", "", true},
    {"one_character", "x", "x", true},
    {"next_to_last_cr", "ab\rc", "ab", true},
};

ZOVOZU_PRINT_CASE_BY_NAME(HeaderCase)

class HeaderDecoderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderDecoderTest, RewritesTheLine)
{
    const HeaderCase& c = GetParam();
    char* line = HeapLine(c.line);
    HeapResult result(DecodeHeaderWord(line));
    ASSERT_TRUE(result);
    EXPECT_EQ(std::string(result.get()), c.decoded);
    // Unchanged lines must come back as the same pointer. Otherwise the block must fit the decoded
    // text plus its zero.
    if (c.sameBlock)
        EXPECT_EQ(result.get(), line);
    else
        EXPECT_TRUE(AllocatedAtLeast(result.get(), c.decoded.size() + 1));
}

INSTANTIATE_TEST_SUITE_P(Lines, HeaderDecoderTest, testing::ValuesIn(kHeaderCases), zovozu_test::CaseName<HeaderCase>);

TEST(HeaderDecoder, ResizesToTheNewLine)
{
    HeapResult result(DecodeHeaderWord(HeapLine("Subject: =?iso-8859-1?Q?Caf=E9?= ok")));
    // "Subject: Caf\xE9 ok" is 9 + 4 + 3 = 16 bytes, and 17 with its terminator.
    EXPECT_TRUE(AllocatedAtLeast(result.get(), 17));
    HeapResult empty(DecodeHeaderWord(HeapLine("=?utf-8?B?AGFi?=")));
    // A decode to the empty string still needs one byte for the terminator.
    EXPECT_TRUE(AllocatedAtLeast(empty.get(), 1));
}

TEST(HeaderDecoder, NullLineGivesNull)
{
    EXPECT_EQ(DecodeHeaderWord(nullptr), nullptr);
}

TEST(HeaderDecoder, DecodesLinesOfMegabytes)
{
    // The line has 3 MiB of prefix and 3 MiB of suffix. It also has 1 << 20 groups of "YWJj",
    // which give 3 bytes each, so 9 MiB comes out once CR LF is dropped.
    const std::string before(3 << 20, 'p');
    const std::string after(3 << 20, 's');
    std::string encoded;
    for (int i = 0; i < (1 << 20); ++i)
        encoded += "YWJj";
    HeapResult result(DecodeHeaderWord(HeapLine(before + "=?utf-8?B?" + encoded + "?=" + after + "\r\n")));
    ASSERT_TRUE(result);
    const std::string line = result.get();
    ASSERT_EQ(line.size(), before.size() + 3 * (1u << 20) + after.size());
    EXPECT_EQ(line.substr(0, before.size()), before);
    // The first decoded bytes must start right where the prefix ends.
    EXPECT_EQ(line.substr(before.size(), 6), "abcabc");
    EXPECT_EQ(line.substr(line.size() - after.size()), after);
}

TEST(StrStrNoCase, FindsIgnoringCase)
{
    const char* text = "x=?utf-8?b?YWJj?=";
    // In "x=?utf-8?b?YWJj?=", "?b?" starts at index 8 and "utf" at index 3.
    EXPECT_EQ(StrStrNoCase(text, "?B?"), text + 8);
    EXPECT_EQ(StrStrNoCase(text, "UTF"), text + 3);
    EXPECT_EQ(StrStrNoCase(text, "x"), text);
    EXPECT_EQ(StrStrNoCase("abc", "?="), nullptr);
    // A needle longer than the text is never found.
    EXPECT_EQ(StrStrNoCase("abc", "abcd"), nullptr);
    // Only a to z fold; other bytes must match exactly.
    EXPECT_EQ(StrStrNoCase("caf\xE9", "CAF\xC9"), nullptr);
    // '[' and '{' differ by 32, as do '@' and '`'. If folding reached past a to z, "{" would match
    // '[' at index 0 instead of index 3.
    const char* punctuation = "[@`{";
    EXPECT_EQ(StrStrNoCase(punctuation, "{"), punctuation + 3);
    EXPECT_EQ(StrStrNoCase(punctuation, "["), punctuation);
}

} // namespace
