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
    "  b64-encode     base64 of all input bytes, CR LF after every 76 characters\n"
    "  b64-decode     the bytes of base64 input; line breaks are passed over,\n"
    "                 an \"=\" ends the data\n"
    "  qp-encode      quoted-printable of the input up to its first zero byte\n"
    "  qp-decode      the bytes of quoted-printable input up to its first zero\n"
    "                 byte; the output ends at the first decoded zero byte\n"
    "  header-decode  the input up to its first zero byte is one header line\n"
    "                 (a final CR LF included); writes it with its first MIME\n"
    "                 encoded-word decoded\n"
    "\n"
    "exit status:\n"
    "  0  done\n"
    "  2  a usage error, input too large, or a read or write error\n"
    "  3  malformed input for b64-decode or qp-decode (the output is still\n"
    "     written); header-decode judges nothing and exits 0\n";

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

// Where a piece of input may end: its length, 0 when more input is needed
// first; `last` when nothing after it can change the output or the verdict.
struct Cut {
    size_t length;
    bool last;
};

// What a codec step made of one piece.
struct Piece {
    HeapBlock output; // null when out of memory
    size_t size = 0;
    bool malformed = false;
    bool lastOutput = false;       // nothing after this piece is written
    const char* refused = nullptr; // input the codec cannot take
};

Piece Output(char* output, size_t size)
{
    Piece piece;
    piece.output.reset(output);
    piece.size = size;
    return piece;
}

// Lines end after every 57 input bytes, so pieces of whole lines encode alike
// alone or together.
Cut CutBase64Encode(const char*, size_t size)
{
    return {size / 57 * 57, false};
}

Piece Base64Encode(char* data, size_t size)
{
    CBase64Codec codec;
    return Output(codec.Encode(data, (int)size), 4 * ((size + 2) / 3) + 2 * (size / 57));
}

// A piece may end where it has used a whole number of groups; the first "="
// ends the data.
Cut CutBase64Decode(const char* data, size_t size)
{
    const void* pad = std::memchr(data, '=', size);
    if (pad)
        return {(size_t)(static_cast<const char*>(pad) - data) + 1, true};
    size_t digits = 0;
    for (size_t i = 0; i < size; ++i)
        digits += kBase64DecodeTable[(unsigned char)data[i]] != kInvalid;
    size_t cut = size;
    while (digits % 4 != 0)
        digits -= kBase64DecodeTable[(unsigned char)data[--cut]] != kInvalid;
    return {cut, false};
}

Piece Base64Decode(char* data, size_t size)
{
    CBase64Codec codec;
    int count = (int)size;
    char* const bytes = codec.Decode(data, &count);
    Piece piece = Output(bytes, (size_t)count);
    piece.malformed = codec.nError != 0;
    return piece;
}

// A piece may end in front of an LF, which starts a new line either way.
Cut CutQPEncode(const char* data, size_t size)
{
    const void* lf = memrchr(data, '\n', size);
    return {lf ? (size_t)(static_cast<const char*>(lf) - data) : 0, false};
}

Piece QPEncode(char* data, size_t size)
{
    Piece piece;
    if (size > (size_t)kQPMaxEncodeLength) {
        piece.refused = "qp-encode takes lines of at most 536870912 bytes";
        return piece;
    }
    CQPCodec codec;
    char* const text = codec.Encode(data);
    return Output(text, text ? std::strlen(text) : 0);
}

// A piece may end where no escape is open: with no "=" among its last two
// bytes.
Cut CutQPDecode(const char* data, size_t size)
{
    size_t cut = size;
    while (cut > 0 && (data[cut - 1] == '=' || (cut >= 2 && data[cut - 2] == '=')))
        --cut;
    return {cut, false};
}

// The output ends at the first decoded zero byte, which only "=00" makes;
// what follows still counts for the verdict.
Piece QPDecode(char* data, size_t)
{
    CQPCodec codec;
    char* const bytes = codec.Decode(data);
    Piece piece = Output(bytes, bytes ? std::strlen(bytes) : 0);
    piece.malformed = codec.nError != 0;
    // The piece is zero-terminated here and holds no other zero. strstr, not
    // memmem: glibc's memmem crawls through text where every third byte is "=".
    piece.lastOutput = std::strstr(data, "=00") != nullptr;
    return piece;
}

// The whole line at once: an encoded-word may sit anywhere in it.
Cut CutNowhere(const char*, size_t)
{
    return {0, false};
}

Piece HeaderDecode(char* data, size_t size)
{
    char* line = static_cast<char*>(std::malloc(size + 1));
    if (!line)
        return Piece();
    std::memcpy(line, data, size + 1);
    char* const decoded = DecodeHeaderWord(line);
    return Output(decoded, std::strlen(decoded));
}

struct Command {
    const char* name;
    size_t inputLimit;   // bytes of input in all; 0: no limit but a step's own
    bool endsAtZeroByte; // the input's first zero byte ends the text
    Cut (*cut)(const char* data, size_t size);
    Piece (*code)(char* data, size_t size); // data[size] is a zero byte
};

const Command kCommands[] = {
    {"b64-encode", (size_t)kBase64MaxEncodeLength - 1, false, CutBase64Encode, Base64Encode},
    {"b64-decode", (size_t)INT_MAX, false, CutBase64Decode, Base64Decode},
    {"qp-encode", 0, true, CutQPEncode, QPEncode}, // only a single line can be too long
    {"qp-decode", 0, true, CutQPDecode, QPDecode},
    {"header-decode", 0, true, CutNowhere, HeaderDecode},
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

// One line: what was wrong, and where to read more.
int UsageError(const std::string& what)
{
    std::fprintf(stderr, "zovozu-codec: %s (zovozu-codec --help tells how to use it)\n", what.c_str());
    return kUsageError;
}

int Run(const Command& command)
{
    const size_t limit = command.inputLimit;
    // A file too large is refused before anything is written; a pipe only
    // once it has run past the limit.
    if (limit && RemainingFileSize() > limit)
        return TooLarge(command.name, limit);

    InputBuffer input;
    bool done = false;
    bool outputEnded = false;
    bool malformed = false;
    while (!done) {
        if (!input.Fill())
            return Fail(errno ? std::strerror(errno) : "out of memory");
        if (limit && input.total() > limit)
            return TooLarge(command.name, limit);
        char* data = input.data();
        const void* zero = command.endsAtZeroByte ? std::memchr(data, 0, input.size()) : nullptr;
        size_t length = input.size();
        if (zero) {
            length = (size_t)(static_cast<const char*>(zero) - data);
            done = true;
        } else if (!input.eof()) {
            const Cut cut = command.cut(data, input.size());
            length = cut.length;
            done = cut.last;
            if (length == 0 && !done)
                continue; // nowhere to cut yet: read on, into a larger buffer
        }
        const char kept = data[length];
        data[length] = 0;
        const Piece piece = command.code(data, length);
        data[length] = kept;
        if (piece.refused)
            return Fail(piece.refused);
        if (!piece.output)
            return Fail("out of memory");
        malformed = malformed || piece.malformed;
        if (!outputEnded && !WriteAll(piece.output.get(), piece.size))
            return Fail(std::strerror(errno));
        outputEnded = outputEnded || piece.lastOutput;
        input.Take(length);
        if (input.eof() && input.size() == 0)
            break;
    }
    if (malformed) {
        std::fprintf(stderr, "zovozu-codec: malformed input\n");
        return kMalformed;
    }
    return kOk;
}

int Run(const char* name)
{
    for (const Command& command : kCommands) {
        if (std::strcmp(command.name, name) == 0)
            return Run(command);
    }
    return UsageError(std::string("unknown command '") + name + "'");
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
