// One request: its opening, then its steps: headers, head, body, end, reply.

#include "platform/Failure.h"
#include "platform/HeaderText.h"
#include "platform/InternetHandles.h"
#include "platform/TestSeam.h"
#include "platform/WideStrings.h"

#include <wininet.h>

#include <cstring>

using namespace zovozu_platform;

namespace {

// Maps a transfer's result onto the BOOL the operations return: ERROR_SUCCESS gives TRUE. Any
// other code goes through Fail with the transfer's own account of why it failed, and the call
// returns FALSE.
BOOL Report(DWORD error, const HttpTransfer& transfer)
{
    return error == ERROR_SUCCESS ? TRUE : Fail(error, FALSE, transfer.WhyFailed());
}

// The open request behind `handle`; null, with the error set, for anything else.
std::shared_ptr<HttpRequestObject> RequestFor(HINTERNET handle)
{
    std::shared_ptr<HttpRequestObject> request = HandleTable::Find<HttpRequestObject>(handle);
    if (request == nullptr)
        Fail(ERROR_INVALID_HANDLE, 0);
    return request;
}

// Body bytes out or reply bytes in: `step` moves at most `size` bytes, one
// call at a time on the request, and the count moved is reported even when
// the step fails.
template <class Step>
BOOL MoveBytes(HINTERNET handle, const void* buffer, DWORD size, LPDWORD moved, SeamCall call, Step step)
{
    const std::shared_ptr<HttpRequestObject> target = RequestFor(handle);
    if (target == nullptr)
        return FALSE;
    // The head's description is attached before the checks below, so it is in place whichever of
    // them fails.
    OperationScope::AboutLater(&HttpTransfer::DescribeHead, &target->head);
    // A null buffer is allowed only with a size of zero. `moved` must be writable because it is
    // zeroed before any later failure can happen.
    if (moved == nullptr || (buffer == nullptr && size > 0))
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    *moved = 0;
    // Each step on a request holds its lock, so concurrent reads, writes and the other steps on
    // one request run one at a time.
    std::lock_guard<std::mutex> hold(target->busy);
    // The seam is checked after `*moved` is zeroed, so an injected failure reports zero bytes
    // moved.
    if (const DWORD error = SeamFailure(call, ERROR_INTERNET_CONNECTION_RESET))
        return Fail(error, FALSE, SeamCause());
    size_t count = 0;
    const DWORD error = step(target->transfer, size, count);
    *moved = static_cast<DWORD>(count);
    return Report(error, target->transfer);
}

} // namespace

// Fills the request head from the connection: agent, timeouts, the endpoint asked for, the routed
// target and its resolved addresses. It then checks the verb, object name, version and accept
// types, and registers the request as a handle under `connection`.
HINTERNET HttpOpenRequestW(HINTERNET connection, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version, LPCWSTR,
                           LPCWSTR* acceptTypes, DWORD flags, DWORD_PTR)
{
    const OperationScope operation("HttpOpenRequestW");
    const std::shared_ptr<InternetConnection> parent = HandleTable::Find<InternetConnection>(connection);
    if (parent == nullptr)
        return Fail(ERROR_INVALID_HANDLE, nullptr);
    auto request = std::make_shared<HttpRequestObject>();
    RequestHead& head = request->head;
    head.agent = parent->agent;
    head.timeouts = parent->timeouts.Get();
    head.requested = parent->requested;
    head.target = parent->target;
    head.targetAddresses = parent->targetAddresses;

    // A null verb is a GET, as on the device.
    head.verb = "GET";
    // Whenever a verb is given, it must convert to ASCII and be a token. Otherwise the call fails
    // with an invalid parameter, whatever was already stored.
    if (verb != nullptr && (!WideToAscii(verb, WideLength(verb), head.verb) || !IsToken(head.verb)))
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    // A null object name means "/". A given name must be non-empty, printable and free of spaces.
    // A name without a leading slash gets one, so "index.html" becomes "/index.html".
    std::string object = "/";
    if (objectName != nullptr && (!WideToAscii(objectName, WideLength(objectName), object) || object.empty() ||
                                  object.find_first_of(" ") != std::string::npos || !IsPrintable(object)))
        return Fail(ERROR_INTERNET_INVALID_URL, nullptr);
    head.object = object[0] == '/' ? object : "/" + object;

    std::string versionText;
    // A null or empty version leaves `versionText` empty, so `http10` stays false. Only the exact
    // strings "HTTP/1.1" and "HTTP/1.0" are accepted.
    if (version != nullptr && version[0] != 0 &&
        (!WideToAscii(version, WideLength(version), versionText) ||
         (versionText != "HTTP/1.1" && versionText != "HTTP/1.0")))
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    head.http10 = versionText == "HTTP/1.0";

    std::string accept;
    for (LPCWSTR* type = acceptTypes; type != nullptr && *type != nullptr; ++type) {
        std::string text;
        if (!WideToAscii(*type, WideLength(*type), text) || !IsPrintable(text) || text.empty())
            return Fail(ERROR_INVALID_PARAMETER, nullptr);
        accept += (accept.empty() ? "" : ", ") + text;
    }
    head.accept = accept;
    // These two flags become request headers. Other flag bits are ignored.
    if (flags & INTERNET_FLAG_PRAGMA_NOCACHE)
        head.headers.push_back("Pragma: no-cache");
    if (flags & INTERNET_FLAG_RELOAD)
        head.headers.push_back("Cache-Control: no-cache");
    // The seam is consulted only after every check has passed and before the handle is added, so
    // an injected failure leaves no handle behind.
    if (const DWORD error = SeamFailure(SeamCall::HttpOpenRequestW, ERROR_NOT_ENOUGH_MEMORY))
        return Fail(error, nullptr, SeamCause());
    return HandleTable::Add(std::move(request), connection);
}

BOOL HttpAddRequestHeadersW(HINTERNET request, LPCWSTR headers, DWORD headersLength, DWORD modifiers)
{
    const OperationScope operation("HttpAddRequestHeadersW");
    const std::shared_ptr<HttpRequestObject> target = RequestFor(request);
    if (target == nullptr)
        return FALSE;
    // Only 0 and HTTP_ADDREQ_FLAG_ADD are accepted, and both take the same path.
    if (headers == nullptr || (modifiers != 0 && modifiers != HTTP_ADDREQ_FLAG_ADD))
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    std::lock_guard<std::mutex> hold(target->busy);
    // Headers may only be added before the transfer has started.
    if (target->transfer.Started())
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE, FALSE);
    // A length of (DWORD)-1 means the text is null-terminated and is measured here.
    const size_t length = headersLength == static_cast<DWORD>(-1) ? WideLength(headers) : headersLength;
    if (const DWORD error = SeamFailure(SeamCall::HttpAddRequestHeadersW, ERROR_NOT_ENOUGH_MEMORY))
        return Fail(error, FALSE, SeamCause());
    if (!ParseHeaderText(headers, length, target->head.headers))
        return Fail(ERROR_HTTP_INVALID_HEADER, FALSE);
    return TRUE;
}

BOOL HttpSendRequestExW(HINTERNET request, LPINTERNET_BUFFERSW buffersIn, LPINTERNET_BUFFERSW, DWORD, DWORD_PTR)
{
    const OperationScope operation("HttpSendRequestExW");
    const std::shared_ptr<HttpRequestObject> target = RequestFor(request);
    if (target == nullptr)
        return FALSE;
    OperationScope::AboutLater(&HttpTransfer::DescribeHead, &target->head);
    // The record only announces the body's length; headers and body data
    // travel by their own calls.
    if (buffersIn != nullptr && (buffersIn->dwStructSize != sizeof(INTERNET_BUFFERSW) || buffersIn->Next != nullptr ||
                                 buffersIn->lpcszHeader != nullptr || buffersIn->lpvBuffer != nullptr))
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    std::lock_guard<std::mutex> hold(target->busy);
    if (const DWORD error = SeamFailure(SeamCall::HttpSendRequestExW, ERROR_INTERNET_CANNOT_CONNECT))
        return Fail(error, FALSE, SeamCause());
    // With no record, the announced body length is 0.
    return Report(target->transfer.Start(target->head, buffersIn != nullptr ? buffersIn->dwBufferTotal : 0),
                  target->transfer);
}

BOOL InternetWriteFile(HINTERNET request, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten)
{
    const OperationScope operation("InternetWriteFile");
    return MoveBytes(
        request, buffer, bytesToWrite, bytesWritten, SeamCall::InternetWriteFile,
        [buffer](HttpTransfer& transfer, DWORD size, size_t& moved) { return transfer.Write(buffer, size, moved); });
}

BOOL HttpEndRequestW(HINTERNET request, LPINTERNET_BUFFERSW, DWORD, DWORD_PTR)
{
    const OperationScope operation("HttpEndRequestW");
    const std::shared_ptr<HttpRequestObject> target = RequestFor(request);
    if (target == nullptr)
        return FALSE;
    OperationScope::AboutLater(&HttpTransfer::DescribeHead, &target->head);
    std::lock_guard<std::mutex> hold(target->busy);
    if (const DWORD error = SeamFailure(SeamCall::HttpEndRequestW, ERROR_INTERNET_CONNECTION_RESET))
        return Fail(error, FALSE, SeamCause());
    return Report(target->transfer.End(), target->transfer);
}

// Answers only the numeric status code, at index 0. Any other query fails with
// ERROR_HTTP_INVALID_QUERY_REQUEST.
BOOL HttpQueryInfoW(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index)
{
    const OperationScope operation("HttpQueryInfoW");
    const std::shared_ptr<HttpRequestObject> target = RequestFor(request);
    if (target == nullptr)
        return FALSE;
    OperationScope::AboutLater(&HttpTransfer::DescribeHead, &target->head);
    if (infoLevel != (HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER) || (index != nullptr && *index != 0))
        return Fail(ERROR_HTTP_INVALID_QUERY_REQUEST, FALSE);
    if (bufferLength == nullptr)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    DWORD status = 0;
    // A size probe comes first: a null buffer, or a length under 4, gets the needed length 4 and
    // ERROR_INSUFFICIENT_BUFFER. This happens before the lock and the seam, so a probe never uses
    // up an injected failure.
    if (buffer == nullptr || *bufferLength < sizeof status) {
        *bufferLength = sizeof status;
        return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
    }
    std::lock_guard<std::mutex> hold(target->busy);
    if (const DWORD error = SeamFailure(SeamCall::HttpQueryInfoW, ERROR_HTTP_HEADER_NOT_FOUND))
        return Fail(error, FALSE, SeamCause());
    long replyStatus = 0;
    // The transfer's error is passed on as it is, without the transfer's explanation.
    if (const DWORD error = target->transfer.ReplyStatus(replyStatus))
        return Fail(error, FALSE);
    status = static_cast<DWORD>(replyStatus);
    // Copied byte by byte, because the caller's buffer is not required to be aligned for a DWORD.
    std::memcpy(buffer, &status, sizeof status);
    *bufferLength = sizeof status;
    return TRUE;
}

BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead)
{
    const OperationScope operation("InternetReadFile");
    return MoveBytes(
        request, buffer, bytesToRead, bytesRead, SeamCall::InternetReadFile,
        [buffer](HttpTransfer& transfer, DWORD size, size_t& moved) { return transfer.Read(buffer, size, moved); });
}
