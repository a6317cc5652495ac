// The video writer with FFmpeg's libraries reading its files back: every format's frames, size,
// rate and pictures, also those prepared on several threads at once; GIF's palette; and a file
// that stops growing mid-video.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <thread>
#include <vector>

#include "frame/Management.h"
#include "study/video/GifPalette.h"
#include "study/video/VideoFile.h"
#include "study/video/VideoWriter.h"
#include "support/TestSupport.h"

namespace {

using morvex_test::CTempDir;
using morvex_test::DecodeVideo;
using morvex_test::SDecodedVideo;

// Odd sides: the YUV formats pad them.
const int kWidth = 101;
const int kHeight = 75;

// A picture as the study draws one, in its colours: two city halves on black and dots that move
// with the frame's number.
std::vector<uint32_t> Picture(int iFrame) {
  std::vector<uint32_t> vPixels(kWidth * kHeight, 0xFF000000u);
  for (int y = 10; y < 60; ++y) {
    for (int x = 10; x < 80; ++x) vPixels[y * kWidth + x] = y < 35 ? 0xFF808000u : 0xFF008080u;
  }
  const uint32_t aDots[5] = {0xFF00E600u, 0xFFFFB000u, 0xFFFF0000u, 0xFFAA6EFFu, 0xFFAAAAAAu};
  for (int d = 0; d < 40; ++d) {
    const int x = 2 + (d * 37 + iFrame * 3) % (kWidth - 4), y = 2 + (d * 23 + iFrame) % (kHeight - 4);
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) vPixels[(y + dy) * kWidth + x + dx] = aDots[d % 5];
    }
  }
  return vPixels;
}

struct SFormatCase {
  const char* szName;
  VIDEOFORMAT eFormat;
  const char* szCodec;
  int iCodedWidth, iCodedHeight;
  // Least PSNR in dB (INFINITY: exact) of the brightness, and of the colours: 4:2:0 video keeps
  // colour at a quarter of the resolution, so on these small dots a lossless conversion alone
  // gives 23 dB.
  double dMinLuma, dMinColour;
};

void PrintTo(const SFormatCase& c, std::ostream* pOut) { *pOut << c.szName; }

class VideoFormats : public ::testing::TestWithParam<SFormatCase> {};

TEST_P(VideoFormats, EveryFrameIsThereAtItsSizeAndRateAndLooksLikeItsPicture) {
  const SFormatCase& c = GetParam();
  CTempDir dir;
  SVideoSetup setup;
  setup.strPath = dir.File(std::string("v.") + VideoEnding(c.eFormat));
  setup.eFormat = c.eFormat;
  setup.iWidth = kWidth;
  setup.iHeight = kHeight;
  setup.iFramesPerSecond = 25;
  setup.vKeepColours = {0xFF000000u, 0xFF808000u, 0xFF008080u};
  setup.iEncoderThreads = 2;
  std::string strProblem;
  {
    CVideoWriter writer;
    ASSERT_EQ(writer.Open(setup, &strProblem), ERR_NOERROR) << strProblem;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(writer.AddFrame(Picture(i).data()));
    // The rest prepared on three threads at once, as a video's drawers do, and handed over in order.
    std::vector<std::vector<uint8_t>> vPrepared(6);
    std::vector<std::thread> vThreads;
    for (int t = 0; t < 3; ++t) {
      vThreads.emplace_back([&writer, &vPrepared, t] {
        for (int k = t; k < 6; k += 3) writer.Prepare(Picture(3 + k).data(), &vPrepared[static_cast<size_t>(k)]);
      });
    }
    for (std::thread& thread : vThreads) thread.join();
    for (std::vector<uint8_t>& vPicture : vPrepared) ASSERT_TRUE(writer.AddPrepared(&vPicture));
    ASSERT_EQ(writer.Close(&strProblem), ERR_NOERROR) << strProblem;
    EXPECT_EQ(writer.FramesWritten(), 9u);
  }
  const SDecodedVideo video = DecodeVideo(setup.strPath);
  ASSERT_EQ(video.strError, "");
  EXPECT_EQ(video.strCodec, c.szCodec);
  EXPECT_EQ(video.iWidth, c.iCodedWidth);
  EXPECT_EQ(video.iHeight, c.iCodedHeight);
  EXPECT_NEAR(video.dRate, 25.0, 0.01);
  ASSERT_EQ(video.vFrames.size(), 9u);
  for (size_t i = 0; i < video.vFrames.size(); ++i) {
    const std::vector<uint32_t> vPicture = Picture(static_cast<int>(i));
    EXPECT_GE(morvex_test::Psnr(video, i, vPicture.data(), kWidth, kHeight, true), c.dMinLuma) << "frame " << i;
    EXPECT_GE(morvex_test::Psnr(video, i, vPicture.data(), kWidth, kHeight), c.dMinColour) << "frame " << i;
  }
  // The padding is black.
  for (int y = 0; y < video.iHeight; ++y) {
    for (int x = kWidth; x < video.iWidth; ++x) EXPECT_LT(video.At(4, x, y) & 0xFF, 40u) << x << "," << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoFormats,
                         ::testing::Values(SFormatCase{"Mp4", VIDEO_MP4, "h264", 102, 76, 30.0, 19.0},
                                           SFormatCase{"WebM", VIDEO_WEBM, "vp9", 102, 76, 30.0, 19.0},
                                           SFormatCase{"Gif", VIDEO_GIF, "gif", 101, 75, INFINITY, INFINITY}),
                         [](const testing::TestParamInfo<SFormatCase>& info) { return info.param.szName; });

// The palette holds the colours it is told to keep and the first picture's most frequent ones, at
// most 255; other colours take their nearest entry.
TEST(GifPalette, KeepsTheNamedColoursAndMapsOthersToTheNearest) {
  std::vector<uint32_t> vPixels;
  for (uint32_t u = 0; u < 300; ++u) {
    for (uint32_t k = 0; k <= u % 3; ++k) vPixels.push_back(0xFF000000u | (u * 0x010203u & 0xFFFFFFu));
  }
  CGifPalette palette;
  palette.Choose({0xFF123456u, 0xFFFEDCBAu}, vPixels.data(), static_cast<int>(vPixels.size()), 1);
  EXPECT_EQ(palette.Count(), CGifPalette::MAX_COLOURS);
  EXPECT_EQ(palette.Colours()[0], 0xFF123456u);
  EXPECT_EQ(palette.Colours()[1], 0xFFFEDCBAu);
  const uint32_t aLookedUp[3] = {0xFFFEDCBAu, 0xFFFEDCBBu, 0xFF123450u};
  uint8_t aIndices[3];
  palette.Map(aLookedUp, 3, 1, aIndices, 3);
  EXPECT_EQ(aIndices[0], 1);
  EXPECT_EQ(aIndices[1], 1) << "a colour not in the palette takes the nearest entry";
  EXPECT_EQ(aIndices[2], 0);
}

// A file that stops growing (a size limit, as a full disk would): the writer refuses pictures
// from then on and says why; what reached the file plays, fragment by fragment.
TEST(VideoWriter, AWriteFailingMidVideoLeavesAPlayableFile) {
  CTempDir dir;
  SVideoSetup setup;
  setup.strPath = dir.File("v.mp4");
  setup.iWidth = kWidth;
  setup.iHeight = kHeight;
  setup.iFramesPerSecond = 25;
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  const rlimit before = limit;
  limit.rlim_cur = 400 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  CVideoWriter writer;
  std::string strProblem;
  ASSERT_EQ(writer.Open(setup, &strProblem), ERR_NOERROR) << strProblem;
  int iAdded = 0;
  while (iAdded < 5000 && writer.AddFrame(Picture(iAdded).data())) ++iAdded;
  EXPECT_EQ(writer.Close(&strProblem), STUDY_FILE_WRITE);
  setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_LT(iAdded, 5000) << "the limit was never reached";
  EXPECT_EQ(strProblem, "cannot write " + setup.strPath + ": File too large");
  const SDecodedVideo video = DecodeVideo(setup.strPath);
  EXPECT_GE(video.vFrames.size(), 50u) << "not even the first fragment plays: " << video.strError;
  EXPECT_LT(video.vFrames.size(), static_cast<size_t>(iAdded));
  if (!video.vFrames.empty()) {
    const std::vector<uint32_t> vFirst = Picture(0);
    EXPECT_GE(morvex_test::Psnr(video, 0, vFirst.data(), kWidth, kHeight, true), 30.0);
  }
}

}  // namespace
