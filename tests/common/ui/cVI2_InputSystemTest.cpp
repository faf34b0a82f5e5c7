#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VI2FlowSceneSupport.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_2DAni.h"
#include "common/ui/cVI2_2DCursor.h"
#include "common/ui/cVI2_InputSystem.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "common/ui/cVI2_Navigation.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xs/XDisplayManager.h"
#include "tests/qeb/xs/XDisplayTestSupport.h"
#include "tests/support/PrimitiveRecords.h"

namespace cVI2_InputSystemTestCases {

using vi2test::FlowSceneTest;

// Action k is bound to channel 40 + k for every user.
uint32_t Channel(int32_t iAction) { return 40u + static_cast<uint32_t>(iAction); }

class CVI2InputSystemTest : public FlowSceneTest {
 protected:
  void SetUp() override {
    FlowSceneTest::SetUp();
    cVI2_InputSystem& input = Input();
    ASSERT_TRUE(input.IsInitialised());
    for (int32_t a : {2, 4, 5, 9, 10, 12, 22}) {
      const bool bDigital = a != 9 && a != 10 && a != 22;
      ASSERT_TRUE(input.BindActionAllUsers(a, Channel(a), bDigital));
    }
    m_pItem = Make(2, 0.0f, 0.0f);
    Rebuild();
    ASSERT_EQ(Focused(), m_pItem);
  }
  cVI2_InputSystem& Input() { return m_p2D->GetInputSystem(); }
  void Feed(uint32_t uUser, int32_t iAction, float fValue) {
    Input().FeedChannel(uUser, Channel(iAction), fValue);
  }
  int32_t State(uint32_t uUser, int32_t iAction) {
    return Input().GetUser(uUser)->GetAction(iAction).m_State;
  }

  cVI2_2DP* m_pItem = nullptr;
};

TEST_F(CVI2InputSystemTest, AButtonHeldForThreeTicksIsPressedHeldHeldThenReleasedAndIdle) {
  // Action 12 ("back") sends events 41 and 42 to the focused item.
  cVI2_2DEvent* pPress = Watch(m_pItem, 41);
  cVI2_2DEvent* pRelease = Watch(m_pItem, 42);
  const float afValues[] = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f};
  std::vector<int32_t> states;
  int32_t iPresses = 0, iReleases = 0;
  for (float fValue : afValues) {
    Feed(0, 12, fValue);
    states.push_back(State(0, 12));
    iPresses += pPress->IsActive() ? 1 : 0;
    iReleases += pRelease->IsActive() ? 1 : 0;
    pPress->SetActive(false);
    pRelease->SetActive(false);
  }
  EXPECT_EQ(states, (std::vector<int32_t>{1, 2, 2, 3, 0}));
  EXPECT_EQ(iPresses, 1);
  EXPECT_EQ(iReleases, 1);
  EXPECT_EQ(m_p2D->GetNavigation().m_LastReleasedCode, 12);
  EXPECT_EQ(m_p2D->GetNavigation().m_LastUser, 0);
}

TEST_F(CVI2InputSystemTest, BindingChecksTheUserTheActionAndTheChannel) {
  QebAssertCapture asserts;
  EXPECT_FALSE(Input().BindAction(10, 3, 60, true));
  EXPECT_FALSE(Input().BindAction(0, VI2_INPUT_ACTION_NONE, 60, true));
  EXPECT_FALSE(Input().BindAction(0, VI2_INPUT_ACTION_MAX, 60, true));
  EXPECT_FALSE(Input().BindAction(0, 3, 0, true));
  EXPECT_FALSE(Input().BindAction(0, 3, ~0u, true));
  EXPECT_TRUE(Input().BindAction(9, 3, 60, true));
  EXPECT_EQ(Input().GetUser(9)->FindActionByChannel(60), &Input().GetUser(9)->GetAction(3));
  EXPECT_EQ(Input().GetUser(0)->FindActionByChannel(60), nullptr);
  EXPECT_EQ(Input().GetUser(10), nullptr);
}

TEST_F(CVI2InputSystemTest, AChannelFindsTheFirstActionBoundToItAfterEveryRebinding) {
  cVI2_InputUser& user = *Input().GetUser(4);
  ASSERT_TRUE(Input().BindAction(4, 7, 60, true));
  ASSERT_TRUE(Input().BindAction(4, 5, 60, false));
  EXPECT_EQ(user.FindActionByChannel(60), &user.GetAction(5));
  ASSERT_TRUE(Input().BindAction(4, 5, 61, false));  // 5 moves away: 7 answers 60 again
  EXPECT_EQ(user.FindActionByChannel(60), &user.GetAction(7));
  EXPECT_EQ(user.FindActionByChannel(61), &user.GetAction(5));
  ASSERT_TRUE(Input().BindAction(4, 7, 500, true));  // beyond the kept channels
  EXPECT_EQ(user.FindActionByChannel(60), nullptr);
  EXPECT_EQ(user.FindActionByChannel(500), &user.GetAction(7));
  EXPECT_EQ(user.FindActionByChannel(110), nullptr);
  EXPECT_EQ(user.FindActionByChannel(111), nullptr);
}

// Every channel, below the kept values, beyond them (the game's last
// channels), at the end of the index and past it, finds the first action
// bound to it, after each rebinding.
TEST_F(CVI2InputSystemTest, EveryChannelFindsItsFirstActionWhereverItLies) {
  for (const uint32_t uChannel : {1u, 110u, 111u, 123u, 255u, 256u, 500u}) {
    SCOPED_TRACE(uChannel);
    Input().ClearActionStates();
    cVI2_InputUser& user = *Input().GetUser(6);
    EXPECT_EQ(user.FindActionByChannel(uChannel), nullptr);
    ASSERT_TRUE(Input().BindAction(6, 7, uChannel, true));
    ASSERT_TRUE(Input().BindAction(6, 5, uChannel, true));
    EXPECT_EQ(user.FindActionByChannel(uChannel), &user.GetAction(5));
    ASSERT_TRUE(Input().BindAction(6, 5, 1000, true));
    EXPECT_EQ(user.FindActionByChannel(uChannel), &user.GetAction(7));
    ASSERT_TRUE(Input().BindAction(6, 7, 1001, true));
    EXPECT_EQ(user.FindActionByChannel(uChannel), nullptr);
    // A press on the channel reaches the action bound to it now.
    ASSERT_TRUE(Input().BindAction(6, 12, uChannel, true));
    Input().FeedChannel(6, uChannel, 1.0f);
    EXPECT_EQ(user.GetAction(12).m_State, cVI2_InputAction::kPressed);
    Input().FeedChannel(6, uChannel, 0.0f);
    ASSERT_TRUE(Input().BindAction(6, 12, 1002, true));
  }
}

TEST_F(CVI2InputSystemTest, OnlyTheActiveUserIsListenedToUnlessItIsMinusOne) {
  Input().SetActiveUser(5);
  Feed(3, 12, 1.0f);
  EXPECT_EQ(State(3, 12), cVI2_InputAction::kIdle);
  EXPECT_EQ(Input().GetUser(3)->GetChannelValue(Channel(12)), 0.0f);
  Input().SetActiveUser(-1);
  Feed(3, 12, 1.0f);
  EXPECT_EQ(State(3, 12), cVI2_InputAction::kPressed);
  EXPECT_EQ(Input().GetUser(3)->GetChannelValue(Channel(12)), 1.0f);
  // Channels beyond the kept values still reach their action.
  ASSERT_TRUE(Input().BindAction(3, 13, 200, true));
  Input().FeedChannel(3, 200, 1.0f);
  EXPECT_EQ(State(3, 13), cVI2_InputAction::kPressed);
  EXPECT_EQ(Input().GetUser(3)->GetChannelValue(200), 0.0f);
}

TEST_F(CVI2InputSystemTest, ThePointerCountsFromTheBottomAndFollowsInUIUnits) {
  Feed(0, 9, 0.5f);
  Feed(0, 10, 0.25f);
  ASSERT_TRUE(Input().Update());
  EXPECT_FLOAT_EQ(Input().GetPointerPosition()[0], 0.5f * m_p2D->GetUIWidth());
  EXPECT_FLOAT_EQ(Input().GetPointerPosition()[1], 0.75f * m_p2D->GetUIHeight());
  EXPECT_NE(Input().GetFlags() & cVI2_InputSystem::kFlagPointerMoved, 0u);
  ASSERT_TRUE(Input().Update());  // no movement since
  EXPECT_EQ(Input().GetFlags() & cVI2_InputSystem::kFlagPointerMoved, 0u);

  // The wheel turns the focused item and marks the tick.
  Feed(0, 22, 1.0f);
  EXPECT_NE(Input().GetFlags() & cVI2_InputSystem::kFlagWheel, 0u);
  EXPECT_EQ(m_p2D->GetNavigation().m_LastReleasedCode, cVI2_Navigation::kCodeWheel);
  Feed(0, 22, 0.0f);
  EXPECT_EQ(Input().GetFlags() & cVI2_InputSystem::kFlagWheel, 0u);
}

TEST_F(CVI2InputSystemTest, WithTheCursorDisabledThePointerAndTheWheelAreIgnored) {
  m_p2D->GetCursor().Disable();
  Feed(0, 9, 0.5f);
  Feed(0, 10, 0.25f);
  Feed(0, 22, 1.0f);
  EXPECT_EQ(Input().GetPointerX(), 0.0f);
  EXPECT_EQ(Input().GetPointerY(), 0.0f);
  EXPECT_EQ(Input().GetFlags() & cVI2_InputSystem::kFlagWheel, 0u);
  // Digital actions do not depend on the cursor.
  Feed(0, 12, 1.0f);
  EXPECT_EQ(State(0, 12), cVI2_InputAction::kPressed);
}

TEST_F(CVI2InputSystemTest, ADisabledActionIgnoresItsChannelWhileTheUserKeepsTheValue) {
  Input().DisableAction(12);
  Feed(4, 12, 1.0f);
  const cVI2_InputAction& action = Input().GetUser(4)->GetAction(12);
  EXPECT_EQ(action.m_State, cVI2_InputAction::kIdle);
  EXPECT_EQ(action.m_Value, 0.0f);
  EXPECT_EQ(Input().GetUser(4)->GetChannelValue(Channel(12)), 1.0f);
  Input().EnableAllActions();
  Feed(4, 12, 1.0f);
  EXPECT_EQ(action.m_State, cVI2_InputAction::kPressed);
  EXPECT_EQ(action.m_Value, 1.0f);
}

TEST_F(CVI2InputSystemTest, ADigitalInputStampsTheLogicalTime) {
  m_p2D->GetClock().Advance(12.5);
  Feed(0, 12, 1.0f);
  EXPECT_EQ(m_p2D->GetClock().GetLastInputTime(), 12.5f);
  m_p2D->GetClock().Advance(13.0);
  Feed(0, 12, 0.0f);  // the release is an input too
  EXPECT_EQ(m_p2D->GetClock().GetLastInputTime(), 13.0f);
}

// A released channel fed to an idle action every tick is the common case
// and takes nothing; a replayed release is still taken as one, and the
// source the replay set goes back to normal after it.
TEST_F(CVI2InputSystemTest, AnIdleActionFedAReleaseTakesItOnlyFromAReplay) {
  struct Case {
    uint32_t uSource;
    int32_t iState;
    uint32_t uSourceAfter;
    int iReleases;
    float fStamp;
  };
  const Case aCases[] = {
      {cVI2_InputSystem::kSourceNormal, cVI2_InputAction::kIdle, cVI2_InputSystem::kSourceNormal, 0, 0.0f},
      {cVI2_InputSystem::kSourceCommit, cVI2_InputAction::kIdle, cVI2_InputSystem::kSourceCommit, 0, 0.0f},
      {cVI2_InputSystem::kSourceReplay, cVI2_InputAction::kReleased, cVI2_InputSystem::kSourceNormal, 1, 7.0f},
  };
  cVI2_2DEvent* pRelease = Watch(m_pItem, 42);
  for (const Case& c : aCases) {
    SCOPED_TRACE(c.uSource);
    Input().ClearActionStates();
    m_p2D->GetClock().SetLastInputTime(0.0f);
    m_p2D->GetClock().Advance(7.0);
    pRelease->SetActive(false);
    Input().SetInputSource(c.uSource);
    for (int iTick = 0; iTick < 3 && State(0, 12) == cVI2_InputAction::kIdle; ++iTick) Feed(0, 12, 0.0f);
    EXPECT_EQ(State(0, 12), c.iState);
    EXPECT_EQ(Input().GetInputSource(), c.uSourceAfter);
    EXPECT_EQ(pRelease->IsActive() ? 1 : 0, c.iReleases);
    EXPECT_EQ(m_p2D->GetClock().GetLastInputTime(), c.fStamp);
    // Pressed after the idle feeds, the action starts from idle.
    Input().SetInputSource(cVI2_InputSystem::kSourceNormal);
    Input().ClearActionStates();
    Feed(0, 12, 0.0f);
    Feed(0, 12, 1.0f);
    EXPECT_EQ(State(0, 12), cVI2_InputAction::kPressed);
  }
}

TEST_F(CVI2InputSystemTest, WithoutACurrentFlowSceneNoDigitalInputIsTaken) {
  gRFlowSystem.Shutdown();
  Feed(0, 12, 1.0f);
  EXPECT_EQ(State(0, 12), cVI2_InputAction::kIdle);
}

TEST_F(CVI2InputSystemTest, TheGameChannelTableBindsWhatTheLookUpFinds) {
  cVI2_InputSystem fresh;
  ASSERT_TRUE(fresh.Initialise());
  // A look-up that knows two names, one of them at the index that is no
  // channel.
  const int32_t iBound = fresh.BindChannels([](const char* pszName) -> int32_t {
    if (std::string(pszName) == "NavigateLeft") return 7;
    if (std::string(pszName) == "NewUI_MouseWheel") return 0;
    return -1;
  });
  EXPECT_EQ(iBound, 1);
  EXPECT_EQ(fresh.GetUser(6)->FindActionByChannel(7), &fresh.GetUser(6)->GetAction(1));
  EXPECT_TRUE(fresh.GetUser(6)->GetAction(1).m_bDigital);
  EXPECT_EQ(fresh.GetUser(6)->GetAction(22).m_Channel, 0u);
}

}  // namespace cVI2_InputSystemTestCases

namespace cVI2_InputSystemTestCases {

// Item 5 is the lock target; the focused item is outside its group.
class CVI2ModifiedLockTest : public CVI2InputSystemTest {
 protected:
  void SetUp() override {
    CVI2InputSystemTest::SetUp();
    m_pLock = Make(5, 100.0f, 0.0f);
    m_pLockEvent = Watch(m_pLock, 78);
    m_pLockEvent->CreateCommand(VI2UI_TYPE_ANI_BLOCKPLATFORM)->SetWindow(0.0f, 10.0f);
    m_pScene->SetLockTarget(m_pLock->GetID().ToU32());
  }
  cVI2_2DP* m_pLock = nullptr;
  cVI2_2DEvent* m_pLockEvent = nullptr;
};

TEST_F(CVI2ModifiedLockTest, InputLeavingTheLockedGroupWaitsForTheCommitAndIsReplayed) {
  cVI2_2DEvent* pPress = Watch(m_pItem, 41);
  cVI2_2DEvent* pRelease = Watch(m_pItem, 42);
  Feed(0, 12, 1.0f);
  ASSERT_TRUE(m_pScene->IsInputBlocked());
  const cVI2_2DScene::PendingCommit& commit = m_pScene->GetPendingCommit();
  EXPECT_EQ(commit.iAction, 12);
  EXPECT_EQ(commit.iUser, 0);
  EXPECT_EQ(commit.focusedID, m_pItem->GetID());
  EXPECT_TRUE(m_pLockEvent->IsActive());  // "ON MODIFIED LOCK"
  // Held back: the item's timeline has not seen the press.
  EXPECT_FALSE(pPress->IsActive());
  Feed(0, 12, 0.0f);
  Feed(0, 12, 0.0f);
  pPress->SetActive(false);
  pRelease->SetActive(false);
  // The game confirms: the held-back press and release reach the item.
  m_pScene->ResolveCommit();
  EXPECT_FALSE(m_pScene->IsInputBlocked());
  EXPECT_FALSE(m_pScene->HasLockTarget());
  EXPECT_EQ(commit.iUser, -1);
  EXPECT_TRUE(pPress->IsActive());
  EXPECT_TRUE(pRelease->IsActive());
  EXPECT_EQ(Focused(), m_pItem);
  EXPECT_EQ(Input().GetInputSource(), cVI2_InputSystem::kSourceNormal);
}

// The data callbacks' view of the lock: the modified lock group is the
// lock target. Released while the back key is still down, the held-back
// press reaches the item (the key's own hold does not swallow it as a
// repeat); dropped, the held-back input never reaches it.
TEST_F(CVI2ModifiedLockTest, TheModifiedLockGroupIsTheLockTargetReleasedItReplaysDroppedItForgets) {
  cVI2_2DEvent* pPress = Watch(m_pItem, 41);
  m_pScene->SetModifiedLockGroup(XID());
  EXPECT_FALSE(m_pScene->HasLockTarget());
  m_pScene->SetModifiedLockGroup(m_pLock->GetID());
  EXPECT_EQ(m_pScene->GetLockTarget(), m_pLock->GetID().ToU32());

  Feed(0, 12, 1.0f);
  Feed(0, 12, 1.0f);  // still down
  ASSERT_TRUE(m_pScene->IsInputBlocked());
  EXPECT_FALSE(pPress->IsActive());
  m_pScene->ReleaseLockGroup();
  EXPECT_TRUE(pPress->IsActive());
  EXPECT_FALSE(m_pScene->GetModifiedLockGroup().IsValid());
  EXPECT_FALSE(m_pScene->IsInputBlocked());
  Feed(0, 12, 0.0f);
  Feed(0, 12, 0.0f);
  // Without a group a release does nothing.
  pPress->SetActive(false);
  m_pScene->ReleaseLockGroup();
  EXPECT_FALSE(pPress->IsActive());

  // Dropped: nothing is replayed and the next press is not held back.
  m_pScene->SetModifiedLockGroup(m_pLock->GetID());
  Feed(0, 12, 1.0f);
  ASSERT_TRUE(m_pScene->IsInputBlocked());
  Feed(0, 12, 0.0f);
  Feed(0, 12, 0.0f);
  m_pScene->SetModifiedLockGroup(XID());
  EXPECT_FALSE(m_pScene->IsInputBlocked());
  EXPECT_EQ(m_pScene->GetPendingCommit().iUser, -1);
  EXPECT_FALSE(pPress->IsActive());
  Feed(0, 12, 1.0f);
  EXPECT_TRUE(pPress->IsActive());
  EXPECT_FALSE(m_pScene->IsInputBlocked());
}

TEST_F(CVI2ModifiedLockTest, OnlyInputThatLeavesTheGroupIsHeldBack) {
  struct Case {
    int32_t iAction;
    float fValue;
    bool bInGroup;
    bool bHeld;
  };
  const Case kCases[] = {
      {5, 1.0f, false, false},  // action 5 waits for its release...
      {5, 0.0f, false, true},   // ...which leaves the group
      {5, 1.0f, true, false}, {5, 0.0f, true, false},
      {12, 1.0f, true, true},  // a back press always waits
  };
  for (const Case& c : kCases) {
    m_pScene->SetLockTarget(m_pLock->GetID().ToU32());
    m_pItem->SetModifiedLockGroup(c.bInGroup ? m_pLock->GetID().ToU32() : 0u);
    Feed(0, c.iAction, c.fValue);
    EXPECT_EQ(m_pScene->IsInputBlocked(), c.bHeld) << c.iAction << " " << c.fValue << " " << c.bInGroup;
    if (m_pScene->IsInputBlocked()) m_pScene->ResolveCommit();
    Feed(0, c.iAction, 0.0f);
    Feed(0, c.iAction, 0.0f);
  }
  // Without a lock target nothing is held back, and no commit can begin.
  m_pScene->SetLockTarget(0);
  Feed(0, 12, 1.0f);
  EXPECT_FALSE(m_pScene->IsInputBlocked());
  EXPECT_FALSE(m_pScene->BeginCommit(0, XID(VI2UI_TYPE_POLY, 0).ToU32(), XID(), 12, false));
}

TEST_F(CVI2ModifiedLockTest, APointerPressOutsideTheGroupIsKeptWithItsPosition) {
  m_pScene->OnPointer(cVI2_2DScene::kPointerPress, 12.0f, 34.0f, 0.0f, 0.0f, 1.0f);
  const cVI2_2DScene::PendingCommit& commit = m_pScene->GetPendingCommit();
  ASSERT_TRUE(m_pScene->IsInputBlocked());
  EXPECT_EQ(commit.uKind, 1u);
  EXPECT_EQ(commit.afPointer[0], 12.0f);
  EXPECT_EQ(commit.afPointer[1], 34.0f);
  EXPECT_EQ(commit.focusedID, m_pItem->GetID());
  m_pScene->ResolveCommit();
  EXPECT_EQ(commit.uKind, 0u);
  EXPECT_FALSE(m_pScene->IsInputBlocked());
}

// The cursor: the picture of the resource list's first system cursor, with
// its top-left corner at the pointer, drawn above the scenes at the end of
// the flow's render pass.
class CVI2CursorTest : public FlowSceneTest {
 protected:
  void SetUp() override {
    cRM_System* pResources = cRM_System::GetInstance();
    pResources->DestroyAllResources();
    pResources->Reset();
    ASSERT_TRUE(pResources->Initialise(nullptr, 2, false));
    const std::string strList = "[CURSOR] 15 0 arrow.png\n";
    pResources->ReadResourceBuffer(strList.data(), static_cast<uint32_t>(strList.size()), "root:/UIData/");
    auto* pTexture = static_cast<cRM_Texture*>(pResources->GetResource(XID(cRM_System::kTypeTexture, 15)));
    ASSERT_NE(pTexture, nullptr);
    pTexture->SetSize(32, 48);
    FlowSceneTest::SetUp();
    for (int32_t a : {9, 10}) ASSERT_TRUE(Input().BindActionAllUsers(a, Channel(a), false));
    XDisplayManager* pDisplays = XDisplayManager::GetInstance();
    m_uDisplay = pDisplays->Create(new xstest::PlainDisplay, "CVI2CursorTest", nullptr, nullptr);
    pDisplays->BeginDisplay(m_uDisplay);
    m_p2D->m_pCurrentScene = m_pScene;
  }
  void TearDown() override {
    XDisplayManager::GetInstance()->EndDisplay();
    XDisplayManager::GetInstance()->Destroy(m_uDisplay);
    FlowSceneTest::TearDown();
    cRM_System::GetInstance()->DestroyAllResources();
    cRM_System::GetInstance()->Reset();
  }
  cVI2_InputSystem& Input() { return m_p2D->GetInputSystem(); }
  void Feed(int32_t iAction, float fValue) { Input().FeedChannel(0, Channel(iAction), fValue); }
  // The cursor's primitive of the last draw: the newest record of its layer.
  const XPrimitive* Drawn() const {
    const auto records = m_Rm.Records(static_cast<int32_t>(m_p2D->GetLayer(cVI2_2DCursor::kLayerEntry)));
    return records.empty() ? nullptr : &records.back();
  }
  size_t Count(uint32_t uLayer) const { return m_Rm.Records(static_cast<int32_t>(uLayer)).size(); }

  // The primitive layers the cursor draws into.
  test_support::InstalledRenderManager m_Rm;

  uint32_t m_uDisplay = 0;
};

TEST_F(CVI2CursorTest, TheCursorFollowsThePointerAndFadesOutInItsLastSecond) {
  cVI2_2DCursor& cursor = m_p2D->GetCursor();
  EXPECT_EQ(cursor.GetTextureResource(), XID(cRM_System::kTypeTexture, 15).ToU32());
  EXPECT_FALSE(cursor.IsVisible());
  // A quarter across, half way up.
  Feed(9, 0.25f);
  Feed(10, 0.5f);
  ASSERT_TRUE(Input().Update());
  // The flow's render pass ends with the cursor.
  const uint32_t uLayer = m_p2D->GetLayer(cVI2_2DCursor::kLayerEntry);
  const uint32_t uBefore = Count(uLayer);
  ASSERT_TRUE(gRFlowSystem.Render(1.0f, 0));
  EXPECT_GT(Count(uLayer), uBefore);
  const XPrimitive* pDrawn = Drawn();
  ASSERT_NE(pDrawn, nullptr);
  EXPECT_EQ(pDrawn->uKind, 2u);
  EXPECT_EQ(pDrawn->uFlags, 20u);
  EXPECT_FLOAT_EQ(pDrawn->afMatrix[12], 0.25f * m_p2D->GetUIWidth() + 16.0f - m_p2D->GetUIWidth() / 2.0f + 0.375f);
  EXPECT_FLOAT_EQ(pDrawn->afMatrix[13], -24.0f + 0.375f);
  EXPECT_EQ(pDrawn->fWidth, 32.0f);
  EXPECT_EQ(pDrawn->fHeight, 48.0f);
  EXPECT_EQ(pDrawn->fX, -16.0f);
  EXPECT_EQ(pDrawn->fY, 24.0f);
  EXPECT_TRUE(cursor.IsVisible());
  // Still after the movement: full alpha until the last second, then a
  // linear fade; hidden once the time has run out.
  ASSERT_TRUE(Input().Update());
  const float afSteps[] = {1.0f, 1.0f, 1.5f, 1.0f};
  const float afAlphas[] = {1.0f, 1.0f, 0.5f, 0.0f};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(cursor.Draw(afSteps[i]));
    ASSERT_NE(Drawn(), nullptr);
    EXPECT_FLOAT_EQ(Drawn()->aafCornerColours[3][3], afAlphas[i]) << i;
    EXPECT_EQ(Drawn()->aafCornerColours[0][0], 1.0f);
  }
  EXPECT_FALSE(cursor.IsVisible());

  // Hidden by the shell, without a scene, or disabled: nothing drawn; with
  // no display the draw fails.
  const uint32_t uCount = Count(uLayer);
  cursor.SetHidden(true);
  EXPECT_TRUE(cursor.Draw(1.0f));
  cursor.SetHidden(false);
  m_p2D->m_pCurrentScene = nullptr;
  EXPECT_TRUE(cursor.Draw(1.0f));
  m_p2D->m_pCurrentScene = m_pScene;
  cursor.Disable();
  EXPECT_TRUE(cursor.Draw(1.0f));
  cursor.Enable();
  EXPECT_EQ(Count(uLayer), uCount);
  XDisplayManager::GetInstance()->EndDisplay();
  EXPECT_FALSE(cursor.Draw(1.0f));
  XDisplayManager::GetInstance()->BeginDisplay(m_uDisplay);
  // A new pointer position shows it again.
  cursor.SetPosition(10.0f, 20.0f);
  EXPECT_TRUE(cursor.IsVisible());
}

}  // namespace cVI2_InputSystemTestCases
