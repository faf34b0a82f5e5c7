// The buildings' interiors: shown to the side with something inside, hidden
// again a timeout after it leaves, and every building hidden when a turn of
// a match of type 0 ends.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_BuildingManager.h"
#include "common/worldsystem/WS_DestructionManager.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameOptions.h"
#include "game/audio/SoundMan.h"
#include "game/audio/SoundResourceMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnTracker.h"
#include "game/gadgets/GadgetParams.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/progression/TallyMan.h"
#include "game/world/BuildingMan.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xsound/XAudioManager.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

// Two teams of two in alliances of their own, both played by people.
void BuildingManTestOpenMatch(int32_t iType, bool bNetwork) {
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetType(static_cast<eMatchType>(iType));
  MatchSpec::SetIsNetworkGame(bNetwork);
  MatchSpec::SetNumTeams(2);
  MatchSpec::SetNumAlliances(2);
  for (uint32_t t = 0; t < 2; ++t) {
    MatchSpec::SetTeamZarnCount(t, 2);
    for (uint32_t u = 0; u < 2; ++u) MatchSpec::SetZarnHealth(t, u, 100);
    MatchSpec::SetNumAllianceTeams(t, 1);
    MatchSpec::SetAllianceTeam(t, 0, t);
  }
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
}

class BuildingManTest : public ::testing::Test {
 protected:
  void Open(int32_t iType, bool bTimeoutOption = true, bool bNetwork = false) {
    GameOptions::Create();
    if (bTimeoutOption) GameOptions::SetFloat("BuildingLeftTimeoutSecs", 3.0f);
    BuildingManTestOpenMatch(iType, bNetwork);
    ASSERT_TRUE(WS_System::GetInstance()->Initialise(WS_System::WS_MODE_BOTH, "", false));
    WS_System* pWorld = WS_System::GetInstance();
    pWorld->GetBaker()->GetStates().Clear();
    for (uint32_t k = 1; k <= 7; ++k) ASSERT_EQ(pWorld->GetBuildingManager().Add(k), static_cast<int32_t>(k));
    m_pStats = new BaseTurnStats;
    m_pStats->SetCurrentTeamIndex(0);
    m_pTally = new TallyMan;
    m_pZarns = new ZarnMan;
    m_pZarns->Initialize();
    ASSERT_EQ(m_pZarns->GetNumZarns(), 4);
    ASSERT_NE(m_pZarns->GetZarnEntity(0), nullptr);
    // Everyone starts outside, far apart.
    for (int32_t i = 0; i < 4; ++i) MoveTo(i, -1000.0f + 100.0f * static_cast<float>(i), 100.0f);
    m_pBuildings = new BuildingMan;
    m_pBuildings->Initialize();
  }
  void TearDown() override {
    NetGame::ResetAll();
    NetSetup::Destroy();
    m_pBuildings = nullptr;
    m_pZarns = nullptr;
    m_pTally = nullptr;
    m_pStats = nullptr;
    WS_System::GetInstance()->GetBaker()->GetStates().Clear();
    WS_System::GetInstance()->GetDestructionManager().SetBuildingCount(0);
    m_uBuildings = 0;
    WS_System::GetInstance()->Shutdown();
    MatchSpec::Kill();
    GameOptions::Release();
  }
  // A building: a square of grid cells 20 units across around (x, y).
  void MarkBuilding(float x, float y, uint32_t uKey) {
    WS_DestructionManager& destruction = WS_System::GetInstance()->GetDestructionManager();
    destruction.SetBuilding(m_uBuildings, uKey, x - 10.0f, y + 10.0f, 20.0f, 20.0f, XMatrix4f());  // top left
    destruction.SetBuildingCount(++m_uBuildings);
    WS_BakingStates& states = WS_System::GetInstance()->GetBaker()->GetStates();
    const int32_t c = static_cast<int32_t>(x) + 4096, r = static_cast<int32_t>(y) + 2048;
    for (int32_t dc = -10; dc <= 10; ++dc)
      for (int32_t dr = -10; dr <= 10; ++dr)
        states.SetCell(static_cast<uint32_t>(c + dc), static_cast<uint32_t>(r + dr), false, false, uKey);
  }
  void MoveTo(int32_t i, float x, float y) { m_pZarns->GetZarnEntity(i)->SetPositionXY(x, y); }
  void RemoteTurnInABuilding(bool bOnline);
  static bool IsShown(uint32_t uKey) { return WS_System::GetInstance()->GetBuildingManager().Get(uKey)->m_bFadeOut == false; }
  bool Visible(int32_t i) const { return m_pZarns->GetZarnEntity(i)->IsVisible(); }
  // One graphical frame for each creature, so every cursor turn comes.
  void Frames(float& t, int32_t n = 4) {
    for (int32_t i = 0; i < n; ++i) m_pBuildings->GraphicalUpdate(t += 1.0f / 60.0f);
  }

  uint32_t m_uBuildings = 0;
  physics_world_test::PhysicsWorld m_Physics;
  // After the physics world, which holds a capture of its own.
  QebAssertCapture m_Asserts;
  QebPtr<BaseTurnStats> m_pStats;
  QebPtr<TallyMan> m_pTally;
  QebPtr<ZarnMan> m_pZarns;
  QebPtr<BuildingMan> m_pBuildings;
};

TEST_F(BuildingManTest, TheSideInsideRevealsTheBuildingAndItHidesATimeoutAfterTheSideLeaves) {
  Open(0);
  ASSERT_FLOAT_EQ(m_pBuildings->GetLeftTimeout(), 3.0f);
  MarkBuilding(0.0f, 0.0f, 3);
  WS_System::GetInstance()->GetBuildingManager().SetFadeOut(3, true);
  // An enemy inside the unrevealed building is hidden.
  MoveTo(2, 2.0f, 0.0f);
  m_pBuildings->EnableVisibility();
  float t = 10.0f;
  Frames(t);
  EXPECT_FALSE(Visible(2));
  EXPECT_FALSE(IsShown(3));
  EXPECT_EQ(m_pBuildings->GetData().m_CreatureBuilding[2], 3u);
  // A creature of the viewing side walks in: revealed on its cursor turn.
  m_pZarns->BeginZarnTurn(0);
  MoveTo(0, -2.0f, 0.0f);
  m_pBuildings->LogicUpdate(0.0f);
  EXPECT_EQ(m_pBuildings->GetData().m_CreatureBuilding[0], 3u);
  EXPECT_EQ(m_pTally->GetZarnEventCount(ZarnEventInfo::kEnteredBuilding), 1u);
  Frames(t);
  EXPECT_TRUE(IsShown(3));
  EXPECT_TRUE(Visible(2));
  EXPECT_TRUE(m_pBuildings->IsRevealingBuilding(0));
  EXPECT_TRUE(m_pBuildings->IsBuildingOccupiedBy(0, 3));
  EXPECT_EQ(m_pBuildings->FindEnemyInBuilding(0, 3), 2);
  // It walks out: the building stays revealed for the timeout, then hides.
  MoveTo(0, -500.0f, 100.0f);
  m_pBuildings->LogicUpdate(0.0f);
  EXPECT_EQ(m_pTally->GetZarnEventCount(ZarnEventInfo::kLeftBuilding), 1u);
  Frames(t);
  EXPECT_EQ(m_pBuildings->GetLeftBuildingKey(), 3u);
  const float fHideAt = m_pBuildings->GetLeftBuildingTime();
  EXPECT_NEAR(fHideAt - t, 3.0f, 4.0f / 60.0f + 1e-4f);
  while (t + 1.0f / 60.0f < fHideAt) Frames(t, 1);
  EXPECT_TRUE(IsShown(3));
  Frames(t, 2);
  EXPECT_FALSE(IsShown(3));
  EXPECT_FALSE(Visible(2));
  EXPECT_EQ(m_pBuildings->GetLeftBuildingKey(), 0u);
  // Back in before the time: revealed again, the pending hide dropped.
  MoveTo(0, -2.0f, 0.0f);
  m_pBuildings->LogicUpdate(0.0f);
  Frames(t);
  MoveTo(0, -500.0f, 100.0f);
  m_pBuildings->LogicUpdate(0.0f);
  Frames(t);
  ASSERT_EQ(m_pBuildings->GetLeftBuildingKey(), 3u);
  MoveTo(0, -2.0f, 0.0f);
  m_pBuildings->LogicUpdate(0.0f);
  Frames(t);
  EXPECT_EQ(m_pBuildings->GetLeftBuildingKey(), 0u);
  EXPECT_TRUE(IsShown(3));
  Frames(t, 600);
  EXPECT_TRUE(IsShown(3));
  for (const char* psz : {"Building timer was not reset properly!", "buildingKey == m_Gd.m_LeftBuildingKey", "BuildingMan"})
    EXPECT_FALSE(m_Asserts.HasExpression(psz)) << psz;
}

TEST_F(BuildingManTest, TheEndOfATurnOfType0HidesEveryBuildingAndOtherTypesKeepThem) {
  Open(0);
  MarkBuilding(0.0f, 0.0f, 1);
  MarkBuilding(300.0f, 0.0f, 2);
  MoveTo(0, 0.0f, 0.0f);
  MoveTo(1, 300.0f, 0.0f);
  m_pBuildings->EnableVisibility();
  float t = 1.0f;
  Frames(t);
  EXPECT_TRUE(IsShown(1));
  EXPECT_TRUE(IsShown(2));
  m_pBuildings->DisableVisibility();
  EXPECT_TRUE(m_pBuildings->IsResetPending());
  Frames(t, 1);
  EXPECT_FALSE(IsShown(1));
  EXPECT_FALSE(IsShown(2));
  EXPECT_FALSE(m_pBuildings->IsRevealingBuilding(0));
  // In a match of another type the buildings stay as they are.
  TearDown();
  Open(1);
  MarkBuilding(0.0f, 0.0f, 1);
  MoveTo(0, 0.0f, 0.0f);
  m_pBuildings->EnableVisibility();
  Frames(t);
  m_pBuildings->DisableVisibility();
  EXPECT_FALSE(m_pBuildings->IsResetPending());
  Frames(t, 1);
  EXPECT_TRUE(IsShown(1));
}

TEST_F(BuildingManTest, AMissingTimeoutIsReportedAndBuildingsHideTheFrameAfterBeingLeft) {
  Open(0, false);
  {
    QebAssertCapture asserts;
    m_pBuildings->Initialize();
    EXPECT_TRUE(asserts.HasExpression("BuildingLeftTimeoutSecs setting missing or invalid"));
  }
  EXPECT_EQ(m_pBuildings->GetLeftTimeout(), 0.0f);
  MarkBuilding(0.0f, 0.0f, 4);
  MoveTo(0, 0.0f, 0.0f);
  m_pBuildings->EnableVisibility();
  float t = 1.0f;
  Frames(t);
  ASSERT_TRUE(IsShown(4));
  MoveTo(0, -500.0f, 100.0f);
  m_pBuildings->LogicUpdate(0.0f);
  Frames(t);
  EXPECT_FALSE(IsShown(4));
}

TEST_F(BuildingManTest, AnEnemyInABlownOpenPartOfAnUnrevealedBuildingStaysVisible) {
  Open(0);
  MarkBuilding(0.0f, 0.0f, 5);
  WS_System::GetInstance()->GetBuildingManager().SetFadeOut(5, true);
  // Two enemies inside; a blast has opened the corner where one stands.
  MoveTo(2, -8.0f, -6.0f);
  MoveTo(3, 8.0f, 8.0f);
  WS_DestructionManager& destruction = WS_System::GetInstance()->GetDestructionManager();
  ASSERT_TRUE(destruction.LoadThemeTextures());
  ASSERT_NE(destruction.Add(0.0f, -8.0f, -8.0f, 0.0f, 3.0f, 1.0f, false), nullptr);
  for (int i = 0; i < 4; ++i) {  // past the clear sequence, the blast handed over
    destruction.m_bLogicTicked = 1;
    ASSERT_TRUE(destruction.Update());
  }
  ASSERT_TRUE(destruction.IsBuildingDamagedAt(-8.0f, -6.0f, 5));
  ASSERT_FALSE(destruction.IsBuildingDamagedAt(8.0f, 8.0f, 5));
  m_pBuildings->EnableVisibility();
  float t = 1.0f;
  Frames(t);
  EXPECT_FALSE(IsShown(5));
  EXPECT_TRUE(Visible(2));
  EXPECT_FALSE(Visible(3));
}

// A match of type 1 offline counts every human team as the viewer's side;
// online only the team played on this machine (team 0, by the lobby) does.
// It is the remote team's turn and its creature 2 stands alone in building
// 4; this machine's creature 0 then walks into building 3.
void BuildingManTest::RemoteTurnInABuilding(bool bOnline) {
  Open(1, true, bOnline);
  if (bOnline) {
    NetSetup* pSetup = NetSetup::Create();
    // Slot 0 a player of this machine, slot 1 another device's rival.
    pSetup->SetSlot(0, 1, true);
    pSetup->SetSlot(1, 2, false);
    pSetup->SetNumOccupiedSlots(2);
    NetGame::Init(QebPlatform::Confab::Open(QebPlatform::kResult_Running), true);
    ASSERT_TRUE(NetGame::IsConfabActive());
  }
  MarkBuilding(0.0f, 0.0f, 3);
  MarkBuilding(200.0f, 0.0f, 4);
  WS_System::GetInstance()->GetBuildingManager().SetFadeOut(3, true);
  WS_System::GetInstance()->GetBuildingManager().SetFadeOut(4, true);
  m_pStats->SetCurrentTeamIndex(1);
  MoveTo(2, 200.0f, 0.0f);
  m_pBuildings->EnableVisibility();
  float t = 1.0f;
  Frames(t);
  EXPECT_EQ(IsShown(4), !bOnline);
  EXPECT_EQ(Visible(2), !bOnline);
  EXPECT_EQ(m_pBuildings->IsRevealingBuilding(2), !bOnline);
  MoveTo(0, 0.0f, 0.0f);
  m_pBuildings->EnableVisibility();
  Frames(t);
  EXPECT_TRUE(IsShown(3));
  EXPECT_TRUE(m_pBuildings->IsRevealingBuilding(0));
}

TEST_F(BuildingManTest, OfflineEveryHumanTeamOfAType1MatchRevealsItsBuilding) { RemoteTurnInABuilding(false); }

TEST_F(BuildingManTest, OnlineOnlyTheTeamOnThisMachineRevealsItsBuilding) { RemoteTurnInABuilding(true); }

TEST(BuildingManSetTest, ANinthDifferentBuildingIsLeftOutOfTheEightKeySet) {
  QebAssertCapture asserts;
  struct Guarded {
    BuildingMan::BuildingSet set;
    uint32_t uGuard;
  } g;
  std::memset(&g, 0, sizeof(g));
  g.uGuard = 0xA5A5A5A5u;
  for (uint32_t k = 1; k <= 8; ++k) EXPECT_TRUE(g.set.Add(k));
  EXPECT_TRUE(g.set.Add(4));  // already there
  EXPECT_FALSE(asserts.HasExpression("nNumVisBuildings < kMaxZarnsPerTeam"));
  EXPECT_FALSE(g.set.Add(9));
  EXPECT_FALSE(g.set.Add(10));
  EXPECT_TRUE(asserts.HasExpression("nNumVisBuildings < kMaxZarnsPerTeam"));
  EXPECT_EQ(g.set.m_Count, 8u);
  EXPECT_EQ(g.uGuard, 0xA5A5A5A5u);
  EXPECT_FALSE(g.set.Contains(9));
  EXPECT_TRUE(g.set.Contains(8));
}

TEST_F(BuildingManTest, ARestoredBlockWithAKeyOutsideTheWorldOrABadFlagIsRefusedWhole) {
  Open(0);
  MarkBuilding(0.0f, 0.0f, 5);
  MoveTo(1, 0.0f, 0.0f);
  m_pBuildings->EnableVisibility();
  std::vector<uint8_t> good(m_pBuildings->GetDataSize());
  m_pBuildings->SaveData(good.data());
  ASSERT_EQ(good.size(), BuildingMan::kOwnDataSize + m_pBuildings->BaseManager::GetDataSize());
  struct Case {
    size_t uOffset;
    uint32_t uValue;
  };
  for (const Case& c : {Case{0, WS_BuildingManager::kMaxID + 1}, Case{4 * 47, 0xFFFFFFFFu}, Case{192, 2}, Case{193, 9}}) {
    std::vector<uint8_t> bad = good;
    if (c.uOffset < 192)
      std::memcpy(&bad[c.uOffset], &c.uValue, 4);
    else
      bad[c.uOffset] = static_cast<uint8_t>(c.uValue);
    EXPECT_EQ(m_pBuildings->RestoreData(bad.data()), bad.size());
    EXPECT_EQ(m_pBuildings->GetData().m_CreatureBuilding[1], 5u) << c.uOffset;
    EXPECT_EQ(m_pBuildings->GetData().m_bEnabled, 1u) << c.uOffset;
  }
  // A good block is taken, and the restore hides everything on the next frame.
  std::vector<uint8_t> moved = good;
  const uint32_t uKey = 2;
  std::memcpy(&moved[4 * 1], &uKey, 4);
  m_pBuildings->RestoreData(moved.data());
  m_pBuildings->PostRestoreSnapshot();
  EXPECT_EQ(m_pBuildings->GetData().m_CreatureBuilding[1], 2u);
  EXPECT_TRUE(m_pBuildings->IsResetPending());
}

// The creature tracker answers from the building manager, so a creature
// that speaks inside a building switches the sound manager's "Building"
// reverb on around it, and off once it stands outside.
// A gadget's spot test finds no room inside a building that the creature's
// side does not hold (an enemy inside does not make it theirs), unless the
// gadget may reach into hidden buildings (input flag 26).
TEST_F(BuildingManTest, ASpotTestRefusesABuildingTheCreaturesSideDoesNotHold) {
  Open(0);
  MarkBuilding(0.0f, 0.0f, 3);
  MarkBuilding(300.0f, 0.0f, 5);
  Zarn* pCurrent = m_pZarns->GetZarnEntity(0);  // team 0, alliance 0
  const int32_t iFriend = 1, iEnemy = 2;
  m_pZarns->BeginZarnTurn(0);
  auto spotFree = [pCurrent](float x, float y, bool bHiddenTargets) {
    GadgetParams params;
    pCurrent->FillGadgetParams(params);
    params.m_InputFlags.Set(GadgetParams::kInput_HiddenTargets, bHiddenTargets);
    params.m_RequestFlags.Set(22, true);
    params.m_OutVecX = x;
    params.m_OutVecY = y;
    pCurrent->ApplyGadgetRequests(params);
    return (pCurrent->GetGadgetStatus() & (1u << 10)) != 0;
  };
  // An enemy stands in building 3; building 5 is empty.
  MoveTo(iEnemy, -6.0f, 0.0f);
  m_pBuildings->EnableVisibility();
  EXPECT_TRUE(spotFree(-500.0f, 0.0f, false));  // open air
  EXPECT_FALSE(spotFree(6.0f, 0.0f, false));
  EXPECT_FALSE(spotFree(300.0f, 0.0f, false));
  EXPECT_TRUE(spotFree(6.0f, 0.0f, true));
  EXPECT_TRUE(spotFree(300.0f, 0.0f, true));
  // A creature of the same side walks into building 3: it is theirs now.
  MoveTo(iFriend, 8.0f, 0.0f);
  m_pBuildings->EnableVisibility();
  EXPECT_TRUE(spotFree(-2.0f, 8.0f, false));
  EXPECT_FALSE(spotFree(300.0f, 0.0f, false));
}

TEST_F(BuildingManTest, ACreatureSpeakingInsideABuildingSwitchesTheBuildingReverbOn) {
  Open(0);
  MarkBuilding(0.0f, 0.0f, 4);
  MoveTo(2, 1.0f, 0.0f);
  m_pBuildings->EnableVisibility();
  const ZarnTracker* pTracker = m_pZarns->GetTracker();
  ASSERT_NE(pTracker, nullptr);
  EXPECT_TRUE(pTracker->IsInBuilding(2));
  EXPECT_FALSE(pTracker->IsInBuilding(0));

  QebPtr<XAudioManager> pAudio = new XAudioManager;
  pAudio->Initialise();
  XAudioManager::c_pTheInstance = pAudio.Get();
  {
    QebPtr<SoundResourceMan> pResources = new SoundResourceMan;
    QebPtr<SoundMan> pSoundMan = new SoundMan;
    const int32_t iReverb = pSoundMan->GetReverbIndex();
    ASSERT_NE(pAudio->GetReverb(iReverb), nullptr);
    SoundMan::RequestSpeech(2, "ClassicMale", "TurnStart", false);
    ASSERT_EQ(pSoundMan->GetReverbZarn(), 2);
    pSoundMan->GraphicalUpdate(0.0f);
    EXPECT_TRUE(pAudio->GetReverb(iReverb)->m_bActive);
    // Out of the building (the manager sees it at the next turn's start).
    MoveTo(2, 300.0f, 100.0f);
    m_pBuildings->EnableVisibility();
    EXPECT_FALSE(pTracker->IsInBuilding(2));
    pSoundMan->GraphicalUpdate(0.0f);
    EXPECT_FALSE(pAudio->GetReverb(iReverb)->m_bActive);
    pSoundMan->OnRemoved();
  }
  XAudioManager::c_pTheInstance = nullptr;
}

}  // namespace
