#include "sys/camera/SysCamera.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

struct Yuv {
  uint8_t y, u, v;
  uint8_t b, g, r;
};

// BT.601 studio range: the ends of the luma range, the primaries as a
// camera gives them, and chroma past the range clamped rather than wrapped.
TEST(SysCameraTest, YuyvConvertsToBgraByTheStudioRange) {
  const Yuv cases[] = {
      {235, 128, 128, 255, 255, 255}, {16, 128, 128, 0, 0, 0},     {126, 128, 128, 128, 128, 128},
      {81, 90, 240, 0, 0, 255},       {145, 54, 34, 1, 255, 0},    {41, 240, 110, 255, 0, 0},
      {255, 255, 255, 255, 125, 255}, {0, 0, 0, 0, 135, 0},
  };
  for (const Yuv& c : cases) {
    const uint8_t src[4] = {c.y, c.u, c.y, c.v};
    uint8_t dst[8] = {};
    SysCamera::ConvertYuyv(src, 2, 1, 4, dst, 2, 1);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(dst[i * 4 + 0], c.b) << int(c.y) << "," << int(c.u) << "," << int(c.v);
      EXPECT_EQ(dst[i * 4 + 1], c.g) << int(c.y) << "," << int(c.u) << "," << int(c.v);
      EXPECT_EQ(dst[i * 4 + 2], c.r) << int(c.y) << "," << int(c.u) << "," << int(c.v);
      EXPECT_EQ(dst[i * 4 + 3], 0xFF);
    }
  }
}

// A frame of another size than the feed's is scaled by the nearest pixel:
// each pixel keeps its own luma and its pair's chroma, the row stride's
// padding is never read as a pixel, and an odd width reads inside its row.
TEST(SysCameraTest, YuyvScalesToTheFeedSizeByTheNearestPixel) {
  // 4 x 2 source, 10 bytes a row (2 bytes of padding set to a bright luma).
  const uint8_t src[20] = {16, 128, 235, 128, 126, 128, 81, 128, 255, 255,  //
                           235, 128, 16, 128, 81, 128, 126, 128, 255, 255};
  std::vector<uint8_t> dst(8 * 4 * 4, 0);
  SysCamera::ConvertYuyv(src, 4, 2, 10, dst.data(), 8, 4);
  auto grey = [&](int x, int y) { return dst[(size_t(y) * 8 + size_t(x)) * 4]; };
  const uint8_t expect[2][4] = {{0, 255, 128, 76}, {255, 0, 76, 128}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(grey(x, y), expect[y / 2][x / 2]) << x << "," << y;
  // Halving: every other pixel and row.
  uint8_t half[2 * 1 * 4] = {};
  SysCamera::ConvertYuyv(src, 4, 2, 10, half, 2, 1);
  EXPECT_EQ(half[0], 0);
  EXPECT_EQ(half[4], 128);
  // Three pixels wide: the last has no V of its own and is still grey.
  const uint8_t odd[6] = {126, 128, 126, 128, 126, 128};
  uint8_t out[3 * 4] = {};
  SysCamera::ConvertYuyv(odd, 3, 1, 6, out, 3, 1);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(out[x * 4 + 2], 128) << x;
}

// No camera: a folder without video devices, one whose "video0" is a plain
// file, and a size no camera gives each answer no feed and say why.
TEST(SysCameraTest, NoDeviceGivesNoFeedAndSaysWhy) {
  char szFolder[] = "/tmp/syscameraXXXXXX";
  ASSERT_NE(mkdtemp(szFolder), nullptr);
  std::string strError;
  EXPECT_EQ(SysCamera::Open(176, 144, strError, szFolder), nullptr);
  EXPECT_EQ(strError, std::string("no video device (") + szFolder + "/video*)");

  const std::string strFile = std::string(szFolder) + "/video0";
  std::ofstream(strFile) << "not a camera";
  EXPECT_EQ(SysCamera::Open(176, 144, strError, szFolder), nullptr);
  EXPECT_EQ(strError, strFile + ": not a video device");

  EXPECT_EQ(SysCamera::Open(0, 144, strError, szFolder), nullptr);
  EXPECT_EQ(strError, "no frame size 0 x 144");
  EXPECT_EQ(SysCamera::Open(176, 1 << 20, strError, szFolder), nullptr);
  EXPECT_FALSE(strError.empty());
  std::filesystem::remove_all(szFolder);
}

}  // namespace
