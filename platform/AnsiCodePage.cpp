// Wide-to-ANSI conversion in the device's ANSI code page (CodePages.h),
// through the C library's conversions. As on the device, a character the code
// page lacks becomes the default character, once for each of its UTF-16
// units: a surrogate pair gives two.

#include "platform/CodePages.h"
#include "platform/Failure.h"
#include "platform/TestSeam.h"
#include "platform/WideStrings.h"

#include <windows.h>

#include <iconv.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

using namespace zovozu_platform;

// One conversion descriptor, released on every path.
class Conversion {
public:
    explicit Conversion(const char* to) : descriptor_(iconv_open(to, "UTF-16LE")) {}
    ~Conversion()
    {
        if (valid())
            iconv_close(descriptor_);
    }
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;
    bool valid() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return descriptor_; }

private:
    iconv_t descriptor_;
};

// Where the converted bytes go: counted only, or written within the
// destination's size.
class Output {
public:
    Output(char* destination, size_t size) : destination_(destination), size_(size) {}
    bool Put(const char* bytes, size_t count)
    {
        if (destination_ != nullptr) {
            if (count > size_ - written_)
                return false;
            memcpy(destination_ + written_, bytes, count);
        }
        written_ += count;
        return true;
    }
    size_t written() const { return written_; }

private:
    char* destination_;
    size_t size_;
    size_t written_ = 0;
};

bool IsHighSurrogate(uint32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(uint32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

enum class Outcome { Converted, NoRoom, Failed };

// Converts `length` UTF-16 units. iconv stops at each character it cannot
// take (one the code page lacks, or a lone surrogate), which is replaced and
// stepped over.
Outcome Convert(iconv_t descriptor, LPCWSTR source, size_t length, char replacement, Output& output, bool& replaced)
{
    // iconv reads bytes: the source as UTF-16LE, whatever the machine's order.
    char units[512];
    char converted[1024];
    size_t done = 0;
    while (done < length) {
        const size_t take = length - done < sizeof units / 2 ? length - done : sizeof units / 2;
        for (size_t i = 0; i < take; ++i) {
            units[2 * i] = static_cast<char>(source[done + i] & 0xFF);
            units[2 * i + 1] = static_cast<char>(source[done + i] >> 8);
        }
        char* in = units;
        size_t inLeft = take * 2;
        while (inLeft > 0) {
            char* out = converted;
            size_t outLeft = sizeof converted;
            const size_t result = iconv(descriptor, &in, &inLeft, &out, &outLeft);
            const int error = errno;
            if (!output.Put(converted, static_cast<size_t>(out - converted)))
                return Outcome::NoRoom;
            if (result != static_cast<size_t>(-1) || error == E2BIG)
                continue;
            if (error != EILSEQ && error != EINVAL)
                return Outcome::Failed;
            // EINVAL: a high surrogate at the end of this slice, whose low
            // half may start the next one.
            const size_t at = done + (take * 2 - inLeft) / 2;
            const bool pair = IsHighSurrogate(source[at]) && at + 1 < length && IsLowSurrogate(source[at + 1]);
            if (error == EINVAL && pair) {
                done = at;
                break;
            }
            const size_t skipped = pair ? 2 : 1;
            for (size_t i = 0; i < skipped; ++i) {
                if (!output.Put(&replacement, 1))
                    return Outcome::NoRoom;
            }
            replaced = true;
            in += 2 * skipped;
            inLeft -= 2 * skipped;
        }
        if (inLeft == 0)
            done += take;
    }
    // Code pages that combine characters hold the last one back until told
    // the text has ended.
    char* out = converted;
    size_t outLeft = sizeof converted;
    if (iconv(descriptor, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1))
        return Outcome::Failed;
    return output.Put(converted, static_cast<size_t>(out - converted)) ? Outcome::Converted : Outcome::NoRoom;
}

} // namespace

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength, LPSTR destination,
                        int destinationSize, LPCSTR defaultChar, LPBOOL usedDefaultChar)
{
    const OperationScope operation("WideCharToMultiByte");
    const UINT page = codePage == CP_ACP ? AnsiCodePage() : codePage;
    const char* conversionName = CodePageConversionName(page);
    if (conversionName == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER, 0);
    }
    if ((flags & ~static_cast<DWORD>(WC_NO_BEST_FIT_CHARS)) != 0) {
        return Fail(ERROR_INVALID_FLAGS, 0);
    }
    if (source == nullptr || sourceLength == 0 || sourceLength < -1 || destinationSize < 0 ||
        (destinationSize > 0 && destination == nullptr)) {
        return Fail(ERROR_INVALID_PARAMETER, 0);
    }
    if (const DWORD error = SeamFailure(SeamCall::WideCharToMultiByte, ERROR_NOT_ENOUGH_MEMORY)) {
        return Fail(error, 0, SeamCause());
    }
    size_t length = static_cast<size_t>(sourceLength);
    if (sourceLength == -1) {
        length = WideLength(source) + 1; // the terminator is converted too
        if (length > INT_MAX) {
            return Fail(ERROR_INVALID_PARAMETER, 0);
        }
    }
    const Conversion conversion(conversionName);
    if (!conversion.valid()) {
        return Fail(ERROR_NOT_ENOUGH_MEMORY, 0, ErrnoCause(errno));
    }
    Output output(destinationSize > 0 ? destination : nullptr, static_cast<size_t>(destinationSize));
    bool replaced = false;
    const char replacement = defaultChar != nullptr ? defaultChar[0] : '?';
    switch (Convert(conversion.get(), source, length, replacement, output, replaced)) {
    case Outcome::NoRoom:
        return Fail(ERROR_INSUFFICIENT_BUFFER, 0);
    case Outcome::Failed:
        return Fail(ERROR_NO_UNICODE_TRANSLATION, 0, ErrnoCause(errno));
    case Outcome::Converted:
        break;
    }
    if (output.written() > INT_MAX) {
        return Fail(ERROR_INVALID_PARAMETER, 0);
    }
    if (usedDefaultChar != nullptr)
        *usedDefaultChar = replaced ? TRUE : FALSE;
    return static_cast<int>(output.written());
}
