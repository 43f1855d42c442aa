// A host of ZovozuDOZ.dll for the end-to-end tests: loads the DLL by name,
// calls NorrikSend through ordinal 1 with its arguments as the system hands
// them over (UTF-16) and prints the result. With --hold, another holder
// keeps the output file open, without sharing, during the call.
//   dll_send_host [--hold] USER PASSWORD STATUS OUTPUT
//   dll_send_host --code-page      prints the ANSI code page

#include <windows.h>

#include <stdio.h>
#include <wchar.h>

typedef int (*NorrikSendFunction)(LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR);

int wmain(int argc, wchar_t** argv)
{
    if (argc == 2 && wcscmp(argv[1], L"--code-page") == 0) {
        printf("%u\n", GetACP());
        return 0;
    }
    const bool hold = argc > 1 && wcscmp(argv[1], L"--hold") == 0;
    wchar_t** args = argv + (hold ? 2 : 1);
    if (argc - (hold ? 2 : 1) != 4) {
        fputs("usage: dll_send_host [--hold] USER PASSWORD STATUS OUTPUT\n", stderr);
        return 2;
    }
    HMODULE library = LoadLibraryW(L"ZovozuDOZ.dll");
    if (library == NULL) {
        fprintf(stderr, "dll_send_host: cannot load ZovozuDOZ.dll (error %lu)\n", GetLastError());
        return 2;
    }
    NorrikSendFunction send =
        reinterpret_cast<NorrikSendFunction>(reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(1))));
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (hold) {
        holder = CreateFileW(args[3], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        DWORD written = 0;
        if (holder == INVALID_HANDLE_VALUE || !WriteFile(holder, "held", 4, &written, NULL)) {
            fprintf(stderr, "dll_send_host: cannot hold the output file (error %lu)\n", GetLastError());
            return 2;
        }
    }
    const int result = send(args[0], args[1], args[2], args[3]);
    if (holder != INVALID_HANDLE_VALUE)
        CloseHandle(holder);
    // The result is printed only once the DLL is unloaded: the test takes
    // anything that happens after it as Wine's, not the library's.
    FreeLibrary(library);
    printf("%d\n", result);
    return 0;
}
