// Screenshots: --shot at the asked frames (with the scaled copy beside), the
// shots that never came, PNG only under .png names, and the window's
// tavorin-NNNN names that never overwrite.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <thread>

#include "host/recorders/recorders.h"
#include "host/recorders/shot_picture.h"
#include "recorders_test_support.h"

namespace {

using recorder_test::InDirectory;
using recorder_test::ReadBytes;
using recorder_test::TempDir;
using recorder_test::TestFrame;
using recorder_test::WriteBytes;

// Each index gives a different picture, so a shot taken from the wrong frame shows up when its
// bytes are compared.
TestFrame Filled(uint8_t index) {
  TestFrame frame;
  frame.pixels.fill(index);
  frame.dac = recorder_test::RampDac();
  return frame;
}

// The bytes a shot of frame should have: the same frame written directly.
std::string Reference(const TempDir& dir, const TestFrame& frame, bool scaled) {
  // Callers pass a directory of their own for references, so these files never appear in the
  // listing under test.
  std::string error, path = dir / (scaled ? "ref-big.png" : "ref.png");
  bool ok = scaled ? host::WriteScaledPng(path, frame.pixels.data(), frame.dac.data(), error)
                   : host::WriteIndexedPng(path, frame.pixels.data(), frame.dac.data(), error);
  EXPECT_TRUE(ok) << error;
  std::string bytes = ReadBytes(path);
  // The bytes are already in memory. Removing the file lets the next call start with the name
  // free.
  std::remove(path.c_str());
  return bytes;
}

TEST(ShotRecorder, WritesEachShotAtItsFrameWithTheScaledCopyBeside) {
  TempDir dir, refs;
  std::string error;
  // The shots are out of frame order and two share frame 3, so neither the order of the list nor a
  // frame already used may decide what gets written.
  auto recorder = host::MakeShotRecorder({{3, dir / "c.png"}, {2, dir / "b.png"}, {3, dir / "c2.png"}}, true,
                                         host::Look::kSharp, error);
  ASSERT_TRUE(recorder) << error;
  std::vector<TestFrame> frames = {Filled(1), Filled(2), Filled(3), Filled(4)};
  // Frame numbers start at 1 while the vector starts at 0: the shot of frame 2 must match
  // frames[1], which is filled with index 2. Frame 4 has no shot and must leave nothing behind.
  for (std::size_t i = 0; i < frames.size(); ++i) recorder->FrameFinished(frames[i].View(i + 1, i * 14'000));
  // Finish returns the text of what went wrong, so an empty string means that every shot was
  // written.
  EXPECT_EQ(recorder->Finish(60'000), "");
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"b.png", "b-scaled.png", "c.png", "c-scaled.png", "c2.png",
                                                "c2-scaled.png"}));
  EXPECT_EQ(ReadBytes(dir / "b.png"), Reference(refs, frames[1], false));
  EXPECT_EQ(ReadBytes(dir / "b-scaled.png"), Reference(refs, frames[1], true));
  EXPECT_EQ(ReadBytes(dir / "c.png"), Reference(refs, frames[2], false));
  EXPECT_EQ(ReadBytes(dir / "c2.png"), Reference(refs, frames[2], false));
}

TEST(ShotRecorder, WithoutTheScaledCopyWritesOnlyTheShot) {
  TempDir dir;
  std::string error;
  auto recorder = host::MakeShotRecorder({{1, dir / "a.png"}}, false, host::Look::kSharp, error);
  TestFrame frame = Filled(7);
  recorder->FrameFinished(frame.View(1, 0));
  EXPECT_EQ(recorder->Finish(20'000), "");
  EXPECT_EQ(dir.Names(), std::set<std::string>{"a.png"});
}

TEST(ShotRecorder, AShotOfAFrameThatNeverCameIsReported) {
  TempDir dir;
  std::string error;
  auto recorder =
      host::MakeShotRecorder({{1, dir / "a.png"}, {9, dir / "late.png"}}, false, host::Look::kSharp, error);
  TestFrame frame = Filled(7);
  recorder->FrameFinished(frame.View(1, 0));
  recorder->FrameFinished(frame.View(2, 14'000));
  std::string why = recorder->Finish(30'000);
  // The message gives the frame asked for and the last one seen. The shot of frame 1 is unaffected
  // by the missing one.
  EXPECT_EQ(why, "--shot 9:'" + (dir / "late.png") + "': frame 9 never came (the run ended after frame 2)");
  EXPECT_EQ(dir.Names(), std::set<std::string>{"a.png"});
}

TEST(ShotRecorder, AFailedShotIsReportedOnceWithTheCountOfOthers) {
  TempDir dir;
  std::string error;
  // All three shots are due at the same frame. The first failure is reported with its full reason,
  // the second only adds to the count, and neither keeps the third from being written.
  auto recorder = host::MakeShotRecorder({{1, dir / "no/a.png"}, {1, dir / "no/b.png"}, {1, dir / "ok.png"}},
                                         false, host::Look::kSharp, error);
  TestFrame frame = Filled(7);
  recorder->FrameFinished(frame.View(1, 0));
  std::string why = recorder->Finish(30'000);
  EXPECT_EQ(why, "cannot write '" + (dir / "no/a.png") + "': directory '" + (dir / "no") +
                     "' does not exist (and 1 more shots failed)");
  EXPECT_EQ(dir.Names(), std::set<std::string>{"ok.png"});
}

TEST(ShotRecorder, TheScaledCopyKeepsTheShotsNamePattern) {
  struct Case {
    std::string shot, scaled;
  };
  // The suffix goes before the last dot of the file name, so "d.e.png" gives "d.e-scaled.png", and
  // the extension keeps its case. A dot in a directory name or at the start of the file name
  // begins no extension, so there the suffix goes at the end.
  for (const Case& c :
       {Case{"a.png", "a-scaled.png"}, Case{"shots/b.PNG", "shots/b-scaled.PNG"},
        Case{"tavorin-0001.png", "tavorin-0001-scaled.png"}, Case{"d.e.png", "d.e-scaled.png"},
        Case{"dir.x/c", "dir.x/c-scaled"}, Case{".hidden", ".hidden-scaled"}}) {
    EXPECT_EQ(host::CopyName(c.shot, host::Look::kSharp), c.scaled) << c.shot;
  }
}

TEST(ShotRecorder, NeverWritesAPictureIntoANameThatIsNotPng) {
  TempDir dir;
  std::string error;
  // The recorder is made even with this name. The refusal comes out of Finish, and neither the
  // shot nor its copy is created.
  auto recorder = host::MakeShotRecorder({{1, dir / "x.jpg"}}, true, host::Look::kSharp, error);
  ASSERT_TRUE(recorder) << error;
  TestFrame frame = Filled(7);
  recorder->FrameFinished(frame.View(1, 0));
  EXPECT_EQ(recorder->Finish(20'000),
            "cannot write '" + (dir / "x.jpg") + "': a shot is a PNG, and the name does not end in .png");
  EXPECT_TRUE(dir.Names().empty());
}

TEST(ShotRecorder, AShotIntoAFifoIsStreamedWithoutACopyBeside) {
  TempDir dir, refs;
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
  std::string received;
  // Started before the frame is fed, because the shot's open of the FIFO needs a reader. ReadBytes
  // then collects everything until the write end is closed.
  std::thread reader([&] { received = ReadBytes(dir / "pipe"); });
  std::string error;
  // The copy is asked for here, yet the listing below must show only the pipe. The name has no
  // .png ending either, and a FIFO is accepted all the same.
  auto recorder = host::MakeShotRecorder({{1, dir / "pipe"}}, true, host::Look::kSharp, error);
  ASSERT_TRUE(recorder) << error;
  TestFrame frame = Filled(3);
  recorder->FrameFinished(frame.View(1, 0));
  EXPECT_EQ(recorder->Finish(20'000), "");
  reader.join();
  EXPECT_EQ(received, Reference(refs, frame, false));
  EXPECT_EQ(dir.Names(), std::set<std::string>{"pipe"});
}

// The directory is looked up at each call, so this matches only while the test's InDirectory is
// alive.
std::string InHere(const std::string& name) { return (std::filesystem::current_path() / name).string(); }

TEST(SaveScreenshot, NeverOverwritesAShotOrItsScaledCopyAndNamesTheFullPath) {
  TempDir dir;
  // Declared after dir and so destroyed first: the process leaves the directory before TempDir
  // deletes it.
  InDirectory here(dir.Path());
  // Number 1 is held by a shot and number 2 by a copy alone, so the first free number is 3. The
  // second call then finds 3 taken and gets 4.
  WriteBytes("tavorin-0001.png", "keep 1");
  WriteBytes("tavorin-0002-scaled.png", "keep 2");
  host::FrameCopy frame;
  frame.pixels.fill(5);
  std::string error;
  std::string first = host::SaveScreenshot(frame, true, error);
  EXPECT_EQ(first, InHere("tavorin-0003.png")) << error;
  // A lone scaled copy still holds its number, so names stay in pairs.
  std::string second = host::SaveScreenshot(frame, false, error);
  EXPECT_EQ(second, InHere("tavorin-0004.png")) << error;
  EXPECT_EQ(ReadBytes("tavorin-0001.png"), "keep 1");
  EXPECT_EQ(ReadBytes("tavorin-0002-scaled.png"), "keep 2");
  EXPECT_EQ(dir.Names(),
            (std::set<std::string>{"tavorin-0001.png", "tavorin-0002-scaled.png", "tavorin-0003.png",
                                   "tavorin-0003-scaled.png", "tavorin-0004.png"}));
}

TEST(SaveScreenshot, AnUnwritableDirectoryGivesAnErrorAndNoPath) {
  TempDir dir;
  std::string gone = dir / "gone";
  std::filesystem::create_directory(gone);
  InDirectory here(gone);
  // The process still stands in the removed directory, where no file can be created. Unlike
  // cleared permission bits, this also stops a test run as root.
  std::filesystem::remove(gone);
  host::FrameCopy frame;
  std::string error;
  EXPECT_EQ(host::SaveScreenshot(frame, true, error), "");
  // Only the end of the message is matched, which leaves open how the path before the name is
  // written.
  EXPECT_NE(error.find("tavorin-0001.png': No such file or directory"), std::string::npos) << error;
}

}  // namespace
