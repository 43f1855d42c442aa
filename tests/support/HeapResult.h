#ifndef ZOVOZU_TESTS_HEAP_RESULT_H
#define ZOVOZU_TESTS_HEAP_RESULT_H

#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace zovozu_test {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// A codec result, released with free() as the codecs' callers must.
using HeapResult = std::unique_ptr<char, FreeDeleter>;

inline std::string Bytes(const char* p, size_t n)
{
    return std::string(p, n);
}

// `size` bytes that begin with `prefix` and are zero after it.
inline std::string ZeroPadded(const std::string& prefix, size_t size)
{
    std::string padded = prefix;
    padded.resize(size, '\0');
    return padded;
}

#if defined(__SANITIZE_ADDRESS__)
const bool kExactAllocationSizes = true;
#else
const bool kExactAllocationSizes = false;
#endif

// AddressSanitizer reports the size that was asked for; glibc may round up.
inline bool AllocatedAtLeast(const void* p, size_t size)
{
#if defined(_WIN32)
    const size_t usable = _msize(const_cast<void*>(p));
#else
    const size_t usable = malloc_usable_size(const_cast<void*>(p));
#endif
    return kExactAllocationSizes ? usable == size : usable >= size;
}

// A heap copy without terminator, so that the sanitizers catch any read past
// the given bytes.
inline std::unique_ptr<char[]> UnterminatedCopy(const std::string& s)
{
    std::unique_ptr<char[]> copy(new char[s.size() ? s.size() : 1]);
    s.copy(copy.get(), s.size());
    return copy;
}

} // namespace zovozu_test

#endif
