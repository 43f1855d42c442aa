#ifndef ZOVOZU_PLATFORM_OPERATIONS_H
#define ZOVOZU_PLATFORM_OPERATIONS_H

// Every name the stand-in answers to, written once. The export map is made
// from these lists at configure time, the test seam takes its names from
// them, and tests hold the built libraries to them: the stand-in exports
// exactly the operations and controls, the core calls exactly the operations
// marked CORE, and every seam name is exported by the stand-in or libcurl.

// The device's operations, declared in <windows.h> and <wininet.h>. CORE: the
// library calls it. EXTRA: hosts and tools may, the library does not.
#define ZOVOZU_PLATFORM_OPERATIONS(X) \
    X(InternetOpenW, CORE)            \
    X(InternetSetOptionW, CORE)       \
    X(InternetConnectW, CORE)         \
    X(HttpOpenRequestW, CORE)         \
    X(HttpAddRequestHeadersW, CORE)   \
    X(HttpSendRequestExW, CORE)       \
    X(InternetWriteFile, CORE)        \
    X(HttpEndRequestW, CORE)          \
    X(HttpQueryInfoW, CORE)           \
    X(InternetReadFile, CORE)         \
    X(InternetCloseHandle, CORE)      \
    X(WideCharToMultiByte, CORE)      \
    X(CreateFileW, CORE)              \
    X(WriteFile, CORE)                \
    X(CloseHandle, CORE)              \
    X(DeleteFileW, CORE)              \
    X(_snwprintf, CORE)               \
    X(lstrlenW, CORE)                 \
    X(GetACP, EXTRA)                  \
    X(GetLastError, EXTRA)            \
    X(SetLastError, EXTRA)

// The stand-in's own controls for hosts and tests (<ZovozuPlatformControl.h>).
#define ZOVOZU_PLATFORM_CONTROLS(X) \
    X(ZovozuPlatformAddRoute)       \
    X(ZovozuPlatformClearRoutes)    \
    X(ZovozuPlatformFailNext)       \
    X(ZovozuPlatformSetTimeouts)    \
    X(ZovozuPlatformSetCodePage)    \
    X(ZovozuPlatformLastFailure)

// The calls a test can make fail (ZovozuPlatformFailNext), each under its own
// name: the operations that can fail, and libcurl's driving call.
#define ZOVOZU_PLATFORM_SEAM_CALLS(X) \
    X(InternetOpenW)                  \
    X(InternetSetOptionW)             \
    X(InternetConnectW)               \
    X(HttpOpenRequestW)               \
    X(HttpAddRequestHeadersW)         \
    X(HttpSendRequestExW)             \
    X(InternetWriteFile)              \
    X(HttpEndRequestW)                \
    X(HttpQueryInfoW)                 \
    X(InternetReadFile)               \
    X(WideCharToMultiByte)            \
    X(CreateFileW)                    \
    X(WriteFile)                      \
    X(DeleteFileW)                    \
    X(_snwprintf)                     \
    X(curl_multi_perform)

#endif
