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

} // namespace zovozu_platform

#endif
