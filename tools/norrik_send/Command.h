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
    // A file to read the password from; null when it cannot be opened.
    virtual std::FILE* OpenForReading(const std::u16string& path) = 0;
    virtual int Send(const std::u16string& user, const std::u16string& password, const std::u16string& status,
                     const std::u16string& output) = 0;
    // The file's size; -1 when there is no such file.
    virtual long long FileSize(const std::u16string& path) = 0;
};

// Runs the command; returns the exit status (0 for result 999, 1 for any
// other result, 2 for a usage error).
int Run(const std::vector<Argument>& args, Host& host);

} // namespace norrik_send

#endif
