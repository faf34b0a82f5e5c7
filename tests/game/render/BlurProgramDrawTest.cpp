// The horizontal blur's program on a real driver (Mesa's llvmpipe through
// EGL's surfaceless platform), drawn over a picture of distinct texels into
// a target of the picture's size, as the screen blur's second pass and the
// bloom's last draw it: each pixel is the 9-tap Gaussian's five filtered
// samples (centre, and the pairs of outer taps each read as one sample
// between them), a sample's two texels mixed by its place between them and
// the source's edge texels repeated beyond it. The sum is worked out here
// from the texels in double precision; the program reads the texels
// unfiltered by per-texel weights, which must come to the same sum within
// a step of the 8-bit target.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/worldsystem/WS_ShaderProgram.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLWindows.h"
#include "tests/game/render/DrawnFrameTest.h"

namespace {

constexpr int32_t kRows = 6;

// A texel's channel: every texel of a row differs from its neighbours, by
// uneven steps, so that a weight given to the wrong texel shows.
uint8_t TexelChannel(int x, int y, int c) {
  return static_cast<uint8_t>((x * (37 + 20 * c) + y * 11 + c * 53 + ((x * x) % 7) * 9) % 256);
}

// The blur of the texel (x, y) by the five filtered samples, in 0..255.
double ExpectedChannel(int x, int y, int c, int32_t iWidth, float fBlurSize, float fScreenWidth) {
  static const double kCentre = 0.2270270270;
  static const double kOffsets[2] = {1.3846153846, 3.2307692308};
  static const double kWeights[2] = {0.3162162162, 0.0702702703};
  // The step between taps in the source's texels.
  const double dStep =
      static_cast<double>(fBlurSize) / std::max(static_cast<double>(fScreenWidth), 1.0) * iWidth;
  const auto filtered = [&](double dOffset) {
    const double p = x + dOffset;  // the sample's place, texel x's centre at x
    const double dFloor = std::floor(p);
    const double f = p - dFloor;
    const auto texel = [&](double i) {
      return static_cast<double>(TexelChannel(std::clamp(static_cast<int>(i), 0, iWidth - 1), y, c));
    };
    return (1.0 - f) * texel(dFloor) + f * texel(dFloor + 1.0);
  };
  double dSum = kCentre * filtered(0.0);
  for (int k = 0; k < 2; ++k)
    dSum += kWeights[k] * (filtered(kOffsets[k] * dStep) + filtered(-kOffsets[k] * dStep));
  return dSum;
}

class BlurProgramDrawTest : public DrawnFrameTest {
 protected:
  void TearDown() override {
    if (m_pEgl) {
      XGLWindows* gl = XGLWindows::GetInstance();
      if (m_uSourceFramebuffer != 0) WS_ShaderProgram::ReleaseTarget(m_uSource, m_uSourceFramebuffer);
      if (m_uBuffer != 0) gl->DeleteBuffers(1, &m_uBuffer);
      if (m_uVertexArray != 0) gl->DeleteVertexArrays(1, &m_uVertexArray);
      if (m_uBlurFramebuffer != 0) WS_ShaderProgram::ReleaseTarget(m_uBlurTarget, m_uBlurFramebuffer);
      m_Program.Release();
    }
    DrawnFrameTest::TearDown();
  }

  // The picture blurred by the program with the blur's uniforms; the
  // target's pixels, bottom row first.
  std::vector<uint8_t> Blur(int32_t iWidth, float fBlurSize, float fScreenWidth) {
    XGLWindows* gl = XGLWindows::GetInstance();
    if (!m_Program.IsCreated()) {
      EXPECT_TRUE(
          m_Program.Create("Root.Effects.PP_BlurHorizontalV.Vert", "Root.Effects.PP_BlurHorizontalF.Frag"));
      if (!m_Program.IsCreated()) return {};
      // A quad over the whole target, its UVs 0 to 1.
      static const float kQuad[] = {-1.0f, -1.0f, 0.0f, 0.0f, 0.0f, 1.0f, -1.0f, 0.0f, 1.0f, 0.0f,
                                    -1.0f, 1.0f,  0.0f, 0.0f, 1.0f, 1.0f, 1.0f,  0.0f, 1.0f, 1.0f};
      gl->GenVertexArrays(1, &m_uVertexArray);
      gl->BindVertexArray(m_uVertexArray);
      gl->GenBuffers(1, &m_uBuffer);
      gl->BindBuffer(XGL_ARRAY_BUFFER, m_uBuffer);
      gl->BufferData(XGL_ARRAY_BUFFER, static_cast<intptr_t>(sizeof(kQuad)), kQuad, XGL_STATIC_DRAW);
      const int32_t iPosition = m_Program.Attribute("INvertPosition"), iUV = m_Program.Attribute("INvertUV");
      EXPECT_GE(iPosition, 0);
      EXPECT_GE(iUV, 0);
      if (iPosition < 0 || iUV < 0) return {};
      gl->VertexAttribPointer(static_cast<uint32_t>(iPosition), 3, XGL_FLOAT, 0, 20, nullptr);
      gl->EnableVertexAttribArray(static_cast<uint32_t>(iPosition));
      gl->VertexAttribPointer(static_cast<uint32_t>(iUV), 2, XGL_FLOAT, 0, 20,
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(12)));
      gl->EnableVertexAttribArray(static_cast<uint32_t>(iUV));
      gl->BindVertexArray(0);
      gl->BindBuffer(XGL_ARRAY_BUFFER, 0);
    }
    if (iWidth != m_iWidth) {
      if (m_uBlurFramebuffer != 0) WS_ShaderProgram::ReleaseTarget(m_uBlurTarget, m_uBlurFramebuffer);
      EXPECT_TRUE(WS_ShaderProgram::CreateTarget(iWidth, kRows, XGL_RGBA8, XGL_RGBA, m_uBlurTarget,
                                                 m_uBlurFramebuffer));
      std::vector<uint8_t> texels(static_cast<size_t>(iWidth) * kRows * 4);
      for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < iWidth; ++x)
          for (int c = 0; c < 4; ++c)
            texels[(static_cast<size_t>(y) * iWidth + x) * 4 + c] = c < 3 ? TexelChannel(x, y, c) : 255;
      // The source as the blurs' surfaces are made (edges clamped), but
      // filtered, as their scene script has them.
      if (m_uSourceFramebuffer != 0) WS_ShaderProgram::ReleaseTarget(m_uSource, m_uSourceFramebuffer);
      EXPECT_TRUE(
          WS_ShaderProgram::CreateTarget(iWidth, kRows, XGL_RGBA8, XGL_RGBA, m_uSource, m_uSourceFramebuffer));
      gl->ActiveTexture(XGL_TEXTURE0);
      gl->BindTexture(XGL_TEXTURE_2D, m_uSource);
      gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MIN_FILTER, static_cast<int32_t>(XGL_LINEAR));
      gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MAG_FILTER, static_cast<int32_t>(XGL_LINEAR));
      gl->TexImage2D(XGL_TEXTURE_2D, 0, static_cast<int32_t>(XGL_RGBA8), iWidth, kRows, 0, XGL_RGBA,
                     XGL_UNSIGNED_BYTE, texels.data());
      m_iWidth = iWidth;
    }
    gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uBlurFramebuffer);
    gl->Viewport(0, 0, iWidth, kRows);
    gl->Disable(XGL_BLEND);
    gl->Disable(XGL_DEPTH_TEST);
    gl->Disable(XGL_SCISSOR_TEST);
    gl->UseProgram(m_Program.GetHandle());
    gl->ActiveTexture(XGL_TEXTURE0);
    gl->BindTexture(XGL_TEXTURE_2D, m_uSource);
    gl->Uniform1i(m_Program.Uniform("Screen"), 0);
    gl->Uniform1f(m_Program.Uniform("uBlurSize"), fBlurSize);
    gl->Uniform4f(m_Program.Uniform("uScreenRes"), fScreenWidth, fScreenWidth, 0.0f, 0.0f);
    gl->BindVertexArray(m_uVertexArray);
    gl->DrawArrays(XGL_TRIANGLE_STRIP, 0, 4);
    gl->BindVertexArray(0);
    std::vector<uint8_t> pixels(static_cast<size_t>(iWidth) * kRows * 4);
    gl->ReadPixels(0, 0, iWidth, kRows, XGL_RGBA, XGL_UNSIGNED_BYTE, pixels.data());
    gl->UseProgram(0);
    return pixels;
  }

  WS_ShaderProgram m_Program;
  uint32_t m_uVertexArray = 0, m_uBuffer = 0, m_uSource = 0, m_uSourceFramebuffer = 0;
  uint32_t m_uBlurTarget = 0, m_uBlurFramebuffer = 0;
  int32_t m_iWidth = 0;
};

// Each case: the source's width, the blur's size and the screen's width
// it is stepped by. The blurs the game draws (the screen blur and the
// bloom's, both at a quarter of the screen's size), one at half size, none, one whose outer samples
// fall just past four texels, one far wider and a negative size (the same
// samples mirrored).
TEST_F(BlurProgramDrawTest, TheBlurIsTheFiveFilteredSamplesOfItsSourceAtEveryPixel) {
  struct Case {
    const char* pszWhat;
    int32_t iWidth;
    float fBlurSize, fScreenWidth;
  };
  const Case cases[] = {
      {"the screen blur at a quarter", 20, 1.2f, 80.0f},
      {"a blur at half size", 40, 1.2f, 80.0f},
      {"the bloom's blur at a quarter", 20, 3.0f, 80.0f},
      {"no blur", 24, 0.0f, 48.0f},
      {"just past four texels", 32, 2.6f, 64.0f},
      {"eleven texels a side", 48, 3.4f, 48.0f},
      {"a negative size", 40, -2.0f, 80.0f},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> pixels = Blur(c.iWidth, c.fBlurSize, c.fScreenWidth);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(c.iWidth) * kRows * 4) << c.pszWhat;
    int iWrong = 0;
    double dMostOff = 0.0;
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < c.iWidth; ++x) {
        for (int ch = 0; ch < 3; ++ch) {
          const double dWant = ExpectedChannel(x, y, ch, c.iWidth, c.fBlurSize, c.fScreenWidth);
          const int iGot = pixels[(static_cast<size_t>(y) * c.iWidth + x) * 4 + ch];
          dMostOff = std::max(dMostOff, std::abs(iGot - dWant));
          if (std::abs(iGot - dWant) > 1.0 && ++iWrong <= 3)
            ADD_FAILURE() << c.pszWhat << ": texel (" << x << ", " << y << ") channel " << ch << " is "
                          << iGot << ", not " << dWant;
        }
      }
    }
    EXPECT_EQ(iWrong, 0) << c.pszWhat << " (the most a channel is off: " << dMostOff << ")";
  }
}

}  // namespace
