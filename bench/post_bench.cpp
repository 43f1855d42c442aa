// post_bench PORT COUNT FILE: COUNT sequential NorrikSend calls in one
// process against a server on 127.0.0.1:PORT; prints the mean time per post
// in milliseconds. The library's own cost, without a process start per post.

#include <ZovozuDOZ.h>
#include <ZovozuPlatformControl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: post_bench PORT COUNT FILE\n");
        return 2;
    }
    const std::string route = std::string("status.norrik.example:80:127.0.0.1:") + argv[1];
    const int count = std::atoi(argv[2]);
    const std::string file = argv[3];
    if (!ZovozuPlatformAddRoute(route.c_str()) || count <= 0)
        return 2;
    const std::u16string path(file.begin(), file.end());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        if (NorrikSend(u"demo", u"password", u"status=benchmark", path.c_str()) != 999) {
            std::fprintf(stderr, "post_bench: post %d failed\n", i);
            return 1;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f\n", seconds * 1000 / count);
    return 0;
}
