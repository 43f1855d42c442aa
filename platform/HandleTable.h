#ifndef ZOVOZU_PLATFORM_HANDLE_TABLE_H
#define ZOVOZU_PLATFORM_HANDLE_TABLE_H

#include <cstdint>
#include <memory>
#include <vector>

namespace zovozu_platform {

// What a handle stands for. Each object class names its kind (kKind), and a
// handle is found or released only as one of the kinds the caller expects:
// an internet handle is no file and the other way round.
enum HandleKind : unsigned {
    kFileHandle = 1u << 0,
    kSessionHandle = 1u << 1,
    kConnectionHandle = 1u << 2,
    kRequestHandle = 1u << 3,
    kInternetHandles = kSessionHandle | kConnectionHandle | kRequestHandle,
};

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
    template <class T>
    static void* Add(std::shared_ptr<T> object, void* parent = nullptr)
    {
        return AddObject(T::kKind, std::move(object), parent);
    }

    // The object behind `handle` when it is open and of T's kind, else null.
    template <class T>
    static std::shared_ptr<T> Find(void* handle)
    {
        return std::static_pointer_cast<T>(FindObject(handle, T::kKind));
    }

    // Releases `handle` when it is open and one of `kinds`, checked under the
    // same lock. The objects released, innermost first (the handle's own
    // object last); empty when nothing was. The caller drops them outside
    // the table's lock.
    static std::vector<std::shared_ptr<HandleObject>> Remove(void* handle, unsigned kinds);

    // The number the next handle tries first: lets a test reach the end of
    // the numbers without a billion calls.
    static void NumberFromForTests(uintptr_t next);

private:
    static void* AddObject(HandleKind kind, std::shared_ptr<HandleObject> object, void* parent);
    static std::shared_ptr<HandleObject> FindObject(void* handle, HandleKind kind);
};

} // namespace zovozu_platform

#endif
