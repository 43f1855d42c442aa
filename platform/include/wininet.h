#ifndef ZOVOZU_PLATFORM_WININET_H
#define ZOVOZU_PLATFORM_WININET_H

// The device's internet library, as far as this library uses it. Each call
// blocks for exactly its own step of the exchange. Each operation's promise
// is at its declaration, "Relied on" and "Extra" as in <windows.h>; handles,
// timeouts and what the stand-in leaves out are in docs/platform.md.

#include <windows.h>

typedef void* HINTERNET;
typedef WORD INTERNET_PORT;

#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_SERVICE_HTTP 3
#define INTERNET_DEFAULT_HTTP_PORT 80

#define INTERNET_OPTION_CONNECT_TIMEOUT 2
#define INTERNET_OPTION_SEND_TIMEOUT 5
#define INTERNET_OPTION_RECEIVE_TIMEOUT 6

#define INTERNET_FLAG_RELOAD 0x80000000u
#define INTERNET_FLAG_PRAGMA_NOCACHE 0x00000100u

#define HTTP_ADDREQ_FLAG_ADD 0x20000000u
#define HTTP_QUERY_STATUS_CODE 19u
#define HTTP_QUERY_FLAG_NUMBER 0x20000000u

#define HSR_INITIATE 0x00000008u
#define HSR_CHUNKED 0x00000020u

// Error codes of the internet library (GetLastError).
#define ERROR_INTERNET_TIMEOUT 12002
#define ERROR_INTERNET_INTERNAL_ERROR 12004
#define ERROR_INTERNET_INVALID_URL 12005
#define ERROR_INTERNET_INVALID_OPTION 12009
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018
#define ERROR_INTERNET_INCORRECT_HANDLE_STATE 12019
#define ERROR_INTERNET_CANNOT_CONNECT 12029
#define ERROR_INTERNET_CONNECTION_ABORTED 12030
#define ERROR_INTERNET_CONNECTION_RESET 12031
#define ERROR_HTTP_HEADER_NOT_FOUND 12150
#define ERROR_HTTP_INVALID_SERVER_RESPONSE 12152
#define ERROR_HTTP_INVALID_HEADER 12153
#define ERROR_HTTP_INVALID_QUERY_REQUEST 12154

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

// Relied on: a session that keeps `agent` (printable ASCII) for the
// User-Agent header; INTERNET_OPEN_TYPE_DIRECT, no proxy, flags 0
// (synchronous). Proxy variables of the environment are ignored.
// Extra: access type 0 as direct; a null agent sends no User-Agent;
// ERROR_INVALID_PARAMETER for anything else. Safe when several threads open
// sessions at once.
ZOVOZU_PLATFORM_API HINTERNET WINAPI InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass,
                                                   DWORD flags);
// Relied on: INTERNET_OPTION_CONNECT_TIMEOUT (connecting, name resolution
// included), INTERNET_OPTION_SEND_TIMEOUT (no progress while the body goes
// out) and INTERNET_OPTION_RECEIVE_TIMEOUT (no progress while the reply's
// head or body is awaited), each a DWORD of milliseconds (`bufferLength` 4),
// on a session or a request not yet sent: for that handle and what is opened
// under it afterwards; until set, 30 s, 60 s and 60 s. A wait that runs out
// fails its step with ERROR_INTERNET_TIMEOUT.
// Extra: a connection too; 0 and values above 0x7FFFFFFF are refused
// (ERROR_INVALID_PARAMETER): no wait goes without a bound; other options
// ERROR_INTERNET_INVALID_OPTION; a request already sent
// ERROR_INTERNET_INCORRECT_HANDLE_STATE.
ZOVOZU_PLATFORM_API BOOL WINAPI InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength);
// Relied on: a connection that keeps host and port, INTERNET_SERVICE_HTTP,
// no user name or password (the caller sends its own Authorization header).
// The host, after routing (<ZovozuPlatformControl.h>), is resolved here, from
// the hosts file and the name servers, within the connect timeout: a name
// that does not resolve, or whose lookup has not answered by then, fails with
// ERROR_INTERNET_NAME_NOT_RESOLVED. No socket is opened yet. The lookup runs
// on the caller's thread, so an abandoned one leaves nothing behind.
// Extra: port 0 means 80; names under the reserved ".invalid" domain fail at
// once without asking a name server.
ZOVOZU_PLATFORM_API HINTERNET WINAPI InternetConnectW(HINTERNET session, LPCWSTR serverName, INTERNET_PORT serverPort,
                                                      LPCWSTR userName, LPCWSTR password, DWORD service, DWORD flags,
                                                      DWORD_PTR context);
// Relied on: a request that keeps verb ("POST"), object (printable ASCII
// without spaces), the default version (null: HTTP/1.1) and the
// null-terminated accept-type list (an Accept header);
// INTERNET_FLAG_PRAGMA_NOCACHE adds "Pragma: no-cache", INTERNET_FLAG_RELOAD
// "Cache-Control: no-cache". Referrer and context are not used.
// Extra: other verbs (null: GET), "HTTP/1.0", a missing leading "/" added
// (null: "/"), no accept types (no Accept header); a malformed verb or object
// fails (ERROR_INVALID_PARAMETER, ERROR_INTERNET_INVALID_URL).
ZOVOZU_PLATFORM_API HINTERNET WINAPI HttpOpenRequestW(HINTERNET connection, LPCWSTR verb, LPCWSTR objectName,
                                                      LPCWSTR version, LPCWSTR referrer, LPCWSTR* acceptTypes,
                                                      DWORD flags, DWORD_PTR context);
// Relied on: `headersLength` -1 takes the text up to its terminator, split
// at CR LF; every line "Name: value" with a token name and printable ASCII
// (or tabs) in the value, sent in order after the platform's own lines.
// Host, Content-Length, Transfer-Encoding and Expect belong to the platform.
// One bad line fails the whole call and adds nothing
// (ERROR_HTTP_INVALID_HEADER): no text can end the head early or inject a
// line. `modifiers` HTTP_ADDREQ_FLAG_ADD.
// Extra: a counted text; empty lines skipped; modifiers 0; fails once the
// head is sent.
ZOVOZU_PLATFORM_API BOOL WINAPI HttpAddRequestHeadersW(HINTERNET request, LPCWSTR headers, DWORD headersLength,
                                                       DWORD modifiers);
// Relied on: connects and sends the head: the request line, Host (with the
// port unless 80), User-Agent, Accept, Pragma, Cache-Control, the added
// lines in their order, Content-Length from `buffersIn->dwBufferTotal`. No
// "Expect: 100-continue", no chunked upload, no Content-Type unless added.
// `buffersIn->dwStructSize` must be the record's size; header text and body
// data in the record are not supported (they travel by their own calls).
// TRUE once the connection stands and the head is on its way; FALSE when
// nothing could be sent: refused (ERROR_INTERNET_CANNOT_CONNECT), connect
// timeout (ERROR_INTERNET_TIMEOUT). `flags` and `buffersOut` are not used.
// Extra: a null record announces 0 bytes.
ZOVOZU_PLATFORM_API BOOL WINAPI HttpSendRequestExW(HINTERNET request, LPINTERNET_BUFFERSW buffersIn,
                                                   LPINTERNET_BUFFERSW buffersOut, DWORD flags, DWORD_PTR context);
// Relied on: sends the bytes as (part of) the body and reports how many were
// taken; the buffer is not touched after the call returns. FALSE when the
// connection fails or the server takes nothing for the send timeout.
// Extra: FALSE, and nothing sent, for bytes beyond the announced length
// (ERROR_INVALID_PARAMETER).
ZOVOZU_PLATFORM_API BOOL WINAPI InternetWriteFile(HINTERNET request, LPCVOID buffer, DWORD bytesToWrite,
                                                  LPDWORD bytesWritten);
// Relied on: finishes the body and waits for the reply's head (interim 1xx
// heads passed over). Any status is a reply: not judged, redirects not
// followed. FALSE when the body is short of the announced length
// (ERROR_INTERNET_INCORRECT_HANDLE_STATE), the server closed or reset
// (ERROR_INTERNET_CONNECTION_ABORTED, ..._RESET), the head is malformed
// (ERROR_HTTP_INVALID_SERVER_RESPONSE) or nothing came for the receive timeout
// (ERROR_INTERNET_TIMEOUT).
ZOVOZU_PLATFORM_API BOOL WINAPI HttpEndRequestW(HINTERNET request, LPINTERNET_BUFFERSW buffersOut, DWORD flags,
                                                DWORD_PTR context);
// Relied on: with `infoLevel` HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER
// and a DWORD buffer with its size, the reply's final status (200 and up)
// once its head is in; FALSE when the end failed and no head came
// (ERROR_HTTP_HEADER_NOT_FOUND).
// Extra: FALSE before the end (ERROR_INTERNET_INCORRECT_HANDLE_STATE), for
// any other query (ERROR_HTTP_INVALID_QUERY_REQUEST), and for a buffer too
// small (ERROR_INSUFFICIENT_BUFFER, the size needed in `bufferLength`).
// `index` may be null or point to 0.
ZOVOZU_PLATFORM_API BOOL WINAPI HttpQueryInfoW(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength,
                                               LPDWORD index);
// Relied on: the reply body, decoded from the framing the server chose
// (Content-Length, chunked, or until close), up to `bytesToRead` bytes.
// Blocks until it has at least one byte or the body has ended: TRUE with a
// count of 0 at the end; FALSE with a count of 0 on a failure (reset,
// truncated body, receive timeout). Bytes that arrived before a failure come
// first; the failure shows on the next read. Memory stays bounded whatever
// the reply's size: at most 256 KB received and not yet read; beyond that, or
// between calls, the transfer does not move (TCP flow control holds the
// server back).
ZOVOZU_PLATFORM_API BOOL WINAPI InternetReadFile(HINTERNET request, LPVOID buffer, DWORD bytesToRead,
                                                 LPDWORD bytesRead);
// Relied on: releases a session, connection or request and all its open
// children, innermost first; the request's socket closes. FALSE for a
// handle that is not open.
ZOVOZU_PLATFORM_API BOOL WINAPI InternetCloseHandle(HINTERNET handle);

#endif
