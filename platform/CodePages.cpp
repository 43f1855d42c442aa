// The code pages the stand-in carries and the device's ANSI code page, a
// setting of the device that a host or test chooses (ZovozuPlatformSetCodePage).

#include "platform/CodePages.h"

#include <ZovozuPlatformControl.h>

#include <iconv.h>

#include <atomic>

namespace {

struct CodePage {
    UINT number;
    const char* conversion; // iconv's name
};

// Windows' ANSI code pages: the single-byte ones and the double-byte ones of
// Japan, China, Korea and Taiwan.
const CodePage kCodePages[] = {
    {874, "CP874"},   {932, "CP932"},   {936, "CP936"},   {949, "CP949"},   {950, "CP950"},
    {1250, "CP1250"}, {1251, "CP1251"}, {1252, "CP1252"}, {1253, "CP1253"}, {1254, "CP1254"},
    {1255, "CP1255"}, {1256, "CP1256"}, {1257, "CP1257"}, {1258, "CP1258"},
};

std::atomic<UINT> gAnsiCodePage{1252};

} // namespace

namespace zovozu_platform {

const char* CodePageConversionName(UINT codePage)
{
    for (const CodePage& page : kCodePages) {
        if (page.number == codePage)
            return page.conversion;
    }
    return nullptr;
}

UINT AnsiCodePage()
{
    return gAnsiCodePage.load();
}

} // namespace zovozu_platform

using namespace zovozu_platform;

BOOL ZovozuPlatformSetCodePage(UINT codePage)
{
    const char* conversion = CodePageConversionName(codePage);
    if (conversion == nullptr)
        return FALSE;
    // The C library's conversions are modules of their own: one that is not
    // installed is refused here rather than at every conversion.
    const iconv_t probe = iconv_open(conversion, "UTF-16LE");
    if (probe == reinterpret_cast<iconv_t>(-1))
        return FALSE;
    iconv_close(probe);
    gAnsiCodePage.store(codePage);
    return TRUE;
}

UINT GetACP(void)
{
    return AnsiCodePage();
}
