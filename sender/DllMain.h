#ifndef ZOVOZU_SENDER_DLL_MAIN_H
#define ZOVOZU_SENDER_DLL_MAIN_H

#include <windows.h>

// The library's entry routine, called by the loader on attach and detach.
extern "C" BOOL WINAPI DllMain(HANDLE module, DWORD reason, LPVOID reserved);

#endif
