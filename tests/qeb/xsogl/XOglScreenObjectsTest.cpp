/*
 * Checks the display-side objects: pixel formats, display modes, the frame profile, the screen and
 * its render surface. Nothing here depends on real hardware: a settable clock, an enumerator
 * function, a fake GL driver and a table of platform lambdas supply the answers. The profile
 * singleton and the installed hooks are shared between tests, so tests reset them before use and
 * take their hooks out again at the end. The later screen tests run through a fixture that renews
 * the fake platform for each of them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "XGLFakeDriver.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsogl/XGLContext.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglDisplayMode.h"
#include "qeb/xsogl/XOglPixelFormat.h"
#include "qeb/xsogl/XOglProfile.h"
#include "qeb/xsogl/XOglRenderSurface.h"
#include "qeb/xsogl/XOglScreen.h"
#include "sys/display/SysDisplayModes.h"

namespace {

// The profile reads this through the function below, so a frame lasts exactly as long as a test
// moves it, here in milliseconds.
uint32_t g_uXOglScreenObjectsNow = 0;
uint32_t XOglScreenObjectsClock() { return g_uXOglScreenObjectsNow; }

// Owns one reference to a new object for the length of a scope. Release, not delete, ends it, so
// an object that something else still holds outlives this. Don't copy it: a copy would share p
// without an AddRef of its own.
template <class T>
struct XOglScreenObjectsRef {
  T* p = new T();
  XOglScreenObjectsRef() { p->AddRef(); }
  ~XOglScreenObjectsRef() { p->Release(); }
  T* operator->() { return p; }
};

TEST(XOglScreenObjectsTest, APixelFormatAnswersFromItsDescription) {
  XPixelFormatDescriptor d;
  d.uFlags = XPixelFormatDescriptor::kFlagDoubleBuffer | XPixelFormatDescriptor::kFlagSupportOpenGL;
  d.uColourBits = 32;
  d.uRedBits = 8;
  d.uGreenBits = 8;
  d.uBlueBits = 8;
  d.uAlphaBits = 8;
  d.uDepthBits = 24;
  d.uStencilBits = 8;
  XOglScreenObjectsRef<XOglPixelFormat> format;
  format->Setup(7, d);
  // uPixelType was left at its default, which has to read as RGBA.
  EXPECT_TRUE(format->IsRgba());
  EXPECT_EQ(format->GetBufferCount(), 2u);
  EXPECT_EQ(format->GetColourBits(), 32u);
  EXPECT_EQ(format->GetAlphaBits(), 8u);
  EXPECT_EQ(format->GetDepthBits(), 24u);
  EXPECT_EQ(format->GetStencilBits(), 8u);
  EXPECT_EQ(format->GetIndex(), 7);
  XPixelFormatDescriptor copy;
  format->GetDescriptor(&copy);
  EXPECT_EQ(copy.uFlags, d.uFlags);
  EXPECT_EQ(copy.uDepthBits, 24);

  d.uFlags = XPixelFormatDescriptor::kFlagSupportOpenGL;  // single-buffered
  d.uPixelType = XPixelFormatDescriptor::kTypeColourIndex;
  // A second Setup on the same object has to replace the whole description, with nothing kept from
  // the first.
  format->Setup(8, d);
  EXPECT_EQ(format->GetBufferCount(), 1u);
  EXPECT_FALSE(format->IsRgba());
}

// Answers index 3 alone, and with a size other than the one the test stores. Reading 1920 back
// therefore proves that GetDevMode asked here with its stored index and did not copy its own
// record.
bool XOglScreenObjectsEnumerate(int32_t iIndex, XDevMode* pOut) {
  if (iIndex != 3) return false;
  pOut->uPelsWidth = 1920;
  pOut->uPelsHeight = 1080;
  pOut->uBitsPerPel = 32;
  pOut->uDisplayFrequency = 60;
  return true;
}

TEST(XOglScreenObjectsTest, ADisplayModeKeepsItsRecordAndEnumeratesAgainByIndex) {
  XDevMode mode;
  mode.uPelsWidth = 1280;
  mode.uPelsHeight = 720;
  mode.uBitsPerPel = 32;
  mode.uDisplayFrequency = 75;
  XOglScreenObjectsRef<XOglDisplayMode> dm;
  dm->Setup(3, mode);
  int32_t w = 0, h = 0;
  dm->GetSize(&w, &h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  dm->GetSize(nullptr, &h);  // outputs are optional
  EXPECT_EQ(dm->GetBitsPerPixel(), 32u);
  EXPECT_EQ(dm->GetRefreshRate(), 75u);
  EXPECT_EQ(dm->GetKind(), 2u);

  XOglDisplayMode::SetEnumerator(&XOglScreenObjectsEnumerate);
  XDevMode out;
  EXPECT_EQ(dm->GetDevMode(&out), &out);
  EXPECT_EQ(out.uPelsWidth, 1920u);
  // Must be alive before the null call, so that the one assertion it raises is counted here.
  QebAssertCapture capture;
  EXPECT_EQ(dm->GetDevMode(nullptr), nullptr);
  EXPECT_EQ(capture.Count(), 1u);
  // The enumerator is static and would otherwise stay in place for later tests.
  XOglDisplayMode::SetEnumerator(nullptr);
}

TEST(XOglScreenObjectsTest, RefreshRatesComeFromTheModeTimings) {
  // 1920 x 1080 at 148.5 MHz with totals 2200 x 1125 is 60 Hz; 59.94 rounds to 60.
  EXPECT_EQ(sys::RefreshFromTimings(148500000, 2200, 1125, false, false), 60u);
  EXPECT_EQ(sys::RefreshFromTimings(148351648, 2200, 1125, false, false), 60u);
  // 74250000 / (2200 * 1125) is 30 frames, doubled to 60 fields.
  EXPECT_EQ(sys::RefreshFromTimings(74250000, 2200, 1125, false, true), 60u);  // interlaced: twice the fields
  // The first flag halves the rate: each line counts twice, so 60 becomes 30.
  EXPECT_EQ(sys::RefreshFromTimings(148500000, 2200, 1125, true, false), 30u);
  // A zero total answers 0 and must not reach the division.
  EXPECT_EQ(sys::RefreshFromTimings(148500000, 0, 1125, false, false), 0u);
  // Without a reachable display there is no list.
  EXPECT_TRUE(sys::ListX11DisplayModes("nohost.invalid:97").empty());
}

TEST(XOglScreenObjectsTest, TheProfileCountsPrimitivesByModeAndTimesFrames) {
  XOglProfile* pProfile = XOglProfile::GetInstance();
  ASSERT_NE(pProfile, nullptr);
  EXPECT_EQ(XOglProfile::GetInstance(), pProfile);
  pProfile->SetClock(&XOglScreenObjectsClock);
  // With no overdraw texture set, EndFrame has no texture to read back in this test, which
  // installs no GL driver.
  pProfile->SetOverdrawTexture(nullptr);
  pProfile->Reset();

  struct Case {
    // Mode, vertices and expected primitives. Mode 4 gives 6 / 3 = 2, mode 5 gives 6 - 2 = 4, mode
    // 1 gives 6 / 2 = 3 and mode 7 gives 8 / 2 = 4. The last case has too few vertices for mode 5
    // and must stop at 0, since 1 - 2 would wrap in unsigned arithmetic.
    uint32_t uMode, uVertices, uPrimitives;
  } const kCases[] = {{4, 6, 2}, {5, 6, 4}, {1, 6, 3}, {7, 8, 4}, {5, 1, 0}};
  for (const Case& c : kCases) {
    pProfile->Reset();
    pProfile->CountDraw(c.uMode, c.uVertices);
    EXPECT_EQ(pProfile->GetCurrent().uPrimitives, c.uPrimitives) << c.uMode;
    EXPECT_EQ(pProfile->GetCurrent().uVertices, c.uVertices);
    EXPECT_EQ(pProfile->GetCurrent().uDrawCalls, 1u);
  }
  {
    QebAssertCapture capture;
    pProfile->Reset();
    pProfile->CountDraw(0, 9);  // points have no rule
    EXPECT_TRUE(capture.HasExpression("You need to define the Draw Mode Count here"));
    // The vertices are still counted when the mode has no primitive rule.
    EXPECT_EQ(pProfile->GetCurrent().uVertices, 9u);
    EXPECT_EQ(pProfile->GetCurrent().uPrimitives, 0u);
  }

  // The first frame after a reset has no start and reports 0 ms; the next
  // one the time between the two frame ends. Maxima keep the larger frame.
  pProfile->Reset();
  g_uXOglScreenObjectsNow = 5000;
  pProfile->CountDraw(4, 30);
  // EndFrame reads the clock, so the time is set first. It moves the current counts to the
  // previous frame, clears them and starts the next frame at 5000.
  pProfile->EndFrame();
  EXPECT_EQ(pProfile->GetPrevious().uFrameTimeMs, 0u);
  EXPECT_EQ(pProfile->GetPrevious().uPrimitives, 10u);
  EXPECT_EQ(pProfile->GetCurrent().uPrimitives, 0u);
  EXPECT_EQ(pProfile->GetCurrent().uFrameStartMs, 5000u);
  g_uXOglScreenObjectsNow = 5017;
  pProfile->CountDraw(4, 3);
  pProfile->EndFrame();
  EXPECT_EQ(pProfile->GetPrevious().uFrameTimeMs, 17u);
  EXPECT_EQ(pProfile->GetPrevious().uPrimitives, 1u);
  // 30 / 3 = 10 from the first frame outlasts the 3 / 3 = 1 of the second, while the time maximum
  // comes from the second: 5017 - 5000 = 17.
  EXPECT_EQ(pProfile->GetPreviousMaxima().uPrimitives, 10u);
  EXPECT_EQ(pProfile->GetPreviousMaxima().uFrameTimeMs, 17u);
  // Two frames of one draw each: a maximum stays at 1 where a sum would be 2.
  EXPECT_EQ(pProfile->GetMaxima().uDrawCalls, 1u);
  pProfile->SetClock(nullptr);
  pProfile->Reset();
}

TEST(XOglScreenObjectsTest, TheOverdrawTexturesRedChannelGivesTheLargestAndMeanOverdraw) {
  XGLFakeDriver& d = XGLFakeDriver::Get();
  ASSERT_EQ(d.InstallAndInitialise(), 0);
  XGLWindows* gl = XGLWindows::GetInstance();
  XGLTestHost host;
  XGLContext context;
  ASSERT_EQ(context.Create(1, &host, nullptr), 0);

  XImage image;
  image.m_Width = 2;
  image.m_Height = 2;
  image.m_uTextureName = 12;
  XTextureMap map;
  map.m_Texture = &image;
  // Four pixels of four bytes, red first: 1, 7, 2 and 2. The largest is 7 and the mean 12 / 4 = 3.
  // The 9s and the 255 lie in other channels and would spoil both results if they were read.
  d.texImage = {1, 0, 0, 0, 7, 9, 9, 9, 2, 0, 0, 0, 2, 0, 0, 255};
  XOglProfile* pProfile = XOglProfile::GetInstance();
  pProfile->Reset();
  EXPECT_TRUE(pProfile->SetOverdrawTexture(&map));
  pProfile->EndFrame();
  EXPECT_EQ(pProfile->GetPrevious().uMaxOverdraw, 7u);
  EXPECT_FLOAT_EQ(pProfile->GetPrevious().fAverageOverdraw, 3.0f);
  EXPECT_EQ(d.Count("glGetTexImage"), 1u);

  // Without a GL name nothing is read and both are 0.
  image.m_uTextureName = 0;
  pProfile->EndFrame();
  EXPECT_EQ(pProfile->GetPrevious().uMaxOverdraw, 0u);
  // Still 1: the second EndFrame made no read.
  EXPECT_EQ(d.Count("glGetTexImage"), 1u);
  map.m_Texture = nullptr;
  // The profile outlives this test, so it must drop the map before map and image go out of scope.
  pProfile->SetOverdrawTexture(nullptr);
  pProfile->Reset();
  gl->SetContext(nullptr);
}

}  // namespace

namespace {

// A platform whose answers the tests set.
struct XOglScreenFakePlatform {
  std::vector<XDevMode> modes;
  std::vector<XPixelFormatDescriptor> formats;
  // Counts every call, including the one that finds the end of the list.
  int32_t iEnumCalls = 0;
  XOglScreen::ModeChange eChange = XOglScreen::ModeChange::kSuccessful;
  int32_t iRestores = 0;
  XDevMode lastChange;
};
// Global because the lambdas in the table capture nothing and can reach their state only this way.
XOglScreenFakePlatform g_XOglScreenFake;

// The entries are matched by position, so their order must follow the members of Platform.
const XOglScreen::Platform kXOglScreenFakeTable = {
    [](void* pDc, int32_t& w, int32_t& h) {
      w = pDc ? 640 : 1920;
      h = pDc ? 480 : 1080;
      return true;
    },
    [](void*) { return g_XOglScreenFake.formats; },
    [](int32_t iNumber, XDevMode* pOut) {
      ++g_XOglScreenFake.iEnumCalls;
      // The sign is tested before the cast, which would turn a negative number into a huge index.
      // False marks the end of the list.
      if (iNumber < 0 || static_cast<size_t>(iNumber) >= g_XOglScreenFake.modes.size()) return false;
      *pOut = g_XOglScreenFake.modes[static_cast<size_t>(iNumber)];
      return true;
    },
    [](const XDevMode& rMode) {
      // Recorded before answering, so a refused change is stored too.
      g_XOglScreenFake.lastChange = rMode;
      return g_XOglScreenFake.eChange;
    },
    [] {
      ++g_XOglScreenFake.iRestores;
      return true;
    }};

XDevMode XOglScreenMode(uint32_t w, uint32_t h, uint32_t uBits, uint32_t uHz, uint32_t uNumber) {
  XDevMode m;
  m.uPelsWidth = w;
  m.uPelsHeight = h;
  m.uBitsPerPel = uBits;
  m.uDisplayFrequency = uHz;
  m.uModeNumber = uNumber;
  return m;
}

class XOglScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_XOglScreenFake = XOglScreenFakePlatform();
    XOglScreen::SetPlatform(&kXOglScreenFakeTable);
  }
  void TearDown() override { XOglScreen::SetPlatform(nullptr); }
};

TEST_F(XOglScreenTest, ModesAreListedOnceWithoutDuplicatesAndKeptForLaterCalls) {
  // The first two differ only in their mode number, 7 and 8, and count as one mode. The third
  // differs in its rate and stays.
  g_XOglScreenFake.modes = {XOglScreenMode(1920, 1080, 32, 60, 7), XOglScreenMode(1920, 1080, 32, 60, 8),
                            XOglScreenMode(1920, 1080, 32, 59, 9), XOglScreenMode(1280, 720, 32, 60, 10)};
  XOglScreenObjectsRef<XOglScreen> screen;
  int32_t iCount = 0;
  QebPtr<XOglDisplayMode>* pModes = screen->GetDisplayModes(&iCount);
  ASSERT_EQ(iCount, 3);
  EXPECT_EQ(pModes[0]->GetModeIndex(), 0);
  EXPECT_EQ(pModes[1]->GetRefreshRate(), 59u);
  // The index is the position in the enumeration, not the place in the shortened list (1) nor the
  // mode number (9), so it still finds the same mode when enumerated again.
  EXPECT_EQ(pModes[1]->GetModeIndex(), 2);
  EXPECT_EQ(pModes[2]->GetModeIndex(), 3);
  EXPECT_EQ(g_XOglScreenFake.iEnumCalls, 5);  // four modes and the end
  // With the source now empty, the same pointer and count can only come from the kept list.
  g_XOglScreenFake.modes.clear();
  EXPECT_EQ(screen->GetDisplayModes(&iCount), pModes);
  EXPECT_EQ(iCount, 3);
  EXPECT_EQ(g_XOglScreenFake.iEnumCalls, 5);
  QebAssertCapture capture;
  screen->GetDisplayModes(nullptr);
  EXPECT_TRUE(capture.HasExpression("pnCount != 0"));
}

TEST_F(XOglScreenTest, PixelFormatsAreReadAgainAsNewObjectsNumberedFromOne) {
  XPixelFormatDescriptor a, b;
  a.uDepthBits = 24;
  b.uDepthBits = 16;
  g_XOglScreenFake.formats = {a, b};
  XOglScreenObjectsRef<XOglScreen> screen;
  int32_t iCount = 0;
  QebPtr<XOglPixelFormat>* pFirst = screen->GetPixelFormats(&iCount);
  ASSERT_EQ(iCount, 2);
  XOglPixelFormat* pOld = pFirst[1].Get();
  // Keeps the old object alive across the second call. Its address can't be reused meanwhile,
  // which makes the comparison of pointers below meaningful.
  pOld->AddRef();
  EXPECT_EQ(pFirst[0]->GetIndex(), 1);
  EXPECT_EQ(pFirst[1]->GetDepthBits(), 16u);
  QebPtr<XOglPixelFormat>* pSecond = screen->GetPixelFormats(&iCount);
  EXPECT_EQ(iCount, 2);
  EXPECT_NE(pSecond[1].Get(), pOld);
  EXPECT_EQ(pOld->Release(), 0u);  // the list let go of the old object
}

TEST_F(XOglScreenTest, ResolutionModeChangesAndTheirFailures) {
  XOglScreenObjectsRef<XOglScreen> screen;
  int32_t w = 0, h = 0;
  EXPECT_EQ(screen->GetResolution(&w, &h), 0);
  EXPECT_EQ(w, 1920);  // the desktop, without a device context
  // Only the address matters: the fake answers 640 x 480 for any non-null device context.
  int iDc = 0;
  screen->SetDeviceContext(&iDc);
  EXPECT_EQ(screen->GetDeviceContext(), &iDc);
  EXPECT_EQ(screen->GetResolution(&w, nullptr), 0);
  EXPECT_EQ(w, 640);

  XOglScreenObjectsRef<XOglDisplayMode> mode;
  mode->Setup(4, XOglScreenMode(1280, 720, 32, 75, 0));
  EXPECT_EQ(screen->ChangeDisplayMode(mode.p), 0);
  EXPECT_EQ(g_XOglScreenFake.lastChange.uPelsWidth, 1280u);
  EXPECT_EQ(g_XOglScreenFake.lastChange.uDisplayFrequency, 75u);
  EXPECT_EQ(g_XOglScreenFake.iRestores, 0);
  g_XOglScreenFake.eChange = XOglScreen::ModeChange::kRestart;  // back to the desktop, and a failure
  EXPECT_EQ(screen->ChangeDisplayMode(mode.p), E_FAIL);
  EXPECT_EQ(g_XOglScreenFake.iRestores, 1);
  g_XOglScreenFake.eChange = XOglScreen::ModeChange::kFailed;
  EXPECT_EQ(screen->ChangeDisplayMode(mode.p), E_FAIL);
  // A plain failure restores nothing, so the count stays at the 1 left by the restart case.
  EXPECT_EQ(g_XOglScreenFake.iRestores, 1);
  EXPECT_EQ(screen->RestoreDisplayMode(), 0);
  EXPECT_EQ(screen->ReservedScreenOpB(), E_NOTIMPL);
}

TEST_F(XOglScreenTest, ARenderSurfaceHoldsItsScreenAndFormatThroughTheirInterfaces) {
  XOglScreenObjectsRef<XOglScreen> screen;
  XOglScreenObjectsRef<XOglPixelFormat> format;
  XOglScreenObjectsRef<XOglRenderSurface> surface;
  // The surface takes its own references to both objects, which the second Initialise below has to
  // give back.
  EXPECT_EQ(surface->Initialise(screen.p, 320, 200, format.p), 0);
  EXPECT_EQ(surface->GetScreen(), static_cast<IXOglScreen*>(screen.p));
  EXPECT_EQ(surface->GetPixelFormat(), static_cast<IXOglPixelFormat*>(format.p));
  int32_t w = 0, h = 0;
  surface->GetSize(&w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  // A pixel format given where the screen goes answers no screen interface.
  EXPECT_EQ(surface->Initialise(format.p, 1, 2, nullptr), 0);
  // The call still succeeds; the wrong object just leaves the surface without a screen.
  EXPECT_EQ(surface->GetScreen(), nullptr);
  EXPECT_EQ(surface->GetPixelFormat(), nullptr);
  // The surface let go of both: ours are the last references.
  EXPECT_EQ(screen.p->AddRef(), 1u);
  // AddRef answers the count before its increment and Release the one after its decrement, so 1
  // from both means that only this test's reference is left.
  EXPECT_EQ(screen.p->Release(), 1u);
}

}  // namespace
