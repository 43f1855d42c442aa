/*
 * Zero-extends each byte into one wide character, terminator included, so 0xE9 becomes 0x00E9.
 */
#include "sender/WidenAscii.h"

void WidenAscii(WCHAR* destination, const char* source)
{
    const unsigned char* byte = reinterpret_cast<const unsigned char*>(source);
    do {
        *destination++ = *byte;
    } while (*byte++ != 0);
}
