// NorrikSend against servers that misbehave: each gives a bounded outcome,
// its result code, what lands in the file and how long it takes, with the
// platform's short test timeouts.

#include "tests/support/LoopbackRoute.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RunTool.h"

#include <ZovozuDOZ.h>
#include <ZovozuPlatformControl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

using namespace zovozu_test;

namespace {

const DWORD kConnectMs = 2000;
const DWORD kIdleMs = 500;

// Peak resident memory of this process so far, in KB.
long PeakRssKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

struct Outcome {
    int result;
    std::string file;
    bool fileExists;
    double seconds;
};

class HostileServer : public ::testing::Test {
protected:
    void SetUp() override { ZovozuPlatformSetTimeouts(kConnectMs, kIdleMs); }
    void TearDown() override
    {
        ZovozuPlatformClearRoutes();
        ZovozuPlatformSetTimeouts(0, 0);
    }

    Outcome Post(const LoopbackServer& server)
    {
        ZovozuPlatformClearRoutes();
        EXPECT_TRUE(RouteToLoopback(ServiceEndpoint(), server.Port()));
        const std::string path = scratch_.File("reply.xml");
        std::remove(path.c_str());
        const auto start = std::chrono::steady_clock::now();
        Outcome outcome;
        outcome.result = NorrikSend(u"user", u"password", u"status", Wide(path).c_str());
        outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        outcome.fileExists = std::ifstream(path).good();
        outcome.file = ReadFile(path);
        return outcome;
    }

    ScratchDir scratch_;
};

const std::string kHead = "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n";

TEST_F(HostileServer, AcceptsAndNeverAnswers)
{
    LoopbackServer server({{ServerStep::Stall, ""}});
    const Outcome outcome = Post(server);
    EXPECT_EQ(outcome.result, 999); // the end times out: there is no reply to keep
    EXPECT_FALSE(outcome.fileExists);
    EXPECT_LT(outcome.seconds, 3 * kIdleMs / 1000.0 + 1);
}

// A reply file left from an earlier call would pass for this call's reply.
TEST_F(HostileServer, NoReplyLeavesNoFileNotEvenOneFromBefore)
{
    const std::vector<std::vector<ServerStep>> scripts = {
        {{ServerStep::ReadRequest, ""}, {ServerStep::Close, ""}},
        {{ServerStep::ReadRequest, ""}, {ServerStep::Reset, ""}},
        {{ServerStep::ReadRequest, ""}, {ServerStep::Send, "HTTP/1.1 20"}, {ServerStep::Close, ""}},
        {{ServerStep::ReadRequest, ""}, {ServerStep::Send, "HTTP/1.1 200 OK\r\nContent-Le"}, {ServerStep::Close, ""}},
    };
    for (size_t n = 0; n < scripts.size(); ++n) {
        LoopbackServer server(scripts[n]);
        ZovozuPlatformClearRoutes();
        ASSERT_TRUE(RouteToLoopback(ServiceEndpoint(), server.Port()));
        const std::string path = scratch_.File("earlier.xml");
        zovozu_test::WriteWholeFile(path, "<status>an earlier reply</status>");
        EXPECT_EQ(NorrikSend(u"user", u"password", u"status", Wide(path).c_str()), 999) << n;
        EXPECT_FALSE(std::ifstream(path).good()) << n;
        EXPECT_EQ(server.Requests().size(), 1u) << n;
    }
}

TEST_F(HostileServer, AnswersTheHeadThenStalls)
{
    LoopbackServer server(
        {{ServerStep::ReadRequest, ""}, {ServerStep::Send, kHead + "partial"}, {ServerStep::Stall, ""}});
    const Outcome outcome = Post(server);
    EXPECT_EQ(outcome.result, 999);
    EXPECT_FALSE(outcome.fileExists); // a cut reply is no reply
    EXPECT_LT(outcome.seconds, 3 * kIdleMs / 1000.0 + 1);
}

TEST_F(HostileServer, ResetsInTheMiddleOfTheBody)
{
    const std::string part(50000, 'b');
    LoopbackServer server({{ServerStep::ReadRequest, ""}, {ServerStep::Send, kHead + part}, {ServerStep::Reset, ""}});
    const Outcome outcome = Post(server);
    EXPECT_EQ(outcome.result, 999);
    EXPECT_FALSE(outcome.fileExists);
    EXPECT_LT(outcome.seconds, 2.0);
}

TEST_F(HostileServer, ReplyHeadOfOneMegabyte)
{
    std::string manyLines = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; manyLines.size() < (1u << 20); ++i)
        manyLines += "X-Filler-" + std::to_string(i) + ": " + std::string(100, 'f') + "\r\n";
    const std::string oneLine = "HTTP/1.1 200 OK\r\nX-Huge: " + std::string(1u << 20, 'h') + "\r\n";
    for (const std::string& head : {manyLines, oneLine}) {
        LoopbackServer server(AnswerWith(head + "Content-Length: 2\r\n\r\nok"));
        const Outcome outcome = Post(server);
        EXPECT_EQ(outcome.result, 999);
        // Many header lines are a reply like any other; one line of a
        // megabyte is refused as malformed, and no file is left.
        EXPECT_EQ(outcome.fileExists, &head == &manyLines);
        EXPECT_EQ(outcome.file, &head == &manyLines ? "ok" : "");
        EXPECT_LT(outcome.seconds, 2.0);
    }
}

TEST_F(HostileServer, MalformedStatusLines)
{
    for (const char* head :
         {"HTTP/1.1 OK\r\n\r\nbody", "ICY 200 OK\r\n\r\nbody", "HTTP/1.1 200 OK\nContent-Length: -5\r\n\r\nbody",
          "\r\n\r\n", "HTTP/1.1 99999999999999999999 OK\r\n\r\nbody"}) {
        LoopbackServer server(AnswerWith(head));
        const Outcome outcome = Post(server);
        EXPECT_EQ(outcome.result, 999) << head;
        EXPECT_FALSE(outcome.fileExists) << head;
        EXPECT_LT(outcome.seconds, 2.0) << head;
    }
}

TEST_F(HostileServer, BrokenChunkedFraming)
{
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n";
    // Each breaks the framing after the first chunk: no file is left.
    for (const std::string rest :
         {"zz\r\nmore\r\n0\r\n\r\n", "5\r\nabc", "ffffffffffffffffff\r\nx", "5\r\nworldXX0\r\n\r\n"}) {
        LoopbackServer server(AnswerWith(chunked + rest));
        const Outcome outcome = Post(server);
        EXPECT_EQ(outcome.result, 999) << rest;
        EXPECT_FALSE(outcome.fileExists) << rest;
        EXPECT_LT(outcome.seconds, 2.0) << rest;
    }
}

TEST_F(HostileServer, EndlessChunkedBodyStreamsInFlatMemory)
{
    // 256 MB in 64 KB chunks, then the server hangs up without the last
    // chunk: all of it streams through the file, which is then removed.
    const size_t piece = 64 * 1024;
    const size_t pieces = 4096;
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", piece);
    LoopbackServer server({{ServerStep::ReadRequest, ""},
                           {ServerStep::Send, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"},
                           {ServerStep::Send, size + std::string(piece, 'c') + "\r\n", pieces},
                           {ServerStep::Close, ""}});
    ASSERT_TRUE(RouteToLoopback(ServiceEndpoint(), server.Port()));
    const long before = PeakRssKb();
    ZovozuPlatformSetTimeouts(kConnectMs, 10000);
    const int result = NorrikSend(u"u", u"p", u"s", Wide(scratch_.File("big")).c_str());
    const long grownKb = PeakRssKb() - before;
    EXPECT_EQ(result, 999);
    struct stat info;
    EXPECT_NE(stat(scratch_.File("big").c_str(), &info), 0); // cut short: removed
    std::printf("peak RSS grew by %ld KB over a %zu MB reply\n", grownKb, piece * pieces >> 20);
#if !defined(__SANITIZE_ADDRESS__) // its quarantine keeps what was freed: no measure of ours
    EXPECT_LT(grownKb, 16 * 1024);
#endif
}

TEST_F(HostileServer, ClosesBeforeReadingTheBody)
{
    for (const std::string& answer :
         {std::string(), std::string("HTTP/1.1 413 Too Large\r\nContent-Length: 3\r\n\r\nbig")}) {
        LoopbackServer server({{ServerStep::ReadHead, ""}, {ServerStep::Send, answer}, {ServerStep::Reset, ""}});
        const Outcome outcome = Post(server);
        // The reset may already meet the head (5) or the body (51), or the
        // body may still fit the socket's buffers, and the end fails (999).
        EXPECT_TRUE(outcome.result == 999 || outcome.result == 51 || outcome.result == 5) << outcome.result;
        EXPECT_TRUE(outcome.file == "" || outcome.file == "big") << outcome.file;
        EXPECT_LT(outcome.seconds, 2.0);
    }
}

TEST_F(HostileServer, AThousandCallsLeaveNoDescriptorBehind)
{
    const std::u16string path = Wide(scratch_.File("reply.xml"));
    const std::u16string uncreatable = Wide(scratch_.File("missing/reply.xml"));
    const std::u16string longPassword(700, u'p');
    NorrikSend(u"u", u"p", u"s", path.c_str()); // what lives as long as the process is set up
    const size_t before = OpenDescriptors();
    {
        LoopbackServer server(AnswerWith(ReplyWithLength("<ok/>")));
        unsigned nowhere;
        {
            LoopbackServer probe({});
            nowhere = probe.Port();
        }
        const std::string toServer = LoopbackRule(ServiceEndpoint(), server.Port());
        const std::string toNowhere = LoopbackRule(ServiceEndpoint(), nowhere);
        int results[1000];
        for (int i = 0; i < 1000; ++i) {
            ZovozuPlatformClearRoutes();
            ZovozuPlatformAddRoute(i % 5 == 1   ? toNowhere.c_str()
                                   : i % 5 == 2 ? "::nowhere.invalid:80"
                                                : toServer.c_str());
            results[i] = NorrikSend(u"u", i % 5 == 3 ? longPassword.c_str() : u"p", u"s",
                                    i % 5 == 4 ? uncreatable.c_str() : path.c_str());
        }
        const int expected[5] = {999, 5, 3, 41, 999};
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(results[i], expected[i % 5]) << i;
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

} // namespace
