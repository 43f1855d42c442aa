#ifndef ZOVOZU_TOOLS_NORRIK_SEND_COMMAND_H
#define ZOVOZU_TOOLS_NORRIK_SEND_COMMAND_H

// norrik-send's command line, its form encoding and its report, the same on
// every system; what differs between systems is behind Host.

#include <cstdio>
#include <string>
#include <vector>

namespace norrik_send {

// One argument as the system handed it over; not valid when it could not be
// read as text (malformed UTF-8).
struct Argument {
    std::u16string text;
    bool valid;
};

class Host {
public:
    virtual ~Host() = default;
    // Routing (--connect-to): false with the reason when refused.
    virtual bool AddRoute(const std::u16string& rule, std::string& why) = 0;
    virtual bool CanRoute() const = 0;
    // The device's ANSI code page: the system's own, or on the stand-in the one
    // chosen with --code-page (false, with the reason, when it cannot be).
    virtual bool SetCodePage(unsigned codePage, std::string& why) = 0;
    virtual bool CanSetCodePage() const = 0;
    // A file to read the password from; null when it cannot be opened.
    virtual std::FILE* OpenForReading(const std::u16string& path) = 0;
    virtual int Send(const std::u16string& user, const std::u16string& password, const std::u16string& status,
                     const std::u16string& output) = 0;
    // The file's size; -1 when there is no such file.
    virtual long long FileSize(const std::u16string& path) = 0;
    // Whether something that is not a regular file (a folder, a FIFO, a
    // device) stands at `path`.
    virtual bool IsNotARegularFile(const std::u16string& path) = 0;
    // Makes `path` as a new file and removes it again: whether a file can be
    // made there; false, with the reason, when not.
    virtual bool CanMake(const std::u16string& path, std::string& why) = 0;
    // Moves `from` over `to`; false, with the reason, when it cannot.
    virtual bool Replace(const std::u16string& from, const std::u16string& to, std::string& why) = 0;
    virtual void Remove(const std::u16string& path) = 0;
    // A number that differs between concurrent runs (the process id).
    virtual unsigned long RunNumber() = 0;
    // Why the platform's last failing operation on this thread failed, as a
    // line of text; empty when the platform keeps no such record.
    virtual std::string LastPlatformFailure() = 0;
    // What most likely kept the request head from going out (result 5), once
    // the arguments' lengths have been ruled out.
    virtual std::string SendFailureHint() = 0;
    // Whether the platform's record shows that the end of the request failed:
    // the status went out and no reply came. False where no such record is
    // kept.
    virtual bool NoReplyCame() = 0;
};

// Runs the command; returns the exit status: 0 when the exchange ran to its
// end and the reply is saved, 1 for a result other than 999, 2 for a usage
// error (nothing sent), 3 for 999 with no reply or none saved, 4 for 999 with
// the service's refusal saved.
int Run(const std::vector<Argument>& args, Host& host);

} // namespace norrik_send

#endif
