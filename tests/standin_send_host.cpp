// The Linux counterpart of dll_send_host for the end-to-end comparison: calls
// libZovozuDOZ's NorrikSend with its arguments (UTF-8, here ASCII or as the
// UTF-8 decoder of norrik-send reads them) and prints the result.
//   standin_send_host USER PASSWORD STATUS OUTPUT

#include "tools/norrik_send/Utf.h" // norrik-send's strict UTF-8 decoder

#include <ZovozuDOZ.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fputs("usage: standin_send_host USER PASSWORD STATUS OUTPUT\n", stderr);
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
