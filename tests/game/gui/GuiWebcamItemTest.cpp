// The webcam item with a feed: the camera's frames reach the movie
// service's webcam player and show on the item's own instance; a second
// start lets the first feed, instance and player go; no camera logs why
// and shows nothing. A fake feed of a known pattern stands for the camera.
#include "game/gui/GuiWebcamItem.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "game/app/GameApp.h"
#include "game/gui/GuiScreen.h"
#include "qeb/xapp/MovieService.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xmovie/XMovieUnit.h"
#include "qeb/xmovie/XWebcamPlayer.h"
#include "qeb/xrm/XCustomDescriptor.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"

namespace guiwebcamfeed {

// Frame n: blue is the column, green the row, red n x 40.
uint8_t PatternRed(int32_t iFrame) { return static_cast<uint8_t>(iFrame * 40); }

int32_t g_iOpened = 0;
int32_t g_iClosed = 0;
std::deque<int32_t> g_Pending;  // frames the camera has taken, oldest first

class FakeFeed : public SysCameraFeed {
 public:
  FakeFeed() { ++g_iOpened; }
  ~FakeFeed() override { ++g_iClosed; }
  int32_t GetWidth() const override { return 176; }
  int32_t GetHeight() const override { return 144; }
  bool ReadFrame(uint8_t* pOut, size_t uBytes) override {
    if (g_Pending.empty() || uBytes < 176u * 144u * 4u) return false;
    // The newest frame only, as a camera read is.
    const int32_t iFrame = g_Pending.back();
    g_Pending.clear();
    for (int32_t y = 0; y < 144; ++y)
      for (int32_t x = 0; x < 176; ++x) {
        uint8_t* p = pOut + (size_t(y) * 176u + size_t(x)) * 4u;
        p[0] = static_cast<uint8_t>(x);
        p[1] = static_cast<uint8_t>(y);
        p[2] = PatternRed(iFrame);
        p[3] = 0xFF;
      }
    return true;
  }
};

std::unique_ptr<SysCameraFeed> OpenFake(int32_t iWidth, int32_t iHeight, std::string&) {
  EXPECT_EQ(iWidth, 176);
  EXPECT_EQ(iHeight, 144);
  return std::make_unique<FakeFeed>();
}

std::unique_ptr<SysCameraFeed> OpenNone(int32_t, int32_t, std::string& rError) {
  rError = "no video device (/dev/video*)";
  return nullptr;
}

std::vector<std::string> g_Log;
void CaptureLog(int32_t, const char*, const char* pszText) { g_Log.emplace_back(pszText); }

bool ShowsFrame(XWebcamPlayer* pPlayer, int32_t iFrame) {
  const uint8_t* p = pPlayer->GetFrameBuffer();
  if (p == nullptr) return false;
  const int32_t aPoints[][2] = {{0, 0}, {175, 0}, {0, 143}, {175, 143}, {88, 72}};
  for (const auto& pt : aPoints) {
    const uint8_t* px = p + (size_t(pt[1]) * 176u + size_t(pt[0])) * 4u;
    if (px[0] != uint8_t(pt[0]) || px[1] != uint8_t(pt[1]) || px[2] != PatternRed(iFrame) || px[3] != 0xFF)
      return false;
  }
  return true;
}

class GuiWebcamFeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xrmbundletest::StartClasses();
    // The webcam player is made by class id: its unit is registered here.
    QebMovieRegisterClasses();
    QebClassManager::Start();
    XGraphicalResourceManager::RegisterKindPool(kRDT_Custom, &XCustomDescriptor::GetPool());
    m_Scope.Start();
    m_pResource.Attach(xrmbundletest::NewCustom("MovieInstance", -1, 0, -1, -1));
    ASSERT_EQ(m_pResource->Load(), 0);
    ASSERT_EQ(m_Scope.pGrm->RegisterDescriptor(m_pResource.Get()), 0);
    Gui::GuiScreenInit(Gui::Point(512.0f, 288.0f), Gui::Point(1024.0f, 576.0f));
    Gui::ScreenMode mode;
    mode.pszPass = "L0";
    ASSERT_TRUE(Gui::PushMode(mode));
    m_pService = new MovieService;
    g_iOpened = g_iClosed = 0;
    g_Pending.clear();
    g_Log.clear();
    GameApp::SetLogSink(&CaptureLog);
  }
  void TearDown() override {
    GameApp::SetLogSink(nullptr);
    Gui::WebcamItemImpl::SetFeedOpener(nullptr);
    m_pService.Release();
    Gui::PopMode();
    Gui::GuiScreenShutdown();
  }

  XWebcamPlayer* Player() const {
    IXWebcamPlayer* p = m_pService->GetWebcamPlayer();
    return p != nullptr ? static_cast<XWebcamPlayer*>(p) : nullptr;
  }
  static XCustomInstance* Shown(Gui::WebcamItemImpl* pItem) {
    return XCustomInstance::FromCallbackTarget(pItem->GetWebcamInstance());
  }

  xrmtest::GrmTestScope m_Scope;
  QebPtr<XCustomDescriptor> m_pResource;
  QebPtr<MovieService> m_pService;
};

TEST_F(GuiWebcamFeedTest, TheCamerasFramesShowOnTheItemsInstanceNewestFirst) {
  Gui::WebcamItemImpl::SetFeedOpener(&OpenFake);
  Gui::BaseItem item(new Gui::WebcamItemImpl(nullptr));
  auto* pWebcam = static_cast<Gui::WebcamItemImpl*>(item.Get());
  pWebcam->StartWebcam(2, Gui::Placement());
  ASSERT_NE(pWebcam->GetWebcamInstance(), nullptr);
  EXPECT_TRUE(pWebcam->HasFeed());
  EXPECT_EQ(g_iOpened, 1);
  EXPECT_TRUE(g_Log.empty());
  // The feed's instance is the webcam player's, never the movie player's.
  XWebcamPlayer* pPlayer = Player();
  ASSERT_NE(pPlayer, nullptr);
  ASSERT_NE(Shown(pWebcam), nullptr);
  EXPECT_EQ(pPlayer->GetInstance(), Shown(pWebcam));
  EXPECT_FALSE(m_pService->HasMovieInstance());
  EXPECT_TRUE(pPlayer->IsBufferAllocated());

  // Nothing taken yet: the submit gives the order back and no frame moves.
  EXPECT_EQ(pWebcam->Submit(7, Gui::Placement()), 7);
  EXPECT_EQ(pPlayer->GetFrameNumber(), 0);
  // The service's update puts the quad on the item's instance.
  m_pService->GraphicalUpdate(0.1f);
  ASSERT_NE(pPlayer->GetQuad(), nullptr);

  // Two frames taken between submits: the newer is shown, once.
  g_Pending = {1, 2};
  EXPECT_EQ(pWebcam->Submit(9, Gui::Placement()), 9);
  EXPECT_EQ(pPlayer->GetFrameNumber(), 1);
  EXPECT_TRUE(ShowsFrame(pPlayer, 2));
  m_pService->GraphicalUpdate(0.2f);
  EXPECT_EQ(pPlayer->GetLastUploadedFrame(), 1);
  pWebcam->Submit(9, Gui::Placement());
  EXPECT_EQ(pPlayer->GetFrameNumber(), 1);
  g_Pending = {3};
  pWebcam->Submit(9, Gui::Placement());
  EXPECT_EQ(pPlayer->GetFrameNumber(), 2);
  EXPECT_TRUE(ShowsFrame(pPlayer, 3));
  m_pService->GraphicalUpdate(0.3f);
  EXPECT_EQ(pPlayer->GetLastUploadedFrame(), 2);

  // Starting again is reported once; the first feed, instance and player
  // go before the new ones come (the player takes the new instance
  // without a report of its own).
  XResourceInstance* pFirst = pWebcam->GetWebcamInstance();
  {
    QebAssertCapture asserts;
    m_Scope.pGrm->FlushPendingFrees();
    pWebcam->StartWebcam(2, Gui::Placement());
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_TRUE(asserts.HasExpression("m_WebcamInstance == NULL"));
  }
  EXPECT_EQ(g_iOpened, 2);
  EXPECT_EQ(g_iClosed, 1);
  ASSERT_NE(pWebcam->GetWebcamInstance(), nullptr);
  (void)pFirst;
  ASSERT_NE(Player(), nullptr);
  EXPECT_EQ(Player()->GetInstance(), Shown(pWebcam));
  EXPECT_EQ(Player()->GetFrameNumber(), 0);
  g_Pending = {4};
  pWebcam->Submit(0, Gui::Placement());
  EXPECT_TRUE(ShowsFrame(Player(), 4));

  // Released: the feed is closed and the player goes with it.
  pWebcam->ReleaseResources();
  EXPECT_EQ(pWebcam->GetWebcamInstance(), nullptr);
  EXPECT_FALSE(pWebcam->HasFeed());
  EXPECT_EQ(g_iClosed, 2);
  EXPECT_EQ(m_pService->GetWebcamPlayer(), nullptr);
  EXPECT_EQ(XWebcamPlayer::c_pTheInstance, nullptr);
  EXPECT_EQ(pWebcam->Submit(5, Gui::Placement()), 5);
}

TEST_F(GuiWebcamFeedTest, NoCameraLogsOneLineAndTheRectangleShowsNothing) {
  Gui::WebcamItemImpl::SetFeedOpener(&OpenNone);
  Gui::BaseItem item(new Gui::WebcamItemImpl(nullptr));
  auto* pWebcam = static_cast<Gui::WebcamItemImpl*>(item.Get());
  pWebcam->StartWebcam(2, Gui::Placement());
  ASSERT_EQ(g_Log.size(), 1u);
  EXPECT_EQ(g_Log[0], "GuiWebcam: no camera feed (no video device (/dev/video*)); the webcam rectangle shows nothing");
  // The instance is made and handed on, and stays empty.
  ASSERT_NE(pWebcam->GetWebcamInstance(), nullptr);
  EXPECT_FALSE(pWebcam->HasFeed());
  ASSERT_NE(Player(), nullptr);
  EXPECT_EQ(Player()->GetInstance(), Shown(pWebcam));
  EXPECT_FALSE(Player()->IsBufferAllocated());
  EXPECT_EQ(pWebcam->Submit(3, Gui::Placement()), 3);
  m_pService->GraphicalUpdate(0.1f);
  EXPECT_EQ(Player()->GetQuad(), nullptr);
  pWebcam->ReleaseResources();
  pWebcam->ReleaseResources();
  EXPECT_EQ(m_pService->GetWebcamPlayer(), nullptr);
  EXPECT_EQ(g_Log.size(), 1u);
}

}  // namespace guiwebcamfeed
