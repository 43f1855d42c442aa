// CZOVOZUDOZ's constructor as callers of the platform's own C++ compiler see
// it: there a constructor returns `this` (in EAX or RAX) and a caller may use
// it, while GCC's returns nothing. The Windows DLL exports this one under the
// constructor's decorated name (sender/Exports.cmake); GCC builds only.
#include "include/ZovozuDOZ.h"

namespace {
struct InPlace {};
} // namespace

// A placement form of our own: the core is built without the C++ library.
inline void* operator new(decltype(sizeof 0), void* where, InPlace)
{
    return where;
}

#if defined(__i386__)
#define ZOVOZU_THISCALL __attribute__((thiscall)) // `this` in ECX, as members are
#else
#define ZOVOZU_THISCALL
#endif

extern "C" CZOVOZUDOZ* ZOVOZU_THISCALL ZovozuSampleConstructor(CZOVOZUDOZ* self)
{
    return new (self, InPlace()) CZOVOZUDOZ();
}
