#include "sender/DllMain.h"

// Nothing to set up or tear down: the library keeps no state.
BOOL WINAPI DllMain(HANDLE, DWORD, LPVOID)
{
    return TRUE;
}
