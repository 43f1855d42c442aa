#ifndef ZOVOZU_PLATFORM_NAME_RESOLUTION_H
#define ZOVOZU_PLATFORM_NAME_RESOLUTION_H

#include <string>

namespace zovozu_platform {

// The numeric addresses of `host`, comma separated, as libcurl's resolve
// list takes them, from the hosts file and the name servers the system
// names; false when the name is unknown or no answer came within
// `deadlineMs`. The lookup runs on the caller's thread over sockets of its
// own: when it is abandoned at the deadline nothing is left behind.
bool ResolveWithin(const std::string& host, long deadlineMs, std::string& addresses);

} // namespace zovozu_platform

#endif
