// The kernel's and runtime's text operations: ANSI conversion, the bounded
// wide print, wide length.

#include <windows.h>

#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct ConversionCase {
    const char* name;
    std::u16string text;
    std::string ansi; // without the terminator
    bool replaced;
};

ZOVOZU_PRINT_CASE_BY_NAME(ConversionCase)

class AnsiConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(AnsiConversion, RendersEachCharacterInTheCodePage)
{
    const ConversionCase& c = GetParam();
    std::string buffer((c.text.size() + 1) * 2 + 4, '#');
    BOOL replaced = 7;
    const int written = WideCharToMultiByte(CP_ACP, 0, c.text.c_str(), -1, &buffer[0],
                                            static_cast<int>((c.text.size() + 1) * 2), nullptr, &replaced);
    ASSERT_EQ(written, static_cast<int>(c.ansi.size() + 1));
    EXPECT_EQ(buffer.substr(0, written), c.ansi + '\0');
    EXPECT_EQ(buffer.substr(written).find_first_not_of('#'), std::string::npos);
    EXPECT_EQ(replaced, c.replaced ? TRUE : FALSE);
    // Asking for the size only gives the same count.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, c.text.c_str(), -1, nullptr, 0, nullptr, nullptr), written);
}

INSTANTIATE_TEST_SUITE_P(
    Windows1252, AnsiConversion,
    ::testing::Values(ConversionCase{"Empty", u"", "", false},
                      ConversionCase{"Ascii", u"status & more = 100%", "status & more = 100%", false},
                      ConversionCase{"Latin1", u"caf\u00e9 \u00ff\u00a0", "caf\xe9 \xff\xa0", false},
                      ConversionCase{"EuroAndQuotes", u"\u20ac\u201c\u201d\u0152\u0178", "\x80\x93\x94\x8c\x9f", false},
                      ConversionCase{"Cjk", u"a\u4e2db", "a?b", true},
                      // As the system's conversion (measured under Wine): one "?" per unit.
                      ConversionCase{"SurrogatePairIsTwoUnits", u"a\U0001F600b", "a??b", true},
                      ConversionCase{"LoneSurrogates",
                                     u"a\xd800\x62\xdc00", // a, lone high, b, lone low
                                     "a?b?", true},
                      ConversionCase{"C1ControlsAreNotInTheCodePage", u"\u0081\u0080", "??", true}),
    zovozu_test::CaseName<ConversionCase>);

TEST(AnsiConversionBounds, TooSmallADestinationGivesZeroAndNoByteBeyondIt)
{
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abcd", -1, buffer, 4, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(buffer + 4, 4), "####");
    // An exact fit, terminator included.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abcd", -1, buffer, 5, nullptr, nullptr), 5);
    EXPECT_STREQ(buffer, "abcd");
}

TEST(AnsiConversionBounds, ExplicitLengthConvertsNoTerminator)
{
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abcd", 2, buffer, sizeof buffer, nullptr, nullptr), 2);
    EXPECT_EQ(std::string(buffer, 3), "ab#");
}

TEST(AnsiConversionBounds, OwnDefaultCharacterAndRefusedArguments)
{
    char buffer[8] = {};
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u4e2d", -1, buffer, sizeof buffer, "*", nullptr), 2);
    EXPECT_STREQ(buffer, "*");
    EXPECT_EQ(WideCharToMultiByte(65001, 0, u"a", -1, buffer, sizeof buffer, nullptr, nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0x1, u"a", -1, buffer, sizeof buffer, nullptr, nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, nullptr, -1, buffer, sizeof buffer, nullptr, nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a", -1, nullptr, 4, nullptr, nullptr), 0);
}

TEST(WidePrint, SubstitutesWideStringsAndPercent)
{
    WCHAR buffer[64];
    EXPECT_EQ(_snwprintf(buffer, 64, u"A: %s\r\nB: 100%%", u"xyz"), 15);
    EXPECT_EQ(std::u16string(buffer), u"A: xyz\r\nB: 100%");
    EXPECT_EQ(_snwprintf(buffer, 64, u"%s|%s", u"", u"b"), 2);
    EXPECT_EQ(std::u16string(buffer), u"|b");
}

// As the device's runtime: a text of exactly `count` characters fills the
// buffer without a terminator and counts as written; a longer one is -1.
TEST(WidePrint, NeverWritesPastItsCapacity)
{
    WCHAR buffer[12];
    for (WCHAR& c : buffer)
        c = u'#';
    EXPECT_EQ(_snwprintf(buffer, 7, u"ab-%s", u"xyz"), 6);
    EXPECT_EQ(std::u16string(buffer), u"ab-xyz");
    for (WCHAR& c : buffer)
        c = u'#';
    EXPECT_EQ(_snwprintf(buffer, 6, u"ab-%s", u"xyz"), 6);
    EXPECT_EQ(std::u16string(buffer, 7), u"ab-xyz#"); // no terminator
    for (WCHAR& c : buffer)
        c = u'#';
    EXPECT_EQ(_snwprintf(buffer, 4, u"ab-%s", u"xyz"), -1);
    EXPECT_EQ(std::u16string(buffer, 5), u"ab-x#");
    EXPECT_EQ(_snwprintf(buffer, 12, u"%d", 5), -1); // not a conversion it offers
    buffer[0] = u'#';
    EXPECT_EQ(_snwprintf(buffer, 0, u"x"), -1);
    EXPECT_EQ(buffer[0], u'#');
    EXPECT_EQ(_snwprintf(buffer, 12, u"%s", static_cast<const WCHAR*>(nullptr)), 6); // "(null)"
}

TEST(WideLength, CountsUpToTheTerminator)
{
    EXPECT_EQ(lstrlenW(u""), 0);
    EXPECT_EQ(lstrlenW(u"a\U0001F600"), 3);
    EXPECT_EQ(lstrlenW(nullptr), 0);
}

} // namespace
