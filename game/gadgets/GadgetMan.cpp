#include "game/gadgets/GadgetMan.h"

#include <cstring>

#include "game/equipment/EquipEnum.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_GadgetMan = {0x52BC6088, 0x28F0, 0x4549, {0xA5, 0x3B, 0xDE, 0x4F, 0x9F, 0x0A, 0xF1, 0x8B}};

static const QebClassInfo s_GadgetManInfo = {"GadgetMan", 0, sizeof(GadgetMan), &CLSID_GadgetMan, &g_GameUnit,
                                             0, 0, 0, nullptr, nullptr};
XEntityClass GadgetMan::c_class(&s_GadgetManInfo, &BaseManager::c_class, &QebCreateTracked<GadgetMan>,
                                kCategoryEntity, nullptr);

GadgetMan::GadgetMan() {
  m_Ld.m_GadgetID = kGadget_Null;
  m_Ld.m_EquipID = EquipEnum::kEquip_Nothing;
  m_Ld.m_RequestedEquip = EquipEnum::kEquip_Nothing;
  m_Ld.m_AllowSelect = 1;
  m_Ld.m_Pad[0] = m_Ld.m_Pad[1] = m_Ld.m_Pad[2] = 0;
}

GadgetMan::~GadgetMan() {
  if (c_pMainInstance == this) c_pMainInstance = nullptr;
}

void GadgetMan::SetMainInstance(GadgetMan* pManager) {
  if (c_pMainInstance != nullptr) QebAssertFailed("GadgetMan", __LINE__, "c_pMainInstance == 0");
  if (pManager == nullptr) QebAssertFailed("GadgetMan", __LINE__, "pManager != 0");
  c_pMainInstance = pManager;
}

void GadgetMan::Initialize() {
  m_Ld.m_GadgetID = kGadget_Null;
  m_Ld.m_EquipID = EquipEnum::kEquip_Nothing;
  m_Ld.m_RequestedEquip = EquipEnum::kEquip_Nothing;
  m_Ld.m_AllowSelect = 1;
}

void GadgetMan::OnRemoved() {
  if (c_pMainInstance == this) c_pMainInstance = nullptr;
  BaseManager::OnRemoved();
}

bool GadgetMan::IsAutoSelectNextTurn(int32_t) {
  return MatchSpec::IsAlive() && static_cast<uint32_t>(MatchSpec::GetType()) == 1;
}

void GadgetMan::DeselectGadget() {
  m_Ld.m_GadgetID = kGadget_Null;
  m_Ld.m_EquipID = EquipEnum::kEquip_Nothing;
}

void GadgetMan::EndTurn() {
  if (IsGadgetActive()) DeselectGadget();
}

void GadgetMan::PrepareTurn() { m_Ld.m_AllowSelect = 1; }

void GadgetMan::OnTurnEnd() {
  DeselectGadget();
  m_Ld.m_RequestedEquip = EquipEnum::kEquip_Nothing;
}

void GadgetMan::OnRoundStart() {
  DeselectGadget();
  m_Ld.m_RequestedEquip = EquipEnum::kEquip_Nothing;
  m_Ld.m_AllowSelect = 1;
}

void GadgetMan::OnRoundEnd() { DeselectGadget(); }

void GadgetMan::StartZarnSelect(uint32_t uTeam, uint32_t uUnit) {
  if (uTeam >= 6) QebAssertFailed("GadgetMan", __LINE__, "pParams->m_Input.m_CurrentTeamIndex != kInvalidObjIndex");
  if (uUnit >= 48) QebAssertFailed("GadgetMan", __LINE__, "pParams->m_Input.m_CurrentUnitIndex != kInvalidObjIndex");
  if (uTeam >= 6 || uUnit >= 48) return;
  const int32_t iEquip = EquipEnum::FindEquipID("ZarnSelect");
  m_Ld.m_GadgetID = kGadget_ZarnSelect;
  m_Ld.m_EquipID = iEquip < EquipEnum::kEquip_Max ? iEquip : EquipEnum::kEquip_Nothing;
  m_Ld.m_RequestedEquip = m_Ld.m_EquipID;
}

void GadgetMan::UpdateZarnSelect() {
  if (!IsZarnSelectActive()) return;
  // The creature the turn order chose (already in the turn statistics) is
  // confirmed: the selection is over and the gadget is put away.
  DeselectGadget();
}

FLOW_DATA_DEFINE_CHAIN(GadgetMan, BaseManager, m_Ld)

uint32_t GadgetMan::RestoreData(const uint8_t* pIn) {
  GadgetData incoming;
  std::memcpy(&incoming, pIn, kOwnDataSize);
  // A block from outside is checked before use: a bad kind or equipment is
  // refused whole.
  if (incoming.m_GadgetID >= 0 && incoming.m_GadgetID < kGadget_Max && incoming.m_EquipID >= 0 &&
      incoming.m_EquipID < EquipEnum::kEquip_Max && incoming.m_RequestedEquip >= 0 &&
      incoming.m_RequestedEquip < EquipEnum::kEquip_Max)
    FlowData::Restore(this, "GadgetMan", &m_Ld, pIn, kOwnDataSize);
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
}

std::string GadgetMan::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "GadgetMan";
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

void GadgetMan::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
