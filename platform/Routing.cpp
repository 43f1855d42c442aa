/*
 * Keeps one process-wide list of routes under a single mutex. ZovozuPlatformAddRoute adds routes
 * from "host:port:host:port" rules, and ZovozuPlatformClearRoutes empties the list. RouteFor
 * rewrites the endpoint asked for by the first matching route, in the order the routes were added.
 * HostPort and Via format endpoints for descriptions.
 */
#include "platform/Routing.h"

#include "platform/HostNames.h"

#include <ZovozuPlatformControl.h>

#include <cstring>
#include <mutex>
#include <strings.h>
#include <vector>

namespace zovozu_platform {

namespace {

// Empty host and port 0 stand for "any" (from) and "keep" (to).
struct Route {
    Endpoint from;
    Endpoint to;
};

std::mutex routesLock;
std::vector<Route> routes;

// Reads "host" or "[v6]" up to the next ':' or the end.
bool ParseHost(const char*& at, std::string& host)
{
    host.clear();
    // The bracketed form needs a closing bracket and at least one character inside, and the
    // brackets are not stored. The plain form may be empty, which means any host or keep the host.
    if (*at == '[') {
        const char* close = std::strchr(at, ']');
        if (close == nullptr || close == at + 1)
            return false;
        for (const char* c = at + 1; c < close; ++c) {
            if (!IsIPv6AddressChar(*c))
                return false;
            host += *c;
        }
        at = close + 1;
        return true;
    }
    while (*at != '\0' && *at != ':') {
        if (!IsHostNameChar(*at))
            return false;
        host += *at++;
    }
    return true;
}

bool ParsePort(const char*& at, unsigned& port)
{
    port = 0;
    const char* start = at;
    // The port is checked after each digit, so "70000" fails at its fifth digit.
    while (*at >= '0' && *at <= '9') {
        port = port * 10 + static_cast<unsigned>(*at - '0');
        if (port > 65535)
            return false;
        ++at;
    }
    // No digits means port 0, which means any port or keep the port. An explicit "0" is rejected.
    return at == start || port != 0;
}

bool ParseRule(const char* rule, Route& route)
{
    const char* at = rule;
    // Exactly four fields separated by colons, with nothing after the last. For example,
    // ":443::8443" sends every host's port 443 to the same host's port 8443.
    return ParseHost(at, route.from.host) && *at++ == ':' && ParsePort(at, route.from.port) && *at++ == ':' &&
           ParseHost(at, route.to.host) && *at++ == ':' && ParsePort(at, route.to.port) && *at == '\0';
}

bool Matches(const Endpoint& pattern, const Endpoint& requested)
{
    // Host names match regardless of case.
    return (pattern.host.empty() || strcasecmp(pattern.host.c_str(), requested.host.c_str()) == 0) &&
           (pattern.port == 0 || pattern.port == requested.port);
}

} // namespace

Endpoint RouteFor(const Endpoint& requested)
{
    std::lock_guard<std::mutex> hold(routesLock);
    for (const Route& route : routes) {
        if (Matches(route.from, requested)) {
            Endpoint target = requested;
            if (!route.to.host.empty())
                target.host = route.to.host;
            if (route.to.port != 0)
                target.port = route.to.port;
            return target;
        }
    }
    return requested;
}

std::string HostPort(const Endpoint& endpoint)
{
    // A colon in the host marks IPv6, so "::1" on port 80 becomes "[::1]:80".
    const bool v6 = endpoint.host.find(':') != std::string::npos;
    return (v6 ? "[" + endpoint.host + "]" : endpoint.host) + ":" + std::to_string(endpoint.port);
}

std::string Via(const Endpoint& requested, const Endpoint& target)
{
    return target.host == requested.host && target.port == requested.port ? "" : " via " + HostPort(target);
}

} // namespace zovozu_platform

using namespace zovozu_platform;

BOOL ZovozuPlatformAddRoute(const char* rule)
{
    Route route;
    // A rule that fails to parse adds nothing, and parsing happens before the lock is taken.
    if (rule == nullptr || !ParseRule(rule, route))
        return FALSE;
    std::lock_guard<std::mutex> hold(routesLock);
    routes.push_back(route);
    return TRUE;
}

void ZovozuPlatformClearRoutes(void)
{
    std::lock_guard<std::mutex> hold(routesLock);
    routes.clear();
}
