#include "tools/norrik_send/AnsiText.h"

#include <windows.h>

namespace norrik_send {

namespace {

// Measured, never written.
long long Measure(const std::u16string& text, DWORD flags, BOOL* replaced)
{
    const int length = WideCharToMultiByte(CP_ACP, flags, reinterpret_cast<LPCWSTR>(text.c_str()),
                                           static_cast<int>(text.size()), nullptr, 0, nullptr, replaced);
    return length > 0 ? length : -1;
}

} // namespace

unsigned AnsiCodePage()
{
    return GetACP();
}

long long AnsiLength(const std::u16string& text)
{
    return text.empty() ? 0 : Measure(text, 0, nullptr);
}

// Without best fit, which would send a similar character in its place.
bool AnsiLacks(const std::u16string& character)
{
    BOOL replaced = FALSE;
    return Measure(character, WC_NO_BEST_FIT_CHARS, &replaced) < 0 || replaced != FALSE;
}

} // namespace norrik_send
