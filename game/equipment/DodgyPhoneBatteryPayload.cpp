/*
 * Shocks a chain of nearby targets, each link searched for from the one before. After ClearFuse
 * sets m_Started, LogicUpdate runs the stages in order: SearchStep adds a link per update, the
 * arcs are revealed one at a time, and DealDamage then hits the whole chain before RemoveFromPlay.
 * This progress lives in m_Battery, which IsValidBlock checks. Meshes, sounds and rumble are used
 * only outside a simulation, while targets and damage are worked out in both.
 * ElectricSheepBoltPayload adds a host whose position it follows.
 */
#include "game/equipment/DodgyPhoneBatteryPayload.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/audio/BaseSound.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnPoser.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/PayloadKindData.h"
#include "game/equipment/PayloadMan.h"
#include "game/frontend/PadInteractionMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/render/BaseMesh.h"
#include "game/render/PostProcessor.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_DodgyPhoneBatteryPayload = {
    0x8C2D4E17, 0x5A03, 0x4B9F, {0xB1, 0x6E, 0x27, 0xF0, 0x93, 0x4C, 0xD8, 0x5A}};
inline constexpr GUID CLSID_ChargedDodgyPhoneBatteryPayload = {
    0x31A7F90C, 0xE26B, 0x4C48, {0x97, 0x0D, 0x5B, 0x82, 0xC4, 0x1E, 0x6F, 0x33}};
inline constexpr GUID CLSID_ElectricSheepBoltPayload = {
    0xF6094B2E, 0x73C8, 0x4A1D, {0x8E, 0x55, 0x0A, 0x3D, 0xB7, 0x92, 0x46, 0xC1}};

static const QebClassInfo s_DodgyPhoneBatteryPayloadInfo = {"DodgyPhoneBatteryPayload",
                                                            0,
                                                            sizeof(DodgyPhoneBatteryPayload),
                                                            &CLSID_DodgyPhoneBatteryPayload,
                                                            &g_GameUnit,
                                                            0,
                                                            0,
                                                            0,
                                                            nullptr,
                                                            nullptr};
XEntityClass DodgyPhoneBatteryPayload::c_class(&s_DodgyPhoneBatteryPayloadInfo, &MissilePayload::c_class,
                                               &QebCreateTracked<DodgyPhoneBatteryPayload>, kCategoryEntity,
                                               nullptr);
static const QebClassInfo s_ChargedDodgyPhoneBatteryPayloadInfo = {"ChargedDodgyPhoneBatteryPayload",
                                                                   0,
                                                                   sizeof(ChargedDodgyPhoneBatteryPayload),
                                                                   &CLSID_ChargedDodgyPhoneBatteryPayload,
                                                                   &g_GameUnit,
                                                                   0,
                                                                   0,
                                                                   0,
                                                                   nullptr,
                                                                   nullptr};
XEntityClass ChargedDodgyPhoneBatteryPayload::c_class(&s_ChargedDodgyPhoneBatteryPayloadInfo,
                                                      &DodgyPhoneBatteryPayload::c_class,
                                                      &QebCreateTracked<ChargedDodgyPhoneBatteryPayload>,
                                                      kCategoryEntity, nullptr);
static const QebClassInfo s_ElectricSheepBoltPayloadInfo = {"ElectricSheepBoltPayload",
                                                            0,
                                                            sizeof(ElectricSheepBoltPayload),
                                                            &CLSID_ElectricSheepBoltPayload,
                                                            &g_GameUnit,
                                                            0,
                                                            0,
                                                            0,
                                                            nullptr,
                                                            nullptr};
XEntityClass ElectricSheepBoltPayload::c_class(&s_ElectricSheepBoltPayloadInfo,
                                               &DodgyPhoneBatteryPayload::c_class,
                                               &QebCreateTracked<ElectricSheepBoltPayload>, kCategoryEntity,
                                               nullptr);

namespace DodgyPhoneBatteryPayloadLocal {
constexpr int32_t kEffectLayer = 16;
constexpr float kCyan[4] = {0.0f, 1.0f, 1.0f, 1.0f};
// Bit n of the set stands for type n, so a set of 8 holds type 3 only. The range test comes first
// because shifting a 32-bit value by 32 or more is undefined; type 0 never matches.
bool InSet(uint32_t uSet, int32_t iType) { return iType > 0 && iType < 32 && (uSet & (1u << iType)) != 0; }
void Report(int iLine, const char* pszText) { QebAssertFailed("DodgyPhoneBatteryPayload", iLine, pszText); }
}  // namespace DodgyPhoneBatteryPayloadLocal

DodgyPhoneBatteryPayload::DodgyPhoneBatteryPayload() {
  SetTaskTypeAndMask(TaskType_Missile, 2);
  m_M.m_RotationMode = 1;
  m_BounceMode = 2;
  m_ExplodeMode = 0;
  m_M.m_ImpactSet = 0;
  // The base constructor has already run, so this and the settings above replace what it chose.
  m_CollisionOnlySet = kCollisionOnlySet;
  std::memset(static_cast<void*>(&m_Battery), 0, sizeof(m_Battery));
  // The memset left every target id at 0, which GetTarget would take for a real id; ResetChain
  // turns them into -1, meaning no target.
  ResetChain();
  m_Battery.m_LightningGoID = m_Battery.m_ShockedGoID = -1;
}

DodgyPhoneBatteryPayload::~DodgyPhoneBatteryPayload() = default;

// Clears the targets and arcs only. The counters m_Found and m_Shown are not touched, so callers
// that start or end a chain set what they need themselves.
void DodgyPhoneBatteryPayload::ResetChain() {
  for (uint32_t i = 0; i < kMaxShocks; ++i) {
    m_Battery.m_TargetID[i] = -1;
    m_Battery.m_TargetZarn[i] = -1;
    m_Battery.m_ArcTimer[i] = 0.0f;
    m_Battery.m_ArcVisible[i] = 0;
  }
}

void DodgyPhoneBatteryPayload::Initialize() {
  MissilePayload::Initialize();
  if (!IsInSimulation()) {
    // The null tests here and in the mesh loop let Initialize run again on the same object without
    // making a second set of children.
    if (m_pShockSound == nullptr) m_pShockSound = BaseSound::Create("", this).Get();
    for (uint32_t i = 0; i < kMaxShocks; ++i)
      for (BaseMesh** ppMesh : {&m_apLightning[i], &m_apShocked[i]}) {
        if (*ppMesh != nullptr) continue;
        QebPtr<BaseMesh> pMesh = BaseMesh::CreateChild(this, "DodgyPhoneBatteryPayload arc mesh");
        if (pMesh == nullptr) continue;
        // Placed from the chain each update, shown by the graphical update:
        // looks only, in no snapshot.
        pMesh->DisableLogicalData();
        pMesh->SetSuspendWhenHidden();
        pMesh->SetVisible(false);
        *ppMesh = pMesh.Get();
      }
  }
  m_Battery.m_LightningGoID = -1;
}

// Hides every arc mesh and moves it to the parking position. Meshes that were never made, as in a
// simulation, are skipped.
void DodgyPhoneBatteryPayload::ParkArcs() {
  for (uint32_t i = 0; i < kMaxShocks; ++i)
    for (BaseMesh* pMesh : {m_apLightning[i], m_apShocked[i]}) {
      if (pMesh == nullptr) continue;
      pMesh->SetVisible(false);
      pMesh->SetPosition(kParkedAt, kParkedAt, kParkedAt);
    }
}

// Stretches lightning mesh i from the previous link to target i and lays the shocked mesh over
// that target. It does nothing if either mesh or the target is missing.
void DodgyPhoneBatteryPayload::PlaceArc(uint32_t i) {
  BaseMesh* pLightning = m_apLightning[i];
  BaseMesh* pShocked = m_apShocked[i];
  PhysicsEntity* pTarget = GetTarget(i);
  if (pLightning == nullptr || pShocked == nullptr || pTarget == nullptr) return;
  // Link 0 starts at the battery itself and the others at the target before them. If that earlier
  // target is gone, the arc starts at the battery instead.
  PhysicsEntity* pFrom = i == 0 ? this : GetTarget(i - 1);
  const CollisionVec2 from = (pFrom != nullptr ? pFrom : this)->GetPosition();
  const CollisionVec2 to = pTarget->GetPosition();
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float fLength = std::sqrt(dx * dx + dy * dy);
  // Shorter than a unit it points straight up.
  const float ux = fLength < 1.0f ? 0.0f : dx / fLength;
  // The short-length case also prevents a division by zero when both ends coincide.
  const float uy = fLength < 1.0f ? 1.0f : dy / fLength;
  // The clamp guards against rounding: a ux slightly above 1 would make acos return NaN. acos
  // gives only 0 to pi, so the sign of uy supplies the lower half: for dx = 0, dy = -50 the angle
  // is pi/2, then -pi/2.
  float fAngle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, ux)));
  if (uy < 0.0f) fAngle = -fAngle;
  pLightning->SetPosition(from.x, from.y, 0.0f);
  pLightning->SetRotation(0.0f, 0.0f, fAngle);
  // One unit of scale covers 100 units of distance, so a link of 50 gets a length scale of 0.5.
  pLightning->SetScale(fLength * 0.01f, 1.0f, 0.01f);
  const CollisionVec2 size = pTarget->GetCollisionSize();
  pShocked->SetPosition(to.x, to.y, 0.0f);
  pShocked->SetScale(size.x * 0.01f, size.y * 0.01f, 0.01f);
}

// Only reads the chain and passes it to the meshes, so it may run more or less often than
// LogicUpdate without changing the outcome.
float DodgyPhoneBatteryPayload::GraphicalUpdate(float fGraphicalTime) {
  const float fStep = MissilePayload::GraphicalUpdate(fGraphicalTime);
  const BatteryBlock& b = m_Battery;
  for (uint32_t i = 0; i < kMaxShocks; ++i) {
    BaseMesh* pLightning = m_apLightning[i];
    BaseMesh* pShocked = m_apShocked[i];
    if (pLightning == nullptr || pShocked == nullptr) continue;
    const bool bShown = b.m_ArcVisible[i] != 0;
    // An id of -1 means that no "Go" animation was found; the mesh is then shown or hidden without
    // being animated.
    if (pLightning->GetInstance() != nullptr && b.m_LightningGoID >= 0)
      pLightning->PlayInstanceAnimation(b.m_LightningGoID, bShown ? b.m_ArcTimer[i] : 0.0f,
                                        bShown ? 1.0f : 0.0f);
    if (pShocked->GetInstance() != nullptr && b.m_ShockedGoID >= 0)
      pShocked->PlayInstanceAnimation(b.m_ShockedGoID, bShown ? b.m_ArcTimer[i] * kShockedAnimRate : 0.0f,
                                      bShown ? 1.0f : 0.0f);
    pLightning->SetVisible(bShown);
    pShocked->SetVisible(bShown);
  }
  return fStep;
}

// Prepares a fresh chain: reads the tuning values, limits them to usable ranges, and resets the
// targets, the counters and the timing. A simulation takes the same range, delay, limit and
// damages but skips the looks and sounds.
void DodgyPhoneBatteryPayload::Drop(const PayloadDrop& drop) {
  MissilePayload::Drop(drop);
  const bool bReal = !IsInSimulation();
  // Without a tweak datum the members keep the values they already have, and the limits below are
  // applied to those.
  if (GetTweakDatum() != nullptr) {
    GetNumberParam("ShockRange", m_RangeTweak);
    GetNumberParam("ShockLimit", m_LimitTweak);
    GetNumberParam("ShockDelay", m_DelayTweak);
    GetTextParam("ShockSound", m_ShockSound);
    GetTextParam("ChainSound", m_ChainSound);
    GetTextParam("EndSound", m_EndSound);
    GetTextParam("EndEffect", m_EndEffect);
    GetTextParam("LightningMesh", m_LightningMeshName);
    GetTextParam("ShockedMesh", m_ShockedMeshName);
  }
  if (bReal) {
    if (m_pShockSound != nullptr && !m_ShockSound.IsEmpty()) m_pShockSound->SetSoundID(m_ShockSound.c_str());
    PlayPayloadAnim("Go", true, false);
  }
  BatteryBlock& b = m_Battery;
  // A NaN fails the comparison and infinity fails isfinite, so both end as 0, which IsValidBlock
  // accepts.
  b.m_Range = m_RangeTweak > 0.0f && std::isfinite(m_RangeTweak) ? m_RangeTweak : 0.0f;
  b.m_Delay = m_DelayTweak > 0.0f && std::isfinite(m_DelayTweak) ? m_DelayTweak : 0.0f;
  // Written as a negated comparison so that NaN gives 0 as well. Large values are capped before
  // the cast, since converting a float that doesn't fit is undefined; 3.7 becomes 3 if kMaxShocks
  // is above that.
  b.m_Limit = !(m_LimitTweak > 0.0f)                           ? 0u
              : m_LimitTweak >= static_cast<float>(kMaxShocks) ? kMaxShocks
                                                               : static_cast<uint32_t>(m_LimitTweak);
  const CollisionVec2 world = GetPosition();
  b.m_SearchPoint[0] = world.x;
  b.m_SearchPoint[1] = world.y;
  b.m_Finished = 0;
  ResetChain();
  b.m_LightningGoID = b.m_ShockedGoID = -1;
  b.m_LightningGoLength = 0.0f;
  if (bReal) {
    for (uint32_t i = 0; i < kMaxShocks; ++i) {
      // The data may name no look (an arc is then placed and timed unseen).
      if (m_apLightning[i] != nullptr && !m_LightningMeshName.IsEmpty())
        m_apLightning[i]->SetResourceName(m_LightningMeshName.c_str());
      if (m_apShocked[i] != nullptr) {
        if (!m_ShockedMeshName.IsEmpty()) m_apShocked[i]->SetResourceName(m_ShockedMeshName.c_str());
        m_apShocked[i]->SetScale(0.5f, 5.0f, 0.01f);
      }
    }
    ParkArcs();
    // All lightning meshes get the same resource name, so the id and length taken from the first
    // one serve for all. The same goes for the shocked meshes below.
    if (BaseMesh* pLightning = m_apLightning[0]) {
      const int32_t iGo = pLightning->GetAnimID("Go");
      if (iGo != BaseMesh::kInvalidAnimID) {
        b.m_LightningGoID = iGo;
        b.m_LightningGoLength = pLightning->GetInstanceAnimationLength(iGo);
        // A NaN length would make the timer comparison in LogicUpdate false for good, and the arc
        // time would grow without ever starting over.
        if (!std::isfinite(b.m_LightningGoLength) || b.m_LightningGoLength < 0.0f)
          b.m_LightningGoLength = 0.0f;
      }
    }
    if (BaseMesh* pShocked = m_apShocked[0]) {
      const int32_t iGo = pShocked->GetAnimID("Go");
      if (iGo != BaseMesh::kInvalidAnimID) b.m_ShockedGoID = iGo;
    }
  }
  b.m_Found = 0;
  b.m_Started = 0;
  for (uint32_t i = 0; i < kMaxShocks; ++i) {
    b.m_Damage[i] = 0.0f;
    // Links at or beyond the limit keep a damage of 0; the chain can't reach them.
    if (i >= b.m_Limit || GetTweakDatum() == nullptr) continue;
    char szKey[40];
    // The keys count from 1 while the array counts from 0: m_Damage[0] is read from
    // "ShockDamages.Shock1".
    std::snprintf(szKey, sizeof(szKey), "ShockDamages.Shock%u", i + 1);
    GetNumberParam(szKey, b.m_Damage[i]);
    if (!std::isfinite(b.m_Damage[i]) || b.m_Damage[i] < 0.0f) b.m_Damage[i] = 0.0f;
  }
  // With 0 here the opening effect in LogicUpdate comes as soon as the search is over, and it is
  // that step which sets the first real waiting time.
  b.m_NextShockTime = 0.0f;
  b.m_Shown = 0;
  if (bReal && GetTweakDatum() != nullptr) {
    GetNumberParam("EffectRepeatSpeed", m_EffectRepeat);
    m_EffectCountdown = m_EffectRepeat;
    GetUIntParam("Rumble_Small", m_RumbleSmall);
    GetUIntParam("Rumble_Large", m_RumbleLarge);
    GetNumberParam("RumbleDuration", m_RumbleDuration);
    GetNumberParam("RumbleDropoffStart", m_RumbleDropoffStart);
    GetNumberParam("RumbleDropoffEnd", m_RumbleDropoffEnd);
  }
}

// This is the switch that lets the chain begin: until m_Started is 1, LogicUpdate returns before
// the search.
void DodgyPhoneBatteryPayload::ClearFuse() {
  SetFuse(-1.0f);
  m_Battery.m_Started = 1;
}

// Targets are kept as collision ids and looked up at each use, since one may disappear while the
// chain is being shown. The result can be null, and callers have to test it each time.
PhysicsEntity* DodgyPhoneBatteryPayload::GetTarget(uint32_t uIndex) {
  if (uIndex >= kMaxShocks || m_Battery.m_TargetID[uIndex] < 0) return nullptr;
  PhysicsMan* pPhysics = GetPhysicsMan();
  return pPhysics != nullptr ? pPhysics->PeekEntity(static_cast<uint32_t>(m_Battery.m_TargetID[uIndex]))
                             : nullptr;
}

// Looks for the entity nearest to the last link, or to the battery for the first one, and writes
// it into slot m_Found. It doesn't raise m_Found; SearchStep does that on true. On false
// m_Finished is set, and the chain keeps the links it has.
bool DodgyPhoneBatteryPayload::FindNextTarget() {
  using DodgyPhoneBatteryPayloadLocal::InSet;
  BatteryBlock& b = m_Battery;
  PhysicsMan* pPhysics = GetPhysicsMan();
  if (b.m_Found >= kMaxShocks || pPhysics == nullptr) {
    b.m_Finished = 1;
    return false;
  }
  CollisionVec2 from = GetPosition();
  // If the last target no longer exists, the search goes on from the battery's own position.
  if (b.m_Found > 0)
    if (PhysicsEntity* pLast = GetTarget(b.m_Found - 1)) from = pLast->GetPosition();
  b.m_SearchPoint[0] = from.x;
  b.m_SearchPoint[1] = from.y;
  const CollisionVec2 legacy = LegacyLandscape::WorldToLegacy(from.x, from.y);
  // Squares are compared to save a root: a range of 100 gives a limit of 20000, which a squared
  // distance must stay strictly below.
  const float fLimitSq = 2.0f * b.m_Range * b.m_Range;
  PhysicsEntity* pBest = nullptr;
  float fBestSq = 0.0f;
  int32_t iList = 0;
  uint32_t uSlot = 0;
  for (PhysicsEntity* p = pPhysics->GetFirstEntityInRange(from, b.m_Range, kShockTargetTypes, &iList, &uSlot);
       p != nullptr; p = pPhysics->GetNextEntityInRange(from, b.m_Range, kShockTargetTypes, &iList, &uSlot)) {
    if (p == this || !p->IsInPlay(false, false)) continue;
    bool bTaken = false;
    // Entities already in the chain are skipped, so none is shocked twice. OwnsCollisionID does
    // the matching rather than a comparison with a single id.
    for (uint32_t i = 0; i < b.m_Found && !bTaken; ++i) bTaken = p->OwnsCollisionID(b.m_TargetID[i]);
    if (bTaken) continue;
    const float fDistSq = p->GetDistanceSqTo(legacy);
    if (!(fDistSq < fLimitSq)) continue;
    // The comparison is strict, so of two entities at the same distance the one met first is kept.
    if (pBest == nullptr || fDistSq < fBestSq) {
      pBest = p;
      fBestSq = fDistSq;
    }
  }
  if (pBest == nullptr) {
    b.m_Finished = 1;
    return false;
  }
  const CollisionVec2 at = pBest->GetPosition();
  b.m_SearchPoint[0] = at.x;
  b.m_SearchPoint[1] = at.y;
  b.m_TargetID[b.m_Found] = pBest->GetPhysicsData().m_CollisionID;
  // The cast to Zarn is allowed only after IsKindOf has confirmed the class; for other targets the
  // index is -1.
  b.m_TargetZarn[b.m_Found] =
      InSet(kSearchCreatureTypes, pBest->getTaskType()) && pBest->GetClass()->IsKindOf(&Zarn::c_class)
          ? static_cast<Zarn*>(pBest)->GetZarnIndex()
          : -1;
  return true;
}

bool DodgyPhoneBatteryPayload::SearchStep() {
  BatteryBlock& b = m_Battery;
  // The limit is tested first, so a full chain makes no further search. With a limit of 3 and
  // enough targets, three updates each add a link and the fourth sets m_Finished.
  if (b.m_Found < b.m_Limit && FindNextTarget()) {
    ++b.m_Found;
    return true;
  }
  b.m_Finished = 1;
  return false;
}

void DodgyPhoneBatteryPayload::Rumble(const CollisionVec2& world) {
  if (IsInSimulation()) return;
  if (PadInteractionMan* pPads = PadInteractionMan::GetInstance())
    pPads->RequestRumble(world.x, world.y, m_RumbleSmall, m_RumbleLarge, m_RumbleDuration,
                         m_RumbleDropoffStart, m_RumbleDropoffEnd, GetOwnerTeam());
}

// Shows one link being struck, with an effect, a sound, rumble and, for a creature, a shocked
// pose. No damage is done here; the pose stays until DealDamage clears it.
void DodgyPhoneBatteryPayload::ShowShock(uint32_t uShock) {
  if (IsInSimulation()) return;
  PhysicsEntity* pTarget = GetTarget(uShock);
  if (pTarget == nullptr) return;
  const CollisionVec2 at = pTarget->GetPosition();
  const float afAt[2] = {at.x, at.y};
  if (EffectsMan* pEffects = EffectsMan::GetInstance())
    pEffects->SpawnTransientParticle(kBlastEffect, DodgyPhoneBatteryPayloadLocal::kEffectLayer, afAt,
                                     DodgyPhoneBatteryPayloadLocal::kCyan);
  if (!m_ChainSound.IsEmpty()) SoundMan::PlaySoundAt(m_ChainSound.c_str(), XVector2f{at.x, at.y});
  Rumble(at);
  if (DodgyPhoneBatteryPayloadLocal::InSet(kPoseCreatureTypes, pTarget->getTaskType()) &&
      pTarget->GetClass()->IsKindOf(&Zarn::c_class))
    if (ZarnPoser* pPoser = static_cast<Zarn*>(pTarget)->GetPoser())
      pPoser->SetGadgetPose(kShockedPose, true);
}

// Hits every link of the chain in one go, in a simulation too; the pose reset and the log line are
// for real play only.
void DodgyPhoneBatteryPayload::DealDamage() {
  int32_t iDealt = 0;
  uint32_t uHit = 0;
  for (uint32_t i = 0; i < m_Battery.m_Found && i < kMaxShocks; ++i) {
    PhysicsEntity* pTarget = GetTarget(i);
    // A lost target is skipped without moving the others up: if link 1 is gone, link 2 still takes
    // m_Damage[2]. The fraction is dropped, so 12.9 becomes 12.
    if (pTarget == nullptr) continue;
    const int32_t iDamage = static_cast<int32_t>(std::floor(m_Battery.m_Damage[i]));
    pTarget->TakeDamage(iDamage, 0, GetSimulationID());
    iDealt += iDamage;
    ++uHit;
    if (!IsInSimulation() &&
        DodgyPhoneBatteryPayloadLocal::InSet(kPoseCreatureTypes, pTarget->getTaskType()) &&
        pTarget->GetClass()->IsKindOf(&Zarn::c_class))
      if (ZarnPoser* pPoser = static_cast<Zarn*>(pTarget)->GetPoser()) pPoser->SetGadgetPose(0, true);
  }
  if (!IsInSimulation())
    MatchFlowLog("DodgyPhoneBatteryPayload: team %d's %s shocked a chain of %u: %d damage", GetOwnerTeam(),
                 GetName().c_str(), uHit, iDealt);
}

// Each update does one stage's work and returns. With a delay of 0.5 and three links, the shocks
// come about 0.5, 1.0 and 1.5 after the opening effect, and the damage for all of them at about
// 2.0.
float DodgyPhoneBatteryPayload::LogicUpdate(float fLogicalTime) {
  MissilePayload::LogicUpdate(fLogicalTime);
  // Tested after the base update, which may itself have taken the payload out of play.
  if (!IsInPlay(false, false)) return TaskMan::kLogicStep;
  DecrementTimer(m_EffectCountdown);
  BatteryBlock& b = m_Battery;
  if (!b.m_Started) return TaskMan::kLogicStep;
  const bool bReal = !IsInSimulation();
  const CollisionVec2 world = GetPosition();
  if (bReal && m_pShockSound != nullptr && m_pShockSound->IsPlaying())
    m_pShockSound->SetPosition(XVector2f{world.x, world.y});
  // One link a logic update, until the search ends or the limit is met.
  if (!b.m_Finished && SearchStep()) {
    if (bReal && m_pShockSound != nullptr && !m_ShockSound.IsEmpty() && !m_pShockSound->IsPlaying())
      m_pShockSound->PlayAt(XVector2f{world.x, world.y}, 0);
    return TaskMan::kLogicStep;
  }
  // Compares with exactly 0, so the repeat depends on the countdown landing on that value; a
  // repeat time of 0 or less switches the effect off.
  if (bReal && m_EffectCountdown == 0.0f && m_EffectRepeat > 0.0f) {
    if (PostProcessor* pPost = PostProcessor::PeekInstance())
      pPost->LoadExplosionEffects(GetPostProcessDatum());
    m_EffectCountdown = m_EffectRepeat;
  }
  const float t = fLogicalTime;
  // The extra step keeps the opening from playing twice. In the first update past m_NextShockTime,
  // t is no more than about one step beyond it, so this test fails while the one further down
  // shows the first shock and raises m_Shown.
  if (b.m_Shown == 0 && t > b.m_NextShockTime + TaskMan::kLogicStep) {
    if (bReal) {
      const float afAt[2] = {world.x, world.y};
      if (EffectsMan* pEffects = EffectsMan::GetInstance())
        pEffects->SpawnTransientParticle(kBlastEffect, DodgyPhoneBatteryPayloadLocal::kEffectLayer, afAt,
                                         DodgyPhoneBatteryPayloadLocal::kCyan);
      Rumble(world);
    }
    b.m_NextShockTime = t + b.m_Delay;
  }
  // If no target was found this is skipped, and the payload waits out one delay, then leaves play
  // with nobody hit.
  if (b.m_Shown < b.m_Found) {
    // Runs up to and including m_Shown, so the next link's arc is visible while its shock is still
    // awaited. Earlier arcs are placed again each time and so follow targets that move.
    for (uint32_t i = 0; i <= b.m_Shown && i < kMaxShocks; ++i) {
      if (i >= b.m_Limit) DodgyPhoneBatteryPayloadLocal::Report(__LINE__, "i < m_Ld.m_uShockLimit");
      if (bReal) PlaceArc(i);
      // Starts the arc's animation time over once it has passed the length of "Go".
      b.m_ArcTimer[i] =
          b.m_ArcTimer[i] > b.m_LightningGoLength ? 0.0f : b.m_ArcTimer[i] + TaskMan::kLogicStep;
      b.m_ArcVisible[i] = 1;
    }
    if (t > b.m_NextShockTime) {
      ShowShock(b.m_Shown);
      b.m_NextShockTime = t + b.m_Delay;
      ++b.m_Shown;
    }
    return TaskMan::kLogicStep;
  }
  // All links have been shown by now. The arcs stay hidden for one last delay before the damage
  // falls.
  if (t > b.m_NextShockTime) {
    DealDamage();
    RemoveFromPlay();
  } else {
    for (uint32_t i = 0; i < kMaxShocks; ++i) {
      b.m_ArcTimer[i] = 0.0f;
      b.m_ArcVisible[i] = 0;
    }
  }
  return TaskMan::kLogicStep;
}

void DodgyPhoneBatteryPayload::RemoveFromPlay() {
  // Taken before the base class removes the payload, because the end effects and the search point
  // below need the place where it was.
  const CollisionVec2 world = GetPosition();
  if (!IsInSimulation()) {
    if (!m_EndSound.IsEmpty()) SoundMan::PlaySoundAt(m_EndSound.c_str(), XVector2f{world.x, world.y});
    if (!m_EndEffect.IsEmpty())
      if (EffectsMan* pEffects = EffectsMan::GetInstance()) {
        const float afAt[2] = {world.x, world.y};
        pEffects->SpawnTransientParticle(m_EndEffect.c_str(), DodgyPhoneBatteryPayloadLocal::kEffectLayer,
                                         afAt, DodgyPhoneBatteryPayloadLocal::kCyan);
      }
    Rumble(world);
  }
  MissilePayload::RemoveFromPlay();
  m_Battery.m_SearchPoint[0] = world.x;
  m_Battery.m_SearchPoint[1] = world.y;
  ResetChain();
  if (!IsInSimulation()) ParkArcs();
  if (!IsInSimulation() && m_pShockSound != nullptr && m_pShockSound->IsPlaying()) m_pShockSound->Stop(1);
  m_Battery.m_LightningGoID = -1;
  m_Battery.m_Found = 0;
  // Together with m_Found = 0 this keeps LogicUpdate from taking up the old chain again; a new one
  // needs another Drop and ClearFuse.
  m_Battery.m_Started = 0;
}

// Checks a raw block before it is used, working on a copy so that the bytes need no particular
// alignment.
bool DodgyPhoneBatteryPayload::IsValidBlock(const uint8_t* pBlock) {
  BatteryBlock b;
  std::memcpy(static_cast<void*>(&b), pBlock, sizeof(b));
  // Requires m_Shown <= m_Found <= m_Limit <= kMaxShocks, since these counts bound the walks over
  // the fixed arrays.
  if (b.m_Started > 1 || b.m_Finished > 1 || b.m_Limit > kMaxShocks || b.m_Found > b.m_Limit ||
      b.m_Shown > b.m_Found)
    return false;
  for (const float f : {b.m_SearchPoint[0], b.m_SearchPoint[1], b.m_NextShockTime, b.m_LightningGoLength})
    if (!std::isfinite(f)) return false;
  // Written as negated ranges so that NaN is refused together with negative and infinite values.
  if (!(b.m_Range >= 0.0f && std::isfinite(b.m_Range)) || !(b.m_Delay >= 0.0f && std::isfinite(b.m_Delay)))
    return false;
  for (uint32_t i = 0; i < kMaxShocks; ++i) {
    if (!std::isfinite(b.m_Damage[i]) || !std::isfinite(b.m_ArcTimer[i]) || b.m_ArcVisible[i] > 1)
      return false;
    // -1 stands for no target and no creature, so it is the lowest value allowed in both arrays.
    if (b.m_TargetID[i] < -1 || b.m_TargetZarn[i] < -1 || b.m_TargetZarn[i] >= BasePayload::kNoZarn)
      return false;
  }
  return b.m_LightningGoID >= -1 && b.m_ShockedGoID >= -1;
}

PAYLOAD_KIND_DATA_DEFINE_ON(DodgyPhoneBatteryPayload, MissilePayload, m_Battery)

ChargedDodgyPhoneBatteryPayload::ChargedDodgyPhoneBatteryPayload() = default;
ChargedDodgyPhoneBatteryPayload::~ChargedDodgyPhoneBatteryPayload() = default;

// Replaces the collision set that the battery's constructor has just assigned, and starts without
// a host.
ElectricSheepBoltPayload::ElectricSheepBoltPayload() {
  m_CollisionOnlySet = 0;
  m_Bolt.m_HostID = -1;
}

ElectricSheepBoltPayload::~ElectricSheepBoltPayload() = default;

void ElectricSheepBoltPayload::Drop(const PayloadDrop& drop) {
  DodgyPhoneBatteryPayload::Drop(drop);
  // Remembers the launcher's id, not a pointer, so the host is looked up afresh in each update.
  m_Bolt.m_HostID = drop.m_Launcher;
  if (BaseMesh* pMesh = GetPayloadMesh(); pMesh != nullptr && !IsInSimulation()) {
    pMesh->SetScale(0.7f, 0.15f, 0.01f);
    const int32_t iGo = pMesh->GetAnimID("Go");
    if (iGo != BaseMesh::kInvalidAnimID) {
      pMesh->PlayAnimation(iGo, 1.0f, false, false, 0.0f, kAnimMode_Once, 0);
      pMesh->RestartAnimation(iGo);
    }
  }
}

float ElectricSheepBoltPayload::LogicUpdate(float fLogicalTime) {
  DodgyPhoneBatteryPayload::LogicUpdate(fLogicalTime);
  // The base update may have finished the chain and removed the bolt, which resets the host to -1,
  // so both conditions are tested only now.
  if (m_Bolt.m_HostID < 0 || !IsInPlay(false, false)) return TaskMan::kLogicStep;
  PhysicsMan* pPhysics = GetPhysicsMan();
  PhysicsEntity* pHost =
      pPhysics != nullptr ? pPhysics->PeekEntity(static_cast<uint32_t>(m_Bolt.m_HostID)) : nullptr;
  // Keeps the bolt on its host. The legacy position is set first and the world position is derived
  // from it, so the two always describe the same place. If the host is gone, the bolt stays where
  // it last was.
  if (pHost != nullptr) {
    const CollisionVec2 at = pHost->GetLegacyPosition();
    SetLegacyPositionXY(at.x, at.y);
    const CollisionVec2 world = LegacyLandscape::LegacyToWorld(at.x, at.y);
    SetPositionXY(world.x, world.y);
  }
  return TaskMan::kLogicStep;
}

void ElectricSheepBoltPayload::RemoveFromPlay() {
  DodgyPhoneBatteryPayload::RemoveFromPlay();
  // Without this the next update would still have an old host to look up.
  m_Bolt.m_HostID = -1;
}

bool ElectricSheepBoltPayload::IsValidBlock(const uint8_t* pBlock) {
  BoltBlock b;
  std::memcpy(&b, pBlock, sizeof(b));
  // Only the range is checked; whether the id still names an entity is found out by PeekEntity in
  // LogicUpdate.
  return b.m_HostID >= -1;
}

PAYLOAD_KIND_DATA_DEFINE_ON(ElectricSheepBoltPayload, DodgyPhoneBatteryPayload, m_Bolt)
