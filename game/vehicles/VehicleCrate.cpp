/*
 * Brings a vehicle into play by parachute or teleport, as a marker that follows it while the
 * vehicle's own parts do the falling and colliding. SpawnWithVehicle stores the vehicle's index
 * and the drop target and enters the first state. From then on LogicUpdate advances the state,
 * moves the crate to the vehicle's centre and passes on animation requests. A parachute crate goes
 * through spawning, dropping and closing before it falls; a teleported one waits and then falls.
 * Once the vehicle has settled the crate turns inactive and leaves it behind.
 */
#include "game/vehicles/VehicleCrate.h"

#include <cstring>

#include "game/effects/EffectsMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleMan.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_VehicleCrateInfo = {"VehicleCrate", 0, sizeof(VehicleCrate), &CLSID_VehicleCrate,
                                                &g_GameUnit,    0, 0, 0,                    nullptr,            nullptr};
XEntityClass VehicleCrate::c_class(&s_VehicleCrateInfo, &BaseCrate::c_class, &QebCreateTracked<VehicleCrate>,
                                   kCategoryEntity, nullptr);

VehicleCrate::VehicleCrate() { m_VcLd.m_VehicleIndex = kInvalidVehicleIndex; }

// The vehicle is looked up by index on each call and no pointer is kept, so callers must allow for
// null: no manager, no index set, or no vehicle in that slot.
BaseVehicle* VehicleCrate::GetVehicle() const {
  const VehicleMan* pVehicles = VehicleMan::GetInstance();
  if (pVehicles == nullptr || m_VcLd.m_VehicleIndex < 0 || m_VcLd.m_VehicleIndex >= VehicleMan::kMaxVehiclesCreated)
    return nullptr;
  return pVehicles->GetVehicle(m_VcLd.m_VehicleIndex);
}

void VehicleCrate::SpawnWithVehicle(int32_t iVehicleIndex, bool bParachute, const CollisionVec2& position,
                                    int32_t iFacing, int32_t a, int32_t b) {
  if (iVehicleIndex == kInvalidVehicleIndex) {
    QebAssertFailed("VehicleCrate", __LINE__, "index != kInvalidVehicleIndex");
    return;
  }
  m_VcLd.m_VehicleIndex = iVehicleIndex;
  Data& d = m_CrateLd;
  CollisionVec2 start = position;
  if (bParachute) {
    // The parachute start replaces the given height, while the target is set above it. With a
    // position at y 100, a spawn height of 900 and a drop height of 40, the vehicle starts at 900
    // and heads for 140.
    start.y = m_Desc.m_ParachuteSpawnHeight;
    d.m_DropTarget[1] = position.y + m_Desc.m_ParachuteDropHeight;
  } else {
    d.m_DropTarget[1] = position.y;
  }
  d.m_DropTarget[0] = position.x;
  d.m_DropNow = 0;
  d.m_Landed = 0;
  d.m_Alliance = -1;
  d.m_Vital = 0;
  d.m_Quiet = 0;
  d.m_ContentIndex = -1;
  d.m_QuantityOverride = -1;
  m_Contents.Clear();
  BaseVehicle* pVehicle = GetVehicle();
  if (!IsInSimulation() && pVehicle != nullptr) pVehicle->SetUpVehicle(start, iFacing, a, b);
  SetPositionXY(start.x, start.y);
  // Legacy positions have y pointing down, hence the change of sign here and in LogicUpdate.
  SetLegacyPositionXY(start.x, -start.y);
  // The crate itself is only a marker that follows its vehicle: the
  // vehicle's parts collide, not the crate.
  AddActivity();
  Resume();
  SetActivityInterest(m_Desc.m_SpawningInterest);
  // The crate's arrival effect, where it appears.
  if (!IsInSimulation() && !m_Desc.m_SpawnEffect.empty())
    if (EffectsMan* pEffects = EffectsMan::GetInstance(); pEffects != nullptr) {
      static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
      const float afAt[2] = {start.x, start.y};
      pEffects->SpawnTransientParticle(m_Desc.m_SpawnEffect.c_str(), kSpawnEffectLayer, afAt, kWhite);
    }
  // Entered last, because entering either state acts on the vehicle's parts, which must have been
  // set up by then.
  SetCrateState(bParachute ? kCrateState_ParachuteSpawn : kCrateState_TeleportSpawn);
}

// Places nothing: a vehicle crate needs a vehicle index, which only SpawnWithVehicle takes.
void VehicleCrate::PlaceCrate(const CollisionVec2&, const CrateContentList*, int32_t, bool, bool, bool, bool, bool,
                              float, int32_t, uint32_t) {
  QebAssertFailed("VehicleCrate", __LINE__, "!\"Vehicle crates should not use this function!!\"");
}

void VehicleCrate::OnCollected(DestructibleEntity*) {}

// Runs the actions for entering a state and then stores it. Deciding when to change is left to
// UpdateCrateState, and entering the same state twice repeats its actions.
void VehicleCrate::SetCrateState(int32_t iState) {
  BaseVehicle* pVehicle = GetVehicle();
  switch (iState) {
    case kCrateState_Inactive:
      if (!IsInSimulation() && pVehicle != nullptr) {
        pVehicle->PlayMainAnim(-1, false);
        pVehicle->SetSettling(false);
      }
      RemoveInterest();
      break;
    case kCrateState_ParachuteSpawn:
      m_CrateLd.m_AnimRequest = kAnim_Fall;
      PlayCrateSound("ParachuteSpawn");
      // With no gravity the vehicle hangs in place until the next update starts the drop at its
      // set speed.
      SetFallGravity(0.0f);
      break;
    case kCrateState_ParachuteDrop:
      if (pVehicle != nullptr) pVehicle->SetPartsVelocity({0.0f, -m_Desc.m_ParachuteDropSpeed});
      break;
    case kCrateState_ParachuteClose:
      m_CrateLd.m_AnimRequest = kAnim_Close;
      PlayCrateSound("ParachuteClose");
      if (pVehicle == nullptr) break;
      if (pVehicle->GetVehicleID() == kVehicle_Helicopter) {
        // A helicopter drops hard and without drag onto its skids.
        pVehicle->SetPartsGravityScale(kHelicopterCloseGravity);
        pVehicle->SetPartsAirFriction(1.0f);
      } else {
        pVehicle->EnablePartsGravity();
      }
      break;
    case kCrateState_TeleportSpawn:
      PlayCrateSound("TeleportSpawn");
      // The vehicle hangs where it appeared until the falling state turns its gravity on.
      SetFallGravity(0.0f);
      break;
    case kCrateState_Falling:
      if (pVehicle != nullptr) pVehicle->EnablePartsGravity();
      break;
    default:
      break;
  }
  SetStateValue(iState);
}

void VehicleCrate::SetFallGravity(float fValue) {
  if (BaseVehicle* pVehicle = GetVehicle(); pVehicle != nullptr) pVehicle->SetPartsGravityScale(fValue);
}

void VehicleCrate::UpdateCrateState(float t) {
  Data& d = m_CrateLd;
  BaseVehicle* pVehicle = GetVehicle();
  const bool bSettled = pVehicle != nullptr && pVehicle->IsSettled();
  switch (d.m_CrateState) {
    case kCrateState_Inactive:
      break;
    case kCrateState_ParachuteSpawn:
      SetCrateState(kCrateState_ParachuteDrop);
      break;
    case kCrateState_ParachuteDrop: {
      const float fHeight = pVehicle != nullptr ? pVehicle->CalculateCentre().y - d.m_DropTarget[1] : 0.0f;
      // The parachute closes on request, within 5 units of the target, or when the vehicle has
      // settled on something higher up. For a target at 140 the centre must be above 145 to keep
      // dropping. Without a vehicle the height is 0, so it closes at once.
      if (d.m_DropNow || !(fHeight > 5.0f && !bSettled)) {
        SetCrateState(kCrateState_ParachuteClose);
      } else if (pVehicle != nullptr) {
        // The parachute holds the descent speed: the parts' air friction
        // alone would stop them in mid-air, above the target for good.
        pVehicle->SetPartsVelocity({0.0f, -m_Desc.m_ParachuteDropSpeed});
      }
      break;
    }
    case kCrateState_ParachuteClose: {
      // Until the "Close" clip has played on the vehicle; a vehicle without
      // the clip takes the crate's set time.
      const int32_t iClose = GetVehicleAnim(kAnim_Close);
      // A request still pending counts as closing, since the clip starts only when
      // UpdateCrateAnimation hands it over. A valid clip number also means there is a vehicle, so
      // the pointer needs no check. Without the clip, a state entered at 10 with 1.5 close seconds
      // ends on the first update after 11.5.
      const bool bClosing = iClose >= 0 ? (GetAnimationRequest() == kAnim_Close || pVehicle->IsMainAnimPlaying(iClose))
                                        : !(t > d.m_StateTime + m_Desc.m_CloseSeconds);
      if (!bClosing) SetCrateState(kCrateState_Falling);
      break;
    }
    case kCrateState_TeleportSpawn:
      if (t > d.m_StateTime + 2.0f) SetCrateState(kCrateState_Falling);
      break;
    case kCrateState_Falling:
      // The one-second wait keeps a vehicle that has not yet begun to move from being taken as
      // landed.
      if (bSettled && t > d.m_StateTime + 1.0f) SetCrateState(kCrateState_Resting);
      break;
    case kCrateState_Resting:
      // A vehicle crate never rests: it leaves play and its vehicle stays.
      SetCrateState(kCrateState_Inactive);
      break;
    default:
      SetCrateState(kCrateState_Inactive);
      break;
  }
}

float VehicleCrate::LogicUpdate(float t) {
  Data& d = m_CrateLd;
  d.m_LastLogicalTime = t;
  if (d.m_CrateState == kCrateState_Inactive || (GetFlags() & kSuspended) != 0) return TaskMan::kLogicStep;
  // The state goes first, so an animation it requests reaches the vehicle in the same update and
  // the crate follows the vehicle as that state left it.
  UpdateCrateState(t);
  if (BaseVehicle* pVehicle = GetVehicle(); pVehicle != nullptr) {
    const CollisionVec2 centre = pVehicle->CalculateCentre();
    SetLegacyPositionXY(centre.x, -centre.y);
    SetPositionXY(centre.x, centre.y);
    UpdateCrateAnimation(t);
  } else {
    // A crate whose vehicle is gone has nothing to carry.
    SetCrateState(kCrateState_Inactive);
  }
  return TaskMan::kLogicStep;
}

// Finds the crate's clip by name in the vehicle's own mesh; -1 stands for no vehicle, no mesh or
// an index outside the three names.
int32_t VehicleCrate::GetVehicleAnim(int32_t iIndex) const {
  static const char* const kNames[3] = {"Drop", "Close", "Impact"};
  const BaseVehicle* pVehicle = GetVehicle();
  if (pVehicle == nullptr || iIndex < kAnim_Fall || iIndex > kAnim_Land || pVehicle->GetCurrentMesh() == nullptr)
    return -1;
  return pVehicle->GetAnimID(kNames[iIndex]);
}

void VehicleCrate::UpdateCrateAnimation(float) {
  const int32_t iRequest = GetAnimationRequest();
  if (iRequest == kAnim_None) return;
  const BaseVehicle* pVehicle = GetVehicle();
  const BaseMesh* pMesh = pVehicle != nullptr ? pVehicle->GetCurrentMesh() : nullptr;
  // While the mesh or its clips are not there, the request stays pending and is tried again on the
  // next update.
  if (pMesh == nullptr || pMesh->GetClipLibrary() == nullptr) return;
  PlayCrateAnimation(iRequest);
  // Cleared even if the vehicle lacks the clip, so a request is handed over just once.
  ClearAnimationRequest();
}

void VehicleCrate::PlayCrateAnimation(int32_t iIndex) {
  BaseVehicle* pVehicle = GetVehicle();
  if (IsInSimulation() || pVehicle == nullptr) return;
  const int32_t iAnim = GetVehicleAnim(iIndex);
  if (iAnim < 0) return;
  // The parachute's drop loops; closing and landing play once.
  pVehicle->PlayMainAnim(iAnim, iIndex == kAnim_Fall);
}

void VehicleCrate::RegisterLogicalRanges() {
  BaseCrate::RegisterLogicalRanges();
  Property::RegisterLogicalRange(&m_VcLd, &m_VcLd + 1);
}

FLOW_DATA_DEFINE_CHAIN(VehicleCrate, BaseCrate, m_VcLd)

uint32_t VehicleCrate::RestoreData(const uint8_t* pIn) {
  VehicleCrateData incoming;
  std::memcpy(&incoming, pIn, kOwnDataSize);
  // An index of -1 is accepted, as a crate may have no vehicle. Anything else outside the
  // manager's range is refused before either block is written.
  if (incoming.m_VehicleIndex < -1 || incoming.m_VehicleIndex >= VehicleMan::kMaxVehiclesCreated) {
    QebAssertFailed("VehicleCrate", __LINE__, "0 && \"restored VehicleCrate block refused\"");
    return kOwnDataSize + BaseCrate::GetDataSize();
  }
  FlowData::Restore(this, "VehicleCrate", &m_VcLd, pIn, kOwnDataSize);
  return kOwnDataSize + BaseCrate::RestoreData(pIn + kOwnDataSize);
}

std::string VehicleCrate::GetDataMemberName(uint32_t uOffset) {
  constexpr uint32_t kBlocks =
      kOwnDataSize + BaseCrate::kOwnDataSize + PhysicsEntity::kOwnDataSize + DestructibleEntity::kOwnDataSize;
  // Offsets within the crate's own block and the three counted after it all get this class's name.
  // Later ones go to the base, less the size of the own block, because the base counts from its
  // own start.
  if (uOffset < kBlocks) return "VehicleCrate";
  return BaseCrate::GetDataMemberName(uOffset - kOwnDataSize);
}

void VehicleCrate::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseCrate::GetChecksumText(strBase);
  // The own block's text comes first, in the same order as the data.
  strOut = FlowData::ChecksumText(&m_VcLd, kOwnDataSize) + strBase;
}
