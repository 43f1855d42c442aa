// Files over POSIX descriptors. Share mode 0 is an exclusive advisory lock,
// taken before anything is truncated, so a second creation while the first
// holder keeps the file open fails and leaves the file as it was.

#include "platform/Failure.h"
#include "platform/HandleTable.h"
#include "platform/TestSeam.h"
#include "platform/WideStrings.h"

#include <windows.h>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace zovozu_platform;

namespace {

// Writes are gathered into blocks before they reach the kernel, as the
// device's file cache gathers them: a reply copied 4095 bytes at a time costs
// one system call per 64 KB, not one per piece. Close writes the rest.
class File : public HandleObject {
public:
    // Lets Add and Find<File> tag and check this object as a file handle, so an internet handle is
    // never taken for one.
    static const HandleKind kKind = kFileHandle;
    explicit File(int descriptor) : fd_(descriptor) {}
    // Runs when the last holder drops the object. A write error from this final flush is not
    // reported, which is why CloseHandle flushes first.
    ~File() override
    {
        Flush();
        close(fd_);
    }

    // 0, or the errno of the write that failed.
    int Write(const char* bytes, size_t count)
    {
        std::lock_guard<std::mutex> hold(lock_);
        // A piece that would overflow the block first pushes out what is pending. With 60000 bytes
        // pending and 8000 coming, the 60000 are written and the 8000 start a new block; a piece
        // of 64 KB or more goes straight to the descriptor.
        if (pending_.size() + count > kBlock) {
            // When the flush fails, the new bytes are not buffered either, and the error belongs
            // to earlier writes that were already reported as done.
            if (int error = FlushLocked())
                return error;
            if (count >= kBlock)
                return WriteAll(bytes, count);
        }
        pending_.insert(pending_.end(), bytes, bytes + count);
        return 0;
    }

    int Flush()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return FlushLocked();
    }

private:
    static const size_t kBlock = 64 * 1024;

    int FlushLocked()
    {
        const int error = WriteAll(pending_.data(), pending_.size());
        pending_.clear(); // what failed to go is not tried again
        return error;
    }

    int WriteAll(const char* bytes, size_t count)
    {
        while (count > 0) {
            const ssize_t n = write(fd_, bytes, count);
            // A write cut off by a signal is retried. A zero-byte write is reported as EIO, so the
            // loop cannot spin.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? errno : EIO;
            bytes += n;
            count -= static_cast<size_t>(n);
        }
        return 0;
    }

    const int fd_;
    std::mutex lock_;
    std::vector<char> pending_;
};

// Maps an errno to the Windows error the calls report, and anything unlisted becomes
// ERROR_WRITE_FAULT. EWOULDBLOCK is what a refused non-blocking flock gives.
DWORD ErrorFor(int error)
{
    switch (error) {
    case ENOENT:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case EWOULDBLOCK:
        return ERROR_SHARING_VIOLATION;
    case ENAMETOOLONG:
    case ENOTDIR:
        return ERROR_INVALID_NAME;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
        return ERROR_DISK_FULL;
    default:
        return ERROR_WRITE_FAULT;
    }
}

} // namespace

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD, HANDLE)
{
    const OperationScope operation("CreateFileW");
    std::string utf8;
    // Paths reach the kernel as UTF-8. An embedded zero would cut the name short, so such a path
    // is refused.
    if (path == nullptr || path[0] == 0 || !WideToUtf8(path, WideLength(path), utf8) ||
        utf8.find('\0') != std::string::npos)
        return Fail(ERROR_INVALID_NAME, INVALID_HANDLE_VALUE);
    OperationScope::About(utf8);
    const bool reads = (access & GENERIC_READ) != 0;
    const bool writes = (access & GENERIC_WRITE) != 0;
    if (!reads && !writes)
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    int flags = O_CLOEXEC | (reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY);
    // Used instead of O_TRUNC, so that truncation can wait for the lock taken below.
    bool truncate = false;
    switch (disposition) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT;
        truncate = true;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        truncate = true;
        break;
    default:
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    }
    // ftruncate needs a descriptor open for writing, so a truncation without write access is
    // refused before anything is opened.
    if (truncate && !writes)
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    if (const DWORD error = SeamFailure(SeamCall::CreateFileW, ERROR_ACCESS_DENIED))
        return Fail(error, INVALID_HANDLE_VALUE, SeamCause());

    // O_NONBLOCK: a FIFO must not hang the open; regular files ignore it.
    const int fd = open(utf8.c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0) {
        // ENOENT means the file itself is missing only when it had to exist. When creating, it
        // means a missing folder, which ErrorFor maps to ERROR_PATH_NOT_FOUND.
        const bool mustExist = disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING;
        const int failed = errno;
        return Fail(failed == ENOENT && mustExist ? ERROR_FILE_NOT_FOUND : ErrorFor(failed), INVALID_HANDLE_VALUE,
                    ErrnoCause(failed));
    }
    // Checked in order: a regular file, then the lock, then truncation. The lock is exclusive for
    // share mode 0 and shared otherwise, and never waits, so a conflicting lock gives EWOULDBLOCK
    // and ERROR_SHARING_VIOLATION. Two nonzero share modes both take LOCK_SH and coexist.
    DWORD error = ERROR_SUCCESS;
    Cause cause;
    struct stat info;
    if (fstat(fd, &info) != 0)
        cause = ErrnoCause(errno);
    else if (!S_ISREG(info.st_mode))
        error = ERROR_ACCESS_DENIED; // a folder, a FIFO, a device
    else if (flock(fd, (shareMode == 0 ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
        cause = ErrnoCause(errno);
    else if (truncate && ftruncate(fd, 0) != 0)
        cause = ErrnoCause(errno);
    if (cause.code != 0)
        error = ErrorFor(cause.code);
    // A failure past the open closes the descriptor, releasing its lock, and returns no handle.
    if (error != ERROR_SUCCESS) {
        close(fd);
        return Fail(error, INVALID_HANDLE_VALUE, cause);
    }
    return HandleTable::Add(std::make_shared<File>(fd));
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped)
{
    const OperationScope operation("WriteFile");
    // Zeroed first, so every failure reports nothing written.
    if (written != nullptr)
        *written = 0;
    const std::shared_ptr<File> target = HandleTable::Find<File>(file);
    if (target == nullptr) {
        return Fail(ERROR_INVALID_HANDLE, FALSE);
    }
    if (overlapped != nullptr || (buffer == nullptr && count > 0)) {
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    }
    if (const DWORD error = SeamFailure(SeamCall::WriteFile, ERROR_WRITE_FAULT)) {
        return Fail(error, FALSE, SeamCause());
    }
    // Success means the bytes were buffered, not that they reached the disk. An error here may
    // come from flushing earlier writes.
    if (const int error = target->Write(static_cast<const char*>(buffer), count)) {
        return Fail(ErrorFor(error), FALSE, ErrnoCause(error));
    }
    if (written != nullptr)
        *written = count;
    return TRUE;
}

BOOL CloseHandle(HANDLE handle)
{
    const OperationScope operation("CloseHandle");
    // Only file handles are accepted, so an internet handle is refused with ERROR_INVALID_HANDLE.
    // A file has no children, so its object is the only one released.
    const std::vector<std::shared_ptr<HandleObject>> released = HandleTable::Remove(handle, kFileHandle);
    if (released.empty()) {
        return Fail(ERROR_INVALID_HANDLE, FALSE);
    }
    const std::shared_ptr<File> file = std::static_pointer_cast<File>(released.back());
    // What could not be written shows here, as a close that fails.
    if (const int error = file->Flush()) {
        // The handle is already gone from the table even when this fails. The descriptor closes
        // once the last holder drops the File.
        return Fail(ErrorFor(error), FALSE, ErrnoCause(error));
    }
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR path)
{
    const OperationScope operation("DeleteFileW");
    std::string utf8;
    if (path == nullptr || path[0] == 0 || !WideToUtf8(path, WideLength(path), utf8) ||
        utf8.find('\0') != std::string::npos) {
        return Fail(ERROR_INVALID_NAME, FALSE);
    }
    OperationScope::About(utf8);
    if (const DWORD error = SeamFailure(SeamCall::DeleteFileW, ERROR_ACCESS_DENIED)) {
        return Fail(error, FALSE, SeamCause());
    }
    struct stat info;
    // lstat does not follow links, so a link to a folder is unlinked like a file.
    if (lstat(utf8.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return Fail(ERROR_ACCESS_DENIED, FALSE); // a directory is no file to delete
    }
    // The advisory lock does not stop this: a file that is still open loses its name, and its
    // holder keeps writing to it.
    if (unlink(utf8.c_str()) != 0) {
        const int failed = errno;
        return Fail(failed == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFor(failed), FALSE, ErrnoCause(failed));
    }
    return TRUE;
}
