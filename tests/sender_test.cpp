// NorrikSend against the recording double: every platform call, its
// arguments and its order, and the releases on every way out.

#include "include/ZovozuDOZ.h"
#include "sender/DllMain.h"
#include "sender/WidenAscii.h"
#include "tests/support/CaseNames.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/WideText.h"

#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using zovozu_test::RecordingPlatform;
using zovozu_test::WideString;

namespace {

// The recorder writes the INTERNET_BUFFERS record with its size first, so the expected text takes
// that size from this build.
const std::string kRecordSize = std::to_string(sizeof(INTERNET_BUFFERS));

// Counts recorded calls that begin with prefix; a call shorter than the prefix compares unequal
// and is not counted.
size_t CountOf(const std::vector<std::string>& calls, const std::string& prefix)
{
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&prefix](const std::string& call) {
        return call.compare(0, prefix.size(), prefix) == 0;
    }));
}

// True only when a recorded line matches call whole.
bool Has(const std::vector<std::string>& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

TEST(NorrikSend, CallsThePlatformInOrderWithItsArguments)
{
    RecordingPlatform& platform = RecordingPlatform::Reset();
    // With a 5000-byte reply the expected list has five reads, each followed by a 1000-byte write,
    // then a sixth read after which the file is closed.
    platform.reply = std::string(5000, 'r');
    ASSERT_EQ(NorrikSend(TEXT("bob"), TEXT("pw"), TEXT("hi there"), TEXT("out.xml")), 999);
    // Conversion sizes are twice the length plus terminator: "bob" gives 8, "pw" 6, "hi there" 18.
    // The body "status=hi there" is 15 bytes, the length both in the buffers record and in the
    // write. The same three options go to the session and then to the request, and the handles
    // close request, connection, session.
    const std::vector<std::string> expected = {
        "WideCharToMultiByte(0, 0, \"bob\", -1, 8, null, null)",
        "WideCharToMultiByte(0, 0, \"pw\", -1, 6, null, null)",
        "InternetOpenW(\"Norrik Updater\", 1, null, null, 0)",
        "InternetSetOptionW(session, 2, 30000, 4)",
        "InternetSetOptionW(session, 5, 60000, 4)",
        "InternetSetOptionW(session, 6, 60000, 4)",
        "InternetConnectW(session, \"status.norrik.example\", 80, null, null, 3, 0, 1)",
        "HttpOpenRequestW(connection, \"POST\", \"/statuses/update.xml\", null, null, [\"*/*\", null], 0x80000100, 0)",
        "InternetSetOptionW(request, 2, 30000, 4)",
        "InternetSetOptionW(request, 5, 60000, 4)",
        "InternetSetOptionW(request, 6, 60000, 4)",
        "_snwprintf(1000, \"Authorization: Basic %s\\r\\nContent-type: application/x-www-form-urlencoded\\r\\n\")",
        "HttpAddRequestHeadersW(request, \"Authorization: Basic Ym9iOnB3\\r\\nContent-type: "
        "application/x-www-form-urlencoded\\r\\n\", -1, 0x20000000)",
        "WideCharToMultiByte(0, 0, \"hi there\", -1, 18, null, null)",
        "HttpSendRequestExW(request, {" + kRecordSize + ", null, null, 0, 0, null, 0, 15, 0, 0}, null, 0x28, 0)",
        "InternetWriteFile(request, \"status=hi there\", 15)",
        "HttpEndRequestW(request, null, 0x8, 0)",
        "HttpQueryInfoW(request, 0x20000013, 4, null)",
        "CreateFileW(\"out.xml\", 0x40000000, 0, null, 2, 0x80, null)",
        "InternetReadFile(request, 4095, 0)",
        "WriteFile(file, 1000, null)",
        "InternetReadFile(request, 4095, 0)",
        "WriteFile(file, 1000, null)",
        "InternetReadFile(request, 4095, 0)",
        "WriteFile(file, 1000, null)",
        "InternetReadFile(request, 4095, 0)",
        "WriteFile(file, 1000, null)",
        "InternetReadFile(request, 4095, 0)",
        "WriteFile(file, 1000, null)",
        "InternetReadFile(request, 4095, 0)",
        "CloseHandle(file)",
        "InternetCloseHandle(request)",
        "InternetCloseHandle(connection)",
        "InternetCloseHandle(session)",
    };
    // Comparing whole lists fails on any added, dropped or reordered call.
    EXPECT_EQ(platform.calls, expected);
    EXPECT_EQ(platform.fileBytes, platform.reply);
}

// The deadlines are the library's own wish, not a condition: refused, the
// exchange runs as it would have, on the internet library's defaults.
TEST(NorrikSend, RefusedDeadlinesChangeNothing)
{
    // A first run records the list with every option accepted; the second, with each
    // InternetSetOptionW failing, must record the same calls and still set all six options.
    RecordingPlatform& taken = RecordingPlatform::Reset();
    taken.reply = "reply";
    ASSERT_EQ(NorrikSend(TEXT("u"), TEXT("p"), TEXT("s"), TEXT("out")), 999);
    // Copied before the next Reset, so the baseline is kept whatever Reset does to the recorder.
    const std::vector<std::string> calls = taken.calls;

    RecordingPlatform& refused = RecordingPlatform::Reset();
    refused.failing.insert("InternetSetOptionW");
    refused.reply = "reply";
    EXPECT_EQ(NorrikSend(TEXT("u"), TEXT("p"), TEXT("s"), TEXT("out")), 999);
    EXPECT_EQ(refused.calls, calls);
    EXPECT_EQ(CountOf(refused.calls, "InternetSetOptionW(session, "), 3u);
    EXPECT_EQ(CountOf(refused.calls, "InternetSetOptionW(request, "), 3u);
    EXPECT_EQ(refused.fileBytes, "reply");
}

// name serves twice: it is put into the failing set, and it is matched against each recorded
// call's text before its '('.
struct FailureCase {
    const char* name; // of the operation that fails
    int result;
    std::vector<std::string> lastCalls; // from the failing call to the end
};

ZOVOZU_PRINT_CASE_BY_NAME(FailureCase)

class FailingStep : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailingStep, GivesItsCodeAndReleasesWhatWasOpenedInnermostFirst)
{
    const FailureCase& c = GetParam();
    RecordingPlatform& platform = RecordingPlatform::Reset();
    platform.failing.insert(c.name);
    platform.reply = "reply";
    EXPECT_EQ(NorrikSend(TEXT("u"), TEXT("p"), TEXT("s"), TEXT("out")), c.result);
    // Operation names from the failing call on; closes with their handle.
    std::vector<std::string> last;
    for (const std::string& call : platform.calls) {
        // The text before '(' is the operation; a line without '(' stays whole.
        const std::string name = call.substr(0, call.find('('));
        // Calls before the first match are dropped; from it on, every call is kept.
        if (last.empty() && name != c.name)
            continue;
        // Closes keep their handle so that the order request, connection, session is checked; for
        // the same reason the CloseHandle case starts at CloseHandle(file).
        last.push_back(name.find("Close") != std::string::npos ? call : name);
    }
    EXPECT_EQ(last, c.lastCalls);
}

// Before the request goes out, each step has its own code and only the handles opened before it
// are closed; once it has gone out, the result stays 999 and only the reply file is affected.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailingStep,
    ::testing::Values(
        FailureCase{"InternetOpenW", 2, {"InternetOpenW"}},
        FailureCase{"InternetConnectW", 3, {"InternetConnectW", "InternetCloseHandle(session)"}},
        FailureCase{"HttpOpenRequestW",
                    4,
                    {"HttpOpenRequestW", "InternetCloseHandle(connection)", "InternetCloseHandle(session)"}},
        // A header text that fills its buffer has no terminator: not sent.
        FailureCase{"_snwprintf",
                    41,
                    {"_snwprintf", "InternetCloseHandle(request)", "InternetCloseHandle(connection)",
                     "InternetCloseHandle(session)"}},
        FailureCase{"HttpAddRequestHeadersW",
                    41,
                    {"HttpAddRequestHeadersW", "InternetCloseHandle(request)", "InternetCloseHandle(connection)",
                     "InternetCloseHandle(session)"}},
        FailureCase{"HttpSendRequestExW",
                    5,
                    {"HttpSendRequestExW", "InternetCloseHandle(request)", "InternetCloseHandle(connection)",
                     "InternetCloseHandle(session)"}},
        FailureCase{"InternetWriteFile",
                    51,
                    {"InternetWriteFile", "InternetCloseHandle(request)", "InternetCloseHandle(connection)",
                     "InternetCloseHandle(session)"}},
        // No reply came: nothing is read, and no file is left, not even one
        // from before. The status went out: still 999.
        FailureCase{"HttpEndRequestW",
                    999,
                    {"HttpEndRequestW", "CreateFileW", "CloseHandle(file)", "DeleteFileW",
                     "InternetCloseHandle(request)", "InternetCloseHandle(connection)",
                     "InternetCloseHandle(session)"}},
        FailureCase{"HttpQueryInfoW",
                    999,
                    {"HttpQueryInfoW", "CreateFileW", "CloseHandle(file)", "DeleteFileW",
                     "InternetCloseHandle(request)", "InternetCloseHandle(connection)",
                     "InternetCloseHandle(session)"}},
        // No file: the reply is not read, and there is no file to close.
        FailureCase{"CreateFileW",
                    999,
                    {"CreateFileW", "InternetCloseHandle(request)", "InternetCloseHandle(connection)",
                     "InternetCloseHandle(session)"}},
        // The reply is whole in the file or gone: a failing read, write or
        // close removes the file. The status went out: still 999.
        FailureCase{"InternetReadFile",
                    999,
                    {"InternetReadFile", "CloseHandle(file)", "DeleteFileW", "InternetCloseHandle(request)",
                     "InternetCloseHandle(connection)", "InternetCloseHandle(session)"}},
        FailureCase{"WriteFile",
                    999,
                    {"WriteFile", "CloseHandle(file)", "DeleteFileW", "InternetCloseHandle(request)",
                     "InternetCloseHandle(connection)", "InternetCloseHandle(session)"}},
        FailureCase{"CloseHandle",
                    999,
                    {"CloseHandle(file)", "DeleteFileW", "InternetCloseHandle(request)",
                     "InternetCloseHandle(connection)", "InternetCloseHandle(session)"}}),
    zovozu_test::CaseName<FailureCase>);

TEST(NorrikSend, NullArgumentsCountAsEmptyStrings)
{
    RecordingPlatform& platform = RecordingPlatform::Reset();
    EXPECT_EQ(NorrikSend(nullptr, nullptr, nullptr, nullptr), 999);
    // With a null user the first conversion gets an empty string and size 2, that is (0 + 1) times
    // 2.
    EXPECT_EQ(platform.calls[0], "WideCharToMultiByte(0, 0, \"\", -1, 2, null, null)");
    EXPECT_TRUE(Has(platform.calls,
                    "HttpAddRequestHeadersW(request, \"Authorization: Basic Og==\\r\\nContent-type: "
                    "application/x-www-form-urlencoded\\r\\n\", -1, 0x20000000)"));
    // The body is "status=" alone, 7 bytes.
    EXPECT_TRUE(Has(platform.calls, "InternetWriteFile(request, \"status=\", 7)"));
    // A null path creates nothing and reads nothing.
    EXPECT_EQ(CountOf(platform.calls, "InternetReadFile"), 0u);
    // Nor, when no reply came, is there a file to remove.
    RecordingPlatform& noReply = RecordingPlatform::Reset();
    // The reply fails with a null path, and no DeleteFileW may be recorded.
    noReply.failing.insert("HttpEndRequestW");
    EXPECT_EQ(NorrikSend(nullptr, nullptr, nullptr, nullptr), 999);
    EXPECT_EQ(CountOf(noReply.calls, "DeleteFileW"), 0u);
}

// The Authorization value, as the header text carries it.
std::string AuthorizationValue(const std::vector<std::string>& calls)
{
    // The recorder prints CR LF as backslash escapes, so the value ends where the literal \r\n
    // before Content-type begins; "(none)" means no header call was recorded.
    for (const std::string& call : calls) {
        const std::string prefix = "HttpAddRequestHeadersW(request, \"Authorization: Basic ";
        if (call.compare(0, prefix.size(), prefix) == 0)
            return call.substr(prefix.size(), call.find("\\r\\nContent-type") - prefix.size());
    }
    return "(none)";
}

TEST(NorrikSend, AuthorizationValueIsOneLineAtEveryLength)
{
    // Credentials of n bytes: "u:" and n - 2 bytes of password.
    for (size_t n : {1u, 56u, 57u, 58u, 114u, 692u, 693u}) {
        // An n of 1 gives an empty user and an empty password, leaving only the separator.
        const WideString password(n < 2 ? 0 : n - 2, TEXT('p'));
        const WideString user = n < 2 ? WideString() : WideString(TEXT("u"));
        RecordingPlatform& platform = RecordingPlatform::Reset();
        EXPECT_EQ(NorrikSend(user.c_str(), password.c_str(), TEXT("s"), TEXT("out")), 999) << n;
        const std::string value = AuthorizationValue(platform.calls);
        // Four characters for each started group of three bytes: 57 bytes give 76, 58 give 80, 693
        // give 924.
        EXPECT_EQ(value.size(), (n + 2) / 3 * 4) << n;
        EXPECT_EQ(value.find('\\'), std::string::npos) << n; // no CR LF left inside
    }
}

TEST(NorrikSend, CredentialsPastTheHeaderBufferGive41AndSendNothing)
{
    // 693 bytes make a 924-character value, and with the 72 fixed characters and the terminator
    // that is 997 of the 1000 places. 694 bytes make 928, and 928 plus 72 fills all 1000, leaving
    // no room for the terminator.
    for (size_t n : {694u, 998u, 999u, 1000u, 5000u}) {
        const WideString password(n - 2, TEXT('p'));
        RecordingPlatform& platform = RecordingPlatform::Reset();
        EXPECT_EQ(NorrikSend(TEXT("u"), password.c_str(), TEXT("s"), TEXT("out")), 41) << n;
        EXPECT_EQ(AuthorizationValue(platform.calls), "(none)") << n;
        // Nothing happens past the header step: the last call closes the session.
        EXPECT_EQ(platform.calls.back(), "InternetCloseHandle(session)") << n;
        EXPECT_EQ(CountOf(platform.calls, "HttpSendRequestExW"), 0u) << n;
    }
}

TEST(NorrikSend, StatusPastTheBodyBufferGives5AndSendsNothing)
{
    // 992 is the longest status that goes out; with "status=" in front, the body is 999 bytes.
    const size_t lengths[] = {992, 993, 2000, 10 * 1000 * 1000};
    for (size_t n : lengths) {
        const WideString status(n, TEXT('s'));
        RecordingPlatform& platform = RecordingPlatform::Reset();
        const int result = NorrikSend(TEXT("u"), TEXT("p"), status.c_str(), TEXT("out"));
        const bool sent = CountOf(platform.calls, "HttpSendRequestExW") != 0;
        EXPECT_EQ(result, n <= 992 ? 999 : 5) << n;
        EXPECT_EQ(sent, n <= 992) << n;
        EXPECT_EQ(platform.calls.back(), "InternetCloseHandle(session)") << n;
    }
}

// An end that succeeds without a final status is no reply either: what the
// reads would find is not the service's answer. Any final status is one.
TEST(NorrikSend, OnlyAFinalStatusIsAReply)
{
    // 0, 100 and 199 are not final statuses; 200, 204, 401 and 503 all are, error statuses
    // included.
    const struct {
        unsigned long status;
        bool saved;
    } cases[] = {{0, false}, {100, false}, {199, false}, {200, true}, {204, true}, {401, true}, {503, true}};
    for (const auto& c : cases) {
        RecordingPlatform& platform = RecordingPlatform::Reset();
        platform.status = c.status;
        platform.reply = "reply";
        EXPECT_EQ(NorrikSend(TEXT("u"), TEXT("p"), TEXT("s"), TEXT("out")), 999) << c.status;
        // A saved 5-byte reply takes two reads, one with the bytes and one that ends; an unsaved
        // one takes none, and its file is removed once.
        EXPECT_EQ(CountOf(platform.calls, "InternetReadFile"), c.saved ? 2u : 0u) << c.status;
        EXPECT_EQ(CountOf(platform.calls, "DeleteFileW(\"out\")"), c.saved ? 0u : 1u) << c.status;
        EXPECT_EQ(platform.fileBytes, c.saved ? "reply" : "") << c.status;
    }
}

// A write that succeeds but takes less than it was given leaves a cut reply:
// the file goes, and the status was posted all the same.
TEST(NorrikSend, ShortWriteRemovesTheFile)
{
    RecordingPlatform& platform = RecordingPlatform::Reset();
    platform.reply = "reply";
    // shortWrites makes each write report fewer bytes than it was given.
    platform.shortWrites = true;
    EXPECT_EQ(NorrikSend(TEXT("u"), TEXT("p"), TEXT("s"), TEXT("out")), 999);
    // Exactly one removal, and the handles still close down to the session.
    EXPECT_EQ(CountOf(platform.calls, "DeleteFileW"), 1u);
    EXPECT_EQ(platform.calls.back(), "InternetCloseHandle(session)");
}

// A text the ANSI conversion fails on is refused like one too long: the
// credentials' step for the user or password, the body's for the status.
TEST(NorrikSend, FailedConversionGivesItsStepsCodeAndSendsNothing)
{
    const struct {
        const char* failing;
        int result;
    } cases[] = {{"user", 41}, {"password", 41}, {"status", 5}};
    for (const auto& c : cases) {
        RecordingPlatform& platform = RecordingPlatform::Reset();
        platform.unconvertible.insert(c.failing);
        EXPECT_EQ(NorrikSend(TEXT("user"), TEXT("password"), TEXT("status"), TEXT("out")), c.result) << c.failing;
        EXPECT_EQ(CountOf(platform.calls, "HttpSendRequestExW"), 0u) << c.failing;
        EXPECT_EQ(CountOf(platform.calls, "InternetWriteFile"), 0u) << c.failing;
        EXPECT_EQ(platform.calls.back(), "InternetCloseHandle(session)") << c.failing;
    }
}

TEST(NorrikSend, StatusGoesOutAsConvertedWithoutEscaping)
{
    RecordingPlatform& platform = RecordingPlatform::Reset();
    EXPECT_EQ(NorrikSend(TEXT("u"), TEXT("p"), TEXT("a&b=c+d%20 e\u00e9\u4e2d"), TEXT("out")), 999);
    // Only conversion happens: '&', '=', '+' and "%20" pass as they are, é becomes the single byte
    // 0xE9 and the last character '?', so the body is 7 + 12 + 1 + 1 = 21 bytes.
    EXPECT_TRUE(Has(platform.calls, "InternetWriteFile(request, \"status=a&b=c+d%20 e\xe9?\", 21)"));
}

TEST(WidenAscii, CopiesEveryByteAsItsUnsignedValue)
{
    WCHAR wide[8];
    // The '#' fill shows how far the copy writes.
    for (WCHAR& c : wide)
        c = TEXT('#');
    WidenAscii(wide, "A\xe9z");
    // 0xE9 widens to U+00E9, not to a sign-extended value; the terminator is copied and the '#'
    // after it is left as it was.
    EXPECT_EQ(WideString(wide, 5), WideString(TEXT("A\u00e9z\0#"), 5));
}

TEST(LibraryFrame, EntryRoutineSucceedsForEveryReason)
{
    // A null module handle and a null reserved pointer are enough for each reason.
    for (DWORD reason : {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH})
        EXPECT_TRUE(DllMain(nullptr, reason, nullptr)) << reason;
}

TEST(LibraryFrame, SampleExports)
{
    // Called twice to show that the result does not change between calls.
    EXPECT_EQ(fnZOVOZUDOZ(), 42);
    EXPECT_EQ(fnZOVOZUDOZ(), 42);
    EXPECT_EQ(nZOVOZUDOZ, 0);
    CZOVOZUDOZ a;
    CZOVOZUDOZ b;
    // Assignment returns the left operand itself.
    EXPECT_EQ(&(a = b), &a);
    EXPECT_EQ(sizeof(CZOVOZUDOZ), 1u); // no members
}

} // namespace
