#ifndef ZOVOZU_TOOLS_NORRIK_SEND_UTF_H
#define ZOVOZU_TOOLS_NORRIK_SEND_UTF_H

#include <string>

namespace norrik_send {

// Strict UTF-8 to UTF-16; false for anything that is not well-formed.
bool Utf8ToUtf16(const std::string& text, std::u16string& out);

// UTF-16 to UTF-8; false (with U+FFFD for each) when it holds a lone
// surrogate.
bool Utf16ToUtf8(const std::u16string& text, std::string& out);

} // namespace norrik_send

#endif
