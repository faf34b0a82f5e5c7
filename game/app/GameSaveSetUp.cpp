#include "game/app/GameSaveSetUp.h"

#include <memory>
#include <string>
#include <vector>

#include "game/app/GameApp.h"
#include "game/audio/SoundMan.h"
#include "game/audio/SoundResourceMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/RawInputTranslator.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/matchspec/SchemeMan.h"
#include "game/netplay/Platform.h"
#include "game/progression/CriteriaMan.h"
#include "game/progression/MilestoneMan.h"
#include "game/progression/ProgressTrackerImpl.h"
#include "game/progression/ProgressTracking.h"
#include "game/progression/RewardsMan.h"
#include "game/progression/TallyMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/SaveData.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "qeb/xbase/StandardWrappers.h"

namespace GameSaveSetUp {

namespace {

// The gamer's tracker as loaded: how many progress ids it holds, which are
// complete, and each mission's unlock.
void LogProgress(const QebPlatform::Gamer& gamer) {
  ProgressTracking::ProgressTracker* pTracker = ProgressTracking::GetTracker(gamer);
  const auto* pImpl = dynamic_cast<const ProgressTracking::ProgressTrackerImpl*>(pTracker);
  if (pImpl == nullptr) return;
  std::string strComplete;
  for (uint32_t i = kNumFixedProgressIds; i < pImpl->GetEntryCount(); ++i)
    if (pTracker->IsComplete(i))
      strComplete += std::string(strComplete.empty() ? "" : ", ") + ProgressTracking::GetCriteriaName(i);
  GameApp::Log(20, "GameApp", "ProgressTracking: gamer %llu has a tracker of %u progress ids; complete: %s",
               static_cast<unsigned long long>(gamer.GetCode()), pImpl->GetEntryCount(),
               strComplete.empty() ? "none" : strComplete.c_str());
  if (RGCampaign* pMissions = RGCampaign::GetController())
    for (const auto& entry : pMissions->m_List)
      if (!entry.record.Unlocks.IsEmpty())
        GameApp::Log(20, "GameApp", "ProgressTracking: mission %s unlocks %s: %s", entry.record.Name.c_str(),
                     entry.record.Unlocks.c_str(),
                     pTracker->IsComplete(ProgressTracking::GetCriteriaIndex(entry.record.Unlocks))
                         ? "unlocked"
                         : "locked");
}

}  // namespace

void InstallHooks() {
  SaveGameMan::Hooks hooks;
  hooks.pfnSetVolumes = [](float fMusic, float fSound, float fNarration, float fMaster) {
    if (SoundResourceMan* pSounds = SoundResourceMan::GetInstance())
      pSounds->SetVolumes(fMusic, fSound, fNarration, fMaster);
    if (SoundMan* pSound = SoundMan::GetInstance()) pSound->CacheVolumes();
    // The options screens start from the levels the save holds.
    if (NUI_Cache* pCache = NUI_Cache::GetInstance()) {
      pCache->GetOptions().m_MusicVolume = fMusic;
      pCache->GetOptions().m_SoundVolume = fSound;
      pCache->GetOptions().m_NarrationVolume = fNarration;
    }
  };
  hooks.pfnRemoveUserSchemes = [](PeepIndex uPeep) { SchemeMan::RemoveGamerSchemes(uPeep); };
  hooks.pfnAddUserScheme = [](PeepIndex uPeep, QebScript::Datum* pScheme) {
    if (SchemeMan::CanAddUserScheme(uPeep)) SchemeMan::AddUserScheme(uPeep, pScheme);
  };
  // The peep's saved teams come from its gamer's main data; the team named
  // by its "LastActiveTeam" is in use.
  hooks.pfnRemoveUserTeams = [](PeepIndex uPeep) { UserTeamMan::GetInstance()->RemoveTeamsOfOwner(uPeep); };
  hooks.pfnLoadUserTeams = [](PeepIndex uPeep) {
    if (!UserMan::IsPeepActive(uPeep)) return;
    UserTeamMan* pTeams = UserTeamMan::GetInstance();
    const uint32_t uBefore = pTeams->GetTeamCount();
    pTeams->Load(uPeep);
    QebPrintf("SaveGameMan: %u saved teams of peep %u loaded\n", pTeams->GetTeamCount() - uBefore,
              static_cast<uint32_t>(uPeep));
  };
  // The gamer's progress tracker reads the saved progress locks: a gamer
  // loaded again gets a new one.
  hooks.pfnAddProgressGamer = [](const QebPlatform::Gamer& gamer) {
    ProgressTracking::RefreshGamer(gamer);
    ProgressTracking::AddGamer(gamer);
    LogProgress(gamer);
  };
  hooks.pfnRemoveProgressGamer = [](const QebPlatform::Gamer& gamer) {
    ProgressTracking::RemoveGamer(gamer);
  };
  hooks.pfnResetCriteriaNames = [] { ProgressTracking::InitialiseCriteriaNames(); };
  hooks.pfnShutdownProgress = [] { ProgressTracking::Shutdown(); };
  // The flags are the loaded gamer's: the primary user may not be known yet
  // when the save of the signed-in player has been read.
  hooks.pfnLoadRewards = [](const QebPlatform::Gamer& gamer) {
    if (RewardsMan* pRewards = RewardsMan::GetInstance()) pRewards->LoadFromSave(gamer.GetCode());
  };
  // The milestones are read with the primary user's save, which creates
  // their criteria for that save's gamer; then the gamer's criteria start
  // taking events.
  hooks.pfnLoadMilestones = [](const QebPlatform::Gamer& gamer) {
    if (MilestoneMan* pMilestones = MilestoneMan::GetInstance()) pMilestones->LoadMilestones(gamer);
  };
  hooks.pfnInitialiseCriteria = [](const QebPlatform::Gamer& gamer) {
    if (CriteriaMan* pCriteria = CriteriaMan::GetInstance()) pCriteria->InitialiseGamer(gamer);
  };
  // A save waits for one pass of the criteria and then of the milestones,
  // so that every criterion and milestone is up to date when it is written.
  hooks.pfnPrepareSave = [] {
    if (CriteriaMan* pCriteria = CriteriaMan::GetInstance()) pCriteria->PrepareSave();
  };
  hooks.pfnIsSavePassComplete = [] {
    const CriteriaMan* pCriteria = CriteriaMan::GetInstance();
    return pCriteria == nullptr || pCriteria->IsSavePassComplete();
  };
  hooks.pfnBeginSavePass = [] {
    GameApp::Log(20, "GameApp", "SaveGameMan: the criteria pass is complete");
    if (MilestoneMan* pMilestones = MilestoneMan::GetInstance()) pMilestones->BeginSavePass();
  };
  hooks.pfnIsMilestonePassComplete = [] {
    const MilestoneMan* pMilestones = MilestoneMan::GetInstance();
    return pMilestones == nullptr || pMilestones->IsPassComplete();
  };
  hooks.pfnWriteProgress = [] {
    GameApp::Log(20, "GameApp", "SaveGameMan: the milestone pass is complete");
    if (MilestoneMan* pMilestones = MilestoneMan::GetInstance()) pMilestones->SaveProgress();
    if (CriteriaMan* pCriteria = CriteriaMan::GetInstance()) pCriteria->WriteChangedStates();
  };
  // A gamer's files are asked of the platform's storage: a gamer signed in
  // before it runs waits for it.
  hooks.pfnSignedInGamer = [] {
    const bool bReady =
        Platform::GetPortal().IsValid() && Platform::GetStorage().GetResult() == QebPlatform::kResult_Running;
    return bReady ? SignedInGamer() : QebPlatform::Gamer();
  };
  hooks.pfnSetMouseSensitivity = [](float fSensitivity) {
    if (RawInputTranslator* pInput = RawInputTranslator::GetInstance()) pInput->SetMouseSensitivity(fSensitivity);
  };
  SaveGameMan::SetHooks(hooks);
  // The saved teams reach the save data through the save accessors; a team
  // saved after an edit is tallied, the front end edits the team that is in
  // use, and a save asked for now starts when the save manager is idle.
  UserTeamMan::SaveAccess teams = SaveGameHelper::GetUserTeamSaveAccess();
  teams.pfnReportTeamEdited = [](const Sibling&, uint32_t uIndex) {
    if (TallyMan* pTally = TallyMan::GetInstance()) {
      UserEventInfo info;
      info.m_infoType = UserEventInfo::kTeamSaved;
      info.m_Value = uIndex;
      pTally->TallyUserEvent(info);
    }
  };
  teams.pfnSaveNow = [] {
    SaveGameMan* pSaves = SaveGameMan::GetInstance();
    if (pSaves->IsIdle()) pSaves->SaveAll();
  };
  teams.pfnSetEditedTeam = [](const UserTeam& rTeam) {
    if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->m_EditTeam = rTeam;
  };
  UserTeamMan::SetSaveAccess(teams);
}

QebPlatform::Gamer SignedInGamer() {
  QebPlatform::Gamer gamer;
  const std::vector<QebPlatform::Gamer> gamers = Platform::GetPortal().GetGamers();
  if (!gamers.empty()) gamer = gamers.front();
  if (!gamer.IsValid()) gamer = UserMan::GetPeepSibling(UserMan::GetPrimaryPeep()).GetGamer();
  return gamer;
}

HRESULT Run() {
  SaveGame::Initialise();
  InstallHooks();
  const QebPlatform::Gamer gamer = SignedInGamer();
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  if (!gamer.IsValid()) {
    // The platform may sign the player in a little later (its answers come
    // in their own time): that gamer's save is loaded then.
    GameApp::Log(20, "GameApp",
                 "SaveGameMan: no gamer is signed in at start-up: the first one signed in is loaded");
    pSaves->AwaitSignIn();
    return S_OK;
  }
  if (pSaves->IsGamerRegistered(gamer)) return S_OK;
  pSaves->SetUpGamer(gamer);
  pSaves->LoadGamer(gamer, true);
  GameApp::Log(20, "GameApp", "SaveGameMan: loading the save of gamer %llu", static_cast<unsigned long long>(gamer.GetCode()));
  return S_OK;
}

}  // namespace GameSaveSetUp
