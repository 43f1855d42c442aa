#ifndef ZOVOZU_PLATFORM_INTERNET_HANDLES_H
#define ZOVOZU_PLATFORM_INTERNET_HANDLES_H

#include "platform/HandleTable.h"
#include "platform/HttpTransfer.h"
#include "platform/Timeouts.h"

#include <mutex>
#include <string>

namespace zovozu_platform {

// A handle's timeouts, which one thread may set while another opens a child
// under the handle.
class SharedTimeouts {
public:
    Timeouts Get() const
    {
        std::lock_guard<std::mutex> hold(lock_);
        return value_;
    }
    void Set(long Timeouts::*wait, long ms)
    {
        std::lock_guard<std::mutex> hold(lock_);
        value_.*wait = ms;
    }
    void Reset(const Timeouts& value)
    {
        std::lock_guard<std::mutex> hold(lock_);
        value_ = value;
    }

private:
    mutable std::mutex lock_;
    Timeouts value_;
};

class InternetSession : public HandleObject {
public:
    static const HandleKind kKind = kSessionHandle;
    std::string agent;
    SharedTimeouts timeouts; // for what is opened under it from now on
};

class InternetConnection : public HandleObject {
public:
    static const HandleKind kKind = kConnectionHandle;
    std::string agent;
    SharedTimeouts timeouts;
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
