#ifndef ZOVOZU_HEADER_STR_STR_NO_CASE_H
#define ZOVOZU_HEADER_STR_STR_NO_CASE_H

// The first place in `text` where `pattern` occurs when the letters a to z
// match A to Z, or null when it does not occur (or the heap is exhausted).
// Neither string is modified.
const char* StrStrNoCase(const char* text, const char* pattern);

#endif
