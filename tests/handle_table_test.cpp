// The platform's handle numbers at the end of their range: on a 32-bit
// system they wrap after a billion handles, and a number still in use must
// never be handed out again.

#include "platform/HandleTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

using zovozu_platform::HandleObject;
using zovozu_platform::HandleTable;

namespace {

struct Thing : HandleObject {
    static const zovozu_platform::HandleKind kKind = zovozu_platform::kFileHandle;
    explicit Thing(int n) : id(n) {}
    int id;
};

void* AddThing(int id)
{
    return HandleTable::Add(std::make_shared<Thing>(id));
}

int IdOf(void* handle)
{
    const std::shared_ptr<Thing> thing = HandleTable::Find<Thing>(handle);
    return thing ? thing->id : -1;
}

TEST(HandleTable, NumbersWrapWithoutTakingOneStillInUse)
{
    HandleTable::NumberFromForTests(0x10000);
    void* early = AddThing(1); // the first number after a wrap
    HandleTable::NumberFromForTests(UINTPTR_MAX - 7);
    void* last = AddThing(2);
    void* veryLast = AddThing(3);
    void* wrapped = AddThing(4);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(last), UINTPTR_MAX - 7);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(veryLast), UINTPTR_MAX - 3);
    EXPECT_GE(reinterpret_cast<uintptr_t>(wrapped), 0x10000u);
    EXPECT_NE(wrapped, early);
    EXPECT_NE(wrapped, reinterpret_cast<void*>(-1)); // never INVALID_HANDLE_VALUE
    EXPECT_EQ(IdOf(early), 1);
    EXPECT_EQ(IdOf(last), 2);
    EXPECT_EQ(IdOf(veryLast), 3);
    EXPECT_EQ(IdOf(wrapped), 4);
    for (void* handle : {early, last, veryLast, wrapped})
        EXPECT_EQ(HandleTable::Remove(handle, Thing::kKind).size(), 1u);
    // A number freed is free to take again.
    HandleTable::NumberFromForTests(reinterpret_cast<uintptr_t>(early));
    void* again = AddThing(5);
    EXPECT_EQ(again, early);
    EXPECT_EQ(HandleTable::Remove(again, Thing::kKind).size(), 1u);
}

} // namespace
