#include "platform/WideStrings.h"

#include "platform/TestSeam.h"

#include <climits>
#include <cstdarg>

namespace zovozu_platform {

size_t WideLength(LPCWSTR text)
{
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

bool WideToUtf8(LPCWSTR text, size_t length, std::string& out)
{
    out.clear();
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c > 0xDBFF || i + 1 == length || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return true;
}

bool WideToAscii(LPCWSTR text, size_t length, std::string& out)
{
    out.clear();
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        if (text[i] >= 0x80)
            return false;
        out += static_cast<char>(text[i]);
    }
    return true;
}

} // namespace zovozu_platform

using namespace zovozu_platform;

int lstrlenW(LPCWSTR text)
{
    if (text == nullptr)
        return 0;
    const size_t length = WideLength(text);
    return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}

// As the device's runtime does it: up to `count` characters, a terminator
// only when the text is shorter than that, -1 when it is longer.
int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...)
{
    if (buffer == nullptr || format == nullptr || count == 0)
        return -1;
    if (SeamFailure(SeamCall::_snwprintf, ERROR_INSUFFICIENT_BUFFER) != ERROR_SUCCESS) { // sets no error
        buffer[0] = 0;
        return -1;
    }
    va_list args;
    va_start(args, format);
    size_t written = 0;
    bool fits = true;
    auto put = [&](WCHAR c) {
        if (written < count)
            buffer[written++] = c;
        else
            fits = false;
    };
    for (const WCHAR* f = format; *f != 0 && fits; ++f) {
        if (*f != u'%') {
            put(*f);
        } else if (f[1] == u'%') {
            put(u'%');
            ++f;
        } else if (f[1] == u's') {
            const WCHAR* text = va_arg(args, const WCHAR*);
            if (text == nullptr)
                text = u"(null)";
            for (; *text != 0 && fits; ++text)
                put(*text);
            ++f;
        } else {
            fits = false; // a conversion this runtime does not offer
        }
    }
    va_end(args);
    if (!fits)
        return -1;
    if (written < count)
        buffer[written] = 0;
    return static_cast<int>(written);
}
