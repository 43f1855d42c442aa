// File creation, writing and closing as the device's kernel does it.

#include "tests/support/RunTool.h"

#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <string>

using zovozu_test::ReadFile;
using zovozu_test::ScratchDir;
using zovozu_test::Wide;

namespace {

// Tests the kernel file calls against a scratch folder and reads results back from disk with the
// ReadFile helper. CreateForWriting opens a path with CREATE_ALWAYS and no sharing, and Write
// wraps WriteFile so that each successful call must report every byte as written. The tests cover
// truncation, UTF-8 names on disk, refused paths and their errors, an exclusive holder, large
// writes in pieces, and the use of a handle after it has been closed.
HANDLE CreateForWriting(const std::string& path)
{
    return CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

BOOL Write(HANDLE file, const std::string& bytes)
{
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // On success the written count must equal the full length; on failure the check compares the
    // count with itself and so always passes.
    EXPECT_EQ(written, ok ? bytes.size() : written);
    return ok;
}

TEST(Files, CreateWritesANewFile)
{
    ScratchDir scratch;
    HANDLE file = CreateForWriting(scratch.File("reply.xml"));
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The three-byte string holds a zero byte in the middle, so the length comes from size() and
    // not from the first zero. The empty write succeeds and adds nothing.
    EXPECT_TRUE(Write(file, std::string("a\0b", 3)));
    EXPECT_TRUE(Write(file, ""));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(ReadFile(scratch.File("reply.xml")), std::string("a\0b", 3));
}

TEST(Files, CreateAlwaysTruncatesAnExistingFile)
{
    ScratchDir scratch;
    zovozu_test::WriteWholeFile(scratch.File("old"), "a much longer old content");
    HANDLE file = CreateForWriting(scratch.File("old"));
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(Write(file, "new"));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(ReadFile(scratch.File("old")), "new");
}

TEST(Files, NonAsciiPathsAreUtf8OnDisk)
{
    ScratchDir scratch;
    // The name is given in UTF-16 with é and €; the read at the end looks the file up by the same
    // name spelled in UTF-8 bytes, and it must be empty.
    const std::u16string path = Wide(scratch.File("")) + u"r\u00e9ponse-\u20ac.xml";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(ReadFile(scratch.File("r\xc3\xa9ponse-\xe2\x82\xac.xml")), "");
}

TEST(Files, UncreatablePathsGiveTheInvalidHandle)
{
    ScratchDir scratch;
    const std::pair<std::u16string, DWORD> cases[] = {
        {u"", ERROR_INVALID_NAME},
        {Wide(scratch.File("missing/reply.xml")), ERROR_PATH_NOT_FOUND},
        {Wide(scratch.File("")), ERROR_ACCESS_DENIED}, // a directory
        {Wide(scratch.File("a")) + u"\xd800", ERROR_INVALID_NAME},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CreateFileW(c.first.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.second);
    }
    // A null path gives the invalid handle as well; no error is checked for it.
    EXPECT_EQ(CreateFileW(nullptr, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
}

TEST(Files, ExclusiveHolderKeepsOthersOutAndItsFileUntouched)
{
    ScratchDir scratch;
    const std::string path = scratch.File("held");
    zovozu_test::WriteWholeFile(path, "the holder's content");
    // OPEN_ALWAYS keeps the existing content, and share mode 0 keeps every other open out while
    // this handle lives.
    HANDLE holder =
        CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    // The refused CREATE_ALWAYS must fail before it truncates anything, as the read that follows
    // shows.
    EXPECT_EQ(CreateForWriting(path), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(ReadFile(path), "the holder's content"); // not truncated
    EXPECT_TRUE(CloseHandle(holder));
    HANDLE next = CreateForWriting(path);
    ASSERT_NE(next, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(next));
    // Once the holder is closed, CREATE_ALWAYS succeeds and truncates the file to nothing.
    EXPECT_EQ(ReadFile(path), "");
}

TEST(Files, WritesInPiecesArriveWholeAndInOrderByTheClose)
{
    ScratchDir scratch;
    HANDLE file = CreateForWriting(scratch.File("pieces"));
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::string expected;
    // The sizes straddle 4095 and include large pieces and a zero-length one. Each piece's letter
    // comes from the bytes written so far modulo 26: the first piece is 'a', and after 4095 bytes
    // 4095 % 26 is 13, so the next is 'n'. Neighbouring pieces therefore differ, and a misplaced
    // piece would show.
    for (size_t size : {4095u, 1u, 70000u, 4095u, 200000u, 0u, 3u}) {
        const std::string piece(size, static_cast<char>('a' + expected.size() % 26));
        EXPECT_TRUE(Write(file, piece));
        expected += piece;
    }
    EXPECT_TRUE(CloseHandle(file));
    // The 278,194 expected bytes are compared with == inside EXPECT_TRUE, so a mismatch does not
    // print both strings.
    EXPECT_TRUE(ReadFile(scratch.File("pieces")) == expected);
}

TEST(Files, HandlesAreClosedOnceAndNeverConfused)
{
    ScratchDir scratch;
    HANDLE file = CreateForWriting(scratch.File("f"));
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The internet library's close refuses a file handle and leaves it open, so the CloseHandle
    // that follows still succeeds.
    EXPECT_FALSE(InternetCloseHandle(file)); // a file is no internet handle
    EXPECT_TRUE(CloseHandle(file));
    // A second close of the same handle fails with ERROR_INVALID_HANDLE, and a write through it is
    // refused as well.
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(Write(file, "x"));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(CloseHandle(nullptr));
}

} // namespace
