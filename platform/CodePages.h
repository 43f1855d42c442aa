#ifndef ZOVOZU_PLATFORM_CODE_PAGES_H
#define ZOVOZU_PLATFORM_CODE_PAGES_H

#include <windows.h>

namespace zovozu_platform {

// The C library's name for a Windows code page's conversion, or null for a
// code page the stand-in does not carry.
const char* CodePageConversionName(UINT codePage);

// The device's ANSI code page: 1252 until a host sets another.
UINT AnsiCodePage();

} // namespace zovozu_platform

#endif
