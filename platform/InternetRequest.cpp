// The steps of one request: headers, head, body, end, reply.

#include "platform/Failure.h"
#include "platform/HeaderText.h"
#include "platform/InternetHandles.h"
#include "platform/TestSeam.h"
#include "platform/WideStrings.h"

#include <wininet.h>

using namespace zovozu_platform;

namespace {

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
    OperationScope::About(HttpTransfer::Describe(target->head));
    if (moved == nullptr || (buffer == nullptr && size > 0))
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    *moved = 0;
    std::lock_guard<std::mutex> hold(target->busy);
    if (const DWORD error = SeamFailure(call, ERROR_INTERNET_CONNECTION_RESET))
        return Fail(error, FALSE, SeamCause());
    size_t count = 0;
    const DWORD error = step(target->transfer, size, count);
    *moved = static_cast<DWORD>(count);
    return Report(error, target->transfer);
}

} // namespace

BOOL HttpAddRequestHeadersW(HINTERNET request, LPCWSTR headers, DWORD headersLength, DWORD modifiers)
{
    const OperationScope operation("HttpAddRequestHeadersW");
    const std::shared_ptr<HttpRequestObject> target = RequestFor(request);
    if (target == nullptr)
        return FALSE;
    if (headers == nullptr || (modifiers != 0 && modifiers != HTTP_ADDREQ_FLAG_ADD))
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    std::lock_guard<std::mutex> hold(target->busy);
    if (target->transfer.Started())
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE, FALSE);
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
    OperationScope::About(HttpTransfer::Describe(target->head));
    // The record only announces the body's length; headers and body data
    // travel by their own calls.
    if (buffersIn != nullptr && (buffersIn->dwStructSize != sizeof(INTERNET_BUFFERSW) || buffersIn->Next != nullptr ||
                                 buffersIn->lpcszHeader != nullptr || buffersIn->lpvBuffer != nullptr))
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    std::lock_guard<std::mutex> hold(target->busy);
    if (const DWORD error = SeamFailure(SeamCall::HttpSendRequestExW, ERROR_INTERNET_CANNOT_CONNECT))
        return Fail(error, FALSE, SeamCause());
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
    OperationScope::About(HttpTransfer::Describe(target->head));
    std::lock_guard<std::mutex> hold(target->busy);
    if (const DWORD error = SeamFailure(SeamCall::HttpEndRequestW, ERROR_INTERNET_CONNECTION_RESET))
        return Fail(error, FALSE, SeamCause());
    return Report(target->transfer.End(), target->transfer);
}

BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead)
{
    const OperationScope operation("InternetReadFile");
    return MoveBytes(
        request, buffer, bytesToRead, bytesRead, SeamCall::InternetReadFile,
        [buffer](HttpTransfer& transfer, DWORD size, size_t& moved) { return transfer.Read(buffer, size, moved); });
}
