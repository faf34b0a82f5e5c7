/*
 * Turns one physics body into a piece of its vehicle. SetUp reads the tweaks of the vehicle's kind
 * and then places the part either fixed (a dummy) or dynamic, and PlaceFixed and MakeDynamic
 * switch between those two states later. Damage, explosions and collisions are passed on to the
 * vehicle, while team and collision-id questions are answered from the vehicle's data. World
 * positions have y up and legacy positions y down, so the sign of y flips wherever one becomes the
 * other. The logical block is hashed, saved and restored as raw bytes in front of the physics
 * entity's block.
 */
#include "game/vehicles/VehiclePart.h"

#include <cmath>
#include <cstring>

#include "game/creatures/Zarn.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/CrateMan.h"
#include "game/world/CollisionMasks.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XTranscendental.h"

static const QebClassInfo s_VehiclePartInfo = {"VehiclePart", 0, sizeof(VehiclePart), &CLSID_VehiclePart, &g_GameUnit,
                                               0, 0, 0, nullptr, nullptr};
// The parent record is PhysicsEntity's. IgnoresCollisionWith relies on this record to recognise
// another part before it casts.
XEntityClass VehiclePart::c_class(&s_VehiclePartInfo, &PhysicsEntity::c_class, &QebCreateTracked<VehiclePart>,
                                  kCategoryEntity, nullptr);

namespace VehiclePartLocal {

void Report(int iLine, const char* pszText) { QebAssertFailed("VehiclePart", iLine, pszText); }

// Reads a tweak of the vehicle's kind; a failed read keeps the value.
template <class T>
void ReadTweak(const QebScript::Datum* pDatum, const char* pszKey, T& value) {
  if (pDatum == nullptr || FAILED(QebScript::ToNumber(pDatum, pszKey, value))) Report(__LINE__, "XSUCCEEDED(Result)");
}

// Clamp(1.5, 0, 1) gives 1 and Clamp(-0.2, 0, 1) gives 0; a value already in range comes back
// unchanged.
float Clamp(float f, float fMin, float fMax) { return f < fMin ? fMin : f > fMax ? fMax : f; }

}  // namespace VehiclePartLocal

VehiclePart::VehiclePart() {
  // The padding bytes are cleared too, because the checksum text covers the whole block and not
  // field by field.
  std::memset(&m_PartLd, 0, sizeof(m_PartLd));
  m_pVehicle = nullptr;
  m_Offset[0] = m_Offset[1] = 0.0f;
  // From here on these are the values that stand when SetUp cannot read a tweak: unit mass, no
  // bounce, no wind response, full gravity.
  m_MassTweak = 1.0f;
  m_BounceLevel = 0.0f;
  m_BounceFriction = 1.0f;
  m_AirFrictionTweak = 1.0f;
  m_WindResponseTweak = 0.0f;
  m_GravityResponseTweak = 1.0f;
  m_UseVerticleFriction = 0;
  m_BounceFrictionVerticle = 1.0f;
}

VehiclePart::~VehiclePart() = default;

// Guards RestoreData: a block with one bad number is refused as a whole.
bool VehiclePart::IsValidData(const Data& d) {
  bool bFinite = std::isfinite(d.m_SurfaceAngle);
  for (float f : {d.m_LastPos[0], d.m_LastPos[1], d.m_IdealPos[0], d.m_IdealPos[1], d.m_DriveVelocity[0],
                  d.m_DriveVelocity[1]})
    bFinite = bFinite && std::isfinite(f);
  // 0x1F covers the five flag bits, so a flag byte of 0x20 or more fails. CollisionMask_Max itself
  // is still accepted as a mask id.
  return bFinite && (d.m_Flags & ~0x1Fu) == 0 && d.m_CollisionMaskID >= 0 && d.m_CollisionMaskID <= CollisionMask_Max;
}

// Meant to be called once with a real vehicle. Both checks only report; the pointer is stored
// either way.
void VehiclePart::SetVehicle(BaseVehicle* pVehicle) {
  if (m_pVehicle != nullptr) VehiclePartLocal::Report(__LINE__, "m_pParent == 0");
  if (pVehicle == nullptr) VehiclePartLocal::Report(__LINE__, "pParent != 0");
  m_pVehicle = pVehicle;
}

int32_t VehiclePart::GetVehicleIndex() const {
  return m_pVehicle != nullptr ? m_pVehicle->GetVehicleIndex() : BaseVehicle::kInvalidObjIndex;
}

// The mask id is kept in the part's own logical block as well as being handed to the physics
// entity, so it is saved and restored with the part. Collision is switched on only when a physics
// manager exists.
void VehiclePart::SetCollisionType(int32_t iTaskType, int32_t iMaskID) {
  m_PartLd.m_CollisionMaskID = iMaskID;
  ResetPhysicsData();
  SetTaskTypeAndMask(iTaskType, iMaskID);
  if (GetPhysicsMan() != nullptr && !IsCollisionActive()) SetCollisionActive(true);
}

// The tweaks have to be read before the placement near the end, because MakeDynamic copies them
// into the physics entity. Without a vehicle there is no datum: each read is reported and the
// constructor's values stay.
void VehiclePart::SetUp() {
  using VehiclePartLocal::Clamp;
  using VehiclePartLocal::ReadTweak;
  DestructibleEntity::SetUp();
  const QebScript::Datum* pDatum = m_pVehicle != nullptr ? m_pVehicle->GetDatum() : nullptr;
  ReadTweak(pDatum, "Mass", m_MassTweak);
  ReadTweak(pDatum, "BounceLevel", m_BounceLevel);
  if (m_BounceLevel < 0.0f) VehiclePartLocal::Report(__LINE__, "m_BounceLevel >= 0.0f");
  // An out-of-range tweak is reported and then pulled into range, so play goes on with a usable
  // number: a bounce level of -0.5 becomes 0.
  m_BounceLevel = m_BounceLevel < 0.0f ? 0.0f : m_BounceLevel;
  ReadTweak(pDatum, "BounceFriction", m_BounceFriction);
  if (!(m_BounceFriction >= 0.0f && m_BounceFriction <= 1.0f))
    VehiclePartLocal::Report(__LINE__, "m_BounceFriction >= 0.0f && m_BounceFriction <= 1.0f");
  m_BounceFriction = Clamp(m_BounceFriction, 0.0f, 1.0f);
  // Vertical bounce friction is read for parts that move under physics; a dummy is carried by its
  // vehicle and keeps the default.
  if (!GetIsDummy()) {
    bool bUse = false;
    if (pDatum == nullptr || FAILED(QebScript::ToBool(pDatum, "UseVerticleFriction", bUse)))
      VehiclePartLocal::Report(__LINE__, "XSUCCEEDED(Result)");
    m_UseVerticleFriction = bUse ? 1 : 0;
    if (bUse) {
      ReadTweak(pDatum, "BounceFrictionVerticle", m_BounceFrictionVerticle);
      if (!(m_BounceFrictionVerticle >= 0.0f && m_BounceFrictionVerticle <= 1.0f))
        VehiclePartLocal::Report(__LINE__, "m_BounceFrictionVerticle >= 0.0f && m_BounceFrictionVerticle <= 1.0f");
      m_BounceFrictionVerticle = Clamp(m_BounceFrictionVerticle, 0.0f, 1.0f);
      SetUseVerticalBounceFriction(true);
      SetVerticalBounceFriction(m_BounceFrictionVerticle);
    }
  }
  ReadTweak(pDatum, "AirFriction", m_AirFrictionTweak);
  if (!(m_AirFrictionTweak >= 0.0f && m_AirFrictionTweak <= 1.0f))
    VehiclePartLocal::Report(__LINE__, "m_AirFriction >= 0.0f && m_AirFriction <= 1.0f");
  m_AirFrictionTweak = Clamp(m_AirFrictionTweak, 0.0f, 1.0f);
  ReadTweak(pDatum, "WindResponse", m_WindResponseTweak);
  if (m_WindResponseTweak < 0.0f) VehiclePartLocal::Report(__LINE__, "m_WindResponse >= 0.0f");
  m_WindResponseTweak = m_WindResponseTweak < 0.0f ? 0.0f : m_WindResponseTweak;
  ReadTweak(pDatum, "GravityResponse", m_GravityResponseTweak);
  if (m_GravityResponseTweak < 0.0f) VehiclePartLocal::Report(__LINE__, "m_GravityResponse >= 0.0f");
  m_GravityResponseTweak = m_GravityResponseTweak < 0.0f ? 0.0f : m_GravityResponseTweak;
  bool bAmphibious = false;
  float fWaterOffset = 0.0f;
  if (pDatum == nullptr || FAILED(QebScript::ToBool(pDatum, "Amphibious", bAmphibious)))
    VehiclePartLocal::Report(__LINE__, "XSUCCEEDED(Result)");
  ReadTweak(pDatum, "AmphibiousWaterYOffset", fWaterOffset);
  SetAmphibious(bAmphibious, fWaterOffset);
  // The start is the vehicle's centre plus the unturned offset: centre (100, 50) with offset (-8,
  // 2) starts the part at (92, 52). Without a vehicle the offset alone counts.
  const CollisionVec2 centre = m_pVehicle != nullptr ? m_pVehicle->GetPosition() : CollisionVec2{};
  const CollisionVec2 start{centre.x + m_Offset[0], centre.y + m_Offset[1]};
  if (GetIsDummy())
    PlaceFixed(start);
  else
    MakeDynamic(start);
  SetInSea(false);
  if (GetPhysicsMan() != nullptr) IsOnGround(true);
  SetPhysicsEnabled(true);
  SaveLastMotion();
  SetTaskType(TaskType_Vehicle);
  Resume();
}

// Also records the place as the last position. MakeDynamic's refusal path calls the base version
// directly and so leaves the last position as it was.
void VehiclePart::SetPositionXY(float x, float y) {
  DestructibleEntity::SetPositionXY(x, y);
  m_PartLd.m_LastPos[0] = x;
  m_PartLd.m_LastPos[1] = y;
}

// Pins the part where the vehicle wants it, with no test for free space. MakeDynamic is the way
// back.
void VehiclePart::PlaceFixed(const CollisionVec2& world) {
  MarkLogicalDataWritten();
  const int32_t iMask = GetCollisionTypeMask();
  // The type mask is lifted while the part is moved and put back afterwards without bit 0x2: a
  // part that held 0x340802 ends with 0x340800.
  SetCollisionTypeMask(0);
  SetPositionXY(world.x, world.y);
  // World (92, 52) is legacy (92, -52).
  SetLegacyPositionXY(world.x, -world.y);
  SetCollisionTypeMask(iMask & ~0x2);
  m_PhysLd.m_Landed = kLanded;
  // MakeDynamic later restores the wind response but not gravity. Code that frees a fixed part
  // must therefore turn gravity on itself, as PartUpdate and ApplyExplosion do.
  SetGravityResponse(0.0f);
  SetWindResponse(0.0f);
  SetVelocityXY(0.0f, 0.0f);
  if (m_PhysLd.m_CollisionID != kInvalidObjIndex && GetPhysicsMan() != nullptr && !IsCollisionActive())
    SetCollisionActive(true);
  SetPartFlag(kFlag_Fixed, true);
}

// Hands the part to physics at a world position, at rest and not landed. Any velocity the caller
// wants to keep must be read before this call and set again after it.
bool VehiclePart::MakeDynamic(const CollisionVec2& world) {
  SetCollisionTypeMask(0);
  // The move is tried in legacy coordinates. Without a physics manager there is nothing to ask and
  // the placement goes ahead.
  if (GetPhysicsMan() != nullptr && !MoveIfFreeXY(world.x, -world.y)) {
    VehiclePartLocal::Report(__LINE__, "Failed to make vehicle part dynamic!");
    // A refusal ends here, before the bounce, friction and mass values are applied and with the
    // fixed flag unchanged.
    DestructibleEntity::SetPositionXY(world.x, world.y);
    return false;
  }
  SetLegacyPositionXY(world.x, -world.y);
  SetPositionXY(world.x, world.y);
  // The mask comes back only after the move. A caller that wants another mask, such as the sinking
  // one, has to set it after this function.
  SetCollisionTypeMask(kDynamicFlags);
  SetSeaDrag(0.8f);
  SetBounceX(m_BounceLevel);
  SetBounceY(m_BounceLevel);
  SetLandFriction(m_BounceFriction);
  SetAirFriction(m_AirFrictionTweak);
  SetWindResponse(m_WindResponseTweak);
  SetMass(m_MassTweak);
  SetFlag(kFlag_ClimbsSteps, false);
  SetVelocityXY(0.0f, 0.0f);
  m_PhysLd.m_Landed = kNotLanded;
  if (m_PhysLd.m_CollisionID != kInvalidObjIndex && GetPhysicsMan() != nullptr && !IsCollisionActive())
    SetCollisionActive(true);
  SetPartFlag(kFlag_Fixed, false);
  ResetGroundTestTimer();
  return true;
}

// Only stores the wish; the part kind turns it into motion in its own PartUpdate. The value stays
// until the next call, so letting go means driving with zero.
void VehiclePart::Drive(const CollisionVec2& velocity) {
  if (GetIsDummy()) {
    VehiclePartLocal::Report(__LINE__, "Tried to drive a dummy VehiclePart!");
    return;
  }
  m_PartLd.m_DriveVelocity[0] = velocity.x;
  m_PartLd.m_DriveVelocity[1] = velocity.y;
}

void VehiclePart::SetIdealPosition(float x, float y) {
  m_PartLd.m_IdealPos[0] = x;
  m_PartLd.m_IdealPos[1] = y;
  SetPartFlag(kFlag_GotIdealPos, true);
}

// Points into the logical block, so the caller sees later changes. If no ideal position was ever
// set this is reported, but the pointer is still returned.
const float* VehiclePart::GetIdealPositionRef() {
  if ((m_PartLd.m_Flags & kFlag_GotIdealPos) == 0)
    VehiclePartLocal::Report(__LINE__, "m_Ld.m_Flags.IsSet(kFlag_GotIdealPos)");
  return m_PartLd.m_IdealPos;
}

// The quiet variant: without an ideal position it answers false and leaves out untouched, which
// lets a caller choose its own fallback.
bool VehiclePart::GetIdealPosition(CollisionVec2& out) const {
  if ((m_PartLd.m_Flags & kFlag_GotIdealPos) == 0) return false;
  out = {m_PartLd.m_IdealPos[0], m_PartLd.m_IdealPos[1]};
  return true;
}

// Switches between zero and the tweak read in SetUp, so turning bounce off loses nothing.
void VehiclePart::EnableBounce(bool b) {
  SetBounceX(b ? m_BounceLevel : 0.0f);
  SetBounceY(b ? m_BounceLevel : 0.0f);
}

void VehiclePart::EnableGravity(bool b) { SetGravityResponse(b ? m_GravityResponseTweak : 0.0f); }

void VehiclePart::UpdateSurfaceAngle() {
  // Inside a simulation the last angle stays as it is.
  if (IsInSimulation()) return;
  // The land's slope under the part: the first land row below each edge.
  const CollisionVec2 size = GetCollisionSize();
  const CollisionVec2 at = GetLegacyPosition();
  // The half width is at least 1, which also keeps the divisor of the angle at 2 or more.
  const float fHalf = size.x > 2.0f ? size.x * 0.5f : 1.0f;
  float afDrop[2] = {0.0f, 0.0f};
  // Counts the free rows below each edge, at most 64. With a half width of 5, a left drop of 8 and
  // a right drop of 3, the angle is atan2(5, 10), about 0.46 radians: positive means the land is
  // higher on the right. With no land within reach both drops are 64 and the angle is 0.
  for (int32_t k = 0; k < 2; ++k) {
    const float x = at.x + (k == 0 ? -fHalf : fHalf);
    for (int32_t y = 0; y < 64 && !IsBlockedAtTypes(x, at.y + static_cast<float>(y), 1u << TaskType_Land, true); ++y)
      afDrop[k] = static_cast<float>(y + 1);
  }
  m_PartLd.m_SurfaceAngle = XMath::Atan2(afDrop[0] - afDrop[1], 2.0f * fHalf);
}

// The change to dynamic is only requested here and carried out by PartUpdate. Leaving the sea does
// not cancel the request, but PartUpdate checks the sea again before it acts.
void VehiclePart::SetPartInSea(bool bInSea) {
  if (bInSea && IsAmphibious()) VehiclePartLocal::Report(__LINE__, "SetInSea (drowning) an amphibious entity!");
  SetInSea(bInSea);
  if (bInSea && GetIsDummy()) SetPartFlag(kFlag_MakeDynamic, true);
}

void VehiclePart::PartUpdate(float) {
  if (m_PartLd.m_Flags & kFlag_MakeDynamic) {
    // Cleared before the conditions are tested, so one request gives one attempt even if the part
    // is out of play by now.
    SetPartFlag(kFlag_MakeDynamic, false);
    if (IsInPlay(false, true) && IsInSea()) {
      if (IsFixed()) MakeDynamic({GetLegacyPosition().x, -GetLegacyPosition().y});
      // A fixed part was given zero gravity response by PlaceFixed; without this it would hang in
      // the water.
      if (GetGravityResponse() == 0.0f) SetGravityResponse(m_GravityResponseTweak);
      // Has to follow MakeDynamic, which sets the ordinary dynamic mask.
      SetCollisionTypeMask(kSinkingFlags);
    }
  }
  // A crate the part overlaps goes to the vehicle's occupant while the
  // vehicle is driven.
  if (m_pVehicle == nullptr || IsInSimulation() || !HasCollisionMask() || !m_pVehicle->IsControlled()) return;
  PhysicsMan* pPhysics = GetPhysicsMan();
  CrateMan* pCrates = CrateMan::GetInstance();
  if (pPhysics == nullptr || pCrates == nullptr) return;
  const CollisionVec2 at = GetLegacyPosition();
  // Looks up a single crate per update, using the part's own mask shape at its legacy position.
  PhysicsEntity* pCrate = pPhysics->FindEntityOverlappingMask(GetMaskId(), at.x, at.y, 1u << TaskType_Crate);
  if (pCrate == nullptr) return;
  Zarn* pZarn = m_pVehicle->GetOccupant();
  if (pZarn == nullptr)
    VehiclePartLocal::Report(__LINE__, "pCollectingZarn");
  else
    pCrates->TryCollectCrate(pZarn, pCrate, true);
}

// -1 stands for no team when the part has no vehicle.
int32_t VehiclePart::GetTeamIndex() { return m_pVehicle != nullptr ? m_pVehicle->GetTeamIndex() : -1; }

// True means the damage was taken for real; a simulated hit answers false. Without a vehicle a
// real hit has nobody to count it, yet the answer is still true.
bool VehiclePart::TakeDamage(int32_t iDamage, int32_t, int32_t iSimulationID) {
  MarkLogicalDataWritten();
  // Direct damage becomes an explosion at the part, so that the vehicle
  // counts it with the other hits of the tick; inside a simulation it is
  // only noted for the shot being tried, and the vehicle keeps its health.
  ExplosionDesc desc;
  desc.Reset();
  desc.SetSimulationID(iSimulationID);
  const CollisionVec2 at = GetLegacyPosition();
  desc.SetPosition(at.x, at.y);
  // Equal minimum and maximum make the damage exact: 40 damage gives 40 for both. The push is
  // zero, so direct damage never frees a fixed part.
  desc.m_ShockDamageMin = desc.m_ShockDamageMax = static_cast<float>(iDamage);
  desc.m_PushForceMin = desc.m_PushForceMax = 0.0f;
  // It reaches the part it is centred on, with the whole damage (a record
  // of no reach would hurt nothing).
  desc.m_ShockRangeMax = 1.0f;
  // Must come after the reach is set, since the range is worked out from the record.
  desc.CalculateRange();
  desc.SetSoundName("");
  if (iSimulationID != -1) {
    if (SimulationDamageHook pfnNote = GetSimulationDamageHook(); pfnNote != nullptr) pfnNote(this, desc);
    return false;
  }
  if (m_pVehicle != nullptr) m_pVehicle->AccumulateExplosion(this, desc);
  return true;
}

void VehiclePart::ApplyPendingDamage() {
  VehiclePartLocal::Report(__LINE__, "Invalid direct ApplyPendingDamage call on VehiclePart!");
}

bool VehiclePart::CollideWithEntity(PhysicsEntity*, int32_t, bool bPush) {
  if (bPush) VehiclePartLocal::Report(__LINE__, "!bOverriddenPush");
  return false;
}

// The physics entity responds first and then the vehicle is told, which lets the vehicle act on
// the state after the impact. The base's own answer is dropped.
bool VehiclePart::Collide(PhysicsEntity* pOther, int32_t iDirection) {
  PhysicsEntity::Collide(pOther, iDirection);
  if (m_pVehicle != nullptr) m_pVehicle->OnPartCollision(this, pOther, iDirection);
  return true;
}

// Here only the part that was struck takes the physics response; for a sibling the answer is
// false.
bool VehiclePart::CollideAsPart(bool bHitPart, PhysicsEntity* pOther, int32_t iDirection) {
  return bHitPart ? PhysicsEntity::Collide(pOther, iDirection) : false;
}

// Index 0 is the part's own id; higher indices walk the siblings in vehicle order, skipping this
// part. For parts A, B, C asked through B, 0 is B, 1 is A and 2 is C. Any other index is reported
// and gives -1.
int32_t VehiclePart::GetCollisionID(int32_t iIndex) {
  if (iIndex == 0) return m_PhysLd.m_CollisionID;
  int32_t iSeen = 0;
  if (m_pVehicle != nullptr)
    for (uint32_t i = 0; i < m_pVehicle->GetNumParts(); ++i) {
      VehiclePart* p = m_pVehicle->GetPart(i);
      if (p == this) continue;
      if (++iSeen == iIndex) return p->GetCollisionID(0);
    }
  VehiclePartLocal::Report(__LINE__, "[VehiclePart::GetCollisionID] Out-of-bounds index provided");
  return -1;
}

// Must agree with GetCollisionID: valid indices run from 0 to this count minus 1.
int32_t VehiclePart::GetCollisionIDCount() {
  return m_pVehicle != nullptr ? static_cast<int32_t>(m_pVehicle->GetNumParts()) : 1;
}

// The base version is named explicitly in the loop. A virtual call would make each part ask the
// whole vehicle again, without end.
bool VehiclePart::OwnsCollisionID(int32_t iID) {
  if (m_pVehicle == nullptr) return PhysicsEntity::OwnsCollisionID(iID);
  for (uint32_t i = 0; i < m_pVehicle->GetNumParts(); ++i)
    if (m_pVehicle->GetPart(i)->PhysicsEntity::OwnsCollisionID(iID)) return true;
  return false;
}

bool VehiclePart::IgnoresCollisionWith(PhysicsEntity* pOther) {
  if (pOther == nullptr || m_pVehicle == nullptr) return false;
  // A driven vehicle passes through crates in a simulation, where PartUpdate collects none, so
  // that a crate does not stop the simulated drive.
  if (IsInSimulation() && pOther->getTaskType() == TaskType_Crate && m_pVehicle->IsControlled()) return true;
  if (pOther->getTaskType() != getTaskType()) return false;
  // Sharing the task type does not prove the other entity is a part; the cast below needs this
  // check.
  if (!pOther->GetClass()->IsKindOf(&VehiclePart::c_class)) return false;
  auto* pOtherPart = static_cast<VehiclePart*>(pOther);
  BaseVehicle* pOtherVehicle = pOtherPart->GetVehicle();
  // One vehicle with the ignore state active is enough for the pair to pass through each other.
  if (m_pVehicle->IsCollisionIgnoreActive()) return true;
  if (pOtherVehicle != nullptr && pOtherVehicle->IsCollisionIgnoreActive()) return true;
  if (GetVehicleIndex() == BaseVehicle::kInvalidObjIndex) VehiclePartLocal::Report(__LINE__, "GetVehicleIndex() != kInvalidObjIndex");
  if (pOtherPart->GetVehicleIndex() == BaseVehicle::kInvalidObjIndex)
    VehiclePartLocal::Report(__LINE__, "rVehicle.GetVehicleIndex() != kInvalidObjIndex");
  // Parts of one vehicle overlap and move together, so they must not collide with one another.
  return pOtherPart->GetVehicleIndex() == GetVehicleIndex();
}

bool VehiclePart::ApplyExplosion(const ExplosionDesc& desc) {
  // If the physics entity was not affected, the vehicle is not told either.
  if (!PhysicsEntity::ApplyExplosion(desc)) return false;
  // A blast with push frees a fixed part of a moving kind; a dummy stays carried by its vehicle.
  if (!GetIsDummy() && desc.HasPush()) {
    if (IsFixed()) MakeDynamic({GetLegacyPosition().x, -GetLegacyPosition().y});
    if (GetGravityResponse() == 0.0f) SetGravityResponse(m_GravityResponseTweak);
  }
  if (m_pVehicle != nullptr) m_pVehicle->AccumulateExplosion(this, desc);
  return true;
}

// The end pointer lies one past the block, so the whole block including its padding is registered.
void VehiclePart::RegisterLogicalRanges() {
  PhysicsEntity::RegisterLogicalRanges();
  Property::RegisterLogicalRange(&m_PartLd, reinterpret_cast<const uint8_t*>(&m_PartLd) + sizeof(m_PartLd));
}

FLOW_DATA_DEFINE_CHAIN(VehiclePart, PhysicsEntity, m_PartLd)

uint32_t VehiclePart::RestoreData(const uint8_t* pIn) {
  Data incoming;
  std::memcpy(&incoming, pIn, kOwnDataSize);
  // A bad block leaves the current values in place. The base is still restored from its own
  // offset, because the returned size does not depend on this check.
  if (IsValidData(incoming))
    FlowData::Restore(this, "VehiclePart", &m_PartLd, pIn, kOwnDataSize);
  else
    VehiclePartLocal::Report(__LINE__, "VehiclePart: a restored block out of range was refused");
  return kOwnDataSize + PhysicsEntity::RestoreData(pIn + kOwnDataSize);
}

// Offsets 0 to 35 belong to this block; offset 36 is the physics entity's offset 0.
std::string VehiclePart::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "VehiclePart";
  return PhysicsEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

void VehiclePart::GetChecksumText(std::string& strOut) {
  std::string strBase;
  PhysicsEntity::GetChecksumText(strBase);
  // Own block first, then the base, the same order as in the saved data.
  strOut = FlowData::ChecksumText(&m_PartLd, kOwnDataSize) + strBase;
}
