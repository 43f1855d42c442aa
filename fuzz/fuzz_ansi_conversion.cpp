// The wide-to-ANSI conversion never writes past the destination's capacity,
// fails exactly when the text does not fit, and takes at most two bytes per
// UTF-16 unit; in Windows-1252 it renders every unit in exactly one byte.
// The first byte chooses the capacity, the second the code page.

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const UINT kCodePages[] = {1252, 932, 936, 949, 950, 1251, 1255, 1258};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int capacity = data[0];
    const UINT codePage = kCodePages[data[1] % (sizeof kCodePages / sizeof kCodePages[0])];
    std::u16string text;
    for (size_t i = 2; i + 1 < size; i += 2)
        text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    int units = 0;
    while (units < static_cast<int>(text.size()) && text[units] != 0)
        ++units;
    // Exactly `capacity` bytes: ASan reports any write beyond them.
    char* destination = static_cast<char*>(malloc(capacity > 0 ? capacity : 1));
    const int needed = WideCharToMultiByte(codePage, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    const int written = WideCharToMultiByte(codePage, 0, text.c_str(), -1, capacity > 0 ? destination : nullptr,
                                            capacity, nullptr, nullptr);
    if (needed < units + 1 || needed > 2 * units + 1)
        abort();
    // A surrogate pair, which every code page lacks, gives one "?" per unit.
    if (codePage == 1252 && needed != units + 1)
        abort();
    if (capacity == 0 ? written != needed : written != (needed <= capacity ? needed : 0))
        abort();
    if (written > 0 && capacity > 0 && destination[written - 1] != '\0')
        abort();
    free(destination);
    return 0;
}
