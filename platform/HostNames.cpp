/*
 * Sorts host strings three ways: a numeric IPv4 or IPv6 address as inet_pton reads it, a name of
 * allowed characters at most 253 long, or a name under the invalid domain.
 */
#include "platform/HostNames.h"

#include <arpa/inet.h>
#include <strings.h>
#include <sys/socket.h>

namespace zovozu_platform {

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

bool IsUnderInvalidDomain(std::string host)
{
    if (!host.empty() && host.back() == '.')
        host.pop_back();
    const std::string suffix = ".invalid";
    // Matches "invalid" itself or a name ending in ".invalid"; "xinvalid" does not match.
    return strcasecmp(host.c_str(), "invalid") == 0 ||
           (host.size() > suffix.size() && strcasecmp(host.c_str() + host.size() - suffix.size(), suffix.c_str()) == 0);
}

} // namespace zovozu_platform
