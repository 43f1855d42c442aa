// Decoding what Encode made gives the input back, without an error.

#include "codec/Base64Codec.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CBase64Codec encoder;
    char* encoded = encoder.Encode(reinterpret_cast<const char*>(data), static_cast<int>(size));
    if (encoded == nullptr)
        abort();
    // Decode takes the text's length in count and replaces it with the decoded byte count, which
    // must equal size.
    int count = static_cast<int>(strlen(encoded));
    // A separate codec, so nError reports only this decoding.
    CBase64Codec decoder;
    char* decoded = decoder.Decode(encoded, &count);
    // Zero bytes in data must come back too, since count, not a terminator, bounds the result.
    if (decoded == nullptr || decoder.nError != 0 || count != static_cast<int>(size) ||
        (size > 0 && memcmp(decoded, data, size) != 0))
        abort();
    free(decoded);
    free(encoded);
    return 0;
}
