#ifndef ZOVOZU_PLATFORM_CONTROL_H
#define ZOVOZU_PLATFORM_CONTROL_H

// Controls of the stand-in platform for hosts and tests. They are no part of
// the device's interface, and the library itself never calls them.

#include <windows.h>

// Routing, with curl's --connect-to syntax "HOST1:PORT1:HOST2:PORT2": a
// connection to HOST1:PORT1 goes to HOST2:PORT2 instead, while the request
// still names HOST1. An empty HOST1 or PORT1 matches any; an empty HOST2 or
// PORT2 keeps the original. A host may be an IPv6 address in brackets. The
// first matching rule wins. FALSE, and nothing added, for a malformed rule.
ZOVOZU_PLATFORM_API BOOL ZovozuPlatformAddRoute(const char* rule);
ZOVOZU_PLATFORM_API void ZovozuPlatformClearRoutes(void);

// The device's ANSI code page, a setting of the device: 874, 932, 936, 949,
// 950 or 1250-1258 (1252 until set). It holds for the whole process, every
// conversion from the next one on. FALSE, and nothing changed, for a code
// page the stand-in does not carry.
ZOVOZU_PLATFORM_API BOOL ZovozuPlatformSetCodePage(UINT codePage);

// Why the last failing platform operation on this thread failed, beyond the
// error it set: filled in, and TRUE, once one has failed (FALSE and empty
// texts before). The texts stay valid until the thread's next failure.
typedef struct ZovozuPlatformFailure {
    const char* operation; // "CreateFileW"
    DWORD error;           // the last error it set
    const char* origin;    // whose code `code` is: "errno", "CURLcode",
                           // "CURLMcode", "seam" (asked for), or "" (none)
    int code;
    const char* text;    // that code's own text
    const char* subject; // what it worked on: a path, a host, a request
} ZovozuPlatformFailure;
ZOVOZU_PLATFORM_API BOOL ZovozuPlatformLastFailure(ZovozuPlatformFailure* failure);

// Test seam: the next call of the named operation (for example
// "InternetConnectW"), on any thread, fails with `error` (0: the error the
// operation itself most often fails with); "curl_multi_perform" fails the
// next driving of a transfer as if libcurl had said the CURLMcode `error`
// (0: CURLM_INTERNAL_ERROR). FALSE for a name the seam does not know (every
// operation but the closes, lstrlenW and the last error).
ZOVOZU_PLATFORM_API BOOL ZovozuPlatformFailNext(const char* operation, DWORD error);
// Caps the timeouts (milliseconds; 0: no cap) below what each session set
// (InternetSetOptionW; 30 s and 60 s unless changed): connecting, and waiting
// without progress in any write, end or read.
ZOVOZU_PLATFORM_API void ZovozuPlatformSetTimeouts(DWORD connectMs, DWORD idleMs);

#endif
