#ifndef ZOVOZU_PLATFORM_HEADER_TEXT_H
#define ZOVOZU_PLATFORM_HEADER_TEXT_H

#include <windows.h>

#include <string>
#include <vector>

namespace zovozu_platform {

// Splits header text at CR LF into its lines, skipping empty ones. Every
// line must be "Name: value": a token name, then printable ASCII (and tabs)
// in the value. False, with `lines` untouched, when any line is not; nothing
// the caller writes can end the request head or smuggle in a line, and the
// names the platform writes itself (Host, Content-Length, Transfer-Encoding,
// Expect) are refused.
bool ParseHeaderText(LPCWSTR text, size_t length, std::vector<std::string>& lines);

bool IsToken(const std::string& text);
// Printable ASCII only, as an agent, an object or an accept type must be.
bool IsPrintable(const std::string& text);

// The lines that make libcurl send exactly the head asked for: the accept
// types, the added lines in their order, and nothing of its own beyond what
// the platform writes.
std::vector<std::string> LibcurlHeaderItems(const std::string& accept, const std::vector<std::string>& added);

} // namespace zovozu_platform

#endif
