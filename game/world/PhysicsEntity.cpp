/*
 * Gives a game object its place, motion, collision identity and share of damage in the physics
 * tables. Nearly all state sits in one logical-data block, m_PhysLd, which can be hashed, restored
 * and copied as bytes. Initialize resets that block and then registers for an id; type and mask
 * must be set before ValidateSetUp switches collision on. Each LogicUpdate shifts the position
 * history, applies a requested type, works off queued collisions and then takes a snapshot of
 * position and velocity for overlap and distance tests. Positions and velocities in the block use
 * legacy coordinates, where y grows downwards; the functions that speak of the world flip the sign
 * of y.
 */
#include "game/world/PhysicsEntity.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/app/GameOptions.h"
#include "game/equipment/ExplosionHitHistory.h"
#include "game/equipment/ExplosionMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/BaseFlowLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/CollisionMasks.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_PhysicsEntity = {
    0x2BCDD49B, 0x1667, 0x4673, {0xB6, 0x42, 0xA3, 0xA0, 0x4E, 0xBF, 0x71, 0x73}};

static const QebClassInfo s_PhysicsEntityInfo = {
    "PhysicsEntity", 0, sizeof(PhysicsEntity), &CLSID_PhysicsEntity, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass PhysicsEntity::c_class(&s_PhysicsEntityInfo, &BaseEntity::c_class, &QebCreateTracked<PhysicsEntity>,
                                    kCategoryEntity, nullptr);

namespace PhysicsEntityLocal {
// The entity's repeat-hit block starts with every group record free.
void ResetHitHistoryBlock(uint8_t (&block)[PhysicsEntity::kHitHistorySize]) {
  // The entity keeps the history as raw bytes, so every copy between the two forms relies on this
  // size being equal.
  static_assert(sizeof(ExplosionHitHistory) == PhysicsEntity::kHitHistorySize);
  ExplosionHitHistory history;
  // Zeroed before Reset so that bytes Reset may leave alone, padding included, hold a fixed value
  // in a block that is compared and hashed as bytes.
  std::memset(&history, 0, sizeof(history));
  history.Reset();
  std::memcpy(block, &history, sizeof(history));
}

// Indexed directly by task type, so the order must follow the enum. An entry left out at the end
// would be a null pointer, which TaskTypeName would hand on.
const char* const kTaskTypeNames[TaskType_Drone] = {
    "Invalid",   "Land",        "Zarn",        "ZarnMoving", "ZarnJumping",   "ZarnRoping", "ZarnInVehicle",
    "ZarnKamikazing", "ZarnBatting", "Mine",  "Crate",      "SentryGun",     "Electromagnet", "Gravestone",
    "Weapon",    "Missile",     "Dynamite",    "OilDrum",    "Ocean",         "Flames",     "Vehicle",
    "StaticGun", "Giblet",      "BarrelFlames",
};

// The value starts as the default and keeps it unless GetFloat writes another; whether the option
// was found is not reported.
float ReadOption(const char* pszKey, float fDefault) {
  float f = fDefault;
  GameOptions::GetFloat(pszKey, f);
  return f;
}


// While a ground slope is measured on this thread: the entities within
// reach of every point its steps can test, gathered once for the entity and
// its collision types (see MeasureGroundSlope).
struct NearGround {
  // The list counts only while both the owner and the type mask match the entity that asks; a null
  // owner switches it off without emptying it.
  const PhysicsEntity* pOwner = nullptr;
  uint32_t uTypeMask = 0;
  PhysicsMan::SweepCandidates candidates;
};
// One per thread, so entities measured at the same moment on different threads do not overwrite
// each other's list.
thread_local NearGround t_NearGround;

}  // namespace PhysicsEntityLocal

// Types from TaskType_Drone upwards have no entry in the table and read as "UNKNOWN", as do
// negative ones.
const char* TaskTypeName(int32_t iType) {
  return (iType >= 0 && iType < TaskType_Drone) ? PhysicsEntityLocal::kTaskTypeNames[iType] : "UNKNOWN";
}

// The options are read once per entity, here; a later change to an option does not reach entities
// that already exist. ResetPhysicsData goes on using the values stored now.
PhysicsEntity::PhysicsEntity() : m_pPhysicsMan(nullptr), m_Job(this), m_FloatHeight(0.0f), m_uGroundTests(0) {
  using PhysicsEntityLocal::ReadOption;
  m_RopeDrag = ReadOption("?NinjaRopeDrag", 1.0f);
  m_RopeBounce = ReadOption("?NinjaRopeBounce", 0.0f);
  // Degrees become a fraction of a half turn: 90 gives 0.5 and 180 gives 1.
  m_RopeTopLimit = ReadOption("?NinjaRopeLimitDegs", 0.0f) / 180.0f;
  m_RopingRopeTopLimit = ReadOption("?NinjaRopeLimitDegsRoping", 0.0f) / 180.0f;
  m_SkimFactor = 1.0f;
  m_WorldFriction = ReadOption("?WorldFriction", 0.8f);
  m_bRopeReboundFix = false;
  GameOptions::GetBool("?UseNewRopePrawnReboundFix", m_bRopeReboundFix);
  Data& d = m_PhysLd;
  // A plain assignment, so every other flag starts clear, collision-active among them.
  // ResetPhysicsData depends on that: it would otherwise try to leave lists the entity never
  // joined.
  d.m_Flags = kFlag_PushedByExplosions;
  d.m_TaskType = d.m_PendingTaskType = TaskType_Invalid;
  d.m_CollisionID = kInvalidObjIndex;
  d.m_MaskId = CollisionMask_None;
  d.m_MagnetFactor = 1.0f;
  d.m_MagnetDecayTime = 5.0f;
  d.m_UseVerticalBounceFriction = 0;
  d.m_VerticalBounceFriction = 0.0f;
  ClearIgnoreList();
  InvalidateCollisionCache();
  PhysicsEntityLocal::ResetHitHistoryBlock(d.m_HitHistory);
  d.m_PendingCollisionCount = 0;
  d.m_RestCountdown = 0;
  d.m_LastContactType = 0;
  d.m_SinkEffectHandle = -1;
  d.m_MagnetPush = {0.0f, 0.0f};
}

PhysicsEntity::~PhysicsEntity() {
  // The flag drops under the rope lock, so code that holds the lock does not see the rope vanish
  // halfway through its work. An entity off the rope never touches the lock here.
  if (m_PhysLd.m_bOnRope) {
    XTCriticalSectionLock lock(m_RopeLock);
    m_PhysLd.m_bOnRope = 0;
  }
  DetachFromPhysicsMan();
}

// Reached from both OnRemoved and the destructor. The manager pointer is null after the first
// call, which makes the second one do nothing.
void PhysicsEntity::DetachFromPhysicsMan() {
  // Leaving the tree or going away empties the manager's entry, so that no
  // list or query reaches the entity afterwards.
  if (m_pPhysicsMan != nullptr && m_PhysLd.m_CollisionID != kInvalidObjIndex) {
    if (IsCollisionActive()) m_pPhysicsMan->RemoveFromLists(this);
    m_pPhysicsMan->ForgetEntity(this);
  }
  m_pPhysicsMan = nullptr;
}

// Checks the values that later serve as indices, counts or table keys: types, ids, list lengths,
// the rope's point count and the mask. Plain floats such as position and velocity are not
// examined.
bool PhysicsEntity::IsValidData(const Data& d) {
  auto typeOk = [](int32_t t) { return t >= 0 && t < TaskType_Count; };
  auto idOk = [](int32_t id) { return id == kInvalidObjIndex || (id >= 0 && id < static_cast<int32_t>(PhysicsMan::kMaxEntities)); };
  if (!typeOk(d.m_TaskType) || !typeOk(d.m_PendingTaskType)) return false;
  if (!idOk(d.m_CollisionID)) return false;
  // The counts are tested before the loops below use them, so that neither loop can read past its
  // array.
  if (d.m_IgnoreCount > kIgnoreListSize || d.m_PendingCollisionCount > kMaxPendingCollisions) return false;
  for (uint32_t i = 0; i < d.m_IgnoreCount; ++i)
    if (!idOk(d.m_IgnoreList[i]) || d.m_IgnoreList[i] == kInvalidObjIndex) return false;
  // Unlike an ignore-list entry, a pending collision may carry kInvalidObjIndex:
  // AddPendingCollision stores it when there is no other entity.
  for (uint32_t i = 0; i < d.m_PendingCollisionCount; ++i)
    if (!idOk(d.m_PendingCollisions[i].m_CollisionID)) return false;
  if (d.rope_count < 0 || d.rope_count > kMaxRopePoints) return false;
  if (d.m_MaskId < 0 || d.m_MaskId > CollisionMask_Max) return false;
  ExplosionHitHistory history;
  std::memcpy(&history, d.m_HitHistory, sizeof(history));
  return d.m_bOnRope <= 1 && history.IsValid();
}

// Registration comes last, so the manager is handed an entity whose block has already been reset
// and whose rope lock is ready.
void PhysicsEntity::Initialize() {
  ResetPhysicsData();
  BaseEntity::Initialize();
  m_RopeLock.Initialise();
  Data& d = m_PhysLd;
  d.m_MagnetStrength = 1.0f;
  d.m_MagnetDecayTime = 5.0f;
  d.m_MagnetFactor = 1.0f;
  RegisterAtInitialize();
}

// Puts motion, friction, rope and magnet values back to their defaults. Task type, mask, collision
// id, ignore list and hit history are left as they are, so a reset entity keeps its identity.
void PhysicsEntity::ResetPhysicsData() {
  Data& d = m_PhysLd;
  d.m_CollisionTypeMask = 0;
  d.m_PhysicsSuspended = 0;
  d.m_Mass = 1.0f;
  d.m_RollingRadius = 16.0f;
  d.m_SeaDrag = 0.8f;
  d.m_AirFriction = 1.0f;
  d.wind_val = 0.0f;
  d.grav_val = 1.0f;
  d.m_RollScale = 1.0f;
  m_SkimFactor = 1.0f;
  d.m_Landed = kNotLanded;
  d.m_Flags = static_cast<uint16_t>(d.m_Flags & ~(kFlag_InSea | kFlag_SinkSoundPending | kFlag_Underwater));
  d.m_GravityApplied = d.m_SinkEffectPending = 0;
  d.m_MagnetAttracted = 0;
  d.m_BounceX = d.m_BounceY = 0.0f;
  // Goes through the world friction: with that option at 0.8 the stored drag is 1.0 * 0.8 = 0.8.
  SetLandFriction(1.0f);
  d.m_RopeTopLimit = m_RopeTopLimit;
  d.rope_length = 0.0f;
  d.rope_count = 0;
  d.m_RopeAnchor = {0.0f, 0.0f};
  d.m_Position = d.m_Position1 = d.m_Position2 = d.m_Velocity = {0.0f, 0.0f};
  d.m_Angle = d.m_Spin = 0.0f;
  // Must follow the zeroing of position and velocity, or the snapshot would still hold the old
  // motion.
  SaveLastMotion();
  d.m_bOnRope = 0;
  d.m_LastExplosionKind = 0;
  d.m_LastHitPosition = {0.0f, 0.0f};
  d.m_LandedCache = 0;
  d.m_Pad0[0] = d.m_Pad0[1] = 0;
  // -1 means "no test made yet", so the next IsOnGround call probes the ground instead of trusting
  // the cleared cache.
  d.m_GroundTestTimer = -1.0f;
  // Asked first because SetCollisionActive reports a call that changes nothing.
  if (IsCollisionActive()) SetCollisionActive(false);
  d.m_MagnetStrength = 1.0f;
  d.m_MagnetDecayTime = 5.0f;
  d.m_MagnetFactor = 1.0f;
}

void PhysicsEntity::RegisterAtInitialize() {
  if (m_pPhysicsMan != nullptr) {
    QebAssertFailed("PhysicsEntity", __LINE__, "0 && \"Don't call Initialize multiple times!\"");
    return;
  }
  // A simulation copy registers nowhere here: a phantom takes the id of the
  // live entity it copies, and the AI's payload pools register theirs.
  if (IsSimulationCopy()) return;
  PhysicsMan* pMain = PhysicsMan::GetMainInstance();
  if (pMain == nullptr) {
    QebAssertFailed("PhysicsEntity", __LINE__, "pMyManager != 0");
    return;
  }
  RegisterWithPhysicsMan(pMain);
}

// A second registration or a null manager is ignored without a report. When the manager has no id
// to give, pointer and id both stay as they were, so the entity still counts as unregistered.
void PhysicsEntity::RegisterWithPhysicsMan(PhysicsMan* pManager) {
  if (m_pPhysicsMan != nullptr || pManager == nullptr) return;
  const uint32_t uID = pManager->RegisterObj(this);
  if (uID == PhysicsMan::kInvalidObjIndex) {
    QebAssertFailed("PhysicsEntity", __LINE__, "myID != kInvalidObjIndex");
    return;
  }
  m_pPhysicsMan = pManager;
  m_PhysLd.m_CollisionID = static_cast<int32_t>(uID);
}

float PhysicsEntity::LogicUpdate(float fLogicalTime) {
  Data& d = m_PhysLd;
  // The older slot is filled first, otherwise both would end up equal. With places 10, 12 and now
  // 15, the slots go from (12, 10) to (15, 12).
  d.m_Position2 = d.m_Position1;
  d.m_Position1 = d.m_Position;
  // The timer ages only once a test has been made; adding a step to -1 would turn "untested" into
  // an ordinary time.
  if (d.m_GroundTestTimer != -1.0f) d.m_GroundTestTimer += TaskMan::kLogicStep;
  // SetTaskType only leaves a request, which is carried out here, once a tick. Without a manager
  // the request simply waits.
  if (d.m_PendingTaskType != d.m_TaskType && d.m_PendingTaskType != 0 && m_pPhysicsMan != nullptr)
    m_pPhysicsMan->ChangeTaskType(this, d.m_PendingTaskType);
  ProcessPendingCollisions();
  // An entity out of play must not go on blocking others, so it leaves the lists at the next tick
  // after it goes.
  if (!IsInPlay(false, false) && IsCollisionActive()) SetCollisionActive(false);
  // (Sink effects and sounds join with the effects and the audio.)
  d.m_SinkEffectPending = 0;
  d.m_Flags = static_cast<uint16_t>(d.m_Flags & ~kFlag_SinkSoundPending);
  // Taken after the pending collisions have been worked off, so that the snapshot includes
  // whatever they did to the motion.
  SaveLastMotion();
  return DestructibleEntity::LogicUpdate(fLogicalTime);
}

// Detaches before the base class runs its own removal, while the entity is still whole.
void PhysicsEntity::OnRemoved() {
  DetachFromPhysicsMan();
  BaseEntity::OnRemoved();
}

void PhysicsEntity::Resume() {
  // In a network game the snapshot is brought level with the present motion before play goes on; a
  // local game keeps the one from the last tick.
  if (MatchSpec::IsAlive() && MatchSpec::GetIsNetworkGame()) SaveLastMotion();
  BaseEntity::Resume();
}

void PhysicsEntity::RemoveFromPlay() {
  if (!IsInPlay(false, false)) {
    QebAssertFailed("PhysicsEntity", __LINE__,
                    "0 && \"PhysicsEntity::RemoveFromPlay: Redundant call (not in play or being removed already)\"");
    return;
  }
  DestructibleEntity::RemoveFromPlay();
}

// The position as the last LogicUpdate found it. Within a simulation the history slots are not
// consulted and the present place is returned.
CollisionVec2 PhysicsEntity::GetLastTickPosition() {
  if (IsInSimulation()) return GetLegacyPosition();
  return {m_PhysLd.m_Position1.x, m_PhysLd.m_Position1.y};
}

CollisionVec2 PhysicsEntity::GetTwoTicksAgoPosition() {
  if (IsInSimulation()) return GetLegacyPosition();
  return {m_PhysLd.m_Position2.x, m_PhysLd.m_Position2.y};
}

// Measures to the box of the collision mask, centred on entityPoint, and falls back to the point
// itself when there is no mask: offsets of 3 and 4 then give 9 + 16 = 25. Taking absolute offsets
// lets one quadrant stand for all four.
float PhysicsEntity::GetDistanceSqBetween(const CollisionVec2& point, const CollisionVec2& entityPoint) {
  float dx = std::fabs(point.x - entityPoint.x);
  float dy = std::fabs(point.y - entityPoint.y);
  if (const CollisionMask* pMask = GetCollisionMask())
    return GetDistanceSqOutsideBox(dx, dy, static_cast<float>(pMask->GetWidth()) * 0.5f,
                                   static_cast<float>(pMask->GetHeight()) * 0.5f);
  return dx * dx + dy * dy;
}

// Uses the snapshot, not the live position, so a move made since SaveLastMotion does not change
// the answer.
float PhysicsEntity::GetDistanceSqTo(const CollisionVec2& point) {
  return GetDistanceSqBetween(point, {m_PhysLd.m_PrevPosition.x, m_PhysLd.m_PrevPosition.y});
}

CollisionVec2 PhysicsEntity::GetCollisionSize() {
  const CollisionMask* pMask = GetCollisionMask();
  if (pMask == nullptr) return {};
  return {static_cast<float>(pMask->GetWidth()), static_cast<float>(pMask->GetHeight())};
}

CollisionVec2 PhysicsEntity::GetCollisionOffset() {
  const CollisionMask* pMask = GetCollisionMask();
  return pMask != nullptr ? pMask->GetOffsetToCentre() : CollisionVec2{};
}

// Legacy y grows downwards, so a falling entity with velocity (3, 5) reports (3, -5).
CollisionVec2 PhysicsEntity::GetWorldVelocity() {
  const CollisionVec2 v = GetVelocity();
  return {v.x, -v.y};
}

std::string PhysicsEntity::GetDebugDescription() {
  char sz[160];
  std::snprintf(sz, sizeof(sz), " %s(T=%s[%d])", GetName().c_str(), GetTaskTypeName(), m_PhysLd.m_CollisionID);
  return DestructibleEntity::GetDebugDescription() + sz;
}

bool PhysicsEntity::TakeDamage(int32_t iDamage, int32_t iType, int32_t iSimulationID) {
  // -1 stands for the live game. Any other id goes to the simulation hook and returns false, so
  // the entity's real pending damage is never touched by a simulated hit.
  if (iSimulationID != -1) {
    if (c_pfnSimulationDamage == nullptr) return false;
    ExplosionDesc damage;
    damage.Reset();
    const CollisionVec2 at = GetLastTickPosition();
    damage.SetPosition(at.x, at.y);
    // Equal minimum and maximum keep the damage the same at any distance, and the zero push below
    // leaves the motion alone: a plain hit dressed as an explosion.
    damage.m_ShockDamageMin = damage.m_ShockDamageMax = static_cast<float>(iDamage);
    damage.m_PushForceMin = damage.m_PushForceMax = 0.0f;
    damage.SetSimulationID(iSimulationID);
    // Comes after damage and push are filled in, so that it works from the final figures.
    damage.CalculateRange();
    c_pfnSimulationDamage(this, damage);
    return false;
  }
  m_PhysLd.m_LastHitPosition = m_PhysLd.m_Position;
  // (No device lighting in this build: the damage flash is skipped.)
  AddPendingDamage(iDamage, iType);
  return true;
}

void PhysicsEntity::Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) {
  DestructibleEntity::Peek(uFourCC, query, uArgument);
  // The base class answers first; a query it has already filled is not overwritten.
  if (query.m_Type != TrackableQuery::kt_Unset) return;
  if (uFourCC == FourCC("Vel2")) {
    const CollisionVec2 v = GetWorldVelocity();
    query.SetVector2(v.x, v.y);
  } else if (uFourCC == FourCC("Off2")) {
    query.SetVector2(0.0f, 0.0f);
  }
}

void PhysicsEntity::Poke(uint32_t uFourCC, TrackableQuery& query, uint32_t) {
  // The value is a world position; a query that carries none is ignored rather than read as (0,
  // 0).
  if (uFourCC == FourCC("Pos2") && query.m_Type != TrackableQuery::kt_Unset)
    SetPositionXY(query.m_Value[0], query.m_Value[1]);
}

// The last step of setting up. Type and mask must be known by now, because joining the lists files
// the entity by type and the tests need its shape. Simulation copies are checked too but do not
// join the lists here.
void PhysicsEntity::ValidateSetUp() {
  if (m_PhysLd.m_TaskType == TaskType_Invalid)
    QebAssertFailed("PhysicsEntity", __LINE__, "m_Ld.m_TaskType != TaskType_Invalid");
  if (m_PhysLd.m_MaskId == CollisionMask_None)
    QebAssertFailed("PhysicsEntity", __LINE__, "m_Ld.m_MaskId != CollisionMask_None");
  if (!IsSimulationCopy()) SetCollisionActive(true);
}


// The type stays unchanged until the next LogicUpdate, so getTaskType may go on answering the old
// one for the rest of the tick. SetTaskTypeAndMask changes it at once.
void PhysicsEntity::SetTaskType(int32_t iType) {
  if (iType == TaskType_Invalid) QebAssertFailed("PhysicsEntity", __LINE__, "newtype != TaskType_Invalid");
  m_PhysLd.m_PendingTaskType = iType;
}

int32_t PhysicsEntity::GetCollisionID(int32_t iIndex) {
  if (iIndex != 0) QebAssertFailed("PhysicsEntity", __LINE__, "index == 0");
  return m_PhysLd.m_CollisionID;
}

// 1 means no friction at all, which only giblets may have without a report.
void PhysicsEntity::SetLandDrag(float f) {
  if (f > 1.0f) QebAssertFailed("PhysicsEntity", __LINE__, "n<=1.0f");
  if (f >= 1.0f && getTaskType() != TaskType_Giblet)
    QebAssertFailed("PhysicsEntity", __LINE__,
                    "(n < 1.0f || getTaskType() == TaskType_Giblet) && \"Are you sure you want a frictionless "
                    "PhysicsEntity?\"");
  m_PhysLd.land_drag = f;
}

// Scales by the world friction and clamps to 0..1. With a world friction of 0.8, 0.5 becomes 0.4,
// while 2.0 becomes 1.6 and is cut to 1, which SetLandDrag reports for anything but a giblet.
void PhysicsEntity::SetLandFriction(float f) {
  float v = f * m_WorldFriction;
  v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
  SetLandDrag(v);
}

// Tests the destination only, not the way there, so a long move can jump over a thin obstacle.
// Without a manager there is nothing to meet and the move succeeds.
bool PhysicsEntity::MoveIfFreeXY(float x, float y) {
  if (m_pPhysicsMan != nullptr && m_pPhysicsMan->CheckEntityCollision(this, x, y, false) != nullptr) return false;
  SetLegacyPositionXY(x, y);
  // Moved: a landed entity is landed no longer, and what was known of the
  // ground under it is stale, so the next ground question tests afresh.
  // (A full wake would answer "not on ground" for a whole test interval
  // after every move, so an entity that walks would never stand.)
  Wake();
  // Has to come after Wake, which sets the same timer to 0.
  ResetGroundTestTimer();
  return true;
}

// Linear impulse is divided by the mass: 10 on a mass of 2 adds 5 to the velocity. The spin is
// added as given. A suspended entity takes nothing and answers false. The mass must not be zero.
bool PhysicsEntity::ApplyImpulse(float ix, float iy, float fSpin) {
  if (m_PhysLd.m_PhysicsSuspended != 0) return false;
  m_PhysLd.m_Velocity.x += ix / m_PhysLd.m_Mass;
  m_PhysLd.m_Velocity.y += iy / m_PhysLd.m_Mass;
  m_PhysLd.m_Spin += fSpin;
  return true;
}

// Changes the list membership and the flag that records it together. Callers ask IsCollisionActive
// first, since a call that would change nothing is reported.
void PhysicsEntity::SetCollisionActive(bool bActive) {
  if (m_pPhysicsMan == nullptr) {
    QebAssertFailed("PhysicsEntity", __LINE__, "pPhysicsMan != 0");
    return;
  }
  if (bActive == IsCollisionActive())
    QebAssertFailed("PhysicsEntity", __LINE__,
                    "setActive != isActive && \"Collision has already been set active/inactive!\"");
  if (bActive)
    m_pPhysicsMan->AddToLists(this);
  else
    m_pPhysicsMan->RemoveFromLists(this);
  SetFlag(kFlag_CollisionActive, bActive);
}

// The answer tells whether the explosion was meant for this entity, not whether it hurt: a hit
// refused by the history still returns true, while a simulated one returns false. Damage and push
// are separate, so an entity can be thrown without being harmed.
bool PhysicsEntity::ApplyExplosion(const ExplosionDesc& desc) {
  if (desc.m_SimulationID != ExplosionDesc::kInvalidSimID || IsInSimulation()) return false;
  const CollisionVec2 epicentre{desc.m_X, desc.m_Y};  // legacy coordinates
  // The repeat-hit rules: one group hits again only after its timer, and a
  // limited group's damage in a turn stops at its cap.
  ExplosionHitHistory history;
  // Worked on as a local copy, because the block holds only bytes. Each way out from here must
  // copy it back, or the hit would be forgotten.
  std::memcpy(&history, m_PhysLd.m_HitHistory, sizeof(history));
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  const TaskMan* pTasks = TaskMan::GetInstance();
  const float fMultiplier =
      history.RegisterHit(desc, pTurn != nullptr ? static_cast<uint32_t>(pTurn->GetTurnCount()) : 0u,
                          pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f);
  if (!history.m_HitAccepted) {
    // Even a refused hit is written back, as registering it may have changed the record.
    std::memcpy(m_PhysLd.m_HitHistory, &history, sizeof(history));
    return true;
  }
  const float fDamage = desc.GetShockDamageAt(GetDistanceSqTo(epicentre)) * fMultiplier;
  // Rounds to the nearest whole number before the cap is applied: 24.4 gives 24 and 24.5 gives 25.
  const float fRounded = history.LimitDamage(std::floor(fDamage + 0.5f), desc);
  ExplosionHitRecord& record = history.Lookup(desc);
  if (IsInPlay(false, false) && fRounded > 0.0f) {
    AddPendingDamage(static_cast<int32_t>(fRounded), 0);
    // The record is a reference into the local history, so this sum reaches the entity only
    // through the copy back below.
    if (record.m_LimitActive) record.m_DamageDealt += fRounded;
    m_PhysLd.m_LastExplosionKind = desc.m_Cause;
    m_PhysLd.m_LastHitPosition = m_PhysLd.m_Position;
  }
  std::memcpy(m_PhysLd.m_HitHistory, &history, sizeof(history));
  // The push does not depend on the damage done or on being in play, and the repeat-hit multiplier
  // does not scale it. ApplyImpulse still divides it by the mass.
  if (IsPushedByExplosions()) {
    const XVector2f push =
        desc.GetPushVector(XVector2f{m_PhysLd.m_Position.x, m_PhysLd.m_Position.y}, GetDistanceSqTo(epicentre));
    ApplyImpulse(push.x, push.y, 0.0f);
  }
  return true;
}

// Writes the type straight away without moving the entity between type lists, so it belongs before
// ValidateSetUp. For an entity already in the lists, SetTaskType is the way.
void PhysicsEntity::SetTaskTypeAndMask(int32_t iType, int32_t iMask) {
  if (iType <= TaskType_Invalid) QebAssertFailed("PhysicsEntity", __LINE__, "type>TaskType_Invalid");
  if (iMask <= CollisionMask_None) QebAssertFailed("PhysicsEntity", __LINE__, "mask>CollisionMask_None");
  if (m_PhysLd.m_TaskType != iType || m_PhysLd.m_MaskId != iMask) {
    // Both the old and the new type are noted, since the change affects the entities of each.
    PhysicsMan::NoteEntityChange(m_PhysLd.m_TaskType);
    PhysicsMan::NoteEntityChange(iType);
  }
  m_PhysLd.m_TaskType = iType;
  // The request is overwritten as well, otherwise the next LogicUpdate would bring back an earlier
  // type.
  m_PhysLd.m_PendingTaskType = iType;
  m_PhysLd.m_MaskId = iMask;
}

// Null both for an entity without a mask and while the mask table does not exist, so callers have
// to test the result.
CollisionMask* PhysicsEntity::GetCollisionMask() const {
  if (m_PhysLd.m_MaskId == CollisionMask_None) return nullptr;
  const CollisionMasks* pMasks = CollisionMasks::PeekInstance();
  return pMasks != nullptr ? pMasks->GetMaskInline(m_PhysLd.m_MaskId) : nullptr;
}

// Writes the position and nothing else: no collision test, no wake, and the snapshot lags until
// the next SaveLastMotion.
void PhysicsEntity::SetLegacyPositionXY(float x, float y) { m_PhysLd.m_Position = {x, y}; }
void PhysicsEntity::SetVelocityXY(float x, float y) { m_PhysLd.m_Velocity = {x, y}; }

// Refreshes the motion that other entities read when they test against this one. Only a change of
// place is noted with the manager; a new velocity alone is not.
void PhysicsEntity::SaveLastMotion() {
  // (A NaN always counts as a change.)
  if (m_PhysLd.m_PrevPosition.x != m_PhysLd.m_Position.x || m_PhysLd.m_PrevPosition.y != m_PhysLd.m_Position.y)
    PhysicsMan::NoteEntityChange(m_PhysLd.m_TaskType);
  m_PhysLd.m_PrevPosition = m_PhysLd.m_Position;
  m_PhysLd.m_PrevVelocity = m_PhysLd.m_Velocity;
}

void PhysicsEntity::SetAmphibious(bool b, float fFloatHeight) {
  SetFlag(kFlag_Amphibious, b);
  m_FloatHeight = fFloatHeight;
}

// Probes one unit below the entity. It can take the landed state away but never grants it.
bool PhysicsEntity::CheckStillLanded() {
  if (m_pPhysicsMan == nullptr) {
    QebAssertFailed("PhysicsEntity", __LINE__, "pPhysicsMan != 0");
    return false;
  }
  ++m_uGroundTests;
  PhysicsEntity* pBelow =
      m_pPhysicsMan->CheckEntityCollision(this, m_PhysLd.m_Position.x, m_PhysLd.m_Position.y + 1.0f, false);
  bool bGround = pBelow != nullptr;
  // A mine in the air is no ground.
  if (pBelow != nullptr && pBelow->getTaskType() == TaskType_Mine) bGround = pBelow->m_PhysLd.m_LandedCache != 0;
  if (!bGround && m_PhysLd.m_Landed == kLanded) m_PhysLd.m_Landed = kNotLanded;
  return bGround;
}

// Answers from the cache until the test interval has passed: with an interval of 0.5, a timer at
// 0.3 returns the cached result and one at 0.6 probes again. An interval of -1 keeps the first
// result until it is forced or reset.
bool PhysicsEntity::IsOnGround(bool bForce) {
  const float fInterval = GetGroundTestInterval();
  if (!bForce && m_PhysLd.m_GroundTestTimer != -1.0f &&
      (fInterval == -1.0f || m_PhysLd.m_GroundTestTimer < fInterval))
    return m_PhysLd.m_LandedCache != 0;
  const bool bGround = CheckStillLanded();
  m_PhysLd.m_GroundTestTimer = 0.0f;
  m_PhysLd.m_LandedCache = bGround ? 1 : 0;
  return bGround;
}

// Sets the timer to 0 rather than -1, so "not on ground" holds for a whole interval. A body just
// thrown is thus not found standing again by the one-unit probe straight away.
void PhysicsEntity::Wake() {
  m_PhysLd.m_LandedCache = 0;
  m_PhysLd.m_GroundTestTimer = 0.0f;
  if (m_PhysLd.m_Landed == kLanded) m_PhysLd.m_Landed = kNotLanded;
}

void PhysicsEntity::RunPhysicsJob(bool bInline) {
  if (!HasCollisionMask())
    QebAssertFailed("PhysicsEntity", __LINE__, "HasCollisionMask() && \"no valid mask pointer on collision entity\"");
  if (bInline)
    m_Job.Run();
  else
    PhysicsMan::QueueJob(this);
}

// The fill makes the stored mask id negative, which no real mask has, so the next
// RefreshCollisionCache cannot find a match and rebuilds.
void PhysicsEntity::InvalidateCollisionCache() { std::memset(&m_PhysLd.m_Cache, 0xCD, sizeof(m_PhysLd.m_Cache)); }

void PhysicsEntity::RefreshCollisionCache() {
  const CollisionCache& c = m_PhysLd.m_Cache;
  const float dx = m_PhysLd.m_Position.x - c.m_X;
  const float dy = m_PhysLd.m_Position.y - c.m_Y;
  // The limit applies to the squared distance, so a shift of more than about 0.00003 units counts
  // as a move. Only this entity's own place, mask and types are compared; movement of others does
  // not cause a rebuild.
  if (c.m_TypeMask == m_PhysLd.m_CollisionTypeMask && c.m_MaskId == m_PhysLd.m_MaskId && dx * dx + dy * dy < 1e-9f)
    return;
  if (!HasCollisionMask())
    QebAssertFailed("PhysicsEntity", __LINE__, "HasCollisionMask() && \"no valid mask pointer on collision entity\"");
  RebuildIgnoreList(m_PhysLd.m_Position.x, m_PhysLd.m_Position.y, GetCollisionMask(), m_PhysLd.m_CollisionTypeMask);
  m_PhysLd.m_Cache = {m_PhysLd.m_CollisionTypeMask, m_PhysLd.m_MaskId, m_PhysLd.m_Position.x, m_PhysLd.m_Position.y};
}

// Gathers the entities this one already overlaps at (x, y), so that it can move off them instead
// of being stuck from the start. Land is never put on the list.
void PhysicsEntity::RebuildIgnoreList(float x, float y, const CollisionMask* pMask, int32_t iTypeMask) {
  if (pMask == nullptr) {
    QebAssertFailed("PhysicsEntity", __LINE__, "m1");
    return;
  }
  if (iTypeMask == 0 || m_pPhysicsMan == nullptr) return;
  ClearIgnoreList();
  const CollisionVec2 vel{m_PhysLd.m_Velocity.x, m_PhysLd.m_Velocity.y};
  for (int32_t iList = 0; iList < PhysicsMan::kNumTypeLists; ++iList) {
    // One bit per type list: list 3 is looked at only when bit value 8 is set.
    if ((static_cast<uint32_t>(iTypeMask) & (1u << iList)) == 0) continue;
    const uint32_t uCount = m_pPhysicsMan->GetTypeListCount(iList);
    for (uint32_t i = 0; i < uCount; ++i) {
      PhysicsEntity* pOther = m_pPhysicsMan->GetTypeListEntity(iList, i);
      if (pOther == nullptr || pOther == this || !pOther->IsInPlay(false, true) || !pOther->IsPhysicsEnabled() ||
          pOther->getTaskType() == TaskType_Land || IgnoresCollisionWith(pOther))
        continue;
      const CollisionMask* pOtherMask = pOther->GetCollisionMask();
      if (pOtherMask == nullptr) {
        QebAssertFailed("PhysicsEntity", __LINE__, "m2");
        continue;
      }
      // The other entity's snapshot is used, so the result does not depend on whether it has
      // already moved this tick.
      const Vec2& p = pOther->m_PhysLd.m_PrevPosition;
      const Vec2& v = pOther->m_PhysLd.m_PrevVelocity;
      if (pMask->Overlaps(x, y, *pOtherMask, p.x, p.y, vel, {v.x, v.y})) AddToIgnoreList(pOther);
    }
  }
}

// Adds each id of the entity, since one may hold several. Invalid and known ids are skipped, and
// once the list is full the rest are dropped without a report.
void PhysicsEntity::AddToIgnoreList(PhysicsEntity* pEntity) {
  const int32_t iCount = pEntity->GetCollisionIDCount();
  for (int32_t i = 0; i < iCount && !IsIgnoreListFull(); ++i) {
    const int32_t iID = pEntity->GetCollisionID(i);
    if (iID == kInvalidObjIndex || IsInIgnoreList(iID)) continue;
    m_PhysLd.m_IgnoreList[m_PhysLd.m_IgnoreCount++] = iID;
  }
}

bool PhysicsEntity::IsInIgnoreList(int32_t iID) const {
  for (uint32_t i = 0; i < m_PhysLd.m_IgnoreCount && i < kIgnoreListSize; ++i)
    if (m_PhysLd.m_IgnoreList[i] == iID) return true;
  return false;
}

void PhysicsEntity::ClearIgnoreList() {
  for (int32_t& id : m_PhysLd.m_IgnoreList) id = kInvalidObjIndex;
  m_PhysLd.m_IgnoreCount = 0;
}

// One contact may be met by several probes in a tick, so the same entity from the same direction
// is queued once; from another direction it is a new entry. When the queue is full the collision
// is dropped and reported.
void PhysicsEntity::AddPendingCollision(PhysicsEntity* pOther, int32_t iDirection) {
  Data& d = m_PhysLd;
  const int32_t iID = pOther != nullptr ? pOther->GetCollisionID(0) : kInvalidObjIndex;
  for (uint32_t i = 0; i < d.m_PendingCollisionCount; ++i)
    if (d.m_PendingCollisions[i].m_CollisionID == iID && d.m_PendingCollisions[i].m_Direction == iDirection) return;
  if (d.m_PendingCollisionCount < kMaxPendingCollisions) {
    d.m_PendingCollisions[d.m_PendingCollisionCount++] = {iID, iDirection};
    return;
  }
  char sz[512];
  std::snprintf(sz, sizeof(sz),
                "WARNING: collision energy transfer %s -> %s DROPPED, because we reached frame collision limit of %d!\n",
                GetDebugDescription().c_str(), pOther != nullptr ? pOther->GetDebugDescription().c_str() : "",
                static_cast<int>(kMaxPendingCollisions));
  QebAssertFailed("PhysicsEntity", __LINE__, sz);
}

void PhysicsEntity::SetVerticalBounceFriction(float f) {
  // Written as a negated range so that a NaN, which fails both comparisons, is reported too.
  if (!(f <= 1.0f && f >= 0.0f)) QebAssertFailed("PhysicsEntity", __LINE__, "fVal <= 1.0f && fVal >= 0.0f");
  m_PhysLd.m_VerticalBounceFriction = f;
}

// Zero velocity is not yet rest: gravity just applied, being in the sea or the pull of a magnet
// also count as moving.
bool PhysicsEntity::IsMoving(float fEpsilon) const {
  return std::fabs(m_PhysLd.m_Velocity.x) > fEpsilon || std::fabs(m_PhysLd.m_Velocity.y) > fEpsilon ||
         m_PhysLd.m_GravityApplied != 0 || IsInSea() || m_PhysLd.m_MagnetAttracted != 0;
}

bool PhysicsEntity::IsBlockedAt(float x, float y) {
  return m_pPhysicsMan != nullptr && m_pPhysicsMan->CheckEntityCollision(this, x, y, false) != nullptr;
}

bool PhysicsEntity::IsBlockedAtTypes(float x, float y, uint32_t uTypeMask, bool bIncludeIgnored) {
  return m_pPhysicsMan != nullptr &&
         m_pPhysicsMan->CheckEntityCollisionTypes(this, x, y, uTypeMask, bIncludeIgnored) != nullptr;
}

// The same test as IsBlockedAt, but it hands back the entity met and reports a missing manager
// instead of quietly answering "free".
PhysicsEntity* PhysicsEntity::QueryCollisionAt(float x, float y) {
  if (m_pPhysicsMan == nullptr) {
    QebAssertFailed("PhysicsEntity", __LINE__, "pPhysicsMan != 0");
    return nullptr;
  }
  return m_pPhysicsMan->CheckEntityCollision(this, x, y, false);
}

// Moves one step of dx along the ground. 1 means it found footing at the new place, -1 that it
// stepped off an edge and only x moved, 0 that it was blocked with x and y untouched.
int32_t PhysicsEntity::StepAlongGround(float& x, float& y, float dx, float fClimb, float fDescent,
                                       bool bRecordContact) {
  if (m_pPhysicsMan == nullptr) return 0;
  const float nx = x + dx;
  // Whole units only, and never an unbounded search.
  const int32_t iClimb = std::isfinite(fClimb) ? static_cast<int32_t>(std::fmin(std::fmax(fClimb, 0.0f), 256.0f)) : 0;
  const int32_t iDescent =
      std::isfinite(fDescent) ? static_cast<int32_t>(std::fmin(std::fmax(fDescent, 0.0f), 256.0f)) : 0;
  const PhysicsEntityLocal::NearGround& near = PhysicsEntityLocal::t_NearGround;
  const uint32_t uTypeMask = static_cast<uint32_t>(m_PhysLd.m_CollisionTypeMask);
  const bool bNear = near.pOwner == this && near.uTypeMask == uTypeMask;
  // The gathered list is used only when it was made for this entity with these collision types;
  // otherwise every probe searches the manager's table.
  auto blocker = [&](float px, float py) {
    return bNear ? m_pPhysicsMan->CheckSweepCandidates(this, px, py, uTypeMask, near.candidates)
                 : m_pPhysicsMan->CheckEntityCollision(this, px, py, false);
  };
  PhysicsEntity* pBlocker = blocker(nx, y);
  if (pBlocker == nullptr) {
    // Without a collision mask every probe meets nothing (each one reports
    // the missing mask): the step falls as the descent's probes would, and
    // the mask is reported once rather than once a unit of the descent.
    const int32_t iProbes = GetCollisionMask() != nullptr ? iDescent : 0;
    for (int32_t d = 1; d <= iProbes; ++d) {
      PhysicsEntity* pGround = blocker(nx, y + static_cast<float>(d));
      if (pGround == nullptr) continue;
      if (bRecordContact) m_iLastGroundContact = pGround->getTaskType();
      x = nx;
      // The step ends one unit above the ground it met: ground at y + 3 leaves the entity at y +
      // 2, and ground at y + 1 leaves y as it was.
      y += static_cast<float>(d - 1);
      return 1;
    }
    // Nothing within the descent: contact 0 stands for "none", and y is kept so that the caller
    // can let the entity fall.
    if (bRecordContact) m_iLastGroundContact = 0;
    x = nx;
    return -1;
  }
  // Tries one unit higher at a time. With y at 100 and places 100, 99 and 98 blocked, it settles
  // at 97, provided the climb allows 3.
  for (int32_t c = 1; c <= iClimb; ++c) {
    PhysicsEntity* pAbove = blocker(nx, y - static_cast<float>(c));
    if (pAbove != nullptr) {
      // Keeps the latest obstacle, so that the recorded contact is what lies directly under the
      // new place rather than what was met first.
      pBlocker = pAbove;
      continue;
    }
    if (bRecordContact) m_iLastGroundContact = pBlocker->getTaskType();
    x = nx;
    y -= static_cast<float>(c);
    return 1;
  }
  if (bRecordContact) m_iLastGroundContact = pBlocker->getTaskType();
  return 0;
}

bool PhysicsEntity::MeasureGroundSlope(float x, float y, float fStepHeight, CollisionVec2& sumCount) {
  // Three steps either way, each rising at most the step height or falling
  // at most the step height: every point tested lies within 3 units across
  // and 3 step heights up or down, and the entities within reach of that box
  // (a unit wider all round) are gathered once. The broad phase keeps every
  // entity any point of the box could meet, so each step answers as it
  // would over the whole table.
  PhysicsEntityLocal::NearGround& near = PhysicsEntityLocal::t_NearGround;
  // The outer owner is remembered so that a measure begun inside another can hand the list back to
  // it.
  const PhysicsEntity* pOuter = near.pOwner;
  if (m_pPhysicsMan != nullptr && pOuter == nullptr) {
    const float h = std::isfinite(fStepHeight) ? std::fmin(std::fmax(fStepHeight, 0.0f), 256.0f) : 0.0f;
    near.uTypeMask = static_cast<uint32_t>(m_PhysLd.m_CollisionTypeMask);
    m_pPhysicsMan->GatherSweepCandidates(this, x - 4.0f, y - 3.0f * h - 1.0f, x + 4.0f, y + 3.0f * h + 1.0f,
                                         near.uTypeMask, near.candidates);
    near.pOwner = this;
  } else {
    near.pOwner = nullptr;  // (a measure inside another scans the whole table)
  }
  // A destructor restores the owner on either return, so the list is not taken for valid after the
  // entity has moved on.
  struct Release {
    PhysicsEntityLocal::NearGround& near;
    const PhysicsEntity* pOuter;
    ~Release() { near.pOwner = pOuter; }
  } release{near, pOuter};
  float fSum = 0.0f;
  int32_t iCount = 0;
  for (const float fDir : {-1.0f, 1.0f}) {
    float px = x, py = y;
    for (int32_t i = 0; i < 3; ++i) {
      const float fBefore = py;
      // Being blocked or walking off an edge ends this side only; the other side is still
      // measured. Contacts are not recorded, so measuring leaves m_iLastGroundContact alone.
      if (StepAlongGround(px, py, fDir, fStepHeight, fStepHeight, false) != 1) break;
      // Legacy y grows downwards: a rise is a smaller y.
      fSum += (fBefore - py) * fDir;
      ++iCount;
    }
  }
  if (iCount == 0) {
    // The count of 1 keeps a caller's division by it defined and yields a level slope.
    sumCount = {0.0f, 1.0f};
    return false;
  }
  sumCount = {fSum, static_cast<float>(iCount)};
  return true;
}

bool PhysicsEntity::ApplyWorldImpulse(const CollisionVec2& worldImpulse, float fSpin) {
  return ApplyImpulse(worldImpulse.x, -worldImpulse.y, fSpin);
}

// Slides the entity one unit at a time until the obstacle is no longer what it meets, then moves
// only if that place is free. Land is refused, as no fixed direction is sure to lead out of it.
bool PhysicsEntity::PushOutOf(PhysicsEntity* pObstacle, int32_t iDirection) {
  if (m_pPhysicsMan == nullptr || pObstacle == nullptr || pObstacle->getTaskType() == TaskType_Land) return false;
  // In legacy coordinates, by direction: 1 down, 2 left, 3 up, 4 right. Row 0 only fills the index
  // and is shut out below.
  static constexpr float kAway[5][2] = {{0, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  if (iDirection < 1 || iDirection > 4) return false;
  float x = m_PhysLd.m_Position.x, y = m_PhysLd.m_Position.y;
  // At most the obstacle's reach: an obstacle that never lets go is left.
  for (int32_t i = 0; i < 4096 && m_pPhysicsMan->CheckEntityCollision(this, x, y, true) == pObstacle; ++i) {
    x += kAway[iDirection][0];
    y += kAway[iDirection][1];
  }
  if (x == m_PhysLd.m_Position.x && y == m_PhysLd.m_Position.y) return false;
  return MoveIfFreeXY(x, y);
}

void PhysicsEntity::PlaceClearOfLand(const CollisionVec2& worldPoint, uint32_t uTypeMask,
                                     const CollisionVec2& worldFallback) {
  // For the search only land may block; the caller's types are set at the very end, so other
  // entities at the chosen place do not prevent it.
  SetCollisionTypeMask(1 << TaskType_Land);
  float x = worldPoint.x, y = -worldPoint.y;
  bool bPlaced = MoveIfFreeXY(x, y);
  const float fdx = worldFallback.x - worldPoint.x, fdy = worldFallback.y - worldPoint.y;
  // A fallback within one unit of the point is not worth a separate try. Once tried, it is also
  // where the upward search begins.
  if (!bPlaced && fdx * fdx + fdy * fdy > 1.0f) {
    x = worldFallback.x;
    y = -worldFallback.y;
    bPlaced = MoveIfFreeXY(x, y);
  }
  // Up one unit at a time; the landscape is at most 4096 high.
  for (int32_t i = 0; !bPlaced && i < 8192; ++i) {
    y -= 1.0f;
    bPlaced = MoveIfFreeXY(x, y);
  }
  // Sets the place even when the search found none free, so the entity ends up at the last point
  // tried; y is flipped back to world coordinates.
  SetPositionXY(x, -y);
  SetCollisionTypeMask(static_cast<int32_t>(uTypeMask));
}

void PhysicsEntity::ResetExplosionHistory() { PhysicsEntityLocal::ResetHitHistoryBlock(m_PhysLd.m_HitHistory); }

PhysicsEntity* PhysicsEntity::GetEntityByID(PhysicsMan* pManager, int32_t iID) {
  if (pManager == nullptr || iID == kInvalidObjIndex) return nullptr;
  return pManager->GetEntity(static_cast<uint32_t>(iID));
}

// Stops at exactly 0 instead of running below it, so a timer cannot slip to -1, the mark of an
// idle one.
void PhysicsEntity::DecrementTimer(float& t) {
  if (t > 0.0f && t != -1.0f) t = std::fmax(0.0f, t - TaskMan::kLogicStep);
}

void PhysicsEntity::IncrementTimer(float& t) {
  if (t != -1.0f) t += TaskMan::kLogicStep;
}

void PhysicsEntity::RegisterLogicalRanges() {
  DestructibleEntity::RegisterLogicalRanges();
  Property::RegisterLogicalRange(&m_PhysLd, &m_PhysLd + 1);
}

// The ignore list's entries past its count and the hit history's free
// records are left out: no rule reads them (the list is searched below its
// count and an entry is written as the count grows past it; see
// ExplosionHitHistory::AddSummedBlock).
template <class AddFn>
void PhysicsEntity::AddSummedBlock(AddFn&& add) const {
  // Adds the block in pieces, in memory order. This relies on the ignore list, its count and the
  // hit history following one another in Data; a field moved between them changes what is summed.
  const auto* p = reinterpret_cast<const uint8_t*>(&m_PhysLd);
  constexpr uint32_t kListAt = offsetof(Data, m_IgnoreList), kCountAt = offsetof(Data, m_IgnoreCount);
  constexpr uint32_t kHitsAt = offsetof(Data, m_HitHistory), kAfterHits = kHitsAt + kHitHistorySize;
  // Only entries in use are added: a count of 3 adds 12 bytes. The minimum keeps an oversized
  // count from reading past the list.
  const uint32_t uIgnored = std::min(m_PhysLd.m_IgnoreCount, kIgnoreListSize);
  add(p, kListAt);
  add(p + kListAt, static_cast<uint32_t>(sizeof(int32_t)) * uIgnored);
  add(p + kCountAt, kHitsAt - kCountAt);
  ExplosionHitHistory::AddSummedBlock(p + kHitsAt, add);
  add(p + kAfterHits, kOwnDataSize - kAfterHits);
}

FLOW_DATA_DEFINE_CHAIN_SUMMED(PhysicsEntity, DestructibleEntity, m_PhysLd)

uint32_t PhysicsEntity::RestoreData(const uint8_t* pIn) {
  // A block from outside is checked before use and refused whole when bad.
  // A simulation copy takes the id of the entity it copies, in whose place
  // it stands in its simulation's table.
  Data incoming;
  // Checked as a local copy, so a refused block leaves the live one exactly as it was.
  std::memcpy(&incoming, pIn, kOwnDataSize);
  // The id must be the entity's own, because it is the key of its entry in the manager's table.
  if (IsValidData(incoming) && (incoming.m_CollisionID == m_PhysLd.m_CollisionID || IsSimulationCopy())) {
    FlowData::Restore(this, "PhysicsEntity", &m_PhysLd, pIn, kOwnDataSize);
    // Position, type and mask may all have changed.
    PhysicsMan::NoteTableChange();
  } else
    QebAssertFailed("PhysicsEntity", __LINE__, "0 && \"restored PhysicsEntity block refused\"");
  // The own block is counted even when refused, so the base class still finds its data at the
  // right offset.
  return kOwnDataSize + DestructibleEntity::RestoreData(pIn + kOwnDataSize);
}

// Offsets run through this block first and then the base class's, the order in which RestoreData
// reads them.
std::string PhysicsEntity::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "PhysicsEntity";
  return DestructibleEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

void PhysicsEntity::GetChecksumText(std::string& strOut) {
  std::string strBase;
  DestructibleEntity::GetChecksumText(strBase);
  strOut = strBase + FlowData::ChecksumText(&m_PhysLd, kOwnDataSize);
}
