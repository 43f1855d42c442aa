/*
 * Helpers for tests that run an external program as a child process and look at what it did.
 * `ScratchDir` makes a private folder under /tmp and deletes it on destruction. `RunWithInput`
 * writes the given input to a file there, then `RunWithInputFile` spawns the program with standard
 * input read from that file and standard output and error sent to two more files in the same
 * folder. It waits for the child, then reads both files back into a `ToolRun`. Since the output
 * goes to files rather than pipes, the child never waits on a reader, and the results are read
 * only after it has ended.
 */
#ifndef ZOVOZU_TESTS_RUN_TOOL_H
#define ZOVOZU_TESTS_RUN_TOOL_H

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace zovozu_test {

struct ToolRun {
    int status = -1; // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::string& data)
{
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before any child reads it; `trunc` drops earlier contents.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

// An ASCII text as the library's wide string.
inline std::u16string Wide(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// The descriptors this process has open.
inline size_t OpenDescriptors()
{
    size_t count = 0;
    // The count includes ".", ".." and the descriptor opendir itself holds, so it means something
    // only next to another count taken the same way; it is 0 when /proc cannot be opened.
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (readdir(fds) != nullptr)
            ++count;
        closedir(fds);
    }
    return count;
}

// A scratch folder of the test's own, removed with it.
class ScratchDir {
public:
    ScratchDir()
    {
        char pattern[] = "/tmp/zovozu-test-XXXXXX";
        // mkdtemp rewrites the XXXXXX in place, which is why the pattern is a writable array and
        // not a literal.
        path_ = mkdtemp(pattern);
    }
    // The path is single-quoted for the shell so that `rm -rf` gets it as one word.
    ~ScratchDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Runs `argv` with standard input read from `inputPath`.
inline ToolRun RunWithInputFile(const std::vector<std::string>& argv, const std::string& inputPath,
                                const ScratchDir& scratch)
{
    const std::string outPath = scratch.File("stdout");
    const std::string errPath = scratch.File("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, before the program starts, descriptors 0, 1 and 2 are replaced by these files;
    // the output files are created or emptied, with mode 0600.
    posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawn needs a null-terminated argument array; `args[0]` is also the path that is
    // executed, with no PATH search.
    args.push_back(nullptr);

    ToolRun run;
    pid_t pid;
    // If the spawn fails, `status` stays -1, and `out` and `err` are whatever the files hold,
    // empty when they were never created.
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read only after waitpid, so the child has finished writing.
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    return run;
}

inline ToolRun RunWithInput(const std::vector<std::string>& argv, const std::string& input)
{
    // `scratch` lives until the result has been read into strings, and only then is it removed.
    ScratchDir scratch;
    const std::string inputPath = scratch.File("stdin");
    WriteWholeFile(inputPath, input);
    return RunWithInputFile(argv, inputPath, scratch);
}

} // namespace zovozu_test

#endif
