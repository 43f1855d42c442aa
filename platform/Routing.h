#ifndef ZOVOZU_PLATFORM_ROUTING_H
#define ZOVOZU_PLATFORM_ROUTING_H

#include <string>

namespace zovozu_platform {

struct Endpoint {
    std::string host; // an IPv6 address without brackets
    unsigned port = 0;
};

// Where a connection to `requested` really goes: the first matching route,
// or `requested` itself.
Endpoint RouteFor(const Endpoint& requested);

// "host:port", an IPv6 address in brackets, as URLs and routes write it.
std::string HostPort(const Endpoint& endpoint);
// " via host:port" when `target` is not `requested`; "" when it is.
std::string Via(const Endpoint& requested, const Endpoint& target);

} // namespace zovozu_platform

#endif
