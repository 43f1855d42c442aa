// Options of internet handles: the waits of a handle and of what is opened
// under it afterwards.

#include "platform/Failure.h"
#include "platform/InternetHandles.h"
#include "platform/TestSeam.h"

#include <wininet.h>

#include <cstring>

using namespace zovozu_platform;

namespace {

// The wait that `option` names in `timeouts`; null for another option.
long* WaitOf(Timeouts& timeouts, DWORD option)
{
    switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
        return &timeouts.connectMs;
    case INTERNET_OPTION_SEND_TIMEOUT:
        return &timeouts.sendMs;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
        return &timeouts.receiveMs;
    default:
        return nullptr;
    }
}

BOOL SetWait(Timeouts& timeouts, DWORD option, LPVOID buffer, DWORD bufferLength)
{
    long* wait = WaitOf(timeouts, option);
    if (wait == nullptr)
        return Fail(ERROR_INTERNET_INVALID_OPTION, FALSE);
    DWORD ms = 0;
    if (buffer == nullptr || bufferLength != sizeof ms)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    std::memcpy(&ms, buffer, sizeof ms);
    // Every wait keeps a bound: neither 0 nor "infinite" is taken.
    if (ms == 0 || ms > 0x7FFFFFFFu)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (SeamFails(SeamCall::InternetSetOptionW))
        return Fail(ERROR_INTERNET_INTERNAL_ERROR, FALSE);
    *wait = static_cast<long>(ms);
    return TRUE;
}

} // namespace

BOOL InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength)
{
    if (const std::shared_ptr<InternetSession> session = HandleTable::Find<InternetSession>(handle))
        return SetWait(session->timeouts, option, buffer, bufferLength);
    if (const std::shared_ptr<InternetConnection> connection = HandleTable::Find<InternetConnection>(handle))
        return SetWait(connection->timeouts, option, buffer, bufferLength);
    if (const std::shared_ptr<HttpRequestObject> request = HandleTable::Find<HttpRequestObject>(handle)) {
        std::lock_guard<std::mutex> hold(request->busy);
        if (request->transfer.Started())
            return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE, FALSE); // its waits are under way
        return SetWait(request->head.timeouts, option, buffer, bufferLength);
    }
    return Fail(ERROR_INVALID_HANDLE, FALSE);
}
