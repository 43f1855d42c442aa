// Why a platform operation failed, kept for the thread that called it: the
// operation, the error it set, the code of whatever lay under it, and what
// it was working on.

#include "tests/support/Internet.h"
#include "tests/support/LoopbackRoute.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RunTool.h"

#include <windows.h>
#include <wininet.h>

#include <ZovozuPlatformControl.h>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <thread>

using namespace zovozu_test;

namespace {

// Makes each kind of platform failure happen once and reads back the calling thread's record of it
// through ZovozuPlatformLastFailure. The first test's table pairs a lambda that causes one failure
// (a file create or delete, a name that does not resolve, a port with nothing listening, a
// seam-injected error, a failing libcurl driving call) with the fields the record must then hold:
// operation, error, origin, code and subject. The fixture clears routes after each test, because
// several cases install loopback routes. The second test checks that a record outlives later
// successful calls and that each thread keeps its own.
struct Expected {
    const char* name;
    std::function<void()> fail; // makes one operation fail
    const char* operation;
    DWORD error;
    const char* origin;
    int code;
    std::string subject;
};

class FailureRecord : public ::testing::Test {
protected:
    void TearDown() override { ZovozuPlatformClearRoutes(); }

    // Opens with GENERIC_WRITE and CREATE_ALWAYS, and by default with no sharing, so a second
    // Create of a path that is still open is refused.
    static HANDLE Create(const std::string& path, DWORD share = 0)
    {
        return CreateFileW(Wide(path).c_str(), GENERIC_WRITE, share, nullptr, CREATE_ALWAYS, 0, nullptr);
    }

    ScratchDir scratch_;
};

TEST_F(FailureRecord, SaysWhyEachKindOfFailureHappened)
{
    const std::u16string host = u"status.zovozu.invalid";
    unsigned nowhere;
    {
        LoopbackServer probe({});
        // The server is destroyed at the end of this block, so the port it had is left with
        // nothing listening on it for the NothingListening case.
        nowhere = probe.Port(); // nothing listens there once it is gone
    }
    const std::string held = scratch_.File("held.xml");
    // Held open with no sharing until the end of the test, so the HeldFile case's open, which asks
    // for FILE_SHARE_READ, fails with ERROR_SHARING_VIOLATION.
    const HANDLE holder = Create(held);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    // The subject recorded for an HTTP failure is the verb and the full URL, followed by "via" and
    // the loopback address and port that the route sent it to.
    const std::string request =
        "POST http://status.zovozu.invalid:80/statuses/update.xml via 127.0.0.1:" + std::to_string(nowhere);

    // Origins used here: "errno" with a POSIX code, "CURLcode" and "CURLMcode" with libcurl's
    // code, "seam" with 0 for an injected error, and "" with 0 when nothing lies under the error.
    const Expected cases[] = {
        {"MissingFolder", [&] { Create(scratch_.File("missing/r.xml")); }, "CreateFileW", ERROR_PATH_NOT_FOUND, "errno",
         ENOENT, scratch_.File("missing/r.xml")},
        {"Folder", [&] { Create(scratch_.File("")); }, "CreateFileW", ERROR_ACCESS_DENIED, "errno", EISDIR,
         scratch_.File("")},
        {"HeldFile", [&] { Create(held, FILE_SHARE_READ); }, "CreateFileW", ERROR_SHARING_VIOLATION, "errno",
         EWOULDBLOCK, held},
        {"DeleteMissing", [&] { DeleteFileW(Wide(scratch_.File("gone")).c_str()); }, "DeleteFileW",
         ERROR_FILE_NOT_FOUND, "errno", ENOENT, scratch_.File("gone")},
        {"UnknownHost", [&] { Exchange exchange(u"nowhere.invalid", 80); }, "InternetConnectW",
         ERROR_INTERNET_NAME_NOT_RESOLVED, "", 0, "nowhere.invalid:80"},
        {"NothingListening",
         [&] {
             // Routes from an earlier case are dropped first, so only this route can match
             // status.zovozu.invalid:80.
             ZovozuPlatformClearRoutes();
             RouteToLoopback("status.zovozu.invalid:80", nowhere);
             Exchange exchange(host, 80);
             exchange.Send(1);
         },
         "HttpSendRequestExW", ERROR_INTERNET_CANNOT_CONNECT, "CURLcode", CURLE_COULDNT_CONNECT, request},
        {"AskedFor",
         [&] {
             // Arms only the next CreateFileW; its record has origin "seam" and code 0 because no
             // lower layer failed.
             ZovozuPlatformFailNext("CreateFileW", ERROR_DISK_FULL);
             Create(scratch_.File("asked.xml"));
         },
         "CreateFileW", ERROR_DISK_FULL, "seam", 0, scratch_.File("asked.xml")},
        {"DrivingCall",
         [&] {
             LoopbackServer server(AnswerWith(ReplyWithLength("<ok/>")));
             ZovozuPlatformClearRoutes();
             RouteToLoopback("status.zovozu.invalid:80", server.Port());
             Exchange exchange(host, 80);
             // The driving call's CURLM_OUT_OF_MEMORY surfaces as ERROR_INTERNET_INTERNAL_ERROR.
             // The subject carries the live server's port, so the table leaves it empty and only
             // its prefix is checked.
             ZovozuPlatformFailNext("curl_multi_perform", CURLM_OUT_OF_MEMORY);
             exchange.Send(1);
         },
         "HttpSendRequestExW", ERROR_INTERNET_INTERNAL_ERROR, "CURLMcode", CURLM_OUT_OF_MEMORY, ""},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case runs on this one thread, so each failure replaces the record left by the case
        // before it.
        c.fail();
        ZovozuPlatformFailure failure = {};
        ASSERT_TRUE(ZovozuPlatformLastFailure(&failure));
        EXPECT_STREQ(failure.operation, c.operation);
        EXPECT_EQ(failure.error, c.error);
        EXPECT_STREQ(failure.origin, c.origin);
        EXPECT_EQ(failure.code, c.code);
        // With no origin there is no underlying code, so it must be 0; with an origin, a
        // describing text must also be present.
        if (c.origin[0] == 0)
            EXPECT_EQ(failure.code, 0);
        else
            EXPECT_STRNE(failure.text, "");
        // An empty expected subject means only the start is compared: rfind with position 0
        // returns 0 only when the subject begins with that text.
        if (!c.subject.empty())
            EXPECT_EQ(failure.subject, c.subject);
        else
            EXPECT_EQ(std::string(failure.subject).rfind("POST http://status.zovozu.invalid:80/", 0), 0u)
                << failure.subject;
    }
    EXPECT_TRUE(CloseHandle(holder));
}

TEST_F(FailureRecord, LastsUntilTheThreadsNextFailureAndStaysWithItsThread)
{
    ZovozuPlatformFailure failure = {};
    EXPECT_FALSE(ZovozuPlatformLastFailure(nullptr));
    EXPECT_EQ(Create(scratch_.File("missing/r.xml")), INVALID_HANDLE_VALUE);
    // Calls that succeed leave it as it was.
    const HANDLE file = Create(scratch_.File("r.xml"));
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(file));
    // The record still names the earlier failing CreateFileW, so the successful create and close
    // in between left it untouched.
    ASSERT_TRUE(ZovozuPlatformLastFailure(&failure));
    EXPECT_STREQ(failure.operation, "CreateFileW");
    EXPECT_EQ(failure.subject, scratch_.File("missing/r.xml"));
    // Another thread has a record of its own, empty until it fails.
    BOOL otherHadOne = TRUE;
    std::string otherOperation;
    // This thread has never failed, so its first query returns FALSE; its own DeleteFileW failure
    // then fills a record that the main thread never sees.
    std::thread other([&] {
        ZovozuPlatformFailure mine = {};
        otherHadOne = ZovozuPlatformLastFailure(&mine);
        EXPECT_STREQ(mine.operation, "");
        EXPECT_FALSE(DeleteFileW(Wide(scratch_.File("gone")).c_str()));
        ZovozuPlatformLastFailure(&mine);
        otherOperation = mine.operation;
    });
    other.join();
    EXPECT_FALSE(otherHadOne);
    EXPECT_EQ(otherOperation, "DeleteFileW");
    // The other thread's DeleteFileW failure did not reach this thread: the record here still
    // names CreateFileW.
    ASSERT_TRUE(ZovozuPlatformLastFailure(&failure));
    EXPECT_STREQ(failure.operation, "CreateFileW");
}

} // namespace
