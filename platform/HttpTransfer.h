#ifndef ZOVOZU_PLATFORM_HTTP_TRANSFER_H
#define ZOVOZU_PLATFORM_HTTP_TRANSFER_H

#include "platform/Failure.h"
#include "platform/ReplyBuffer.h"
#include "platform/Routing.h"
#include "platform/Timeouts.h"

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <curl/curl.h>

namespace zovozu_platform {

// Everything the request head is made of.
struct RequestHead {
    std::string agent;
    Timeouts timeouts;           // as set when the request was opened, before the seam's caps
    Endpoint requested;          // named in the URL and the Host header
    Endpoint target;             // where the connection really goes
    std::string targetAddresses; // numeric, comma separated; empty for a numeric target
    std::string verb;
    std::string object;
    bool http10 = false;
    std::string accept;               // the accept types, joined; empty: no Accept header
    std::vector<std::string> headers; // after Accept, in the order they go out
};

// One HTTP exchange over libcurl's multi interface. Every step drives the
// transfer only until its own goal is reached; in between, the transfer is
// paused in both directions, so nothing moves and nothing piles up while the
// caller is busy elsewhere. Each step answers ERROR_SUCCESS or the error
// code to report; after a failure every later step fails the same way.
class HttpTransfer {
public:
    HttpTransfer() = default;
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    bool Started() const { return stage_ != Stage::Idle; }

    // Connects and sends the head announcing `bodyLength` bytes of body.
    DWORD Start(const RequestHead& head, uint64_t bodyLength);
    DWORD Write(const void* data, size_t size, size_t& written);
    // Checks the body is complete and waits for the reply's head.
    DWORD End();
    // At least one byte of the reply body, or 0 at its end.
    // libcurl reads the socket in blocks of kSocketRead and hands them over
    // in pieces; kReceiveBuffer holds two blocks, so a read that has to drive
    // the transfer rarely has to pause it.
    static constexpr long kSocketRead = 128 * 1024;
    static constexpr size_t kReceiveBuffer = 2 * kSocketRead;
    DWORD Read(void* buffer, size_t size, size_t& got);
    // The reply's final status, once its head is in.
    DWORD ReplyStatus(long& status) const;

    // What lies under the error a step reported: libcurl's own code (a
    // failed driving call, perform or poll, is ERROR_INTERNET_INTERNAL_ERROR,
    // never a timeout), or how long nothing moved.
    Cause WhyFailed() const;
    // "POST http://host:port/object", and where the connection really goes.
    static std::string Describe(const RequestHead& head);
    // The same, for OperationScope::AboutLater.
    static std::string DescribeHead(const void* head) { return Describe(*static_cast<const RequestHead*>(head)); }

private:
    enum class Stage { Idle, SendingBody, ReplyExpected, Failed };

    static size_t OnUploadWanted(char* buffer, size_t size, size_t count, void* self);
    static size_t OnReplyBytes(char* data, size_t size, size_t count, void* self);
    static size_t OnReplyHeader(char* data, size_t size, size_t count, void* self);
    static int OnConnected(void* self, char*, char*, int, int);

    // The set-up of the exchange, each step answering what libcurl said.
    CURLcode Configure(const RequestHead& head, uint64_t bodyLength);
    CURLcode SetHeaders(const RequestHead& head);
    CURLcode SetRoute(const RequestHead& head);
    CURLcode SetOptions(const RequestHead& head, uint64_t bodyLength);
    // Runs the transfer until `reached` holds or it finished: ERROR_SUCCESS;
    // ERROR_INTERNET_TIMEOUT on a stall (no progress for `idleMs`, when not
    // 0); ERROR_INTERNET_INTERNAL_ERROR when libcurl's driving call failed.
    template <class Goal>
    DWORD Drive(Goal reached, long idleMs);
    DWORD DrivingFailed(CURLMcode code);
    // Stops the transfer for good at this step: every later step reports
    // `error` too. Returns it. (Not the platform's Fail, which sets the
    // calling thread's last error.)
    DWORD StopWith(DWORD error);
    DWORD FinishedError() const;
    void Touch() { lastProgress_ = std::chrono::steady_clock::now(); }

    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    curl_slist* headerList_ = nullptr;
    curl_slist* connectTo_ = nullptr;
    curl_slist* resolve_ = nullptr;
    std::string url_;

    Stage stage_ = Stage::Idle;
    DWORD failure_ = ERROR_SUCCESS;
    bool connected_ = false;
    bool finished_ = false;
    CURLcode result_ = CURLE_OK;
    CURLMcode driveCode_ = CURLM_OK; // what the failed driving call said
    long stalledMs_ = 0;             // how long nothing moved, when that stopped it
    std::chrono::steady_clock::time_point lastProgress_;
    Timeouts timeouts_; // the ones that apply, from Start on

    // Body: the caller's bytes on loan for the length of one Write.
    const unsigned char* pending_ = nullptr;
    size_t pendingSize_ = 0;
    uint64_t bodyTotal_ = 0;
    uint64_t bodySent_ = 0;

    long replyStatus_ = 0;
    bool replyHeadComplete_ = false;
    // A delivery that does not fit pauses the transfer.
    ReplyBuffer received_{kReceiveBuffer};
};

} // namespace zovozu_platform

#endif
