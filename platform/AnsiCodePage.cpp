// Wide-to-ANSI conversion. The device's ANSI code page is Windows-1252: one
// byte per character, and a character it lacks becomes the default "?".

#include "platform/Failure.h"
#include "platform/TestSeam.h"
#include "platform/WideStrings.h"

#include <windows.h>

#include <climits>

namespace {

const UINT kWindows1252 = 1252;

// Windows-1252's bytes 0x80..0x9F; 0 where the code page defines no character.
const uint16_t kHighControlsBlock[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The byte for one character, or -1 when the code page lacks it.
int AnsiByte(uint32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (int i = 0; i < 32; ++i) {
        if (kHighControlsBlock[i] != 0 && kHighControlsBlock[i] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

using namespace zovozu_platform;

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength, LPSTR destination,
                        int destinationSize, LPCSTR defaultChar, LPBOOL usedDefaultChar)
{
    const OperationScope operation("WideCharToMultiByte");
    if (codePage != CP_ACP && codePage != kWindows1252) {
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
    const char replacement = defaultChar != nullptr ? defaultChar[0] : '?';
    const bool measureOnly = destinationSize == 0;
    bool replaced = false;
    size_t written = 0;
    for (size_t i = 0; i < length; ++i) {
        uint32_t c = source[i];
        // A surrogate pair is one character, which Windows-1252 lacks.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && source[i + 1] >= 0xDC00 && source[i + 1] <= 0xDFFF) {
            ++i;
            c = 0x10000;
        }
        const int byte = AnsiByte(c);
        if (byte < 0)
            replaced = true;
        if (!measureOnly) {
            if (written == static_cast<size_t>(destinationSize)) {
                return Fail(ERROR_INSUFFICIENT_BUFFER, 0);
            }
            destination[written] = byte < 0 ? replacement : static_cast<char>(byte);
        }
        ++written;
    }
    if (usedDefaultChar != nullptr)
        *usedDefaultChar = replaced ? TRUE : FALSE;
    return static_cast<int>(written);
}
