// Sessions, connections and requests: the handles and what each keeps.

#include "platform/Failure.h"
#include "platform/HeaderText.h"
#include "platform/HostNames.h"
#include "platform/InternetHandles.h"
#include "platform/NameResolution.h"
#include "platform/TestSeam.h"
#include "platform/WideStrings.h"

#include <wininet.h>

#include <arpa/inet.h>
#include <strings.h>
#include <sys/socket.h>

using namespace zovozu_platform;

namespace {

bool IsNumericAddress(const std::string& host)
{
    unsigned char address[16];
    return inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1;
}

bool IsHostName(const std::string& host)
{
    if (host.empty() || host.size() > 253)
        return false;
    for (char c : host) {
        if (!IsHostNameChar(c))
            return false;
    }
    return true;
}

// The reserved domain that never resolves: answered without asking DNS.
bool IsUnderInvalidDomain(std::string host)
{
    if (!host.empty() && host.back() == '.')
        host.pop_back();
    const std::string suffix = ".invalid";
    return strcasecmp(host.c_str(), "invalid") == 0 ||
           (host.size() > suffix.size() && strcasecmp(host.c_str() + host.size() - suffix.size(), suffix.c_str()) == 0);
}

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
    if (agent != nullptr && (!WideToAscii(agent, WideLength(agent), session->agent) || !IsPrintable(session->agent)))
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    if (const DWORD error = SeamFailure(SeamCall::InternetOpenW, ERROR_NOT_ENOUGH_MEMORY))
        return Fail(error, nullptr, SeamCause());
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
    if (service != INTERNET_SERVICE_HTTP || serverName == nullptr || (userName != nullptr && userName[0] != 0) ||
        (password != nullptr && password[0] != 0))
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    auto connection = std::make_shared<InternetConnection>();
    connection->agent = parent->agent;
    connection->timeouts.Reset(parent->timeouts.Get());
    connection->requested.port = serverPort == 0 ? INTERNET_DEFAULT_HTTP_PORT : serverPort;
    if (!WideToAscii(serverName, WideLength(serverName), connection->requested.host) ||
        !(IsHostName(connection->requested.host) || IsNumericAddress(connection->requested.host)))
        return Fail(ERROR_INTERNET_NAME_NOT_RESOLVED, nullptr);
    OperationScope::About(connection->requested.host + ":" + std::to_string(connection->requested.port));
    if (const DWORD error = SeamFailure(SeamCall::InternetConnectW, ERROR_INTERNET_NAME_NOT_RESOLVED))
        return Fail(error, nullptr, SeamCause());
    connection->target = RouteFor(connection->requested);
    const std::string& target = connection->target.host;
    if (target != connection->requested.host || connection->target.port != connection->requested.port)
        OperationScope::About(connection->requested.host + ":" + std::to_string(connection->requested.port) + " via " +
                              target + ":" + std::to_string(connection->target.port));
    if (!IsNumericAddress(target) &&
        (IsUnderInvalidDomain(target) ||
         !ResolveWithin(target, Capped(connection->timeouts.Get()).connectMs, connection->targetAddresses)))
        return Fail(ERROR_INTERNET_NAME_NOT_RESOLVED, nullptr);
    return HandleTable::Add(std::move(connection), session);
}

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
    if (verb != nullptr && (!WideToAscii(verb, WideLength(verb), head.verb) || !IsToken(head.verb)))
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    std::string object = "/";
    if (objectName != nullptr && (!WideToAscii(objectName, WideLength(objectName), object) || object.empty() ||
                                  object.find_first_of(" ") != std::string::npos || !IsPrintable(object)))
        return Fail(ERROR_INTERNET_INVALID_URL, nullptr);
    head.object = object[0] == '/' ? object : "/" + object;

    std::string versionText;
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
    if (flags & INTERNET_FLAG_PRAGMA_NOCACHE)
        head.headers.push_back("Pragma: no-cache");
    if (flags & INTERNET_FLAG_RELOAD)
        head.headers.push_back("Cache-Control: no-cache");
    if (const DWORD error = SeamFailure(SeamCall::HttpOpenRequestW, ERROR_NOT_ENOUGH_MEMORY))
        return Fail(error, nullptr, SeamCause());
    return HandleTable::Add(std::move(request), connection);
}

BOOL InternetCloseHandle(HINTERNET handle)
{
    const OperationScope operation("InternetCloseHandle");
    if (HandleTable::Remove(handle, kInternetHandles).empty()) {
        return Fail(ERROR_INVALID_HANDLE, FALSE);
    }
    return TRUE;
}
