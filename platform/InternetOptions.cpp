// Options of internet handles: the waits of a handle and of what is opened
// under it afterwards.

#include "platform/Failure.h"
#include "platform/InternetHandles.h"
#include "platform/TestSeam.h"

#include <wininet.h>

#include <cstring>

using namespace zovozu_platform;

namespace {

// The wait that `option` names; null for another option.
long Timeouts::*WaitOf(DWORD option)
{
    switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
        return &Timeouts::connectMs;
    case INTERNET_OPTION_SEND_TIMEOUT:
        return &Timeouts::sendMs;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
        return &Timeouts::receiveMs;
    default:
        return nullptr;
    }
}

// Checks the call's option and milliseconds, then hands them to `apply`.
template <class Apply>
BOOL SetWait(DWORD option, LPVOID buffer, DWORD bufferLength, Apply apply)
{
    long Timeouts::*wait = WaitOf(option);
    if (wait == nullptr)
        return Fail(ERROR_INTERNET_INVALID_OPTION, FALSE);
    DWORD ms = 0;
    if (buffer == nullptr || bufferLength != sizeof ms)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    std::memcpy(&ms, buffer, sizeof ms);
    // Every wait keeps a bound: neither 0 nor "infinite" is taken.
    if (ms == 0 || ms > 0x7FFFFFFFu)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (const DWORD error = SeamFailure(SeamCall::InternetSetOptionW, ERROR_INTERNET_INTERNAL_ERROR))
        return Fail(error, FALSE, SeamCause());
    apply(wait, static_cast<long>(ms));
    return TRUE;
}

} // namespace

BOOL InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength)
{
    const OperationScope operation("InternetSetOptionW");
    const auto setShared = [&](SharedTimeouts& shared) {
        return SetWait(option, buffer, bufferLength,
                       [&shared](long Timeouts::*wait, long ms) { shared.Set(wait, ms); });
    };
    if (const std::shared_ptr<InternetSession> session = HandleTable::Find<InternetSession>(handle))
        return setShared(session->timeouts);
    if (const std::shared_ptr<InternetConnection> connection = HandleTable::Find<InternetConnection>(handle))
        return setShared(connection->timeouts);
    if (const std::shared_ptr<HttpRequestObject> request = HandleTable::Find<HttpRequestObject>(handle)) {
        std::lock_guard<std::mutex> hold(request->busy);
        if (request->transfer.Started())
            return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE, FALSE); // its waits are under way
        Timeouts& timeouts = request->head.timeouts;
        return SetWait(option, buffer, bufferLength,
                       [&timeouts](long Timeouts::*wait, long ms) { timeouts.*wait = ms; });
    }
    return Fail(ERROR_INVALID_HANDLE, FALSE);
}
