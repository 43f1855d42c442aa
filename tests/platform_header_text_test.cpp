// What HttpAddRequestHeadersW takes: lines of "Name: value", nothing that
// could end the head early or add a line of its own.

#include "tests/support/CaseNames.h"
#include "tests/support/Internet.h"
#include "tests/support/LoopbackRoute.h"
#include "tests/support/LoopbackServer.h"

#include <ZovozuPlatformControl.h>

#include <gtest/gtest.h>

using namespace zovozu_test;

namespace {

// Adds one header text to a request right after a fixed "X-Before: 1" line, posts, and compares
// the lines that reached the loopback server with those the case expects. A text is taken whole or
// refused whole: a refused text sets ERROR_HTTP_INVALID_HEADER and none of its lines goes out,
// while the earlier line still does. Lines for the headers the platform writes itself (Host,
// Content-Length, Transfer-Encoding, Expect) are refused in any letter case. The last test calls
// HttpAddRequestHeadersW directly with an explicit length and with flags.
struct HeaderCase {
    const char* name;
    std::u16string text;
    bool accepted;
    std::string onTheWire; // the added lines as they go out
};

ZOVOZU_PRINT_CASE_BY_NAME(HeaderCase)

class HeaderText : public ::testing::TestWithParam<HeaderCase> {
protected:
    // Each test routes h.invalid:80 to its own server, so the route is dropped afterwards.
    void TearDown() override { ZovozuPlatformClearRoutes(); }
};

// The added lines sit between Cache-Control and Content-Length.
std::string AddedLines(const std::string& request)
{
    const std::string after = "Cache-Control: no-cache\r\n";
    // Takes the text from just after the Cache-Control line up to the Content-Length line, where
    // every line added through AddHeaders sits.
    const size_t start = request.find(after) + after.size();
    return request.substr(start, request.find("Content-Length:") - start);
}

TEST_P(HeaderText, IsTakenOrRefusedWhole)
{
    const HeaderCase& c = GetParam();
    LoopbackServer server(AnswerWith(ReplyWithLength("")));
    ASSERT_TRUE(RouteToLoopback("h.invalid:80", server.Port()));
    Exchange exchange(u"h.invalid", 80);
    // A line is added first so that a refused text can be seen to leave earlier lines in place.
    ASSERT_TRUE(exchange.AddHeaders(u"X-Before: 1\r\n"));
    EXPECT_EQ(exchange.AddHeaders(c.text), c.accepted ? TRUE : FALSE);
    if (!c.accepted) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HTTP_INVALID_HEADER));
    }
    // A refused text does not spoil the request: the post's three results are all TRUE either way.
    ASSERT_EQ(exchange.Post("b"), (std::vector<BOOL>{TRUE, TRUE, TRUE}));
    EXPECT_EQ(AddedLines(server.FirstRequest()), "X-Before: 1\r\n" + c.onTheWire);
}

// In TextEndsAtItsFirstZero the string holds 12 characters with a zero after "X-A: a", and only
// "X-A: a" goes out; in GoodThenBad the good first line goes out no more than the bad one.
INSTANTIATE_TEST_SUITE_P(
    Lines, HeaderText,
    ::testing::Values(
        HeaderCase{"OneLine", u"X-A: 1", true, "X-A: 1\r\n"},
        HeaderCase{"TwoLinesEndingInCrLf", u"X-A: 1\r\nX-B: two words\r\n", true, "X-A: 1\r\nX-B: two words\r\n"},
        HeaderCase{"EmptyLinesAreSkipped", u"\r\nX-A: 1\r\n\r\nX-B: 2\r\n\r\n", true, "X-A: 1\r\nX-B: 2\r\n"},
        HeaderCase{"EmptyValueStillGoesOut", u"X-Empty:", true, "X-Empty:\r\n"},
        HeaderCase{"TabInValue", u"X-A: a\tb", true, "X-A: a\tb\r\n"},
        HeaderCase{"SameNameTwice", u"X-A: 1\r\nX-A: 2", true, "X-A: 1\r\nX-A: 2\r\n"},
        HeaderCase{"NothingAtAll", u"", true, ""},
        HeaderCase{"CrLfInsideAValue", u"Authorization: Basic AAAA\r\nBBBB\r\n", false, ""},
        HeaderCase{"ContinuationLine", u"X-A: 1\r\n more", false, ""},
        HeaderCase{"LoneCarriageReturn", u"X-A: 1\rX-B: 2", false, ""},
        HeaderCase{"LoneLineFeed", u"X-A: 1\nX-B: 2", false, ""}, HeaderCase{"NoColon", u"X-A 1", false, ""},
        HeaderCase{"EmptyName", u": 1", false, ""}, HeaderCase{"SpaceInName", u"X A: 1", false, ""},
        HeaderCase{"NonAsciiValue", u"X-A: caf\u00e9", false, ""},
        HeaderCase{"ControlInValue", u"X-A: a\u0001b", false, ""},
        HeaderCase{"TextEndsAtItsFirstZero", std::u16string(u"X-A: a\0b: c", 12), true, "X-A: a\r\n"},
        HeaderCase{"GoodThenBad", u"X-A: 1\r\nbad", false, ""},
        HeaderCase{"HostBelongsToThePlatform", u"Host: elsewhere", false, ""},
        HeaderCase{"LengthBelongsToThePlatform", u"content-length: 0", false, ""},
        HeaderCase{"FramingBelongsToThePlatform", u"Transfer-Encoding: chunked", false, ""},
        HeaderCase{"ExpectBelongsToThePlatform", u"Expect: 100-continue", false, ""}),
    zovozu_test::CaseName<HeaderCase>);

TEST(HeaderTextLength, ExplicitLengthTakesThatManyCharacters)
{
    LoopbackServer server(AnswerWith(ReplyWithLength("")));
    ASSERT_TRUE(RouteToLoopback("h.invalid:80", server.Port()));
    Exchange exchange(u"h.invalid", 80);
    const std::u16string text = u"X-A: 1\r\nX-B: 2";
    // A length of 6 takes only "X-A: 1"; the X-B line after it never goes out.
    ASSERT_TRUE(HttpAddRequestHeadersW(exchange.request.get(), text.c_str(), 6, HTTP_ADDREQ_FLAG_ADD));
    // A null text is refused, and so is the same text with 0x80000000 in place of
    // HTTP_ADDREQ_FLAG_ADD; neither adds a line, as the wire check below shows.
    EXPECT_FALSE(HttpAddRequestHeadersW(exchange.request.get(), nullptr, 0, HTTP_ADDREQ_FLAG_ADD));
    EXPECT_FALSE(HttpAddRequestHeadersW(exchange.request.get(), text.c_str(), 6, 0x80000000u));
    ASSERT_EQ(exchange.Post(""), (std::vector<BOOL>{TRUE, TRUE, TRUE}));
    EXPECT_EQ(AddedLines(server.FirstRequest()), "X-A: 1\r\n");
    // This is a plain TEST with no fixture TearDown, so it drops its own route.
    ZovozuPlatformClearRoutes();
}

} // namespace
