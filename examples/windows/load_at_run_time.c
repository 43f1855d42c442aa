/* A Windows host that links nothing of ZovozuDOZ: it loads ZovozuDOZ.dll at
   run time, finds each export by ordinal and by name, and uses them.
     load-at-run-time                                 lists the exports
     load-at-run-time USER PASSWORD STATUS OUTPUT     and posts a status
   Builds with mingw-w64's gcc (-municode) or with the platform's own
   compiler; the names are the ones that compiler gives the exports. */
#include <windows.h>

#include <stdio.h>

/* NorrikSend is plain C, __cdecl; the DLL's result 999 means the exchange
   ran to its end. */
typedef int(__cdecl* NorrikSendFunction)(LPCWSTR user, LPCWSTR password, LPCWSTR status, LPCWSTR outputPath);
typedef int(__cdecl* SampleFunction)(void);
/* What GetProcAddress finds, typeless until the host names it. */
typedef void (*Export)(void);

static const struct {
    WORD ordinal;
    const char* name;
} kExports[] = {
    {1, "NorrikSend"},
#ifdef _WIN64
    {2, "??0CZOVOZUDOZ@@QEAA@XZ"},            /* CZOVOZUDOZ::CZOVOZUDOZ() */
    {3, "??4CZOVOZUDOZ@@QEAAAEAV0@AEBV0@@Z"}, /* CZOVOZUDOZ::operator= */
#else
    {2, "??0CZOVOZUDOZ@@QAE@XZ"},
    {3, "??4CZOVOZUDOZ@@QAEAAV0@ABV0@@Z"},
#endif
    {4, "?fnZOVOZUDOZ@@YAHXZ"}, /* int fnZOVOZUDOZ(void) */
    {5, "?nZOVOZUDOZ@@3HA"},    /* int nZOVOZUDOZ, data */
};
#define EXPORT_COUNT (sizeof kExports / sizeof kExports[0])

int wmain(int argc, wchar_t** argv)
{
    if (argc != 1 && argc != 5) {
        fprintf(stderr, "usage: load-at-run-time [USER PASSWORD STATUS OUTPUT]\n");
        return 2;
    }
    HMODULE module = LoadLibraryW(L"ZovozuDOZ.dll");
    if (module == NULL) {
        fprintf(stderr, "ZovozuDOZ.dll could not be loaded (error %lu)\n", (unsigned long)GetLastError());
        return 1;
    }
    Export found[EXPORT_COUNT + 1] = {NULL};
    int good = 1;
    for (size_t i = 0; i < EXPORT_COUNT; ++i) {
        FARPROC byOrdinal = GetProcAddress(module, MAKEINTRESOURCEA(kExports[i].ordinal));
        FARPROC byName = GetProcAddress(module, kExports[i].name);
        int same = byOrdinal != NULL && byOrdinal == byName;
        printf("%u %-36s %s\n", kExports[i].ordinal, kExports[i].name,
               same ? "found by ordinal and by name" : "MISSING, or not the same by ordinal and by name");
        good = good && same;
        found[kExports[i].ordinal] = (Export)byOrdinal;
    }
    if (good) {
        /* The class's members are for hosts that include the header and
           link an import library; a function and a variable need no more. */
        printf("fnZOVOZUDOZ() = %d\n", ((SampleFunction)found[4])());
        printf("nZOVOZUDOZ = %d\n", *(const int*)(void*)found[5]);
        if (argc == 5) {
            int result = ((NorrikSendFunction)found[1])(argv[1], argv[2], argv[3], argv[4]);
            printf("NorrikSend: %d\n", result);
            good = result == 999;
        }
    }
    FreeLibrary(module);
    return good ? 0 : 1;
}
