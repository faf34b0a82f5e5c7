/*
 * Drives XOglWindow through its public calls with no real desktop, by handing it two tables of
 * lambdas that stand in for the window platform and the screen. The lambdas capture nothing, so
 * what they see and what they answer lives in two globals that SetUp resets before each test.
 * SetUp installs the tables before it makes the window object, and TearDown releases the window
 * before it takes them away. The tests then compare the counters, the display manager and the fake
 * driver's call record with what the window returned.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "XGLFakeDriver.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebSystemReport.h"
#include "qeb/xs/XDisplayBase.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XImage.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglPixelFormat.h"
#include "qeb/xsogl/XOglScreen.h"
#include "qeb/xsogl/XOglWindow.h"
#include "tests/support/SceneLibraryStart.h"

namespace {

// A platform of test hosts that records what the window asks of it.
struct XOglWindowFakeState {
  // Keyed by handle: creation adds an entry and destruction erases it. A handle from elsewhere,
  // such as an attached host, has no entry, and the geometry query below then answers false.
  std::map<const sys::GlContext*, std::pair<int32_t, int32_t>> sizes;
  int iCreated = 0;
  int iDestroyed = 0;
  int iClips = 0;
  int iUnclips = 0;
  int iHides = 0;
  // Holds the flag of the latest creation only.
  bool bFullScreenAsked = false;
};
XOglWindowFakeState g_XOglWindowFake;

// The desktop and the formats the screen lists, for windows that ask.
struct XOglWindowFakeScreen {
  int32_t iDesktopWidth = 1920;
  int32_t iDesktopHeight = 1080;
  std::vector<XPixelFormatDescriptor> formats;
};
XOglWindowFakeScreen g_XOglWindowScreen;

// Listing modes ends at once and every mode change fails, so a full-screen window has to get its
// size from the desktop values alone.
const XOglScreen::Platform kXOglWindowFakeScreen = {
    [](void*, int32_t& w, int32_t& h) {
      w = g_XOglWindowScreen.iDesktopWidth;
      h = g_XOglWindowScreen.iDesktopHeight;
      return true;
    },
    [](void*) { return g_XOglWindowScreen.formats; },
    [](int32_t, XDevMode*) { return false; },
    [](const XDevMode&) { return XOglScreen::ModeChange::kFailed; },
    []() { return true; }};

const XOglWindow::Platform kXOglWindowFakePlatform = {
    [](const char*, int32_t, int32_t, int32_t w, int32_t h, bool bFull) -> sys::GlContext* {
      // The host made here is handed out as a raw pointer; the destroy entry below deletes it, and
      // iCreated and iDestroyed count the two sides.
      auto* p = new XGLTestHost();
      g_XOglWindowFake.sizes[p] = {w, h};
      g_XOglWindowFake.bFullScreenAsked = bFull;
      ++g_XOglWindowFake.iCreated;
      return p;
    },
    [](sys::GlContext* p) {
      g_XOglWindowFake.sizes.erase(p);
      ++g_XOglWindowFake.iDestroyed;
      delete p;
    },
    [](sys::GlContext* p, int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
      const auto it = g_XOglWindowFake.sizes.find(p);
      if (it == g_XOglWindowFake.sizes.end()) return false;
      // A fixed position that ignores what was asked at creation, so a test that reads 5 knows the
      // value came from the platform and not from remembered arguments.
      x = 5;
      y = 6;
      w = it->second.first;
      h = it->second.second;
      return true;
    },
    [](sys::GlContext* p, int32_t w, int32_t h) {
      g_XOglWindowFake.sizes[p] = {w, h};
      return true;
    },
    [](sys::GlContext*, int32_t, int32_t) { return true; },
    [](sys::GlContext*, bool bOn) { ++(bOn ? g_XOglWindowFake.iClips : g_XOglWindowFake.iUnclips); },
    [](sys::GlContext*, bool bShow) {
      // Only hiding is counted; a request to show the pointer leaves no trace.
      if (!bShow) ++g_XOglWindowFake.iHides;
    }};

class XOglWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_XOglWindowFake = XOglWindowFakeState();
    g_XOglWindowScreen = XOglWindowFakeScreen();
    XOglScreen::SetPlatform(&kXOglWindowFakeScreen);
    // A failed assertion here ends SetUp with pWindow still null, and TearDown still runs, hence
    // its null check.
    ASSERT_EQ(XGLFakeDriver::Get().InstallAndInitialise(), 0);
    XOglWindow::SetPlatform(&kXOglWindowFakePlatform);
    pWindow = new XOglWindow();
    // The fixture's own reference. A test that releases the window early must set pWindow to null,
    // or TearDown would release it a second time.
    pWindow->AddRef();
  }
  void TearDown() override {
    // Must precede the SetPlatform(nullptr) calls: the last Release of an owned window destroys
    // its host through the platform table.
    if (pWindow) pWindow->Release();
    XOglWindow::SetPlatform(nullptr);
    XOglScreen::SetPlatform(nullptr);
    // XGLWindows is a singleton, so a context left in it would carry over into the next test.
    XGLWindows::GetInstance()->SetContext(nullptr);
  }
  XOglWindow* pWindow = nullptr;
};

TEST_F(XOglWindowTest, AnOwnWindowRegistersItsDisplayAndGoesWithIt) {
  const std::string strLong(70, 'x');
  ASSERT_EQ(pWindow->Create(nullptr, strLong.c_str(), 10, 20, 320, 200, nullptr, 0, 0, nullptr), 0);
  EXPECT_EQ(g_XOglWindowFake.iCreated, 1);
  // Titles are cut at 64 characters: 70 go in and 64 come back.
  EXPECT_EQ(std::string(pWindow->GetTitle()), std::string(64, 'x'));
  EXPECT_TRUE(pWindow->OwnsWindow());
  sys::GlContext* pHandle = pWindow->GetHandle();
  ASSERT_NE(pHandle, nullptr);
  EXPECT_EQ(QebGetMainWindowHandle(), pHandle);
  EXPECT_EQ(XOglWindow::FindWindowObject(pHandle), pWindow);
  EXPECT_EQ(g_XOglWindowFake.iHides, 1);  // outside tool mode the pointer is hidden
  EXPECT_EQ(g_XOglWindowFake.iClips, 1);  // and confined

  const uint32_t uId = pWindow->GetDisplayId();
  ASSERT_NE(uId, 0u);
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  EXPECT_EQ(pDisplays->FindByName("QebDefaultDisplay"), pDisplays->Get(uId));
  int32_t w = 0, h = 0, x = 0, y = 0;
  EXPECT_EQ(pWindow->GetSize(&w, &h), 0);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  EXPECT_EQ(pWindow->GetPosition(&x, &y), 0);
  // The fake's 5, not the 10 passed to Create: the position is asked of the platform.
  EXPECT_EQ(x, 5);
  EXPECT_EQ(pWindow->SetSize(640, 480), 0);
  // Either out pointer may be null; here only the width is wanted.
  pWindow->GetSize(&w, nullptr);
  EXPECT_EQ(w, 640);

  // Presenting swaps the window's buffers through its display.
  pWindow->Present();
  EXPECT_EQ(static_cast<XGLTestHost*>(pHandle)->iSwaps, 1);

  // Activation confines and frees the pointer.
  pWindow->OnActivate(false);
  pWindow->OnMinimised();
  pWindow->OnMaximised();
  // Creation confined the pointer once. Losing activation and minimising each free it, giving 2,
  // and maximising confines it again, giving 1 + 1 = 2.
  EXPECT_EQ(g_XOglWindowFake.iUnclips, 2);
  EXPECT_EQ(g_XOglWindowFake.iClips, 2);

  // The window and its display go together; a second object makes another.
  pWindow->Release();
  pWindow = nullptr;
  EXPECT_EQ(g_XOglWindowFake.iDestroyed, 1);
  EXPECT_EQ(pDisplays->PeekEntry(uId), nullptr);
  EXPECT_EQ(QebGetMainWindowHandle(), nullptr);
  EXPECT_EQ(XOglWindow::FindWindowObject(pHandle), nullptr);
  pWindow = new XOglWindow();
  pWindow->AddRef();
  EXPECT_EQ(pWindow->Create(nullptr, "again", 0, 0, 8, 8, nullptr, 0, 0, nullptr), 0);
  EXPECT_EQ(g_XOglWindowFake.iCreated, 2);
}

TEST_F(XOglWindowTest, AttachingToTheHostsWindowNeverDestroysIt) {
  // Lives on the stack, so a delete through the platform's destroy entry would be fatal;
  // iDestroyed staying 0 shows that it is not called.
  XGLTestHost host;
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  // The host registered its display already: the window uses it.
  pWindow->SetDisplayId(7);
  ASSERT_EQ(pWindow->Attach(nullptr, &host), 0);
  EXPECT_FALSE(pWindow->OwnsWindow());
  EXPECT_EQ(pWindow->GetDisplayId(), 7u);
  EXPECT_EQ(pDisplays->FindByName("QebManualDisplay"), nullptr);
  EXPECT_EQ(QebGetMainWindowHandle(), &host);
  pWindow->Release();
  pWindow = nullptr;
  EXPECT_EQ(g_XOglWindowFake.iDestroyed, 0);
  EXPECT_EQ(QebGetMainWindowHandle(), nullptr);

  // Without a display id one is registered for the host's window.
  pWindow = new XOglWindow();
  pWindow->AddRef();
  ASSERT_EQ(pWindow->Attach(nullptr, &host), 0);
  const uint32_t uId = pWindow->GetDisplayId();
  EXPECT_NE(uId, 0u);
  EXPECT_EQ(pDisplays->FindByName("QebManualDisplay"), pDisplays->Get(uId));
  pWindow->Release();
  pWindow = nullptr;
  EXPECT_EQ(g_XOglWindowFake.iDestroyed, 0);
  // The manager is shared by the tests, so the id is removed here, before the host goes out of
  // scope.
  pDisplays->Destroy(uId);

  // Nothing to attach to.
  pWindow = new XOglWindow();
  pWindow->AddRef();
  QebAssertCapture capture;
  EXPECT_EQ(pWindow->Attach(nullptr, nullptr), E_FAIL);
  EXPECT_TRUE(capture.HasExpression("No Hdc returned !"));
  EXPECT_EQ(pWindow->GetHandle(), nullptr);
}

TEST_F(XOglWindowTest, ReadingPixelsRoundsTheWidthUpToFour) {
  ASSERT_EQ(pWindow->Create(nullptr, "read", 0, 0, 30, 2, nullptr, 0, 0, nullptr), 0);
  StartSceneLibraryOnce();
  XImageRef pImage(XImage::Create());
  XImage& image = *pImage;
  XGLFakeDriver& d = XGLFakeDriver::Get();
  // Drops the calls made while creating the window, so the counts below see the reads alone.
  d.ClearCalls();
  ASSERT_EQ(pWindow->ReadPixels(0, 0, 30, 2, &image), 0);
  EXPECT_EQ(image.m_Width, 32);
  EXPECT_EQ(image.m_Height, 2);
  EXPECT_EQ(image.m_Format, XImage::kImageFormat_R8G8B8);
  // Three bytes a pixel on the rounded width: 32 * 3 * 2 = 192 bytes, where 30 pixels would need
  // 180.
  EXPECT_EQ(image.GetDataSize(), 32u * 3u * 2u);
  EXPECT_EQ(d.Count("glReadPixels(0,0,32,2,6407,5121"), 1u);
  uint8_t aRgba[16] = {};
  EXPECT_EQ(pWindow->ReadPixelsRgba(0, 0, 2, 2, aRgba), 0);
  // The RGBA read keeps the width as asked: 2 * 2 * 4 = 16 bytes fill aRgba exactly, and rounding
  // the width to 4 would need 32.
  EXPECT_EQ(d.Count("glReadPixels(0,0,2,2,6408,5121"), 1u);
  EXPECT_EQ(pWindow->ReadPixels(0, 0, 0, 2, &image), E_FAIL);
}

TEST_F(XOglWindowTest, AFullScreenWindowCoversTheDesktopWhateverSizeWasAsked) {
  // The 1 reaches the platform as bFull, while 800x600 gives way to the desktop's 1920x1080, which
  // the fake stores and GetSize reads back.
  ASSERT_EQ(pWindow->Create(nullptr, "full", 40, 50, 800, 600, nullptr, 1, 0, nullptr), 0);
  EXPECT_TRUE(g_XOglWindowFake.bFullScreenAsked);
  int32_t w = 0, h = 0;
  ASSERT_EQ(pWindow->GetSize(&w, &h), 0);
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);
}

TEST_F(XOglWindowTest, ThePixelFormatIsWhatTheDriverReportsOfTheWindowsBuffer) {
  XPixelFormatDescriptor listed;
  listed.uFlags = XPixelFormatDescriptor::kFlagSupportOpenGL | XPixelFormatDescriptor::kFlagDrawToWindow |
                  XPixelFormatDescriptor::kFlagDoubleBuffer;
  listed.uRedBits = listed.uGreenBits = listed.uBlueBits = listed.uAlphaBits = 8;
  listed.uDepthBits = 24;
  listed.uStencilBits = 8;
  XPixelFormatDescriptor other = listed;
  other.uDepthBits = 16;
  // The two formats differ in depth only, and the wanted one stands second. An index of 2
  // therefore shows that the match compares the depth and that numbering starts at 1, which leaves
  // 0 free for no match.
  g_XOglWindowScreen.formats = {other, listed};
  ASSERT_EQ(pWindow->Create(nullptr, "format", 0, 0, 8, 8, nullptr, 0, 0, nullptr), 0);

  struct Case {
    const char* pszWhat;
    int32_t aBits[6];  // red, green, blue, alpha, depth, stencil
    int32_t iDoubleBuffer;
    uint32_t uBuffers, uColourBits;
    uint16_t uIndex;  // the screen's number of the alike format, 0 for none
  } const kCases[] = {
      {"RGBA8 D24S8 back-buffered, listed second", {8, 8, 8, 8, 24, 8}, 1, 2, 32, 2},
      {"the same single-buffered: not a listed format", {8, 8, 8, 8, 24, 8}, 0, 1, 32, 0},
      {"R5G6B5 D16 without alpha or stencil", {5, 6, 5, 0, 16, 0}, 1, 2, 16, 0},
  };
  // The OpenGL query names for the red, green, blue, alpha, depth and stencil bits, in the order
  // of aBits so that one index serves both arrays.
  constexpr uint32_t kNames[6] = {0x0D52, 0x0D53, 0x0D54, 0x0D55, 0x0D56, 0x0D57};
  XGLFakeDriver& d = XGLFakeDriver::Get();
  for (const Case& c : kCases) {
    for (int i = 0; i < 6; ++i) d.integers[kNames[i]] = c.aBits[i];
    // The query for double buffering. The window stays the same through the loop, so each case
    // passes only if GetPixelFormat asks the driver anew.
    d.integers[0x0C32] = c.iDoubleBuffer;
    XOglPixelFormat* pFormat = pWindow->GetPixelFormat();
    ASSERT_NE(pFormat, nullptr) << c.pszWhat;
    pFormat->AddRef();
    EXPECT_EQ(pFormat->GetRedBits(), static_cast<uint32_t>(c.aBits[0])) << c.pszWhat;
    EXPECT_EQ(pFormat->GetGreenBits(), static_cast<uint32_t>(c.aBits[1])) << c.pszWhat;
    EXPECT_EQ(pFormat->GetAlphaBits(), static_cast<uint32_t>(c.aBits[3])) << c.pszWhat;
    EXPECT_EQ(pFormat->GetDepthBits(), static_cast<uint32_t>(c.aBits[4])) << c.pszWhat;
    EXPECT_EQ(pFormat->GetStencilBits(), static_cast<uint32_t>(c.aBits[5])) << c.pszWhat;
    // The colour bits include alpha: 8 + 8 + 8 + 8 = 32, and 5 + 6 + 5 + 0 = 16.
    EXPECT_EQ(pFormat->GetColourBits(), c.uColourBits) << c.pszWhat;
    EXPECT_EQ(pFormat->GetBufferCount(), c.uBuffers) << c.pszWhat;
    EXPECT_TRUE(pFormat->IsRgba()) << c.pszWhat;
    EXPECT_EQ(pFormat->GetIndex(), c.uIndex) << c.pszWhat;
    pFormat->Release();
  }
}

// The fixture makes the object but not a window, so there is no handle until Create or Attach.
TEST_F(XOglWindowTest, WithoutAWindowTheQueriesFail) {
  int32_t w = 0;
  EXPECT_EQ(pWindow->GetSize(&w, nullptr), E_FAIL);
  EXPECT_EQ(pWindow->GetPosition(&w, nullptr), E_FAIL);
  EXPECT_EQ(pWindow->SetSize(1, 1), E_FAIL);
  QebAssertCapture capture;
  EXPECT_EQ(pWindow->GetPixelFormat(), nullptr);
  EXPECT_TRUE(capture.HasExpression("m_hWnd"));
  EXPECT_EQ(pWindow->ReservedWindowOp(), E_NOTIMPL);
}

// Expectations and counters changed in the child do not reach the parent, so the child folds its
// checks into one exit code. Leaving by _Exit skips destructors and TearDown there.
TEST_F(XOglWindowTest, InToolModeThePointerIsNeverConfinedOrHidden) {
  // Tool mode is set for good: checked in a child process.
  EXPECT_EXIT(
      {
        QebSetToolMode();
        const bool bMade = pWindow->Create(nullptr, "tool", 0, 0, 8, 8, nullptr, 0, 0, nullptr) == 0;
        pWindow->OnActivate(true);
        pWindow->OnMaximised();
        const bool bOk = bMade && g_XOglWindowFake.iClips == 0 && g_XOglWindowFake.iHides == 0;
        std::_Exit(bOk ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
