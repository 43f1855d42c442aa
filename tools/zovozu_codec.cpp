// zovozu-codec: the library's base64 and quoted-printable codecs over standard
// input and output, for looking at mail and HTTP text by hand.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "codec/Base64Codec.h"
#include "codec/QPCodec.h"

namespace {

const char kUsage[] =
    "usage: zovozu-codec COMMAND < INPUT > OUTPUT\n"
    "\n"
    "commands:\n"
    "  b64-encode   base64 of all input bytes, CR LF after every 76 characters\n"
    "  b64-decode   the bytes of base64 input; line breaks are passed over\n"
    "  qp-encode    quoted-printable of the input up to its first zero byte\n"
    "  qp-decode    the bytes of quoted-printable input up to its first zero byte\n"
    "\n"
    "exit status: 0 done; 3 malformed input (the output is still written);\n"
    "2 usage error, input too large, or a read or write error\n";

enum ExitStatus { kOk = 0, kUsageError = 2, kMalformed = 3 };

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using HeapBlock = std::unique_ptr<char, FreeDeleter>;

// All of standard input, followed by a zero byte that is not counted.
struct Input {
    HeapBlock data;
    size_t size = 0;
    bool truncated = false; // more than `limit` bytes were there
};

// A regular file's size is known before reading; read beyond what is left of
// it all the same, in case it grows.
size_t RemainingFileSize()
{
    struct stat st;
    if (fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    off_t position = lseek(STDIN_FILENO, 0, SEEK_CUR);
    if (position < 0 || position >= st.st_size)
        return 0;
    return (size_t)(st.st_size - position);
}

bool ReadAll(size_t limit, Input& input)
{
    size_t capacity = 1 << 20;
    if (size_t known = RemainingFileSize())
        capacity = known < limit ? known + 1 : limit + 1;
    input.data.reset(static_cast<char*>(std::malloc(capacity + 1)));
    if (!input.data)
        return false;
    for (;;) {
        if (input.size == capacity) {
            if (capacity > limit) {
                input.truncated = true;
                break;
            }
            size_t grown = capacity * 2 > limit + 1 ? limit + 1 : capacity * 2;
            char* bigger = static_cast<char*>(std::realloc(input.data.get(), grown + 1));
            if (!bigger)
                return false;
            input.data.release();
            input.data.reset(bigger);
            capacity = grown;
        }
        ssize_t got = read(STDIN_FILENO, input.data.get() + input.size, capacity - input.size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        input.size += (size_t)got;
    }
    if (input.size > limit) {
        input.truncated = true;
        input.size = limit;
    }
    input.data.get()[input.size] = 0;
    return true;
}

bool WriteAll(const char* data, size_t size)
{
    while (size > 0) {
        ssize_t put = write(STDOUT_FILENO, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= (size_t)put;
    }
    return true;
}

int Fail(const char* message)
{
    std::fprintf(stderr, "zovozu-codec: %s\n", message);
    return kUsageError;
}

int TooLarge(const char* command, size_t limit)
{
    std::fprintf(stderr, "zovozu-codec: %s takes at most %zu bytes of input\n", command, limit);
    return kUsageError;
}

int Finish(const HeapBlock& result, size_t size, bool malformed)
{
    if (!result)
        return Fail("out of memory");
    if (!WriteAll(result.get(), size))
        return Fail(std::strerror(errno));
    if (malformed) {
        std::fprintf(stderr, "zovozu-codec: malformed input\n");
        return kMalformed;
    }
    return kOk;
}

int Run(const char* command)
{
    const bool b64Encode = std::strcmp(command, "b64-encode") == 0;
    const bool b64Decode = std::strcmp(command, "b64-decode") == 0;
    const bool qpEncode = std::strcmp(command, "qp-encode") == 0;
    const bool qpDecode = std::strcmp(command, "qp-decode") == 0;
    if (!b64Encode && !b64Decode && !qpEncode && !qpDecode) {
        std::fprintf(stderr, "zovozu-codec: unknown command '%s'\n\n%s", command, kUsage);
        return kUsageError;
    }

    // The quoted-printable text ends at its first zero byte, so only a text
    // without one inside the limit is too long.
    size_t limit = (size_t)INT_MAX;
    if (b64Encode)
        limit = (size_t)kBase64MaxEncodeLength - 1;
    else if (qpEncode)
        limit = (size_t)kQPMaxEncodeLength;
    if ((b64Encode || b64Decode) && RemainingFileSize() > limit)
        return TooLarge(command, limit);
    Input input;
    if (!ReadAll(limit, input))
        return Fail(errno ? std::strerror(errno) : "out of memory");
    const bool textEnds = (qpEncode || qpDecode) && std::memchr(input.data.get(), 0, input.size);
    if (input.truncated && !textEnds)
        return TooLarge(command, limit);

    if (b64Encode) {
        CBase64Codec codec;
        HeapBlock text(codec.Encode(input.data.get(), (int)input.size));
        return Finish(text, text ? std::strlen(text.get()) : 0, false);
    }
    if (b64Decode) {
        CBase64Codec codec;
        int count = (int)input.size;
        HeapBlock bytes(codec.Decode(input.data.get(), &count));
        return Finish(bytes, (size_t)count, codec.nError != 0);
    }
    CQPCodec codec;
    HeapBlock result(qpEncode ? codec.Encode(input.data.get()) : codec.Decode(input.data.get()));
    return Finish(result, result ? std::strlen(result.get()) : 0, codec.nError != 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return kOk;
    }
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return kUsageError;
    }
    return Run(argv[1]);
}
