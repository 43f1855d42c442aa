#ifndef ZOVOZU_PLATFORM_HANDLE_TABLE_H
#define ZOVOZU_PLATFORM_HANDLE_TABLE_H

#include <cstdint>
#include <memory>
#include <vector>

namespace zovozu_platform {

// Anything a handle can stand for.
class HandleObject {
public:
    virtual ~HandleObject() = default;
};

// Handles are numbers, never addresses and never reused, so a stale or
// foreign handle is refused instead of followed. A handle may have a parent;
// releasing a handle releases its open children first, innermost first.
// Callers hold a shared_ptr while they use an object, so a release from
// another thread never pulls an object from under a running call.
class HandleTable {
public:
    static void* Add(std::shared_ptr<HandleObject> object, void* parent = nullptr);

    template <class T>
    static std::shared_ptr<T> Find(void* handle)
    {
        return std::dynamic_pointer_cast<T>(FindObject(handle));
    }

    // The objects released, innermost first; empty when the handle is not
    // (or no longer) open. The caller drops them outside the table's lock.
    static std::vector<std::shared_ptr<HandleObject>> Remove(void* handle);

    // The number the next handle tries first: lets a test reach the end of
    // the numbers without a billion calls.
    static void NumberFromForTests(uintptr_t next);

private:
    static std::shared_ptr<HandleObject> FindObject(void* handle);
};

} // namespace zovozu_platform

#endif
