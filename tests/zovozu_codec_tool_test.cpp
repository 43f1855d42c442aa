/*
 * End-to-end tests of the zovozu-codec tool, whose path comes from `ZOVOZU_CODEC_TOOL`. Each test
 * runs the tool as a child process through the RunTool helpers. A table of small cases checks
 * exact output, exit status and standard error for each command. Further tests cover usage errors,
 * help and version, the refusal of a 2^29-byte input, round trips of random bytes, and large
 * inputs. For the large inputs, what the tool streams must equal one in-process `CBase64Codec` or
 * `CQPCodec` call over the whole input. The expected statuses are 0 for success, 2 for a usage
 * error or an input that is too large, and 3 for malformed input.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>

#include "codec/Base64Codec.h"
#include "codec/QPCodec.h"
#include "tests/support/CaseNames.h"
#include "tests/support/HeapResult.h"
#include "tests/support/RunTool.h"

using zovozu_test::RunWithInput;
using zovozu_test::RunWithInputFile;
using zovozu_test::ScratchDir;
using zovozu_test::ToolRun;
using zovozu_test::WriteWholeFile;

namespace {

// The tool's path, fixed when the tests are built.
const std::string kTool = ZOVOZU_CODEC_TOOL;

struct ToolCase {
    const char* name;
    const char* command;
    std::string input;
    std::string output;
    int status;
};

// The malformed cases still expect the decodable part on standard output ("abc", "a") along with
// status 3, so output is written even when the verdict is an error. The zero-byte cases expect the
// quoted-printable and header commands to stop at the first zero byte, while base64 keeps zero
// bytes in both directions.
const ToolCase kToolCases[] = {
    {"b64_encode", "b64-encode", "abc", "YWJj", 0},
    {"b64_encode_zero_bytes", "b64-encode", std::string("\0ab", 3), "AGFi", 0},
    {"b64_decode", "b64-decode", "YWJj\r\n", "abc", 0},
    {"b64_decode_keeps_zero_bytes", "b64-decode", "AGFi", std::string("\0ab", 3), 0},
    {"b64_decode_malformed", "b64-decode", "YW*Jj", "abc", 3},
    {"qp_encode", "qp-encode", "a=b\t", "a=3Db=09", 0},
    {"qp_encode_stops_at_zero_byte", "qp-encode", std::string("a=\0b", 4), "a=3D", 0},
    {"qp_decode", "qp-decode", "caf=E9=\r\n!", "caf\xE9!", 0},
    {"qp_decode_malformed", "qp-decode", "a=3", "a", 3},
    {"empty_input", "b64-encode", "", "", 0},
    {"header_decode", "header-decode", "Subject: =?iso-8859-1?Q?Caf=E9?= ok\r\n", "Subject: Caf\xE9 ok", 0},
    {"header_decode_plain_line", "header-decode", "hello\r\n", "hello", 0},
    {"header_decode_stops_at_zero_byte", "header-decode", std::string("=?utf-8?B?YWJj?=\0x", 18), "abc", 0},
};

ZOVOZU_PRINT_CASE_BY_NAME(ToolCase)

class ToolTest : public testing::TestWithParam<ToolCase> {};

TEST_P(ToolTest, WritesResultAndStatus)
{
    const ToolCase& c = GetParam();
    ToolRun run = RunWithInput({kTool, c.command}, c.input);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.output);
    // Standard error is empty unless the status is 3, and then it is exactly this one line.
    EXPECT_EQ(run.err, c.status == 3 ? "zovozu-codec: malformed input\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolTest, testing::ValuesIn(kToolCases), zovozu_test::CaseName<ToolCase>);

// One line on standard error: what was wrong, and a pointer to --help.
TEST(Tool, UsageErrorsSayWhatWasWrongInOneLine)
{
    // Each case pairs an argument list with the message that standard error must start with.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{kTool}, "needs a COMMAND"},
        {{kTool, "b64"}, "unknown command 'b64'"},
        {{kTool, "b64-encode", "FILE"}, "takes one COMMAND and reads standard input, not 'FILE'"},
    };
    for (const auto& c : cases) {
        ToolRun run = RunWithInput(c.first, "abc");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // A position of 0 means standard error begins with the tool's name and the message.
        EXPECT_EQ(run.err.find("zovozu-codec: " + c.second), 0u) << run.err;
        EXPECT_NE(run.err.find("zovozu-codec --help"), std::string::npos) << run.err;
        // The only newline is the last character, so the report is exactly one line.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
    ToolRun version = RunWithInput({kTool, "--version"}, "");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.find("zovozu-codec 1."), 0u) << version.out;
}

TEST(Tool, HelpGoesToStandardOutput)
{
    ToolRun run = RunWithInput({kTool, "--help"}, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("b64-decode"), std::string::npos);
    EXPECT_EQ(run.err, "");
}

TEST(Tool, RefusesBase64InputOfTwoToTheTwentyNineBytes)
{
    ScratchDir scratch;
    const std::string input = scratch.File("large");
    // Sparse: no disk space or reading needed to be refused.
    ASSERT_EQ(truncate((WriteWholeFile(input, ""), input).c_str(), 1 << 29), 0);
    ToolRun run = RunWithInputFile({kTool, "b64-encode"}, input, scratch);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("at most 536870911 bytes"), std::string::npos) << run.err;
}

// The tool streams its input in blocks of 256 KB; whatever the cuts, the
// output and the verdict are those of one call over the whole input.
struct WholeCall {
    std::string output;
    int status;
};

// Gives the reference result for a command: the library's output over the whole input, with status
// 3 when the codec's `nError` is set.
WholeCall OneCall(const std::string& command, const std::string& input)
{
    using zovozu_test::HeapResult;
    if (command == "b64-encode") {
        CBase64Codec codec;
        HeapResult text(codec.Encode(input.data(), (int)input.size()));
        return {text.get(), 0};
    }
    if (command == "b64-decode") {
        CBase64Codec codec;
        // `count` goes in as the input length and comes back as the number of decoded bytes, which
        // may include zero bytes, so the string is built with an explicit length.
        int count = (int)input.size();
        HeapResult bytes(codec.Decode(input.data(), &count));
        return {std::string(bytes.get(), count), codec.nError ? 3 : 0};
    }
    CQPCodec codec;
    // Any command other than the two base64 ones goes to quoted-printable. `c_str()` makes the
    // codec stop at the first zero byte, as the tool does.
    HeapResult result(command == "qp-encode" ? codec.Encode(input.c_str()) : codec.Decode(input.c_str()));
    return {result.get(), codec.nError ? 3 : 0};
}

std::string RandomText(size_t size, const std::string& alphabet, unsigned seed)
{
    // A fixed seed gives the same text on every run.
    std::mt19937 rng(seed);
    std::string text(size, ' ');
    for (char& c : text)
        c = alphabet[rng() % alphabet.size()];
    return text;
}

TEST(Tool, StreamsLikeOneCallOverTheWholeInput)
{
    std::string bytes;
    // Bytes 1 to 255 only: with no zero byte, the quoted-printable encoder sees the whole text
    // rather than stopping early.
    for (int i = 1; i < 256; ++i)
        bytes += (char)i;
    const std::string binary = RandomText(2500000, bytes, 1);
    CBase64Codec b64;
    zovozu_test::HeapResult b64Text(b64.Encode(binary.data(), (int)binary.size()));
    std::string b64Flawed = b64Text.get();
    // At offset 1,500,001 the bad character lies well past the first 256 KB block, so the error
    // verdict has to survive the block cuts.
    b64Flawed.insert(1500001, "*");
    // Enough to cross a block: quoted-printable output grows in small steps,
    // which the sanitizers' allocator pays for quadratically.
    const std::string binaryQP = binary.substr(0, 1200000);
    CQPCodec qp;
    zovozu_test::HeapResult qpText(qp.Encode(binaryQP.c_str()));
    std::string qpFlawed = qpText.get();
    qpFlawed.insert(2700000, "=zz");
    std::string qpZeroByte = qpText.get();
    // An escaped zero byte partway through checks that decoding in blocks handles it as one whole
    // call does.
    qpZeroByte.insert(1500000, "=00");
    const std::string noLineEnds = RandomText(1200000, "abc=!\xE9 ", 2);

    const struct {
        const char* command;
        std::string input;
    } cases[] = {
        {"b64-encode", binary},
        {"b64-encode", b64Text.get()},
        {"b64-decode", b64Text.get()},
        {"b64-decode", b64Flawed},
        {"b64-decode", std::string(b64Text.get()).insert(2000000, "=")},
        {"qp-encode", binaryQP},
        {"qp-encode", noLineEnds},
        {"qp-decode", qpText.get()},
        {"qp-decode", qpFlawed},
        {"qp-decode", qpZeroByte},
        {"qp-decode", std::string(1500000, '=')},
    };
    for (const auto& c : cases) {
        const WholeCall expected = OneCall(c.command, c.input);
        ToolRun run = RunWithInput({kTool, c.command}, c.input);
        EXPECT_EQ(run.status, expected.status) << c.command;
        // Sizes are compared first, so a mismatch reports two numbers. `EXPECT_TRUE` on the
        // contents avoids printing megabytes of output.
        EXPECT_EQ(run.out.size(), expected.output.size()) << c.command;
        EXPECT_TRUE(run.out == expected.output) << c.command;
    }
}

TEST(Tool, RoundTripsRandomBytes)
{
    std::mt19937 rng(3);
    // 1 MiB of random bytes, zero bytes included, which base64 carries through.
    std::string data(1 << 20, '\0');
    for (char& b : data)
        b = (char)(rng() & 0xFF);
    ToolRun encoded = RunWithInput({kTool, "b64-encode"}, data);
    ASSERT_EQ(encoded.status, 0);
    ToolRun decoded = RunWithInput({kTool, "b64-decode"}, encoded.out);
    EXPECT_EQ(decoded.status, 0);
    EXPECT_TRUE(decoded.out == data);

    // Quoted-printable output grows in small steps, which allocators that
    // cannot grow in place (the sanitizers') pay for quadratically.
    data.resize(1 << 16);
    // Quoted-printable stops at a zero byte, so zero bytes are replaced before this round trip.
    std::replace(data.begin(), data.end(), '\0', ' ');
    ToolRun qp = RunWithInput({kTool, "qp-encode"}, data);
    ASSERT_EQ(qp.status, 0);
    ToolRun back = RunWithInput({kTool, "qp-decode"}, qp.out);
    EXPECT_EQ(back.status, 0);
    EXPECT_TRUE(back.out == data);
}

} // namespace
