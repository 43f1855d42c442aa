// norrik-send on this system: links libZovozuDOZ.so and calls NorrikSend
// through its export, with the UTF-8 arguments as UTF-16; the platform's
// routing serves --connect-to, and its ANSI code page --code-page.

#include "tools/norrik_send/Command.h"
#include "tools/norrik_send/Utf.h"

#include <ZovozuDOZ.h>
#include <ZovozuPlatformControl.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Makes UTF-8 for the platform's char-based calls. Utf16ToUtf8's result is ignored, so a lone
// surrogate goes through as U+FFFD rather than stopping the call.
std::string Narrow(const std::u16string& text)
{
    std::string out;
    norrik_send::Utf16ToUtf8(text, out);
    return out;
}

// File operations use POSIX calls on UTF-8 paths, routing and the code page go through the
// platform control library, and Send calls NorrikSend directly.
class LinuxHost : public norrik_send::Host {
public:
    bool AddRoute(const std::u16string& rule, std::string& why) override
    {
        if (ZovozuPlatformAddRoute(Narrow(rule).c_str()))
            return true;
        // A refused rule is always reported as being of the wrong form.
        why = "--connect-to takes HOST1:PORT1:HOST2:PORT2, not \"" + Narrow(rule) + "\"";
        return false;
    }
    bool CanRoute() const override { return true; }
    bool SetCodePage(unsigned codePage, std::string&) override { return ZovozuPlatformSetCodePage(codePage) != FALSE; }
    bool CanSetCodePage() const override { return true; }
    std::FILE* OpenForReading(const std::u16string& path) override { return std::fopen(Narrow(path).c_str(), "rb"); }
    int Send(const std::u16string& user, const std::u16string& password, const std::u16string& status,
             const std::u16string& output) override
    {
        return NorrikSend(user.c_str(), password.c_str(), status.c_str(), output.c_str());
    }
    long long FileSize(const std::u16string& path) override
    {
        struct stat info;
        // stat follows symbolic links, so a link to a regular file gives its target's size; a
        // missing path or any other kind of file gives -1.
        return stat(Narrow(path).c_str(), &info) == 0 && S_ISREG(info.st_mode) ? static_cast<long long>(info.st_size)
                                                                               : -1;
    }
    bool IsNotARegularFile(const std::u16string& path) override
    {
        struct stat info;
        // A missing path gives false here just as a regular file does; FileSize tells those two
        // apart.
        return stat(Narrow(path).c_str(), &info) == 0 && !S_ISREG(info.st_mode);
    }
    bool CanMake(const std::u16string& path, std::string& why) override
    {
        const std::string name = Narrow(path);
        // O_EXCL makes the probe fail rather than open a file already at `path`; the unlink right
        // after leaves nothing behind.
        const int made = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (made >= 0) {
            close(made);
            unlink(name.c_str());
            return true;
        }
        // errno is still the one open set, because nothing runs between the failed open and this
        // check.
        if (errno == ENOENT)
            why = "its folder does not exist";
        else if (errno == ENOTDIR)
            why = "its folder is not a folder";
        else
            why = std::string("no file can be made in its folder (") + std::strerror(errno) + ")";
        return false;
    }
    bool Replace(const std::u16string& from, const std::u16string& to, std::string& why) override
    {
        // rename replaces an existing `to` in one step; across file systems it fails, and errno
        // gives the reason.
        if (std::rename(Narrow(from).c_str(), Narrow(to).c_str()) == 0)
            return true;
        why = std::strerror(errno);
        return false;
    }
    void Remove(const std::u16string& path) override { unlink(Narrow(path).c_str()); }
    unsigned long RunNumber() override { return static_cast<unsigned long>(getpid()); }
    std::string LastPlatformFailure() override
    {
        ZovozuPlatformFailure failure;
        if (!ZovozuPlatformLastFailure(&failure))
            return "";
        // Gives a line such as "op failed with error N (origin code: text) on subject"; the
        // parenthesis and the subject are added only when the record has them.
        std::string line = std::string(failure.operation) + " failed with error " + std::to_string(failure.error);
        if (failure.origin[0] != 0)
            line += std::string(" (") + failure.origin + " " + std::to_string(failure.code) + ": " + failure.text + ")";
        else if (failure.text[0] != 0)
            line += std::string(" (") + failure.text + ")";
        if (failure.subject[0] != 0)
            line += std::string(" on ") + failure.subject;
        return line;
    }
    std::string SendFailureHint() override { return "nothing answered at the service's host"; }
    bool NoReplyCame() override
    {
        ZovozuPlatformFailure failure;
        // The platform's last failing operation being the request's end call is what counts as "no
        // reply came".
        return ZovozuPlatformLastFailure(&failure) && std::strcmp(failure.operation, "HttpEndRequestW") == 0;
    }
};

} // namespace

int main(int argc, char** argv)
{
    std::vector<norrik_send::Argument> args;
    // Each argument is kept, valid or not, so Run sees them in the same order and number as given,
    // starting after the program name.
    for (int i = 1; i < argc; ++i) {
        norrik_send::Argument arg;
        arg.valid = norrik_send::Utf8ToUtf16(argv[i], arg.text);
        args.push_back(arg);
    }
    LinuxHost host;
    return norrik_send::Run(args, host);
}
