// ZovozuDOZ.dll through the system's loader, as a host that loads it at run
// time: by name, every export by ordinal and by name, threads while it is
// loaded, and unloading.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

const wchar_t kDll[] = L"ZovozuDOZ.dll";

struct Export {
    WORD ordinal;
    const char* name;
};

// The names the platform's own C++ compiler gives them.
const Export kExports[] = {
    {1, "NorrikSend"},
#if defined(_WIN64)
    {2, "??0CZOVOZUDOZ@@QEAA@XZ"},
    {3, "??4CZOVOZUDOZ@@QEAAAEAV0@AEBV0@@Z"},
#else
    {2, "??0CZOVOZUDOZ@@QAE@XZ"},
    {3, "??4CZOVOZUDOZ@@QAEAAV0@ABV0@@Z"},
#endif
    {4, "?fnZOVOZUDOZ@@YAHXZ"},
    {5, "?nZOVOZUDOZ@@3HA"},
};

// The class's members follow the C++ ABI's calling convention for members.
#if defined(__i386__)
#define ZOVOZU_MEMBER __attribute__((thiscall))
#else
#define ZOVOZU_MEMBER
#endif
typedef void*(ZOVOZU_MEMBER* Constructor)(void* self);
typedef void*(ZOVOZU_MEMBER* Assignment)(void* self, const void* other);
typedef int (*Function)(void);

// Through void*: an export's address is typeless until the host names it.
void* ByOrdinal(HMODULE module, WORD ordinal)
{
    return reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)));
}

class Loaded : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = LoadLibraryW(kDll);
        ASSERT_NE(module, nullptr) << "LoadLibraryW failed, error " << GetLastError();
    }
    void TearDown() override
    {
        if (module != nullptr) {
            EXPECT_TRUE(FreeLibrary(module));
        }
    }
    HMODULE module = nullptr;
};

TEST_F(Loaded, EveryExportByOrdinalIsTheOneByName)
{
    for (const Export& e : kExports) {
        void* byOrdinal = ByOrdinal(module, e.ordinal);
        EXPECT_NE(byOrdinal, nullptr) << e.ordinal;
        EXPECT_EQ(byOrdinal, reinterpret_cast<void*>(GetProcAddress(module, e.name))) << e.name;
    }
    EXPECT_EQ(ByOrdinal(module, 6), nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, "DllMain")), nullptr);
}

TEST_F(Loaded, SampleExportsThroughTheirOrdinals)
{
    const Function function = reinterpret_cast<Function>(ByOrdinal(module, 4));
    EXPECT_EQ(function(), 42);
    EXPECT_EQ(function(), 42);
    const int* variable = reinterpret_cast<const int*>(ByOrdinal(module, 5));
    EXPECT_EQ(*variable, 0);

    // No members: constructing and assigning change no byte.
    unsigned char a[4] = {0xAB, 0xAB, 0xAB, 0xAB};
    unsigned char b[4] = {0xCD, 0xCD, 0xCD, 0xCD};
    // The constructor returns the object, as in the platform compiler's ABI.
    EXPECT_EQ(reinterpret_cast<Constructor>(ByOrdinal(module, 2))(a), a);
    EXPECT_EQ(reinterpret_cast<Constructor>(ByOrdinal(module, 2))(b), b);
    EXPECT_EQ(reinterpret_cast<Assignment>(ByOrdinal(module, 3))(a, b), a);
    const unsigned char untouched[4] = {0xAB, 0xAB, 0xAB, 0xAB};
    EXPECT_EQ(std::memcmp(a, untouched, sizeof a), 0);
}

TEST_F(Loaded, VariableStartsAtZeroOnEveryLoad)
{
    int* variable = reinterpret_cast<int*>(ByOrdinal(module, 5));
    *variable = 7;
    ASSERT_TRUE(FreeLibrary(module));
    module = LoadLibraryW(kDll);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(*reinterpret_cast<int*>(ByOrdinal(module, 5)), 0);
}

DWORD WINAPI CallSample(LPVOID function)
{
    return static_cast<DWORD>(reinterpret_cast<Function>(function)());
}

// Threads started and ended while the library is loaded bring it thread
// attach and detach notifications; the host goes on, and unloads it.
TEST(Unloaded, ThreadsComeAndGoWhileLoadedThenItUnloads)
{
    HMODULE module = LoadLibraryW(kDll);
    ASSERT_NE(module, nullptr);
    LPVOID function = ByOrdinal(module, 4);
    HANDLE threads[8];
    for (HANDLE& thread : threads) {
        thread = CreateThread(nullptr, 0, CallSample, function, 0, nullptr);
        ASSERT_NE(thread, nullptr);
    }
    EXPECT_EQ(WaitForMultipleObjects(8, threads, TRUE, 30000), WAIT_OBJECT_0);
    for (HANDLE thread : threads) {
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeThread(thread, &code));
        EXPECT_EQ(code, 42u);
        CloseHandle(thread);
    }
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleW(kDll), nullptr);
    // Loads again as the first time.
    module = LoadLibraryW(kDll);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(reinterpret_cast<Function>(ByOrdinal(module, 4))(), 42);
    EXPECT_TRUE(FreeLibrary(module));
}

} // namespace
