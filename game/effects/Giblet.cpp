/*
 * Runs a piece of debris through Idle, Flying and Spent and back to Idle. Configure prepares it
 * once and suspends it; Launch places it, calls MakeDynamic and only then gives it its speed.
 * Collide just counts bounces and notes an impact, and the next LogicUpdate acts on both: it ends
 * the flight, moves the mesh and plays the sound. While IsInSimulation() holds, mesh, sound and
 * splash are left out, but state, bounces and timing go on the same. Each write of the state is
 * followed by MarkLogicalDataWritten, on which the short form saved for inactive pieces relies.
 */
#include "game/effects/Giblet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/worldsystem/WS_System.h"
#include "game/audio/SoundMan.h"
#include "game/effects/WaterMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XTranscendental.h"

static const QebClassInfo s_GibletInfo = {"Giblet", 0, sizeof(Giblet), &CLSID_Giblet, &g_GameUnit, 0,
                                          0,        0, nullptr,        nullptr};
XEntityClass Giblet::c_class(&s_GibletInfo, &PhysicsEntity::c_class, &QebCreateTracked<Giblet>,
                             kCategoryEntity, nullptr);

namespace GibletLocal {
void Report(int iLine, const char* pszText) { QebAssertFailed("Giblet", iLine, pszText); }
constexpr float kTwoPi = 6.2831855f;
// Without a task manager the time is 0.
float Now() {
  const TaskMan* pTasks = TaskMan::GetInstance();
  return pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f;
}
}  // namespace GibletLocal

// Initialize leaves the impact fields alone, so their first zeros come from here.
Giblet::Giblet() { std::memset(static_cast<void*>(&m_GLd), 0, sizeof(m_GLd)); }

Giblet::~Giblet() = default;

void Giblet::Initialize() {
  PhysicsEntity::Initialize();
  // The first seven cells; the impact fields keep what the constructor set.
  m_GLd.m_State = kState_Idle;
  MarkLogicalDataWritten();
  m_GLd.m_BounceCount = 0;
  m_GLd.m_SpinAngle = m_GLd.m_LaunchTime = m_GLd.m_ExpiryTime = 0.0f;
  m_GLd.m_DepthSpeed = m_GLd.m_DepthOffset = 0.0f;
}

void Giblet::Configure(const GibletDesc& desc, uint32_t uSerial) {
  m_Desc = desc;
  m_uSerial = uSerial;
  QebPtr<TaskObject> pObject = FlowCreateTaskObject(CLSID_BaseMesh, "the giblet mesh");
  // The class is checked before the cast. If the mesh can't be made, m_pMesh stays null, and as
  // each use tests it the giblet still flies, unseen.
  if (pObject != nullptr && pObject->GetClass()->IsKindOf(&BaseMesh::c_class)) {
    m_pMesh = static_cast<BaseMesh*>(pObject.Get());
    AddChild(m_pMesh.Get());
    m_pMesh->SetOwnerName("Giblet");
  }
  SetTaskTypeAndMask(TaskType_Giblet, static_cast<int32_t>(m_Desc.m_CollisionMask));
  m_GLd.m_State = kState_Idle;
  MarkLogicalDataWritten();
  m_GLd.m_BounceCount = 0;
  // Initialize does not clear the impact fields; without this an old impact could sound after the
  // next launch.
  m_GLd.m_ImpactPending = 0;
  m_GLd.m_ImpactStrength = 0.0f;
  SetUp();
  if (m_pMesh != nullptr) m_pMesh->SetVisible(false);
  Suspend();
}

// Expects the world position to be set already, as it reads that back and converts it for the
// placement check. On a refusal it returns with the collision mask still 0 and none of the
// description's values applied.
bool Giblet::MakeDynamic() {
  SetCollisionTypeMask(0);
  const CollisionVec2 world = GetPosition();
  const CollisionVec2 legacy = LegacyLandscape::WorldToLegacy(world.x, world.y);
  if (!MoveIfFreeXY(legacy.x, legacy.y)) {
    GibletLocal::Report(__LINE__, "!\"Failed to make Giblet dynamic!\"");
    return false;
  }
  SetCollisionTypeMask(kFilter_Flying);
  SetBounceX(m_Desc.m_BounceLevel);
  SetBounceY(m_Desc.m_BounceLevel);
  const float fWorldFriction = m_pPhysicsMan != nullptr ? m_pPhysicsMan->GetData().WorldFriction : 1.0f;
  // Drag is kept within 0 to 1: a bounce friction of 0.8 in a world with friction 1.5 gives 1.2,
  // which becomes 1. With no physics manager the world factor is 1.
  SetLandDrag(std::clamp(m_Desc.m_BounceFriction * fWorldFriction, 0.0f, 1.0f));
  SetAirFriction(m_Desc.m_AirFriction);
  SetWindResponse(m_Desc.m_WindResponse);
  SetMass(m_Desc.m_Mass);
  SetClimbsSteps(false);
  // Clears the speed, so a caller has to set its own velocity after this method, as Launch does.
  SetVelocityXY(0.0f, 0.0f);
  SetPhysicsSuspended(false);
  if (m_pPhysicsMan != nullptr) CheckStillLanded();
  SetPhysicsEnabled(true);
  SaveLastMotion();
  return true;
}

void Giblet::Launch(const CollisionVec2& legacyPosition, const CollisionVec2& worldVelocity, float fExpiry) {
  SetUp();
  // A zero velocity is only reported; the launch goes on.
  if (!(worldVelocity.x * worldVelocity.x + worldVelocity.y * worldVelocity.y != 0.0f))
    GibletLocal::Report(__LINE__, "x * x + y * y != 0.0f");
  ResetPhysicsData();
  if (!IsInSimulation() && m_pMesh != nullptr) {
    m_pMesh->SetResourceName(m_Desc.m_MeshName.c_str());
    m_pMesh->SetLayer(kMeshLayer);
    m_pMesh->SetScale(1.0f, 1.0f, 0.01f);
    m_pMesh->SetVisible(true);
    m_pMesh->Resume();
  }
  // Into the physics world: the type and mask are checked and collision is
  // switched on.
  if (!IsCollisionActive()) ValidateSetUp();
  SetCollisionTypeMask(kFilter_Flying);
  AddToPlay();
  // The position is kept in both legacy and world coordinates, and both must be set before
  // MakeDynamic runs.
  SetLegacyPositionXY(legacyPosition.x, legacyPosition.y);
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(legacyPosition.x, legacyPosition.y);
  SetPositionXY(world.x, world.y);
  MakeDynamic();
  // Tested before the next assignment, which overwrites the landed state and would hide the case.
  if (m_PhysLd.m_Landed == kLanded)
    GibletLocal::Report(__LINE__, "m_Ld.m_Landed.Get() != LandedState::kLanded");
  m_PhysLd.m_Landed = kNeverRests;
  // A piece launched again while still Flying keeps its bounce count and spin; one that is Idle or
  // Spent starts from zero.
  if (m_GLd.m_State != kState_Flying) {
    m_GLd.m_BounceCount = 0;
    m_GLd.m_SpinAngle = 0.0f;
    SetGravityResponse(std::max(m_Desc.m_GravityResponse, 0.0f));
    SetCollisionTypeMask(kFilter_Flying);
    m_GLd.m_State = kState_Flying;
    MarkLogicalDataWritten();
  }
  Resume();
  // The vertical axis is turned over for the physics step: a world velocity of (3, 5) is set as
  // (3, -5).
  SetVelocityXY(worldVelocity.x, -worldVelocity.y);
  m_GLd.m_LaunchTime = GibletLocal::Now();
  m_GLd.m_ExpiryTime = fExpiry;
  m_GLd.m_DepthOffset = 0.0f;
  // Drawn outside any IsInSimulation() test, so each launch takes one number from the logical
  // random sequence either way.
  m_GLd.m_DepthSpeed = QebLogicalRandomFloat() * kMaxDepthSpeed;
}

float Giblet::GetRotationPhase() const {
  const float fAngle = m_PhysLd.m_Angle;
  return fAngle - std::floor(fAngle);
}

float Giblet::LogicUpdate(float fLogicalTime) {
  PhysicsEntity::LogicUpdate(fLogicalTime);
  // A suspended piece, waiting in its pool, gets the base update but none of the flight logic.
  if (GetFlags() & kSuspended) return TaskMan::kLogicStep;
  // Time or bounces, whichever comes first. A limit of 3 is met by the third counted bounce; a
  // limit of 0 is met without any, at the first update after launch.
  if (m_GLd.m_State == kState_Flying &&
      (fLogicalTime >= m_GLd.m_ExpiryTime || m_GLd.m_BounceCount >= m_Desc.m_MaxBounces)) {
    // Spent: it falls through the land into the sea or out of the world.
    SetCollisionTypeMask(kFilter_Spent);
    m_GLd.m_State = kState_Spent;
    MarkLogicalDataWritten();
  }
  const CollisionVec2 legacy = GetLegacyPosition();
  if (!IsInSimulation()) {
    // In turns, made radians at the mesh: a phase of 0.25 with a spin rate of 2 is half a turn.
    m_GLd.m_SpinAngle = GetRotationPhase() * m_Desc.m_SpinRate;
    const CollisionVec2 world = LegacyLandscape::LegacyToWorld(legacy.x, legacy.y);
    SetPositionXY(world.x, world.y);
    m_GLd.m_DepthOffset += m_GLd.m_DepthSpeed * TaskMan::kLogicStep;
    if (m_pMesh != nullptr && (m_pMesh->GetLogicalData().m_StateFlags & 0x02u) != 0) {
      m_pMesh->SetPosition(world.x, world.y, m_GLd.m_DepthOffset);
      m_pMesh->SetRotation(0.0f, 0.0f, m_GLd.m_SpinAngle * GibletLocal::kTwoPi);
    }
    // However many hits came since the last update, one sound is played, with the strength of the
    // latest.
    if (m_GLd.m_ImpactPending != 0) {
      m_GLd.m_ImpactPending = 0;
      PlayImpactSound(m_GLd.m_ImpactStrength);
    }
  }
  if (IsBelowWorld(legacy.y)) RemoveFromPlay();
  return TaskMan::kLogicStep;
}

// The speed is read before the base class handles the hit, so that strength and threshold go by
// the velocity on arrival.
bool Giblet::Collide(PhysicsEntity* pOther, int32_t iDirection) {
  const CollisionVec2 v = GetVelocity();
  const float fSpeed = std::sqrt(v.x * v.x + v.y * v.y);
  if (fSpeed > kImpactSpeed) {
    // Hits within the first 1.0 of logical time after launch don't count as bounces, though they
    // can still sound.
    if (m_Desc.m_MaxBounces > 0 && pOther != nullptr && m_GLd.m_State == kState_Flying &&
        GibletLocal::Now() - m_GLd.m_LaunchTime > kBounceGrace)
      ++m_GLd.m_BounceCount;
    if (!IsInSimulation()) {
      m_GLd.m_ImpactPending = 1;
      // A speed of 10 gives strength 0.5; 20 and above give 1.
      m_GLd.m_ImpactStrength = std::clamp(fSpeed / kImpactScale, 0.0f, 1.0f);
    }
  }
  return PhysicsEntity::Collide(pOther, iDirection);
}

void Giblet::PlayImpactSound(float fStrength) {
  if (IsInSimulation() || m_Desc.m_ImpactSound.empty()) return;
  const CollisionVec2 at = GetPosition();
  // The event's "Velocity" parameter is its loudness: the fired event
  // carries it as its volume.
  SoundMan::PlaySoundAtVolume(m_Desc.m_ImpactSound.c_str(), XVector2f{at.x, at.y}, fStrength);
}

void Giblet::OnEnteredSea() {
  if (!IsInSimulation() && CanSink()) {
    if (WaterMan* pWater = WaterMan::GetInstance()) {
      const WS_System* pWorld = WS_System::PeekInstance();
      const float fTilt = (pWorld != nullptr ? pWorld->GetViewTiltAngle() : 0.0f) * 3.1415927f / 180.0f;
      const CollisionVec2 at = GetPosition();
      const CollisionVec2 v = GetWorldVelocity();
      const CollisionMask* pMask = GetCollisionMask();
      // The depth offset lifts the splash by the view's tilt: 10 deep at 30 degrees adds 5 to y.
      // The collision mask's width is passed along, or 0 without a mask.
      pWater->Splash(at.x, at.y + m_GLd.m_DepthOffset * XMath::Sin(fTilt), m_GLd.m_DepthOffset, v.x, v.y,
                     pMask != nullptr ? static_cast<float>(pMask->GetWidth()) : 0.0f);
    }
  }
  if (!IsInPlay(false, true)) GibletLocal::Report(__LINE__, "IsInPlay(false, true)");
  // Set in every case, even where the splash above was left out.
  m_PhysLd.m_SinkEffectPending = 1;
}

void Giblet::RemoveFromPlay() {
  // Makes a second call harmless to the state.
  if (!IsInPlay(false, false)) return;
  if (!IsInSimulation() && m_pMesh != nullptr) m_pMesh->RecreateMeshInstance();
  m_GLd.m_State = kState_Idle;
  MarkLogicalDataWritten();
  PhysicsEntity::RemoveFromPlay();
}

void Giblet::ReleaseGraphics() {
  PhysicsEntity::ReleaseGraphics();
  m_pMesh = nullptr;
}

// State 0 to 2 and a pending flag of 0 or 1 pass; a state of 3 is refused.
bool Giblet::IsValidData(const Data& d) { return d.m_State <= kState_Spent && d.m_ImpactPending <= 1; }

FLOW_DATA_DEFINE_CHAIN(Giblet, PhysicsEntity, m_GLd)
FLOW_DATA_DEFINE_NAMES(Giblet, PhysicsEntity, m_GLd)

uint32_t Giblet::SaveSummedData(uint8_t* pOut) {
  if (GetFlags() & kActive) return SaveData(pOut);
  return SaveUnusedEntry(pOut, m_GLd.m_State);
}

void Giblet::StreamSummedData(TickSums::Stream& rStream) {
  // The choice of form must match SaveSummedData.
  if (GetFlags() & kActive)
    StreamData(rStream);
  else
    StreamUnusedEntry(rStream, m_GLd.m_State);
}

uint32_t Giblet::RestoreData(const uint8_t* pIn) {
  // A block from outside is checked first: a bad one is refused whole.
  Data incoming;
  std::memcpy(static_cast<void*>(&incoming), pIn, kOwnDataSize);
  if (!IsValidData(incoming)) {
    GibletLocal::Report(__LINE__, "IsValidData(restored)");
    // The refused block is stepped over, not applied, while the base data behind it is still
    // restored. The returned length covers both, so the caller's read position stays right.
    return kOwnDataSize + PhysicsEntity::RestoreData(pIn + kOwnDataSize);
  }
  const uint32_t uOwn = FlowData::Restore(this, "Giblet", &m_GLd, pIn, kOwnDataSize);
  return uOwn + PhysicsEntity::RestoreData(pIn + uOwn);
}
