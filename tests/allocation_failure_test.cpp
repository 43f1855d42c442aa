// Every heap request of the core failing in turn: each time a defined result
// and nothing leaked (the sanitizer run checks the leaks).

#include "codec/Base64Codec.h"
#include "codec/QPCodec.h"
#include "header/HeaderDecoder.h"
#include "include/ZovozuDOZ.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/RecordingPlatform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using zovozu_test::AllocationCounter;
using zovozu_test::RecordingPlatform;

namespace {

// Runs `operation` once without failures to count its requests, then once
// with each of them failing; the operation judges its own result, asking
// AllocationCounter::Failed() whether a request of its failed.
void EachRequestFailingInTurn(const std::function<void()>& operation, long atLeast = 1)
{
    AllocationCounter::Start(0);
    operation();
    const long requests = AllocationCounter::Requests();
    ASSERT_GE(requests, atLeast);
    for (long n = 1; n <= requests; ++n) {
        SCOPED_TRACE("request " + std::to_string(n) + " of " + std::to_string(requests) + " fails");
        AllocationCounter::Start(n);
        operation();
        ASSERT_TRUE(AllocationCounter::Failed());
    }
    AllocationCounter::Start(0);
}

// Escapes, trailing white space and line breaks: every growth rule at work.
std::string Text(size_t size)
{
    const std::string pattern = "caf\xe9 = 3\t\r\nxyz";
    std::string text;
    for (size_t i = 0; i < size; ++i)
        text += pattern[i % pattern.size()];
    return text;
}

TEST(AllocationFailure, Base64Encode)
{
    const std::string data = Text(200);
    EachRequestFailingInTurn([&]() {
        CBase64Codec codec;
        char* encoded = codec.Encode(data.data(), static_cast<int>(data.size()));
        EXPECT_EQ(encoded == nullptr, AllocationCounter::Failed());
        free(encoded);
    });
}

TEST(AllocationFailure, Base64Decode)
{
    EachRequestFailingInTurn([]() {
        CBase64Codec codec;
        int count = 8;
        char* decoded = codec.Decode("YWJjZGVm", &count);
        EXPECT_EQ(decoded == nullptr, AllocationCounter::Failed());
        EXPECT_EQ(count, AllocationCounter::Failed() ? 0 : 6);
        free(decoded);
    });
}

TEST(AllocationFailure, QuotedPrintableDecode)
{
    EachRequestFailingInTurn([]() {
        CQPCodec codec;
        char* decoded = codec.Decode("caf=E9 =3D 3");
        EXPECT_EQ(decoded == nullptr, AllocationCounter::Failed());
        free(decoded);
    });
}

TEST(AllocationFailure, QuotedPrintableEncodeAtEveryGrowth)
{
    // Escapes from the start: the first block is made as large as the first
    // chunk predicts, then cut. Plain lines first: the rule's first block,
    // resized once the escapes come, then cut.
    std::string lines;
    while (lines.size() < 1500)
        lines += "a short line\r\n";
    const struct {
        const char* name;
        std::string text;
        long requests;
    } cases[] = {
        {"escapes from the start", Text(3000), 2},
        {"escapes after plain lines", lines + Text(1500), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CQPCodec reference;
        char* expected = reference.Encode(c.text.c_str());
        ASSERT_NE(expected, nullptr);
        EachRequestFailingInTurn(
            [&]() {
                CQPCodec codec;
                char* encoded = codec.Encode(c.text.c_str());
                // A refused block or growth beyond the rule's size is asked
                // again at that size, and a refused cut keeps the larger
                // block: the text may still come whole.
                if (!AllocationCounter::Failed()) {
                    EXPECT_NE(encoded, nullptr);
                }
                if (encoded != nullptr) {
                    EXPECT_STREQ(encoded, expected);
                }
                free(encoded); // the block grown so far is released with the failure
            },
            c.requests);
        free(expected);
    }
}

TEST(AllocationFailure, DecodeHeaderWordKeepsTheLineValid)
{
    // Each line, decoded, and as it comes back when the decoding cannot get
    // its block: the word whole (only the final CR LF dropped, as always).
    // A failing resize leaves the decoded line in the caller's block.
    const std::vector<std::vector<std::string>> cases = {
        {"Subject: =?utf-8?B?YWJj?= (x)\r\n", "Subject: abc (x)", "Subject: =?utf-8?B?YWJj?= (x)"},
        {"Re: =?iso-8859-1?Q?caf=E9?= ok", "Re: caf\xe9 ok", "Re: =?iso-8859-1?Q?caf=E9?= ok"},
    };
    for (const std::vector<std::string>& c : cases) {
        EachRequestFailingInTurn([&]() {
            char* result = DecodeHeaderWord(strdup(c[0].c_str()));
            ASSERT_NE(result, nullptr);
            EXPECT_TRUE(c[1] == result || c[2] == result) << result;
            if (!AllocationCounter::Failed()) {
                EXPECT_EQ(c[1], result);
            }
            free(result);
        });
    }
}

TEST(AllocationFailure, NorrikSendSendsNothingWithoutItsCredentials)
{
    EachRequestFailingInTurn([]() {
        RecordingPlatform& platform = RecordingPlatform::Reset();
        platform.reply = "ok";
        const int result = NorrikSend(TEXT("user"), TEXT("password"), TEXT("status"), TEXT("out"));
        const bool failed = AllocationCounter::Failed();
        EXPECT_EQ(result, failed ? 41 : 999);
        bool sent = false;
        for (const std::string& call : platform.calls)
            sent = sent || call.compare(0, 18, "HttpSendRequestExW") == 0 ||
                   call.compare(0, 22, "HttpAddRequestHeadersW") == 0;
        EXPECT_EQ(sent, !failed);
        EXPECT_EQ(platform.calls.back(), "InternetCloseHandle(session)");
    });
}

} // namespace
