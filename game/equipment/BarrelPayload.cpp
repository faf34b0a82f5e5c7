/*
 * Runs a barrel with one point of health from the moment it is laid until it blows up. Drop places
 * it and sets its physics; damage then leads to Explode by one of two ways. With
 * m_IgnoreExplosionDelay set, TakeDamage and ApplyExplosion apply the damage and explode on the
 * spot. Otherwise LogicUpdate applies it and schedules a death, for which GetDeathDelay supplies
 * m_ExplodeDelay. Both ways read the tuning in m_Barrel, which Initialize fills from the equipment
 * data.
 */
#include "game/equipment/BarrelPayload.h"

#include <cmath>
#include <cstring>

#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadKindData.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/ActivityMan.h"
#include "game/render/CameraMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/LegacyLandscape.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"

inline constexpr GUID CLSID_BarrelPayload = {0x8E41D2A7, 0x6F05, 0x4C9B, {0xB3, 0x7A, 0x12, 0xE9, 0x5D, 0x40, 0xC8, 0x66}};

static const QebClassInfo s_BarrelPayloadInfo = {"BarrelPayload", 0, sizeof(BarrelPayload), &CLSID_BarrelPayload,
                                                 &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BarrelPayload::c_class(&s_BarrelPayloadInfo, &BasePayload::c_class, &QebCreateTracked<BarrelPayload>,
                                    kCategoryEntity, nullptr);

namespace BarrelPayloadLocal {
void Report(int iLine, const char* pszText) { QebAssertFailed("BarrelPayload", iLine, pszText); }
}  // namespace BarrelPayloadLocal

BarrelPayload::BarrelPayload() {
  // Set before the first drop too, so that the collision lists file the
  // barrel under its own type.
  SetTaskTypeAndMask(TaskType_OilDrum, 24);
  // Clears the padding bytes along with the fields, so the 12-byte block has no undefined bytes
  // when it goes into a snapshot.
  std::memset(static_cast<void*>(&m_Barrel), 0, sizeof(m_Barrel));
  m_Barrel.m_AboutToExplodeInterest = Interest::kInterest_Max;
}

BarrelPayload::~BarrelPayload() = default;

void BarrelPayload::Initialize() {
  BasePayload::Initialize();
  // Has to follow the base Initialize, which empties the list of chained kinds that this call
  // fills.
  LoadPayloadTweaks();
  if (GetTweakDatum() != nullptr) {
    GetNumberParam("ExplodeDelay", m_Barrel.m_ExplodeDelay);
    // Starts from the present setting and is written back only after a successful read, so a
    // missing key changes nothing.
    bool bIgnore = m_Barrel.m_IgnoreExplosionDelay != 0;
    if (GetBoolParam("IgnoreExplosionDelay", bIgnore)) m_Barrel.m_IgnoreExplosionDelay = bIgnore ? 1 : 0;
    XString strInterest;
    if (GetTextParam("AboutToExplodeInterest", strInterest))
      m_Barrel.m_AboutToExplodeInterest = Interest::FromShortName(strInterest);
  }
  // Explosions damage a barrel but never push it.
  SetPushedByExplosions(false);
}

void BarrelPayload::SetTuning(float fExplodeDelay, bool bIgnoreExplosionDelay) {
  m_Barrel.m_ExplodeDelay = fExplodeDelay;
  m_Barrel.m_IgnoreExplosionDelay = bIgnoreExplosionDelay ? 1 : 0;
}

void BarrelPayload::Drop(const PayloadDrop& drop) {
  BasePayload::Drop(drop);
  // Lets go of the activity that the base Drop may just have raised; the flow would otherwise be
  // held for as long as the barrel lies in play.
  SetActivityFlag(false);
  SetMaxHealth(1);
  SetHealth(1);
  SetTaskTypeAndMask(TaskType_OilDrum, 24);
  SetPhysicsEnabled(true);
  if (!IsCollisionActive()) SetCollisionActive(true);
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(drop.m_Position[0], drop.m_Position[1]);
  PlaceClearOfLand(world, kBarrelCollisionTypes, world);
  SetVelocityXY(drop.m_Velocity[0], drop.m_Velocity[1]);
  SetCollisionTypeMask(static_cast<int32_t>(GetDropCollisionTypes()));
  // Barrels sink at slightly different speeds, 0.80 to 0.85.
  const CollisionVec2 placed = GetLegacyPosition();
  // The fraction comes from the resting place, so no random draw is used up and the same place
  // gives the same drag. For x = 300 and y = 84: 384 / 256 = 1.5, fraction 0.5, drag 0.8 + 0.025 =
  // 0.825.
  const float e = (placed.x + placed.y) / 256.0f;
  SetSeaDrag(0.8f + (e - std::floor(e)) / 20.0f);
  SetBounceX(0.6f);
  SetBounceY(0.6f);
  SetLandDrag(0.0f);
  SetMass(1.0f);
  SetClimbsSteps(false);
  SaveLastMotion();
  SetRotation(0.0f);
}

bool BarrelPayload::IsUnderWater() {
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  // Legacy y grows downwards, so a larger y is deeper. A barrel exactly at the water level does
  // not count as under water, nor does any barrel while there are no turn stats.
  return pTurn != nullptr && GetLegacyPosition().y > pTurn->GetWaterLevel(true);
}

float BarrelPayload::LogicUpdate(float fLogicalTime) {
  BasePayload::LogicUpdate(fLogicalTime);
  if ((GetFlags() & kActive) == 0 || (GetFlags() & kSuspended) != 0 || !IsInPlay(false, false))
    return TaskMan::kLogicStep;
  const bool bUnderWater = IsUnderWater();
  if (bUnderWater) {
    SetCollisionTypeMask(static_cast<int32_t>(kOceanOnly));
    if (!IsInSea()) {
      SetInSea(true);
      // It sinks straight down.
      SetVelocityXY(0.0f, 1.0f);
      OnEnteredSea();
    }
  }
  // A barrel that is waiting out its delay stops here, so the camera call and the scheduling are
  // not repeated on later ticks.
  if (IsDeathScheduled()) return TaskMan::kLogicStep;
  if (GetHealth() > 0) {
    if (!m_Barrel.m_IgnoreExplosionDelay) {
      // The barrel dies on the next tick.
      ApplyPendingDamage();
      return TaskMan::kLogicStep;
    }
    // For a barrel that ignores the delay, damage still pending is applied here; if it empties the
    // health, the death is scheduled in this same tick.
    ApplyPendingDamage();
    if (GetHealth() > 0) return TaskMan::kLogicStep;
  }
  if (!bUnderWater) ShowAboutToExplode();
  ScheduleDeath();
  return TaskMan::kLogicStep;
}

void BarrelPayload::ShowAboutToExplode() {
  // The camera goes to the barrel that is about to go up.
  SetActivityInterest(m_Barrel.m_AboutToExplodeInterest);
  if (IsInSimulation()) return;
  if (CameraMan* pCamera = CameraMan::GetInstance()) pCamera->CentreOnTarget();
}

// For a barrel that ignores the delay, the explosion happens inside this call: the caller may find
// the barrel out of play on return. The IsInPlay test keeps later hits from exploding it again.
bool BarrelPayload::TakeDamage(int32_t iDamage, int32_t iType, int32_t iSimulationID) {
  const bool bTaken = BasePayload::TakeDamage(iDamage, iType, iSimulationID);
  if (m_Barrel.m_IgnoreExplosionDelay && IsInPlay(false, false)) {
    ApplyPendingDamage();
    if (GetHealth() == 0) {
      Explode(GetLegacyPosition());
      RemoveFromPlay();
    }
  }
  return bTaken;
}

bool BarrelPayload::ApplyExplosion(const ExplosionDesc& desc) {
  const bool bApplied = BasePayload::ApplyExplosion(desc);
  // IsInPlay is asked after the base call, so a barrel that left play during it does not explode a
  // second time.
  if (!m_Barrel.m_IgnoreExplosionDelay || !bApplied || !IsInPlay(false, false)) return bApplied;
  ApplyPendingDamage();
  if (GetHealth() > 0) return bApplied;
  if (desc.m_Cause != PayloadEnum::kPayload_OilBarrel) {
    Explode(GetLegacyPosition());
    RemoveFromPlay();
    return bApplied;
  }
  // Another barrel's blast: this one waits its delay, so a row of barrels
  // goes up one after another.
  if (!IsUnderWater()) ShowAboutToExplode();
  ScheduleDeath();
  return bApplied;
}

void BarrelPayload::Explode(const CollisionVec2& point) {
  // A barrel hit while falling explodes where the blast reached it.
  const Vec2& hit = GetPhysicsData().m_LastHitPosition;
  const CollisionVec2 at = (hit.x == 0.0f && hit.y == 0.0f) ? point : CollisionVec2{hit.x, hit.y};
  BasePayload::Explode(at);
  const TaskMan* pTasks = TaskMan::GetInstance();
  // The -1 makes SpawnChainedPayloads use the barrel's own simulation ID, so the payloads of a
  // simulated barrel stay in its simulation.
  SpawnChainedPayloads(pTasks != nullptr ? pTasks->GetLogicalTime() : GetLastUpdateTime(), at, -1);
}

bool BarrelPayload::CollideWithEntity(PhysicsEntity*, int32_t, bool bPush) {
  if (bPush) BarrelPayloadLocal::Report(__LINE__, "!bOverriddenPush");
  // Whatever runs into a barrel makes its own collision response.
  return false;
}

// The block is copied out first because the raw bytes may not be aligned for a float. A NaN delay
// is refused without a test of its own, since both comparisons are false for it.
bool BarrelPayload::IsValidBlock(const uint8_t* pBlock) {
  BarrelBlock b;
  std::memcpy(&b, pBlock, sizeof(b));
  return b.m_IgnoreExplosionDelay <= 1 && b.m_AboutToExplodeInterest >= 0 &&
         b.m_AboutToExplodeInterest <= Interest::kInterest_Max && b.m_ExplodeDelay >= 0.0f &&
         b.m_ExplodeDelay < 3600.0f;
}

PAYLOAD_KIND_DATA_DEFINE(BarrelPayload, m_Barrel)
