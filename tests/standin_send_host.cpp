// The Linux counterpart of dll_send_host for the end-to-end comparison: calls
// libZovozuDOZ's NorrikSend with its arguments (UTF-8, here ASCII or as the
// UTF-8 decoder of norrik-send reads them) and prints the result. With
// --stall-ms, the stand-in's waits without progress are capped at that many
// milliseconds and connecting at twice that (its test seam), so that stalled
// peers are met in seconds. With --code-page, the stand-in converts to that
// ANSI code page.
//   standin_send_host [--stall-ms N] [--code-page N] USER PASSWORD STATUS OUTPUT

#include "tools/norrik_send/Utf.h" // norrik-send's strict UTF-8 decoder

#include <ZovozuDOZ.h>
#include <ZovozuPlatformControl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    while (argc > 5 && argv[1][0] == '-') {
        if (std::strcmp(argv[1], "--stall-ms") == 0) {
            const long ms = std::atol(argv[2]);
            ZovozuPlatformSetTimeouts(static_cast<DWORD>(2 * ms), static_cast<DWORD>(ms));
        } else if (std::strcmp(argv[1], "--code-page") != 0 ||
                   !ZovozuPlatformSetCodePage(static_cast<UINT>(std::atol(argv[2])))) {
            break;
        }
        argc -= 2;
        argv += 2;
    }
    if (argc != 5) {
        std::fputs("usage: standin_send_host [--stall-ms N] [--code-page N] USER PASSWORD STATUS OUTPUT\n", stderr);
        return 2;
    }
    std::u16string wide[4];
    for (int k = 0; k < 4; ++k) {
        if (!norrik_send::Utf8ToUtf16(argv[k + 1], wide[k])) {
            std::fputs("standin_send_host: arguments must be UTF-8\n", stderr);
            return 2;
        }
    }
    std::printf("%d\n", NorrikSend(wide[0].c_str(), wide[1].c_str(), wide[2].c_str(), wide[3].c_str()));
    return 0;
}
