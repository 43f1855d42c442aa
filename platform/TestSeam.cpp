#include "TestSeam.h"

#include <ZovozuPlatformControl.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace zovozu_platform {

namespace {

const char* const kFailableOperations[] = {
    "InternetOpenW", "InternetConnectW",  "HttpOpenRequestW", "HttpAddRequestHeadersW",
    "HttpSendRequestExW", "InternetWriteFile", "HttpEndRequestW",  "InternetReadFile",
    "WideCharToMultiByte", "CreateFileW",   "WriteFile",        "_snwprintf",
    "DeleteFileW",
    // libcurl's own driving call, failing as if libcurl had said so.
    "curl_multi_perform",
};

const long kDefaultConnectTimeoutMs = 30000;
const long kDefaultIdleTimeoutMs = 60000;

std::mutex seamLock;
std::vector<std::string> pendingFailures;
// Lets every call skip the lock while no test uses the seam.
std::atomic<int> pendingCount{0};
std::atomic<long> connectTimeoutMs{kDefaultConnectTimeoutMs};
std::atomic<long> idleTimeoutMs{kDefaultIdleTimeoutMs};

} // namespace

bool SeamFails(const char* operation)
{
    if (pendingCount.load(std::memory_order_acquire) == 0)
        return false;
    std::lock_guard<std::mutex> hold(seamLock);
    for (auto it = pendingFailures.begin(); it != pendingFailures.end(); ++it) {
        if (*it == operation) {
            pendingFailures.erase(it);
            pendingCount.fetch_sub(1, std::memory_order_release);
            return true;
        }
    }
    return false;
}

long ConnectTimeoutMs()
{
    return connectTimeoutMs.load();
}

long IdleTimeoutMs()
{
    return idleTimeoutMs.load();
}

} // namespace zovozu_platform

using namespace zovozu_platform;

BOOL ZovozuPlatformFailNext(const char* operation)
{
    if (operation == nullptr)
        return FALSE;
    for (const char* known : kFailableOperations) {
        if (std::strcmp(known, operation) == 0) {
            std::lock_guard<std::mutex> hold(seamLock);
            pendingFailures.push_back(known);
            pendingCount.fetch_add(1, std::memory_order_release);
            return TRUE;
        }
    }
    return FALSE;
}

void ZovozuPlatformSetTimeouts(DWORD connectMs, DWORD idleMs)
{
    connectTimeoutMs = connectMs == 0 ? kDefaultConnectTimeoutMs : static_cast<long>(connectMs);
    idleTimeoutMs = idleMs == 0 ? kDefaultIdleTimeoutMs : static_cast<long>(idleMs);
}
