#ifndef ZOVOZU_PLATFORM_FAILURE_H
#define ZOVOZU_PLATFORM_FAILURE_H

#include <windows.h>

#include <string>

namespace zovozu_platform {

// What lies under a failure's error code, when something below the stand-in
// said why: whose code it is ("errno", "CURLcode", "CURLMcode", or "seam" for
// a failure a test asked for), the code, and its own text.
struct Cause {
    const char* origin = "";
    int code = 0;
    std::string text;
};
Cause ErrnoCause(int error);
Cause SeamCause();

// The operation under way on this thread, named in its failure record; each
// operation names itself on entry, and what it works on once it is known.
class OperationScope {
public:
    explicit OperationScope(const char* name);
    ~OperationScope();
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

    // A path, a host and port, a request: what the failure was about.
    static void About(std::string subject);
    // The same, described only if the operation fails: for the calls made
    // many times over (reads and writes), which should not pay for a text.
    static void AboutLater(std::string (*describe)(const void*), const void* what);
};

// Keeps why the operation under way failed: the thread's failure record.
void RecordFailure(DWORD error, const Cause& cause);

// How every operation fails: the failure is recorded, the calling thread's
// last error is set, and the call answers its own sign of failure (FALSE, a
// null internet handle, INVALID_HANDLE_VALUE).
template <class Result>
Result Fail(DWORD error, Result failed, const Cause& cause = Cause())
{
    RecordFailure(error, cause);
    SetLastError(error);
    return failed;
}

} // namespace zovozu_platform

#endif
