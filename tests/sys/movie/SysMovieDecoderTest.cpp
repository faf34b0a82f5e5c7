#include "sys/movie/SysMovieDecoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "sys/movie/SysMovieEncoder.h"

namespace {

namespace fs = std::filesystem;

// Eight vertical bars, the colours of a test card.
constexpr uint8_t kBars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                 {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};

void DrawBars(int32_t w, int32_t h, uint8_t* p) {
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* rgb = kBars[x * 8 / w];
      uint8_t* px = p + (static_cast<size_t>(y) * w + x) * 4;
      px[0] = rgb[2];
      px[1] = rgb[1];
      px[2] = rgb[0];
      px[3] = 255;
    }
}

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

struct Decoded {
  int32_t iFrames = 0;
  size_t uSamples = 0;
  std::vector<uint8_t> last;
  int32_t iWidth = 0, iHeight = 0;
  std::vector<double> times;
};

void Collect(SysMovieDecoder& d, Decoded& out) {
  d.SetSinks(
      [&out](const uint8_t* p, uint32_t u, int32_t w, int32_t h, double t) {
        ++out.iFrames;
        out.last.assign(p, p + u);
        out.iWidth = w;
        out.iHeight = h;
        out.times.push_back(t);
      },
      [&out](const int16_t*, uint32_t u) { out.uSamples += u; });
}

class SysMovieDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Dir = fs::absolute("sysmovie_scratch");
    fs::remove_all(m_Dir);
    fs::create_directories(m_Dir);
  }
  void TearDown() override { fs::remove_all(m_Dir); }

  fs::path MakeClip(const char* pszName, int32_t w, int32_t h, int32_t iFrames, float fTone, int32_t iRate = 10) {
    SysMovieEncoder::Settings s;
    s.m_iWidth = w;
    s.m_iHeight = h;
    s.m_iFrames = iFrames;
    s.m_iRate = iRate;
    s.m_fToneHz = fTone;
    const fs::path path = m_Dir / pszName;
    std::string strError;
    EXPECT_TRUE(SysMovieEncoder::Write(path.string(), s, [&](int32_t, uint8_t* p) { DrawBars(w, h, p); }, &strError))
        << strError;
    return path;
  }

  fs::path m_Dir;
};

TEST_F(SysMovieDecoderTest, AGeneratedClipDecodesToItsFramesPicturesAndSound) {
  const fs::path clip = MakeClip("bars.wmv", 64, 48, 10, 440.0f);
  SysMovieDecoder d;
  std::string strError;
  ASSERT_TRUE(d.OpenFile(clip.string(), &strError)) << strError;
  EXPECT_EQ(d.GetWidth(), 64);
  EXPECT_EQ(d.GetHeight(), 48);
  EXPECT_TRUE(d.HasAudio());
  Decoded got;
  Collect(d, got);
  while (d.Step()) {
  }
  EXPECT_EQ(d.GetError(), "");
  EXPECT_EQ(got.iFrames, 10);
  EXPECT_EQ(d.GetFramesDecoded(), 10u);
  ASSERT_EQ(got.last.size(), 64u * 48u * 4u);
  // Frame times climb by a tenth of a second.
  for (size_t i = 1; i < got.times.size(); ++i) EXPECT_NEAR(got.times[i] - got.times[i - 1], 0.1, 0.011);
  // About a second of sound at the decoder's rate.
  EXPECT_GT(got.uSamples, SysMovieDecoder::kAudioRate * 8 / 10);
  EXPECT_LT(got.uSamples, SysMovieDecoder::kAudioRate * 13 / 10);
  // The middle of each bar, within the codec's rounding; BGRA, top row first.
  for (int bar = 0; bar < 8; ++bar) {
    const int x = bar * 8 + 4, y = 24;
    const uint8_t* px = got.last.data() + (static_cast<size_t>(y) * 64 + x) * 4;
    EXPECT_NEAR(px[0], kBars[bar][2], 24) << "bar " << bar;
    EXPECT_NEAR(px[1], kBars[bar][1], 24) << "bar " << bar;
    EXPECT_NEAR(px[2], kBars[bar][0], 24) << "bar " << bar;
  }

  // From the start again, the same frames.
  ASSERT_TRUE(d.Rewind());
  Decoded again;
  Collect(d, again);
  while (d.Step()) {
  }
  EXPECT_EQ(again.iFrames, 10);
}

TEST_F(SysMovieDecoderTest, FilesThatAreNoMovieAreRefusedWithTheirReason) {
  const fs::path good = MakeClip("good.wmv", 64, 48, 4, 0.0f);
  const std::vector<uint8_t> bytes = ReadAll(good);
  std::vector<uint8_t> noise(4096);
  uint32_t seed = 12345;
  for (uint8_t& b : noise) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  WriteAll(m_Dir / "noise.wmv", noise);
  WriteAll(m_Dir / "empty.wmv", {});
  WriteAll(m_Dir / "header.wmv", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40));
  fs::create_directories(m_Dir / "folder.wmv");
  struct Row {
    const char* pszName;
    const char* pszReason;
  };
  const Row kRows[] = {
      {"missing.wmv", "not found"},     {"folder.wmv", "is not a regular file"}, {"empty.wmv", "not a movie file"},
      {"noise.wmv", "not a movie file"}, {"header.wmv", "not a movie file"},
  };
  for (const Row& row : kRows) {
    SysMovieDecoder d;
    std::string strError;
    const std::string path = (m_Dir / row.pszName).string();
    EXPECT_FALSE(d.OpenFile(path, &strError)) << row.pszName;
    EXPECT_NE(strError.find(row.pszReason), std::string::npos) << row.pszName << ": " << strError;
    EXPECT_NE(strError.find(path), std::string::npos) << strError;
    EXPECT_EQ(d.GetError(), strError);
    EXPECT_FALSE(d.IsOpen());
    EXPECT_FALSE(d.Step());
    EXPECT_FALSE(d.Start(false));
  }
}

// The frame size in the file's stream header (the encoded size and the
// bitmap header's) is rewritten: each side 1..8192 and at most 64 MiB a
// frame, else the file is refused before anything is allocated for it.
TEST_F(SysMovieDecoderTest, FrameSizesOutOfRangeRefuseTheFile) {
  const std::vector<uint8_t> bytes = ReadAll(MakeClip("size.wmv", 64, 48, 2, 0.0f));
  struct Row {
    int32_t iWidth, iHeight;
    bool bOpens;
  };
  const Row kRows[] = {{64, 48, true},       {-64, 48, false},   {64, -48, false}, {0, 48, false},
                       {9000, 48, false},    {8192, 8192, false}, {0x7FFFFFFF, 0x7FFFFFFF, false}};
  for (const Row& row : kRows) {
    std::vector<uint8_t> patched = bytes;
    int iPatched = 0;
    for (size_t i = 0; i + 8 <= patched.size() && i < 4096; ++i) {
      int32_t w, h;
      std::memcpy(&w, &patched[i], 4);
      std::memcpy(&h, &patched[i + 4], 4);
      if (w == 64 && h == 48) {
        std::memcpy(&patched[i], &row.iWidth, 4);
        std::memcpy(&patched[i + 4], &row.iHeight, 4);
        ++iPatched;
      }
    }
    ASSERT_GE(iPatched, 1);
    SysMovieDecoder d;
    std::string strError;
    const bool bOpened = d.OpenMemory(patched.data(), patched.size(), &strError);
    EXPECT_EQ(bOpened, row.bOpens) << row.iWidth << "x" << row.iHeight << ": " << strError;
    if (!bOpened) {
      EXPECT_FALSE(strError.empty());
    }
    // Whatever opened decodes without harm.
    while (d.Step()) {
    }
  }
}

TEST_F(SysMovieDecoderTest, TheDecodeThreadDeliversEveryFrameOrEndsWhenStopped) {
  const fs::path clip = MakeClip("thread.wmv", 64, 48, 10, 0.0f);
  {
    SysMovieDecoder d;
    ASSERT_TRUE(d.OpenFile(clip.string(), nullptr));
    Decoded got;
    Collect(d, got);
    ASSERT_TRUE(d.Start(false));
    while (!d.IsFinished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(d.Stop());
    EXPECT_EQ(got.iFrames, 10);
    EXPECT_FALSE(d.IsRunning());
  }
  {
    // A paced run of ten frames at one a second needs most of ten seconds:
    // a stop at once ends it long before, however busy the machine.
    const fs::path slow = MakeClip("slow.wmv", 64, 48, 10, 0.0f, 1);
    SysMovieDecoder d;
    ASSERT_TRUE(d.OpenFile(slow.string(), nullptr));
    Decoded got;
    Collect(d, got);
    ASSERT_TRUE(d.Start(true));
    // One thread at a time: the paced one is still running (an unpaced
    // run of a short clip could end before a second start came).
    EXPECT_FALSE(d.Start(false));
    EXPECT_FALSE(d.Start(true));
    EXPECT_TRUE(d.Stop());
    EXPECT_FALSE(d.IsRunning());
    EXPECT_LT(got.iFrames, 10);
    // It can start again where it stopped.
    ASSERT_TRUE(d.Start(false));
    while (!d.IsFinished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(d.Stop());
    EXPECT_GT(got.iFrames, 0);
  }
}

TEST_F(SysMovieDecoderTest, TheWriterRefusesSizesItCannotEncode) {
  const int32_t kSizes[][2] = {{63, 48}, {64, 47}, {0, 48}, {8194, 48}};
  for (const auto& size : kSizes) {
    SysMovieEncoder::Settings s;
    s.m_iWidth = size[0];
    s.m_iHeight = size[1];
    std::string strError;
    const fs::path path = m_Dir / "refused.wmv";
    EXPECT_FALSE(SysMovieEncoder::Write(path.string(), s, [](int32_t, uint8_t*) {}, &strError));
    EXPECT_NE(strError.find("frame size"), std::string::npos) << strError;
    EXPECT_FALSE(fs::exists(path));
  }
}

}  // namespace
