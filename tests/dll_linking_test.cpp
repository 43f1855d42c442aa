// ZovozuDOZ.dll as a GCC host that links libZovozuDOZ.dll.a and includes the
// header: GCC's names resolve at load time to the exports, the variable
// through its import.

#include <ZovozuDOZ.h>

#include <gtest/gtest.h>

namespace {

TEST(LinkedHost, UsesTheExportsThroughTheHeader)
{
    EXPECT_EQ(fnZOVOZUDOZ(), 42);
    EXPECT_EQ(nZOVOZUDOZ, 0);
    CZOVOZUDOZ a;
    CZOVOZUDOZ b;
    EXPECT_EQ(&(a = b), &a);
    EXPECT_NE(reinterpret_cast<void*>(&NorrikSend), nullptr);
    HMODULE module = GetModuleHandleW(L"ZovozuDOZ.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(&NorrikSend), reinterpret_cast<void*>(GetProcAddress(module, "NorrikSend")));
    EXPECT_EQ(static_cast<void*>(&nZOVOZUDOZ), reinterpret_cast<void*>(GetProcAddress(module, "?nZOVOZUDOZ@@3HA")));
}

} // namespace
