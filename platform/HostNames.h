#ifndef ZOVOZU_PLATFORM_HOST_NAMES_H
#define ZOVOZU_PLATFORM_HOST_NAMES_H

#include <string>

namespace zovozu_platform {

// What a host name is made of here: letters, digits, "-", "." and "_".
inline bool IsHostNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

// What an IPv6 address in brackets is made of: hex digits, ":" and ".".
inline bool IsIPv6AddressChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

// A numeric IPv4 or IPv6 address.
bool IsNumericAddress(const std::string& host);

// A name of at most 253 characters, each a host name's.
bool IsHostName(const std::string& host);

// Under the reserved domain that never resolves: answered without asking DNS.
bool IsUnderInvalidDomain(std::string host);

} // namespace zovozu_platform

#endif
