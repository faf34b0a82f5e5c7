/*
 * Runs a crate from placement to removal as a state machine over one block of logical data.
 * SetUpCrate copies the description and leaves the crate inert; PlaceCrate then fills the block
 * and enters the first state. On each tick LogicUpdate moves the body, handles the sea and the
 * world's lower edge, and lets UpdateCrateState choose a transition, which SetCrateState carries
 * out with its side effects. Animations are requested by the state code and started later in the
 * same tick, and GraphicalUpdate only poses the mesh from what the logic stored. Physics positions
 * have y pointing down and world positions y pointing up, hence the sign changes between them. The
 * last part saves, restores and checksums the block together with the base class's data.
 */
#include "game/world/BaseCrate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/ES_System.h"
#include "game/app/GuiTextLib.h"
#include "game/audio/ChromaMan.h"
#include "game/audio/CommentaryMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/gui/GuiText.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/progression/TallyMan.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/CrateMan.h"
#include "game/world/LandscapeMan.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XRandom.h"
#include "qeb/xmath/XTranscendental.h"
#include "game/match/ActivityMan.h"

static const QebClassInfo s_BaseCrateInfo = {"BaseCrate", 0, sizeof(BaseCrate), &CLSID_BaseCrate, &g_GameUnit,
                                             0,           0, 0,                 nullptr,         nullptr};
XEntityClass BaseCrate::c_class(&s_BaseCrateInfo, &PhysicsEntity::c_class, &QebCreateTracked<BaseCrate>,
                                kCategoryEntity, nullptr);

namespace BaseCrateLocal {
// Chained payloads join the match through the payload manager.
void SpawnThroughPayloadMan(int32_t iKind, float x, float y, float vx, float vy, int32_t iSimID, float fSpawnTime) {
  PayloadMan* pPayloads = PayloadMan::GetInstance();
  // Without a payload manager the spawn is dropped silently.
  if (pPayloads == nullptr) return;
  const float afPosVel[4] = {x, y, vx, vy};
  PayloadDrop drop(iKind, afPosVel, iSimID);
  drop.m_Chained = 1;
  drop.m_SpawnTime = fSpawnTime;
  pPayloads->SpawnPayload(drop);
}

// One hook shared by every crate. SetChainedSpawnHook swaps a null for the default, so
// ReleaseChainedPayloads calls this pointer without a null test.
BaseCrate::ChainedSpawnHook g_pfnChainedSpawn = &SpawnThroughPayloadMan;

// Match type 1 keeps the interest of every crate that belongs to an alliance.
bool AllianceCratesKeepInterest() { return MatchSpec::IsAlive() && static_cast<uint32_t>(MatchSpec::GetType()) == 1u; }
}  // namespace BaseCrateLocal

// Returns the hook that was in place, so a caller can put it back by passing the result in again.
BaseCrate::ChainedSpawnHook BaseCrate::SetChainedSpawnHook(ChainedSpawnHook pfnHook) {
  const ChainedSpawnHook pfnOld = BaseCrateLocal::g_pfnChainedSpawn;
  BaseCrateLocal::g_pfnChainedSpawn = pfnHook != nullptr ? pfnHook : &BaseCrateLocal::SpawnThroughPayloadMan;
  return pfnOld;
}

BaseCrate::BaseCrate() : m_EventId(0xFFFFFFFFu) {
  Data& d = m_CrateLd;
  // Clears the padding bytes too, so the block has known contents where it is handled as raw
  // bytes, as in GetChecksumText. The fields set below are those whose starting value is not zero.
  std::memset(&d, 0, sizeof(d));
  d.m_ContentIndex = -1;
  d.m_ImpactThreshold = 0.1f;
  d.m_ImpactFullSpeed = 10.0f;
  d.m_CurrentAnim = -1;
  d.m_SpawnEffectAnim = -1;
  d.m_AnimRequest = kAnim_None;
  d.m_Interest = kInterestNone;
  d.m_Alliance = -1;
  d.m_VitalEffectHandle = -1;
  m_Contents.Clear();
}

BaseCrate::~BaseCrate() = default;

// Gatekeeper for RestoreData. The state and the animation request must be known values (a request
// of 4 fails, 5 is "none"), and each flag byte must be exactly 0 or 1. The floats, the handles,
// the alliance and the current animation are not examined.
bool BaseCrate::IsValidData(const Data& d) {
  auto flagOk = [](uint8_t b) { return b <= 1; };
  const bool bAnimOk = (d.m_AnimRequest >= kAnim_Fall && d.m_AnimRequest <= kAnim_Idle) || d.m_AnimRequest == kAnim_None;
  return d.m_CrateState >= kCrateState_Inactive && d.m_CrateState <= kCrateState_Destroyed && bAnimOk &&
         flagOk(d.m_Vital) && flagOk(d.m_Indestructible) && flagOk(d.m_Quiet) && flagOk(d.m_Landed) &&
         flagOk(d.m_DropNow) &&
         flagOk(d.m_VitalEffectOn);
}

float BaseCrate::LogicalNow() const {
  const TaskMan* pTasks = TaskMan::GetInstance();
  // With no task manager, the time stored by the latest LogicUpdate stands in.
  return pTasks != nullptr ? pTasks->GetLogicalTime() : m_CrateLd.m_LastLogicalTime;
}

// A pooled crate is named by its pool place; one with index -1 falls back to the base class's
// owner.
ActivityOwner BaseCrate::GetActivityOwner() {
  return m_PoolIndex >= 0 ? ActivityOwner::Of(kActivitySource_Crate, static_cast<uint32_t>(m_PoolIndex))
                          : DestructibleEntity::GetActivityOwner();
}

// Must run before PlaceCrate, which reads heights, health and physics values from the copied
// description. Calling it again replaces the description but keeps the mesh made the first time.
void BaseCrate::SetUpCrate(const CrateDesc& desc) {
  m_Desc = desc;
  ResetPhysicsData();
  SetTaskTypeAndMask(TaskType_Crate, desc.m_MaskId);
  ValidateSetUp();
  SetCollisionTypeMask(kCrateCollisionTypeMask);
  DestructibleEntity::SetUp();
  // Inert until placed.
  SetCollisionTypeMask(0);
  SetPhysicsEnabled(false);
  if (IsCollisionActive()) SetCollisionActive(false);
  // The look, outside a simulation, for a kind that has one: a mesh that
  // keeps no block in the snapshots, hidden until the crate is placed.
  if (IsInSimulation() || m_pCrateMesh != nullptr || m_Desc.m_MeshName.empty()) return;
  QebPtr<BaseMesh> pMesh(static_cast<BaseMesh*>(static_cast<IXSerializable*>(QebCreateTracked<BaseMesh>())));
  if (!pMesh) return;
  pMesh->DisableLogicalData();
  // The crate takes the mesh as its child; m_pCrateMesh is a plain pointer to that child and holds
  // no reference once pMesh goes out of scope.
  AddChild(pMesh.Get());
  pMesh->SetOwnerName("BaseCrate");
  pMesh->SetVisible(false);
  m_pCrateMesh = pMesh.Get();
}

namespace BaseCrateLocal {
// The game's layer for the meshes of its entities.
constexpr const char* kMeshLayer = "FWDP_Transparent:WS_RenderGeometry_GameMID";
// The crate animations' names, by CrateAnim.
constexpr const char* kMeshAnims[4] = {"Fall", "Close", "Land", "Idle"};
}  // namespace BaseCrateLocal

void BaseCrate::ShowCrateMesh(bool bVital) {
  // The indices belong to the previously shown resource, and a crate placed again may switch
  // between its own mesh and "VitalCrate", so the old ones are dropped before anything can return
  // early.
  for (int32_t& iAnim : m_aiMeshAnims) iAnim = -1;
  m_iShownAnim = -1;
  if (m_pCrateMesh == nullptr) return;
  m_pCrateMesh->SetResourceName(bVital ? "VitalCrate" : m_Desc.m_MeshName.c_str());
  m_pCrateMesh->SetLayer(BaseCrateLocal::kMeshLayer);
  // The descriptor has to be resolved before the animation lookups below, which search it by name.
  m_pCrateMesh->ResolveDescriptor();
  m_pCrateMesh->SetScale(1.0f, 1.0f, 0.01f);
  m_pCrateMesh->SetVisible(true);
  for (int32_t i = 0; i < 4; ++i) m_aiMeshAnims[i] = m_pCrateMesh->FindDescriptorAnimation(BaseCrateLocal::kMeshAnims[i]);
}

float BaseCrate::GraphicalUpdate(float fGraphicalTime) {
  const float fStep = PhysicsEntity::GraphicalUpdate(fGraphicalTime);
  BaseMesh* pMesh = m_pCrateMesh;
  if (pMesh == nullptr) return fStep;
  const Data& d = m_CrateLd;
  const bool bShown = d.m_CrateState != kCrateState_Inactive;
  if (pMesh->IsVisible() != bShown) pMesh->SetVisible(bShown);
  if (!bShown) return fStep;
  const CollisionVec2 at = GetPosition();
  pMesh->SetPosition(at.x, at.y, 0.0f);
  // The logic's animation from the logical time it started; the looping
  // ones wrap, the idle from the start point the logic drew.
  const int32_t iIndex = d.m_CurrentAnim;
  // Checked before it is used as an array index: -1 means no animation, and a restored block is
  // not tested for this field. A clip missing from the mesh also leaves the pose as it is.
  if (iIndex < kAnim_Fall || iIndex > kAnim_Idle || m_aiMeshAnims[iIndex] < 0) return fStep;
  const int32_t iAnim = m_aiMeshAnims[iIndex];
  const float fLength = pMesh->GetDescriptorAnimationLength(iAnim);
  // Clamped at 0, so a start time later than the current time shows the first frame.
  float fTime = std::max(0.0f, LogicalNow() - d.m_Spare[0]);
  // The stored draw is a fraction of the clip. With a 2 s clip, a draw of 0.25 and 1.8 s elapsed,
  // the time is 1.8 + 0.5 = 2.3, which wraps to 0.3. Close and Land do not wrap and hold their
  // last frame.
  if (iIndex == kAnim_Idle) fTime += d.m_Spare[1] * fLength;
  if (iIndex == kAnim_Fall || iIndex == kAnim_Idle)
    fTime = fLength > 0.0f ? std::fmod(fTime, fLength) : 0.0f;
  else
    fTime = std::min(fTime, fLength);
  // The clip shown before it lets go of the pose.
  if (m_iShownAnim >= 0 && m_iShownAnim != iAnim) pMesh->PlayInstanceAnimation(m_iShownAnim, 0.0f, 0.0f);
  m_iShownAnim = iAnim;
  pMesh->PlayInstanceAnimation(iAnim, fTime, 1.0f);
  return fStep;
}

// Starts a new life for a crate that has been set up. The flags, contents and position are written
// first, because SetCrateState at the end plays sounds that depend on the quiet flag and moves the
// body from its current position.
void BaseCrate::PlaceCrate(const CollisionVec2& position, const CrateContentList* pContents, int32_t iQuantity,
                           bool bParachute, bool bQuiet, bool bVital, bool bIndestructible, bool bUseHeightOffset,
                           float fHeightOffset, int32_t iAlliance, uint32_t uEventId) {
  Data& d = m_CrateLd;
  ResetPhysicsData();
  DestructibleEntity::SetUp();
  d.m_Vital = bVital ? 1 : 0;
  d.m_Indestructible = bIndestructible ? 1 : 0;
  d.m_Quiet = bQuiet ? 1 : 0;
  // A null list empties the contents, so nothing from an earlier placement is left behind.
  if (pContents != nullptr)
    m_Contents = *pContents;
  else
    m_Contents.Clear();
  d.m_DropNow = 0;
  d.m_QuantityOverride = iQuantity;
  d.m_Alliance = iAlliance;
  m_EventId = uEventId;
  // No content is picked yet; OnCollected passes this field to Pick when the crate is taken.
  d.m_ContentIndex = -1;
  d.m_Landed = 0;
  if (!bParachute) d.m_CurrentAnim = -1;
  d.m_AnimRequest = kAnim_None;

  CollisionVec2 start = position;
  if (bParachute) {
    // With a height offset the given position is the start and the target lies below it: y 100
    // with offset 40 starts at 100 and aims for 60. Without one, the crate starts at the
    // description's spawn height and the target is the given y plus the drop height.
    if (bUseHeightOffset) {
      d.m_DropTarget[1] = position.y - fHeightOffset;
    } else {
      start.y = m_Desc.m_ParachuteSpawnHeight;
      d.m_DropTarget[1] = position.y + m_Desc.m_ParachuteDropHeight;
    }
  } else {
    d.m_DropTarget[1] = position.y;
  }
  d.m_DropTarget[0] = position.x;
  SetPositionXY(start.x, start.y);
  // The same point for the physics body, whose y axis points the other way: world y 100 becomes
  // -100.
  SetLegacyPositionXY(start.x, -start.y);
  MakeDynamic();
  SetMaxHealth(m_Desc.m_Health);
  SetHealth(m_Desc.m_Health);
  if (!IsInSimulation()) ShowCrateMesh(bVital);
  AddActivity();
  Resume();
  // A quiet crate gets no activity interest unless it is vital. A vital crate, or one in match
  // type 1, that belongs to an alliance gets the offscreen interest instead of its kind's spawning
  // interest.
  if (!bQuiet || bVital) {
    SetActivityFlag(true);
    if ((bVital || BaseCrateLocal::AllianceCratesKeepInterest()) && iAlliance != -1) {
      SetActivityInterest(kInterestOffscreen);
      if (bVital) StartVitalEffect();
    } else {
      SetActivityInterest(m_Desc.m_SpawningInterest);
    }
  } else {
    SetActivityInterest(kInterestNone);
  }
  // The parachute takes precedence: a quiet crate with a parachute still goes through the descent,
  // silently, and only one without it starts at rest.
  SetCrateState(bParachute ? kCrateState_ParachuteSpawn : (bQuiet ? kCrateState_Resting : kCrateState_TeleportSpawn));
}

void BaseCrate::AddContents(int32_t, int32_t) {
  QebAssertFailed("BaseCrate", __LINE__, "BaseCrate::AddContents - should not be called on this crate.");
}

// Gives the body its collision and physics values from the description and sets it moving. It can
// be called repeatedly, and several states do so. It leaves the gravity response alone, so the
// falling states set that separately.
bool BaseCrate::MakeDynamic() {
  // The mask is cleared while the crate is tested at its own position, and the normal one returns
  // only after the move succeeds. On failure the function leaves with the mask still 0 and the
  // physics values below not applied.
  SetCollisionTypeMask(0);
  const Vec2 p = m_PhysLd.m_Position;
  if (!MoveIfFreeXY(p.x, p.y)) {
    QebAssertFailed("BaseCrate", __LINE__, "Failed to make BaseCrate dynamic!");
    return false;
  }
  SetCollisionTypeMask(kCrateCollisionTypeMask);
  SetSeaDrag(0.8f);
  SetBounceX(m_Desc.m_BounceLevel);
  SetBounceY(m_Desc.m_BounceLevel);
  SetLandFriction(m_Desc.m_BounceFriction);
  SetAirFriction(m_Desc.m_AirFriction);
  SetWindResponse(m_Desc.m_WindResponse);
  SetMass(m_Desc.m_Mass);
  SetClimbsSteps(false);
  SetPhysicsSuspended(false);
  CheckStillLanded();
  if (!IsCollisionActive()) SetCollisionActive(true);
  SetPhysicsEnabled(true);
  SaveLastMotion();
  return true;
}

void BaseCrate::MakeStatic() {
  SetCollisionTypeMask(0);
  SetPhysicsEnabled(false);
  if (IsCollisionActive()) SetCollisionActive(false);
}

// Without an activity this does nothing, so the interest stored in the block also stays as it was.
void BaseCrate::RemoveInterest() {
  if (!HasActivity()) return;
  SetActivityInterest(kInterestNone);
  SetActivityFlag(false);
}

// Negative values become 0, so a crate cannot be made to fall upwards: -0.5 gives 0.
void BaseCrate::SetFallGravity(float fValue) { SetGravityResponse(fValue < 0.0f ? 0.0f : fValue); }

void BaseCrate::SetStateValue(int32_t iState) {
  // A free pool entry keeps its cached checksum hash until it is marked, so each change of state
  // has to mark the crate.
  MarkLogicalDataWritten();
  m_CrateLd.m_CrateState = iState;
  m_CrateLd.m_StateTime = LogicalNow();
}

// Runs the side effects of entering a state, then stores the state and its start time. Code called
// from the switch therefore still sees the old state. Unknown values have no side effects but are
// stored.
void BaseCrate::SetCrateState(int32_t iState) {
  Data& d = m_CrateLd;
  switch (iState) {
    case kCrateState_Inactive:
      RemoveInterest();
      MakeStatic();
      if (d.m_VitalEffectOn) StopVitalEffect();
      break;
    case kCrateState_ParachuteSpawn:
      PlayCrateSound("ParachuteSpawn");
      d.m_AnimRequest = kAnim_Fall;
      break;
    case kCrateState_ParachuteDrop:
      // Positive y is downwards for the body. UpdateCrateState closes the parachute as soon as
      // this speed is no longer above 0, so the drop speed has to be positive for the descent to
      // last.
      SetVelocityXY(0.0f, m_Desc.m_ParachuteDropSpeed);
      MakeDynamic();
      break;
    case kCrateState_ParachuteClose:
      PlayCrateSound("ParachuteClose");
      d.m_AnimRequest = kAnim_Close;
      SetFallGravity(m_Desc.m_GravityResponse);
      MakeDynamic();
      break;
    case kCrateState_TeleportSpawn: {
      float x = m_PhysLd.m_Position.x, y = m_PhysLd.m_Position.y;
      // Up out of whatever is there; the landscape is at most 4096 high.
      for (int32_t i = 0; i < 8192 && m_pPhysicsMan != nullptr && m_pPhysicsMan->CheckEntityCollision(this, x, y, false);
           ++i)
        y -= 1.0f;
      // The world position follows only if the body could be moved; y is negated for it.
      if (MoveIfFreeXY(x, y)) SetPositionXY(x, -y);
      PlayCrateSound("TeleportSpawn");
      d.m_AnimRequest = kAnim_Idle;
      break;
    }
    case kCrateState_Falling:
      d.m_AnimRequest = kAnim_Idle;
      SetFallGravity(m_Desc.m_GravityResponse);
      MakeDynamic();
      break;
    case kCrateState_Resting:
      d.m_AnimRequest = kAnim_Idle;
      // A vital crate, or one in match type 1, that has an alliance keeps its interest at rest and
      // only loses the activity flag. Other crates lose both.
      if (!(d.m_Vital || BaseCrateLocal::AllianceCratesKeepInterest()) || d.m_Alliance == -1)
        RemoveInterest();
      else
        SetActivityFlag(false);
      // Quiet covers only the time until the crate settles; later sounds, such as the collect
      // sound, are no longer suppressed.
      d.m_Quiet = 0;
      break;
    case kCrateState_Destroyed:
      // A crate in the sea counts as drowning, so no death is scheduled for it here.
      if (!IsDrowning()) ScheduleDeath();
      break;
    default:
      break;
  }
  SetStateValue(iState);
}

// Makes at most one transition per call. Waits are measured from m_StateTime with a strict
// comparison: with m_CloseSeconds at 0.5, a parachute closing at 12.0 gives way to falling on the
// first tick after 12.5.
void BaseCrate::UpdateCrateState(float t) {
  Data& d = m_CrateLd;
  switch (d.m_CrateState) {
    case kCrateState_Inactive:
      if (IsCollisionActive()) QebAssertFailed("BaseCrate", __LINE__, "!IsCollisionActive()");
      break;
    case kCrateState_ParachuteSpawn:
      SetCrateState(kCrateState_ParachuteDrop);
      break;
    case kCrateState_ParachuteDrop:
      // The parachute stays open while it sinks and is above its target; a
      // crate that landed early (on a creature) closes it at once.
      if (d.m_DropNow || d.m_Landed || !(m_PhysLd.m_Velocity.y > 0.0f && GetPosition().y > d.m_DropTarget[1] + 5.0f))
        SetCrateState(kCrateState_ParachuteClose);
      break;
    case kCrateState_ParachuteClose:
      // The "Close" animation's length is logical, so that the wait is the
      // same whether or not the crate is drawn.
      if (t > d.m_StateTime + m_Desc.m_CloseSeconds) SetCrateState(kCrateState_Falling);
      break;
    case kCrateState_TeleportSpawn:
      if (t > d.m_StateTime + 1.0f) SetCrateState(kCrateState_Falling);
      break;
    case kCrateState_Falling:
      // Both conditions are needed: a crate that is briefly still, say at the top of a bounce,
      // does not count as settled until 2 seconds after the fall began.
      if (!IsMoving(1.0f / 65536.0f) && t > d.m_StateTime + 2.0f) SetCrateState(kCrateState_Resting);
      break;
    case kCrateState_Resting:
      // This step takes damage only at rest, so what ApplyExplosion queues during a fall waits
      // until the crate settles.
      ApplyPendingDamage();
      if (GetHealth() <= 0 && !d.m_Indestructible) {
        if (TallyMan* pTally = TallyMan::GetInstance(); pTally != nullptr) {
          CrateEventInfo info;
          info.m_CrateKind = static_cast<uint32_t>(m_Desc.m_Kind);
          info.m_infoType = CrateEventInfo::kDestroyed;
          const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
          info.m_Team = pTurn != nullptr ? pTurn->GetCurrentTeamIndex() : 0xFFFFFFFFu;
          pTally->TallyCrateEvent(info);
        }
        // Leaving the resting state ensures that the tally above and the report below are not
        // repeated on the next tick.
        SetCrateState(kCrateState_Destroyed);
        if (d.m_Vital && d.m_Alliance != -1 && CrateMan::GetInstance() != nullptr)
          CrateMan::GetInstance()->OnVitalCrateDestroyed(static_cast<uint32_t>(d.m_Alliance));
      }
      break;
    default:
      break;
  }
}

float BaseCrate::LogicUpdate(float t) {
  Data& d = m_CrateLd;
  // Stored before anything else because Explode uses it as the spawn time of chained payloads and
  // LogicalNow falls back on it.
  d.m_LastLogicalTime = t;
  if (d.m_CrateState != kCrateState_Inactive && (GetFlags() & kSuspended) == 0 && IsInPlay(false, false)) {
    PhysicsEntity::LogicUpdate(t);
    const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
    if (pTurn != nullptr && pTurn->GetWaterLevel(true) < m_PhysLd.m_Position.y) {
      // Set on every tick under water, since a state change such as the one to falling calls
      // MakeDynamic, which puts the normal crate mask back.
      SetCollisionTypeMask(kSinkingCollisionTypeMask);
      // The entry steps run once, while the sea flag is not yet set, so a vital crate's sinking is
      // reported a single time.
      if (!IsInSea()) {
        SetInSea(true);
        OnEnteredSea();
        MakeDynamic();
        // Repeated because MakeDynamic has just restored the normal mask.
        SetCollisionTypeMask(kSinkingCollisionTypeMask);
        SetVelocityXY(0.0f, 1.0f);
        RemoveInterest();
        if (d.m_Vital && d.m_Alliance != -1 && CrateMan::GetInstance() != nullptr)
          CrateMan::GetInstance()->OnVitalCrateDestroyed(static_cast<uint32_t>(d.m_Alliance));
      }
    }
    // Comes before the state step, which then finds an inactive crate whose collision MakeStatic
    // has already switched off.
    if (IsBelowWorld(m_PhysLd.m_Position.y)) SetCrateState(kCrateState_Inactive);
    UpdateCrateState(t);
    // Copies the body's final position of this tick to the world position, after any move made by
    // a state change.
    SetPositionXY(m_PhysLd.m_Position.x, -m_PhysLd.m_Position.y);
    UpdateCrateAnimation(t);
  } else if (HasActivity()) {
    RemoveActivity();
  }
  return TaskMan::kLogicStep;
}

// Starts the requested animation and clears the request. The change from Land to Idle is requested
// after that, so it starts one update later: a landing at 20.0 asks for Idle on the first tick
// past 20.5 and plays it on the next.
void BaseCrate::UpdateCrateAnimation(float t) {
  Data& d = m_CrateLd;
  if (d.m_AnimRequest != kAnim_None) {
    PlayCrateAnimation(d.m_AnimRequest);
    d.m_AnimRequest = kAnim_None;
  }
  if (d.m_CurrentAnim == kAnim_Land && t > d.m_Spare[0] + kLandSeconds) d.m_AnimRequest = kAnim_Idle;
}

void BaseCrate::PlayCrateAnimation(int32_t iIndex) {
  // A simulation stops here and so makes no draw from the logical random stream below.
  if (IsInSimulation() || iIndex < kAnim_Fall || iIndex > kAnim_Idle) return;
  Data& d = m_CrateLd;
  d.m_CurrentAnim = iIndex;
  d.m_Spare[0] = LogicalNow();
  // The idle start point is drawn here, in the logic update, whether or not
  // a mesh shows it, so that every run draws the same numbers.
  if (iIndex == kAnim_Idle) d.m_Spare[1] = QebLogicalRandomFloat();
}

void BaseCrate::PlayCrateSound(const char* pszSound) {
  // Only counts the request. Simulations, empty names and quiet crates are not counted.
  if (IsInSimulation() || pszSound == nullptr || *pszSound == '\0' || m_CrateLd.m_Quiet) return;
  ++m_uSoundRequests;
}

// Compares with the body's previous position, not its current one. Adding the two y values is a
// subtraction, as the axes are opposed: a body at y 100 is at world -100, and a point at world -90
// gives dy 10. A point exactly on the radius counts as inside.
bool BaseCrate::IsWithinPickupRadius(const CollisionVec2& worldPoint) {
  const float dx = worldPoint.x - m_PhysLd.m_PrevPosition.x, dy = worldPoint.y + m_PhysLd.m_PrevPosition.y;
  return dx * dx + dy * dy <= m_Desc.m_PickupRadius * m_Desc.m_PickupRadius;
}

void BaseCrate::OnCollected(DestructibleEntity* pCreature) {
  Data& d = m_CrateLd;
  uint32_t uQuantity = 0;
  m_Contents.Pick(d.m_ContentIndex, uQuantity);
  const int32_t iEquip = CrateContentList::GetEquipID(d.m_ContentIndex);
  // A negative override keeps the quantity from Pick. Any other value replaces it, so 3 gives
  // three and 0 gives nothing.
  if (d.m_QuantityOverride >= 0) uQuantity = static_cast<uint32_t>(d.m_QuantityOverride);
  const int32_t iTeam = pCreature != nullptr ? pCreature->GetTeamIndex() : -1;
  // A null creature has team -1, so nothing is handed out, but the crate still finishes its
  // collection below.
  if (uQuantity != 0 && iTeam >= 0) {
    if (TeamLogic* pTeams = TeamLogic::GetInstance(); pTeams != nullptr)
      pTeams->AddEquipment(static_cast<uint32_t>(iTeam), iEquip, uQuantity);
    const bool bRemote = MatchSpec::IsAlive() && MatchSpec::GetIsNetworkGame();
    // The message and the HUD display are left out for AI teams and in network games; the
    // equipment is added in either case.
    const bool bAnnounce = !(MatchSpec::IsAlive() && MatchSpec::IsAITeam(static_cast<uint32_t>(iTeam))) && !bRemote;
    if (bAnnounce) {
      CommentaryMan* pCommentary = CommentaryMan::GetInstance();
      if (iEquip != kEquipNothing && pCommentary != nullptr) {
        // Quantities of 255 and up are announced as infinite, though the team is given the number
        // itself.
        Gui::Text text(GuiTextLib::GetText(uQuantity > 254 ? "Com.Crate.Collected_Infinite" : "Com.Crate.Collected")
                           .c_str());
        text.ReplaceToken("Equip", EquipEnum::GetDisplayName(iEquip).c_str());
        char szQuantity[16];
        std::snprintf(szQuantity, sizeof(szQuantity), "%u", uQuantity);
        text.ReplaceToken("Quantity", szQuantity);
        pCommentary->AddMessage(XString(text.c_str()), false);
      }
      if (ZarnHUDMan* pHud = ZarnHUDMan::GetInstance(); pHud != nullptr) {
        const auto position = GetPosition();
        pHud->ShowCrateContents(d.m_ContentIndex, position.x, position.y, uQuantity);
      }
    }
  }
  FinishCollection();
}

void BaseCrate::FinishCollection() {
  // The collection effects: sound, particle, interest and a gold flash on
  // lit devices.
  if (!IsInSimulation()) {
    PlayCrateSound("Collect");
    SetActivityInterest(m_Desc.m_CollectingInterest);
    if (ChromaMan* pChroma = ChromaMan::GetInstance())
      pChroma->AddEffectToEveryDevice(ChromaColorFlashData(
          kCollectFlashLayer, 0, TaskMan::PackColour(1.0f, 0.84f, 0.0f), 0.0667f, 0.0f, 0.0223f, 1.0f));
  }
  // Runs in a simulation too; only the effects above are left out there.
  SetCrateState(kCrateState_Inactive);
}

void BaseCrate::ClearPendingDamage() {
  DestructibleEntity::ClearPendingDamage();
  if (!HasActivity()) return;
  const bool bKeeps = (m_CrateLd.m_Vital || BaseCrateLocal::AllianceCratesKeepInterest()) && m_CrateLd.m_Alliance != -1;
  // Removes the activity when the two conditions agree. A crate that keeps its interest loses the
  // activity once its death is scheduled, while an ordinary one loses it when no death is
  // scheduled.
  if ((bKeeps && IsDeathScheduled()) || (!bKeeps && !IsDeathScheduled())) RemoveActivity();
}

void BaseCrate::SetActivityInterest(int32_t iInterest) {
  // The copy in the block is saved with the crate's logical data; the base class does the actual
  // work.
  m_CrateLd.m_Interest = iInterest;
  DestructibleEntity::SetActivityInterest(iInterest);
}

void BaseCrate::RemoveFromPlay() {
  m_CrateLd.m_CurrentAnim = -1;
  if (m_pCrateMesh != nullptr) m_pCrateMesh->SetVisible(false);
  m_CrateLd.m_SpawnEffectAnim = -1;
  PhysicsEntity::RemoveFromPlay();
}

// Answers false for every mover; being asked to push is treated as an error.
bool BaseCrate::CollideWithEntity(PhysicsEntity*, int32_t, bool bPush) {
  if (bPush) QebAssertFailed("BaseCrate", __LINE__, "!bOverriddenPush");
  return false;
}

// The speed is read after the base class has handled the hit. A velocity of (3, 4) gives 5, well
// above the starting threshold of 0.1. Every hit above the threshold asks for the sound, but only
// the first one requests the Land animation and sets the landed flag, which also closes an open
// parachute.
bool BaseCrate::Collide(PhysicsEntity* pOther, int32_t iDirection) {
  const bool bResult = PhysicsEntity::Collide(pOther, iDirection);
  if (!IsInSimulation()) {
    const Vec2& v = m_PhysLd.m_Velocity;
    const float fSpeed = static_cast<float>(XMath::Sqrt(static_cast<double>(v.x * v.x + v.y * v.y)));
    if (fSpeed > m_CrateLd.m_ImpactThreshold) {
      if (!m_CrateLd.m_Landed) {
        m_CrateLd.m_AnimRequest = kAnim_Land;
        m_CrateLd.m_Landed = 1;
      }
      PlayCrateSound("Impact");
    }
  }
  return bResult;
}

bool BaseCrate::ApplyExplosion(const ExplosionDesc& desc) {
  // (AI simulations score explosions with their own hook.)
  if (desc.m_SimulationID != ExplosionDesc::kInvalidSimID || IsInSimulation()) return false;
  // An indestructible crate takes no damage but is set moving again under its normal gravity, so
  // it can fall if its support has gone.
  if (m_CrateLd.m_Indestructible) {
    SetFallGravity(m_Desc.m_GravityResponse);
    MakeDynamic();
    return false;
  }
  const CollisionVec2 epicentre{desc.m_X, desc.m_Y};
  // Rounds to the nearest whole number, halves upwards: 24.5 becomes 25. At 0.4 the result is 0
  // and nothing is queued, yet the function still returns true.
  const float fDamage = std::floor(desc.GetShockDamageAt(GetDistanceSqTo(epicentre)) + 0.5f);
  if (fDamage > 0.0f) AddPendingDamage(static_cast<int32_t>(fDamage), 0);
  return true;
}

bool BaseCrate::GetExplosionDesc(ExplosionDesc& desc, const CollisionVec2& point) {
  desc.SetPosition(point.x, point.y);
  desc.m_PushYOffset = m_Desc.m_PushYOffset;
  desc.m_LandGougeRadius = m_Desc.m_LandGougeRadius;
  desc.m_ShockRangeMin = m_Desc.m_ShockRangeMin;
  desc.m_ShockRangeMax = m_Desc.m_ShockRangeMax;
  desc.m_ShockDamageMin = m_Desc.m_ShockDamageMin;
  desc.m_ShockDamageMax = m_Desc.m_ShockDamageMax;
  desc.m_PushRangeMin = m_Desc.m_PushRangeMin;
  desc.m_PushRangeMax = m_Desc.m_PushRangeMax;
  desc.m_PushForceMin = m_Desc.m_PushForceMin;
  desc.m_PushForceMax = m_Desc.m_PushForceMax;
  desc.m_RepeatHitTimer = m_Desc.m_RepeatHitTimer;
  desc.m_MaxRepeatDamage = m_Desc.m_MaxRepeatDamage;
  desc.m_LimitDamage = m_Desc.m_LimitDamage;
  desc.m_DegradeDamage = m_Desc.m_DegradeDamage;
  // The crate's own collision id marks the damage group.
  desc.m_DamageGroup = m_PhysLd.m_CollisionID;
  // Called once the ranges above are filled in, so that it works on this crate's values.
  desc.CalculateRange();
  desc.m_ParticleHash = ExplosionDesc::HashParticleName(m_Desc.m_ExplosionParticleName.c_str());
  // A sound name too long for the buffer is cut short and still terminated.
  std::snprintf(desc.m_SoundName, sizeof(desc.m_SoundName), "%s", m_Desc.m_DestroyedSound.c_str());
  return true;
}

void BaseCrate::Explode(const CollisionVec2& point) {
  if (!IsInSimulation()) {
    SetActivityInterest(m_Desc.m_ExplodingInterest);
    m_CrateLd.m_CurrentAnim = -1;
    if (LandscapeMan* pLand = LandscapeMan::GetInstance())
      pLand->SpawnGiblets(point, {0.0f, 0.0f}, static_cast<float>(m_Desc.m_GibletCount));
  }
  // Going inactive first switches off the crate's collision before the payloads appear around the
  // same point.
  SetCrateState(kCrateState_Inactive);
  ReleaseChainedPayloads(m_CrateLd.m_LastLogicalTime, point, -1);
  DestructibleEntity::Explode(point);
}

void BaseCrate::ReleaseChainedPayloads(float fValue, const CollisionVec2& point, int32_t iSimID) {
  // A count of 0 leaves before any random number is drawn.
  if (m_Desc.m_ChainedPayloads == 0) return;
  const int32_t iKind = PayloadEnum::FindPayloadID(m_Desc.m_ChainedPayloadID.c_str());
  if (iKind < 0 || iKind >= PayloadEnum::kPayload_Max) {
    QebAssertFailed("BaseCrate", __LINE__, "Failed to look up chained payload type");
    return;
  }
  if (iSimID == -1) iSimID = GetSimulationID();
  // An AI simulation runs on a job thread and must not touch the match's
  // logical stream: it draws from a stream of its own, seeded with 0, so a
  // simulated release spreads the same on every run and every thread.
  const bool bSim = IsInSimulation();
  XRandom simStream;
  const auto draw = [&]() { return bSim ? XRandom::ToUnitFloat(simStream.Draw()) : QebLogicalRandomFloat(); };
  for (uint32_t i = 0; i < m_Desc.m_ChainedPayloads; ++i) {
    // Power and variance are percentages, and the variance is a share of the power. Power 100 and
    // variance 20 give p = 1 and v = 0.2, so speeds run from 0.8 up to 1.0.
    const float p = m_Desc.m_ChainedPower / 100.0f;
    const float v = m_Desc.m_ChainedPowerVariance * p / 100.0f;
    // Each payload takes two draws, speed first and then angle. Changing their order or number
    // would shift every later draw from the logical stream.
    const float fSpeed = draw() * v + (p - v);
    // The angle is used as radians as it stands, and its sine drives both
    // components: the crates' tuning was made with this formula.
    const float fAngle = m_Desc.m_ChainedSprayAngle / 360.0f * (draw() - 0.5f) +
                         m_Desc.m_ChainedDirection / 360.0f;
    const float fSin = XMath::Sin(fAngle), fCos = XMath::Cos(fAngle);
    // At angle 0 the payload starts 20 units above the point, because y points down here, and with
    // no velocity.
    BaseCrateLocal::g_pfnChainedSpawn(iKind, point.x + 8.0f * fSin, point.y - 20.0f * fCos, fSin * fSpeed,
                                      -fSin * fSpeed, iSimID, fValue);
  }
}

void BaseCrate::StartVitalEffect() {
  // The marker particle is drawn only; its handle stays -1 without effects.
  if (!IsInSimulation()) m_CrateLd.m_VitalEffectOn = 1;
}

void BaseCrate::StopVitalEffect() {
  m_CrateLd.m_VitalEffectHandle = -1;
  m_CrateLd.m_VitalEffectOn = 0;
}

void BaseCrate::PostRestoreSnapshot() {
  PhysicsEntity::PostRestoreSnapshot();
  // A crate restored to inactive is gone for the level scripts too.
  if (m_CrateLd.m_CrateState == kCrateState_Inactive && m_EventId != 0xFFFFFFFFu) {
    if (ES_System* pSystem = ES_System::GetInstance(); pSystem != nullptr)
      pSystem->GetEntityManager().UnregisterEntity(XID::FromU32(m_EventId));
    // The id lies outside the restored block, so it is cleared here; a second restore to inactive
    // does not unregister the entity again.
    m_EventId = 0xFFFFFFFFu;
  }
}

void BaseCrate::RegisterLogicalRanges() {
  PhysicsEntity::RegisterLogicalRanges();
  Property::RegisterLogicalRange(&m_CrateLd, &m_CrateLd + 1);
}

FLOW_DATA_DEFINE_CHAIN(BaseCrate, PhysicsEntity, m_CrateLd)

uint32_t BaseCrate::SaveSummedData(uint8_t* pOut) {
  // A crate in use is summed with its full data, a free one by the short form.
  if (m_CrateLd.m_CrateState != kCrateState_Inactive) return SaveData(pOut);
  return SaveUnusedEntry(pOut, static_cast<uint32_t>(m_CrateLd.m_CrateState));
}

void BaseCrate::StreamSummedData(TickSums::Stream& rStream) {
  // Makes the same choice by state as SaveSummedData; change the two together.
  if (m_CrateLd.m_CrateState != kCrateState_Inactive)
    StreamData(rStream);
  else
    StreamUnusedEntry(rStream, static_cast<uint32_t>(m_CrateLd.m_CrateState));
}

uint32_t BaseCrate::RestoreData(const uint8_t* pIn) {
  Data incoming;
  // Copied to a local first, so the values can be checked before the crate is touched and pIn
  // needs no particular alignment.
  std::memcpy(&incoming, pIn, kOwnDataSize);
  if (!IsValidData(incoming)) {
    // Refused whole: nothing of the crate changes.
    QebAssertFailed("BaseCrate", __LINE__, "0 && \"restored BaseCrate block refused\"");
    // Reports the full size even when refusing, so the caller can step over both blocks and read
    // on at the right place.
    return kOwnDataSize + PhysicsEntity::GetDataSize();
  }
  FlowData::Restore(this, "BaseCrate", &m_CrateLd, pIn, kOwnDataSize);
  return kOwnDataSize + PhysicsEntity::RestoreData(pIn + kOwnDataSize);
}

std::string BaseCrate::GetDataMemberName(uint32_t uOffset) {
  // Offsets within the crate's, the physics entity's and the destructible entity's own blocks
  // share one name. Later ones are passed on, counted from the end of those three.
  if (uOffset < kOwnDataSize + PhysicsEntity::kOwnDataSize + DestructibleEntity::kOwnDataSize) return "BaseCrate";
  return TaskObject::GetDataMemberName(uOffset -
                                       (kOwnDataSize + PhysicsEntity::kOwnDataSize + DestructibleEntity::kOwnDataSize));
}

void BaseCrate::GetChecksumText(std::string& strOut) {
  std::string strBase;
  PhysicsEntity::GetChecksumText(strBase);
  // The base class's text comes first here, although the crate's block comes first in the restored
  // data. Earlier contents of strOut are replaced.
  strOut = strBase + FlowData::ChecksumText(&m_CrateLd, kOwnDataSize);
}
