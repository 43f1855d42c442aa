/*
 * Defines the recording double's versions of the platform calls the core makes; where
 * DoubleNames.h is forced in, they compile under its renamed names. Each function appends one line
 * naming the call and its arguments to the current RecordingPlatform's calls, then answers from
 * its settings: it fails when its own name is in `failing`, returns fixed handle values, serves
 * `reply` in pieces and keeps WriteFile's bytes. All of it lives in one static RecordingPlatform
 * that Reset clears and points `current` at, and a call before any Reset makes one itself. Handles
 * print by role, so a line reads like "InternetCloseHandle(request)".
 */
#include "tests/support/RecordingPlatform.h"
#include "tests/support/WideText.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

using zovozu_test::RecordingPlatform;

namespace {

RecordingPlatform* current = nullptr;
// Offset of the next reply byte InternetReadFile gives; it lives outside the struct, so Reset
// zeroes it itself.
size_t replyAt = 0;

// Distinct, recognisable handle values.
HINTERNET const kSession = reinterpret_cast<HINTERNET>(0x5e55);
// Name maps these back to words in the record; any other pointer prints as "unknown".
HINTERNET const kConnection = reinterpret_cast<HINTERNET>(0xc044);
HINTERNET const kRequest = reinterpret_cast<HINTERNET>(0x4e90);
HANDLE const kFile = reinterpret_cast<HANDLE>(0xf11e);

RecordingPlatform& Platform()
{
    return current != nullptr ? *current : RecordingPlatform::Reset();
}

bool Fails(const char* operation)
{
    // Exact match on the function's name: "InternetOpenW" in failing makes only that function
    // fail, on every call until the next Reset.
    return Platform().failing.count(operation) != 0;
}

std::string Name(const void* handle)
{
    if (handle == nullptr)
        return "null";
    if (handle == kSession)
        return "session";
    if (handle == kConnection)
        return "connection";
    if (handle == kRequest)
        return "request";
    if (handle == kFile)
        return "file";
    return "unknown";
}

// A wide string as printable ASCII in quotes, CR and LF spelled out.
std::string Text(LPCWSTR text)
{
    if (text == nullptr)
        return "null";
    std::string out = "\"";
    for (; *text != 0; ++text) {
        if (*text == '\r')
            out += "\\r";
        else if (*text == '\n')
            out += "\\n";
        else if (*text >= 0x20 && *text < 0x7F)
            out += static_cast<char>(*text);
        else {
            char escaped[16];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(*text));
            out += escaped;
        }
    }
    return out + "\"";
}

// A wide string's ASCII characters, "?" for any other.
std::string Ascii(LPCWSTR text)
{
    std::string out;
    for (; text != nullptr && *text != 0; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

std::string Hex(DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
    return text;
}

void Record(const std::string& line)
{
    Platform().calls.push_back(line);
}

} // namespace

RecordingPlatform& RecordingPlatform::Reset()
{
    static RecordingPlatform platform;
    // Assigning a fresh struct clears every list and setting but keeps the address, so references
    // from earlier Platform calls still reach the double in use.
    platform = RecordingPlatform();
    current = &platform;
    replyAt = 0;
    return platform;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength, LPSTR destination,
                        int destinationSize, LPCSTR defaultChar, LPBOOL usedDefaultChar)
{
    const std::string text = Text(source);
    Record("WideCharToMultiByte(" + std::to_string(codePage) + ", " + std::to_string(flags) + ", " +
           (text.size() > 40 ? text.substr(0, 40) + "...\"" : text) + ", " + std::to_string(sourceLength) + ", " +
           std::to_string(destinationSize) + ", " + (defaultChar ? "char" : "null") + ", " +
           (usedDefaultChar ? "flag" : "null") + ")");
    // A text listed in unconvertible fails before any byte is written.
    if (Platform().unconvertible.count(Ascii(source)) != 0)
        return 0;
    // Latin-1 is enough for the double; anything above becomes "?".
    int written = 0;
    // Copies through the terminator, which the source must have since sourceLength is only
    // recorded; a full buffer before it returns 0: "abc" into 3 bytes writes a, b, c, then stops
    // with 0.
    for (;; ++source) {
        if (written == destinationSize)
            return 0;
        destination[written++] = *source < 0x100 ? static_cast<char>(*source) : '?';
        if (*source == 0)
            return written;
    }
}

int lstrlenW(LPCWSTR text)
{
    int length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...)
{
    Record("_snwprintf(" + std::to_string(count) + ", " + Text(format) + ")");
    va_list args;
    va_start(args, format);
    zovozu_test::WideString out;
    // Only %s is replaced, by the next wide-string argument; any other character, other %
    // sequences included, is copied as is, so "%s:%s" with "a" and "b" gives "a:b".
    for (const WCHAR* f = format; *f != 0; ++f) {
        if (f[0] == '%' && f[1] == 's') {
            out += va_arg(args, const WCHAR*);
            ++f;
        } else {
            out += *f;
        }
    }
    va_end(args);
    // Failing, it fills the buffer exactly: the runtime then reports success
    // and leaves no terminator.
    if (Fails("_snwprintf"))
        out.resize(count, TEXT('x'));
    // Over count returns -1 and writes nothing; exactly count copies it all with no terminator:
    // count 5 and "hello" returns 5.
    if (out.size() > count)
        return -1;
    std::memcpy(buffer, out.data(), out.size() * sizeof(WCHAR));
    if (out.size() < count)
        buffer[out.size()] = 0;
    return static_cast<int>(out.size());
}

HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass, DWORD flags)
{
    Record("InternetOpenW(" + Text(agent) + ", " + std::to_string(accessType) + ", " + Text(proxy) + ", " +
           Text(proxyBypass) + ", " + std::to_string(flags) + ")");
    // No session state is kept; each successful call returns the same session handle.
    return Fails("InternetOpenW") ? nullptr : kSession;
}

BOOL InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength)
{
    DWORD value = 0;
    // Only a DWORD-sized value is decoded; any other buffer prints as 0 beside its length.
    if (buffer != nullptr && bufferLength == sizeof value)
        std::memcpy(&value, buffer, sizeof value);
    Record("InternetSetOptionW(" + Name(handle) + ", " + std::to_string(option) + ", " + std::to_string(value) + ", " +
           std::to_string(bufferLength) + ")");
    return Fails("InternetSetOptionW") ? FALSE : TRUE;
}

HINTERNET InternetConnectW(HINTERNET session, LPCWSTR serverName, INTERNET_PORT serverPort, LPCWSTR userName,
                           LPCWSTR password, DWORD service, DWORD flags, DWORD_PTR context)
{
    Record("InternetConnectW(" + Name(session) + ", " + Text(serverName) + ", " + std::to_string(serverPort) + ", " +
           Text(userName) + ", " + Text(password) + ", " + std::to_string(service) + ", " + std::to_string(flags) +
           ", " + std::to_string(context) + ")");
    return Fails("InternetConnectW") ? nullptr : kConnection;
}

HINTERNET HttpOpenRequestW(HINTERNET connection, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version, LPCWSTR referrer,
                           LPCWSTR* acceptTypes, DWORD flags, DWORD_PTR context)
{
    std::string accept = "null";
    if (acceptTypes != nullptr) {
        accept = "[";
        for (LPCWSTR* type = acceptTypes; *type != nullptr; ++type)
            accept += Text(*type) + ", ";
        accept += "null]";
    }
    Record("HttpOpenRequestW(" + Name(connection) + ", " + Text(verb) + ", " + Text(objectName) + ", " + Text(version) +
           ", " + Text(referrer) + ", " + accept + ", " + Hex(flags) + ", " + std::to_string(context) + ")");
    return Fails("HttpOpenRequestW") ? nullptr : kRequest;
}

BOOL HttpAddRequestHeadersW(HINTERNET request, LPCWSTR headers, DWORD headersLength, DWORD modifiers)
{
    Record("HttpAddRequestHeadersW(" + Name(request) + ", " + Text(headers) + ", " +
           std::to_string(static_cast<int>(headersLength)) + ", " + Hex(modifiers) + ")");
    return Fails("HttpAddRequestHeadersW") ? FALSE : TRUE;
}

BOOL HttpSendRequestExW(HINTERNET request, LPINTERNET_BUFFERSW in, LPINTERNET_BUFFERSW out, DWORD flags,
                        DWORD_PTR context)
{
    std::string record = "null";
    if (in != nullptr) {
        // Next and lpvBuffer print only as handle names, so a body passed here is not recorded.
        record = "{" + std::to_string(in->dwStructSize) + ", " + Name(in->Next) + ", " + Text(in->lpcszHeader) + ", " +
                 std::to_string(in->dwHeadersLength) + ", " + std::to_string(in->dwHeadersTotal) + ", " +
                 Name(in->lpvBuffer) + ", " + std::to_string(in->dwBufferLength) + ", " +
                 std::to_string(in->dwBufferTotal) + ", " + std::to_string(in->dwOffsetLow) + ", " +
                 std::to_string(in->dwOffsetHigh) + "}";
    }
    Record("HttpSendRequestExW(" + Name(request) + ", " + record + ", " + Name(out) + ", " + Hex(flags) + ", " +
           std::to_string(context) + ")");
    return Fails("HttpSendRequestExW") ? FALSE : TRUE;
}

BOOL InternetWriteFile(HINTERNET request, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten)
{
    // The body goes into the record raw, without the escaping Text applies.
    Record("InternetWriteFile(" + Name(request) + ", \"" + std::string(static_cast<const char*>(buffer), bytesToWrite) +
           "\", " + std::to_string(bytesToWrite) + ")");
    *bytesWritten = Fails("InternetWriteFile") ? 0 : bytesToWrite;
    return Fails("InternetWriteFile") ? FALSE : TRUE;
}

BOOL HttpEndRequestW(HINTERNET request, LPINTERNET_BUFFERSW out, DWORD flags, DWORD_PTR context)
{
    Record("HttpEndRequestW(" + Name(request) + ", " + Name(out) + ", " + Hex(flags) + ", " + std::to_string(context) +
           ")");
    return Fails("HttpEndRequestW") ? FALSE : TRUE;
}

BOOL HttpQueryInfoW(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index)
{
    Record("HttpQueryInfoW(" + Name(request) + ", " + Hex(infoLevel) + ", " + std::to_string(*bufferLength) + ", " +
           Name(index) + ")");
    // Only a DWORD-sized buffer is filled, with `status`, whatever infoLevel asks for; any other
    // size fails.
    if (Fails("HttpQueryInfoW") || *bufferLength != sizeof(DWORD))
        return FALSE;
    const DWORD status = static_cast<DWORD>(Platform().status);
    std::memcpy(buffer, &status, sizeof status);
    return TRUE;
}

BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead)
{
    RecordingPlatform& platform = Platform();
    Record("InternetReadFile(" + Name(request) + ", " + std::to_string(bytesToRead) + ", " +
           std::to_string(*bytesRead) + ")");
    if (Fails("InternetReadFile"))
        return FALSE;
    // Each read gives the least of the caller's size, readPiece and what remains: a 2500-byte
    // reply with readPiece 1000 gives 1000, 1000, 500, then 0 bytes with TRUE.
    const size_t n = std::min<size_t>({bytesToRead, platform.readPiece, platform.reply.size() - replyAt});
    std::memcpy(buffer, platform.reply.data() + replyAt, n);
    replyAt += n;
    *bytesRead = static_cast<DWORD>(n);
    return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle)
{
    // Closing always succeeds here, whatever the handle.
    Record("InternetCloseHandle(" + Name(handle) + ")");
    return TRUE;
}

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD attributes, HANDLE templateFile)
{
    Record("CreateFileW(" + Text(path) + ", " + Hex(access) + ", " + std::to_string(shareMode) + ", " + Name(security) +
           ", " + std::to_string(disposition) + ", " + Hex(attributes) + ", " + Name(templateFile) + ")");
    // A null path fails the same way as a listed failure.
    return Fails("CreateFileW") || path == nullptr ? INVALID_HANDLE_VALUE : kFile;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped)
{
    Record("WriteFile(" + Name(file) + ", " + std::to_string(count) + ", " + Name(overlapped) + ")");
    *written = 0;
    if (Fails("WriteFile"))
        return FALSE;
    // All bytes are kept even under shortWrites, which only lowers the reported count: 10 bytes
    // report 9.
    Platform().fileBytes.append(static_cast<const char*>(buffer), count);
    *written = Platform().shortWrites && count > 0 ? count - 1 : count;
    return TRUE;
}

// Failing, it still releases the handle, as the platform's does.
BOOL CloseHandle(HANDLE handle)
{
    Record("CloseHandle(" + Name(handle) + ")");
    return Fails("CloseHandle") ? FALSE : TRUE;
}

BOOL DeleteFileW(LPCWSTR path)
{
    Record("DeleteFileW(" + Text(path) + ")");
    // Deleting forgets everything written, whatever the path.
    Platform().fileBytes.clear();
    return TRUE;
}
