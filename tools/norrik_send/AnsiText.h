#ifndef ZOVOZU_TOOLS_NORRIK_SEND_ANSI_TEXT_H
#define ZOVOZU_TOOLS_NORRIK_SEND_ANSI_TEXT_H

// What the library's conversion to the device's ANSI code page makes of a
// text, asked of the same conversion: the system's, or the stand-in's with
// the code page chosen for it.

#include <string>

namespace norrik_send {

unsigned AnsiCodePage();

// The text's length in bytes; -1 when the conversion fails.
long long AnsiLength(const std::u16string& text);

// Whether the code page lacks the character (one or two UTF-16 units), so
// that it would not arrive as itself.
bool AnsiLacks(const std::u16string& character);

} // namespace norrik_send

#endif
