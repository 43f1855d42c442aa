// libZovozuDOZ.so as a host uses it: NorrikSend through its export, over the
// real platform, against a server on loopback.

#include "tests/support/CaseNames.h"
#include "tests/support/LoopbackRoute.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RunTool.h"

#include <ZovozuDOZ.h>
#include <ZovozuPlatformControl.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <thread>

using namespace zovozu_test;

namespace {

// Standard base64 with '=' padding, three input bytes to four characters. For example, ":" (one
// byte) gives two characters and then "==".
std::string Base64(const std::string& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        unsigned v = 0;
        // Packs up to three bytes into 24 bits and fills missing bytes with zeros.
        for (size_t k = 0; k < 3; ++k)
            v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (size_t k = 0; k < 4; ++k)
            out += k <= n ? alphabet[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// Builds the exact bytes the library must put on the wire. Any change to header order, spelling or
// spacing there has to be mirrored here. Content-Length counts the body's bytes.
std::string RequestFor(const std::string& credentials, const std::string& body)
{
    return "POST /statuses/update.xml HTTP/1.1\r\n"
           "Host: status.norrik.example\r\n"
           "User-Agent: Norrik Updater\r\n"
           "Accept: */*\r\n"
           "Pragma: no-cache\r\n"
           "Cache-Control: no-cache\r\n"
           "Authorization: Basic " +
           Base64(credentials) +
           "\r\n"
           "Content-type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Routes the service endpoint to a loopback server. TearDown clears the routes so the next test
// cannot reach a port left from this one.
class Library : public ::testing::Test {
protected:
    void TearDown() override { ZovozuPlatformClearRoutes(); }

    static void RouteTo(unsigned port) { ASSERT_TRUE(RouteToLoopback(ServiceEndpoint(), port)); }

    int Send(const std::u16string& user, const std::u16string& password, const char16_t* status)
    {
        return NorrikSend(user.c_str(), password.c_str(), status, Wide(output_).c_str());
    }

    ScratchDir scratch_;
    // output_ is declared after scratch_, so scratch_ is already built when output_ is initialized
    // from it.
    const std::string output_ = scratch_.File("reply.xml");
};

// 57 bytes encode to exactly 76 characters, and 56 and 58 sit on either side of that. 693 is the
// longest accepted length, since 694 gives 41 below.
TEST_F(Library, AuthorizationOnTheWireForCredentialsOfEveryLength)
{
    LoopbackServer server(AnswerWith(ReplyWithLength("<status/>")));
    RouteTo(server.Port());
    for (size_t n : {1u, 2u, 56u, 57u, 58u, 114u, 693u}) {
        // "u:ppp...", or ":" alone.
        const std::string credentials = n == 1 ? ":" : "u:" + std::string(n - 2, 'p');
        const std::string password = n == 1 ? "" : credentials.substr(2);
        // 999 is what a completed exchange returns here.
        EXPECT_EQ(Send(n == 1 ? u"" : u"u", Wide(password), u"x"), 999) << n;
        EXPECT_EQ(ReadFile(output_), "<status/>") << n;
        EXPECT_EQ(server.Requests().back(), RequestFor(credentials, "status=x")) << n;
    }
}

// body is the exact form body expected. The FormCharacters row shows that '&', '=', '+', '%' and
// space go out unescaped.
struct StatusCase {
    const char* name;
    const char16_t* status;
    std::string body;
};

ZOVOZU_PRINT_CASE_BY_NAME(StatusCase)

class StatusBody : public Library, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusBody, GoesOutAsTheAnsiConversionRendersIt)
{
    const StatusCase& c = GetParam();
    LoopbackServer server(AnswerWith(ReplyWithLength("ok")));
    RouteTo(server.Port());
    EXPECT_EQ(Send(u"bob", u"s3cret", c.status), 999);
    EXPECT_EQ(server.FirstRequest(), RequestFor("bob:s3cret", c.body));
}

// The status is converted to single bytes: é becomes 0xE9 and € becomes 0x80. Each UTF-16 unit
// outside the code page becomes '?', which is why the emoji's surrogate pair gives two. Null and
// empty both give "status=".
INSTANTIATE_TEST_SUITE_P(Statuses, StatusBody,
                         ::testing::Values(StatusCase{"FormCharacters", u"a&b=c+d%e f", "status=a&b=c+d%e f"},
                                           StatusCase{"AlreadyEncoded", u"caf%C3%A9+%26", "status=caf%C3%A9+%26"},
                                           StatusCase{"Latin1", u"caf\u00e9", "status=caf\xe9"},
                                           StatusCase{"Euro", u"5 \u20ac", "status=5 \x80"},
                                           StatusCase{"NotInTheCodePage", u"\u4e2d\U0001F600.", "status=\?\?\?."},
                                           StatusCase{"Empty", u"", "status="}, StatusCase{"Null", nullptr, "status="}),
                         zovozu_test::CaseName<StatusCase>);

// 992 characters is the longest status that is sent. A 993-character status gives 5 in
// OverlongInput.
TEST_F(Library, LongestStatusGoesOutWhole)
{
    LoopbackServer server(AnswerWith(ReplyWithLength("ok")));
    RouteTo(server.Port());
    const std::string status(992, 's');
    EXPECT_EQ(Send(u"u", u"p", Wide(status).c_str()), 999);
    EXPECT_EQ(server.FirstRequest(), RequestFor("u:p", "status=" + status));
}

TEST_F(Library, ReplyLandsInTheFileByteExact)
{
    // 4095, 4096 and 4097 straddle a 4096-byte boundary, and 3 MiB takes many reads. Each body is
    // sent both with Content-Length and as 5000-byte chunks.
    for (size_t size : {0u, 1u, 4095u, 4096u, 4097u, 3u << 20}) {
        const std::string body = RandomBytes(size);
        for (const std::string& reply : {ReplyWithLength(body), ChunkedReply(body, 5000)}) {
            LoopbackServer server(AnswerWith(reply));
            ZovozuPlatformClearRoutes();
            RouteTo(server.Port());
            EXPECT_EQ(Send(u"u", u"p", u"s"), 999) << size;
            // EXPECT_TRUE keeps a failure from printing megabytes of random bytes, which EXPECT_EQ
            // would do.
            EXPECT_TRUE(ReadFile(output_) == body) << size;
        }
    }
}

// The HTTP status is not reflected in the result: a 401 still gives 999, and its body is saved.
TEST_F(Library, RefusalStillGives999WithItsBodyInTheFile)
{
    const std::string refusal = "<hash><error>Could not authenticate you.</error></hash>";
    LoopbackServer server(
        AnswerWith("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n"
                   "Content-Length: " +
                   std::to_string(refusal.size()) + "\r\n\r\n" + refusal));
    RouteTo(server.Port());
    EXPECT_EQ(Send(u"u", u"wrong", u"s"), 999);
    EXPECT_EQ(ReadFile(output_), refusal);
}

// The 10000 old bytes must be replaced outright, not just overwritten at the start.
TEST_F(Library, ExistingFileIsTruncated)
{
    zovozu_test::WriteWholeFile(output_, std::string(10000, 'o'));
    LoopbackServer server(AnswerWith(ReplyWithLength("new")));
    RouteTo(server.Port());
    EXPECT_EQ(Send(u"u", u"p", u"s"), 999);
    EXPECT_EQ(ReadFile(output_), "new");
}

// With a 64 MiB reply, the server can only send part of it before its socket buffers fill.
// BytesSent below size shows the library stopped without reading the body.
TEST_F(Library, UncreatableFileGives999AndTheReplyIsNotRead)
{
    const size_t size = 64u << 20;
    LoopbackServer server(AnswerWith(ReplyWithLength(std::string(size, 'r'))));
    RouteTo(server.Port());
    const std::u16string missing = Wide(scratch_.File("no/such/dir/reply.xml"));
    EXPECT_EQ(NorrikSend(u"u", u"p", u"s", missing.c_str()), 999);
    EXPECT_EQ(NorrikSend(u"u", u"p", u"s", nullptr), 999);
    // Unread, most of the reply never left the server.
    EXPECT_LT(server.BytesSent(), size);
}

TEST_F(Library, EachFailureHasItsCode)
{
    // Nothing listening: the head cannot be sent.
    {
        // The probe's port is closed once this block ends, so nothing listens where the route
        // points.
        LoopbackServer probe({});
        RouteTo(probe.Port());
    }
    EXPECT_EQ(Send(u"u", u"p", u"s"), 5);
    ZovozuPlatformClearRoutes();
    // An unknown host: the connection fails.
    ASSERT_TRUE(ZovozuPlatformAddRoute((ServiceEndpoint() + ":nowhere.invalid:80").c_str()));
    EXPECT_EQ(Send(u"u", u"p", u"s"), 3);
    EXPECT_FALSE(std::ifstream(output_).good());
}

TEST_F(Library, OverlongInputSendsNothing)
{
    LoopbackServer server(AnswerWith(ReplyWithLength("ok")));
    RouteTo(server.Port());
    // 692 'p' plus "u:" is 694 bytes, which gives 41. The overlong statuses give 5 without sending
    // anything, as Requests().empty() shows.
    EXPECT_EQ(Send(u"u", Wide(std::string(692, 'p')), u"s"), 41); // 694 bytes of credentials
    EXPECT_EQ(Send(u"u", u"p", Wide(std::string(993, 's')).c_str()), 5);
    const std::u16string huge(10 * 1000 * 1000, u's');
    EXPECT_EQ(Send(u"u", u"p", huge.c_str()), 5);
    EXPECT_TRUE(server.Requests().empty());
}

// One call with odd arguments: the result expected, the exact request the server should see, and
// whether "ok" should land in the file.
struct BadInput {
    const char* name;
    const char16_t* user;
    const char16_t* password;
    const char16_t* status;
    bool path; // false: a null path
    int result;
    std::string request; // what the server receives; empty: nothing at all
    bool fileWritten;
};

ZOVOZU_PRINT_CASE_BY_NAME(BadInput)

class ExportInput : public Library, public ::testing::WithParamInterface<BadInput> {};

TEST_P(ExportInput, GetsADefinedResult)
{
    const BadInput& c = GetParam();
    LoopbackServer server(AnswerWith(ReplyWithLength("ok")));
    RouteTo(server.Port());
    const std::u16string path = Wide(output_);
    EXPECT_EQ(NorrikSend(c.user, c.password, c.status, c.path ? path.c_str() : nullptr), c.result);
    EXPECT_EQ(server.FirstRequest(), c.request);
    EXPECT_EQ(ReadFile(output_), c.fileWritten ? "ok" : "");
}

// Each lone surrogate becomes '?', giving "a?b?" in every field.
const std::u16string kLoneSurrogates = u"a\xd800\x62\xdc00";      // a, a lone high surrogate, b, a lone low one
// "u:" plus 690 'p' is 692 bytes of credentials. 693 bytes are still sent, and 694 bytes give 41
// with no request.
const std::u16string kCredentials692 = std::u16string(690, u'p'); // "u:" and 690 bytes
const std::u16string kCredentials693 = std::u16string(691, u'p');
const std::u16string kCredentials694 = std::u16string(692, u'p');
const std::u16string kTenMillion(10 * 1000 * 1000, u's');

INSTANTIATE_TEST_SUITE_P(
    Arguments, ExportInput,
    ::testing::Values(BadInput{"NullUser", nullptr, u"p", u"s", true, 999, RequestFor(":p", "status=s"), true},
                      BadInput{"NullPassword", u"u", nullptr, u"s", true, 999, RequestFor("u:", "status=s"), true},
                      BadInput{"NullStatus", u"u", u"p", nullptr, true, 999, RequestFor("u:p", "status="), true},
                      BadInput{"NullPath", u"u", u"p", u"s", false, 999, RequestFor("u:p", "status=s"), false},
                      BadInput{"AllNull", nullptr, nullptr, nullptr, false, 999, RequestFor(":", "status="), false},
                      BadInput{"LoneSurrogates", kLoneSurrogates.c_str(), kLoneSurrogates.c_str(),
                               kLoneSurrogates.c_str(), true, 999, RequestFor("a?b?:a?b?", "status=a?b?"), true},
                      // Control characters travel as bytes: base64 in the header, raw in
                      // the body, which the host was to encode.
                      BadInput{"ControlCharacters", u"a\r\nb", u"\x01\t", u"x\r\n\x7f", true, 999,
                               RequestFor("a\r\nb:\x01\t", "status=x\r\n\x7f"), true},
                      BadInput{"TenMillionCharacterStatus", u"u", u"p", kTenMillion.c_str(), true, 5, "", false},
                      BadInput{"Credentials692", u"u", kCredentials692.c_str(), u"s", true, 999,
                               RequestFor("u:" + std::string(690, 'p'), "status=s"), true},
                      BadInput{"Credentials693", u"u", kCredentials693.c_str(), u"s", true, 999,
                               RequestFor("u:" + std::string(691, 'p'), "status=s"), true},
                      BadInput{"Credentials694", u"u", kCredentials694.c_str(), u"s", true, 41, "", false}),
    zovozu_test::CaseName<BadInput>);

// 8 threads each make 25 calls, which is 200 requests to one server. Every answer is the same
// chunked reply, and each thread writes its own reply file.
TEST_F(Library, SeveralThreadsPostAtOnce)
{
    LoopbackServer server({{ServerStep::ReadRequest, ""},
                           {ServerStep::Send, ChunkedReply(RandomBytes(10000), 5000)},
                           {ServerStep::Close, ""}});
    RouteTo(server.Port());
    // This check relies on RandomBytes giving the same bytes for the same size on each call.
    const std::string expected = RandomBytes(10000);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, so the counts need no lock.
    std::vector<int> mismatches(8, 0);
    for (size_t t = 0; t < mismatches.size(); ++t) {
        // The captured references stay valid because every thread is joined before the test
        // returns.
        threads.emplace_back([this, t, &mismatches, &expected] {
            const std::string path = scratch_.File("reply-" + std::to_string(t));
            const std::u16string status = Wide("thread " + std::to_string(t));
            for (int call = 0; call < 25; ++call) {
                if (NorrikSend(u"u", u"p", status.c_str(), Wide(path).c_str()) != 999 || ReadFile(path) != expected)
                    ++mismatches[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(8, 0));
    EXPECT_EQ(server.Requests().size(), 200u);
}

// Runs nm on the library through popen and collects the names of defined dynamic symbols. It
// returns an empty set if nm cannot be started.
std::set<std::string> DefinedDynamicSymbols(const std::string& library)
{
    std::set<std::string> names;
    FILE* nm = popen(("nm -D --defined-only --format=posix '" + library + "'").c_str(), "r");
    if (nm == nullptr)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, nm) != nullptr)
        names.insert(std::string(line).substr(0, std::string(line).find(' ')));
    pclose(nm);
    return names;
}

// An equality check, so any extra export fails it just as a missing one does.
TEST(ExportTable, HoldsExactlyTheFiveEntries)
{
    EXPECT_EQ(DefinedDynamicSymbols(ZOVOZUDOZ_LIBRARY),
              (std::set<std::string>{"NorrikSend", "_ZN10CZOVOZUDOZC1Ev", "_ZN10CZOVOZUDOZaSERKS_", "_Z11fnZOVOZUDOZv",
                                     "nZOVOZUDOZ"}));
}

TEST(ExportTable, EntriesResolveByNameWhenLoaded)
{
    // RTLD_NOW resolves everything at load. RTLD_LOCAL keeps the symbols out of the global scope,
    // so each dlsym below goes through this handle.
    void* library = dlopen(ZOVOZUDOZ_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto send = reinterpret_cast<int (*)(LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR)>(dlsym(library, "NorrikSend"));
    auto function = reinterpret_cast<int (*)()>(dlsym(library, "_Z11fnZOVOZUDOZv"));
    auto variable = static_cast<int*>(dlsym(library, "nZOVOZUDOZ"));
    ASSERT_NE(send, nullptr);
    ASSERT_NE(function, nullptr);
    ASSERT_NE(variable, nullptr);
    EXPECT_NE(dlsym(library, "_ZN10CZOVOZUDOZC1Ev"), nullptr);
    EXPECT_NE(dlsym(library, "_ZN10CZOVOZUDOZaSERKS_"), nullptr);
    // A symbol that must stay out of the dynamic table cannot be found even when the library is
    // loaded.
    EXPECT_EQ(dlsym(library, "_ZN12CBase64Codec6EncodeEPKci"), nullptr); // internal
    EXPECT_EQ(function(), 42);
    EXPECT_EQ(*variable, 0);
    // dlclose returns 0 when the handle is released without error.
    EXPECT_EQ(dlclose(library), 0);
}

} // namespace
