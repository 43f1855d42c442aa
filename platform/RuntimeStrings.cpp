// The kernel's and the runtime's text operations that the device offers:
// wide length and the bounded wide print.

#include "platform/TestSeam.h"
#include "platform/WideStrings.h"

#include <windows.h>

#include <climits>
#include <cstdarg>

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
