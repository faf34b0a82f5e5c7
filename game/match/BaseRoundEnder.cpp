#include "game/match/BaseRoundEnder.h"

#include "game/creatures/ZarnMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/input/UserMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/progression/TallyMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/CrateMan.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_BaseRoundEnder = {0x230F8D83, 0x7DFF, 0x42C6, {0xBD, 0xCD, 0xAD, 0xCD, 0xF4, 0xE8, 0x90, 0x09}};

static const QebClassInfo s_BaseRoundEnderInfo = {"BaseRoundEnder", 0, sizeof(BaseRoundEnder), &CLSID_BaseRoundEnder,
                                                  &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BaseRoundEnder::c_class(&s_BaseRoundEnderInfo, &BaseFlowEnder::c_class,
                                     &QebCreateTracked<BaseRoundEnder>, kCategoryEntity, nullptr);

BaseRoundEnder::BaseRoundEnder() {
  if (c_pTheInstance != nullptr) QebAssertFailed("BaseRoundEnder", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

BaseRoundEnder::~BaseRoundEnder() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

namespace {

uint32_t Clamp6(uint32_t n) { return n < 6 ? n : 6; }

void KnockOutAlliance(TeamLogic* pTeams, uint32_t uAlliance, const char* pszReason) {
  const uint32_t uTeams = Clamp6(MatchSpec::GetNumAllianceTeams(uAlliance));
  for (uint32_t i = 0; i < uTeams; ++i) pTeams->Surrender(MatchSpec::GetAllianceTeam(uAlliance, i), pszReason);
}

// The alliances still in the round that have lost no vital creature; with
// AIGangUpMode the alliances of computer teams only count once together.
// iSurvivor is the first of them, or -1.
int32_t CountSurvivors(const TeamLogic* pTeams, uint32_t uAlliances, int32_t& iSurvivor) {
  int32_t iCount = 0;
  iSurvivor = -1;
  bool bAIAllianceCounted = false;
  const bool bGangUp = MatchSpec::GetAIGangUpMode();
  for (uint32_t a = 0; a < uAlliances; ++a) {
    if (!pTeams->IsAllianceInPlay(a)) continue;
    bool bVitalLost = false;
    const uint32_t uTeams = Clamp6(MatchSpec::GetNumAllianceTeams(a));
    for (uint32_t i = 0; i < uTeams && !bVitalLost; ++i) {
      const uint32_t t = MatchSpec::GetAllianceTeam(a, i);
      const uint32_t uUnits = MatchSpec::GetTeamZarnCount(t);
      for (uint32_t u = 0; u < uUnits && u < 48; ++u)
        if (MatchSpec::GetZarnIsVital(t, u) && !pTeams->IsUnitAlive(t, u)) bVitalLost = true;
    }
    if (bVitalLost) continue;
    if (bGangUp && MatchSpec::IsAllianceAllAI(a)) {
      if (bAIAllianceCounted) continue;
      bAIAllianceCounted = true;
    }
    ++iCount;
    if (iSurvivor < 0) iSurvivor = static_cast<int32_t>(a);
  }
  return iCount;
}

}  // namespace

float BaseRoundEnder::LogicUpdate(float) {
  Decide();
  return TaskMan::kLogicStep;
}

void BaseRoundEnder::Decide() {
  // A network match's connection being recovered holds the round.
  if (Platform::GetState() == Platform::kConnection_Recovering) return;
  if (!MatchSpec::IsAlive()) return;
  TeamLogic* pTeams = TeamLogic::GetInstance();
  BaseTurnStats* pTurnStats = BaseTurnStats::GetInstance();
  BaseRoundStats* pRoundStats = BaseRoundStats::GetInstance();
  BaseTurnEnder* pTurnEnder = BaseTurnEnder::GetInstance();

  // Dropped players: the team on turn is out once its player has gone, in a
  // match played over the network (its rival has left, or in a network
  // game its user is no longer active) or in a local game (its user is no
  // longer active).
  if (pTurnStats != nullptr && pTeams != nullptr) {
    const uint32_t t = pTurnStats->GetCurrentTeamIndex();
    UserMan* pUsers = UserMan::GetInstance();
    const bool bInPlay = t < 6 && !pTeams->IsTeamOut(t);
    if (bInPlay && !NetSetup::IsTeamPlayerPresent(t)) {
      MatchFlowLog("BaseRoundEnder: team %u is out: its player has left the match", t);
      pTeams->Surrender(t, "NetRivalDropped");
    } else if (bInPlay && !MatchSpec::GetIsNetworkGame() && pUsers != nullptr &&
               !pUsers->IsPeepActive(pUsers->GetTeamPeep(t))) {
      pTeams->Surrender(t, "LocalDropped");
    }
  }
  if (!IsSignalled(kEnd_None)) return;

  bool bLastStandingAllowed = true;
  const uint32_t uType = static_cast<uint32_t>(MatchSpec::GetType());
  if (uType == 1) {
    bLastStandingAllowed = false;
  } else if (uType > 4) {
    QebAssertFailed("BaseRoundEnder", __LINE__, "0 && \"missing match type case\"");
  }
  const uint32_t uAlliances = Clamp6(MatchSpec::GetNumAlliances());
  const uint32_t uTeamCount = Clamp6(MatchSpec::GetNumTeams());

  // No allies left: a human alliance whose creatures are all disabled.
  if (pTeams != nullptr) {
    for (uint32_t a = 0; a < uAlliances; ++a) {
      if (!MatchSpec::AllianceHasHumanTeam(a)) continue;
      int32_t iInPlay = 0, iActive = 0;
      const uint32_t uTeams = Clamp6(MatchSpec::GetNumAllianceTeams(a));
      for (uint32_t i = 0; i < uTeams; ++i) {
        const uint32_t t = MatchSpec::GetAllianceTeam(a, i);
        iInPlay += pTeams->CountLivingUnits(t);
        iActive += pTeams->CountTurnableUnits(t);
      }
      if (iInPlay > 0 && iActive == 0) KnockOutAlliance(pTeams, a, "NoAllyZarnsLeft");
    }
  }

  // The round clock. A timed level fails once its clock passes the slowest
  // of the medal target times that the interface cache holds for it.
  if (uType == 1 && pRoundStats != nullptr) {
    NUI_Cache* pCache = NUI_Cache::GetInstance();
    if (pCache != nullptr && pRoundStats->GetRoundTime() > pCache->m_BronzeTime) {
      pCache->m_bMissionFailed = true;
      if (pTurnEnder != nullptr) pTurnEnder->Signal(kEnd_Ended);
      Signal(kEnd_Ended);
      return;
    }
  }
  if (uType != 1 && pRoundStats != nullptr && pTurnStats != nullptr && pTeams != nullptr &&
      static_cast<uint32_t>(MatchSpec::GetWaterRiseSetting()) == 0 && pRoundStats->GetRoundTime() == 0.0f &&
      pTurnStats->GetTurnTime() <= 0.1f) {
    // Only human teams are timed out; in a round with a human team the
    // computer teams play on to a last survivor.
    bool bHumanRound = false;
    for (uint32_t t = 0; t < uTeamCount; ++t)
      if (!MatchSpec::IsAITeam(t)) {
        bHumanRound = true;
        pTeams->Surrender(t, "RoundTimedOut");
      }
    // A round of computer teams only could never end once its clock has run
    // out (no water rises): when more than one of their alliances would play
    // on, the time-out ends it as a draw, with no units left.
    int32_t iSurvivor = -1;
    if (!bHumanRound && CountSurvivors(pTeams, uAlliances, iSurvivor) > 1)
      for (uint32_t t = 0; t < uTeamCount; ++t) pTeams->Surrender(t, "RoundTimedOut");
  }

  // Wait while the world is busy.
  if (IsWorldBusy()) return;

  const Verdict verdict = Judge(bLastStandingAllowed);
  switch (verdict.m_Kind) {
    case Verdict::kNone:
      return;
    case Verdict::kObjectiveCollected:
      if (pTurnEnder != nullptr) pTurnEnder->Signal(kEnd_Ended);
      if (pRoundStats != nullptr) pRoundStats->SetWinningAlliance(verdict.m_Alliance);
      Signal(kEnd_Ended);
      return;
    case Verdict::kObjectiveFailed:
      EndOnFailedCrateObjective(static_cast<uint32_t>(verdict.m_Alliance), uAlliances);
      return;
    case Verdict::kSoleSurvivor:
      if (pTurnEnder != nullptr && !pTurnEnder->IsSignalled(kEnd_Ended)) {
        TraceMarker("SignalTurnEnd(BaseRoundEnder::LogicUpdate-->SoleSurvivor)", 0, 0);
        pTurnEnder->Signal(kEnd_Ended);
      } else {
        if (pRoundStats != nullptr) pRoundStats->SetWinningAlliance(verdict.m_Alliance);
        Signal(kEnd_Ended);
      }
      return;
    case Verdict::kNoUnits:
      if (pRoundStats != nullptr) pRoundStats->SetWinningAlliance(-1);
      if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->m_bMissionFailed = true;
      Signal(kEnd_Ended);
      return;
  }
}

bool BaseRoundEnder::IsWorldBusy() {
  if (ActivityMan::IsAnyActivity()) return true;
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pZarns != nullptr && (pZarns->HasAnyPendingDamage() || pZarns->IsAnyZarnDying(true))) return true;
  const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  return pHud != nullptr && !pHud->AreDamageNumbersDone();
}

BaseRoundEnder::Verdict BaseRoundEnder::Judge(bool bLastStandingAllowed) {
  const uint32_t uAlliances = Clamp6(MatchSpec::GetNumAlliances());
  const uint32_t uTeamCount = Clamp6(MatchSpec::GetNumTeams());
  const TeamLogic* pTeams = TeamLogic::GetInstance();

  // Crate objectives: an alliance that collects its objective crates wins;
  // one that loses a vital crate ends the round for the human players.
  if (const CrateMan* pCrates = CrateMan::GetInstance(); pCrates != nullptr) {
    for (uint32_t a = 0; a < uAlliances; ++a) {
      if (!pCrates->HasVitalCrate(a)) continue;
      if (pCrates->AreVitalCratesCollected(a)) return {Verdict::kObjectiveCollected, static_cast<int32_t>(a)};
      if (pCrates->HasLostVitalCrate(a)) return {Verdict::kObjectiveFailed, static_cast<int32_t>(a)};
      if (pTeams != nullptr && pTeams->IsAllianceInPlay(a) && MatchSpec::IsAllianceAllHuman(a))
        bLastStandingAllowed = false;
    }
  }

  if (pTeams == nullptr) return {};

  if (bLastStandingAllowed) {
    int32_t iSurvivor = -1;
    if (CountSurvivors(pTeams, uAlliances, iSurvivor) == 1) return {Verdict::kSoleSurvivor, iSurvivor};
  }

  // No units left.
  for (uint32_t t = 0; t < uTeamCount; ++t)
    if (pTeams->CountLivingUnits(t) > 0) return {};
  return {Verdict::kNoUnits, -1};
}

bool BaseRoundEnder::IsEndDue() {
  if (!MatchSpec::IsAlive() || !IsSignalled(kEnd_None)) return false;
  const uint32_t uType = static_cast<uint32_t>(MatchSpec::GetType());
  return Judge(uType != 1).m_Kind != Verdict::kNone;
}

void BaseRoundEnder::EndOnFailedCrateObjective(uint32_t uFailed, uint32_t uAlliances) {
  // The human players' alliance: the first made only of human teams. When
  // it failed, the level is lost; otherwise it wins. Without one, nobody
  // wins and the level counts as failed.
  int32_t iHuman = -1;
  for (uint32_t a = 0; a < uAlliances && iHuman < 0; ++a)
    if (MatchSpec::IsAllianceAllHuman(a)) iHuman = static_cast<int32_t>(a);
  if (BaseTurnEnder* pTurnEnder = BaseTurnEnder::GetInstance(); pTurnEnder != nullptr)
    pTurnEnder->Signal(kEnd_Ended);
  Signal(kEnd_Ended);
  BaseRoundStats* pRoundStats = BaseRoundStats::GetInstance();
  LevelEventInfo info;
  if (iHuman >= 0 && static_cast<uint32_t>(iHuman) != uFailed) {
    info.m_infoType = LevelEventInfo::kLevelCompleted;
    if (pRoundStats != nullptr) pRoundStats->SetWinningAlliance(iHuman);
  } else {
    info.m_infoType = LevelEventInfo::kLevelFailed;
    if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->m_bMissionFailed = true;
    if (iHuman < 0 && pRoundStats != nullptr) pRoundStats->SetWinningAlliance(-1);
  }
  TallyMan* pTally = TallyMan::GetInstance();
  if (pTally == nullptr) return;
  if (const NUI_Cache* pCache = NUI_Cache::GetInstance(); pCache != nullptr) {
    info.m_Name = pCache->m_MissionName.c_str();
    info.m_MissionId = pCache->GetCurrentMissionID() & 0xFFFFu;
  }
  if (const BaseTurnStats* pTurnStats = BaseTurnStats::GetInstance(); pTurnStats != nullptr)
    info.m_TurnsPlayed = static_cast<uint32_t>(pTurnStats->GetTurnCount());
  if (pRoundStats != nullptr) {
    info.m_RoundTime = pRoundStats->GetRoundTime();
    info.m_WinningAlliance = static_cast<uint32_t>(pRoundStats->GetWinningAlliance());
  }
  pTally->TallyLevelEvent(info);
}

FLOW_DATA_DEFINE_CHAIN(BaseRoundEnder, BaseFlowEnder, m_RoundEnderLd)

uint32_t BaseRoundEnder::RestoreData(const uint8_t* pIn) {
  const uint32_t uOwn = FlowData::Restore(this, "BaseRoundEnder", &m_RoundEnderLd, pIn, kOwnDataSize);
  return uOwn + BaseFlowEnder::RestoreData(pIn + uOwn);
}

std::string BaseRoundEnder::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize + BaseFlowEnder::kOwnDataSize) return FlowData::ClassName(this);
  return BaseFlowEnder::GetDataMemberName(uOffset - kOwnDataSize);
}

void BaseRoundEnder::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseFlowEnder::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_RoundEnderLd, kOwnDataSize) + strBase;
}
