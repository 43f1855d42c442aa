#ifndef ZOVOZU_TESTS_RECORDING_PLATFORM_H
#define ZOVOZU_TESTS_RECORDING_PLATFORM_H

// A test double of the platform, linked in place of the real one: it records
// every call with its arguments as one line of text, fails the operations it
// is told to, serves a scripted reply and keeps what is written to the file.

#include <set>
#include <string>
#include <vector>

namespace zovozu_test {

struct RecordingPlatform {
    std::vector<std::string> calls;
    std::set<std::string> failing; // operation names
    std::string reply;             // served by InternetReadFile, in chunks of at most `readPiece`
    size_t readPiece = 1000;
    unsigned long status = 200;          // the reply's status, as HttpQueryInfoW gives it
    std::string fileBytes;               // everything WriteFile received
    bool shortWrites = false;            // WriteFile succeeds but reports one byte fewer than it took
    std::set<std::string> unconvertible; // texts (ASCII) that WideCharToMultiByte fails on

    // The double in use; a fresh one for each test.
    static RecordingPlatform& Reset();
};

} // namespace zovozu_test

#endif
