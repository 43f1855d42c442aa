#include "Command.h"

#include "Utf.h"

#include <ZovozuDOZ.h>

#include <cstring>

namespace norrik_send {

namespace {

const char kUsageHead[] =
    "usage: norrik-send [options] USER PASSWORD STATUS OUTPUT\n"
    "       norrik-send [options] --password-file FILE USER STATUS OUTPUT\n"
    "\n"
    "Posts STATUS to the status service (" ZOVOZUDOZ_SERVICE_HOST ", port 80) as USER\n"
    "and writes the service's reply into the file OUTPUT.\n"
    "\n"
    "options:\n"
    "  --raw                    send STATUS as it is; by default it is form-encoded\n"
    "                           (percent-encoding of its UTF-8 bytes)\n"
    "  --password-file FILE     read the password from the first line of FILE\n"
    "                           (- for standard input) instead of an argument\n";
const char kUsageRouting[] =
    "  --connect-to H1:P1:H2:P2 connect to H2:P2 where the service H1:P1 is asked\n"
    "                           for (curl's syntax; empty fields match any);\n"
    "                           may be given more than once\n";
const char kUsageTail[] =
    "  --help                   this text\n"
    "\n"
    "exit status: 0 when the exchange ran to its end (result 999), 1 for any other\n"
    "result, 2 for a usage error\n";

enum ExitStatus { kDone = 0, kFailed = 1, kUsageError = 2 };

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "norrik-send: %s\n(norrik-send --help tells how to use it)\n", message.c_str());
    return kUsageError;
}

std::string Printable(const std::u16string& text)
{
    std::string out;
    Utf16ToUtf8(text, out);
    return out;
}

// application/x-www-form-urlencoded: letters, digits and "*-._" stay, a
// space becomes "+", every other byte "%XX".
std::string FormEncode(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::strchr("*-._", c) != nullptr) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The first line of the file, without its line end.
bool ReadPasswordLine(std::FILE* in, std::string& password)
{
    password.clear();
    int c;
    while ((c = std::fgetc(in)) != EOF && c != '\n')
        password += static_cast<char>(c);
    if (std::ferror(in))
        return false;
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    return true;
}

std::string Meaning(int result)
{
    std::string meaning = NorrikResultMeaning(result);
    if (result == NORRIK_HEADERS_FAILED)
        meaning += " (user, \":\" and password longer than " + std::to_string(NORRIK_MAX_CREDENTIALS) + " bytes?)";
    else if (result == NORRIK_SEND_FAILED)
        meaning += " (nothing listening, or a status longer than " + std::to_string(NORRIK_MAX_STATUS) + " bytes?)";
    return meaning;
}

} // namespace

int Run(const std::vector<Argument>& args, Host& host)
{
    bool raw = false;
    bool passwordFromFile = false;
    std::u16string passwordSource;
    std::vector<Argument> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::u16string& arg = args[i].text;
        if (arg == u"--help" || arg == u"-h") {
            std::fputs(kUsageHead, stdout);
            if (host.CanRoute())
                std::fputs(kUsageRouting, stdout);
            std::fputs(kUsageTail, stdout);
            return kDone;
        } else if (arg == u"--raw") {
            raw = true;
        } else if (arg == u"--password-file" || arg == u"--connect-to") {
            if (i + 1 == args.size())
                return UsageError(Printable(arg) + " needs a value");
            const Argument& value = args[++i];
            std::string why;
            if (!value.valid) {
                return UsageError(Printable(arg) + " takes text in UTF-8");
            } else if (arg == u"--password-file") {
                passwordFromFile = true;
                passwordSource = value.text;
            } else if (!host.AddRoute(value.text, why)) {
                return UsageError(why);
            }
        } else if (arg == u"--") {
            positional.insert(positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (arg.size() > 1 && arg[0] == u'-') {
            return UsageError("unknown option " + Printable(arg));
        } else {
            positional.push_back(args[i]);
        }
    }
    const size_t wanted = passwordFromFile ? 3 : 4;
    if (positional.size() != wanted)
        return UsageError(passwordFromFile ? "needs USER STATUS OUTPUT" : "needs USER PASSWORD STATUS OUTPUT");
    if (passwordFromFile) {
        const bool fromInput = passwordSource == u"-";
        std::FILE* in = fromInput ? stdin : host.OpenForReading(passwordSource);
        std::string line;
        const bool read = in != nullptr && ReadPasswordLine(in, line);
        if (in != nullptr && !fromInput)
            std::fclose(in);
        if (!read)
            return UsageError("cannot read the password from " + Printable(passwordSource));
        Argument password;
        password.valid = Utf8ToUtf16(line, password.text);
        positional.insert(positional.begin() + 1, password);
    }
    const char* names[] = {"USER", "PASSWORD", "STATUS", "OUTPUT"};
    for (int k = 0; k < 4; ++k) {
        if (!positional[k].valid)
            return UsageError(std::string(names[k]) + " is not valid UTF-8");
    }
    std::u16string status = positional[2].text;
    if (!raw) {
        std::string utf8;
        if (!Utf16ToUtf8(status, utf8))
            return UsageError("STATUS holds half a character (a lone surrogate); --raw sends it as it is");
        // Form-encoded, the status is plain ASCII.
        Utf8ToUtf16(FormEncode(utf8), status);
    }
    const std::u16string& output = positional[3].text;

    const int result = host.Send(positional[0].text, positional[1].text, status, output);
    std::string line = "norrik-send: " + std::to_string(result) + ": " + Meaning(result);
    if (result == NORRIK_DONE) {
        const long long size = host.FileSize(output);
        if (size >= 0)
            line += "; reply of " + std::to_string(size) + " bytes in " + Printable(output);
        else
            line += ", but the reply could not be saved to " + Printable(output);
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    return result == NORRIK_DONE ? kDone : kFailed;
}

} // namespace norrik_send
