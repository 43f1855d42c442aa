// Opens one connection by name through the platform and says how it went:
//   resolver_probe HOST CONNECT_TIMEOUT_MS
// prints "connected=0|1 error=N ms=N threads=BEFORE/AFTER descriptors=BEFORE/AFTER".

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
    if (argc != 3)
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
    if (connection != nullptr)
        InternetCloseHandle(connection);
    std::printf("connected=%d error=%u ms=%ld threads=%d/%d descriptors=%d/%d\n", connection != nullptr,
                static_cast<unsigned>(error), ms, threadsBefore, EntriesIn("/proc/self/task") + 1, descriptorsBefore,
                EntriesIn("/proc/self/fd"));
    InternetCloseHandle(session);
    return 0;
}
