/* Forced in front of the core's sources and the recording double where the
   real system headers serve (Windows): the platform operations that the core
   calls take the double's own names, so that the double replaces them for
   the core alone while the test runtime keeps the system's. */
#ifndef ZOVOZU_TESTS_DOUBLE_NAMES_H
#define ZOVOZU_TESTS_DOUBLE_NAMES_H

#define WideCharToMultiByte ZovozuDouble_WideCharToMultiByte
#define lstrlenW ZovozuDouble_lstrlenW
#define _snwprintf ZovozuDouble__snwprintf
#define InternetOpenW ZovozuDouble_InternetOpenW
#define InternetSetOptionW ZovozuDouble_InternetSetOptionW
#define InternetConnectW ZovozuDouble_InternetConnectW
#define HttpOpenRequestW ZovozuDouble_HttpOpenRequestW
#define HttpAddRequestHeadersW ZovozuDouble_HttpAddRequestHeadersW
#define HttpSendRequestExW ZovozuDouble_HttpSendRequestExW
#define InternetWriteFile ZovozuDouble_InternetWriteFile
#define HttpEndRequestW ZovozuDouble_HttpEndRequestW
#define InternetReadFile ZovozuDouble_InternetReadFile
#define InternetCloseHandle ZovozuDouble_InternetCloseHandle
#define CreateFileW ZovozuDouble_CreateFileW
#define WriteFile ZovozuDouble_WriteFile
#define CloseHandle ZovozuDouble_CloseHandle
#define DeleteFileW ZovozuDouble_DeleteFileW

#endif
