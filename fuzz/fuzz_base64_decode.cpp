// Base64 Decode on arbitrary bytes, with an arbitrary length within them.

#include "codec/Base64Codec.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose L; the rest is the text, which may run on
    // past L (Decode must not look there).
    const size_t textSize = size - 2;
    const int length = static_cast<int>((data[0] | data[1] << 8) % (textSize + 1));
    const std::vector<char> text(data + 2, data + size);
    int count = length;
    CBase64Codec codec;
    char* result = codec.Decode(text.data(), &count);
    if (result == nullptr)
        abort();
    if (count < 0 || count > 3 * length / 4)
        abort();
    // A zero byte follows the counted bytes, after at most one leftover byte.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(result);
    if (bytes[count] != 0 && (count + 1 > length || bytes[count + 1] != 0))
        abort();
    free(result);
    return 0;
}
