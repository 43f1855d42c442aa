#ifndef ZOVOZU_TESTS_ALLOCATION_COUNTER_H
#define ZOVOZU_TESTS_ALLOCATION_COUNTER_H

#include <cstddef>

namespace zovozu_test {

// Counts the core's heap requests (see AllocationHook.h) and makes one fail.
struct AllocationCounter {
    // Counts from zero again; request number `failingRequest` fails (0: none).
    static void Start(long failingRequest);
    static long Requests();
    // Whether the failing request has come.
    static bool Failed();
    // Of the requests since Start: how many were resizes, and the size the
    // last one asked for (a block's final size when it was the last).
    static long Resizes();
    static size_t LastSize();
};

} // namespace zovozu_test

#endif
