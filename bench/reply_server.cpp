// reply_server SIZE: answers every HTTP request on 127.0.0.1 with SIZE bytes
// of body (Content-Length framing), as fast as the socket takes them. Prints
// its port on the first line. For the benchmarks: the same server for the
// library and for its peers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <thread>
#include <vector>

namespace {

size_t ContentLength(const std::string& head)
{
    // The search starts at the first CR LF, so the request line is never taken for a header. Every
    // header line follows a CR LF, even in `head`, which stops before the blank line. Example: for
    // "Content-Length: 12" the number is read 17 past the CR LF (2 for CR LF, 15 for the name);
    // strtoul skips the space and gives 12.
    for (size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
        if (strncasecmp(head.c_str() + at + 2, "Content-Length:", 15) == 0)
            return std::strtoul(head.c_str() + at + 17, nullptr, 10);
    }
    // No such header means the request has no body.
    return 0;
}

bool SendAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a send to a peer that has gone fail, instead of raising SIGPIPE and
        // ending the whole server.
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void Serve(int fd, unsigned long long size, const std::vector<char>& block)
{
    std::string seen;
    char buffer[16384];
    size_t wanted = std::string::npos;
    // wanted stays npos until the blank line arrives, then becomes header length plus body length.
    // A peer that closes early ends the read and still gets the reply.
    while (wanted == std::string::npos || seen.size() < wanted) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        seen.append(buffer, static_cast<size_t>(n));
        const size_t end = seen.find("\r\n\r\n");
        if (wanted == std::string::npos && end != std::string::npos)
            wanted = end + 4 + ContentLength(seen.substr(0, end));
    }
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(size) +
        "\r\nConnection: close\r\n\r\n";
    bool ok = SendAll(fd, head.data(), head.size());
    for (unsigned long long left = size; ok && left > 0;) {
        const size_t n = left < block.size() ? static_cast<size_t>(left) : block.size();
        ok = SendAll(fd, block.data(), n);
        left -= n;
    }
    // Half-close, then drain: the client sees where the body ends, and the socket is closed only
    // after the peer's side. This way no unread input turns the close into a reset.
    shutdown(fd, SHUT_WR);
    while (recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    close(fd);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: reply_server SIZE\n");
        return 2;
    }
    const unsigned long long size = std::strtoull(argv[1], nullptr, 10);
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>("<status>reply</status>\n"[i % 23]);

    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, 128) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("reply_server");
        return 1;
    }
    // Port 0 in the bind lets the system choose; getsockname reads the chosen port back. The flush
    // lets a parent reading the pipe see it before the accept loop starts.
    std::printf("%u\n", ntohs(address.sin_port));
    std::fflush(stdout);
    for (;;) {
        const int fd = accept(listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::thread(Serve, fd, size, std::cref(block)).detach();
    }
}
