#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <cstring>

namespace {
long requests = 0;
long failAt = 0;

bool FailsNow()
{
    return ++requests == failAt;
}
} // namespace

namespace zovozu_test {

void AllocationCounter::Start(long failingRequest)
{
    requests = 0;
    failAt = failingRequest;
}

long AllocationCounter::Requests()
{
    return requests;
}

bool AllocationCounter::Failed()
{
    return failAt > 0 && requests >= failAt;
}

} // namespace zovozu_test

extern "C" void* ZovozuHookedCalloc(size_t count, size_t size)
{
    return FailsNow() ? nullptr : std::calloc(count, size);
}

extern "C" void* ZovozuHookedRealloc(void* block, size_t size)
{
    return FailsNow() ? nullptr : std::realloc(block, size);
}

extern "C" void* ZovozuHookedMalloc(size_t size)
{
    return FailsNow() ? nullptr : std::malloc(size);
}

extern "C" char* ZovozuHookedStrdup(const char* text)
{
    return FailsNow() ? nullptr : strdup(text);
}
