/*
 * Keeps the failures tests have queued for each seam call, and the caps tests place on waits.
 * ZovozuPlatformFailNext queues an error under the call whose name matches. SeamFailure hands out
 * the oldest queued error for a call, and Capped shortens timeouts to the caps. The atomic counts
 * let SeamFailure skip the lock when nothing is queued.
 */
#include "platform/TestSeam.h"

#include <ZovozuPlatformControl.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>

namespace zovozu_platform {

namespace {

// Expanded from the same list as the SeamCall enumerators, so a name's index equals its SeamCall
// value.
const char* const kSeamNames[] = {
#define ZOVOZU_SEAM_NAME(name) #name,
    ZOVOZU_PLATFORM_SEAM_CALLS(ZOVOZU_SEAM_NAME)
#undef ZOVOZU_SEAM_NAME
};
const size_t kSeamCallCount = sizeof(kSeamNames) / sizeof(kSeamNames[0]);

// Failures asked for and not yet used, per call: their errors in order (0:
// the call's usual one), and how many, read without the lock.
std::mutex pendingLock;
std::deque<DWORD> pendingErrors[kSeamCallCount];
std::atomic<int> pendingCount[kSeamCallCount];
// Caps a test set on the waits; 0: none.
std::atomic<long> connectCapMs{0};
std::atomic<long> idleCapMs{0};

long CapOf(long ms, long cap)
{
    // A cap of zero or less leaves `ms` unchanged. With ms 30000, a cap of 5000 gives 5000 and a
    // cap of 40000 gives 30000.
    return cap > 0 && cap < ms ? cap : ms;
}

} // namespace

DWORD SeamFailure(SeamCall call, DWORD usual)
{
    const size_t at = static_cast<size_t>(call);
    if (pendingCount[at].load(std::memory_order_acquire) == 0)
        return ERROR_SUCCESS;
    std::lock_guard<std::mutex> hold(pendingLock);
    // The count read without the lock may be stale, so the queue is checked again under the lock.
    if (pendingErrors[at].empty())
        return ERROR_SUCCESS;
    const DWORD error = pendingErrors[at].front();
    pendingErrors[at].pop_front();
    pendingCount[at].fetch_sub(1, std::memory_order_release);
    // A queued 0 stands for the call's usual error.
    return error != 0 ? error : usual;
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

BOOL ZovozuPlatformFailNext(const char* operation, DWORD error)
{
    if (operation == nullptr)
        return FALSE;
    // Names must match exactly, case included. An unknown name queues nothing and returns FALSE.
    for (size_t call = 0; call < kSeamCallCount; ++call) {
        if (std::strcmp(kSeamNames[call], operation) == 0) {
            std::lock_guard<std::mutex> hold(pendingLock);
            pendingErrors[call].push_back(error);
            pendingCount[call].fetch_add(1, std::memory_order_release);
            return TRUE;
        }
    }
    return FALSE;
}

void ZovozuPlatformSetTimeouts(DWORD connectMs, DWORD idleMs)
{
    // A value of 0 removes a cap, and the idle cap limits both sending and receiving.
    connectCapMs = static_cast<long>(connectMs);
    idleCapMs = static_cast<long>(idleMs);
}
