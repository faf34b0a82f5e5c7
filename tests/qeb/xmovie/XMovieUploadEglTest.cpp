// The source's uploads on a real driver (Mesa's llvmpipe through EGL's
// surfaceless platform): the first frame makes the texture's storage, later
// ones replace its pixels, with or without a pixel buffer, and the texture
// read back holds the clip's colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "XMovieTestSupport.h"
#include "qeb/xbase/QebCreateObjectWithInterface.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xmovie/XMovieBlackBoxPC.h"
#include "qeb/xmovie/XMoviePlayer.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XGLWindows.h"
#include "sys/gl/SysGlEgl.h"
#include "tests/support/EglTestContext.h"

namespace {

using movietest::MakeClip;
using movietest::RunUntil;

TEST(XMovieUploadEglTest, FramesReachTheTextureWithAndWithoutAPixelBuffer) {
  movietest::StartClassesOnce();
  std::string strWhy;
  std::unique_ptr<sys::GlEglContext> pEgl = test_support::MakeEglTestContext(strWhy);
  if (!pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
  const uint32_t uDisplay = XDisplayManager::GetInstance()->Create(new XGLDisplay, "Game", pEgl.get(), pEgl.get());
  ASSERT_NE(uDisplay, 0u);
  XGLWindows* gl = XGLWindows::GetInstance();
  ASSERT_NE(gl->GetContext(), nullptr);
  // Blue, green, red: one flat colour, so that codec rounding stays small.
  const std::string strClip = MakeClip("Uploaded", 32, 16, 8, 30, 40, 160, 220);
  for (const bool bBuffers : {true, false}) {
    SCOPED_TRACE(bBuffers ? "pixel buffer" : "frame memory");
    if (bBuffers && !gl->SupportsVertexBufferObjects()) continue;
    QebPtr<IXMoviePlayer> pPlayerObject;
    pPlayerObject.Attach(QebCreateObjectWithInterface<IXMoviePlayer>(CLSID_XMoviePlayer, IID_IXMoviePlayer));
    auto* pPlayer = static_cast<XMoviePlayer*>(pPlayerObject.Get());
    pPlayer->Open(strClip.c_str(), 32, 16, false, 1.0f);
    auto* pSource = static_cast<XMovieBlackBoxPC*>(pPlayer->GetSource());
    ASSERT_NE(pSource, nullptr);
    pSource->SetUseBufferObjects(bBuffers);
    ASSERT_NE(pPlayer->GetImage()->m_uTextureName, 0u);  // registered with the open
    ASSERT_TRUE(RunUntil([&] {
      pPlayer->Update(0.0f);
      return pSource->GetUploadCount() >= 3;
    }));
    EXPECT_EQ(pSource->GetLastTexture(), pPlayer->GetTexture());
    EXPECT_EQ(pSource->GetPixelBufferUploadCount(), bBuffers ? pSource->GetUploadCount() : 0u);
    EXPECT_EQ(pSource->GetPixelBuffer() != 0, bBuffers);
    // The render event lets the buffer's storage go; the buffer stays and
    // the next uploads go on through it. Storage no upload wrote since it
    // was let go is kept: the frames between two movie frames let nothing
    // go.
    const uint32_t uBuffer = pSource->GetPixelBuffer();
    const uint32_t uUploads = pSource->GetUploadCount();
    const uint32_t uReleases = pSource->GetPixelBufferReleaseCount();
    pSource->ReleasePixelBuffer();
    EXPECT_EQ(pSource->GetPixelBuffer(), uBuffer);
    EXPECT_EQ(pSource->GetPixelBufferReleaseCount(), uReleases + (bBuffers ? 1u : 0u));
    pSource->ReleasePixelBuffer();
    EXPECT_EQ(pSource->GetPixelBufferReleaseCount(), uReleases + (bBuffers ? 1u : 0u));
    ASSERT_TRUE(RunUntil([&] {
      pPlayer->Update(0.0f);
      return pSource->GetUploadCount() >= uUploads + 2;
    }));
    EXPECT_EQ(pSource->GetPixelBufferUploadCount(), bBuffers ? pSource->GetUploadCount() : 0u);
    pSource->ReleasePixelBuffer();
    EXPECT_EQ(pSource->GetPixelBufferReleaseCount(), uReleases + (bBuffers ? 2u : 0u));
    const XTextureMap* pMap = pPlayer->GetTexture();
    EXPECT_EQ(pMap->m_MinFilter, kFilterModeLinear);
    EXPECT_EQ(pMap->m_MipFilter, kFilterModeNone);
    std::vector<uint8_t> pixels(32 * 16 * 4, 0);
    gl->BindTexture(XGL_TEXTURE_2D, pPlayer->GetImage()->m_uTextureName);
    gl->GetTexImage(XGL_TEXTURE_2D, 0, XGL_BGRA, XGL_UNSIGNED_BYTE, pixels.data());
    gl->BindTexture(XGL_TEXTURE_2D, 0);
    int iFar = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
      if (std::abs(pixels[i] - 40) > 4 || std::abs(pixels[i + 1] - 160) > 4 || std::abs(pixels[i + 2] - 220) > 4)
        ++iFar;
    EXPECT_EQ(iFar, 0) << "first pixel " << int(pixels[0]) << "," << int(pixels[1]) << "," << int(pixels[2]);
    pPlayer->Stop();
    RunUntil([&] { return !pPlayer->Update(0.0f); });
    pPlayerObject.Release();
    Qebmo::GetInstance()->ReleaseObject(CLSID_XMoviePlayer);
  }
  XDisplayManager::GetInstance()->Destroy(uDisplay);
  test_support::ReleaseEglTestContext(pEgl);
}

}  // namespace
