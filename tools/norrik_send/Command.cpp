#include "tools/norrik_send/Command.h"

#include "tools/norrik_send/AnsiText.h"
#include "tools/norrik_send/ServiceReply.h"
#include "tools/norrik_send/Utf.h"

#include <ZovozuDOZ.h>

#include <cstring>

namespace norrik_send {

namespace {

const char kUsageHead[] =
    "usage: norrik-send [options] USER PASSWORD STATUS OUTPUT\n"
    "       norrik-send [options] --password-file FILE USER STATUS OUTPUT\n"
    "\n"
    "Posts STATUS to the status service (" ZOVOZUDOZ_SERVICE_HOST
    ", port 80) as USER\n"
    "and writes the service's reply into the file OUTPUT.\n"
    "\n"
    "options:\n"
    "  --raw                    send STATUS as it is; by default it is form-encoded\n"
    "                           (percent-encoding of its UTF-8 bytes); warns of\n"
    "                           characters the service will not read as given\n"
    "  --password-file FILE     read the password from the first line of FILE\n"
    "                           (- for standard input) instead of an argument\n";
const char kUsageRouting[] =
    "  --connect-to H1:P1:H2:P2\n"
    "                           connect to H2:P2 where the service H1:P1 is asked\n"
    "                           for (curl's syntax; empty fields match any);\n"
    "                           may be given more than once\n";
const char kUsageCodePage[] =
    "  --code-page N            the device's ANSI code page, in which USER, PASSWORD\n"
    "                           and a --raw STATUS go out: 874, 932, 936, 949, 950\n"
    "                           or 1250-1258 (default 1252)\n";
const char kUsageTail[] =
    "  --help                   this text\n"
    "  --version                the version\n"
    "  --                       what follows is USER, PASSWORD, STATUS and OUTPUT,\n"
    "                           even when it starts with \"-\" (a status \"-5 degrees\")\n"
    "\n"
    "The limits (693 bytes for USER, \":\" and PASSWORD, 992 for STATUS) count\n"
    "bytes of the ANSI code page in force, two for each character of a\n"
    "double-byte code page.\n"
    "\n"
    "The reply goes to a new file beside OUTPUT first, and replaces OUTPUT only\n"
    "once it is whole: OUTPUT is never seen half written. That a new file can be\n"
    "made beside OUTPUT is checked before anything is sent.\n"
    "\n"
    "exit status:\n"
    "  0  the exchange ran to its end (result 999) and the reply is in OUTPUT\n"
    "  1  any other result: the step that failed is named\n"
    "  2  a usage error: nothing was sent\n"
    "  3  the status was posted, but no reply came, or no whole reply could be\n"
    "     saved\n"
    "  4  the status was posted and the service refused it (its error document\n"
    "     is in OUTPUT, and what it said is printed)\n";

enum ExitStatus { kDone = 0, kFailed = 1, kUsageError = 2, kNotSaved = 3, kRefused = 4 };
// Not an exit status: the command has done all it was asked (--help, --version).
const int kStop = -1;

// More than any error document of the service's.
const size_t kRefusalReadLimit = 64 * 1024;

// Enough for the longest credentials the library takes, and a line end.
const size_t kPasswordLineLimit = NORRIK_MAX_CREDENTIALS + 2;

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

// The first line of the file, without its line end; never more than the
// credentials can use.
bool ReadPasswordLine(std::FILE* in, std::string& password, std::string& why)
{
    password.clear();
    int c;
    while ((c = std::fgetc(in)) != EOF && c != '\n') {
        if (password.size() == kPasswordLineLimit) {
            why = "is longer than any password the library takes (" + std::to_string(NORRIK_MAX_CREDENTIALS) +
                  " bytes with the user and \":\")";
            return false;
        }
        password += static_cast<char>(c);
    }
    if (std::ferror(in)) {
        why = "cannot be read";
        return false;
    }
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    return true;
}

// 1166 as "1,166".
std::string Grouped(size_t number)
{
    std::string digits = std::to_string(number);
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

// The first `limit` bytes of the file (fewer when it is shorter; none when
// it cannot be read).
std::string ReadStart(Host& host, const std::u16string& path, size_t limit)
{
    std::string bytes(limit, '\0');
    std::FILE* in = host.OpenForReading(path);
    const size_t got = in != nullptr ? std::fread(&bytes[0], 1, limit, in) : 0;
    if (in != nullptr)
        std::fclose(in);
    bytes.resize(got);
    return bytes;
}

// The lengths were checked before sending: what is left to blame.
std::string Meaning(int result, Host& host)
{
    std::string meaning = NorrikResultMeaning(result);
    if (result == NORRIK_SEND_FAILED)
        meaning += " (" + host.SendFailureHint() + ")";
    return meaning;
}

// The characters of the text, each as one or two UTF-16 units.
std::vector<std::u16string> Characters(const std::u16string& text)
{
    std::vector<std::u16string> characters;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                          text[i + 1] <= 0xDFFF;
        characters.push_back(text.substr(i, pair ? 2 : 1));
        if (pair)
            ++i;
    }
    return characters;
}

// "a", "b", "c": each named once, in the order they come.
std::string Listed(const std::vector<std::u16string>& characters)
{
    std::vector<std::u16string> seen;
    std::string out;
    for (const std::u16string& c : characters) {
        bool again = false;
        for (const std::u16string& s : seen)
            again = again || s == c;
        if (again)
            continue;
        seen.push_back(c);
        if (!out.empty())
            out += ", ";
        out += "\"" + Printable(c) + "\"";
    }
    return out;
}

// A raw status goes out as it is: say, before it is sent, what the service
// will not read as given.
void WarnOfRawStatus(const std::u16string& status)
{
    std::vector<std::u16string> syntax;
    std::vector<std::u16string> lacked;
    for (const std::u16string& c : Characters(status)) {
        if (c == u"&" || c == u"=" || c == u"+" || c == u"%")
            syntax.push_back(c);
        else if (AnsiLacks(c))
            lacked.push_back(c);
    }
    if (!syntax.empty())
        std::fprintf(stderr,
                     "norrik-send: warning: STATUS holds %s, which --raw sends as they are, and the service reads "
                     "the body as a form: \"&\" ends the status, \"=\" separates a name from its value, \"+\" is a "
                     "space and \"%%\" starts an escape\n",
                     Listed(syntax).c_str());
    if (!lacked.empty())
        std::fprintf(stderr,
                     "norrik-send: warning: code page %u lacks %s in STATUS: with --raw, each goes out as \"?\" or as "
                     "a similar character (without --raw the status goes out form-encoded, whole)\n",
                     AnsiCodePage(), Listed(lacked).c_str());
}

// --code-page N; false when refused (reported).
bool SetCodePage(const std::u16string& value, Host& host)
{
    unsigned codePage = 0;
    bool number = !value.empty() && value.size() <= 5;
    for (char16_t c : value) {
        number = number && c >= u'0' && c <= u'9';
        codePage = codePage * 10 + (number ? static_cast<unsigned>(c - u'0') : 0);
    }
    std::string why = "--code-page takes 874, 932, 936, 949, 950 or 1250-1258, not \"" + Printable(value) + "\"";
    if (number && host.SetCodePage(codePage, why))
        return true;
    UsageError(why);
    return false;
}

// What the command line asks for, once read.
struct Options {
    bool raw = false;
    bool passwordFromFile = false;
    std::u16string passwordSource;
    std::vector<Argument> positional;
};

// What goes to the library, checked.
struct Request {
    std::u16string user;
    std::u16string password;
    std::u16string status; // form-encoded unless --raw
    std::u16string output;
    std::u16string partial; // the new file beside OUTPUT the library writes
};

// Reads the options and the positional arguments (the password from its file
// when asked): kDone with `options` filled in, or the exit status to end with
// (--help and --version have done their work; a usage error is reported).
int ParseOptions(const std::vector<Argument>& args, Host& host, Options& options)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::u16string& arg = args[i].text;
        if (arg == u"--version") {
            std::printf("norrik-send %s\n", ZOVOZUDOZ_VERSION);
            return kStop;
        } else if (arg == u"--help" || arg == u"-h") {
            std::fputs(kUsageHead, stdout);
            if (host.CanRoute())
                std::fputs(kUsageRouting, stdout);
            if (host.CanSetCodePage())
                std::fputs(kUsageCodePage, stdout);
            std::fputs(kUsageTail, stdout);
            return kStop;
        } else if (arg == u"--raw") {
            options.raw = true;
        } else if (arg == u"--password-file" || arg == u"--connect-to" || arg == u"--code-page") {
            if (i + 1 == args.size())
                return UsageError(Printable(arg) + " needs a value");
            const Argument& value = args[++i];
            std::string why;
            if (!value.valid) {
                return UsageError(Printable(arg) + " takes text in UTF-8");
            } else if (arg == u"--password-file") {
                options.passwordFromFile = true;
                options.passwordSource = value.text;
            } else if (arg == u"--code-page") {
                if (!SetCodePage(value.text, host))
                    return kUsageError;
            } else if (!host.AddRoute(value.text, why)) {
                return UsageError(why);
            }
        } else if (arg == u"--") {
            options.positional.insert(options.positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (arg.size() > 1 && arg[0] == u'-') {
            return UsageError("unknown option " + Printable(arg));
        } else {
            options.positional.push_back(args[i]);
        }
    }
    const size_t wanted = options.passwordFromFile ? 3 : 4;
    if (options.positional.size() != wanted)
        return UsageError(options.passwordFromFile ? "needs USER STATUS OUTPUT" : "needs USER PASSWORD STATUS OUTPUT");
    if (options.passwordFromFile) {
        const bool fromInput = options.passwordSource == u"-";
        std::FILE* in = fromInput ? stdin : host.OpenForReading(options.passwordSource);
        std::string line;
        std::string why = "cannot be opened";
        const bool read = in != nullptr && ReadPasswordLine(in, line, why);
        if (in != nullptr && !fromInput)
            std::fclose(in);
        if (!read)
            return UsageError("the password file " + Printable(options.passwordSource) + " " + why);
        Argument password;
        password.valid = Utf8ToUtf16(line, password.text);
        options.positional.insert(options.positional.begin() + 1, password);
    }
    const char* names[] = {"USER", "PASSWORD", "STATUS", "OUTPUT"};
    for (int k = 0; k < 4; ++k) {
        if (!options.positional[k].valid)
            return UsageError(std::string(names[k]) + " is not valid UTF-8");
    }
    return kDone;
}

// Encodes the status, holds the arguments to the library's limits and makes
// sure the reply can be saved, all before anything is sent: kDone with
// `request` filled in, or a usage error.
int CheckRequest(const Options& options, Host& host, Request& request)
{
    request.user = options.positional[0].text;
    request.password = options.positional[1].text;
    request.status = options.positional[2].text;
    request.output = options.positional[3].text;
    if (!options.raw) {
        std::string utf8;
        if (!Utf16ToUtf8(request.status, utf8))
            return UsageError("STATUS holds half a character (a lone surrogate); --raw sends it as it is");
        // Form-encoded, the status is plain ASCII.
        Utf8ToUtf16(FormEncode(utf8), request.status);
    }
    // The limits, in the bytes that the library's conversion will make,
    // checked here so that they can be named.
    const std::string codePage = "code page " + std::to_string(AnsiCodePage());
    const long long user = AnsiLength(request.user);
    const long long password = AnsiLength(request.password);
    const long long status = AnsiLength(request.status);
    if (user < 0 || password < 0 || status < 0)
        return UsageError(std::string(user < 0       ? "USER"
                                      : password < 0 ? "PASSWORD"
                                                     : "STATUS") +
                          " cannot be converted to " + codePage);
    const long long credentials = user + 1 + password;
    if (credentials > NORRIK_MAX_CREDENTIALS)
        return UsageError("user, \":\" and password are " + Grouped(static_cast<size_t>(credentials)) + " bytes in " +
                          codePage + "; the limit is " + std::to_string(NORRIK_MAX_CREDENTIALS));
    if (status > NORRIK_MAX_STATUS)
        return UsageError("status is " + Grouped(static_cast<size_t>(status)) + " bytes" +
                          (options.raw ? " in " + codePage : " once form-encoded") + "; the limit is " +
                          std::to_string(NORRIK_MAX_STATUS));
    const std::u16string& output = request.output;
    if (output.empty())
        return UsageError("OUTPUT is empty");
    if (host.IsNotARegularFile(output))
        return UsageError(Printable(output) + " is not a regular file");

    // The library writes to a name beside OUTPUT that did not exist before;
    // only a whole reply moves over OUTPUT.
    std::u16string& partial = request.partial;
    for (unsigned n = 0; partial.empty() || host.FileSize(partial) >= 0 || host.IsNotARegularFile(partial); ++n) {
        std::u16string suffix;
        Utf8ToUtf16(".partial-" + std::to_string(host.RunNumber()) + "-" + std::to_string(n), suffix);
        partial = output + suffix;
    }
    // Whatever can be known about saving the reply is known before the
    // status goes out: a second run after a fix must not post twice.
    std::string why;
    if (!host.CanMake(partial, why))
        return UsageError("the reply cannot be saved to " + Printable(output) + ": " + why + "; nothing was sent");
    if (options.raw)
        WarnOfRawStatus(request.status);
    return kDone;
}

// Sends the status, moves a whole reply over OUTPUT and reports: the exit
// status.
int SendAndSave(const Request& request, Host& host)
{
    const int result = host.Send(request.user, request.password, request.status, request.partial);
    const std::string output = Printable(request.output);
    std::string line = "norrik-send: " + std::to_string(result) + ": " + Meaning(result, host);
    int exitStatus = result == NORRIK_DONE ? kDone : kFailed;
    bool libraryFailed = result != NORRIK_DONE;
    if (result == NORRIK_DONE) {
        const long long size = host.FileSize(request.partial);
        std::string said;
        std::string why;
        if (size < 0) {
            libraryFailed = true;
            // The library removes the file when no reply came, when it failed
            // to arrive whole and when it failed to be written: only the
            // platform's record, where there is one, tells which.
            if (host.NoReplyCame())
                line += "; the status was posted, but no reply came: nothing was saved to " + output;
            else
                line +=
                    "; the status was posted, but no whole reply was received, or it could not be written: "
                    "nothing was saved to " +
                    output;
            exitStatus = kNotSaved;
        } else if (!host.Replace(request.partial, request.output, why)) {
            line += "; the status was posted, but the reply could not be saved to " + output + " (" + why + ")";
            exitStatus = kNotSaved;
        } else if (IsServiceRefusal(ReadStart(host, request.output, kRefusalReadLimit), said)) {
            line += "; the service refused the status: " + said + " (its reply is in " + output + ")";
            exitStatus = kRefused;
        } else {
            line += "; reply of " + std::to_string(size) + " bytes in " + output;
        }
    }
    // What the platform knows of a failure the library had: the call, and
    // what lay under it.
    const std::string platform = host.LastPlatformFailure();
    if (libraryFailed && !platform.empty())
        line += "\n  the platform: " + platform;
    host.Remove(request.partial); // gone already, unless something failed
    std::fprintf(stderr, "%s\n", line.c_str());
    return exitStatus;
}

} // namespace

int Run(const std::vector<Argument>& args, Host& host)
{
    Options options;
    if (const int stop = ParseOptions(args, host, options))
        return stop == kStop ? kDone : stop;
    Request request;
    if (const int failed = CheckRequest(options, host, request))
        return failed;
    return SendAndSave(request, host);
}

} // namespace norrik_send
