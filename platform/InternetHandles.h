#ifndef ZOVOZU_PLATFORM_INTERNET_HANDLES_H
#define ZOVOZU_PLATFORM_INTERNET_HANDLES_H

#include "platform/HandleTable.h"
#include "platform/HttpTransfer.h"

#include <mutex>
#include <string>

namespace zovozu_platform {

class InternetObject : public HandleObject {};

class InternetSession : public InternetObject {
public:
    std::string agent;
};

class InternetConnection : public InternetObject {
public:
    std::string agent;
    Endpoint requested;
    Endpoint target;
    std::string targetAddresses;
};

class HttpRequestObject : public InternetObject {
public:
    std::mutex busy; // one call at a time on a request
    RequestHead head;
    HttpTransfer transfer;
};

} // namespace zovozu_platform

#endif
