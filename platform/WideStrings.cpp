/*
 * Converts counted UTF-16 text to narrow strings, as UTF-8 or strict ASCII. WideLength supplies
 * the count for terminated text. Both conversions clear `out` first and return false at the first
 * unit they cannot take.
 */
#include "platform/WideStrings.h"

namespace zovozu_platform {

size_t WideLength(LPCWSTR text)
{
    size_t length = 0;
    // Counts UTF-16 units, not characters. The text must be non-null and terminated.
    while (text[length] != 0)
        ++length;
    return length;
}

bool WideToUtf8(LPCWSTR text, size_t length, std::string& out)
{
    out.clear();
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDFFF) {
            // A low surrogate first, or a high one that ends the text or lacks a following low
            // one, fails. `out` keeps what was converted before it.
            if (c > 0xDBFF || i + 1 == length || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            // Example: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as four bytes.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return true;
}

bool WideToAscii(LPCWSTR text, size_t length, std::string& out)
{
    out.clear();
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        // Any unit from 0x80 up fails, leaving the preceding prefix in `out`.
        if (text[i] >= 0x80)
            return false;
        out += static_cast<char>(text[i]);
    }
    return true;
}

} // namespace zovozu_platform
