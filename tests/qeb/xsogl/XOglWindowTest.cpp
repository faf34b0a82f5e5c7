#include <gtest/gtest.h>

#include <map>
#include <string>

#include "XGLFakeDriver.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebSystemReport.h"
#include "qeb/xs/XDisplayBase.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XImage.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglWindow.h"
#include "tests/support/SceneLibraryStart.h"

namespace {

// A platform of test hosts that records what the window asks of it.
struct XOglWindowFakeState {
  std::map<const sys::GlContext*, std::pair<int32_t, int32_t>> sizes;
  int iCreated = 0;
  int iDestroyed = 0;
  int iClips = 0;
  int iUnclips = 0;
  int iHides = 0;
  bool bFullScreenAsked = false;
};
XOglWindowFakeState g_XOglWindowFake;

const XOglWindow::Platform kXOglWindowFakePlatform = {
    [](const char*, int32_t, int32_t, int32_t w, int32_t h, bool bFull) -> sys::GlContext* {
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
      if (!bShow) ++g_XOglWindowFake.iHides;
    }};

class XOglWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_XOglWindowFake = XOglWindowFakeState();
    ASSERT_EQ(XGLFakeDriver::Get().InstallAndInitialise(), 0);
    XOglWindow::SetPlatform(&kXOglWindowFakePlatform);
    pWindow = new XOglWindow();
    pWindow->AddRef();
  }
  void TearDown() override {
    if (pWindow) pWindow->Release();
    XOglWindow::SetPlatform(nullptr);
    XGLWindows::GetInstance()->SetContext(nullptr);
  }
  XOglWindow* pWindow = nullptr;
};

TEST_F(XOglWindowTest, AnOwnWindowRegistersItsDisplayAndGoesWithIt) {
  const std::string strLong(70, 'x');
  ASSERT_EQ(pWindow->Create(nullptr, strLong.c_str(), 10, 20, 320, 200, nullptr, 0, 0, nullptr), 0);
  EXPECT_EQ(g_XOglWindowFake.iCreated, 1);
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
  EXPECT_EQ(x, 5);
  EXPECT_EQ(pWindow->SetSize(640, 480), 0);
  pWindow->GetSize(&w, nullptr);
  EXPECT_EQ(w, 640);

  // Presenting swaps the window's buffers through its display.
  pWindow->Present();
  EXPECT_EQ(static_cast<XGLTestHost*>(pHandle)->iSwaps, 1);

  // Activation confines and frees the pointer.
  pWindow->OnActivate(false);
  pWindow->OnMinimised();
  pWindow->OnMaximised();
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
  d.ClearCalls();
  ASSERT_EQ(pWindow->ReadPixels(0, 0, 30, 2, &image), 0);
  EXPECT_EQ(image.m_Width, 32);
  EXPECT_EQ(image.m_Height, 2);
  EXPECT_EQ(image.m_Format, XImage::kImageFormat_R8G8B8);
  EXPECT_EQ(image.GetDataSize(), 32u * 3u * 2u);
  EXPECT_EQ(d.Count("glReadPixels(0,0,32,2,6407,5121"), 1u);
  uint8_t aRgba[16] = {};
  EXPECT_EQ(pWindow->ReadPixelsRgba(0, 0, 2, 2, aRgba), 0);
  EXPECT_EQ(d.Count("glReadPixels(0,0,2,2,6408,5121"), 1u);
  EXPECT_EQ(pWindow->ReadPixels(0, 0, 0, 2, &image), E_FAIL);
}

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
