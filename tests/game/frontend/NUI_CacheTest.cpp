#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "game/app/GameFlow.h"
#include "game/app/GameOptions.h"
#include "game/app/InGameTime.h"
#include "common/ui/cRM_Kinds.h"
#include "common/ui/cRM_System.h"
#include "game/equipment/EquipData.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/InputBinder.h"
#include "game/input/Sibling.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "qeb/qebscript/Datum.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/netplay/NetSetup.h"
#include "game/render/CameraMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "tests/game/input/InputTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"
#include "tests/support/MatchSpecSetup.h"
#include "game/audio/SoundResourceMan.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "tests/game/audio/MusicOutputStub.h"
#include "tests/game/saves/SaveTestSupport.h"

namespace {
HRESULT NUI_CacheTestOtherReceiver(const void*) { return S_OK; }

class NUI_CacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NUI_Cache::Destroy();
    GameFlow::SetAction(GameFlow::kAction_MarkPeerMatchLost, nullptr);
    m_pCache = NUI_Cache::Create();
    ASSERT_NE(m_pCache, nullptr);
  }
  void TearDown() override {
    NUI_Cache::Destroy();
    InGameTime::ResetClock();
  }
  NUI_Cache* m_pCache = nullptr;
};
}  // namespace

TEST_F(NUI_CacheTest, AfterConstructionEverySlotIsEmptyAndTheMatchValuesAreReset) {
  for (uint32_t u = 0; u < NETSETUP_MAX_LOBBY_PLAYERS; ++u) {
    EXPECT_EQ(m_pCache->GetLobbyPeep(u), -1) << u;
    EXPECT_EQ(m_pCache->GetGuestNumber(u), -1) << u;
    EXPECT_EQ(m_pCache->GetRoundsWon(u), 0) << u;
  }
  EXPECT_EQ(m_pCache->GetLoadingState(), 0u);
  EXPECT_TRUE(m_pCache->HasMissionLoadFinished());
  EXPECT_FALSE(m_pCache->IsGameLogicActive());
  EXPECT_EQ(m_pCache->m_GoldTime, 1.0f);
  EXPECT_EQ(m_pCache->m_SilverTime, 10.0f);
  EXPECT_EQ(m_pCache->m_BronzeTime, 3600.0f);
  EXPECT_EQ(m_pCache->m_FailureTitle, "FE.TrainingFailed.Title");
  EXPECT_TRUE(m_pCache->m_bReplayIdle);
  EXPECT_EQ(m_pCache->m_CraftPreviewEquipment, 1);

  // A match leaves values behind; ResetMatchValues takes back only its own.
  m_pCache->m_bMissionFailed = true;
  m_pCache->m_bReplayIdle = false;
  m_pCache->SetMissionText("Text");
  m_pCache->SetMissionName("Name");
  m_pCache->SetFailureTitle("FE.Other");
  m_pCache->m_GoldTime = 5.0f;
  m_pCache->SetRoundsWon(2, 3);
  m_pCache->m_LobbyPeeps[1] = 4;
  m_pCache->ResetMatchValues();
  EXPECT_FALSE(m_pCache->m_bMissionFailed);
  EXPECT_TRUE(m_pCache->m_bReplayIdle);
  EXPECT_EQ(m_pCache->GetMissionText(), "");
  EXPECT_EQ(m_pCache->GetMissionName(), "Name");
  EXPECT_EQ(m_pCache->m_FailureTitle, "FE.TrainingFailed.Title");
  EXPECT_EQ(m_pCache->m_GoldTime, 1.0f);
  EXPECT_EQ(m_pCache->GetRoundsWon(2), 3);
  EXPECT_EQ(m_pCache->GetLobbyPeep(1), 4);
  m_pCache->Reset();
  EXPECT_EQ(m_pCache->GetLobbyPeep(1), -1);
}

TEST_F(NUI_CacheTest, LoadingStatesFourAndFiveRaiseAndLowerTheClocksLoadingPauseOnce) {
  ASSERT_EQ(InGameTime::GetPauseRefs(), 0);
  m_pCache->SetInitialLoadingState();
  EXPECT_FALSE(m_pCache->HasMissionLoadFinished());
  m_pCache->AdvanceLoadingState();
  m_pCache->SetLoadingState(3);
  EXPECT_EQ(m_pCache->GetLoadingState(), 3u);
  EXPECT_FALSE(InGameTime::IsPaused());  // 3 touches neither
  m_pCache->SetLoadingState(4);
  EXPECT_EQ(InGameTime::GetPauseRefs(), 1);
  m_pCache->SetLoadingState(4);  // one request, however often it is raised
  EXPECT_EQ(InGameTime::GetPauseRefs(), 1);
  EXPECT_FALSE(m_pCache->HasMissionLoadFinished());
  m_pCache->SetLoadingState(5);
  EXPECT_EQ(InGameTime::GetPauseRefs(), 0);
  EXPECT_TRUE(m_pCache->HasMissionLoadFinished());
  m_pCache->SetLoadingState(5);
  EXPECT_EQ(InGameTime::GetPauseRefs(), 0);

  // A reset in the middle of the fade lets the clock go.
  m_pCache->SetLoadingState(4);
  m_pCache->ResetMatchValues();
  EXPECT_EQ(InGameTime::GetPauseRefs(), 0);
  EXPECT_FALSE(InGameTime::IsLoadingPauseRequested());
}

TEST_F(NUI_CacheTest, CompactingMovesEachPeepDownAtMostOneSlot) {
  struct Case {
    int32_t aIn[6];
    int32_t aOut[6];
  };
  const int32_t A = 7, B = 9;
  for (const Case& c : {Case{{-1, A, -1, B, -1, -1}, {A, -1, B, -1, -1, -1}},
                        Case{{-1, -1, A, -1, -1, -1}, {-1, A, -1, -1, -1, -1}},
                        Case{{A, B, -1, -1, -1, -1}, {A, B, -1, -1, -1, -1}},
                        Case{{-1, -1, -1, -1, -1, A}, {-1, -1, -1, -1, A, -1}}}) {
    m_pCache->SetGuestNumber(3, 2);
    std::memcpy(m_pCache->m_LobbyPeeps, c.aIn, sizeof(c.aIn));
    m_pCache->CompactLobbySlots();
    for (uint32_t u = 0; u < 6; ++u) EXPECT_EQ(m_pCache->GetLobbyPeep(u), c.aOut[u]) << u;
    EXPECT_EQ(m_pCache->GetGuestNumber(3), 2);  // guest numbers stay where they are
  }
}

TEST_F(NUI_CacheTest, IndicesOutsideTheLobbyChangeNothingAndGiveTheEmptyValue) {
  QebAssertCapture capture;
  m_pCache->SetLobbyPeep(6, 3);
  EXPECT_EQ(m_pCache->GetLobbyPeep(6), -1);
  EXPECT_EQ(m_pCache->GetLobbyPeep(0xFFFFFFFFu), -1);
  m_pCache->SetGuestNumber(6, 4);
  EXPECT_EQ(m_pCache->GetGuestNumber(6), -1);
  EXPECT_TRUE(capture.HasExpression("uPlayerIndex < NETSETUP_MAX_LOBBY_PLAYERS"));
  m_pCache->SetRoundsWon(6, 2);
  EXPECT_TRUE(capture.HasExpression("team< NETSETUP_MAX_LOBBY_PLAYERS"));
  EXPECT_EQ(m_pCache->GetRoundsWon(6), 0);
  EXPECT_TRUE(capture.HasExpression("team < NETSETUP_MAX_LOBBY_PLAYERS"));
  for (uint32_t u = 0; u < 6; ++u) {
    EXPECT_EQ(m_pCache->GetLobbyPeep(u), -1);
    EXPECT_EQ(m_pCache->GetGuestNumber(u), -1);
    EXPECT_EQ(m_pCache->GetRoundsWon(u), 0);
  }
  m_pCache->SetRoundsWon(5, 2);
  EXPECT_EQ(m_pCache->GetRoundsWon(5), 2);
  m_pCache->ClearRoundsWon();
  EXPECT_EQ(m_pCache->GetRoundsWon(5), 0);
}

TEST_F(NUI_CacheTest, ResetLobbyKeepsTheFirstSlotAndNeedsTheLobbyService) {
  // Peeps 0..3 are active local players; slot 4 holds peep 7, not active.
  for (PeepIndex u = 0; u < 4; ++u)
    UserMan::SetPeep(u, true, Sibling(QebPlatform::Gamer::CreateLocal(0x1000 + u), static_cast<int32_t>(u)));
  const int32_t kSlots[6] = {0, 1, -1, 3, 7, 2};
  for (uint32_t u = 0; u < 6; ++u) {
    m_pCache->SetLobbyPeep(u, kSlots[u]);
    m_pCache->SetGuestNumber(u, static_cast<int32_t>(u));
  }
  m_pCache->ResetLobby();  // no lobby service: nothing changes
  EXPECT_EQ(m_pCache->GetLobbyPeep(3), 3);
  EXPECT_EQ(m_pCache->GetGuestNumber(3), 3);
  EXPECT_TRUE(UserMan::IsPeepActive(3));
  {
    QebPtr<NetSetup> pLobby(new NetSetup);
    const std::vector<NetSetup::OptionEntry> entries = {{"One", 1}, {"Two", 2}, {"Three", 3}};
    pLobby->SetOption(1, 47, entries, 2);
    pLobby->SetOption(0, 47, entries, 1);
    pLobby->SetNumOccupiedSlots(2);
    pLobby->SetSlot(0, 0x51, true);
    pLobby->SetSlot(1, 0x52, true);
    m_pCache->ResetLobby();
    // The lobby's own table with its first entry; the front end's table
    // keeps its choice.
    EXPECT_EQ(pLobby->GetCurrentOptionList(), 1u);
    EXPECT_EQ(pLobby->GetSelectedOptionIndex(47), 0);
    EXPECT_EQ(pLobby->GetOptionChangeCount(), 1u);
    pLobby->SetCurrentOptionList(0);
    EXPECT_EQ(pLobby->GetSelectedOptionIndex(47), 1);
    EXPECT_FALSE(pLobby->GetSlotFlag(0));
    EXPECT_FALSE(pLobby->GetSlotFlag(1));
  }
  // Slot 0's primary player stays; the players of slots 1, 3 and 5 are let
  // go, the peep of slot 4 was not active and peep 2 (slot 5) too.
  EXPECT_EQ(m_pCache->GetLobbyPeep(0), 0);
  EXPECT_TRUE(UserMan::IsPeepActive(0));
  for (PeepIndex u : {1u, 2u, 3u}) EXPECT_FALSE(UserMan::IsPeepActive(u)) << u;
  for (uint32_t u = 1; u < 6; ++u) EXPECT_EQ(m_pCache->GetLobbyPeep(u), -1) << u;
  for (uint32_t u = 0; u < 6; ++u) EXPECT_EQ(m_pCache->GetGuestNumber(u), -1) << u;
  UserMan::Clear();
}

TEST_F(NUI_CacheTest, TheSettingsCopyStartsAtItsDefaultsAndResetDropsTheEditState) {
  const NUI_Cache::Options& o = m_pCache->m_Options;
  EXPECT_EQ(o.m_MusicVolume, 1.0f);
  EXPECT_EQ(o.m_SoundVolume, 1.0f);
  EXPECT_EQ(o.m_NarrationVolume, 1.0f);
  EXPECT_EQ(o.m_PadCameraSensitivity, 4u);
  EXPECT_TRUE(o.m_bRumble && o.m_bRewardBazooka && o.m_bRewardGrenade && o.m_bSubtitles && o.m_bPreOrderWeapons &&
              o.m_bPreOrderVehicles && o.m_bBloom);
  EXPECT_EQ(o.m_AntiAliasingMode, 0u);
  EXPECT_EQ(o.m_ParticleDetail, 1u);
  EXPECT_EQ(o.m_WaterDetail, 1u);
  EXPECT_EQ(o.m_Blur, 1u);
  EXPECT_FALSE(o.m_bVSync);
  EXPECT_NE(m_pCache->m_pScheme, nullptr);
  EXPECT_NE(m_pCache->m_pEditLandscapeRules, nullptr);

  // Reset drops the key-binding copy, the edited team and the preview
  // scene; the settings copy and the match's mission name stay.
  QebPtr<QebScript::Datum> pEdit(new QebScript::Datum());
  m_pCache->SetKeyBindingEdit(pEdit);
  m_pCache->m_KeyBindingController = 1;
  m_pCache->m_EditTeam.SetNames("Edited", "", "");
  m_pCache->m_LandscapePreviewScene = reinterpret_cast<cRM_Scene*>(&pEdit);
  m_pCache->m_Options.m_MusicVolume = 0.25f;
  m_pCache->SetMissionName("Kept");
  m_pCache->Reset();
  EXPECT_EQ(m_pCache->GetKeyBindingEdit(), nullptr);
  EXPECT_EQ(pEdit->GetRefCount(), 1);  // the cache let its reference go
  EXPECT_EQ(m_pCache->m_KeyBindingController, 0u);
  EXPECT_TRUE(m_pCache->m_EditTeam.GetTeamName().IsEmpty());
  EXPECT_EQ(m_pCache->m_LandscapePreviewScene, nullptr);
  EXPECT_EQ(m_pCache->m_Options.m_MusicVolume, 0.25f);
  EXPECT_EQ(m_pCache->GetMissionName(), "Kept");
}

TEST_F(NUI_CacheTest, GamerPicturesOfComputerTeamsComeFromTheFixedList) {
  const NUI_Cache::XIDTypes& types = NUI_Cache::GetXIDTypes();
  const uint16_t uTeamType = types.m_GameTeam;
  // The pictures are texture ids of the UI (its blank texture, 141).
  const auto Pic = [&types](uint16_t uIndex) { return NUI_Cache::MakeXID(types.m_Texture, uIndex); };
  ASSERT_EQ(types.m_Texture, cRM_System::kTypeTexture);
  // Without the lobby service every owner gets the default picture.
  EXPECT_EQ(m_pCache->GetGamerPictureID(NUI_Cache::MakeXID(uTeamType, 4)), Pic(141));
  QebPtr<NetSetup> pLobby(new NetSetup);
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumTeams(6);
  for (uint32_t t = 0; t < 6; ++t) MatchSpec::SetTeamAICharacter(t, t == 2 ? "" : "Zizodar");
  MatchSpecDebug::EndHack();
  struct Case {
    uint32_t uOwner;
    uint32_t uPicture;
  };
  for (const Case& c :
       {Case{NUI_Cache::MakeXID(uTeamType, 0), Pic(141)}, Case{NUI_Cache::MakeXID(uTeamType, 8), Pic(141)},
        Case{NUI_Cache::MakeXID(uTeamType, 1), Pic(141)}, Case{NUI_Cache::MakeXID(uTeamType, 2), Pic(436)},
        Case{NUI_Cache::MakeXID(uTeamType, 3), Pic(141)},  // a human team without a platform user or gamer
        Case{NUI_Cache::MakeXID(uTeamType, 4), Pic(438)}, Case{NUI_Cache::MakeXID(uTeamType, 6), Pic(440)},
        Case{NUI_Cache::MakeXID(0, 4), Pic(141)}, Case{NUI_Cache::MakeXID(0x7FFF, 4), Pic(141)},
        // A user past the portal's gamers, a leaderboard entry without the
        // service, an offline lobby user without a gamer: the default.
        Case{NUI_Cache::MakeXID(types.m_GameUser, 1), Pic(141)},
        Case{NUI_Cache::MakeXID(types.m_GameLeaderboardEntry, 1), Pic(141)},
        Case{NUI_Cache::MakeXID(types.m_GameOfflineLobbyUser, 2), Pic(141)},
        Case{NUI_Cache::MakeXID(types.m_GameOfflineLobbyUser, 8), Pic(141)},
        // An empty lobby slot has no gamer: no picture at all.
        Case{NUI_Cache::MakeXID(types.m_GameGamerId, 1), 0u}})
    EXPECT_EQ(m_pCache->GetGamerPictureID(c.uOwner), c.uPicture) << std::hex << c.uOwner;
  MatchSpec::Kill();
}

TEST_F(NUI_CacheTest, PoserScenesAreFoundByNameHashOnly) {
  EXPECT_EQ(NUI_Cache::HashPoserName(""), 5381u);
  EXPECT_EQ(NUI_Cache::HashPoserName("a"), (5381u * 33u) ^ 'a');
  // A byte above 0x7F counts as a signed char, sign-extended.
  EXPECT_EQ(NUI_Cache::HashPoserName("\xE9"), (5381u * 33u) ^ 0xFFFFFFE9u);
  EXPECT_EQ(NUI_Cache::HashPoserName("a\xE9"), ((5381u * 33u) ^ 'a') * 33u ^ 0xFFFFFFE9u);
  EXPECT_FALSE(m_pCache->HasPoserScene("Bazooka"));
  EXPECT_EQ(m_pCache->GetPoserSceneID("Bazooka"), NUI_Cache::kInvalidID);
  // No UI resource system can make the scene: no record is added.
  m_pCache->CreatePoserScene("Bazooka");
  EXPECT_TRUE(m_pCache->GetPoserScenes().empty());
  // Two names with one hash are one scene ("bC" and "cb" collide).
  ASSERT_EQ(NUI_Cache::HashPoserName("bC"), NUI_Cache::HashPoserName("cb"));
  m_pCache->m_PoserScenes.push_back({NUI_Cache::HashPoserName("bC"), "bC", 17});
  EXPECT_TRUE(m_pCache->HasPoserScene("cb"));
  EXPECT_EQ(m_pCache->GetPoserSceneID("cb"), 17u);
  m_pCache->ReleasePoserScenes();
  EXPECT_FALSE(m_pCache->HasPoserScene("bC"));
  EXPECT_EQ(m_pCache->FindPoser(3), nullptr);
}

// A poser scene is the UI resource system's scene of the mesh's name,
// showing an instance of the mesh's graphical resource; releasing the scenes
// destroys them and lets the instances go.
TEST_F(NUI_CacheTest, PoserScenesShowAnInstanceOfTheirMeshAndAreReleasedWithIt) {
  cRM_System* pSystem = cRM_System::GetInstance();
  pSystem->DestroyAllResources();
  pSystem->Reset();
  ASSERT_TRUE(pSystem->Initialise(nullptr, 2, false));
  xrmtest::GrmTestScope scope;
  scope.Start();
  xrmtest::TestDescriptor* pMesh = scope.AddDescriptor("Poser.Bazooka");
  const uint32_t uInstancesBefore = pMesh->GetInstanceCount();

  // No graphical resource of the name: no instance, no scene, no record.
  m_pCache->CreatePoserScene("Poser.Missing");
  EXPECT_TRUE(m_pCache->GetPoserScenes().empty());

  const std::string strName = "Poser.Bazooka";
  m_pCache->CreatePoserScene(strName.c_str());
  ASSERT_EQ(m_pCache->GetPoserScenes().size(), 1u);
  const uint32_t uID = m_pCache->GetPoserSceneID("Poser.Bazooka");
  EXPECT_EQ(uID >> 16, cRM_System::kTypeScene);
  auto* pScene = static_cast<cRM_Scene*>(pSystem->GetResource(XID::FromU32(uID)));
  ASSERT_NE(pScene, nullptr);
  EXPECT_EQ(pSystem->FindResource("Poser.Bazooka", cRM_System::kTypeScene), pScene);
  EXPECT_TRUE(pScene->IsMade());
  EXPECT_NE(pScene->GetContent(), nullptr);
  EXPECT_EQ(pMesh->GetInstanceCount(), uInstancesBefore + 1);

  // A second request finds the same scene (another record, one scene).
  m_pCache->CreatePoserScene(strName.c_str());
  ASSERT_EQ(m_pCache->GetPoserScenes().size(), 2u);
  EXPECT_EQ(m_pCache->GetPoserScenes()[1].m_SceneID, uID);

  m_pCache->ReleasePoserScenes();
  EXPECT_TRUE(m_pCache->GetPoserScenes().empty());
  EXPECT_EQ(pSystem->GetResource(XID::FromU32(uID)), nullptr);
  EXPECT_EQ(pSystem->FindResource("Poser.Bazooka", cRM_System::kTypeScene), nullptr);
  scope.pGrm->FlushPendingFrees();
  EXPECT_EQ(pMesh->GetInstanceCount(), uInstancesBefore);
  pSystem->DestroyAllResources();
  pSystem->Reset();
}

// The equipment's "Poser" data makes a record; the jet pack's data names an
// empty mesh (the defaults' value), which leaves the record without a scene
// and is no fault.
TEST_F(NUI_CacheTest, CachingAPoserReadsTheEquipmentsPoserData) {
  equiptest::MountScripts();
  EquipData::Load();
  {
    QebAssertCapture capture;
    m_pCache->CachePoser(7);
    EXPECT_FALSE(capture.HasExpression("false"));
  }
  const NUI_Cache::Poser* pPoser = m_pCache->FindPoser(7);
  ASSERT_NE(pPoser, nullptr);
  EXPECT_EQ(pPoser->m_Equipment, 7);
  EXPECT_TRUE(pPoser->m_ResourceMesh.empty());
  EXPECT_TRUE(m_pCache->GetPoserScenes().empty());
  EXPECT_EQ(m_pCache->FindPoser(8), nullptr);
  {
    QebAssertCapture capture;  // an id outside the table is reported by the data
    m_pCache->CachePoser(500);
  }
  EXPECT_EQ(m_pCache->FindPoser(500), nullptr);
  EquipData::Unload();
}

TEST_F(NUI_CacheTest, TheGameFlowsLeaveMarkReachesTheCacheWhileItIsTheInstance) {
  GameFlow::ActionFn pfnMark = GameFlow::GetAction(GameFlow::kAction_MarkPeerMatchLost);
  ASSERT_NE(pfnMark, nullptr);
  EXPECT_EQ(pfnMark(nullptr), S_OK);
  EXPECT_TRUE(m_pCache->m_bLeaveMatch);
  {
    QebAssertCapture capture;
    EXPECT_EQ(NUI_Cache::Create(), m_pCache);  // a second is reported, the first stays
    EXPECT_TRUE(capture.HasExpression("m_pInstance == nullptr && \"NUI_Cache already exists!\""));
  }
  GameFlow::SetAction(GameFlow::kAction_MarkPeerMatchLost, &NUI_CacheTestOtherReceiver);
  NUI_Cache::Destroy();
  EXPECT_EQ(NUI_Cache::GetInstance(), nullptr);
  EXPECT_EQ(GameFlow::GetAction(GameFlow::kAction_MarkPeerMatchLost), &NUI_CacheTestOtherReceiver);
  GameFlow::SetAction(GameFlow::kAction_MarkPeerMatchLost, nullptr);
  EXPECT_EQ(pfnMark(nullptr), E_FAIL);  // a late call finds no cache and does no harm
}

namespace {

constexpr uint64_t kSettingsGamer = 0x0110000100000321ull;

// The options go into the primary user's save and come back from it;
// applying puts the levels into the audio output whether or not it saves.
class NUI_CacheSettingsTest : public NUI_CacheTest {
 protected:
  void SetUp() override {
    NUI_CacheTest::SetUp();
    SaveGameMan::GetInstance()->Clear();
    ASSERT_TRUE(savetest::StartWithProgramTemplate());
    SaveGame::AddGamer(kSettingsGamer);
    UserMan::GetInstance()->Clear();
    UserMan::GetInstance()->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(kSettingsGamer), 0));
    UserMan::SetPrimaryPeep(0);
    m_pSound = new SoundResourceMan;
  }
  void TearDown() override {
    m_pSound = nullptr;
    UserMan::SetPrimaryPeep(UserMan::kInvalidPeep);
    UserMan::GetInstance()->Clear();
    SaveGameMan::GetInstance()->Clear();
    NUI_CacheTest::TearDown();
  }
  musictest::MusicOutput m_Output;
  QebPtr<SoundResourceMan> m_pSound;
};

}  // namespace

TEST_F(NUI_CacheSettingsTest, ApplyingWithSaveStoresTheOptionsAndLoadingReadsThemBack) {
  NUI_Cache::Options& options = m_pCache->GetOptions();
  options.m_MusicVolume = 0.3f;
  options.m_SoundVolume = 0.6f;
  options.m_NarrationVolume = 0.2f;
  options.m_PadCameraSensitivity = 7;
  options.m_bSubtitles = false;
  const int32_t iDepth = SaveGame::GetLockDepth();
  m_pCache->ApplySettings(true);
  EXPECT_EQ(SaveGame::GetLockDepth(), iDepth);
  EXPECT_FLOAT_EQ(SaveGameHelper::GetMusicVolume(kSettingsGamer), 0.3f);
  EXPECT_FLOAT_EQ(SaveGameHelper::GetSoundVolume(kSettingsGamer), 0.6f);
  EXPECT_FLOAT_EQ(SaveGameHelper::GetNarrationVolume(kSettingsGamer), 0.2f);
  EXPECT_EQ(SaveGameHelper::GetPadCameraSensitivity(kSettingsGamer), 7u);
  EXPECT_FALSE(SaveGameHelper::GetSubtitlesOn(UserMan::GetPeepSibling(0)));
  EXPECT_FLOAT_EQ(m_pSound->GetCategoryVolume(SoundResourceMan::kCategory_Music), 0.3f);
  EXPECT_FLOAT_EQ(m_pSound->GetCategoryVolume(SoundResourceMan::kCategory_SFX), 0.6f);
  EXPECT_FLOAT_EQ(m_pSound->GetCategoryVolume(SoundResourceMan::kCategory_Speech), 0.2f);

  options = NUI_Cache::Options();
  m_pCache->LoadUserSettings();
  EXPECT_FLOAT_EQ(options.m_MusicVolume, 0.3f);
  EXPECT_FLOAT_EQ(options.m_SoundVolume, 0.6f);
  EXPECT_FLOAT_EQ(options.m_NarrationVolume, 0.2f);
  EXPECT_EQ(options.m_PadCameraSensitivity, 7u);
  EXPECT_FALSE(options.m_bSubtitles);
}

// A camera that runs (a match's) takes the sensitivity as the options are
// applied, saved or not: the Apply of the game settings and the revert of
// their Back alike.
TEST_F(NUI_CacheSettingsTest, ApplyingTheOptionsGivesARunningCameraItsNewSensitivity) {
  GameOptions::Create();
  for (const char* pszDevice : {"Mouse", "StickPC", "Keyboard"})
    GameOptions::SetFloat((std::string("Camera.Input.") + pszDevice + ".MoveSpeed").c_str(), 40.0f);
  GameOptions::SetFloat("?PadCameraSensitivity04", 1.0f);
  GameOptions::SetFloat("?MouseCameraSensitivity04", 1.0f);
  GameOptions::SetFloat("?PadCameraSensitivity07", 2.0f);
  GameOptions::SetFloat("?MouseCameraSensitivity07", 0.5f);
  {
    QebPtr<CameraMan> pCamera = new CameraMan;
    pCamera->ReadInputSettings();
    ASSERT_EQ(pCamera->GetDeviceSettings(CameraMan::kDevice_Stick).m_MoveSpeed, 40.0f);
    struct Case {
      uint32_t uSensitivity;
      bool bSave;
      float fStick, fMouse;
    };
    for (const Case& c : {Case{7, true, 80.0f, 20.0f}, Case{4, false, 40.0f, 40.0f}, Case{7, false, 80.0f, 20.0f}}) {
      m_pCache->GetOptions().m_PadCameraSensitivity = c.uSensitivity;
      m_pCache->ApplySettings(c.bSave);
      EXPECT_EQ(pCamera->GetDeviceSettings(CameraMan::kDevice_Stick).m_MoveSpeed, c.fStick) << c.uSensitivity;
      EXPECT_EQ(pCamera->GetDeviceSettings(CameraMan::kDevice_Mouse).m_MoveSpeed, c.fMouse) << c.uSensitivity;
      // The keyboard's speed is not the slider's.
      EXPECT_EQ(pCamera->GetDeviceSettings(CameraMan::kDevice_Keyboard).m_MoveSpeed, 40.0f);
    }
    EXPECT_EQ(SaveGameHelper::GetPadCameraSensitivity(kSettingsGamer), 7u);
  }
  GameOptions::Release();
}

TEST_F(NUI_CacheSettingsTest, WithoutAnActivePrimaryUserNothingIsSavedOrReadButTheLevelsApply) {
  UserMan::SetPrimaryPeep(UserMan::kInvalidPeep);
  const float fSaved = SaveGameHelper::GetMusicVolume(kSettingsGamer);
  m_pCache->GetOptions().m_MusicVolume = 0.25f;
  {
    QebAssertCapture capture;
    m_pCache->ApplySettings(true);
    EXPECT_TRUE(capture.HasExpression("userToken.IsValid()"));
    m_pCache->LoadUserSettings();
  }
  EXPECT_EQ(SaveGameHelper::GetMusicVolume(kSettingsGamer), fSaved);
  EXPECT_EQ(m_pCache->GetOptions().m_MusicVolume, 0.25f);
  EXPECT_FLOAT_EQ(m_pSound->GetCategoryVolume(SoundResourceMan::kCategory_Music), 0.25f);
  // Without saving, a user's data is left alone.
  UserMan::SetPrimaryPeep(0);
  m_pCache->ApplySettings(false);
  EXPECT_EQ(SaveGameHelper::GetMusicVolume(kSettingsGamer), fSaved);
}

// Levels the screens leave out of range or not a number are clamped before
// they reach the save or the audio output, which never reports a level
// above 1.
TEST_F(NUI_CacheSettingsTest, LevelsOutOfRangeAreClampedBeforeTheyAreSavedOrPlayed) {
  NUI_Cache::Options& options = m_pCache->GetOptions();
  options.m_MusicVolume = 1.7f;
  options.m_SoundVolume = -0.2f;
  options.m_NarrationVolume = std::numeric_limits<float>::quiet_NaN();
  QebAssertCapture asserts;
  m_pCache->ApplySettings(true);
  EXPECT_FALSE(asserts.HasExpression("<= 1.0f"));
  EXPECT_EQ(options.m_MusicVolume, 1.0f);
  EXPECT_EQ(options.m_SoundVolume, 0.0f);
  EXPECT_EQ(options.m_NarrationVolume, 0.0f);
  EXPECT_FLOAT_EQ(SaveGameHelper::GetMusicVolume(kSettingsGamer), 1.0f);
  EXPECT_FLOAT_EQ(SaveGameHelper::GetSoundVolume(kSettingsGamer), 0.0f);
  EXPECT_FLOAT_EQ(SaveGameHelper::GetNarrationVolume(kSettingsGamer), 0.0f);
  EXPECT_FLOAT_EQ(m_pSound->GetCategoryVolume(SoundResourceMan::kCategory_Music), 1.0f);
  EXPECT_FLOAT_EQ(m_pSound->GetCategoryVolume(SoundResourceMan::kCategory_Speech), 0.0f);
  // Without saving too.
  options.m_MusicVolume = 3.0f;
  m_pCache->ApplySettings(false);
  EXPECT_FALSE(asserts.HasExpression("<= 1.0f"));
  EXPECT_FLOAT_EQ(m_pSound->GetCategoryVolume(SoundResourceMan::kCategory_Music), 1.0f);
}

// The reward weapon flags go into the player's team in use and the save's
// flags of the saved teams; loading reads them back from the team.
TEST_F(NUI_CacheSettingsTest, TheRewardWeaponFlagsAreThePlayersTeamsAndAreSavedWithIt) {
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  pTeams->Clear();
  UserTeam team(0);
  team.SetNames("Rewarded", "", "");
  ASSERT_TRUE(pTeams->AddTeam(team));
  pTeams->SetTeamInUse(0, "Rewarded");
  NUI_Cache::Options& options = m_pCache->GetOptions();
  options.m_bRewardBazooka = false;
  options.m_bRewardGrenade = true;
  m_pCache->ApplySettings(true);
  const UserTeam* pInUse = pTeams->FindTeamForPeep(0);
  ASSERT_NE(pInUse, nullptr);
  EXPECT_FALSE(pInUse->UsesRewardBazooka());
  EXPECT_TRUE(pInUse->UsesRewardGrenade());
  EXPECT_FALSE(SaveGameHelper::GetUsesRewardBazooka(kSettingsGamer));
  EXPECT_TRUE(SaveGameHelper::GetUsesRewardGrenade(kSettingsGamer));

  options = NUI_Cache::Options();
  m_pCache->LoadUserSettings();
  EXPECT_FALSE(options.m_bRewardBazooka);
  EXPECT_TRUE(options.m_bRewardGrenade);
  pTeams->Clear();
}

// Committing the edited team stores it over the player's saved team of its
// name and into the save data; a pending new name renames the cache's copy
// and the saved-team list's, and the save data's entry takes the new name
// in place of the old, so that a later save of the list writes no second
// entry of the team.
TEST_F(NUI_CacheSettingsTest, CommittingTheEditedTeamRenamesItOnceEverywhere) {
  UserTeamMan::SetSaveAccess(SaveGameHelper::GetUserTeamSaveAccess());
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  pTeams->Clear();
  UserTeam saved(0);
  saved.SetNames("Old Name", "", "");
  ASSERT_TRUE(pTeams->AddTeam(saved));
  pTeams->SetTeamInUse(0, "Old Name");
  const int32_t iIndex = pTeams->FindTeamByName(0, "Old Name");
  SaveGameHelper::SaveUserTeam(UserMan::GetPeepSibling(0), &saved);

  m_pCache->m_EditTeam = saved;
  m_pCache->m_EditTeam.SetSpeechBank("ClassicMale");
  m_pCache->m_EditTeam.SetPendingName("New Name");
  m_pCache->CommitEditTeam();

  const UserTeam* pStored = pTeams->GetTeam(iIndex);
  ASSERT_NE(pStored, nullptr);
  EXPECT_EQ(pStored->GetTeamName(), "New Name");
  EXPECT_FALSE(pStored->HasPendingName());
  EXPECT_EQ(pStored->GetSpeechBank(), "ClassicMale");
  EXPECT_EQ(m_pCache->m_EditTeam.GetTeamName(), "New Name");
  EXPECT_FALSE(m_pCache->m_EditTeam.HasPendingName());
  EXPECT_TRUE(m_pCache->m_EditTeam.GetPendingName().IsEmpty());
  EXPECT_FALSE(m_pCache->m_EditTeam.IsChanged());

  uint32_t uCount = 0;
  const std::unique_ptr<UserTeam[]> pSaved = SaveGameHelper::GetUserTeams(UserMan::GetPeepSibling(0), uCount);
  uint32_t uNew = 0, uOld = 0;
  for (uint32_t u = 0; u < uCount; ++u) {
    if (pSaved[u].GetTeamName() == "New Name") ++uNew;
    if (pSaved[u].GetTeamName() == "Old Name") ++uOld;
  }
  EXPECT_EQ(uNew, 1u);
  EXPECT_EQ(uOld, 0u);
  // The list saved again: still one entry.
  pTeams->Save(0, false);
  uNew = 0;
  const std::unique_ptr<UserTeam[]> pAgain = SaveGameHelper::GetUserTeams(UserMan::GetPeepSibling(0), uCount);
  for (uint32_t u = 0; u < uCount; ++u) uNew += pAgain[u].GetTeamName() == "New Name" ? 1u : 0u;
  EXPECT_EQ(uNew, 1u);

  // A team of no saved name stores nothing in the list.
  m_pCache->m_EditTeam.SetNames("Unknown", "", "");
  m_pCache->CommitEditTeam();
  EXPECT_EQ(pTeams->GetTeam(iIndex)->GetTeamName(), "New Name");
  pTeams->Clear();
  UserTeamMan::SetSaveAccess(UserTeamMan::SaveAccess{});
}

namespace {

QebPtr<QebScript::Datum> BinderTree(const char* pszText) {
  return QebScript::Datum::Parse("binder", pszText, pszText + std::strlen(pszText));
}

}  // namespace

// The key-binding copy starts from the player's saved bindings; it is
// complete for a controller kind when no remappable action is unresolved
// for it (an empty key on the keyboard, "DUPLICATE" on the pad), never for
// kind 2; storing it writes the save's bindings.
TEST_F(NUI_CacheSettingsTest, TheKeyBindingCopyComesFromTheSaveAndIsCheckedPerControllerKind) {
  const Sibling sibling = UserMan::GetPeepSibling(0);
  EXPECT_FALSE(m_pCache->SaveKeyBindings());  // no copy: nothing stored
  const QebPtr<QebScript::Datum> pSaved = BinderTree(
      "Binder = {\n"
      "  Fire = Get { Source = Keyboard; Action = Return; }\n"
      "  Jump = Get { Source = GamePad; Action = A; }\n"
      "}\n");
  SaveGameHelper::SetBinder(sibling, pSaved.Get());
  m_pCache->BeginKeyBindingEdit();
  QebScript::Datum* pEdit = m_pCache->GetKeyBindingEdit();
  ASSERT_NE(pEdit, nullptr);
  ASSERT_EQ(pEdit->GetChildCount(), 2u);
  EXPECT_STREQ(pEdit->GetChild(0u)->GetNameText(), "Fire");

  const struct {
    uint32_t uController;
    const char* pszFireKey;
    const char* pszJumpButton;
    bool bComplete;
    const char* pszUnbound;  // the action named as left unresolved
  } kCases[] = {
      {0, "Return", "A", true, ""},      {1, "Return", "A", true, ""},
      {2, "Return", "A", false, ""},     {0, "", "A", false, "Fire"},
      {1, "", "A", true, ""},            {1, "Return", "DUPLICATE", false, "Jump"},
      {0, "Return", "DUPLICATE", true, ""},
  };
  for (const auto& c : kCases) {
    pEdit->Find("Fire.Action")->SetValueText(c.pszFireKey);
    pEdit->Find("Jump.Action")->SetValueText(c.pszJumpButton);
    m_pCache->m_KeyBindingController = c.uController;
    EXPECT_EQ(m_pCache->AreKeyBindingsComplete(), c.bComplete)
        << c.uController << " '" << c.pszFireKey << "' '" << c.pszJumpButton << "'";
    const QebScript::Datum* pUnbound = m_pCache->FindUnboundKeyBinding();
    EXPECT_STREQ(pUnbound != nullptr ? pUnbound->GetNameText() : "", c.pszUnbound) << c.uController;
  }

  // Stored: the save holds the edited copy.
  pEdit->Find("Fire.Action")->SetValueText("F");
  pEdit->Find("Jump.Action")->SetValueText("B");
  EXPECT_TRUE(m_pCache->SaveKeyBindings());
  QebPtr<QebScript::Datum> pStored;
  ASSERT_TRUE(SUCCEEDED(SaveGameHelper::GetBinder(pStored, sibling)));
  ASSERT_NE(pStored->Find("Fire.Action"), nullptr);
  EXPECT_STREQ(pStored->Find("Fire.Action")->GetValueText(), "F");
  EXPECT_STREQ(pStored->Find("Jump.Action")->GetValueText(), "B");

  // Without an active primary player there is no copy to edit.
  UserMan::SetPrimaryPeep(UserMan::kInvalidPeep);
  m_pCache->BeginKeyBindingEdit();
  EXPECT_EQ(m_pCache->GetKeyBindingEdit(), nullptr);
  m_pCache->m_KeyBindingController = 0;
  EXPECT_FALSE(m_pCache->AreKeyBindingsComplete());
}

// Restoring the defaults gives each action of the copy its default binding
// for the edited kind; an action without a default is reported and kept.
TEST_F(NUI_CacheSettingsTest, RestoringTheDefaultsReportsAnActionWithoutOne) {
  const QebPtr<QebScript::Datum> pSaved =
      BinderTree("Binder = { NoSuchAction = Get { Source = Keyboard; Action = Q; } }\n");
  SaveGameHelper::SetBinder(UserMan::GetPeepSibling(0), pSaved.Get());
  m_pCache->BeginKeyBindingEdit();
  ASSERT_NE(m_pCache->GetKeyBindingEdit(), nullptr);
  m_pCache->m_KeyBindingController = 0;
  QebAssertCapture asserts;
  m_pCache->RestoreDefaultBindings();
  EXPECT_TRUE(asserts.HasExpression("pDefault != NULL"));
  EXPECT_STREQ(m_pCache->GetKeyBindingEdit()->Find("NoSuchAction.Action")->GetValueText(), "Q");
  // Kind 2 edits nothing: no report.
  asserts.Clear();
  m_pCache->m_KeyBindingController = 2;
  m_pCache->RestoreDefaultBindings();
  EXPECT_EQ(asserts.Count(), 0u);
}

// Without the game application and its render manager, loading reports
// both and still reads the player's saved options, and the key-binding copy
// the controls screens edit is taken afresh from the saved bindings (a copy:
// an edit leaves the save alone until it is stored).
TEST_F(NUI_CacheSettingsTest, LoadingWithoutTheApplicationReportsItAndReadsTheSave) {
  SaveGameHelper::SetMusicVolume(kSettingsGamer, 0.4f);
  const Sibling sibling = UserMan::GetPeepSibling(0);
  SaveGameHelper::SetBinder(sibling,
                            BinderTree("Binder = { Fire = Get { Source = Keyboard; Action = Return; } }\n").Get());
  QebAssertCapture asserts;
  m_pCache->LoadUserSettings();
  EXPECT_TRUE(asserts.HasExpression("pGameApp != NULL"));
  EXPECT_TRUE(asserts.HasExpression("QebGetRenderManager() != NULL"));
  EXPECT_FLOAT_EQ(m_pCache->GetOptions().m_MusicVolume, 0.4f);
  QebScript::Datum* pEdit = m_pCache->GetKeyBindingEdit();
  ASSERT_NE(pEdit, nullptr);
  ASSERT_NE(pEdit->Find("Fire.Action"), nullptr);
  EXPECT_STREQ(pEdit->Find("Fire.Action")->GetValueText(), "Return");
  pEdit->Find("Fire.Action")->SetValueText("J");
  QebPtr<QebScript::Datum> pStored;
  ASSERT_TRUE(SUCCEEDED(SaveGameHelper::GetBinder(pStored, sibling)));
  EXPECT_STREQ(pStored->Find("Fire.Action")->GetValueText(), "Return");
  // Loading again drops the edit.
  m_pCache->LoadUserSettings();
  EXPECT_STREQ(m_pCache->GetKeyBindingEdit()->Find("Fire.Action")->GetValueText(), "Return");
}

namespace {

// A match's keyboard player with the input layer as the program sets it
// up: a signed-in player (its bindings in the save data, read back at its
// team's turn) on team 0, and a guest without a profile anywhere on
// team 1.
class NUI_CacheMatchBindingsTest : public NUI_CacheTest {
 protected:
  void SetUp() override {
    NUI_CacheTest::SetUp();
    SaveGameMan::GetInstance()->Clear();
    ASSERT_TRUE(savetest::StartWithProgramTemplate());
    SaveGame::AddGamer(kSettingsGamer);
    SaveGameHelper::InstallUserSaveHooks();
    m_Sibling = Sibling(QebPlatform::Gamer::CreateLocal(kSettingsGamer), 0);
    m_uPlayer = UserMan::AddPeepForSibling(m_Sibling);
    m_uGuest = UserMan::AddGuestPeep();
    ASSERT_NE(m_uPlayer, UserMan::kInvalidPeep);
    ASSERT_NE(m_uGuest, UserMan::kInvalidPeep);
    UserMan::SetPeepTeam(m_uPlayer, 0);
    UserMan::SetPeepTeam(m_uGuest, 1);
    UserMan::ReloadPeepBindings(m_uPlayer);
  }
  void TearDown() override {
    Release();
    UserMan::RemovePeep(m_uGuest);
    UserMan::RemovePeep(m_uPlayer);
    UserMan::SetSaveHooks(UserMan::SaveHooks{});
    SaveGameMan::GetInstance()->Clear();
    NUI_CacheTest::TearDown();
  }
  // The fire channel with only the key down.
  float FireWith(PeepIndex uPeep, const char* pszKey) const {
    Release();
    InputTestSupport::Registry::Press(m_Registry.pKeyboard.Get(), pszKey, 1.0f);
    float f = -99.0f;
    UserMan::GetPeepBinder(uPeep)->GetChannelValueByName("ZarnFireWeapon", &f);
    Release();
    return f;
  }
  void Release() const {
    for (uint32_t i = 0; i < m_Registry.pKeyboard->GetActionCount(); ++i) m_Registry.pKeyboard->SetActionValue(i, 0.0f);
  }
  // A copy of the peep's bindings with the fire's keyboard key replaced.
  QebPtr<QebScript::Datum> CopyWithFireOn(PeepIndex uPeep, const char* pszKey) const {
    QebPtr<QebScript::Datum> pCopy = UserMan::GetPeepBinder(uPeep)->ToDatum();
    QebScript::Datum* pSpace = FindKeyboardAction(pCopy ? pCopy->FindChild("ZarnFireWeapon") : nullptr);
    EXPECT_NE(pSpace, nullptr);
    if (pSpace != nullptr) pSpace->SetValueText(pszKey);
    return pCopy;
  }
  static QebScript::Datum* FindKeyboardAction(QebScript::Datum* pNode) {
    if (pNode == nullptr) return nullptr;
    const QebScript::Datum* pSource = pNode->FindChild("Source");
    if (pSource != nullptr && std::strcmp(pSource->GetValueText(), "Keyboard") == 0) return pNode->FindChild("Action");
    for (uint32_t i = 0; i < pNode->GetChildCount(); ++i)
      if (QebScript::Datum* pFound = FindKeyboardAction(pNode->GetChild(i))) return pFound;
    return nullptr;
  }
  std::string SavedFireKey() const {
    QebPtr<QebScript::Datum> pSaved;
    if (FAILED(SaveGameHelper::GetBinder(pSaved, m_Sibling)) || !pSaved) return "(none)";
    const QebScript::Datum* pAction = FindKeyboardAction(pSaved->FindChild("ZarnFireWeapon"));
    return pAction != nullptr ? pAction->GetValueText() : "(no key)";
  }

  InputTestSupport::Registry m_Registry;
  Sibling m_Sibling;
  PeepIndex m_uPlayer = UserMan::kInvalidPeep;
  PeepIndex m_uGuest = UserMan::kInvalidPeep;
};

}  // namespace

// The copy committed in a match: during its own team's turn the signed-in
// player fires with the new key at once, the old one does nothing, and its
// save holds the new key; sitting out the other team's turn it gets no
// input until its team plays and then the saved key; a guest without a
// save keeps the key in its binder and nothing is saved for it.
TEST_F(NUI_CacheMatchBindingsTest, TheCopyCommittedInAMatchBindsTheKeyAtOnceOrAtTheTeamsTurnAndSavesAPlayers) {
  EXPECT_EQ(FireWith(m_uPlayer, "Space"), 1.0f);
  EXPECT_FALSE(m_pCache->CommitKeyBindingsInMatch(m_uPlayer));  // no copy: nothing changes
  EXPECT_EQ(SavedFireKey(), "(none)");

  // Its own turn: in effect at once, and saved.
  m_pCache->SetKeyBindingEdit(CopyWithFireOn(m_uPlayer, "G"));
  ASSERT_TRUE(UserMan::HasPeepBindings(m_uPlayer));
  EXPECT_TRUE(m_pCache->CommitKeyBindingsInMatch(m_uPlayer));
  EXPECT_EQ(FireWith(m_uPlayer, "G"), 1.0f);
  EXPECT_EQ(FireWith(m_uPlayer, "Space"), 0.0f);
  EXPECT_EQ(SavedFireKey(), "G");

  // Sitting out team 1's turn: no input now, the saved key at its turn.
  m_pCache->SetKeyBindingEdit(CopyWithFireOn(m_uPlayer, "H"));
  UserMan::RebindTeamPeeps(1);
  ASSERT_FALSE(UserMan::HasPeepBindings(m_uPlayer));
  EXPECT_TRUE(m_pCache->CommitKeyBindingsInMatch(m_uPlayer));
  EXPECT_FALSE(UserMan::HasPeepBindings(m_uPlayer));
  EXPECT_EQ(SavedFireKey(), "H");
  UserMan::RebindTeamPeeps(0);
  EXPECT_EQ(FireWith(m_uPlayer, "H"), 1.0f);
  EXPECT_EQ(FireWith(m_uPlayer, "G"), 0.0f);

  // A guest without a save: its binder takes the key, the player's save is
  // left as it was.
  UserMan::ReloadPeepBindings(m_uGuest);
  ASSERT_TRUE(UserMan::HasPeepBindings(m_uGuest));
  m_pCache->SetKeyBindingEdit(CopyWithFireOn(m_uGuest, "J"));
  EXPECT_TRUE(m_pCache->CommitKeyBindingsInMatch(m_uGuest));
  EXPECT_EQ(FireWith(m_uGuest, "J"), 1.0f);
  EXPECT_EQ(FireWith(m_uGuest, "Space"), 0.0f);
  EXPECT_EQ(SavedFireKey(), "H");

  // No such peep: nothing.
  EXPECT_FALSE(m_pCache->CommitKeyBindingsInMatch(UserMan::kInvalidPeep));
}
