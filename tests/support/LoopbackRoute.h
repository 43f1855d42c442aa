#ifndef ZOVOZU_TESTS_LOOPBACK_ROUTE_H
#define ZOVOZU_TESTS_LOOPBACK_ROUTE_H

// The stand-in's routes from a named host and port to a server on loopback.

#include "include/ZovozuDOZ.h"

#include <ZovozuPlatformControl.h>

#include <string>

namespace zovozu_test {

// Where the library posts, as a route names it.
inline std::string ServiceEndpoint()
{
    return ZOVOZUDOZ_SERVICE_HOST ":" + std::to_string(ZOVOZUDOZ_SERVICE_PORT);
}

// "HOST:PORT" (either may be empty, for any) to 127.0.0.1:`loopbackPort`.
inline std::string LoopbackRule(const std::string& from, unsigned loopbackPort)
{
    return from + ":127.0.0.1:" + std::to_string(loopbackPort);
}

// Adds that route behind the ones already there; false when it is refused.
inline bool RouteToLoopback(const std::string& from, unsigned loopbackPort)
{
    return ZovozuPlatformAddRoute(LoopbackRule(from, loopbackPort).c_str()) != FALSE;
}

} // namespace zovozu_test

#endif
