#ifndef ZOVOZU_TESTS_WIDE_TEXT_H
#define ZOVOZU_TESTS_WIDE_TEXT_H

// Wide text in the platform's own terms, so that one test source serves the
// stand-in (WCHAR is char16_t) and the real headers (WCHAR is wchar_t).

#include <windows.h>

#include <string>

namespace zovozu_test {

using WideString = std::basic_string<WCHAR>;

} // namespace zovozu_test

#endif
