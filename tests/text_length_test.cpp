#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "codec/TextLength.h"

namespace {

// Every start alignment and every terminator position within a few of the
// blocks read at once, among bytes that have the high bit set or are one,
// which a careless zero-byte test takes for zeros.
TEST(TextLength, AgreesWithStrlenAtEveryAlignmentAndLength)
{
    const char kBytes[] = {1, (char)0x80, (char)0xFF, 0x7F, 'a'};
    const size_t kBlock = 256; // read at once
    std::vector<char> buffer(4 * kBlock);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = kBytes[i % sizeof kBytes];
    for (size_t start = 0; start < kBlock + 16; ++start) {
        for (size_t length = 0; length < 2 * kBlock + 200; ++length) {
            char* const text = buffer.data() + start;
            const char kept = text[length];
            text[length] = 0;
            ASSERT_EQ(TextLength(text), length) << "start " << start;
            text[length] = kept;
        }
    }
}

// A page that can be read, then one that cannot.
class GuardedPage {
public:
    GuardedPage()
    {
#ifdef _WIN32
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        size_ = info.dwPageSize;
        base_ = (char*)VirtualAlloc(nullptr, 2 * size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        DWORD old;
        ok_ = base_ && VirtualProtect(base_ + size_, size_, PAGE_NOACCESS, &old);
#else
        size_ = (size_t)sysconf(_SC_PAGESIZE);
        void* const mapped = mmap(nullptr, 2 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = mapped == MAP_FAILED ? nullptr : (char*)mapped;
        ok_ = base_ && mprotect(base_ + size_, size_, PROT_NONE) == 0;
#endif
    }
    ~GuardedPage()
    {
#ifdef _WIN32
        if (base_)
            VirtualFree(base_, 0, MEM_RELEASE);
#else
        if (base_)
            munmap(base_, 2 * size_);
#endif
    }
    GuardedPage(const GuardedPage&) = delete;
    GuardedPage& operator=(const GuardedPage&) = delete;

    bool ok() const
    {
        return ok_;
    }
    char* end() const
    {
        return base_ + size_;
    }

private:
    char* base_ = nullptr;
    size_t size_ = 0;
    bool ok_ = false;
};

// The blocks read at once never reach into the next page, wherever the
// text starts and however short it is.
TEST(TextLength, NeverReadsIntoThePageAfterTheTerminator)
{
    GuardedPage page;
    ASSERT_TRUE(page.ok()) << "could not map a page with an unreadable one after it";
    char* const end = page.end();
    std::memset(end - 1024, 'x', 1024);
    end[-1] = 0;
    for (size_t length = 0; length < 1023; ++length)
        ASSERT_EQ(TextLength(end - 1 - length), length);
}

} // namespace
