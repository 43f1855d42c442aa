#ifndef ZOVOZU_PLATFORM_TIMEOUTS_H
#define ZOVOZU_PLATFORM_TIMEOUTS_H

namespace zovozu_platform {

// How long an internet call may wait, in milliseconds: to connect (name
// resolution included), and without progress while sending (the body) or
// receiving (the reply's head and body). A session starts with these;
// InternetSetOptionW changes them for what is opened under it afterwards;
// the test seam may cap them all (ZovozuPlatformSetTimeouts).
struct Timeouts {
    long connectMs = 30000;
    long sendMs = 60000;
    long receiveMs = 60000;
};

} // namespace zovozu_platform

#endif
