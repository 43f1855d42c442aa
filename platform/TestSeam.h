#ifndef ZOVOZU_PLATFORM_TEST_SEAM_H
#define ZOVOZU_PLATFORM_TEST_SEAM_H

#include "platform/Operations.h"
#include "platform/Timeouts.h"

namespace zovozu_platform {

// A call that a test can make fail, named as the call itself is named.
enum class SeamCall {
#define ZOVOZU_SEAM_ENUMERATOR(name) name,
    ZOVOZU_PLATFORM_SEAM_CALLS(ZOVOZU_SEAM_ENUMERATOR)
#undef ZOVOZU_SEAM_ENUMERATOR
};

// True when a test asked the next `call` to fail; the request is used up by
// this answer.
bool SeamFails(SeamCall call);

// `set`, each wait capped by what a test shortened it to.
Timeouts Capped(const Timeouts& set);

} // namespace zovozu_platform

#endif
