#include "game/equipment/CraftingMan.h"

#include <cstring>

#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_CraftingMan = {0x576E367E, 0x9505, 0x49B2, {0xA2, 0x3E, 0xDD, 0xB9, 0x57, 0x14, 0xAD, 0x45}};

static const QebClassInfo s_CraftingManInfo = {"CraftingMan", 0, sizeof(CraftingMan), &CLSID_CraftingMan,
                                               &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass CraftingMan::c_class(&s_CraftingManInfo, &BaseManager::c_class, &QebCreateTracked<CraftingMan>,
                                  kCategoryEntity, nullptr);

CraftingMan::CraftingMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("CraftingMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  m_Ld.m_TurnTeam = -1;
  m_Ld.m_TurnsOpened = 0;
  m_Ld.m_Open = 0;
  m_Ld.m_RoundOver = 0;
  m_Ld.m_Pad[0] = m_Ld.m_Pad[1] = 0;
}

CraftingMan::~CraftingMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void CraftingMan::Initialize() {
  m_Ld.m_TurnTeam = -1;
  m_Ld.m_TurnsOpened = 0;
  m_Ld.m_Open = 0;
  m_Ld.m_RoundOver = 0;
}

void CraftingMan::PrepareTurn() {
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr || m_Ld.m_RoundOver) return;
  const uint32_t t = pStats->GetCurrentTeamIndex();
  if (t >= 6) return;
  m_Ld.m_TurnTeam = static_cast<int32_t>(t);
  m_Ld.m_Open = 1;
  ++m_Ld.m_TurnsOpened;
}

void CraftingMan::EndTurn() { m_Ld.m_Open = 0; }

void CraftingMan::OnRoundEnd() {
  m_Ld.m_Open = 0;
  m_Ld.m_TurnTeam = -1;
  m_Ld.m_RoundOver = 1;
}

FLOW_DATA_DEFINE_CHAIN(CraftingMan, BaseManager, m_Ld)

uint32_t CraftingMan::RestoreData(const uint8_t* pIn) {
  CraftingData incoming;
  std::memcpy(&incoming, pIn, kOwnDataSize);
  if (incoming.m_TurnTeam >= -1 && incoming.m_TurnTeam < 6 && incoming.m_Open <= 1 && incoming.m_RoundOver <= 1)
    FlowData::Restore(this, "CraftingMan", &m_Ld, pIn, kOwnDataSize);
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
}

std::string CraftingMan::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "CraftingMan";
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

void CraftingMan::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
