#include "game/app/GameGuiBoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/app/GameTickSteps.h"
#include "game/gui/GameGuiResources.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiNavigation.h"
#include "game/gui/GuiScreen.h"
#include "game/gui/GuiTestItem.h"
#include "game/gui/GuiWebcamItem.h"
#include "game/input/InputSystem.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xapp/MovieService.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xmovie/XMovieUnit.h"
#include "qeb/xrm/XCustomDescriptor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"

namespace {

int32_t g_GameGuiBootTestPresses = 0;

bool GameGuiBootTestHandler(Gui::BaseItemImpl*, Gui::BaseEventImpl* pEvent) {
  if (pEvent->GetType() == Gui::kEvent_InputPressPositive) ++g_GameGuiBootTestPresses;
  return false;
}

TEST(GameGuiBootTest, TheBootStartsTheCoreAndTheTickPumpsIt) {
  // Start from a GUI that no earlier test left running.
  ReleaseGameGuiResources();
  InputSystem::ClearChannels();
  InputSystem::AddChannel("NavigateUp");
  const int32_t iSelect = InputSystem::AddChannel("Select");
  ASSERT_EQ(GameGuiBoot(), S_OK);
  ASSERT_TRUE(Gui::IsInited());
  EXPECT_EQ(GameGuiBoot(), S_OK);  // once only
  EXPECT_EQ(Gui::GetSelectChannel(), iSelect);
  EXPECT_EQ(Gui::GetNavigateTabLeftChannel(), -1);

  GameTickSteps::Install(nullptr);
  const TaskMan::TickHook pfnPump = TaskMan::GetTickHook(TaskMan::kStep_InGameGuiPump);
  ASSERT_NE(pfnPump, nullptr);
  Gui::GridItem panel(new Gui::GridItemImpl(nullptr));
  panel.SetFlags(Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled | Gui::kBaseFlag_FocusChildren, 0);
  Gui::BaseItem button(new Gui::BaseItemImpl(nullptr));
  button.SetFlags(Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled | Gui::kBaseFlag_Focusable, 0);
  button.SetHandler(&GameGuiBootTestHandler);
  panel.AddChild(button);
  Gui::GetMainRoot().AddChild(panel.AsBaseItem());
  Gui::EnableUser(0, true);
  pfnPump(0.0f, 0.0f);
  Gui::SetInputValue(0, iSelect, 1.0f);
  pfnPump(0.0f, 0.0f);
  EXPECT_EQ(g_GameGuiBootTestPresses, 1);
  GameTickSteps::Uninstall();

  // The game's GUI resources take the core down before the foundation.
  ReleaseGameGuiResources();
  EXPECT_FALSE(Gui::IsInited());
  EXPECT_FALSE(Gui::IsFoundationInited());
  InputSystem::Shutdown();
  InputSystem::ClearChannels();
}

std::vector<std::string> g_GameGuiBootTestLog;
int32_t g_GameGuiBootTestCameraOpens = 0;

void GameGuiBootTestLogSink(int32_t, const char*, const char* pszText) { g_GameGuiBootTestLog.emplace_back(pszText); }

std::unique_ptr<SysCameraFeed> GameGuiBootTestNoCamera(int32_t, int32_t, std::string& rError) {
  ++g_GameGuiBootTestCameraOpens;
  rError = "no video device here";
  return nullptr;
}

bool GameGuiBootTestLogged(const std::string& strLine) {
  return std::find(g_GameGuiBootTestLog.begin(), g_GameGuiBootTestLog.end(), strLine) != g_GameGuiBootTestLog.end();
}

// The developer switch's test menu by keys through the tick's GUI pump: on
// the bar, down opens "Gui", two downs reach its third entry "Webcam", and
// select starts the webcam root's feed (here with no camera: the reason is
// logged and the rectangle is made); the same keys again stop it.
TEST(GameGuiBootTest, TheTestMenusWebcamEntryStartsAndStopsTheWebcam) {
  ReleaseGameGuiResources();
  xrmbundletest::StartClasses();
  QebMovieRegisterClasses();
  QebClassManager::Start();
  xrmtest::GrmTestScope scope;
  XGraphicalResourceManager::RegisterKindPool(kRDT_Custom, &XCustomDescriptor::GetPool());
  scope.Start();
  QebPtr<XCustomDescriptor> pResource;
  pResource.Attach(xrmbundletest::NewCustom("MovieInstance", -1, 0, -1, -1));
  ASSERT_EQ(pResource->Load(), 0);
  ASSERT_EQ(scope.pGrm->RegisterDescriptor(pResource.Get()), 0);
  QebPtr<MovieService> pService = new MovieService;
  InputSystem::ClearChannels();
  const int32_t iDown = InputSystem::AddChannel("NavigateDown");
  const int32_t iSelect = InputSystem::AddChannel("Select");
  GameOptions::Create();
  GameOptions::SetBool("?GuiTestMenu", true);
  g_GameGuiBootTestLog.clear();
  g_GameGuiBootTestCameraOpens = 0;
  GameApp::SetLogSink(&GameGuiBootTestLogSink);
  Gui::WebcamItemImpl::SetFeedOpener(&GameGuiBootTestNoCamera);
  ASSERT_EQ(GameGuiBoot(), S_OK);
  // The feed's instance goes into a layer the test's scene script has.
  Gui::ScreenMode mode;
  mode.pszPass = "L0";
  ASSERT_TRUE(Gui::PushMode(mode));
  // Whatever the test's end, the GUI (and the item's instance) goes before
  // the resource manager and the movie service.
  struct Cleanup {
    QebPtr<MovieService>& pService;
    ~Cleanup() {
      GameTickSteps::Uninstall();
      Gui::PopMode();
      ReleaseGameGuiResources();
      Gui::WebcamItemImpl::SetFeedOpener(nullptr);
      GameApp::SetLogSink(nullptr);
      GameOptions::SetBool("?GuiTestMenu", false);
      pService.Release();
      InputSystem::Shutdown();
      InputSystem::ClearChannels();
    }
  } cleanup{pService};
  GameTickSteps::Install(nullptr);
  const TaskMan::TickHook pfnPump = TaskMan::GetTickHook(TaskMan::kStep_InGameGuiPump);
  ASSERT_NE(pfnPump, nullptr);
  Gui::EnableUser(0, true);
  pfnPump(0.0f, 0.0f);
  // A key held for two frames and let go for two, as a person presses it.
  auto press = [&](int32_t iChannel) {
    for (const float fValue : {1.0f, 0.0f}) {
      Gui::SetInputValue(0, iChannel, fValue);
      pfnPump(0.0f, 0.0f);
      pfnPump(0.0f, 0.0f);
    }
  };
  auto focusLabel = [] {
    Gui::BaseItem focus = Gui::GetFocus(0);
    return focus.IsValid() && focus->IsKindOf(Gui::TestItemImpl::g_TypeId)
               ? std::string(static_cast<Gui::TestItemImpl*>(focus.Get())->GetLabel().c_str())
               : std::string();
  };
  auto* pWebcam = static_cast<Gui::WebcamItemImpl*>(Gui::GetWebcamRoot().Get());
  ASSERT_NE(pWebcam, nullptr);
  // The boot opened the bar before user 0 was enabled; opened again, as
  // the boot does, it gives the user its first entry.
  Gui::GetTestRoot()->SetOpen(0, false);
  Gui::GetTestRoot()->SetOpen(0, true);
  ASSERT_EQ(focusLabel(), "Gui");
  for (int32_t i = 0; i < 3; ++i) press(iDown);
  ASSERT_EQ(focusLabel(), "Webcam");
  EXPECT_EQ(pWebcam->GetWebcamInstance(), nullptr) << "nothing before the select";
  press(iSelect);
  EXPECT_NE(pWebcam->GetWebcamInstance(), nullptr);
  EXPECT_FALSE(pWebcam->HasFeed());
  EXPECT_EQ(g_GameGuiBootTestCameraOpens, 1);
  EXPECT_TRUE(GameGuiBootTestLogged(
      "GuiWebcam: no camera feed (no video device here); the webcam rectangle shows nothing"));
  EXPECT_TRUE(GameGuiBootTestLogged("GuiWebcam: the webcam rectangle is made, with no feed"));
  EXPECT_NE(pService->GetWebcamPlayer(), nullptr);
  // The select closed the menus up to the bar, which hides: opened again
  // as the boot opens it (the focus it gives settles in the next frame),
  // the same way down stops the feed.
  EXPECT_FALSE(Gui::GetTestRoot()->IsOpen());
  Gui::GetTestRoot()->SetOpen(0, true);
  pfnPump(0.0f, 0.0f);
  ASSERT_EQ(focusLabel(), "Gui");
  for (int32_t i = 0; i < 3; ++i) press(iDown);
  ASSERT_EQ(focusLabel(), "Webcam");
  press(iSelect);
  EXPECT_EQ(pWebcam->GetWebcamInstance(), nullptr);
  EXPECT_TRUE(GameGuiBootTestLogged("GuiWebcam: the feed is stopped"));
  EXPECT_EQ(pService->GetWebcamPlayer(), nullptr);
  EXPECT_EQ(g_GameGuiBootTestCameraOpens, 1);
}

}  // namespace
