#ifndef ZOVOZU_PLATFORM_INTERNET_HANDLES_H
#define ZOVOZU_PLATFORM_INTERNET_HANDLES_H

#include "platform/HandleTable.h"
#include "platform/HttpTransfer.h"
#include "platform/Timeouts.h"

#include <mutex>
#include <string>

namespace zovozu_platform {

class InternetSession : public HandleObject {
public:
    static const HandleKind kKind = kSessionHandle;
    std::string agent;
    Timeouts timeouts; // for what is opened under it from now on
};

class InternetConnection : public HandleObject {
public:
    static const HandleKind kKind = kConnectionHandle;
    std::string agent;
    Timeouts timeouts;
    Endpoint requested;
    Endpoint target;
    std::string targetAddresses;
};

class HttpRequestObject : public HandleObject {
public:
    static const HandleKind kKind = kRequestHandle;
    std::mutex busy; // one call at a time on a request
    RequestHead head;
    HttpTransfer transfer;
};

} // namespace zovozu_platform

#endif
