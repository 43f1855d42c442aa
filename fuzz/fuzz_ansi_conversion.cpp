// The wide-to-ANSI conversion never writes past the destination's capacity
// and, in Windows-1252, renders every UTF-16 unit in exactly one byte.

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int capacity = data[0];
    std::u16string text;
    for (size_t i = 1; i + 1 < size; i += 2)
        text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    // A surrogate pair, which the code page lacks, gives one "?" per unit.
    int characters = 0;
    while (characters < static_cast<int>(text.size()) && text[characters] != 0)
        ++characters;
    // Exactly `capacity` bytes: ASan reports any write beyond them.
    char* destination = static_cast<char*>(malloc(capacity > 0 ? capacity : 1));
    const int written = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, capacity > 0 ? destination : nullptr, capacity,
                                            nullptr, nullptr);
    const int needed = characters + 1;
    if (capacity == 0 ? written != needed : written != (needed <= capacity ? needed : 0))
        abort();
    if (written > 0 && capacity > 0 && (destination[written - 1] != '\0' || strlen(destination) != size_t(written - 1)))
        abort();
    free(destination);
    return 0;
}
