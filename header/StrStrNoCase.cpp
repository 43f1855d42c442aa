#include "header/StrStrNoCase.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Only a to z: bytes from 0x80 are left alone, whatever the code page.
void UpperCaseInPlace(char* s)
{
    for (unsigned char* p = (unsigned char*)s; *p; ++p) {
        if (*p >= 'a' && *p <= 'z')
            *p = (unsigned char)(*p - 'a' + 'A');
    }
}

} // namespace

const char* StrStrNoCase(const char* text, const char* pattern)
{
    if (!text || !pattern)
        return 0;
    char* const upperText = strdup(text);
    char* const upperPattern = upperText ? strdup(pattern) : 0;
    const char* found = 0;
    if (upperPattern) {
        UpperCaseInPlace(upperText);
        UpperCaseInPlace(upperPattern);
        const char* const at = strstr(upperText, upperPattern);
        if (at)
            found = text + (at - upperText);
    }
    free(upperText);
    free(upperPattern);
    return found;
}
