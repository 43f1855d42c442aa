// A host that posts many times in one process, for the load test: POSTS calls
// of NorrikSend split over THREADS threads, each thread with its own reply
// file in FOLDER, every reply checked against what the test's server sends
// for that status. It says when it is past the first post, halfway and at the
// end, and waits at each for the test to measure it; last, the count of posts
// that did not come back whole.
//   load_host POSTS THREADS FOLDER

#include <ZovozuDOZ.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the server answers to a status: the status and a line break, again
// and again, to 10,000 bytes (several reads of the library's).
std::string ReplyFor(const std::string& status)
{
    std::string reply;
    while (reply.size() < 10000)
        reply += status + "\n";
    reply.resize(10000);
    return reply;
}

std::basic_string<WCHAR> Wide(const std::string& ascii)
{
    return std::basic_string<WCHAR>(ascii.begin(), ascii.end());
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Says how far the run is, then waits for a line on standard input: the
// test measures the process meanwhile (its view covers Wine's process too).
void Report(const char* when, long posts, double seconds)
{
    std::printf("%s posts=%ld seconds=%.3f\n", when, posts, seconds);
    std::fflush(stdout);
    char line[16];
    if (std::fgets(line, sizeof line, stdin) == nullptr)
        return; // no one to wait for
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || std::atol(argv[1]) < 2 || std::atol(argv[2]) < 1) {
        std::fputs("usage: load_host POSTS THREADS FOLDER\n", stderr);
        return 2;
    }
    const long posts = std::atol(argv[1]);
    const long threadCount = std::atol(argv[2]);
    const std::string folder = argv[3];
    std::atomic<long> done{0};
    std::atomic<long> bad{0};
    const auto start = std::chrono::steady_clock::now();
    const auto seconds = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };

    // One post first, so that the start is measured with the libraries warm.
    const auto post = [&](long thread, long number) {
        const std::string status = "t" + std::to_string(thread) + "-n" + std::to_string(number);
        const std::string path = folder + "/reply-" + std::to_string(thread) + ".xml";
        const int result =
            NorrikSend(Wide("load").c_str(), Wide("secret").c_str(), Wide(status).c_str(), Wide(path).c_str());
        if (result != NORRIK_DONE || ReadWhole(path) != ReplyFor(status))
            ++bad;
        const long now = ++done;
        if (now == posts / 2)
            Report("middle", now, seconds());
    };
    post(0, 0);
    Report("start", done, seconds());

    std::vector<std::thread> threads;
    for (long t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (long n = 1 + t; n < posts; n += threadCount)
                post(t, n);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    Report("end", done, seconds());
    std::printf("bad=%ld\n", bad.load());
    return bad.load() == 0 ? 0 : 1;
}
