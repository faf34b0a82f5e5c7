/*
 * Runs a level's target from its drop to its destruction. Drop chooses the starting spot and
 * state, registers the target's object id and opens collisions; after that LogicUpdate alone moves
 * it on, from falling to landed to idle, and from zero health to destroyed. SetState stores each
 * change and plays what goes with it. The id lives outside the snapshot block, so both the
 * destruction and a restored snapshot give it up through LeaveRegistry.
 */
#include "game/equipment/TargetPayload.h"

#include <cmath>
#include <cstring>

#include "common/eventsystem/ES_System.h"
#include "common/eventsystem/ES_EntityManager.h"
#include "game/audio/SoundMan.h"
#include "game/equipment/PayloadKindData.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/ActivityMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/LegacyLandscape.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_TargetPayload = {0x5B0C7E19, 0x2A64, 0x4F3D, {0x9E, 0x81, 0x47, 0xD2, 0x0B, 0x6A, 0xC5, 0x3F}};

static const QebClassInfo s_TargetPayloadInfo = {"TargetPayload", 0, sizeof(TargetPayload), &CLSID_TargetPayload,
                                                 &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass TargetPayload::c_class(&s_TargetPayloadInfo, &BasePayload::c_class, &QebCreateTracked<TargetPayload>,
                                    kCategoryEntity, nullptr);

namespace TargetPayloadLocal {
void Report(int iLine, const char* pszText) { QebAssertFailed("TargetPayload", iLine, pszText); }
}  // namespace TargetPayloadLocal

TargetPayload::TargetPayload() { SetTaskTypeAndMask(TaskType_OilDrum, 30); }

TargetPayload::~TargetPayload() = default;

void TargetPayload::Initialize() {
  BasePayload::Initialize();
  LoadPayloadTweaks();
  m_State = kState_Idle;
}

void TargetPayload::SetState(State eState) {
  m_State = eState;
  // The state is stored before this return, so a simulated target goes through the same states
  // without clips, sound or camera interest.
  if (IsInSimulation()) return;
  switch (eState) {
    case kState_Idle:
      SetActivityInterest(Interest::kInterest_Offscreen);
      StopPayloadAnim();
      PlayPayloadAnim("Idle", true, false);
      break;
    case kState_Falling:
      StopPayloadAnim();
      PlayPayloadAnim("Fall", true, false);
      break;
    case kState_Landed:
      StopPayloadAnim();
      PlayPayloadAnim("Land", true, false);
      break;
    case kState_Destroyed: {
      const CollisionVec2 at = GetPosition();
      SoundMan::PlaySoundAt("Zarns/Weapons/Explosion", XVector2f{at.x, at.y});
      break;
    }
  }
}

bool TargetPayload::Settle(float x, float y) {
  // World y grows upwards and legacy y downwards, hence the sign: a world bottom of -700 is legacy
  // y 700. A start already below it tries nothing and returns false.
  const float fBottom = -DestructibleEntity::GetWorldBounds().bottom;
  for (; y <= fBottom; y += 1.0f)
    if (MoveIfFreeXY(x, y)) return true;
  return false;
}

void TargetPayload::Drop(const PayloadDrop& drop) {
  SetActivityInterest(Interest::kInterest_High);
  BasePayload::Drop(drop);
  SetMaxHealth(1);
  SetHealth(1);
  SetTaskTypeAndMask(TaskType_OilDrum, 30);
  SetPhysicsEnabled(true);
  if (!IsCollisionActive()) SetCollisionActive(true);
  // Land alone counts while the spot is being looked for; the full set of types is switched on
  // once the target is in place.
  SetCollisionTypeMask(1 << TaskType_Land);
  float x = drop.m_Position[0], y = drop.m_Position[1];
  const bool bSettle = drop.m_SettleOnDrop != 0;
  // Settling wins when a drop asks for both.
  const bool bFall = !bSettle && drop.m_FallOnDrop != 0;
  // Settle gets y by value, so the height it found has to be read back from the entity.
  if (bSettle) {
    // Down one unit at a time to the first free spot. Land all the way to
    // the world's bottom gives none: the target falls in from there.
    if (!Settle(x, y)) y = -DestructibleEntity::GetWorldBounds().bottom;
    else y = GetLegacyPosition().y;
  }
  if (bFall) {
    SetBounceX(0.0f);
    SetBounceY(0.0f);
    SetState(kState_Falling);
    y = -kFallFromHeight;
  } else {
    SetBounceX(0.6f);
    SetBounceY(0.6f);
    SetState(kState_Idle);
  }
  SetVelocityXY(drop.m_Velocity[0], drop.m_Velocity[1]);
  // Targets sink at slightly different speeds, 0.80 to 0.85.
  const float e = (x + y) / 256.0f;
  // The fraction comes from the final x + y, so equal drops sink alike. With x 80 and a fall from
  // y -2000, e is -7.5, floor gives -8, and the drag is 0.8 + 0.5 / 20 = 0.825.
  SetSeaDrag(0.8f + (e - std::floor(e)) / 20.0f);
  SetLandDrag(0.0f);
  SetMass(1.0f);
  SetClimbsSteps(false);
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(x, y);
  SetPositionXY(world.x, world.y);
  SetLegacyPositionXY(x, y);
  Wake();
  SaveLastMotion();
  SetRotation(0.0f);
  SetCollisionTypeMask(static_cast<int32_t>(kCollisionTypes));
  // Only the low 16 bits of the placed id are kept, so ids that differ by 65536 name the same
  // target.
  m_ObjectID = XID(ES_Types::GAME_TARGET, static_cast<uint16_t>(static_cast<uint32_t>(drop.m_PlacedObjectID) & 0xFFFFu));
  if (!IsInSimulation()) ResetExplosionHistory();
}

void TargetPayload::LeaveRegistry() {
  // The id is cleared at the end even without an event system, so a second call stops here.
  if (!m_ObjectID.IsValid()) return;
  if (ES_System* pEvents = ES_System::PeekInstance()) pEvents->GetEntityManager().UnregisterEntity(m_ObjectID);
  m_ObjectID.Clear();
}

float TargetPayload::LogicUpdate(float fLogicalTime) {
  BasePayload::LogicUpdate(fLogicalTime);
  if ((GetFlags() & kActive) == 0 || (GetFlags() & kSuspended) != 0 || !IsInPlay(false, false))
    return TaskMan::kLogicStep;
  if (m_State == kState_Falling) {
    // Landed lasts until the next update, which turns it to idle.
    if (IsOnGround(false)) SetState(kState_Landed);
  } else if (m_State == kState_Landed) {
    SetState(kState_Idle);
  }
  // Once death is scheduled the steps below must not run again, or the explosion sound would be
  // repeated in each update.
  if (IsDeathScheduled()) return TaskMan::kLogicStep;
  if (GetHealth() != 0) {
    // Health is tested before the damage is applied, so a hit that empties it here destroys the
    // target in the next update.
    ApplyPendingDamage();
    return TaskMan::kLogicStep;
  }
  if (!IsInSimulation()) {
    if (m_ObjectID.IsValid())
      MatchFlowLog("TargetPayload: target %s %u is destroyed and leaves the event system", m_ObjectID.GetTypeName(),
                   static_cast<unsigned>(m_ObjectID.GetIndex()));
    LeaveRegistry();
  }
  ScheduleDeath();
  SetState(kState_Destroyed);
  return TaskMan::kLogicStep;
}

void TargetPayload::PostRestoreSnapshot() {
  BasePayload::PostRestoreSnapshot();
  if (!IsInPlay(false, false)) LeaveRegistry();
}

bool TargetPayload::CollideWithEntity(PhysicsEntity* pMover, int32_t iDirection, bool bPush) {
  // A push is only reported; the base call below gets false whatever was passed.
  if (bPush) TargetPayloadLocal::Report(__LINE__, "!bOverriddenPush");
  // Only flames push a target; whatever else runs into it makes its own
  // collision response.
  if (pMover == nullptr) return false;
  const int32_t iType = pMover->getTaskType();
  if (iType != TaskType_Flames && iType != TaskType_BarrelFlames) return false;
  return PhysicsEntity::CollideWithEntity(pMover, iDirection, false);
}

bool TargetPayload::IsValidBlock(const uint8_t* pBlock) {
  int32_t iState;
  // Copied out, since the bytes of a snapshot need not be aligned for an int32_t.
  std::memcpy(&iState, pBlock, sizeof(iState));
  return iState >= kState_Idle && iState <= kState_Destroyed;
}

PAYLOAD_KIND_DATA_DEFINE(TargetPayload, m_State)
