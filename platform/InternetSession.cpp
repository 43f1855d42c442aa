// Sessions and connections: what each keeps for the requests under it.

#include "platform/Failure.h"
#include "platform/HeaderText.h"
#include "platform/HostNames.h"
#include "platform/InternetHandles.h"
#include "platform/NameResolution.h"
#include "platform/TestSeam.h"
#include "platform/WideStrings.h"

#include <wininet.h>

using namespace zovozu_platform;

namespace {

// curl_global_init runs once per process, with CURL_GLOBAL_NOTHING. Its result is not checked.
void InitialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_NOTHING); });
}

} // namespace

HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass, DWORD flags)
{
    const OperationScope operation("InternetOpenW");
    // Direct access only (the preconfigured type means the same here), and
    // synchronous operation only.
    const bool direct = accessType == INTERNET_OPEN_TYPE_DIRECT || accessType == 0;
    if (!direct || flags != 0 || (proxy != nullptr && proxy[0] != 0) || (proxyBypass != nullptr && proxyBypass[0] != 0))
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    auto session = std::make_shared<InternetSession>();
    // A null agent leaves the session's agent empty. A given agent must convert to printable
    // ASCII.
    if (agent != nullptr && (!WideToAscii(agent, WideLength(agent), session->agent) || !IsPrintable(session->agent)))
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    if (const DWORD error = SeamFailure(SeamCall::InternetOpenW, ERROR_NOT_ENOUGH_MEMORY))
        return Fail(error, nullptr, SeamCause());
    // libcurl is initialised only once an open has passed every check and the seam.
    InitialiseCurlOnce();
    return HandleTable::Add(std::move(session));
}

HINTERNET InternetConnectW(HINTERNET session, LPCWSTR serverName, INTERNET_PORT serverPort, LPCWSTR userName,
                           LPCWSTR password, DWORD service, DWORD, DWORD_PTR)
{
    const OperationScope operation("InternetConnectW");
    const std::shared_ptr<InternetSession> parent = HandleTable::Find<InternetSession>(session);
    if (parent == nullptr)
        return Fail(ERROR_INVALID_HANDLE, nullptr);
    // Only the HTTP service is accepted, a server name is required, and a non-empty user name or
    // password is refused.
    if (service != INTERNET_SERVICE_HTTP || serverName == nullptr || (userName != nullptr && userName[0] != 0) ||
        (password != nullptr && password[0] != 0))
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    auto connection = std::make_shared<InternetConnection>();
    connection->agent = parent->agent;
    // The session's timeouts at this moment become the connection's own.
    connection->timeouts.Reset(parent->timeouts.Get());
    // Port 0 means the default HTTP port, 80.
    connection->requested.port = serverPort == 0 ? INTERNET_DEFAULT_HTTP_PORT : serverPort;
    // A server name that is neither a host name nor a numeric address fails as an unresolved name,
    // not as a bad parameter.
    if (!WideToAscii(serverName, WideLength(serverName), connection->requested.host) ||
        !(IsHostName(connection->requested.host) || IsNumericAddress(connection->requested.host)))
        return Fail(ERROR_INTERNET_NAME_NOT_RESOLVED, nullptr);
    connection->target = RouteFor(connection->requested);
    OperationScope::About(HostPort(connection->requested) + Via(connection->requested, connection->target));
    if (const DWORD error = SeamFailure(SeamCall::InternetConnectW, ERROR_INTERNET_NAME_NOT_RESOLVED))
        return Fail(error, nullptr, SeamCause());
    const std::string& target = connection->target.host;
    // A numeric target needs no lookup and leaves `targetAddresses` empty. A name under an invalid
    // domain fails without a lookup. Any other name must resolve within the connect timeout, after
    // the test seam's cap.
    if (!IsNumericAddress(target) &&
        (IsUnderInvalidDomain(target) ||
         !ResolveWithin(target, Capped(connection->timeouts.Get()).connectMs, connection->targetAddresses)))
        return Fail(ERROR_INTERNET_NAME_NOT_RESOLVED, nullptr);
    return HandleTable::Add(std::move(connection), session);
}
