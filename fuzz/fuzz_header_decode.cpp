// DecodeHeaderWord on an arbitrary line in a heap block: the line that comes
// back is a valid zero-terminated block, never longer than the one given.

#include "header/HeaderDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char* line = static_cast<char*>(malloc(size + 1));
    memcpy(line, data, size);
    line[size] = '\0';
    const size_t before = strlen(line);
    char* result = DecodeHeaderWord(line);
    if (result == nullptr || strlen(result) > before) // strlen also walks the whole block under ASan
        abort();
    free(result); // a leak or a double release shows here
    return 0;
}
