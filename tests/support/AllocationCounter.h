#ifndef ZOVOZU_TESTS_ALLOCATION_COUNTER_H
#define ZOVOZU_TESTS_ALLOCATION_COUNTER_H

namespace zovozu_test {

// Counts the core's heap requests (see AllocationHook.h) and makes one fail.
struct AllocationCounter {
    // Counts from zero again; request number `failingRequest` fails (0: none).
    static void Start(long failingRequest);
    static long Requests();
    // Whether the failing request has come.
    static bool Failed();
};

} // namespace zovozu_test

#endif
