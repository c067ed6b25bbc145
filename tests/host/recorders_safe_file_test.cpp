// Safe files: complete or absent, never a half-written target, never an
// overwrite when a fresh name was asked for.
#include "host/recorders/safe_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "recorders_test_support.h"

namespace {

using recorder_test::ReadBytes;
using recorder_test::TempDir;
using recorder_test::WriteBytes;

TEST(SafeFile, WritesBesideTheTargetAndRenamesWhenCommitted) {
  TempDir dir;
  host::SafeFile file;
  std::string error;
  ASSERT_TRUE(file.Open(dir / "out.bin", error)) << error;
  EXPECT_EQ(file.TemporaryPath(), dir / (".out.bin.tmp-" + std::to_string(getpid())));
  ASSERT_TRUE(file.Write("hello ", 6));
  ASSERT_TRUE(file.Write("world", 5));
  EXPECT_EQ(dir.Names(), std::set<std::string>{".out.bin.tmp-" + std::to_string(getpid())});
  ASSERT_TRUE(file.WriteAt(0, "J", 1));
  ASSERT_TRUE(file.Commit(error)) << error;
  EXPECT_EQ(ReadBytes(dir / "out.bin"), "Jello world");
  EXPECT_EQ(dir.Names(), std::set<std::string>{"out.bin"});
}

TEST(SafeFile, ReplacesAnExistingTargetOnlyWhenComplete) {
  TempDir dir;
  WriteBytes(dir / "out.bin", "old");
  {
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
    recorder_test::FileSizeLimit limit(100 * 1024);
    for (int i = 0; i < 10; ++i) file.Write(chunk.data(), chunk.size());
    EXPECT_FALSE(file.Commit(error));
  }
  EXPECT_EQ(error, "cannot write " + (dir / "big.bin") + ": File too large");
  EXPECT_TRUE(file.Failed());
  EXPECT_EQ(ReadBytes(dir / "big.bin"), "old");
  EXPECT_EQ(dir.Names(), std::set<std::string>{"big.bin"});
}

TEST(SafeFile, OpeningInAMissingDirectoryFailsWithTheReason) {
  TempDir dir;
  host::SafeFile file;
  std::string error;
  EXPECT_FALSE(file.Open(dir / "no/out.bin", error));
  EXPECT_EQ(error, "cannot write " + (dir / "no/out.bin") + ": No such file or directory");
}

TEST(SafeFile, OpeningADirectoryFails) {
  TempDir dir;
  host::SafeFile file;
  std::string error;
  EXPECT_FALSE(file.Open(dir.Path(), error));
  EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;
}

TEST(SafeFile, CommitNewNeverOverwritesAndCanTryAnotherName) {
  TempDir dir;
  WriteBytes(dir / "taken", "keep");
  host::SafeFile file;
  std::string error;
  ASSERT_TRUE(file.Open(dir / "taken", error)) << error;
  file.Write("fresh", 5);
  bool taken = false;
  EXPECT_FALSE(file.CommitNew(dir / "taken", taken, error));
  EXPECT_TRUE(taken);
  EXPECT_EQ(ReadBytes(dir / "taken"), "keep");
  ASSERT_TRUE(file.CommitNew(dir / "free", taken, error)) << error;
  EXPECT_EQ(ReadBytes(dir / "free"), "fresh");
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"free", "taken"}));
}

TEST(SafeFile, PathsSplitIntoDirectoryAndName) {
  struct Case {
    std::string path, dir, name;
  };
  for (const Case& c : {Case{"a.gif", ".", "a.gif"}, Case{"out/a.gif", "out", "a.gif"},
                        Case{"/a.gif", "/", "a.gif"}, Case{"x/y/", "x/y", ""}}) {
    EXPECT_EQ(host::DirectoryOf(c.path), c.dir) << c.path;
    EXPECT_EQ(host::BaseNameOf(c.path), c.name) << c.path;
  }
}

}  // namespace
