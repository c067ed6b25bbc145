// The GIF recorder read back with giflib: each image applied over the one
// before must give exactly the frames kept, timed on the machine's clock.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <numeric>
#include <thread>

#include "host/recorders/gif_encoder.h"
#include "host/recorders/recorders.h"
#include "recorders_test_support.h"

namespace {

using recorder_test::DemoLikeFrames;
using recorder_test::TempDir;
using recorder_test::TestFrame;

// One image as decoded: its own rectangle, and the whole 320 x 200 picture on the screen once it
// is drawn. The rectangle and localMap show how much was written, the canvas whether the result is
// right.
struct Image {
  int x = 0, y = 0, w = 0, h = 0;
  bool localMap = false;
  int delayCs = 0;
  std::vector<uint8_t> canvas;   // after this image
  std::vector<uint8_t> palette;  // 8-bit colours this image was drawn with
};

struct Gif {
  std::string version;
  bool loopsForever = false;
  std::vector<uint8_t> globalPalette;
  std::vector<Image> images;
  int TotalCs() const {
    return std::accumulate(images.begin(), images.end(), 0,
                           [](int t, const Image& i) { return t + i.delayCs; });
  }
};

// Flattens a colour map to three bytes an entry, the layout Palette8 gives too, so the two can be
// compared directly. The map must not be null; Decode checks the global one before it calls.
std::vector<uint8_t> Colours(const ColorMapObject* map) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < map->ColorCount; ++i) {
    rgb.insert(rgb.end(), {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
  }
  return rgb;
}

// Replays the file as a viewer would and keeps the canvas after each image. False means that
// giflib could not open or read it, that the screen is not 320 x 200, or that there is no global
// map. The path is read twice, first as raw bytes for the version, so it must name a regular file
// and not a FIFO.
bool Decode(const std::string& path, Gif& gif) {
  gif.version = recorder_test::ReadBytes(path).substr(0, 6);
  int err = 0;
  GifFileType* file = DGifOpenFileName(path.c_str(), &err);
  if (!file) return false;
  if (DGifSlurp(file) != GIF_OK || file->SWidth != 320 || file->SHeight != 200 || !file->SColorMap) {
    DGifCloseFile(file, &err);
    return false;
  }
  gif.globalPalette = Colours(file->SColorMap);
  // Carried from image to image, since a partial image makes a picture only on top of those before
  // it.
  std::vector<uint8_t> canvas(320 * 200, 0);
  for (int i = 0; i < file->ImageCount; ++i) {
    const SavedImage& saved = file->SavedImages[i];
    // A request to loop is two blocks in a row: the application's name, then a 1 and a 16-bit
    // repeat count, where 0 means forever. Stopping one short of the end keeps next inside the
    // array; with fewer than two blocks the loop does not run.
    for (int e = 0; e + 1 < saved.ExtensionBlockCount; ++e) {
      const ExtensionBlock& b = saved.ExtensionBlocks[e];
      const ExtensionBlock& next = saved.ExtensionBlocks[e + 1];
      if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
          std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3 && next.Bytes[0] == 1 &&
          next.Bytes[1] == 0 && next.Bytes[2] == 0) {
        gif.loopsForever = true;
      }
    }
    Image image;
    const GifImageDesc& d = saved.ImageDesc;
    image.x = d.Left, image.y = d.Top, image.w = d.Width, image.h = d.Height;
    image.localMap = d.ColorMap != nullptr;
    image.palette = Colours(d.ColorMap ? d.ColorMap : file->SColorMap);
    GraphicsControlBlock gcb{};
    // An image without a graphics control block keeps a delay of 0 and also fails the disposal
    // check below, because its mode is then unspecified.
    if (DGifSavedExtensionToGCB(file, i, &gcb) == GIF_OK) image.delayCs = gcb.DelayTime;
    // Each image is drawn over the ones before, which stay.
    EXPECT_EQ(gcb.DisposalMode, DISPOSE_DO_NOT);
    EXPECT_EQ(gcb.TransparentColor, NO_TRANSPARENT_COLOR);
    for (int y = 0; y < d.Height; ++y) {
      // RasterBits holds the rectangle alone, d.Width bytes a row, while the canvas has 320 a row.
      // With a rectangle at 3,7 the first row lands at 7 * 320 + 3 = 2243.
      std::memcpy(&canvas[static_cast<std::size_t>((d.Top + y) * 320 + d.Left)],
                  saved.RasterBits + y * d.Width, static_cast<std::size_t>(d.Width));
    }
    // A copy, because later images go on changing the canvas.
    image.canvas = canvas;
    gif.images.push_back(std::move(image));
  }
  DGifCloseFile(file, &err);
  return true;
}

std::vector<uint8_t> Canvas(const TestFrame& frame) { return {frame.pixels.begin(), frame.pixels.end()}; }

std::vector<uint8_t> Palette8(const TestFrame& frame) {
  std::vector<uint8_t> rgb;
  for (uint8_t v : frame.dac) rgb.push_back(platform::DacTo8(v));
  return rgb;
}

TestFrame White() {
  TestFrame frame;
  frame.dac = recorder_test::RampDac();
  return frame;
}

// Takes the frame by value, so the picture passed in stays as it was and calls can be nested to
// set several pixels.
TestFrame WithPixel(TestFrame frame, int x, int y, uint8_t index) {
  frame.pixels[static_cast<std::size_t>(y * 320 + x)] = index;
  return frame;
}

// Feeds frames at the given machine times (microseconds) and finishes.
Gif Record(const TempDir& dir, double fps, const std::vector<std::pair<TestFrame, uint64_t>>& frames,
           uint64_t endUs) {
  std::string error;
  auto recorder = host::MakeGifRecorder(dir / "r.gif", fps, error);
  EXPECT_TRUE(recorder) << error;
  Gif gif;
  // The failure is already reported; returning the empty Gif keeps the null recorder from being
  // used.
  if (!recorder) return gif;
  for (std::size_t i = 0; i < frames.size(); ++i)
    recorder->FrameFinished(frames[i].first.View(i + 1, frames[i].second));
  EXPECT_EQ(recorder->Finish(endUs), "");
  EXPECT_TRUE(Decode(dir / "r.gif", gif));
  // The target must be alone in the directory, with no temporary file beside it.
  EXPECT_EQ(dir.Names(), std::set<std::string>{"r.gif"});
  return gif;
}

TEST(GifRecorder, UnpacedDemoFramesAreTimedAtTheModesRateWithoutShortDelays) {
  TempDir dir;
  DemoLikeFrames demo;
  std::vector<std::pair<TestFrame, uint64_t>> frames;
  // Unpaced, the machine's clock stands still during the animation.
  for (int i = 0; i < 40; ++i) frames.emplace_back(demo.Next(), 3'000'000);
  // All frames carry the same time, so the delays cannot come from the clock. With a rate of 0
  // they have to follow from the number of frames.
  Gif gif = Record(dir, 0, frames, 3'000'000);
  EXPECT_EQ(gif.version, "GIF89a");
  EXPECT_TRUE(gif.loopsForever);
  EXPECT_EQ(gif.globalPalette, Palette8(frames[0].first));
  ASSERT_FALSE(gif.images.empty());
  EXPECT_EQ(gif.images[0].w * gif.images[0].h, 320 * 200);
  // 1.43 cs a frame: a frame alone would often be too short to show, so
  // about every second one stands for itself and the one before.
  EXPECT_GE(gif.images.size(), 20u);
  // The 40 frames last about 57 cs, which has room for at most 28 delays of 2 cs.
  EXPECT_LE(gif.images.size(), 28u);
  // Moves only forward through the frames fed, so the images must be some of them in their
  // original order. Stepping past each match keeps one frame from accounting for two images.
  std::size_t next = 0;
  for (std::size_t k = 0; k < gif.images.size(); ++k) {
    EXPECT_GE(gif.images[k].delayCs, 2);
    EXPECT_LE(gif.images[k].delayCs, 3);
    EXPECT_FALSE(gif.images[k].localMap);
    while (next < frames.size() && gif.images[k].canvas != Canvas(frames[next].first)) ++next;
    ASSERT_LT(next, frames.size()) << "image " << k << " is none of the frames fed after the one before";
    ++next;
  }
  // Frames may be dropped on the way, but the animation must still end on the last picture.
  EXPECT_EQ(gif.images.back().canvas, Canvas(frames.back().first));
  // 40 frames at 70.086 per second; the last may be stretched to 2 cs.
  EXPECT_NEAR(gif.TotalCs(), 57, 1);
}

// timesMs and frameIds run in parallel, one entry for each frame fed; keptIds and delaysCs run in
// parallel, one for each image expected. Times count from the first frame, and ids must be below
// 8, the number of pictures the test builds.
struct TimingCase {
  std::string name;
  std::vector<uint64_t> timesMs;
  std::vector<int> frameIds;  // which distinct picture each frame shows
  uint64_t endMs;
  std::vector<int> keptIds;  // the pictures of the images, in order
  std::vector<int> delaysCs;
};

class GifTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(GifTiming, DelaysFollowTheMachinesClockWithoutDrift) {
  const TimingCase& c = GetParam();
  std::vector<TestFrame> pictures;
  // Each picture has a pixel of its own: id 3 sets 30,3 to index 4. A canvas therefore tells which
  // picture was kept.
  for (int id = 0; id < 8; ++id)
    pictures.push_back(WithPixel(White(), id * 10, id, static_cast<uint8_t>(id + 1)));
  std::vector<std::pair<TestFrame, uint64_t>> frames;
  for (std::size_t i = 0; i < c.timesMs.size(); ++i) {
    // The clock starts at 3 s rather than 0, so a recorder that counted from 0 would give the
    // first image a delay far too long.
    frames.emplace_back(pictures[static_cast<std::size_t>(c.frameIds[i])], 3'000'000 + c.timesMs[i] * 1000);
  }
  TempDir dir;
  Gif gif = Record(dir, 70.0, frames, 3'000'000 + c.endMs * 1000);
  std::vector<int> delays;
  for (const Image& image : gif.images) delays.push_back(image.delayCs);
  EXPECT_EQ(delays, c.delaysCs);
  // Must stop the test on a mismatch, since the loop below indexes the images by the expected
  // count.
  ASSERT_EQ(gif.images.size(), c.keptIds.size());
  for (std::size_t k = 0; k < c.keptIds.size(); ++k) {
    EXPECT_EQ(gif.images[k].canvas, Canvas(pictures[static_cast<std::size_t>(c.keptIds[k])]))
        << "image " << k;
  }
}

// In ShortFramesMerge, picture 1 takes over the start of picture 0 and shows from 0 to 20 ms,
// picture 3 takes over from 2 and shows from 20 to 40, and picture 4 has only 10 ms left and is
// stretched to 2 cs. In ReturnToTheShownPicture, picture 1 would last 1 cs, so the return to 0
// takes its start and runs from 30 to 90 ms, 6 cs. The long hold of 70000 cs is split into 60000
// and 10000.
INSTANTIATE_TEST_SUITE_P(
    Cases, GifTiming,
    ::testing::Values(
        TimingCase{"EachFrameLongEnough", {0, 30, 60}, {0, 1, 2}, 90, {0, 1, 2}, {3, 3, 3}},
        // A frame shorter than 2 cs gives way to the next, which keeps its start.
        TimingCase{"ShortFramesMerge", {0, 10, 20, 30, 40}, {0, 1, 2, 3, 4}, 50, {1, 3, 4}, {2, 2, 2}},
        // The last frame shows for at least 2 cs even when the run ends at once.
        TimingCase{"LastFrameAtLeastTwo", {0, 30}, {0, 1}, 30, {0, 1}, {3, 2}},
        TimingCase{"IdenticalFramesAddTheirTime", {0, 30, 60, 90}, {0, 0, 0, 1}, 120, {0, 1}, {9, 3}},
        // Back to the picture already shown: a one-pixel image carries the time.
        TimingCase{"ReturnToTheShownPicture", {0, 30, 40}, {0, 1, 0}, 90, {0, 0}, {3, 6}},
        // 16 bits of hundredths hold 655 s; a longer hold goes on in more images.
        TimingCase{
            "HoldsLongerThanTheFieldContinue", {0, 700'000}, {0, 1}, 700'030, {0, 0, 1}, {60000, 10000, 3}}),
    [](const ::testing::TestParamInfo<TimingCase>& param) { return param.param.name; });

TEST(GifRecorder, WritesOnlyTheBoundingBoxOfTheChangedPixels) {
  TempDir dir;
  TestFrame a = White();
  TestFrame b = WithPixel(WithPixel(a, 3, 7, 9), 300, 150, 4);
  TestFrame c = WithPixel(b, 319, 199, 2);
  // The frames are 30 ms apart, long enough that none is merged and each gives an image to
  // measure.
  Gif gif = Record(dir, 70.0, {{a, 0}, {b, 30'000}, {c, 60'000}}, 90'000);
  ASSERT_EQ(gif.images.size(), 3u);
  const Image& second = gif.images[1];
  // The two changed pixels are opposite corners, both included: 300 - 3 + 1 = 298 wide and 150 - 7
  // + 1 = 144 tall.
  EXPECT_EQ(std::vector<int>({second.x, second.y, second.w, second.h}), std::vector<int>({3, 7, 298, 144}));
  const Image& third = gif.images[2];
  // Measured against the second frame, not the first; otherwise the box would reach back to 3,7.
  EXPECT_EQ(std::vector<int>({third.x, third.y, third.w, third.h}), std::vector<int>({319, 199, 1, 1}));
  EXPECT_EQ(third.canvas, Canvas(c));
}

TEST(GifRecorder, ADacChangeRedrawsTheWholeFrameInItsOwnColours) {
  TempDir dir;
  TestFrame a = WithPixel(White(), 10, 10, 1);
  TestFrame recoloured = a;
  // Inverts colours 1 to 15 within their 6 bits, so 10 becomes 53. The pixels stay equal, which
  // leaves the palette as the only difference from the first frame.
  for (std::size_t i = 3; i < 48; ++i) recoloured.dac[i] = static_cast<uint8_t>(63 - recoloured.dac[i]);
  TestFrame moved = WithPixel(recoloured, 20, 20, 1);
  Gif gif = Record(dir, 70.0, {{a, 0}, {recoloured, 30'000}, {moved, 60'000}, {a, 90'000}}, 120'000);
  ASSERT_EQ(gif.images.size(), 4u);
  EXPECT_FALSE(gif.images[0].localMap);
  EXPECT_EQ(gif.images[1].w * gif.images[1].h, 320 * 200);
  EXPECT_TRUE(gif.images[1].localMap);
  EXPECT_EQ(gif.images[1].palette, Palette8(recoloured));
  // The changed pixel alone, still in the new colours.
  EXPECT_EQ(gif.images[2].w * gif.images[2].h, 1);
  EXPECT_TRUE(gif.images[2].localMap);
  EXPECT_EQ(gif.images[2].palette, Palette8(recoloured));
  // Back to the first colours: the global map again, for the whole frame.
  EXPECT_EQ(gif.images[3].w * gif.images[3].h, 320 * 200);
  EXPECT_FALSE(gif.images[3].localMap);
  EXPECT_EQ(gif.images[3].canvas, Canvas(a));
}

TEST(GifRecorder, TheScreenStatesPixelsFiveWideToSixTall) {
  TempDir dir;
  Gif gif = Record(dir, 0, {{White(), 0}}, 100'000);
  const std::string bytes = recorder_test::ReadBytes(dir / "r.gif");
  // The aspect byte is at offset 12, after the 6-byte signature, two 2-byte sizes, the flags and
  // the background index.
  ASSERT_GT(bytes.size(), 13u);
  // The logical screen's aspect byte N: a pixel is (N + 15) / 64 as wide as
  // it is tall, 53 / 64 here, the nearest to 5 / 6.
  EXPECT_EQ(static_cast<uint8_t>(bytes[12]), 38);
  int err = 0;
  GifFileType* file = DGifOpenFileName((dir / "r.gif").c_str(), &err);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->AspectByte, 38);
  DGifCloseFile(file, &err);
}

// The expected bytes come from the same frames recorded to a regular file in a second directory.
// Record cannot be used on the FIFO itself, because it decodes the path again afterwards.
TEST(GifRecorder, StreamsIntoAFifo) {
  TempDir dir, refs;
  DemoLikeFrames demo;
  std::vector<std::pair<TestFrame, uint64_t>> frames;
  for (int i = 0; i < 20; ++i) frames.emplace_back(demo.Next(), 0);
  Gif reference = Record(refs, 0, frames, 0);
  ASSERT_EQ(mkfifo((dir / "r.gif").c_str(), 0644), 0);
  std::string received;
  // Opening a FIFO for writing normally waits for a reader, so the reading thread has to be
  // started before the recorder is made.
  std::thread reader([&] { received = recorder_test::ReadBytes(dir / "r.gif"); });
  std::string error;
  auto recorder = host::MakeGifRecorder(dir / "r.gif", 0, error);
  ASSERT_TRUE(recorder) << error;
  for (std::size_t i = 0; i < frames.size(); ++i) recorder->FrameFinished(frames[i].first.View(i + 1, 0));
  EXPECT_EQ(recorder->Finish(0), "");
  // The reader sees the end of the data only once the writing side is closed, so the join comes
  // after Finish. Only then may received be read here.
  reader.join();
  EXPECT_EQ(received, recorder_test::ReadBytes(refs / "r.gif"));
  // The FIFO keeps its place and gets no temporary file next to it.
  EXPECT_EQ(dir.Names(), std::set<std::string>{"r.gif"});
}

TEST(GifRecorder, TheFileIsTheSameWhateverTheNumberOfCompressingThreads) {
  std::vector<std::string> files;
  for (int threads : {0, 1, 4}) {
    TempDir dir;
    std::string error;
    auto recorder = host::MakeGifRecorder(dir / "r.gif", 0, threads, error);
    ASSERT_TRUE(recorder) << error;
    // A new source in each round, so every thread count gets the same frames from the start.
    DemoLikeFrames demo;
    for (uint64_t n = 1; n <= 120; ++n) recorder->FrameFinished(demo.Next().View(n, 0));
    ASSERT_EQ(recorder->Finish(0), "");
    files.push_back(recorder_test::ReadBytes(dir / "r.gif"));
  }
  // Makes sure there was a substantial amount to compress, so that equal files mean something.
  EXPECT_GT(files[0].size(), 100'000u);
  EXPECT_EQ(files[0], files[1]);
  EXPECT_EQ(files[0], files[2]);
}

TEST(GifRecorder, AFailingWriteReportsTheReasonAndLeavesNoFile) {
  TempDir dir;
  std::string error;
  auto recorder = host::MakeGifRecorder(dir / "r.gif", 0, error);
  ASSERT_TRUE(recorder) << error;
  DemoLikeFrames demo;
  std::string why;
  {
    // Far below the 100,000 bytes that 120 such frames exceed in the test above, so the limit is
    // certain to be hit.
    recorder_test::FileSizeLimit limit(20 * 1024);
    for (uint64_t n = 1; n <= 200; ++n) recorder->FrameFinished(demo.Next().View(n, 0));
    // FrameFinished returns nothing, so a write that failed during the run is reported here. The
    // call stays inside the block to have the limit cover the last writes too.
    why = recorder->Finish(0);
  }
  EXPECT_EQ(why, "cannot write '" + (dir / "r.gif") + "': File too large");
  EXPECT_TRUE(dir.Names().empty());
}

TEST(GifRecorder, ARunWithoutFramesIsReportedAndLeavesNoFile) {
  TempDir dir;
  std::string error;
  auto recorder = host::MakeGifRecorder(dir / "r.gif", 0, error);
  ASSERT_TRUE(recorder) << error;
  // An empty run counts as a failure: the result is a message and not the empty string that means
  // success.
  EXPECT_EQ(recorder->Finish(1000),
            "nothing recorded in '" + (dir / "r.gif") + "': the program showed no frame");
  EXPECT_TRUE(dir.Names().empty());
}

TEST(GifRecorder, AnUnfinishedRecorderLeavesNoFile) {
  TempDir dir;
  std::string error;
  {
    // Finish is never called; leaving the block destroys the recorder, and that alone must remove
    // what it had begun.
    auto recorder = host::MakeGifRecorder(dir / "r.gif", 0, error);
    TestFrame a = White();
    recorder->FrameFinished(a.View(1, 0));
  }
  EXPECT_TRUE(dir.Names().empty());
}

TEST(GifRecorder, AnUnwritableTargetIsRefusedAtOnce) {
  TempDir dir;
  std::string error;
  // The error comes from making the recorder, before any frame is fed, and the null result goes
  // with a filled-in error.
  EXPECT_FALSE(host::MakeGifRecorder(dir / "no/r.gif", 0, error));
  EXPECT_EQ(error,
            "cannot write '" + (dir / "no/r.gif") + "': directory '" + (dir / "no") + "' does not exist");
}

}  // namespace
