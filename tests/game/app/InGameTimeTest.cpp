/*
 * Checks the pause and fast-running counters of InGameTime against a task tree, a stub application
 * that keeps its time scale, and hooks that write to g_Events. The fixture builds the tree,
 * installs InGameTime and sets the hooks; a test then calls the static functions and reads back
 * task flags, the event log, the scale or the logical clock. The counts, the pause mode and the
 * fast speed belong to no instance, so TearDown has to put them back or one test would change the
 * next. Event lists are compared as a whole, so the order in which the hooks run counts too.
 */
#include "game/app/InGameTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/app/CameraProxy.h"
#include "game/app/GameState.h"
#include "game/tasktree/BaseManager.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TaskObject.h"
#include "qeb/xapp/IXApplication.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClassManager.h"

namespace {

// The hook lambdas capture nothing, so they reach the log as a global. Tests clear it between
// phases so that a comparison sees the events of one phase.
std::vector<std::string> g_Events;

// The application's time scale, as the engine application keeps it.
class ScaleApp : public IXApplication {
 public:
  HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
  // The count is constant because the application is a plain member of the fixture, and a Release
  // must not delete it.
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  QebClass* GetClass() override { return nullptr; }
  HRESULT AddArchive(const XString&) override { return S_OK; }
  HRESULT AddStorage(IXStorage*, bool) override { return S_OK; }
  HRESULT OnMessage(Message*) override { return 1; }
  // Returns the scale that was in force before, and counts the call even when the value stays the
  // same, so a test can notice a redundant call.
  float SetTimeScale(float fScale) override {
    const float fOld = m_fScale;
    m_fScale = fScale;
    ++m_iSets;
    return fOld;
  }
  float GetTimeScale() override { return m_fScale; }
  HRESULT SetTime(float) override { return S_OK; }
  HRESULT Pause() override { return S_OK; }
  HRESULT Resume() override { return S_OK; }
  HRESULT RequestQuit() override { return S_OK; }
  bool IsQuitRequested() override { return false; }
  HRESULT Run() override { return S_OK; }
  HRESULT Init(const DefaultQebAppInit_t&) override { return S_OK; }
  HRESULT Shutdown() override { return S_OK; }
  HRESULT RequestDisplayReset() override { return S_OK; }
  float m_fScale = 1.0f;
  int m_iSets = 0;
};

class InGameTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Events.clear();
    QebClassManager::RegisterClass(&CameraProxy::c_class);
    QebClassManager::Start();
    QebSetApplication(&m_App);
    m_pTaskMan = new TaskMan;
    m_pTaskMan->OnTaskBirth();
    InGameTime::Install();
    InGameTime::Hooks hooks;
    hooks.pfnPauseSound = [](bool b) { g_Events.push_back(b ? "sound paused" : "sound resumed"); };
    hooks.pfnSetParticlesPaused = [](bool b) { g_Events.push_back(b ? "particles paused" : "particles resumed"); };
    hooks.pfnSetPadPaused = [](bool b) { g_Events.push_back(b ? "pad paused" : "pad resumed"); };
    hooks.pfnResumeBackground = [] { g_Events.push_back("background resumed"); };
    InGameTime::SetHooks(hooks);
    // root -> manager (propagating) -> entity; manager2
    m_pRoot = new BaseManager;
    m_pManager = new BaseManager;
    m_pEntity = new BaseManager;
    m_pManager2 = new BaseManager;
    m_pTaskMan->SetRoot(m_pRoot.Get());
    m_pRoot->AddChild(m_pManager.Get());
    m_pManager->AddChild(m_pEntity.Get());
    m_pRoot->AddChild(m_pManager2.Get());
    // m_pEntity is a grandchild of the root, and the nesting test relies on this setting to see it
    // stop and start together with its parent.
    m_pManager->SetSuspendPropagates();
  }
  void TearDown() override {
    // Done while the tree still stands, because creating the proxy adds a child to the root.
    InGameTime::DestroyCameraProxy();
    // Needs m_App to be still installed: resetting also puts the application's time scale back to
    // 1.
    InGameTime::ResetClock();
    InGameTime::SetPauseMode(InGameTime::kMode_Full);
    // The fast-running test expects a speed of 2 at its first StartFast, so a speed left by
    // another test would break it.
    InGameTime::SetFastSpeed(2.0f);
    InGameTime::SetHooks(InGameTime::Hooks());
    // The query is set through a static function, so it would outlast this task manager.
    TaskMan::SetPausedQuery(nullptr);
    m_pTaskMan->RemoveRoot();
    m_pTaskMan = nullptr;
    // m_App dies with the fixture, so the global pointer to it has to be cleared first.
    QebSetApplication(nullptr);
  }
  static bool Active(TaskObject* p) { return (p->GetFlags() & TaskObject::kActive) != 0; }

  ScaleApp m_App;
  QebPtr<TaskMan> m_pTaskMan;
  QebPtr<TaskObject> m_pRoot, m_pManager, m_pEntity, m_pManager2;
};

TEST_F(InGameTimeTest, PausesNestAndOnlyTheOuterPairActs) {
  InGameTime::Pause();
  InGameTime::Pause();
  EXPECT_TRUE(InGameTime::IsPaused());
  EXPECT_EQ(InGameTime::GetPauseRefs(), 2);
  EXPECT_FALSE(Active(m_pManager.Get()));
  EXPECT_FALSE(Active(m_pEntity.Get()));  // propagated by the manager
  EXPECT_FALSE(Active(m_pManager2.Get()));
  EXPECT_TRUE(Active(m_pRoot.Get()));
  // Three entries after two calls: the second Pause raised the count from 1 to 2 and ran no hook.
  EXPECT_EQ(g_Events, (std::vector<std::string>{"sound paused", "particles paused", "pad paused"}));

  g_Events.clear();
  // The count goes from 2 to 1, so the game is still paused, no hook runs and no task wakes.
  InGameTime::Unpause();
  EXPECT_TRUE(InGameTime::IsPaused());
  EXPECT_TRUE(g_Events.empty());
  EXPECT_FALSE(Active(m_pManager.Get()));

  // A value other than 0 is planted here, so that the 0 read after the outer Unpause must have
  // been written by it.
  m_pTaskMan->SetGraphicalUpdateAll(5);
  InGameTime::Unpause();
  EXPECT_FALSE(InGameTime::IsPaused());
  EXPECT_TRUE(Active(m_pManager.Get()));
  EXPECT_TRUE(Active(m_pEntity.Get()));
  EXPECT_TRUE(Active(m_pManager2.Get()));
  EXPECT_EQ(m_pTaskMan->GetGraphicalUpdateAll(), 0);
  EXPECT_EQ(g_Events, (std::vector<std::string>{"sound resumed", "particles resumed", "pad resumed"}));

  // An unbalanced Unpause is reported, stays at 0 and resumes again.
  g_Events.clear();
  QebAssertCapture capture;
  InGameTime::Unpause();
  EXPECT_TRUE(capture.HasExpression("g_PauseRefs > 0 || "));
  EXPECT_EQ(InGameTime::GetPauseRefs(), 0);
  EXPECT_EQ(g_Events.size(), 3u);
}

TEST_F(InGameTimeTest, FullAndPartialPausesResumeTheRightObjects) {
  InGameTime::CreateCameraProxy();
  CameraProxy* pProxy = InGameTime::GetCameraProxy();
  ASSERT_NE(pProxy, nullptr);
  EXPECT_EQ(m_pRoot->GetChildCount(), 3);
  EXPECT_FALSE(Active(pProxy));  // suspended until a full pause

  // Full: the camera proxy drives the camera; the scenery stops.
  InGameTime::Pause();
  EXPECT_TRUE(Active(pProxy));
  EXPECT_EQ(m_pTaskMan->GetGraphicalUpdateAll(), 0);
  // The background hook is installed, so its absence from the log shows that a full pause does not
  // call it.
  EXPECT_EQ(std::count(g_Events.begin(), g_Events.end(), "background resumed"), 0);
  InGameTime::Unpause();
  EXPECT_FALSE(Active(pProxy));

  // Partial: the background keeps moving and everything is drawn.
  g_Events.clear();
  InGameTime::SetPauseMode(InGameTime::kMode_Partial);
  InGameTime::Pause();
  EXPECT_FALSE(Active(pProxy));
  EXPECT_FALSE(Active(m_pManager.Get()));
  EXPECT_EQ(m_pTaskMan->GetGraphicalUpdateAll(), -1);
  // The pad has no entry: a partial pause leaves its hook alone and calls the background hook
  // last.
  EXPECT_EQ(g_Events, (std::vector<std::string>{"sound paused", "particles paused", "background resumed"}));
  // Changing to a partial mode while paused is reported and done.
  {
    // Going to full mode while paused meets the asserted condition, so the capture starts only
    // after it. Going back to partial fails both halves of the condition, as the count is 1.
    InGameTime::SetPauseMode(InGameTime::kMode_Full);
    QebAssertCapture capture;
    InGameTime::SetPauseMode(InGameTime::kMode_Partial);
    EXPECT_TRUE(capture.HasExpression("(Mode == kMode_Full) || (g_PauseRefs == 0)"));
    EXPECT_EQ(InGameTime::GetPauseMode(), InGameTime::kMode_Partial);
  }
  InGameTime::Unpause();
  EXPECT_EQ(m_pTaskMan->GetGraphicalUpdateAll(), 0);
  EXPECT_TRUE(Active(m_pManager.Get()));

  InGameTime::DestroyCameraProxy();
  EXPECT_EQ(InGameTime::GetCameraProxy(), nullptr);
  EXPECT_EQ(m_pRoot->GetChildCount(), 2);
}

// A pause in a network match stops the match as any other, but leaves the
// sound playing.
TEST_F(InGameTimeTest, NetworkMatchesKeepTheirSound) {
  // A fresh set of hooks replaces the fixture's. It has no pad or background hook, so the expected
  // lists have no entries for them.
  InGameTime::Hooks hooks;
  hooks.pfnPauseSound = [](bool b) { g_Events.push_back(b ? "sound paused" : "sound resumed"); };
  hooks.pfnSetParticlesPaused = [](bool b) { g_Events.push_back(b ? "particles paused" : "particles resumed"); };
  hooks.pfnIsNetworkGame = [] { return true; };
  InGameTime::SetHooks(hooks);
  GameState& rState = *GameState::GetInstance();
  rState.Reset();
  rState.RequestState(kGameState_InMatch);
  rState.ApplyRequestedState();
  InGameTime::Pause();
  EXPECT_TRUE(InGameTime::IsPaused());
  EXPECT_FALSE(Active(m_pManager.Get()));
  EXPECT_FALSE(Active(m_pManager2.Get()));
  EXPECT_EQ(g_Events, (std::vector<std::string>{"particles paused"}));
  g_Events.clear();
  InGameTime::Unpause();
  EXPECT_FALSE(InGameTime::IsPaused());
  EXPECT_TRUE(Active(m_pManager.Get()));
  // Resuming the sound groups is harmless when they never paused.
  EXPECT_EQ(g_Events, (std::vector<std::string>{"sound resumed", "particles resumed"}));
  // GameState is a shared instance, so the match state must not stay behind for other tests.
  rState.Reset();
}

TEST_F(InGameTimeTest, FastRunningAppliesAtOnce) {
  InGameTime::StartFast();
  EXPECT_FLOAT_EQ(m_App.m_fScale, 2.0f);
  InGameTime::StartFast();
  InGameTime::SetFastSpeed(3.0f);
  EXPECT_FLOAT_EQ(m_App.m_fScale, 3.0f);
  // Two starts are open, so this one takes the count from 2 to 1 and the scale stays at 3. The
  // next takes it to 0 and restores 1.
  InGameTime::StopFast();
  EXPECT_FLOAT_EQ(m_App.m_fScale, 3.0f);
  InGameTime::StopFast();
  EXPECT_FLOAT_EQ(m_App.m_fScale, 1.0f);
  // Not running fast: the speed is only stored for the next start.
  InGameTime::SetFastSpeed(4.0f);
  EXPECT_FLOAT_EQ(m_App.m_fScale, 1.0f);
  // Setting the scale to 1 once more would go unnoticed in the value, so the number of calls is
  // compared.
  const int iSets = m_App.m_iSets;
  InGameTime::SetFastSpeed(4.0f);  // unchanged: nothing happens
  EXPECT_EQ(m_App.m_iSets, iSets);
  InGameTime::StartFast();
  EXPECT_FLOAT_EQ(m_App.m_fScale, 4.0f);
  // One start is still open here; the reset drops it without a matching StopFast.
  InGameTime::ResetClock();
  EXPECT_EQ(InGameTime::GetFastRefs(), 0);
  EXPECT_FLOAT_EQ(m_App.m_fScale, 1.0f);
  // StopFast without a request is reported.
  QebAssertCapture capture;
  InGameTime::StopFast();
  EXPECT_TRUE(capture.HasExpression("g_FastRefs > 0"));
  InGameTime::ResetClock();
}

TEST_F(InGameTimeTest, TheLogicalClockStandsStillWhilePaused) {
  m_pTaskMan->LogicalUpdate(0.0f);
  const uint32_t uFrame = m_pTaskMan->GetLogicalFrame();
  const float fTime = m_pTaskMan->GetLogicalTime();
  InGameTime::Pause();
  // Five updates while paused add no frame. The single update after Unpause adds exactly one, so
  // the paused ones are not made up for later.
  for (int i = 0; i < 5; ++i) m_pTaskMan->LogicalUpdate(0.0f);
  EXPECT_EQ(m_pTaskMan->GetLogicalFrame(), uFrame);
  EXPECT_EQ(m_pTaskMan->GetLogicalTime(), fTime);
  InGameTime::Unpause();
  m_pTaskMan->LogicalUpdate(0.0f);
  EXPECT_EQ(m_pTaskMan->GetLogicalFrame(), uFrame + 1);
}

}  // namespace
