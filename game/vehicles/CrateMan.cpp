#include "game/vehicles/CrateMan.h"

#include <cstring>

#include "game/match/BaseFlowLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_CrateMan = {0x580FE898, 0x29B9, 0x4F20, {0x9A, 0x7E, 0x0B, 0x40, 0xE1, 0xA0, 0xFB, 0x61}};

static const QebClassInfo s_CrateManInfo = {"CrateMan", 0, sizeof(CrateMan), &CLSID_CrateMan, &g_GameUnit,
                                            0, 0, 0, nullptr, nullptr};
XEntityClass CrateMan::c_class(&s_CrateManInfo, &BaseManager::c_class, &QebCreateTracked<CrateMan>, kCategoryEntity,
                               nullptr);

namespace {

// A crate's size before its collision mask is known.
constexpr float kCrateSize = 24.0f;

}  // namespace

void CrateMan::SetPlacementHook(PlacementHook pfnPlace) { c_pfnPlace = pfnPlace; }

CrateMan::CrateMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("CrateMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  std::memset(&m_Ld, 0, sizeof(m_Ld));
  for (CrateRecord& c : m_Ld.m_Crates) c.m_Alliance = -1;
}

CrateMan::~CrateMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void CrateMan::Initialize() {
  std::memset(&m_Ld, 0, sizeof(m_Ld));
  for (CrateRecord& c : m_Ld.m_Crates) c.m_Alliance = -1;
}

float CrateMan::LogicUpdate(float) {
  // Without physics a falling crate lands where it was dropped.
  for (CrateRecord& c : m_Ld.m_Crates)
    if (c.m_State == kState_Falling) c.m_State = kState_Landed;
  return TaskMan::kLogicStep;
}

void CrateMan::EnterCrateDrop() {
  TraceMarker("EnterCrateDrop", 0, 0);
  m_Ld.m_InDropMode = 1;
}

void CrateMan::LeaveCrateDrop() {
  TraceMarker("LeaveCrateDrop", 0, 0);
  m_Ld.m_InDropMode = 0;
}

uint32_t CrateMan::CountLiveCrates() const {
  uint32_t n = 0;
  for (const CrateRecord& c : m_Ld.m_Crates)
    if (c.m_State != kState_Free) ++n;
  return n;
}

uint32_t CrateMan::DropCrates() {
  const uint32_t uLive = CountLiveCrates();
  if (uLive >= m_uCrateLimit) return 0;
  const uint32_t uPerTurn = MatchSpec::IsAlive() ? MatchSpec::GetNumCratesPerTurn() : 0;
  const uint32_t n = uPerTurn < m_uCrateLimit - uLive ? uPerTurn : m_uCrateLimit - uLive;
  uint32_t uDropped = 0;
  for (uint32_t i = 0; i < n; ++i)
    if (DropRandomCrate() != kKind_None) ++uDropped;
  return uDropped;
}

int32_t CrateMan::DropRandomCrate() {
  float afChance[kNumKinds] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  if (MatchSpec::IsAlive()) {
    afChance[kKind_Weapon] = static_cast<float>(MatchSpec::GetCrateWeaponChance());
    afChance[kKind_Utility] = static_cast<float>(MatchSpec::GetCrateUtilityChance());
    afChance[kKind_Health] = static_cast<float>(MatchSpec::GetCrateHealthChance());
    afChance[kKind_Cog] = static_cast<float>(MatchSpec::GetCrateCogChance());
    afChance[kKind_Vehicle] = static_cast<float>(MatchSpec::GetCrateVehicleChance());
  }
  float fSum = 0.0f;
  for (int32_t k = 0; k < kNumKinds; ++k) {
    if (m_KindWeights[k] == 0) afChance[k] = 0.0f;
    fSum += afChance[k];
  }
  if (fSum < 100.0f) {
    afChance[kKind_None] = 100.0f - fSum;
    fSum = 100.0f;
  }
  const float r = QebLogicalRandomFloat() * fSum;
  int32_t iKind = kKind_None;
  float t = 0.0f;
  for (int32_t k = 0; k < kNumKinds; ++k) {
    if (afChance[k] > 0.0f && r >= t && r <= t + afChance[k]) {
      iKind = k;
      break;
    }
    t += afChance[k];
  }
  if (iKind == kKind_None) return kKind_None;
  // Vehicle crates carry a pooled vehicle; they join with the vehicles'
  // placement.
  if (iKind == kKind_Vehicle) return kKind_None;
  for (int32_t i = (iKind - 1) * kPerKind; i < iKind * kPerKind; ++i) {
    CrateRecord& c = m_Ld.m_Crates[i];
    if (c.m_State != kState_Free) continue;
    float fX = 0.0f, fY = 0.0f;
    if (c_pfnPlace == nullptr || !c_pfnPlace(kCrateSize, kCrateSize, fX, fY)) return kKind_None;
    c.m_State = kState_Falling;
    c.m_Vital = 0;
    c.m_Alliance = -1;
    c.m_X = fX;
    c.m_Y = fY;
    ++m_Ld.m_Dropped;
    return iKind;
  }
  return kKind_None;
}

bool CrateMan::IsCrateDropDone() const {
  for (const CrateRecord& c : m_Ld.m_Crates)
    if (c.m_State == kState_Falling) return false;
  return true;
}

const CrateMan::CrateRecord* CrateMan::GetCrate(int32_t iIndex) const {
  return iIndex >= 0 && iIndex < kMaxCrates ? &m_Ld.m_Crates[iIndex] : nullptr;
}

void CrateMan::SetKindWeight(int32_t iKind, uint32_t uWeight) {
  if (iKind >= 0 && iKind < kNumKinds) m_KindWeights[iKind] = uWeight;
}

uint32_t CrateMan::GetKindWeight(int32_t iKind) const {
  return iKind >= 0 && iKind < kNumKinds ? m_KindWeights[iKind] : 0;
}

bool CrateMan::AllianceOk(uint32_t uAlliance) const {
  if (uAlliance < static_cast<uint32_t>(kMaxAlliances)) return true;
  QebAssertFailed("CrateMan", __LINE__, "uAllianceIndex < kMaxTeamsPerRound");
  return false;
}

int32_t CrateMan::PlaceCrate(int32_t iKind, float fX, float fY, bool bVital, int32_t iAlliance) {
  if (iKind <= kKind_None || iKind >= kNumKinds) {
    QebAssertFailed("CrateMan", __LINE__,
                    "type != CrateType::kNone && \"CrateMan::PlaceCrate invalid crate type\"");
    return -1;
  }
  if (bVital && (iAlliance < 0 || iAlliance >= kMaxAlliances)) {
    QebAssertFailed("CrateMan", __LINE__, "0 && \"Vital crate requires a valid alliance index!!!\"");
    bVital = false;
  }
  if (iAlliance < -1 || iAlliance >= kMaxAlliances) iAlliance = -1;
  if (CountLiveCrates() >= m_uCrateLimit) return -1;
  for (int32_t i = (iKind - 1) * kPerKind; i < iKind * kPerKind; ++i) {
    CrateRecord& c = m_Ld.m_Crates[i];
    if (c.m_State != kState_Free) continue;
    c.m_State = kState_Landed;
    c.m_Vital = bVital ? 1 : 0;
    c.m_Alliance = static_cast<int8_t>(iAlliance);
    c.m_X = fX;
    c.m_Y = fY;
    if (bVital) m_Ld.m_VitalPlaced[iAlliance] = 1;
    return i;
  }
  return -1;
}

int32_t CrateMan::CreateCrate(int32_t iKind, float fX, float fY, bool, int32_t, int32_t, bool bVital, bool, bool, bool,
                              bool, float, int32_t iAlliance, uint32_t) {
  return PlaceCrate(iKind, fX, fY, bVital, iAlliance);
}

void CrateMan::CollectCrate(int32_t iIndex) {
  if (iIndex < 0 || iIndex >= kMaxCrates || m_Ld.m_Crates[iIndex].m_State == kState_Free) return;
  m_Ld.m_Crates[iIndex] = CrateRecord{};
  m_Ld.m_Crates[iIndex].m_Alliance = -1;
}

void CrateMan::DestroyCrate(int32_t iIndex) {
  if (iIndex < 0 || iIndex >= kMaxCrates || m_Ld.m_Crates[iIndex].m_State == kState_Free) return;
  const CrateRecord c = m_Ld.m_Crates[iIndex];
  CollectCrate(iIndex);
  if (c.m_Vital != 0 && c.m_Alliance >= 0) SetVitalCrateLost(static_cast<uint32_t>(c.m_Alliance));
}

bool CrateMan::HasCrateObjective(uint32_t uAlliance) const {
  return AllianceOk(uAlliance) && m_Ld.m_VitalPlaced[uAlliance] != 0;
}

bool CrateMan::AreObjectiveCratesCollected(uint32_t uAlliance) const {
  if (!AllianceOk(uAlliance) || m_Ld.m_VitalLost[uAlliance] != 0) return false;
  for (const CrateRecord& c : m_Ld.m_Crates)
    if (c.m_State != kState_Free && c.m_Vital != 0 && c.m_Alliance == static_cast<int32_t>(uAlliance))
      return false;
  return true;
}

bool CrateMan::HasCrateObjectiveFailed(uint32_t uAlliance) const {
  return AllianceOk(uAlliance) && m_Ld.m_VitalLost[uAlliance] != 0;
}

void CrateMan::SetVitalCrateLost(uint32_t uAlliance) {
  if (AllianceOk(uAlliance)) m_Ld.m_VitalLost[uAlliance] = 1;
}

FLOW_DATA_DEFINE_CHAIN(CrateMan, BaseManager, m_Ld)

uint32_t CrateMan::RestoreData(const uint8_t* pIn) {
  CrateData incoming;
  std::memcpy(&incoming, pIn, kOwnDataSize);
  bool bOk = incoming.m_InDropMode <= 1;
  for (uint8_t u : incoming.m_VitalLost) bOk = bOk && u <= 1;
  for (uint8_t u : incoming.m_VitalPlaced) bOk = bOk && u <= 1;
  for (const CrateRecord& c : incoming.m_Crates)
    bOk = bOk && (c.m_State == kState_Free || c.m_State == kState_Falling || c.m_State == kState_Landed) &&
          c.m_Vital <= 1 && c.m_Alliance >= -1 && c.m_Alliance < kMaxAlliances;
  if (bOk) FlowData::Restore(this, "CrateMan", &m_Ld, pIn, kOwnDataSize);
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
}

std::string CrateMan::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "CrateMan";
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

void CrateMan::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
