// The loader's side of the library's entry routine, for the shared object
// on this machine only (not part of the core, which the device's compiler
// builds): it calls DllMain when the library is loaded and unloaded, as the
// device's loader does through the runtime's start-up code. Thread
// notifications have no counterpart here.

#include "sender/DllMain.h"

#include <dlfcn.h>

namespace {

HANDLE ThisModule()
{
    Dl_info info;
    return dladdr(reinterpret_cast<void*>(&ThisModule), &info) != 0 ? info.dli_fbase : nullptr;
}

__attribute__((constructor)) void OnLoad()
{
    DllMain(ThisModule(), DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void OnUnload()
{
    DllMain(ThisModule(), DLL_PROCESS_DETACH, nullptr);
}

} // namespace
