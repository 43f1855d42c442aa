#ifndef ZOVOZU_PLATFORM_WINDOWS_H
#define ZOVOZU_PLATFORM_WINDOWS_H

// The device's kernel and runtime, as far as this library uses them: types,
// the ANSI conversion, files, the bounded wide print and wide length. On
// Linux these come from libZovozuPlatform.so; docs/platform.md gives the
// rules that span operations.
//
// Each operation's promise is written at its declaration. "Relied on" is
// what the library needs from the device and the stand-in keeps; "Extra" is
// what the stand-in does beyond that for hosts and tools, which the library
// must not come to depend on.

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h> // char16_t
#endif

#ifdef __cplusplus
#define ZOVOZU_PLATFORM_LINKAGE extern "C"
#else
#define ZOVOZU_PLATFORM_LINKAGE extern
#endif
#if defined(ZOVOZU_PLATFORM_BUILD)
#define ZOVOZU_PLATFORM_API ZOVOZU_PLATFORM_LINKAGE __attribute__((visibility("default")))
#else
#define ZOVOZU_PLATFORM_API ZOVOZU_PLATFORM_LINKAGE
#endif

#define WINAPI

typedef char16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef uint32_t DWORD;
typedef DWORD* LPDWORD;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef unsigned int UINT;
typedef int BOOL;
typedef BOOL* LPBOOL;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef void* HANDLE;
typedef void* HINSTANCE;
typedef uintptr_t DWORD_PTR;

#define TRUE 1
#define FALSE 0

// Wide literals: the device's compiler has a 16-bit wchar_t; here the
// literal is a char16_t one. Two levels, as the SDK's, so that a macro
// naming a string literal is expanded before the prefix is pasted on.
#define ZOVOZU_PLATFORM_TEXT(quote) u##quote
#define TEXT(quote) ZOVOZU_PLATFORM_TEXT(quote)

#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

// Error codes reported by GetLastError.
#define ERROR_SUCCESS 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_WRITE_FAULT 29
#define ERROR_SHARING_VIOLATION 32
#define ERROR_DISK_FULL 112
#define ERROR_FILE_EXISTS 80
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_INVALID_NAME 123
#define ERROR_INVALID_FLAGS 1004
#define ERROR_NO_UNICODE_TRANSLATION 1113

// Extra: the calling thread's last error. The library reports results, not
// errors, and does not read it.
ZOVOZU_PLATFORM_API DWORD WINAPI GetLastError(void);
ZOVOZU_PLATFORM_API void WINAPI SetLastError(DWORD error);

// Wide-to-ANSI conversion in the device's ANSI code page: Windows-1252 unless
// the host chose another (ZovozuPlatformSetCodePage, <ZovozuPlatformControl.h>).
#define CP_ACP 0
#define WC_NO_BEST_FIT_CHARS 0x00000400

// Extra: the device's ANSI code page.
ZOVOZU_PLATFORM_API UINT WINAPI GetACP(void);

// Relied on: CP_ACP with flags 0, a terminated source (-1) and a destination
// of `destinationSize` bytes: the ANSI code page's bytes, one or (in the
// double-byte code pages 932, 936, 949 and 950) two for each character, and
// "?" for each UTF-16 unit of a character the code page lacks (a surrogate
// pair gives "??", a lone surrogate "?"); returns the bytes written,
// terminator included; never writes past `destinationSize` and returns 0
// (ERROR_INSUFFICIENT_BUFFER) when the text does not fit. At most two bytes
// for each UTF-16 unit.
// Extra: the code pages 874, 932, 936, 949, 950 and 1250-1258 by number,
// WC_NO_BEST_FIT_CHARS (no best fit either way: a character the code page
// lacks is never given a similar one), a counted source, `defaultChar` and
// `usedDefaultChar`, and `destinationSize` 0 to measure.
ZOVOZU_PLATFORM_API int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength,
                                                   LPSTR destination, int destinationSize, LPCSTR defaultChar,
                                                   LPBOOL usedDefaultChar);

// Files.
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_NORMAL 0x00000080u

typedef struct _SECURITY_ATTRIBUTES SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;
typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;

// Relied on: GENERIC_WRITE, share mode 0, CREATE_ALWAYS creates or truncates
// the file at the UTF-16 path (UTF-8 on this system). Share mode 0 is
// exclusive: while one holder keeps the file open another creation fails
// (ERROR_SHARING_VIOLATION) and leaves the holder's file untouched.
// INVALID_HANDLE_VALUE for a null or empty path (ERROR_INVALID_NAME), a
// missing directory (ERROR_PATH_NOT_FOUND), a directory or anything else that
// is not a regular file, no permission (ERROR_ACCESS_DENIED).
// Extra: CREATE_NEW, OPEN_EXISTING, OPEN_ALWAYS, TRUNCATE_EXISTING, read
// access (no read operation comes with it), and other share modes (a shared
// lock). Security attributes, attributes and template are not used.
ZOVOZU_PLATFORM_API HANDLE WINAPI CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode,
                                              LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD attributes,
                                              HANDLE templateFile);
// Relied on: takes all `count` bytes or fails, reporting the count taken.
// Like the device's file cache it gathers writes into 64 KB blocks, so a
// write error may show on a later WriteFile or on CloseHandle. No overlapped
// operation.
ZOVOZU_PLATFORM_API BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written,
                                          LPOVERLAPPED overlapped);
// Relied on: writes what the cache holds and releases the file either way;
// FALSE (ERROR_DISK_FULL, ERROR_WRITE_FAULT) when the rest could not be
// written.
ZOVOZU_PLATFORM_API BOOL WINAPI CloseHandle(HANDLE handle);
// Relied on: removes the file (the library's reply it could not copy whole).
// Extra: ERROR_FILE_NOT_FOUND when there is none, ERROR_ACCESS_DENIED for a
// directory.
ZOVOZU_PLATFORM_API BOOL WINAPI DeleteFileW(LPCWSTR path);

// Wide strings. The device's runtime declares _snwprintf in <stdio.h>; this
// system's <stdio.h> has none, so it is declared here.
// Relied on: "%s" (a wide string). Like the device's runtime, it writes at
// most `count` characters and terminates only a text shorter than that: it
// returns the length written, `count` for a text that fills the buffer
// exactly (left unterminated), and -1 for a longer one.
// Extra: "%%"; a null string prints "(null)"; any other conversion gives -1.
ZOVOZU_PLATFORM_API int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...);
// Relied on: UTF-16 units up to the terminator. Extra: 0 for null.
ZOVOZU_PLATFORM_API int WINAPI lstrlenW(LPCWSTR text);

// The loader's reasons for calling a library's entry routine.
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

#endif
