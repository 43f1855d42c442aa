// Quoted-printable Decode on arbitrary text: the result never outgrows the
// text and stays within its block.

#include "codec/QPCodec.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size); // zero bytes end it early
    CQPCodec codec;
    char* decoded = codec.Decode(text.c_str());
    if (decoded == nullptr || strlen(decoded) > strlen(text.c_str()) || (codec.nError != 0 && codec.nError != 1))
        abort();
    free(decoded);
    return 0;
}
