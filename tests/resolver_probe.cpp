// Opens one connection by name through the platform and says how it went:
//   resolver_probe HOST CONNECT_TIMEOUT_MS [send]
// prints "connected=0|1 error=N ms=N threads=BEFORE/AFTER descriptors=BEFORE/AFTER",
// and with "send" then " sent=0|1": whether a request head reached port 80
// of one of the addresses found.

#include <ZovozuPlatformControl.h>
#include <windows.h>
#include <wininet.h>

#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int EntriesIn(const char* folder)
{
    DIR* dir = opendir(folder);
    if (dir == nullptr)
        return -1;
    int count = 0;
    while (const dirent* entry = readdir(dir))
        count += entry->d_name[0] != '.';
    closedir(dir);
    return count - 1; // this listing's own descriptor, or nothing for tasks
}

std::u16string Wide(const char* text)
{
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "send"))
        return 2;
    HINTERNET session = InternetOpenW(u"probe", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    ZovozuPlatformSetTimeouts(static_cast<DWORD>(std::atol(argv[2])), 0);
    const int threadsBefore = EntriesIn("/proc/self/task") + 1;
    const int descriptorsBefore = EntriesIn("/proc/self/fd");
    const auto start = std::chrono::steady_clock::now();
    HINTERNET connection =
        InternetConnectW(session, Wide(argv[1]).c_str(), 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1);
    const DWORD error = connection == nullptr ? GetLastError() : 0;
    const long ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    bool sent = false;
    if (connection != nullptr && argc == 4) {
        HINTERNET request = HttpOpenRequestW(connection, u"GET", u"/", nullptr, nullptr, nullptr, 0, 1);
        sent = request != nullptr && HttpSendRequestExW(request, nullptr, nullptr, 0, 0) != FALSE;
        InternetCloseHandle(request);
    }
    if (connection != nullptr)
        InternetCloseHandle(connection);
    std::printf("connected=%d error=%u ms=%ld threads=%d/%d descriptors=%d/%d", connection != nullptr,
                static_cast<unsigned>(error), ms, threadsBefore, EntriesIn("/proc/self/task") + 1, descriptorsBefore,
                EntriesIn("/proc/self/fd"));
    std::printf(argc == 4 ? " sent=%d\n" : "\n", sent);
    InternetCloseHandle(session);
    return 0;
}
