// The internet library against real servers on loopback.

#include "tests/support/CaseNames.h"
#include "tests/support/Internet.h"
#include "tests/support/LoopbackRoute.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RunTool.h"

#include <ZovozuPlatformControl.h>

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

using namespace zovozu_test;

namespace {

// Drives the internet handle API against LoopbackServer instances running in this process,
// steering host names onto their ports through routes. The Internet fixture drops routes and puts
// the seam's timeouts back after every test, so neither carries over into the next one; RouteTo
// sends status.zovozu.invalid:80 to a given loopback port. The tests check the exact request
// bytes, reply framing, status queries, deadlines, failed connections and replies, calls out of
// order, handle ownership and release, routing rules, the failure seam and several threads at
// once. kHost ends in .invalid, so it reaches a server only through a route.
const std::u16string kHost = u"status.zovozu.invalid";
// Two header lines, each ending in CRLF, that WireBytesOfAFullExchange expects between
// Cache-Control and Content-Length.
const std::u16string kHeaders = u"Authorization: Basic YTpi\r\nContent-type: application/x-www-form-urlencoded\r\n";

class Internet : public ::testing::Test {
protected:
    void TearDown() override
    {
        ZovozuPlatformClearRoutes();
        // Puts the seam's timeouts back to 0, 0 after tests that set their own.
        ZovozuPlatformSetTimeouts(0, 0);
    }

    static void RouteTo(unsigned port) { ASSERT_TRUE(RouteToLoopback("status.zovozu.invalid:80", port)); }
};

// A port on loopback where nothing listens.
unsigned UnusedPort()
{
    // The server is destroyed on return, leaving its port with nothing listening.
    LoopbackServer probe({});
    return probe.Port(); // closed again when `probe` goes
}

TEST_F(Internet, WireBytesOfAFullExchange)
{
    LoopbackServer server(AnswerWith(ReplyWithLength("<ok/>")));
    RouteTo(server.Port());
    Exchange exchange(kHost, 80);
    ASSERT_TRUE(exchange.request);
    ASSERT_TRUE(exchange.AddHeaders(kHeaders));
    // The body is 14 bytes, which sets Content-Length: 14; the platform's own lines come first,
    // then the added ones, then the length.
    EXPECT_EQ(exchange.Post("status=a&b=c d"), (std::vector<BOOL>{TRUE, TRUE, TRUE}));
    EXPECT_EQ(exchange.ReadAll(), "<ok/>");
    EXPECT_EQ(server.FirstRequest(),
              "POST /statuses/update.xml HTTP/1.1\r\n"
              "Host: status.zovozu.invalid\r\n"
              "User-Agent: Norrik Updater\r\n"
              "Accept: */*\r\n"
              "Pragma: no-cache\r\n"
              "Cache-Control: no-cache\r\n"
              "Authorization: Basic YTpi\r\n"
              "Content-type: application/x-www-form-urlencoded\r\n"
              "Content-Length: 14\r\n"
              "\r\n"
              "status=a&b=c d");
}

TEST_F(Internet, HeadWithoutFlagsAcceptTypesOrAddedHeaders)
{
    LoopbackServer server(AnswerWith(ReplyWithLength("")));
    // The rule names the host with an empty port, and the connection on port 8080 still reaches
    // this server.
    ASSERT_TRUE(RouteToLoopback("plain.invalid:", server.Port()));
    InternetHandle session(InternetOpenW(u"Agent/2", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    InternetHandle connection(
        InternetConnectW(session.get(), u"plain.invalid", 8080, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    InternetHandle request(HttpOpenRequestW(connection.get(), u"PUT", u"x?y=1", nullptr, nullptr, nullptr, 0, 0));
    ASSERT_TRUE(request);
    // With no buffers record, no accept types and no added headers, the head holds only Host (with
    // :8080, since the port is not 80), the agent given to InternetOpenW and Content-Length: 0;
    // the object "x?y=1" gets a leading slash.
    ASSERT_TRUE(HttpSendRequestExW(request.get(), nullptr, nullptr, 0, 0));
    ASSERT_TRUE(HttpEndRequestW(request.get(), nullptr, 0, 0));
    EXPECT_EQ(server.FirstRequest(),
              "PUT /x?y=1 HTTP/1.1\r\n"
              "Host: plain.invalid:8080\r\n"
              "User-Agent: Agent/2\r\n"
              "Content-Length: 0\r\n"
              "\r\n");
}

struct ReplyCase {
    const char* name;
    std::vector<ServerStep> script;
    std::string body;
};

ZOVOZU_PRINT_CASE_BY_NAME(ReplyCase)

class ReplyFraming : public Internet, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplyFraming, ReadsTheBodyByteExactInSteps)
{
    const ReplyCase& c = GetParam();
    LoopbackServer server(c.script);
    RouteTo(server.Port());
    Exchange exchange(kHost, 80);
    ASSERT_EQ(exchange.Post("status=x"), (std::vector<BOOL>{TRUE, TRUE, TRUE}));
    bool failed = true;
    std::vector<DWORD> sizes;
    // sizes receives what each read returned, and none may be over 4095 bytes, whatever the
    // reply's framing.
    const std::string reply = exchange.ReadAll(&failed, &sizes);
    EXPECT_FALSE(failed);
    ASSERT_EQ(reply.size(), c.body.size());
    EXPECT_TRUE(reply == c.body);
    for (DWORD size : sizes)
        EXPECT_LE(size, 4095u);
    // After the end, the end again.
    char byte;
    // got starts at 7 so that a read which leaves it untouched is caught: after the end, a read
    // succeeds and gives 0 bytes.
    DWORD got = 7;
    EXPECT_TRUE(InternetReadFile(exchange.request.get(), &byte, 1, &got));
    EXPECT_EQ(got, 0u);
}

// 8 << 20 is 8,388,608 bytes; kOdd is 12,305 bytes, not a multiple of 4096, so the last read is a
// short one.
const std::string kMegabytes = RandomBytes(8 << 20);
const std::string kOdd = RandomBytes(4096 * 3 + 17);

// The cases cover a length, chunks of 1000 and 70000 bytes, an HTTP/1.0 body that ends at close,
// an interim 100 that is skipped, a 401 whose body is still read, and a 302 that is not followed.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyFraming,
    ::testing::Values(
        ReplyCase{"WithLength", AnswerWith(ReplyWithLength(kOdd)), kOdd},
        ReplyCase{"Chunked", AnswerWith(ChunkedReply(kOdd, 1000)), kOdd},
        ReplyCase{"UntilClose", AnswerWith("HTTP/1.0 200 OK\r\n\r\n" + kOdd), kOdd},
        ReplyCase{"Empty", AnswerWith(ReplyWithLength("")), ""},
        ReplyCase{"EmptyChunked", AnswerWith(ChunkedReply("", 1)), ""},
        ReplyCase{"AfterInterimContinue", AnswerWith("HTTP/1.1 100 Continue\r\n\r\n" + ReplyWithLength("late")),
                  "late"},
        ReplyCase{"RefusalStillHasItsBody", AnswerWith(ReplyWithLength("<error>no</error>", "401 Unauthorized")),
                  "<error>no</error>"},
        ReplyCase{"RedirectIsNotFollowed",
                  AnswerWith("HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 5\r\n\r\nmoved"), "moved"},
        ReplyCase{"EightMegabytesWithLength", AnswerWith(ReplyWithLength(kMegabytes)), kMegabytes},
        ReplyCase{"EightMegabytesChunked", AnswerWith(ChunkedReply(kMegabytes, 70000)), kMegabytes}),
    zovozu_test::CaseName<ReplyCase>);

// The reply's status as HttpQueryInfoW gives it: FALSE with its error, or the
// status.
std::pair<DWORD, DWORD> QueryStatus(HINTERNET request, DWORD level = HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER)
{
    // Returns {TRUE, status} on success or {FALSE, GetLastError()} on failure; a successful query
    // must give back a size of 4.
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!HttpQueryInfoW(request, level, &status, &size, nullptr))
        return {FALSE, GetLastError()};
    EXPECT_EQ(size, sizeof status);
    return {TRUE, status};
}

TEST_F(Internet, StatusQueryGivesTheFinalStatusOnceTheHeadIsIn)
{
    // After an interim 100 the final 401 is the status. An empty reply or a head cut short leaves
    // no status at all.
    const struct {
        const char* reply;
        std::pair<DWORD, DWORD> status;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", {TRUE, 200}},
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 401 Unauthorized\r\nContent-Length: 1\r\n\r\nx", {TRUE, 401}},
        {"HTTP/1.0 503 Busy\r\n\r\n", {TRUE, 503}},
        // No head came: the end failed, and there is no status.
        {"", {FALSE, ERROR_HTTP_HEADER_NOT_FOUND}},
        {"HTTP/1.1 200 OK\r\nContent-Le", {FALSE, ERROR_HTTP_HEADER_NOT_FOUND}},
    };
    for (const auto& c : cases) {
        LoopbackServer server(AnswerWith(c.reply));
        ZovozuPlatformClearRoutes();
        RouteTo(server.Port());
        Exchange exchange(kHost, 80);
        // Send(8) announces the 8 bytes of "status=x"; until the end has run, the status query is
        // refused with ERROR_INTERNET_INCORRECT_HANDLE_STATE.
        ASSERT_TRUE(exchange.Send(8)) << c.reply;
        EXPECT_EQ(QueryStatus(exchange.request.get()),
                  std::make_pair(DWORD{FALSE}, DWORD{ERROR_INTERNET_INCORRECT_HANDLE_STATE}))
            << c.reply;
        ASSERT_TRUE(exchange.Write("status=x")) << c.reply;
        EXPECT_EQ(exchange.End(), c.status.first) << c.reply;
        EXPECT_EQ(QueryStatus(exchange.request.get()), c.status) << c.reply;
        exchange.ReadAll();
        // The status is answered the same way after the body has been read.
        EXPECT_EQ(QueryStatus(exchange.request.get()), c.status) << c.reply << " after the body";
    }
}

TEST_F(Internet, StatusQueryRefusesWhatItDoesNotAnswer)
{
    LoopbackServer server(AnswerWith(ReplyWithLength("ok")));
    RouteTo(server.Port());
    Exchange exchange(kHost, 80);
    ASSERT_EQ(exchange.Post("status=x"), (std::vector<BOOL>{TRUE, TRUE, TRUE}));
    // Without HTTP_QUERY_FLAG_NUMBER the query is refused as invalid: only the numeric form is
    // answered.
    EXPECT_EQ(QueryStatus(exchange.request.get(), HTTP_QUERY_STATUS_CODE),
              std::make_pair(DWORD{FALSE}, DWORD{ERROR_HTTP_INVALID_QUERY_REQUEST}));
    DWORD status = 0;
    // A 2-byte buffer gets ERROR_INSUFFICIENT_BUFFER, and size comes back as the 4 bytes needed.
    DWORD size = 2;
    EXPECT_FALSE(HttpQueryInfoW(exchange.request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                                nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, sizeof status);
    // A session handle is refused with ERROR_INVALID_HANDLE, and none of these refusals stops the
    // request from answering 200 afterwards.
    EXPECT_EQ(QueryStatus(exchange.session.get()), std::make_pair(DWORD{FALSE}, DWORD{ERROR_INVALID_HANDLE}));
    EXPECT_EQ(QueryStatus(exchange.request.get()), std::make_pair(DWORD{TRUE}, DWORD{200}));
}

TEST_F(Internet, SlowReaderPausesTheTransferInsteadOfBuffering)
{
    // A 64 MiB body. After one 4095-byte read and a 300 ms pause, the server must have sent less
    // than 16 MiB.
    const std::string body(64 << 20, 'x');
    LoopbackServer server(AnswerWith(ReplyWithLength(body)));
    RouteTo(server.Port());
    Exchange exchange(kHost, 80);
    ASSERT_EQ(exchange.Post(""), (std::vector<BOOL>{TRUE, TRUE, TRUE}));
    char buffer[4095];
    DWORD got = 0;
    ASSERT_TRUE(InternetReadFile(exchange.request.get(), buffer, sizeof buffer, &got));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Only what the socket buffers hold has left the server.
    EXPECT_LT(server.BytesSent(), 16u << 20);
    bool failed = true;
    EXPECT_EQ(exchange.ReadAll(&failed).size() + got, body.size());
    EXPECT_FALSE(failed);
}

TEST_F(Internet, RedirectIsAnsweredByOneRequestOnly)
{
    LoopbackServer server(AnswerWith("HTTP/1.1 301 Moved\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n"));
    RouteTo(server.Port());
    Exchange exchange(kHost, 80);
    ASSERT_EQ(exchange.Post(""), (std::vector<BOOL>{TRUE, TRUE, TRUE}));
    exchange.ReadAll();
    // A 301 with a Location is handed to the caller, not followed: the server sees one request.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(Internet, ProxyVariablesAreIgnored)
{
    LoopbackServer server(AnswerWith(ReplyWithLength("direct")));
    RouteTo(server.Port());
    const unsigned nowhere = UnusedPort();
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        setenv(name, ("http://127.0.0.1:" + std::to_string(nowhere)).c_str(), 1);
    Exchange exchange(kHost, 80);
    ASSERT_EQ(exchange.Post("status=x"), (std::vector<BOOL>{TRUE, TRUE, TRUE}));
    EXPECT_EQ(exchange.ReadAll(), "direct");
}

TEST_F(Internet, UnknownHostFailsTheConnectionAtOnce)
{
    InternetHandle session(InternetOpenW(u"a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    const auto start = std::chrono::steady_clock::now();
    // A different letter case with a trailing dot and a single label both fail like the plain
    // name; all three must fail within one second together.
    for (const char16_t* host : {u"nowhere.invalid", u"NoWhere.Invalid.", u"invalid"}) {
        EXPECT_EQ(InternetConnectW(session.get(), host, 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_NAME_NOT_RESOLVED));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(Internet, MalformedHostNamesAreRefused)
{
    InternetHandle session(InternetOpenW(u"a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    // An empty name, a space, non-ASCII, CRLF and a slash are each refused at connect time.
    for (const char16_t* host : {u"", u"bad host", u"caf\u00e9.test", u"a\r\nb", u"a/b"})
        EXPECT_EQ(InternetConnectW(session.get(), host, 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1), nullptr);
}

TEST_F(Internet, NothingListeningFailsTheSend)
{
    RouteTo(UnusedPort());
    Exchange exchange(kHost, 80);
    ASSERT_TRUE(exchange.request);
    EXPECT_FALSE(exchange.Send(8));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT));
    // After the failed send, the request takes no writes either.
    EXPECT_FALSE(exchange.Write("status=x"));
}

TEST_F(Internet, ServerThatNeverAnswersTimesOut)
{
    // With the seam's timeouts at 2000 and 300, the end must fail with ERROR_INTERNET_TIMEOUT well
    // inside 5 seconds.
    ZovozuPlatformSetTimeouts(2000, 300);
    LoopbackServer server({{ServerStep::ReadRequest, ""}, {ServerStep::Stall, ""}});
    RouteTo(server.Port());
    Exchange exchange(kHost, 80);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(exchange.Post("status=x"), (std::vector<BOOL>{TRUE, TRUE, FALSE}));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
    bool failed = false;
    // Reading after the failed end gives nothing and reports failure.
    EXPECT_EQ(exchange.ReadAll(&failed), "");
    EXPECT_TRUE(failed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// A handle's own deadlines govern it and what is opened under it, without
// the seam: a receive timeout of 300 ms, set on the session or on the
// request, ends the wait for a reply that never comes.
TEST_F(Internet, DeadlinesSetOnAHandleBoundItsWaits)
{
    for (const bool onRequest : {false, true}) {
        SCOPED_TRACE(onRequest ? "on the request" : "on the session");
        LoopbackServer server({{ServerStep::ReadRequest, ""}, {ServerStep::Stall, ""}});
        ZovozuPlatformClearRoutes();
        RouteTo(server.Port());
        InternetHandle session(InternetOpenW(u"Norrik Updater", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
        if (!onRequest) {
            // Set on the session before anything is opened under it, the timeout governs the
            // connection and request created from it.
            DWORD ms = 300;
            ASSERT_TRUE(InternetSetOptionW(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &ms, sizeof ms));
        }
        InternetHandle connection(
            InternetConnectW(session.get(), kHost.c_str(), 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1));
        InternetHandle request(HttpOpenRequestW(connection.get(), u"POST", u"/", nullptr, nullptr, nullptr, 0, 0));
        if (onRequest) {
            DWORD ms = 300;
            ASSERT_TRUE(InternetSetOptionW(request.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &ms, sizeof ms));
        }
        INTERNET_BUFFERS record = {};
        record.dwStructSize = sizeof record;
        // Announces a 1-byte body.
        record.dwBufferTotal = 1;
        ASSERT_TRUE(HttpSendRequestExW(request.get(), &record, nullptr, 0, 0));
        DWORD ms = 300;
        // Once the send has begun, the request's timeout can no longer be changed:
        // ERROR_INTERNET_INCORRECT_HANDLE_STATE.
        EXPECT_FALSE(InternetSetOptionW(request.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &ms, sizeof ms));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_STATE));
        DWORD written = 0;
        ASSERT_TRUE(InternetWriteFile(request.get(), "x", 1, &written));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(HttpEndRequestW(request.get(), nullptr, 0, 0));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
        const auto waited = std::chrono::steady_clock::now() - start;
        // At least 250 ms (300 ms less some slack) and under 5 s: the end waited for the 300 ms
        // deadline and no longer.
        EXPECT_GE(waited, std::chrono::milliseconds(250));
        EXPECT_LT(waited, std::chrono::seconds(5));
    }
}

// The send wait bounds a write on its own: with the receive wait left ten
// times longer, a peer that takes no more of the body fails the write in
// half a second.
TEST_F(Internet, SendTimeoutAloneBoundsAWrite)
{
    ZovozuPlatformSetTimeouts(0, 10000); // were the write bounded by another wait, it fails in 10 s, not 60
    // The server reads only the head and then stalls, so the body is never drained.
    LoopbackServer server({{ServerStep::ReadHead, ""}, {ServerStep::Stall, ""}});
    RouteTo(server.Port());
    Exchange exchange(kHost, 80);
    ASSERT_TRUE(exchange.request);
    DWORD ms = 500;
    ASSERT_TRUE(InternetSetOptionW(exchange.request.get(), INTERNET_OPTION_SEND_TIMEOUT, &ms, sizeof ms));
    // Far more than the socket buffers on both sides hold.
    const std::string body(64 << 20, 'b');
    // 64 MiB announced and written at once: the write cannot finish and must fail by the 500 ms
    // send timeout, well inside 5 s.
    ASSERT_TRUE(exchange.Send(static_cast<DWORD>(body.size())));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(exchange.Write(body));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(Internet, DeadlinesThatCannotBeSetAreRefused)
{
    InternetHandle session(InternetOpenW(u"Norrik Updater", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    InternetHandle connection(
        InternetConnectW(session.get(), u"127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1));
    ASSERT_TRUE(connection);
    DWORD ms = 1000;
    DWORD zero = 0;
    // 0 and 0xFFFFFFFF set no bound, so both are refused along with a 2-byte length, a null
    // buffer, option 1, and a value that is not a handle.
    DWORD forever = 0xFFFFFFFFu;
    struct Case {
        const char* what;
        HINTERNET handle;
        DWORD option;
        DWORD* value;
        DWORD length;
        DWORD error;
    };
    const Case cases[] = {
        {"no bound: 0", session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &zero, 4, ERROR_INVALID_PARAMETER},
        {"no bound: infinite", session.get(), INTERNET_OPTION_SEND_TIMEOUT, &forever, 4, ERROR_INVALID_PARAMETER},
        {"wrong length", session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &ms, 2, ERROR_INVALID_PARAMETER},
        {"no buffer", session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, nullptr, 4, ERROR_INVALID_PARAMETER},
        {"unknown option", session.get(), 1, &ms, 4, ERROR_INTERNET_INVALID_OPTION},
        {"not a handle", reinterpret_cast<HINTERNET>(0x7fffffff), INTERNET_OPTION_RECEIVE_TIMEOUT, &ms, 4,
         ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        // The error is cleared first, so each error seen afterwards is the call's own.
        SetLastError(0);
        EXPECT_FALSE(InternetSetOptionW(c.handle, c.option, c.value, c.length)) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // A 1000 ms receive timeout on a connection handle is accepted.
    EXPECT_TRUE(InternetSetOptionW(connection.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &ms, sizeof ms));
}

TEST_F(Internet, ServerThatStallsInTheBodyTimesOutTheRead)
{
    ZovozuPlatformSetTimeouts(2000, 300);
    // The reply announces 100 bytes, sends 3 and stalls, so the read gives "abc" and then fails
    // with ERROR_INTERNET_TIMEOUT.
    LoopbackServer server({{ServerStep::ReadRequest, ""},
                           {ServerStep::Send, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc"},
                           {ServerStep::Stall, ""}});
    RouteTo(server.Port());
    Exchange exchange(kHost, 80);
    ASSERT_EQ(exchange.Post("status=x"), (std::vector<BOOL>{TRUE, TRUE, TRUE}));
    bool failed = false;
    EXPECT_EQ(exchange.ReadAll(&failed), "abc");
    EXPECT_TRUE(failed);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
}

TEST_F(Internet, ResetInTheMiddleOfTheBodyFailsTheRead)
{
    const std::string part = RandomBytes(50000);
    // 50,000 of an announced 1,000,000 bytes, then a reset: what was read must be a prefix of what
    // was sent, never more.
    LoopbackServer server({{ServerStep::ReadRequest, ""},
                           {ServerStep::Send, "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" + part},
                           {ServerStep::Reset, ""}});
    RouteTo(server.Port());
    Exchange exchange(kHost, 80);
    ASSERT_EQ(exchange.Post("status=x"), (std::vector<BOOL>{TRUE, TRUE, TRUE}));
    bool failed = false;
    const std::string reply = exchange.ReadAll(&failed);
    EXPECT_TRUE(failed);
    EXPECT_LE(reply.size(), part.size());
    EXPECT_TRUE(reply == part.substr(0, reply.size()));
}

TEST_F(Internet, MalformedReplyHeadFailsTheEnd)
{
    // The heads have no status line, a non-numeric status and a non-numeric length; each fails the
    // end, and the read that follows gives nothing.
    for (const char* head :
         {"garbage\r\n\r\n", "HTTP/1.1 abc\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Length: x\r\n\r\n"}) {
        LoopbackServer server(AnswerWith(head));
        ZovozuPlatformClearRoutes();
        RouteTo(server.Port());
        Exchange exchange(kHost, 80);
        EXPECT_EQ(exchange.Post("status=x"), (std::vector<BOOL>{TRUE, TRUE, FALSE})) << head;
        bool failed = false;
        EXPECT_EQ(exchange.ReadAll(&failed), "") << head;
        EXPECT_TRUE(failed) << head;
    }
}

// An interim head is not the reply's: the end waits on for a final one, and
// its deadline ends the wait when none comes.
TEST_F(Internet, InterimContinueThenSilenceFailsTheEndByItsDeadline)
{
    ZovozuPlatformSetTimeouts(2000, 300);
    // Only an interim 100 comes, then silence; the end waits on for a final head until the
    // deadline.
    LoopbackServer server(
        {{ServerStep::ReadRequest, ""}, {ServerStep::Send, "HTTP/1.1 100 Continue\r\n\r\n"}, {ServerStep::Stall, ""}});
    RouteTo(server.Port());
    Exchange exchange(kHost, 80);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(exchange.Post("status=x"), (std::vector<BOOL>{TRUE, TRUE, FALSE}));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(Internet, ServerClosingWithoutReplyFailsTheEnd)
{
    // The server closes after reading the request, so there is no head and the end fails.
    LoopbackServer server({{ServerStep::ReadRequest, ""}, {ServerStep::Close, ""}});
    RouteTo(server.Port());
    Exchange exchange(kHost, 80);
    EXPECT_EQ(exchange.Post("status=x"), (std::vector<BOOL>{TRUE, TRUE, FALSE}));
}

TEST_F(Internet, BodyMustMatchTheAnnouncedLength)
{
    // With the seam's timeouts at 4000 and 2000, any wait for the missing bytes would end in
    // seconds, which the 1-second check below would catch.
    ZovozuPlatformSetTimeouts(4000, 2000); // a wait for the rest, were there one, ends in seconds
    LoopbackServer server(AnswerWith(ReplyWithLength("ok")));
    RouteTo(server.Port());
    {
        Exchange exchange(kHost, 80);
        // Four bytes are announced. The 5-byte write is refused whole, "12" is taken, and the end
        // after 2 of 4 bytes fails at once with ERROR_INTERNET_INCORRECT_HANDLE_STATE; the request
        // takes no more writes after that.
        ASSERT_TRUE(exchange.Send(4));
        EXPECT_FALSE(exchange.Write("12345")); // beyond: nothing is sent
        EXPECT_TRUE(exchange.Write("12"));
        // Short: refused at once, not after a wait for the rest.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(exchange.End());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_STATE));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_FALSE(exchange.Write("34"));
    }
    {
        Exchange exchange(kHost, 80);
        ASSERT_TRUE(exchange.Send(4));
        EXPECT_TRUE(exchange.Write("12"));
        EXPECT_TRUE(exchange.Write("34")); // in pieces
        EXPECT_TRUE(exchange.End());
        EXPECT_EQ(exchange.ReadAll(), "ok");
    }
    // The server counts two requests; the second must end in "1234", its body written in two
    // pieces.
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].substr(requests[1].size() - 4), "1234");
}

TEST_F(Internet, StepsOutOfOrderFailWithoutHarm)
{
    LoopbackServer server(AnswerWith(ReplyWithLength("ok")));
    RouteTo(server.Port());
    Exchange exchange(kHost, 80);
    // count starts at 5 so a read that leaves it untouched is caught. Read, write and end before
    // the send are refused; after the send, adding headers and sending again are refused, while
    // the end and the read still work.
    DWORD count = 5;
    char buffer[16];
    EXPECT_FALSE(InternetReadFile(exchange.request.get(), buffer, sizeof buffer, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(exchange.Write("x"));
    EXPECT_FALSE(exchange.End());
    ASSERT_TRUE(exchange.Send(0));
    EXPECT_FALSE(exchange.AddHeaders(u"X-Late: 1"));
    EXPECT_FALSE(exchange.Send(0));
    EXPECT_TRUE(exchange.End());
    EXPECT_EQ(exchange.ReadAll(), "ok");
}

TEST_F(Internet, OpenRequestRefusesMalformedVerbsAndObjects)
{
    LoopbackServer server(AnswerWith(ReplyWithLength("")));
    RouteTo(server.Port());
    // Refused verbs are empty, or hold a space or a CRLF; refused objects are empty, or hold a
    // space, a CRLF that would add a header line, non-ASCII or a tab.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"", u"/x"},       {u"PO ST", u"/x"},        {u"POST\r\n", u"/x"},  {u"POST", u""},
        {u"POST", u"/a b"}, {u"POST", u"/a\r\nX: y"}, {u"POST", u"/\u00e9"}, {u"POST", u"/a\tb"},
    };
    for (const auto& c : cases) {
        Exchange exchange(kHost, 80, c.first, c.second);
        EXPECT_FALSE(exchange.request) << std::string(c.first.begin(), c.first.end()) << " "
                                       << std::string(c.second.begin(), c.second.end());
    }
}

TEST_F(Internet, ClosingAParentClosesItsChildren)
{
    LoopbackServer server(AnswerWith(ReplyWithLength("ok")));
    RouteTo(server.Port());
    Exchange exchange(kHost, 80);
    ASSERT_EQ(exchange.Post("x"), (std::vector<BOOL>{TRUE, TRUE, TRUE}));
    // The session is taken out of its wrapper so it is closed only once; closing it also closes
    // the connection and request under it.
    ASSERT_TRUE(InternetCloseHandle(exchange.session.release()));
    // Children went with their parent: each later use or close is refused.
    char buffer[8];
    DWORD got = 3;
    EXPECT_FALSE(InternetReadFile(exchange.request.get(), buffer, sizeof buffer, &got));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // The children are released from their wrappers, so the only closes tried are these, and each
    // is refused.
    EXPECT_FALSE(InternetCloseHandle(exchange.request.release()));
    EXPECT_FALSE(InternetCloseHandle(exchange.connection.release()));
}

TEST_F(Internet, ForeignHandlesAreRefused)
{
    int notAHandle = 0;
    // Null, a pointer to an ordinary int and INVALID_HANDLE_VALUE are each refused by the internet
    // close.
    EXPECT_FALSE(InternetCloseHandle(nullptr));
    EXPECT_FALSE(InternetCloseHandle(&notAHandle));
    EXPECT_FALSE(InternetCloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_EQ(InternetConnectW(&notAHandle, u"a.test", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0), nullptr);
    InternetHandle session(InternetOpenW(u"a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    // A session is no request.
    EXPECT_FALSE(HttpEndRequestW(session.get(), nullptr, 0, 0));
    // Nor does the kernel close accept an internet handle.
    EXPECT_FALSE(CloseHandle(session.get()));
}

TEST_F(Internet, SeamFailsTheNextCallsOfAnOperationOnlyWithTheErrorsAskedFor)
{
    // An unknown operation name is refused. Each call to FailNext queues one failure for its
    // operation, used in order: 0 gives the operation's usual error, here ERROR_NOT_ENOUGH_MEMORY,
    // the next gives the error asked for, and the third call finds the queue empty and succeeds.
    EXPECT_FALSE(ZovozuPlatformFailNext("NoSuchOperation", 0));
    ASSERT_TRUE(ZovozuPlatformFailNext("InternetOpenW", 0));
    ASSERT_TRUE(ZovozuPlatformFailNext("InternetOpenW", ERROR_INTERNET_INTERNAL_ERROR));
    EXPECT_EQ(InternetOpenW(u"a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)); // its usual one
    EXPECT_EQ(InternetOpenW(u"a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INTERNAL_ERROR));
    InternetHandle session(InternetOpenW(u"a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
    EXPECT_TRUE(session);
}

// libcurl's own driving call failing is an internal error of the library,
// not a timeout, and what libcurl said is kept for whoever looks.
TEST_F(Internet, DrivingCallFailureIsAnInternalErrorWithLibcurlsWord)
{
    LoopbackServer server(AnswerWith(ReplyWithLength("<ok/>")));
    RouteTo(server.Port());
    Exchange exchange(kHost, 80);
    ASSERT_TRUE(exchange.request);
    // 0 asks for curl_multi_perform's usual failure, recorded as CURLM_INTERNAL_ERROR with
    // libcurl's own text; the send must fail in under 2 s, so it is not waited out as a timeout.
    ASSERT_TRUE(ZovozuPlatformFailNext("curl_multi_perform", 0));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(exchange.Send(4));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INTERNAL_ERROR));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    ZovozuPlatformFailure failure = {};
    ASSERT_TRUE(ZovozuPlatformLastFailure(&failure));
    EXPECT_STREQ(failure.origin, "CURLMcode");
    EXPECT_EQ(failure.code, static_cast<int>(CURLM_INTERNAL_ERROR));
    EXPECT_STREQ(failure.text, curl_multi_strerror(CURLM_INTERNAL_ERROR));
    // Later steps on the request report the same failure.
    EXPECT_FALSE(exchange.Write("abcd"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INTERNAL_ERROR));
}

struct RouteCase {
    const char* rule;
    bool accepted;
};

TEST(Routing, RulesFollowTheConnectToSyntax)
{
    // A rule is host:port:host:port, where hosts may be empty, bracketed IPv6 is allowed, and
    // "a.test:::" leaves both target fields empty. A missing target port, 99999, a non-numeric
    // port, a space, an empty rule, an extra field and an unclosed bracket are refused.
    const RouteCase cases[] = {
        {"a.test:80:127.0.0.1:8080", true},
        {"::127.0.0.1:8080", true},
        {"a.test:::", true},
        {"[::1]:80:[::1]:81", true},
        {"a.test:80:127.0.0.1", false},
        {"a.test:80:b:99999", false},
        {"a.test:x:b:1", false},
        {"a b:80:c:1", false},
        {"", false},
        {"a:1:b:2:c", false},
        {"[::1:80:b:1", false},
    };
    for (const RouteCase& c : cases)
        EXPECT_EQ(ZovozuPlatformAddRoute(c.rule), c.accepted ? TRUE : FALSE) << c.rule;
    EXPECT_FALSE(ZovozuPlatformAddRoute(nullptr));
    // This plain TEST has no fixture TearDown, so it drops its accepted routes itself.
    ZovozuPlatformClearRoutes();
}

TEST_F(Internet, FirstMatchingRouteWinsAndOthersAreLeftAlone)
{
    LoopbackServer first(AnswerWith(ReplyWithLength("first")));
    LoopbackServer second(AnswerWith(ReplyWithLength("second")));
    // Order of rules: other.invalid:80 to second, then any host on 80 to first, then any host on
    // 80 to second. kHost matches only the ":80" rules and gets the earlier one, "first";
    // other.invalid matches its own rule, which was added earliest, so it gets "second".
    ASSERT_TRUE(RouteToLoopback("other.invalid:80", second.Port()));
    ASSERT_TRUE(RouteToLoopback(":80", first.Port()));
    ASSERT_TRUE(RouteToLoopback(":80", second.Port()));
    Exchange viaAny(kHost, 80);
    ASSERT_EQ(viaAny.Post(""), (std::vector<BOOL>{TRUE, TRUE, TRUE}));
    EXPECT_EQ(viaAny.ReadAll(), "first");
    Exchange viaName(u"other.invalid", 80);
    ASSERT_EQ(viaName.Post(""), (std::vector<BOOL>{TRUE, TRUE, TRUE}));
    EXPECT_EQ(viaName.ReadAll(), "second");
}

TEST_F(Internet, EveryWayOutReleasesItsDescriptors)
{
    // With the seam's timeouts at 2000 and 200, the stalling server fails its exchange quickly.
    ZovozuPlatformSetTimeouts(2000, 200);
    // The servers live in this process too: each round starts and stops its own.
    auto round = [] {
        LoopbackServer answering(AnswerWith(ReplyWithLength("ok")));
        LoopbackServer resetting({{ServerStep::ReadRequest, ""},
                                  {ServerStep::Send, "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nab"},
                                  {ServerStep::Reset, ""}});
        LoopbackServer stalling({{ServerStep::ReadRequest, ""}, {ServerStep::Stall, ""}});
        const unsigned nowhere = UnusedPort();
        // Four ways out: a full answer, a reset after 2 of 9 announced bytes, a stall, and a port
        // with nothing listening.
        for (unsigned port : {answering.Port(), resetting.Port(), stalling.Port(), nowhere}) {
            ZovozuPlatformClearRoutes();
            RouteTo(port);
            Exchange exchange(kHost, 80);
            // The body is read only when Post gives all three results.
            if (exchange.Post("status=x").size() == 3)
                exchange.ReadAll();
        }
        // Left open mid-reply, released through its session.
        ZovozuPlatformClearRoutes();
        RouteTo(answering.Port());
        Exchange abandoned(kHost, 80);
        abandoned.Post("status=x");
        // Closing the session releases the connection and request left mid-reply; the wrappers are
        // emptied so they close nothing again.
        InternetCloseHandle(abandoned.session.release());
        abandoned.connection.release();
        abandoned.request.release();
    };
    // Descriptors are counted only after the first round, so anything it sets up once for the
    // whole process is not counted as a leak; five more rounds must leave the count unchanged.
    round(); // the first round sets up what lives as long as the process
    const size_t before = OpenDescriptors();
    for (int i = 0; i < 5; ++i)
        round();
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(Internet, SessionsOnSeveralThreadsAtOnce)
{
    LoopbackServer server(AnswerWith(ReplyWithLength("ok")));
    RouteTo(server.Port());
    std::vector<std::thread> threads;
    std::vector<std::string> replies(8);
    for (size_t i = 0; i < replies.size(); ++i) {
        // Eight threads run five exchanges each. Each thread writes only its own replies[i], so
        // every entry must read "ok" five times and the server must see 40 requests.
        threads.emplace_back([&replies, i] {
            for (int round = 0; round < 5; ++round) {
                Exchange exchange(kHost, 80);
                if (exchange.Post("status=" + std::to_string(i)) == std::vector<BOOL>{TRUE, TRUE, TRUE})
                    replies[i] += exchange.ReadAll();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (const std::string& reply : replies)
        EXPECT_EQ(reply, "okokokokok");
    EXPECT_EQ(server.Requests().size(), 40u);
}

} // namespace
