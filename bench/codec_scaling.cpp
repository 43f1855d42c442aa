// Every codec operation at 1 MB and at 16 MB of input, best of as many runs
// at each size, and how many times as long the larger input takes; then the
// same for writing a fresh block of the encoder's output size, the memory
// cost under every encoder on the same heap. A plain
// program, so that it builds for Windows too: scripts/bench.sh runs it
// natively and under Wine for both widths, where the platform's own heap
// serves the codecs.
//
//   codec_scaling LABEL [RUNS [NAME]]   (prints one Markdown table row per
//                                        operation, or per one whose name
//                                        starts with NAME)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "codec/Base64Codec.h"
#include "codec/QPCodec.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

std::string RandomBytes(size_t size)
{
    std::mt19937 rng(42);
    std::string bytes(size, 'x');
    for (char& b : bytes)
        b = (char)(1 + rng() % 255); // the quoted-printable codec stops at a zero
    return bytes;
}

// Mail-like lines, some Latin-1 letters among the words.
std::string Text(size_t size)
{
    static const char* const kWords[] = {"status", "update",       "caf\xe9", "na\xefve", "=",
                                         "100%",   "r\xe9sum\xe9", "mail",    "header",   "the",
                                         "quick",  "brown",        "fox",     "\xa3",     "\x80"};
    std::mt19937 rng(1);
    std::string text;
    while (text.size() < size) {
        const int words = 3 + (int)(rng() % 16);
        for (int i = 0; i < words; ++i)
            text += std::string(i ? " " : "") + kWords[rng() % (sizeof kWords / sizeof *kWords)];
        text += "\r\n";
    }
    text.resize(size);
    return text;
}

// Wall time in seconds of one call.
double Seconds(const std::function<void()>& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Best wall time in seconds of `count` calls.
double Best(int count, const std::function<void()>& call)
{
    double best = 1e30;
    for (int i = 0; i < count; ++i)
        best = std::min(best, Seconds(call));
    return best;
}

// How many calls the comparison takes at each size: at least `runs`, and as
// many as fill a quarter of a second at the smaller size, where a call takes
// a few milliseconds and a burst of load on a shared machine could cover a
// handful of them. The larger size gets as many: the best of more runs is
// the lower, and under Wine the best of 7 runs of 16 MB was 4% above the
// best of 40, which alone moved a ratio by nearly one.
int Count(int runs, const std::function<void()>& call)
{
    int count = 0;
    for (double total = 0; count < runs || (total < 0.25 && count < 1000); ++count)
        total += Seconds(call);
    return count;
}

struct Operation {
    const char* name;
    // The input of the operation for `size` bytes of original data.
    std::function<std::string(size_t)> input;
    std::function<void(const std::string&)> run;
};

std::string Base64Of(const std::string& bytes)
{
    CBase64Codec codec;
    char* text = codec.Encode(bytes.data(), (int)bytes.size());
    std::string result = text ? text : "";
    std::free(text);
    return result;
}

std::string QuotedPrintableOf(const std::string& text)
{
    CQPCodec codec;
    char* encoded = codec.Encode(text.c_str());
    std::string result = encoded ? encoded : "";
    std::free(encoded);
    return result;
}

void Release(char* result)
{
    if (!result) {
        std::fprintf(stderr, "codec_scaling: out of memory\n");
        std::exit(1);
    }
    std::free(result);
}

// Called through a volatile pointer, so that the compiler cannot drop the
// writes to a block that is freed unread.
void* (*volatile gMemset)(void*, int, size_t) = std::memset;

// The floor under every encoder: a fresh block the size of qp-encode's output
// of random bytes, written once and freed.
void WriteFreshBlock(const std::string& sized)
{
    char* const block = (char*)std::calloc(sized.size() + 1, 1);
    if (block)
        gMemset(block, 'x', sized.size());
    Release(block);
}

const Operation kOperations[] = {
    {"b64-encode, random", RandomBytes,
     [](const std::string& in) { Release(CBase64Codec().Encode(in.data(), (int)in.size())); }},
    {"b64-decode, random", [](size_t size) { return Base64Of(RandomBytes(size)); },
     [](const std::string& in) {
         int length = (int)in.size();
         Release(CBase64Codec().Decode(in.data(), &length));
     }},
    {"qp-encode, random", RandomBytes, [](const std::string& in) { Release(CQPCodec().Encode(in.c_str())); }},
    {"qp-encode, text", Text, [](const std::string& in) { Release(CQPCodec().Encode(in.c_str())); }},
    {"qp-decode, random", [](size_t size) { return QuotedPrintableOf(RandomBytes(size)); },
     [](const std::string& in) { Release(CQPCodec().Decode(in.c_str())); }},
    {"qp-decode, text", [](size_t size) { return QuotedPrintableOf(Text(size)); },
     [](const std::string& in) { Release(CQPCodec().Decode(in.c_str())); }},
    {"fresh block of qp-encode's size, written", [](size_t size) { return QuotedPrintableOf(RandomBytes(size)); },
     WriteFreshBlock},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: codec_scaling LABEL [RUNS [NAME]]\n");
        return 2;
    }
    const char* label = argv[1];
    const int runs = argc >= 3 ? std::atoi(argv[2]) : 5;
    const char* only = argc == 4 ? argv[3] : "";
    if (runs < 1) {
        std::fprintf(stderr, "codec_scaling: RUNS must be at least 1\n");
        return 2;
    }
#ifdef __GLIBC__
    // glibc's default moves its mmap threshold up to the largest block freed
    // (at most 32 MB), so the 1 MB runs would reuse warm heap pages while the
    // 16 MB ones, whose blocks exceed it, always get fresh pages from the
    // kernel. Held at its initial 128 KB, both sizes get fresh pages, as in a
    // process that makes one large block and frees it.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    const size_t small = 1u << 20, large = 16u << 20;
    int measured = 0;
    for (const Operation& op : kOperations) {
        if (std::strncmp(op.name, only, std::strlen(only)) != 0)
            continue;
        ++measured;
        const std::string smallInput = op.input(small), largeInput = op.input(large);
        const std::function<void()> runSmall = [&]() { op.run(smallInput); };
        const std::function<void()> runLarge = [&]() { op.run(largeInput); };
        const int count = Count(runs, runSmall);
        // In rounds that alternate the sizes, so that a burst of load on the
        // machine falls on both: with all of one size first, one burst put
        // qp-encode at 14.5 where the rounds, in the same minute, gave 18.3.
        const int rounds = 8, perRound = (count + rounds - 1) / rounds;
        double tSmall = 1e30, tLarge = 1e30;
        for (int round = 0; round < rounds; ++round) {
            tSmall = std::min(tSmall, Best(perRound, runSmall));
            tLarge = std::min(tLarge, Best(perRound, runLarge));
        }
        std::printf("| %s | %s | %.2f ms (%.0f MB/s) | %.1f ms (%.0f MB/s) | %.1f |\n", label, op.name, tSmall * 1e3,
                    smallInput.size() / 1048576.0 / tSmall, tLarge * 1e3, largeInput.size() / 1048576.0 / tLarge,
                    tLarge / tSmall);
        std::fflush(stdout);
    }
    if (!measured) {
        std::fprintf(stderr, "codec_scaling: no operation's name starts with \"%s\"\n", only);
        return 2;
    }
    return 0;
}
