// zovozu-codec: the library's base64 and quoted-printable codecs and its header
// decoder over standard input and output, for looking at mail and HTTP text by
// hand.
//
// The input streams through in large blocks, each cut where the codec has no
// state to carry across, so the output is byte for byte what one call over
// the whole input would give, in bounded memory.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "codec/Base64Codec.h"
#include "codec/Base64Tables.h"
#include "codec/QPCodec.h"
#include "header/HeaderDecoder.h"
#include "include/ZovozuDOZ.h"

namespace {

const char kUsage[] =
    "usage: zovozu-codec COMMAND < INPUT > OUTPUT\n"
    "\n"
    "commands:\n"
    "  b64-encode   base64 of all input bytes, CR LF after every 76 characters\n"
    "  b64-decode   the bytes of base64 input; line breaks are passed over,\n"
    "               an \"=\" ends the data\n"
    "  qp-encode    quoted-printable of the input up to its first zero byte\n"
    "  qp-decode    the bytes of quoted-printable input up to its first zero\n"
    "               byte; the output ends at the first decoded zero byte\n"
    "  header-decode  the input up to its first zero byte is one header line\n"
    "               (a final CR LF included); writes it with its first MIME\n"
    "               encoded-word decoded\n"
    "\n"
    "exit status: 0 done; 3 malformed input (the output is still written);\n"
    "2 usage error, input too large, or a read or write error\n";

enum ExitStatus { kOk = 0, kUsageError = 2, kMalformed = 3 };

const size_t kBlockSize = 1 << 18;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using HeapBlock = std::unique_ptr<char, FreeDeleter>;

// Standard input, buffered: bytes read and not yet taken, followed by one
// spare byte so that a piece can be zero-terminated in place.
class InputBuffer {
public:
    bool Fill()
    {
        if (start_ > 0 && size_ > 0)
            std::memmove(data_.get(), data_.get() + start_, size_);
        start_ = 0;
        if (size_ == capacity_ && !Grow())
            return false;
        while (size_ < capacity_ && !eof_) {
            ssize_t got = read(STDIN_FILENO, data_.get() + size_, capacity_ - size_);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return false;
            if (got == 0)
                eof_ = true;
            size_ += (size_t)got;
            total_ += (size_t)got;
        }
        return true;
    }

    char* data() { return data_.get() + start_; }
    size_t size() const { return size_; }
    bool eof() const { return eof_; }
    size_t total() const { return total_; } // bytes read so far
    void Take(size_t n)
    {
        start_ += n;
        size_ -= n;
    }

private:
    bool Grow()
    {
        size_t grown = capacity_ ? capacity_ * 2 : kBlockSize;
        char* bigger = static_cast<char*>(std::realloc(data_.get(), grown + 1));
        if (!bigger)
            return false;
        data_.release();
        data_.reset(bigger);
        capacity_ = grown;
        return true;
    }

    HeapBlock data_;
    size_t capacity_ = 0;
    size_t start_ = 0;
    size_t size_ = 0;
    size_t total_ = 0;
    bool eof_ = false;
};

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

// What one command does with the input: where a piece may end, and what to
// do with it.
class Command {
public:
    virtual ~Command() = default;
    // The largest prefix of `data` that can be coded on its own, 0 when more
    // input is needed first. Not asked at the end of the input, nor once the
    // text of a command that stops at a zero byte has ended.
    virtual size_t Cut(const char* data, size_t size) = 0;
    // Codes one piece, zero-terminated at data[size]; false when out of memory.
    virtual bool Code(char* data, size_t size) = 0;
    // Nothing after this can change the output or the verdict.
    bool done = false;
    bool malformed = false;
    bool writeFailed = false;
    const char* failure = nullptr; // input the codec cannot take
    bool endsAtZeroByte = false; // the input's first zero byte ends the text

protected:
    bool Emit(const HeapBlock& result, size_t size)
    {
        if (!result)
            return false;
        if (!WriteAll(result.get(), size))
            writeFailed = done = true;
        return true;
    }
};

// Lines end after every 57 input bytes, so pieces of whole lines encode alike
// alone or together.
class Base64Encode : public Command {
    size_t Cut(const char*, size_t size) override { return size / 57 * 57; }
    bool Code(char* data, size_t size) override
    {
        CBase64Codec codec;
        HeapBlock text(codec.Encode(data, (int)size));
        return Emit(text, 4 * ((size + 2) / 3) + 2 * (size / 57));
    }
};

// A piece may end where it has used a whole number of groups; the first "="
// ends the data.
class Base64Decode : public Command {
    size_t Cut(const char* data, size_t size) override
    {
        const void* pad = std::memchr(data, '=', size);
        if (pad) {
            done = true;
            return (size_t)(static_cast<const char*>(pad) - data) + 1;
        }
        size_t digits = 0;
        for (size_t i = 0; i < size; ++i)
            digits += kBase64DecodeTable[(unsigned char)data[i]] != kInvalid;
        size_t cut = size;
        while (digits % 4 != 0)
            digits -= kBase64DecodeTable[(unsigned char)data[--cut]] != kInvalid;
        return cut;
    }
    bool Code(char* data, size_t size) override
    {
        CBase64Codec codec;
        int count = (int)size;
        HeapBlock bytes(codec.Decode(data, &count));
        malformed |= codec.nError != 0;
        return Emit(bytes, (size_t)count);
    }
};

// The text ends at the first zero byte. A piece may end in front of an LF,
// which starts a new line either way.
class QPEncode : public Command {
public:
    QPEncode() { endsAtZeroByte = true; }

private:
    size_t Cut(const char* data, size_t size) override
    {
        const void* lf = memrchr(data, '\n', size);
        return lf ? (size_t)(static_cast<const char*>(lf) - data) : 0;
    }
    bool Code(char* data, size_t size) override
    {
        if (size > (size_t)kQPMaxEncodeLength) {
            failure = "qp-encode takes lines of at most 536870912 bytes";
            done = true;
            return true;
        }
        CQPCodec codec;
        HeapBlock text(codec.Encode(data));
        return Emit(text, text ? std::strlen(text.get()) : 0);
    }
};

// The text ends at the first zero byte. A piece may end where no escape is
// open: with no "=" among its last two bytes. The output ends at the first
// decoded zero byte, which only "=00" makes; what follows still counts for
// the verdict.
class QPDecode : public Command {
public:
    QPDecode() { endsAtZeroByte = true; }

private:
    size_t Cut(const char* data, size_t size) override
    {
        size_t cut = size;
        while (cut > 0 && (data[cut - 1] == '=' || (cut >= 2 && data[cut - 2] == '=')))
            --cut;
        return cut;
    }
    bool Code(char* data, size_t size) override
    {
        CQPCodec codec;
        HeapBlock bytes(codec.Decode(data));
        malformed |= codec.nError != 0;
        if (outputEnded)
            return bytes != nullptr;
        outputEnded = memmem(data, size, "=00", 3) != nullptr;
        return Emit(bytes, bytes ? std::strlen(bytes.get()) : 0);
    }
    bool outputEnded = false;
};

// The whole line at once: an encoded-word may sit anywhere in it.
class HeaderDecode : public Command {
public:
    HeaderDecode() { endsAtZeroByte = true; }

private:
    size_t Cut(const char*, size_t) override { return 0; }
    bool Code(char* data, size_t size) override
    {
        char* line = static_cast<char*>(std::malloc(size + 1));
        if (!line)
            return false;
        std::memcpy(line, data, size + 1);
        HeapBlock decoded(DecodeHeaderWord(line));
        return Emit(decoded, std::strlen(decoded.get()));
    }
};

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

std::unique_ptr<Command> MakeCommand(const char* name, size_t& limit)
{
    limit = (size_t)INT_MAX;
    if (std::strcmp(name, "b64-encode") == 0) {
        limit = (size_t)kBase64MaxEncodeLength - 1;
        return std::make_unique<Base64Encode>();
    }
    if (std::strcmp(name, "b64-decode") == 0)
        return std::make_unique<Base64Decode>();
    if (std::strcmp(name, "qp-encode") == 0) {
        limit = 0; // only a single line can be too long
        return std::make_unique<QPEncode>();
    }
    if (std::strcmp(name, "qp-decode") == 0) {
        limit = 0;
        return std::make_unique<QPDecode>();
    }
    if (std::strcmp(name, "header-decode") == 0) {
        limit = 0;
        return std::make_unique<HeaderDecode>();
    }
    return nullptr;
}

// One line: what was wrong, and where to read more.
int UsageError(const std::string& what)
{
    std::fprintf(stderr, "zovozu-codec: %s (zovozu-codec --help tells how to use it)\n", what.c_str());
    return kUsageError;
}

int Run(const char* name)
{
    size_t limit = 0;
    std::unique_ptr<Command> command = MakeCommand(name, limit);
    if (!command)
        return UsageError(std::string("unknown command '") + name + "'");
    // A file too large is refused before anything is written; a pipe only
    // once it has run past the limit.
    if (limit && RemainingFileSize() > limit)
        return TooLarge(name, limit);

    InputBuffer input;
    while (!command->done) {
        if (!input.Fill())
            return Fail(errno ? std::strerror(errno) : "out of memory");
        if (limit && input.total() > limit)
            return TooLarge(name, limit);
        char* data = input.data();
        const void* zero = command->endsAtZeroByte ? std::memchr(data, 0, input.size()) : nullptr;
        size_t piece = input.size();
        if (zero) {
            piece = (size_t)(static_cast<const char*>(zero) - data);
            command->done = true;
        } else if (!input.eof()) {
            piece = command->Cut(data, input.size());
            if (piece == 0 && !command->done)
                continue; // nowhere to cut yet: read on, into a larger buffer
        }
        const char kept = data[piece];
        data[piece] = 0;
        if (!command->Code(data, piece))
            return Fail("out of memory");
        data[piece] = kept;
        input.Take(piece);
        if (input.eof() && input.size() == 0)
            break;
    }
    if (command->writeFailed)
        return Fail(std::strerror(errno));
    if (command->failure)
        return Fail(command->failure);
    if (command->malformed) {
        std::fprintf(stderr, "zovozu-codec: malformed input\n");
        return kMalformed;
    }
    return kOk;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return kOk;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("zovozu-codec %s\n", ZOVOZUDOZ_VERSION);
        return kOk;
    }
    if (argc == 1)
        return UsageError("needs a COMMAND: b64-encode, b64-decode, qp-encode, qp-decode or header-decode");
    if (argc > 2)
        return UsageError(std::string("takes one COMMAND and reads standard input, not '") + argv[2] + "'");
    return Run(argv[1]);
}
