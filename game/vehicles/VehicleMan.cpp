#include "game/vehicles/VehicleMan.h"

#include <cstring>

#include "game/app/GameJobPool.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/VehicleEnum.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_VehicleMan = {0x343D7282, 0xC896, 0x4FA7, {0xA9, 0xEA, 0x19, 0x31, 0x95, 0x40, 0x9C, 0x80}};

static const QebClassInfo s_VehicleManInfo = {"VehicleMan", 0, sizeof(VehicleMan), &CLSID_VehicleMan, &g_GameUnit,
                                              0, 0, 0, nullptr, nullptr};
XEntityClass VehicleMan::c_class(&s_VehicleManInfo, &BaseManager::c_class, &QebCreateTracked<VehicleMan>,
                                 kCategoryEntity, nullptr);

namespace {

void ClearRecord(VehicleMan::VehicleRecord& v) {
  v.m_Health = 0;
  v.m_PendingDamage = 0;
  v.m_DeathTicks = 0;
  v.m_Activity = -1;
  v.m_InPlay = 0;
  v.m_State = VehicleMan::kState_Dead;
  v.m_Parked = 0;
  v.m_Pad = 0;
}

}  // namespace

VehicleMan::VehicleMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("VehicleMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  m_Ld.m_CurrentVehicle = -1;
  m_Ld.m_DeathCount = 0;
  for (VehicleRecord& v : m_Ld.m_Vehicles) ClearRecord(v);
  for (int32_t& iOccupant : m_Occupants) iOccupant = -1;
}

VehicleMan::~VehicleMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void VehicleMan::Initialize() {
  m_Ld.m_CurrentVehicle = -1;
  m_Ld.m_DeathCount = 0;
  for (VehicleRecord& v : m_Ld.m_Vehicles) ClearRecord(v);
  if (!MatchSpec::IsAlive()) return;
  const uint32_t n = MatchSpec::GetNumVehicles();
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t uKind = static_cast<uint32_t>(MatchSpec::GetVehicleID(i));
    if (!VehicleKinds::IsPlaceable(uKind)) continue;
    const int32_t iIndex = GetFreeVehicle(static_cast<int32_t>(uKind));
    if (iIndex < 0) continue;  // the kind's pool is used up
    const uint32_t uHealth = MatchSpec::GetVehicleHealth(i);
    SetUpVehicle(iIndex, uHealth != 0 ? static_cast<int32_t>(uHealth > 100000u ? 100000u : uHealth) : 100);
  }
}

int32_t VehicleMan::GetFreeVehicle(int32_t iType) const {
  if (iType < 1 || iType > kNumTypes) {
    QebAssertFailed("VehicleMan", __LINE__, "(VehicleType > kVehicle_None) && (VehicleType < kVehicle_Max)");
    return -1;
  }
  for (int32_t k = 0; k < kPerType; ++k) {
    const int32_t i = (iType - 1) * kPerType + k;
    if (!m_Ld.m_Vehicles[i].m_InPlay) return i;
  }
  return -1;
}

bool VehicleMan::SetUpVehicle(int32_t iIndex, int32_t iHealth) {
  if (iIndex < 0 || iIndex >= kMaxVehicles || m_Ld.m_Vehicles[iIndex].m_InPlay) return false;
  VehicleRecord& v = m_Ld.m_Vehicles[iIndex];
  ClearRecord(v);
  v.m_Health = iHealth > 0 ? iHealth : 1;
  v.m_InPlay = 1;
  v.m_State = kState_Alive;
  v.m_Parked = 1;
  return true;
}

const VehicleMan::VehicleRecord* VehicleMan::GetVehicle(int32_t iIndex) const {
  if (iIndex < 0 || iIndex >= kMaxVehicles) return nullptr;
  return m_Ld.m_Vehicles[iIndex].m_InPlay ? &m_Ld.m_Vehicles[iIndex] : nullptr;
}

int32_t VehicleMan::CountInPlay() const {
  int32_t n = 0;
  for (const VehicleRecord& v : m_Ld.m_Vehicles)
    if (v.m_InPlay) ++n;
  return n;
}

void VehicleMan::SetParked(int32_t iIndex, bool bParked) {
  if (GetVehicle(iIndex) != nullptr) m_Ld.m_Vehicles[iIndex].m_Parked = bParked ? 1 : 0;
}

void VehicleMan::AddPendingDamage(int32_t iIndex, int32_t iDamage) {
  if (GetVehicle(iIndex) == nullptr || iDamage <= 0) return;
  VehicleRecord& v = m_Ld.m_Vehicles[iIndex];
  if (v.m_State != kState_Alive) return;
  v.m_PendingDamage = iDamage > 100000 - v.m_PendingDamage ? 100000 : v.m_PendingDamage + iDamage;
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr) {
    pStats->SetDamagePending(true);
    pStats->SetZarnDamagePending(true);
  }
}

void VehicleMan::ApplyPendingDamage() {
  for (VehicleRecord& v : m_Ld.m_Vehicles) {
    if (!v.m_InPlay || v.m_PendingDamage == 0) continue;
    v.m_Health = v.m_PendingDamage >= v.m_Health ? 0 : v.m_Health - v.m_PendingDamage;
    v.m_PendingDamage = 0;
  }
}

int32_t VehicleMan::FindDyingVehicle() const {
  for (int32_t i = 0; i < kMaxVehicles; ++i) {
    const VehicleRecord& v = m_Ld.m_Vehicles[i];
    if (v.m_InPlay && v.m_State == kState_Alive && v.m_Health <= 0) return i;
  }
  return -1;
}

void VehicleMan::StartVehicleDeath(int32_t iIndex) {
  if (GetVehicle(iIndex) == nullptr) return;
  VehicleRecord& v = m_Ld.m_Vehicles[iIndex];
  if (v.m_State != kState_Alive) return;
  v.m_State = kState_Dying;
  v.m_DeathTicks = kDeathTicks;
  if (ActivityMan* pActivities = ActivityMan::GetInstance(); pActivities != nullptr) {
    v.m_Activity = pActivities->AddActivity({static_cast<uint32_t>(iIndex), 0x56454849u});
    if (v.m_Activity != -1) {
      pActivities->SetActivityFlag(v.m_Activity, 1);  // holds the turn until the wreck settles
      pActivities->SetInterest(v.m_Activity, Interest::kInterest_High);
    }
  }
  if (m_Ld.m_CurrentVehicle == iIndex) m_Ld.m_CurrentVehicle = -1;
  ++m_Ld.m_DeathCount;
}

void VehicleMan::DeathJob(void* pContext, uint32_t uIndex) {
  // Runs on a job thread: writes its own vehicle's record only.
  VehicleRecord& v = static_cast<VehicleMan*>(pContext)->m_Ld.m_Vehicles[uIndex];
  if (v.m_State == kState_Dying && v.m_DeathTicks > 0) --v.m_DeathTicks;
}

float VehicleMan::LogicUpdate(float) {
  for (int32_t i = 0; i < kMaxVehicles; ++i) {
    VehicleRecord& v = m_Ld.m_Vehicles[i];
    if (!v.m_InPlay || v.m_State != kState_Dying) continue;
    if (v.m_DeathTicks > 0) {
      if (GameJobPool::IsInstalled())
        GameJobPool::Queue(&VehicleMan::DeathJob, this, static_cast<uint32_t>(i));
      else
        DeathJob(this, static_cast<uint32_t>(i));
      continue;
    }
    if (ActivityMan* pActivities = ActivityMan::GetInstance(); pActivities != nullptr && v.m_Activity != -1)
      pActivities->RemoveActivity(v.m_Activity);
    ClearRecord(v);  // out of play: back in the pool
  }
  return TaskMan::kLogicStep;
}

void VehicleMan::PrepareTurn(uint32_t uVehicleState) {
  const int32_t iIndex = static_cast<int32_t>(uVehicleState) - 1;
  m_Ld.m_CurrentVehicle = GetVehicle(iIndex) != nullptr ? iIndex : -1;
  if (m_Ld.m_CurrentVehicle >= 0) m_Ld.m_Vehicles[iIndex].m_Parked = 0;
}

void VehicleMan::EndTurn() {
  if (m_Ld.m_CurrentVehicle >= 0) m_Ld.m_Vehicles[m_Ld.m_CurrentVehicle].m_Parked = 1;
}

void VehicleMan::OnTurnEnd() { m_Ld.m_CurrentVehicle = -1; }

void VehicleMan::OnRoundEnd() {
  for (VehicleRecord& v : m_Ld.m_Vehicles)
    if (v.m_InPlay) v.m_Parked = 1;
  m_Ld.m_CurrentVehicle = -1;
}

FLOW_DATA_DEFINE_CHAIN(VehicleMan, BaseManager, m_Ld)

uint32_t VehicleMan::RestoreData(const uint8_t* pIn) {
  VehicleData incoming;
  std::memcpy(&incoming, pIn, kOwnDataSize);
  // A block from outside is checked before use: a bad current vehicle or
  // record state is refused whole.
  bool bOk = incoming.m_CurrentVehicle >= -1 && incoming.m_CurrentVehicle < kMaxVehicles;
  for (const VehicleRecord& v : incoming.m_Vehicles)
    bOk = bOk && v.m_InPlay <= 1 && v.m_State <= kState_Dead && v.m_Parked <= 1 && v.m_DeathTicks >= 0 &&
          v.m_DeathTicks <= kDeathTicks;
  if (bOk) FlowData::Restore(this, "VehicleMan", &m_Ld, pIn, kOwnDataSize);
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
}

std::string VehicleMan::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "VehicleMan";
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

void VehicleMan::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}

void VehicleMan::RegisterPart(int32_t iCollisionID, int32_t iVehicleIndex) {
  if (iVehicleIndex < 0 || iVehicleIndex >= kMaxVehicles) {
    QebAssertFailed("VehicleMan", __LINE__, "OUT-OF-BOUNDS vehicle index");
    return;
  }
  for (PartRecord& part : m_Parts)
    if (part.m_CollisionID == iCollisionID) {
      part.m_Vehicle = iVehicleIndex;
      return;
    }
  m_Parts.push_back({iCollisionID, iVehicleIndex});
}

void VehicleMan::SetOccupant(int32_t iVehicleIndex, int32_t iZarnIndex) {
  if (iVehicleIndex < 0 || iVehicleIndex >= kMaxVehicles || iZarnIndex < -1 || iZarnIndex >= 48) {
    QebAssertFailed("VehicleMan", __LINE__, "OUT-OF-BOUNDS vehicle index");
    return;
  }
  m_Occupants[iVehicleIndex] = iZarnIndex;
}

int32_t VehicleMan::GetVehicleOfPart(int32_t iCollisionID) const {
  for (const PartRecord& part : m_Parts)
    if (part.m_CollisionID == iCollisionID) return part.m_Vehicle;
  return -1;
}

bool VehicleMan::HasOccupantZarn(int32_t iVehicleIndex) const {
  return iVehicleIndex >= 0 && iVehicleIndex < kMaxVehicles && m_Occupants[iVehicleIndex] != -1;
}

uint32_t VehicleMan::GetPartCount(int32_t iVehicleIndex) const {
  uint32_t n = 0;
  for (const PartRecord& part : m_Parts)
    if (part.m_Vehicle == iVehicleIndex) ++n;
  return n;
}

int32_t VehicleMan::GetPartCollisionID(int32_t iVehicleIndex, uint32_t uPart) const {
  for (const PartRecord& part : m_Parts)
    if (part.m_Vehicle == iVehicleIndex && uPart-- == 0) return part.m_CollisionID;
  return -1;
}
