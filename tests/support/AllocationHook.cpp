/*
 * Backs the allocation macros: each hooked calloc, realloc, malloc and strdup hands its byte count
 * to FailsNow, which records it and numbers the request, and returns null instead of calling the C
 * library when that number is the one Start chose.
 */
#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <cstring>

namespace {
long requests = 0;
long failAt = 0;
long resizes = 0;
size_t lastSize = 0;

bool FailsNow(size_t size)
{
    lastSize = size;
    // Numbering starts at 1, so Start(3) fails the third request and failAt 0 never matches.
    return ++requests == failAt;
}
} // namespace

namespace zovozu_test {

void AllocationCounter::Start(long failingRequest)
{
    requests = 0;
    failAt = failingRequest;
    resizes = 0;
    lastSize = 0;
}

long AllocationCounter::Requests()
{
    return requests;
}

bool AllocationCounter::Failed()
{
    return failAt > 0 && requests >= failAt;
}

long AllocationCounter::Resizes()
{
    return resizes;
}

size_t AllocationCounter::LastSize()
{
    return lastSize;
}

} // namespace zovozu_test

extern "C" void* ZovozuHookedCalloc(size_t count, size_t size)
{
    return FailsNow(count * size) ? nullptr : std::calloc(count, size);
}

extern "C" void* ZovozuHookedRealloc(void* block, size_t size)
{
    ++resizes;
    return FailsNow(size) ? nullptr : std::realloc(block, size);
}

extern "C" void* ZovozuHookedMalloc(size_t size)
{
    return FailsNow(size) ? nullptr : std::malloc(size);
}

extern "C" char* ZovozuHookedStrdup(const char* text)
{
    return FailsNow(std::strlen(text) + 1) ? nullptr : strdup(text);
}
