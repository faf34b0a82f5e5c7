/*
 * Keeps a fixed pool of vehicles that is created once in Initialize and reused: setting a vehicle
 * up brings it into play, and leaving play does not free its slot. Slots are grouped by kind, so a
 * kind number leads straight to its run of indices. The MatchSpec decides which vehicles start in
 * play; the turn, damage and clean-up calls then fan out over the pool. Gadgets and activities
 * reach the vehicles by index through hooks and a resolver that go by way of the singleton. A slot
 * stays null when its creation failed, hence the null tests in the loops.
 */
#include "game/vehicles/VehicleMan.h"

#include <cstring>

#include "game/ai/AISimulationManager.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleData.h"
#include "game/vehicles/VehicleKinds.h"
#include "game/vehicles/VehiclePart.h"
#include "qeb/xbase/QebAssert.h"
#include "game/match/ActivityMan.h"

inline constexpr GUID CLSID_VehicleMan = {0x343D7282, 0xC896, 0x4FA7, {0xA9, 0xEA, 0x19, 0x31, 0x95, 0x40, 0x9C, 0x80}};

static const QebClassInfo s_VehicleManInfo = {"VehicleMan", 0, sizeof(VehicleMan), &CLSID_VehicleMan, &g_GameUnit,
                                              0, 0, 0, nullptr, nullptr};
XEntityClass VehicleMan::c_class(&s_VehicleManInfo, &BaseManager::c_class, &QebCreateTracked<VehicleMan>,
                                 kCategoryEntity, nullptr);

namespace VehicleManLocal {

void Report(int iLine, const char* pszText) { QebAssertFailed("VehicleMan", iLine, pszText); }

// Runs one zero-length logical update on the object and its children, so
// that a vehicle just taken out of play finishes leaving it.
void UpdateOnce(TaskObject* pObject) {
  pObject->LogicUpdate(0.0f);
  ForEachTaskChild(pObject, [](TaskObject* pChild) { pChild->LogicUpdate(0.0f); });
}

// What the gadgets' sweeps ask of a vehicle part (the gadgets cannot link
// the pool): its vehicle's index, and a static gun's occupant knocked out.
int32_t VehicleOfPart(PhysicsEntity* pEntity) {
  // The caller may pass a physics entity of another class, so the class test has to come before
  // the cast.
  if (!pEntity->GetClass()->IsKindOf(&VehiclePart::c_class)) return -1;
  return static_cast<VehiclePart*>(pEntity)->GetVehicleIndex();
}
// True only when an occupant was there to be cleared; an entity that is not a vehicle part, or a
// vehicle without an occupant, gives false.
bool EmptyStaticGun(PhysicsEntity* pEntity) {
  if (!pEntity->GetClass()->IsKindOf(&VehiclePart::c_class)) return false;
  BaseVehicle* pVehicle = static_cast<VehiclePart*>(pEntity)->GetVehicle();
  if (pVehicle == nullptr || !pVehicle->HasOccupantZarn()) return false;
  pVehicle->ClearOccupant();
  return true;
}

int32_t VehicleOccupant(int32_t iVehicleIndex) {
  const VehicleMan* pVehicles = VehicleMan::GetInstance();
  // The range is tested here because GetVehicle reports a bad index. A gadget without an owner
  // vehicle can pass -1 and quietly get -1 back.
  if (pVehicles == nullptr || iVehicleIndex < 0 || iVehicleIndex >= VehicleMan::kMaxVehiclesCreated) return -1;
  const BaseVehicle* pVehicle = pVehicles->GetVehicle(iVehicleIndex);
  return pVehicle != nullptr ? pVehicle->GetOccupantIndex() : -1;
}

void SetVehicleFireFlag(int32_t iVehicleIndex, int32_t iSimulationID) {
  const VehicleMan* pVehicles = VehicleMan::GetInstance();
  if (pVehicles == nullptr || iVehicleIndex < 0 || iVehicleIndex >= VehicleMan::kMaxVehiclesCreated) return;
  // The simulation id is passed on so that a simulated shot marks the vehicle that simulation
  // sees.
  if (BaseVehicle* pVehicle = pVehicles->GetVehicle(iVehicleIndex, iSimulationID)) pVehicle->SetFireFlag();
}

// A gadget's owner vehicle, as the simulation with the id sees it.
DestructibleEntity* FindVehicle(int32_t iVehicleIndex, int32_t iSimulationID) {
  const VehicleMan* pVehicles = VehicleMan::GetInstance();
  if (pVehicles == nullptr || iVehicleIndex < 0 || iVehicleIndex >= VehicleMan::kMaxVehiclesCreated) return nullptr;
  return pVehicles->GetVehicle(iVehicleIndex, iSimulationID);
}

}  // namespace VehicleManLocal

VehicleMan::VehicleMan() {
  if (c_pTheInstance != nullptr) VehicleManLocal::Report(__LINE__, "c_pTheInstance == 0");
  // The newest manager takes over the instance pointer even after the report above. The destructor
  // clears the pointer only if it still names the object being destroyed, so an older manager
  // going away leaves a newer one reachable.
  c_pTheInstance = this;
  m_Ld.m_EffectsReleased = 0;
  // The resolver captures nothing and asks for the instance at call time, so it gives null once
  // the manager is gone. The unsigned comparison also turns away a -1 that arrives as 4294967295.
  ActivityMan::SetOwnerResolver(kActivitySource_Vehicle, [](uint32_t uIndex) -> Trackable* {
    const VehicleMan* pMan = VehicleMan::GetInstance();
    return pMan != nullptr && uIndex < static_cast<uint32_t>(kMaxVehiclesCreated)
               ? pMan->GetVehicle(static_cast<int32_t>(uIndex))
               : nullptr;
  });
}

VehicleMan::~VehicleMan() {
  if (c_pTheInstance == nullptr) VehicleManLocal::Report(__LINE__, "c_pTheInstance != nullptr");
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

// iLine is the line of the calling query, so the report points at the query that got the bad index
// and not at this helper.
bool VehicleMan::CheckIndex(int32_t iIndex, int iLine) const {
  if (iIndex >= 0 && iIndex < kMaxVehiclesCreated) return true;
  VehicleManLocal::Report(iLine, "OUT-OF-BOUNDS vehicle index");
  return false;
}

bool VehicleMan::GetVehicleClassID(int32_t iKind, GUID& out) { return VehicleKinds::GetClassID(iKind, out); }

void VehicleMan::Initialize() {
  TaskObject::Initialize();
  // Starts from the hooks already installed and replaces only the vehicle ones, so entries set
  // elsewhere survive.
  GadgetEntityScan::EntityHooks hooks = GadgetEntityScan::GetEntityHooks();
  hooks.pfnVehicleOfPart = &VehicleManLocal::VehicleOfPart;
  hooks.pfnEmptyStaticGun = &VehicleManLocal::EmptyStaticGun;
  hooks.pfnVehicleOccupant = &VehicleManLocal::VehicleOccupant;
  hooks.pfnSetVehicleFireFlag = &VehicleManLocal::SetVehicleFireFlag;
  hooks.pfnVehicle = &VehicleManLocal::FindVehicle;
  GadgetEntityScan::SetEntityHooks(hooks);
  for (QebPtr<BaseVehicle>& p : m_Vehicles) p = nullptr;
  // Must come before the first vehicle is created: GetDatum gives null while nothing is loaded.
  VehicleData::Load();
  int32_t iIndex = 0;
  for (int32_t iKind = kVehicle_Tank; iKind <= kVehicle_BrumballCar; ++iKind) {
    GUID clsid;
    if (!GetVehicleClassID(iKind, clsid)) {
      VehicleManLocal::Report(__LINE__, "!\"Failed to identify vehicle type from Match Spec\"");
      // A kind that fails still uses up its slots. Without this step later kinds would slide down,
      // and FindVehicleOfKind, which computes the slot from the kind, would look in the wrong run.
      iIndex += kVehiclesPerKind;
      continue;
    }
    for (int32_t k = 0; k < kVehiclesPerKind; ++k, ++iIndex) {
      QebPtr<TaskObject> pObject = FlowCreateTaskObject(clsid, "vehicle");
      // The loop header still advances iIndex here, so a failed creation leaves a null slot and
      // does not shift the others.
      if (pObject == nullptr || !pObject->GetClass()->IsKindOf(&BaseVehicle::c_class)) continue;
      auto* pVehicle = static_cast<BaseVehicle*>(pObject.Get());
      // The kind has to be known before the parts are built, since MobileVehicle::CreateParts
      // picks the body mask by it.
      pVehicle->SetVehicleID(iKind);
      pVehicle->SetVehicleIndex(iIndex);
      AddChild(pVehicle);
      // Each new vehicle goes through one set-up at the origin and is taken out again. The
      // zero-length update then lets it finish leaving, so that the check below can expect it out
      // of play before it is suspended.
      pVehicle->SetUpVehicle({}, BaseVehicle::kFacing_Right, 0, 0);
      pVehicle->TakeOutOfPlay();
      VehicleManLocal::UpdateOnce(pVehicle);
      if (pVehicle->IsInPlay(false, false)) VehicleManLocal::Report(__LINE__, "!pVehicle->IsInPlay(false, false)");
      pVehicle->Suspend();
      // Stored last, so a lookup by index during the set-up above still finds null. The slot holds
      // a reference of its own besides the one from the task tree.
      m_Vehicles[iIndex] = pVehicle;
    }
  }
  // The MatchSpec's vehicles: at most six of each mobility class.
  uint32_t auPlaced[2] = {0, 0};
  // Without a live MatchSpec the count is 0 and the whole pool stays out of play.
  const uint32_t n = MatchSpec::IsAlive() ? MatchSpec::GetNumVehicles() : 0u;
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t iKind = MatchSpec::GetVehicleID(i);
    if (!VehicleEnum::IsPlaceable(iKind)) {
      VehicleManLocal::Report(__LINE__, "(vehicleID != kVehicle_None) && (vehicleID < kVehicleTypeCount)");
      continue;
    }
    // The free vehicle is looked up afresh for each entry, which relies on SetUpVehicle having put
    // the earlier ones into play. Two tank entries thus get slots 0 and 1.
    BaseVehicle* pVehicle = FindVehicleOfKind(iKind, false);
    uint32_t& uPlaced = auPlaced[VehicleEnum::IsMobileVehicle(iKind) ? 1 : 0];
    // Mobile vehicles and static guns are counted apart. A full class or a kind with no free
    // vehicle ends the placement altogether, while an unplaceable kind above skips just its own
    // entry.
    if (uPlaced >= static_cast<uint32_t>(kVehiclesPerKind) || pVehicle == nullptr) {
      VehicleManLocal::Report(__LINE__, "false");
      break;
    }
    const XVector2f pos = MatchSpec::GetVehiclePosition(i);
    pVehicle->SetUpVehicle({pos.x, pos.y}, static_cast<int32_t>(MatchSpec::GetVehicleFacing(i)),
                           static_cast<int32_t>(MatchSpec::GetVehicleHealth(i)),
                           static_cast<int32_t>(MatchSpec::GetVehicleMaxHealth(i)));
    pVehicle->SetSettling(false);
    MatchFlowLog("VehicleMan: a %s is set up at (%.1f, %.1f) with health %d", VehicleEnum::GetName(iKind), pos.x, pos.y,
                 static_cast<int32_t>(pVehicle->GetHealth()));
    ++uPlaced;
  }
  // Clears the flag so that ReleaseAllEffects can do its work once for this set-up.
  SetLogical(m_Ld.m_EffectsReleased, uint8_t{0});
}

float VehicleMan::LogicUpdate(float fLogicalTime) {
  TaskObject::LogicUpdate(fLogicalTime);
  return TaskMan::kLogicStep;
}

void VehicleMan::OnRemoved() {
  // Drops the pool's references; from here on lookups in the pool find null slots.
  for (QebPtr<BaseVehicle>& p : m_Vehicles) p = nullptr;
}

BaseVehicle* VehicleMan::GetVehicle(int32_t iIndex, int32_t iSimID) const {
  if (!CheckIndex(iIndex, __LINE__)) return nullptr;
  // A simulation sees its phantom of the vehicle, when it keeps one.
  if (iSimID != -1)
    if (const AISimulationManager* pSims = AISimulationManager::GetInstance(); pSims != nullptr)
      return pSims->GetSimulationVehicle(iSimID, iIndex);
  return m_Vehicles[iIndex].Get();
}

VehicleID VehicleMan::GetVehicleIDAt(int32_t iIndex) const {
  // -1 stands for no vehicle and gives kVehicle_None without a report; other indices out of range
  // are reported.
  if (iIndex == -1) return kVehicle_None;
  if (!CheckIndex(iIndex, __LINE__) || m_Vehicles[iIndex] == nullptr) return kVehicle_None;
  return m_Vehicles[iIndex]->GetVehicleID();
}

BaseVehicle* VehicleMan::FindVehicleOfKind(int32_t iKind, bool bInPlay) const {
  if (!(iKind > kVehicle_None && iKind < kVehicleTypeCount)) {
    VehicleManLocal::Report(__LINE__, "vehicleType > kVehicle_None && vehicleType < kVehicleTypeCount");
    return nullptr;
  }
  for (int32_t k = 0; k < kVehiclesPerKind; ++k) {
    // Kind 0 has no slots, hence the minus one. With six vehicles per kind the helicopter (2)
    // starts at (2 - 1) * 6 = 6 and fills slots 6 to 11.
    BaseVehicle* p = m_Vehicles[(iKind - 1) * kVehiclesPerKind + k].Get();
    if (p == nullptr) continue;
    if (p->GetVehicleID() != iKind) VehicleManLocal::Report(__LINE__, "pThisVehicle->GetVehicleID() == vehicleType");
    // A wreck stays in play: it is never offered as a free vehicle.
    if (p->IsInPlay(false, false) == bInPlay) return p;
  }
  return nullptr;
}

int32_t VehicleMan::CountVehiclesInPlay() const {
  int32_t n = 0;
  for (const QebPtr<BaseVehicle>& p : m_Vehicles)
    if (p != nullptr && p->IsInPlay(false, false)) ++n;
  return n;
}

// Passing false counts the vehicles in play that are not mobile, which are the static guns.
int32_t VehicleMan::CountVehiclesInPlayByMobility(bool bMobile) const {
  int32_t n = 0;
  for (const QebPtr<BaseVehicle>& p : m_Vehicles)
    if (p != nullptr && p->IsInPlay(false, false) && VehicleEnum::IsMobileVehicle(p->GetVehicleID()) == bMobile) ++n;
  return n;
}

// Picks the nearest vehicle ahead of the point, and one behind only if there is none ahead. Facing
// right at x = 10 with vehicles in reach at 8 and 15, dx is -2 and 5, so the one at 15 wins
// although it is farther away. At equal distance the lower index stays, because the comparison is
// strict.
BaseVehicle* VehicleMan::FindVehicleToEnter(const CollisionVec2& point, int32_t iFacing) const {
  BaseVehicle* pAhead = nullptr;
  BaseVehicle* pBehind = nullptr;
  float fAhead = 0.0f, fBehind = 0.0f;
  // Facing 1 looks towards positive x; another value looks towards negative x.
  const float fSign = iFacing == 1 ? 1.0f : -1.0f;
  for (const QebPtr<BaseVehicle>& p : m_Vehicles) {
    if (p == nullptr || !p->IsInPlay(false, false) || !p->IsWithinEntryDistance(point)) continue;
    const CollisionVec2 at = p->GetPosition();
    const float dx = at.x - point.x, dy = at.y - point.y;
    const float fDistSq = dx * dx + dy * dy;
    // A vehicle exactly level with the point has dx = 0 and counts as ahead for either facing.
    if (dx * fSign >= 0.0f) {
      if (pAhead == nullptr || fDistSq < fAhead) {
        pAhead = p.Get();
        fAhead = fDistSq;
      }
    } else if (pBehind == nullptr || fDistSq < fBehind) {
      pBehind = p.Get();
      fBehind = fDistSq;
    }
  }
  return pAhead != nullptr ? pAhead : pBehind;
}

// Gives the lowest index of a vehicle in play that has no health left and is not yet wrecked,
// sinking or due to die, or -1. Passing over scheduled deaths lets a caller go on to the next
// vehicle after a successful ScheduleVehicleDeath.
int32_t VehicleMan::FindVehicleToDestroy() const {
  for (int32_t i = 0; i < kMaxVehiclesCreated; ++i) {
    BaseVehicle* p = m_Vehicles[i].Get();
    if (p == nullptr || !p->IsInPlay(false, false)) continue;
    if (p->GetMeshIndex() != BaseVehicle::kDestroyedMesh && p->GetHealth() == 0 && !p->IsDeathScheduled() &&
        !p->IsSinking())
      return i;
  }
  return -1;
}

bool VehicleMan::ScheduleVehicleDeath(int32_t iIndex) {
  if (!CheckIndex(iIndex, __LINE__) || m_Vehicles[iIndex] == nullptr) return false;
  return m_Vehicles[iIndex]->ScheduleDeath();
}

// Adds up the shock damage the entity would take at the given position if the weak vehicles in
// play blew up where they stand. Nothing is changed in the vehicles; a null entity gives 0.
float VehicleMan::GetWeakVehicleDamage(DestructibleEntity* pEntity, const CollisionVec2& position,
                                       float fThreshold) const {
  float fSum = 0.0f;
  if (pEntity == nullptr) return fSum;
  for (const QebPtr<BaseVehicle>& p : m_Vehicles) {
    if (p == nullptr || !p->IsInPlay(false, false) || p->IsOutOfPlay()) continue;
    // The threshold itself is excluded: at 0.25, a vehicle with exactly a quarter of its health
    // does not count.
    if (p->GetHealthFraction() >= fThreshold) continue;
    ExplosionDesc desc;
    const CollisionVec2 at = p->GetPosition();
    // The explosion is described with y negated, and the entity's position is negated to match
    // below. Flipping only one of them would put two points at y = 30 a distance of 60 apart.
    if (!p->GetExplosionDesc(desc, {at.x, -at.y})) continue;
    fSum += desc.GetShockDamageAt(pEntity->GetDistanceSqBetween({desc.m_X, desc.m_Y}, {position.x, -position.y}));
  }
  return fSum;
}

// The turn calls also go to pooled vehicles that are out of play, so BaseVehicle's handlers must
// cope with being called in that state.
void VehicleMan::OnTurnStart() {
  for (QebPtr<BaseVehicle>& p : m_Vehicles)
    if (p != nullptr) p->OnTurnStart();
}

void VehicleMan::OnTurnEnd() {
  for (QebPtr<BaseVehicle>& p : m_Vehicles) {
    if (p == nullptr) continue;
    p->OnTurnEnd();
    // This limits only the log line; the vehicle's own OnTurnEnd has already run, so the logged
    // values are those after it.
    if (!p->IsInPlay(false, false) || p->IsInSimulation()) continue;
    const CollisionVec2 at = p->GetPosition();
    MatchFlowLog("VehicleMan: the %s %d ends the turn at (%.1f, %.1f) with health %d%s%s",
                 VehicleEnum::GetName(p->GetVehicleID()), p->GetVehicleIndex(), at.x, at.y,
                 static_cast<int32_t>(p->GetHealth()), p->IsLanded() ? ", landed" : "",
                 p->GetMeshIndex() == BaseVehicle::kDestroyedMesh ? ", wrecked" : "");
  }
}

void VehicleMan::ResetVehiclesAfterTurn() {
  for (QebPtr<BaseVehicle>& p : m_Vehicles)
    if (p != nullptr) p->ResetAfterTurn();
}

void VehicleMan::ApplyPendingDamageToAll() {
  for (QebPtr<BaseVehicle>& p : m_Vehicles)
    if (p != nullptr && p->IsSetUp()) p->ApplyPendingDamage();
}

void VehicleMan::FreezeAllVehicles() {
  for (QebPtr<BaseVehicle>& p : m_Vehicles)
    if (p != nullptr) p->Freeze();
}

void VehicleMan::ReleaseAllEffects() {
  // The flag sits in the logical data, so restoring that data also restores whether the release
  // has been done. Later calls do nothing until the flag is cleared.
  if (m_Ld.m_EffectsReleased != 0) return;
  for (QebPtr<BaseVehicle>& p : m_Vehicles)
    if (p != nullptr) p->ReleaseEffects();
  SetLogical(m_Ld.m_EffectsReleased, uint8_t{1});
}

// Only the occupants are let go: the vehicles keep their slots and stay in play.
void VehicleMan::ReleaseAllVehicles() {
  for (QebPtr<BaseVehicle>& p : m_Vehicles)
    if (p != nullptr && p->IsInPlay(false, false) && p->HasOccupantZarn()) p->RemoveOccupant();
}

void VehicleMan::ResetMeshDepths() {
  for (QebPtr<BaseVehicle>& p : m_Vehicles)
    if (p != nullptr) p->ResetMeshDepth();
}

void VehicleMan::SetDubstepDanceAll(bool bDance) {
  for (QebPtr<BaseVehicle>& p : m_Vehicles)
    if (p != nullptr && p->IsInPlay(false, false) && !p->IsOutOfPlay()) p->SetDubstepDance(bDance);
}

int32_t VehicleMan::GetVehicleOfPart(int32_t iCollisionID) const {
  // GetPartCollisionID gives -1 when there is no part, so a negative id is turned away before it
  // is compared with the vehicles' own ids.
  if (iCollisionID < 0) return -1;
  for (int32_t i = 0; i < kMaxVehiclesCreated; ++i)
    if (m_Vehicles[i] != nullptr && m_Vehicles[i]->OwnsCollisionID(iCollisionID)) return i;
  return -1;
}

bool VehicleMan::HasOccupantZarn(int32_t iIndex) const {
  if (!CheckIndex(iIndex, __LINE__) || m_Vehicles[iIndex] == nullptr) return false;
  return m_Vehicles[iIndex]->HasOccupantZarn();
}

uint32_t VehicleMan::GetPartCount(int32_t iIndex) const {
  if (!CheckIndex(iIndex, __LINE__) || m_Vehicles[iIndex] == nullptr) return 0;
  return m_Vehicles[iIndex]->GetNumParts();
}

int32_t VehicleMan::GetPartCollisionID(int32_t iIndex, uint32_t uPart) const {
  if (!CheckIndex(iIndex, __LINE__) || m_Vehicles[iIndex] == nullptr) return -1;
  VehiclePart* pPart = m_Vehicles[iIndex]->GetPart(uPart);
  // A part number the vehicle does not have gives -1, the same answer as a bad index or an empty
  // slot.
  return pPart != nullptr ? pPart->GetCollisionID(0) : -1;
}

FLOW_DATA_DEFINE_CHAIN(VehicleMan, BaseManager, m_Ld)

uint32_t VehicleMan::RestoreData(const uint8_t* pIn) {
  // The one flag byte from outside is 0 or 1; anything else is refused.
  if (pIn[0] <= 1)
    FlowData::Restore(this, "VehicleMan", &m_Ld, pIn, kOwnDataSize);
  else
    VehicleManLocal::Report(__LINE__, "VehicleMan: a restored block out of range was refused");
  // The own block is stepped over even when it was refused, so the base class still reads from its
  // proper offset and the caller gets the full size consumed.
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
}

std::string VehicleMan::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "VehicleMan";
  // The own bytes come first in the block, so the base class needs its offset counted from its own
  // start: an offset equal to kOwnDataSize becomes 0.
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

void VehicleMan::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  // The base text goes first here, unlike the data layout. Swapping the two would change the text
  // for identical data.
  strOut = strBase + FlowData::ChecksumText(&m_Ld, kOwnDataSize);
}
