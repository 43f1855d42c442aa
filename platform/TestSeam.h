#ifndef ZOVOZU_PLATFORM_TEST_SEAM_H
#define ZOVOZU_PLATFORM_TEST_SEAM_H

#include "platform/Operations.h"
#include "platform/Timeouts.h"

#include <windows.h>

namespace zovozu_platform {

// A call that a test can make fail, named as the call itself is named.
enum class SeamCall {
#define ZOVOZU_SEAM_ENUMERATOR(name) name,
    ZOVOZU_PLATFORM_SEAM_CALLS(ZOVOZU_SEAM_ENUMERATOR)
#undef ZOVOZU_SEAM_ENUMERATOR
};

// The error a test asked the next `call` to fail with (`usual` when it named
// none), or ERROR_SUCCESS when it asked nothing; the request is used up by
// this answer.
DWORD SeamFailure(SeamCall call, DWORD usual);

// `set`, each wait capped by what a test shortened it to.
Timeouts Capped(const Timeouts& set);

} // namespace zovozu_platform

#endif
