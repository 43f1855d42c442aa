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

// Test seam: the next call of the named operation (for example
// "InternetConnectW"), on any thread, fails as the operation itself would
// fail; "curl_multi_perform" fails the next driving of a transfer as if
// libcurl had said CURLM_INTERNAL_ERROR. FALSE for a name the seam does not
// know (every operation but the closes, lstrlenW and the last error).
ZOVOZU_PLATFORM_API BOOL ZovozuPlatformFailNext(const char* operation);
// When an internet call failed with ERROR_INTERNET_INTERNAL_ERROR because
// libcurl's own driving call failed: libcurl's code (CURLMcode) and message,
// as last seen on this thread (0 and "" while none failed).
ZOVOZU_PLATFORM_API int ZovozuPlatformLastLibcurlFailure(const char** message);
// Caps the timeouts (milliseconds; 0: no cap) below what each session set
// (InternetSetOptionW; 30 s and 60 s unless changed): connecting, and waiting
// without progress in any write, end or read.
ZOVOZU_PLATFORM_API void ZovozuPlatformSetTimeouts(DWORD connectMs, DWORD idleMs);

#endif
