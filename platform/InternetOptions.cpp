// Options of an internet session: the waits of what is opened under it.

#include "platform/Failure.h"
#include "platform/InternetHandles.h"
#include "platform/TestSeam.h"

#include <wininet.h>

#include <cstring>

using namespace zovozu_platform;

BOOL InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength)
{
    const std::shared_ptr<InternetSession> session = HandleTable::Find<InternetSession>(handle);
    if (session == nullptr) {
        const bool internet = HandleTable::Find<InternetConnection>(handle) != nullptr ||
                              HandleTable::Find<HttpRequestObject>(handle) != nullptr;
        return Fail(internet ? ERROR_INTERNET_INCORRECT_HANDLE_TYPE : ERROR_INVALID_HANDLE, FALSE);
    }
    long* wait = nullptr;
    switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
        wait = &session->timeouts.connectMs;
        break;
    case INTERNET_OPTION_SEND_TIMEOUT:
        wait = &session->timeouts.sendMs;
        break;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
        wait = &session->timeouts.receiveMs;
        break;
    default:
        return Fail(ERROR_INTERNET_INVALID_OPTION, FALSE);
    }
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
