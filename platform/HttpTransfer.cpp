/*
 * Runs one HTTP exchange on a libcurl easy handle inside its own multi handle, for a caller that
 * calls Start, then Write any number of times, then End, then Read. Start sets the headers, route
 * and options, then drives until the prerequest callback marks the connection. Write lends the
 * caller's bytes to the upload callback, End waits until the header callback has seen a final
 * head, and Read drains the buffer that the write callback fills. Each step drives the multi
 * handle only until its own goal holds, and stage_ and failure_ keep a failure so later steps
 * repeat it.
 */
#include "platform/HttpTransfer.h"

#include "platform/HeaderText.h"
#include "platform/TestSeam.h"

#include <wininet.h>

#include <algorithm>
#include <cstring>

namespace zovozu_platform {

namespace {

// Any CURLcode not listed here becomes ERROR_INTERNET_INTERNAL_ERROR.
DWORD ErrorForResult(CURLcode result)
{
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
        return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return ERROR_INTERNET_TIMEOUT;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
        return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_CONTENT_ENCODING:
        return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_OUT_OF_MEMORY:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

// Appends to a libcurl list, which stays as it was when libcurl cannot.
CURLcode Append(curl_slist*& list, const std::string& item)
{
    // `list` is replaced only on success, so after a failed append the member still points at a
    // list that the destructor frees.
    curl_slist* const grown = curl_slist_append(list, item.c_str());
    if (grown == nullptr)
        return CURLE_OUT_OF_MEMORY;
    list = grown;
    return CURLE_OK;
}

} // namespace

// The easy handle is detached from the multi handle before either is cleaned up, and the slists
// are freed only after the easy handle that points at them is gone. curl_slist_free_all does
// nothing on null, so lists that were never built need no check.
HttpTransfer::~HttpTransfer()
{
    if (multi_ != nullptr && easy_ != nullptr)
        curl_multi_remove_handle(multi_, easy_);
    if (easy_ != nullptr)
        curl_easy_cleanup(easy_);
    if (multi_ != nullptr)
        curl_multi_cleanup(multi_);
    curl_slist_free_all(headerList_);
    curl_slist_free_all(connectTo_);
    curl_slist_free_all(resolve_);
}

DWORD HttpTransfer::StopWith(DWORD error)
{
    stage_ = Stage::Failed;
    failure_ = error;
    return error;
}

DWORD HttpTransfer::FinishedError() const
{
    // A transfer that ended well but too early: the server closed the
    // exchange before this step could happen.
    return result_ == CURLE_OK ? ERROR_INTERNET_CONNECTION_ABORTED : ErrorForResult(result_);
}

// If either handle is null, the one that was created is left for the destructor to free. Each
// later stage runs only after CURLE_OK from the stage before it, and the first failing code is
// returned.
CURLcode HttpTransfer::Configure(const RequestHead& head, uint64_t bodyLength)
{
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
    if (easy_ == nullptr || multi_ == nullptr)
        return CURLE_OUT_OF_MEMORY;
    CURLcode said = SetHeaders(head);
    if (said == CURLE_OK)
        said = SetRoute(head);
    if (said == CURLE_OK)
        said = SetOptions(head, bodyLength);
    return said;
}

CURLcode HttpTransfer::SetHeaders(const RequestHead& head)
{
    // The items end with "Expect:" and, unless the caller gave a Content-Type, "Content-Type:", so
    // libcurl adds neither line of its own.
    for (const std::string& item : LibcurlHeaderItems(head.accept, head.headers)) {
        if (const CURLcode said = Append(headerList_, item))
            return said;
    }
    return curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);
}

CURLcode HttpTransfer::SetRoute(const RequestHead& head)
{
    // The request names the requested host; the connection goes to the
    // target, at the addresses already resolved (libcurl asks no name server).
    if (head.requested.host != head.target.host || head.requested.port != head.target.port) {
        // The entry is HostPort(requested) + ":" + HostPort(target), and it is added only when
        // host or port differ.
        if (const CURLcode said = Append(connectTo_, HostPort(head.requested) + ":" + HostPort(head.target)))
            return said;
        if (const CURLcode said = curl_easy_setopt(easy_, CURLOPT_CONNECT_TO, connectTo_))
            return said;
    }
    if (!head.targetAddresses.empty()) {
        // Pins the target's host and port to the numeric addresses, comma separated; an empty list
        // means a numeric target that needs no lookup.
        if (const CURLcode said = Append(resolve_, HostPort(head.target) + ":" + head.targetAddresses))
            return said;
        if (const CURLcode said = curl_easy_setopt(easy_, CURLOPT_RESOLVE, resolve_))
            return said;
    }
    // The URL's path is only "/"; the object in the request line comes from CURLOPT_REQUEST_TARGET
    // in SetOptions.
    url_ = "http://" + HostPort(head.requested) + "/";
    return curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
}

CURLcode HttpTransfer::SetOptions(const RequestHead& head, uint64_t bodyLength)
{
    // `said` latches the first refused option, every later `set` then does nothing, and the final
    // return reports that first refusal.
    CURLcode said = CURLE_OK;
    // Each option only while libcurl has taken every one before it.
    const auto set = [this, &said](CURLoption option, auto value) {
        if (said == CURLE_OK)
            said = curl_easy_setopt(easy_, option, value);
    };
    set(CURLOPT_REQUEST_TARGET, head.object.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http");
    set(CURLOPT_PROXY, ""); // direct, whatever the environment says
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_HTTP_VERSION, static_cast<long>(head.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1));
    // With no agent, CURLOPT_USERAGENT is not set and libcurl's default stays.
    if (!head.agent.empty())
        set(CURLOPT_USERAGENT, head.agent.c_str());
    set(CURLOPT_CONNECTTIMEOUT_MS, timeouts_.connectMs);
    set(CURLOPT_BUFFERSIZE, kSocketRead);

    // Only a GET or HEAD with no body uses libcurl's own method. Any other case goes out as a POST
    // of exactly bodyLength bytes pulled through OnUploadWanted. For example, PUT with 10 bytes
    // sets POST, POSTFIELDSIZE 10, and then CUSTOMREQUEST "PUT" to rename the method.
    if (head.verb == "GET" && bodyLength == 0) {
        set(CURLOPT_HTTPGET, 1L);
    } else if (head.verb == "HEAD" && bodyLength == 0) {
        set(CURLOPT_NOBODY, 1L);
    } else {
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodyLength));
        set(CURLOPT_READFUNCTION, &HttpTransfer::OnUploadWanted);
        set(CURLOPT_READDATA, static_cast<void*>(this));
        if (head.verb != "POST")
            set(CURLOPT_CUSTOMREQUEST, head.verb.c_str());
    }
    set(CURLOPT_WRITEFUNCTION, &HttpTransfer::OnReplyBytes);
    set(CURLOPT_WRITEDATA, static_cast<void*>(this));
    set(CURLOPT_HEADERFUNCTION, &HttpTransfer::OnReplyHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(this));
    set(CURLOPT_PREREQFUNCTION, &HttpTransfer::OnConnected);
    set(CURLOPT_PREREQDATA, static_cast<void*>(this));
    return said;
}

// Picks the most specific cause in this order: a failed multi call, then libcurl's result for the
// transfer, then a stall. If none of these applies, the Cause stays at its defaults.
Cause HttpTransfer::WhyFailed() const
{
    Cause cause;
    if (driveCode_ != CURLM_OK) {
        cause.origin = "CURLMcode";
        cause.code = static_cast<int>(driveCode_);
        cause.text = curl_multi_strerror(driveCode_);
    } else if (result_ != CURLE_OK) {
        cause.origin = "CURLcode";
        cause.code = static_cast<int>(result_);
        cause.text = curl_easy_strerror(result_);
    } else if (stalledMs_ > 0) {
        cause.text = "no progress for " + std::to_string(stalledMs_) + " ms";
    }
    return cause;
}

std::string HttpTransfer::Describe(const RequestHead& head)
{
    return head.verb + " http://" + HostPort(head.requested) + head.object + Via(head.requested, head.target);
}

// The multi code is kept for WhyFailed, and the step reports an internal error whatever the code
// was.
DWORD HttpTransfer::DrivingFailed(CURLMcode code)
{
    driveCode_ = code;
    return ERROR_INTERNET_INTERNAL_ERROR;
}

template <class Goal>
DWORD HttpTransfer::Drive(Goal reached, long idleMs)
{
    // Starts the idle clock at this step, so a quiet spell before it does not count toward this
    // step's limit.
    Touch();
    for (;;) {
        int running = 0;
        const DWORD asked = SeamFailure(SeamCall::curl_multi_perform, CURLM_INTERNAL_ERROR);
        // When SeamFailure returns a nonzero code, curl_multi_perform is not called and that code
        // is treated as its result.
        const CURLMcode performed = asked != 0 ? static_cast<CURLMcode>(asked) : curl_multi_perform(multi_, &running);
        if (performed != CURLM_OK)
            return DrivingFailed(performed);
        int queued = 0;
        // Drains every queued message, and CURLMSG_DONE records that the transfer ended along with
        // its result. Later steps read these through finished_ and result_.
        while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                finished_ = true;
                result_ = message->data.result;
            }
        }
        // A finished transfer also returns ERROR_SUCCESS, so callers test their goal again to tell
        // an early end from success.
        if (reached() || finished_)
            return ERROR_SUCCESS;
        // Each poll lasts at most one second or, with an idle limit, what is left of it. For
        // example, idleMs 30000 with 29400 ms quiet gives a 600 ms wait, and the next pass times
        // out if nothing moved.
        long waitMs = 1000;
        if (idleMs > 0) {
            const long quietMs = static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lastProgress_)
                    .count());
            if (quietMs >= idleMs) {
                // Kept so that WhyFailed can say how long the transfer sat quiet.
                stalledMs_ = quietMs;
                return ERROR_INTERNET_TIMEOUT;
            }
            waitMs = std::min(waitMs, idleMs - quietMs);
        }
        // curl_multi_poll returns early when a socket of the transfer is ready; no extra
        // descriptors are watched.
        const CURLMcode polled = curl_multi_poll(multi_, nullptr, 0, static_cast<int>(waitMs), nullptr);
        if (polled != CURLM_OK)
            return DrivingFailed(polled);
    }
}

DWORD HttpTransfer::Start(const RequestHead& head, uint64_t bodyLength)
{
    // Only an Idle transfer starts. A failed one repeats its error, and any other stage is a call
    // in the wrong state.
    if (stage_ != Stage::Idle)
        return stage_ == Stage::Failed ? failure_ : ERROR_INTERNET_INCORRECT_HANDLE_STATE;
    bodyTotal_ = bodyLength;
    // From here on, these waits govern the exchange, so later changes to the request's timeouts do
    // not reach it.
    timeouts_ = Capped(head.timeouts);
    if (const CURLcode said = Configure(head, bodyLength)) {
        result_ = said;
        return StopWith(ErrorForResult(said));
    }
    if (const CURLMcode added = curl_multi_add_handle(multi_, easy_)) {
        driveCode_ = added;
        return StopWith(added == CURLM_OUT_OF_MEMORY ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INTERNET_INTERNAL_ERROR);
    }
    // Until the connection stands, libcurl's connect timeout governs.
    if (const DWORD error = Drive([this] { return connected_; }, 0))
        return StopWith(error);
    // Finishing while connecting is a failure unless the connection stood and the result is
    // CURLE_OK. In that case, a bodiless exchange that already completed still moves on to
    // SendingBody.
    if (finished_ && (!connected_ || result_ != CURLE_OK))
        return StopWith(FinishedError());
    stage_ = Stage::SendingBody;
    return ERROR_SUCCESS;
}

DWORD HttpTransfer::Write(const void* data, size_t size, size_t& written)
{
    written = 0;
    if (stage_ != Stage::SendingBody)
        return stage_ == Stage::Failed ? failure_ : ERROR_INTERNET_INCORRECT_HANDLE_STATE;
    // bodySent_ never exceeds bodyTotal_, because each Write is checked here and OnUploadWanted
    // copies no more than is lent, so the subtraction cannot wrap.
    if (size > bodyTotal_ - bodySent_)
        return ERROR_INVALID_PARAMETER; // beyond the announced length: nothing is sent
    if (size == 0)
        return ERROR_SUCCESS;
    pending_ = static_cast<const unsigned char*>(data);
    pendingSize_ = size;
    // Resumes the upload that OnUploadWanted paused when the last loan ran out.
    curl_easy_pause(easy_, CURLPAUSE_CONT);
    const DWORD drove = Drive([this] { return pendingSize_ == 0; }, timeouts_.sendMs);
    // Counts what OnUploadWanted copied, even when the drive failed partway; for example, 100
    // bytes lent with 40 left gives written 60.
    written = size - pendingSize_;
    const bool taken = pendingSize_ == 0;
    pending_ = nullptr; // the caller's bytes are never touched after the call
    pendingSize_ = 0;
    if (drove != ERROR_SUCCESS)
        return StopWith(drove);
    // A drive that succeeded without taking every byte means the transfer finished first.
    if (!taken || (finished_ && result_ != CURLE_OK))
        return StopWith(FinishedError());
    return ERROR_SUCCESS;
}

DWORD HttpTransfer::End()
{
    if (stage_ != Stage::SendingBody)
        return stage_ == Stage::Failed ? failure_ : ERROR_INTERNET_INCORRECT_HANDLE_STATE;
    if (bodySent_ < bodyTotal_)
        return StopWith(ERROR_INTERNET_INCORRECT_HANDLE_STATE); // the body is short of what was announced
    // Unpauses both directions, so libcurl completes the upload and reads the reply head.
    curl_easy_pause(easy_, CURLPAUSE_CONT);
    if (const DWORD error = Drive([this] { return replyHeadComplete_; }, timeouts_.receiveMs))
        return StopWith(error);
    // The drive ended because the transfer finished without a final head.
    if (!replyHeadComplete_)
        return StopWith(FinishedError());
    stage_ = Stage::ReplyExpected;
    return ERROR_SUCCESS;
}

DWORD HttpTransfer::Read(void* buffer, size_t size, size_t& got)
{
    got = 0;
    if (stage_ != Stage::ReplyExpected)
        return stage_ == Stage::Failed ? failure_ : ERROR_INTERNET_INCORRECT_HANDLE_STATE;
    // A zero-size read answers like the end of the body: success with got 0.
    if (size == 0)
        return ERROR_SUCCESS;
    // With nothing buffered, a finished transfer either ends the body (success, got 0) or reports
    // its failure. Otherwise the transfer is resumed until at least one byte is buffered.
    if (received_.Held() == 0) {
        if (finished_)
            return result_ == CURLE_OK ? ERROR_SUCCESS : StopWith(ErrorForResult(result_));
        curl_easy_pause(easy_, CURLPAUSE_CONT);
        if (const DWORD error = Drive([this] { return received_.Held() != 0; }, timeouts_.receiveMs))
            return StopWith(error);
        if (received_.Held() == 0) // the body ended, or the exchange failed
            return result_ == CURLE_OK ? ERROR_SUCCESS : StopWith(ErrorForResult(result_));
    }
    // Bytes that arrived before a failure are read first; the failure shows
    // on the read after them.
    got = received_.Give(buffer, size);
    return ERROR_SUCCESS;
}

DWORD HttpTransfer::ReplyStatus(long& status) const
{
    if (replyHeadComplete_) {
        status = replyStatus_;
        return ERROR_SUCCESS;
    }
    // Before the final head is in, a failed transfer reports no header, and any other stage
    // reports the wrong state.
    return stage_ == Stage::Failed ? ERROR_HTTP_HEADER_NOT_FOUND : ERROR_INTERNET_INCORRECT_HANDLE_STATE;
}

size_t HttpTransfer::OnUploadWanted(char* buffer, size_t size, size_t count, void* self)
{
    HttpTransfer& transfer = *static_cast<HttpTransfer*>(self);
    // Pausing when nothing is lent holds the upload between Writes. Each call copies at most size
    // * count bytes, then advances pending_ and counts bodySent_.
    if (transfer.pendingSize_ == 0)
        return CURL_READFUNC_PAUSE;
    const size_t n = std::min(size * count, transfer.pendingSize_);
    std::memcpy(buffer, transfer.pending_, n);
    transfer.pending_ += n;
    transfer.pendingSize_ -= n;
    transfer.bodySent_ += n;
    transfer.Touch();
    return n;
}

size_t HttpTransfer::OnReplyBytes(char* data, size_t size, size_t count, void* self)
{
    HttpTransfer& transfer = *static_cast<HttpTransfer*>(self);
    const size_t n = size * count;
    // A Full buffer pauses delivery until Read resumes it. A zero-length delivery is taken but is
    // not counted as progress.
    switch (transfer.received_.Take(data, n)) {
    case ReplyBuffer::Offer::Full:
        return CURL_WRITEFUNC_PAUSE; // libcurl keeps the bytes and offers them again
    case ReplyBuffer::Offer::NoMemory:
        return CURL_WRITEFUNC_ERROR;
    case ReplyBuffer::Offer::Taken:
        break;
    }
    if (n > 0)
        transfer.Touch();
    return n;
}

size_t HttpTransfer::OnReplyHeader(char* data, size_t size, size_t count, void* self)
{
    HttpTransfer& transfer = *static_cast<HttpTransfer*>(self);
    const size_t n = size * count;
    // The status is the run of digits after the first space, read until a non-digit or until the
    // value reaches 1000; "HTTP/1.1 204 No Content" gives 204. After "HTTP/1.1 100 Continue" and
    // its blank line, replyHeadComplete_ stays false until the next head's blank line.
    if (n >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
        const char* at = static_cast<const char*>(std::memchr(data, ' ', n));
        long status = 0;
        if (at != nullptr) {
            while (++at < data + n && *at >= '0' && *at <= '9' && status < 1000)
                status = status * 10 + (*at - '0');
        }
        transfer.replyStatus_ = status;
    } else if ((n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n')) {
        // An interim (1xx) head is followed by the real one.
        if (transfer.replyStatus_ >= 200)
            transfer.replyHeadComplete_ = true;
    }
    transfer.Touch();
    return n;
}

// libcurl calls this once the connection is up and before the request is sent. It only raises
// connected_, the goal that Start drives toward.
int HttpTransfer::OnConnected(void* self, char*, char*, int, int)
{
    static_cast<HttpTransfer*>(self)->connected_ = true;
    return CURL_PREREQFUNC_OK;
}

} // namespace zovozu_platform
