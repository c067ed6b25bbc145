// Safe files: complete or absent, never a half-written target; a replaced
// file keeps its permissions, a symlink stays one, a FIFO is streamed into;
// waits on a reader end at a stall or a break.
#include "host/recorders/safe_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "recorders_test_support.h"

namespace {

using recorder_test::ReadBytes;
using recorder_test::TempDir;
using recorder_test::WriteBytes;

// The temporary is the target's name with a leading dot and ".tmp-" plus the process id, in the
// target's own directory. That keeps the final rename inside one file system, where it swaps the
// name in a single step.
TEST(SafeFile, WritesBesideTheTargetAndRenamesWhenCommitted) {
  TempDir dir;
  host::SafeFile file;
  std::string error;
  ASSERT_TRUE(file.Open(dir / "out.bin", error)) << error;
  EXPECT_EQ(file.TemporaryPath(), dir / (".out.bin.tmp-" + std::to_string(getpid())));
  ASSERT_TRUE(file.Write("hello ", 6));
  ASSERT_TRUE(file.Write("world", 5));
  EXPECT_EQ(dir.Names(), std::set<std::string>{".out.bin.tmp-" + std::to_string(getpid())});
  // WriteAt goes back to offset 0 after 11 bytes have been written: "hello world" becomes "Jello
  // world", with its length unchanged.
  ASSERT_TRUE(file.WriteAt(0, "J", 1));
  ASSERT_TRUE(file.Commit(error)) << error;
  EXPECT_EQ(ReadBytes(dir / "out.bin"), "Jello world");
  EXPECT_EQ(dir.Names(), std::set<std::string>{"out.bin"});
}

TEST(SafeFile, ReplacesAnExistingTargetOnlyWhenComplete) {
  TempDir dir;
  WriteBytes(dir / "out.bin", "old");
  {
    // The inner scope runs the destructor before the last checks, so these also prove that an
    // abandoned file takes its temporary with it.
    host::SafeFile file;
    std::string error;
    ASSERT_TRUE(file.Open(dir / "out.bin", error)) << error;
    file.Write("new", 3);
    EXPECT_EQ(ReadBytes(dir / "out.bin"), "old");
  }  // never committed: abandoned
  EXPECT_EQ(ReadBytes(dir / "out.bin"), "old");
  EXPECT_EQ(dir.Names(), std::set<std::string>{"out.bin"});
}

TEST(SafeFile, TwoFilesForOneTargetGetTheirOwnTemporaries) {
  TempDir dir;
  host::SafeFile a, b;
  std::string error;
  ASSERT_TRUE(a.Open(dir / "x", error)) << error;
  // Both files are open at once in one process, so the process id alone cannot keep their
  // temporaries apart.
  ASSERT_TRUE(b.Open(dir / "x", error)) << error;
  EXPECT_NE(a.TemporaryPath(), b.TemporaryPath());
}

TEST(SafeFile, AFailingWriteRemovesTheTemporaryAndNamesTheTarget) {
  TempDir dir;
  WriteBytes(dir / "big.bin", "old");
  host::SafeFile file;
  std::string error;
  ASSERT_TRUE(file.Open(dir / "big.bin", error)) << error;
  std::string chunk(64 * 1024, 'x');
  {
    // The limit is 102400 bytes and a chunk is 65536: one chunk fits, a second would reach 131072.
    // The results of Write are ignored on purpose, as the failure has to last until Commit reports
    // it. The scope lifts the limit before the checks.
    recorder_test::FileSizeLimit limit(100 * 1024);
    for (int i = 0; i < 10; ++i) file.Write(chunk.data(), chunk.size());
    EXPECT_FALSE(file.Commit(error));
  }
  EXPECT_EQ(error, "cannot write '" + (dir / "big.bin") + "': File too large");
  EXPECT_TRUE(file.Failed());
  EXPECT_EQ(ReadBytes(dir / "big.bin"), "old");
  EXPECT_EQ(dir.Names(), std::set<std::string>{"big.bin"});
}

TEST(SafeFile, OpeningInAMissingDirectoryFailsWithTheReason) {
  TempDir dir;
  host::SafeFile file;
  std::string error;
  EXPECT_FALSE(file.Open(dir / "no/out.bin", error));
  EXPECT_EQ(error,
            "cannot write '" + (dir / "no/out.bin") + "': directory '" + (dir / "no") + "' does not exist");
}

TEST(SafeFile, OpeningADirectoryFails) {
  TempDir dir;
  host::SafeFile file;
  std::string error;
  EXPECT_FALSE(file.Open(dir.Path(), error));
  EXPECT_EQ(error, "cannot write '" + dir.Path() + "': is a directory");
}

TEST(SafeFile, TheNewContentKeepsTheOldFilesPermissions) {
  TempDir dir;
  // No single creation mode could give all three results, so the mode must come from the old file.
  for (mode_t mode : {0600, 0640, 0755}) {
    WriteBytes(dir / "out.bin", "old");
    ASSERT_EQ(chmod((dir / "out.bin").c_str(), mode), 0);
    host::SafeFile file;
    std::string error;
    ASSERT_TRUE(file.Open(dir / "out.bin", error)) << error;
    file.Write("new", 3);
    ASSERT_TRUE(file.Commit(error)) << error;
    struct stat st {};
    ASSERT_EQ(stat((dir / "out.bin").c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky.
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(ReadBytes(dir / "out.bin"), "new");
  }
}

TEST(SafeFile, ASymlinkStaysAndTheFileItNamesIsReplaced) {
  TempDir dir;
  std::filesystem::create_directory(dir / "real");
  WriteBytes(dir / "real/out.bin", "old");
  // A relative link target is resolved from the link's own directory, so this names real/out.bin
  // under dir wherever the test runs.
  std::filesystem::create_symlink("real/out.bin", dir / "link.bin");
  // A link to a file yet to be made makes it.
  std::filesystem::create_symlink("real/new.bin", dir / "dangling.bin");
  for (const char* name : {"link.bin", "dangling.bin"}) {
    host::SafeFile file;
    std::string error;
    ASSERT_TRUE(file.Open(dir / name, error)) << error;
    file.Write("new", 3);
    ASSERT_TRUE(file.Commit(error)) << error;
    // is_symlink looks at the link itself, while ReadBytes follows it. A rename onto the link's
    // own path would leave a regular file here.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / name)) << name;
    EXPECT_EQ(ReadBytes(dir / name), "new") << name;
  }
  EXPECT_EQ(recorder_test::NamesIn(dir / "real"), (std::set<std::string>{"new.bin", "out.bin"}));
}

TEST(SafeFile, AFifoIsWrittenDirectlyAndStaysAFifo) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
  std::string received;
  // The reader has to be started before Open, since a FIFO opened for writing needs a reader at
  // the other end.
  std::thread reader([&] { received = ReadBytes(dir / "pipe"); });
  host::SafeFile file;
  std::string error;
  ASSERT_TRUE(file.Open(dir / "pipe", error)) << error;
  EXPECT_TRUE(file.IsStream());
  std::string big(1 << 20, 'x');  // more than the pipe holds: writes wait for room
  file.Write("head", 4);
  file.Write(big.data(), big.size());
  ASSERT_TRUE(file.Commit(error)) << error;
  // ReadBytes returns at end of file, so this join ends only once the write end is closed. It also
  // orders the thread's store to received before the reads below.
  reader.join();
  EXPECT_EQ(received.substr(0, 4), "head");
  EXPECT_EQ(received.size(), 4 + big.size());
  struct stat st {};
  ASSERT_EQ(lstat((dir / "pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(dir.Names(), std::set<std::string>{"pipe"});
}

// A pipe whose reader takes nothing: the write ends at the stall limit, or
// sooner once a break is pending; a reader that takes everything lets it end.
TEST(WriteWaiting, EndsWhenTheReaderTakesNothingAndSoonerOnABreak) {
  struct Case {
    bool reading, breakPending;
    host::WriteEnd end;
  };
  for (const Case& c :
       {Case{false, false, host::WriteEnd::kStalled}, Case{false, true, host::WriteEnd::kBroken},
        Case{true, true, host::WriteEnd::kWritten}}) {
    int fds[2];
    // With O_NONBLOCK a full pipe refuses a write instead of blocking in it, and an empty one
    // makes the reader's read return -1, so its loop gets to look at done.
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    std::atomic<bool> done{false};
    std::thread reader;
    if (c.reading) {
      reader = std::thread([&] {
        char buffer[65536];
        while (!done.load()) {
          if (read(fds[0], buffer, sizeof buffer) <= 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      });
    }
    std::string data(1 << 20, 'x');
    int err = 0;
    const auto start = std::chrono::steady_clock::now();
    host::WriteEnd end = host::WriteWaiting(
        fds[1], data.data(), data.size(), [&] { return c.breakPending; }, err,
        std::chrono::milliseconds(3000), std::chrono::milliseconds(100));
    const auto took = std::chrono::steady_clock::now() - start;
    // Set only after the write has returned, so the reader drains the pipe for as long as data is
    // coming. The join then comes before the closes, so the thread never reads from a closed
    // descriptor.
    done = true;
    // Two of the cases start no thread, and join on an empty std::thread throws.
    if (reader.joinable()) reader.join();
    close(fds[0]);
    close(fds[1]);
    EXPECT_EQ(end, c.end) << c.reading << c.breakPending;
    // The result alone would not show a break noticed only after the whole 3000 ms, so this case
    // is timed too.
    if (c.end == host::WriteEnd::kBroken) {
      EXPECT_LT(took, std::chrono::milliseconds(3000)) << "the break was not seen";
    }
  }
}

TEST(WriteWaiting, AReaderThatHasGoneIsAFailureWithItsReason) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
  close(fds[0]);
  // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process. Once
  // ignored, the write fails with EPIPE instead.
  signal(SIGPIPE, SIG_IGN);
  int err = 0;
  EXPECT_EQ(host::WriteWaiting(fds[1], "x", 1, {}, err), host::WriteEnd::kFailed);
  EXPECT_EQ(err, EPIPE);
  close(fds[1]);
}

TEST(SafeFile, PathsSplitIntoDirectoryAndName) {
  struct Case {
    std::string path, dir, name;
  };
  // A bare name lies in ".", a file in the root keeps "/" instead of an empty directory, and a
  // trailing slash leaves the name empty.
  for (const Case& c : {Case{"a.gif", ".", "a.gif"}, Case{"out/a.gif", "out", "a.gif"},
                        Case{"/a.gif", "/", "a.gif"}, Case{"x/y/", "x/y", ""}}) {
    EXPECT_EQ(host::DirectoryOf(c.path), c.dir) << c.path;
    EXPECT_EQ(host::BaseNameOf(c.path), c.name) << c.path;
  }
}

}  // namespace
