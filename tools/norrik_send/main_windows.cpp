// norrik-send.exe: loads ZovozuDOZ.dll at run time and calls NorrikSend
// through its ordinal, with the arguments as the system hands them over
// (UTF-16). The system's internet library has no routing, so --connect-to
// is refused; the system's ANSI code page is in force, so is --code-page.

#include "tools/norrik_send/Command.h"
#include "tools/norrik_send/Utf.h"

#include <ZovozuDOZ.h>

#include <windows.h>
#include <wininet.h>

#include <fcntl.h>
#include <io.h>

namespace {

typedef int (*NorrikSendFunction)(LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR);
const WORD kNorrikSendOrdinal = 1;

LPCWSTR Wide(const std::u16string& text)
{
    return reinterpret_cast<LPCWSTR>(text.c_str());
}

class WindowsHost : public norrik_send::Host {
public:
    explicit WindowsHost(NorrikSendFunction send) : send_(send) {}
    bool AddRoute(const std::u16string&, std::string& why) override
    {
        why =
            "--connect-to is not available on Windows: the system's internet library has no routing "
            "(map the service's host name in the hosts file instead)";
        return false;
    }
    bool CanRoute() const override { return false; }
    bool SetCodePage(unsigned, std::string& why) override
    {
        why = "--code-page is not available on Windows: the system's ANSI code page (" + std::to_string(GetACP()) +
              " here) is in force, and it follows the system's locale";
        return false;
    }
    bool CanSetCodePage() const override { return false; }
    std::FILE* OpenForReading(const std::u16string& path) override { return _wfopen(Wide(path), L"rb"); }
    int Send(const std::u16string& user, const std::u16string& password, const std::u16string& status,
             const std::u16string& output) override
    {
        SetLastError(ERROR_SUCCESS);
        const int result = send_(Wide(user), Wide(password), Wide(status), Wide(output));
        lastError_ = GetLastError();
        lastResult_ = result;
        return result;
    }
    long long FileSize(const std::u16string& path) override
    {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExW(Wide(path), GetFileExInfoStandard, &data) ||
            (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return -1;
        return static_cast<long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    }
    bool IsNotARegularFile(const std::u16string& path) override
    {
        const DWORD attributes = GetFileAttributesW(Wide(path));
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0;
    }
    bool CanMake(const std::u16string& path, std::string& why) override
    {
        const HANDLE made = CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (made != INVALID_HANDLE_VALUE) {
            CloseHandle(made);
            return true;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_PATH_NOT_FOUND)
            why = "its folder does not exist";
        else if (error == ERROR_ACCESS_DENIED)
            why = "no file can be made in its folder (access denied)";
        else
            why = "no file can be made in its folder (error " + std::to_string(error) + ")";
        return false;
    }
    bool Replace(const std::u16string& from, const std::u16string& to, std::string& why) override
    {
        if (MoveFileExW(Wide(from), Wide(to), MOVEFILE_REPLACE_EXISTING))
            return true;
        why = "error " + std::to_string(GetLastError());
        return false;
    }
    void Remove(const std::u16string& path) override { DeleteFileW(Wide(path)); }
    unsigned long RunNumber() override { return GetCurrentProcessId(); }
    // The system keeps no record of why its calls failed beyond the last
    // error: as the call left it, which is the failed step's when a step
    // failed (the clean-up after it succeeds and leaves it alone). After a
    // 999 the library has gone on to the file, whose calls may set it even
    // when they succeed: it tells nothing then.
    std::string LastPlatformFailure() override
    {
        if (lastError_ == ERROR_SUCCESS || lastResult_ == NORRIK_DONE)
            return "";
        return "the last error after the call is " + std::to_string(lastError_) + " (" + SystemText(lastError_) + ")";
    }
    std::string SendFailureHint() override
    {
        switch (lastError_) {
        case ERROR_INTERNET_NAME_NOT_RESOLVED:
            return "the service's host name is unknown here: the system's internet library looks it up only when "
                   "the request is sent; map " ZOVOZUDOZ_SERVICE_HOST " in the hosts file";
        case ERROR_INTERNET_CANNOT_CONNECT:
            return "nothing is listening at the service's host, port 80";
        case ERROR_INTERNET_TIMEOUT:
            return "the service's host did not answer in time";
        default:
            return "nothing answered at the service's host";
        }
    }
    bool NoReplyCame() override { return false; }

private:
    // The error's text from the internet library's messages, or the system's.
    static std::string SystemText(DWORD error)
    {
        WCHAR text[512] = {};
        const DWORD flags = FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK;
        HMODULE internet = GetModuleHandleW(L"wininet.dll");
        DWORD length = internet != nullptr
                           ? FormatMessageW(flags | FORMAT_MESSAGE_FROM_HMODULE, internet, error, 0, text, 512, nullptr)
                           : 0;
        if (length == 0)
            length = FormatMessageW(flags | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, 0, text, 512, nullptr);
        while (length > 0 && (text[length - 1] == L' ' || text[length - 1] == L'.'))
            --length;
        std::string out;
        norrik_send::Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(text), length), out);
        return length > 0 ? out : "no text for it";
    }

    NorrikSendFunction send_;
    DWORD lastError_ = ERROR_SUCCESS;
    int lastResult_ = 0;
};

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // Lines end in LF alone, as on every other system.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    HMODULE library = LoadLibraryW(L"ZovozuDOZ.dll");
    if (library == nullptr) {
        std::fprintf(stderr, "norrik-send: cannot load ZovozuDOZ.dll (error %lu)\n", GetLastError());
        return 2;
    }
    // Through void*: an export's address is typeless until the host names it.
    const NorrikSendFunction send = reinterpret_cast<NorrikSendFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(kNorrikSendOrdinal))));
    if (send == nullptr) {
        std::fprintf(stderr, "norrik-send: ZovozuDOZ.dll has no export %u\n", kNorrikSendOrdinal);
        FreeLibrary(library);
        return 2;
    }
    std::vector<norrik_send::Argument> args;
    for (int i = 1; i < argc; ++i)
        args.push_back({std::u16string(reinterpret_cast<const char16_t*>(argv[i])), true});
    WindowsHost host(send);
    const int status = norrik_send::Run(args, host);
    FreeLibrary(library);
    return status;
}
