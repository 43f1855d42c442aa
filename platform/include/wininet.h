#ifndef ZOVOZU_PLATFORM_WININET_H
#define ZOVOZU_PLATFORM_WININET_H

// The device's internet library, as far as this library uses it. Each call
// blocks for exactly its own step of the exchange; docs/platform.md gives
// each one's contract as this stand-in keeps it.

#include <windows.h>

typedef void* HINTERNET;
typedef WORD INTERNET_PORT;

#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_SERVICE_HTTP 3
#define INTERNET_DEFAULT_HTTP_PORT 80

#define INTERNET_FLAG_RELOAD 0x80000000u
#define INTERNET_FLAG_PRAGMA_NOCACHE 0x00000100u

#define HTTP_ADDREQ_FLAG_ADD 0x20000000u

#define HSR_INITIATE 0x00000008u
#define HSR_CHUNKED 0x00000020u

// Error codes of the internet library (GetLastError).
#define ERROR_INTERNET_TIMEOUT 12002
#define ERROR_INTERNET_INTERNAL_ERROR 12004
#define ERROR_INTERNET_INVALID_URL 12005
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018
#define ERROR_INTERNET_INCORRECT_HANDLE_STATE 12019
#define ERROR_INTERNET_CANNOT_CONNECT 12029
#define ERROR_INTERNET_CONNECTION_ABORTED 12030
#define ERROR_INTERNET_CONNECTION_RESET 12031
#define ERROR_HTTP_INVALID_SERVER_RESPONSE 12152
#define ERROR_HTTP_INVALID_HEADER 12153

// The send record: ten 32-bit fields on the device (40 bytes).
typedef struct _INTERNET_BUFFERSW {
    DWORD dwStructSize;
    struct _INTERNET_BUFFERSW* Next;
    LPCWSTR lpcszHeader;
    DWORD dwHeadersLength;
    DWORD dwHeadersTotal;
    LPVOID lpvBuffer;
    DWORD dwBufferLength;
    DWORD dwBufferTotal;
    DWORD dwOffsetLow;
    DWORD dwOffsetHigh;
} INTERNET_BUFFERSW, *LPINTERNET_BUFFERSW;

typedef INTERNET_BUFFERSW INTERNET_BUFFERS;
typedef LPINTERNET_BUFFERSW LPINTERNET_BUFFERS;

ZOVOZU_PLATFORM_API HINTERNET WINAPI InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy,
                                                   LPCWSTR proxyBypass, DWORD flags);
ZOVOZU_PLATFORM_API HINTERNET WINAPI InternetConnectW(HINTERNET session, LPCWSTR serverName,
                                                      INTERNET_PORT serverPort, LPCWSTR userName,
                                                      LPCWSTR password, DWORD service, DWORD flags,
                                                      DWORD_PTR context);
ZOVOZU_PLATFORM_API HINTERNET WINAPI HttpOpenRequestW(HINTERNET connection, LPCWSTR verb,
                                                      LPCWSTR objectName, LPCWSTR version,
                                                      LPCWSTR referrer, LPCWSTR* acceptTypes,
                                                      DWORD flags, DWORD_PTR context);
ZOVOZU_PLATFORM_API BOOL WINAPI HttpAddRequestHeadersW(HINTERNET request, LPCWSTR headers,
                                                       DWORD headersLength, DWORD modifiers);
ZOVOZU_PLATFORM_API BOOL WINAPI HttpSendRequestExW(HINTERNET request, LPINTERNET_BUFFERSW buffersIn,
                                                   LPINTERNET_BUFFERSW buffersOut, DWORD flags,
                                                   DWORD_PTR context);
ZOVOZU_PLATFORM_API BOOL WINAPI InternetWriteFile(HINTERNET request, LPCVOID buffer,
                                                  DWORD bytesToWrite, LPDWORD bytesWritten);
ZOVOZU_PLATFORM_API BOOL WINAPI HttpEndRequestW(HINTERNET request, LPINTERNET_BUFFERSW buffersOut,
                                                DWORD flags, DWORD_PTR context);
ZOVOZU_PLATFORM_API BOOL WINAPI InternetReadFile(HINTERNET request, LPVOID buffer,
                                                 DWORD bytesToRead, LPDWORD bytesRead);
ZOVOZU_PLATFORM_API BOOL WINAPI InternetCloseHandle(HINTERNET handle);

#endif
