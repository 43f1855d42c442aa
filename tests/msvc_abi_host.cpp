// A host as the platform's own C++ compiler builds one: clang for the
// *-windows-msvc targets, linked by lld-link against an import library, with
// no C runtime. It calls every export by its decorated name, through the
// public header, and prints one line per check; the exit code is the number
// of failed checks.

#include <ZovozuDOZ.h>

namespace {

int failures = 0;

void Say(const char* text)
{
    DWORD length = 0;
    while (text[length] != 0) {
        ++length;
    }
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, length, &written, nullptr);
}

void Check(bool good, const char* what)
{
    Say(good ? "ok: " : "FAILED: ");
    Say(what);
    Say("\n");
    if (!good) {
        ++failures;
    }
}

// What the header does not show: the constructor's returned `this`, which a
// caller of this ABI may use. Declared through the import slot itself, by
// the decorated name.
#if defined(_M_IX86)
typedef void*(__thiscall* Constructor)(void* self);
extern "C" Constructor const importedConstructor __asm__("__imp_??0CZOVOZUDOZ@@QAE@XZ");
extern "C" void* const importedAssignment __asm__("__imp_??4CZOVOZUDOZ@@QAEAAV0@ABV0@@Z");
#else
typedef void* (*Constructor)(void* self);
extern "C" Constructor const importedConstructor __asm__("__imp_??0CZOVOZUDOZ@@QEAA@XZ");
#endif

// The assignment called by hand on i686, where the callee removes its
// argument: how far the stack pointer moved over the call (0 when the
// callee took exactly its own argument off), and what it returned.
#if defined(_M_IX86)
void* AssignMeasuringStack(void* self, const void* other, long* moved)
{
    void* result = nullptr;
    long delta = 0;
    __asm__ volatile(
        "movl %%esp, %%esi\n\t"
        "pushl %[other]\n\t"
        "movl %[self], %%ecx\n\t"
        "calll *%[function]\n\t"
        "movl %%esp, %[delta]\n\t"
        "subl %%esi, %[delta]\n\t"
        "movl %%esi, %%esp"
        : "=a"(result), [delta] "=&r"(delta)
        : [self] "r"(self), [other] "r"(other), [function] "m"(importedAssignment)
        : "ecx", "edx", "esi", "memory", "cc");
    *moved = delta;
    return result;
}
#endif

// Static, not on the stack: no stack probe of the runtime's is needed.
WCHAR overlongUser[NORRIK_MAX_CREDENTIALS + 1];

void Run()
{
    static unsigned char object[4] = {0xAB, 0xAB, 0xAB, 0xAB};
    Check(importedConstructor(object) == object, "the constructor returns the object's address");
    Check(object[0] == 0xAB && object[3] == 0xAB, "the constructor changes no byte");

    CZOVOZUDOZ a;
    CZOVOZUDOZ b;
    Check(&(a = b) == &a, "the assignment returns its left side");
#if defined(_M_IX86)
    long moved = 1;
    Check(AssignMeasuringStack(&a, &b, &moved) == &a && moved == 0,
          "the assignment, called by hand, returns its left side and leaves the stack as it found it");
#endif

    Check(fnZOVOZUDOZ() == 42, "fnZOVOZUDOZ returns 42");
    Check(fnZOVOZUDOZ() == 42, "fnZOVOZUDOZ returns 42 again");

    Check(nZOVOZUDOZ == 0, "nZOVOZUDOZ reads 0 after loading");
    nZOVOZUDOZ = 7;
    Check(nZOVOZUDOZ == 7, "nZOVOZUDOZ can be written");
    HMODULE module = GetModuleHandleW(L"ZovozuDOZ.dll");
    Check(module != nullptr && reinterpret_cast<void*>(GetProcAddress(module, "?nZOVOZUDOZ@@3HA")) == &nZOVOZUDOZ,
          "nZOVOZUDOZ is the DLL's variable, imported as data");

    // One byte over the limit: user of 693, ":" and an empty password.
    for (int i = 0; i < NORRIK_MAX_CREDENTIALS; ++i) {
        overlongUser[i] = L'u';
    }
    static const wchar_t output[] = L"msvc-abi-host-reply.xml";
    Check(NorrikSend(overlongUser, L"", L"hello", output) == NORRIK_HEADERS_FAILED,
          "NorrikSend with 694 bytes of credentials returns 41");
    Check(GetFileAttributesW(output) == INVALID_FILE_ATTRIBUTES, "and writes no reply file");
}

} // namespace

extern "C" void Start()
{
    Run();
    ExitProcess(static_cast<UINT>(failures));
}
