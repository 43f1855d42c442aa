/* Forced in front of every core source of the allocation-failure tests
   (-include): the core's heap requests go through a counter that can make
   the Nth of them fail. The core's own code stays as it is. */
#ifndef ZOVOZU_TESTS_ALLOCATION_HOOK_H
#define ZOVOZU_TESTS_ALLOCATION_HOOK_H

#include <stdlib.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif
void* ZovozuHookedCalloc(size_t count, size_t size);
void* ZovozuHookedRealloc(void* block, size_t size);
void* ZovozuHookedMalloc(size_t size);
char* ZovozuHookedStrdup(const char* text);
#ifdef __cplusplus
}
#endif

#define calloc(count, size) ZovozuHookedCalloc(count, size)
#define realloc(block, size) ZovozuHookedRealloc(block, size)
#define malloc(size) ZovozuHookedMalloc(size)
#define strdup(text) ZovozuHookedStrdup(text)

#endif
