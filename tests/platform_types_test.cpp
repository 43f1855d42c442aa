// The platform's record as the device lays it out: ten 32-bit fields.

#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <cstddef>

namespace {

TEST(PlatformTypes, SendRecordHasTenFieldsInOrder)
{
    EXPECT_EQ(sizeof(DWORD), 4u);
    EXPECT_EQ(sizeof(WCHAR), 2u);
    const size_t actual[] = {
        offsetof(INTERNET_BUFFERS, dwStructSize),
        offsetof(INTERNET_BUFFERS, Next),
        offsetof(INTERNET_BUFFERS, lpcszHeader),
        offsetof(INTERNET_BUFFERS, dwHeadersLength),
        offsetof(INTERNET_BUFFERS, dwHeadersTotal),
        offsetof(INTERNET_BUFFERS, lpvBuffer),
        offsetof(INTERNET_BUFFERS, dwBufferLength),
        offsetof(INTERNET_BUFFERS, dwBufferTotal),
        offsetof(INTERNET_BUFFERS, dwOffsetLow),
        offsetof(INTERNET_BUFFERS, dwOffsetHigh),
        sizeof(INTERNET_BUFFERS),
    };
    // The device (32-bit): 40 bytes. This machine's 64-bit pointers pad it.
    const size_t device[] = {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40};
    const size_t wide[] = {0, 8, 16, 24, 28, 32, 40, 44, 48, 52, 56};
    const size_t* expected = sizeof(void*) == 4 ? device : wide;
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ(actual[i], expected[i]) << "field " << i;
}

} // namespace
