/*
 * Maps handle numbers to their objects in one process-wide map guarded by a single mutex.
 * AddObject hands out the next free number and links the entry under its parent when that parent
 * is open. FindObject returns an object only for an exact kind. Remove unlinks a handle from its
 * parent and takes it out together with its whole subtree, children first.
 */
#include "platform/HandleTable.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace zovozu_platform {

namespace {

struct Entry {
    HandleKind kind = kFileHandle;
    std::shared_ptr<HandleObject> object;
    // 0 for a handle added without an open parent. children lists the child handles in the order
    // they were added.
    uintptr_t parent = 0;
    std::vector<uintptr_t> children;
};

std::mutex tableLock;
std::unordered_map<uintptr_t, Entry>& Entries()
{
    // Never freed, so no destructor runs on the map at exit while other code may still release
    // handles.
    static auto* entries = new std::unordered_map<uintptr_t, Entry>(); // lives as long as the process
    return *entries;
}
// Starts well away from 0; multiples of 4, so never INVALID_HANDLE_VALUE.
const uintptr_t kFirstHandle = 0x10000;
uintptr_t nextHandle = kFirstHandle;

void CollectInnermostFirst(uintptr_t key, std::vector<uintptr_t>& order)
{
    auto found = Entries().find(key);
    if (found == Entries().end())
        return;
    for (uintptr_t child : found->second.children)
        CollectInnermostFirst(child, order);
    order.push_back(key);
}

} // namespace

void* HandleTable::AddObject(HandleKind kind, std::shared_ptr<HandleObject> object, void* parent)
{
    std::lock_guard<std::mutex> hold(tableLock);
    // Past the end (a 32-bit count wraps after a billion handles) numbering
    // starts again, passing over every number still in use.
    uintptr_t key;
    // With nextHandle at 0xFFFFFFFC on a 32-bit machine, that number is taken, and the sum wraps
    // to 0. That is below kFirstHandle, so the next try is 0x10000.
    do {
        key = nextHandle;
        nextHandle += 4;
        if (nextHandle < kFirstHandle)
            nextHandle = kFirstHandle;
    } while (Entries().count(key) != 0);
    Entry entry;
    entry.kind = kind;
    entry.object = std::move(object);
    const uintptr_t parentKey = reinterpret_cast<uintptr_t>(parent);
    // An unknown parent, null included, is no error: the entry is added as a root.
    auto parentEntry = Entries().find(parentKey);
    if (parentEntry != Entries().end()) {
        entry.parent = parentKey;
        parentEntry->second.children.push_back(key);
    }
    Entries().emplace(key, std::move(entry));
    return reinterpret_cast<void*>(key);
}

std::shared_ptr<HandleObject> HandleTable::FindObject(void* handle, HandleKind kind)
{
    std::lock_guard<std::mutex> hold(tableLock);
    auto found = Entries().find(reinterpret_cast<uintptr_t>(handle));
    // The kind must match exactly, unlike Remove, which takes a mask such as kInternetHandles.
    return found == Entries().end() || found->second.kind != kind ? nullptr : found->second.object;
}

void HandleTable::NumberFromForTests(uintptr_t next)
{
    std::lock_guard<std::mutex> hold(tableLock);
    nextHandle = next;
}

std::vector<std::shared_ptr<HandleObject>> HandleTable::Remove(void* handle, unsigned kinds)
{
    std::vector<std::shared_ptr<HandleObject>> released;
    std::lock_guard<std::mutex> hold(tableLock);
    const uintptr_t key = reinterpret_cast<uintptr_t>(handle);
    auto found = Entries().find(key);
    if (found == Entries().end() || (found->second.kind & kinds) == 0)
        return released;
    auto parent = Entries().find(found->second.parent);
    if (parent != Entries().end()) {
        auto& siblings = parent->second.children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), key), siblings.end());
    }
    std::vector<uintptr_t> order;
    // Recurses once per level of nesting: each child's subtree comes before it, and the handle
    // itself comes last.
    CollectInnermostFirst(key, order);
    for (uintptr_t k : order) {
        auto entry = Entries().find(k);
        // Objects are moved out under the lock, not destroyed. Their destructors run when the
        // caller drops the vector.
        released.push_back(std::move(entry->second.object));
        Entries().erase(entry);
    }
    return released;
}

} // namespace zovozu_platform
