/*
 * Wraps the platform's internet library for tests: Exchange opens a session, a connection and a
 * request in its constructor, each held by a unique_ptr whose deleter calls InternetCloseHandle.
 * Callers then add headers and Send, Write and End, or run those three through Post, and read the
 * reply with ReadAll.
 */
#ifndef ZOVOZU_TESTS_INTERNET_H
#define ZOVOZU_TESTS_INTERNET_H

// Small helpers over the platform's internet library for the tests.

#include <windows.h>
#include <wininet.h>

#include <memory>
#include <string>
#include <vector>

namespace zovozu_test {

struct InternetCloser {
    void operator()(void* handle) const { InternetCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<void, InternetCloser>;

// The exchange as the status sender makes it, step by step.
struct Exchange {
    // Members are destroyed in reverse order, so the request closes first and the session last.
    InternetHandle session;
    InternetHandle connection;
    InternetHandle request;

    Exchange(const std::u16string& host, INTERNET_PORT port, const std::u16string& verb = u"POST",
             const std::u16string& object = u"/statuses/update.xml")
    {
        session.reset(InternetOpenW(u"Norrik Updater", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
        // A failed step returns early, leaving this and every later handle null.
        if (!session)
            return;
        connection.reset(
            InternetConnectW(session.get(), host.c_str(), port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1));
        if (!connection)
            return;
        LPCWSTR accept[] = {u"*/*", nullptr};
        request.reset(HttpOpenRequestW(connection.get(), verb.c_str(), object.c_str(), nullptr, nullptr, accept,
                                       INTERNET_FLAG_RELOAD | INTERNET_FLAG_PRAGMA_NOCACHE, 0));
    }

    BOOL AddHeaders(const std::u16string& text)
    {
        // A length of -1 tells the library that the header text is NUL-terminated.
        return HttpAddRequestHeadersW(request.get(), text.c_str(), static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD);
    }

    BOOL Send(DWORD bodyLength)
    {
        INTERNET_BUFFERS record = {};
        record.dwStructSize = sizeof record;
        record.dwBufferTotal = bodyLength;
        return HttpSendRequestExW(request.get(), &record, nullptr, HSR_INITIATE | HSR_CHUNKED, 0);
    }

    BOOL Write(const std::string& bytes)
    {
        DWORD written = 0;
        return InternetWriteFile(request.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written);
    }

    BOOL End() { return HttpEndRequestW(request.get(), nullptr, HSR_INITIATE, 0); }

    // Reads in 4095-byte steps until a read yields nothing; `failed` tells
    // whether that last read reported a failure.
    std::string ReadAll(bool* failed = nullptr, std::vector<DWORD>* sizes = nullptr)
    {
        std::string reply;
        std::vector<char> buffer(4096);
        for (;;) {
            DWORD got = 0;
            const BOOL ok = InternetReadFile(request.get(), buffer.data(), 4095, &got);
            if (got == 0) {
                if (failed != nullptr)
                    *failed = !ok;
                return reply;
            }
            // Only nonzero reads are recorded: a reply delivered as 4095 then 905 bytes yields
            // {4095, 905}.
            if (sizes != nullptr)
                sizes->push_back(got);
            reply.append(buffer.data(), got);
        }
    }

    // Send, write and end in one go; the result of each in order.
    std::vector<BOOL> Post(const std::string& body)
    {
        // Each step runs only after the one before it succeeded, so the vector's length shows
        // where it stopped: {TRUE, FALSE} means Write failed and End never ran.
        std::vector<BOOL> results{Send(static_cast<DWORD>(body.size()))};
        if (results.back())
            results.push_back(Write(body));
        if (results.back())
            results.push_back(End());
        return results;
    }
};

} // namespace zovozu_test

#endif
