// The bake's layer pictures on a real driver (Mesa's llvmpipe through EGL's
// surfaceless platform): many turned, scaled and cut pictures drawn by the
// GPU's picture draw read back as the CPU bake target lays them down from
// the same queue: the same pixels covered by the same texels, and each
// channel within the blend's rounding where pictures are seen through.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "common/worldsystem/WS_BakeTarget.h"
#include "common/worldsystem/WS_SGNodeBase.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglBakeDraw.h"
#include "tests/common/worldsystem/WS_ProgramRenderManager.h"

namespace {

// A picture of random colours with holes: a ring of transparent texels
// round its edge and a scatter of them inside, so the nearest texel
// decides. With bSeeThrough the other texels take random alphas too.
WS_BakeTarget::Picture HolePicture(uint32_t uWidth, uint32_t uHeight, bool bSeeThrough, std::mt19937& rng) {
  WS_BakeTarget::Picture picture;
  picture.uWidth = uWidth;
  picture.uHeight = uHeight;
  picture.pixels.resize(static_cast<size_t>(uWidth) * uHeight * 4);
  for (uint32_t y = 0; y < uHeight; ++y)
    for (uint32_t x = 0; x < uWidth; ++x) {
      uint8_t* p = &picture.pixels[(static_cast<size_t>(y) * uWidth + x) * 4];
      for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(rng());
      p[3] = bSeeThrough ? static_cast<uint8_t>(rng()) : 255;
      if (x == 0 || y == 0 || x + 1 == uWidth || y + 1 == uHeight || ((x ^ y) & 3) == 0 || rng() % 7 == 0) p[3] = 0;
    }
  return picture;
}

XMatrix4f Placement(float fAngleDegrees, float fScaleX, float fScaleY, float x, float y) {
  const float a = fAngleDegrees * 3.14159265f / 180.0f;
  XMatrix4f m = XMatrix4f::c_Identity;
  m.m11 = std::cos(a) * fScaleX;
  m.m12 = std::sin(a) * fScaleX;
  m.m21 = -std::sin(a) * fScaleY;
  m.m22 = std::cos(a) * fScaleY;
  m.m41 = x;
  m.m42 = y;
  return m;
}

class WSBakeTargetGpuTest : public ::testing::Test {
 protected:
  void SetUp() override { WS_START_PROGRAM_RENDER_MANAGER(m_Rm); }
  void TearDown() override { m_Rm.Stop(); }

  // Draws every queued picture (in the order the target lays them down)
  // through the GPU into a target of its own and reads it back, bottom row
  // first; the target's queue is left as it was.
  std::vector<uint8_t> DrawOnGpu(WS_BakeTarget& target) {
    XGLWindows* gl = XGLWindows::GetInstance();
    XOglBakeDraw draw;
    const char* pszWhy = "";
    EXPECT_TRUE(draw.Prepare(&pszWhy)) << pszWhy;
    uint32_t uTarget = 0, uFrameBuffer = 0;
    gl->GenTextures(1, &uTarget);
    gl->BindTexture(XGL_TEXTURE_2D, uTarget);
    gl->TexImage2D(XGL_TEXTURE_2D, 0, static_cast<int32_t>(XGL_RGBA8), XOglBakeDraw::kWidth,
                   XOglBakeDraw::kHeight, 0, XGL_RGBA, XGL_UNSIGNED_BYTE, nullptr);
    gl->GenFramebuffers(1, &uFrameBuffer);
    gl->BindFramebuffer(XGL_FRAMEBUFFER, uFrameBuffer);
    gl->FramebufferTexture2D(XGL_FRAMEBUFFER, XGL_COLOR_ATTACHMENT0, XGL_TEXTURE_2D, uTarget, 0);
    EXPECT_EQ(gl->CheckFramebufferStatus(XGL_FRAMEBUFFER), XGL_FRAMEBUFFER_COMPLETE);
    gl->Disable(XGL_SCISSOR_TEST);
    gl->ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl->Clear(XGL_COLOR_BUFFER_BIT);
    gl->PixelStorei(XGL_UNPACK_ALIGNMENT, 1);
    std::vector<uint32_t> textures;
    std::vector<uint8_t> pixels(WS_BakeTarget::kBytes);
    // The drawer sees the queue sorted as the CPU lays it down; it answers
    // false so that the CPU then draws the same queue into the target.
    target.FlushWith([&](const WS_BakeTarget& sorted, uint8_t*) {
      for (uint32_t i = 0; i < sorted.GetQueuedCount(); ++i) {
        XBakeQuad quad;
        const WS_BakeTarget::Picture* pPicture = nullptr;
        WS_BakeTarget::Mode eMode = WS_BakeTarget::kMode_Flat;
        if (!sorted.GetQueuedQuad(i, quad, &pPicture, &eMode)) continue;
        EXPECT_EQ(eMode, WS_BakeTarget::kMode_Picture);
        uint32_t uTexture = 0;
        gl->GenTextures(1, &uTexture);
        gl->BindTexture(XGL_TEXTURE_2D, uTexture);
        gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MIN_FILTER, static_cast<int32_t>(XGL_NEAREST));
        gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MAG_FILTER, static_cast<int32_t>(XGL_NEAREST));
        gl->TexImage2D(XGL_TEXTURE_2D, 0, static_cast<int32_t>(XGL_RGBA8), static_cast<int32_t>(pPicture->uWidth),
                       static_cast<int32_t>(pPicture->uHeight), 0, XGL_RGBA, XGL_UNSIGNED_BYTE,
                       pPicture->pixels.data());
        textures.push_back(uTexture);
        draw.Draw(quad, uTexture);
      }
      gl->PixelStorei(XGL_PACK_ALIGNMENT, 1);
      gl->ReadPixels(0, 0, XOglBakeDraw::kWidth, XOglBakeDraw::kHeight, XGL_RGBA, XGL_UNSIGNED_BYTE,
                     pixels.data());
      return false;
    });
    gl->BindFramebuffer(XGL_FRAMEBUFFER, 0);
    for (uint32_t uTexture : textures) gl->DeleteTextures(1, &uTexture);
    gl->DeleteTextures(1, &uTarget);
    gl->DeleteFramebuffers(1, &uFrameBuffer);
    draw.Release();
    return pixels;
  }

  // Queues the pictures over the whole world: upright at whole and half
  // units, over the world's edges and corners, mirrored, thin and odd-sized,
  // then a scatter of turned and scaled pieces, at three priorities and
  // with sort keys out of order.
  static void QueueScatter(WS_BakeTarget& target, const std::vector<WS_BakeTarget::Picture>& pictures,
                           const std::vector<WS_Colour>& colours, std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    uint32_t uDraw = 0;
    auto queue = [&](const XMatrix4f& m, const WS_Rect& bounds) {
      target.Queue(pictures[uDraw % pictures.size()], m, bounds, colours[uDraw % colours.size()],
                   WS_BakeTarget::kMode_Picture, static_cast<int32_t>(uDraw % 3), static_cast<float>((uDraw * 7) % 5));
      ++uDraw;
    };
    queue(Placement(0.0f, 1.0f, 1.0f, -3000.0f, 0.0f), WS_Rect{-256.0f, 128.0f, 256.0f, -128.0f});
    queue(Placement(0.0f, 1.0f, 1.0f, -2400.5f, 300.5f), WS_Rect{-100.0f, 50.0f, 100.0f, -50.0f});
    queue(Placement(90.0f, 1.0f, 1.0f, -2000.0f, -300.0f), WS_Rect{-64.0f, 64.0f, 64.0f, -64.0f});
    queue(Placement(30.0f, 2.0f, 1.5f, -4096.0f, 2047.0f), WS_Rect{-200.0f, 100.0f, 200.0f, -100.0f});
    queue(Placement(-45.0f, 1.0f, 1.0f, 4095.5f, -2048.0f), WS_Rect{-300.0f, 300.0f, 300.0f, -300.0f});
    queue(Placement(12.5f, -1.0f, 1.0f, 1000.0f, 1000.0f), WS_Rect{-150.3f, 40.7f, 150.9f, -40.1f});
    queue(Placement(77.0f, 3.7f, 0.01f, 0.0f, 0.0f), WS_Rect{-500.0f, 500.0f, 500.0f, -500.0f});
    for (int i = 0; i < 120; ++i) {
      const float fWidth = 20.0f + unit(rng) * 600.0f, fHeight = 20.0f + unit(rng) * 400.0f;
      queue(Placement(unit(rng) * 360.0f, 0.3f + unit(rng) * 2.5f, 0.3f + unit(rng) * 2.5f,
                      -4096.0f + unit(rng) * 8192.0f, -2048.0f + unit(rng) * 4096.0f),
            WS_Rect{-fWidth * 0.5f, fHeight * 0.5f, fWidth * 0.5f, -fHeight * 0.5f});
    }
  }

  struct Comparison {
    size_t uDrawn = 0;       // pixels the CPU drew (alpha not 0)
    size_t uCovered = 0;     // pixels drawn by one side only
    int iLargest = 0;        // the largest difference of a channel
  };
  // A row the same on both sides (memcmp) only counts its drawn pixels:
  // this file is built without optimisation, and the channel by channel
  // comparison of the whole target was most of the test's time.
  static Comparison Compare(const std::vector<uint8_t>& gpu, const uint8_t* pCpu) {
    Comparison c;
    constexpr size_t kRowBytes = static_cast<size_t>(WS_BakeTarget::kWidth) * 4;
    const uint8_t* pGpu = gpu.data();
    for (size_t uRow = 0; uRow < WS_BakeTarget::kBytes; uRow += kRowBytes) {
      const bool bSame = std::memcmp(pGpu + uRow, pCpu + uRow, kRowBytes) == 0;
      for (size_t i = uRow; i < uRow + kRowBytes; i += 4) {
        if (pCpu[i + 3] != 0) ++c.uDrawn;
        if (bSame) continue;
        if ((pCpu[i + 3] != 0) != (pGpu[i + 3] != 0)) ++c.uCovered;
        for (int k = 0; k < 4; ++k)
          c.iLargest = std::max(c.iLargest, std::abs(int{pGpu[i + k]} - int{pCpu[i + k]}));
      }
    }
    return c;
  }

  // The queue drawn both ways: the same pixels covered, each channel
  // within the tolerance.
  void ExpectDrawnAlike(WS_BakeTarget& target, int iTolerance) {
    const std::vector<uint8_t> gpu = DrawOnGpu(target);
    const Comparison c = Compare(gpu, target.GetPixels());
    EXPECT_GT(c.uDrawn, 1000000u) << "the draws reached the target";
    EXPECT_EQ(c.uCovered, 0u);
    EXPECT_LE(c.iLargest, iTolerance);
  }

  wstest::ProgramRenderManager m_Rm;
};

// Opaque pictures in their own colours: the GPU covers exactly the CPU's
// pixels with exactly its texels, whichever picture lies on top, byte for
// byte. See-through pictures, tinted and faded by the draw colour, over one
// another: the same pixels covered, each channel within 2 of the CPU's.
TEST_F(WSBakeTargetGpuTest, PicturesDrawnByTheGpuAreTheCpuTargetsWithinTheBlendsRounding) {
  const struct {
    const char* pszCase;
    uint32_t uSeed;
    bool bSeeThrough;
    std::vector<WS_Colour> colours;
    int iTolerance;
  } kCases[] = {
      {"opaque", 1147, false, {{1.0f, 1.0f, 1.0f, 1.0f}}, 0},
      {"see-through and tinted",
       2147,
       true,
       {{1.0f, 1.0f, 1.0f, 1.0f}, {0.5f, 0.8f, 1.0f, 0.75f}, {1.0f, 0.25f, 0.6f, 0.5f}, {0.9f, 0.9f, 0.2f, 1.0f}},
       2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszCase);
    std::mt19937 rng(c.uSeed);
    std::vector<WS_BakeTarget::Picture> pictures;
    for (uint32_t i = 0; i < 8; ++i) pictures.push_back(HolePicture(17 + 97 * i, 13 + 61 * i, c.bSeeThrough, rng));
    WS_BakeTarget target;
    target.Clear();
    QueueScatter(target, pictures, c.colours, rng);
    ExpectDrawnAlike(target, c.iTolerance);
  }
}

}  // namespace
