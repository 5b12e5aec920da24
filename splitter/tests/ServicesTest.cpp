// The file, hash and log services: published SHA-256 vectors, file tails, open modes, appending copies,
// and the log's line format, threshold and ".BAK" rotation.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "FileHashUtils.h"
#include "FileIO.h"
#include "Hash.h"
#include "Log.h"
#include "PieceWorker.h"
#include "TestImages.h"
#include "TestPaths.h"

using harlune_test::LogLines;
using harlune_test::PatternBytes;
using harlune_test::Sha256;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Exercises the hash, file and log services on real files in temporary folders. The hash tests go
// from bytes in memory to whole files and then to a file that is still growing under another
// thread. The file tests cover opening, reading, writing and appending, which the hashing of files
// and the log tests build on. The log tests work through program-wide settings, so a fixture
// resets these around each test. Most calls report 1 for success and 0 for failure, and several
// tests also check that a failed call leaves the caller's output as it was.
const wchar_t kEmptyDigest[] = L"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

TEST(HashService, PublishedVectors) {
    struct Case {
        std::string input;
        const wchar_t* digest;
    };
    // The lengths matter as well as the text. SHA-256 works on 64-byte blocks and adds at least 9
    // bytes of padding, so the 56-byte input needs 65 bytes and spills into a second block, while
    // the 112-byte one fills a block and then part of another.
    const Case cases[] = {
        {"", kEmptyDigest},
        {"abc", L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         L"248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstno"
         "pqrstu",
         L"cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.digest, Sha256(c.input)) << c.input;
}

TEST(HashService, DataFedInPartsAndAfterTheDigest) {
    // One million "a", fed in uneven parts.
    std::string chunk(99991, 'a');
    CHash hash;
    ASSERT_EQ(1, hash.Init());
    size_t left = 1000000;
    while (left > 0) {
        // Ten feeds of 99991 bytes make 999910, and the last one brings the remaining 90. As 99991
        // is no multiple of 64, the feeds end inside a SHA-256 block and the hash has to carry the
        // rest over.
        DWORD n = static_cast<DWORD>(std::min(left, chunk.size()));
        ASSERT_EQ(1, hash.AddData(n, reinterpret_cast<const BYTE*>(chunk.data())));
        left -= n;
    }
    std::wstring text = L"unchanged";
    ASSERT_EQ(1, hash.GetHashString(&text));
    EXPECT_EQ(L"cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0", text);
    // A finished hash takes no more data.
    EXPECT_EQ(0, hash.AddData(3, reinterpret_cast<const BYTE*>("abc")));
    hash.Release();
    // Reset so that the comparison below shows that the failed call wrote nothing.
    text = L"unchanged";
    EXPECT_EQ(0, hash.GetHashString(&text));
    EXPECT_EQ(L"unchanged", text);
    // Released, it can start again.
    ASSERT_EQ(1, hash.Init());
    ASSERT_EQ(1, hash.AddData(3, reinterpret_cast<const BYTE*>("abc")));
    ASSERT_EQ(1, hash.GetHashString(&text));
    EXPECT_EQ(L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", text);
}

TEST(HashService, FileHashFromOffsets) {
    TempDir dir;
    std::string bytes = PatternBytes(10000, 7);
    ASSERT_TRUE(WriteFileBytes(dir / L"f.bin", bytes));
    ASSERT_TRUE(WriteFileBytes(dir / L"empty.bin", ""));
    struct Case {
        const wchar_t* file;
        unsigned long long offset;
        DWORD block;
        std::wstring digest;
    };
    // With 4096-byte blocks the 10000 bytes are read as 4096, 4096 and 1808. An offset at or past
    // the end is no error: nothing is left to hash, so the result is the digest of empty input.
    const Case cases[] = {
        {L"f.bin", 0, BlockSize, Sha256(bytes)},
        {L"f.bin", 0, 4096, Sha256(bytes)},  // several blocks, the last one short
        {L"f.bin", 1, 1000, Sha256(bytes.substr(1))},
        {L"f.bin", 8192, 4096, Sha256(bytes.substr(8192))},
        {L"f.bin", 10000, 4096, kEmptyDigest},
        {L"f.bin", 5000000000ULL, 4096, kEmptyDigest},  // past the end, beyond 32 bits
        {L"empty.bin", 0, 4096, kEmptyDigest},
    };
    for (const Case& c : cases) {
        std::wstring digest = L"unset";
        EXPECT_EQ(1, CFileHashUtils::CalcFileHash(&digest, dir / c.file, c.offset, c.block)) << c.offset;
        EXPECT_EQ(c.digest, digest) << c.file << " " << c.offset << " " << c.block;
    }
    // Shared by the three failing calls, so one comparison at the end covers them all.
    std::wstring digest = L"unchanged";
    EXPECT_EQ(0, CFileHashUtils::CalcFileHash(&digest, dir / L"missing.bin", 0));
    EXPECT_EQ(0, CFileHashUtils::CalcFileHash(&digest, dir.Path(), 0));  // a folder is no file
    EXPECT_EQ(0, CFileHashUtils::CalcFileHash(&digest, L"", 0));
    EXPECT_EQ(L"unchanged", digest);
}

// The merge hashes what it appends while it appends it: the hash follows the writer, reading only what it
// was told is there, and fails when the writer does.
TEST(HashService, FileHashFollowsAWriterOnAnotherThread) {
    TempDir dir;
    const std::string head = PatternBytes(5000, 3);
    const std::string tail = PatternBytes(23456, 4);
    struct Case {
        const char* name;
        bool writerFails;
        int result;
    };
    const Case cases[] = {{"follows", false, 1}, {"writer fails", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = dir / L"work.bin";
        ASSERT_TRUE(WriteFileBytes(path, head));
        CFileIO out;
        // Mode 1 opens an existing file and appends, so the head written above stays.
        out.InitWrite(1);
        // Needed before Open, as sharing is settled when the file is opened and the hashing thread
        // opens the same path while this handle is still in use.
        out.SetSharedAccess(true);
        ASSERT_TRUE(out.Open(path));
        CWriteProgress progress;
        ASSERT_TRUE(progress.Usable());
        // Counts from the start of the file, not from the offset where the hash begins, so it
        // starts at 5000.
        unsigned long long end = head.size();
        progress.Advance(end);
        std::wstring digest = L"unchanged";
        CBackgroundTask hashing;
        // The hash starts at 4900, so it covers 100 bytes that are already there and the 23456
        // still to come. The task holds references to the locals here, so it must be joined before
        // they go out of scope.
        ASSERT_TRUE(hashing.Start(
            [&]() { return CFileHashUtils::CalcFileHash(&digest, path, head.size() - 100, 4096, &progress); }));
        // Steps of odd sizes, smaller and larger than the hash's block.
        for (size_t at = 0, step = 777; at < tail.size(); at += step, step = step * 3 % 9001 + 1) {
            // The steps run 777, 2332, 6997, 2990, 8971, and the sixth is cut from 8912 to the
            // 1389 bytes that are left.
            const DWORD count = static_cast<DWORD>(std::min(step, tail.size() - at));
            ASSERT_TRUE(out.Write(tail.data() + at, count));
            end += count;
            // Announced only after the write has succeeded, since the reader takes everything
            // below this position as present in the file.
            progress.Advance(end);
            Sleep(0);
        }
        out.Close();
        // CalcFileHash is given no length, so this call is what marks the end of the data. Passing
        // true makes the hash fail even though all the bytes did arrive.
        progress.Finish(c.writerFails);
        EXPECT_EQ(c.result, hashing.Join());
        EXPECT_EQ(c.result ? Sha256(head.substr(head.size() - 100) + tail) : L"unchanged", digest);
        ASSERT_TRUE(DeleteFileW(path.c_str()));
    }
}

TEST(FileService, OpenModesReadAndWrite) {
    TempDir dir;
    std::wstring path = dir / L"a.bin";
    {
        CFileIO appendMissing;
        // Appending never creates the file: a missing one is an error.
        appendMissing.InitWrite(1);
        EXPECT_EQ(0, appendMissing.Open(path));
        EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), appendMissing.GetLastError());
    }
    {
        CFileIO create;
        // Mode 0 creates a new file and, as the next block shows, refuses one that exists.
        create.InitWrite(0);
        ASSERT_EQ(1, create.Open(path));
        EXPECT_EQ(1, create.Write("hello", 5));
        // A count of zero succeeds and adds nothing, while a null buffer with a count above zero
        // fails.
        EXPECT_EQ(1, create.Write("x", 0));
        EXPECT_EQ(0, create.Write(nullptr, 1));
    }
    {
        CFileIO createExisting;
        createExisting.InitWrite(0);
        EXPECT_EQ(0, createExisting.Open(path));
        EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_EXISTS), createExisting.GetLastError());
    }
    {
        CFileIO append;
        append.InitWrite(1);
        ASSERT_EQ(1, append.Open(path));
        EXPECT_EQ(1, append.Write(" world", 6));
    }
    CFileIO in;
    // The 4 caps what one Read returns, so the 11 bytes arrive as 4, 4 and 3, followed by a
    // successful Read with a count of 0 that marks the end.
    ASSERT_EQ(1, in.InitRead(4));
    ASSERT_EQ(1, in.Open(path));
    EXPECT_EQ(11ULL, in.GetFileSize());
    std::string seen;
    for (;;) {
        const BYTE* data = nullptr;
        // Preset to a value that Read must overwrite; starting from 0, an untouched count would
        // pass for the end of the file.
        DWORD count = 99;
        ASSERT_EQ(1, in.Read(&data, &count));
        if (count == 0)
            break;
        EXPECT_LE(count, 4u);
        seen.append(reinterpret_cast<const char*>(data), count);
    }
    EXPECT_EQ("hello world", seen);
    // Moving back works after the end has been reached. From offset 6 "world" remains, of which
    // one Read gives the first four bytes.
    ASSERT_EQ(1, in.SetFilePointer(6, FILE_BEGIN));
    const BYTE* data = nullptr;
    DWORD count = 0;
    ASSERT_EQ(1, in.Read(&data, &count));
    EXPECT_EQ("worl", std::string(reinterpret_cast<const char*>(data), count));
    in.Close();
    EXPECT_EQ(0, in.Read(&data, &count));

    EXPECT_EQ(11ULL, CFileIO::GetFileSizeSt(path));
    // A size of 0 doesn't tell a missing file or an empty path from an empty file.
    EXPECT_EQ(0ULL, CFileIO::GetFileSizeSt(dir / L"missing"));
    EXPECT_EQ(0ULL, CFileIO::GetFileSizeSt(L""));
}

TEST(FileService, CopyAppendsTheWholeSource) {
    TempDir dir;
    std::string source = PatternBytes(10000, 3);
    ASSERT_TRUE(WriteFileBytes(dir / L"src", source));
    ASSERT_TRUE(WriteFileBytes(dir / L"dst", "head"));
    ASSERT_TRUE(WriteFileBytes(dir / L"empty", ""));
    EXPECT_EQ(1, CFileIO::Copy(dir / L"src", dir / L"dst", 4096));
    // An empty source counts as success and leaves the destination as it was.
    EXPECT_EQ(1, CFileIO::Copy(dir / L"empty", dir / L"dst", 4096));
    std::string result;
    ASSERT_TRUE(ReadFileBytes(dir / L"dst", &result));
    EXPECT_TRUE(result == "head" + source);
    EXPECT_EQ(0, CFileIO::Copy(dir / L"missing", dir / L"dst", 4096));
    EXPECT_EQ(0, CFileIO::Copy(dir / L"src", dir / L"new", 4096));  // the destination must exist
    EXPECT_FALSE(testsupport::FileExists(dir / L"new"));
}

// Log settings are program-wide; each test starts from a log that is off and leaves it off.
class LogTest : public ::testing::Test {
  protected:
    void SetUp() override { Configure(L"", 0); }
    void TearDown() override {
        Configure(L"", 0);
        // The check is program-wide too, so one left behind would decide over the log files of
        // later tests.
        SetLogTargetCheck(nullptr);
    }
    void Configure(const std::wstring& path, unsigned level) {
        g_logFilePath = path;
        g_logProgramName = path.empty() ? L"" : L"Harlune";
        // 1024 KB are 1048576 bytes, the limit that the rotation tests start just below.
        g_logMaxSizeKB = 1024;
        g_logBackup = 1;
        g_logLevel = level;
    }
    TempDir dir_;
};

TEST_F(LogTest, LineFormatAndThreshold) {
    std::wstring log = dir_ / L"h.log";
    PrintLogMessage(kLogNormal, kLogInfo, L"before the log is on");
    EXPECT_FALSE(testsupport::FileExists(log));
    Configure(log, 1);
    PrintLogWithCode(30, kLogNormal, kLogError, L"Main003 : Invalid parameter");
    PrintLogMessage(kLogNormal, kLogError, L"Main009 : END : ExitCode %d", 30);
    // Dropped at level 1, so the five calls leave four lines.
    PrintLogMessage(kLogDetail, kLogInfo, L"detail %ls", L"hidden");
    // The code -1 prints no parentheses, where 30 above prints as E(30).
    PrintLogWithCode(-1, kLogNormal, kLogWarning, L"%ls %lld\n", L"wide", 5000000000LL);
    // A type outside the known ones is logged with the letter I.
    PrintLogMessage(kLogNormal, 3, L"odd type");
    std::vector<std::wstring> lines = LogLines(log);
    ASSERT_EQ(4u, lines.size());
    // The tail is [\s\S]* because a plain dot doesn't match the line feed inside the third line.
    const std::wregex stamp(L"^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d : Harlune [\\s\\S]*");
    for (const auto& line : lines)
        EXPECT_TRUE(std::regex_match(line, stamp)) << line;
    // The stamp takes 22 characters: 10 for the date, a space, 8 for the time and 3 for " : ".
    EXPECT_EQ(L"Harlune E(30) : Main003 : Invalid parameter", lines[0].substr(22));
    EXPECT_EQ(L"Harlune E : Main009 : END : ExitCode 30", lines[1].substr(22));
    EXPECT_EQ(L"Harlune W : wide 5000000000\n", lines[2].substr(22));  // the format's own LF stays
    EXPECT_EQ(L"Harlune I : odd type", lines[3].substr(22));

    // Level 8 lets the detail lines through that level 1 held back.
    Configure(log, 8);
    PrintLogMessage(kLogDetail, kLogInfo, L"detail %ls", L"shown");
    EXPECT_EQ(L"Harlune I : detail shown", LogLines(log).back().substr(22));
}

TEST_F(LogTest, MissingFolderWritesNothing) {
    Configure(dir_ / L"no\\such\\h.log", 1);
    PrintLogMessage(kLogNormal, kLogInfo, L"lost");
    EXPECT_FALSE(testsupport::FileExists(dir_ / L"no\\such\\h.log"));
}

TEST_F(LogTest, RotatesToBakAtTheLimit) {
    std::wstring log = dir_ / L"h.log";
    std::string old(1048576 - 50, 'x');
    ASSERT_TRUE(WriteFileBytes(log, old));
    Configure(log, 1);
    PrintLogMessage(kLogNormal, kLogInfo, L"short");  // 22 + 17 + 2 bytes: still fits
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(log, &bytes));
    ASSERT_EQ(old.size() + 41, bytes.size());
    // Only 50 - 41 = 9 bytes are left and this line needs 22 + 35 + 2 = 59. The rotation comes
    // before the write, so the backup equals the log as it stood and the new log holds just this
    // line.
    PrintLogMessage(kLogNormal, kLogInfo, L"this one no longer fits");
    std::string backup;
    ASSERT_TRUE(ReadFileBytes(log + L".BAK", &backup));
    EXPECT_EQ(bytes, backup);
    std::vector<std::wstring> lines = LogLines(log);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(L"Harlune I : this one no longer fits", lines[0].substr(22));
}

TEST_F(LogTest, FailedBackupKeepsTheLogGrowing) {
    std::wstring log = dir_ / L"h.log";
    // Ten bytes below the limit, while the line "kept" needs 22 + 16 + 2 = 40, so this one call
    // forces a rotation.
    std::string old(1048576 - 10, 'x');
    ASSERT_TRUE(WriteFileBytes(log, old));
    // A folder in the way of the ".BAK" copy.
    ASSERT_TRUE(CreateDirectoryW((log + L".BAK").c_str(), nullptr));
    Configure(log, 1);
    PrintLogMessage(kLogNormal, kLogInfo, L"kept");
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(log, &bytes));
    ASSERT_GT(bytes.size(), old.size());
    EXPECT_EQ(old, bytes.substr(0, old.size()));
    std::string rest = bytes.substr(old.size());
    // The error text follows the old bytes directly, without a stamp, and the message comes after
    // it: a failed backup costs no line.
    EXPECT_EQ(0u, rest.find("(Error Backup Log File) PrintLog() ErrorCode=")) << rest;
    EXPECT_NE(std::string::npos, rest.find("Harlune I : kept\r\n")) << rest;
}

// A name that leads elsewhere (a hard link here, as any link would): a line goes only to a file the check
// accepts, and the file it refuses keeps its bytes, whether the log's own name or its ".BAK" leads there.
TEST_F(LogTest, NoLineReachesAFileTheCheckRefuses) {
    const std::wstring piece = dir_ / L"install.tzr";
    ASSERT_TRUE(WriteFileBytes(piece, "piece"));
    const winutil::FileIdentity pieceFile = winutil::IdentityOf(piece);
    ASSERT_TRUE(pieceFile.known);
    // The check returns true to refuse a file. It compares the identity of the file and not its
    // path, which is how it recognises the piece under another name.
    SetLogTargetCheck(
        [pieceFile](const winutil::FileIdentity& file) { return winutil::SameIdentity(file, pieceFile); });
    const std::wstring pointer = dir_ / L"pointer.log";
    ASSERT_TRUE(CreateHardLinkW(pointer.c_str(), piece.c_str(), nullptr));
    Configure(pointer, 1);
    PrintLogMessage(kLogNormal, kLogInfo, L"never in the piece");
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(piece, &bytes));
    EXPECT_EQ("piece", bytes);

    const std::wstring log = dir_ / L"h.log";
    // The same check stays in force and lets this file through, as its identity is not the
    // piece's.
    Configure(log, 1);
    PrintLogMessage(kLogNormal, kLogInfo, L"a log of its own");
    EXPECT_EQ(L"Harlune I : a log of its own", LogLines(log).at(0).substr(22));

    // At the size limit: the ".BAK" name leads to the piece, so no copy is made and the lines go on.
    const std::string old(1048576 - 10, 'x');
    ASSERT_TRUE(WriteFileBytes(log, old));
    ASSERT_TRUE(CreateHardLinkW((log + L".BAK").c_str(), piece.c_str(), nullptr));
    PrintLogMessage(kLogNormal, kLogInfo, L"kept");
    ASSERT_TRUE(ReadFileBytes(piece, &bytes));
    EXPECT_EQ("piece", bytes);
    ASSERT_TRUE(ReadFileBytes(log, &bytes));
    // The old content must still be at the start; the searches below begin behind it, so they find
    // only what this call added.
    EXPECT_EQ(0u, bytes.find(old));
    EXPECT_NE(std::string::npos, bytes.find("(Error Backup Log File) PrintLog() ErrorCode=", old.size()));
    EXPECT_NE(std::string::npos, bytes.find("Harlune I : kept\r\n", old.size()));
}

// The ".BAK" copy replaces the name, not the file it leads to: an old copy that is another name of some
// file (a link) leaves that file as it was.
TEST_F(LogTest, RotationReplacesTheBakNameNotTheFileItLeadsTo) {
    const std::wstring log = dir_ / L"h.log";
    const std::wstring other = dir_ / L"other.txt";
    ASSERT_TRUE(WriteFileBytes(other, "someone's file"));
    // Both names now stand for one file, so writing into the existing ".BAK" would change
    // other.txt as well.
    ASSERT_TRUE(CreateHardLinkW((log + L".BAK").c_str(), other.c_str(), nullptr));
    const std::string old(1048576 - 10, 'x');
    ASSERT_TRUE(WriteFileBytes(log, old));
    Configure(log, 1);
    PrintLogMessage(kLogNormal, kLogInfo, L"rotated");
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(other, &bytes));
    EXPECT_EQ("someone's file", bytes);
    // The name now leads to a file of its own that holds the old log.
    ASSERT_TRUE(ReadFileBytes(log + L".BAK", &bytes));
    EXPECT_TRUE(bytes == old);
    EXPECT_EQ(L"Harlune I : rotated", LogLines(log).at(0).substr(22));
}

}  // namespace
