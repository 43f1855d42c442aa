#include "platform/TestSeam.h"

#include <ZovozuPlatformControl.h>

#include <atomic>
#include <cstring>

namespace zovozu_platform {

namespace {

const char* const kSeamNames[] = {
#define ZOVOZU_SEAM_NAME(name) #name,
    ZOVOZU_PLATFORM_SEAM_CALLS(ZOVOZU_SEAM_NAME)
#undef ZOVOZU_SEAM_NAME
};
const size_t kSeamCallCount = sizeof(kSeamNames) / sizeof(kSeamNames[0]);

// Failures asked for and not yet used, per call.
std::atomic<int> pendingFailures[kSeamCallCount];
// Caps a test set on the waits; 0: none.
std::atomic<long> connectCapMs{0};
std::atomic<long> idleCapMs{0};

long CapOf(long ms, long cap)
{
    return cap > 0 && cap < ms ? cap : ms;
}

} // namespace

bool SeamFails(SeamCall call)
{
    std::atomic<int>& pending = pendingFailures[static_cast<size_t>(call)];
    int left = pending.load(std::memory_order_acquire);
    while (left > 0) {
        if (pending.compare_exchange_weak(left, left - 1, std::memory_order_acq_rel))
            return true;
    }
    return false;
}

Timeouts Capped(const Timeouts& set)
{
    Timeouts capped;
    capped.connectMs = CapOf(set.connectMs, connectCapMs.load());
    capped.sendMs = CapOf(set.sendMs, idleCapMs.load());
    capped.receiveMs = CapOf(set.receiveMs, idleCapMs.load());
    return capped;
}

} // namespace zovozu_platform

using namespace zovozu_platform;

BOOL ZovozuPlatformFailNext(const char* operation)
{
    if (operation == nullptr)
        return FALSE;
    for (size_t call = 0; call < kSeamCallCount; ++call) {
        if (std::strcmp(kSeamNames[call], operation) == 0) {
            pendingFailures[call].fetch_add(1, std::memory_order_release);
            return TRUE;
        }
    }
    return FALSE;
}

void ZovozuPlatformSetTimeouts(DWORD connectMs, DWORD idleMs)
{
    connectCapMs = static_cast<long>(connectMs);
    idleCapMs = static_cast<long>(idleMs);
}
