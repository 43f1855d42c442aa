/*
 * Resolves a host name with c-ares on the caller's thread. ResolveWithin starts an address lookup
 * on a fresh channel. It then calls Step repeatedly: Step polls the channel's sockets for at most
 * the time left and hands their readiness back to the resolver. The loop stops when OnAnswer marks
 * the Lookup done or when the deadline passes. OnAnswer gathers the distinct numeric addresses
 * into one comma-separated list. Destroying the channel closes its sockets and ends a lookup that
 * is still open.
 */
#include "platform/NameResolution.h"

#include <ares.h>

#include <chrono>
#include <mutex>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

namespace zovozu_platform {

namespace {

// Shared with OnAnswer through the context pointer. `done` is set on any answer, a failed one
// included, while `found` is set only when at least one address was kept.
struct Lookup {
    bool done = false;
    bool found = false;
    std::string addresses;
};

void OnAnswer(void* context, int status, int, ares_addrinfo* result)
{
    Lookup& lookup = *static_cast<Lookup*>(context);
    lookup.done = true;
    if (status == ARES_SUCCESS && result != nullptr) {
        for (ares_addrinfo_node* node = result->nodes; node != nullptr; node = node->ai_next) {
            // Each node is turned into numeric text, and a node that cannot be converted is
            // skipped.
            char text[NI_MAXHOST] = {};
            if (getnameinfo(node->ai_addr, node->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
                continue;
            // IPv6 addresses are bracketed, so ::1 becomes "[::1]".
            const std::string address = node->ai_family == AF_INET6 ? "[" + std::string(text) + "]" : text;
            // Whole entries only: "127.0.0.1" is no repeat of "127.0.0.10".
            if (("," + lookup.addresses + ",").find("," + address + ",") != std::string::npos)
                continue;
            lookup.addresses += (lookup.addresses.empty() ? "" : ",") + address;
        }
        lookup.found = !lookup.addresses.empty();
    }
    if (result != nullptr)
        ares_freeaddrinfo(result);
}

// Waits for the lookup's sockets, never past the deadline, and lets the
// resolver go on with what they say (or with its own retries).
void Step(ares_channel channel, long remainingMs)
{
    ares_socket_t sockets[ARES_GETSOCK_MAXNUM];
    const int mask = ares_getsock(channel, sockets, ARES_GETSOCK_MAXNUM);
    pollfd fds[ARES_GETSOCK_MAXNUM];
    nfds_t count = 0;
    // Builds the poll list from the mask, keeping only sockets with read or write interest.
    for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
        const bool reads = ARES_GETSOCK_READABLE(mask, i);
        const bool writes = ARES_GETSOCK_WRITABLE(mask, i);
        if (!reads && !writes)
            continue;
        fds[count].fd = sockets[i];
        fds[count].events = static_cast<short>((reads ? POLLIN : 0) | (writes ? POLLOUT : 0));
        fds[count].revents = 0;
        ++count;
    }
    // Splits the time left into a timeval, so 1500 ms becomes {1 s, 500000 us}.
    timeval most = {remainingMs / 1000, static_cast<int>(remainingMs % 1000) * 1000};
    timeval wait;
    // ares_timeout returns the sooner of the resolver's own next timeout and `most`, so the poll
    // never runs past the deadline.
    const timeval* until = ares_timeout(channel, &most, &wait);
    const int waitMs = static_cast<int>(until->tv_sec * 1000 + until->tv_usec / 1000);
    // On a poll timeout or error, processing with no sockets lets the resolver run its timeouts
    // and retries.
    if (poll(fds, count, waitMs) <= 0) {
        ares_process_fd(channel, ARES_SOCKET_BAD, ARES_SOCKET_BAD); // its own timeouts
        return;
    }
    for (nfds_t i = 0; i < count; ++i) {
        // An error or hangup counts as readable, so the resolver sees the socket's state on its
        // next read.
        const bool readable = (fds[i].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
        const bool writable = (fds[i].revents & POLLOUT) != 0;
        ares_process_fd(channel, readable ? fds[i].fd : ARES_SOCKET_BAD, writable ? fds[i].fd : ARES_SOCKET_BAD);
    }
}

} // namespace

bool ResolveWithin(const std::string& host, long deadlineMs, std::string& addresses)
{
    static std::once_flag once;
    static int initialised = ARES_ENOTINITIALIZED;
    // The library is initialised once per process. If that fails, every later call returns false.
    std::call_once(once, [] { initialised = ares_library_init(ARES_LIB_INIT_ALL); });
    if (initialised != ARES_SUCCESS)
        return false;
    ares_channel channel;
    if (ares_init(&channel) != ARES_SUCCESS)
        return false;
    Lookup lookup;
    ares_addrinfo_hints hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    ares_getaddrinfo(channel, host.c_str(), nullptr, &hints, OnAnswer, &lookup);
    // The deadline uses the steady clock, so changes to the wall clock do not move it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    while (!lookup.done) {
        const long remainingMs = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        // If OnAnswer has already run, the loop body never executes. A deadline of zero or less
        // stops the loop before any wait.
        if (remainingMs <= 0)
            break;
        Step(channel, remainingMs);
    }
    // Ends an unfinished lookup (its answer comes as a failure) and closes
    // every socket it opened.
    ares_destroy(channel);
    // Once a lookup has run, `addresses` is overwritten, and it is empty whenever the result is
    // false.
    addresses = lookup.addresses;
    return lookup.found;
}

} // namespace zovozu_platform
