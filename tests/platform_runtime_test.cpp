// The kernel's and runtime's text operations: ANSI conversion, the bounded
// wide print, wide length.

#include <ZovozuPlatformControl.h>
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
    // The call is given only (size + 1) * 2 bytes, and four more '#' bytes follow, so a write past
    // the reported count shows up as a changed byte. For the empty case the buffer is 6 bytes and
    // the capacity 2.
    std::string buffer((c.text.size() + 1) * 2 + 4, '#');
    // Starting from 7, which is neither TRUE nor FALSE, proves the call really stored the flag
    // that is checked below.
    BOOL replaced = 7;
    // A length of -1 converts through the terminator, so the count includes it; that is why the
    // expected count is ansi.size() + 1.
    const int written = WideCharToMultiByte(CP_ACP, 0, c.text.c_str(), -1, &buffer[0],
                                            static_cast<int>((c.text.size() + 1) * 2), nullptr, &replaced);
    ASSERT_EQ(written, static_cast<int>(c.ansi.size() + 1));
    EXPECT_EQ(buffer.substr(0, written), c.ansi + '\0');
    // Every byte past the count must still be '#', both inside the granted capacity and in the
    // four spare bytes.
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
                      ConversionCase{"C1ControlsAreNotInTheCodePage", u"\u0081\u0080", "??", true},
                      // Long texts are converted in slices: a pair across
                      // their border is still one character, a high half at
                      // the very end a lone one.
                      ConversionCase{"PairAcrossSlices", std::u16string(255, u'a') + u"\U0001F600b",
                                     std::string(255, 'a') + "??b", true},
                      ConversionCase{"LoneHighSurrogateAtTheEnd", std::u16string(300, u'a') + u"\xd800",
                                     std::string(300, 'a') + "?", true}),
    zovozu_test::CaseName<ConversionCase>);

// "abcd" with its terminator needs 5 bytes, so a capacity of 4 fails. Only bytes 4 to 7 are
// checked to be untouched; the first four may have been written.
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
    // With an explicit length of 2, only "ab" is converted and no terminator is added, so byte 2
    // stays '#'.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abcd", 2, buffer, sizeof buffer, nullptr, nullptr), 2);
    EXPECT_EQ(std::string(buffer, 3), "ab#");
}

TEST(AnsiConversionBounds, OwnDefaultCharacterAndRefusedArguments)
{
    char buffer[8] = {};
    // The CJK character has no 1252 byte, so the given "*" takes its place: one byte plus the
    // terminator makes 2. A null flag pointer is accepted.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u4e2d", -1, buffer, sizeof buffer, "*", nullptr), 2);
    EXPECT_STREQ(buffer, "*");
    // Each of these returns 0: code page 65001, flag 0x1, a null source, and a null destination
    // with a nonzero capacity.
    EXPECT_EQ(WideCharToMultiByte(65001, 0, u"a", -1, buffer, sizeof buffer, nullptr, nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0x1, u"a", -1, buffer, sizeof buffer, nullptr, nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, nullptr, -1, buffer, sizeof buffer, nullptr, nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a", -1, nullptr, 4, nullptr, nullptr), 0);
}

// The device's ANSI code page is a setting of the device: each case sets it
// and puts 1252 back.
struct CodePageCase {
    const char* name;
    // This number is set as the device's ANSI code page, and it is also passed directly as the
    // conversion's code page.
    UINT codePage;
    std::u16string text;
    std::string ansi;
};

ZOVOZU_PRINT_CASE_BY_NAME(CodePageCase)

class AnsiCodePages : public ::testing::TestWithParam<CodePageCase> {
protected:
    // TearDown runs even when an ASSERT ends the case early, so later tests still find the 1252
    // that they assume.
    void TearDown() override { ZovozuPlatformSetCodePage(1252); }
};

TEST_P(AnsiCodePages, ConvertInTheCodePageSet)
{
    const CodePageCase& c = GetParam();
    // Each case checks first that the setting is accepted, before converting.
    ASSERT_TRUE(ZovozuPlatformSetCodePage(c.codePage));
    EXPECT_EQ(GetACP(), c.codePage);
    char buffer[64];
    const int written = WideCharToMultiByte(CP_ACP, 0, c.text.c_str(), -1, buffer, sizeof buffer, nullptr, nullptr);
    ASSERT_EQ(written, static_cast<int>(c.ansi.size() + 1));
    EXPECT_EQ(std::string(buffer, written - 1), c.ansi);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, c.text.c_str(), -1, nullptr, 0, nullptr, nullptr), written);
    // The same by the code page's number, whatever the ANSI code page is.
    ZovozuPlatformSetCodePage(1252);
    EXPECT_EQ(WideCharToMultiByte(c.codePage, 0, c.text.c_str(), -1, buffer, sizeof buffer, nullptr, nullptr), written);
    EXPECT_EQ(std::string(buffer, written - 1), c.ansi);
}

INSTANTIATE_TEST_SUITE_P(CodePages, AnsiCodePages,
                         ::testing::Values(CodePageCase{"Japanese", 932, u"a\u3042\u65e5\uff21",
                                                        "a\x82\xa0\x93\xfa\x82\x60"},
                                           CodePageCase{"JapaneseLacksLatinAndEmoji", 932, u"\u0101\U0001F600", "???"},
                                           CodePageCase{"SimplifiedChinese", 936, u"\u4e2d\u6587", "\xd6\xd0\xce\xc4"},
                                           CodePageCase{"Korean", 949, u"\ud55c\uae00", "\xc7\xd1\xb1\xdb"},
                                           CodePageCase{"TraditionalChinese", 950, u"\u4e2d\u6587", "\xa4\xa4\xa4\xe5"},
                                           CodePageCase{"Thai", 874, u"\u0e01\u20ac", "\xa1\x80"},
                                           CodePageCase{"CentralEuropean", 1250, u"\u0141\u00f3d\u017a",
                                                        "\xa3\xf3"
                                                        "d\x9f"},
                                           CodePageCase{"Cyrillic", 1251, u"\u0416\u00e9\u20ac", "\xc6?\x88"},
                                           CodePageCase{"Greek", 1253, u"\u03a9\u03b1", "\xd9\xe1"}),
                         zovozu_test::CaseName<CodePageCase>);

TEST(AnsiCodePageSetting, OnlyCodePagesTheStandInCarries)
{
    // After each refused number, GetACP must still report 1252. Converting directly with 437 then
    // fails with ERROR_INVALID_PARAMETER.
    for (UINT refused : {0u, 437u, 1200u, 1259u, 65001u}) {
        EXPECT_FALSE(ZovozuPlatformSetCodePage(refused)) << refused;
        EXPECT_EQ(GetACP(), 1252u);
    }
    char buffer[8];
    EXPECT_EQ(WideCharToMultiByte(437, 0, u"a", -1, buffer, sizeof buffer, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// A double-byte character that would cross the end of the destination is not
// split: the call fails and nothing lands beyond it.
TEST(AnsiCodePageSetting, DoubleByteCharactersAreNeverSplit)
{
    ASSERT_TRUE(ZovozuPlatformSetCodePage(932));
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // With a capacity of 2, "a" fits but the double-byte character would need bytes 1 and 2, so
    // the call fails. Bytes 2 to 7 remain '#'.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a\u3042", -1, buffer, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(buffer + 2, 6), "######");
    // A capacity of 4 is an exact fit: "a", two bytes for the character, and the terminator.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a\u3042", -1, buffer, 4, nullptr, nullptr), 4);
    EXPECT_EQ(std::string(buffer, 4), std::string("a\x82\xa0\0", 4));
    // This test has no TearDown, so the 1252 default is restored by hand.
    ZovozuPlatformSetCodePage(1252);
}

TEST(WidePrint, SubstitutesWideStringsAndPercent)
{
    WCHAR buffer[64];
    // The count excludes the terminator: "A: xyz" is 6, "\r\n" is 2 and "B: 100%" is 7, which
    // makes 15.
    EXPECT_EQ(_snwprintf(buffer, 64, u"A: %s\r\nB: 100%%", u"xyz"), 15);
    EXPECT_EQ(std::u16string(buffer), u"A: xyz\r\nB: 100%");
    // An empty %s argument adds no characters.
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
    // A count of 7 holds the six characters plus a terminator.
    EXPECT_EQ(_snwprintf(buffer, 7, u"ab-%s", u"xyz"), 6);
    EXPECT_EQ(std::u16string(buffer), u"ab-xyz");
    for (WCHAR& c : buffer)
        c = u'#';
    // With a count of exactly 6, the text fills the buffer, 6 is still returned, and buffer[6]
    // keeps its '#'.
    EXPECT_EQ(_snwprintf(buffer, 6, u"ab-%s", u"xyz"), 6);
    EXPECT_EQ(std::u16string(buffer, 7), u"ab-xyz#"); // no terminator
    for (WCHAR& c : buffer)
        c = u'#';
    // With a count of 4, the first four characters are written and -1 is returned; buffer[4] is
    // untouched.
    EXPECT_EQ(_snwprintf(buffer, 4, u"ab-%s", u"xyz"), -1);
    EXPECT_EQ(std::u16string(buffer, 5), u"ab-x#");
    EXPECT_EQ(_snwprintf(buffer, 12, u"%d", 5), -1); // not a conversion it offers
    buffer[0] = u'#';
    // A count of 0 writes nothing at all, even though "x" needs space.
    EXPECT_EQ(_snwprintf(buffer, 0, u"x"), -1);
    EXPECT_EQ(buffer[0], u'#');
    // A null %s argument is printed as "(null)", which is 6 characters.
    EXPECT_EQ(_snwprintf(buffer, 12, u"%s", static_cast<const WCHAR*>(nullptr)), 6); // "(null)"
}

TEST(WideLength, CountsUpToTheTerminator)
{
    EXPECT_EQ(lstrlenW(u""), 0);
    // The count is in UTF-16 units, so the emoji's surrogate pair counts as 2, giving 3.
    EXPECT_EQ(lstrlenW(u"a\U0001F600"), 3);
    EXPECT_EQ(lstrlenW(nullptr), 0);
}

} // namespace
