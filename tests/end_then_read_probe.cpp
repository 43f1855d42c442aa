// Makes the sender's exchange step by step with an internet library, the
// system's or the stand-in, and says what each step reported: whether the end
// of the request succeeded, the reply's status, and what reads give after
// them, whatever they said. The end-to-end test uses it to learn whether any
// reply can be read where the sender reads none (a failed end, no final
// status).
//   end_then_read_probe RECEIVE_MS STATUS
// Prints "end OK ERROR MS", "status OK CODE ERROR" and one "read OK COUNT
// ERROR" line per read. Reads stop at an empty read that succeeded, or after
// three reads in a row that gave nothing.

#include <ZovozuDOZ.h>

#include <windows.h>
#include <wininet.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>

namespace {

void SetWaits(HINTERNET handle, DWORD receiveMs)
{
    DWORD connectMs = 30000;
    InternetSetOptionW(handle, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof connectMs);
    InternetSetOptionW(handle, INTERNET_OPTION_SEND_TIMEOUT, &receiveMs, sizeof receiveMs);
    InternetSetOptionW(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &receiveMs, sizeof receiveMs);
}

int Probe(HINTERNET request, DWORD receiveMs, const char* text)
{
    SetWaits(request, receiveMs);
    char body[1000];
    snprintf(body, sizeof body, "status=%s", text);
    const DWORD length = static_cast<DWORD>(strlen(body));
    const WCHAR headers[] =
        TEXT("Authorization: Basic ZGVtbzpzZWNyZXQ=\r\n") TEXT("Content-type: application/x-www-form-urlencoded\r\n");
    INTERNET_BUFFERS record;
    memset(&record, 0, sizeof record);
    record.dwStructSize = sizeof record;
    record.dwBufferTotal = length;
    DWORD written = 0;
    if (!HttpAddRequestHeadersW(request, headers, static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD) ||
        !HttpSendRequestExW(request, &record, NULL, HSR_INITIATE | HSR_CHUNKED, 0) ||
        !InternetWriteFile(request, body, length, &written)) {
        fprintf(stderr, "end_then_read_probe: the request did not go out (error %lu)\n",
                static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    SetLastError(0);
    const BOOL ended = HttpEndRequestW(request, NULL, HSR_INITIATE, 0);
    const unsigned long endError = ended ? 0 : static_cast<unsigned long>(GetLastError());
    const long ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    printf("end %d %lu %ld\n", ended ? 1 : 0, endError, ms);
    DWORD status = 0;
    DWORD size = sizeof status;
    SetLastError(0);
    const BOOL queried = HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, NULL);
    printf("status %d %lu %lu\n", queried ? 1 : 0, static_cast<unsigned long>(status),
           queried ? 0ul : static_cast<unsigned long>(GetLastError()));
    for (int empty = 0, reads = 0; empty < 3 && reads < 100000; ++reads) {
        static char buffer[4096];
        DWORD got = 0;
        SetLastError(0);
        const BOOL read = InternetReadFile(request, buffer, sizeof buffer - 1, &got);
        printf("read %d %lu %lu\n", read ? 1 : 0, static_cast<unsigned long>(got),
               read ? 0ul : static_cast<unsigned long>(GetLastError()));
        if (read && got == 0)
            break;
        empty = got == 0 ? empty + 1 : 0;
    }
    return 0;
}

int Unopened(const char* what)
{
    fprintf(stderr, "end_then_read_probe: no %s (error %lu)\n", what, static_cast<unsigned long>(GetLastError()));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fputs("usage: end_then_read_probe RECEIVE_MS STATUS\n", stderr);
        return 2;
    }
    const DWORD receiveMs = static_cast<DWORD>(strtoul(argv[1], NULL, 10));
    const WCHAR host[] = TEXT(ZOVOZUDOZ_SERVICE_HOST);
    const WCHAR* acceptTypes[] = {TEXT("*/*"), NULL};
    HINTERNET session = InternetOpenW(TEXT("Norrik Updater"), INTERNET_OPEN_TYPE_DIRECT, NULL, NULL, 0);
    if (session == NULL)
        return Unopened("session");
    SetWaits(session, receiveMs);
    int exitStatus = 1;
    HINTERNET connection =
        InternetConnectW(session, host, ZOVOZUDOZ_SERVICE_PORT, NULL, NULL, INTERNET_SERVICE_HTTP, 0, 1);
    if (connection == NULL) {
        exitStatus = Unopened("connection");
    } else {
        HINTERNET request = HttpOpenRequestW(connection, TEXT("POST"), TEXT(ZOVOZUDOZ_SERVICE_PATH), NULL, NULL,
                                             acceptTypes, INTERNET_FLAG_RELOAD | INTERNET_FLAG_PRAGMA_NOCACHE, 0);
        exitStatus = request == NULL ? Unopened("request") : Probe(request, receiveMs, argv[2]);
        if (request != NULL)
            InternetCloseHandle(request);
        InternetCloseHandle(connection);
    }
    InternetCloseHandle(session);
    return exitStatus;
}
