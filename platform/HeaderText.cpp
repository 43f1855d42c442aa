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

bool IsPrintableChar(char c)
{
    return c >= 0x20 && c <= 0x7E;
}

bool IsValidLine(const std::string& line)
{
    const size_t colon = line.find(':');
    if (colon == std::string::npos || !IsToken(line.substr(0, colon)))
        return false;
    for (size_t i = colon + 1; i < line.size(); ++i) {
        if (!IsPrintableChar(line[i]) && line[i] != '\t')
            return false;
    }
    return true;
}

// The header policy, in one place. The platform writes Host,
// Content-Length, Transfer-Encoding and Expect itself, so the caller may not
// frame or route the request: lines with those names are refused. libcurl
// would write an Accept and a Content-Type of its own, and ask for
// 100-continue on larger bodies, unless told otherwise: a name without a
// value removes libcurl's line, and a name with ';' sends an empty one.
const char* const kPlatformOwned[] = {"Host", "Content-Length", "Transfer-Encoding", "Expect"};

std::string NameOf(const std::string& line)
{
    return line.substr(0, line.find(':'));
}

bool IsPlatformOwnedHeader(const std::string& line)
{
    const std::string name = NameOf(line);
    for (const char* owned : kPlatformOwned) {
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

bool IsPrintable(const std::string& text)
{
    for (char c : text) {
        if (!IsPrintableChar(c))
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

std::vector<std::string> LibcurlHeaderItems(const std::string& accept, const std::vector<std::string>& added)
{
    std::vector<std::string> items;
    items.push_back(accept.empty() ? "Accept:" : "Accept: " + accept);
    bool hasContentType = false;
    for (const std::string& line : added) {
        const std::string name = NameOf(line);
        hasContentType = hasContentType || strcasecmp(name.c_str(), "Content-Type") == 0;
        const bool emptyValue = line.find_first_not_of(" \t", name.size() + 1) == std::string::npos;
        items.push_back(emptyValue ? name + ";" : line);
    }
    items.push_back("Expect:");
    if (!hasContentType)
        items.push_back("Content-Type:");
    return items;
}

} // namespace zovozu_platform
