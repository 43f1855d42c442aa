// Decoding what Encode made gives a text without zero bytes back, without an
// error.

#include "codec/QPCodec.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text) {
        if (c == '\0')
            c = '\x01';
    }
    CQPCodec encoder;
    char* encoded = encoder.Encode(text.c_str());
    if (encoded == nullptr)
        abort();
    CQPCodec decoder;
    char* decoded = decoder.Decode(encoded);
    if (decoded == nullptr || decoder.nError != 0 || text != decoded)
        abort();
    free(decoded);
    free(encoded);
    return 0;
}
