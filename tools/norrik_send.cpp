// norrik-send: posts a status through libZovozuDOZ's NorrikSend, as a host on
// the device would, and says in one line how it went.

#include <ZovozuDOZ.h>
#include <ZovozuPlatformControl.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// `ZOVOZUDOZ_SERVICE_HOST` is joined to the neighbouring literals at compile time, so the host
// named in the help is the library's own.
const char kUsage[] =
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
    "                           (- for standard input) instead of an argument\n"
    "  --connect-to H1:P1:H2:P2 connect to H2:P2 where the service H1:P1 is asked\n"
    "                           for (curl's syntax; empty fields match any);\n"
    "                           may be given more than once\n"
    "  --help                   this text\n"
    "\n"
    "exit status: 0 when the exchange ran to its end (result 999), 1 for any other\n"
    "result, 2 for a usage error\n";

// The exit statuses promised at the end of the usage text.
enum ExitStatus { kDone = 0, kFailed = 1, kUsageError = 2 };

int UsageError(const std::string& message)
{
    // The problem and the pointer to --help go to standard error as two lines.
    std::cerr << "norrik-send: " << message << "\n(norrik-send --help tells how to use it)\n";
    return kUsageError;
}

// Strict UTF-8 to UTF-16; false for anything that is not well-formed.
bool Utf8ToUtf16(const std::string& text, std::u16string& out)
{
    // On false, `out` holds the units converted before the bad byte.
    out.clear();
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // Leads 0xC0 and 0xC1 are refused here, since they could only start overlong two-byte
            // forms.
            extra = 1, c = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, c = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, c = lead & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        // Compares against what remains after the lead byte; the subtraction cannot wrap because
        // `i < text.size()`.
        if (extra > text.size() - i - 1)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Example: "é" is C3 A9; c starts as 0x03, then 0x03 << 6 | 0x29 = 0xE9.
            c = c << 6 | (next & 0x3F);
        }
        // `minimum` rejects overlong forms (E0 80 80 would give 0, below 0x800); code points above
        // 0x10FFFF and encoded surrogates are refused too.
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        if (c >= 0x10000) {
            // Example: U+1F600 less 0x10000 is 0xF600; 0xF600 >> 10 = 0x3D gives 0xD83D, and
            // 0xF600 & 0x3FF = 0x200 gives 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += extra + 1;
    }
    return true;
}

// application/x-www-form-urlencoded: letters, digits and "*-._" stay, a
// space becomes "+", every other byte "%XX".
std::string FormEncode(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Taking each byte as unsigned keeps `c >> 4` within 0 to 15, so UTF-8 bytes index `hex`
    // correctly. Example: "a b/é" becomes "a+b%2F%C3%A9".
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

bool ReadPasswordLine(const std::string& source, std::string& password)
{
    std::ifstream file;
    std::istream* in = &std::cin;
    // "-" reads the password from standard input; any other value is a file path.
    if (source != "-") {
        file.open(source, std::ios::binary);
        if (!file)
            return false;
        in = &file;
    }
    // An empty file sets eof without a line, and that is accepted as an empty password; only a
    // failed read without eof is refused.
    if (!std::getline(*in, password) && !in->eof())
        return false;
    // Drops the carriage return of a CRLF line end, so such a file gives the same password.
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    return true;
}

// Maps the library's result codes to the one-line explanation printed after the number;
// `NORRIK_MAX_CREDENTIALS` and `NORRIK_MAX_STATUS` appear in the text as the likely causes.
std::string Meaning(int result)
{
    switch (result) {
    case NORRIK_SESSION_FAILED:
        return "the internet session could not be opened";
    case NORRIK_CONNECT_FAILED:
        return "the connection to the service's host could not be opened (unknown host name?)";
    case NORRIK_REQUEST_FAILED:
        return "the request could not be opened";
    case NORRIK_HEADERS_FAILED:
        return "the header text could not be added to the request (user, \":\" and password longer than " +
               std::to_string(NORRIK_MAX_CREDENTIALS) + " bytes?)";
    case NORRIK_SEND_FAILED:
        return "the request head could not be sent (nothing listening, or a status longer than " +
               std::to_string(NORRIK_MAX_STATUS) + " bytes?)";
    case NORRIK_BODY_FAILED:
        return "the body could not be written";
    case NORRIK_DONE:
        return "the exchange ran to its end";
    default:
        return "not a result the library gives";
    }
}

} // namespace

int main(int argc, char** argv)
{
    bool raw = false;
    bool passwordFromFile = false;
    std::string passwordSource;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help ends the run at once with status 0, whatever else is on the command line.
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return kDone;
        } else if (arg == "--raw") {
            raw = true;
        } else if (arg == "--password-file" || arg == "--connect-to") {
            if (i + 1 == argc)
                return UsageError(arg + " needs a value");
            const std::string value = argv[++i];
            if (arg == "--password-file") {
                passwordFromFile = true;
                passwordSource = value;
            } else if (!ZovozuPlatformAddRoute(value.c_str())) {
                return UsageError("--connect-to takes HOST1:PORT1:HOST2:PORT2, not \"" + value + "\"");
            }
        } else if (arg == "--") {
            // Everything after "--" is positional, even when it starts with "-", for example a
            // status "-5 degrees".
            positional.insert(positional.end(), argv + i + 1, argv + argc);
            break;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    // With --password-file the password is not on the command line, so only three positional
    // arguments are expected.
    const size_t wanted = passwordFromFile ? 3 : 4;
    if (positional.size() != wanted)
        return UsageError(passwordFromFile ? "needs USER STATUS OUTPUT" : "needs USER PASSWORD STATUS OUTPUT");
    std::string password;
    if (passwordFromFile) {
        if (!ReadPasswordLine(passwordSource, password))
            return UsageError("cannot read the password from " + passwordSource);
        // Putting the password at index 1 gives the same USER, PASSWORD, STATUS, OUTPUT layout as
        // without the option, which the code below relies on.
        positional.insert(positional.begin() + 1, password);
    }
    const char* names[] = {"USER", "PASSWORD", "STATUS", "OUTPUT"};
    std::u16string wide[4];
    // All four are checked as strict UTF-8 before anything is sent. The form-encoded status
    // converted next is pure ASCII, so its result is not checked.
    for (int k = 0; k < 4; ++k) {
        if (!Utf8ToUtf16(positional[k], wide[k]))
            return UsageError(std::string(names[k]) + " is not valid UTF-8");
    }
    // Form-encoded, the status is plain ASCII.
    if (!raw)
        Utf8ToUtf16(FormEncode(positional[2]), wide[2]);
    const std::string& output = positional[3];

    // The library writes the service's reply into the file named by the fourth argument.
    const int result = NorrikSend(wide[0].c_str(), wide[1].c_str(), wide[2].c_str(), wide[3].c_str());
    std::string line = "norrik-send: " + std::to_string(result) + ": " + Meaning(result);
    if (result == NORRIK_DONE) {
        struct stat info;
        // After a successful exchange, an existing OUTPUT is taken as the saved reply, and its
        // size is reported.
        if (stat(output.c_str(), &info) == 0)
            line += "; reply of " + std::to_string(info.st_size) + " bytes in " + output;
        else
            line += ", but the reply could not be saved to " + output;
    }
    std::cerr << line << "\n";
    // Any result other than `NORRIK_DONE`, including codes `Meaning` does not know, gives exit
    // status 1.
    return result == NORRIK_DONE ? kDone : kFailed;
}
