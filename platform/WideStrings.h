#ifndef ZOVOZU_PLATFORM_WIDE_STRINGS_H
#define ZOVOZU_PLATFORM_WIDE_STRINGS_H

#include <windows.h>

#include <string>

namespace zovozu_platform {

size_t WideLength(LPCWSTR text);

// UTF-16 to UTF-8; false for a lone surrogate.
bool WideToUtf8(LPCWSTR text, size_t length, std::string& out);

// Characters below 0x80 only; false for anything else. Internet texts (host,
// verb, object, headers) are ASCII on the wire.
bool WideToAscii(LPCWSTR text, size_t length, std::string& out);

} // namespace zovozu_platform

#endif
