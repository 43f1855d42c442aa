/*
 * Google Benchmark timings of the Base64 and quoted-printable codecs at 1 KiB, 1 MiB and 16 MiB.
 * Each benchmark builds its input once, outside the timed loop. Each iteration then times one
 * codec call and the free() of its result, with a fresh codec object every time. The decode
 * benchmarks first encode the input with a separate codec, then time decoding of that text.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "codec/Base64Codec.h"
#include "codec/QPCodec.h"

namespace {

// The fixed seed gives the same bytes on every run. With noZero set, each byte is 1..255, because
// the quoted-printable cases pass c_str() and the encoder takes zero-terminated text, so it would
// stop at the first zero.
std::string RandomBytes(size_t size, bool noZero)
{
    std::mt19937 rng(42);
    std::string data(size, '\0');
    for (char& b : data)
        b = noZero ? (char)(1 + rng() % 255) : (char)(rng() & 0xFF);
    return data;
}

std::string SampleText(size_t size)
{
    // The line is repeated and then cut to size. It carries bytes above 0x7F and CR LF ends, so
    // the text case is not plain ASCII.
    const std::string line = "The quick brown fox jumps over the lazy dog; caf\xE9 = 3 \xE2\x82\xAC.\r\n";
    std::string text;
    while (text.size() < size)
        text += line;
    text.resize(size);
    return text;
}

void Base64Encode(benchmark::State& state)
{
    const std::string data = RandomBytes(state.range(0), false);
    for (auto _ : state) {
        CBase64Codec codec;
        char* text = codec.Encode(data.data(), (int)data.size());
        benchmark::DoNotOptimize(text);
        std::free(text);
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}

void Base64Decode(benchmark::State& state)
{
    const std::string data = RandomBytes(state.range(0), false);
    CBase64Codec encoder;
    char* text = encoder.Encode(data.data(), (int)data.size());
    const int length = (int)std::strlen(text);
    for (auto _ : state) {
        CBase64Codec codec;
        // Reset on every iteration, because Decode overwrites it with the decoded byte count.
        int count = length;
        char* bytes = codec.Decode(text, &count);
        benchmark::DoNotOptimize(bytes);
        std::free(bytes);
    }
    std::free(text);
    // Throughput here counts the encoded text that is read, not the bytes produced.
    state.SetBytesProcessed(state.iterations() * length);
}

void QPEncode(benchmark::State& state, bool binary)
{
    const std::string text = binary ? RandomBytes(state.range(0), true) : SampleText(state.range(0));
    for (auto _ : state) {
        CQPCodec codec;
        char* encoded = codec.Encode(text.c_str());
        benchmark::DoNotOptimize(encoded);
        std::free(encoded);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

void QPDecode(benchmark::State& state, bool binary)
{
    const std::string text = binary ? RandomBytes(state.range(0), true) : SampleText(state.range(0));
    CQPCodec encoder;
    char* encoded = encoder.Encode(text.c_str());
    const size_t length = std::strlen(encoded);
    for (auto _ : state) {
        CQPCodec codec;
        char* decoded = codec.Decode(encoded);
        benchmark::DoNotOptimize(decoded);
        std::free(decoded);
    }
    std::free(encoded);
    state.SetBytesProcessed(state.iterations() * length);
}

BENCHMARK(Base64Encode)->Arg(1 << 10)->Arg(1 << 20)->Arg(16 << 20);
BENCHMARK(Base64Decode)->Arg(1 << 10)->Arg(1 << 20)->Arg(16 << 20);
BENCHMARK_CAPTURE(QPEncode, random, true)->Arg(1 << 10)->Arg(1 << 20)->Arg(16 << 20);
BENCHMARK_CAPTURE(QPEncode, text, false)->Arg(1 << 10)->Arg(1 << 20)->Arg(16 << 20);
BENCHMARK_CAPTURE(QPDecode, random, true)->Arg(1 << 10)->Arg(1 << 20)->Arg(16 << 20);
BENCHMARK_CAPTURE(QPDecode, text, false)->Arg(1 << 10)->Arg(1 << 20)->Arg(16 << 20);

} // namespace
