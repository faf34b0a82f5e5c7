#include "game/uicallbacks/nds_debug.h"

#include "common/ui/cNDS_Query.h"
#include "common/eventsystem/ES_System.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/effects/GibletMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/frontend/NUI_Cache.h"
#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/teams/TeamLogic.h"
#include "qeb/xbase/StandardWrappers.h"

namespace NDSInterface_debug {

namespace {

constexpr int32_t kLastEquipId = 125;
constexpr uint32_t kIngredientsPerEquip = 100;
constexpr uint32_t kTrainingMatch = 1;
constexpr uint32_t kFirstMissionMatch = 2;
constexpr uint32_t kLastMissionMatch = 4;

// The round-time button was pressed in this run (never cleared).
bool g_bRoundTimePressed = false;

// The switches change the simulation on this machine alone, which would
// part it from its peers: in a network match every one of them answers 1
// and changes nothing. The override fields answer to the match itself,
// not to their own override, so that they can switch it off again.
bool IsInert() { return MatchSpec::GetIsNetworkGame(); }
bool IsInertForOverride() { return MatchSpec::GetIsNetworkGame() && !MatchSpec::GetForceNetworkGame(); }

// A game option's state, false when it cannot be read.
bool ReadOption(const char* pszPath) {
  bool bValue = false;
  if (GameOptions::GetBool(pszPath, bValue) < 0) return false;
  return bValue;
}

// A switch flipped or a button pressed on the debug page, for the log.
void Report(const char* pszName, const char* pszWhat) { QebPrintf("nds_debug: %s %s\n", pszName, pszWhat); }

// The check-box pattern: an action stores the opposite of the state read;
// the value is the state.
template <class Read, class Write>
int FlagToggle(cNDS_Query* pQuery, const char* pszName, Read read, Write write) {
  bool bValue = read();
  if (NDS_IsUserAction(pQuery)) {
    bValue = !bValue;
    write(bValue);
    Report(pszName, bValue ? "switched on" : "switched off");
  }
  pQuery->m_Value = bValue ? 1 : 0;
  return 1;
}

// The check box over a game option.
int OptionToggle(cNDS_Query* pQuery, const char* pszRead, const char* pszWrite) {
  if (pQuery == nullptr || IsInert()) return 1;
  return FlagToggle(
      pQuery, pszWrite, [pszRead] { return ReadOption(pszRead); },
      [pszWrite](bool b) { GameOptions::SetBool(pszWrite, b); });
}

// Every team of the match gets unlimited ammunition and no delay on every
// weapon and utility, and 100 of each ingredient per such equipment; once
// per match, however often the option is switched on again.
void FillArsenal() {
  TeamLogic* pTeams = TeamLogic::GetInstance();
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pTeams == nullptr || pCache == nullptr || pCache->IsDebugArsenalFilled()) return;
  pCache->SetDebugArsenalFilled(true);
  const uint32_t uTeams = MatchSpec::GetNumTeams();
  for (uint32_t t = 0; t < uTeams; ++t)
    for (int32_t id = 0; id <= kLastEquipId; ++id) {
      if (!EquipEnum::IsWeapon(id) && !EquipEnum::IsUtility(id)) continue;
      pTeams->AddAmmo(t, id, TeamLogic::kAmmo_Unlimited);
      pTeams->SetEquipDelay(t, id, 0);
      uint32_t aIngredients[TeamLogic::kIngredientTypes];
      for (uint32_t& uCount : aIngredients) uCount = kIngredientsPerEquip;
      pTeams->AddIngredients(t, aIngredients);
    }
}

int Empty(cNDS_Query* pQuery) {
  (void)pQuery;
  return 1;
}

// Not served yet: the item keeps its loaded values.
int Unserved(cNDS_Query* pQuery) {
  (void)pQuery;
  return 0;
}

}  // namespace

int NDSPRIMER_DebugEmpty0093(cNDS_Query* pQuery) { return Empty(pQuery); }
int NDSPRIMER_DebugEmpty0094(cNDS_Query* pQuery) { return Empty(pQuery); }
int NDSPRIMER_DebugEmpty0095(cNDS_Query* pQuery) { return Empty(pQuery); }
int NDSPRIMER_DebugEmpty0096(cNDS_Query* pQuery) { return Empty(pQuery); }
int NDSPRIMER_DebugEmpty0097(cNDS_Query* pQuery) { return Empty(pQuery); }

int NDSPRIMER_DebugCameraDisplayInfo(cNDS_Query* pQuery) {
  return OptionToggle(pQuery, "CameraDisplayInfo", "CameraDisplayInfo");
}

int NDSPRIMER_DebugRoundTimeFiveSeconds(cNDS_Query* pQuery) {
  if (pQuery == nullptr || IsInert()) return 1;
  if (NDS_IsUserAction(pQuery)) {
    if (BaseRoundStats* pRound = BaseRoundStats::GetInstance()) pRound->SetRoundTime(5.0f);
    g_bRoundTimePressed = true;
    Report("RoundTimeFiveSeconds", "pressed");
  }
  pQuery->m_Value = g_bRoundTimePressed ? 1 : 0;
  return 1;
}

int NDSPRIMER_DebugAllWeaponsEnabled(cNDS_Query* pQuery) {
  if (pQuery == nullptr || IsInert()) return 1;
  bool bValue = ReadOption("AllWeaponsEnabled");
  if (NDS_IsUserAction(pQuery)) {
    bValue = !bValue;
    if (bValue) FillArsenal();
    Report("AllWeaponsEnabled", bValue ? "switched on" : "switched off");
  }
  GameOptions::SetBool("AllWeaponsEnabled", bValue);
  pQuery->m_Value = bValue ? 1 : 0;
  return 1;
}

int NDSPRIMER_DebugDestructionFlag(cNDS_Query* pQuery) { return Unserved(pQuery); }

// Without a giblet manager the query stays as it is.
int NDSPRIMER_DebugGiblets(cNDS_Query* pQuery) {
  GibletMan* pGiblets = GibletMan::GetInstance();
  if (pQuery == nullptr || IsInert() || pGiblets == nullptr) return 1;
  return FlagToggle(
      pQuery, "Giblets", [pGiblets] { return pGiblets->IsEnabled(); }, [pGiblets](bool b) { pGiblets->SetEnabled(b); });
}

int NDSPRIMER_DebugAlwaysOn00B0(cNDS_Query* pQuery) {
  if (pQuery != nullptr && !IsInert()) pQuery->m_Value = 1;
  return 1;
}

// Both fields show the one override and flip it.
int NDSPRIMER_DebugNetworkGameOverride(cNDS_Query* pQuery) {
  if (pQuery == nullptr || IsInertForOverride()) return 1;
  return FlagToggle(
      pQuery, "NetworkGameOverride", [] { return MatchSpec::GetForceNetworkGame(); }, [](bool b) { MatchSpec::SetForceNetworkGame(b); });
}

int NDSPRIMER_DebugNetworkGameOverride2(cNDS_Query* pQuery) { return NDSPRIMER_DebugNetworkGameOverride(pQuery); }

// While set the event system draws its debug text.
int NDSPRIMER_DebugEventSystemDisplay(cNDS_Query* pQuery) {
  ES_System* pEvents = ES_System::GetInstance();
  if (pQuery == nullptr || IsInert() || pEvents == nullptr) return 1;
  return FlagToggle(
      pQuery, "EventSystemDisplay", [pEvents] { return pEvents->IsDebugDisplay(); }, [pEvents](bool b) { pEvents->SetDebugDisplay(b); });
}

int NDSPRIMER_DebugLandscapeObjectDebug(cNDS_Query* pQuery) {
  return OptionToggle(pQuery, "LandscapeObjectDebug", "LandscapeObjectDebug");
}

int NDSPRIMER_DebugStub0176(cNDS_Query* pQuery) { return Unserved(pQuery); }
int NDSPRIMER_DebugStub01B5(cNDS_Query* pQuery) { return Unserved(pQuery); }

int NDSPRIMER_DebugUnlockLevels(cNDS_Query* pQuery) { return OptionToggle(pQuery, "?UnlockLevels", "UnlockLevels"); }

int NDSPRIMER_DebugBlankText(cNDS_Query* pQuery) {
  if (pQuery == nullptr || IsInert()) return 1;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
  return 1;
}

// Every creature of a computer team is left with 1 health.
int NDSPRIMER_DebugWeakenComputerTeams(cNDS_Query* pQuery) {
  if (pQuery == nullptr || IsInert() || !NDS_IsUserAction(pQuery)) return 1;
  Report("WeakenComputerTeams", "pressed");
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pZarns == nullptr) return 1;
  for (int32_t i = 0; i < pZarns->GetNumZarns(); ++i) {
    Zarn* pZarn = pZarns->GetZarnEntity(i);
    if (pZarn == nullptr) continue;
    const int32_t iTeam = pZarn->GetTeamIndex();
    if (iTeam >= 0 && MatchSpec::IsAITeam(static_cast<uint32_t>(iTeam))) pZarn->SetHealth(1);
  }
  return 1;
}

int NDSPRIMER_DebugEmpty01BD(cNDS_Query* pQuery) { return Empty(pQuery); }

// A training match ends as requested, not failed; in a mission every team
// but the first of the players' surrenders.
int NDSPRIMER_DebugCompleteLevel(cNDS_Query* pQuery) {
  if (pQuery == nullptr || IsInert() || !NDS_IsUserAction(pQuery)) return 1;
  Report("CompleteLevel", "pressed");
  if (!MatchSpec::IsAlive()) return 1;
  const uint32_t uType = static_cast<uint32_t>(MatchSpec::GetType());
  if (uType == kTrainingMatch) {
    if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->SetMissionFailed(false);
    if (BaseRoundEnder* pEnder = BaseRoundEnder::GetInstance()) pEnder->Signal(BaseFlowEnder::kEnd_Ended);
    return 1;
  }
  TeamLogic* pTeams = TeamLogic::GetInstance();
  if (uType < kFirstMissionMatch || uType > kLastMissionMatch || pTeams == nullptr) return 1;
  const uint32_t uTeams = MatchSpec::GetNumTeams();
  uint32_t uPlayer = 0;
  while (uPlayer < uTeams && MatchSpec::IsAITeam(uPlayer)) ++uPlayer;
  if (uPlayer == uTeams) return 1;
  for (uint32_t n = 0; n < uTeams; ++n)
    if (n != uPlayer) pTeams->Surrender(n, "UI_Complete_Level");
  return 1;
}

int NDSPRIMER_DebugStub0206(cNDS_Query* pQuery) { return Unserved(pQuery); }
int NDSPRIMER_DebugStub0207(cNDS_Query* pQuery) { return Unserved(pQuery); }
int NDSPRIMER_DebugStub0208(cNDS_Query* pQuery) { return Unserved(pQuery); }

int NDSPRIMER_DebugInert0209(cNDS_Query* pQuery) { return Empty(pQuery); }
int NDSPRIMER_DebugInert0230(cNDS_Query* pQuery) { return Empty(pQuery); }

const NDS_PrimerRow kPrimers[27] = {
    {&NDSPRIMER_DebugEmpty0093, kFieldDebugEmpty0093},
    {&NDSPRIMER_DebugEmpty0094, kFieldDebugEmpty0094},
    {&NDSPRIMER_DebugEmpty0095, kFieldDebugEmpty0095},
    {&NDSPRIMER_DebugEmpty0096, kFieldDebugEmpty0096},
    {&NDSPRIMER_DebugEmpty0097, kFieldDebugEmpty0097},
    {&NDSPRIMER_DebugCameraDisplayInfo, kFieldDebugCameraDisplayInfo},
    {&NDSPRIMER_DebugRoundTimeFiveSeconds, kFieldDebugRoundTimeFiveSeconds},
    {&NDSPRIMER_DebugAllWeaponsEnabled, kFieldDebugAllWeaponsEnabled},
    {&NDSPRIMER_DebugDestructionFlag, kFieldDebugDestructionFlag},
    {&NDSPRIMER_DebugGiblets, kFieldDebugGiblets},
    {&NDSPRIMER_DebugAlwaysOn00B0, kFieldDebugAlwaysOn00B0},
    {&NDSPRIMER_DebugNetworkGameOverride, kFieldDebugNetworkGameOverride},
    {&NDSPRIMER_DebugNetworkGameOverride2, kFieldDebugNetworkGameOverride2},
    {&NDSPRIMER_DebugEventSystemDisplay, kFieldDebugEventSystemDisplay},
    {&NDSPRIMER_DebugLandscapeObjectDebug, kFieldDebugLandscapeObjectDebug},
    {&NDSPRIMER_DebugStub0176, kFieldDebugStub0176},
    {&NDSPRIMER_DebugStub01B5, kFieldDebugStub01B5},
    {&NDSPRIMER_DebugUnlockLevels, kFieldDebugUnlockLevels},
    {&NDSPRIMER_DebugBlankText, kFieldDebugBlankText},
    {&NDSPRIMER_DebugWeakenComputerTeams, kFieldDebugWeakenComputerTeams},
    {&NDSPRIMER_DebugEmpty01BD, kFieldDebugEmpty01BD},
    {&NDSPRIMER_DebugCompleteLevel, kFieldDebugCompleteLevel},
    {&NDSPRIMER_DebugStub0206, kFieldDebugStub0206},
    {&NDSPRIMER_DebugStub0207, kFieldDebugStub0207},
    {&NDSPRIMER_DebugStub0208, kFieldDebugStub0208},
    {&NDSPRIMER_DebugInert0209, kFieldDebugInert0209},
    {&NDSPRIMER_DebugInert0230, kFieldDebugInert0230},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_debug
