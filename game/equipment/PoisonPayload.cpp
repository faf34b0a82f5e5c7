/*
 * A gas cloud enters play through Drop, which copies equipment data or the values from SetTuning
 * into m_Poison and tests the start point against land. LogicUpdate then drifts the cloud, ages it
 * by its growth rate and hands over to PoisonCreatures, until life reaches 1 and RemoveFromPlay
 * ends it. GetRadius turns life into the radius that both the poisoning and the debug circle use.
 * Simulated clouds share this logic but get no sound or animation, and they look up creatures in
 * their own table.
 */
#include "game/equipment/PoisonPayload.h"

#include <cmath>
#include <cstring>

#include "game/audio/BaseSound.h"
#include "game/creatures/Zarn.h"
#include "game/equipment/PayloadKindData.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/EntityBoxTable.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

inline constexpr GUID CLSID_PoisonPayload = {0xC3A9157E, 0x2D48, 0x4F0B, {0x9C, 0x66, 0x81, 0x3B, 0xE2, 0x07, 0x5A, 0xF4}};

static const QebClassInfo s_PoisonPayloadInfo = {"PoisonPayload", 0, sizeof(PoisonPayload), &CLSID_PoisonPayload,
                                                 &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass PoisonPayload::c_class(&s_PoisonPayloadInfo, &BasePayload::c_class, &QebCreateTracked<PoisonPayload>,
                                    kCategoryEntity, nullptr);

namespace PoisonPayloadLocal {
void Report(int iLine, const char* pszText) { QebAssertFailed("PoisonPayload", iLine, pszText); }
// Radii beyond any landscape are refused in a restored block.
constexpr uint32_t kMaxRestoredRadius = 65536u;
}  // namespace PoisonPayloadLocal

PoisonPayload::PoisonPayload() {
  // The cloud tests its own moves against the land only.
  SetTaskTypeAndMask(TaskType_Weapon, 2);
  // The block is plain numbers, so zeroing it is enough, but 0 counts as a real clip id in the
  // tests below. The two animation ids therefore start at -1, meaning no clip.
  std::memset(static_cast<void*>(&m_Poison), 0, sizeof(m_Poison));
  m_Poison.m_FloatAnimId = m_Poison.m_LifetimeAnimId = -1;
  // Zeroed tuning is also the starting point in Drop when equipment data lacks a value: a missing
  // growth rate stays 0 and ends up at the fallback rate.
  std::memset(static_cast<void*>(&m_Tuning), 0, sizeof(m_Tuning));
}

PoisonPayload::~PoisonPayload() = default;

void PoisonPayload::Initialize() {
  BasePayload::Initialize();
  LoadPayloadTweaks();
  // A simulated cloud makes no sound.
  if (!IsInSimulation() && m_pGasSound == nullptr) m_pGasSound = BaseSound::Create("", this).Get();
}

// Nothing changes for a cloud already in play. The values are copied into m_Poison by the next
// Drop, and from then on they replace the equipment data's numbers.
void PoisonPayload::SetTuning(const Tuning& tuning) {
  m_Tuning = tuning;
  m_bTuned = true;
}

// The span is unsigned, so it needs m_MaxRadius >= m_MinRadius, which Drop enforces and
// IsValidBlock checks. With radii 20 and 100, life 0.5 gives 20 + 80 x 0.5 = 60.
float PoisonPayload::GetRadius(float fLife) const {
  const uint32_t uSpan = m_Poison.m_MaxRadius - m_Poison.m_MinRadius;
  return static_cast<float>(m_Poison.m_MinRadius) + static_cast<float>(uSpan) * fLife;
}

void PoisonPayload::Drop(const PayloadDrop& drop) {
  BasePayload::Drop(drop);
  // The mesh floats, looping, and shows its life through "Lifetime".
  m_Poison.m_FloatAnimId = m_Poison.m_LifetimeAnimId = -1;
  if (BaseMesh* pMesh = GetPayloadMesh(); !IsInSimulation() && pMesh != nullptr && IsMeshReady()) {
    // (Giving the resource resolves its clips where resources are managed.)
    if (pMesh->GetClipLibrary() == nullptr) pMesh->ResolveDescriptor();
    m_Poison.m_FloatAnimId = pMesh->FindDescriptorAnimation("Float");
    m_Poison.m_LifetimeAnimId = pMesh->FindDescriptorAnimation("Lifetime");
    if (m_Poison.m_FloatAnimId >= 0) {
      pMesh->PlayAnimation(m_Poison.m_FloatAnimId, 1.0f, true, false, 0.0f, kAnimMode_Loop, 0);
      pMesh->RestartAnimation(m_Poison.m_FloatAnimId);
    }
  }
  StartTrail();
  // Work on a copy, so that numbers read from equipment data do not leak into m_Tuning and the
  // next drop starts from the same defaults.
  Tuning t = m_Tuning;
  if (!m_bTuned) {
    GetNumberParam("PoisonGrowthRateBase", t.m_GrowthRateBase);
    GetNumberParam("PoisonGrowthRateVariance", t.m_GrowthRateVariance);
    GetNumberParam("PoisonDrag", t.m_Drag);
    GetNumberParam("PoisonLift", t.m_Lift);
    GetUIntParam("PoisonMinRadius", t.m_MinRadius);
    GetUIntParam("PoisonMaxRadius", t.m_MaxRadius);
    float fPoints = static_cast<float>(t.m_PoisonPoints);
    // Points are read as a float and cut toward zero, so 2.9 becomes 2.
    if (GetNumberParam("PoisonPoints", fPoints)) t.m_PoisonPoints = static_cast<int32_t>(fPoints);
  }
  if (t.m_MaxRadius < t.m_MinRadius) {
    // The unsigned span would wrap and the cloud would cover the whole map:
    // the maximum is raised to the minimum.
    PoisonPayloadLocal::Report(__LINE__, "PoisonMaxRadius >= PoisonMinRadius");
    t.m_MaxRadius = t.m_MinRadius;
  }
  m_Poison.m_MinRadius = t.m_MinRadius;
  m_Poison.m_MaxRadius = t.m_MaxRadius;
  m_Poison.m_PoisonPoints = t.m_PoisonPoints;
  m_Poison.m_Drag = t.m_Drag;
  m_Poison.m_Lift = t.m_Lift;
  // Drawn once per drop and added to life on each logic update. At the fallback rate of 0.015 the
  // cloud lasts 67 updates, since 66 x 0.015 = 0.99 is still below 1.
  m_Poison.m_GrowthRate = DrawRandomFloat() * t.m_GrowthRateVariance + t.m_GrowthRateBase;
  // A rate of 0 or less (or no number) would keep the cloud for ever.
  if (!(m_Poison.m_GrowthRate > 0.0f)) {
    PoisonPayloadLocal::Report(__LINE__, "!\"Dodgy zero or negative poison growth rate!\"");
    m_Poison.m_GrowthRate = kFallbackGrowthRate;
  }
  m_Poison.m_Life = 0.0f;
  // The mask has to be in place before MoveIfFreeXY below, whose answer decides whether the cloud
  // may start here. Returning on a blocked start also keeps the gas sound from being played.
  SetCollisionTypeMask(static_cast<int32_t>(GetDropCollisionTypes()));
  bool bDebugLines = false;
  m_bDebugLines = GetBoolParam("DebugLinesOn", bDebugLines) && bDebugLines;
  if (!MoveIfFreeXY(drop.m_Position[0], drop.m_Position[1])) {
    RemoveFromPlay();
    return;
  }
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(drop.m_Position[0], drop.m_Position[1]);
  SetPositionXY(world.x, world.y);
  XString strGas;
  if (m_pGasSound != nullptr && GetTextParam("GasSound", strGas) && !strGas.IsEmpty()) {
    m_pGasSound->SetSoundID(strGas.c_str());
    m_pGasSound->PlayAt(XVector2f{world.x, world.y}, 0);
  }
}

// Reached from a blocked drop and from the end of life as well as from outside, so the sound is
// stopped here and not at those callers.
void PoisonPayload::RemoveFromPlay() {
  BasePayload::RemoveFromPlay();
  if (m_pGasSound != nullptr) m_pGasSound->Stop(1);
}

float PoisonPayload::GraphicalUpdate(float fGraphicalTime) {
  const float fStep = BasePayload::GraphicalUpdate(fGraphicalTime);
  if ((GetFlags() & kLogicSuspended) != 0) return fStep;
  BaseMesh* pMesh = GetPayloadMesh();
  // Life itself is passed as the clip time, so the pose follows the logical age and not the
  // drawing rate.
  if (pMesh != nullptr && pMesh->GetInstance() != nullptr && m_Poison.m_LifetimeAnimId >= 0)
    pMesh->PlayInstanceAnimation(m_Poison.m_LifetimeAnimId, m_Poison.m_Life, 1.0f);
  if (m_bDebugLines) DrawDebugCircle();
  return fStep;
}

void PoisonPayload::DrawDebugCircle() {
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  const SceneScript* pScript = pRender != nullptr ? pRender->GetSceneScript() : nullptr;
  const SceneLayer* pLayer = pScript != nullptr ? pScript->FindLayer(kDebugLayer) : nullptr;
  if (pLayer == nullptr) return;
  constexpr float kColour[4] = {0.3f, 1.0f, 0.0f, 1.0f};
  constexpr float kPi = 3.14159265f;
  const float r = GetRadius(m_Poison.m_Life);
  const CollisionVec2 at = GetPosition();
  // The outline starts at (x, y - r) and advances 30 degrees per segment. Twelve segments make 360
  // degrees, so the last end point meets the first.
  float afFrom[3] = {at.x, at.y - r, 0.0f};
  for (uint32_t i = 1; i <= kDebugCircleSegments; ++i) {
    const float a = static_cast<float>(i) * kPi / 6.0f;
    const float afTo[3] = {at.x + std::sin(a) * r, at.y - std::cos(a) * r, 0.0f};
    pRender->AddLine(pLayer, afFrom, afTo, 2.0f, 0, kColour, 0);
    afFrom[0] = afTo[0];
    afFrom[1] = afTo[1];
  }
}

float PoisonPayload::LogicUpdate(float fLogicalTime) {
  BasePayload::LogicUpdate(fLogicalTime);
  if (!IsInPlay(false, false)) return TaskMan::kLogicStep;
  // The velocity is in legacy units per logic update.
  const CollisionVec2 v = GetVelocity();
  const CollisionVec2 p = GetLegacyPosition();
  const CollisionVec2 next{p.x + v.x, p.y + v.y};
  MoveIfFreeXY(next.x, next.y);
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(next.x, next.y);
  SetPositionXY(world.x, world.y);
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  const float w = pTurn != nullptr ? pTurn->GetWind(true) : 0.0f;
  const float r1 = DrawRandomFloat();
  const float r2 = DrawRandomFloat();
  // The new velocity is computed from the old one, after the move, so wind and lift show in the
  // next update. A draw of 0.5 adds no wobble: with wind 2, drag 0.5 and v.x 1, the result is 0.5
  // x (1 + 0.5 x 2) = 1.
  SetVelocityXY(m_Poison.m_Drag * (v.x + 0.5f * (w + r1 - 0.5f)),
                m_Poison.m_Drag * (v.y - m_Poison.m_Lift - 0.5f * (r2 - 0.5f)));
  m_Poison.m_Life += m_Poison.m_GrowthRate;
  // The update that brings life to 1 removes the cloud without poisoning anyone.
  if (m_Poison.m_Life >= 1.0f) {
    m_Poison.m_FloatAnimId = -1;
    RemoveFromPlay();
  } else {
    PoisonCreatures();
  }
  if (m_pGasSound != nullptr) m_pGasSound->SetPosition(XVector2f{world.x, world.y});
  return TaskMan::kLogicStep;
}

void PoisonPayload::PoisonCreatures() {
  PhysicsMan* pPhysics = GetPhysicsMan();
  if (pPhysics == nullptr) return;
  const float r = GetRadius(m_Poison.m_Life);
  const CollisionVec2 p = GetLegacyPosition();
  const float fRadiusSq = r * r;
  // Every creature of the poisoned types within the radius, in id order;
  // the emptied entries of destroyed entities are passed over without a
  // report.
  const auto poison = [&](PhysicsEntity* pEntity) {
    // The type number selects a bit: 0x13C has bits 2, 3, 4, 5 and 8 set. Masking with 31 keeps
    // the shift within 32 bits.
    if ((kPoisonedTypes & (1u << (pEntity->getTaskType() & 31))) == 0) return false;
    // Squared distances spare a root, and a creature exactly on the radius is still poisoned. The
    // class test must pass before the cast to Zarn below.
    if (pEntity->GetDistanceSqTo(p) > fRadiusSq || !pEntity->GetClass()->IsKindOf(&Zarn::c_class)) return false;
    // A creature already poisoned keeps its first poison.
    static_cast<Zarn*>(pEntity)->SetPoisoned(m_Poison.m_PoisonPoints);
    return false;  // on to the next
  };
  if (IsInSimulation()) {
    // (A simulation's table holds copies that come and go with it.)
    const uint32_t uCount = pPhysics->GetNumEntities();
    for (uint32_t i = 0; i < uCount; ++i)
      if (PhysicsEntity* pEntity = pPhysics->PeekEntity(i)) poison(pEntity);
    return;
  }
  // The clouds share the manager's copy of the poisoned types' boxes, which
  // offers every entity within the radius.
  EntityBoxTable& table = pPhysics->GetBoxTable(kPoisonedTypes);
  table.Refresh(*pPhysics, kPoisonedTypes);
  table.FindFirst(p, r, poison);
}

// The bytes are copied out first because the source pointer need not be aligned. A life or rate
// that is not a number fails its range comparison, so these need no isfinite test.
bool PoisonPayload::IsValidBlock(const uint8_t* pBlock) {
  PoisonBlock b;
  std::memcpy(&b, pBlock, sizeof(b));
  const bool bLife = b.m_Life >= 0.0f && b.m_Life <= 2.0f;
  // A pooled cloud never dropped holds 0.
  const bool bRate = b.m_GrowthRate >= 0.0f && b.m_GrowthRate <= 2.0f;
  const bool bRadii = b.m_MinRadius <= b.m_MaxRadius && b.m_MaxRadius <= PoisonPayloadLocal::kMaxRestoredRadius;
  const bool bMotion = std::isfinite(b.m_Drag) && std::isfinite(b.m_Lift);
  return bLife && bRate && bRadii && bMotion && b.m_FloatAnimId >= -1 && b.m_LifetimeAnimId >= -1;
}

PAYLOAD_KIND_DATA_DEFINE(PoisonPayload, m_Poison)
