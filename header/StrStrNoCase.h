#ifndef ZOVOZU_HEADER_STR_STR_NO_CASE_H
#define ZOVOZU_HEADER_STR_STR_NO_CASE_H

#include <stddef.h>

// The first place in `text` where `pattern` occurs when the letters a to z
// match A to Z, or null when it does not occur. Neither string is modified,
// and nothing is allocated.
const char* StrStrNoCase(const char* text, const char* pattern);

#endif
