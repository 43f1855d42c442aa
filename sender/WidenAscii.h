#ifndef ZOVOZU_SENDER_WIDEN_ASCII_H
#define ZOVOZU_SENDER_WIDEN_ASCII_H

#include <windows.h>

// Copies `source` with its terminator, one wide character per byte. The
// caller provides room for strlen(source) + 1 characters.
void WidenAscii(WCHAR* destination, const char* source);

#endif
