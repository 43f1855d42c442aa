// The platform's header-text validation: whatever it accepts is lines of
// "Name: value" that cannot end a request head or add a line of their own.

#include "platform/HeaderText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Mostly ASCII, with CR, LF and the odd wide character, from byte pairs.
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text += static_cast<char16_t>(data[i] | (data[i + 1] & 0x81) << 8);
    std::vector<std::string> lines{"Kept: 1"};
    if (!zovozu_platform::ParseHeaderText(reinterpret_cast<const WCHAR*>(text.data()), text.size(), lines)) {
        if (lines.size() != 1) // a refusal adds nothing
            abort();
        return 0;
    }
    for (const std::string& line : lines) {
        const size_t colon = line.find(':');
        if (line.empty() || colon == 0 || colon == std::string::npos)
            abort();
        for (size_t i = 0; i < line.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            if (c == '\r' || c == '\n' || c >= 0x7F || (c < 0x20 && c != '\t') ||
                (i < colon && (c == ' ' || c == '\t')))
                abort();
        }
    }
    return 0;
}
