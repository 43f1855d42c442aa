#include "platform/HeaderText.h"

#include "platform/WideStrings.h"

#include <cstring>
#include <strings.h>

namespace zovozu_platform {

namespace {

bool IsTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

bool IsValidLine(const std::string& line)
{
    const size_t colon = line.find(':');
    if (colon == std::string::npos || !IsToken(line.substr(0, colon)))
        return false;
    for (size_t i = colon + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (!((c >= 0x20 && c <= 0x7E) || c == '\t'))
            return false;
    }
    return true;
}

// The platform writes these itself: the caller may not frame or route the
// request.
bool IsPlatformOwnedHeader(const std::string& line)
{
    static const char* const kOwned[] = {"Host", "Content-Length", "Transfer-Encoding", "Expect"};
    const std::string name = line.substr(0, line.find(':'));
    for (const char* owned : kOwned) {
        if (strcasecmp(name.c_str(), owned) == 0)
            return true;
    }
    return false;
}

} // namespace

bool IsToken(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        if (!IsTokenChar(c))
            return false;
    }
    return true;
}

bool ParseHeaderText(LPCWSTR text, size_t length, std::vector<std::string>& lines)
{
    std::string ascii;
    if (!WideToAscii(text, length, ascii))
        return false;
    std::vector<std::string> parsed;
    size_t start = 0;
    while (start < ascii.size()) {
        size_t end = ascii.find("\r\n", start);
        if (end == std::string::npos)
            end = ascii.size();
        std::string line = ascii.substr(start, end - start);
        start = end + 2;
        if (line.empty())
            continue;
        if (!IsValidLine(line) || IsPlatformOwnedHeader(line))
            return false;
        parsed.push_back(std::move(line));
    }
    lines.insert(lines.end(), parsed.begin(), parsed.end());
    return true;
}

} // namespace zovozu_platform
