/*
 * Exercises the render context against a fake OpenGL driver that records its calls as text, so a
 * test can count calls, read their arguments and check their order without a real display. The
 * fixture installs the driver, makes a context record and then the context under test. Each test
 * sets the state up, clears the recorded calls and looks at what the next action sent. Objects are
 * counted by reference, so the order of releases matters wherever one object holds another. The
 * driver, XGLWindows, the texture debug switch and the window platform are shared by the whole
 * process, so a test that changes them puts them back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "XGLFakeDriver.h"
#include "qeb/stream/XFileSystemStorage.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebSystemReport.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XRenderCanvas.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xsogl/XGLContext.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XOglWindow.h"
#include "tests/support/DrawActionStart.h"
#include "tests/support/SceneLibraryStart.h"

namespace {

// Makes an object through its class's factory and hands it back with one reference, which the
// caller must release. The scene library is started first because a test may call this before
// anything else has needed the library.
template <class T>
T* XOglContextTestNew() {
  StartSceneLibraryOnce();
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(XContainerFromUnknown(p));
}

// Gives each test a new context with a GL record behind it. The context pointer is replaced in
// some tests, so TearDown releases whichever context is there at the end, and a test that releases
// its own must put a new one in its place.
class XOglContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartSceneLibraryOnce();
    ASSERT_EQ(XGLFakeDriver::Get().InstallAndInitialise(), 0);
    ASSERT_EQ(m_Record.Create(1, &m_Host, nullptr), 0);
    m_pContext = new XOglContext();
    m_pContext->AddRef();
    // Cleared last, so that calls made while the record and the context were set up do not count
    // in a test.
    XGLFakeDriver::Get().ClearCalls();
  }
  void TearDown() override {
    // The context goes before the GL record is taken away, since its destruction can still call
    // the driver: the debug view's test sees glDeleteVertexArrays at that point.
    m_pContext->Release();
    XGLWindows::GetInstance()->SetContext(nullptr);
  }
  // A named surface whose texture the draw action has made.
  XTextureMap* Surface(const char* pszName, int32_t iFormat, uint32_t uTexture) {
    EXPECT_EQ(m_pContext->CreateRenderSurface(pszName, 16, 16, iFormat), 0);
    XTextureMap* p = m_pContext->FindRenderSurface(pszName);
    // The name is written straight into the image in place of the draw action's work. A canvas
    // then finds a texture it can attach, and the number chosen here is the one to look for in the
    // recorded attachment calls.
    if (p && p->m_Texture) p->m_Texture->m_uTextureName = uTexture;
    return p;
  }
  XGLFakeDriver& Driver() { return XGLFakeDriver::Get(); }
  // A draw action on the context, as the render manager gives it one.
  XOglDrawAction* AttachDrawAction() {
    // The link runs both ways: the action is given the context and the context the action. The
    // action keeps a reference to the context, so a test that wants the context destroyed must
    // detach the action and release it first. The returned pointer carries one reference for the
    // caller.
    StartDrawActionOnce();
    IXUnknown* p = XOglDrawAction::c_class.CreateInstance();
    p->AddRef();
    auto* pAction = static_cast<XOglDrawAction*>(static_cast<IXAction*>(p));
    pAction->SetRenderContext(static_cast<IXUnknown*>(m_pContext));
    m_pContext->AttachDrawAction(p);
    return pAction;
  }

  XGLTestHost m_Host;
  XGLContext m_Record;
  XOglContext* m_pContext = nullptr;
};

// Walks a surface through its life: looked up, created, refused, replaced, removed and used by a
// canvas. CreateRenderSurface refuses a name that is held, while AddRenderSurface takes the place
// of the entry with that name.
TEST_F(XOglContextTest, SurfacesAreFoundByNameWithAFallbackAndReplacedByAdding) {
  EXPECT_EQ(m_pContext->FindRenderSurface("none"), nullptr);
  ASSERT_EQ(m_pContext->CreateRenderSurface("Colour", 64, 32, XImage::kImageFormat_A8R8G8B8), 0);
  ASSERT_EQ(m_pContext->CreateRenderSurface("Depth", 64, 32, XImage::kImageFormat_D24S8), 0);
  XTextureMap* pColour = m_pContext->FindRenderSurface("Colour");
  ASSERT_NE(pColour, nullptr);
  EXPECT_EQ(pColour->m_Texture->m_Width, 64);
  EXPECT_EQ(pColour->m_AddressModeS, kAddressModeClamp);
  EXPECT_EQ(pColour->m_MagFilter, kFilterModeLinear);
  // The filter follows the format: the colour surface above is sampled linearly, the depth one by
  // its nearest texel.
  EXPECT_EQ(m_pContext->FindRenderSurface("Depth")->m_MinFilter, kFilterModeNearest);
  // A second surface of a held name is refused; the first stays.
  EXPECT_EQ(m_pContext->CreateRenderSurface("Colour", 8, 8, XImage::kImageFormat_A8), E_FAIL);
  EXPECT_EQ(m_pContext->FindRenderSurface("Colour"), pColour);

  // Adding a surface of a held name replaces it (a display reset carries
  // surfaces over this way).
  XTextureMap* pCarried = XOglContextTestNew<XTextureMap>();
  XImage* pImage = XOglContextTestNew<XImage>();
  pImage->m_Name = "Colour";
  pCarried->m_Texture = pImage;
  EXPECT_EQ(m_pContext->AddRenderSurface(pCarried), 0);
  EXPECT_EQ(m_pContext->FindRenderSurface("Colour"), pCarried);
  // Still two, as the carried surface took over the entry of "Colour" instead of being added
  // beside it. The surface goes by its image's name, which is why that was set before adding.
  EXPECT_EQ(m_pContext->GetRenderSurfaceCount(), 2u);
  pCarried->Release();

  // Made before the calls that are meant to fail, so that their assertion texts are recorded for
  // the checks below.
  QebAssertCapture capture;
  EXPECT_EQ(m_pContext->AddRenderSurface(nullptr), E_INVALIDARG);
  XTextureMap* pEmpty = XOglContextTestNew<XTextureMap>();
  EXPECT_EQ(m_pContext->AddRenderSurface(pEmpty), E_INVALIDARG);
  EXPECT_TRUE(capture.HasExpression("Invalid surface specified"));
  EXPECT_TRUE(capture.HasExpression("Surface has no image"));

  // With a fallback set, an unknown name gives the fallback and no longer null, so a caller cannot
  // tell from the result alone that the name was not found.
  m_pContext->SetFallbackSurface(pEmpty);
  EXPECT_EQ(m_pContext->FindRenderSurface("none"), pEmpty);
  pEmpty->Release();
  m_pContext->RemoveRenderSurface("Depth");
  EXPECT_EQ(m_pContext->GetRenderSurfaceCount(), 1u);

  // A canvas needs every surface it names.
  EXPECT_EQ(m_pContext->CreateRenderCanvas("Canvas", "Colour", 1, "", 0, "", ""), 0);
  // Needed before the next call: "Depth" was removed above, and while a fallback is set a lookup
  // of it would give that surface and not null.
  m_pContext->ClearFallbackSurface();
  EXPECT_EQ(m_pContext->CreateRenderCanvas("Broken", "Colour", 1, "Depth", 0, "", ""), E_FAIL);
  XRenderCanvas* pCanvas = m_pContext->FindRenderCanvas("Canvas");
  ASSERT_NE(pCanvas, nullptr);
  EXPECT_EQ(pCanvas->m_pColorBuffer, m_pContext->FindRenderSurface("Colour"));
  EXPECT_EQ(pCanvas->m_IsDefferedCanvas, 0);
  EXPECT_EQ(m_pContext->FindRenderCanvas("canvas"), nullptr);  // names are exact
  m_pContext->ReleaseNamedObjects();
  EXPECT_EQ(m_pContext->GetRenderCanvasCount(), 0u);
  EXPECT_EQ(m_pContext->GetRenderSurfaceCount(), 0u);
}

// The ambient map: a stage bound to the context is a surface of its image's
// name; with an entry selected it takes that entry's place (whatever the
// entry's own name), and the selection is used once.
TEST_F(XOglContextTest, ABoundStageTakesTheSelectedEntrysPlaceOrJoinsUnderItsImagesName) {
  const float* pRect = m_pContext->GetAmbientMapRect();
  EXPECT_EQ(pRect[2], 0.0f);  // no map until a world sets one
  m_pContext->SetAmbientMapRect(-4096.0f, -2048.0f, 8192.0f, 4096.0f);
  // The same pointer is read again without asking for it anew: it points at the context's own four
  // floats, which the setter changes in place.
  EXPECT_EQ(std::vector<float>(pRect, pRect + 4), (std::vector<float>{-4096.0f, -2048.0f, 8192.0f, 4096.0f}));

  // Builds a stage the way a world would supply one, known by the name of its image.
  const auto stage = [](const char* pszImage) {
    XTextureMap* pStage = XOglContextTestNew<XTextureMap>();
    XImage* pImage = XOglContextTestNew<XImage>();
    pImage->m_Name = pszImage;
    pStage->m_Texture = pImage;
    return QebPtr<XTextureMap>(pStage);
  };
  EXPECT_FALSE(m_pContext->SelectTextureEntry("AmbientMap"));  // none yet: added
  const QebPtr<XTextureMap> pFirst = stage("AmbientMap");
  // Drops the reference taken at creation. The smart pointer keeps its own, so the stage lives on
  // for the comparisons below.
  pFirst->Release();
  ASSERT_EQ(m_pContext->BindTextureStage(pFirst.Get()), 0);
  EXPECT_EQ(m_pContext->FindNamedRenderSurface("AmbientMap"), pFirst.Get());
  ASSERT_EQ(m_pContext->CreateRenderSurface("Other", 8, 8, XImage::kImageFormat_A8R8G8B8), 0);
  EXPECT_EQ(m_pContext->GetRenderSurfaceCount(), 2u);

  // A second world's map replaces the first: one entry, in its place.
  EXPECT_TRUE(m_pContext->SelectTextureEntry("AmbientMap"));
  const QebPtr<XTextureMap> pSecond = stage("AmbientMap");
  pSecond->Release();
  ASSERT_EQ(m_pContext->BindTextureStage(pSecond.Get()), 0);
  EXPECT_EQ(m_pContext->FindNamedRenderSurface("AmbientMap"), pSecond.Get());
  EXPECT_EQ(m_pContext->GetRenderSurfaceCount(), 2u);

  // The selected entry is the one replaced; the selection does not last
  // past the bind, nor past a removal that moves the entries.
  EXPECT_TRUE(m_pContext->SelectTextureEntry("Other"));
  const QebPtr<XTextureMap> pThird = stage("Third");
  pThird->Release();
  ASSERT_EQ(m_pContext->BindTextureStage(pThird.Get()), 0);
  EXPECT_EQ(m_pContext->FindNamedRenderSurface("Other"), nullptr);
  EXPECT_EQ(m_pContext->FindNamedRenderSurface("Third"), pThird.Get());
  EXPECT_EQ(m_pContext->GetRenderSurfaceCount(), 2u);
  EXPECT_TRUE(m_pContext->SelectTextureEntry("Third"));
  // The removal shifts the entries, so a remembered position could now point at the wrong one. The
  // selection of "Third" is dropped with it, and the bind that follows adds: 2 - 1 + 1 entries
  // make 2, with "Third" still there.
  m_pContext->RemoveRenderSurface("AmbientMap");
  const QebPtr<XTextureMap> pFourth = stage("Fourth");
  pFourth->Release();
  ASSERT_EQ(m_pContext->BindTextureStage(pFourth.Get()), 0);
  EXPECT_EQ(m_pContext->FindNamedRenderSurface("Third"), pThird.Get());
  EXPECT_EQ(m_pContext->GetRenderSurfaceCount(), 2u);

  QebAssertCapture capture;
  EXPECT_EQ(m_pContext->BindTextureStage(nullptr), E_INVALIDARG);
  EXPECT_TRUE(capture.HasExpression("Invalid surface specified"));
}

// Both a null canvas and one without buffers must lead to the record's default framebuffer, which
// need not be 0. The value 40 shows that the number is taken from the record.
TEST_F(XOglContextTest, NoCanvasOrAnEmptyOneReturnsToTheWindowsFramebuffer) {
  m_Record.m_DefaultFramebuffer = 40;  // an off-screen context's own target
  XRenderCanvas* pEmpty = XOglContextTestNew<XRenderCanvas>();
  for (XRenderCanvas* pCanvas : {static_cast<XRenderCanvas*>(nullptr), pEmpty}) {
    Driver().ClearCalls();
    EXPECT_EQ(m_pContext->SetRenderTarget(pCanvas), 0);
    EXPECT_EQ(Driver().Count("glBindFramebuffer(36160,40)"), 1u) << (pCanvas ? "empty canvas" : "null");
    EXPECT_EQ(m_pContext->GetCanvasBound(), XOglContext::kBoundWindow);
    EXPECT_EQ(m_pContext->GetCurrentCanvas(), pCanvas);
    XGLWindows::GetInstance()->BindFramebuffer(XGL_FRAMEBUFFER, 5);  // somewhere else before the next try
  }
  // The current canvas is still pEmpty here. EndPass lets go of it before the test gives up its
  // own reference.
  m_pContext->EndPass();
  EXPECT_EQ(m_pContext->GetCurrentCanvas(), nullptr);
  pEmpty->Release();
}

// The colour mask is derived from the image format, so that only channels the image has are
// written. A framebuffer is made at the canvas's first use and stored in it only once the driver
// reports it complete.
TEST_F(XOglContextTest, APlainCanvasMasksColourByItsImagesChannelsAndMustBeComplete) {
  struct Case {
    int32_t iFormat;
    const char* pszMask;
  } const kCases[] = {{XImage::kImageFormat_A8, "glColorMask(0,0,0,1)"},
                      {XImage::kImageFormat_R8, "glColorMask(1,0,0,0)"},
                      {XImage::kImageFormat_RG8, "glColorMask(1,1,0,0)"},
                      {XImage::kImageFormat_A8R8G8B8, "glColorMask(1,1,1,1)"}};
  int iCase = 0;
  for (const Case& c : kCases) {
    // The counter moves on here, before the texture name is formed: the first case is canvas "C0"
    // with texture 71, the next "C1" with 72. The attachment check below uses the moved counter
    // too.
    const std::string strName = "C" + std::to_string(iCase++);
    Surface(strName.c_str(), c.iFormat, 70 + iCase);
    ASSERT_EQ(m_pContext->CreateRenderCanvas(strName.c_str(), strName.c_str(), 1, "", 0, "", ""), 0);
    XRenderCanvas* pCanvas = m_pContext->FindRenderCanvas(strName.c_str());
    XGLWindows::GetInstance()->ColorMask(1, 0, 1, 0);  // something else first
    Driver().ClearCalls();
    ASSERT_EQ(m_pContext->SetRenderTarget(pCanvas), 0) << c.iFormat;
    EXPECT_EQ(Driver().Count(c.pszMask), 1u) << c.iFormat;
    // The text stops before the closing bracket, so the check leaves the call's last argument
    // open.
    EXPECT_EQ(Driver().Count("glFramebufferTexture2D(36160,36064,3553," + std::to_string(70 + iCase)), 1u);
    EXPECT_NE(pCanvas->m_FrameBuffer, 0u);
    EXPECT_EQ(m_pContext->GetCanvasBound(), XOglContext::kBoundPlain);
  }

  // An incomplete framebuffer fails and is not kept: the next try makes it again.
  Surface("Bad", XImage::kImageFormat_A8R8G8B8, 90);
  ASSERT_EQ(m_pContext->CreateRenderCanvas("Bad", "Bad", 1, "", 0, "", ""), 0);
  XRenderCanvas* pBad = m_pContext->FindRenderCanvas("Bad");
  Driver().uFramebufferStatus = 0x8CD6;
  EXPECT_EQ(m_pContext->SetRenderTarget(pBad), E_FAIL);
  EXPECT_EQ(pBad->m_FrameBuffer, 0u);

  // A colour surface the draw action never made is reported.
  Driver().uFramebufferStatus = 0x8CD5;
  // Created directly and not through Surface(), which would have given the image a texture name.
  ASSERT_EQ(m_pContext->CreateRenderSurface("Unmade", 4, 4, XImage::kImageFormat_A8R8G8B8), 0);
  ASSERT_EQ(m_pContext->CreateRenderCanvas("Unmade", "Unmade", 1, "", 0, "", ""), 0);
  QebAssertCapture capture;
  m_pContext->SetRenderTarget(m_pContext->FindRenderCanvas("Unmade"));
  EXPECT_TRUE(capture.HasExpression("The colour image for this canvas must have been created before it can be used!"));
}

// The three colour textures go to consecutive attachment points in a fixed order: diffuse 11,
// normal 12, emissive 13. Shaders that write these buffers depend on that order.
TEST_F(XOglContextTest, ADeferredCanvasDrawsIntoThreeColourBuffersAndItsDepth) {
  Surface("Diffuse", XImage::kImageFormat_A8R8G8B8, 11);
  Surface("Normal", XImage::kImageFormat_A8R8G8B8, 12);
  Surface("Emissive", XImage::kImageFormat_A8R8G8B8, 13);
  Surface("DepthS", XImage::kImageFormat_D24S8, 14);
  ASSERT_EQ(m_pContext->CreateRenderCanvas("DR", "Diffuse", 1, "DepthS", 1, "Normal", "Emissive"), 0);
  XRenderCanvas* pCanvas = m_pContext->FindRenderCanvas("DR");
  EXPECT_EQ(pCanvas->m_IsDefferedCanvas, 1);
  ASSERT_EQ(m_pContext->SetRenderTarget(pCanvas), 0);
  EXPECT_EQ(Driver().Count("glFramebufferTexture2D(36160,36064,3553,11"), 1u);
  EXPECT_EQ(Driver().Count("glFramebufferTexture2D(36160,36065,3553,12"), 1u);
  EXPECT_EQ(Driver().Count("glFramebufferTexture2D(36160,36066,3553,13"), 1u);
  EXPECT_EQ(Driver().Count("glFramebufferTexture2D(36160,33306,3553,14"), 1u);  // depth with stencil
  EXPECT_EQ(Driver().Count("glDrawBuffers(3"), 1u);
  EXPECT_EQ(Driver().Count("glDisablei(3042"), 3u);
  EXPECT_EQ(m_pContext->GetCanvasBound(), XOglContext::kBoundDeferred);
  // The blending of the three buffers is prepared once per context, and a
  // made framebuffer is bound again without new attachments.
  Driver().ClearCalls();
  ASSERT_EQ(m_pContext->SetRenderTarget(pCanvas), 0);
  EXPECT_EQ(Driver().Count("glDisablei(3042"), 0u);
  EXPECT_EQ(Driver().Count("glFramebufferTexture2D"), 0u);
}

TEST_F(XOglContextTest, ClearingDepthWritesDepthOnceAndPutsTheWriteStateBack) {
  // Depth writes are off at the start because OpenGL's clear leaves the depth buffer alone while
  // they are off. Clear must turn them on for its own use and then restore the caller's setting.
  XGLWindows::GetInstance()->DepthMask(0);
  Driver().ClearCalls();
  EXPECT_EQ(m_pContext->Clear(XOglContext::kClearDepth), 0);
  std::vector<std::string> writes;
  // Keeps just the mask and clear calls, in the order they came: a mask set after the clear would
  // have the right counts and still be wrong.
  for (const std::string& s : Driver().calls) {
    if (s.rfind("glDepthMask", 0) == 0 || s.rfind("glClear(", 0) == 0) writes.push_back(s);
  }
  // No stencil test has been on: the stencil is cleared with the depth.
  EXPECT_EQ(writes, (std::vector<std::string>{"glDepthMask(1)", "glClear(1280)", "glDepthMask(0)"}));
  Driver().ClearCalls();
  m_pContext->Clear(XOglContext::kClearColour | XOglContext::kClearStencil);
  // 17408 is 16384 + 1024 and the 1280 above is 1024 + 256: the shared 1024 is the stencil's bit.
  // Without depth in the request the depth mask is not touched.
  EXPECT_EQ(Driver().Count("glClear(17408)"), 1u);
  EXPECT_EQ(Driver().Count("glDepthMask"), 0u);

  const float kColour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  EXPECT_EQ(m_pContext->SetClearColour(kColour), 0);
  float aOut[4] = {};
  m_pContext->GetClearColour(aOut);
  EXPECT_EQ(aOut[2], 0.75f);
  m_pContext->SetViewport(1, 2, 300, 200);
  int32_t w = 0, h = 0;
  // Null may be passed for a value the caller does not want.
  m_pContext->GetViewport(nullptr, nullptr, &w, &h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 200);
}

// Of the pairs tried only (0, 1) yields the definition. It is in force when the loop starts, so
// the pair (1, 1) shows that it is also taken away again.
TEST_F(XOglContextTest, DeferredDefinitionsFollowTheLastPairAndChangeOnlyOnANewOne) {
  EXPECT_EQ(std::string(m_pContext->GetPreprocessorDefinitions().c_str()), "");
  m_pContext->SetDeferredDefines(0, 1);
  EXPECT_EQ(std::string(m_pContext->GetPreprocessorDefinitions().c_str()), "#define D__QEB_DEFERRED__\n");
  for (auto pair : {std::pair<int, int>{1, 1}, {0, 0}}) {
    m_pContext->SetDeferredDefines(static_cast<uint8_t>(pair.first), static_cast<uint8_t>(pair.second));
    EXPECT_EQ(std::string(m_pContext->GetPreprocessorDefinitions().c_str()), "");
  }
  // Not allowed: nothing changes.
  m_pContext->SetDeferredAllowed(0);
  m_pContext->SetDeferredDefines(0, 1);
  EXPECT_EQ(std::string(m_pContext->GetPreprocessorDefinitions().c_str()), "");

  struct Case {
    const char* pszVendor;
    int32_t iVendor;
  } const kVendors[] = {{"NVIDIA Corporation", 1}, {"ATI Technologies", 2}, {"Intel", 3}, {"Mesa", 0}, {nullptr, 0}};
  for (const Case& c : kVendors) EXPECT_EQ(XOglContext::VendorFromString(c.pszVendor), c.iVendor);
  m_pContext->SetCompilerArguments({"-DX"});
  // Checked with ASSERT because back() on an empty vector is undefined. Only the last argument is
  // compared, which leaves room for others before it.
  ASSERT_FALSE(m_pContext->GetCompilerArguments().empty());
  EXPECT_EQ(m_pContext->GetCompilerArguments().back(), "-DX");
}

// GLSL wants the version line ahead of other code, so the context splits the source there and puts
// its definitions between the two parts. Whenever a compile fails or is only a test, the program
// ends with no handle and not marked compiled.
TEST_F(XOglContextTest, ShadersGetTheDefinitionsAfterTheirVersionLineAndFailuresAreNotKept) {
  XPsFragProg* pProg = XOglContextTestNew<XPsFragProg>();
  XPSShaderSource* pSource = XOglContextTestNew<XPSShaderSource>();
  pSource->m_Language = kPsProgLanguage_GLSL;
  pSource->m_Program = "#version 130\nvoid main() {}\n";
  pProg->SetShaderSource(kPsProgLanguage_GLSL, pSource);
  // The program keeps the source, which FindShaderSource returns further down.
  pSource->Release();
  m_pContext->SetDeferredDefines(0, 1);

  ASSERT_EQ(m_pContext->CompileShader(pProg, kPsProgType_Frag, false), 0);
  EXPECT_EQ(Driver().strShaderSource, "#version 130\n#define D__QEB_DEFERRED__\nvoid main() {}\n");
  EXPECT_EQ(Driver().Count("glCreateShader(35632)"), 1u);
  EXPECT_EQ(pProg->m_Compiled, 1);
  EXPECT_NE(pProg->m_ApiHandle, 0u);

  // A test compile keeps nothing.
  EXPECT_EQ(m_pContext->CompileShader(pProg, kPsProgType_Vert, true), 0);
  EXPECT_EQ(Driver().Count("glCreateShader(35633)"), 1u);
  // The handle from the successful compile above is gone as well: a test compile resets the
  // program and does not leave its earlier result in place.
  EXPECT_EQ(pProg->m_Compiled, 0);
  EXPECT_EQ(pProg->m_ApiHandle, 0u);

  // The version line is found below a comment header longer than its
  // buffer; the header is not passed on.
  pProg->FindShaderSource(kPsProgLanguage_GLSL)->m_Program =
      ("// " + std::string(80, '=') + "\n#version 330\nvoid main() {}\n").c_str();
  ASSERT_EQ(m_pContext->CompileShader(pProg, kPsProgType_Frag, true), 0);
  EXPECT_EQ(Driver().strShaderSource, "#version 330\n#define D__QEB_DEFERRED__\nvoid main() {}\n");

  // A shader that does not compile is deleted and not marked compiled.
  Driver().iCompileStatus = 0;
  EXPECT_EQ(m_pContext->CompileShader(pProg, kPsProgType_Frag, false), E_FAIL);
  EXPECT_EQ(pProg->m_Compiled, 0);
  EXPECT_EQ(pProg->m_ApiHandle, 0u);
  Driver().iCompileStatus = 1;

  // A version line too long for its buffer is refused before the driver sees it.
  pSource = pProg->FindShaderSource(kPsProgLanguage_GLSL);
  pSource->m_Program = ("#version 130 " + std::string(60, 'x') + "\nvoid main() {}\n").c_str();
  Driver().ClearCalls();
  QebAssertCapture capture;
  EXPECT_EQ(m_pContext->CompileShader(pProg, kPsProgType_Frag, false), E_FAIL);
  // The line is 13 + 60 = 73 characters long. The refusal comes before a shader object is created,
  // so there is nothing to delete on this path.
  EXPECT_EQ(Driver().Count("glCreateShader"), 0u);
  EXPECT_EQ(capture.Count(), 1u);
  pSource->m_Program = "void main() {}\n";  // no version line
  EXPECT_EQ(m_pContext->CompileShader(pProg, kPsProgType_Frag, false), E_FAIL);
  EXPECT_TRUE(capture.HasExpression("v"));
  pProg->Release();
}

// Proxies are found by their proxy name, and the later of two with one name wins. A proxy without
// a uniform is refused, as a lookup would otherwise give out something with no value.
TEST_F(XOglContextTest, UniformProxiesAreReplacedByNameAndFallBackToTheFallbackProxy) {
  QebAssertCapture capture;
  EXPECT_EQ(m_pContext->AddUniformProxy(nullptr), E_INVALIDARG);
  XUniformProxy* pNoUniform = XOglContextTestNew<XUniformProxy>();
  EXPECT_EQ(m_pContext->AddUniformProxy(pNoUniform), E_INVALIDARG);
  EXPECT_TRUE(capture.HasExpression("Invalid uinform specified"));
  EXPECT_TRUE(capture.HasExpression("UniformProxy has no uniform"));

  XUniformFloat* pUniform = XOglContextTestNew<XUniformFloat>();
  XUniformProxy* pA = XOglContextTestNew<XUniformProxy>();
  XUniformProxy* pB = XOglContextTestNew<XUniformProxy>();
  for (XUniformProxy* p : {pA, pB}) {
    p->SetProxyName("Light");
    // One reference is taken for each proxy, apart from the test's own, which is released at the
    // end.
    pUniform->AddRef();
    p->m_Uniform = pUniform;
  }
  EXPECT_EQ(m_pContext->AddUniformProxy(pA), 0);
  EXPECT_EQ(m_pContext->AddUniformProxy(pB), 0);
  EXPECT_EQ(m_pContext->FindUniformProxy("Light"), pB);
  EXPECT_EQ(m_pContext->FindUniformProxy("Dark"), nullptr);
  EXPECT_EQ(m_pContext->SetFallbackUniform(pUniform), 0);
  // The context wraps the fallback uniform in a proxy of its own, so callers get the same kind of
  // object whether or not the name was known.
  XUniformProxy* pFallback = m_pContext->FindUniformProxy("Dark");
  ASSERT_NE(pFallback, nullptr);
  EXPECT_STREQ(pFallback->m_ProxyName.c_str(), "FallbackProxy");
  EXPECT_EQ(pFallback->m_Uniform, pUniform);
  m_pContext->ClearUniformProxies();
  // Null although a fallback was set: clearing the proxies removes the fallback with them.
  EXPECT_EQ(m_pContext->FindUniformProxy("Light"), nullptr);
  for (XContainer* p : {static_cast<XContainer*>(pA), static_cast<XContainer*>(pB),
                        static_cast<XContainer*>(pNoUniform), static_cast<XContainer*>(pUniform)}) {
    p->Release();
  }
}

// The view is made on the first frame with the switch on and reused after that. Its list of
// textures outlasts the frame, so the second frame draws ten quads without their being added
// again.
TEST_F(XOglContextTest, TheTextureDebugViewDrawsEachSurfaceTextureEightARowWhileTheSwitchIsOn) {
  XOglDrawAction* pAction = AttachDrawAction();
  // Locations other than 0 and 1, so the checks on glVertexAttribPointer show that the view asks
  // the program for them and does not assume them.
  Driver().attribLocations = {{"INvertPosition", 3}, {"INvertUV", 5}};
  for (uint32_t k = 0; k < 10; ++k) m_pContext->AddDebugTexture(100 + k);

  QebSetTextureDebug(false);
  Driver().ClearCalls();
  m_pContext->EndFrame();
  EXPECT_EQ(Driver().Count("glCreateShader"), 0u);
  EXPECT_EQ(Driver().Count("glDrawArrays"), 0u);

  QebSetTextureDebug(true);
  Driver().ClearCalls();
  Driver().unmapped.clear();
  m_pContext->EndFrame();
  EXPECT_EQ(Driver().Count("glCreateShader"), 2u);
  EXPECT_EQ(Driver().Count("glLinkProgram"), 1u);
  EXPECT_EQ(Driver().Count("glDepthFunc(519)"), 1u);  // always passes
  // The stride of 24 bytes is six floats for each corner: four of position and two of texture
  // coordinates.
  EXPECT_EQ(Driver().Count("glVertexAttribPointer(3,4,5126,0,24"), 1u);
  EXPECT_EQ(Driver().Count("glVertexAttribPointer(5,2,5126,0,24"), 1u);
  EXPECT_EQ(Driver().Count("glDrawArrays(7,0,4)"), 10u);
  for (uint32_t k = 0; k < 10; ++k)
    EXPECT_EQ(Driver().Count("glBindTexture(3553," + std::to_string(100 + k) + ")"), 1u) << k;
  // Must hold before the loop below, which indexes this list by quad number.
  ASSERT_EQ(Driver().unmapped.size(), 10u);
  // Quad k's centre: x = 2 (k mod 8) / 8 - 0.875, y = 2 (k div 8) / 8 - 0.875;
  // corners 0.1 off, lower left first, anticlockwise, each with its (u, v).
  struct Case {
    uint32_t k;
    float x, y;
  } const kCases[] = {{0, -0.875f, -0.875f}, {3, -0.125f, -0.875f}, {7, 0.875f, -0.875f},
                      {8, -0.875f, -0.625f}, {9, -0.625f, -0.625f}};
  const float kCorners[4][4] = {{-0.1f, -0.1f, 0, 0}, {0.1f, -0.1f, 1, 0}, {0.1f, 0.1f, 1, 1}, {-0.1f, 0.1f, 0, 1}};
  // Quad 9, for example, is column 1 of row 1: x = 2 * 1 / 8 - 0.875 = -0.625, and y is the same.
  for (const Case& c : kCases) {
    float aWritten[24] = {};
    std::memcpy(aWritten, Driver().unmapped[c.k].data(), sizeof(aWritten));
    for (int i = 0; i < 4; ++i) {
      const float* v = aWritten + 6 * i;
      EXPECT_FLOAT_EQ(v[0], c.x + kCorners[i][0]) << "quad " << c.k << " corner " << i;
      EXPECT_FLOAT_EQ(v[1], c.y + kCorners[i][1]) << "quad " << c.k << " corner " << i;
      EXPECT_EQ(v[2], 0.0f);
      EXPECT_EQ(v[3], 1.0f);
      EXPECT_EQ(v[4], kCorners[i][2]) << "quad " << c.k << " corner " << i;
      EXPECT_EQ(v[5], kCorners[i][3]) << "quad " << c.k << " corner " << i;
    }
  }

  // Later frames use what the first made.
  Driver().ClearCalls();
  m_pContext->EndFrame();
  EXPECT_EQ(Driver().Count("glCreateShader"), 0u);
  EXPECT_EQ(Driver().Count("glGenVertexArrays"), 0u);
  EXPECT_EQ(Driver().Count("glDrawArrays(7,0,4)"), 10u);

  // A buffer the driver will not map is reported and its quad not drawn.
  Driver().bMapFails = true;
  {
    QebAssertCapture capture;
    Driver().ClearCalls();
    m_pContext->EndFrame();
    EXPECT_TRUE(capture.HasExpression("pVBOBuffer"));
    EXPECT_EQ(Driver().Count("glDrawArrays"), 0u);
  }
  Driver().bMapFails = false;
  QebSetTextureDebug(false);

  // The view's driver objects go with the context.
  m_pContext->AttachDrawAction(nullptr);
  pAction->Release();  // it holds the context
  Driver().ClearCalls();
  m_pContext->Release();
  // A new context takes the old one's place, because TearDown releases whatever m_pContext points
  // at.
  m_pContext = new XOglContext();
  m_pContext->AddRef();
  EXPECT_EQ(Driver().Count("glDeleteVertexArrays"), 1u);
  for (int i = 0; i < 2; ++i) XGLWindows::GetInstance()->FlushDeletedObjects();  // buffers go late
  EXPECT_EQ(Driver().Count("glDeleteBuffers"), 1u);
}

// A failure is remembered by the context. With no draw action a program is not even attempted;
// with a link that fails one is made in the first frame and none in the second.
TEST_F(XOglContextTest, ATextureDebugViewThatCannotBeMadeDrawsNothingAndIsNotTriedEveryFrame) {
  struct Case {
    const char* pszWhat;
    bool bDrawAction;
    int32_t iLinkStatus;
    size_t uPrograms;  // programs made over two frames
  } const kCases[] = {{"no draw action", false, 1, 0}, {"a program that does not link", true, 0, 1}};
  QebSetTextureDebug(true);
  for (const Case& c : kCases) {
    XOglDrawAction* pAction = c.bDrawAction ? AttachDrawAction() : nullptr;
    m_pContext->AddDebugTexture(7);
    Driver().iLinkStatus = c.iLinkStatus;
    Driver().ClearCalls();
    m_pContext->EndFrame();
    m_pContext->EndFrame();
    EXPECT_EQ(Driver().Count("glDrawArrays"), 0u) << c.pszWhat;
    EXPECT_EQ(Driver().Count("glCreateProgram"), c.uPrograms) << c.pszWhat;
    Driver().iLinkStatus = 1;
    m_pContext->AttachDrawAction(nullptr);
    if (pAction) pAction->Release();
    // Each case needs a new context, since the remembered failure of one would hide what the next
    // does.
    m_pContext->Release();
    m_pContext = new XOglContext();
    m_pContext->AddRef();
  }
  QebSetTextureDebug(false);
}

// A window of test hosts for the context's screenshots.
const XOglWindow::Platform kXOglContextTestWindows = {
    [](const char*, int32_t, int32_t, int32_t, int32_t, bool) -> sys::GlContext* { return new XGLTestHost(); },
    [](sys::GlContext* p) { delete p; },
    [](sys::GlContext*, int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
      x = y = 0;
      w = 6;
      h = 2;
      return true;
    },
    [](sys::GlContext*, int32_t, int32_t) { return false; },
    [](sys::GlContext*, int32_t, int32_t) { return false; },
    [](sys::GlContext*, bool) {},
    [](sys::GlContext*, bool) {}};

// With no name given, the context counts up from its number until it finds a file name not in use,
// here past 000 and 001 to 002. The platform must be set before the window is created and reset
// only after the window is gone.
TEST_F(XOglContextTest, AnUnnamedScreenshotTakesTheFirstFreeNumber) {
  XOglWindow::SetPlatform(&kXOglContextTestWindows);
  auto* pWindow = new XOglWindow();
  pWindow->AddRef();
  ASSERT_EQ(pWindow->Create(nullptr, "shots", 0, 0, 6, 2, nullptr, 0, 0, nullptr), 0);
  ASSERT_EQ(m_pContext->Initialise(pWindow), 0);
  EXPECT_EQ(m_pContext->GetTargetWindow(), static_cast<IXOglWindow*>(pWindow));
  EXPECT_NE(m_pContext->GetFramebuffer(), 0u);

  // The process number in the path keeps test runs going on at the same time out of each other's
  // files.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("xogl_shots_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path previous = std::filesystem::current_path();
  // An unnamed screenshot lands in the current directory, so the test moves into one of its own
  // and notes the old one to return to.
  std::filesystem::current_path(dir);
  std::ofstream("Screen000.bmp") << "x";
  std::ofstream("Screen001.bmp") << "x";
  // The counter is shared by all contexts, so a screenshot taken earlier in the process would
  // otherwise move the starting number.
  XOglContext::ResetScreenshotCounter();
  QebPtr<XFileSystemStorage> storage(new XFileSystemStorage());
  EXPECT_EQ(m_pContext->SaveScreenshot(nullptr, storage), 0);
  // The results are read before the directory is removed and are checked only afterwards, so a
  // failed check does not leave files behind.
  const bool bWritten = std::filesystem::exists("Screen002.bmp");
  const auto uSize = bWritten ? std::filesystem::file_size("Screen002.bmp") : 0;
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(bWritten);
  // 54 bytes of bitmap headers and two rows of 8 * 3 = 24 bytes make 102. The window is six pixels
  // wide, rounded up to eight for the read-back, and 24 is a multiple of four, so the rows need no
  // padding.
  EXPECT_EQ(uSize, 54u + 8u * 3u * 2u);  // the read-back is eight pixels wide
  m_pContext->Release();
  m_pContext = new XOglContext();  // the old one let go of the window first
  m_pContext->AddRef();
  pWindow->Release();
  XOglWindow::SetPlatform(nullptr);
}

}  // namespace
