// Reserved names: two choosers never get the same one, a finished file never
// replaces one that appeared meanwhile, and a name never used is given back.
#include "host/recorders/reserved_name.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "recorders_test_support.h"

namespace {

using recorder_test::ReadBytes;
using recorder_test::TempDir;
using recorder_test::WriteBytes;

// Reserves one name for a single suffix. The name is moved out of the vector, because the
// reservation lasts only as long as its object. On failure the caller gets an empty ReservedName
// and the test is marked as failed.
host::ReservedName Reserve(const std::string& dir, const std::string& suffix) {
  std::vector<host::ReservedName> names;
  std::string error;
  EXPECT_TRUE(host::ReserveNumberedNames(dir, "tavorin", {suffix}, names, error)) << error;
  return names.empty() ? host::ReservedName() : std::move(names[0]);
}

TEST(ReservedName, ChoosersRacingForNamesNeverGetTheSameOne) {
  TempDir dir;
  constexpr int kThreads = 8, kEach = 25;
  std::mutex mutex;
  std::vector<std::string> paths;
  // Keeps every reservation alive until the checks are done. A name dropped early would give its
  // number back, and another thread could then get it quite properly.
  std::vector<host::ReservedName> held;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) {
        host::ReservedName name = Reserve(dir.Path(), ".mkv");
        // Locked only after the name is reserved, so the threads really race for names; the mutex
        // protects just the two vectors.
        std::lock_guard lock(mutex);
        paths.push_back(name.Path());
        held.push_back(std::move(name));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  std::set<std::string> unique(paths.begin(), paths.end());
  EXPECT_EQ(unique.size(), static_cast<std::size_t>(kThreads * kEach));
  EXPECT_EQ(dir.Names().size(), unique.size()) << "each one is held by a file of its own";
  // The numbers are padded with zeros, so the order of the set is numeric. 200 different names
  // from 0001 to 0200 leave no number skipped.
  EXPECT_EQ(*unique.begin(), dir / "tavorin-0001.mkv");
  EXPECT_EQ(*unique.rbegin(), dir / "tavorin-0200.mkv");
}

TEST(ReservedName, IsTheFirstNumberFreeForEverySuffixAndIsNamedInFull) {
  TempDir dir;
  WriteBytes(dir / "tavorin-0001.png", "x");
  WriteBytes(dir / "tavorin-0002-scaled.png", "x");
  std::vector<host::ReservedName> names;
  std::string error;
  // Number 1 is taken for one suffix and 2 for the other, so 3 is the first free for both. The
  // names of one call share their number.
  ASSERT_TRUE(host::ReserveNumberedNames(dir.Path(), "tavorin", {".png", "-scaled.png"}, names, error))
      << error;
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].Path(), dir / "tavorin-0003.png");
  EXPECT_EQ(names[1].Path(), dir / "tavorin-0003-scaled.png");
  // A relative directory is made absolute.
  recorder_test::InDirectory here(dir.Path());
  // Only .png files are present, so for .mkv number 1 is still free.
  host::ReservedName mkv = Reserve(".", ".mkv");
  EXPECT_EQ(mkv.Path(), (std::filesystem::current_path() / "tavorin-0001.mkv").string());
}

TEST(ReservedName, AFinishedFileMovesIntoItsName) {
  TempDir dir;
  host::ReservedName name = Reserve(dir.Path(), ".mkv");
  WriteBytes(dir / ".finished", "recording");
  std::string error;
  ASSERT_TRUE(name.Publish(dir / ".finished", error)) << error;
  EXPECT_EQ(name.Path(), dir / "tavorin-0001.mkv");
  EXPECT_EQ(ReadBytes(dir / "tavorin-0001.mkv"), "recording");
  // The finished file is moved and not copied, and it takes the place of the placeholder that held
  // the name.
  EXPECT_EQ(dir.Names(), std::set<std::string>{"tavorin-0001.mkv"});
}

TEST(ReservedName, AFinishedFileNeverReplacesOneThatAppearedMeanwhile) {
  TempDir dir;
  host::ReservedName name = Reserve(dir.Path(), ".mkv");
  // Another program takes the name: our placeholder goes, its file comes.
  ASSERT_EQ(unlink((dir / "tavorin-0001.mkv").c_str()), 0);
  WriteBytes(dir / "tavorin-0001.mkv", "theirs");
  WriteBytes(dir / ".finished", "ours");
  std::string error;
  // Losing the name is not an error: Publish goes on to the next free number. Path can therefore
  // change here and must be read again afterwards.
  ASSERT_TRUE(name.Publish(dir / ".finished", error)) << error;
  EXPECT_EQ(ReadBytes(dir / "tavorin-0001.mkv"), "theirs");
  EXPECT_EQ(name.Path(), dir / "tavorin-0002.mkv");
  EXPECT_EQ(ReadBytes(dir / "tavorin-0002.mkv"), "ours");
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"tavorin-0001.mkv", "tavorin-0002.mkv"}));
}

TEST(ReservedName, ANameNeverUsedIsGivenBackButNotAFileThatTookItsPlace) {
  TempDir dir;
  { host::ReservedName unused = Reserve(dir.Path(), ".png"); }
  EXPECT_TRUE(dir.Names().empty());
  {
    host::ReservedName replaced = Reserve(dir.Path(), ".png");
    // The path stays the same but the file is another one, so the destructor cannot go by the name
    // alone when it decides what to remove.
    ASSERT_EQ(unlink(replaced.Path().c_str()), 0);
    WriteBytes(replaced.Path(), "theirs");
  }
  EXPECT_EQ(ReadBytes(dir / "tavorin-0001.png"), "theirs");
}

}  // namespace
