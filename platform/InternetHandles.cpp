// Closing an internet handle of any kind, with every handle under it.

#include "platform/InternetHandles.h"
#include "platform/Failure.h"

#include <wininet.h>

using namespace zovozu_platform;

BOOL InternetCloseHandle(HINTERNET handle)
{
    const OperationScope operation("InternetCloseHandle");
    if (HandleTable::Remove(handle, kInternetHandles).empty()) {
        return Fail(ERROR_INVALID_HANDLE, FALSE);
    }
    return TRUE;
}
