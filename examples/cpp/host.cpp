// A minimal host of ZovozuDOZ in C++: posts a status, says how it went.
//   host-cpp USER PASSWORD STATUS OUTPUT [HOST:PORT]
// With HOST:PORT the stand-in platform routes the service's fixed host
// there, for example to a local tools/status-service (not on Windows).
#include <ZovozuDOZ.h>
#ifndef _WIN32
#include <ZovozuPlatformControl.h>
#endif

#include <iostream>
#include <string>

namespace {

// ASCII to the platform's wide text: enough for an example.
std::basic_string<WCHAR> Wide(const std::string& text)
{
    return std::basic_string<WCHAR>(text.begin(), text.end());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        std::cerr << "usage: " << argv[0] << " USER PASSWORD STATUS OUTPUT [HOST:PORT]\n";
        return 2;
    }
#ifndef _WIN32
    const std::string rule = std::string(ZOVOZUDOZ_SERVICE_HOST) + ":" + std::to_string(ZOVOZUDOZ_SERVICE_PORT) + ":" +
                             (argc == 6 ? argv[5] : "");
    if (argc == 6 && !ZovozuPlatformAddRoute(rule.c_str())) {
        std::cerr << "not a HOST:PORT: " << argv[5] << "\n";
        return 2;
    }
#endif
    // The status goes out as given: form-encode it ("+" for a space).
    const int result =
        NorrikSend(Wide(argv[1]).c_str(), Wide(argv[2]).c_str(), Wide(argv[3]).c_str(), Wide(argv[4]).c_str());
    // 999: the reply is in OUTPUT, whole (or no file: it could not be saved);
    // any other result names the step that failed.
    std::cout << result << ": " << NorrikResultMeaning(result) << "\n";
    return result == NORRIK_DONE ? 0 : 1;
}
