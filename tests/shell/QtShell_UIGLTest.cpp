// The image loader's OpenGL side: in a window's Qt context, in a process of
// its own on an X server of its own (Xvfb with Mesa's software OpenGL), and
// off screen, where no Qt context exists and the engine's own OpenGL
// functions serve on an EGL context.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/cRM_Texture.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "qeb/xs/XImage.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XGLWindows.h"
#include "shell/QtShell_QEBSupport.h"
#include "tests/support/XvfbServer.h"
#include "shell/QtShell_UI.h"
#include "tests/support/EglTestContext.h"

namespace {

// Answers 0 when every check passed, 77 when no OpenGL context can be had
// here, else the number of the first failed check.
int RunUploadChecks() {
  int iArgc = 1;
  char szName[] = "gluploadtest";
  char* aArgv[] = {szName, nullptr};
  QGuiApplication app(iArgc, aArgv);
  QOpenGLContext context;
  QSurfaceFormat format;
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  context.setFormat(format);
  QOffscreenSurface surface;
  surface.setFormat(format);
  surface.create();
  if (!context.create() || !context.makeCurrent(&surface)) return 77;
  QOpenGLFunctions* gl = context.functions();

  // An RGBA image of 4 x 2 becomes a texture with its size.
  XImageRef pImage(XImage::Create());
  if (!pImage) return 4;
  XImage& image = *pImage;
  image.m_Format = XImage::kImageFormat_A8R8G8B8;
  image.m_Width = 4;
  image.m_Height = 2;
  image.AllocateLevels(true);
  const uint32_t uName = QtShell_UI::UploadImage(image);
  if (uName == 0 || image.m_uTextureName != uName) return 1;
  if (!gl->glIsTexture(uName)) return 2;
  GLint iWrap = 0;
  gl->glBindTexture(GL_TEXTURE_2D, uName);
  gl->glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &iWrap);
  if (iWrap != GL_CLAMP_TO_EDGE) return 3;

  // A preloaded UI texture gets its own texture, nearest filtering comes
  // from the resource, and destroying it deletes the texture.
  cRM_Texture ui;
  ui.SetFileName("generated");
  ui.SetPreloaded(std::vector<uint8_t>(2 * 2 * 4, 200), 2, 4);
  if (QtShell_UI::PrepareUITexture(&ui) != &ui || ui.GetTextureName() == 0) return 4;
  const GLuint uUi = ui.GetTextureName();
  QtShell_UI::DestroyUITexture(&ui);
  if (ui.GetTextureName() != 0 || gl->glIsTexture(uUi)) return 5;
  // The WAD system's release hook deletes the texture name it is given.
  GLuint uLoose = 0;
  gl->glGenTextures(1, &uLoose);
  gl->glBindTexture(GL_TEXTURE_2D, uLoose);
  if (!gl->glIsTexture(uLoose) || !QtShell_UI::ReleaseUITexture(uLoose) || gl->glIsTexture(uLoose)) return 8;

  // A world texture made from an image is released by its hook.
  WSRM_Texture world;
  world.SetTextureHandle(uName);
  if (!QtShell_QEBSupport::ReleaseWorldTexture(&world) || world.GetTextureHandle() != 0) return 6;
  if (gl->glIsTexture(uName)) return 7;
  context.doneCurrent();
  return 0;
}

void RunAndExit() {
  int iResult = 77;
  {
    // Stopped at the end of this block: the exit below runs no destructors.
    test_support::XvfbServer server("640x480x24");
    if (server.IsRunning()) {
      setenv("DISPLAY", server.GetDisplay().c_str(), 1);
      setenv("QT_QPA_PLATFORM", "xcb", 1);
      iResult = RunUploadChecks();
    }
  }
  std::fprintf(stderr,
               iResult == 0    ? "UPLOAD-OK\n"
               : iResult == 77 ? "SKIP-NO-GL\n"
                               : "UPLOAD-CHECK-%d\n",
               iResult);
  std::fflush(stderr);
  std::_Exit(0);
}

TEST(QtShellUIGLTest, ImagesBecomeTexturesAndTheHooksDeleteThem) {
  if (access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "no X server for the OpenGL test";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunAndExit(), ::testing::ExitedWithCode(0), "UPLOAD-OK");
}

}  // namespace

namespace {

// Off screen: the engine's context is current and Qt's is not. The UI's
// pictures and font pages still become textures holding their pixels, the
// engine's record of the bound texture stays true, and the hooks let the
// textures go.
TEST(QtShellUIGLTest, OffScreenTheEnginesOwnFunctionsMakeAndDeleteTheTextures) {
  std::string strWhy;
  std::unique_ptr<sys::GlEglContext> pEgl = test_support::MakeEglTestContext(strWhy);
  if (!pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
  XGLDisplay display;
  ASSERT_EQ(display.Initialise(1, pEgl.get(), pEgl.get()), 0) << pEgl->Describe();
  ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
  XGLWindows* gl = XGLWindows::GetInstance();
  using GetIntegerFn = void (*)(uint32_t, int32_t*);
  using GetTexImageFn = void (*)(uint32_t, int32_t, uint32_t, uint32_t, void*);
  using GetTexParameterFn = void (*)(uint32_t, uint32_t, int32_t*);
  using IsTextureFn = uint8_t (*)(uint32_t);
  auto pfnGetInteger = reinterpret_cast<GetIntegerFn>(pEgl->GetProcAddress("glGetIntegerv"));
  auto pfnGetTexImage = reinterpret_cast<GetTexImageFn>(pEgl->GetProcAddress("glGetTexImage"));
  auto pfnGetTexParameter = reinterpret_cast<GetTexParameterFn>(pEgl->GetProcAddress("glGetTexParameteriv"));
  auto pfnIsTexture = reinterpret_cast<IsTextureFn>(pEgl->GetProcAddress("glIsTexture"));
  ASSERT_TRUE(pfnGetInteger && pfnGetTexImage && pfnGetTexParameter && pfnIsTexture);
  constexpr uint32_t kTextureBinding2D = 0x8069;

  // A texture the engine has bound through its cache before the upload.
  uint32_t uEarlier = 0;
  gl->GenTextures(1, &uEarlier);
  ASSERT_TRUE(gl->BindTexture(XGL_TEXTURE_2D, uEarlier));

  // Three pixels a row: the rows are not four-byte aligned.
  XImageRef pImage(XImage::Create());
  ASSERT_TRUE(pImage);
  pImage->m_Format = XImage::kImageFormat_R8G8B8;
  pImage->m_Width = 3;
  pImage->m_Height = 2;
  pImage->m_MipLevels = 1;
  ASSERT_TRUE(pImage->AllocateLevels(true));
  std::vector<uint8_t> pixels(3 * 2 * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(10 * i + 5);
  std::memcpy(pImage->GetWritableData(), pixels.data(), pixels.size());
  const uint32_t uName = QtShell_UI::UploadImage(*pImage);
  ASSERT_NE(uName, 0u);
  EXPECT_EQ(pImage->m_uTextureName, uName);
  int32_t iBound = 0;
  pfnGetInteger(kTextureBinding2D, &iBound);
  ASSERT_EQ(static_cast<uint32_t>(iBound), uName);
  std::vector<uint8_t> back(pixels.size(), 0);
  gl->PixelStorei(XGL_PACK_ALIGNMENT, 1);  // rows read back unpadded
  pfnGetTexImage(XGL_TEXTURE_2D, 0, XGL_RGB, XGL_UNSIGNED_BYTE, back.data());
  EXPECT_EQ(back, pixels);
  int32_t iWrap = 0;
  pfnGetTexParameter(XGL_TEXTURE_2D, XGL_TEXTURE_WRAP_T, &iWrap);
  EXPECT_EQ(static_cast<uint32_t>(iWrap), XGL_CLAMP_TO_EDGE);
  // The engine binds its texture again rather than trusting its record.
  ASSERT_TRUE(gl->BindTexture(XGL_TEXTURE_2D, uEarlier));
  pfnGetInteger(kTextureBinding2D, &iBound);
  EXPECT_EQ(static_cast<uint32_t>(iBound), uEarlier);

  // A preloaded UI texture with nearest filtering from its resource.
  cRM_Texture ui;
  ui.SetFileName("generated");
  ui.SetPreloaded(std::vector<uint8_t>(2 * 2 * 4, 200), 2, 4);
  ASSERT_EQ(QtShell_UI::PrepareUITexture(&ui), &ui);
  const uint32_t uUi = ui.GetTextureName();
  ASSERT_NE(uUi, 0u);
  EXPECT_TRUE(pfnIsTexture(uUi));

  // The engine deletes the names it is given at its next two flushes.
  QtShell_UI::DestroyUITexture(&ui);
  EXPECT_EQ(ui.GetTextureName(), 0u);
  EXPECT_TRUE(QtShell_UI::ReleaseUITexture(uName));
  gl->FlushDeletedObjects();
  gl->FlushDeletedObjects();
  EXPECT_FALSE(pfnIsTexture(uUi));
  EXPECT_FALSE(pfnIsTexture(uName));
  gl->DeleteTextures(1, &uEarlier);
  test_support::ReleaseEglTestContext(pEgl);
}

}  // namespace
