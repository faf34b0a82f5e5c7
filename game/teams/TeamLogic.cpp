#include "game/teams/TeamLogic.h"

#include "game/creatures/ZarnMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_TeamLogic = {0x00C6BEC0, 0xCF31, 0x4DA6, {0xA1, 0x30, 0x96, 0xBC, 0xA7, 0xDA, 0x84, 0x5E}};

static const QebClassInfo s_TeamLogicInfo = {
    "TeamLogic", 0, sizeof(TeamLogic), &CLSID_TeamLogic, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass TeamLogic::c_class(&s_TeamLogicInfo, &BaseEntity::c_class, &QebCreateTracked<TeamLogic>,
                                kCategoryEntity, nullptr);

namespace {
uint32_t NumAlliances() {
  if (!MatchSpec::IsAlive()) return 0;
  const uint32_t n = MatchSpec::GetNumAlliances();
  return n < 6 ? n : 6;
}
}  // namespace

TeamLogic::TeamLogic() {
  if (c_pTheInstance != nullptr) QebAssertFailed("TeamLogic", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  Initialize();
}

TeamLogic::~TeamLogic() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void TeamLogic::Initialize() {
  for (int32_t i = 0; i < kMaxTeams; ++i) {
    m_Ld.m_Out[i] = 0;
    m_Ld.m_LastUnit[i] = -1;
    m_Ld.m_LastTeamSlot[i] = -1;
  }
  m_Ld.m_Pad[0] = m_Ld.m_Pad[1] = 0;
  m_Ld.m_CurrentAlliance = -1;
  m_Ld.m_FirstAlliance = m_Ld.m_FirstTeam = m_Ld.m_FirstUnit = -1;
}

bool TeamLogic::IsTeamOut(uint32_t uTeam) const { return uTeam < 6 && m_Ld.m_Out[uTeam] != 0; }

// Until the creature manager exists (while the round is being built) every
// unit the MatchSpec gives a team is in play.
int32_t TeamLogic::GetNumUnitsInPlay(uint32_t uTeam) const {
  if (uTeam >= 6 || IsTeamOut(uTeam) || !MatchSpec::IsAlive()) return 0;
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pZarns == nullptr) return static_cast<int32_t>(MatchSpec::GetTeamZarnCount(uTeam));
  return pZarns->CountInPlay(static_cast<int32_t>(uTeam));
}

int32_t TeamLogic::GetNumActiveUnits(uint32_t uTeam) const {
  if (uTeam >= 6 || IsTeamOut(uTeam) || !MatchSpec::IsAlive()) return 0;
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pZarns == nullptr) return static_cast<int32_t>(MatchSpec::GetTeamZarnCount(uTeam));
  return pZarns->CountActive(static_cast<int32_t>(uTeam));
}

bool TeamLogic::IsUnitInPlay(uint32_t uTeam, uint32_t uUnit) const {
  if (uTeam >= 6 || IsTeamOut(uTeam) || !MatchSpec::IsAlive()) return false;
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pZarns == nullptr) return uUnit < MatchSpec::GetTeamZarnCount(uTeam);
  return pZarns->IsInPlay(pZarns->FindZarn(static_cast<int32_t>(uTeam), static_cast<int32_t>(uUnit)));
}

bool TeamLogic::IsTeamLiving(uint32_t uTeam) const { return !IsTeamOut(uTeam) && GetNumUnitsInPlay(uTeam) > 0; }

bool TeamLogic::HasLivingTeam(uint32_t uAlliance) const {
  if (uAlliance >= NumAlliances()) return false;
  const uint32_t uTeams = MatchSpec::GetNumAllianceTeams(uAlliance);
  for (uint32_t i = 0; i < uTeams && i < 6; ++i)
    if (IsTeamLiving(MatchSpec::GetAllianceTeam(uAlliance, i))) return true;
  return false;
}

uint32_t TeamLogic::CountLivingAlliances() const {
  uint32_t n = 0;
  for (uint32_t a = 0; a < NumAlliances(); ++a)
    if (HasLivingTeam(a)) ++n;
  return n;
}

int32_t TeamLogic::NextUnit(uint32_t uTeam, int32_t iAfter) const {
  if (!MatchSpec::IsAlive()) return -1;
  const int32_t n = static_cast<int32_t>(MatchSpec::GetTeamZarnCount(uTeam));
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t u = ((iAfter < 0 || iAfter >= n ? -1 : iAfter) + k) % n;
    if (IsUnitInPlay(uTeam, static_cast<uint32_t>(u))) return u;
  }
  return -1;
}

bool TeamLogic::Choose(int32_t iAfterAlliance, int32_t& iAlliance, int32_t& iTeam, int32_t& iUnit) const {
  const int32_t nAlliances = static_cast<int32_t>(NumAlliances());
  for (int32_t k = 1; k <= nAlliances; ++k) {
    const int32_t a = ((iAfterAlliance < 0 ? -1 : iAfterAlliance) + k) % nAlliances;
    const int32_t nTeams = static_cast<int32_t>(MatchSpec::GetNumAllianceTeams(static_cast<uint32_t>(a)));
    for (int32_t j = 1; j <= nTeams && j <= 6; ++j) {
      const int32_t slot = ((m_Ld.m_LastTeamSlot[a] < 0 ? -1 : m_Ld.m_LastTeamSlot[a]) + j) % nTeams;
      const uint32_t t = MatchSpec::GetAllianceTeam(static_cast<uint32_t>(a), static_cast<uint32_t>(slot));
      if (t >= 6 || !IsTeamLiving(t)) continue;
      const int32_t u = NextUnit(t, m_Ld.m_LastUnit[t]);
      if (u < 0) continue;
      iAlliance = a;
      iTeam = static_cast<int32_t>(t);
      iUnit = u;
      return true;
    }
  }
  return false;
}

void TeamLogic::NextTurn() {
  int32_t a = -1, t = -1, u = -1;
  if (!Choose(m_Ld.m_CurrentAlliance, a, t, u)) return;  // nobody left to play: the round is ending
  const int32_t nTeams = static_cast<int32_t>(MatchSpec::GetNumAllianceTeams(static_cast<uint32_t>(a)));
  for (int32_t s = 0; s < nTeams && s < 6; ++s)
    if (MatchSpec::GetAllianceTeam(static_cast<uint32_t>(a), static_cast<uint32_t>(s)) == static_cast<uint32_t>(t))
      m_Ld.m_LastTeamSlot[a] = s;
  m_Ld.m_LastUnit[t] = u;
  m_Ld.m_CurrentAlliance = a;
  if (m_Ld.m_FirstAlliance < 0) {
    m_Ld.m_FirstAlliance = a;
    m_Ld.m_FirstTeam = t;
    m_Ld.m_FirstUnit = u;
  }
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr) {
    pStats->SetCurrentTeamIndex(static_cast<uint32_t>(t));
    const ZarnMan* pZarns = ZarnMan::GetInstance();
    const int32_t z = pZarns != nullptr ? pZarns->FindZarn(t, u) : -1;
    if (z >= 0) pStats->SetCurrentZarnIndex(static_cast<uint32_t>(z));
    pStats->SetCurrentUnitIndex(static_cast<uint32_t>(u));
  }
}

void TeamLogic::PrepareTurn() {
  BaseRoundStats* pRound = BaseRoundStats::GetInstance();
  BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  if (pRound == nullptr || pTurn == nullptr) return;
  const uint32_t t = pTurn->GetCurrentTeamIndex();
  if (t >= 6) return;
  pRound->CountTeamTurnPlayed(static_cast<int32_t>(t));
  pRound->CountTurnPlayed();
}

void TeamLogic::GetFirstTurn(int32_t& iAlliance, int32_t& iTeam, int32_t& iUnit) {
  if (m_Ld.m_FirstAlliance >= 0) {
    iAlliance = m_Ld.m_FirstAlliance;
    iTeam = m_Ld.m_FirstTeam;
    iUnit = m_Ld.m_FirstUnit;
    return;
  }
  iAlliance = iTeam = iUnit = -1;
  Choose(-1, iAlliance, iTeam, iUnit);
}

void TeamLogic::KnockOutTeam(uint32_t uTeam, const char* pszReason) {
  if (uTeam >= 6 || m_Ld.m_Out[uTeam]) return;
  m_Ld.m_Out[uTeam] = 1;
  m_strLastReason = pszReason != nullptr ? pszReason : "";
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr) {
    pStats->SetTurnTimerRunning(true);
    pStats->SetEquipInUse(false);
  }
  if (BaseRoundStats* pRound = BaseRoundStats::GetInstance(); pRound != nullptr)
    pRound->SetTeamHealth(static_cast<int32_t>(uTeam), 0);
  if (BaseTurnEnder* pEnder = BaseTurnEnder::GetInstance(); pEnder != nullptr) pEnder->Signal(3);
}

FLOW_DATA_DEFINE_CHAIN(TeamLogic, BaseEntity, m_Ld)

uint32_t TeamLogic::RestoreData(const uint8_t* pIn) {
  const uint32_t uOwn = FlowData::Restore(this, "TeamLogic", &m_Ld, pIn, kOwnDataSize);
  return uOwn + BaseEntity::RestoreData(pIn + uOwn);
}

std::string TeamLogic::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "TeamLogic";
  return BaseEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

void TeamLogic::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseEntity::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
