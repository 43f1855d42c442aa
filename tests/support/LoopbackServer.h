/*
 * Serves HTTP on a kernel-chosen loopback port from a list of ServerSteps: the constructor binds
 * and starts an acceptor thread, which gives each accepted client its own thread that walks the
 * whole script on that connection. Each connection reserves one slot in requests_ when accepted
 * and fills it when a read step ends, so Requests lists them in accept order. Every blocking wait
 * goes through WaitFor, which also polls a pipe that the destructor writes to before joining all
 * threads and closing descriptors.
 */
#ifndef ZOVOZU_TESTS_LOOPBACK_SERVER_H
#define ZOVOZU_TESTS_LOOPBACK_SERVER_H

// A scripted HTTP server on 127.0.0.1 for the tests: it records each raw
// request and plays the same script on every connection. Never blocks past
// its own destruction: every wait also watches a stop pipe.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <strings.h>
#include <thread>
#include <vector>

namespace zovozu_test {

struct ServerStep {
    enum Kind {
        ReadRequest, // the head, then as many body bytes as its Content-Length says
        ReadHead,    // the head only
        Send,        // `bytes`, `repeat` times
        Close,       // an orderly close
        Reset,       // close with RST
        Stall,       // hold the connection until the server stops
    };
    Kind kind;
    std::string bytes;
    size_t repeat = 1;
};

inline std::vector<ServerStep> AnswerWith(const std::string& reply)
{
    return {{ServerStep::ReadRequest, ""}, {ServerStep::Send, reply}, {ServerStep::Close, ""}};
}

inline std::string ReplyWithLength(const std::string& body, const std::string& status = "200 OK")
{
    // Content-Length counts the body's bytes: body "abc" gives "Content-Length: 3".
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nContent-Type: application/octet-stream\r\n\r\n" + body;
}

// `body` framed as chunks of at most `piece` bytes, with the last chunk.
inline std::string ChunkedReply(const std::string& body, size_t piece)
{
    std::string framed = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    char size[32];
    for (size_t at = 0; at < body.size(); at += piece) {
        const size_t n = std::min(piece, body.size() - at);
        // Chunk sizes are hex: a 20-byte body with piece 16 gives a chunk headed "10" of 16 bytes
        // and one headed "4" of 4 bytes.
        std::snprintf(size, sizeof size, "%zx\r\n", n);
        framed += size + body.substr(at, n) + "\r\n";
    }
    return framed + "0\r\n\r\n";
}

// `size` reproducible bytes of every value.
inline std::string RandomBytes(size_t size, unsigned seed = 7)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator());
    return bytes;
}

class LoopbackServer {
public:
    explicit LoopbackServer(std::vector<ServerStep> script) : script_(std::move(script))
    {
        // If setup fails here or below, no thread starts and Port stays 0.
        if (pipe(stopPipe_) != 0)
            return;
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 in the zeroed address lets the kernel pick a free port, which getsockname reads
        // back.
        socklen_t size = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(listener_, 64) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    ~LoopbackServer()
    {
        // The byte is never read, so the pipe stays readable and every WaitFor in every thread
        // returns false from now on.
        if (write(stopPipe_[1], "x", 1) < 0) {
        }
        if (acceptor_.joinable())
            acceptor_.join();
        // With the acceptor joined, no thread is added any more, so connections_ is walked without
        // the lock.
        for (std::thread& t : connections_)
            t.join();
        close(listener_);
        close(stopPipe_[0]);
        close(stopPipe_[1]);
    }

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    unsigned Port() const { return port_; }

    // Bytes handed to the kernel so far, over all connections.
    size_t BytesSent() const { return bytesSent_.load(); }

    std::vector<std::string> Requests() const
    {
        std::lock_guard<std::mutex> hold(lock_);
        return requests_;
    }

    std::string FirstRequest() const
    {
        const std::vector<std::string> all = Requests();
        return all.empty() ? std::string() : all.front();
    }

private:
    // Waits until `fd` is ready for `events`; false once the server stops.
    bool WaitFor(int fd, short events) const
    {
        pollfd fds[2] = {{fd, events, 0}, {stopPipe_[0], POLLIN, 0}};
        for (;;) {
            if (poll(fds, 2, -1) < 0 && errno != EINTR)
                return false;
            // The stop is checked before readiness, so it wins when both are set.
            if (fds[1].revents != 0)
                return false;
            if (fds[0].revents != 0)
                return true;
        }
    }

    void AcceptLoop()
    {
        while (WaitFor(listener_, POLLIN)) {
            // Client sockets are nonblocking, so recv and send return EAGAIN instead of blocking
            // and each wait goes through WaitFor.
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client < 0)
                continue;
            // The slot and the thread are added under one lock; later emplace_back calls may move
            // requests_, so ReadRequestFrom writes its slot under the same lock.
            std::lock_guard<std::mutex> hold(lock_);
            const size_t index = requests_.size();
            requests_.emplace_back();
            connections_.emplace_back([this, client, index] { Serve(client, index); });
        }
    }

    // Matches only lines after a CRLF, case-insensitively, so the request line is skipped;
    // "content-length: 12" gives 12, and no such header gives 0.
    static size_t ContentLength(const std::string& head)
    {
        size_t at = 0;
        while ((at = head.find("\r\n", at)) != std::string::npos) {
            at += 2;
            if (strncasecmp(head.c_str() + at, "Content-Length:", 15) == 0)
                return std::strtoul(head.c_str() + at + 15, nullptr, 10);
        }
        return 0;
    }

    bool ReadRequestFrom(int client, size_t index, bool withBody)
    {
        std::string seen;
        // npos until the blank line that ends the head arrives; then the total byte count to
        // collect.
        size_t wanted = std::string::npos;
        char buffer[65536];
        while (wanted == std::string::npos || seen.size() < wanted) {
            if (!WaitFor(client, POLLIN))
                return false;
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            // A closed peer or a hard error ends reading but keeps what arrived; only a stop
            // returns false.
            if (n <= 0)
                break;
            seen.append(buffer, static_cast<size_t>(n));
            const size_t headEnd = seen.find("\r\n\r\n");
            if (wanted == std::string::npos && headEnd != std::string::npos)
                wanted = headEnd + 4 + (withBody ? ContentLength(seen.substr(0, headEnd)) : 0);
        }
        std::lock_guard<std::mutex> hold(lock_);
        requests_[index] = seen;
        return true;
    }

    bool SendTo(int client, const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // MSG_NOSIGNAL turns a send to a closed peer into an error return rather than SIGPIPE.
            const ssize_t n = send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                if (!WaitFor(client, POLLOUT))
                    return false;
                continue;
            }
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
            // Atomic, so tests can read the total while connection threads still send.
            bytesSent_ += static_cast<size_t>(n);
        }
        return true;
    }

    void Serve(int client, size_t index)
    {
        for (const ServerStep& step : script_) {
            bool goOn = true;
            switch (step.kind) {
            case ServerStep::ReadRequest:
            case ServerStep::ReadHead:
                goOn = ReadRequestFrom(client, index, step.kind == ServerStep::ReadRequest);
                break;
            case ServerStep::Send:
                for (size_t i = 0; i < step.repeat && goOn; ++i)
                    goOn = SendTo(client, step.bytes);
                break;
            case ServerStep::Close:
                // Shuts only the write side; the socket itself is closed after the loop.
                shutdown(client, SHUT_WR);
                goOn = false;
                break;
            case ServerStep::Reset: {
                // Linger on with zero timeout makes the close below send RST instead of FIN.
                linger abortive = {1, 0};
                setsockopt(client, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
                goOn = false;
                break;
            }
            case ServerStep::Stall:
                // Waits on the stop pipe itself, so this returns only when the server stops.
                WaitFor(stopPipe_[0], POLLIN);
                goOn = false;
                break;
            }
            if (!goOn)
                break;
        }
        close(client);
    }

    std::vector<ServerStep> script_;
    int stopPipe_[2] = {-1, -1};
    int listener_ = -1;
    unsigned port_ = 0;
    std::thread acceptor_;
    mutable std::mutex lock_;
    std::vector<std::string> requests_;
    std::vector<std::thread> connections_;
    std::atomic<size_t> bytesSent_{0};
};

} // namespace zovozu_test

#endif
