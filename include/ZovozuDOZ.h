#ifndef ZOVOZUDOZ_H
#define ZOVOZUDOZ_H

/* The exported interface of ZovozuDOZ (libZovozuDOZ.so here, ZovozuDOZ.dll
   on the device and on Windows), for C (C11) and C++ (C++11 and later).
   Export ordinals: 1 NorrikSend, 2 CZOVOZUDOZ::CZOVOZUDOZ(),
   3 CZOVOZUDOZ::operator=, 4 fnZOVOZUDOZ, 5 nZOVOZUDOZ. The DLL exports
   them under the names the platform's own C++ compiler gives these
   declarations: its hosts link ZovozuDOZ.lib; GCC hosts link
   libZovozuDOZ.dll.a, which takes GCC's names to the same exports. */

#include <windows.h>

#define ZOVOZUDOZ_VERSION_MAJOR 1
#define ZOVOZUDOZ_VERSION_MINOR 0
#define ZOVOZUDOZ_VERSION_PATCH 0
#define ZOVOZUDOZ_VERSION "1.0.0"

#if defined(_WIN32) && !defined(ZOVOZUDOZ_EXPORTS) && !defined(ZOVOZUDOZ_STATIC)
#define ZOVOZUDOZ_API __declspec(dllimport) // a host of ZovozuDOZ.dll
#elif !defined(_WIN32) && defined(ZOVOZUDOZ_EXPORTS)
#define ZOVOZUDOZ_API __attribute__((visibility("default")))
#else
#define ZOVOZUDOZ_API // the DLL's module-definition file names its exports
#endif

// The status service: a fixed host, plain HTTP on port 80, this path.
#define ZOVOZUDOZ_SERVICE_HOST "status.norrik.example"
#define ZOVOZUDOZ_SERVICE_PORT 80
#define ZOVOZUDOZ_SERVICE_PATH "/statuses/update.xml"

// Results of NorrikSend. 41 and 5 also when the ANSI conversion fails on the
// credentials or on the status; nothing is sent then.
#define NORRIK_SESSION_FAILED 2  // the internet session could not be opened; nothing sent
#define NORRIK_CONNECT_FAILED 3  // the service's host could not be reached (unknown name); nothing sent
#define NORRIK_REQUEST_FAILED 4  // the request could not be opened; nothing sent
#define NORRIK_HEADERS_FAILED 41 // credentials too long, or refused as a header; nothing sent
#define NORRIK_SEND_FAILED 5     // status too long, or the request head could not be sent
#define NORRIK_BODY_FAILED 51    // the body could not be written; no reply read
// The reply's body is in the output file, whole; or no file: it could not be
// created (the reply was not read) or the reply could not be copied whole.
#define NORRIK_DONE 999

// Limits, in bytes of the arguments' form in the device's ANSI code page (one
// byte per character in Windows-1252, two for most characters of the
// double-byte code pages 932, 936, 949 and 950; each UTF-16 unit of a
// character the code page lacks becomes "?").
#define NORRIK_MAX_CREDENTIALS 693 // user, ":", password; longer: 41, nothing sent
#define NORRIK_MAX_STATUS 992      // longer: 5, nothing sent

// Posts `status` to the service as the form body "status=<status>" with HTTP
// Basic authentication as user:password, and writes the body of the reply,
// whatever its HTTP status, into the file at `outputPath` (created, or
// truncated; opened without sharing). Synchronous; safe to call from several
// threads at once. Null strings count as empty. The status goes out exactly
// as given, not percent-encoded: hand it over form-encoded. A result other
// than 999 tells the step that failed (above); everything opened is released
// before it returns.
#ifdef __cplusplus
extern "C" {
#endif
ZOVOZUDOZ_API int NorrikSend(LPCWSTR user, LPCWSTR password, LPCWSTR status, LPCWSTR outputPath);
#ifdef __cplusplus
}
#endif

// What a result means, in one line (a static text); the tools print these.
static inline const char* NorrikResultMeaning(int result)
{
    switch (result) {
    case NORRIK_SESSION_FAILED:
        return "the internet session could not be opened";
    case NORRIK_CONNECT_FAILED:
        return "the connection to the service's host could not be opened (unknown host name?)";
    case NORRIK_REQUEST_FAILED:
        return "the request could not be opened";
    case NORRIK_HEADERS_FAILED:
        return "the header text could not be added to the request";
    case NORRIK_SEND_FAILED:
        return "the request head could not be sent";
    case NORRIK_BODY_FAILED:
        return "the body could not be written";
    case NORRIK_DONE:
        return "the exchange ran to its end";
    default:
        return "not a result the library gives";
    }
}

#ifdef __cplusplus
// Sample exports, C++ only; they take no part in posting.
class ZOVOZUDOZ_API CZOVOZUDOZ {
public:
    CZOVOZUDOZ();
    CZOVOZUDOZ& operator=(const CZOVOZUDOZ& other);
};

ZOVOZUDOZ_API int fnZOVOZUDOZ(void); // 42
extern ZOVOZUDOZ_API int nZOVOZUDOZ; // 0 when loaded; the library never touches it
#endif

#endif
