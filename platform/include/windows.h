#ifndef ZOVOZU_PLATFORM_WINDOWS_H
#define ZOVOZU_PLATFORM_WINDOWS_H

// The device's kernel and runtime, as far as this library uses them: types,
// the ANSI conversion, files, the bounded wide print and wide length. On
// Linux these come from libZovozuPlatform.so (docs/platform.md).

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
// literal is a char16_t one.
#define TEXT(quote) u##quote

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

ZOVOZU_PLATFORM_API DWORD WINAPI GetLastError(void);
ZOVOZU_PLATFORM_API void WINAPI SetLastError(DWORD error);

// Wide-to-ANSI conversion. The ANSI code page is Windows-1252.
#define CP_ACP 0
#define WC_NO_BEST_FIT_CHARS 0x00000400

ZOVOZU_PLATFORM_API int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source,
                                                   int sourceLength, LPSTR destination,
                                                   int destinationSize, LPCSTR defaultChar,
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

ZOVOZU_PLATFORM_API HANDLE WINAPI CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode,
                                              LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                              DWORD attributes, HANDLE templateFile);
ZOVOZU_PLATFORM_API BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD count,
                                          LPDWORD written, LPOVERLAPPED overlapped);
ZOVOZU_PLATFORM_API BOOL WINAPI CloseHandle(HANDLE handle);
ZOVOZU_PLATFORM_API BOOL WINAPI DeleteFileW(LPCWSTR path);

// Wide strings. The device's runtime declares _snwprintf in <stdio.h>; this
// system's <stdio.h> has none, so it is declared here. It understands "%s"
// (a wide string) and "%%" only. Like the device's, it writes at most `count`
// characters and terminates only a text shorter than that: it returns the
// length written, `count` for a text that fills the buffer exactly (left
// unterminated), and -1 for a longer one or an unknown conversion.
ZOVOZU_PLATFORM_API int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...);
ZOVOZU_PLATFORM_API int WINAPI lstrlenW(LPCWSTR text);

// The loader's reasons for calling a library's entry routine.
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

#endif
