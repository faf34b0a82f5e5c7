// The flow questions of the start-up and of the way back to the title:
// claiming the first player, the input reset, the platform sign-in, the
// designer's ticket level, the rank comparison, a mission's first film and
// the reset to the title.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "VI2FlowSceneSupport.h"
#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/XID_TypeIDSystem.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_RFlowItems.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/app/GameOptions.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/netplay/NetRank.h"
#include "game/netplay/NetServer.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/PresenceHelper.h"
#include "game/progression/RewardsMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "game/uicallbacks/UICallbacks_ALL_FLOW.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/input/InputTestSupport.h"

namespace UICBFlowStartUpTestCases {

constexpr int kPending = 31299;
using UICBInterface_ALL_FLOW::UICallback_ClaimFirstPlayer;
using UICBInterface_ALL_FLOW::UICallback_WaitForInputReset;
using UICBInterface_ALL_FLOW::UICallback_SignInPlatformUser;
using UICBInterface_ALL_FLOW::UICallback_AutoLoadTicketLevel;
using UICBInterface_ALL_FLOW::UICallback_CompareRankLevels;
using UICBInterface_ALL_FLOW::UICallback_ShouldPlayMissionMovie;
using UICBInterface_ALL_FLOW::UICallback_ResetToTitle;

class UICBFlowStartUpTest : public vi2test::FlowSceneTest {
 protected:
  void SetUp() override {
    QebScript::Datum::InitSystem();
    GameOptions::Create();
    vi2test::FlowSceneTest::SetUp();
    NUI_Cache::Create();
    UICB_SharedFlags::Reset();
    // The keyboard, the mouse and the ten pads the input layer publishes.
    m_Input.emplace();
    m_Pads = InputTestSupport::ConnectTenPads(*m_Input);
    UserMan::StopPadDiscovery();
    gUICB_bUserSignedIn = gUICB_bInputReset = false;
  }
  void TearDown() override {
    UserMan::StopPadDiscovery();
    m_Pads.clear();
    m_Input.reset();
    gUICB_bUserSignedIn = gUICB_bInputReset = false;
    NetSetup::Destroy();
    NUI_Cache::Destroy();
    vi2test::FlowSceneTest::TearDown();
    GameOptions::Release();
    QebScript::Datum::ShutdownSystem();
  }

  std::optional<InputTestSupport::Registry> m_Input;
  std::vector<QebPtr<InputSource>> m_Pads;
  cVI2_RFlowQuestion m_Question;
};

// Every question of this group answers the probe (no question) with 0 and
// changes nothing.
TEST_F(UICBFlowStartUpTest, TheProbeAnswersZeroAndTouchesNothing) {
  for (auto* pfn : {&UICallback_ClaimFirstPlayer, &UICallback_WaitForInputReset, &UICallback_SignInPlatformUser,
                    &UICallback_AutoLoadTicketLevel, &UICallback_CompareRankLevels,
                    &UICallback_ShouldPlayMissionMovie, &UICallback_ResetToTitle})
    EXPECT_EQ(pfn(nullptr, nullptr), 0);
  EXPECT_FALSE(gUICB_bInputReset);
  EXPECT_FALSE(gUICB_bUserSignedIn);
  EXPECT_FALSE(g_bOnlineResetDone);
  EXPECT_FALSE(UserMan::IsPadDiscoveryActive());
}

// The input reset sets discovery up once and then answers 1 at once; the
// claim sets discovery up, and waits (pending) while nobody pressed start.
TEST_F(UICBFlowStartUpTest, TheInputResetSetsDiscoveryUpAndTheClaimWaitsForAStartPress) {
  EXPECT_EQ(UICallback_WaitForInputReset(nullptr, &m_Question), 1);
  EXPECT_TRUE(gUICB_bInputReset);
  EXPECT_TRUE(UserMan::IsPadDiscoveryActive());
  EXPECT_EQ(UICallback_WaitForInputReset(nullptr, &m_Question), 1);

  UserMan::StopPadDiscovery();
  gUICB_bInputReset = false;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(UICallback_ClaimFirstPlayer(nullptr, &m_Question), kPending);
  EXPECT_TRUE(gUICB_bInputReset) << "discovery is set up and kept while no start was pressed";
  EXPECT_FALSE(gUICB_bUserSignedIn);
  EXPECT_EQ(UICallback_SignInPlatformUser(nullptr, &m_Question), kPending);
}

// Once a player is claimed the claim waits for the save manager (none
// here: at once), then clears its flag, puts the front end into the
// player's presence and answers 1.
TEST_F(UICBFlowStartUpTest, AClaimedPlayerEndsTheClaimInTheFrontEndsPresence) {
  PresenceHelper::Reset();
  gUICB_bUserSignedIn = true;
  EXPECT_EQ(UICallback_ClaimFirstPlayer(nullptr, &m_Question), 1);
  EXPECT_FALSE(gUICB_bUserSignedIn);
  EXPECT_STREQ(PresenceHelper::GetPresenceModeText(PresenceHelper::GetPresenceMode()), "FrontendMenu");
}

// The ticket's level (none outside designer mode) becomes "AutoLoadLevel",
// and the next scene is handed the mission type without a mission.
TEST_F(UICBFlowStartUpTest, TheTicketLevelIsStoredAndTheMissionTypeHandedOn) {
  GameOptions::SetText("AutoLoadLevel", "Stale");
  m_Question.m_CameFrom = XID(13007, 2);
  EXPECT_EQ(UICallback_AutoLoadTicketLevel(nullptr, &m_Question), 1);
  XString strLevel;
  ASSERT_GE(GameOptions::GetText("?AutoLoadLevel", strLevel), 0);
  EXPECT_STREQ(strLevel.c_str(), "");
  EXPECT_EQ(m_Question.GetContextID().ToU32(), XID(ES_Types::GAME_MISSION, 0).ToU32());
}

// The rank with pending points against the rank without: 0 while the rank
// is not known or the two are equal; else the side that is better.
TEST_F(UICBFlowStartUpTest, TheRankComparisonNamesTheBetterSideOnceTheRankIsKnown) {
  EXPECT_EQ(UICallback_CompareRankLevels(nullptr, &m_Question), 0) << "no rank service";
  QebPtr<NetRank> pRank = new NetRank;
  uint32_t thresholds[NetRank::kNumLevels];
  for (uint32_t i = 0; i < NetRank::kNumLevels; ++i) thresholds[i] = (NetRank::kNumLevels - 1 - i) * 100;
  NetRank::SetThresholds(thresholds);
  NetRank::SetPoints(150, 300);
  ASSERT_NE(NetRank::GetPlacement(false), NetRank::GetPlacement(true));
  EXPECT_EQ(UICallback_CompareRankLevels(nullptr, &m_Question), 0) << "not ready";
  pRank->SetState(NetRank::kState_Ready);
  EXPECT_EQ(UICallback_CompareRankLevels(nullptr, &m_Question),
            pRank->CompareRankLevels(NetRank::GetPlacement(false), NetRank::GetPlacement(true)));
  EXPECT_EQ(UICallback_CompareRankLevels(nullptr, &m_Question), 1) << "pending points make a better level";
  NetRank::SetPoints(150, 0);
  EXPECT_EQ(UICallback_CompareRankLevels(nullptr, &m_Question), 0) << "equal";
  NetRank::Reset();
}

CampaignStruct g_Mission;
void* ResolveTestMission(const XID* pID) { return pID && pID->GetIndex() == 1 ? &g_Mission : nullptr; }

// A mission's film: a context of another type or no mission gives 0; a
// context the resolver does not know is reported; a mission without a
// film gives 0; one with a film not yet watched gives 1.
TEST_F(UICBFlowStartUpTest, AMissionFilmPlaysOnlyForAResolvedMissionWithAFilm) {
  XID_TypeIDSystem* pTypes = XID_TypeIDSystem::GetInstance();
  ASSERT_NE(pTypes, nullptr);
  pTypes->SetResolver(ES_Types::GAME_MISSION, &ResolveTestMission);
  QebAssertCapture asserts;
  m_Question.m_CameFrom = XID(13007, 1);
  EXPECT_EQ(UICallback_ShouldPlayMissionMovie(nullptr, &m_Question), 0);
  m_Question.m_CameFrom = XID(ES_Types::GAME_MISSION, 0);
  EXPECT_EQ(UICallback_ShouldPlayMissionMovie(nullptr, &m_Question), 0);
  EXPECT_FALSE(asserts.HasExpression("pData != NULL"));
  m_Question.m_CameFrom = XID(ES_Types::GAME_MISSION, 2);
  EXPECT_EQ(UICallback_ShouldPlayMissionMovie(nullptr, &m_Question), 0);
  EXPECT_TRUE(asserts.HasExpression("pData != NULL"));
  m_Question.m_CameFrom = XID(ES_Types::GAME_MISSION, 1);
  g_Mission.Movie = 0xFFFFFFFFu;
  EXPECT_EQ(UICallback_ShouldPlayMissionMovie(nullptr, &m_Question), 0);
  g_Mission.Movie = 3;
  EXPECT_EQ(UICallback_ShouldPlayMissionMovie(nullptr, &m_Question), 1);
  pTypes->SetResolver(ES_Types::GAME_MISSION, nullptr);
}

// Back to the title: the online session is left, the front end's and the
// flow's state is forgotten and the online reset noted.
TEST_F(UICBFlowStartUpTest, TheResetToTheTitleLeavesTheSessionThenForgetsTheFrontEnd) {
  EXPECT_EQ(UICallback_ResetToTitle(nullptr, &m_Question), 0) << "without a lobby service";
  EXPECT_TRUE(g_bOnlineResetDone);
  EXPECT_EQ(UserMan::GetPrimaryPeep(), UserMan::kNoPeep);

  g_bOnlineResetDone = false;
  NetSetup* pNet = NetSetup::Create();
  ASSERT_NE(pNet, nullptr);
  m_p2D->m_pCurrentScene = m_pScene;
  m_p2D->m_iRefreshRequest = 0;
  gRFlowSystem.m_bReturnToMainMenuRequested = false;
  const uint32_t uLeavesBefore = pNet->GetLeaveCount();
  // The rewards the leaving player had are forgotten and the catalogue
  // read again (from the game's file; none in this test's folders).
  QebPtr<RewardsMan> pRewards = new RewardsMan;
  const std::string strRewards = "Root = { Rewards = { Hat = { Type = \"Hat\"; } } }";
  QebPtr<QebScript::Datum> pTree =
      QebScript::Datum::Parse("rewards", strRewards.c_str(), strRewards.c_str() + strRewards.size());
  ASSERT_TRUE(pTree);
  pRewards->ClearRewards();
  pRewards->LoadRewardsFrom(pTree.Get());
  ASSERT_EQ(pRewards->GetRewardCount(), 1u);
  // The web service forgets the leaving player's gamer.
  QebPtr<NetServer> pServer = new NetServer;
  pServer->SetGamer(0x0110000100000007ull, 0x0110000100000007ull);
  ASSERT_EQ(pServer->GetGamerCode(), 0x0110000100000007ull);
  EXPECT_EQ(UICallback_ResetToTitle(nullptr, &m_Question), 0);
  EXPECT_EQ(pRewards->GetRewardCount(), 0u);
  EXPECT_EQ(pServer->GetGamerCode(), 0u);
  EXPECT_EQ(pServer->GetUniqueId(), 0u);
  pServer = nullptr;
  pRewards = nullptr;
  EXPECT_EQ(pNet->GetLeaveCount(), uLeavesBefore + 1);
  EXPECT_TRUE(g_bOnlineResetDone);
  EXPECT_EQ(m_p2D->m_pCurrentScene, nullptr);
  EXPECT_EQ(m_p2D->m_iRefreshRequest, 1);
  EXPECT_FALSE(gRFlowSystem.IsExceptionDialogShown());
}

// The two quick-match searches fill the whole 12-byte request (bytes 0
// and 4, or 0 and 9, the rest cleared) and set their search mode; without
// the lobby service they answer 0.
TEST_F(UICBFlowStartUpTest, TheQuickMatchSearchesFillTheRequestAndTheSearchMode) {
  using UICBInterface_ALL_FLOW::UICallback_SetupQuickMatchSearchA;
  using UICBInterface_ALL_FLOW::UICallback_SetupQuickMatchSearchB;
  EXPECT_EQ(UICallback_SetupQuickMatchSearchA(nullptr, &m_Question), 0);
  NetSetup* pNet = NetSetup::Create();
  ASSERT_NE(pNet, nullptr);
  const struct {
    int (*pfn)(int*, cVI2_RFlowQuestion*);
    uint32_t uSecondByte;
    uint32_t uMode;
  } kRows[] = {{&UICallback_SetupQuickMatchSearchA, 4, 3}, {&UICallback_SetupQuickMatchSearchB, 9, 1}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.uSecondByte);
    EXPECT_EQ(row.pfn(nullptr, nullptr), 0);
    EXPECT_EQ(row.pfn(nullptr, &m_Question), 1);
    const uint8_t* pRequest = pNet->GetQuickMatchRequest();
    for (uint32_t i = 0; i < NetSetup::kQuickMatchRequestSize; ++i)
      EXPECT_EQ(pRequest[i], (i == 0 || i == row.uSecondByte) ? 1 : 0) << i;
    EXPECT_EQ(pNet->GetSearchMode(), row.uMode);
  }
}

}  // namespace UICBFlowStartUpTestCases
