// The round and turn flow's calls into the camera, the in-game time, the
// interface cache, the HUD, the commentary, the sound resources, the saves,
// the replay managers and the network game: at the states and in the order
// of the flow.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/app/CameraProxy.h"
#include "game/app/GameOptions.h"
#include "game/app/InGameTime.h"
#include "game/audio/CommentaryMan.h"
#include "game/audio/SoundResourceMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "game/input/RawInputTranslator.h"
#include "game/input/UserMan.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/netplay/CNetSync.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/ReplayFileMan.h"
#include "game/netplay/ReplayMan.h"
#include "game/render/CameraMan.h"
#include "game/render/PostProcessor.h"
#include "game/saves/SaveGameMan.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/xapp/InputMessages.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/Qebmo.h"
#include "tests/game/audio/MusicOutputStub.h"
#include "tests/game/gui/GuiTestTexts.h"
#include "tests/game/match/MatchFlowTestSupport.h"

namespace {

using namespace matchflow_test;

class PresentationCallsTest : public OpenRoundTest {
 protected:
  void SetUp() override {
    if (Qebmo::GetInstance()->FindClass(CLSID_CameraProxy) == nullptr)
      Qebmo::GetInstance()->RegisterClass(&CameraProxy::c_class);
    NetGame::ResetAll();
    NUI_Cache::Destroy();
    NUI_Cache::Create();
    m_pOutput = std::make_unique<musictest::MusicOutput>();
    m_pSound = new SoundResourceMan;
    m_pReplay = new ReplayMan;
    m_pReplayFile = new ReplayFileMan;
  }
  void TearDown() override {
    OpenRoundTest::TearDown();
    m_pSound = nullptr;
    m_pOutput = nullptr;
    m_pReplay = nullptr;
    m_pReplayFile = nullptr;
    NUI_Cache::Destroy();
    NetGame::ResetAll();
  }
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }
  int32_t State() const { return Turn() != nullptr ? Turn()->GetMainState() : -1; }
  bool TickUntilState(int32_t iState, uint32_t uBudget = 3000) {
    return TickUntil([&] { return State() == iState; }, uBudget);
  }

  std::unique_ptr<musictest::MusicOutput> m_pOutput;  // volumes and the tracks' instances
  QebPtr<SoundResourceMan> m_pSound;
  QebPtr<ReplayMan> m_pReplay;
  QebPtr<ReplayFileMan> m_pReplayFile;
};

TEST_F(PresentationCallsTest, TheRoundSetsUpAndTearsDownTheCameraAndTheInGameTimeInOrder) {
  Start(SpecOptions());
  // Built: the camera is prepared with its intro paused; the camera proxy
  // waits, suspended, straight under the root; the round's cue is open.
  CameraMan* pCamera = CameraMan::GetInstance();
  ASSERT_NE(pCamera, nullptr);
  EXPECT_TRUE(pCamera->IsIntroCamPaused());
  CameraProxy* pProxy = InGameTime::GetCameraProxy();
  ASSERT_NE(pProxy, nullptr);
  bool bUnderRoot = false;
  ForEachTaskChild(m_pHarness->GetRoot(), [&](TaskObject* p) { bUnderRoot = bUnderRoot || p == pProxy; });
  EXPECT_TRUE(bUnderRoot);
  EXPECT_TRUE(pProxy->GetFlags() & TaskObject::kSuspended);
  EXPECT_TRUE(InGameTime::GetRoundCue().m_bOpen);
  // The round stands in for the loading scene: loading, its logic active.
  EXPECT_FALSE(NUI_Cache::GetInstance()->HasMissionLoadFinished());
  EXPECT_TRUE(NUI_Cache::GetInstance()->IsGameLogicActive());

  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
  // From the running round on the camera follows, its intro over.
  EXPECT_EQ(pCamera->GetTrackingSelection(), 1);
  EXPECT_FALSE(pCamera->IsIntroCamActive());
  EXPECT_FALSE(pCamera->IsIntroCamPaused());
  EXPECT_TRUE(NUI_Cache::GetInstance()->HasMissionLoadFinished());
  EXPECT_EQ(NUI_Cache::GetInstance()->GetLoadingState(), NUI_Cache::kLoading_Loaded);
  EXPECT_FALSE(InGameTime::IsLoadingPauseRequested());
  EXPECT_TRUE(NUI_Cache::GetInstance()->m_bRoundReady);
  EXPECT_TRUE(NUI_Cache::GetInstance()->m_bTurnStarted);
  // The turn's main phase has begun, which clears the crate filter.
  EXPECT_TRUE(BaseTurnStats::GetInstance()->IsMainPhaseActive());
  EXPECT_FALSE(pCamera->IsCrateFilterOn());
  // The round and the turn reached the replay file and the network game.
  EXPECT_TRUE(m_pReplayFile->IsRoundStarted());
  EXPECT_TRUE(m_pReplayFile->IsSnapshotRequested());
  EXPECT_FALSE(NetGame::IsAwaitingTurnSync());  // a local turn needs no confirmation
  EXPECT_EQ(m_pReplay->GetClearTurnCount(), 1u);

  // The end: the camera stops following, the cue stops and closes, the
  // proxy goes with the world, the match mark is cleared.
  BaseTurnEnder::GetInstance()->Signal(BaseFlowEnder::kEnd_Final);
  ASSERT_TRUE(TickUntil([&] { return m_pRound->GetRoundState() >= 21; }));
  EXPECT_FALSE(InGameTime::GetRoundCue().m_bOpen);
  EXPECT_TRUE(InGameTime::GetRoundCue().m_bStopped);
  EXPECT_NE(InGameTime::GetCameraProxy(), nullptr);  // until the world is torn down
  ASSERT_TRUE(TickUntil([&] { return m_pRound->IsSignalled(BaseFlowLogic::kSignal_Dead); }));
  EXPECT_EQ(InGameTime::GetCameraProxy(), nullptr);
  bUnderRoot = false;
  ForEachTaskChild(m_pHarness->GetRoot(), [&](TaskObject* p) { bUnderRoot = bUnderRoot || p == pProxy; });
  EXPECT_FALSE(bUnderRoot);
  EXPECT_FALSE(NUI_Cache::GetInstance()->m_bTurnStarted);
  EXPECT_FALSE(NUI_Cache::GetInstance()->m_bRoundReady);
  EXPECT_FALSE(NUI_Cache::GetInstance()->IsGameLogicActive());
  EXPECT_FALSE(m_Asserts.HasExpression("g_pCameraProxy == 0"));
  EXPECT_FALSE(m_Asserts.HasExpression("pCameraMan != nullptr"));
}

TEST_F(PresentationCallsTest, TheIntroCameraHoldsTheFirstTurnForItsHoldAndTime) {
  // Ticks from the round's opening to the first turn, without and with a
  // one-second intro (half hold, half movement).
  uint32_t auTicks[2] = {0, 0};
  for (int iCase = 0; iCase < 2; ++iCase) {
    Start(SpecOptions(), [&] {
      MatchSpecDebug::BeginHack();
      MatchSpec::SetInitialCameraAnimationHold(iCase == 0 ? 0.0f : 0.5f);
      MatchSpec::SetInitialCameraAnimationTime(iCase == 0 ? 0.0f : 0.5f);
      // The intro that moves starts away from the first creature's side.
      if (iCase == 1) MatchSpec::SetInitialCameraPosition(XVector2f{300.0f, 0.0f});
      MatchSpecDebug::EndHack();
    });
    ASSERT_TRUE(TickUntil([&] { return State() >= TurnLogic::kMainState_WaitOpen; }, 200));
    // An intro of no hold and no time is applied at once; one that moves
    // waits, paused, for the round to open.
    ASSERT_EQ(CameraMan::GetInstance()->IsIntroCamActive(), iCase == 1);
    ASSERT_TRUE(CameraMan::GetInstance()->IsIntroCamPaused());
    while (State() == TurnLogic::kMainState_WaitOpen && auTicks[iCase] < 500) {
      m_pHarness->Tick();
      ++auTicks[iCase];
    }
    EXPECT_EQ(State(), TurnLogic::kMainState_InitTurn) << iCase;
    OpenRoundTest::TearDown();
  }
  EXPECT_GE(auTicks[1], auTicks[0] + 59);
  EXPECT_LE(auTicks[1], auTicks[0] + 61);
}

TEST_F(PresentationCallsTest, SoundEffectsStaySilentUntilTheFirstCrateDropThenFadeInAtHalfAPerSecond) {
  Start(SpecOptions());
  const auto Sfx = [&] { return m_pSound->GetCategoryVolume(SoundResourceMan::kCategory_SFX); };
  EXPECT_EQ(Sfx(), 0.0f);  // silenced when the turn logic was initialised
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_CrateDrop));
  EXPECT_TRUE(Sfx() <= 1.0f / 120.0f + 1e-6f);
  EXPECT_EQ(Turn()->GetEffectsTarget(), 1.0f);
  // The audio manager takes no change of 0.01 or less: the fade arrives
  // within 0.01 of its target.
  uint32_t uTicks = 0;
  while (Sfx() < 0.99f && uTicks < 1000) {
    m_pHarness->Tick();
    ++uTicks;
  }
  EXPECT_GE(uTicks, 116u);
  EXPECT_LE(uTicks, 121u);
  EXPECT_NEAR(Sfx(), 1.0f, 0.01f);
}

TEST_F(PresentationCallsTest, SuddenDeathQueuesItsMusicItsCommentAndAShake) {
  GameOptions::SetFloat("PostProcess.VignetteDefault", 0.6f);
  GameOptions::SetFloat("PostProcess.TintDefaults.Colour.r", 0.8f);
  GameOptions::SetFloat("PostProcess.TintDefaults.Colour.a", 0.4f);
  SpecOptions o;
  o.uWaterRise = 2;
  Start(o);
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
  BaseRoundStats::GetInstance()->SetRoundTime(0.0f);
  ASSERT_TRUE(TickUntil([&] { return Turn()->IsFlag(TurnLogic::kFlag_SuddenDeath); }));
  const SoundResourceMan::MusicTrack* pMusic = m_pSound->GetTrack(0, 0);
  const SoundResourceMan::MusicTrack* pAlert = m_pSound->GetTrack(0, 1);
  EXPECT_EQ(pMusic->m_PendingEvent, "Zarns/Themes/SuddenDeath/Music/SuddenDeath");
  EXPECT_EQ(pMusic->m_PendingGroup, "Zarns/Themes/SuddenDeath");
  EXPECT_EQ(pAlert->m_PendingEvent, "Zarns/Weapons/SuddenDeathAlert");
  m_pSound->LogicalUpdate(0.0f);
  EXPECT_STREQ(m_pSound->GetMusicTrackEvent(0, 0), "Zarns/Themes/SuddenDeath/Music/SuddenDeath");
  EXPECT_TRUE(m_pSound->IsMusicPlaying(0));
  // The comment flushed the queue: the sudden-death line is the only one.
  CommentaryMan* pCommentary = CommentaryMan::GetInstance();
  ASSERT_EQ(pCommentary->GetQueueSize(), 1u);
  EXPECT_EQ(std::string(pCommentary->PopMessage().m_Text.c_str()).rfind("Com.SuddenDeath.", 0), 0u);
  EXPECT_GT(CameraMan::GetInstance()->GetShake().m_ShakeTime, 0.0f);  // the sudden-death shake runs
  // The screen takes the tint and vignette of the options' post-process
  // settings.
  EXPECT_EQ(PostProcessor::GetInstance()->GetTint().GetValue(), 0.4f);
  EXPECT_EQ(PostProcessor::GetInstance()->GetTint().m_afColourB[0], 0.8f);
  EXPECT_EQ(PostProcessor::GetInstance()->GetVignette(), 0.6f);
  // Each later turn shows the rising water.
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_RaisingWater));
  // A restore in sudden death keeps the music that is already playing.
  Turn()->PostRestoreSnapshot();
  EXPECT_TRUE(m_pSound->GetTrack(0, 0)->m_PendingEvent.empty());
  // The round's end takes the tint off.
  BaseTurnEnder::GetInstance()->Signal(BaseFlowEnder::kEnd_Final);
  ASSERT_TRUE(TickUntil([&] { return m_pRound->IsSignalled(BaseFlowLogic::kSignal_Dead); }));
  EXPECT_EQ(PostProcessor::GetInstance()->GetTint().GetValue(), 0.0f);
  EXPECT_EQ(PostProcessor::GetInstance()->GetVignette(), 0.0f);
  GameOptions::Release();
}

TEST_F(PresentationCallsTest, EachTurnStartsWithAComment) {
  Start(SpecOptions());
  CommentaryMan* pCommentary = CommentaryMan::GetInstance();
  ASSERT_NE(pCommentary, nullptr);
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_HotSeat));
  EXPECT_FALSE(pCommentary->HasMessages());
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
  ASSERT_EQ(pCommentary->GetQueueSize(), 1u);
  EXPECT_EQ(std::string(pCommentary->PopMessage().m_Text.c_str()).rfind("Com.TurnStart.", 0), 0u);
}

TEST_F(PresentationCallsTest, ATurnStartLineNamesTheCreatureWhoseTurnItIs) {
  for (uint32_t i = 1; i <= CommentaryMan::GetNumVariants(CommentaryMan::kKind_TurnStart); ++i)
    GuiTestTexts::Set(("Com.TurnStart." + std::to_string(i)).c_str(), "Off you go, #name#!");
  Start(SpecOptions());
  CommentaryMan* pCommentary = CommentaryMan::GetInstance();
  ASSERT_NE(pCommentary, nullptr);
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
  Zarn* pZarn = ZarnMan::GetInstance()->GetCurrentZarnEntity();
  ASSERT_NE(pZarn, nullptr);
  ASSERT_FALSE(pZarn->GetName().empty());
  ASSERT_EQ(pCommentary->GetQueueSize(), 1u);
  EXPECT_EQ(std::string(pCommentary->PopMessage().m_Text.c_str()), "Off you go, " + pZarn->GetName() + "!");
  GuiTestTexts::Clear();
}

TEST_F(PresentationCallsTest, TheHudHoldsTheEndOfTheTurnUntilItsDamageNumbersAreDone) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
  ASSERT_EQ(ZarnHUDMan::GetInstance()->ShowDamage(0.0f, 0.0f, 0.0f, 50), 0);
  BaseTurnEnder::GetInstance()->Signal(BaseFlowEnder::kEnd_Ended);
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_WaitReactions));
  uint32_t uTicks = 0;
  while (State() == TurnLogic::kMainState_WaitReactions && uTicks < 500) {
    m_pHarness->Tick();
    ++uTicks;
  }
  EXPECT_TRUE(ZarnHUDMan::GetInstance()->AreDamageNumbersDone());
  EXPECT_GT(uTicks, 10u);                       // held well past the damage and death delays
  EXPECT_GE(m_pReplay->GetEndTurnCount(), 1u);  // the turn's record closed on leaving
}

// A turn of a network match holds the in-game clock until the devices have
// handed the turn over; leaving network play lets the match go on locally.
TEST_F(PresentationCallsTest, ANetworkTurnHoldsTheClockUntilTheMatchLeavesNetworkPlay) {
  InGameTime::Install();  // as the game flow does: the tree's clock follows the in-game clock
  NetGame::Init(QebPlatform::Confab::Open(QebPlatform::kResult_Running), true);
  Start(SpecOptions());
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_CrateDrop));
  EXPECT_TRUE(NetGame::IsTurnStarted());
  EXPECT_EQ(CNetSync::GetWaitMode(), CNetSync::kWait_Hold);
  EXPECT_TRUE(InGameTime::IsPaused());
  const float fTime = m_pHarness->GetTaskMan()->GetLogicalTime();
  m_pHarness->Tick(200);
  EXPECT_EQ(m_pHarness->GetTaskMan()->GetLogicalTime(), fTime);
  NetGame::Shutdown();
  EXPECT_FALSE(InGameTime::IsPaused());
  EXPECT_EQ(CNetSync::GetWaitMode(), CNetSync::kWait_Release);
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
  BaseTurnEnder::GetInstance()->Signal(BaseFlowEnder::kEnd_Ended);
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_Sync));
  EXPECT_FALSE(NetGame::IsAwaitingTurnSync());  // no match object: nothing to confirm
  ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_HotSeat; }, 600));
  EXPECT_EQ(BaseTurnStats::GetInstance()->GetTurnCount(), 2);
  EXPECT_TRUE(m_pReplayFile->IsSnapshotRequested());
  TaskMan::SetPausedQuery(nullptr);
}

TEST_F(PresentationCallsTest, TheResultsWaitForTheSaveAndTheResultsScreen) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
  const uint32_t uSaves = SaveGameMan::GetInstance()->GetSaveCount();
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  pCache->m_bRoundResultsShown = true;
  m_pEnder->Signal(BaseFlowEnder::kEnd_Ended);
  ASSERT_TRUE(TickUntil([&] { return m_pRound->GetRoundState() == 18; }, 1000));
  EXPECT_EQ(SaveGameMan::GetInstance()->GetSaveCount(), uSaves + 1);  // no "?AutoExec" here
  EXPECT_TRUE(pCache->m_bRoundFinished);
  EXPECT_EQ(CameraMan::GetInstance()->GetTrackingSelection(), 2);  // tracking is off
  m_pHarness->Tick(100);
  EXPECT_EQ(m_pRound->GetRoundState(), 18);  // the results screen holds it
  pCache->m_bRoundResultsShown = false;
  ASSERT_TRUE(TickUntil([&] { return m_pRound->IsSignalled(BaseFlowLogic::kSignal_Dead); }, 1000));
}

// A mission's round (any match type but 0) whose HUD was shown waits at
// its end for the results screen, which the HUD shows only after it: the
// results decide. Their leaving lets the round end; a restart signalled
// while it waits (a failed training run given up there) starts the round
// again. A match of type 0, or a round no HUD showed, goes on to its end.
TEST_F(PresentationCallsTest, AMissionsRoundWaitsForItsResultsWhichMayStartItAgain) {
  struct Case {
    const char* pszWhat;
    uint32_t uType;
    bool bHudShown;
    bool bWaits;
  };
  for (const Case& c : {Case{"a training round", 1, true, true}, Case{"a campaign round", 3, true, true},
                        Case{"a lobby's match", 0, true, false}, Case{"no HUD", 1, false, false}}) {
    SCOPED_TRACE(c.pszWhat);
    SpecOptions o;
    o.uType = c.uType;
    Start(o);
    ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
    NUI_Cache* pCache = NUI_Cache::GetInstance();
    pCache->m_bMatchHudShown = c.bHudShown;
    m_pEnder->Signal(BaseFlowEnder::kEnd_Ended);
    if (!c.bWaits) {
      ASSERT_TRUE(TickUntil([&] { return m_pRound->IsSignalled(BaseFlowLogic::kSignal_Dead); }, 2000));
      EXPECT_FALSE(pCache->m_bRoundResultsAwaited);
      TearDown();
      SetUp();
      continue;
    }
    ASSERT_TRUE(TickUntil([&] { return m_pRound->GetRoundState() == 18; }, 1000));
    m_pHarness->Tick(100);
    EXPECT_EQ(m_pRound->GetRoundState(), 18) << "the results have not been shown yet";
    EXPECT_TRUE(pCache->m_bRoundResultsAwaited);
    // Given up from the results: the round starts again from its start.
    m_pEnder->Signal(BaseFlowEnder::kEnd_Restart);
    ASSERT_TRUE(TickUntil([&] { return m_pRound->GetRoundState() < 13; }, 2000));
    // Its next end waits again, until the results leave.
    pCache->m_bRoundResultsAwaited = false;
    ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
    m_pEnder->Signal(BaseFlowEnder::kEnd_Ended);
    ASSERT_TRUE(TickUntil([&] { return m_pRound->GetRoundState() == 18; }, 1000));
    m_pHarness->Tick(100);
    EXPECT_EQ(m_pRound->GetRoundState(), 18);
    pCache->m_bRoundResultsAwaited = false;  // as the results leave
    ASSERT_TRUE(TickUntil([&] { return m_pRound->IsSignalled(BaseFlowLogic::kSignal_Dead); }, 1000));
    TearDown();
    SetUp();
  }
}

}  // namespace

namespace {

TEST_F(PresentationCallsTest, TheTurnsInputLinksFollowTheTurnAndItsDamage) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_HotSeat));
  EXPECT_TRUE(LogicalGuiInput::IsInNode(LogicalGuiInput::kNode_Game, "TurnLogic", 0));
  EXPECT_TRUE(LogicalGuiInput::IsInNode(LogicalGuiInput::kNode_Turn, "TurnLogic", 1));
  const uint32_t uTeam = BaseTurnStats::GetInstance()->GetCurrentTeamIndex();
  const uint32_t uUser = 1u << UserMan::GetInstance()->GetTeamPeep(uTeam);
  EXPECT_EQ(LogicalGuiInput::GetNodeUserMask(LogicalGuiInput::kNode_Turn), uUser);
  EXPECT_EQ(LogicalGuiInput::GetNodeUserMask(LogicalGuiInput::kNode_Game), 0x7FFu);
  // A key of the team's user ends the hot seat at once: it goes through the
  // raw input translator, the user's binding and the tick's input routing.
  InputSystem::Initialise();
  QebPtr<RawInputTranslator> pTranslator = new RawInputTranslator();
  ASSERT_GE(InputSystem::AddChannel("ZarnFireWeapon"), 0);
  ASSERT_EQ(UserMan::AddGetBinding(UserMan::GetTeamPeep(uTeam), "ZarnFireWeapon", "Keyboard", "Space"), 0);
  KeyboardMessage down(57, true), up(57, false);
  pTranslator->OnMessage(&down);
  m_pHarness->Tick();
  EXPECT_EQ(State(), TurnLogic::kMainState_InTurn);
  pTranslator->OnMessage(&up);
  m_pHarness->Tick();
  pTranslator = nullptr;
  InputSystem::Shutdown();
  // Damage inside the turn: the turn node is off and locked while it is
  // applied, then back on.
  BaseTurnStats::GetInstance()->SetDamagePending(true);
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_ApplyingDamage1));
  EXPECT_FALSE(LogicalGuiInput::IsNodeEnabled(LogicalGuiInput::kNode_Turn));
  EXPECT_TRUE(LogicalGuiInput::IsTurnNodeLocked());
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
  EXPECT_TRUE(LogicalGuiInput::IsNodeEnabled(LogicalGuiInput::kNode_Turn));
  EXPECT_FALSE(LogicalGuiInput::IsTurnNodeLocked());
  // The end of the turn takes the turn's link out of the turn node.
  BaseTurnEnder::GetInstance()->Signal(BaseFlowEnder::kEnd_Ended);
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_ApplyingDamage2));
  EXPECT_FALSE(LogicalGuiInput::IsInNode(LogicalGuiInput::kNode_Turn, "TurnLogic", 1));
  EXPECT_TRUE(LogicalGuiInput::IsInNode(LogicalGuiInput::kNode_Game, "TurnLogic", 0));
  // The round's end clears the tree.
  BaseTurnEnder::GetInstance()->Signal(BaseFlowEnder::kEnd_Final);
  ASSERT_TRUE(TickUntil([&] { return m_pRound->IsSignalled(BaseFlowLogic::kSignal_Dead); }));
  EXPECT_FALSE(LogicalGuiInput::IsInNode(LogicalGuiInput::kNode_Game, "TurnLogic", 0));
}

}  // namespace

namespace {

TEST_F(PresentationCallsTest, TheCameraCentresOnEachDeathOnlyWhenTheOptionAsks) {
  for (const bool bCentre : {false, true}) {
    GameOptions::SetBool("Camera.CenterUponDeath", bCentre);
    Start(SpecOptions());
    ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
    // Tracking off and in border mode, so only the centring changes the mode.
    CameraMan::GetInstance()->ResetCamera();
    CameraMan::GetInstance()->SetTrackingSelection(2);
    ZarnMan::GetInstance()->AddPendingDamage(3, 500);
    BaseTurnStats::GetInstance()->SetDamagePending(true);
    ASSERT_TRUE(TickUntil([&] { return ZarnMan::GetInstance()->GetDeathCount() == 1; }, 600));
    // Centring puts the camera into centre tracking from where it stands.
    EXPECT_EQ(CameraMan::GetInstance()->GetTrackingMode() == CameraMan::kTrack_Centre, bCentre);
    OpenRoundTest::TearDown();
  }
  GameOptions::Release();
}

}  // namespace

namespace {

TEST_F(PresentationCallsTest, ATimedLevelFailsOnceItsClockPassesTheTargetTime) {
  struct Case {
    float fTarget;  // the slowest medal time
    bool bFails;
  };
  for (const Case& c : {Case{3600.0f, false}, Case{0.5f, true}}) {
    SpecOptions o;
    o.uType = 1;
    o.uTurnTimeSecs = 30;
    Start(o);
    NUI_Cache::GetInstance()->m_bMissionFailed = false;
    NUI_Cache::GetInstance()->m_BronzeTime = c.fTarget;
    TickUntil([&] { return !m_pEnder->IsSignalled(BaseFlowEnder::kEnd_None); }, 300);
    EXPECT_EQ(NUI_Cache::GetInstance()->m_bMissionFailed, c.bFails) << c.fTarget;
    EXPECT_EQ(m_pEnder->IsSignalled(BaseFlowEnder::kEnd_Ended), c.bFails) << c.fTarget;
    if (c.bFails) {
      EXPECT_GT(BaseRoundStats::GetInstance()->GetRoundTime(), 0.5f);
      EXPECT_TRUE(BaseTurnEnder::GetInstance()->IsSignalled(BaseFlowEnder::kEnd_Ended));
    }
    OpenRoundTest::TearDown();
  }
}

}  // namespace
