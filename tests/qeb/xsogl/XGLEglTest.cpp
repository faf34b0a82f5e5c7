// The back-end on a real driver: Mesa's llvmpipe through EGL's surfaceless
// platform, a 4.5 compatibility context with no display.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebSystemReport.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XImageFiles.h"
#include "qeb/xs/XImageRef.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPalette.h"
#include "qeb/xs/XRenderCanvas.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsaux/XCompressImagesAction.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XOglDrawHandlers.h"
#include "qeb/xsogl/XOglPixelFormat.h"
#include "qeb/xsogl/XOglScreen.h"
#include "qeb/xsogl/XOglWindow.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XPrimitiveSystem.h"
#include "sys/gl/SysGlEgl.h"
#include "tests/support/ContentToolsStart.h"
#include "tests/support/DrawActionStart.h"
#include "tests/support/EglTestContext.h"
#include "tests/support/GameDisplayRenderManager.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/SceneLibraryStart.h"
#include "tests/support/SourceData.h"
#include "tests/support/TestSceneScript.h"
#include "tests/support/XvfbServer.h"

namespace {

class XGLEglTest : public ::testing::Test {
 protected:
  void SetUp() override {
    XGLWindows* gl = XGLWindows::GetInstance();
    gl->SetContext(nullptr);
    gl->SetDriver(nullptr, nullptr);  // the real driver comes with the context
    gl->Reset();
    std::string strWhy;
    pEgl = sys::GlEglContext::Create(4, 5, 64, 32, nullptr, strWhy);
    if (!pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
  }
  void TearDown() override {
    pDisplay.reset();
    XGLWindows::GetInstance()->SetContext(nullptr);
    XGLWindows::GetInstance()->SetDriver(nullptr, nullptr);
    pEgl.reset();
  }

  template <class F>
  F Driver(const char* pszName) {
    return reinterpret_cast<F>(pEgl->GetProcAddress(pszName));
  }

  std::unique_ptr<sys::GlEglContext> pEgl;
  std::unique_ptr<XGLDisplay> pDisplay = std::make_unique<XGLDisplay>();
};

TEST_F(XGLEglTest, TheBackEndDrawsIntoTheOffScreenTargetThroughItsCache) {
  XGLWindows* gl = XGLWindows::GetInstance();
  ASSERT_EQ(pDisplay->Initialise(1, pEgl.get(), pEgl.get()), 0) << pEgl->Describe();
  ASSERT_TRUE(gl->IsInitialised());
  EXPECT_NE(std::string(pEgl->Describe()).find("4.5 (Compatibility Profile)"), std::string::npos) << pEgl->Describe();
  EXPECT_TRUE(gl->SupportsVertexBufferObjects());
  EXPECT_TRUE(gl->SupportsFramebufferObjects());
  EXPECT_TRUE(gl->SupportsMultitexture());
  EXPECT_GT(gl->GetMaxDrawBuffers(), 0);
  EXPECT_GE(gl->MaxTextureUnits(), 8);
  EXPECT_EQ(gl->SupportsS3TCCompression(), gl->SupportsTextureCompression());

  // The cache and the driver agree on what it enabled and disabled.
  using IsEnabledFn = uint8_t (*)(uint32_t);
  auto pfnIsEnabled = Driver<IsEnabledFn>("glIsEnabled");
  ASSERT_NE(pfnIsEnabled, nullptr);
  EXPECT_TRUE(gl->Enable(XGL_DEPTH_TEST));
  EXPECT_EQ(pfnIsEnabled(XGL_DEPTH_TEST), 1);
  EXPECT_TRUE(gl->Disable(XGL_DEPTH_TEST));
  EXPECT_EQ(pfnIsEnabled(XGL_DEPTH_TEST), 0);
  gl->Enable(XGL_TEXTURE_2D);  // shaders sample explicitly: the driver is not told
  EXPECT_EQ(pfnIsEnabled(XGL_TEXTURE_2D), 0);

  // Framebuffer 0 is the context's own target; clearing it through the
  // cache reaches the pixels.
  gl->BindFramebuffer(XGL_FRAMEBUFFER, 0);
  EXPECT_EQ(gl->CheckFramebufferStatus(pEgl->GetDefaultFramebuffer()), XGL_FRAMEBUFFER_COMPLETE);
  pDisplay->SetSize(64.0f, 32.0f);
  gl->ClearColor(1.0f, 0.0f, 1.0f, 1.0f);
  gl->ClearAll();
  uint8_t aPixel[4] = {0, 0, 0, 0};
  gl->ReadPixels(5, 5, 1, 1, XGL_RGBA, XGL_UNSIGNED_BYTE, aPixel);
  EXPECT_EQ(aPixel[0], 255);
  EXPECT_EQ(aPixel[1], 0);
  EXPECT_EQ(aPixel[2], 255);

  // A deleted buffer lives until the second flush.
  uint32_t uBuffer = 0;
  gl->GenBuffers(1, &uBuffer);
  ASSERT_NE(uBuffer, 0u);
  EXPECT_TRUE(gl->BindBuffer(XGL_ARRAY_BUFFER, uBuffer));
  EXPECT_FALSE(gl->BindBuffer(XGL_ARRAY_BUFFER, uBuffer));
  const float aData[4] = {1.0f, 2.0f, 3.0f, 4.0f};
  gl->BufferData(XGL_ARRAY_BUFFER, sizeof(aData), aData, XGL_STATIC_DRAW);
  gl->BindBuffer(XGL_ARRAY_BUFFER, 0);
  gl->FlushDeletedObjects();
  gl->DeleteBuffers(1, &uBuffer);
  pDisplay->FlushDeletions();
  EXPECT_TRUE(gl->IsBuffer(uBuffer));
  pDisplay->FlushDeletions();
  EXPECT_FALSE(gl->IsBuffer(uBuffer));

  // A shader compiles through the bound entries.
  const uint32_t uShader = gl->CreateShader(0x8B31);  // vertex shader
  ASSERT_NE(uShader, 0u);
  const char* pszSource = "#version 120\nvoid main() { gl_Position = ftransform(); }\n";
  gl->ShaderSource(uShader, 1, &pszSource, nullptr);
  gl->CompileShader(uShader);
  int32_t iCompiled = 0;
  gl->GetShaderiv(uShader, 0x8B81, &iCompiled);
  EXPECT_EQ(iCompiled, 1);
  gl->DeleteShader(uShader);
  EXPECT_FALSE(gl->IsShader(uShader));
}

}  // namespace

// A context whose screen is a window of its own on an X server (Xvfb with
// Mesa's software OpenGL): the back-end draws into the window's buffer
// (framebuffer 0), reads it back before the swap, and presents it.
TEST(XGLEglWindowTest, TheBackEndDrawsIntoAWindowOfItsOwnOnAnXServer) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  XGLWindows* gl = XGLWindows::GetInstance();
  gl->SetContext(nullptr);
  gl->SetDriver(nullptr, nullptr);
  gl->Reset();
  std::string strWhy;
  std::unique_ptr<sys::GlEglContext> pEgl =
      sys::GlEglContext::CreateInWindow(4, 5, 48, 20, server.GetDisplay().c_str(), strWhy);
  ASSERT_NE(pEgl, nullptr) << strWhy;
  EXPECT_TRUE(pEgl->IsWindowed());
  EXPECT_EQ(pEgl->GetDefaultFramebuffer(), 0u);
  EXPECT_EQ(pEgl->GetWidth(), 48);
  EXPECT_NE(std::string(pEgl->Describe()).find("4.5 (Compatibility Profile)"), std::string::npos) << pEgl->Describe();
  {
    XGLDisplay display;
    ASSERT_EQ(display.Initialise(1, pEgl.get(), pEgl.get()), 0);
    ASSERT_TRUE(gl->IsInitialised());
    gl->BindFramebuffer(XGL_FRAMEBUFFER, 0);
    display.SetSize(48.0f, 20.0f);
    // Two frames of different colours: each is read back before its swap,
    // whole to the window's far corner.
    const uint8_t aColours[2][3] = {{255, 0, 255}, {0, 255, 0}};
    for (const auto& c : aColours) {
      gl->ClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f);
      gl->ClearAll();
      for (const auto& at : {std::pair<int32_t, int32_t>{0, 0}, {47, 19}}) {
        uint8_t aPixel[4] = {1, 1, 1, 1};
        gl->ReadPixels(at.first, at.second, 1, 1, XGL_RGBA, XGL_UNSIGNED_BYTE, aPixel);
        EXPECT_EQ(aPixel[0], c[0]) << at.first;
        EXPECT_EQ(aPixel[1], c[1]) << at.first;
        EXPECT_EQ(aPixel[2], c[2]) << at.first;
      }
      display.Present();
    }
    gl->SetContext(nullptr);
    gl->SetDriver(nullptr, nullptr);
  }
  pEgl.reset();

  // What cannot be made says why and makes nothing.
  const struct {
    const char* pszDisplay;
    int32_t iWidth, iHeight;
    const char* pszWhy;
  } kRefused[] = {
      {server.GetDisplay().c_str(), 0, 20, "bad window size 0 x 20"},
      {server.GetDisplay().c_str(), 48, 16385, "bad window size 48 x 16385"},
      {":4097", 48, 20, "no X server answers on display \":4097\""},
  };
  for (const auto& c : kRefused) {
    EXPECT_EQ(sys::GlEglContext::CreateInWindow(4, 5, c.iWidth, c.iHeight, c.pszDisplay, strWhy), nullptr);
    EXPECT_EQ(strWhy, c.pszWhy);
  }
}

TEST_F(XGLEglTest, TheScreenListsTheDriversPixelFormats) {
  XOglScreen* pScreen = new XOglScreen();
  pScreen->AddRef();
  int32_t iCount = 0;
  QebPtr<XOglPixelFormat>* pFormats = pScreen->GetPixelFormats(&iCount);
  ASSERT_GT(iCount, 0);
  bool bUsable = false;
  for (int32_t i = 0; i < iCount; ++i) {
    XOglPixelFormat* p = pFormats[i].Get();
    EXPECT_EQ(p->GetIndex(), i + 1);
    bUsable = bUsable || (p->IsRgba() && p->GetRedBits() == 8 && p->GetDepthBits() >= 16);
  }
  EXPECT_TRUE(bUsable) << "no 8-bit RGBA format with depth among " << iCount;
  pScreen->Release();
}

TEST_F(XGLEglTest, AnOwnWindowDrawsOffScreenAndReadsItsPixelsBack) {
  StartSceneLibraryOnce();
  auto* pWindow = new XOglWindow();
  pWindow->AddRef();
  ASSERT_EQ(pWindow->Create(nullptr, "off screen", 0, 0, 30, 4, nullptr, 0, 0, nullptr), 0);
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  auto* pWindowDisplay = dynamic_cast<XGLDisplay*>(pDisplays->Get(pWindow->GetDisplayId()));
  ASSERT_NE(pWindowDisplay, nullptr);
  int32_t w = 0, h = 0;
  EXPECT_EQ(pWindow->GetSize(&w, &h), 0);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 4);

  XGLWindows* gl = XGLWindows::GetInstance();
  ASSERT_EQ(pWindowDisplay->GetDisplayContext()->MakeCurrent(), 0);
  gl->BindFramebuffer(XGL_FRAMEBUFFER, 0);
  gl->ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  gl->ClearAll();
  XImageRef pImage(XImage::Create());
  ASSERT_EQ(pWindow->ReadPixels(0, 0, 30, 4, pImage.get()), 0);
  EXPECT_EQ(pImage->m_Width, 32);
  const uint8_t* p = pImage->GetData();
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 255);
  EXPECT_EQ(p[2], 0);
  const uint8_t* pLast = p + pImage->GetStride(0) * 3 + 29 * 3;  // top row, last pixel inside
  EXPECT_EQ(pLast[1], 255);
  uint8_t aRgba[4] = {};
  EXPECT_EQ(pWindow->ReadPixelsRgba(0, 0, 1, 1, aRgba), 0);
  EXPECT_EQ(aRgba[3], 255);
  // Its pixel format is the driver's answer for the off-screen target:
  // RGBA8 with depth and stencil, one buffer.
  XOglPixelFormat* pFormat = pWindow->GetPixelFormat();
  ASSERT_NE(pFormat, nullptr);
  pFormat->AddRef();
  EXPECT_EQ(pFormat->GetRedBits(), 8u);
  EXPECT_EQ(pFormat->GetAlphaBits(), 8u);
  EXPECT_EQ(pFormat->GetColourBits(), 32u);
  EXPECT_GE(pFormat->GetDepthBits(), 16u);
  EXPECT_EQ(pFormat->GetStencilBits(), 8u);
  EXPECT_EQ(pFormat->GetBufferCount(), 1u);
  pFormat->Release();
  gl->SetContext(nullptr);
  pWindow->Release();
}

TEST_F(XGLEglTest, TheTextureDebugViewShowsATextureInItsQuadOnTheDriver) {
  XGLWindows* gl = XGLWindows::GetInstance();
  ASSERT_EQ(pDisplay->Initialise(1, pEgl.get(), pEgl.get()), 0) << pEgl->Describe();
  StartDrawActionOnce();
  auto* pContext = new XOglContext();
  pContext->AddRef();
  IXUnknown* pUnknown = XOglDrawAction::c_class.CreateInstance();
  pUnknown->AddRef();
  auto* pAction = static_cast<XOglDrawAction*>(static_cast<IXAction*>(pUnknown));
  pAction->SetRenderContext(static_cast<IXUnknown*>(pContext));
  pContext->AttachDrawAction(pUnknown);

  // A 2 x 2 texture of pure red, as a render surface's would be.
  using GenTexturesFn = void (*)(int32_t, uint32_t*);
  using BindTextureFn = void (*)(uint32_t, uint32_t);
  using TexImage2DFn = void (*)(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t,
                                const void*);
  using TexParameteriFn = void (*)(uint32_t, uint32_t, int32_t);
  uint32_t uTexture = 0;
  Driver<GenTexturesFn>("glGenTextures")(1, &uTexture);
  Driver<BindTextureFn>("glBindTexture")(XGL_TEXTURE_2D, uTexture);
  const uint8_t aRed[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  Driver<TexImage2DFn>("glTexImage2D")(XGL_TEXTURE_2D, 0, XGL_RGBA, 2, 2, 0, XGL_RGBA, XGL_UNSIGNED_BYTE, aRed);
  Driver<TexParameteriFn>("glTexParameteri")(XGL_TEXTURE_2D, 0x2801, 0x2601);  // linear, no mip levels
  Driver<BindTextureFn>("glBindTexture")(XGL_TEXTURE_2D, 0);
  pContext->AddDebugTexture(uTexture);

  gl->BindFramebuffer(XGL_FRAMEBUFFER, 0);
  pContext->SetViewport(0, 0, 64, 32);
  gl->ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  gl->ClearAll();
  QebSetTextureDebug(true);
  pContext->EndFrame();
  QebSetTextureDebug(false);
  gl->BindFramebuffer(XGL_FRAMEBUFFER, 0);
  // Quad 0 covers clip space (-0.975 .. -0.775) both ways: pixels 1..7
  // across and 0..3 up on a 64 x 32 target; the middle keeps the clear.
  struct Case {
    int32_t x, y;
    uint8_t aExpected[3];
  } const kCases[] = {{4, 2, {255, 0, 0}}, {32, 16, {0, 0, 255}}, {12, 2, {0, 0, 255}}};
  for (const Case& c : kCases) {
    uint8_t aPixel[4] = {};
    gl->ReadPixels(c.x, c.y, 1, 1, XGL_RGBA, XGL_UNSIGNED_BYTE, aPixel);
    EXPECT_EQ(aPixel[0], c.aExpected[0]) << c.x << "," << c.y;
    EXPECT_EQ(aPixel[1], c.aExpected[1]) << c.x << "," << c.y;
    EXPECT_EQ(aPixel[2], c.aExpected[2]) << c.x << "," << c.y;
  }
  pContext->AttachDrawAction(nullptr);
  pAction->Release();
  pContext->Release();
}

// What the compress action makes, every level of DXT1 and DXT5, goes up to
// the driver as compressed textures, and the driver hands the same blocks
// back.
TEST_F(XGLEglTest, CompressedImagesUploadWithEveryLevel) {
  StartDrawActionOnce();
  StartContentToolsOnce();
  XGLWindows* gl = XGLWindows::GetInstance();
  ASSERT_EQ(pDisplay->Initialise(1, pEgl.get(), pEgl.get()), 0) << pEgl->Describe();
  if (!gl->SupportsS3TCCompression()) GTEST_SKIP() << "the driver has no S3TC textures";
  using GenFn = void (*)(int32_t, uint32_t*);
  using BindFn = void (*)(uint32_t, uint32_t);
  using LevelFn = void (*)(uint32_t, int32_t, uint32_t, int32_t*);
  using ReadFn = void (*)(uint32_t, int32_t, void*);
  using ErrorFn = uint32_t (*)();
  auto pfnGen = Driver<GenFn>("glGenTextures");
  auto pfnBind = Driver<BindFn>("glBindTexture");
  auto pfnLevel = Driver<LevelFn>("glGetTexLevelParameteriv");
  auto pfnRead = Driver<ReadFn>("glGetCompressedTexImage");
  auto pfnError = Driver<ErrorFn>("glGetError");
  ASSERT_TRUE(pfnGen && pfnBind && pfnLevel && pfnRead && pfnError);
  constexpr uint32_t kCompressed = 0x86A1;      // GL_TEXTURE_COMPRESSED
  constexpr uint32_t kInternal = 0x1003;        // GL_TEXTURE_INTERNAL_FORMAT
  constexpr uint32_t kCompressedSize = 0x86A0;  // GL_TEXTURE_COMPRESSED_IMAGE_SIZE
  for (const auto& [iSource, uGlFormat] : {std::pair{XImage::kImageFormat_R8G8B8, 0x83F1u},
                                            std::pair{XImage::kImageFormat_A8R8G8B8, 0x83F3u}}) {
    SCOPED_TRACE(iSource);
    QebPtr<XImage> pImage;
    pImage.Attach(XImage::Create());
    pImage->m_Format = iSource;
    pImage->m_Width = 64;
    pImage->m_Height = 32;
    pImage->AllocateLevels(true);
    for (uint32_t i = 0; i < pImage->GetDataSize(); ++i) pImage->GetWritableData()[i] = static_cast<uint8_t>(i * 7);
    IXUnknown* pObject = XCompressImagesAction::c_class.CreateInstance();
    ASSERT_NE(pObject, nullptr);
    pObject->AddRef();
    auto* pAction = static_cast<XCompressImagesAction*>(static_cast<IXAction*>(pObject));
    ASSERT_EQ(pAction->CompressImage(pImage.Get()), 0);
    pObject->Release();
    ASSERT_EQ(pImage->m_MipLevels, 7u);
    uint32_t uTexture = 0;
    pfnGen(1, &uTexture);
    pfnBind(XGL_TEXTURE_2D, uTexture);
    while (pfnError() != 0) {
    }
    ASSERT_TRUE(XOglUploadImage(pImage.Get(), false, 0));
    EXPECT_EQ(pfnError(), 0u);
    uint32_t uAll = 0;
    for (int32_t iLevel = 0; iLevel < 7; ++iLevel) {
      int32_t iIsCompressed = 0, iFormat = 0, iSize = 0;
      pfnLevel(XGL_TEXTURE_2D, iLevel, kCompressed, &iIsCompressed);
      pfnLevel(XGL_TEXTURE_2D, iLevel, kInternal, &iFormat);
      pfnLevel(XGL_TEXTURE_2D, iLevel, kCompressedSize, &iSize);
      EXPECT_EQ(iIsCompressed, 1) << iLevel;
      EXPECT_EQ(static_cast<uint32_t>(iFormat), uGlFormat) << iLevel;
      const uint32_t uNext = iLevel + 1 < 7 ? pImage->GetOffset(iLevel + 1) : pImage->GetDataSize();
      EXPECT_EQ(static_cast<uint32_t>(iSize), uNext - pImage->GetOffset(iLevel)) << iLevel;
      uAll += static_cast<uint32_t>(iSize);
    }
    EXPECT_EQ(uAll, pImage->GetDataSize());
    std::vector<uint8_t> back(pImage->GetOffset(1));
    pfnRead(XGL_TEXTURE_2D, 0, back.data());
    EXPECT_EQ(std::vector<uint8_t>(pImage->GetData(), pImage->GetData() + back.size()), back);
    pfnBind(XGL_TEXTURE_2D, 0);
  }
}

// A model's map made its texture ahead of any draw: the compressed picture
// goes to the driver with all its levels, the texture bound before stays
// bound, a second call keeps the texture made, and a compressed level the
// driver refuses (more bytes than its blocks) is answered as a failure.
TEST_F(XGLEglTest, AMapsTextureIsMadeOnceAndARefusedCompressedLevelFails) {
  StartDrawActionOnce();
  StartContentToolsOnce();
  XGLWindows* gl = XGLWindows::GetInstance();
  ASSERT_EQ(pDisplay->Initialise(1, pEgl.get(), pEgl.get()), 0) << pEgl->Describe();
  if (!gl->SupportsS3TCCompression()) GTEST_SKIP() << "the driver has no S3TC textures";
  using LevelFn = void (*)(uint32_t, int32_t, uint32_t, int32_t*);
  auto pfnLevel = Driver<LevelFn>("glGetTexLevelParameteriv");
  ASSERT_TRUE(pfnLevel);
  constexpr uint32_t kTextureBinding2D = 0x8069;
  constexpr uint32_t kCompressed = 0x86A1;  // GL_TEXTURE_COMPRESSED
  auto* pContext = new XOglContext();
  pContext->AddRef();
  auto makeMap = [](XImage* pImage) {
    XTextureMap* pMap = XSNewContainer<XTextureMap>();
    pImage->AddRef();
    pMap->m_Texture = pImage;  // the map's reference
    return pMap;
  };

  QebPtr<XImage> pGood;
  pGood.Attach(XImage::Create());
  pGood->m_Format = XImage::kImageFormat_A8R8G8B8;
  pGood->m_Width = pGood->m_Height = 16;
  pGood->AllocateLevels(true);
  for (uint32_t i = 0; i < pGood->GetDataSize(); ++i)
    pGood->GetWritableData()[i] = static_cast<uint8_t>(i * 5);
  IXUnknown* pObject = XCompressImagesAction::c_class.CreateInstance();
  ASSERT_NE(pObject, nullptr);
  pObject->AddRef();
  ASSERT_EQ(static_cast<XCompressImagesAction*>(static_cast<IXAction*>(pObject))->CompressImage(pGood.Get()),
            0);
  pObject->Release();
  ASSERT_EQ(pGood->m_Format, XImage::kImageFormat_DXT5);
  ASSERT_EQ(pGood->m_MipLevels, 5u);

  uint32_t uOther = 0;
  gl->GenTextures(1, &uOther);
  gl->BindTexture(XGL_TEXTURE_2D, uOther);
  XTextureMap* pGoodMap = makeMap(pGood.Get());
  ASSERT_TRUE(pContext->MakeMapTexture(pGoodMap));
  const uint32_t uName = pGood->m_uTextureName;
  EXPECT_NE(uName, 0u);
  EXPECT_NE(uName, uOther);
  EXPECT_EQ(pGoodMap->m_ApiHandle, uName);
  EXPECT_EQ(static_cast<uint32_t>(gl->QueryInteger(kTextureBinding2D)), uOther);
  gl->BindTexture(XGL_TEXTURE_2D, uName);
  for (int32_t iLevel = 0; iLevel < 5; ++iLevel) {
    int32_t iIsCompressed = 0;
    pfnLevel(XGL_TEXTURE_2D, iLevel, kCompressed, &iIsCompressed);
    EXPECT_EQ(iIsCompressed, 1) << iLevel;
  }
  gl->BindTexture(XGL_TEXTURE_2D, 0);
  XTextureMap* pSecondMap = makeMap(pGood.Get());
  EXPECT_TRUE(pContext->MakeMapTexture(pSecondMap));
  EXPECT_EQ(pGood->m_uTextureName, uName);
  EXPECT_EQ(pSecondMap->m_ApiHandle, uName);

  // One level of 8 x 16 blocks' bytes under an 8 x 8 image.
  QebPtr<XImage> pBad;
  pBad.Attach(XImage::Create());
  pBad->m_Format = XImage::kImageFormat_DXT5;
  pBad->m_Width = 8;
  pBad->m_Height = 16;
  pBad->m_MipLevels = 1;
  ASSERT_TRUE(pBad->AllocateLevels(true));
  pBad->m_Height = 8;
  XTextureMap* pBadMap = makeMap(pBad.Get());
  EXPECT_FALSE(pContext->MakeMapTexture(pBadMap));
  EXPECT_EQ(gl->GetError(), 0u);  // the refusal was taken, not left for the next caller

  EXPECT_FALSE(pContext->MakeMapTexture(nullptr));
  pGoodMap->Release();
  pSecondMap->Release();
  pBadMap->Release();
  pContext->Release();
}

// An indexed picture goes up as four bytes a texel through its palette,
// every level: the driver hands back the palette's colours (with its alpha
// where the palette's format has one), 4-bit indices read the first texel
// from the high half, entries a short palette lacks are clear black, and a
// picture without a palette is refused.
TEST_F(XGLEglTest, IndexedImagesUploadAsTheirPalettesColoursOnEveryLevel) {
  StartDrawActionOnce();
  XGLWindows* gl = XGLWindows::GetInstance();
  ASSERT_EQ(pDisplay->Initialise(1, pEgl.get(), pEgl.get()), 0) << pEgl->Describe();
  using GetImageFn = void (*)(uint32_t, int32_t, uint32_t, uint32_t, void*);
  auto pfnGetImage = Driver<GetImageFn>("glGetTexImage");
  ASSERT_TRUE(pfnGetImage);
  using Rgba = std::array<uint8_t, 4>;
  struct Case {
    const char* pszName;
    int32_t iFormat;
    int32_t iPalette;
    std::vector<uint8_t> entries;     // the palette's bytes
    std::vector<uint8_t> indices;     // every level, one after another
    std::vector<std::vector<Rgba>> expected;  // per level, rows in order
  };
  const std::vector<Case> cases = {
      {"8-bit indices, colours with alpha",
       XImage::kImageFormat_P8,
       kPaletteFormat_R8G8B8A8,
       {10, 20, 30, 40, 200, 100, 50, 255, 0, 255, 0, 128, 7, 8, 9, 0},
       {0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2},  // 4 x 2, then 2 x 1, then 1 x 1
       {{{10, 20, 30, 40}, {200, 100, 50, 255}, {0, 255, 0, 128}, {7, 8, 9, 0},
         {7, 8, 9, 0}, {0, 255, 0, 128}, {200, 100, 50, 255}, {10, 20, 30, 40}},
        {{10, 20, 30, 40}, {200, 100, 50, 255}},
        {{0, 255, 0, 128}}}},
      {"8-bit indices, colours without alpha",
       XImage::kImageFormat_P8,
       kPaletteFormat_R8G8B8X8,
       {10, 20, 30, 40, 200, 100, 50, 0},
       {1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1},
       {{{200, 100, 50, 255}, {10, 20, 30, 255}, {10, 20, 30, 255}, {200, 100, 50, 255},
         {200, 100, 50, 255}, {200, 100, 50, 255}, {10, 20, 30, 255}, {10, 20, 30, 255}},
        {{10, 20, 30, 255}, {10, 20, 30, 255}},
        {{200, 100, 50, 255}}}},
      {"a short palette",
       XImage::kImageFormat_P8,
       kPaletteFormat_R8G8B8A8,
       {1, 2, 3, 4},
       {0, 9, 200, 0, 0, 0, 0, 0, 0, 0, 255},
       {{{1, 2, 3, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4},
         {1, 2, 3, 4}},
        {{1, 2, 3, 4}, {1, 2, 3, 4}},
        {{0, 0, 0, 0}}}},
      // 0x801F: red 31; 0x07E0: green 63; 0xF800: blue 31 (no repeated bits).
      {"4-bit indices, 5-6-5 colours",
       XImage::kImageFormat_P4,
       kPaletteFormat_R5G6B5,
       {0x1F, 0x00, 0xE0, 0x07, 0x00, 0xF8},
       {0x01, 0x22, 0x10, 0x20, 0x10},  // rows of two bytes, then one byte, then none
       {{{248, 0, 0, 255}, {0, 252, 0, 255}, {0, 0, 248, 255}, {0, 0, 248, 255},
         {0, 252, 0, 255}, {248, 0, 0, 255}, {0, 0, 248, 255}, {248, 0, 0, 255}},
        {{0, 252, 0, 255}, {248, 0, 0, 255}},
        {{248, 0, 0, 255}}}},  // a one-texel level has no whole byte of row: index 0
      // High byte first: 0xFC00 opaque red 31; 0x4F80 alpha 4, red 15, green 8.
      {"4-bit indices, 5-5-5 or 4-4-4-3 colours",
       XImage::kImageFormat_P4,
       kPaletteFormat_NgcRGB5A3,
       {0xFC, 0x00, 0x4F, 0x80},
       {0x10, 0x01, 0x11, 0x00, 0x10},
       {{{240, 128, 0, 128}, {248, 0, 0, 255}, {248, 0, 0, 255}, {240, 128, 0, 128},
         {240, 128, 0, 128}, {240, 128, 0, 128}, {248, 0, 0, 255}, {248, 0, 0, 255}},
        {{240, 128, 0, 128}, {248, 0, 0, 255}},
        {{248, 0, 0, 255}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    QebPtr<XImage> pImage;
    pImage.Attach(XImage::Create());
    pImage->m_Format = c.iFormat;
    pImage->m_Width = 4;
    pImage->m_Height = 2;
    pImage->m_MipLevels = 3;
    ASSERT_TRUE(pImage->AllocateLevels(true));
    ASSERT_EQ(pImage->GetDataSize(), c.indices.size());
    std::copy(c.indices.begin(), c.indices.end(), pImage->GetWritableData());
    QebPtr<XPalette> pPalette = static_cast<XPalette*>(XContainerFromUnknown(XPalette::c_class.CreateInstance()));
    pPalette->m_Format = c.iPalette;
    std::copy(c.entries.begin(), c.entries.end(),
              XMFImpl::Resize(&pPalette->m_Data, static_cast<uint32_t>(c.entries.size()), 1, XMFImpl::kDiscard));
    pImage->SetPalette(pPalette.Get());
    uint32_t uTexture = 0;
    gl->GenTextures(1, &uTexture);
    gl->BindTexture(XGL_TEXTURE_2D, uTexture);
    while (gl->GetError() != 0) {
    }
    ASSERT_TRUE(XOglUploadImage(pImage.Get(), false, 0));
    EXPECT_EQ(gl->GetError(), 0u);
    for (size_t iLevel = 0; iLevel < c.expected.size(); ++iLevel) {
      std::vector<Rgba> back(c.expected[iLevel].size());
      gl->PixelStorei(XGL_PACK_ALIGNMENT, 1);
      pfnGetImage(XGL_TEXTURE_2D, static_cast<int32_t>(iLevel), XGL_RGBA, XGL_UNSIGNED_BYTE, back.data());
      EXPECT_EQ(back, c.expected[iLevel]) << "level " << iLevel;
    }
    gl->BindTexture(XGL_TEXTURE_2D, 0);
  }
  QebPtr<XImage> pBare;
  pBare.Attach(XImage::Create());
  pBare->m_Format = XImage::kImageFormat_P8;
  pBare->m_Width = pBare->m_Height = 2;
  ASSERT_TRUE(pBare->AllocateLevels(true));
  EXPECT_FALSE(XOglUploadImage(pBare.Get(), false, 0));
}

namespace {

// The driver through EGL, the game display on it and a render manager that
// is the current one, for the scene-script passes below; skipped where
// there is no OpenGL.
class XGLEglPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartDrawActionOnce();
    std::string strWhy;
    pEgl = test_support::MakeEglTestContext(strWhy);
    if (!pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
    uGame = XDisplayManager::GetInstance()->Create(new XGLDisplay, "Game", pEgl.get(), pEgl.get());
    ASSERT_NE(uGame, 0u);
    pRm = new XOpenGLRenderManager;
    XOpenGLRenderManager::c_pTheInstance = pRm.Get();
    XRenderInit init;
    ASSERT_EQ(pRm->Initialise(&init, nullptr, nullptr), 0);
  }
  void TearDown() override {
    if (pRm) pRm->Shutdown();
    XOpenGLRenderManager::c_pTheInstance = nullptr;
    pRm = nullptr;
    if (uGame != 0) XDisplayManager::GetInstance()->Destroy(uGame);
    if (pEgl) test_support::ReleaseEglTestContext(pEgl);
  }
  std::unique_ptr<sys::GlEglContext> pEgl;
  uint32_t uGame = 0;
  QebPtr<XOpenGLRenderManager> pRm;
};

// A scene script's single-red-channel canvas on the driver: passes drawn on
// demand clear it, and it reads back one byte a pixel, the clear colour's
// red; the second pass's clear replaces the first's.
TEST_F(XGLEglPassTest, APassIntoASingleRedChannelCanvasReadsBackOneBytePerPixel) {
  SceneScript* pScript = test_support::InstallSceneScript(
      pRm.Get(),
      "Define Surface 'Bits' Format 'R8' Width 24 Height 10 MinFilter 'Nearest' MagFilter 'Nearest'\n"
      "Define Canvas 'BitsCanvas' Colour 'Bits' Depth None\n"
      "Define Pass 'First' Using Canvas 'BitsCanvas' Transparent Disabled Clear Colour(200,90,40,255)\n"
      "{\n 'A'\n}\n"
      "Define Pass 'Second' Using Canvas 'BitsCanvas' Transparent Disabled Clear Colour(61,250,250,7)\n"
      "{\n 'B'\n}\n");
  ASSERT_NE(pScript, nullptr);
  const auto* pCanvas = [&] {
    ScenePass* pPass = pScript->FindPass("First");
    XOpenGLRenderManager::PassTarget target;
    EXPECT_TRUE(pRm->GetPassTarget(pPass, &target));
    return static_cast<const XRenderCanvas*>(XContainerFromUnknown(pPass->GetRenderCanvas()));
  }();
  ASSERT_NE(pCanvas, nullptr);
  EXPECT_EQ(XOglContext::CanvasPixelBytes(pCanvas), 1u);
  XOglContext* pContext = pRm->GetContext();
  for (const auto& [pszPass, uExpected] : {std::pair<const char*, uint8_t>{"First", 200}, {"Second", 61}}) {
    SCOPED_TRACE(pszPass);
    // A target the framebuffer takes: the pass is drawn.
    ASSERT_EQ(pRm->RenderPassNow(pszPass), 0);
    // One more byte past the rectangle: the read writes exactly 24 x 10.
    std::vector<uint8_t> bytes(24 * 10 + 1, 0xEE);
    ASSERT_EQ(pContext->ReadCanvasPixels(pCanvas, 0, 0, 24, 10, bytes.data()), 0);
    EXPECT_EQ(static_cast<size_t>(std::count(bytes.begin(), bytes.end() - 1, uExpected)), 240u);
    EXPECT_EQ(bytes.back(), 0xEE);
    uint8_t aCorner[7] = {0, 0, 0, 0, 0, 0, 0xEE};
    ASSERT_EQ(pContext->ReadCanvasPixels(pCanvas, 21, 8, 3, 2, aCorner), 0);
    EXPECT_EQ(std::count(aCorner, aCorner + 6, uExpected), 6);
    EXPECT_EQ(aCorner[6], 0xEE);
  }
  // Outside the image, or no canvas: refused, nothing written.
  uint8_t aNothing[8] = {};
  EXPECT_EQ(pContext->ReadCanvasPixels(pCanvas, 20, 0, 5, 1, aNothing), E_FAIL);
  EXPECT_EQ(pContext->ReadCanvasPixels(pCanvas, 0, 9, 1, 2, aNothing), E_FAIL);
  EXPECT_EQ(pContext->ReadCanvasPixels(nullptr, 0, 0, 1, 1, aNothing), E_FAIL);
  EXPECT_EQ(std::count(aNothing, aNothing + 8, 0), 8);
}

// A canvas of the screen's size keeps its targets over a resize until they
// are made again: then every pass drawing into it has one new target of the
// new size, with its depth surface, and another canvas keeps its own.
TEST_F(XGLEglPassTest, TargetsMadeAgainAfterAResizeTakeTheNewSizeForEveryPassOfTheCanvas) {
  SceneScript* pScript = test_support::InstallSceneScript(
      pRm.Get(),
      "Define Surface 'Main' Format 'ARGB8' Width %100 Height %100 MinFilter 'Nearest' MagFilter 'Nearest'\n"
      "Define Surface 'MainDepth' Format 'DEPTH24STENCIL8' Width %100 Height %100 "
      "MinFilter 'Nearest' MagFilter 'Nearest'\n"
      "Define Canvas 'MainCanvas' Colour 'Main' Depth 'MainDepth'\n"
      "Define Surface 'Fixed' Format 'ARGB8' Width 16 Height 8 MinFilter 'Nearest' MagFilter 'Nearest'\n"
      "Define Canvas 'FixedCanvas' Colour 'Fixed' Depth None\n"
      "Define Pass 'Back' Using Canvas 'MainCanvas' Transparent Disabled Clear Colour(10,20,30,255)\n"
      "{\n 'A'\n}\n"
      "Define Pass 'Front' Using Canvas 'MainCanvas' Transparent Disabled\n"
      "{\n 'B'\n}\n"
      "Define Pass 'Other' Using Canvas 'FixedCanvas' Transparent Disabled\n"
      "{\n 'C'\n}\n",
      64, 32);
  ASSERT_NE(pScript, nullptr);
  const auto target = [&](const char* pszPass) {
    XOpenGLRenderManager::PassTarget t;
    EXPECT_TRUE(pRm->GetPassTarget(pScript->FindPass(pszPass), &t)) << pszPass;
    return std::array<int32_t, 2>{t.iWidth, t.iHeight};
  };
  EXPECT_EQ(target("Back"), (std::array<int32_t, 2>{64, 32}));
  EXPECT_EQ(target("Front"), (std::array<int32_t, 2>{64, 32}));
  EXPECT_EQ(target("Other"), (std::array<int32_t, 2>{16, 8}));
  const IXUnknown* pOtherCanvas = pScript->FindPass("Other")->GetRenderCanvas();
  ASSERT_EQ(pScript->Resize(100, 50), 0);
  // The resize alone leaves the made targets as they are.
  EXPECT_EQ(target("Front"), (std::array<int32_t, 2>{64, 32}));
  pRm->RemakeCanvasTargets(pScript->FindPass("Front")->GetCanvas());
  EXPECT_EQ(pScript->FindPass("Back")->GetRenderCanvas(), nullptr);
  EXPECT_EQ(pScript->FindPass("Front")->GetRenderCanvas(), nullptr);
  EXPECT_EQ(target("Front"), (std::array<int32_t, 2>{100, 50}));
  EXPECT_EQ(target("Back"), (std::array<int32_t, 2>{100, 50}));
  EXPECT_EQ(pScript->FindPass("Back")->GetRenderCanvas(), pScript->FindPass("Front")->GetRenderCanvas());
  EXPECT_EQ(pScript->FindPass("Other")->GetRenderCanvas(), pOtherCanvas);
  EXPECT_EQ(target("Other"), (std::array<int32_t, 2>{16, 8}));
  // Drawn into at the new size: the back pass clears the whole target.
  ASSERT_EQ(pRm->RenderPassNow("Back"), 0);
  const auto* pCanvas =
      static_cast<const XRenderCanvas*>(XContainerFromUnknown(pScript->FindPass("Back")->GetRenderCanvas()));
  std::vector<uint8_t> pixels(100 * 50 * 4, 0);
  ASSERT_EQ(pRm->GetContext()->ReadCanvasPixels(pCanvas, 0, 0, 100, 50, pixels.data()), 0);
  const uint8_t* pLast = &pixels[(100 * 50 - 1) * 4];
  EXPECT_EQ(std::vector<uint8_t>(pLast, pLast + 4), (std::vector<uint8_t>{10, 20, 30, 255}));
  // A canvas the script does not have is no harm.
  pRm->RemakeCanvasTargets(-1);
  pRm->RemakeCanvasTargets(99);
  EXPECT_EQ(target("Other"), (std::array<int32_t, 2>{16, 8}));
}

}  // namespace

namespace {

// The picture of the two-pass frame below: the window's 64 x 32 pixels,
// then the canvas's above them, RGBA, bottom row first.
std::string TwoPassGoldenPath() { return test_support::SourceDataFolder() + "/../tests/qeb/xsogl/golden/TwoPassFrame.png"; }

constexpr int32_t kTwoPassWidth = 64, kTwoPassHeight = 32;

// One frame of a script of two passes, a named canvas and then the window,
// each clearing and drawing a quad of its primitive layer through a camera
// of one unit a pixel; the window's and the canvas's pixels read back
// before the window presents. Empty where the frame cannot be made.
std::vector<uint8_t> DrawTwoPassFrame(sys::GlEglContext* pEgl) {
  std::vector<uint8_t> picture;
  test_support::GameDisplayRenderManager started;
  std::string strWhy;
  EXPECT_TRUE(started.Start(pEgl, strWhy)) << strWhy;
  XOpenGLRenderManager* pRm = started.Get();
  if (!pRm || !pRm->GetContext()) return picture;
  SceneScript* pScript = test_support::InstallSceneScript(
      pRm,
      "Define Surface 'KColour' Format 'ARGB8' Width 64 Height 32 MinFilter 'Nearest' MagFilter 'Nearest'\n"
      "Define Canvas 'K' Colour 'KColour' Depth None\n"
      "Define Pass 'Off' Using Canvas 'K' Transparent Clear Colour(200,40,0,255)\n{\n 'A'\n}\n"
      "Define Pass 'Win' Using Canvas None Transparent Clear Colour(0,0,160,255)\n{\n 'B'\n}\n",
      kTwoPassWidth, kTwoPassHeight);
  if (pScript) {
    XPrimitiveSystem& prims = pRm->GetPrimitiveSystem();
    SceneLayer* pA = pScript->FindLayer("Off:A");
    SceneLayer* pB = pScript->FindLayer("Win:B");
    EXPECT_TRUE(pA && pB && prims.CreateLayerStorage(pA->GetIndex(), -1) && prims.CreateLayerStorage(pB->GetIndex(), -1));
    QebPtr<XCamera> pCamera = new XCamera;
    pCamera->SetFrustum(-kTwoPassWidth * 0.5f, kTwoPassWidth * 0.5f, -kTwoPassHeight * 0.5f, kTwoPassHeight * 0.5f,
                        -1.0f, 1.0f, true);
    EXPECT_EQ(pRm->SetLayerCamera("Off:A,Win:B", static_cast<IXUnknown*>(pCamera.Get())), 0);
    const float afGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The canvas: x 12..28, y 18..26 (from its bottom left); the window:
    // x 32..48, y 8..24.
    EXPECT_TRUE(prims.AddRectWithDepth(pA->GetIndex(), -20.0f, 10.0f, 0.0f, 16.0f, 8.0f, 0.0f, afGreen, 0) != nullptr);
    EXPECT_TRUE(prims.AddRectWithDepth(pB->GetIndex(), 0.0f, 8.0f, 0.0f, 16.0f, 16.0f, 0.0f, afWhite, 0) != nullptr);
    pRm->Render(1.0f / 60.0f, -1, -1);
    EXPECT_EQ(pRm->GetLastFramePasses(), (std::vector<std::string>{"Off", "Win"}));

    XImage* pWindow = pRm->CaptureScreen(nullptr);
    EXPECT_NE(pWindow, nullptr);
    const auto* pCanvas = static_cast<const XRenderCanvas*>(
        XContainerFromUnknown(pScript->FindPass("Off")->GetRenderCanvas()));
    EXPECT_NE(pCanvas, nullptr);
    if (pWindow && pCanvas && pWindow->m_Width == kTwoPassWidth && pWindow->m_Height == kTwoPassHeight) {
      picture.resize(static_cast<size_t>(kTwoPassWidth) * kTwoPassHeight * 2 * 4);
      for (int32_t y = 0; y < kTwoPassHeight; ++y)
        for (int32_t x = 0; x < kTwoPassWidth; ++x) {
          const uint8_t* pIn = pWindow->GetData() + y * pWindow->GetStride(0) + x * 3;
          uint8_t* pOut = &picture[(static_cast<size_t>(y) * kTwoPassWidth + x) * 4];
          std::copy(pIn, pIn + 3, pOut);
          pOut[3] = 255;
        }
      EXPECT_EQ(pRm->GetContext()->ReadCanvasPixels(pCanvas, 0, 0, kTwoPassWidth, kTwoPassHeight,
                                                    &picture[static_cast<size_t>(kTwoPassWidth) * kTwoPassHeight * 4]),
                0);
    }
    if (pWindow) pWindow->Release();
    EXPECT_EQ(pRm->Present(), 0);
  }
  return picture;
}

// The picture against the committed one, within llvmpipe's rounding.
void ExpectTwoPassGolden(const std::vector<uint8_t>& picture) {
  ASSERT_EQ(picture.size(), static_cast<size_t>(kTwoPassWidth) * kTwoPassHeight * 2 * 4);
  auto at = [&picture](int32_t x, int32_t y) {
    const uint8_t* p = &picture[(static_cast<size_t>(y) * kTwoPassWidth + x) * 4];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  // What the golden must show: the window's blue with the white quad, the
  // canvas's red with the green one.
  EXPECT_EQ(at(2, 2), (std::vector<int>{0, 0, 160}));
  EXPECT_EQ(at(40, 16), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(at(2, kTwoPassHeight + 2), (std::vector<int>{200, 40, 0}));
  EXPECT_EQ(at(20, kTwoPassHeight + 22), (std::vector<int>{0, 255, 0}));
  test_support::ExpectGoldenPicture(picture, kTwoPassWidth, kTwoPassHeight * 2, TwoPassGoldenPath(), 0);
}

// The same frame, off screen (EGL without a display) and in a window of
// its own on an X server, gives the committed picture both times.
TEST(XGLEglFrameTest, TwoPassesACanvasThenTheWindowMatchTheirPictureOffScreenAndInAWindow) {
  StartDrawActionOnce();
  {
    SCOPED_TRACE("off screen");
    std::string strWhy;
    std::unique_ptr<sys::GlEglContext> pEgl = test_support::MakeEglTestContext(strWhy);
    if (!pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
    const std::vector<uint8_t> picture = DrawTwoPassFrame(pEgl.get());
    test_support::ReleaseEglTestContext(pEgl);
    ExpectTwoPassGolden(picture);
    if (IsSkipped()) return;
  }
  {
    SCOPED_TRACE("in a window");
    test_support::XvfbServer server;
    if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
    std::string strWhy;
    std::unique_ptr<sys::GlEglContext> pEgl = test_support::MakeEglWindowTestContext(server.GetDisplay(), strWhy);
    ASSERT_NE(pEgl, nullptr) << strWhy;
    ASSERT_TRUE(pEgl->IsWindowed());
    const std::vector<uint8_t> picture = DrawTwoPassFrame(pEgl.get());
    test_support::ReleaseEglTestContext(pEgl);
    ExpectTwoPassGolden(picture);
  }
}

}  // namespace
