#include "game/ai/AIInfluenceMap.h"

#include <cstring>

#include "game/ai/AIMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_AIInfluenceMap = {
    0xC9214F92, 0x4D2C, 0x4FA7, {0xA1, 0x83, 0x4C, 0x8C, 0x6D, 0x9F, 0xDD, 0x8B}};

static const QebClassInfo s_AIInfluenceMapInfo = {"AIInfluenceMap", 0, sizeof(AIInfluenceMap), &CLSID_AIInfluenceMap,
                                                  &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass AIInfluenceMap::c_class(&s_AIInfluenceMapInfo, &BaseManager::c_class,
                                     &QebCreateTracked<AIInfluenceMap>, kCategoryEntity, nullptr);

AIInfluenceMap::AIInfluenceMap() {
  if (c_pTheInstance != nullptr) QebAssertFailed("AIInfluenceMap", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  Clear();
}

AIInfluenceMap::~AIInfluenceMap() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void AIInfluenceMap::Clear() {
  m_Ld.m_LastTeam = -1;
  m_Ld.m_Updates = 0;
  for (float& f : m_Ld.m_EnemyHealth) f = 0.0f;
}

void AIInfluenceMap::Initialize() { Clear(); }

void AIInfluenceMap::StartTurn() {
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr || !MatchSpec::IsAlive()) return;
  const uint32_t uTeams = MatchSpec::GetNumTeams();
  for (int32_t t = 0; t < kMaxTeams; ++t)
    m_Ld.m_EnemyHealth[t] = static_cast<uint32_t>(t) < uTeams ? AIMan::GetEnemyTeamsHealth(t) : 0.0f;
  m_Ld.m_LastTeam = static_cast<int32_t>(pStats->GetCurrentTeamIndex());
  ++m_Ld.m_Updates;
}

float AIInfluenceMap::GetEnemyHealth(int32_t iTeam) const {
  return iTeam >= 0 && iTeam < kMaxTeams ? m_Ld.m_EnemyHealth[iTeam] : 0.0f;
}

FLOW_DATA_DEFINE_CHAIN(AIInfluenceMap, BaseManager, m_Ld)

uint32_t AIInfluenceMap::RestoreData(const uint8_t* pIn) {
  InfluenceData incoming;
  std::memcpy(&incoming, pIn, kOwnDataSize);
  // A block from outside is checked before use: a bad team is refused whole.
  if (incoming.m_LastTeam >= -1 && incoming.m_LastTeam < kMaxTeams)
    FlowData::Restore(this, "AIInfluenceMap", &m_Ld, pIn, kOwnDataSize);
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
}

std::string AIInfluenceMap::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "AIInfluenceMap";
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

void AIInfluenceMap::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
