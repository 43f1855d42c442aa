#ifndef ZOVOZU_PLATFORM_FAILURE_H
#define ZOVOZU_PLATFORM_FAILURE_H

#include <windows.h>

namespace zovozu_platform {

// How every operation fails: the calling thread's last error is set, and the
// call answers its own sign of failure (FALSE, a null internet handle,
// INVALID_HANDLE_VALUE).
template <class Result>
Result Fail(DWORD error, Result failed)
{
    SetLastError(error);
    return failed;
}

} // namespace zovozu_platform

#endif
